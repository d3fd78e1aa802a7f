#pragma once
// A record of shifts written as one letter a day, for the average-hour and day-of-period graphs:
//   R rest, waking 07:00, bed 23:00        r rest after nights, waking 14:00, bed 23:00
//   D day shift, waking 06:00, work 08:00-16:00, bed 23:00
//   A afternoon shift, waking 09:00, work 14:00-22:00, bed 00:00
//   N night shift, waking 14:00, work 22:00-06:00, bed 07:00
// with a reading 10 minutes after waking and every two hours after it until bed.

#include "graphtesting.h"

#include <QString>

struct TDiaryDay
{
    int Wake;
    int WorkStart; // -1 on rest days
    int WorkEnd;
    int Bed; // hours from the day's midnight, beyond 24 on the next day
};

inline TDiaryDay DiaryDayOf(QChar code)
{
    switch (code.toLatin1()) {
    case 'D':
        return {6, 8, 16, 23};
    case 'A':
        return {9, 14, 22, 24};
    case 'N':
        return {14, 22, 30, 31};
    case 'r':
        return {14, -1, -1, 23};
    default:
        return {7, -1, -1, 23};
    }
}

// The moment hours after the day's midnight, past midnight into the next days.
inline TDateTime AtHours(int day, int hours, int minute = 0)
{
    return At(day + hours / 24, hours % 24, minute);
}

// The value gets the day's letter, the day and the hours since waking of each reading, and whether it is
// taken at work.
using TDiaryValue = std::function<float(QChar code, int day, int hoursFromWaking, bool atWork)>;

inline void ShiftDiary(TRecordBuilder &record, const QString &codes, const TDiaryValue &value)
{
    record.Diary(static_cast<int>(codes.size()), [&](TRecordBuilder &r, int day) {
        const QChar code = codes[day];
        const TDiaryDay d = DiaryDayOf(code);
        r.Event(oeWakeUp, AtHours(day, d.Wake));
        if (d.WorkStart >= 0)
            r.StartWork(AtHours(day, d.WorkStart), 0);
        for (int h = d.Wake; h < d.Bed; h += 2) {
            const bool atWork = d.WorkStart >= 0 && h >= d.WorkStart && h < d.WorkEnd;
            r.Reading(AtHours(day, h, 10), value(code, day, h - d.Wake, atWork));
        }
        if (d.WorkStart >= 0)
            r.Event(oeEndWork, AtHours(day, d.WorkEnd));
        r.Event(oeGoToBed, AtHours(day, d.Bed));
    });
}

// Rest 500 all day; at work the readings fall 6 a reading hour from 490.
inline float FallingAtWork(QChar, int, int hoursFromWaking, bool atWork)
{
    return atWork ? 490.0F - 3.0F * static_cast<float>(hoursFromWaking) : 500.0F;
}

inline QString ShiftLetters(const TPseudoDayListReadOnly &days)
{
    QString text;
    for (int d = 0; d < days.Count(); ++d)
        text += days.getPseudoDayReadOnly(d)->ShiftDescription().left(1);
    return text;
}
