/*
 * Checks averages of readings grouped in two-hour bins counted from the last waking, first for a
 * single curve and then for the set of rest and work curves. The tests feed records through
 * Update, call Finalise, and read the outcome through Locked, which shows the same object that
 * Editable changes. A waking has to arrive before the readings that depend on it, because their
 * bins are counted from it. The drop tests also fill an analysis of variance by hand before
 * marking drops, since its mean square decides how large a drop has to be.
 */
#include "analysis/ucalcobjects_drops.h"
#include "analysis/ucalcobjects_fromwakingbyshift.h"

#include "calcitems.h"
#include "support/testdates.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Wakes at 06:00 of day+1 and reads in the middle of each listed bin after waking.
void FeedDay(TAveragePefByHourFromWakingByShift &hours, int day, TelvoShiftType shift, T3S working,
             const std::map<int, float> &binValues)
{
    // The waking goes in first because the bins of the readings are counted from it: bin 2 is read
    // at 11:00, five hours after waking. Going to bed comes last, since a reading after it would
    // be left out.
    hours.Update(shift, working, 0, day, *MakeItem(oeWakeUp, At(day - 3, 6, 0), 0)->Locked());
    for (const auto &[bin, value] : binValues)
        hours.Update(shift, working, 0, day,
                     *MakeItem(oeInterpretedReading, At(day - 3, 7 + 2 * bin, 0), value)->Locked());
    hours.Update(shift, working, 0, day, *MakeItem(oeGoToBed, At(day - 3, 23, 0), 0)->Locked());
}

// Changes are written after the flat run, so they win over it: Bins(0, 5, 400, {{3, 370}}) gives
// 370 in bin 3 and 400 in the other five. A change outside first to last adds a bin.
std::map<int, float> Bins(int first, int last, float value, const std::map<int, float> &changes = {})
{
    std::map<int, float> bins;
    for (int bin = first; bin <= last; ++bin)
        bins[bin] = value;
    for (const auto &[bin, v] : changes)
        bins[bin] = v;
    return bins;
}

// Rest days 0 to 7 read 400 in bins 0 to 5; day-shift work days 10 to 19 the given values.
void FeedRestAndWork(TAveragePefByHourFromWakingByShift &hours, const std::map<int, float> &workChanges)
{
    // The counts of 8 rest days and 10 work days matter: they enter the required drop, so changing
    // either loop moves the figures expected in the drop tests.
    for (int day = 0; day < 8; ++day)
        FeedDay(hours, day, osRest, tsNo, Bins(0, 5, 400));
    for (int day = 10; day < 20; ++day)
        FeedDay(hours, day, osDay, tsYes, Bins(0, 5, 400, workChanges));
}

// Groups whose within-groups mean square is 400 on 30 degrees of freedom.
void FillAnova(TOneWayAnova &anova)
{
    // Each group's squared deviations sum to 900 + 900 + 100 + 100 = 2000, so six groups give
    // 12000. With 36 values in 6 groups there are 30 degrees of freedom, and 12000 / 30 = 400. The
    // deviations cancel out, which keeps each group mean at 400.
    anova.Initialise(6);
    for (int group = 0; group < 6; ++group)
        for (double deviation : {30, -30, 10, -10, 0, 0})
            anova.Update(group, 400 + deviation);
    anova.Finalise();
}

} // namespace

TEST(FromWaking, BinsAndHoursAfterWaking)
{
    const TDateTime wake = At(1, 6, 0);
    EXPECT_EQ(FromWakingIndex(wake, At(1, 7, 59)), 0);
    EXPECT_EQ(FromWakingIndex(wake, At(1, 8, 0)), 1);
    // A time just short of the two-hour boundary must not be rounded up into bin 1.
    EXPECT_EQ(FromWakingIndex(wake, At(1, 7, 59, 59) + 0.999 * OneSecond), 0);
    // A time before the waking gives -1 and not bin 0, so a plain truncation of the negative
    // quotient towards zero would fail here.
    EXPECT_EQ(FromWakingIndex(wake, At(1, 5, 59)), -1);
    // Halves go to the even hour: 1.5 and 2.5 hours both give 2, 3.5 gives 4 and 0.5 gives 0. The
    // last case lies three hours before waking and still gives 3, so the distance carries no sign.
    const struct
    {
        int hour, minute;
        int hours;
    } cases[] = {{7, 30, 2}, {8, 30, 2}, {9, 30, 4}, {6, 30, 0}, {7, 29, 1}, {3, 0, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(HoursFromWaking(wake, At(1, c.hour, c.minute)), c.hours) << c.hour << ":" << c.minute;
}

TEST(AveragePefByHourFromWaking, SpanSmoothingAndAreas)
{
    TAveragePefByHourFromWakingContainer curve;
    TAveragePefByHourFromWaking &c = *curve.Editable();
    // Three days give bins 0, 2 and 5 three readings each, with means of 400, 420 and 450. Bin 3
    // gets none at all, so bins 1, 3 and 4 have to be filled in from their neighbours.
    for (int day = 0; day < 3; ++day) {
        c.Update(oeWakeUp, At(day - 3, 6, 0), 0, 0, day, 0);
        for (int bin : {0, 2, 5})
            c.Update(oeInterpretedReading, At(day - 3, 7 + 2 * bin, 0), 400 + 10 * bin, 0, day, 0);
        // Bins 1 and 4 get too few readings to count.
        if (day == 0)
            for (int bin : {1, 4})
                c.Update(oeInterpretedReading, At(day - 3, 7 + 2 * bin, 0), 100, 0, day, 0);
    }
    c.Finalise();
    const TAveragePefByHourFromWakingReadOnly &r = *curve.Locked();
    EXPECT_EQ(r.Count(), 6);
    EXPECT_EQ(r.StartIndex(), 0);
    EXPECT_EQ(r.EndIndex(), 5);
    // Only the three bins with enough readings count here, while the strips also run over the
    // interpolated bins: bins 0 to 5 leave five strips.
    EXPECT_EQ(r.AreaAdequatePoints(), 3);
    EXPECT_EQ(r.TotalAreaPoints(), 5);
    // Bin 1 lies halfway between 400 and 420. Its single reading of 100 has no influence, and
    // neither has the one in bin 4, which lies two thirds of the way from 420 to 450.
    EXPECT_FLOAT_EQ(r.SmoothedMean(1), 410);
    EXPECT_FLOAT_EQ(r.SmoothedMean(4), 440);
    // Past the last bin this curve answers 0 and does not throw.
    EXPECT_EQ(r.SmoothedMean(6), 0);
    ASSERT_EQ(r.Areas().size(), 5);
    // A strip is two hours wide, so its area is the average of its two means times 2, which is
    // simply their sum: 400 + 410 = 810 for the first. The five add up to 4250, and over ten hours
    // that is 425 per hour.
    const float strips[] = {810, 830, 850, 870, 890};
    float total = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(static_cast<float>(r.Areas()[i]), strips[i]) << i;
        total += strips[i];
    }
    EXPECT_FLOAT_EQ(r.TotalArea(), total);
    EXPECT_FLOAT_EQ(r.TotalAreaPerHour(), total / 10);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(r.getContributingDays(0), (QList<int32_t>{0, 1, 2}));
}

TEST(AveragePefByHourFromWaking, StripsKeepTheExactSumOfTheirMeans)
{
    // The two means sum to 865.631561279 exactly; in single precision to 865.631591797.
    const float means[] = {488.534332f, 377.097229f};
    TAveragePefByHourFromWakingContainer curve;
    TAveragePefByHourFromWaking &c = *curve.Editable();
    for (int day = 0; day < 3; ++day) {
        c.Update(oeWakeUp, At(day - 3, 6, 0), 0, 0, day, 0);
        for (int bin : {0, 1})
            c.Update(oeInterpretedReading, At(day - 3, 7 + 2 * bin, 0), means[bin], 0, day, 0);
    }
    c.Finalise();
    const TAveragePefByHourFromWakingReadOnly &r = *curve.Locked();
    ASSERT_EQ(r.Areas().size(), 1);
    // The comparison is exact on purpose. The sum has to be formed in the wider type, as the cast
    // does here, and is narrowed to float only for the total.
    EXPECT_EQ(r.Areas()[0], static_cast<long double>(means[0]) + means[1]);
    EXPECT_EQ(r.TotalArea(), static_cast<float>(r.Areas()[0]));
}

TEST(AveragePefByHourFromWaking, ReadingsAfterGoingToBedAndZerosAreLeftOut)
{
    TAveragePefByHourFromWakingContainer curve;
    TAveragePefByHourFromWaking &c = *curve.Editable();
    // This reading comes before any waking, so it has no bin to go to.
    c.Update(oeInterpretedReading, At(-3, 5, 0), 380, 0, 0, 1);
    c.Update(oeWakeUp, At(-3, 6, 0), 0, 0, 0, 1);
    c.Update(oeInterpretedReading, At(-3, 6, 30), 0, 0, 0, 1);
    c.Update(oeCustom, At(-3, 6, 40), 7, 0, 0, 1);
    c.Update(oeGoToBed, At(-3, 23, 0), 0, 0, 0, 1);
    // Counted from the waking at 06:00 this reading would fall in bin 8, and the curve would then
    // reach past the single bin expected below.
    c.Update(oeInterpretedReading, At(-3, 23, 30), 390, 0, 0, 1);
    c.Finalise();
    ASSERT_EQ(curve.Locked()->Count(), 1);
    // Bin 0 exists but holds no reading: the zero at 06:30 is not averaged and does not make the
    // day a contributing one. The custom value at 06:40 is counted apart from the readings.
    EXPECT_EQ(curve.Locked()->Averages()->getByIndex(0)->Count(), 0);
    EXPECT_EQ(curve.Locked()->Customs(0)->getByIndex(0)->Count(), 1);
    EXPECT_TRUE(curve.Locked()->getContributingDays(0).isEmpty());
}

TEST(AveragePefByHourFromWakingByShift, WakingsReachEveryCurveAndReadingsTheirDay)
{
    TAveragePefByHourFromWakingByShiftContainer container;
    TAveragePefByHourFromWakingByShift &hours = *container.Editable();
    FeedDay(hours, 0, osRest, tsNo, {{0, 400}});
    // Start of work 1 h 30 min and 2 h 30 min after waking both count as 2 hours.
    hours.Update(osDay, tsYes, 0, 1, *MakeItem(oeWakeUp, At(-2, 6, 0), 0)->Locked());
    hours.Update(osDay, tsYes, 0, 1, *MakeItem(oeStartWork, At(-2, 7, 30), 0)->Locked());
    hours.Update(osDay, tsYes, 0, 1, *MakeItem(oeEndWork, At(-2, 8, 30), 0)->Locked());
    hours.Finalise();
    const TAveragePefByHourFromWakingByShiftReadOnly &h = *container.Locked();
    EXPECT_EQ(h.Rest()->Count(), 1);
    // The work day has a waking but no reading, so its curves stay without bins although they do
    // record the working hours.
    EXPECT_EQ(h.Work()->Count(), 0);
    EXPECT_EQ(h.Day()->Count(), 0);
    EXPECT_EQ(h.Work()->ModeStartTimes()->Mode(), 2);
    EXPECT_EQ(h.Work()->ModeEndTimes()->Mode(), 2);
    // The work times reach both the work curve and the curve of the day's own shift, but not the
    // rest curve.
    EXPECT_EQ(h.Day()->ModeStartTimes()->Count(), 1);
    EXPECT_EQ(h.Rest()->ModeStartTimes()->Count(), 0);
}

TEST(AveragePefByHourFromWakingByShift, AreaDifferencesOverTheCommonBins)
{
    TAveragePefByHourFromWakingByShiftContainer container;
    TAveragePefByHourFromWakingByShift &hours = *container.Editable();
    for (int day = 0; day < 3; ++day) {
        FeedDay(hours, day, osRest, tsNo, Bins(0, 5, 400));
        // Rest covers bins 0 to 5 and work bins 1 to 6, so they share bins 1 to 5, which bound
        // four strips.
        FeedDay(hours, 10 + day, osDay, tsYes, Bins(1, 6, 380));
    }
    hours.Finalise();
    hours.Work()->calcAreaDifferences(*hours.Rest(), *hours.WorkRestAreas());
    const TAreaDifferences &areas = *container.Locked()->WorkRestAreas();
    EXPECT_EQ(areas.Count(), 6);
    EXPECT_FLOAT_EQ(areas.TotalAreaPoints(), 4);
    EXPECT_FALSE(areas.getAnyArea(0));
    EXPECT_TRUE(areas.getAnyArea(1));
    // Strip 5 would need bin 6, which the rest curve does not have.
    EXPECT_FALSE(areas.getAnyArea(5));
    // Each strip gives (400 + 400) - (380 + 380) = 40. The total of 160 over eight hours makes 20
    // per hour.
    EXPECT_FLOAT_EQ(areas.TotalArea(), 4 * 40);
    EXPECT_FLOAT_EQ(areas.TotalAreaPerHour(), 20);
    EXPECT_TRUE(areas.ABCPositive());
}

TEST(AveragePefByHourFromWakingByShift, ADropOnlyInTheWakingBinIsNotPositive)
{
    // A drop of 30 exceeds the required 23.97 and counts, while 400 - 376.1 = 23.9 falls just
    // short. A drop in bin 0 alone is reported as a waking drop and leaves the result negative;
    // one in another bin makes it positive whether or not bin 0 dropped too. With no drops at all
    // the waking question stays undecided.
    const struct
    {
        std::map<int, float> workChanges;
        T3S wakeDropsOnly, positive;
        int drops;
    } cases[] = {
        {{{0, 370}}, tsYes, tsNo, 1},
        {{{3, 370}}, tsNo, tsYes, 1},
        {{{0, 370}, {3, 370}}, tsNo, tsYes, 2},
        {{{3, 376.1f}}, tsNotSure, tsNo, 0},
    };
    for (const auto &c : cases) {
        TAveragePefByHourFromWakingByShiftContainer container;
        TAveragePefByHourFromWakingByShift &hours = *container.Editable();
        FeedRestAndWork(hours, c.workChanges);
        hours.Finalise();
        // The mean square must be in place before the drops are marked.
        FillAnova(*hours.RestOneWayAnova());
        hours.MarkSignificantHourlyDrops();
        const TAverageWorkPefByHourFromWakingReadOnly &work = *container.Locked()->Work();
        // The required drop is the critical t times the square root of 400 × (1/10 + 1/8), about
        // 9.487, so t is about 2.527 here.
        EXPECT_NEAR(static_cast<double>(work.Drop()), 23.9698, 1e-3);
        EXPECT_EQ(work.NumDropComparisons(), 6);
        EXPECT_EQ(work.NumDrops(), c.drops);
        EXPECT_EQ(work.WakeDropsOnly(), c.wakeDropsOnly) << c.drops;
        EXPECT_EQ(work.TimepointPositive(), c.positive) << c.drops;
        EXPECT_EQ(work.SignificantDrops().size(), 6);
    }
}

TEST(AveragePefByHourFromWakingByShift, VersionTwoNeverComparesTheWakingBin)
{
    TAveragePefByHourFromWakingByShiftContainer container;
    TAveragePefByHourFromWakingByShift &hours = *container.Editable();
    // Work reads 100 lower in the waking bin, far beyond any required drop, so comparing that bin
    // would show up as a drop.
    FeedRestAndWork(hours, {{0, 300}});
    hours.Finalise();
    const QList<int32_t> groups = container.Locked()->RestAnovaGroups(true);
    // The list is indexed by bin and holds group numbers. Leaving out the waking bin gives it -1
    // and moves the others down by one, so bin 1 becomes group 0.
    EXPECT_EQ(groups, (QList<int32_t>{-1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(container.Locked()->RestAnovaGroups(false), (QList<int32_t>{0, 1, 2, 3, 4, 5}));
    FillAnova(*hours.RestOneWayAnovaExcludingWakingReading());
    hours.MarkSignificantHourlyDropsTimepointv2();
    const TAverageWorkPefByHourFromWakingReadOnly &work = *container.Locked()->Work();
    ASSERT_EQ(work.SignificantDropsTimepointv2().size(), 6);
    // The bin that is not compared keeps its place in the lists, with an undecided result and a
    // required drop of -1, so that the indices still match the bins.
    EXPECT_EQ(work.SignificantDropsTimepointv2()[0], tsNotSure);
    EXPECT_EQ(work.RequiredDropsTimepointv2()[0], -1);
    EXPECT_EQ(work.SignificantDropsTimepointv2()[1], tsNo);
    EXPECT_NEAR(static_cast<double>(work.RequiredDropsTimepointv2()[1]),
                static_cast<double>(LeastSignificantDifference(work.TStatTimepointv2(), 10, 8, 400)), 1e-9);
    // Five comparisons are made instead of six, and the confidence for each follows that number.
    EXPECT_NEAR(static_cast<double>(work.TProbTimepointv2()), static_cast<double>(PerComparisonConfidence(5)),
                1e-12);
    EXPECT_EQ(work.NumDropComparisonsTimepointv2(), 5);
    EXPECT_EQ(work.NumDropsTimepointv2(), 0);
    EXPECT_EQ(work.TimepointPositivev2(), tsNo);
}

TEST(AveragePefByHourFromWakingByShift, CopyAndInitialise)
{
    TAveragePefByHourFromWakingByShiftContainer source, copy;
    TAveragePefByHourFromWakingByShift &hours = *source.Editable();
    FeedRestAndWork(hours, {{3, 370}});
    hours.Finalise();
    FillAnova(*hours.RestOneWayAnova());
    hours.MarkSignificantHourlyDrops();
    hours.Work()->calcAreaDifferences(*hours.Rest(), *hours.WorkRestAreas());
    copy.Editable()->Copy(*source.Locked());
    const TAveragePefByHourFromWakingByShiftReadOnly &c = *copy.Locked();
    EXPECT_EQ(c.Work()->Count(), 6);
    EXPECT_EQ(c.Work()->getContributingDays(3).size(), 10);
    EXPECT_EQ(c.Work()->TimepointPositive(), tsYes);
    EXPECT_EQ(c.Work()->SignificantDrops()[3], tsYes);
    EXPECT_EQ(c.RestOneWayAnova()->withindf(), 30);
    EXPECT_FLOAT_EQ(c.WorkRestAreas()->TotalArea(), source.Locked()->WorkRestAreas()->TotalArea());

    hours.Initialise();
    EXPECT_EQ(source.Locked()->Work()->Count(), 0);
    EXPECT_TRUE(source.Locked()->Work()->SignificantDrops().isEmpty());
    EXPECT_EQ(source.Locked()->WorkRestAreas()->Count(), 0);
    // The outcome of the analysis before goes too, so that one stopping short shows none.
    EXPECT_EQ(source.Locked()->Work()->TimepointPositive(), tsNotSure);
    EXPECT_EQ(source.Locked()->Work()->NumDrops(), 0);
    // With no groups there is no mean square to judge by, so marking must leave the result
    // undecided and not turn it into a negative.
    hours.RestOneWayAnova()->Initialise(0);
    hours.MarkSignificantHourlyDrops();
    EXPECT_EQ(source.Locked()->Work()->TimepointPositive(), tsNotSure);
}

TEST(AveragePefByHourFromWaking, InitialiseForgetsTheLastWaking)
{
    TAveragePefByHourFromWakingContainer curve;
    TAveragePefByHourFromWaking &c = *curve.Editable();
    c.Update(oeWakeUp, At(-3, 6, 0), 0, 0, 0, 0);
    c.Initialise();
    // Without a waking of its own a reading has no bin; an earlier record's waking would put it
    // days away.
    c.Update(oeInterpretedReading, At(5, 7, 0), 400, 0, 0, 0);
    c.Finalise();
    EXPECT_EQ(curve.Locked()->Count(), 0);
}

TEST(AveragePefByHourFromWakingByShift, RestReadingsGoToTheGroupOfTheirBin)
{
    TAveragePefByHourFromWakingByShiftContainer container;
    TAveragePefByHourFromWakingByShift &hours = *container.Editable();
    FeedRestAndWork(hours, {});
    hours.Finalise();
    const QList<int32_t> groups = container.Locked()->RestAnovaGroups(true);
    // One group for each of bins 1 to 5, matching the group numbers in the list above.
    hours.RestOneWayAnovaExcludingWakingReading()->Initialise(5);
    const TDateTime wake = At(-3, 6, 0);
    hours.UpdateRestAnova(true, groups, wake, At(-3, 7, 0), 400);   // the waking bin: no group
    hours.UpdateRestAnova(true, groups, wake, At(-3, 8, 0), 410);   // bin 1, group 0
    hours.UpdateRestAnova(true, groups, wake, At(-3, 17, 59), 420); // bin 5, group 4
    hours.UpdateRestAnova(true, groups, wake, At(-3, 18, 0), 430);  // bin 6: none
    // Without a waking time the reading cannot be placed in a bin, so it is dropped.
    hours.UpdateRestAnova(true, groups, 0, At(-3, 9, 0), 440);
    hours.UpdateRestAnova(true, groups, wake, At(-3, 9, 0), 0);
    const TExtendedMaxMinMeanTotalSDListReadOnly &anova =
        *container.Locked()->RestOneWayAnovaExcludingWakingReading()->groups();
    // The zero read at 09:00 also belongs to bin 1. It would leave the total at 410, so only the
    // count shows that it was left out.
    EXPECT_EQ(anova.getByIndex(0)->Count(), 1);
    EXPECT_EQ(anova.getByIndex(0)->Total(), 410);
    EXPECT_EQ(anova.getByIndex(4)->Total(), 420);
    EXPECT_EQ(anova.getByIndex(1)->Count(), 0);
    // The flag selects which analysis is updated; the one that includes the waking bin has had no
    // groups set up and stays empty.
    EXPECT_EQ(container.Locked()->RestOneWayAnova()->groups()->Count(), 0);
}
