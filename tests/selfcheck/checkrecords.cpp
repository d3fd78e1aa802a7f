/*
 * Builds a five-week record day by day, so that its shifts, rests and odd readings stand at known
 * times. ClinicRecord sets up the meter and the exposures, then hands ClinicDay to the builder's
 * diary, where week and weekday choose the pattern of a day. The day functions share the one
 * builder and write their events and readings in time order. The special readings and the comment
 * are added after the diary, between or over the regular ones.
 */
#include "checkrecords.h"

#include "support/recordbuilder.h"

namespace {

constexpr int Weeks = 5;

// A value that moves a little from reading to reading, so that no figure is a mere constant.
float Wobble(int day, int hour)
{
    // The remainder is 0 to 20 for days and hours from 0 on, so the result runs from -10 to 10.
    // Day 1 at 8 gives 69 % 21 = 6, hence -4. Two hours more add 14 to the sum, so the values come
    // round again after three readings.
    return static_cast<float>((day * 13 + hour * 7) % 21 - 10);
}

void Readings(TRecordBuilder &record, int day, int fromHour, int toHour, float level)
{
    for (int h = fromHour; h <= toHour; h += 2)
        record.Reading(At(day, h, 10), level + Wobble(day, h));
}

// Friday of week 5 has no going to bed and Saturday no waking: a rest of two days.
void RestDay(TRecordBuilder &record, int day)
{
    // Days count from 0: 27 is the Sunday of week 4, 32 and 33 are the Friday and Saturday of week
    // 5.
    const bool early = day % 7 == 5 && day != 33;
    if (day != 33)
        record.Event(oeWakeUp, At(day, early ? 4 : 8));
    if (day == 27) {
        for (int h : {10, 14, 18})
            record.Reading(At(day, h, 10), 520 + Wobble(day, h));
    } else {
        Readings(record, day, early ? 4 : 8, 22, 520);
    }
    if (day != 32)
        record.Event(oeGoToBed, At(day, 23));
}

void DayShift(TRecordBuilder &record, int day, int exposure)
{
    const bool early = day % 7 == 4;
    record.Event(oeWakeUp, At(day, early ? 4 : 6));
    Readings(record, day, early ? 4 : 6, 6, 505);
    record.StartWork(At(day, 8), exposure);
    Readings(record, day, 8, 14, 465);
    record.Event(oeEndWork, At(day, 16));
    Readings(record, day, 16, 22, 485);
    record.Event(oeGoToBed, At(day, 23));
}

void AfternoonShift(TRecordBuilder &record, int day)
{
    record.Event(oeWakeUp, At(day, 9));
    Readings(record, day, 9, 13, 510);
    record.StartWork(At(day, 14), 1);
    Readings(record, day, 15, 21, 470);
    record.Event(oeEndWork, At(day, 22));
    record.Reading(At(day, 23, 10), 490 + Wobble(day, 23));
    record.Event(oeGoToBed, At(day, 23, 30));
}

// Nights from Monday (day 14) to Friday (day 18), each ending the next morning.
void NightShiftDay(TRecordBuilder &record, int day)
{
    // From Tuesday on the day opens inside the shift begun at 22:00 the evening before, so night
    // readings, end of work and going to bed come before the waking.
    if (day > 14) {
        Readings(record, day, 0, 4, 455);
        record.Event(oeEndWork, At(day, 6));
        record.Event(oeGoToBed, At(day, 7));
    }
    const int wake = day == 14 ? 8 : 14;
    record.Event(oeWakeUp, At(day, wake));
    Readings(record, day, wake, 20, 500);
    // Saturday (day 19) only finishes the last night shift, so its late reading has a rest level
    // and it closes with a bedtime.
    if (day < 19) {
        record.StartWork(At(day, 22), 0);
        record.Reading(At(day, 22, 10), 470 + Wobble(day, 22));
    } else {
        record.Reading(At(day, 22, 10), 500 + Wobble(day, 22));
        record.Event(oeGoToBed, At(day, 23));
    }
}

void ClinicDay(TRecordBuilder &record, int day)
{
    const int week = day / 7;
    const int weekday = day % 7;
    if (week == 0 && weekday < 5)
        DayShift(record, day, 0);
    else if (week == 1 && weekday < 5)
        AfternoonShift(record, day);
    else if (week == 2 && weekday < 6)
        NightShiftDay(record, day);
    else if (week == 3 && weekday < 3)
        DayShift(record, day, 1);
    else if (week == 4 && weekday < 2)
        DayShift(record, day, 0);
    else
        RestDay(record, day);
}

} // namespace

std::unique_ptr<TSpirometryRecordContainer> ClinicRecord(const QString &file)
{
    TRecordBuilder builder;
    builder.File(file).Meter(omMiniWrightNonLinear).Predicted(ortPEF, 550);
    builder.Demographic().RenameWorkExposure(0, QStringLiteral("Bakery"), DefaultColours[0]);
    builder.Demographic().AddWorkExposure(QStringLiteral("Flour store"), true, DefaultColours[1]);
    builder.Diary(Weeks * 7, ClinicDay);
    // The outlying readings, the reading marked not OK and the excluded stretch.
    builder.Reading(At(9, 16, 40), 250);
    builder.Reading(At(24, 12, 40), 780);
    builder.Editable().AddReading({498}, At(2, 18, 40), {ortPEF})->Editable()->setStatus(rcsNotOK);
    builder.Comment(QStringLiteral("Cold"), At(16, 14), At(16, 17), true);
    return builder.Build();
}
