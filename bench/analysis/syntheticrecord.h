#pragma once
// A synthetic record for the benchmarks: a diary of work Monday to Friday 08:00-16:00 and rest at the
// week-end, waking at 06:00 with readings every two hours, in which every eleventh day misses its
// waking reading (so the interpretation borrows one) and every 97th day is broken by a discontinuity
// after waking.

#include "analysis/uinterpreter.h"

#include <utility>
#include <vector>

class TSyntheticRecord
{
public:
    explicit TSyntheticRecord(int days, std::vector<int> readingHours = {6, 8, 10, 12, 14, 16, 18, 20, 22})
        : FReadingHours(std::move(readingHours))
    {
        Demographic.Editable()->setMeterType(omMiniWrightLinear);
        Settings.Editable()->WorkExposures()->Add(QStringLiteral("Work"), true, 0);
        Settings.Editable()->setDay(true);
        TSpirometryList *timeline = Timeline.Editable();
        timeline->BeginUpdates();
        for (int day = 0; day < days; ++day)
            AddDay(timeline, day);
        timeline->EndUpdates();
    }

    TInterpreterRecord View() const { return {Timeline.Locked(), Comments.Locked(), Demographic.Locked()}; }

    TSpirometryListContainer Timeline;
    TTelvoCommentListContainer Comments;
    TDemographicContainer Demographic;
    TInterpretationContainer Settings;

private:
    static TDateTime At(int day, int h, int m = 0)
    {
        return EncodeDate(2020, 1, 6) + day + EncodeTime(h, m, 0, 0); // day 0 is a Monday
    }

    void AddDay(TSpirometryList *timeline, int day) const
    {
        const bool broken = day % 97 == 50;
        const bool work = day % 7 < 5 && !broken;
        timeline->AddEvent(oeWakeUp, At(day, 6));
        if (broken)
            timeline->AddEvent(oeDiscontinuity, At(day, 7));
        if (work)
            timeline->AddStartWorkEvent(0, At(day, 8));
        for (int h : FReadingHours) {
            if (day % 11 == 3 && h < 8)
                continue;
            const float pef = (work && h > 8 ? 430 : 500) + static_cast<float>((day * 7 + h) % 23);
            timeline->AddReading(At(day, h, 10), {pef}, 1, {ortPEF}, {tsYes});
        }
        if (work)
            timeline->AddEvent(oeEndWork, At(day, 16));
        timeline->AddEvent(oeGoToBed, At(day, 23));
    }

    std::vector<int> FReadingHours;
};
