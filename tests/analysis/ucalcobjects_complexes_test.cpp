/*
 * Checks how days are grouped into periods of one work state, how three neighbouring periods make
 * a complex, and how a complex is scored. Days pass through Feed into a period list, and the
 * complex list is then finalised from that list. Complexes hand out the very periods of the period
 * list, so each test keeps the periods alive beside them.
 */
#include "analysis/ucalcobjects_complexes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A day with empty readings still counts towards the length of its period, but adds nothing to the
// period's figures.
struct Day
{
    T3S working;
    std::vector<double> readings;
};

// The position in the vector becomes the day index. Each day's figures are finalised before the
// period list takes them, and the list itself is finalised last.
void Feed(TPeriodList &periods, const std::vector<Day> &days)
{
    periods.Initialise();
    for (size_t i = 0; i < days.size(); ++i) {
        TExtendedMaxMinMeanTotalSDContainer pef;
        pef.Editable()->Initialise();
        for (double reading : days[i].readings)
            pef.Editable()->Update(reading);
        pef.Editable()->Finalise();
        periods.Update(*pef.Locked(), static_cast<int32_t>(i), days[i].working);
    }
    periods.Finalise();
}

// A day whose minimum, mean and maximum are the given mean -20, the mean and the mean +20.
Day D(T3S working, double mean)
{
    return {working, {mean - 20, mean, mean + 20}};
}

} // namespace

TEST(PeriodList, RunsOfTheSameWorkState)
{
    TPeriodListContainer container;
    Feed(*container.Editable(),
         {D(tsNo, 400), D(tsNo, 410), {tsYes, {350, 390}}, D(tsYes, 380), {tsYes, {}}, D(tsNo, 420)});
    const TPeriodListReadOnly &periods = *container.Locked();
    ASSERT_EQ(periods.Count(), 3);
    const struct
    {
        int first, length;
        T3S working;
        int daysWithReadings;
    } expected[] = {{0, 2, tsNo, 2}, {2, 3, tsYes, 2}, {5, 1, tsNo, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(periods.getByIndex(i)->FirstDay(), expected[i].first) << i;
        EXPECT_EQ(periods.getByIndex(i)->Length(), expected[i].length) << i;
        EXPECT_EQ(periods.getByIndex(i)->Working(), expected[i].working) << i;
        EXPECT_EQ(periods.getByIndex(i)->Means()->Count(), expected[i].daysWithReadings) << i;
        EXPECT_FALSE(periods.getByIndex(i)->Quality());
    }
    // The period's figures are made from daily figures, not from single readings: the two days
    // have means 370 and 380, so the mean is 375, where the five readings pooled would give 376.
    const TOnePeriod &work = *periods.getByIndex(1);
    EXPECT_EQ(work.LastDay(), 4);
    EXPECT_DOUBLE_EQ(static_cast<double>(work.Mins()->Mean()), (350 + 360) / 2.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(work.Means()->Mean()), (370 + 380) / 2.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(work.Maxs()->Max()), 400);

    // The start argument is where the search begins and is moved to the period found: day 4 takes
    // it to period 1. Day 1 lies in period 0, behind it, so the answer is nullptr and start stays
    // put. Look days up in rising order, or set start back first.
    int start = 0;
    EXPECT_EQ(periods.getByDayIndex(4, start), &work);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(periods.getByDayIndex(1, start), nullptr);
    EXPECT_EQ(start, 1);
    EXPECT_THROW(periods.getByIndex(3), ERangeError);
}

TEST(ComplexList, OverlappingWindowsOfWorkAndRest)
{
    // The periods are work (days 0-1), rest (2-3), work (4) and rest (5), so windows of three
    // start at periods 0 and 1 and share two periods.
    TPeriodListContainer periods;
    Feed(*periods.Editable(),
         {D(tsYes, 380), D(tsYes, 370), D(tsNo, 410), D(tsNo, 420), D(tsYes, 375), D(tsNo, 400)});
    TComplexListContainer complexes;
    complexes.Editable()->Finalise(*periods.Locked());
    const TComplexListReadOnly &list = *complexes.Locked();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.getByIndex(0)->ComplexType(), 1);
    EXPECT_EQ(list.getByIndex(0)->ShortComplexDesc(), QStringLiteral("Work-Rest-Work"));
    EXPECT_EQ(list.getByIndex(1)->ComplexType(), 0);
    EXPECT_EQ(list.getByIndex(1)->LongComplexDesc(), QStringLiteral("Rest-Work-Rest"));
    // The second follows on from the first.
    EXPECT_EQ(list.getByIndex(1)->getPeriodIndex(0), list.getByIndex(0)->getPeriodIndex(1));
    EXPECT_EQ(list.getByIndex(1)->getPeriod(2), periods.Locked()->getByIndex(3));
    EXPECT_EQ(list.getByIndex(0)->getMean(1), periods.Locked()->getByIndex(1)->Means());
    EXPECT_THROW(list.getByIndex(0)->getMin(3), ERangeError);
}

TEST(ComplexList, BlankOrEmptyPeriodsBreakTheWindows)
{
    // The unknown state is the middle one of five periods, so it falls in all three windows. In
    // the second case seven periods give five windows, and the empty period at index 4 spoils the
    // last three.
    const struct
    {
        const char *name;
        std::vector<Day> days;
        int complexes;
    } cases[] = {
        {"unknown work state",
         {D(tsNo, 400), D(tsYes, 380), D(tsNotSure, 0), D(tsYes, 380), D(tsNo, 400)},
         0},
        {"no readings",
         {D(tsNo, 400), D(tsYes, 380), D(tsNo, 400), D(tsYes, 380), {tsNo, {}}, D(tsYes, 380), D(tsNo, 400)},
         2},
        {"two periods", {D(tsNo, 400), D(tsYes, 380)}, 0},
    };
    for (const auto &c : cases) {
        TPeriodListContainer periods;
        Feed(*periods.Editable(), c.days);
        TComplexListContainer complexes;
        complexes.Editable()->Finalise(*periods.Locked());
        EXPECT_EQ(complexes.Locked()->Count(), c.complexes) << c.name;
    }
}

TEST(Complexes, ScoresFromTheClassifier)
{
    // Rest-work-rest: a = 405, b = 380, c = 415, d = 390, e = 370, f = 400, g = 360, h = 430.
    TPeriodListContainer rwrPeriods;
    Feed(*rwrPeriods.Editable(), {{tsNo, {380, 400, 420}},
                                  {tsNo, {390, 410, 430}},
                                  {tsYes, {360, 380, 400}},
                                  {tsYes, {350, 370, 390}},
                                  {tsYes, {340, 360, 380}},
                                  {tsNo, {385, 405, 425}},
                                  {tsNo, {395, 415, 435}}});
    TComplexListContainer rwr;
    rwr.Editable()->Finalise(*rwrPeriods.Locked());
    ASSERT_EQ(rwr.Locked()->Count(), 1);
    const auto &r = dynamic_cast<const TOneRWRComplex &>(*rwr.Locked()->getByIndex(0));
    // The accessor names spell the difference: amb is a - b = 405 - 380 = 25, and hmd is h - d =
    // 430 - 390 = 40.
    EXPECT_DOUBLE_EQ(static_cast<double>(r.amb()), 25);
    EXPECT_DOUBLE_EQ(static_cast<double>(r.cmd()), 25);
    EXPECT_DOUBLE_EQ(static_cast<double>(r.ame()), 35);
    EXPECT_DOUBLE_EQ(static_cast<double>(r.fmg()), 40);
    EXPECT_DOUBLE_EQ(static_cast<double>(r.hmd()), 40);
    // A class total is its weighted differences plus a constant; for class 0, -3.225 + 0.85 +
    // 3.815 - 1.2 - 1.52 - 2.073 = -3.353. The tolerance of 1e-9 is finer than single precision,
    // so a total rounded to float would fail.
    const double rwrTotals[] = {-3.353, -0.937, 0.310, 1.294};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(static_cast<double>(r.getTotal(k)), rwrTotals[k], 1e-9) << k;
    // The arguments are the class and the term, and the answer is weight times difference, here
    // for a - e = 35. Index 5, after the five differences, is the class constant.
    EXPECT_FLOAT_EQ(r.getCoeff(3, 2), 0.327f * 35);
    EXPECT_FLOAT_EQ(r.getCoeff(0, 5), -2.073f);
    EXPECT_THROW(r.getCoeff(0, 6), ERangeError);
    // The score is the number, counted from 1, of the class with the largest total: 1.294 at index
    // 3 gives 4.
    EXPECT_EQ(r.Utilities2(), 4);

    // Work-rest-work: differences 35, 45, 40, 0, 60, 20, 45.
    TPeriodListContainer wrwPeriods;
    Feed(*wrwPeriods.Editable(), {{tsYes, {360, 380, 400}},
                                  {tsYes, {350, 370, 390}},
                                  {tsNo, {390, 410, 430}},
                                  {tsNo, {400, 420, 440}},
                                  {tsYes, {355, 375, 395}},
                                  {tsYes, {345, 365, 385}}});
    TComplexListContainer wrw;
    wrw.Editable()->Finalise(*wrwPeriods.Locked());
    ASSERT_EQ(wrw.Locked()->Count(), 1);
    const auto &w = dynamic_cast<const TOneWRWComplex &>(*wrw.Locked()->getByIndex(0));
    EXPECT_DOUBLE_EQ(static_cast<double>(w.emf()), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(w.imj()), 45);
    const double wrwTotals[] = {-3.285, -0.169, 1.526, 1.690};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(static_cast<double>(w.getTotal(k)), wrwTotals[k], 1e-9) << k;
    EXPECT_EQ(w.Utilities2(), 4);
    // Seven differences put the constant at index 7 here.
    EXPECT_NO_THROW(w.getCoeff(3, 7));
    EXPECT_THROW(w.getCoeff(4, 0), ERangeError);
}

TEST(Complexes, NoDifferencesScoreTheLargestConstant)
{
    // One reading a day, so that minima, means and maxima are all equal.
    const struct
    {
        std::vector<Day> days;
        float score;
    } cases[] = {{{{tsNo, {400}}, {tsYes, {400}}, {tsNo, {400}}}, 1},
                 {{{tsYes, {400}}, {tsNo, {400}}, {tsYes, {400}}}, 2}};
    // All differences are 0, which leaves each total at its constant; for rest-work-rest the
    // largest is -2.073 of class 0, hence score 1.
    for (const auto &c : cases) {
        TPeriodListContainer periods;
        Feed(*periods.Editable(), c.days);
        TComplexListContainer complexes;
        complexes.Editable()->Finalise(*periods.Locked());
        ASSERT_EQ(complexes.Locked()->Count(), 1);
        EXPECT_EQ(complexes.Locked()->getByIndex(0)->Utilities2(), c.score);
    }
}
