/*
 * Feeds TExplanationList with periods and limits whose answers are known, then reads the resulting
 * entries back by index and compares type, sequence, dates and wording. The Explain calls either
 * append one entry or, for a length that is not unusual, none. Entries come back in the order of
 * the calls until the list is switched to sorted, so the fixed indexes in these tests depend on
 * the call order. Texts are compared character by character, so a change to a sentence or date
 * format in the list has to be made here as well.
 */
#include "analysis/uinterpobjects_explanations.h"
#include "support/testdates.h"

#include <gtest/gtest.h>

// The codes 0 to 7 have names of their own. A code outside that range falls back to the same text,
// tried here just above it with 8 and 9 and just below it with -1.
TEST(ExplanationTypes, NamesEveryTypeAndAnyOther)
{
    const struct
    {
        int type;
        const char *name;
    } cases[] = {{0, "Complex Excluded"}, {1, "Complex Created"}, {2, "First day left out"},
                 {3, "Left Out"},         {4, "Kept In"},         {5, "Unusually Short"},
                 {6, "Unusually Long"},   {7, "Combination"},     {8, "Type not known"},
                 {9, "Type not known"},   {-1, "Type not known"}};
    for (const auto &c : cases) {
        TExplanationObject explanation;
        explanation.ExpType = c.type;
        EXPECT_EQ(explanation.ExplanationTypeDescription(), QString::fromLatin1(c.name)) << c.type;
    }
}

// Both limits are inclusive: a period of exactly 6:30:00 is already short and one of exactly
// 29:30:00 already long. One second inside either limit, 6:30:01 or 29:29:59, adds no entry. A
// period of zero length counts as short.
TEST(ExplanationList, UnusualLengthAtItsThresholds)
{
    const struct
    {
        int hours, minutes, seconds;
        int expected; // -1 nothing
    } cases[] = {{6, 30, 0, etUnusuallyShort}, {6, 30, 1, -1}, {29, 29, 59, -1},
                 {29, 30, 0, etUnusuallyLong}, {12, 0, 0, -1}, {0, 0, 0, etUnusuallyShort}};
    for (const auto &c : cases) {
        TExplanationList list;
        // Starts far from the epoch, where the fraction of a date-time is inexact.
        const TDateTime start = At(0, 9, 30);
        // The end is built by adding fractions of a day, so end minus start may miss 6.5 or 29.5
        // hours by a rounding error. The cases exactly on a limit pass only if the comparison
        // absorbs that error.
        const TDateTime end = start + c.hours * OneHour + c.minutes * OneMinute + c.seconds * OneSecond;
        list.ExplainUnusualLength(2, start, end);
        if (c.expected < 0) {
            EXPECT_EQ(list.Count(), 0) << c.hours << ":" << c.minutes;
            continue;
        }
        // Has to stop the test on failure, because getByIndex(0) throws on an empty list.
        ASSERT_EQ(list.Count(), 1) << c.hours << ":" << c.minutes;
        EXPECT_EQ(list.getByIndex(0)->ExpType, c.expected);
        EXPECT_EQ(list.getByIndex(0)->Sequence, 2);
    }
}

// The spans sit exactly on the two limits. From 06:00 to 12:30 is 6 hours 30 minutes, and from
// 06:00 to 11:30 the next day is 29 hours 30 minutes, which the text splits into 1 day, 5 hours
// and 30 minutes.
TEST(ExplanationList, UnusualLengthTexts)
{
    TExplanationList list;
    list.ExplainUnusualLength(1, At(0, 6, 0), At(0, 12, 30));
    list.ExplainUnusualLength(1, At(0, 6, 0), At(1, 11, 30));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.getByIndex(0)->Explanation,
              QStringLiteral("This period is only 6 hours and 30 minutes which is unusually short."));
    EXPECT_EQ(
        list.getByIndex(1)->Explanation,
        QStringLiteral("This period is encompasses 1 day, 5 hours and 30 minutes which is unusually long."));
}

// The sentences quote two lengths, the span found and the minimum it was held against. The first
// entry has 06:00 to 13:00, so 7 hours, against 7.5 hours, and the second has 8 hours against the
// same minimum. The short variant is filed as left out and the long one as kept in.
TEST(ExplanationList, MarginalTextsNameTheSpanAndTheMinimum)
{
    TExplanationList list;
    const TDateTime start = At(0, 6, 0);
    list.ExplainMarginallyShort(1, start, At(0, 13, 0), 7.5 * OneHour);
    list.ExplainMarginallyLong(1, start, At(0, 14, 0), 7.5 * OneHour);
    // For the bed variants the span runs from the start to the last argument, the time of going to
    // bed, and not to the end of the period. From 06:00 to 09:00 gives 3 hours and from 06:00 to
    // 10:00 gives 4, although the period itself lasts 25 hours.
    list.ExplainBedMarginallyShort(8, start, At(1, 7, 0), 3.5 * OneHour, At(0, 9, 0));
    list.ExplainBedMarginallyLong(8, start, At(1, 7, 0), 3.5 * OneHour, At(0, 10, 0));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(
        list.getByIndex(0)->Explanation,
        QStringLiteral("This period has NOT been included in the interpretation because it is marginally "
                       "too short (7 hours). To be included it must be 7 hours and 30 minutes long or "
                       "more."));
    EXPECT_EQ(list.getByIndex(0)->ExpType, etLeftOut);
    EXPECT_EQ(
        list.getByIndex(1)->Explanation,
        QStringLiteral("This period has been included in the interpretation but is only marginally long "
                       "enough (8 hours). To be excluded it must be less than 7 hours and 30 minutes "
                       "long."));
    EXPECT_EQ(list.getByIndex(1)->ExpType, etKeptIn);
    EXPECT_EQ(
        list.getByIndex(2)->Explanation,
        QStringLiteral("This period has NOT been included in the interpretation because the time from the "
                       "start of the period to going to bed is marginally too short (3 hours). To be "
                       "included it must be 3 hours and 30 minutes long or more."));
    EXPECT_EQ(
        list.getByIndex(3)->Explanation,
        QStringLiteral("This period has been included in the interpretation but the time from the start of "
                       "the period to going to bed is only marginally long enough (4 hours). To be excluded "
                       "it must be less than 3 hours and 30 minutes long."));
    // The entry still carries the dates of the whole period, not the shorter stretch up to bed
    // that the sentence measures.
    EXPECT_EQ(list.getByIndex(3)->StartDate, start);
    EXPECT_EQ(list.getByIndex(3)->EndDate, At(1, 7, 0));
}

TEST(ExplanationList, NoWakingReadingWithAndWithoutStartOfWork)
{
    TExplanationList list;
    // A start of work of 0 means there is none, and the sentence about work is then left off.
    list.ExplainNoWakingReading(2, At(0, 6, 0), At(1, 6, 0), At(1, 6, 0), 0);
    list.ExplainNoWakingReading(2, At(0, 6, 0), At(1, 6, 0), At(1, 6, 0), At(1, 7, 45));
    const QString base =
        QStringLiteral("This period has not been included because there is no waking reading "
                       "and it was not possible to Create one. To include this period please "
                       "add a reading within 90 minutes of 05/03/2024 06:00.");
    EXPECT_EQ(list.getByIndex(0)->Explanation, base);
    // The text with a start of work is the plain text plus one more sentence, so the common part
    // is compared once and extended here.
    EXPECT_EQ(list.getByIndex(1)->Explanation,
              base + QStringLiteral(" This reading must be before starting work at 05/03/2024 07:45."));
    EXPECT_EQ(list.getByIndex(1)->ExpType, etLeftOut);
}

// These sentences end by proposing a new time for a marker, so the tests look at the tail of the
// text. For the rest from 08:00 to 15:00 the removed variant proposes 18:00, ten hours after the
// start, and the included variant 17:00, nine hours after it.
TEST(ExplanationList, RuleTextsWithSuggestedTimes)
{
    TExplanationList list;
    const TDateTime start = At(1, 8, 0);
    const TDateTime end = At(1, 15, 0);
    list.ExplainShortRestRemoved(5, start, end);
    list.ExplainShortRestIncluded(5, start, end);
    list.ExplainNoRestWakingReading(5, start, end, true);
    list.ExplainNoRestWakingReading(6, start, end, false);
    // The arguments are the start and end of the period, then the bed and wake times. The advice
    // offers two ways out: bed moved two hours later, from 19:00 to 21:00, or waking one hour
    // earlier, from 07:00 to 06:00.
    list.ExplainLostRestDay(At(1, 17, 0), At(2, 14, 0), At(1, 19, 0), At(2, 7, 0));
    ASSERT_EQ(list.Count(), 5);

    const TExplanationObject *removed = list.getByIndex(0);
    EXPECT_EQ(removed->ExpType, etComplexExcluded);
    // The removed rest is entered as starting one second after the time passed in, while its end
    // is kept as given.
    EXPECT_EQ(removed->StartDate, start + OneSecond);
    EXPECT_EQ(removed->EndDate, end);
    EXPECT_TRUE(removed->Explanation.endsWith(
        QStringLiteral("move the start work marker and associated readings at 05/03/2024 15:00 to 05/03/2024 "
                       "18:00")));
    EXPECT_TRUE(
        list.getByIndex(1)->Explanation.endsWith(QStringLiteral("at 05/03/2024 15:00 to 05/03/2024 17:00")));
    EXPECT_EQ(list.getByIndex(1)->ExpType, etComplexCreated);
    // The last argument selects between two wordings, which these two checks tell apart by the
    // letter that follows "Created."
    EXPECT_TRUE(list.getByIndex(2)->Explanation.contains(QStringLiteral("Created. make sure")));
    EXPECT_TRUE(list.getByIndex(3)->Explanation.contains(QStringLiteral("Created. Make sure")));

    const TExplanationObject *lost = list.getByIndex(4);
    // The lost rest day is called without a sequence number, and its entry holds 0.
    EXPECT_EQ(lost->Sequence, 0);
    EXPECT_EQ(lost->ExpType, etComplexExcluded);
    EXPECT_EQ(lost->EndDate, At(2, 14, 0));
    EXPECT_TRUE(lost->Explanation.endsWith(QStringLiteral(
        "either move bed marker at 05/03/2024 19:00 to 05/03/2024 21:00 or move the wake marker "
        "and associated waking reading at 06/03/2024 07:00 to 06/03/2024 06:00")));
}

// An entry is its date span, a carriage return and its text. Two carriage returns part one entry
// from the next, with none before the first or after the last, so an empty list gives an empty
// string.
TEST(ExplanationList, AllExplanationsJoinsDatesAndTexts)
{
    TExplanationList list;
    EXPECT_EQ(list.AllExplanations(), QString());
    list.AddExplanation(1, At(0, 6, 0), At(0, 13, 59) + 59 * OneSecond, etKeptIn, QStringLiteral("one"));
    EXPECT_EQ(list.AllExplanations(), QStringLiteral("04/03/2024 06:00:00 - 04/03/2024 13:59:59\rone"));
    list.AddExplanation(2, At(1, 6, 0), At(1, 7, 0), etLeftOut, QStringLiteral("two"));
    EXPECT_EQ(list.AllExplanations(), QStringLiteral("04/03/2024 06:00:00 - 04/03/2024 13:59:59\rone\r\r"
                                                     "05/03/2024 06:00:00 - 05/03/2024 07:00:00\rtwo"));
}

// The entries go in as day 2, day 0, day 1. Unsorted, index 0 is the first one added; switching to
// sorted reorders the entries already held.
TEST(ExplanationList, SortsByStartOnceSwitchedToSorted)
{
    TExplanationList list;
    list.AddExplanation(3, At(2, 6, 0), At(2, 7, 0), etLeftOut, QStringLiteral("c"));
    list.AddExplanation(1, At(0, 6, 0), At(0, 7, 0), etLeftOut, QStringLiteral("a"));
    list.AddExplanation(2, At(1, 6, 0), At(1, 7, 0), etLeftOut, QStringLiteral("b"));
    EXPECT_EQ(list.getByIndex(0)->Explanation, QStringLiteral("c"));
    list.setSorted(true);
    EXPECT_EQ(list.getByIndex(0)->Explanation, QStringLiteral("a"));
    EXPECT_EQ(list.getByIndex(2)->Explanation, QStringLiteral("c"));
    // An entry added after the switch is placed by its start as well. Day -1 lies before the
    // others, so it takes index 0 although it was added last.
    list.AddExplanation(0, At(-1, 6, 0), At(-1, 7, 0), etLeftOut, QStringLiteral("first"));
    EXPECT_EQ(list.getByIndex(0)->Explanation, QStringLiteral("first"));
}

// The message gives the range as 0 to Count() - 1, which for an empty list reads 0 to -1.
TEST(ExplanationList, BadIndexNamesTheListAndItsRange)
{
    TExplanationList list;
    try {
        list.getByIndex(0);
        // Reached only when getByIndex returned instead of throwing.
        FAIL();
    } catch (const EAnalysisListException &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("TExplanationList item 0 is not available, possible range is 0 to -1"));
    }
}
