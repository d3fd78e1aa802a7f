/*
 * Checks averages of readings grouped by clock time in twelve two-hour bins, and the areas between
 * a rest curve and a work curve. Readings enter by day and time, and Finalise then derives the
 * smoothed means, the strips between neighbouring bins and the totals. Bins with too few readings
 * are interpolated from their neighbours round the clock, so bin 11 adjoins bin 0. The area tests
 * finalise both curves first and then subtract work from rest over the span they share, either by
 * plain clock time or in a variant that keeps the hours round midnight together.
 */
#include "analysis/ucalcobjects_hourly.h"
#include "support/testdates.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A time inside bin b (the middle of its two hours).
TDateTime InBin(int day, int bin)
{
    return At(day - 4, (2 * bin + 1) % 24, 30);
}

// Three readings of the given mean in each listed bin, from days 0, 1 and 2.
template <class Curve> void FillBins(Curve &curve, const std::map<int, double> &means)
{
    // Three readings are what make a bin adequate; two are not enough. Finalising belongs to this
    // helper, so readings a test adds itself have to go in before it is called.
    for (const auto &[bin, mean] : means)
        for (int day = 0; day < 3; ++day)
            curve.Update(day, InBin(day + 1, bin), mean);
    curve.Finalise();
}

} // namespace

TEST(HourIndex, BinsCloseOnTheHalfHour)
{
    // A bin starts just after half past and includes the half hour that ends it: bin 0 runs from
    // after 00:30 up to 02:30, so one millisecond past 02:30 is already bin 1. Bin 11 runs over
    // midnight, from after 22:30 up to 00:30, which is why 00:15 and 23:00 share it.
    const struct
    {
        int hour, minute, second, msec;
        int bin;
    } cases[] = {{2, 30, 0, 0, 0},   {2, 31, 0, 0, 1},   {2, 30, 0, 1, 1},  {0, 15, 0, 0, 11},
                 {23, 0, 0, 0, 11},  {0, 30, 0, 0, 11},  {0, 30, 0, 1, 0},  {0, 0, 0, 0, 11},
                 {22, 30, 0, 0, 10}, {22, 30, 0, 1, 11}, {12, 30, 0, 0, 5}, {23, 59, 59, 999, 11}};
    for (const auto &c : cases)
        EXPECT_EQ(HourIndex(At(0, c.hour, c.minute, c.second, c.msec)), c.bin)
            << c.hour << ":" << c.minute << ":" << c.second << "." << c.msec;
}

TEST(HourIndex, AReadingOnTheHalfHourStaysWithTheSecondBefore)
{
    // A TDateTime holds the time as a fraction of a day, and most half hours have no exact binary
    // value. How they round depends on the date in front, so a boundary that holds on one day
    // could slip on another; hence the sweep over many dates.
    for (int day = 1; day <= 28; ++day)
        for (int hour = 0; hour < 24; hour += 2)
            EXPECT_EQ(HourIndex(At(day - 4, hour, 30)), HourIndex(At(day - 4, hour, 29, 59)))
                << day << " " << hour;
}

TEST(AveragePefByHour, StripAreasAndTotalsOverTheAdequateSpan)
{
    TAveragePefByHourContainer curve(0);
    FillBins(*curve.Editable(), {{2, 400}, {3, 420}, {4, 440}, {5, 420}, {6, 400}});
    const TAveragePefByHourReadOnly &c = *curve.Locked();
    // Strip i joins bins i and i + 1, and being two hours wide its area is the sum of their means:
    // 400 + 420 = 820 for strip 2.
    const float strips[] = {820, 860, 860, 820};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(c.getArea(2 + i), strips[i]) << i;
    // Outside the span the strips run between means interpolated round the clock (400 from bin 6
    // to bin 2), but they do not count in the totals.
    EXPECT_FLOAT_EQ(c.getArea(1), 800);
    EXPECT_FLOAT_EQ(c.getArea(6), 800);
    EXPECT_EQ(c.StartIndex(), 2);
    EXPECT_EQ(c.EndIndex(), 6);
    EXPECT_EQ(c.AreaAdequatePoints(), 5);
    // The four strips inside the span add up to 3360, and divided by their eight hours that gives
    // 420.
    EXPECT_FLOAT_EQ(c.TotalArea(), 3360);
    EXPECT_EQ(c.TotalAreaPoints(), 4);
    EXPECT_FLOAT_EQ(c.TotalAreaPerHour(), 420);
}

TEST(AveragePefByHour, SmoothedMeansInterpolateRoundTheClock)
{
    TAveragePefByHourContainer curve(0);
    FillBins(*curve.Editable(), {{3, 400}, {7, 480}});
    const TAveragePefByHourReadOnly &c = *curve.Locked();
    EXPECT_FLOAT_EQ(c.SmoothedMean(3), 400);
    // Bin 5 lies halfway between bin 3 at 400 and bin 7 at 480.
    EXPECT_FLOAT_EQ(c.SmoothedMean(5), 440);
    // Bin 1 sits at position 13 between bin 7 (position 7) and bin 3 (position 15).
    EXPECT_FLOAT_EQ(c.SmoothedMean(1), 480 + (400 - 480) * 6.0f / 8);
    // Bin 11 is four of the eight steps from bin 7 round to bin 3, which gives 440; bin 1 is six
    // steps along and gives 420.
    EXPECT_FLOAT_EQ(c.SmoothedMean(11), 480 + (400 - 480) * 4.0f / 8);
    EXPECT_THROW(c.SmoothedMean(12), ERangeError);
}

TEST(AveragePefByHour, OneAdequateBinGivesNoAreas)
{
    TAveragePefByHourContainer curve(0);
    TAveragePefByHour &editable = *curve.Editable();
    // Two readings in bin 8 do not make it adequate.
    editable.Update(0, InBin(1, 8), 300);
    editable.Update(1, InBin(2, 8), 300);
    // This call finalises the curve, so the two readings in bin 8 had to be added before it.
    FillBins(editable, {{4, 400}});
    const TAveragePefByHourReadOnly &c = *curve.Locked();
    for (int bin = 0; bin < HourBinCount; ++bin) {
        // With a single adequate bin there is nothing to interpolate towards, so the other bins
        // stay at 0 and do not take over its 400.
        EXPECT_EQ(c.SmoothedMean(bin), bin == 4 ? 400 : 0) << bin;
        EXPECT_EQ(c.getArea(bin), 0) << bin;
    }
    EXPECT_EQ(c.StartIndex(), 4);
    EXPECT_EQ(c.EndIndex(), 4);
    EXPECT_EQ(c.TotalArea(), 0);
    EXPECT_EQ(c.TotalAreaPoints(), 0);
    EXPECT_EQ(c.TotalAreaPerHour(), 0);
}

TEST(AveragePefByHour, AllBinsAdequateSpanTheWholeDay)
{
    TAveragePefByHourContainer curve(0);
    std::map<int, double> means;
    double sum = 0;
    for (int bin = 0; bin < HourBinCount; ++bin) {
        means[bin] = 300 + 10 * bin;
        sum += means[bin];
    }
    FillBins(*curve.Editable(), means);
    const TAveragePefByHourReadOnly &c = *curve.Locked();
    EXPECT_EQ(c.StartIndex(), 0);
    // The end index is 12 and not 11, because the span closes on bin 0 again and strip 11 counts
    // too. That strip joins 410 in bin 11 to 300 in bin 0.
    EXPECT_EQ(c.EndIndex(), 12);
    EXPECT_EQ(c.TotalAreaPoints(), 12);
    EXPECT_FLOAT_EQ(c.getArea(11), 410 + 300);
    // Each mean borders two strips, so the total is twice the sum of the means, 8520. Over 24
    // hours that is 355, the plain average of the twelve.
    EXPECT_FLOAT_EQ(c.TotalAreaPerHour(), static_cast<float>(sum / 12));
}

TEST(AveragePefByHour, ContributingDaysAreDistinctAndCustomsFollowInitialise)
{
    TAveragePefByHourContainer curve(1);
    TAveragePefByHour &editable = *curve.Editable();
    // Both times on day 4 fall in bin 3, which runs up to 08:30, so the bin holds three readings
    // but only two days.
    editable.Update(4, At(-3, 7, 0), 400);
    editable.Update(4, At(-3, 8, 0), 410);
    editable.Update(5, At(-2, 7, 0), 420);
    EXPECT_EQ(curve.Locked()->getContributingDays(3), (QList<int32_t>{4, 5}));
    EXPECT_EQ(curve.Locked()->getPEF(3)->Count(), 3);

    // Initialising twice shows that the custom lists are replaced: if they were added to, there
    // would be four in each bin.
    editable.Initialise(2);
    editable.Initialise(2);
    for (int bin = 0; bin < HourBinCount; ++bin) {
        EXPECT_EQ(curve.Locked()->getCustoms(bin)->Count(), 2);
        EXPECT_TRUE(curve.Locked()->getContributingDays(bin).isEmpty());
    }
    editable.UpdateCustom(1, At(-3, 7, 0), 12);
    EXPECT_EQ(curve.Locked()->getCustoms(3)->getByIndex(1)->Count(), 1);
    // A custom value goes into its own list and leaves the readings of the bin alone.
    EXPECT_EQ(curve.Locked()->getPEF(3)->Count(), 0);
    EXPECT_THROW(curve.Locked()->getArea(13), ERangeError);
}

// The days wait apart from the list until it is read: whenever it is read, it holds each day once, in
// order, as if every day had been appended as it came.
TEST(ContributingDays, ReadAtAnyPointAsIfAppendedOneByOne)
{
    // The first list is expected after reading once, the last after adding more. Day 0 is among
    // the cases because it is a real day and must not be taken for an empty mark.
    const struct
    {
        std::vector<int32_t> before, after;
        QList<int32_t> first, last;
    } cases[] = {
        {{}, {}, {}, {}},
        {{1, 1, 2}, {2, 2, 3}, {1, 2}, {1, 2, 3}},
        {{4}, {4}, {4}, {4}},
        {{}, {0, 0}, {}, {0}},
        {{5, 6}, {}, {5, 6}, {5, 6}},
    };
    for (const auto &c : cases) {
        TContributingDays days;
        for (int32_t day : c.before)
            days.Add(day);
        // The copy is taken before the first read, while days may still be waiting, and it has to
        // carry those along.
        const TContributingDays copied = days;
        EXPECT_EQ(days.Days(), c.first);
        EXPECT_EQ(copied.Days(), c.first);
        // The list has now been read, and a day equal to its last entry must still not be
        // repeated: {1, 2} followed by 2, 2, 3 gives {1, 2, 3}.
        for (int32_t day : c.after)
            days.Add(day);
        EXPECT_EQ(days.Days(), c.last);
        // Day 99 may still be waiting when the list is opened for editing, so it has to be moved
        // in first; otherwise it would turn up again after the clear. A day held before the clear
        // can be added anew, so the second case ends as {3}.
        days.Add(99);
        days.EditableDays().clear();
        days.Add(c.last.isEmpty() ? 7 : c.last.constLast());
        EXPECT_EQ(days.Days(), (QList<int32_t>{c.last.isEmpty() ? 7 : c.last.constLast()}));
    }
}

TEST(AverageWorkPefByHour, CopyTakesTheCurveAndItsDropFields)
{
    TAverageWorkPefByHourContainer source(0), copy(0);
    FillBins(*source.Editable(), {{2, 400}, {3, 420}});
    // The drop fields are set after the curve is finalised, and only for bin 3, so bin 2 shows
    // that an unset required drop is copied as -1.
    source.Editable()->setSignificantDrop(3, tsYes);
    source.Editable()->setRequiredDropsTimespointv2(3, 25);
    source.Editable()->Timepoint().FTimepointPositive = tsYes;
    copy.Editable()->Copy(*source.Locked());
    const TAverageWorkPefByHourReadOnly &c = *copy.Locked();
    EXPECT_EQ(c.getSignificantDrop(3), tsYes);
    EXPECT_EQ(c.getRequiredDropsTimepointv2(3), 25);
    EXPECT_EQ(c.getRequiredDropsTimepointv2(2), -1);
    EXPECT_EQ(c.TimepointPositive(), tsYes);
    EXPECT_FLOAT_EQ(c.getArea(2), 820);
    EXPECT_EQ(c.getContributingDays(2), (QList<int32_t>{0, 1, 2}));
    EXPECT_EQ(c.EndIndex(), 3);

    // A plain curve has no drop fields to take over, so copying it into a work curve throws.
    TAveragePefByHourContainer rest(0);
    EXPECT_THROW(copy.Editable()->Copy(*rest.Locked()), EInvalidCast);
}

// ---- Areas between the curves ----

namespace {

void Curves(TAveragePefByHourContainer &rest, TAverageWorkPefByHourContainer &work,
            const std::map<int, double> &restMeans, const std::map<int, double> &workMeans)
{
    FillBins(*rest.Editable(), restMeans);
    FillBins(*work.Editable(), workMeans);
}

std::map<int, double> Flat(std::initializer_list<int> bins, double mean)
{
    std::map<int, double> means;
    for (int bin : bins)
        means[bin] = mean;
    return means;
}

} // namespace

TEST(AreaDifferences, RestMinusWorkOverTheCommonSpan)
{
    TAveragePefByHourContainer rest(0);
    TAverageWorkPefByHourContainer work(0);
    Curves(rest, work, {{2, 400}, {3, 420}, {4, 440}, {5, 420}, {6, 400}},
           {{2, 380}, {3, 400}, {4, 400}, {5, 420}, {6, 380}});
    TAreaDifferences areas;
    work.Editable()->calcAreaDifferences(*rest.Locked(), areas);
    ASSERT_EQ(areas.Count(), 12);
    // Strip 3 gives (420 + 440) - (400 + 400) = 60. Both curves read 420 in bin 5, yet strips 4
    // and 5 still differ through their other ends. The sum of 160 over eight hours makes 20.
    const float differences[] = {40, 60, 40, 20};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(areas.getArea(2 + i), differences[i]) << i;
        EXPECT_TRUE(areas.getAnyArea(2 + i)) << i;
    }
    EXPECT_FALSE(areas.getAnyArea(6));
    EXPECT_FALSE(areas.getAnyArea(1));
    EXPECT_FLOAT_EQ(areas.TotalArea(), 160);
    EXPECT_FLOAT_EQ(areas.TotalAreaPoints(), 4);
    EXPECT_FLOAT_EQ(areas.TotalAreaPerHour(), 20);
    EXPECT_TRUE(areas.ABCPositive());
}

TEST(AreaDifferences, SpansThatMissEachOtherCompareNothing)
{
    TAveragePefByHourContainer rest(0);
    TAverageWorkPefByHourContainer work(0);
    Curves(rest, work, Flat({6, 7, 8, 9}, 400), Flat({0, 1, 2, 3}, 300));
    TAreaDifferences areas;
    work.Editable()->calcAreaDifferences(*rest.Locked(), areas);
    // The common span runs from the later start, 6, to the earlier end, 3, so the number of strips
    // comes out as -3. It must not be used as a divisor, and the area per hour stays 0.
    EXPECT_FLOAT_EQ(areas.TotalAreaPoints(), -3);
    EXPECT_EQ(areas.TotalAreaPerHour(), 0);
    EXPECT_EQ(areas.TotalArea(), 0);
    EXPECT_FALSE(areas.ABCPositive());
    for (int strip = 0; strip < 12; ++strip)
        EXPECT_FALSE(areas.getAnyArea(strip)) << strip;
}

TEST(AreaDifferences, TheWholeDayInBothVariants)
{
    TAveragePefByHourContainer rest(0);
    TAverageWorkPefByHourContainer work(0);
    Curves(rest, work, Flat({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 400),
           Flat({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 390));
    TAreaDifferences plain, night;
    work.Editable()->calcAreaDifferences(*rest.Locked(), plain);
    work.Editable()->calcNSAreaDifferences(*rest.Locked(), night);
    for (const TAreaDifferences *areas : {&plain, &night}) {
        EXPECT_FLOAT_EQ(areas->TotalAreaPoints(), 12);
        // Each strip gives 800 - 780 = 20, and the 240 in total over 24 hours makes 10. Strip 11,
        // which closes the circle, is included in both variants.
        EXPECT_FLOAT_EQ(areas->TotalArea(), 12 * 20);
        EXPECT_FLOAT_EQ(areas->TotalAreaPerHour(), 10);
        EXPECT_TRUE(areas->getAnyArea(11));
    }
}

TEST(AreaDifferences, TheNightVariantKeepsTheHoursRoundMidnightTogether)
{
    TAveragePefByHourContainer rest(0);
    TAverageWorkPefByHourContainer work(0);
    Curves(rest, work, Flat({10, 11, 0, 1, 2}, 400), Flat({10, 11, 0, 1, 2}, 380));
    TAreaDifferences plain, night;
    work.Editable()->calcAreaDifferences(*rest.Locked(), plain);
    work.Editable()->calcNSAreaDifferences(*rest.Locked(), night);
    // Bins 10, 11, 0, 1 and 2 are taken as one run with four strips between them. Strip 2 is left
    // out because it would need bin 3.
    EXPECT_FLOAT_EQ(night.TotalAreaPoints(), 4);
    for (int strip = 0; strip < 12; ++strip)
        EXPECT_EQ(night.getAnyArea(strip), strip == 10 || strip == 11 || strip == 0 || strip == 1) << strip;
    EXPECT_FLOAT_EQ(night.TotalArea(), 4 * 40);
    EXPECT_FLOAT_EQ(night.TotalAreaPerHour(), 20);
    // By plain clock time the span is the whole day, with the daytime strips interpolated.
    EXPECT_FLOAT_EQ(plain.TotalAreaPoints(), 12);
    EXPECT_TRUE(plain.getAnyArea(5));
}
