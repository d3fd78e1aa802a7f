// The data sheet's cell of a moment: the day of its column and its hour row (0 is 1 am, 23 is 12 am).

#include "shell/umde_cells.h"
#include "support/testdates.h"

#include <gtest/gtest.h>

namespace {

// The whole number of the day: At gives its midnight, and the cast drops any fraction.
int Day(int day)
{
    return static_cast<int>(At(day, 0));
}

// Minutes from 30 on go to the next hour, and the row is that hour less one: 07:31 becomes 8 am,
// row 7. Before 00:30 the hour is 0, which is row 23 of the day before.
TEST(DataSheetCellOfDateTime, PutsEachMomentInTheRowOfTheNearestHourLabel)
{
    const struct
    {
        TDateTime When;
        TDataSheetCell Cell;
        const char *Why;
    } cases[] = {
        {At(3, 0, 10), {Day(2), 23}, "before 00:30: the day before's 12 am row"},
        {At(3, 0, 29, 59, 999), {Day(2), 23}, "the last millisecond before the half hour"},
        {At(3, 0, 30), {Day(3), 0}, "00:30 goes to 1 am, not to the following midnight"},
        {At(3, 0, 40), {Day(3), 0}, "00:40 is nearer 1 am"},
        {At(3, 1, 30), {Day(3), 1}, "01:30 goes to 2 am"},
        {At(3, 2, 30), {Day(3), 2}, "02:30 goes to 3 am, apart from 01:30"},
        {At(3, 7, 29), {Day(3), 6}, "07:29 is 7 am"},
        {At(3, 7, 31), {Day(3), 7}, "07:31 is 8 am"},
        {At(3, 23, 29), {Day(3), 22}, "23:29 is 11 pm"},
        {At(3, 23, 30), {Day(3), 23}, "23:30 is the day's own midnight"},
        {At(3, 23, 40), {Day(3), 23}, "23:40 too"},
        {At(3, 23, 59, 59, 999), {Day(3), 23}, "the last millisecond of the day"},
        {Day(3) + 1.5 / 24, {Day(3), 1}, "a half hour that the double holds inexactly"},
        {Day(3) + 0.5 / 24 - 1e-10, {Day(3), 0}, "a hair before 00:30 decodes to 00:30:00.000"},
    };
    for (const auto &c : cases) {
        // The time counts in whole milliseconds: 1e-10 of a day is about 0.009 ms, so the last
        // case rounds up to 00:30, while 00:29:59.999 stays below it.
        const TDataSheetCell cell = DataSheetCellOfDateTime(c.When);
        EXPECT_EQ(cell.Day, c.Cell.Day) << c.Why;
        EXPECT_EQ(cell.Row, c.Cell.Row) << c.Why;
    }
}

} // namespace
