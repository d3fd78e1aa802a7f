#pragma once
// A record for the analysis tests, written in a few lines: "4 weeks, wake 06:00, work Mon-Fri
// 08:00-16:00, readings every two hours".

#include "analysis/uinterpreter.h"

#include <memory>

class TTestRecord
{
public:
    TTestRecord()
    {
        Demographic.Editable()->setMeterType(omMiniWrightLinear);
        Settings.Editable()->WorkExposures()->Add(QStringLiteral("Work"), true, 0);
        Settings.Editable()->WorkExposures()->Add(QStringLiteral("Home"), false, 0);
        Settings.Editable()->setDay(true);
    }

    static TDateTime At(int day, int h, int m = 0)
    {
        return EncodeDate(2024, 3, 4) + day + EncodeTime(h, m, 0, 0); // day 0 is a Monday
    }

    TTestRecord &Event(TelvoEventType type, int day, int h, int m = 0)
    {
        Timeline.Editable()->AddEvent(type, At(day, h, m));
        return *this;
    }
    TTestRecord &Start(int day, int h, int exposure = 0)
    {
        Timeline.Editable()->AddStartWorkEvent(exposure, At(day, h));
        return *this;
    }
    TTestRecord &Reading(int day, int h, int m, float pef)
    {
        Timeline.Editable()->AddReading(At(day, h, m), {pef}, 1, {ortPEF}, {tsYes});
        return *this;
    }
    // Wakes at 06:00, readings every two hours from 06:10 to 22:10, bed at 23:00; work on weekdays
    // from 08:00 to 16:00 (or the hours given, ending by 23:00), with lower readings after work starts.
    TTestRecord &Weeks(int weeks, int startHour = 8, int endHour = 16)
    {
        for (int day = 0; day < weeks * 7; ++day) {
            const bool work = day % 7 < 5;
            Event(oeWakeUp, day, 6);
            if (work)
                Start(day, startHour);
            for (int h = 6; h <= 22; h += 2)
                Reading(day, h, 10, work && h > startHour ? 430 : 500);
            if (work)
                Event(oeEndWork, day, endHour);
            Event(oeGoToBed, day, 23);
        }
        return *this;
    }

    TInterpreterRecord View() const { return {Timeline.Locked(), Comments.Locked(), Demographic.Locked()}; }

    TSpirometryListContainer Timeline;
    TTelvoCommentListContainer Comments;
    TDemographicContainer Demographic;
    TInterpretationContainer Settings;
};
