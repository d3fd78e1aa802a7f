/*
 * Feeds timed readings and day markers into two-hour curves kept per shift, and checks how the
 * work curve is compared with the rest curve bin by bin. The curve tests write through Editable()
 * and read the outcome through Locked(), two views of the same object. Readings and markers go in
 * first, then Finalise; the marking calls come last and take their error variance from the rest
 * analysis of variance, which is filled separately. Several marking tests share the same rest and
 * work days and an analysis with a mean square of 400, so that the smallest significant drop stays
 * at 23.97.
 */
#include "analysis/ucalcobjects_drops.h"
#include "analysis/ucalcobjects_hourlybyshift.h"
#include "support/testdates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Gives the middle of a bin, where no rounding of the time can move the reading to a neighbour.
// Bin n runs from just after 2n:30 up to and including (2n + 2):30, so bin 3 covers 06:30 to 08:30
// and gives 07:30 here.
TDateTime InShiftBin(int day, int bin)
{
    return At(day - 4, (2 * bin + 1) % 24, 30);
}

// Rest days 0 to 7 read 400 in bins 2 to 7; day-shift work days 10 to 19 read the given means
// there, 400 where none is given.
void FeedRestAndWork(TAveragePefByHourByShift &hours, const std::map<int, float> &workMeans)
{
    // One reading per bin and day gives 8 rest days and 10 work days in every compared bin, the
    // two numbers behind the expected threshold of 23.97. The day numbers of the two sets do not
    // overlap.
    for (int day = 0; day < 8; ++day)
        for (int bin = 2; bin <= 7; ++bin)
            hours.Update(day, osRest, tsNo, InShiftBin(day + 1, bin), 400);
    for (int day = 10; day < 20; ++day)
        for (int bin = 2; bin <= 7; ++bin) {
            const auto mean = workMeans.find(bin);
            // osDay with tsYes puts the reading on both the day curve and the work curve, so a
            // test can check either from the same data.
            hours.Update(day, osDay, tsYes, InShiftBin(day + 1, bin),
                         mean == workMeans.end() ? 400 : mean->second);
        }
}

// Six groups of six values whose within-groups mean square is 400 on 30 degrees of freedom.
void FillRisingAnova(TOneWayAnova &anova)
{
    anova.Initialise(6);
    // The deviations sum to 0, so each group mean stays at 400 + 5 x group. Their squares add up
    // to 2000 per group and 12000 in all; 36 values less 6 groups leave 30 degrees of freedom, and
    // 12000 / 30 = 400.
    for (int group = 0; group < 6; ++group)
        for (double deviation : {30, -30, 10, -10, 0, 0})
            anova.Update(group, 400 + 5 * group + deviation);
    anova.Finalise();
}

} // namespace

TEST(TimepointFigures, SixBinsThirtyDegreesOfFreedom)
{
    // The 95% confidence is shared out so that six independent comparisons keep it together: the
    // sixth root of 0.95 is 0.99149.
    const long double p = PerComparisonConfidence(6);
    EXPECT_NEAR(static_cast<double>(p), 0.99149, 1e-5);
    const long double t = CriticalT(p, 30);
    // The critical t of the 19-step bisection, not the exact inverse (2.526647, D 23.96987).
    EXPECT_NEAR(static_cast<double>(t), 2.526640, 1e-6);
    // t x sqrt(400 x (1/10 + 1/8)) = 2.526640 x sqrt(90) = 2.526640 x 9.48683 = 23.9698, for 10
    // work days against 8 rest days.
    EXPECT_NEAR(static_cast<double>(LeastSignificantDifference(t, 10, 8, 400)), 23.96982, 2e-5);
    // A single comparison keeps the whole 0.95. The value 1.725 is the one-tailed one for 20
    // degrees of freedom; a two-tailed test would need 2.086.
    EXPECT_NEAR(static_cast<double>(CriticalT(PerComparisonConfidence(1), 20)), 1.725, 1e-3);
    EXPECT_NEAR(static_cast<double>(PerComparisonConfidence(12)), 0.99573, 1e-5);
    // A mean square just below 0 can come from rounding and has to count as 0, because its square
    // root would be NaN and no drop compares greater than NaN.
    EXPECT_EQ(LeastSignificantDifference(2, 10, 8, -1e-12L), 0);
}

TEST(TimepointFigures, DistinctDaysOverSeveralBins)
{
    const QList<int32_t> a{1, 2, 3}, b{2, 3, 4}, c{9};
    // The union is 1, 2, 3, 4 and 9: days 2 and 3 appear in two bins but count once.
    EXPECT_EQ(DistinctDays({&a, &b, &c}), 5);
    EXPECT_EQ(DistinctDays({}), 0);
}

TEST(AveragePefByHourByShift, ReadingsGoToTheirShiftAndToWork)
{
    TAveragePefByHourByShiftContainer container(0);
    TAveragePefByHourByShift &hours = *container.Editable();
    // The readings with a date all fall at 08:00, in bin 3, so the counts differ only through
    // shift and work flag. Generic work reaches the work curve alone, while the night reading
    // reaches both night and work, which makes 2 for work.
    hours.Update(0, osGenericWork, tsYes, At(-3, 8, 0), 400);
    hours.Update(0, osNight, tsYes, At(-3, 8, 0), 410);
    hours.Update(0, osRest, tsNo, At(-3, 8, 0), 420);
    // The flag, not the shift, decides about work: with tsNotSure the reading counts for the day
    // curve but not for the work curve.
    hours.Update(0, osDay, tsNotSure, At(-3, 8, 0), 430);
    // A time of 0 stands for no date. The reading is dropped, although its shift and flag would
    // otherwise add it to both day and work.
    hours.Update(0, osDay, tsYes, 0, 440);
    const TAveragePefByHourByShiftReadOnly &h = *container.Locked();
    EXPECT_EQ(h.Work()->getPEF(3)->Count(), 2);
    EXPECT_EQ(h.Night()->getPEF(3)->Count(), 1);
    EXPECT_EQ(h.Rest()->getPEF(3)->Count(), 1);
    EXPECT_EQ(h.Day()->getPEF(3)->Count(), 1);
    EXPECT_EQ(h.Afternoon()->getPEF(3)->Count(), 0);
}

TEST(AveragePefByHourByShift, ModeHoursRoundFromHalfPast)
{
    // Half past rounds up, so 06:29 gives 6 and 06:30 gives 7. A time of 23:40 gives 24 and does
    // not wrap to 0, which keeps it apart from 00:10.
    const struct
    {
        int hour, minute;
        int expected;
    } cases[] = {{6, 29, 6}, {6, 30, 7}, {23, 40, 24}, {0, 10, 0}};
    for (const auto &c : cases) {
        TAveragePefByHourByShiftContainer container(0);
        TAveragePefByHourByShift &hours = *container.Editable();
        hours.UpdateModeTimes(osNight, oeWakeUp, At(-3, c.hour, c.minute));
        hours.Finalise();
        EXPECT_EQ(container.Locked()->ModeWakingTimes()->getNight(0)->Mode(), c.expected)
            << c.hour << c.minute;
        // UpdateModeTimes takes no work flag, so the night shift alone must bring the marker into
        // the work table too.
        EXPECT_EQ(container.Locked()->ModeWakingTimes()->getWork(0)->Count(), 1);
        EXPECT_EQ(container.Locked()->ModeWakingTimes()->getRest(0)->Count(), 0);
    }
}

TEST(AveragePefByHourByShift, DayMarkersFillTheirTables)
{
    TAveragePefByHourByShiftContainer container(0);
    TAveragePefByHourByShift &hours = *container.Editable();
    hours.UpdateModeTimes(osDay, oeStartWork, At(-3, 8, 0));
    hours.UpdateModeTimes(osDay, oeEndWork, At(-3, 16, 0));
    hours.UpdateModeTimes(osRest, oeGoToBed, At(-3, 22, 45));
    // Neither the medication marker nor the waking without a date may add an entry to the waking
    // table, which is why the rest count for waking is expected to be 0.
    hours.UpdateModeTimes(osRest, oeMedication, At(-3, 9, 0));
    hours.UpdateModeTimes(osRest, oeWakeUp, 0);
    // The mean times are kept apart from the mode times. They do not set the last waking either:
    // LastWake() is still 0 below, although these wakings have dates.
    hours.UpdateMeanTimes(osRest, oeWakeUp, At(-2, 6, 0));
    hours.UpdateMeanTimes(osDay, oeWakeUp, At(-1, 7, 0));
    hours.UpdateMeanTimes(osDay, oeGoToBed, At(-1, 22, 0));
    hours.Finalise();
    const TAveragePefByHourByShiftReadOnly &h = *container.Locked();
    // Index 0 holds the start of work or the waking, index 1 the end of work or the bedtime. There
    // is no third table, so index 2 throws.
    EXPECT_EQ(h.ModeWorkTimes()->getDay(0)->Mode(), 8);
    EXPECT_EQ(h.ModeWorkTimes()->getWork(1)->Mode(), 16);
    EXPECT_EQ(h.ModeWakingTimes()->getRest(1)->Mode(), 23);
    EXPECT_EQ(h.ModeWakingTimes()->getRest(0)->Count(), 0);
    // A waking with no date still counts as the last waking.
    EXPECT_EQ(h.LastWake(), 0);
    // Mean times are fractions of a day with the date left out: 06:00 and 07:00 on different days
    // average to 06:30, or 6.5 / 24. The work mean sees only the 07:00 of the day shift.
    EXPECT_DOUBLE_EQ(static_cast<double>(h.MeanWakingTimes()->WholeRecord()->Mean()), 6.5 / 24);
    EXPECT_DOUBLE_EQ(static_cast<double>(h.MeanWakingTimes()->Work()->Mean()), 7.0 / 24);
    EXPECT_EQ(h.MeanWakingTimes()->Rest()->Count(), 1);
    EXPECT_THROW(h.ModeWorkTimes()->getDay(2), ERangeError);
}

TEST(AveragePefByHourByShift, InitialiseForgetsEarlierMarkers)
{
    TAveragePefByHourByShiftContainer container(0);
    TAveragePefByHourByShift &hours = *container.Editable();
    hours.UpdateModeTimes(osDay, oeStartWork, At(-3, 8, 0));
    hours.UpdateModeTimes(osDay, oeWakeUp, At(-3, 6, 0));
    // Reusing the object must start from nothing. If the 08:00 start survived, the count below
    // would be 2, and the old waking would still be the last one.
    hours.Initialise(0);
    EXPECT_EQ(container.Locked()->LastWake(), 0);
    hours.UpdateModeTimes(osDay, oeStartWork, At(-2, 14, 0));
    hours.Finalise();
    EXPECT_EQ(container.Locked()->ModeWorkTimes()->getDay(0)->Count(), 1);
    EXPECT_EQ(container.Locked()->ModeWorkTimes()->getDay(0)->Mode(), 14);
    EXPECT_EQ(container.Locked()->ModeWakingTimes()->getDay(0)->Count(), 0);
}

TEST(AveragePefByHourByShift, InitialiseForgetsTheLastTimepointOutcome)
{
    TAveragePefByHourByShiftContainer container(0);
    TAveragePefByHourByShift &hours = *container.Editable();
    FeedRestAndWork(hours, {{3, 376}});
    hours.Finalise();
    FillRisingAnova(*hours.RestOneWayAnova());
    hours.MarkSignificantHourlyDrops();
    hours.MarkSignificantHourlyDropsTimepointv2();
    // Both versions must first have reached a positive outcome; otherwise the checks after the
    // second Initialise would pass without anything having been cleared.
    ASSERT_EQ(container.Locked()->Work()->TimepointPositive(), tsYes);
    ASSERT_EQ(container.Locked()->Work()->TimepointPositivev2(), tsYes);
    // The next record has no rest readings: the analysis stops before its outcome.
    hours.Initialise(0);
    // The analysis of variance is emptied to no groups as well. Neither marking call then has
    // anything to compare, so the unsure flags and zero counts expected below cannot come from a
    // new comparison.
    hours.RestOneWayAnova()->Initialise(0);
    hours.Finalise();
    hours.MarkSignificantHourlyDrops();
    hours.MarkSignificantHourlyDropsTimepointv2();
    const TAverageWorkPefByHourReadOnly &work = *container.Locked()->Work();
    EXPECT_EQ(work.TimepointPositive(), tsNotSure);
    EXPECT_EQ(work.TimepointPositivev2(), tsNotSure);
    EXPECT_EQ(work.NumDrops(), 0);
    EXPECT_EQ(work.NumDropComparisons(), 0);
    EXPECT_EQ(work.Drop(), 0);
    EXPECT_EQ(work.getSignificantDrop(3), tsNotSure);
}

TEST(AveragePefByHourByShift, ADropOf24IsSignificantAndOf23Point9IsNot)
{
    TAveragePefByHourByShiftContainer container(0);
    TAveragePefByHourByShift &hours = *container.Editable();
    // The two falls lie on either side of the threshold of 23.96982: bin 3 falls by 400 - 376 = 24
    // and bin 5 by 23.9. The other four compared bins do not fall at all.
    FeedRestAndWork(hours, {{3, 376}, {5, 376.1f}});
    hours.Finalise();
    FillRisingAnova(*hours.RestOneWayAnova());
    // Marking twice must give the same outcome. Counts that were not started afresh would reach 2
    // drops and 12 comparisons in the second run.
    for (int run = 0; run < 2; ++run) {
        hours.MarkSignificantHourlyDrops();
        const TAverageWorkPefByHourReadOnly &work = *container.Locked()->Work();
        EXPECT_NEAR(static_cast<double>(work.TProb()), 0.99149, 1e-5);
        EXPECT_NEAR(static_cast<double>(work.TStat()), 2.526640, 1e-6);
        EXPECT_NEAR(static_cast<double>(work.Drop()), 23.96982, 2e-5);
        // Bins outside 2 to 7 have no readings and stay unsure; tsNo is kept for bins that were
        // compared and did not fall far enough.
        for (int bin = 0; bin < HourBinCount; ++bin)
            EXPECT_EQ(work.getSignificantDrop(bin), bin == 3               ? tsYes
                                                    : bin >= 2 && bin <= 7 ? tsNo
                                                                           : tsNotSure)
                << bin;
        EXPECT_EQ(work.NumDrops(), 1);
        EXPECT_EQ(work.NumDropComparisons(), 6);
        // No waking markers were entered, so the drop cannot be put down to waking, and one drop
        // is enough for a positive outcome.
        EXPECT_EQ(work.WakeDropsOnly(), tsNo);
        EXPECT_EQ(work.TimepointPositive(), tsYes);
    }
    // The day curve holds the same readings; the afternoon curve has none and is not compared.
    EXPECT_EQ(container.Locked()->Day()->TimepointPositive(), tsYes);
    EXPECT_EQ(container.Locked()->Afternoon()->TimepointPositive(), tsNotSure);
    EXPECT_EQ(container.Locked()->Afternoon()->getSignificantDrop(3), tsNotSure);
}

TEST(AveragePefByHourByShift, TheDropCountsDaysNotReadings)
{
    TAveragePefByHourByShiftContainer container(0);
    TAveragePefByHourByShift &hours = *container.Editable();
    // Each day reads twice in every bin: 16 rest and 20 work readings per bin from 8 and 10 days.
    for (int day = 0; day < 20; ++day) {
        if (day >= 8 && day < 10)
            continue;
        const bool rest = day < 8;
        // The times on the hour and at half past both lie inside the bin, such as 07:00 and 07:30
        // in bin 3.
        for (int bin = 2; bin <= 7; ++bin)
            for (int minute : {0, 30})
                hours.Update(day, rest ? osRest : osDay, rest ? tsNo : tsYes,
                             At(day - 3, (2 * bin + 1) % 24, minute), !rest && bin == 3 ? 376 : 400);
    }
    hours.Finalise();
    FillRisingAnova(*hours.RestOneWayAnova());
    hours.MarkSignificantHourlyDrops();
    hours.MarkSignificantHourlyDropsTimepointv2();
    const TAverageWorkPefByHourReadOnly &work = *container.Locked()->Work();
    ASSERT_EQ(work.getPEF(3)->Count(), 20);
    // The threshold is the same as with one reading a day. Counting readings would give 2.526640 x
    // sqrt(400 x (1/20 + 1/16)) = 16.95 and let much smaller falls pass as significant.
    EXPECT_NEAR(static_cast<double>(work.Drop()), 23.96982, 2e-5);
    EXPECT_NEAR(work.getRequiredDropsTimepointv2(3), 23.96982f, 2e-5);
    EXPECT_EQ(work.NumDrops(), 1);
    EXPECT_EQ(work.NumDropsTimepointv2(), 1);
}

TEST(AveragePefByHourByShift, ADropOnlyAtWakingIsNotPositive)
{
    const struct
    {
        // A mean of 370 is a fall of 30, over the 23.97 needed, so the cases differ only in which
        // bins drop and not in whether they do.
        std::map<int, float> workMeans;
        T3S wakeDropsOnly, positive;
    } cases[] = {
        // Work days wake at 07:00, in bin 3.
        {{{3, 370}}, tsYes, tsNo},
        // Rest days wake at 11:00, in bin 5: two waking bins are two drops.
        {{{3, 370}, {5, 370}}, tsNo, tsYes},
        {{{4, 370}}, tsNo, tsYes},
    };
    for (const auto &c : cases) {
        TAveragePefByHourByShiftContainer container(0);
        TAveragePefByHourByShift &hours = *container.Editable();
        FeedRestAndWork(hours, c.workMeans);
        // The markers go in before Finalise, so that the mode waking hours are ready when the
        // drops are marked.
        hours.UpdateModeTimes(osDay, oeWakeUp, At(-3, 7, 0));
        hours.UpdateModeTimes(osRest, oeWakeUp, At(-2, 11, 0));
        hours.Finalise();
        FillRisingAnova(*hours.RestOneWayAnova());
        hours.MarkSignificantHourlyDrops();
        // A single drop in a waking bin sets WakeDropsOnly and holds back the positive outcome.
        // Two drops, or one outside the waking bins, count as positive.
        EXPECT_EQ(container.Locked()->Work()->WakeDropsOnly(), c.wakeDropsOnly) << c.workMeans.size();
        EXPECT_EQ(container.Locked()->Work()->TimepointPositive(), c.positive) << c.workMeans.size();
    }
}

TEST(AveragePefByHourByShift, VersionTwoRequiresADropPerBin)
{
    TAveragePefByHourByShiftContainer container(0);
    TAveragePefByHourByShift &hours = *container.Editable();
    FeedRestAndWork(hours, {{3, 376}, {5, 376.1f}});
    hours.Finalise();
    FillRisingAnova(*hours.RestOneWayAnova());
    hours.MarkSignificantHourlyDropsTimepointv2();
    const TAverageWorkPefByHourReadOnly &work = *container.Locked()->Work();
    EXPECT_NEAR(static_cast<double>(work.TStatTimepointv2()), 2.526640, 1e-5);
    for (int bin = 0; bin < HourBinCount; ++bin) {
        const bool compared = bin >= 2 && bin <= 7;
        // A required drop of -1 marks a bin that was not compared. It cannot be mistaken for a
        // threshold, since those are 0 or more.
        EXPECT_NEAR(work.getRequiredDropsTimepointv2(bin), compared ? 23.9698 : -1, 1e-3) << bin;
        EXPECT_EQ(work.getSignificantDropTimepointv2(bin), bin == 3   ? tsYes
                                                           : compared ? tsNo
                                                                      : tsNotSure)
            << bin;
    }
    EXPECT_EQ(work.NumDropsTimepointv2(), 1);
    EXPECT_EQ(work.NumDropComparisonsTimepointv2(), 6);
    EXPECT_EQ(work.TimepointPositivev2(), tsYes);
    // Version 1 was not run.
    EXPECT_EQ(work.TimepointPositive(), tsNotSure);
}

TEST(AveragePefByHourByShift, NoDegreesOfFreedomLeaveTheFlagsUnsure)
{
    TAveragePefByHourByShiftContainer container(0);
    TAveragePefByHourByShift &hours = *container.Editable();
    FeedRestAndWork(hours, {{3, 300}});
    hours.Finalise();
    FillRisingAnova(*hours.RestOneWayAnova());
    hours.MarkSignificantHourlyDrops();
    // Copied now, because the second marking works on the same object. Without degrees of freedom
    // there is no critical t, and the value of the first run is expected to stay.
    const long double tStat = container.Locked()->Work()->TStat();
    TOneWayAnova &anova = *hours.RestOneWayAnova();
    // Two groups of one value each leave 2 - 2 = 0 degrees of freedom and so no error variance.
    // Even the fall of 100 in bin 3 must then be unsure.
    anova.Initialise(2);
    anova.Update(0, 400);
    anova.Update(1, 410);
    anova.Finalise();
    ASSERT_EQ(anova.withindf(), 0);
    hours.MarkSignificantHourlyDrops();
    const TAverageWorkPefByHourReadOnly &work = *container.Locked()->Work();
    EXPECT_EQ(work.getSignificantDrop(3), tsNotSure);
    EXPECT_NEAR(static_cast<double>(work.TProb()), 0.99149, 1e-5);
    EXPECT_EQ(work.TStat(), tStat);

    // With no groups at all version 2 makes no comparison. The reference work still shows the
    // outcome, as it refers to the live object.
    anova.Initialise(0);
    hours.MarkSignificantHourlyDropsTimepointv2();
    EXPECT_EQ(work.NumDropComparisonsTimepointv2(), 0);
    EXPECT_EQ(work.getSignificantDropTimepointv2(3), tsNotSure);
}

TEST(AveragePefByHourByShift, AWithinMeanSquareRoundedBelowNoughtCountsAsNought)
{
    TAveragePefByHourByShiftContainer container(0);
    TAveragePefByHourByShift &hours = *container.Editable();
    FeedRestAndWork(hours, {{3, 399}});
    hours.Finalise();
    // Three equal values per group: no spread within the groups, but the sums of squares round
    // to a within-groups sum of squares just below 0.
    TOneWayAnova &anova = *hours.RestOneWayAnova();
    const double values[] = {599.15544246907962, 579.76720841044971, 338.43733433169177,
                             599.71215463958208, 370.82669288945078, 418.97421784878281};
    anova.Initialise(6);
    for (int group = 0; group < 6; ++group)
        for (int i = 0; i < 3; ++i)
            anova.Update(group, values[group]);
    anova.Finalise();
    // Guards the premise: in exact arithmetic the sum would be 0, and the case under test arises
    // only if rounding takes it below.
    ASSERT_LT(anova.withinss(), 0);
    hours.MarkSignificantHourlyDrops();
    hours.MarkSignificantHourlyDropsTimepointv2();
    const TAverageWorkPefByHourReadOnly &work = *container.Locked()->Work();
    // With a threshold of 0 the fall of 1 in bin 3 is significant, while bin 4, which does not
    // fall, is not: a drop has to exceed the threshold, not just equal it.
    EXPECT_EQ(work.Drop(), 0);
    EXPECT_EQ(work.getSignificantDrop(3), tsYes);
    EXPECT_EQ(work.getSignificantDrop(4), tsNo);
    EXPECT_EQ(work.TimepointPositive(), tsYes);
    // Here 0 is a real threshold of a compared bin, unlike the -1 of a bin left out.
    EXPECT_EQ(work.getRequiredDropsTimepointv2(3), 0);
    EXPECT_EQ(work.TimepointPositivev2(), tsYes);
}

namespace {

// Rest and work readings at the close of each bin (02:30, 04:30, ...), or one second before it;
// the rest analysis of variance is filled from the rest readings by the curves' bins.
void MarkAtBinEnds(TAveragePefByHourByShiftContainer &container, int secondsBefore)
{
    TAveragePefByHourByShift &hours = *container.Editable();
    struct Reading
    {
        int day;
        TDateTime time;
        float value;
    };
    // The readings are kept for a second pass, because the groups they belong to are known only
    // once the curves are finalised.
    QList<Reading> rest;
    // The eleven times from 02:30 to 22:30 close bins 0 to 10; bin 11 gets no readings. In each
    // bin the values 400, 410 and 420 occur twice, with squares adding up to 400, so the mean
    // square is 11 x 400 / (66 - 11) = 80.
    for (int day = 0; day < 6; ++day)
        for (int hour = 2; hour <= 22; hour += 2) {
            const TDateTime time = At(day - 3, hour, 30) - secondsBefore * OneSecond;
            rest.append({day, time, static_cast<float>(400 + 10 * (day % 3))});
            hours.Update(day, osRest, tsNo, time, rest.last().value);
        }
    // The reading at 08:30 closes bin 3 and lies 60 below the rest mean of 410. The other bins lie
    // 5 below, less than one standard error of sqrt(80 x (1/6 + 1/6)) = 5.16.
    for (int day = 10; day < 16; ++day)
        for (int hour = 2; hour <= 22; hour += 2)
            hours.Update(day, osDay, tsYes, At(day - 3, hour, 30) - secondsBefore * OneSecond,
                         hour == 8 ? 350 : 405);
    hours.Finalise();
    const auto groups = container.Locked()->RestAnovaGroups(false);
    // Groups are numbered from 0 and -1 means no group, so the highest number plus one is the
    // number of groups, here 10 + 1 = 11.
    hours.RestOneWayAnova()->Initialise(*std::max_element(groups.begin(), groups.end()) + 1);
    for (const Reading &r : rest)
        hours.UpdateRestAnova(groups, r.time, r.value);
    hours.RestOneWayAnova()->Finalise();
    hours.MarkSignificantHourlyDrops();
}

} // namespace

TEST(AveragePefByHourByShift, ReadingsOnTheHalfHourGroupAsTheirBins)
{
    TAveragePefByHourByShiftContainer onTheHalfHour(0), secondBefore(0);
    MarkAtBinEnds(onTheHalfHour, 0);
    MarkAtBinEnds(secondBefore, 1);
    const TAveragePefByHourByShiftReadOnly &a = *onTheHalfHour.Locked();
    const TAveragePefByHourByShiftReadOnly &b = *secondBefore.Locked();
    EXPECT_EQ(a.RestOneWayAnova()->groups()->Count(), 11);
    EXPECT_EQ(a.RestOneWayAnova()->withindf(), b.RestOneWayAnova()->withindf());
    EXPECT_DOUBLE_EQ(static_cast<double>(a.RestOneWayAnova()->withinms()),
                     static_cast<double>(b.RestOneWayAnova()->withinms()));
    // Rules out that the two mean squares agree only because both are 0.
    EXPECT_GT(a.RestOneWayAnova()->withinms(), 0);
    EXPECT_EQ(a.Work()->TimepointPositive(), tsYes);
    EXPECT_EQ(a.Work()->TimepointPositive(), b.Work()->TimepointPositive());
    EXPECT_EQ(a.Work()->NumDrops(), b.Work()->NumDrops());
    EXPECT_DOUBLE_EQ(static_cast<double>(a.Work()->Drop()), static_cast<double>(b.Work()->Drop()));
    for (int bin = 0; bin < HourBinCount; ++bin)
        EXPECT_EQ(a.Work()->getSignificantDrop(bin), b.Work()->getSignificantDrop(bin)) << bin;
}

TEST(AveragePefByHourByShift, CopyTakesCurvesTablesAndAreas)
{
    TAveragePefByHourByShiftContainer source(0), copy(0);
    TAveragePefByHourByShift &hours = *source.Editable();
    FeedRestAndWork(hours, {{3, 376}});
    hours.UpdateModeTimes(osDay, oeStartWork, At(-3, 8, 0));
    hours.Finalise();
    // The areas are written into the object passed as second argument, so there is something other
    // than 0 to copy.
    hours.Work()->calcAreaDifferences(*hours.Rest(), *hours.WorkRestAreas());
    FillRisingAnova(*hours.RestOneWayAnova());
    hours.setRestOneWayAnovaGroup(5);
    copy.Editable()->Copy(*source.Locked());
    const TAveragePefByHourByShiftReadOnly &c = *copy.Locked();
    EXPECT_EQ(c.Work()->getPEF(3)->Count(), 10);
    EXPECT_FLOAT_EQ(c.WorkRestAreas()->TotalArea(), source.Locked()->WorkRestAreas()->TotalArea());
    EXPECT_GT(c.WorkRestAreas()->TotalArea(), 0);
    EXPECT_EQ(c.ModeWorkTimes()->getDay(0)->Mode(), 8);
    EXPECT_EQ(c.RestOneWayAnova()->withindf(), 30);
    EXPECT_EQ(c.RestOneWayAnovaGroup(), 5);
}

TEST(AveragePefByHourByShift, RestReadingsGoToTheGroupOfTheirBin)
{
    TAveragePefByHourByShiftContainer container(0);
    TAveragePefByHourByShift &hours = *container.Editable();
    FeedRestAndWork(hours, {});
    hours.Finalise();
    // The bins with rest readings are numbered in order from 0, so bins 2 to 7 become groups 0 to
    // 5.
    const auto groups = container.Locked()->RestAnovaGroups(false);
    for (int bin = 0; bin < HourBinCount; ++bin)
        EXPECT_EQ(groups[static_cast<size_t>(bin)], bin >= 2 && bin <= 7 ? bin - 2 : -1) << bin;
    hours.RestOneWayAnova()->Initialise(6);
    hours.UpdateRestAnova(groups, At(-3, 4, 30), 410);  // closes bin 1: no group
    hours.UpdateRestAnova(groups, At(-3, 4, 31), 420);  // bin 2: group 0
    hours.UpdateRestAnova(groups, At(-3, 16, 30), 430); // closes bin 7: group 5
    hours.UpdateRestAnova(groups, At(-3, 16, 31), 440); // bin 8: none
    hours.UpdateRestAnova(groups, At(-3, 5, 0), 0);     // not measured
    const TExtendedMaxMinMeanTotalSDListReadOnly &anova = *container.Locked()->RestOneWayAnova()->groups();
    EXPECT_EQ(anova.getByIndex(0)->Count(), 1);
    // Neither the 410 at 04:30, which still belongs to bin 1, nor the unmeasured 0 at 05:00 has
    // been added to group 0.
    EXPECT_EQ(anova.getByIndex(0)->Total(), 420);
    EXPECT_EQ(anova.getByIndex(5)->Total(), 430);
    // The group last used is remembered. The two later readings leave it at 5, even the one at
    // 05:00, whose bin has group 0.
    EXPECT_EQ(container.Locked()->RestOneWayAnovaGroup(), 5);
}
