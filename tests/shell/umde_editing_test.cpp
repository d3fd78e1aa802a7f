// Editing on the data sheet apart from the window: the day events Enter steps through, where the keys
// move the focus, and the range of a selection.

#include "shell/umde_editing.h"
#include "support/testdates.h"

#include <Qt>

#include <gtest/gtest.h>

namespace {

TEST(MDEEditing, EnterStepsThroughTheEventsThatMayComeNext)
{
    const struct
    {
        // The day event that the cell comes after. It stays fixed while the presses change only
        // what the cell itself holds.
        TelvoEventType Last;
        // The results of pressing Enter again and again, starting from an empty cell. The steps
        // lead back to oeNothing and then begin anew.
        std::vector<TelvoEventType> Presses;
    } cases[] = {
        {oeNothing, {oeWakeUp, oeNothing, oeWakeUp}},
        {oeWakeUp, {oeStartWork, oeGoToBed, oeNothing, oeStartWork}},
        {oeStartWork, {oeEndWork, oeNothing, oeEndWork}},
        {oeEndWork, {oeGoToBed, oeStartWork, oeNothing, oeGoToBed}},
        {oeGoToBed, {oeWakeUp, oeNothing}},
    };
    for (const auto &c : cases) {
        TelvoEventType current = oeNothing;
        for (size_t i = 0; i < c.Presses.size(); ++i) {
            // Each result is fed back as the next starting point, so one wrong step also spoils
            // those after it.
            current = NextCellEvent(current, c.Last);
            EXPECT_EQ(current, c.Presses[i]) << "after " << c.Last << ", press " << i + 1;
        }
    }
    EXPECT_EQ(NextCellEvent(oeMedication, oeWakeUp), oeStartWork) << "another kind starts the sequence";
    EXPECT_EQ(NextCellEvent(oeDiscontinuity, oeNothing), oeWakeUp);

    // The offsets keep events of one hour in the order of a day: wake up two minutes before, start
    // work one before, end work one after, go to bed two after. The discontinuity, one second
    // before, falls in the middle.
    EXPECT_EQ(CellEventOffset(oeWakeUp), -2 * OneMinute);
    EXPECT_EQ(CellEventOffset(oeStartWork), -OneMinute);
    EXPECT_EQ(CellEventOffset(oeEndWork), OneMinute);
    EXPECT_EQ(CellEventOffset(oeGoToBed), 2 * OneMinute);
    EXPECT_EQ(CellEventOffset(oeDiscontinuity), -OneSecond);
}

TEST(MDEEditing, KeysMoveTheFocusAndWrapIntoTheNextColumnOrDay)
{
    const struct
    {
        TMDECellPlace From;
        int Key;
        bool Shift;
        // The cell to go to, and the days by which the shown week has to move. With rows 0 to 23
        // and columns 0 to 6, a step past the last column stays in column 6 and gives 1 day
        // instead.
        TMDEKeyMove Move;
        const char *Why;
    } cases[] = {
        {{5, 2}, Qt::Key_Up, false, {{4, 2}, 0}, "up a row"},
        {{5, 2}, Qt::Key_Down, false, {{6, 2}, 0}, "down a row"},
        {{5, 2}, Qt::Key_PageUp, false, {{6, 2}, 0}, "Page Up moves one row down"},
        {{5, 2}, Qt::Key_PageDown, false, {{7, 2}, 0}, "Page Down two"},
        {{5, 2}, Qt::Key_Left, true, {{5, 1}, 0}, "Shift+Left a column"},
        {{5, 2}, Qt::Key_Right, true, {{5, 3}, 0}, "Shift+Right a column"},
        {{23, 2}, Qt::Key_Down, false, {{0, 3}, 0}, "from the bottom row to the next column's top"},
        {{23, 6}, Qt::Key_Down, false, {{0, 6}, 1}, "from the last column a day on"},
        {{23, 2}, Qt::Key_PageDown, false, {{1, 3}, 0}, "two rows on"},
        {{0, 2}, Qt::Key_Up, false, {{23, 1}, 0}, "from the top row to the previous column's bottom"},
        {{0, 0}, Qt::Key_Up, false, {{23, 0}, -1}, "from the first column a day back"},
        {{5, 0}, Qt::Key_Left, true, {{5, 0}, -1}, "left of the first column"},
        {{5, 6}, Qt::Key_Right, true, {{5, 6}, 1}, "right of the last column"},
    };
    for (const auto &c : cases) {
        TMDEKeyMove move;
        ASSERT_TRUE(MoveByKey(c.From, c.Key, c.Shift, move)) << c.Why;
        EXPECT_EQ(move, c.Move) << c.Why;
    }
    TMDEKeyMove move;
    // False means the key is not one for moving the focus, so only the return value is checked.
    EXPECT_FALSE(MoveByKey({5, 2}, Qt::Key_Left, false, move)) << "Left alone moves the caret";
    EXPECT_FALSE(MoveByKey({5, 2}, Qt::Key_A, false, move));
}

// A digit stands for two rows, its am hour and its pm hour twelve rows on: 7 is row 6 or 18. The
// next one strictly after the current row is taken, so from row 18 it is row 6 of the next column.
TEST(MDEEditing, CtrlAndADigitGoToTheNextRowOfThatHour)
{
    const struct
    {
        int Row, Column, Digit;
        TMDEKeyMove Move;
    } cases[] = {
        {2, 3, 7, {{6, 3}, 0}},  // 7 am below
        {6, 3, 7, {{18, 3}, 0}}, // 7 pm below
        {18, 3, 7, {{6, 4}, 0}}, // the next day's 7 am
        {18, 6, 7, {{6, 6}, 1}}, // past the week: a day on
        {0, 0, 0, {{9, 0}, 0}},  // 0 is 10
        {22, 0, 1, {{0, 1}, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MoveToHour({c.Row, c.Column}, c.Digit), c.Move) << c.Row << " " << c.Digit;
}

TEST(MDEEditing, ASelectionRunsHalfAnHourPastItsCellsAndStandsFromTwoCells)
{
    TDateTime start = 0, end = 0;
    // The two ends are given in reverse and come back in order: 07:00 less half an hour, 09:00
    // plus half an hour.
    SelectionRange(At(0, 9), At(0, 7), start, end);
    EXPECT_DOUBLE_EQ(start, At(0, 6, 30));
    EXPECT_DOUBLE_EQ(end, At(0, 9, 30));
    EXPECT_TRUE(SelectionStands(start, end));
    // One cell runs from 08:30 to 09:30, a single hour, which is too short to stand; two cells
    // make two hours.
    SelectionRange(At(0, 9), At(0, 9), start, end);
    EXPECT_FALSE(SelectionStands(start, end)) << "one cell";
    SelectionRange(At(0, 9), At(0, 10), start, end);
    EXPECT_TRUE(SelectionStands(start, end)) << "two cells";
}

TEST(MDEEditing, ThePointerFindsItsCellAndScrollsFasterFurtherOut)
{
    // Rows of 20 pixels overlapping by one, from 30: row k begins at 30 + 19k, the last at 467.
    const struct
    {
        // Pixel 49 is shared by rows 0 and 1 and goes to the upper one. Positions above or below
        // the sheet are held at row 0 and row 23.
        int Y;
        int Row;
    } rows[] = {{0, 0}, {30, 0}, {45, 0}, {49, 0}, {51, 1}, {59, 1}, {260, 12}, {480, 23}, {900, 23}};
    for (const auto &r : rows)
        EXPECT_EQ(PointerCellIndex(r.Y, 30, 467, 20, 23), r.Row) << r.Y;

    // Zero between the edges 50 and 400, otherwise the signed distance outside: 410 - 400 = 10 and
    // 20 - 50 = -30.
    EXPECT_EQ(PointerOverrun(100, 50, 400), 0);
    EXPECT_EQ(PointerOverrun(410, 50, 400), 10);
    EXPECT_EQ(PointerOverrun(20, 50, 400), -30);
    const struct
    {
        int Overrun;
        // The values follow 500 less 5 for each pixel outside, whatever the side, and do not go
        // below 0: a distance of 30 gives 500 - 150 = 350.
        int Interval;
    } intervals[] = {{1, 495}, {-30, 350}, {100, 0}, {250, 0}};
    for (const auto &i : intervals)
        EXPECT_EQ(AutoScrollInterval(i.Overrun), i.Interval) << i.Overrun;
}

} // namespace
