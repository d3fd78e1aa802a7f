/*
 * Pins down the numeric, date and text basics: rounding, checked 32-bit arithmetic, dates held as
 * doubles, parsing, formatting and the random sequence. A date-time counts days from 30 December
 * 1899, with the time of day as its fraction, so the date tests lean on the rounding rules tested
 * first. Many cases sit at the edge of a range or just beside a half, where a simpler calculation
 * would give a neighbouring value.
 */
#include "foundation/sysutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(SysUtilsRound, HalvesGoToEven)
{
    struct Case
    {
        long double value;
        int64_t expected;
    };
    // A half goes to the even neighbour, so 1.5 and 2.5 both give 2; 2.4999 is no half and simply
    // goes down.
    const Case cases[] = {{0.5L, 0},   {1.5L, 2},    {2.5L, 2},  {-0.5L, 0},
                          {-1.5L, -2}, {2.4999L, 2}, {-2.6L, -3}};
    for (const Case &c : cases)
        EXPECT_EQ(Round(c.value), c.expected) << static_cast<double>(c.value);
    // Beyond 2^53 a double no longer holds every whole number: rounding stays exact there too.
    const int64_t twoTo53 = int64_t{1} << 53;
    // The first row lies halfway between 2^53 - 2 and 2^53 - 1, so the even 2^53 - 2 wins. These
    // values need a long double wider than a double, which has no halves left at this size.
    const Case large[] = {{static_cast<long double>(twoTo53) - 1.5L, twoTo53 - 2},
                          {static_cast<long double>(twoTo53) - 0.5L, twoTo53},
                          {static_cast<long double>(twoTo53) + 1, twoTo53 + 1},
                          {-static_cast<long double>(twoTo53) - 3, -twoTo53 - 3},
                          {-9223372036854775808.0L, std::numeric_limits<int64_t>::min()}};
    for (const Case &c : large)
        EXPECT_EQ(Round(c.value), c.expected) << static_cast<double>(c.value);
    // 2^63 is one more than the largest 64-bit integer, while -2^63 above still fits.
    EXPECT_THROW(Round(9223372036854775808.0L), EIntOverflow);
    EXPECT_THROW(Round(std::numeric_limits<long double>::quiet_NaN()), EIntOverflow);
    // Trunc cuts towards zero, so -2.9 gives -2 where rounding would give -3.
    EXPECT_EQ(Trunc(-2.9L), -2);
    EXPECT_EQ(Trunc(2.9L), 2);
    // 3,000,000,000 fits 64 bits but not the 32 bits of RoundInt.
    EXPECT_THROW(RoundInt(3e9L), EIntOverflow);
}

TEST(SysUtilsChecked, OverflowRaises)
{
    EXPECT_EQ(CheckedAdd(2147483646, 1), 2147483647);
    EXPECT_THROW(CheckedAdd(2147483647, 1), EIntOverflow);
    // The smallest 32-bit value is written as a difference because 2147483648 on its own does not
    // fit an int.
    EXPECT_THROW(CheckedSub(-2147483647 - 1, 1), EIntOverflow);
    // The product is 2^32, whose low 32 bits are all 0, so an unchecked multiplication could pass
    // for a valid 0.
    EXPECT_THROW(CheckedMul(65536, 65536), EIntOverflow);
}

TEST(SysUtilsDates, KnownDatesEncodeAndDecode)
{
    struct Case
    {
        int y, m, d;
        double serial;
    };
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and the day before day 0 is -1.
    const Case cases[] = {{1899, 12, 30, 0},   {1900, 1, 1, 2},    {2000, 2, 29, 36585},
                          {2020, 2, 1, 43862}, {1899, 12, 29, -1}, {3000, 1, 1, 401769}};
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
        int y = 0, m = 0, d = 0;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
    // 2019 is no leap year, and hour 24 is refused instead of running over into the next day.
    EXPECT_THROW(EncodeDate(2019, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

// Every day from 1600 to 2400 encodes to the day it decodes from: each month's start, leap years
// and the century rules.
TEST(SysUtilsDates, EveryDayOfEightCenturiesEncodesBackToItself)
{
    for (int serial = static_cast<int>(EncodeDate(1600, 1, 1)); serial <= EncodeDate(2400, 12, 31);
         ++serial) {
        int y = 0, m = 0, d = 0;
        DecodeDate(serial, y, m, d);
        // Stops at the first day that fails, as one wrong rule could otherwise report a great many
        // of the roughly 292,000 days.
        ASSERT_EQ(EncodeDate(y, m, d), serial) << y << "-" << m << "-" << d;
    }
    // 1900 and 2100 divide by 100 but not by 400, so they have no 29 February; 2000 does, hence
    // the two days below.
    for (int year : {1900, 2100, 2023})
        EXPECT_THROW(EncodeDate(year, 2, 29), EConvertError) << year;
    EXPECT_EQ(EncodeDate(2000, 3, 1) - EncodeDate(2000, 2, 28), 2);
}

TEST(SysUtilsDates, TimesDecodeToTheRoundedMillisecond)
{
    // 09:30 on a day near 45,000 is not exact as a double; it must still read back as 09:30.
    const TDateTime value = 45000 + 9.5 / 24.0;
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(value, h, n, s, ms);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(n, 30);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(ms, 0);
    EXPECT_EQ(MillisecondOfDay(value), 9 * 3600000 + 30 * 60000);

    // A time a fraction of a millisecond before midnight rounds into the next day.
    const TDateTime lateNight = 45000 + (MSecsPerDay - 0.2) / MSecsPerDay;
    // The time rounds to 86,400,000 ms, a full day. Date and time must carry together: the day
    // moves on to 45001 and the time becomes 0.
    EXPECT_EQ(DateOf(lateNight), 45001);
    EXPECT_EQ(MillisecondOfDay(lateNight), 0);

    // A negative date-time keeps its time measured from its own date, as stored files expect.
    DecodeTime(-1.25, h, n, s, ms);
    // The day is -1 and the size of the fraction, 0.25, is 6 hours counted forward, so -1.25 is
    // later than -1 on the same date.
    EXPECT_EQ(h, 6);
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
}

TEST(SysUtilsDates, DaysAndMillisecondsAsTheExtendedFractionGivesThem)
{
    // The decoded day and millisecond as the extended-precision split gives them.
    const auto expected = [](TDateTime value, int64_t &days, int64_t &ms) {
        const long double v = value;
        days = Trunc(v);
        ms = Round(std::fabs(static_cast<double>(v - days)) * MSecsPerDay);
        // A fraction that rounds up to a full day moves the date away from zero. For -1 + 1e-12
        // the day is 0 and the time 86,400,000 ms, which becomes day -1 and time 0. The sign has
        // to come from value, since days is still 0 there.
        if (ms >= static_cast<int64_t>(MSecsPerDay)) {
            ms -= static_cast<int64_t>(MSecsPerDay);
            days += value < 0 ? -1 : 1;
        }
    };
    // Besides both zeros and values just short of a whole day, the list has very large ones.
    // 4503599627370495.5 is 2^52 - 0.5, the largest double that still has a fraction; the values
    // after it are whole numbers.
    std::vector<TDateTime> values = {0.0,
                                     -0.0,
                                     0.5,
                                     -0.5,
                                     1.0 - 1e-12,
                                     -1.0 + 1e-12,
                                     45000 + 0.49999999999,
                                     -45000.9999999999,
                                     2.9e6 + 0.123456789,
                                     4503599627370495.5,
                                     8.9e15 + 0.5,
                                     9.1e15,
                                     -9.1e15};
    // Times of day on either side of whole and half milliseconds, over dates before and after 1899.
    for (int i = 0; i < 20000; ++i) {
        // Odd turns give dates before day 0. The time gets the sign of the date, because the
        // fraction of a negative value is counted by its size. For i = 1 the day is -367 and the
        // time 7919 + 0.25 - 0.5 = 7918.75 ms.
        const double day = (i % 2 ? -1 : 1) * static_cast<double>(i * 367 % 100000);
        const double ms = (i * 7919) % 86400000 + (i % 5) * 0.25 - 0.5;
        values.push_back(day + (day < 0 ? -1 : 1) * ms / MSecsPerDay);
    }
    for (const TDateTime value : values) {
        int64_t days = 0, ms = 0;
        expected(value, days, ms);
        ASSERT_EQ(DateOf(value), static_cast<double>(days)) << value;
        ASSERT_EQ(MillisecondOfDay(value), ms) << value;
    }
}

TEST(SysUtilsDates, DayOfWeekStartsOnSunday)
{
    EXPECT_EQ(DayOfWeek(EncodeDate(2020, 2, 2)), 1); // Sunday
    // Day 0 was a Saturday, number 7. The next date is day -4, where a plain remainder would turn
    // negative; it must still give Tuesday, 3.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 26)), 3);
}

TEST(SysUtilsDates, IncMonthClampsTheDayAndKeepsTheTime)
{
    // February 2020 has no 31st, so the day drops to the 29th.
    EXPECT_EQ(IncMonth(EncodeDate(2020, 1, 31), 1), EncodeDate(2020, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2021, 3, 15), -12), EncodeDate(2020, 3, 15));
    EXPECT_EQ(IncMonth(EncodeDate(2020, 1, 15), -1), EncodeDate(2019, 12, 15));
    // One month back from 30 January 1900 is day 0, so only the half day is left.
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(1900, 1, 30) + 0.5, -1), 0.5);
}

TEST(SysUtilsFormat, PatternsAreLocaleIndependent)
{
    const TDateTime t = EncodeDateTime(1999, 3, 7, 14, 5, 9, 42); // a Sunday
    struct Case
    {
        const char *format;
        const char *expected;
    };
    // What mm means depends on its place: the month after a day, the minutes after an hour. An
    // am/pm mark switches the hour to the 12-hour clock, so 14 shows as 2, and it keeps the case
    // it is written in. Quoted text is copied without its quotes.
    const Case cases[] = {{"dd/mm/yyyy hh:nn:ss", "07/03/1999 14:05:09"},
                          {"d/m/yy", "7/3/99"},
                          {"ddd dddd", "Sun Sunday"},
                          {"mmm mmmm", "Mar March"},
                          {"h am/pm", "2 pm"},
                          {"hh:mm", "14:05"},
                          {"AM/PM a/p", "PM p"},
                          {"zzz z", "042 42"},
                          {"'dd' \"mm\"", "dd mm"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.format), t), QString::fromLatin1(c.expected))
            << c.format;
    // On the 12-hour clock the hour after midnight is 12, not 0.
    EXPECT_EQ(FormatDateTime(QStringLiteral("h am/pm"), EncodeTime(0, 30, 0, 0)), QStringLiteral("12 am"));
}

TEST(SysUtilsStrToInt, AcceptsOnlyDecimal32BitIntegers)
{
    EXPECT_EQ(StrToInt(QStringLiteral("42")), 42);
    EXPECT_EQ(StrToInt(QStringLiteral("  -2147483648")), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(StrToInt(QStringLiteral("+7")), 7);
    // Blanks are accepted in front, as above, but not behind, so " 1 " is refused. 2147483648 is
    // one beyond the 32-bit range.
    for (const char *bad : {"", "-", "12a", "2147483648", "99999999999999999999", " 1 "})
        EXPECT_THROW(StrToInt(QString::fromLatin1(bad)), EConvertError) << bad;
    try {
        StrToInt(QString());
        ADD_FAILURE() << "no error for an empty text";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'' is not a valid integer value"));
    }
}

TEST(SysUtilsCommaText, SplitsAtCommasAndBlanksOutsideQuotes)
{
    struct Case
    {
        const char *text;
        QStringList expected;
    };
    // A comma gives an item on both sides even if one is empty, while a run of blanks merely
    // separates and blanks around a comma add nothing. So "a,,b" has three items and "a,b c" has
    // three as well. A closing quote ends its item, which splits "ab"cd in two.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a,b c", {"a", "b", "c"}},
        {"\"This patient has no records.\"", {"This patient has no records."}},
        {" \"a, b\" , c ", {"a, b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"\"unclosed, item", {"unclosed, item"}},
        {"a\tb", {"a", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommaTextToStrings(c.text), c.expected) << c.text;
}

TEST(SysUtilsFormatFixed, RoundsHalvesAwayFromZero)
{
    struct Case
    {
        long double value;
        int decimals;
        const char *expected;
    };
    // Halves move away from zero, so 2.5 gives 3 where Round gives 2. A result of zero loses its
    // minus sign, as with -0.4. The double nearest to 2.675 is slightly smaller, about
    // 2.67499999999999982, and so gives 2.67.
    const Case cases[] = {{2.5L, 0, "3"},
                          {430.5L, 0, "431"},
                          {-2.5L, 0, "-3"},
                          {0.125L, 2, "0.13"},
                          {3.456L, 2, "3.46"},
                          {431.7L, 0, "432"},
                          {0.4L, 0, "0"},
                          {-0.4L, 0, "0"},
                          {0.6L, 0, "1"},
                          {9.995L, 2, "10.00"},
                          {99.5L, 0, "100"},
                          {0.05L, 1, "0.1"},
                          {0.0096L, 1, "0.0"},
                          {0, 2, "0.00"},
                          {1234567.0L, 0, "1234567"},
                          {3.0L, 2, "3.00"},
                          {-0.004L, 2, "0.00"},
                          {1e20L, 0, "100000000000000000000"},
                          // Values that are exactly a double (a reading, a double's third): the same 18
                          // digits first, so the third rounds up at its 17th decimal.
                          {0.1F, 9, "0.100000001"},
                          {static_cast<long double>(1.0 / 3.0), 17, "0.33333333333333332"},
                          {static_cast<long double>(2.675), 2, "2.67"},
                          {-431.7F, 3, "-431.700"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), QString::fromLatin1(c.expected))
            << static_cast<double>(c.value) << " " << c.decimals;
    // Values that are not finite come out as words, whatever number of decimals is asked for.
    EXPECT_EQ(FormatFixed(std::numeric_limits<long double>::quiet_NaN(), 2), QStringLiteral("NAN"));
    EXPECT_EQ(FormatFixed(-std::numeric_limits<long double>::infinity(), 0), QStringLiteral("-INF"));
}

TEST(SysUtilsRandom, FollowsTheLinearCongruentialSequence)
{
    // The seed is a shared global, so it is set here to make the sequence independent of what ran
    // before.
    RandSeed = 0;
    // seed 1: (1 × 10) >> 32 = 0; seed 134775814: (134775814 × 100) >> 32 = 3.
    EXPECT_EQ(Random(10), 0);
    EXPECT_EQ(RandSeed, 1u);
    EXPECT_EQ(Random(100), 3);
    EXPECT_EQ(RandSeed, 134775814u);
    RandSeed = 0xFFFFFFFFu;
    // The seed step wraps modulo 2^32. The largest seed acts like -1, so the next one is 2^32 -
    // 134775812 = 4160191484; times 7 and shifted down by 32 bits this gives 6.
    EXPECT_EQ(Random(7), static_cast<int32_t>((uint64_t(0xFFFFFFFFu * 134775813u + 1u) * 7u) >> 32));
    // Taking the upper half of seed times range keeps the result from 0 to 4, as the seed stays
    // below 2^32.
    for (int i = 0; i < 1000; ++i) {
        const int32_t r = Random(5);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 5);
    }
}
