// Turning the periods of the day interpretation into pseudo-days.
#include "analysis/uinterpobjects_pseudodaylist.h"
#include "analysis/uinterpobjects_times.h"
#include "analysis/ukeldrainterpretation.h"

namespace {

// Adds a day's items in the order the list's own sort gives the readings followed by the markers (a
// stable sort by the timeline's order): the list takes them in order without a pass of its own. The
// vectors serve every day in turn: a long record would otherwise grow three new ones a day.
void AddInTimelineOrder(TSpirometryList &records, TKeldraInterpretation::TDayItems &readings,
                        TKeldraInterpretation::TDayItems &markers, TKeldraInterpretation::TDayItems &all)
{
    const auto before = [](const TSpirometryContainer *a, const TSpirometryContainer *b) {
        return CompareTimelineContainers(*a, *b) < 0;
    };
    for (TKeldraInterpretation::TDayItems *items : {&readings, &markers})
        if (!std::is_sorted(items->begin(), items->end(), before))
            std::stable_sort(items->begin(), items->end(), before);
    // On a tie the merge takes the reading first, as the stable sort of both would.
    all.resize(readings.size() + markers.size());
    std::merge(readings.begin(), readings.end(), markers.begin(), markers.end(), all.begin(), before);
    records.AddInOrder(all);
}

// The index in the records of the first item of that kind at that time; -1 when none. The records are
// in time order, as a timeline keeps them, and the waking and its reading close a day: the search goes
// back from the end and stops before the first earlier item.
int IndexAt(const TSpirometryListReadOnly &records, TDateTime dt, bool reading)
{
    const int64_t ms = DateTimeToMs(dt);
    int found = -1;
    for (int i = records.Count() - 1; i >= 0; --i) {
        const TSpirometryItemReadOnly *item = records.getSpirometryReadOnly(i);
        const int64_t itemMs = DateTimeToMs(item->DateTime());
        if (itemMs < ms)
            break;
        const TelvoEventType type = item->ItemType();
        if (itemMs == ms && (reading ? type == oeReading || type == oeInterpretedReading : type == oeWakeUp))
            found = i;
    }
    return found;
}

// The last index in [from, end) of an item at or before dt, or from - 1; msOf gives an item's time in
// milliseconds.
template <class MsOf> int LastAtOrBefore(int from, int end, TDateTime dt, MsOf msOf)
{
    const int64_t ms = DateTimeToMs(dt);
    int last = from - 1;
    for (int i = from; i < end && msOf(i) <= ms; ++i)
        last = i;
    return last;
}

// The waking points at the records it describes, once they are in place.
void PointWakingAtRecords(TPseudoDay &day)
{
    if (day.Wakings().Count() != 1)
        return;
    TWaking *waking = day.Wakings().getByIndex(0);
    if (waking->WDT != 0)
        waking->WIndex = IndexAt(*day.TPseudoDayReadOnly::Records(), waking->WDT, false);
    if (waking->WRExists)
        waking->WRIndex = IndexAt(*day.TPseudoDayReadOnly::Records(), waking->WRDT, true);
}

} // namespace

void TKeldraInterpretation::Interpret(const TPseudoDayListReadOnly &DaysIn, TPseudoDayList &DaysOut)
{
    // The days' items in the order of their linear list, their containers and their exposures, in one
    // walk over the days.
    size_t itemCount = 0;
    for (int d = 0; d < DaysIn.Count(); ++d)
        itemCount += static_cast<size_t>(DaysIn.getPseudoDayReadOnly(d)->Records()->Count());
    std::vector<TWorkingItem> items;
    items.reserve(itemCount + 2);
    TSourceItems sources;
    sources.reserve(itemCount);
    TExposures exposures;
    for (int d = 0; d < DaysIn.Count(); ++d) {
        const TPseudoDay *day = DaysIn.getContainer(d)->Editable();
        const TSpirometryListReadOnly &records = *day->TPseudoDayReadOnly::Records();
        const TSpirometryList &containers = *day->Records();
        for (int i = 0; i < records.Count(); ++i) {
            const TSpirometryItemReadOnly *source = records.getSpirometryReadOnly(i);
            TWorkingItem item;
            item.Type = source->ItemType();
            item.DT = source->DateTime();
            if (item.Type == oeInterpretedReading)
                item.Reading = source->AsInterpretedReading()->Reading();
            item.Source = static_cast<int>(items.size());
            items.push_back(item);
            sources.push_back(containers.getSpirometry(i));
        }
        exposures.insert(exposures.end(), day->AllExposures().begin(), day->AllExposures().end());
    }
    InterpretItems(std::move(items));

    const TUpdateBracket updates(DaysOut);
    DaysOut.CopyNonListData(DaysIn);
    TPseudoDayTypes types = DaysIn.DayTypes();
    types.Day = true;
    DaysOut.setDayTypes(types);
    // Each day is filled before it joins the list, its readings and markers in one bracket: the day's
    // records sort and tidy once, and its edits do not pass through the list. The days refer to the
    // input's items rather than copying them: no later step edits them.
    TMarkerCursor markers;
    TDayItems readings, dayMarkers;
    TDayItems dayItems;
    for (size_t d = 0; d < FPeriods.size(); ++d) {
        auto container = std::make_unique<TPseudoDayContainer>();
        TPseudoDay *day = container->Editable();
        day->Records()->setFreeObjects(false);
        readings.clear();
        dayMarkers.clear();
        BuildDay(FPeriods[d], sources, day, readings);
        FillMarkers(exposures, sources, d + 1 == FPeriods.size(), markers, day, dayMarkers);
        AddInTimelineOrder(*day->Records(), readings, dayMarkers, dayItems);
        PointWakingAtRecords(*day);
        day->SetOriginalShiftFromAllExposures();
        DaysOut.Add(container);
    }
}

TSpirometryContainer *TKeldraInterpretation::CreatedReading(TDateTime dt, float value)
{
    if (IsDateBefore1900(dt))
        throw Exception(QStringLiteral("Dates before 1900 are not allowed."));
    std::unique_ptr<TSpirometryContainer> reading = TSpirometryContainer::FactoryCreate(oeInterpretedReading);
    reading->setDateTime(dt);
    reading->AsInterpretedReading()->Editable()->setReading(value);
    FCreatedReadings.push_back(std::move(reading));
    return FCreatedReadings.back().get();
}

void TKeldraInterpretation::BuildDay(const TDayPeriod &period, const TSourceItems &sources, TPseudoDay *day,
                                     TDayItems &readings)
{
    day->setShift(period.Shift);
    day->setDaySequence(period.Sequence);
    day->setStartDT(period.StartDT);
    day->setEndDT(period.EndDT);
    if (period.HasCreatedValue && period.First < static_cast<int>(FRecordList.size()))
        readings.push_back(CreatedReading(FRecordList[period.First].DT + OneSecond, period.CreatedValue));
    if (!period.Empty)
        for (int i = std::max(period.First, 0); i <= period.Last && i < static_cast<int>(FRecordList.size());
             ++i) {
            const TWorkingItem &item = FRecordList[i];
            if (!item.IsReading() && item.Type != oeCustom)
                continue;
            readings.push_back(item.Source >= 0 ? sources[item.Source]
                                                : CreatedReading(item.DT, item.Reading));
        }

    if (!period.HasCreatedValue && period.ClosingWake < 0)
        return;
    std::shared_ptr<TWaking> waking = TWaking::Make();
    if (period.HasCreatedValue) {
        waking->WRExists = true;
        waking->CreatedWR = tsYes;
        waking->WRAtWork = tsNo;
        waking->WakingReading = period.CreatedValue;
        waking->WIndex = -1;
        waking->WRIndex = 0;
        waking->WRDT = FRecordList[period.First].DT + OneSecond;
    } else {
        const TEventData &wake = Entry(period.ClosingWake);
        waking->WDT = wake.DT;
        if (!period.Empty) {
            waking->WRExists = true;
            waking->CreatedWR = wake.WakingReadingCreated ? tsYes : tsNo;
            waking->WRAtWork = period.Shift != osRest && wake.WakingReadingAtWork ? tsYes : tsNo;
            waking->WakingReading = wake.WakingReading;
            waking->WRDT = WakingReadingDT(period.ClosingWake);
        }
    }
    day->Wakings().Add(std::move(waking));
}

// Each day takes the markers after the previous day's up to its end (the last day up to the end of
// the list); the closing markers added to end the last period stay out, so the last day neither
// wakes nor sleeps at an invented time.
void TKeldraInterpretation::FillMarkers(const TExposures &exposures, const TSourceItems &sources, bool last,
                                        TMarkerCursor &cursor, TPseudoDay *day, TDayItems &markers) const
{
    const int size = static_cast<int>(FRecordList.size());
    const int exposureCount = static_cast<int>(exposures.size());
    const int to =
        last ? size - 1
             : LastAtOrBefore(cursor.Next, size, day->EndDT(), [&](int i) { return FRecordList[i].Ms; });
    for (int i = cursor.Next; i <= to; ++i) {
        const TWorkingItem &item = FRecordList[i];
        if (!item.IsEventMarker() || item.Closing || item.Source < 0)
            continue;
        markers.push_back(sources[item.Source]);
    }
    cursor.Next = std::max(cursor.Next, to + 1);

    const int toExposure =
        last ? exposureCount - 1
             : LastAtOrBefore(cursor.NextExposure, exposureCount, day->EndDT(),
                              [&](int i) { return DateTimeToMs(exposures[i]->DateTime()); });
    if (toExposure >= cursor.NextExposure)
        day->AllExposures().insert(day->AllExposures().end(), exposures.begin() + cursor.NextExposure,
                                   exposures.begin() + toExposure + 1);
    cursor.NextExposure = std::max(cursor.NextExposure, toExposure + 1);
}
