/*
 * Checks the date helpers: formatting, ordinals, durations and ranges in words, range checks and
 * rounding to hours. A date-time is a number of days counted from 30/12/1899 with the time of day
 * as its fraction, so the tests build their inputs by adding fractions to encoded dates. Most of
 * the work is done by tables of cases, with extra checks for values that have to raise. Rounding
 * near midnight and at half hours is what many of the cases are picked for.
 */
#include "foundation/dates.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DatesFormat, DayMonthYear)
{
    // The 0.75 is 18:00 and must not show in a date without time.
    EXPECT_EQ(DateToDMY(EncodeDate(1999, 3, 7) + 0.75), QStringLiteral("07/03/1999"));
    EXPECT_EQ(DateTimeToDMYHMS(EncodeDateTime(2004, 11, 23, 9, 5, 7, 0)),
              QStringLiteral("23/11/2004 09:05:07"));
    // 09:30 near day 45,000 is inexact as a double and must not show as 09:29:59.
    EXPECT_EQ(DateTimeToDMYHMS(45000 + 9.5 / 24), QStringLiteral("15/03/2023 09:30:00"));
}

TEST(DatesFormat, DayMonthYearWrittenAsThePatternWritesIt)
{
    // Compares the direct formatter with the general pattern formatter, which serves as the
    // reference.
    const auto expectSame = [](TDateTime date) {
        EXPECT_EQ(DateToDMY(date), FormatDateTime(QStringLiteral("dd/mm/yyyy"), date)) << double(date);
    };
    // Every third day of two centuries around the epoch, at times that round to either side of midnight.
    const TDateTime times[] = {0, 0.25, 0.5, 0.999999, 0.9999999999, -0.25, -0.9999999999};
    size_t t = 0;
    // The seven times rotate with the days, so each time meets days on both sides of day 0.
    for (int day = -36600; day <= 73100; day += 3, t = (t + 1) % std::size(times))
        expectSame(day + times[t]);
    // The ends of the four-digit years and beyond them (year 0 and five-digit years).
    for (const TDateTime date :
         {EncodeDate(1, 1, 1), EncodeDate(1, 1, 1) - 1, EncodeDate(1, 1, 1) - 400.5, EncodeDate(9, 12, 31),
          EncodeDate(99, 12, 31), EncodeDate(999, 12, 31), EncodeDate(1000, 1, 1),
          EncodeDate(9999, 12, 31) + 0.9, EncodeDate(9999, 12, 31) + 1, EncodeDate(9999, 12, 31) + 40000.5})
        expectSame(date);
    // What is no date raises as before.
    EXPECT_ANY_THROW(DateToDMY(std::nan("")));
    // A finite number, but far beyond any calendar date.
    EXPECT_ANY_THROW(DateToDMY(1e300));
}

TEST(DatesOrdinal, EnglishSuffixes)
{
    // The last two digits decide before the last one: 11, 12, 13, 111 and 112 take "th", while
    // 1023 ends in 23 and takes "rd".
    const std::pair<int, const char *> cases[] = {
        {0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},      {4, "4th"},
        {11, "11th"},   {12, "12th"},   {13, "13th"},   {21, "21st"},    {22, "22nd"},
        {101, "101st"}, {111, "111th"}, {112, "112th"}, {1023, "1023rd"}};
    for (const auto &[n, text] : cases)
        EXPECT_EQ(IntToOrdinal(n), QString::fromLatin1(text));
    EXPECT_THROW(IntToOrdinal(-1), ERangeError);
}

TEST(DatesDuration, ChosenPartsInWords)
{
    struct Case
    {
        TDateTime duration;
        const char *flags; // years, months, days, hours, minutes, seconds, milliseconds
        const char *expected;
    };
    // Durations are in days, so 2.5 * h is 2.5 / 24.
    const TDateTime h = OneHour;
    // EncodeDate(1901, 2, 3) is day 400. One year back is 3/2/1900, one month further back
    // 3/1/1900, and from there 4 days remain to day 0. A remainder below the smallest part
    // switched on is dropped, as with 0.4 seconds.
    const Case cases[] = {
        {2.5 * h, "0001100", "2 hours and 30 minutes"},
        {1.0, "0011000", "1 day"},
        {1 + h + OneMinute + OneSecond, "0011110", "1 day, 1 hour, 1 minute and 1 second"},
        {2 + 3 * h, "0011110", "2 days and 3 hours"},
        {0, "1111111", ""},
        {0.4 * OneSecond, "0001110", ""},
        {1234 * OneMillisecond, "0000011", "1 second and 234 milliseconds"},
        // A part that is switched off hands its time to the next part that is on.
        {26 * h, "0001000", "26 hours"},
        {26 * h + 30 * OneMinute, "0000100", "1590 minutes"},
        {1.5, "0010000", "1 day"},
        // Years and months step back through the calendar from the duration taken as a date.
        {EncodeDate(1901, 2, 3), "1111000", "1 year, 1 month and 4 days"},
        {EncodeDate(1901, 2, 3), "0111000", "13 months and 4 days"},
        {EncodeDate(1901, 2, 3), "0011000", "400 days"},
        // The duration is rounded to the millisecond before it is shared out, so no day is lost.
        {2 - 1e-10, "0011110", "2 days"},
    };
    for (const Case &c : cases) {
        // Turns the character at a position into the switch for that part.
        const auto on = [&c](int i) { return c.flags[i] == '1'; };
        EXPECT_EQ(DurationToWords(c.duration, on(0), on(1), on(2), on(3), on(4), on(5), on(6)),
                  QString::fromLatin1(c.expected))
            << c.expected;
    }
}

TEST(DatesRange, RangesInWords)
{
    const QString month = QStringLiteral("mmmm");
    const QString year = QStringLiteral("yyyy");
    struct Case
    {
        TDateTime start, end;
        bool withYear;
        const char *expected;
    };
    // A month or year shared by both ends is written once, at the end. Different years are written
    // even when withYear is false, because the text would otherwise be ambiguous.
    const Case cases[] = {
        {EncodeDate(2020, 3, 3), EncodeDate(2020, 4, 5), false, "3rd March to the 5th of April"},
        {EncodeDate(2020, 3, 3), EncodeDate(2020, 3, 5), false, "3rd to the 5th of March"},
        {EncodeDate(2020, 3, 3) + 0.2, EncodeDate(2020, 3, 3) + 0.9, false, "3rd March"},
        {EncodeDate(2020, 3, 3), EncodeDate(2020, 3, 3), true, "3rd March 2020"},
        {EncodeDate(2020, 3, 3), EncodeDate(2020, 3, 5), true, "3rd to the 5th of March 2020"},
        {EncodeDate(2019, 12, 30), EncodeDate(2020, 1, 2), false,
         "30th December 2019 to the 2nd of January 2020"},
        // The same month of different years names the start month too.
        {EncodeDate(2019, 3, 3), EncodeDate(2020, 3, 5), false, "3rd March 2019 to the 5th of March 2020"},
        {EncodeDate(2019, 3, 3), EncodeDate(2020, 3, 3), false, "3rd March 2019 to the 3rd of March 2020"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateRangeToText(true, c.withYear, month, year, c.start, c.end),
                  QString::fromLatin1(c.expected))
            << c.expected;
    // Without the month just the ordinals remain. The first suffix belongs to a real range and the
    // second to a single day.
    EXPECT_EQ(DateRangeToText(false, false, month, year, EncodeDate(2020, 3, 3), EncodeDate(2020, 3, 3),
                              QStringLiteral(" (range)"), QStringLiteral(" (day)")),
              QStringLiteral("3rd (day)"));
    EXPECT_EQ(DateRangeToText(false, false, month, year, EncodeDate(2020, 3, 3), EncodeDate(2020, 3, 5),
                              QStringLiteral(" (range)"), QStringLiteral(" (day)")),
              QStringLiteral("3rd to the 5th (range)"));
    EXPECT_EQ(DateToText(true, false, month, year, EncodeDate(2020, 3, 3)), QStringLiteral("3rd March"));
}

TEST(DatesRange, InRangeAndOverlapIncludeTheEnds)
{
    EXPECT_TRUE(DateTimeInRange(1, 1, 2));
    EXPECT_TRUE(DateTimeInRange(2, 1, 2));
    EXPECT_FALSE(DateTimeInRange(2.1, 1, 2));
    // Ranges that share just an end point overlap.
    EXPECT_TRUE(DateTimeRangesOverlap(1, 2, 2, 3));
    EXPECT_TRUE(DateTimeRangesOverlap(1, 4, 2, 3));
    EXPECT_TRUE(DateTimeRangesOverlap(2, 3, 1, 4));
    EXPECT_FALSE(DateTimeRangesOverlap(1, 2, 2.5, 3));
}

TEST(DatesRange, PartChecks)
{
    // Each part is judged alone: 31 is a good day whatever the month, and years run from 100 to
    // 9999.
    EXPECT_TRUE(YearInRange(100));
    EXPECT_TRUE(YearInRange(9999));
    EXPECT_FALSE(YearInRange(99));
    EXPECT_FALSE(YearInRange(10000));
    EXPECT_TRUE(MonthInRange(12));
    EXPECT_FALSE(MonthInRange(0));
    EXPECT_FALSE(MonthInRange(13));
    EXPECT_TRUE(DayInRange(31));
    EXPECT_FALSE(DayInRange(0));
    EXPECT_FALSE(DayInRange(32));
    EXPECT_TRUE(HourInRange(0));
    EXPECT_FALSE(HourInRange(24));
    EXPECT_FALSE(MinuteInRange(-1));
    EXPECT_FALSE(MinuteInRange(60));
    EXPECT_TRUE(SecondInRange(59));
    EXPECT_FALSE(SecondInRange(60));
}

TEST(DatesHours, HourOfTimeOfDayRoundsHalvesToEven)
{
    const TDateTime day = 45000;
    struct Case
    {
        TDateTime t;
        int expected;
    };
    // Halves go to the even hour: 7:30 and 8:30 both give 8, 0:30 gives 0. Late times give 24 and
    // do not wrap to 0. For -1.25 the fraction counts as a positive time, 0.25 * 24 = 6.
    const Case cases[] = {
        {day + EncodeTime(10, 40, 0, 0), 11},
        {day + EncodeTime(10, 20, 0, 0), 10},
        {day + EncodeTime(7, 30, 0, 0), 8},
        {day + EncodeTime(8, 30, 0, 0), 8},
        {day + EncodeTime(23, 30, 0, 0), 24},
        {day + EncodeTime(0, 30, 0, 0), 0},
        {day + 9.5 / 24, 10},
        {day + 10.5 / 24, 10},
        {-1.25, 6},
        {day + 0.999999999, 24},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HourOfTimeOfDay(c.t), c.expected) << c.t;
    // Values too large for an integer, and what is no number, raise.
    EXPECT_THROW(HourOfTimeOfDay(3e9), ERangeError);
    EXPECT_THROW(HourOfTimeOfDay(std::nan("")), ERangeError);
}

TEST(DatesHours, DateTimeToHours)
{
    struct Case
    {
        TDateTime t;
        int expected;
    };
    // Whole days count 24 hours each and halves again go to even: 2 days and 10:30 are 58.5,
    // giving 58, while 11:30 makes 59.5, giving 60.
    const Case cases[] = {{2 + EncodeTime(10, 20, 0, 0), 58},
                          {2 + EncodeTime(10, 30, 0, 0), 58},
                          {2 + EncodeTime(11, 30, 0, 0), 60},
                          {2 + EncodeTime(23, 30, 0, 0), 72},
                          {0, 0},
                          {45000 + 9.5 / 24, 45000 * 24 + 10},
                          {-1.5, -36}};
    for (const Case &c : cases)
        EXPECT_EQ(DateTimeToHours(c.t), c.expected) << c.t;
    // 89478485 * 24 = 2147483640 is the last whole day below the 32-bit limit of 2147483647; one
    // day more passes it.
    EXPECT_EQ(DateTimeToHours(89478485), 2147483640);
    EXPECT_THROW(DateTimeToHours(89478486), ERangeError);
    EXPECT_THROW(DateTimeToHours(-3e9), ERangeError);
}
