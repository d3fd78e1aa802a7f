#pragma once
// Clock times and spans of the analysis, compared on whole milliseconds: the fraction of a date-time
// near 45,000 days is inexact, so two times a whole number of minutes apart may differ by a hair.

#include "foundation/sysutils.h"

#include <cmath>
#include <cstdint>

constexpr int64_t MsPerSecond = 1000;
constexpr int64_t MsPerMinute = 60 * MsPerSecond;
constexpr int64_t MsPerHour = 60 * MsPerMinute;

// The clock duration h:mm as milliseconds.
constexpr int64_t HoursMinutesMs(int hours, int minutes)
{
    return hours * MsPerHour + minutes * MsPerMinute;
}

// How long after waking a reading still counts as the waking reading.
constexpr int64_t WakingReadingWindowMs = HoursMinutesMs(1, 30);

// Raises EIntOverflow "Integer overflow".
[[noreturn]] void RaiseMsOverflow();

// The date-time rounded to whole milliseconds since 1899-12-30. Inline: the interpreter decodes
// hundreds of thousands of times per run of a long record.
inline int64_t DateTimeToMs(TDateTime value)
{
    const long double ms = static_cast<long double>(value) * MSecsPerDay;
    if (!(ms < 9.2e18L && ms > -9.2e18L))
        RaiseMsOverflow();
#if defined(__x86_64__)
    // Half to even in the current rounding mode, as Round rounds: the instruction llrint runs, without
    // the call into the maths library.
    int64_t result;
    asm("fistpll %0" : "=m"(result) : "t"(ms) : "st");
    return result;
#else
    return std::llrint(ms);
#endif
}
// to − from in whole milliseconds.
inline int64_t SpanMs(TDateTime from, TDateTime to)
{
    return DateTimeToMs(to) - DateTimeToMs(from);
}
// A span in milliseconds as a fraction of a day.
TDateTime MsToDays(int64_t ms);

// The later and the earlier of two date-times; the first on a tie.
inline TDateTime Later(TDateTime a, TDateTime b)
{
    return DateTimeToMs(a) >= DateTimeToMs(b) ? a : b;
}
inline TDateTime Earlier(TDateTime a, TDateTime b)
{
    return DateTimeToMs(a) <= DateTimeToMs(b) ? a : b;
}
