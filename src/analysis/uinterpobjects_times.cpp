/*
 * Throws the overflow error and converts milliseconds to fractions of days.
 */
#include "analysis/uinterpobjects_times.h"

void RaiseMsOverflow()
{
    throw EIntOverflow(QStringLiteral("Integer overflow"));
}

TDateTime MsToDays(int64_t ms)
{
    return static_cast<TDateTime>(ms) / MSecsPerDay;
}
