/*
 * Checks the averages kept for each day number within a run, once by work state and once by shift.
 * A day is entered with its number in the work or rest run and, separately, its number in the run
 * of its shift, so one update can reach two lists at different positions. Figures are read after
 * Finalise.
 */
#include "analysis/ucalcobjects_dayofperiod.h"

#include <gtest/gtest.h>

TEST(AverageDayOfPeriodByShift, EachDayOfARunGoesToItsPosition)
{
    TAverageDayOfPeriodByShift days;
    days.Initialise();
    // Three work days of day shifts, then the third work day is also the first night shift.
    days.Update(tsYes, 1, {10, 20}, 400, 1, osDay);
    days.Update(tsYes, 2, {12, 24}, 410, 2, osDay);
    // Day 3 of the work run is day 1 of the night run, so its 420 is expected at index 2 of Work
    // and index 0 of Night.
    days.Update(tsYes, 3, {14, 28}, 420, 1, osNight);
    days.Update(tsNo, 1, {6, 12}, 450, 1, osRest);
    days.Update(tsNotSure, 1, {6, 12}, 450, 1, osBlank);
    days.Finalise();
    ASSERT_EQ(days.Work()->Count(), 3);
    EXPECT_EQ(days.Work()->getByIndex(2)->NumDays(), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(days.Work()->getByIndex(2)->Pef()->Mean()), 420);
    EXPECT_DOUBLE_EQ(static_cast<double>(days.Work()->getByIndex(2)->MeanDVWR()->Mean()), 14);
    EXPECT_DOUBLE_EQ(static_cast<double>(days.Work()->getByIndex(2)->MeanDVP()->Mean()), 28);
    EXPECT_EQ(days.Day()->Count(), 2);
    ASSERT_EQ(days.Night()->Count(), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(days.Night()->getByIndex(0)->Pef()->Mean()), 420);
    EXPECT_EQ(days.Rest()->Count(), 1);
    EXPECT_EQ(days.Afternoon()->Count(), 0);
    EXPECT_THROW(days.Work()->getByIndex(3), ERangeError);
}

TEST(AverageDayOfPeriodByShift, ADayWithoutReadingsChangesNothing)
{
    TAverageDayOfPeriodByShift days;
    days.Initialise();
    days.Update(tsYes, 1, {10, 20}, 400, 1, osDay);
    // A mean of 0 stands for no readings. Counting this day would make NumDays 2, and the next one
    // would add a second position.
    days.Update(tsYes, 1, {10, 20}, 0, 1, osDay);
    days.Update(tsYes, 2, {10, 20}, 0, 2, osDay);
    days.Finalise();
    EXPECT_EQ(days.Work()->Count(), 1);
    EXPECT_EQ(days.Work()->getByIndex(0)->NumDays(), 1);
}

TEST(AverageDayOfPeriodByShift, InitialiseEmptiesTheFiguresAndKeepsTheItems)
{
    TAverageDayOfPeriodByShift days;
    days.Initialise();
    // Starting at day number 2 also creates the item for day number 1, hence the count of 2.
    days.Update(tsNo, 2, {10, 20}, 400, 2, osRest);
    days.Finalise();
    days.Initialise();
    days.Finalise();
    ASSERT_EQ(days.Rest()->Count(), 2);
    EXPECT_EQ(days.Rest()->getByIndex(1)->NumDays(), 0);
    EXPECT_EQ(days.Rest()->getByIndex(1)->Pef()->Count(), 0);
    EXPECT_EQ(days.Rest()->getByIndex(1)->Pef()->Mean(), 0);
}
