#pragma once
// Date helpers: durations and date ranges in words, ordinal numbers, range tests, the part range checks
// of the text-file readers, hour conversions and the two fixed date formatters.

#include "foundation/sysutils.h"

#include <QString>

// Time spans as fractions of a day (one hour, minute and second are in sysutils.h).
constexpr TDateTime OneMillisecond = 1.0 / MSecsPerDay;
constexpr TDateTime TwoSeconds = 2 * OneSecond;
constexpr TDateTime ThreeSeconds = 3 * OneSecond;
constexpr TDateTime FiveSeconds = 5 * OneSecond;
constexpr TDateTime TwoMinutes = 2 * OneMinute;
constexpr TDateTime ThreeMinutes = 3 * OneMinute;
constexpr TDateTime HalfAnHour = OneHour / 2;
constexpr TDateTime OneDay = 1.0;
constexpr TDateTime TwoDays = 2.0;
// (1 January 3000, the unknown date, is UnknownDate in telvoconstants.h.)

// A date and a time of day as one value. Before 30/12/1899 the value is negative and its fraction still
// counts from midnight, so the time is taken away: 01/02/1899 07:00 is -332 - 7/24.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// "dd/mm/yyyy" and "dd/mm/yyyy hh:nn:ss".
QString DateToDMY(TDateTime date);
// Writes the number, 0 or more, as exactly `digits` decimal digits at text[at], with leading zeros; the
// fixed date formats write their parts so, without formatting each.
void PutDigits(char *text, int at, int digits, int number);
QString DateTimeToDMYHMS(TDateTime dateTime);

// n followed by its English suffix: 1st, 2nd, 3rd, 4th, 11th, 21st; a negative n raises ERangeError.
QString IntToOrdinal(int n);

// The chosen parts of a duration in words, such as "2 hours and 30 minutes". The time of a part that
// is switched off goes into the next smaller part that is on.
QString DurationToWords(TDateTime duration, bool years, bool months, bool days, bool hours, bool minutes,
                        bool seconds, bool milliseconds);

// A range of days in words, such as "3rd March to the 5th of April".
QString DateRangeToText(bool withMonth, bool withYear, const QString &monthFormat, const QString &yearFormat,
                        TDateTime start, TDateTime end, const QString &rangeSuffix = QString(),
                        const QString &daySuffix = QString());
QString DateToText(bool withMonth, bool withYear, const QString &monthFormat, const QString &yearFormat,
                   TDateTime date);

// start <= value <= end.
bool DateTimeInRange(TDateTime value, TDateTime start, TDateTime end);
// True when an end of either range lies within the other, ends included.
bool DateTimeRangesOverlap(TDateTime start1, TDateTime end1, TDateTime start2, TDateTime end2);

// Ranges accepted for the parts of dates and times read from text files.
bool YearInRange(int year);
bool MonthInRange(int month);
bool DayInRange(int day);
bool HourInRange(int hour);
bool MinuteInRange(int minute);
bool SecondInRange(int second);

// The time of day of |t| in hours, rounded half to even after rounding to the millisecond: 0 to 24, so
// 23:30 gives 24. Raises ERangeError beyond 32-bit integers.
int HourOfTimeOfDay(TDateTime t);
// Whole days of t times 24 plus the hours of its time of day rounded the same way.
int DateTimeToHours(TDateTime t);
