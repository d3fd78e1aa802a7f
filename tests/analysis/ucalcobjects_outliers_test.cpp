/*
 * Checks how outlying readings are collected and described, where their limits come from, and how
 * dips lasting several days are found. The first tests hand single interpreted readings to the
 * collector, with limits set directly. The later ones build whole days, calculate them and read
 * the same kind of results from the calculation, with the limits taken from the readings unless
 * entered by hand.
 */
#include "calcdays.h"
#include "calcitems.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Interpreted readings, each taken from a recorded reading of the given status or, for created
// ones, from none.
struct TCheckedReadings
{
    void Add(float value, TDateTime time, const TDFReadingCommentStatus *status)
    {
        // A null status stands for a created reading: no recorded reading is made and none is
        // linked to the interpreted one.
        auto interpreted = MakeItem(oeInterpretedReading, time, value);
        if (status) {
            sources.push_back(TSpirometryContainer::FactoryCreate(oeReading));
            sources.back()->AsReading()->Editable()->setStatus(*status);
            interpreted->AsInterpretedReading()->Editable()->setSolarReading(
                sources.back()->AsReading()->Locked());
        }
        readings.push_back(std::move(interpreted));
    }
    const TSpirometryInterpretedReadingReadOnly &At(size_t i) const
    {
        // The reference stays good while more readings are added, because the vector holds
        // pointers and its growth does not move the containers.
        return *readings[i]->AsInterpretedReading()->Locked();
    }
    // The recorded readings are kept for as long as the interpreted ones linked to them. Declared
    // first, they are destroyed last.
    std::vector<std::unique_ptr<TSpirometryContainer>> sources;
    std::vector<std::unique_ptr<TSpirometryContainer>> readings;
};

QString Statement(const std::vector<const TDFReadingCommentStatus *> &statuses)
{
    TCheckedReadings checked;
    TTelvoExtremeReadings extremes;
    extremes.setLowerReadingLimit(400);
    extremes.setUpperReadingLimit(500);
    for (size_t i = 0; i < statuses.size(); ++i) {
        // Every reading is 300, below the lower limit of 400, so all of them are listed and the
        // statement depends on the statuses alone.
        checked.Add(300, At(0, 8 + static_cast<int>(i), 0), statuses[i]);
        extremes.CheckReading(checked.At(i));
    }
    return extremes.ConciseStatement();
}

// Named constants, because the statuses are passed by address so that null can stand for a created
// reading.
const TDFReadingCommentStatus unassigned = rcsUnassigned;
const TDFReadingCommentStatus ok = rcsOK;
const TDFReadingCommentStatus suspect = rcsSuspect;
const TDFReadingCommentStatus notOK = rcsNotOK;

} // namespace

TEST(TelvoExtremeReadings, OutsideTheLimitsOnly)
{
    TCheckedReadings checked;
    TTelvoExtremeReadings extremes;
    extremes.setLowerReadingLimit(400);
    extremes.setUpperReadingLimit(500);
    // The limits themselves are not outlying: 400 and 500 stay out of the list, and only the
    // values half a unit beyond them are taken.
    const float values[] = {399.5f, 400, 450, 500, 500.5f};
    for (size_t i = 0; i < 5; ++i) {
        checked.Add(values[i], At(0, 8 + 2 * static_cast<int>(i), 0), &unassigned);
        extremes.CheckReading(checked.At(i));
    }
    ASSERT_EQ(extremes.Count(), 2);
    EXPECT_FLOAT_EQ(extremes.getByIndex(0)->Reading(), 399.5f);
    EXPECT_FLOAT_EQ(extremes.getByIndex(1)->Reading(), 500.5f);
    EXPECT_THROW(extremes.getByIndex(2), ERangeError);

    // The listed readings are at 08:00 and 16:00.
    EXPECT_EQ(extremes.NextReading(At(0, 7, 0)), 0);
    // The search is for a reading strictly later than the given time, so 08:00 leads on to the one
    // at 16:00. Past the last reading it starts again from the first, and an empty list gives -1.
    EXPECT_EQ(extremes.NextReading(At(0, 8, 0)), 1);
    EXPECT_EQ(extremes.NextReading(At(0, 17, 0)), 0);
    extremes.Clear();
    EXPECT_EQ(extremes.NextReading(At(0, 7, 0)), -1);
}

TEST(TelvoExtremeReadings, TheConciseStatementCountsWhatWasNotFoundGood)
{
    const struct
    {
        // Readings found good, and created ones, give no statement when there is nothing else.
        // Beside a bad one, however, the good reading counts in the total: one bad and one good
        // make 2 outlying readings.
        std::vector<const TDFReadingCommentStatus *> statuses;
        const char *expected;
    } cases[] = {
        {{}, ""},
        {{&ok, nullptr, &ok}, ""},
        {{&unassigned}, "There is one outlying reading."},
        {{&notOK, &suspect, &unassigned},
         "There are 3 outlying readings (1 checked and bad quality, 1 checked and suspect)."},
        {{&notOK, &ok}, "There are 2 outlying readings (1 checked and bad quality)."},
        {{&suspect, &suspect}, "There are 2 outlying readings (All checked and suspect)."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Statement(c.statuses), QString::fromLatin1(c.expected)) << c.expected;

    TCheckedReadings checked;
    TTelvoExtremeReadings extremes;
    extremes.setLowerReadingLimit(400);
    extremes.setUpperReadingLimit(500);
    const TDFReadingCommentStatus *statuses[] = {&unassigned, &notOK, nullptr, &ok, &suspect, &unassigned};
    for (size_t i = 0; i < 6; ++i) {
        checked.Add(600, At(0, 8 + static_cast<int>(i), 0), statuses[i]);
        extremes.CheckReading(checked.At(i));
    }
    int32_t u, b, c, g, s;
    extremes.StatusBreakdown(u, b, c, g, s);
    // Each of the six readings falls into exactly one of the five counts, 2 + 1 + 1 + 1 + 1,
    // including the created one that has no recorded reading.
    EXPECT_EQ((std::vector<int32_t>{u, b, c, g, s}), (std::vector<int32_t>{2, 1, 1, 1, 1}));
}

// Readings 400 and 420 on one day and 440 and 460 on the next: mean 430, SD 25.82, band 379.39 to
// 480.61.
TEST(TelvoExtremeReadings, AHandEnteredLimitReplacesOnlyItsOwnBound)
{
    const struct
    {
        // A limit of 0 means none was entered, and that bound then comes from the 95% band. The
        // other bound is not affected.
        float lower, upper;
        float expectedLower, expectedUpper;
        const char *explanation;
    } cases[] = {
        {0, 0, 379.39f, 480.61f,
         "Outlying readings are lower than 379 l/min or higher than 481 l/min, which is the 95% confidence "
         "interval "
         "for the readings."},
        {410, 450, 410, 450,
         "Outlying readings are lower than 410 l/min or higher than 450 l/min, which have been hand entered. "
         "The 95% "
         "confidence interval for the readings is from 379 l/min to 481 l/min."},
        {0, 450, 379.39f, 450,
         "Outlying readings are lower than 379 l/min or higher than 450 l/min, the lower bound is the 95% "
         "confidence "
         "limit for the readings. The upper bound is hand entered against the 95% confidence limit of 481 "
         "l/min."},
        {410, 0, 410, 480.61f,
         "Outlying readings are lower than 410 l/min or higher than 481 l/min, the lower bound is hand "
         "entered "
         "against the 95% confidence limit of 379 l/min. The upper bound is the 95% confidence limit for the "
         "readings."},
    };
    for (const auto &c : cases) {
        TCalcDays days;
        days.Day(osRest, {400, 420}).Day(osRest, {440, 460});
        // The limits belong to the record of days and have to be set before the calculation, which
        // chooses between them and the band.
        days.days.Editable()->setLowerReadingLimit(c.lower);
        days.days.Editable()->setUpperReadingLimit(c.upper);
        const auto calc = days.Calculated();
        EXPECT_NEAR(calc->ExtremeValues()->LowerReadingLimit(), c.expectedLower, 0.01) << c.lower;
        EXPECT_NEAR(calc->ExtremeValues()->UpperReadingLimit(), c.expectedUpper, 0.01) << c.upper;
        EXPECT_EQ(calc->ExtremeValueRangeExplanation(), QString::fromLatin1(c.explanation));
        // The band from 379.39 to 480.61 holds all four readings. A lower limit of 410 leaves out
        // the 400 and an upper limit of 450 the 460, so each limit entered adds one.
        EXPECT_EQ(calc->ExtremeValues()->Count(), (c.lower == 410 ? 1 : 0) + (c.upper == 450 ? 1 : 0));
    }
}

// 200 rest days of four readings at their day's mean, 500 but for: days 37 to 39 at 560, day 40 at
// 100, days 41 to 43 at 505 (a trough of the 4-day means at window 40, 403.75, with days 41 to 43
// above the bound on both sides of its middle day 42), and days 60 to 63 at 400 (a trough at window
// 60, 400). The record's mean reading is 496.975 and the bound L = 494.73; the tolerance is 1.96 x
// 32.41 = 63.53.
TEST(TelvoSuspectPatternAnalysis, AroundTroughsOfTheFourDayMeans)
{
    TCalcDays days;
    for (int d = 0; d < 200; ++d) {
        float mean = 500;
        if (d >= 37 && d <= 39)
            mean = 560;
        else if (d == 40)
            mean = 100;
        else if (d >= 41 && d <= 43)
            mean = 505;
        else if (d >= 60 && d <= 63)
            mean = 400;
        days.Day(osRest, std::vector<float>(4, mean));
    }
    const auto calc = days.Calculated();
    const TTelvoSuspectPatternAnalysis &patterns = *calc->SuspectPatterns();
    // A window of four days is numbered by its first day, so 200 days give 200 - 4 + 1 = 197
    // windows.
    EXPECT_EQ(patterns.MeanDaysLine()->Count(), 197);
    const TJarnFloatPointListReadOnly &troughs = *patterns.SimplifiedLine();
    ASSERT_EQ(troughs.Count(), 2);
    EXPECT_EQ(troughs.getPointReadOnly(0)->X(), 40);
    // Window 40 holds days 40 to 43: (100 + 3 x 505) / 4 = 403.75. The days at 560 before it make
    // the means fall step by step, through 445, 431.25 and 417.5, down to this trough.
    EXPECT_EQ(troughs.getPointReadOnly(0)->Y(), 403.75L);
    EXPECT_EQ(troughs.getPointReadOnly(1)->X(), 60);
    EXPECT_EQ(troughs.getPointReadOnly(1)->Y(), 400);
    // The first trough would run from day 43 to day 41: there is no dip there to report.
    ASSERT_EQ(patterns.Count(), 1);
    EXPECT_EQ(patterns.StartIndexes()[0], 60);
    // The middle day is the third of the window, 60 + 2 = 62. Days 60 to 63 are the four at 400,
    // and day 60 counted from 4 March 2024 is 3 May.
    EXPECT_EQ(patterns.MiddleIndexes()[0], 62);
    EXPECT_EQ(patterns.EndIndexes()[0], 63);
    EXPECT_EQ(patterns.Description(0), QStringLiteral("Possible infection from 03/05/2024 to 06/05/2024"));
    EXPECT_THROW(patterns.Description(1), ERangeError);
}

TEST(TelvoSuspectPatternAnalysis, NeedsFourDaysWithReadingsInARow)
{
    TCalcDays three;
    three.Day(osRest, {500}).Day(osRest, {300}).Day(osRest, {500});
    EXPECT_TRUE(three.Calculated()->SuspectPatterns()->MeanDaysLine()->Count() == 0);

    // Every window of four holds the day without readings.
    TCalcDays gap;
    // Seven days give four windows, starting on days 0 to 3, and day 3, which has no readings,
    // lies in each of them. Without a mean for any window no dip is reported, although the
    // readings fall from 500 to 300.
    gap.Days(3, osRest, {500}).Day(osRest, {}).Days(3, osRest, {300});
    const auto calc = gap.Calculated();
    EXPECT_TRUE(calc->SuspectPatterns()->MeanDaysLine()->Count() == 0);
    EXPECT_EQ(calc->SuspectPatterns()->Count(), 0);
}
