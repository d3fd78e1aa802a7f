#pragma once
// The one way tests and benchmarks name a moment: At(day, hh, mm), day 0 being Monday 4 March 2024.

#include "foundation/sysutils.h"

inline TDateTime At(int day, int hour, int minute = 0, int second = 0, int msec = 0)
{
    return EncodeDate(2024, 3, 4) + day + EncodeTime(hour, minute, second, msec);
}
