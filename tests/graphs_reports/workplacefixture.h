#pragma once
// A workplace of hand-built workers over one week (Monday 4 March 2024 on), readings at 06:10, 10:10,
// 14:10 and 18:10 (mean: the worker's level), work 08:00-16:00 on weekdays:
// - Ann (predicted 500, level 480), Bob (no predicted value, level 420), Eve (predicted 450, level 440)
//   and Fay (predicted 520, level 500), all 50 lower on Wednesday; Fay has a reading too few on Thursday;
//   (the recommended interpretation runs a working week's days from 08:00, so a reading before 08:00 counts
//   to the day before;)
// - Cal, with only three readings a day, who is calculated but has no usable day;
// - Dan, with no readings at all, who cannot be calculated.

#include "graphtesting.h"

#include <array>

struct TWorkplaceFixture
{
    TWorkplaceFixture()
    {
        Worker(Ann, 480, 500);
        Worker(Bob, 420, 0);
        Worker(Eve, 440, 450);
        Worker(Fay, 500, 520, 3);
        Worker(Cal, 460, 480, -1, 3);
    }

    static void Worker(TRecordBuilder &record, float level, float predicted, int shortDay = -1,
                       int readings = 4)
    {
        if (predicted > 0)
            record.Predicted(ortPEF, predicted);
        record.Diary(7, [&](TRecordBuilder &r, int day) {
            r.Event(oeWakeUp, At(day, 6));
            const bool working = day < 5;
            if (working)
                r.StartWork(At(day, 8), 0);
            const std::array<float, 4> offsets = {0, 10, -10, 0};
            const int count = day == shortDay ? readings - 1 : readings;
            for (int i = 0; i < count; ++i) {
                const int hour = 6 + 4 * i;
                const int interpretedDay = hour >= 8 ? day : day - 1;
                r.Reading(At(day, hour, 10), level + offsets[i] - (interpretedDay == 2 ? 50 : 0));
            }
            if (working)
                r.Event(oeEndWork, At(day, 16));
            r.Event(oeGoToBed, At(day, 23));
        });
    }

    std::vector<TSpirometryRecordContainer *> Records()
    {
        return {&Ann.Record(), &Bob.Record(), &Cal.Record(), &Dan.Record(), &Eve.Record(), &Fay.Record()};
    }

    TRecordBuilder Ann;
    TRecordBuilder Bob;
    TRecordBuilder Cal;
    TRecordBuilder Dan;
    TRecordBuilder Eve;
    TRecordBuilder Fay;
};
