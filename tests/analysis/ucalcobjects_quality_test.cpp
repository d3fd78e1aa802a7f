/*
 * Checks the verdicts on whether a record is good enough to analyse, along with the sentences that
 * report them. The first tests build days with TCalcDays, run the whole calculation and read the
 * result from Quality(), so periods and complexes are formed as in a real run. The ABC and
 * timepoint grades are instead called directly with counts, which lets a table sit exactly on
 * their limits. Statements are compared as whole strings, so a change of wording, spacing or order
 * of reasons fails here.
 */
#include "calcdays.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Four readings are the fewest that make a day adequate, so days built from these pass the
// readings rule and a test can fail another rule alone.
const std::vector<float> QualityRest = {500, 510, 490, 500};
const std::vector<float> QualityWork = {450, 460, 440, 450};

// The pieces are joined as they stand: a reason brings its own leading space, and the closing text
// brings the full stop.
const QString Suboptimal = QStringLiteral("The data is of suboptimal quality for Telvo 2 analysis because");
const QString ReadingsReason =
    QStringLiteral(" there are not at least 4 readings per (interpreted) day on at least 75% of days");
const QString ComplexReason =
    QStringLiteral(" there are less than 3 consecutive complexes with work periods 3 days long or more");
const QString Closing =
    QStringLiteral(". This reduces the sensitivity and specificty to 64% and 83% respectively.");

} // namespace

TEST(TelvoQuality, RaisesBeforeTheFirstCheck)
{
    TTelvoQuality quality;
    // The slope can be read before the check and is 0, while the verdicts below raise.
    EXPECT_EQ(quality.Slope(), 0);
    try {
        quality.Telvo2Quality();
        // Without this line the test would pass if nothing were raised, as the checks on the
        // message sit in the handler.
        FAIL() << "no exception";
    } catch (const EQualityNotCalculated &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Requesting quality information before calling CheckQuality"));
    }
    // EXPECT_THROW also accepts types derived from the one named, so these two lines hold callers
    // that catch a broader type to working.
    EXPECT_THROW(quality.ABCDay(), ETDFCalcException);
    EXPECT_THROW(quality.InvalidComplex(), ETDFException);
}

// Ten rest days, of which some have only three readings; with no work there are no complexes.
TEST(TelvoQuality, AtLeastFourReadingsOnThreeQuartersOfTheDays)
{
    // With 2 short days, 8 of 10 are adequate, 80%, and the readings rule passes. With 3 it is
    // 70%, under the 75% needed. The verdict is false both times, because the complex rule fails
    // without work, so the statement is what tells the two cases apart.
    for (int short_ : {2, 3}) {
        TCalcDays days;
        days.Days(short_, osRest, {500, 500, 500}).Days(10 - short_, osRest, QualityRest);
        const auto calc = days.Calculated();
        const TTelvoQuality &quality = *calc->Quality();
        EXPECT_FALSE(quality.Telvo2Quality());
        EXPECT_EQ(quality.ThreeReadingIndices().size(), short_);
        // Days count from 04/03/2024, so the second short day is the 5th. A single day is still
        // written as a range, with the same date at both ends.
        EXPECT_EQ(quality.ThreeReadingDates().value(1), QStringLiteral("05/03/2024 - 05/03/2024"));
        // Both rules failing: the readings reason, " and", the complex reason.
        EXPECT_EQ(quality.Telvo2QualityStatement(),
                  Suboptimal + (short_ == 3 ? ReadingsReason + QStringLiteral(" and") : QString()) +
                      ComplexReason + Closing)
            << short_;
    }
}

// Work periods of two days make their periods and every complex containing them inadequate.
TEST(TelvoQuality, WorkPeriodsOfTwoDaysNeverMakeThreeComplexes)
{
    TCalcDays days;
    for (int week = 0; week < 4; ++week)
        days.Days(2, osDay, QualityWork).Days(3, osRest, QualityRest);
    const auto calc = days.Calculated();
    const TTelvoQuality &quality = *calc->Quality();
    // Eight periods alternate between work and rest, and a complex is three neighbouring ones, so
    // there are 8 - 2 = 6. Any three neighbours include a work period of two days, which is why
    // all six are inadequate.
    ASSERT_EQ(calc->Complexes()->Count(), 6);
    EXPECT_EQ(quality.InvalidPeriod().size(), 4);
    EXPECT_EQ(quality.InvalidPeriod().value(0), QStringLiteral("04/03/2024 - 05/03/2024"));
    EXPECT_EQ(quality.InvalidComplex().size(), 6);
    // Work days 0 and 1, rest days 2 to 4, work days 5 and 6.
    EXPECT_EQ(quality.InvalidComplex().value(0), QStringLiteral("04/03/2024 - 10/03/2024"));
    for (int i = 0; i < calc->Complexes()->Count(); ++i)
        EXPECT_FALSE(calc->Complexes()->getByIndex(i)->Quality()) << i;
    // The rest periods last three days and stay adequate; the short work periods do not spoil
    // their neighbours, just the complexes they share.
    EXPECT_TRUE(calc->Periods()->getByIndex(1)->Quality());
    EXPECT_EQ(quality.Telvo2QualityStatement(), Suboptimal + ComplexReason + Closing);
    // With no adequate complex to average or choose from, both scores fall back to 0.
    EXPECT_FLOAT_EQ(calc->Utilities2QualityComplexesOnly(), 0);
    EXPECT_FLOAT_EQ(calc->Utilities2Max3QualityComplex(), 0);
}

TEST(TelvoQuality, ThreeConsecutiveComplexesOfAdequateQuality)
{
    // Work 2, rest, work, rest, work, rest (3 days each): the first complex is inadequate, the three
    // after it follow on from each other.
    TCalcDays after;
    after.Days(2, osDay, QualityWork)
        .Days(3, osRest, QualityRest)
        .Days(3, osDay, QualityWork)
        .Days(3, osRest, QualityRest);
    after.Days(3, osDay, QualityWork).Days(3, osRest, QualityRest);
    const auto passes = after.Calculated();
    // Six periods give 6 - 2 = 4 complexes. Leaving out the first keeps exactly the three in a row
    // that the rule asks for.
    ASSERT_EQ(passes->Complexes()->Count(), 4);
    EXPECT_TRUE(passes->Quality()->Telvo2Quality());
    EXPECT_EQ(passes->Quality()->Telvo2QualityStatement(),
              QStringLiteral("The data is of optimal quality for Telvo2 analysis."));
    EXPECT_GT(passes->Utilities2Max3QualityComplex(), 0);

    // Rest, work, rest, a blank day, rest, work, rest, work: the windows over the blank day make no
    // complex, so the second complex does not follow on from the first: the best run is 2.
    TCalcDays gap;
    gap.Days(3, osRest, QualityRest)
        .Days(3, osDay, QualityWork)
        .Days(3, osRest, QualityRest)
        .Day(osBlank, QualityRest);
    gap.Days(3, osRest, QualityRest)
        .Days(3, osDay, QualityWork)
        .Days(3, osRest, QualityRest)
        .Days(3, osDay, QualityWork);
    const auto fails = gap.Calculated();
    // The blank day is period 3 of 0 to 7. Of the six windows, those starting at 1, 2 and 3
    // contain it, which leaves the ones starting at 0, 4 and 5.
    ASSERT_EQ(fails->Complexes()->Count(), 3);
    EXPECT_EQ(fails->Complexes()->getByIndex(1)->getPeriodIndex(0), 4);
    EXPECT_FALSE(fails->Quality()->Telvo2Quality());
    // No complex is inadequate in itself, so the verdict above fails purely because the run is
    // broken.
    EXPECT_EQ(fails->Quality()->InvalidComplex().size(), 0);
}

// One reading a day at 12:00 falling (or rising) by a fixed step.
TEST(TelvoQuality, TheSlopeSentenceShowsWholeUnits)
{
    // The sentence rounds to the nearest whole unit: -2.3 gives -2 and 2.6 gives 3. A slope of 0.4
    // rounds to 0 and gives no sentence at all.
    const struct
    {
        float step;
        const char *sentence;
    } cases[] = {{0.4f, ""},
                 {-2.3f, "The record is sloping at -2 l/min per day."},
                 {2.6f, "The record is sloping at 3 l/min per day."}};
    for (const auto &c : cases) {
        TCalcDays days;
        for (int d = 0; d < 10; ++d) {
            // The day is made empty and its reading added by hand, so that readings lie exactly
            // one day apart and the step equals the slope per day.
            days.Day(osRest, {});
            AddItem(days.LastDay(), oeInterpretedReading, At(d, 12, 0), 500 + c.step * static_cast<float>(d));
        }
        const auto calc = days.Calculated();
        EXPECT_NEAR(static_cast<double>(calc->Quality()->Slope()), c.step, 1e-4);
        EXPECT_EQ(calc->Quality()->SlopeStatement(), QString::fromLatin1(c.sentence));
    }
}

TEST(TelvoQuality, ReadingsRoundedToTheNearestFiftyOrTwentyFive)
{
    // Both the last digit and the tens digit count. Multiples of 50 have tens of 0 or 5, and
    // multiples of 25 also 2 or 7. The two flags exclude each other, so the first row is not
    // reported as 25 too. In the last row the final digits fit, but tens of 1 and 3 do not.
    const struct
    {
        std::vector<float> readings;
        bool rounding50, rounding25;
        const char *sentence;
    } cases[] = {
        {{400, 450, 500, 550},
         true,
         false,
         "Telvo thinks that this record has been rounded to the nearest 50."},
        {{425, 450, 475, 500},
         false,
         true,
         "Telvo thinks that this record has been rounded to the nearest 25."},
        {{410, 450, 470, 500}, false, false, ""},
        {{405, 415, 425, 435}, false, false, ""},
    };
    for (const auto &c : cases) {
        TCalcDays days;
        days.Day(osRest, c.readings);
        const auto calc = days.Calculated();
        EXPECT_EQ(calc->Quality()->Rounding50(), c.rounding50);
        EXPECT_EQ(calc->Quality()->Rounding25(), c.rounding25);
        EXPECT_EQ(calc->Quality()->NumPrefStatement(), QString::fromLatin1(c.sentence));
    }
}

// Exactly 95% is not more than 95%, however the single-precision shares of the digits add up.
TEST(TelvoQuality, RoundingNeedsMoreThanNinetyFivePercent)
{
    // Three such days give 15 readings, and the first day of a case adds 5. One reading of 20 is
    // 5%, so a single odd one leaves exactly 95%, the share that must not be enough.
    const std::vector<float> fives = {405, 455, 405, 455, 405};
    const struct
    {
        std::vector<float> firstDay;
        bool rounding50, rounding25;
    } cases[] = {
        // Last digits: 2 zeros, 17 fives and a 3 of 20; the tens are all 0 or 5.
        {{400, 400, 405, 455, 403}, false, false},
        // Last digits all 0 or 5; tens: 12 zeros, 7 fives and a 2 of 20, so multiples of 25 but not
        // of 50.
        {{400, 400, 405, 455, 425}, false, true},
        // Tens: 12 zeros, 6 fives, a 1 and a 2 of 20: the tens of multiples of 25 are exactly 95%.
        {{400, 400, 405, 410, 425}, false, false},
    };
    for (const auto &c : cases) {
        TCalcDays days;
        days.Day(osRest, c.firstDay).Days(3, osRest, fives);
        const auto calc = days.Calculated();
        // The address difference is the row number, shown on failure. It works because c is a
        // reference into the array; a copy would make the subtraction meaningless.
        EXPECT_EQ(calc->Quality()->Rounding50(), c.rounding50) << &c - cases;
        EXPECT_EQ(calc->Quality()->Rounding25(), c.rounding25) << &c - cases;
    }
}

TEST(ABCQuality, TheFirstRowThatAppliesDecides)
{
    const QString optimal = QStringLiteral("The data is of optimal quality for the ABC score");
    const QString because = QStringLiteral("The record is of suboptimal quality for the ABC score because ");
    // The days choose the row and the row sets the readings needed. From 15 shift days, 8 rest
    // days ask for 5 readings and 5 to 7 rest days for 7. Otherwise 8 shift days and 3 rest days
    // ask for 8, and below that no number of readings helps. A half counts upwards: 4.5 meets 5,
    // while 4.49 does not.
    const struct
    {
        int32_t shiftDays, restDays;
        long double readings;
        bool quality;
        const char *reason;
    } cases[] = {
        {15, 8, 4.5L, true, ""},
        {15, 8, 4.49L, false, "there are less than 5 readings per day"},
        {20, 6, 6, false, "there are less than 7 readings per day"},
        {15, 5, 6.5L, true, ""},
        {14, 8, 7.5L, true, ""},
        {8, 3, 7.49L, false, "there are less than 8 readings per day"},
        {7, 10, 12, false, "there are less than 3 rest days or less than 8 day shift days."},
        {30, 2, 12, false, "there are less than 3 rest days or less than 8 day shift days."},
        // One below each boundary of days and rest days moves to the next row.
        {15, 7, 6.49L, false, "there are less than 7 readings per day"},
        {15, 7, 6.5L, true, ""},
        {15, 5, 6.49L, false, "there are less than 7 readings per day"},
        {15, 4, 7.49L, false, "there are less than 8 readings per day"},
        {15, 4, 7.5L, true, ""},
        {14, 8, 7.49L, false, "there are less than 8 readings per day"},
        {8, 3, 7.5L, true, ""},
        {8, 2, 12, false, "there are less than 3 rest days or less than 8 day shift days."},
        {7, 3, 12, false, "there are less than 3 rest days or less than 8 day shift days."},
    };
    for (const auto &c : cases) {
        TABCQuality grade;
        grade.Grade(c.shiftDays, c.restDays, c.readings);
        EXPECT_EQ(grade.Quality(), c.quality) << c.shiftDays << " " << c.restDays;
        EXPECT_EQ(grade.QualityStatement(), c.quality ? optimal : because + QString::fromLatin1(c.reason));
    }
}

TEST(TimepointQuality, ComparisonsAndWakingHours)
{
    // At least 4 comparisons are needed, and the waking hours may differ by 2 but not by 3, in
    // either direction: 7 against 5 or 9 passes, 7 against 4 or 10 fails. If a limit is missed,
    // the result is withheld even when it is positive, and the last row names both reasons.
    const struct
    {
        int32_t comparisons;
        int32_t restWaking, shiftWaking;
        T3S positive;
        bool quality;
        const char *statement;
        const char *qualityStatement;
    } cases[] = {
        {4, 7, 5, tsYes, true, "Positive (2)", "The data is of optimal quality for timepoint analysis"},
        {9, 7, 9, tsNo, true, "Negative", "The data is of optimal quality for timepoint analysis"},
        {9, 7, 7, tsNotSure, true, "Not Sure (2)", "The data is of optimal quality for timepoint analysis"},
        {3, 7, 7, tsYes, false, "Timepoint analysis not available due to number of readings.",
         "The data is of suboptimal quality for timepoint analysis due to number of readings."},
        {9, 7, 4, tsYes, false, "Timepoint analysis not available due to waking time differences.",
         "The data is of suboptimal quality for timepoint analysis due to waking time differences."},
        {0, 7, 10, tsNotSure, false,
         "Timepoint analysis not available due to number of readings and waking time differences.",
         "The data is of suboptimal quality for timepoint analysis due to number of readings and waking time "
         "differences."},
    };
    for (const auto &c : cases) {
        TAverageWorkPefByHourContainer hours(0);
        TTimepointSummary &summary = hours.Editable()->Timepoint();
        summary.FNumDropComparisons = c.comparisons;
        // This is the number shown in brackets after a positive or unsure result; a negative one
        // leaves it out.
        summary.FNumDrops = 2;
        summary.FTimepointPositive = c.positive;
        TIntegerMaxMinModeTotalContainer rest, shift;
        // With a single value the minimum, maximum and mode agree, so the expected results do not
        // depend on which of them the grade reads.
        rest.Editable()->Update(c.restWaking);
        rest.Editable()->Finalise();
        shift.Editable()->Update(c.shiftWaking);
        shift.Editable()->Finalise();
        TTimepointQuality grade;
        grade.Grade(*hours.Locked(), *rest.Locked(), *shift.Locked());
        EXPECT_EQ(grade.Quality(), c.quality);
        EXPECT_EQ(grade.Statement(), QString::fromLatin1(c.statement));
        EXPECT_EQ(grade.QualityStatement(), QString::fromLatin1(c.qualityStatement));
    }
}
