/*
 * Places readings in two-hour bins counted from the last waking and builds a curve of bin averages
 * with the area under it. Initialise empties the curve, Update takes the events in time order and
 * remembers the last waking in FBase, and Finalise closes the bins, bridges the thin ones and adds
 * up the area. The averages, custom values and contributing days grow together, so one bin number
 * serves all three. The work curve also carries the outcome of its comparison with rest and works
 * out the area differences between the two.
 */
#include "analysis/ucalcobjects_fromwaking.h"

#include "record/uobjects_timelineitems.h"

#include <cmath>

namespace {

constexpr int64_t cMsPerHour = 3600000;

// Times are fractions of a day, which binary floating point seldom holds exactly. Rounding to
// whole milliseconds keeps a reading taken exactly two hours after waking from slipping into the
// bin below.
int64_t ElapsedMs(TDateTime from, TDateTime to)
{
    return Round((static_cast<long double>(to) - from) * MSecsPerDay);
}

} // namespace

int32_t FromWakingIndex(TDateTime wake, TDateTime time)
{
    const int64_t elapsed = ElapsedMs(wake, time);
    // Tested before the division, which truncates towards zero: a reading one hour before waking
    // would otherwise land in bin 0.
    if (elapsed < 0)
        return -1;
    // Waking at 07:00 and a reading at 10:30 are 3.5 hours apart, which is bin 1; a reading at
    // 09:00 sharp already belongs to bin 1.
    return CheckedInt32(elapsed / (2 * cMsPerHour));
}

int32_t HoursFromWaking(TDateTime wake, TDateTime time)
{
    // The distance is taken without its sign and rounded to the nearest hour, so 07:00 to 08:40
    // counts as 2 hours, and so does 08:40 to 07:00.
    return RoundInt(static_cast<long double>(std::llabs(ElapsedMs(wake, time))) / cMsPerHour);
}

// ---- Curve ----

TExtendedMaxMinMeanTotalSDListReadOnly *TAveragePefByHourFromWakingReadOnly::Customs(int32_t bin) const
{
    // Bins exist only as far as the latest value reached, so a caller has to stay below the count
    // or handle the exception.
    if (bin < 0 || bin >= static_cast<int32_t>(FBase->FCustoms.size()))
        throw ERangeError(QStringLiteral("Bin %1 after waking is out of range").arg(bin));
    return FBase->FCustoms[static_cast<size_t>(bin)]->Locked();
}

const QList<int32_t> &TAveragePefByHourFromWakingReadOnly::getContributingDays(int32_t bin) const
{
    if (bin < 0 || bin >= static_cast<int32_t>(FBase->FContributingDays.size()))
        throw ERangeError(QStringLiteral("Bin %1 after waking is out of range").arg(bin));
    return FBase->FContributingDays[static_cast<size_t>(bin)].Days();
}

bool TAveragePefByHourFromWakingReadOnly::HasReadings(int32_t bin, int32_t minimum) const
{
    // A bin outside the curve simply has no readings, so callers may ask about a neighbour without
    // checking the range first.
    return bin >= 0 && bin < Count() && Averages()->getByIndex(bin)->Count() >= minimum;
}

float TAveragePefByHourFromWakingReadOnly::SmoothedMean(int32_t bin) const
{
    if (bin < 0 || bin >= Count())
        return 0;
    // The searches end at -1 and at Count() when no adequate bin is found, which is how the
    // overload below recognises a missing neighbour.
    int32_t below = bin - 1;
    while (below >= 0 && !HasReadings(below, MinimumAreaReadings))
        --below;
    int32_t above = bin + 1;
    while (above < Count() && !HasReadings(above, MinimumAreaReadings))
        ++above;
    return SmoothedMean(bin, below, above);
}

float TAveragePefByHourFromWakingReadOnly::SmoothedMean(int32_t bin, int32_t below, int32_t above) const
{
    // A bin with enough readings keeps its own mean, and its neighbours are not looked at.
    if (HasReadings(bin, MinimumAreaReadings))
        return static_cast<float>(Averages()->getByIndex(bin)->Mean());
    // The curve is not extended past its outermost adequate bins; 0 marks a bin without a value.
    if (below < 0 || above >= Count())
        return 0;
    // Straight line between the nearest adequate bins. With 400 in bin 2 and 460 in bin 5, bin 3
    // becomes 400 + 60 * 1 / 3 = 420.
    const long double p = Averages()->getByIndex(below)->Mean();
    const long double q = Averages()->getByIndex(above)->Mean();
    return static_cast<float>(p + (q - p) * (bin - below) / (above - below));
}

std::vector<float> TAveragePefByHourFromWakingReadOnly::SmoothedMeans() const
{
    const int32_t n = Count();
    const auto adequate = [this](int32_t bin) { return HasReadings(bin, MinimumAreaReadings); };
    // The nearest adequate bin above each bin, found from the top down.
    std::vector<int32_t> above(static_cast<size_t>(n), n);
    // Each bin takes its answer from the one above, so a single pass is enough. With five bins of
    // which 1 and 3 are adequate, the result is 1, 3, 3, 5, 5, where 5 means none above.
    for (int32_t bin = n - 2; bin >= 0; --bin)
        above[static_cast<size_t>(bin)] = adequate(bin + 1) ? bin + 1 : above[static_cast<size_t>(bin) + 1];
    std::vector<float> means(static_cast<size_t>(n));
    int32_t below = -1;
    for (int32_t bin = 0; bin < n; ++bin) {
        means[static_cast<size_t>(bin)] = SmoothedMean(bin, below, above[static_cast<size_t>(bin)]);
        // Moved up only after the bin's own mean is worked out, so that it stays the nearest
        // adequate bin strictly below.
        if (adequate(bin))
            below = bin;
    }
    return means;
}

void TAveragePefByHourFromWakingReadOnly::Initialise()
{
    // An earlier record's last waking must not place this record's first readings.
    FBase->FLastWakeUp = 0;
    FBase->FModeStartTimes.Editable()->Initialise();
    FBase->FModeEndTimes.Editable()->Initialise();
    // The totals and the start and end bins are not reset here. Finalise works them out afresh, so
    // they are to be read only after it.
    FBase->FAreas.clear();
    FBase->FAverages.Editable()->Clear();
    FBase->FCustoms.clear();
    FBase->FContributingDays.clear();
}

void TAveragePefByHourFromWakingReadOnly::GrowTo(int32_t bin, int32_t numberOfCustoms)
{
    TExtendedMaxMinMeanTotalSDList &averages = *FBase->FAverages.Editable();
    // Bins skipped on the way are created empty: with 2 bins present, asking for bin 5 adds bins 2
    // to 5. Averages, customs and contributing days must stay equally long, as they share the bin
    // number.
    while (averages.Count() <= bin) {
        averages.Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
        auto customs = std::make_unique<TExtendedMaxMinMeanTotalSDListContainer>();
        for (int32_t c = 0; c < numberOfCustoms; ++c)
            customs->Editable()->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
        FBase->FCustoms.push_back(std::move(customs));
        FBase->FContributingDays.emplace_back();
    }
}

void TAveragePefByHourFromWakingReadOnly::Update(TelvoEventType type, TDateTime time, float value,
                                                 int32_t customIndex, int32_t dayIndex,
                                                 int32_t numberOfCustoms)
{
    switch (type) {
    case oeGoToBed:
        // From bedtime until the next waking there is nothing to count from, so readings in
        // between go into no bin.
        FBase->FLastWakeUp = 0;
        return;
    case oeWakeUp:
        FBase->FLastWakeUp = time;
        return;
    case oeStartWork:
    case oeEndWork:
        UpdateWorkHours(type, HoursFromWaking(FBase->FLastWakeUp, time));
        return;
    case oeInterpretedReading:
    case oeCustom:
        UpdateBin(type, BinOf(type, time, value), value, customIndex, dayIndex, numberOfCustoms);
        return;
    default:
        return;
    }
}

void TAveragePefByHourFromWakingReadOnly::UpdateWorkHours(TelvoEventType type, int32_t hours)
{
    (type == oeStartWork ? FBase->FModeStartTimes : FBase->FModeEndTimes).Editable()->Update(hours);
}

int32_t TAveragePefByHourFromWakingReadOnly::BinOf(TelvoEventType type, TDateTime time, float value) const
{
    // A reading of 0 was not measured and takes no part in the averages.
    if (FBase->FLastWakeUp <= 0 || (type == oeInterpretedReading && value == 0))
        return -1;
    // A custom value of 0 does get this far and is counted. The result can still be -1 when the
    // time lies before the waking.
    return FromWakingIndex(FBase->FLastWakeUp, time);
}

void TAveragePefByHourFromWakingReadOnly::UpdateBin(TelvoEventType type, int32_t bin, float value,
                                                    int32_t customIndex, int32_t dayIndex,
                                                    int32_t numberOfCustoms)
{
    // BinOf gives -1 for a value that has no place on the curve.
    if (bin < 0)
        return;
    // Most readings fall in a bin that exists already.
    if (bin >= Count())
        GrowTo(bin, numberOfCustoms);
    if (type == oeCustom) {
        // Custom values are kept apart: they neither enter the bin's average nor mark the day as
        // contributing.
        FBase->FCustoms[static_cast<size_t>(bin)]->Editable()->getByIndex(customIndex)->Update(value);
        return;
    }
    FBase->FAverages.Editable()->getByIndex(bin)->Update(value);
    FBase->FContributingDays[static_cast<size_t>(bin)].Add(dayIndex);
}

void TAveragePefByHourFromWakingReadOnly::Finalise()
{
    FBase->FModeStartTimes.Editable()->Finalise();
    FBase->FModeEndTimes.Editable()->Finalise();
    const int32_t n = Count();
    // The bins are closed before the smoothing below, which reads their counts and means.
    for (int32_t bin = 0; bin < n; ++bin) {
        FBase->FAverages.Editable()->getByIndex(bin)->Finalise();
        FBase->FContributingDays[static_cast<size_t>(bin)].Settle();
        TExtendedMaxMinMeanTotalSDList &customs = *FBase->FCustoms[static_cast<size_t>(bin)]->Editable();
        for (int32_t c = 0; c < customs.Count(); ++c)
            customs.getByIndex(c)->Finalise();
    }
    FBase->FAreas.clear();
    // All at once: searching outwards from every bin took minutes when a waking typed years early
    // made tens of thousands of bins.
    const std::vector<float> means = SmoothedMeans();
    // Each strip joins two neighbouring bins, so n bins give n - 1 strips. The bins are two hours
    // apart, which makes the trapezium (a + c) / 2 * 2, simply a + c: means of 400 and 420 give
    // 820. A side without a value makes the strip 0.
    for (int32_t bin = 0; bin + 1 < n; ++bin) {
        const float a = means[static_cast<size_t>(bin)];
        const float c = means[static_cast<size_t>(bin) + 1];
        // The strips are kept exactly: the sum of two single-precision means needs more digits.
        FBase->FAreas.append(a != 0 && c != 0 ? static_cast<long double>(a) + c : 0);
    }
    // The span runs from the first to the last adequate bin, with -1 for both when there is none.
    // Thin bins inside it are bridged by the smoothed means but not counted as adequate points.
    FBase->FStartIndex = -1;
    FBase->FEndIndex = -1;
    FBase->FAreaAdequatePoints = 0;
    for (int32_t bin = 0; bin < n; ++bin) {
        if (!HasReadings(bin, MinimumAreaReadings))
            continue;
        if (FBase->FStartIndex < 0)
            FBase->FStartIndex = bin;
        FBase->FEndIndex = bin;
        FBase->FAreaAdequatePoints += 1;
    }
    FBase->FTotalArea = 0;
    FBase->FTotalAreaPoints = 0;
    FBase->FTotalAreaPerHour = 0;
    // A single adequate bin has no strip beside it, so the totals stay 0 and the division below
    // never meets a zero.
    if (FBase->FStartIndex >= 0 && FBase->FStartIndex != FBase->FEndIndex) {
        for (int32_t strip = FBase->FStartIndex; strip < FBase->FEndIndex; ++strip)
            FBase->FTotalArea = static_cast<float>(FBase->FTotalArea + FBase->FAreas[strip]);
        FBase->FTotalAreaPoints = FBase->FEndIndex - FBase->FStartIndex;
        // Dividing by the two hours of each strip turns the area back into an average height.
        // Means of 400, 420 and 440 give strips of 820 and 860, a total of 1680 over 4 hours,
        // hence 420.
        FBase->FTotalAreaPerHour = FBase->FTotalArea / static_cast<float>(2 * FBase->FTotalAreaPoints);
    }
}

void TAveragePefByHourFromWakingReadOnly::AssignFrom(const TAveragePefByHourFromWakingReadOnly &source)
{
    // Copies the figures but not the last waking, so events fed to the copy afterwards are not
    // placed by the source's waking.
    const TAveragePEFByHourFromWakingBase &from = *source.FBase;
    FBase->FTotalArea = from.FTotalArea;
    FBase->FTotalAreaPerHour = from.FTotalAreaPerHour;
    FBase->FTotalAreaPoints = from.FTotalAreaPoints;
    FBase->FAreaAdequatePoints = from.FAreaAdequatePoints;
    FBase->FStartIndex = from.FStartIndex;
    FBase->FEndIndex = from.FEndIndex;
    FBase->FContributingDays = from.FContributingDays;
    FBase->FAverages.Editable()->Copy(*from.FAverages.Locked());
    // The list containers are held by unique pointers and need copying one by one. Building them
    // aside and swapping at the end keeps the old customs whole if a copy throws.
    std::vector<std::unique_ptr<TExtendedMaxMinMeanTotalSDListContainer>> customs;
    for (const auto &list : from.FCustoms) {
        customs.push_back(std::make_unique<TExtendedMaxMinMeanTotalSDListContainer>());
        customs.back()->Editable()->Copy(*list->Locked());
    }
    FBase->FCustoms.swap(customs);
    FBase->FAreas = from.FAreas;
    FBase->FModeStartTimes.Editable()->Copy(*from.FModeStartTimes.Locked());
    FBase->FModeEndTimes.Editable()->Copy(*from.FModeEndTimes.Locked());
}

// ---- Work curve ----

void TAverageWorkPefByHourFromWakingReadOnly::AssignFrom(const TAveragePefByHourFromWakingReadOnly &source)
{
    // The source has to be a work curve as well, since the outcome fields exist only there.
    const TAverageWorkPEFByHourFromWakingBase &from =
        *CheckedCast<TAverageWorkPefByHourFromWakingReadOnly>(source).FWorkBase;
    // The cast limits the assignment to the summary part; the drop lists and the curve itself are
    // copied separately below.
    static_cast<TTimepointSummary &>(*FWorkBase) = from;
    FWorkBase->FSignificantDrops = from.FSignificantDrops;
    FWorkBase->FSignificantDropsTimepointv2 = from.FSignificantDropsTimepointv2;
    FWorkBase->FRequiredDropsTimepointv2 = from.FRequiredDropsTimepointv2;
    TAveragePefByHourFromWakingReadOnly::AssignFrom(source);
}

void TAverageWorkPefByHourFromWakingReadOnly::Initialise()
{
    // A curve used again must not show the outcome of an earlier analysis that this one stops short of.
    static_cast<TTimepointSummary &>(*FWorkBase) = TTimepointSummary();
    FWorkBase->FSignificantDrops.clear();
    FWorkBase->FSignificantDropsTimepointv2.clear();
    FWorkBase->FRequiredDropsTimepointv2.clear();
    // The base step empties the bins but does not touch the outcome held in FWorkBase, which is
    // why that is cleared here.
    TAveragePefByHourFromWakingReadOnly::Initialise();
}

void TAverageWorkPefByHourFromWaking::calcAreaDifferences(const TAveragePefByHourFromWakingReadOnly &rest,
                                                          TAreaDifferences &areaDifs) const
{
    // Sized for the shorter curve, because a strip can be compared only where both curves have
    // bins.
    areaDifs.Reset(std::min(rest.Count(), Count()));
    // Both curves must be finalised by now. The comparison covers the overlap of their adequate
    // spans: rest from 0 to 6 and work from 2 to 8 give 2 to 6. A curve without an adequate bin
    // has an end of -1, which becomes the end of the overlap too.
    areaDifs.Compare(
        std::max(rest.StartIndex(), StartIndex()), std::min(rest.EndIndex(), EndIndex()),
        [&rest](int32_t strip) { return rest.Areas()[strip]; },
        [this](int32_t strip) { return Areas()[strip]; });
}
