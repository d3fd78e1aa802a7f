#include "uinterpobjects_times.h"

int64_t DateTimeToMs(TDateTime value)
{
    return Round(static_cast<long double>(value) * MSecsPerDay);
}

int64_t SpanMs(TDateTime from, TDateTime to)
{
    return DateTimeToMs(to) - DateTimeToMs(from);
}

TDateTime MsToDays(int64_t ms)
{
    return static_cast<TDateTime>(ms) / MSecsPerDay;
}
