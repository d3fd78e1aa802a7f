/*
 * Spreads readings, custom values and work hours over five curves by time since waking, and tests
 * the work curves for bins whose mean lies significantly below rest. Each item is routed by
 * Update: wakings set the starting point of the five curves, and what follows is binned from
 * there, so items must arrive in time order. Once the rest curve is complete, RestAnovaGroups maps
 * its bins to groups, and the rest readings are fed a second time through UpdateRestAnova. The
 * marking methods come last, since they read the spans and means of the curves and the
 * within-group variance of those analyses.
 */
#include "analysis/ucalcobjects_fromwakingbyshift.h"

#include "analysis/ucalcobjects_drops.h"
#include "record/uobjects_timelineitems.h"

#include <algorithm>
#include <array>

QList<int32_t> TAveragePefByHourFromWakingByShiftReadOnly::RestAnovaGroups(bool excludingWakingReading) const
{
    // Group numbers are dense, as a bin without a group uses none up. With enough readings in bins
    // 0, 2 and 3 but not in 1 the list is 0, -1, 1, 2; without the waking reading it is -1, -1, 0,
    // 1.
    QList<int32_t> groups;
    int32_t group = 0;
    // A rest curve without an adequate bin has the end index -1, so the list stays empty and
    // UpdateRestAnovaBin then drops every reading.
    for (int32_t bin = 0; bin <= Rest()->EndIndex(); ++bin) {
        const bool isGroup =
            Rest()->HasReadings(bin, MinimumDropReadings) && !(excludingWakingReading && bin == 0);
        groups.append(isGroup ? group++ : -1);
    }
    return groups;
}

void TAveragePefByHourFromWakingByShift::UpdateRestAnova(bool excludingWakingReading,
                                                         const QList<int32_t> &groups, TDateTime lastWake,
                                                         TDateTime time, long double value)
{
    if (lastWake == 0 || value == 0)
        return;
    UpdateRestAnovaBin(excludingWakingReading, groups, FromWakingIndex(lastWake, time), value);
}

// The flag must be the one RestAnovaGroups was called with. The same bin has different numbers in
// the two analyses, so a list made for the other one would put readings into the wrong group
// without any error.
void TAveragePefByHourFromWakingByShift::UpdateRestAnovaBin(bool excludingWakingReading,
                                                            const QList<int32_t> &groups, int32_t bin,
                                                            long double value)
{
    // The bounds come first because the list must not be indexed outside them: a reading from
    // before the waking has a negative bin, and one after the last adequate rest bin lies beyond
    // the list.
    if (bin < 0 || bin >= groups.size() || groups[bin] < 0)
        return;
    (excludingWakingReading ? RestOneWayAnovaExcludingWakingReading() : RestOneWayAnova())
        ->Update(groups[bin], value);
}

// Empties the curves and the area differences only. The two analyses of variance keep what they
// hold.
void TAveragePefByHourFromWakingByShift::Initialise()
{
    Rest()->Initialise();
    Work()->Initialise();
    Day()->Initialise();
    Afternoon()->Initialise();
    Night()->Initialise();
    for (TAreaDifferences *areas : {WorkRestAreas(), DayRestAreas(), AfternoonRestAreas(), NightRestAreas()})
        areas->Clear();
}

void TAveragePefByHourFromWakingByShift::Update(TelvoShiftType shift, T3S Working, int32_t NumberOfCustoms,
                                                int32_t DayIndex, const TSpirometryItemReadOnly &rec)
{
    // Both stay 0 for wakings and work times, for which the overload below reads neither.
    float value = 0;
    int32_t customIndex = 0;
    if (rec.ItemType() == oeInterpretedReading) {
        value = rec.AsInterpretedReading()->Reading();
    } else if (rec.ItemType() == oeCustom) {
        const auto &custom = CheckedCast<TSpirometryCustomReadOnly>(rec);
        value = custom.Value();
        customIndex = custom.CustomIndex();
    }
    Update(shift, Working, NumberOfCustoms, DayIndex, rec.ItemType(), rec.DateTime(), value, customIndex);
}

void TAveragePefByHourFromWakingByShift::Update(TelvoShiftType shift, T3S working, int32_t numberOfCustoms,
                                                int32_t dayIndex, TelvoEventType type, TDateTime time,
                                                float value, int32_t customIndex)
{
    // A waking or going to bed must reach all five curves whatever the day's work state or shift.
    // A curve passed over would go on measuring from an older waking when its next reading
    // arrives.
    switch (type) {
    case oeWakeUp:
    case oeGoToBed: {
        // What Update does with a waking or a going to bed, without asking each curve.
        const TDateTime lastWakeUp = type == oeWakeUp ? time : 0;
        const std::array<TAveragePefByHourFromWakingReadOnly *, 5> all{Rest(), Work(), Day(), Afternoon(),
                                                                       Night()};
        for (TAveragePefByHourFromWakingReadOnly *curve : all)
            curve->FBase->FLastWakeUp = lastWakeUp;
        return;
    }
    case oeStartWork:
    case oeEndWork:
    case oeInterpretedReading:
    case oeCustom:
        break;
    default:
        // No curve takes anything else.
        return;
    }
    // The work or the rest curve by the work state, then the shift's curve.
    std::array<TAveragePefByHourFromWakingReadOnly *, 2> curves{};
    // Counts the slots in use. The two choices are independent: tsNo with osDay feeds both Rest
    // and Day, so it is up to the caller to pair them sensibly. With neither a known work state
    // nor one of the three shifts n stays 0 and the item is dropped.
    size_t n = 0;
    if (working == tsYes)
        curves[n++] = Work();
    else if (working == tsNo)
        curves[n++] = Rest();
    if (shift == osDay)
        curves[n++] = Day();
    else if (shift == osAfternoon)
        curves[n++] = Afternoon();
    else if (shift == osNight)
        curves[n++] = Night();
    if (type == oeStartWork || type == oeEndWork) {
        // The hours from waking are worked out once for curves that woke alike.
        int32_t hours = 0;
        for (size_t i = 0; i < n; ++i) {
            // The test for the first curve must stay in front, as it keeps the comparison from
            // reading before the start of the array.
            if (i == 0 || curves[i]->LastWakeUp() != curves[i - 1]->LastWakeUp())
                hours = HoursFromWaking(curves[i]->LastWakeUp(), time);
            curves[i]->UpdateWorkHours(type, hours);
        }
        return;
    }
    // Every curve is fed the same wakings, so a value's bin is worked out once for the curves it goes
    // to; should their last wakings differ, each gets its own.
    int32_t bin = -1;
    for (size_t i = 0; i < n; ++i) {
        // With a waking at 06:00 a reading at 11:00 is five hours on and falls in bin 2 of both
        // curves. The result may also be -1, for a value that takes no part.
        if (i == 0 || curves[i]->LastWakeUp() != curves[i - 1]->LastWakeUp())
            bin = curves[i]->BinOf(type, time, value);
        curves[i]->UpdateBin(type, bin, value, customIndex, dayIndex, numberOfCustoms);
    }
}

// Closes the curves alone; neither the analyses of variance nor the area differences are completed
// here.
void TAveragePefByHourFromWakingByShift::Finalise()
{
    Rest()->Finalise();
    Work()->Finalise();
    Day()->Finalise();
    Afternoon()->Finalise();
    Night()->Finalise();
}

// Copies the results as well as the curves, so the two analyses and the four area differences need
// no recalculation. For the work curves Copy runs their own AssignFrom.
void TAveragePefByHourFromWakingByShift::Copy(const TAveragePefByHourFromWakingByShiftReadOnly &source)
{
    Rest()->Copy(*source.Rest());
    Work()->Copy(*source.Work());
    Day()->Copy(*source.Day());
    Afternoon()->Copy(*source.Afternoon());
    Night()->Copy(*source.Night());
    RestOneWayAnova()->Copy(*source.RestOneWayAnova());
    RestOneWayAnovaExcludingWakingReading()->Copy(*source.RestOneWayAnovaExcludingWakingReading());
    WorkRestAreas()->CopyFrom(*source.WorkRestAreas());
    DayRestAreas()->CopyFrom(*source.DayRestAreas());
    AfternoonRestAreas()->CopyFrom(*source.AfternoonRestAreas());
    NightRestAreas()->CopyFrom(*source.NightRestAreas());
}

// ---- Timepoint analysis ----

namespace {

// Asks for MinimumDropReadings on both sides, not for the area minimum behind Adequate, so a bin
// inside both spans can still fail. Bins outside a curve's list simply have no readings.
bool Compared(const TAveragePefByHourFromWakingReadOnly &rest,
              const TAveragePefByHourFromWakingReadOnly &work, int32_t bin)
{
    return rest.HasReadings(bin, MinimumDropReadings) && work.HasReadings(bin, MinimumDropReadings);
}

// The bin must have passed Compared, since both means are fetched by index. The test is strict:
// with a rest mean of 500 and a required drop of 30 a work mean of 469 is significant and 470 is
// not.
bool Significant(const TAveragePefByHourFromWakingReadOnly &rest,
                 const TAveragePefByHourFromWakingReadOnly &work, int32_t bin, long double drop)
{
    return work.Averages()->getByIndex(bin)->Mean() < rest.Averages()->getByIndex(bin)->Mean() - drop;
}

} // namespace

void TAveragePefByHourFromWakingByShift::MarkSignificantHourlyDrops()
{
    for (TAverageWorkPefByHourFromWaking *work : {Work(), Day(), Afternoon(), Night()})
        FMarkSignificantHourlyDrops(*Rest(), *work);
}

void TAveragePefByHourFromWakingByShift::MarkSignificantHourlyDropsTimepointv2()
{
    for (TAverageWorkPefByHourFromWaking *work : {Work(), Day(), Afternoon(), Night()})
        FMarkSignificantHourlyDropsTimepointv2(*Rest(), *work);
}

// Version 1 sets a single required drop for all the bins of a work curve. The list is cleared
// first, so it is empty after an early return, but the other outcome fields then keep their
// earlier values; the work curve's Initialise is what resets them.
void TAveragePefByHourFromWakingByShift::FMarkSignificantHourlyDrops(
    const TAveragePefByHourFromWakingReadOnly &localRest, TAverageWorkPefByHourFromWaking &localWork)
{
    TAverageWorkPEFByHourFromWakingBase &drops = localWork.Drops();
    drops.FSignificantDrops.clear();
    const TOneWayAnovaReadOnly &anova = *RestOneWayAnovaReadOnly();
    if (anova.groups()->Count() == 0)
        return;
    // A curve without an adequate bin has index -1. The lower limits keep s usable as an index and
    // e + 1 from going negative as a list size. Rest bins 0 to 7 and work bins 1 to 5 give s = 1
    // and e = 5.
    const int32_t s = std::max({localRest.StartIndex(), localWork.StartIndex(), 0});
    const int32_t e = std::max(std::min(localRest.EndIndex(), localWork.EndIndex()), -1);
    int32_t k = 0;
    // These point at the curves' own day lists, so the curves must not change until the required
    // drop is worked out.
    QList<const QList<int32_t> *> restDays, workDays;
    for (int32_t bin = s; bin <= e; ++bin) {
        if (!Compared(localRest, localWork, bin))
            continue;
        ++k;
        restDays.append(&localRest.getContributingDays(bin));
        workDays.append(&localWork.getContributingDays(bin));
    }
    if (k == 0)
        return;
    // The confidence depends on how many bins are compared, which is why they are counted in a
    // pass of their own before any is judged.
    drops.FTProb = PerComparisonConfidence(k);
    // Without degrees of freedom within the groups there is no t value to look up and no variance
    // to judge a drop by.
    if (anova.withindf() == 0)
        return;
    drops.FTStat = CriticalT(drops.FTProb, anova.withindf());
    // The day lists of all compared bins go in together, which is what makes one drop serve every
    // bin. Version 2 uses the day counts of each bin instead.
    drops.FDrop = LeastSignificantDifference(drops.FTStat, DistinctDays(workDays), DistinctDays(restDays),
                                             anova.withinms());
    drops.FNumDrops = 0;
    drops.FNumDropComparisons = 0;
    drops.FWakeDropsOnly = tsNotSure;
    // Sized so that the bin number is the index; bins before s and those not compared stay
    // tsNotSure.
    drops.FSignificantDrops.fill(tsNotSure, e + 1);
    for (int32_t bin = s; bin <= e; ++bin) {
        if (!Compared(localRest, localWork, bin))
            continue;
        ++drops.FNumDropComparisons;
        if (!Significant(localRest, localWork, bin, drops.FDrop)) {
            drops.FSignificantDrops[bin] = tsNo;
            continue;
        }
        drops.FSignificantDrops[bin] = tsYes;
        ++drops.FNumDrops;
        // The last drop decides: only drops in the first bin compared are put down to waking.
        const bool afterWaking = bin > localRest.StartIndex() && bin > localWork.StartIndex();
        // With rest starting at bin 0 and work at bin 1, a drop in bin 1 alone gives tsYes,
        // because it is not past the work curve's start. A further drop in bin 3 turns that to
        // tsNo.
        drops.FWakeDropsOnly = afterWaking ? tsNo : tsYes;
    }
    drops.FTimepointPositive =
        TimepointResult(drops.FNumDrops, drops.FNumDropComparisons, drops.FWakeDropsOnly == tsNo);
}

// Version 2 works out a required drop for each bin and uses the analysis made without the waking
// reading. Its results go to fields of their own, so both versions can be run on the same curve in
// either order.
void TAveragePefByHourFromWakingByShift::FMarkSignificantHourlyDropsTimepointv2(
    const TAveragePefByHourFromWakingReadOnly &localRest, TAverageWorkPefByHourFromWaking &localWork)
{
    TAverageWorkPEFByHourFromWakingBase &drops = localWork.Drops();
    drops.FSignificantDropsTimepointv2.clear();
    drops.FRequiredDropsTimepointv2.clear();
    const TOneWayAnovaReadOnly &anova = *RestOneWayAnovaExcludingWakingReadingReadOnly();
    if (anova.groups()->Count() == 0)
        return;
    // The waking bin 0 is never compared.
    const int32_t s = std::max({localRest.StartIndex(), localWork.StartIndex(), 1});
    const int32_t e = std::max(std::min(localRest.EndIndex(), localWork.EndIndex()), -1);
    int32_t k = 0;
    for (int32_t bin = s; bin <= e; ++bin)
        k += Compared(localRest, localWork, bin) ? 1 : 0;
    if (k == 0)
        return;
    drops.FTProbTimepointv2 = PerComparisonConfidence(k);
    if (anova.withindf() == 0)
        return;
    drops.FTStatTimepointv2 = CriticalT(drops.FTProbTimepointv2, anova.withindf());
    drops.FNumDropsTimepointv2 = 0;
    drops.FNumDropComparisonsTimepointv2 = 0;
    drops.FSignificantDropsTimepointv2.fill(tsNotSure, e + 1);
    // A required drop of -1 marks a bin that was not compared.
    drops.FRequiredDropsTimepointv2.fill(-1, e + 1);
    for (int32_t bin = s; bin <= e; ++bin) {
        if (!Compared(localRest, localWork, bin))
            continue;
        // By the usual least significant difference, a bin with fewer contributing days needs a
        // larger drop.
        const long double drop =
            LeastSignificantDifference(drops.FTStatTimepointv2, localWork.getContributingDays(bin).size(),
                                       localRest.getContributingDays(bin).size(), anova.withinms());
        drops.FRequiredDropsTimepointv2[bin] = drop;
        ++drops.FNumDropComparisonsTimepointv2;
        const bool significant = Significant(localRest, localWork, bin, drop);
        drops.FSignificantDropsTimepointv2[bin] = significant ? tsYes : tsNo;
        if (significant)
            ++drops.FNumDropsTimepointv2;
    }
    // The last argument is fixed, as with bin 0 left out no drop found here can be put down to
    // waking.
    drops.FTimepointPositivev2 =
        TimepointResult(drops.FNumDropsTimepointv2, drops.FNumDropComparisonsTimepointv2, true);
}

// Both views keep a bare pointer to the base, so the base has to be created first and outlive
// them; the order in which the class declares its members ensures both.
TAveragePefByHourFromWakingByShiftContainer::TAveragePefByHourFromWakingByShiftContainer()
    : FBase(std::make_unique<TAveragePefByHourFromWakingByShiftBase>()),
      FReadOnly(std::make_unique<TAveragePefByHourFromWakingByShiftReadOnly>(FBase.get())),
      FEditable(std::make_unique<TAveragePefByHourFromWakingByShift>(FBase.get()))
{
    FEditable->Initialise();
}
