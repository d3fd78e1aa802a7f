/*
 * Checks the conversion of date-times, which are days as floating point numbers, to whole
 * milliseconds, and the span between two of them.
 */
#include "analysis/uinterpobjects_times.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AnalysisTimes, DecodeToTheSameMillisecondAsTheDateRoutines)
{
    // Times a whole number of minutes apart and a hair off them, as arithmetic on date-times makes them.
    const TDateTime start = EncodeDate(2024, 3, 4);
    // Steps of seven minutes over three days also cross midnights. The offsets stay under half a
    // millisecond, so the value must round to the same instant as the date and the time of day
    // taken separately.
    for (int minute = 0; minute < 3 * 24 * 60; minute += 7)
        for (double off : {0.0, 1e-9, -1e-9, 0.4 / MSecsPerDay, -0.4 / MSecsPerDay}) {
            const TDateTime value = start + minute / 1440.0 + off;
            const int64_t expected = static_cast<int64_t>(DateOf(value)) * 86400000 + MillisecondOfDay(value);
            ASSERT_EQ(DateTimeToMs(value), expected) << minute << " " << off;
        }
    EXPECT_THROW(DateTimeToMs(1e300), EIntOverflow);
}

TEST(AnalysisTimes, HalfMillisecondsRoundToEvenAndNoNumberIsRefused)
{
    // m / 2048 days is m × 42,187.5 ms exactly.
    const struct
    {
        TDateTime value;
        // The ties go to the even neighbour: 42,187.5 becomes 42188 and 126,562.5 becomes 126562,
        // with negatives mirrored.
        int64_t ms;
    } cases[] = {{1.0 / 2048, 42188},
                 {3.0 / 2048, 126562},
                 {-1.0 / 2048, -42188},
                 {-3.0 / 2048, -126562},
                 {45000 + 1.0 / 2048, 45000 * int64_t(86400000) + 42188}};
    for (const auto &c : cases)
        EXPECT_EQ(DateTimeToMs(c.value), c.ms) << c.value;
    // Both ends are rounded before subtracting: 42188 - 126562 = -84374, not the exact -84375.
    EXPECT_EQ(SpanMs(3.0 / 2048, 1.0 / 2048), -84374);
    EXPECT_THROW(DateTimeToMs(std::nan("")), EIntOverflow);
    EXPECT_THROW(DateTimeToMs(-1e300), EIntOverflow);
}
