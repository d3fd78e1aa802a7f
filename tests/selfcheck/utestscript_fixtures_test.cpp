// Expected values worked out by hand for records whose figures the builder fixes, one or more per family
// of checks, written as literals: a regression in the calculation cannot hide behind values the test
// generated from the calculation itself.
#include "scriptfolder.h"

namespace {

// The record of two weeks (TwoWeeksRecord) and its figures:
// - work days (Monday to Friday): wake 06:00, work 08:00-16:00, bed 23:00, nine readings at ten past the
//   even hours 06 to 22: 500, but 450 at 10:10, 12:10 and 14:10; 10 days, 90 readings, mean 4350 / 9 =
//   483.3333;
// - rest days (the weekends): wake 08:00, bed 23:00, the same nine readings times at 520; 4 days, 36
//   readings;
// - the readings lie in the two-hour slots 2 (04:30-06:30) to 10 (20:30-22:30).
struct TFixture
{
    const char *word;
    const char *expected;
};

// Every reading ends in 0; the tens are 0 for 500 (60 readings), 5 for 450 (30) and 2 for 520 (36) of 126.
const char *const NumberPreferenceByHand =
    "1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
    "0.4762\r\n0\r\n0.2857\r\n0\r\n0\r\n0.2381\r\n0\r\n0\r\n0\r\n0\r\n";

// Equal readings in every slot: no standard error, and the limits are the means.
const char *const HourlyErrorBarsByHand = "0 0 520 520 520 520 520 520 520 520 520 0\r\n"
                                          "0 0 0 0 0 0 0 0 0 0 0 0\r\n"
                                          "0 0 520 520 520 520 520 520 520 520 520 0\r\n"
                                          "0 0 520 520 520 520 520 520 520 520 520 0\r\n"
                                          "0 0 500 500 450 450 450 500 500 500 500 0\r\n"
                                          "0 0 0 0 0 0 0 0 0 0 0 0\r\n"
                                          "0 0 500 500 450 450 450 500 500 500 500 0\r\n"
                                          "0 0 500 500 450 450 450 500 500 500 500 0\r\n";

// The area of slot k is the sum of the smoothed means of slots k and k + 1; slots 11, 0 and 1 hold no
// readings and take the straight line between slots 10 and 2 round midnight. The differences from rest
// cover the strips 2 to 9, between the slots both curves fill (2 to 10): 40, 90, 140, 140, 90, 40, 40 and
// 40, 620 in all. Afternoons and nights have no readings: no areas, nothing compared.
const char *const AverageHourAreasByHand = "1040 1040 1040 1040 1040 1040 1040 1040 1040 1040 1040 1040\r\n"
                                           "1000 1000 1000 950 900 900 950 1000 1000 1000 1000 1000\r\n"
                                           "1000 1000 1000 950 900 900 950 1000 1000 1000 1000 1000\r\n"
                                           "0 0 0 0 0 0 0 0 0 0 0 0\r\n"
                                           "0 0 0 0 0 0 0 0 0 0 0 0\r\n"
                                           "620 0 0 40 90 140 140 90 40 40 40 0 0\r\n"
                                           "620 0 0 40 90 140 140 90 40 40 40 0 0\r\n"
                                           "0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
                                           "0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";

// Nine rest slots of four readings of 520: no spread within them, 36 - 9 = 27 degrees of freedom; nine
// slots compared, so a confidence of 0.95^(1/9) = 0.994317 and the t of 27 degrees of freedom whose
// two-tailed probability is 2 x (1 - 0.994317) = 0.011366: 2.716660 (worked out apart from the program);
// a required drop of 0, so every work slot below 520 is a significant drop.
const char *const TimepointByHand =
    "0 27\r\n"
    "0.994317 2.716660 0\r\n"
    "Not Sure\tNot Sure\tYes\tYes\tYes\tYes\tYes\tYes\tYes\tYes\tYes\tNot Sure\r\n";

// Seven hours' sleep before a work day (from midnight or the bed at 23:00 before, to 06:00, and 23:00 to
// midnight), nine before a rest day; eight hours' work on work days.
const char *const SleepingLengthsByHand =
    "07:00:00\r\n07:00:00\r\n07:00:00\r\n07:00:00\r\n07:00:00\r\n09:00:00\r\n"
    "09:00:00\r\n07:00:00\r\n07:00:00\r\n07:00:00\r\n07:00:00\r\n07:00:00\r\n"
    "09:00:00\r\n09:00:00\r\n";
const char *const WorkingLengthsByHand =
    "08:00:00\r\n08:00:00\r\n08:00:00\r\n08:00:00\r\n08:00:00\r\n00:00:00\r\n"
    "00:00:00\r\n08:00:00\r\n08:00:00\r\n08:00:00\r\n08:00:00\r\n08:00:00\r\n"
    "00:00:00\r\n00:00:00\r\n";

// Every work day's start and end of work, the only exposure.
const char *const WorkExposureByHand = "4 3 2024 8 0 4 3 2024 16 0\r\n5 3 2024 8 0 5 3 2024 16 0\r\n"
                                       "6 3 2024 8 0 6 3 2024 16 0\r\n7 3 2024 8 0 7 3 2024 16 0\r\n"
                                       "8 3 2024 8 0 8 3 2024 16 0\r\n11 3 2024 8 0 11 3 2024 16 0\r\n"
                                       "12 3 2024 8 0 12 3 2024 16 0\r\n13 3 2024 8 0 13 3 2024 16 0\r\n"
                                       "14 3 2024 8 0 14 3 2024 16 0\r\n15 3 2024 8 0 15 3 2024 16 0\r\n";

// The calendar days of the 2-5-2 interpretation: day shifts (code 1) of 450 to 500, rests (code 0) of 520.
const char *const TwoFiveTwoByHand =
    "1 450 483.3333 500\r\n1 450 483.3333 500\r\n1 450 483.3333 500\r\n1 450 483.3333 500\r\n"
    "1 450 483.3333 500\r\n0 520 520 520\r\n0 520 520 520\r\n1 450 483.3333 500\r\n1 450 483.3333 500\r\n"
    "1 450 483.3333 500\r\n1 450 483.3333 500\r\n1 450 483.3333 500\r\n0 520 520 520\r\n0 520 520 520\r\n";

// Each waking's reading ten minutes after it: 500 on work days, 520 at weekends. The first waking of
// the record follows nothing known, so its reading is doubtful and taken away; the waking the day
// interpretation adds after the last day gets a reading it creates from the nearest waking after rest.
const char *const WakingReadingsByHand =
    "No No 0\r\nYes No 500\r\nYes No 500\r\nYes No 500\r\nYes No 500\r\n"
    "Yes No 520\r\nYes No 520\r\nYes No 500\r\nYes No 500\r\nYes No 500\r\n"
    "Yes No 500\r\nYes No 500\r\nYes No 520\r\nYes No 520\r\nYes Yes 520\r\n";

class FixtureTest : public TScriptFolderTest
{
protected:
    // Runs the check on the record file and the expected values; answers the messages.
    QStringList Check(const char *word, const QByteArray &expected,
                      const QString &record = QStringLiteral("r.txf"))
    {
        Write(QStringLiteral("expected.txt"), expected);
        Result = Run(QByteArray(word) + " \"" + record.toLatin1() + "\" \"expected.txt\"");
        return Sink.Messages;
    }

    bool Result = false;
};

} // namespace

// The two weeks' figures worked out by hand pass, check by check.
TEST_F(FixtureTest, TwoWeeksByHand)
{
    WriteRecord(QStringLiteral("r.txf"));
    const TFixture fixtures[] = {
        {"AVWORKREST", "483.3333\r\n520.0000\r\n"},
        {"NUMBERPREFERENCE", NumberPreferenceByHand},
        {"HOURLYERRORBARS", HourlyErrorBarsByHand},
        {"AVERAGEHOURAREAS", AverageHourAreasByHand},
        {"TIMEPOINT", TimepointByHand},
        {"SLEEPINGLENGTHS", SleepingLengthsByHand},
        {"WORKINGLENGTHS", WorkingLengthsByHand},
        {"WORKEXPOSURE", WorkExposureByHand},
        {"252", TwoFiveTwoByHand},
        {"WAKINGREADING", WakingReadingsByHand},
    };
    for (const TFixture &f : fixtures)
        EXPECT_EQ(Check(f.word, f.expected), QStringList{QStringLiteral("Test successful")}) << f.word;
}

// A day of readings on a non-linear meter, corrected by hand: 0.000859 r^2 + 0.400892 r + 31.2 gives
// 446.3960 for 500 and 385.5489 for 450. On a meter of unknown kind nothing can be linearised.
TEST_F(FixtureTest, MillerCorrectionByHand)
{
    ASSERT_TRUE(TwoWeeksRecord(Path(QStringLiteral("nl.txf")), 1, omMiniWrightNonLinear)
                    ->Saveable()
                    ->SaveToXMLNoOverwriteCheck());
    const QByteArray corrected = "446.3960\r\n446.3960\r\n385.5489\r\n385.5489\r\n385.5489\r\n"
                                 "446.3960\r\n446.3960\r\n446.3960\r\n446.3960\r\n";
    EXPECT_EQ(Check("MILLERCORRECT", corrected, QStringLiteral("nl.txf")),
              QStringList{QStringLiteral("Test successful")});
    QByteArray wrong = corrected;
    wrong.replace(0, 8, "500.0000");
    EXPECT_EQ(
        Check("MILLERCORRECT", wrong, QStringLiteral("nl.txf")),
        QStringList({"Error: Incorrect value at 04/03/2024 06. Value found 446.3960, correct value 500.0000.",
                     "Test failed"}));

    ASSERT_TRUE(TwoWeeksRecord(Path(QStringLiteral("unknown.txf")), 1, omUnknown)
                    ->Saveable()
                    ->SaveToXMLNoOverwriteCheck());
    EXPECT_EQ(Check("MILLERCORRECT", corrected, QStringLiteral("unknown.txf")),
              QStringList({"Error - could not linearise records", "Test failed"}));
}

// Three work days form one period: no complexes, so only the four overall scores are read, and the
// record is not good enough for the 2b score.
TEST_F(FixtureTest, NoComplexesByHand)
{
    WriteRecord(QStringLiteral("r.txf"), 3);
    EXPECT_EQ(Check("TELVO2SCORE", "0\r\n0\r\n0\r\n0\r\n"), QStringList{QStringLiteral("Test successful")});
    EXPECT_EQ(Check("TELVO2SCORE", "0\r\n0\r\n0\r\n"),
              QStringList({"Error: The expected-value file ended early.", "Test failed"}));
    EXPECT_EQ(Check("QUALITY", "No\r\n"), QStringList{QStringLiteral("Test successful")});
}

// With the marked ranges left out, a comment over 10:00 to 15:00 of the third day takes its three
// readings at 10:10, 12:10 and 14:10; the other days keep their nine.
TEST_F(FixtureTest, ExcludedReadingsByHand)
{
    auto record = TwoWeeksRecord(Path(QStringLiteral("r.txf")));
    record->Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("cold"), At(2, 10), At(2, 15),
                                   true);
    ASSERT_TRUE(record->Saveable()->SaveToXMLNoOverwriteCheck());
    const QByteArray counts = "9\r\n9\r\n6\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n";
    EXPECT_EQ(Check("DAYEXCLUDE", counts), QStringList{QStringLiteral("Test successful")});
    // The check leaves the marked readings out whatever the record's own settings say.
    EXPECT_EQ(Check("DAYEXCLUDE", QByteArray(counts).replace("6", "9")),
              QStringList({"Error: Incorrect number of readings for day 2. Value found 6, correct value 9.",
                           "Test failed"}));
}
