// Encoding and decoding date-times: days since 1899-12-30, the fraction the time of day, decoded to
// whole milliseconds.

#include "foundation/sysutils.h"

#include <QDateTime>

#include <cmath>

bool IsLeapYear(int year)
{
    return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0));
}

int DaysInAMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + ((month == 2 && IsLeapYear(year)) ? 1 : 0);
}

namespace {

// Days from 0001-01-01 to 1899-12-30, the origin of date-times.
constexpr int64_t DateDelta = 693593;

int64_t DaysBeforeYear(int64_t year)
{
    const int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

QString DateTimeErrorText()
{
    return QStringLiteral("Invalid argument to date encode");
}

// Splits a date-time into whole days and milliseconds of the day, rounding to the millisecond.
// The time of a negative value counts from its date toward midnight, as the original's does.
void SplitDateTime(TDateTime value, int64_t &days, int64_t &msec)
{
    // Every analysis decodes each item's time several times. Within any real date's range the cut
    // needs no range check and the double forms change no floating-point control word; Trunc is left
    // to raise for the rest, not a number included. There the fraction is exact in double (the whole
    // days of a double below 2^53 are a double too), so it needs no extended precision; beyond, the
    // value has no fraction. The milliseconds are at most a day's, rounded half to even as Round rounds.
    double fraction = 0;
    if (std::fabs(value) < DateTimeDecodedUncheckedBelow) {
        days = static_cast<int64_t>(value);
        fraction = value - static_cast<double>(days);
    } else {
        const long double v = value;
        days = Trunc(v);
        fraction = static_cast<double>(v - days);
    }
    msec = static_cast<int64_t>(std::rint(std::fabs(fraction) * MSecsPerDay));
    if (msec >= static_cast<int64_t>(MSecsPerDay)) {
        msec -= static_cast<int64_t>(MSecsPerDay);
        days += (value < 0) ? -1 : 1;
    }
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    // Days of a common year before each month; a record file holds one date for each of its items.
    static constexpr int daysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int64_t days = DaysBeforeYear(year) + daysBeforeMonth[month - 1] +
                         ((month > 2 && IsLeapYear(year)) ? 1 : 0) + day - 1;
    result = static_cast<double>(days - DateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(DateTimeErrorText());
    return result;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return false;
    result = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, msec);
    return date >= 0 ? date + time : date - time;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    int64_t days = 0;
    int64_t msec = 0;
    SplitDateTime(value, days, msec);
    int64_t n = days + DateDelta; // days since 0001-01-01
    if (n < 0) {
        year = month = day = 0;
        return;
    }
    int64_t y = n / 146097 * 400;
    n %= 146097;
    int64_t c = n / 36524;
    if (c == 4)
        c = 3;
    y += c * 100;
    n -= c * 36524;
    y += n / 1461 * 4;
    n %= 1461;
    int64_t r = n / 365;
    if (r == 4)
        r = 3;
    y += r;
    n -= r * 365;
    year = static_cast<int>(y + 1);
    month = 1;
    while (n >= DaysInAMonth(year, month)) {
        n -= DaysInAMonth(year, month);
        ++month;
    }
    day = static_cast<int>(n + 1);
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    int64_t days = 0;
    int64_t ms = 0;
    SplitDateTime(value, days, ms);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &minute, int &second,
                    int &msec)
{
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
}

TDateTime DateOf(TDateTime value)
{
    int64_t days = 0;
    int64_t msec = 0;
    SplitDateTime(value, days, msec);
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime value)
{
    return MillisecondOfDay(value) / MSecsPerDay;
}

int MillisecondOfDay(TDateTime value)
{
    int64_t days = 0;
    int64_t msec = 0;
    SplitDateTime(value, days, msec);
    return static_cast<int>(msec);
}

int DayOfWeek(TDateTime value)
{
    const int64_t days = static_cast<int64_t>(DateOf(value));
    // 1899-12-30 was a Saturday (7).
    int64_t d = (days + 6) % 7;
    if (d < 0)
        d += 7;
    return static_cast<int>(d) + 1;
}

TDateTime Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                          time.msec());
}

TDateTime Date()
{
    return DateOf(Now());
}

TDateTime IncMonth(TDateTime value, int months)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    const int64_t monthIndex = static_cast<int64_t>(year) * 12 + (month - 1) + months;
    year = CheckedInt32(monthIndex / 12);
    month = static_cast<int>(monthIndex % 12) + 1;
    day = std::min(day, DaysInAMonth(year, month));
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = TimeOf(value);
    return date >= 0 ? date + time : date - time;
}
