#include "analysis/utftmanipulation.h"

#include "analysis/ucalcobjects.h"

namespace {

// Days i to j of a period's days with readings: one day is a copy, more make a merged day.
struct TDaySpan
{
    int32_t First;
    int32_t Last;
};

// The output days of a work or rest period with n days with readings (n at least 1).
std::vector<TDaySpan> PatternOf(T3S working, int32_t n)
{
    if (working == tsYes) {
        switch (n) {
        case 1:
            return {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
        case 2:
            return {{0, 0}, {0, 1}, {0, 1}, {0, 1}, {1, 1}};
        case 3:
            return {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}};
        case 4:
            return {{0, 0}, {1, 1}, {1, 2}, {2, 2}, {3, 3}};
        default:
            return {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, n - 1}};
        }
    }
    switch (n) {
    case 1:
        return {{0, 0}, {0, 0}};
    case 2:
        return {{0, 0}, {1, 1}};
    case 3:
    case 4:
    case 5:
        return {{0, n - 2}, {n - 1, n - 1}};
    default:
        return {{0, 4}, {5, n - 1}};
    }
}

TelvoShiftType PlaceholderShift(T3S working)
{
    switch (working) {
    case tsYes:
        return osGenericWork;
    case tsNo:
        return osRest;
    default:
        return osBlank;
    }
}

std::unique_ptr<TSpirometryContainer> MadeReading(TDateTime time, float value)
{
    std::unique_ptr<TSpirometryContainer> reading = TSpirometryContainer::FactoryCreate(oeInterpretedReading);
    reading->StoreDateTime(time);
    reading->AsInterpretedReading()->Editable()->setReading(value);
    return reading;
}

TDateTime RecordTime(const TSpirometryListReadOnly &records, int index)
{
    return records.getSpirometryReadOnly(index)->DateTime();
}

bool ValidIndex(const TSpirometryListReadOnly &records, int index)
{
    return index >= 0 && index < records.Count();
}

} // namespace

void TFTManipulation::TFTManipulate(const TPseudoDayListReadOnly &source, TPseudoDayListContainer &dest,
                                    const TCalculateTelvo2bScore &data)
{
    FSourcelist = &source;
    FDestlist = &dest;
    TPseudoDayList &out = *dest.Editable();
    out.CopyNonListData(source);
    TPseudoDayTypes types = source.DayTypes();
    types.TFT = true;
    out.setDayTypes(types);
    CData = &data;
    if (!data.DataValid())
        throw EInterpretationError(QStringLiteral("Must have valid data to perform 252 interpretation"));
    const TPeriodListReadOnly &periods = *data.Periods();
    for (int32_t p = 0; p < periods.Count(); ++p)
        AddPeriod(*periods.getByIndex(p));
}

void TFTManipulation::AddPeriod(const TOnePeriod &period)
{
    const std::vector<int32_t> days = DaysUsed(period);
    const int32_t n = static_cast<int32_t>(days.size());
    if (n == 0) {
        AddPlaceholder(period, PlaceholderShift(period.Working()), 0);
        return;
    }
    if (period.Working() == tsNotSure) {
        AddPlaceholder(period, osBlank, n);
        return;
    }
    for (const TDaySpan &span : PatternOf(period.Working(), n)) {
        if (span.First == span.Last)
            AddCopy(days[span.First], n);
        else
            AddMerged(std::vector<int32_t>(days.begin() + span.First, days.begin() + span.Last + 1), n);
    }
}

std::vector<int32_t> TFTManipulation::DaysUsed(const TOnePeriod &period) const
{
    std::vector<int32_t> days;
    for (int32_t d = period.FirstDay(); d <= period.LastDay(); ++d)
        if (CData->AverageDay()->getByIndex(d)->PEF()->Count() > 0)
            days.push_back(d);
    return days;
}

void TFTManipulation::AddCopy(int32_t day, int32_t periodLength)
{
    auto copy = std::make_unique<TPseudoDayContainer>(*FSourcelist->getPseudoDayReadOnly(day));
    copy->Editable()->setTFTPeriodLength(periodLength);
    copy->Editable()->setTFTDaysUsed(1);
    Append(copy);
}

// A day standing for several: three readings that keep the days' average minimum, average maximum
// and pooled mean, and every event marker of the days.
void TFTManipulation::AddMerged(const std::vector<int32_t> &days, int32_t periodLength)
{
    auto merged = std::make_unique<TPseudoDayContainer>();
    TPseudoDay &out = *merged->Editable();
    const TPseudoDayReadOnly &first = *FSourcelist->getPseudoDayReadOnly(days.front());
    TelvoShiftType shift = first.Shift();
    long double mins = 0, maxs = 0, total = 0;
    int64_t readings = 0;
    for (int32_t d : days) {
        if (FSourcelist->getPseudoDayReadOnly(d)->Shift() != shift)
            shift = osGenericWork;
        const TExtendedMaxMinMeanTotalSDReadOnly &pef = *CData->AverageDay()->getByIndex(d)->PEF();
        mins += pef.Min();
        maxs += pef.Max();
        total += pef.Total();
        readings += pef.Count();
    }
    out.setShift(shift);
    out.setTFTPeriodLength(periodLength);
    out.setTFTDaysUsed(static_cast<int32_t>(days.size()));
    out.setStartDT(first.StartDT());
    out.setEndDT(FSourcelist->getPseudoDayReadOnly(days.back())->EndDT());

    const auto count = static_cast<long double>(days.size());
    const auto lo = static_cast<float>(mins / count);
    const auto hi = static_cast<float>(maxs / count);
    // The pooled mean is a single-precision average like the other two.
    const auto pooled = readings > 0 ? static_cast<float>(total / static_cast<long double>(readings)) : 0.0f;
    const auto mid = static_cast<float>(3 * static_cast<long double>(pooled) - hi - lo);
    // Dated at the merged day's start, so that the record line and the hourly curves see them on
    // the days they stand for.
    for (float value : {lo, mid, hi}) {
        std::unique_ptr<TSpirometryContainer> reading = MadeReading(out.StartDT(), value);
        out.Records()->Add(reading);
    }
    for (int32_t d : days) {
        const TPseudoDayReadOnly &day = *FSourcelist->getPseudoDayReadOnly(d);
        const TSpirometryListReadOnly &records = *day.Records();
        for (int i = 0; i < day.Wakings().Count(); ++i) {
            // The merged records are numbered afresh, so the waking keeps its times, not its indexes.
            auto waking = TWaking::Make(*day.Wakings().getByIndex(i));
            if (ValidIndex(records, waking->WIndex))
                waking->WDT = RecordTime(records, waking->WIndex);
            if (ValidIndex(records, waking->WRIndex))
                waking->WRDT = RecordTime(records, waking->WRIndex);
            waking->WIndex = -1;
            waking->WRIndex = -1;
            out.Wakings().Add(waking);
        }
        for (int i = 0; i < records.Count(); ++i)
            if (records.getSpirometryReadOnly(i)->IsEventMarker()) {
                std::unique_ptr<TSpirometryContainer> copy =
                    TSpirometryContainer::FactoryCreate(*records.getSpirometryReadOnly(i));
                out.Records()->Add(copy);
            }
    }
    Append(merged);
}

void TFTManipulation::AddPlaceholder(const TOnePeriod &period, TelvoShiftType shift, int32_t periodLength)
{
    auto placeholder = std::make_unique<TPseudoDayContainer>();
    // Dated over its period's days: a later calculation dates its days and carries sleeps and work
    // across them, which a day dated 1899 would turn into spans of a century.
    placeholder->Editable()->setStartDT(period.StartDT());
    placeholder->Editable()->setEndDT(period.EndDT());
    placeholder->Editable()->setShift(shift);
    placeholder->Editable()->setTFTPeriodLength(periodLength);
    placeholder->Editable()->setTFTDaysUsed(0);
    Append(placeholder);
}

void TFTManipulation::Append(std::unique_ptr<TPseudoDayContainer> &day)
{
    FDestlist->Editable()->Add(day);
}
