/*
 * Checks how a list of days turns start and end markers into lengths of work and sleep, and
 * readings into daily and list-wide figures. Initialise fixes the number of days and of custom
 * values, entries are added by day index, FinaliseDay gives a day its bounds, and Finalise comes
 * before the figures are read. The tests with carry-over finalise a day before adding the next
 * day's events, so that work or sleep still open can pass on. An index of -1 marks a start or end
 * that has no event of its own.
 */
#include "analysis/ucalcobjects_perday.h"

#include "calcitems.h"
#include "support/testdates.h"

#include <gtest/gtest.h>

TEST(AverageEverythingByDay, AWorkingDayAndANightShiftCarriedOver)
{
    TAverageEverythingByDayList days;
    days.Initialise(3, 0);
    days.AddEvent(0, 1, *MakeItem(oeStartWork, At(-3, 8, 0), 0, 0)->Locked());
    days.AddEvent(0, 2, *MakeItem(oeEndWork, At(-3, 16, 0), 0, 0)->Locked());
    // The 16:00 marker has already closed the exposure, so this second end is ignored and the
    // first exposure keeps its 8 hours.
    days.AddEvent(0, 3, *MakeItem(oeEndWork, At(-3, 17, 0), 0, 0)->Locked());
    // The last argument is the exposure index; the part carried over to day 1 must still show this
    // 2.
    days.AddEvent(0, 4, *MakeItem(oeStartWork, At(-3, 22, 0), 0, 2)->Locked());
    // Day 0 runs to the next morning's waking at 06:00; day 1 starts there.
    days.FinaliseDay(0, At(-3, 6, 0), At(-2, 6, 0), At(-2, 6, 0));
    days.AddEvent(1, 0, *MakeItem(oeEndWork, At(-2, 7, 0), 0, 0)->Locked());
    days.FinaliseDay(1, At(-2, 6, 0), At(-1, 6, 0), At(-1, 6, 0));
    // No day follows the last one, so 0 is passed for the next start.
    days.FinaliseDay(2, At(-1, 6, 0), At(0, 6, 0), 0);
    days.Finalise();

    const TWorkExposureLengthList &first = days.getByIndex(0)->WorkExposures();
    ASSERT_EQ(first.Count(), 2);
    EXPECT_NEAR(first.getByIndex(0)->TimeWorked(), 1.0 / 3, 1e-9);
    EXPECT_EQ(first.getByIndex(0)->StartIndex, 1);
    EXPECT_EQ(first.getByIndex(0)->EndIndex, 2);
    // The shift is cut where the day ends: 22:00 to 06:00 is 8 hours, which with the 8 hours
    // before makes 16.
    EXPECT_EQ(first.getByIndex(1)->EndDT, At(-2, 6, 0));
    EXPECT_EQ(first.getByIndex(1)->EndIndex, -1);
    EXPECT_NEAR(first.TotalTimeWorked(), 1.0 / 3 + 8.0 / 24, 1e-9);

    const TWorkExposureLengthList &second = days.getByIndex(1)->WorkExposures();
    ASSERT_EQ(second.Count(), 1);
    EXPECT_EQ(second.getByIndex(0)->ExposureIndex, 2);
    EXPECT_EQ(second.getByIndex(0)->StartDT, At(-2, 6, 0));
    EXPECT_EQ(second.getByIndex(0)->StartIndex, -1);
    EXPECT_EQ(second.getByIndex(0)->EndIndex, 0);
    EXPECT_NEAR(second.TotalTimeWorked(), 1.0 / 24, 1e-9);
    EXPECT_EQ(days.getByIndex(2)->WorkExposures().Count(), 0);
}

TEST(AverageEverythingByDay, SleepsFromMidnightOnlyOnTheFirstDay)
{
    TAverageEverythingByDayList days;
    days.Initialise(3, 0);
    days.AddEvent(0, 0, *MakeItem(oeWakeUp, At(-3, 7, 0), 0, 0)->Locked());
    days.AddEvent(0, 5, *MakeItem(oeGoToBed, At(-3, 23, 0), 0, 0)->Locked());
    days.FinaliseDay(0, At(-3, 0, 0), At(-3, 23, 30), At(-2, 0, 0));
    days.AddEvent(1, 0, *MakeItem(oeWakeUp, At(-2, 6, 0), 0, 0)->Locked());
    // The carried-over sleep was closed at 06:00, so this waking adds nothing and the total stays
    // 6 hours.
    days.AddEvent(1, 1, *MakeItem(oeWakeUp, At(-2, 6, 30), 0, 0)->Locked());
    days.FinaliseDay(1, At(-2, 0, 0), At(-2, 23, 30), At(-1, 0, 0));
    // Day 1 had no bedtime, so no sleep is open here; unlike on day 0, none is assumed from
    // midnight.
    days.AddEvent(2, 0, *MakeItem(oeWakeUp, At(-1, 6, 0), 0, 0)->Locked());
    days.FinaliseDay(2, At(-1, 0, 0), At(-1, 23, 30), 0);
    days.Finalise();

    const TSleepingLengthList &first = days.getByIndex(0)->Sleeps();
    ASSERT_EQ(first.Count(), 2);
    EXPECT_EQ(first.getByIndex(0)->StartDT, At(-3, 0, 0));
    EXPECT_EQ(first.getByIndex(0)->StartIndex, -1);
    EXPECT_EQ(first.getByIndex(0)->EndIndex, 0);
    EXPECT_NEAR(first.getByIndex(0)->TimeSlept(), 7.0 / 24, 1e-9);
    EXPECT_EQ(first.getByIndex(1)->EndDT, At(-3, 23, 30));
    // The night goes on into the next day, which counts it from its start.
    const TSleepingLengthList &second = days.getByIndex(1)->Sleeps();
    ASSERT_EQ(second.Count(), 1);
    EXPECT_NEAR(second.TotalTimeSlept(), 6.0 / 24, 1e-9);
    EXPECT_EQ(days.getByIndex(2)->Sleeps().Count(), 0);
}

TEST(AverageEverythingByDay, ListWideFiguresAndTheVarianceOfDailyMeans)
{
    TAverageEverythingByDayList days;
    // Three days with two custom values each. Day 2 gets no readings and adds no daily mean, so
    // Means holds 400 and 420.
    days.Initialise(3, 2);
    for (double reading : {380, 400, 420})
        days.AddReading(0, reading);
    for (double reading : {410, 430})
        days.AddReading(1, reading);
    days.AddCustom(1, 1, 5);
    for (int day = 0; day < 3; ++day)
        days.FinaliseDay(day, At(day - 3, 0, 0), At(day - 3, 23, 0), At(day - 2, 0, 0));
    days.Finalise();
    EXPECT_EQ(days.Means()->Count(), 2);
    EXPECT_DOUBLE_EQ(static_cast<double>(days.Means()->Mean()), 410);
    EXPECT_DOUBLE_EQ(static_cast<double>(days.Maxs()->Max()), 430);
    EXPECT_DOUBLE_EQ(static_cast<double>(days.Mins()->Min()), 380);
    EXPECT_EQ(days.ModeReadings()->Mode(), 3);
    EXPECT_DOUBLE_EQ(static_cast<double>(days.Readings()->Total()), 5);
    // (400 - 410)^2 + (420 - 410)^2 + (0 - 410)^2 over two.
    EXPECT_FLOAT_EQ(days.SampleSD(), 84150);
    EXPECT_EQ(days.getByIndex(1)->Customs()->getByIndex(1)->Count(), 1);
    EXPECT_EQ(days.getByIndex(2)->Customs()->Count(), 2);
    EXPECT_EQ(days.StartDate(), At(-3, 0, 0));
    // This time is about 2.58 days after the start; the fraction is dropped, not rounded, which
    // gives 2.
    EXPECT_EQ(days.DateToIndex(At(-1, 14, 0)), 2);
}

TEST(AverageEverythingByDay, OneDayHasNoVariance)
{
    TAverageEverythingByDayList days;
    days.Initialise(1, 0);
    days.AddReading(0, 400);
    days.AddReading(0, 420);
    days.FinaliseDay(0, At(-3, 0, 0), At(-3, 23, 0), 0);
    days.Finalise();
    // The divisor is the number of days less one, which is 0 for a single day, so the result is
    // set to 0.
    EXPECT_EQ(days.SampleSD(), 0);
    EXPECT_THROW(days.AddReading(1, 400), Exception);
}

TEST(AverageEverythingByDay, AMarkerOutOfOrderEndsTheOpenExposureOrSleep)
{
    TAverageEverythingByDayList days;
    days.Initialise(1, 0);
    days.AddEvent(0, 0, *MakeItem(oeStartWork, At(-3, 8, 0), 0, 0)->Locked());
    // A start while another exposure is open closes that one at the same moment, without an end
    // event: 1 hour, then 7 hours to 16:00, with no overlap.
    days.AddEvent(0, 1, *MakeItem(oeStartWork, At(-3, 9, 0), 0, 1)->Locked());
    days.AddEvent(0, 2, *MakeItem(oeEndWork, At(-3, 16, 0), 0, 0)->Locked());
    days.AddEvent(0, 3, *MakeItem(oeGoToBed, At(-3, 22, 0), 0, 0)->Locked());
    days.AddEvent(0, 4, *MakeItem(oeGoToBed, At(-3, 23, 0), 0, 0)->Locked());
    days.FinaliseDay(0, At(-3, 6, 0), At(-2, 6, 0), 0);
    days.Finalise();

    const TWorkExposureLengthList &works = days.getByIndex(0)->WorkExposures();
    ASSERT_EQ(works.Count(), 2);
    EXPECT_EQ(works.getByIndex(0)->EndDT, At(-3, 9, 0));
    EXPECT_EQ(works.getByIndex(0)->EndIndex, -1);
    EXPECT_EQ(works.getByIndex(1)->ExposureIndex, 1);
    EXPECT_EQ(works.getByIndex(1)->EndIndex, 2);
    EXPECT_NEAR(works.TotalTimeWorked(), 8.0 / 24, 1e-9);
    const TSleepingLengthList &sleeps = days.getByIndex(0)->Sleeps();
    ASSERT_EQ(sleeps.Count(), 2);
    EXPECT_EQ(sleeps.getByIndex(0)->EndDT, At(-3, 23, 0));
    EXPECT_NEAR(sleeps.TotalTimeSlept(), 8.0 / 24, 1e-9);
}
