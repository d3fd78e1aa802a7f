// The timepoint analysis of the clock-time curves: each work curve against the rest curve, bin by bin.

#include "analysis/ucalcobjects_drops.h"
#include "analysis/ucalcobjects_hourlybyshift.h"

#include <algorithm>

namespace {

// Counting the comparisons and marking the bins must both go through this test: the confidence per
// comparison is worked out for k bins and would not fit another set. Too few readings in either
// curve leave the bin out.
bool Compared(const TAveragePefByHourReadOnly &rest, const TAveragePefByHourReadOnly &work, int32_t bin)
{
    return rest.getPEF(bin)->Count() >= MinimumDropReadings &&
           work.getPEF(bin)->Count() >= MinimumDropReadings;
}

bool HourInBin(int32_t hour, int32_t bin)
{
    // With clock bins starting at 2i + 0.5, bin 1 runs from 2.5 to 4.5 and takes hours 3 and 4.
    // Both ends are inclusive, yet a whole hour never falls on a half-hour bound, so no hour
    // belongs to two bins.
    return hour >= HourBinStartHours(bin) && hour <= HourBinStartHours(bin + 1);
}

// Calls mark for the work, day, afternoon and night curves in this order, each against the rest
// curve with its own mode waking hours and the rest days' ones.
template <class F> void ForEachWorkCurve(TAveragePefByHourByShift &hours, F mark)
{
    // Slot 0 holds the waking hours; slot 1 would give the going-to-bed hours.
    const TModeWakingTimesByShift &waking = *hours.ModeWakingTimes();
    const TIntegerMaxMinModeTotalReadOnly &restWaking = *waking.getRest(0);
    mark(*hours.Rest(), *hours.Work(), *waking.getWork(0), restWaking);
    mark(*hours.Rest(), *hours.Day(), *waking.getDay(0), restWaking);
    mark(*hours.Rest(), *hours.Afternoon(), *waking.getAfternoon(0), restWaking);
    mark(*hours.Rest(), *hours.Night(), *waking.getNight(0), restWaking);
}

} // namespace

void TAveragePefByHourByShift::MarkSignificantHourlyDrops()
{
    ForEachWorkCurve(*this, [this](auto &...args) { FMarkSignificantHourlyDrops(args...); });
}

void TAveragePefByHourByShift::FMarkSignificantHourlyDrops(
    const TAveragePefByHourReadOnly &Rest, TAverageWorkPefByHour &Work,
    const TIntegerMaxMinModeTotalReadOnly &WorkWakingTimes,
    const TIntegerMaxMinModeTotalReadOnly &RestWakingTimes)
{
    // Clearing comes before any return, so a bin that is not compared, or a curve that cannot be
    // tested, reads tsNotSure and keeps no mark from an earlier run.
    for (int32_t bin = 0; bin < HourBinCount; ++bin)
        Work.setSignificantDrop(bin, tsNotSure);
    const TOneWayAnovaReadOnly &anova = *RestOneWayAnovaReadOnly();
    if (anova.groups()->Count() == 0)
        return;
    // A curve without adequate bins has both indexes at -1: s then becomes 0 and e becomes -1,
    // which ends the marking below.
    const int32_t s = std::max({Rest.StartIndex(), Work.StartIndex(), 0});
    const int32_t e = std::min({Rest.EndIndex(), Work.EndIndex(), HourBinCount - 1});
    if (e < s)
        return;
    int32_t k = 0;
    QList<const QList<int32_t> *> restDays, workDays;
    for (int32_t bin = s; bin <= e; ++bin) {
        if (!Compared(Rest, Work, bin))
            continue;
        ++k;
        // The days are gathered over all compared bins because one required drop, from one pair of
        // day counts, serves the whole curve.
        restDays.append(&Rest.getContributingDays(bin));
        workDays.append(&Work.getContributingDays(bin));
    }
    if (k == 0)
        return;
    const long double p = PerComparisonConfidence(k);
    Work.Timepoint().FTProb = p;
    // Without degrees of freedom within the groups there is no critical t. The probability is
    // stored by now, but the bins stay tsNotSure.
    if (anova.withindf() == 0)
        return;
    const long double t = CriticalT(p, anova.withindf());
    const long double drop =
        LeastSignificantDifference(t, DistinctDays(workDays), DistinctDays(restDays), anova.withinms());
    TTimepointSummary &summary = Work.Timepoint();
    summary.FTStat = t;
    summary.FDrop = drop;
    summary.FNumDrops = 0;
    summary.FNumDropComparisons = 0;
    // Here tsNotSure stands for no drop so far. The first drop turns it to tsYes or tsNo, and a
    // second one to tsNo whatever its bin.
    summary.FWakeDropsOnly = tsNotSure;
    for (int32_t bin = s; bin <= e; ++bin) {
        if (!Compared(Rest, Work, bin))
            continue;
        ++summary.FNumDropComparisons;
        // The required drop must be exceeded: with a rest mean of 400 and a drop of 20, a work
        // mean of 380 gives tsNo and 379 gives tsYes.
        if (!(Work.getPEF(bin)->Mean() < Rest.getPEF(bin)->Mean() - drop)) {
            Work.setSignificantDrop(bin, tsNo);
            continue;
        }
        Work.setSignificantDrop(bin, tsYes);
        ++summary.FNumDrops;
        const bool wakingBin =
            HourInBin(WorkWakingTimes.Mode(), bin) || HourInBin(RestWakingTimes.Mode(), bin);
        // Only a single drop, in a waking bin, is put down to waking.
        summary.FWakeDropsOnly = wakingBin && summary.FWakeDropsOnly == tsNotSure ? tsYes : tsNo;
    }
    // Without drops FWakeDropsOnly is still tsNotSure, so the last argument is false, as it is for
    // a single waking drop.
    summary.FTimepointPositive =
        TimepointResult(summary.FNumDrops, summary.FNumDropComparisons, summary.FWakeDropsOnly == tsNo);
}

void TAveragePefByHourByShift::MarkSignificantHourlyDropsTimepointv2()
{
    ForEachWorkCurve(*this, [this](auto &...args) { FMarkSignificantHourlyDropsTimepointv2(args...); });
}

void TAveragePefByHourByShift::FMarkSignificantHourlyDropsTimepointv2(
    const TAveragePefByHourReadOnly &Rest, TAverageWorkPefByHour &Work,
    const TIntegerMaxMinModeTotalReadOnly & /*WorkWakingTimes*/,
    const TIntegerMaxMinModeTotalReadOnly & /*RestWakingTimes*/)
{
    for (int32_t bin = 0; bin < HourBinCount; ++bin)
        Work.setSignificantDropTimepointv2(bin, tsNotSure);
    const TOneWayAnovaReadOnly &anova = *RestOneWayAnovaReadOnly();
    if (anova.groups()->Count() == 0)
        return;
    int32_t k = 0;
    for (int32_t bin = 0; bin < HourBinCount; ++bin)
        k += Compared(Rest, Work, bin) ? 1 : 0;
    if (k == 0)
        return;
    const long double p = PerComparisonConfidence(k);
    Work.Timepoint().FTProbTimepointv2 = p;
    if (anova.withindf() == 0)
        return;
    const long double t = CriticalT(p, anova.withindf());
    TTimepointSummary &summary = Work.Timepoint();
    summary.FTStatTimepointv2 = t;
    summary.FNumDropsTimepointv2 = 0;
    summary.FNumDropComparisonsTimepointv2 = k;
    for (int32_t bin = 0; bin < HourBinCount; ++bin) {
        if (!Compared(Rest, Work, bin))
            continue;
        // Each bin gets its own required drop from its own day counts, where
        // FMarkSignificantHourlyDrops uses one for the whole curve.
        const long double drop = LeastSignificantDifference(
            t, Work.getContributingDays(bin).size(), Rest.getContributingDays(bin).size(), anova.withinms());
        Work.setRequiredDropsTimespointv2(bin, static_cast<float>(drop));
        const bool significant = Work.getPEF(bin)->Mean() < Rest.getPEF(bin)->Mean() - drop;
        Work.setSignificantDropTimepointv2(bin, significant ? tsYes : tsNo);
        if (significant)
            ++summary.FNumDropsTimepointv2;
    }
    // Waking plays no part here, so the argument that FMarkSignificantHourlyDrops takes from
    // FWakeDropsOnly is fixed at true.
    summary.FTimepointPositivev2 =
        TimepointResult(summary.FNumDropsTimepointv2, summary.FNumDropComparisonsTimepointv2, true);
}
