#pragma once
// The long record the record benchmarks read, write and copy: 2000 days of eight readings and four
// markers a day.

#include "record/uobjects_record.h"
#include "support/recordbuilder.h"

#include <cmath>
#include <memory>

constexpr int LongRecordDays = 2000;

// Wake 06:00, work 08:00 to 16:00, bed 23:00; PEF and FEV1 every two hours from 06:10, lower at work.
inline std::unique_ptr<TSpirometryRecordContainer> LongRecord()
{
    TRecordBuilder builder;
    builder.Demographic().splitAndSetNames(QStringLiteral("Ann May Lee"));
    builder.Demographic().setID(QStringLiteral("H123456"));
    builder.Demographic().AddWorkExposure(QStringLiteral("Flour dust"), true, 0);
    const TDateTime first = EncodeDate(2015, 1, 5);
    builder.Diary(LongRecordDays, [&](TRecordBuilder &record, int day) {
        const TDateTime date = first + day;
        record.Event(oeWakeUp, date + 6 * OneHour).StartWork(date + 8 * OneHour, day % 2);
        for (int h = 6; h <= 20; h += 2) {
            const bool work = h > 8 && h < 16;
            const float pef = static_cast<float>((work ? 430 : 500) + day % 17);
            // FEV1 to the hundredth, as a file keeps it.
            const float fev1 = static_cast<float>(std::lround(pef / 1.4f)) / 100.0f;
            record.Editable().AddReading({pef, fev1}, date + h * OneHour + 10 * OneMinute, {ortPEF, ortFEV1});
        }
        record.Event(oeEndWork, date + 16 * OneHour).Event(oeGoToBed, date + 23 * OneHour);
    });
    builder.Comment(QStringLiteral("Holiday"), first + 100, first + 114, true);
    return builder.Build();
}
