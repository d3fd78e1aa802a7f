#include "calcdays.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Days of eight readings from 07:00 to 21:00 at the level, 5 up on even days and 5 down on odd ones.
void Days(TCalcDays &days, int count, TelvoShiftType shift, float level, int wakeHour = 6)
{
    for (int i = 0; i < count; ++i) {
        const float swing = days.days.Locked()->Count() % 2 == 0 ? 5 : -5;
        days.Day(shift, std::vector<float>(8, level + swing), wakeHour);
    }
}

} // namespace

// Rest days at 500; 15 day-shift and 15 night-shift days at 470, the day shifts waking at 03:00
// against 06:00 on rest days. Both shifts fall by some 30 l/min per hour (the night shifts, days 25
// to 39, average 7045 / 15 = 469.67 against 501 on the rest days: 31.33), so their area tests are
// positive, and adequate (15 shift days, 10 rest days, 8 readings a day); both have drops in every
// compared bin, but the day shifts' waking hours make their timepoint test inadequate: day scores
// 2 + 0.5, night 3 + 0.5.
TEST(CalculateWorkShiftToReport, TheShiftWithMorePositiveAdequateTests)
{
    TCalcDays days;
    Days(days, 5, osRest, 500);
    Days(days, 15, osDay, 470, 3);
    Days(days, 5, osRest, 500);
    Days(days, 15, osNight, 470);
    const auto calc = days.Calculated();
    ASSERT_TRUE(calc->DataValid());
    const TTelvoQuality &quality = *calc->Quality();
    EXPECT_TRUE(calc->AverageHour()->DayRestAreas()->ABCPositive());
    EXPECT_TRUE(quality.ABCDay()->Quality());
    EXPECT_EQ(calc->AverageHour()->Day()->TimepointPositive(), tsYes);
    EXPECT_FALSE(quality.TimepointDay()->Quality());
    EXPECT_NEAR(calc->AverageHour()->NightRestAreas()->TotalAreaPerHour(), 31.333, 1e-3);
    EXPECT_TRUE(quality.ABCNight()->Quality());
    EXPECT_EQ(calc->AverageHour()->Night()->TimepointPositive(), tsYes);
    EXPECT_TRUE(quality.TimepointNight()->Quality());

    const TCalculateWorkShiftToReport &report = *calc->WorkShiftToReport();
    EXPECT_EQ(report.ShiftType(), osNight);
    EXPECT_EQ(report.AverageHour(), calc->AverageHour()->Night());
    EXPECT_EQ(report.AreaDifferences(), calc->AverageHour()->NightRestAreas());
    EXPECT_EQ(report.AreaDifferencesFromWake(), calc->AverageHourFromWake()->NightRestAreas());
    EXPECT_EQ(report.TimepointQuality(), quality.TimepointNight());
    EXPECT_EQ(report.ABCQuality(), quality.ABCNight());
}

// As many day-shift as night-shift readings, level with the rest days: both score 0.5 and the day
// shift, the earlier, is chosen.
TEST(CalculateWorkShiftToReport, ATieGoesToTheEarlierShift)
{
    TCalcDays days;
    Days(days, 5, osRest, 500);
    Days(days, 5, osDay, 500);
    Days(days, 5, osRest, 500);
    Days(days, 5, osNight, 500);
    const auto calc = days.Calculated();
    EXPECT_NE(calc->AverageHour()->Day()->TimepointPositive(), tsYes);
    EXPECT_NE(calc->AverageHour()->Night()->TimepointPositive(), tsYes);
    EXPECT_EQ(calc->WorkShiftToReport()->ShiftType(), osDay);
}

TEST(CalculateWorkShiftToReport, WithoutWorkTheDayShift)
{
    TCalcDays days;
    Days(days, 4, osRest, 500);
    const auto calc = days.Calculated();
    const TCalculateWorkShiftToReport &report = *calc->WorkShiftToReport();
    EXPECT_EQ(report.ShiftType(), osDay);
    EXPECT_EQ(report.AverageHour(), calc->AverageHour()->Day());
    EXPECT_EQ(report.AreaDifferencesFromWake(), calc->AverageHourFromWake()->DayRestAreas());
    EXPECT_EQ(report.ABCQuality(), calc->Quality()->ABCDay());

    TCalculateWorkShiftToReport unused;
    EXPECT_EQ(unused.ShiftType(), osBlank);
    EXPECT_EQ(unused.AverageHour(), nullptr);
}
