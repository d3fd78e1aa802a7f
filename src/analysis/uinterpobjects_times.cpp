#include "analysis/uinterpobjects_times.h"

#include <cmath>

int64_t DateTimeToMs(TDateTime value)
{
    const long double ms = static_cast<long double>(value) * MSecsPerDay;
    if (!(std::fabs(ms) < 9.2e18L))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    // Half to even in the default rounding mode, as Round rounds; llrint does not pay for saving the
    // floating-point environment, which a long record decodes tens of thousands of times per run.
    return std::llrint(ms);
}

int64_t SpanMs(TDateTime from, TDateTime to)
{
    return DateTimeToMs(to) - DateTimeToMs(from);
}

TDateTime MsToDays(int64_t ms)
{
    return static_cast<TDateTime>(ms) / MSecsPerDay;
}
