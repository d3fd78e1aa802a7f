#pragma once
// A synthetic diary for the benchmarks: work Monday to Friday 08:00-16:00 and rest at the week-end,
// waking at 06:00 with readings every two hours, in which every eleventh day misses its waking reading
// (so the interpretation borrows one) and every 97th day is broken by a discontinuity after waking.

#include "support/recordbuilder.h"

#include <vector>

// Day 0 of the diary is Monday 6 January 2020, where the timings have always started: the random curb
// of readings draws from the date.
constexpr int SyntheticFirstDay = -1519;

inline void SyntheticDiary(TRecordBuilder &record, int days,
                           const std::vector<int> &readingHours = {6, 8, 10, 12, 14, 16, 18, 20, 22})
{
    record.Diary(days, [&](TRecordBuilder &r, int day) {
        const bool broken = day % 97 == 50;
        const bool work = day % 7 < 5 && !broken;
        r.Event(oeWakeUp, At(SyntheticFirstDay + day, 6));
        if (broken)
            r.Event(oeDiscontinuity, At(SyntheticFirstDay + day, 7));
        if (work)
            r.StartWork(At(SyntheticFirstDay + day, 8), 0);
        for (int h : readingHours) {
            if (day % 11 == 3 && h < 8)
                continue;
            r.Reading(At(SyntheticFirstDay + day, h, 10),
                      (work && h > 8 ? 430 : 500) + static_cast<float>((day * 7 + h) % 23));
        }
        if (work)
            r.Event(oeEndWork, At(SyntheticFirstDay + day, 16));
        r.Event(oeGoToBed, At(SyntheticFirstDay + day, 23));
    });
}
