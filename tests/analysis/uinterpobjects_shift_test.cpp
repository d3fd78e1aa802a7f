/*
 * Pins the edges of the time bands that turn the start and end of work into a shift type. A start
 * alone, an end alone and a whole span have separate functions with separate bands, and times are
 * judged to the clock time they round to.
 */
#include "analysis/uinterpobjects_shift.h"
#include "support/testdates.h"

#include <gtest/gtest.h>

// A start from 02:00 to 11:00, both included, is a day shift; after that up to and including 18:00
// it is an afternoon, and the rest of the clock is night.
TEST(ShiftType, OfStartAtTheBandEdges)
{
    const struct
    {
        int hour, minute;
        TelvoShiftType expected;
    } cases[] = {{1, 59, osNight},     {2, 0, osDay},        {10, 59, osDay},  {11, 0, osDay},
                 {11, 1, osAfternoon}, {18, 0, osAfternoon}, {18, 1, osNight}, {0, 0, osNight}};
    for (const auto &c : cases)
        EXPECT_EQ(ShiftTypeOfStart(At(0, c.hour, c.minute)), c.expected) << c.hour << ":" << c.minute;
}

// The bands for an end lie later: 12:00 to 19:00 is day, then up to 23:00 afternoon, otherwise
// night.
TEST(ShiftType, OfEndAtTheBandEdges)
{
    const struct
    {
        int hour, minute;
        TelvoShiftType expected;
    } cases[] = {{11, 59, osNight},    {12, 0, osDay},   {19, 0, osDay}, {19, 1, osAfternoon},
                 {23, 0, osAfternoon}, {23, 1, osNight}, {6, 0, osNight}};
    for (const auto &c : cases)
        EXPECT_EQ(ShiftTypeOfEnd(At(0, c.hour, c.minute)), c.expected) << c.hour << ":" << c.minute;
}

TEST(ShiftType, OfSpanDependsOnTheEndOnlyForAfternoonStarts)
{
    // An afternoon start at 14:00 stays an afternoon if work ends by 02:59 the next morning and
    // turns into a night from 03:00. A start at 10:59 is a day shift even with an end at 04:00.
    const struct
    {
        TDateTime start, end;
        TelvoShiftType expected;
    } cases[] = {
        {At(0, 10, 59), At(1, 4, 0), osDay},       {At(0, 14, 0), At(1, 2, 30), osAfternoon},
        {At(0, 14, 0), At(1, 4, 0), osNight},      {At(0, 14, 0), At(0, 22, 0), osAfternoon},
        {At(0, 19, 0), At(1, 3, 0), osNight},      {At(0, 14, 0), At(1, 3, 0), osNight},
        {At(0, 14, 0), At(1, 2, 59), osAfternoon}, {At(0, 14, 0), At(0, 23, 59), osAfternoon},
    };
    // ShiftTypeOfSpan takes the end first and the start second.
    for (const auto &c : cases)
        EXPECT_EQ(ShiftTypeOfSpan(c.end, c.start), c.expected)
            << FormatDateTime(QStringLiteral("dd hh:nn"), c.start).toStdString() << " to "
            << FormatDateTime(QStringLiteral("dd hh:nn"), c.end).toStdString();
}

TEST(ShiftType, TimesAHairBeforeTheEdgeCountAsTheEdge)
{
    // A date-time computed by adding hours lands a fraction of a microsecond off the clock time.
    const TDateTime day = EncodeDate(2024, 3, 4);
    for (int i = 0; i < 1000; ++i) {
        const TDateTime d = day + i;
        // These edges belong to the day band. Compared as raw fractions, a start just under 02:00
        // would fall into the night and an end just over 19:00 into the afternoon.
        EXPECT_EQ(ShiftTypeOfStart(d + 11.0 / 24.0 - 1e-12), osDay);
        EXPECT_EQ(ShiftTypeOfEnd(d + 19.0 / 24.0 + 1e-12), osDay);
        EXPECT_EQ(ShiftTypeOfStart(d + 2.0 / 24.0 - 1e-12), osDay);
    }
}
