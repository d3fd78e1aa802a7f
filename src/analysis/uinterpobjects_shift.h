#pragma once
// The shift a span of work belongs to, from the times of day of its start and end. The band edges are
// inclusive as the clinic defines them: a start at exactly 11:00 is a day shift, an end at exactly
// 19:00 a day shift. Times are compared on whole milliseconds.

#include "foundation/sysutils.h"
#include "foundation/telvoconstants.h"

TelvoShiftType ShiftTypeOfStart(TDateTime start);
TelvoShiftType ShiftTypeOfEnd(TDateTime end);
// As ShiftTypeOfStart, except that an afternoon start is a night shift unless the work ends before
// 03:00 or on the day it started.
TelvoShiftType ShiftTypeOfSpan(TDateTime end, TDateTime start);
