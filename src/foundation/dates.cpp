/*
 * Writes dates, date ranges and durations as English text, checks the ranges of date and time
 * parts, and turns date-times into hours. A TDateTime counts days, with the time of day as the
 * fraction. DateToText is a range whose two ends are equal, so DateRangeToText holds the wording
 * for both. The two hour functions share one split into days and milliseconds, which also refuses
 * values too large for it.
 */
#include "foundation/dates.h"

#include <QStringList>

#include <cmath>

QString DateToDMY(TDateTime date)
{
    // The analysis lists dozens of date ranges: a date within the four-digit years is written directly,
    // the rest (and the raising of values that are no date) as the pattern gives them.
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    if (year < 1 || year > 9999)
        return FormatDateTime(QStringLiteral("dd/mm/yyyy"), date);
    // The digits overwrite the letters of the pattern and leave the slashes standing.
    char text[] = "dd/mm/yyyy";
    PutDigits(text, 0, 2, day);
    PutDigits(text, 3, 2, month);
    PutDigits(text, 6, 4, year);
    return QString::fromLatin1(text, 10);
}

// Fills the field from its last digit backwards, with leading zeros: 7 in two digits gives "07".
// Higher digits that do not fit are dropped, the number must not be negative, and no terminator is
// written.
void PutDigits(char *text, int at, int digits, int number)
{
    for (int i = at + digits - 1; i >= at; --i, number /= 10)
        text[i] = static_cast<char>('0' + number % 10);
}

QString DateTimeToDMYHMS(TDateTime dateTime)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), dateTime);
}

QString IntToOrdinal(int n)
{
    if (n < 0)
        throw ERangeError(QStringLiteral("Range check error"));
    const char *suffix = "th";
    // A tens digit of 1 keeps "th": 112 gives "112th", while 22 gives "22nd".
    if (n / 10 % 10 != 1) {
        switch (n % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(n) + QLatin1String(suffix);
}

namespace {

// Counts how often the value, taken as a date, can step back by the given number of calendar months
// and stay positive; the value is left at the last positive step.
int CountCalendarSteps(TDateTime &value, int months)
{
    int count = 0;
    while (true) {
        const TDateTime stepped = IncMonth(value, -months);
        // A step that lands exactly on 0 is not counted, and its time stays for the smaller parts.
        if (!(stepped > 0))
            return count;
        value = stepped;
        ++count;
    }
}

QString CountInWords(int64_t count, const char *singular)
{
    if (count == 1)
        return QStringLiteral("1 ") + QLatin1String(singular);
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(singular) + QLatin1Char('s');
}

} // namespace

// The sign is dropped. Years and months go first because their length depends on the calendar; the
// other parts have fixed sizes and share what is left.
QString DurationToWords(TDateTime duration, bool years, bool months, bool days, bool hours, bool minutes,
                        bool seconds, bool milliseconds)
{
    TDateTime rest = std::fabs(duration);
    const int yearCount = years ? CountCalendarSteps(rest, 12) : 0;
    const int monthCount = months ? CountCalendarSteps(rest, 1) : 0;

    // The rest in whole milliseconds, shared out from days down; a part that is off leaves its time to
    // the next part that is on.
    int64_t ms = Round(static_cast<long double>(rest) * MSecsPerDay);
    struct Part
    {
        bool on;
        int64_t size;
        const char *name;
    };
    const Part parts[] = {{days, 86400000, "day"},
                          {hours, 3600000, "hour"},
                          {minutes, 60000, "minute"},
                          {seconds, 1000, "second"},
                          {milliseconds, 1, "millisecond"}};
    QStringList words;
    if (yearCount > 0)
        words << CountInWords(yearCount, "year");
    if (monthCount > 0)
        words << CountInWords(monthCount, "month");
    // With only days and minutes on, 1.5 days are 129600000 ms: 1 day leaves 43200000 ms, which
    // make 720 minutes. A remainder smaller than the last part that is on is dropped.
    for (const Part &part : parts) {
        if (!part.on)
            continue;
        const int64_t count = ms / part.size;
        ms -= count * part.size;
        if (count > 0)
            words << CountInWords(count, part.name);
    }
    // A single part needs no joining, and without any part the text is empty.
    if (words.size() < 2)
        return words.join(QString());
    const QString last = words.takeLast();
    return words.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The flags only decide about a month or year that both ends share; one that differs is always
// written. With formats for the full month name and year, 28 December 2019 to 2 January 2020 gives
// "28th December 2019 to the 2nd of January 2020" even with both flags off. The order of the two
// dates is not checked.
QString DateRangeToText(bool withMonth, bool withYear, const QString &monthFormat, const QString &yearFormat,
                        TDateTime start, TDateTime end, const QString &rangeSuffix, const QString &daySuffix)
{
    int startYear = 0, startMonth = 0, startDay = 0;
    int endYear = 0, endMonth = 0, endDay = 0;
    DecodeDate(start, startYear, startMonth, startDay);
    DecodeDate(end, endYear, endMonth, endDay);
    const QChar blank = QLatin1Char(' ');

    QString result = IntToOrdinal(startDay);
    const bool yearsDiffer = startYear != endYear;
    // Only the decoded dates are compared, so two times on the same day count as a single date.
    if (!yearsDiffer && startMonth == endMonth && startDay == endDay) {
        if (withMonth)
            result += blank + FormatDateTime(monthFormat, start);
        if (withYear)
            result += blank + FormatDateTime(yearFormat, start);
        return result + daySuffix;
    }
    // The same month of different years is a different month: both ends name theirs.
    const bool monthsDiffer = yearsDiffer || startMonth != endMonth;
    if (monthsDiffer)
        result += blank + FormatDateTime(monthFormat, start);
    if (yearsDiffer)
        result += blank + FormatDateTime(yearFormat, start);
    result += QStringLiteral(" to the ") + IntToOrdinal(endDay);
    if (monthsDiffer || withMonth)
        result += QStringLiteral(" of ") + FormatDateTime(monthFormat, end);
    if (yearsDiffer || withYear)
        result += blank + FormatDateTime(yearFormat, end);
    return result + rangeSuffix;
}

QString DateToText(bool withMonth, bool withYear, const QString &monthFormat, const QString &yearFormat,
                   TDateTime date)
{
    return DateRangeToText(withMonth, withYear, monthFormat, yearFormat, date, date);
}

// Both ends belong to the range.
bool DateTimeInRange(TDateTime value, TDateTime start, TDateTime end)
{
    return start <= value && value <= end;
}

// Ranges that merely touch overlap too. The last two tests are needed when the second range lies
// inside the first: for 1 to 10 and 4 to 6 the first two fail and the third holds.
bool DateTimeRangesOverlap(TDateTime start1, TDateTime end1, TDateTime start2, TDateTime end2)
{
    return DateTimeInRange(start1, start2, end2) || DateTimeInRange(end1, start2, end2) ||
           DateTimeInRange(start2, start1, end1) || DateTimeInRange(end2, start1, end1);
}

bool YearInRange(int year)
{
    return year >= 100 && year <= 9999;
}

bool MonthInRange(int month)
{
    return month >= 1 && month <= 12;
}

// The month is not known here, so 31 passes whatever the month.
bool DayInRange(int day)
{
    return day >= 1 && day <= 31;
}

bool HourInRange(int hour)
{
    return hour >= 0 && hour <= 23;
}

bool MinuteInRange(int minute)
{
    return minute >= 0 && minute <= 59;
}

bool SecondInRange(int second)
{
    return second >= 0 && second <= 59;
}

namespace {

constexpr long double Int32Limit = 2147483648.0L;

// Whole days and the time of day in milliseconds (0 to 86400000, with the sign of t), rounded to the
// millisecond before any decision on the hour.
void SplitDaysAndMilliseconds(TDateTime t, int64_t &days, int64_t &ms)
{
    // Written as a negated comparison so that a NaN is refused as well.
    if (!(std::fabs(t) < Int32Limit))
        throw ERangeError(QStringLiteral("Range check error"));
    days = Trunc(t);
    ms = Round((static_cast<long double>(t) - days) * MSecsPerDay);
}

// Rounds to the nearest hour instead of cutting off: 23:45 is 85500000 ms, or 23.75 hours, and
// gives 24.
int64_t HoursOfMilliseconds(int64_t ms)
{
    return Round(ms / 3600000.0L);
}

} // namespace

// The whole days are ignored and the sign is dropped, so -1.25 gives 6. The result runs from 0 to
// 24, because late times round up.
int HourOfTimeOfDay(TDateTime t)
{
    int64_t days = 0, ms = 0;
    SplitDaysAndMilliseconds(std::fabs(t), days, ms);
    return static_cast<int>(HoursOfMilliseconds(ms));
}

// Days and time carry the same sign, so -1.25 gives -24 - 6 = -30.
int DateTimeToHours(TDateTime t)
{
    int64_t days = 0, ms = 0;
    SplitDaysAndMilliseconds(t, days, ms);
    const int64_t hours = days * 24 + HoursOfMilliseconds(ms);
    // The split only limits the days; 24 times as many hours can still exceed an int.
    if (hours < -Int32Limit || hours >= Int32Limit)
        throw ERangeError(QStringLiteral("Range check error"));
    return static_cast<int>(hours);
}

// Before day 0 the time is subtracted, so that the fraction's size remains the time of day: date
// -2 with time 0.25 gives -2.25, which HourOfTimeOfDay reads as 6.
TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    return date >= 0 ? date + time : date - time;
}
