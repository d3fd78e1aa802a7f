/*
 * Sorts work into day, afternoon or night by testing its clock time against two bands, with night
 * taking whatever falls outside both.
 */
#include "analysis/uinterpobjects_shift.h"

#include "analysis/uinterpobjects_times.h"

TelvoShiftType ShiftTypeOfStart(TDateTime start)
{
    const int64_t s = MillisecondOfDay(start);
    if (s >= HoursMinutesMs(2, 0) && s <= HoursMinutesMs(11, 0))
        return osDay;
    if (s > HoursMinutesMs(11, 0) && s <= HoursMinutesMs(18, 0))
        return osAfternoon;
    // Night wraps past midnight: starts at 18:01 and 01:59 both land here.
    return osNight;
}

TelvoShiftType ShiftTypeOfEnd(TDateTime end)
{
    const int64_t e = MillisecondOfDay(end);
    if (e >= HoursMinutesMs(12, 0) && e <= HoursMinutesMs(19, 0))
        return osDay;
    if (e > HoursMinutesMs(19, 0) && e <= HoursMinutesMs(23, 0))
        return osAfternoon;
    return osNight;
}

TelvoShiftType ShiftTypeOfSpan(TDateTime end, TDateTime start)
{
    const TelvoShiftType byStart = ShiftTypeOfStart(start);
    if (byStart != osAfternoon)
        return byStart;
    // A 15:00 start ending at 02:59 next day stays afternoon; ending at 03:00 makes it night.
    if (MillisecondOfDay(end) < HoursMinutesMs(3, 0) || DateOf(start) == DateOf(end))
        return osAfternoon;
    return osNight;
}
