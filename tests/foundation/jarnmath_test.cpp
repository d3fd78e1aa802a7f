/*
 * These tests pin the numeric library to figures worked out by hand or taken from closed forms:
 * summary accumulators, a mode table, variance analysis, line fitting, F and t probabilities, and
 * small routines. The stateful types are driven one way: values go in through Editable() with
 * Update, Finalise derives the means and spreads, and results are read through Locked(). A pointer
 * from Locked() keeps showing the same object, so several tests fetch it once and read it again
 * after later edits. Refused input is checked twice over, by the error raised and by the figures
 * staying as they were.
 */
#include "foundation/jarnmath.h"
#include "foundation/jarnmath_anova.h"
#include "foundation/jarnmath_distributions.h"
#include "foundation/jarnmath_regression.h"
#include "foundation/jarnmath_routines.h"

#include "foundation/fileio.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// EXPECT_NEAR compares its arguments as double. From 8 upward neighbouring doubles lie more than
// 1.7e-15 apart, so there this tolerance demands the very same double; for smaller figures it
// allows a little rounding.
constexpr long double cTight = 1e-15L;

// Value is deduced from the braced list, so all entries of a call must have one type: {8.0L,
// 12.0L} works, while mixing 8 and 12.0L would not compile.
template <typename Accumulator, typename Value>
void Feed(Accumulator *accumulator, std::initializer_list<Value> values)
{
    // Starting afresh lets a test feed the same accumulator twice without the first list leaking
    // into the second set of figures.
    accumulator->Initialise();
    for (Value value : values)
        accumulator->Update(value);
    // Mean, SD and the other derived figures are not current until this call, so it has to follow
    // the last value.
    accumulator->Finalise();
}

// Runs the action and hands back the text of the exception it raises. Catching the base class
// means only the text is compared; tests that care about the class add an EXPECT_THROW of their
// own.
QString MessageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    // A fixed text, rather than an empty one, makes a comparison fail readably when the action
    // raised nothing.
    return QStringLiteral("(nothing raised)");
}

} // namespace

// ---- Integer and extended accumulators ----

TEST(JarnMathAccumulators, SmallListsGiveHandWorkedFigures)
{
    struct Case
    {
        std::initializer_list<int32_t> values;
        long double min, max, total, mean, variance;
    };
    // The third row has mean 5 and squared deviations 9+1+1+1+0+0+4+16 = 32. The variance divides
    // by one less than the count, hence 32/7. With a single value that divisor would be zero, and
    // the expected variance is 0 instead.
    const Case cases[] = {
        {{}, 0, 0, 0, 0, 0},
        {{7}, 7, 7, 7, 7, 0},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 2, 9, 40, 5, 32.0L / 7},
        {{-3, 3}, -3, 3, 0, 0, 18},
        {{1, 2, 3, 4}, 1, 4, 10, 2.5L, 5.0L / 3},
    };
    for (const Case &c : cases) {
        // Both accumulators get the same whole numbers, so one table of expectations serves the
        // integer and the extended class and shows that they agree.
        TIntegerMaxMinMeanTotalSDContainer integers;
        TExtendedMaxMinMeanTotalSDContainer extendeds;
        integers.Editable()->Initialise();
        extendeds.Editable()->Initialise();
        for (int32_t value : c.values) {
            integers.Editable()->Update(value);
            extendeds.Editable()->Update(value);
        }
        integers.Editable()->Finalise();
        extendeds.Editable()->Finalise();
        const long double sd = std::sqrt(c.variance);
        // The empty row would divide 0 by 0 here and expect NaN, so its standard error is set to 0
        // directly.
        const long double sem =
            c.values.size() > 0 ? sd / std::sqrt(static_cast<long double>(c.values.size())) : 0;
        const auto *i = integers.Locked();
        const auto *e = extendeds.Locked();
        SCOPED_TRACE(static_cast<int>(c.values.size()));
        EXPECT_EQ(i->Count(), static_cast<int32_t>(c.values.size()));
        EXPECT_EQ(i->Min(), c.min);
        EXPECT_EQ(i->Max(), c.max);
        EXPECT_EQ(i->Total(), c.total);
        EXPECT_NEAR(i->Mean(), c.mean, cTight);
        EXPECT_NEAR(i->SD(), sd, cTight);
        EXPECT_NEAR(i->SEM(), sem, cTight);
        EXPECT_EQ(e->Count(), static_cast<int32_t>(c.values.size()));
        EXPECT_EQ(e->Min(), c.min);
        EXPECT_EQ(e->Max(), c.max);
        EXPECT_EQ(e->Total(), c.total);
        EXPECT_NEAR(e->Mean(), c.mean, cTight);
        EXPECT_NEAR(e->SD(), sd, cTight);
        EXPECT_NEAR(e->SEM(), sem, cTight);
    }
}

TEST(JarnMathAccumulators, BoundsUseTheFixedMultipliers)
{
    // Values 8, 12: mean 10, SD = sqrt(8), SEM = 2.
    TExtendedMaxMinMeanTotalSDContainer container;
    Feed(container.Editable(), {8.0L, 12.0L});
    const auto *v = container.Locked();
    const long double sd = std::sqrt(8.0L);
    // Asserted, not merely expected, because the literals below are built on a standard error of
    // 2: 10 + 3.39 * 2 = 16.78, for example.
    ASSERT_NEAR(v->SEM(), 2, cTight);
    struct Case
    {
        long double actual, expected;
    };
    // The rows go through both the named methods and getValue, so the mapping from aggregate type
    // to figure is covered too. The atU95CISEMN row expects 10 + 1.96 * 2 = 13.92, built on the
    // SEM, whereas atU95CISDN uses the SD.
    const Case cases[] = {
        {v->UpperSEM(), 12},
        {v->LowerSEM(), 8},
        {v->Upper95SEMNormal(), 10 + 1.96L * 2},
        {v->Lower95SEMNormal(), 10 - 1.96L * 2},
        {v->Upper99SEMNormal(), 10 + 2.57L * 2},
        {v->Lower99SEMNormal(), 10 - 2.57L * 2},
        {v->Upper999SEMNormal(), 16.78L},
        {v->Lower999SEMNormal(), 3.22L},
        {v->Upper95SDNormal(), 10 + 1.96L * sd},
        {v->Lower95SDNormal(), 10 - 1.96L * sd},
        {v->Upper90SDNormal(), 10 + 1.645L * sd},
        {v->Lower90SDNormal(), 10 - 1.645L * sd},
        {v->getValue(atU95CISDN), 10 + 1.96L * sd},
        {v->getValue(atL95CISDN), 10 - 1.96L * sd},
        {v->getValue(atU95CISEMN), 13.92L},
        {v->getValue(atL95CISEMN), 6.08L},
        {v->getValue(atMin), 8},
        {v->getValue(atMax), 12},
        {v->getValue(atMean), 10},
        {v->getValue(atCount), 2},
        {v->getValue(atTotal), 20},
        {v->CoefficientOfVariance(), sd / 10},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(cases[i].actual, cases[i].expected, 1e-15L) << "case " << i;
}

// The standard deviation can be read through SD() but not through getValue. The accumulators here
// hold no values, so the refusal depends on the aggregate type and not on the data.
TEST(JarnMathAccumulators, UnsupportedAggregatesRaiseTheirClassMessage)
{
    TIntegerMaxMinMeanTotalSDContainer integers;
    TExtendedMaxMinMeanTotalSDContainer extendeds;
    for (TAggregateType aggregate : {atMode, atSD}) {
        EXPECT_EQ(MessageOf([&] { integers.Locked()->getValue(aggregate); }),
                  "TIntegerMaxMinMeanTotalSD: Unsupported aggregate type.");
        EXPECT_EQ(MessageOf([&] { extendeds.Locked()->getValue(aggregate); }),
                  "TExtendedMaxMinMeanTotalSD: Unsupported aggregate type.");
    }
}

TEST(JarnMathAccumulators, StartValuesHoldUntilFinaliseAndNegativesSetMax)
{
    // A new accumulator starts with Min at the top of the range and Max at the bottom, so that the
    // first value fed can replace both.
    TIntegerMaxMinMeanTotalSDContainer integers;
    EXPECT_EQ(integers.Locked()->Min(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
    // literal would not give an int.
    EXPECT_EQ(integers.Locked()->Max(), -2147483647 - 1);

    TExtendedMaxMinMeanTotalSDContainer extendeds;
    EXPECT_EQ(extendeds.Locked()->Min(), std::numeric_limits<long double>::max());
    // The lowest long double is the negated max(); numeric_limits min() is the smallest positive
    // normal value and would be wrong here.
    EXPECT_EQ(extendeds.Locked()->Max(), -std::numeric_limits<long double>::max());
    // Finalising with no values replaces the extreme start values by 0, and the coefficient of
    // variance comes out as 0 although the mean it divides by is 0.
    extendeds.Editable()->Finalise();
    EXPECT_EQ(extendeds.Locked()->Min(), 0);
    EXPECT_EQ(extendeds.Locked()->Max(), 0);
    EXPECT_EQ(extendeds.Locked()->CoefficientOfVariance(), 0);

    // With negatives only, a Max that started at 0 would never move; it has to end at -3.
    Feed(extendeds.Editable(), {-5.0L, -3.0L});
    EXPECT_EQ(extendeds.Locked()->Max(), -3);
    EXPECT_EQ(extendeds.Locked()->Min(), -5);
}

TEST(JarnMathAccumulators, FinaliseAgainCoversValuesFedAfterwards)
{
    TExtendedMaxMinMeanTotalSDContainer container;
    TExtendedMaxMinMeanTotalSD *e = container.Editable();
    Feed(e, {2.0L, 4.0L, 4.0L, 4.0L});
    // The first four values sum to 14, mean 3.5. These four bring the sum to 40 over 8 values,
    // mean 5, which works only if Finalise leaves the running sums intact.
    e->Update(5);
    e->Update(5);
    e->Update(7);
    e->Update(9);
    EXPECT_EQ(container.Locked()->Mean(), 3.5L) << "not current before Finalise";
    e->Finalise();
    EXPECT_EQ(container.Locked()->Mean(), 5);
    EXPECT_NEAR(container.Locked()->SD(), std::sqrt(32.0L / 7), cTight);
}

TEST(JarnMathAccumulators, NearlyEqualValuesNeverGiveANegativeVarianceRoot)
{
    // The sum-of-squares formula loses everything here; the result must be 0, not NaN.
    TExtendedMaxMinMeanTotalSDContainer container;
    // In exact arithmetic the sum of squares 0.07 equals 0.7 * 0.7 / 7. Rounding can leave a tiny
    // difference of either sign, and the square root of a negative one would be NaN.
    Feed(container.Editable(), {0.1L, 0.1L, 0.1L, 0.1L, 0.1L, 0.1L, 0.1L});
    EXPECT_FALSE(std::isnan(container.Locked()->SD()));
    // A bound instead of equality with 0, since a tiny positive remainder is acceptable and its
    // root is much larger than the remainder itself.
    EXPECT_LT(container.Locked()->SD(), 1e-9L);
    EXPECT_FALSE(std::isnan(container.Locked()->SEM()));
}

TEST(JarnMathAccumulators, OverflowingUpdateRaisesAndChangesNothing)
{
    TIntegerMaxMinMeanTotalSDContainer container;
    TIntegerMaxMinMeanTotalSD *e = container.Editable();
    // The largest 32-bit value is 2147483647, so only 647 more fits on this total; both 1000 and a
    // second 2147483000 overflow.
    e->Update(2147483000);
    EXPECT_THROW(e->Update(1000), EIntOverflow);
    EXPECT_THROW(e->Update(2147483000), EIntOverflow);
    e->Finalise();
    const auto *v = container.Locked();
    EXPECT_EQ(v->Count(), 1);
    EXPECT_EQ(v->Total(), 2147483000);
    EXPECT_EQ(v->Min(), 2147483000) << "a refused value must not have moved Min";
    EXPECT_EQ(v->Max(), 2147483000);
    EXPECT_EQ(v->Mean(), 2147483000);

    // The same at the lower end: -2147483647 - 2 falls below -2147483648. Min is then read without
    // Finalise, because Update keeps it current.
    e->Initialise();
    e->Update(-2147483647);
    EXPECT_THROW(e->Update(-2), EIntOverflow);
    EXPECT_EQ(container.Locked()->Min(), -2147483647);
}

TEST(JarnMathAccumulators, SquaresAreFormedInExtendedPrecision)
{
    // 50000 squared leaves the 32-bit range; the SD must still be exact.
    TIntegerMaxMinMeanTotalSDContainer container;
    // The squares sum to 5000200004 and the squared total over two is 5000200002. The difference
    // of 2 over one degree of freedom gives the root of 2.
    Feed(container.Editable(), {50000, 50002});
    EXPECT_NEAR(container.Locked()->SD(), std::sqrt(2.0L), cTight);
}

TEST(JarnMathAccumulators, NonFiniteValuesAreRefused)
{
    TExtendedMaxMinMeanTotalSDContainer container;
    TExtendedMaxMinMeanTotalSD *e = container.Editable();
    // No Initialise is needed first: construction already puts the accumulator in its start state.
    e->Update(3);
    // Not-a-number would spoil the sums for good, and compares false with everything, so it must
    // be stopped before it touches any figure. Count and Max below show that neither refused value
    // was counted.
    EXPECT_THROW(e->Update(std::numeric_limits<long double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW(e->Update(std::numeric_limits<long double>::infinity()), EInvalidOp);
    e->Finalise();
    EXPECT_EQ(container.Locked()->Count(), 1);
    EXPECT_EQ(container.Locked()->Max(), 3);
}

TEST(JarnMathAccumulators, CopyTakesEveryFigureAndTheRunningSums)
{
    TExtendedMaxMinMeanTotalSDContainer source;
    Feed(source.Editable(), {1.0L, 2.0L, 6.0L});
    TExtendedMaxMinMeanTotalSDContainer copy;
    copy.Editable()->Copy(*source.Locked());
    // Fetched once and read again after the extra Update and Finalise below, so it must keep
    // pointing at the live figures of the copy.
    const auto *c = copy.Locked();
    EXPECT_EQ(c->Count(), 3);
    EXPECT_EQ(c->Total(), 9);
    EXPECT_EQ(c->Mean(), 3);
    EXPECT_EQ(c->Min(), 1);
    EXPECT_EQ(c->Max(), 6);
    EXPECT_EQ(c->SD(), source.Locked()->SD());
    EXPECT_EQ(c->SEM(), source.Locked()->SEM());
    // The sum of squares came along: one more value gives the figures of all four.
    copy.Editable()->Update(3);
    // The values are now 1, 2, 6 and 3 with mean 3; squared deviations 4 + 1 + 9 + 0 = 14 over 3
    // give the expected SD.
    copy.Editable()->Finalise();
    EXPECT_NEAR(c->SD(), std::sqrt(14.0L / 3), cTight);
}

TEST(JarnMathAccumulators, ToFileWritesMinMeanAndMaxOnOneLine)
{
    TExtendedMaxMinMeanTotalSDContainer container;
    Feed(container.Editable(), {-0.5L, 125.0L, 0.5L});
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("figures.txt"));
    TTextFile f;
    OpenTextForWrite(f, name);
    container.Locked()->ToFile(f);
    // Closed before the file is opened again for reading, so that the comparison sees the complete
    // text.
    f.Close();
    QFile written(name);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The comparison is exact: 15 significant digits, a signed four-digit exponent, a comma and a
    // space between figures, and no line end. The middle figure is 125 / 3, the mean.
    EXPECT_EQ(written.readAll(),
              QByteArray("-5.00000000000000E-0001, 4.16666666666667E+0001, 1.25000000000000E+0002"));
}

// ---- Mode accumulator ----

TEST(JarnMathModes, TieGoesToTheValueFedFirst)
{
    TIntegerMaxMinModeTotalContainer container;
    // The values 3 and 1 both occur twice. The table keeps its records in the order in which
    // values first appeared, 3, 1, 2, and the mode takes the earliest of the tied records.
    Feed(container.Editable(), {3, 1, 3, 1, 2});
    const auto *v = container.Locked();
    EXPECT_EQ(v->Mode(), 3);
    EXPECT_EQ(v->Count(), 5);
    EXPECT_EQ(v->Total(), 10);
    EXPECT_EQ(v->Min(), 1);
    EXPECT_EQ(v->Max(), 3);
    const int32_t values[] = {3, 1, 2};
    const int32_t counts[] = {2, 2, 1};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(v->getValue(i), values[i]);
        EXPECT_EQ(v->getCounts(i), counts[i]);
    }
    // Percentage is a fraction of the count, not a figure out of 100: 2 of 5 values give 0.4.
    EXPECT_FLOAT_EQ(v->Percentage(0), 0.4f);
    EXPECT_FLOAT_EQ(v->Percentage(2), 0.2f);
    EXPECT_THROW(v->getValue(3), EJarnListException);
    EXPECT_THROW(v->getCounts(-1), EJarnListException);

    Feed(container.Editable(), {5, 1, 1});
    EXPECT_EQ(v->Mode(), 1) << "a strictly larger count wins";
}

TEST(JarnMathModes, InitialiseStartsAgainAndEmptyFinalisesToZero)
{
    TIntegerMaxMinModeTotalContainer container;
    EXPECT_EQ(container.Locked()->Min(), 2147483647);
    Feed(container.Editable(), {4, 4});
    // Initialise must empty the table as well as the totals, otherwise the count of 4 would carry
    // over into the next set and could win the mode.
    container.Editable()->Initialise();
    EXPECT_EQ(container.Locked()->Count(), 0);
    EXPECT_THROW(container.Locked()->getValue(0), EJarnListException);
    container.Editable()->Finalise();
    EXPECT_EQ(container.Locked()->Mode(), 0);
    EXPECT_EQ(container.Locked()->Min(), 0);
    EXPECT_EQ(container.Locked()->Max(), 0);
}

TEST(JarnMathModes, OverflowingUpdateRaisesAndChangesNothing)
{
    TIntegerMaxMinModeTotalContainer container;
    TIntegerMaxMinModeTotal *e = container.Editable();
    // As with the plain accumulator, the total is the limit here. The table is a further place a
    // refused value could leak into, so its record and count are checked as well.
    e->Update(2147483000);
    EXPECT_THROW(e->Update(1000), EIntOverflow);
    e->Finalise();
    const auto *v = container.Locked();
    EXPECT_EQ(v->Count(), 1);
    EXPECT_EQ(v->Max(), 2147483000);
    EXPECT_EQ(v->Min(), 2147483000);
    EXPECT_EQ(v->getCounts(0), 1);
    EXPECT_THROW(v->getValue(1), EJarnListException) << "the refused value must not be in the table";
}

TEST(JarnMathModes, CopyOwnsItsOwnTable)
{
    TIntegerMaxMinModeTotalContainer source;
    Feed(source.Editable(), {7, 8, 8});
    TIntegerMaxMinModeTotalContainer copy;
    copy.Editable()->Copy(*source.Locked());
    // Clearing the source after the copy exposes a shared table: if the copy held the source's
    // records, its values and counts would be gone here.
    source.Editable()->Initialise();
    const auto *c = copy.Locked();
    EXPECT_EQ(c->Mode(), 8);
    EXPECT_EQ(c->Count(), 3);
    EXPECT_EQ(c->Total(), 23);
    EXPECT_EQ(c->getValue(0), 7);
    EXPECT_EQ(c->getCounts(1), 2);

    // A copy that clears its target before reading the source would wipe the records in this case.
    copy.Editable()->Copy(*copy.Locked());
    EXPECT_EQ(c->getValue(1), 8) << "copied onto itself, the table keeps its records";
    EXPECT_EQ(c->getCounts(1), 2);
}

TEST(JarnMathModes, TableSortsForReaders)
{
    TIntegerModeRecList list;
    const int32_t pairs[][2] = {{5, 1}, {9, 3}, {2, 2}};
    for (const auto &p : pairs)
        list.Add(std::make_unique<TIntegerModeRec>(TIntegerModeRec{p[0], p[1]}));
    // Both sorts run from high to low: by value 9, 5, 2, and by count the records with 3, 2 and 1.
    list.SortByValue();
    EXPECT_EQ(list.getByIndex(0)->value, 9);
    EXPECT_EQ(list.getByIndex(2)->value, 2);
    list.SortByCount();
    EXPECT_EQ(list.getByIndex(0)->count, 3);
    EXPECT_EQ(list.getByIndex(1)->count, 2);
    EXPECT_EQ(list.getByIndex(2)->count, 1);
    // The message states the valid range, so it depends on the three records added above.
    EXPECT_EQ(MessageOf([&] { list.getByIndex(5); }),
              "TIntegerModeRecList item 5 is not available, possible range is 0 to 2");
    EXPECT_THROW(list.getByIndex(-1), EJarnListException);

    // A copy shares the records without owning them (ASan reports a second free).
    TIntegerModeRecList shared;
    shared.Copy(list);
    // FreeObjects is false for the copy, so the records are deleted once, by the original list,
    // which must outlive any use of the copy. The pointer comparison below confirms that both
    // lists hold the same record.
    EXPECT_FALSE(shared.FreeObjects());
    EXPECT_EQ(shared.getByIndex(2), list.getByIndex(2));
}

// ---- List of Extended accumulators ----

TEST(JarnMathLists, CopyMakesIndependentAccumulatorsInOrder)
{
    TExtendedMaxMinMeanTotalSDListContainer source;
    for (long double start : {1.0L, 10.0L}) {
        auto item = std::make_unique<TExtendedMaxMinMeanTotalSDContainer>();
        // The two accumulators hold {1, 3} with mean 2 and {10, 12} with maximum 12, different
        // enough to show a swapped order.
        Feed(item->Editable(), {start, start + 2});
        source.Editable()->Add(std::move(item));
    }
    TExtendedMaxMinMeanTotalSDListContainer copy;
    // This item is there to be replaced: after the copy the count must be 2, not 3.
    copy.Editable()->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
    copy.Editable()->Copy(*source.Locked());
    // Resetting the source's first accumulator must leave the copy's mean of 2 alone, unlike the
    // lists further down, whose copies share their items.
    source.Editable()->getByIndex(0)->Initialise();
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Locked()->getByIndex(0)->Mean(), 2);
    EXPECT_EQ(copy.Locked()->getByIndex(1)->Max(), 12);
    EXPECT_EQ(copy.Locked()->getByIndex(1)->Count(), 2);

    copy.Editable()->Copy(*copy.Locked());
    EXPECT_EQ(copy.Locked()->getByIndex(1)->Max(), 12) << "a list copied onto itself keeps its figures";

    EXPECT_EQ(MessageOf([&] { copy.Locked()->getByIndex(2); }),
              "TExtendedMaxMinMeanTotalSDList item 2 is not available, possible range is 0 to 1");
    // Editable access checks its index as well; a negative one raises ERangeError.
    EXPECT_THROW(copy.Editable()->getByIndex(-1), ERangeError);
}

TEST(JarnMathLists, ListsOfListsOwnTheirListsAndCopiesShareThem)
{
    TExtendedMaxMinMeanTotalSDListOfLists bins;
    for (int bin = 0; bin < 2; ++bin) {
        auto customs = std::make_unique<TExtendedMaxMinMeanTotalSDListContainer>();
        customs->Editable()->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
        bins.Add(std::move(customs));
    }
    // Inserting at 0 moves the two lists from the loop to positions 1 and 2. The replacement on
    // the next line leaves the count at 3.
    bins.Insert(0, std::make_unique<TExtendedMaxMinMeanTotalSDListContainer>());
    bins.setByIndex(0, std::make_unique<TExtendedMaxMinMeanTotalSDListContainer>());
    // Position 2 is the second list from the loop; its one accumulator now has mean 5, which is
    // read again after the sharing copy is gone.
    Feed(bins.getByIndex(2)->Editable()->getByIndex(0), {4.0L, 6.0L});
    ASSERT_EQ(bins.Count(), 3);
    EXPECT_EQ(bins.getByIndex(0)->Count(), 0);
    EXPECT_EQ(bins.getByIndex(1)->Count(), 1);
    {
        // The inner scope destroys the sharing list before the original is used again. Had it
        // freed the items, the read of the mean below would touch deleted memory.
        TExtendedMaxMinMeanTotalSDListOfLists shared;
        shared.Copy(bins);
        EXPECT_FALSE(shared.FreeObjects());
        EXPECT_EQ(shared.getByIndex(2), bins.getByIndex(2));
    }
    EXPECT_EQ(bins.getByIndex(2)->Locked()->getByIndex(0)->Mean(), 5);
    EXPECT_EQ(MessageOf([&] { bins.getByIndex(3); }),
              "TExtendedMaxMinMeanTotalSDListOfLists item 3 is not available, possible range is 0 to 2");
}

// ---- Analysis of variance ----

TEST(JarnMathAnova, TextbookSets)
{
    struct Case
    {
        std::vector<std::vector<long double>> groups;
        long double totalss, amongss, withinss;
        int32_t amongdf, withindf;
        long double amongms, withinms, amongf, amongprob;
    };
    // Probabilities: I(withindf / (withindf + amongdf F); withindf/2, amongdf/2), to 20 digits.
    const Case cases[] = {
        {{{1, 2, 3}, {4, 5, 6}}, 17.5L, 13.5L, 4, 1, 4, 13.5L, 1, 13.5L, 0.021311641128756725847L},
        {{{6, 8, 4, 5, 3, 4}, {8, 12, 9, 11, 6, 8}, {13, 9, 11, 8, 7, 12}},
         152,
         84,
         68,
         2,
         15,
         42,
         68.0L / 15,
         42 * 15.0L / 68,
         0.0023987773293929083074L},
        // F ratios below 0.2 take their probability from the same series.
        {{{1, 2, 3}, {1.2L, 2.2L, 3.2L}}, 4.06L, 0.06L, 4, 1, 4, 0.06L, 1, 0.06L, 0.81854906977535591803L},
        {{{1, 2, 3}, {2, 1, 3}, {3, 2, 1.5L}},
         47.0L / 9,
         0.5L / 9,
         5.166666666666666667L,
         2,
         6,
         0.25L / 9,
         31.0L / 36,
         1.0L / 31,
         0.96842342255569575142L},
        // Equal group means: no evidence of any difference.
        {{{1, 3}, {2, 2}}, 2, 0, 2, 1, 2, 0, 1, 0, 1},
    };
    for (const Case &c : cases) {
        TOneWayAnovaContainer container;
        TOneWayAnova *e = container.Editable();
        // The number of groups is fixed here, before any value is fed, and Update then takes a
        // group index counted from 0.
        e->Initialise(static_cast<int32_t>(c.groups.size()));
        for (size_t g = 0; g < c.groups.size(); ++g)
            for (long double value : c.groups[g])
                e->Update(static_cast<int32_t>(g), value);
        e->Finalise();
        const auto *v = container.Locked();
        SCOPED_TRACE(static_cast<double>(c.totalss));
        EXPECT_NEAR(v->totalss(), c.totalss, 1e-15L);
        EXPECT_NEAR(v->amongss(), c.amongss, 1e-15L);
        EXPECT_NEAR(v->withinss(), c.withinss, 1e-15L);
        EXPECT_EQ(v->amongdf(), c.amongdf);
        EXPECT_EQ(v->withindf(), c.withindf);
        EXPECT_NEAR(v->amongms(), c.amongms, 1e-15L);
        EXPECT_NEAR(v->withinms(), c.withinms, 1e-15L);
        EXPECT_NEAR(v->amongf(), c.amongf, 1e-14L);
        // Looser than the sums because the probability is computed numerically from F, not by a
        // few exact operations.
        EXPECT_NEAR(v->amongprob(), c.amongprob, 1e-12L);
        // Groups less one, plus one, plus observations less groups is the number of observations:
        // 1 + 1 + 4 = 6 in the first row.
        EXPECT_EQ(v->totalobservations(), c.amongdf + 1 + c.withindf);
        EXPECT_EQ(v->groups()->Count(), c.amongdf + 1);
    }
}

TEST(JarnMathAnova, TooLittleDataLeavesTheAnalysisEmpty)
{
    TOneWayAnovaContainer container;
    TOneWayAnova *e = container.Editable();
    const auto *v = container.Locked();
    EXPECT_EQ(v->groups()->Count(), 0);

    // Two values in two groups leave 2 - 2 = 0 degrees of freedom within groups, so no variance
    // can be formed. Finalise then raises nothing but clears the groups and all results.
    e->Initialise(2);
    e->Update(0, 4);
    e->Update(1, 9);
    e->Finalise();
    EXPECT_EQ(v->groups()->Count(), 0) << "one value per group";
    EXPECT_EQ(v->totalobservations(), 0);
    EXPECT_EQ(v->totalss(), 0);
    EXPECT_EQ(v->amongprob(), 0);

    // A single group leaves nothing to compare, with 0 degrees of freedom among groups, and ends
    // in the same empty state.
    e->Initialise(1);
    e->Update(0, 4);
    e->Update(0, 5);
    e->Finalise();
    EXPECT_EQ(v->groups()->Count(), 0) << "one group";
    EXPECT_EQ(v->totalobservations(), 0);

    e->Initialise(3);
    e->Update(0, 1);
    e->Update(0, 2);
    e->Update(2, 3);
    // Three groups mean indices 0 to 2. The refused update does not disturb the next check, in
    // which group 1 never received a value.
    EXPECT_THROW(e->Update(3, 1), ERangeError);
    EXPECT_EQ(MessageOf([&] { e->Finalise(); }), "TOneWayAnova.Finalise: Group 1 has no data.");
    EXPECT_EQ(v->groups()->Count(), 0);
    EXPECT_EQ(v->totalobservations(), 0);
    EXPECT_EQ(v->totalss(), 0);
    // One value in all is also too little data, but group 0 is empty, and the empty group has to
    // be reported rather than ending quietly in an empty analysis.
    e->Initialise(2);
    e->Update(1, 2);
    EXPECT_THROW(e->Finalise(), EJarnDiv0);
}

TEST(JarnMathAnova, NoSpreadWithinGroupsGivesNoRatio)
{
    TOneWayAnovaContainer container;
    TOneWayAnova *e = container.Editable();
    e->Initialise(2);
    for (long double value : {2.0L, 2.0L})
        e->Update(0, value);
    for (long double value : {5.0L, 5.0L})
        e->Update(1, value);
    // The among sum is 4 * 1.5 squared = 9 but the within mean square is 0, so F would divide by
    // zero. Ratio and probability are both left at 0, and a reader must look at withinms to tell
    // this from a real result.
    e->Finalise();
    EXPECT_EQ(container.Locked()->withinms(), 0);
    EXPECT_EQ(container.Locked()->amongf(), 0);
    EXPECT_EQ(container.Locked()->amongprob(), 0);

    // Every value the same: no difference between the groups at all, never a significant one.
    e->Initialise(2);
    for (int32_t group : {0, 0, 1, 1})
        e->Update(group, 3);
    e->Finalise();
    EXPECT_EQ(container.Locked()->amongss(), 0);
    EXPECT_EQ(container.Locked()->amongf(), 0);
    // Here the ratio would be 0 / 0. The probability must be 1, since the 0 of the case above
    // would read as the strongest possible evidence of a difference.
    EXPECT_EQ(container.Locked()->amongprob(), 1);
}

TEST(JarnMathAnova, CopyTakesResultsAndIndependentGroups)
{
    TOneWayAnovaContainer source;
    source.Editable()->Initialise(2);
    for (long double value : {1.0L, 2.0L, 3.0L})
        source.Editable()->Update(0, value);
    for (long double value : {4.0L, 5.0L, 6.0L})
        source.Editable()->Update(1, value);
    source.Editable()->Finalise();
    TOneWayAnovaContainer copy;
    copy.Editable()->Copy(*source.Locked());
    // Initialising with 0 groups drops the source's own groups, so the group mean read from the
    // copy shows that it has accumulators of its own.
    source.Editable()->Initialise(0);
    const auto *c = copy.Locked();
    EXPECT_EQ(c->totalss(), 17.5L);
    EXPECT_EQ(c->amongf(), 13.5L);
    EXPECT_EQ(c->withindf(), 4);
    EXPECT_EQ(c->totalobservations(), 6);
    EXPECT_NEAR(c->amongprob(), 0.021311641128756725847L, 1e-12L);
    ASSERT_EQ(c->groups()->Count(), 2);
    EXPECT_EQ(c->groups()->getByIndex(1)->Mean(), 5);
}

// ---- Paired values ----

TEST(JarnMathRegression, LinesOfSmallSets)
{
    struct Case
    {
        std::vector<std::pair<long double, long double>> pairs;
        long double slope, intercept;
    };
    // Third row: n = 4, sums x 6, y 11, xx 14, xy 22. The slope is (4 * 22 - 6 * 11) / (4 * 14 -
    // 36) = 22 / 20 = 1.1 and the intercept (11 - 6.6) / 4 = 1.1. When the denominator is zero, as
    // with a single pair, the line is flat at the mean of y.
    const Case cases[] = {
        {{{1, 2}, {2, 4}, {3, 6}}, 2, 0},
        {{{5, 1}, {5, 2}}, 0, 1.5L}, // all x equal: zero denominator
        {{{0, 1}, {1, 3}, {2, 2}, {3, 5}}, 1.1L, 1.1L},
        {{{-2, 4}, {0, 0}, {2, -4}}, -2, 0},
        {{{4, 7}}, 0, 7},
    };
    for (const Case &c : cases) {
        TXYAnalysisContainer container;
        TXYAnalysis *e = container.Editable();
        for (const auto &[x, y] : c.pairs)
            e->Update(x, y);
        e->Finalise();
        // Start values that no row expects, so an output the method failed to set shows up.
        long double slope = -99, intercept = -99;
        container.Locked()->getLinearRegression(slope, intercept);
        EXPECT_NEAR(slope, c.slope, 1e-6L) << c.pairs.size();
        EXPECT_NEAR(intercept, c.intercept, 1e-6L) << c.pairs.size();
    }
}

TEST(JarnMathRegression, FiguresOfBothSeries)
{
    TXYAnalysisContainer container;
    TXYAnalysis *e = container.Editable();
    for (const auto &[x, y] : {std::pair{1.0L, 10.0L}, {2.0L, 14.0L}, {3.0L, 12.0L}, {6.0L, 16.0L}})
        e->Update(x, y);
    e->Finalise();
    const auto *v = container.Locked();
    EXPECT_EQ(v->Count(), 4);
    EXPECT_EQ(v->SumX(), 12);
    EXPECT_EQ(v->SumXX(), 50);
    EXPECT_EQ(v->SumY(), 52);
    EXPECT_EQ(v->SumYY(), 696);
    EXPECT_EQ(v->SumXY(), 170);
    EXPECT_EQ(v->MeanX(), 3);
    EXPECT_EQ(v->MeanY(), 13);
    EXPECT_EQ(v->MinX(), 1);
    EXPECT_EQ(v->MaxX(), 6);
    EXPECT_EQ(v->MinY(), 10);
    EXPECT_EQ(v->MaxY(), 16);
    // Var x = (50 - 36) / 3, var y = (696 - 676) / 3.
    const long double sdx = std::sqrt(14.0L / 3), sdy = std::sqrt(20.0L / 3);
    EXPECT_NEAR(v->SDX(), sdx, cTight);
    EXPECT_NEAR(v->SDY(), sdy, cTight);
    // Four pairs, so the standard error is the SD divided by 2.
    EXPECT_NEAR(v->SEMX(), sdx / 2, cTight);
    EXPECT_NEAR(v->SEMY(), sdy / 2, cTight);
    EXPECT_NEAR(v->Upper95SDNormalX(), 3 + 1.96L * sdx, cTight);
    EXPECT_NEAR(v->Lower95SDNormalY(), 13 - 1.96L * sdy, cTight);
    EXPECT_NEAR(v->Upper999SEMNormaly(), 13 + 3.39L * sdy / 2, cTight);
    EXPECT_NEAR(v->Lower99SEMNormalX(), 3 - 2.57L * sdx / 2, cTight);
    EXPECT_EQ(v->getValueX(atTotal), 12);
    EXPECT_EQ(v->getValueY(atMax), 16);
    EXPECT_EQ(v->getValueY(atCount), 4);
    EXPECT_NEAR(v->getValueY(atU95CISDN), v->Upper95SDNormalY(), cTight);
    // The aggregate types accepted here are narrower than in the single-series accumulators: the
    // SEM bound is refused although getValue offers it there. Each message names its own method.
    EXPECT_EQ(MessageOf([&] { v->getValueX(atU95CISEMN); }),
              "TXYAnalysis.getValueX: Unsupported aggregate type.");
    EXPECT_EQ(MessageOf([&] { v->getValueY(atMode); }), "TXYAnalysis.getValueY: Unsupported aggregate type.");
}

TEST(JarnMathRegression, NoPairsCannotGiveALine)
{
    TXYAnalysisContainer container;
    container.Editable()->Finalise();
    EXPECT_EQ(container.Locked()->MinX(), 0);
    EXPECT_EQ(container.Locked()->MaxY(), 0);
    long double slope = 0, intercept = 0;
    // No pairs at all is an error, unlike pairs that all share one x, which still give a flat
    // line.
    EXPECT_EQ(MessageOf([&] { container.Locked()->getLinearRegression(slope, intercept); }),
              "TXYAnalysis.getLinearRegression: Divide by Zero");
    // One bad half is enough to refuse the pair: x is valid here, yet the count stays 0.
    EXPECT_THROW(container.Editable()->Update(1, std::numeric_limits<long double>::quiet_NaN()), EInvalidOp);
    EXPECT_EQ(container.Locked()->Count(), 0);
}

TEST(JarnMathRegression, PairsInOneRunAsIfUpdatedOneByOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        std::vector<TXYPoint> points;
        int32_t startCount; // the count before the run, near the top of the 32-bit range for an overflow
        bool raises;
        bool primed = true; // a few pairs before the run, so that it starts from sums of its own
    };
    // In the last row the count starts 2 below the limit, so two pairs fit and the third
    // overflows. In the rows with a bad value the pairs ahead of it have already been added, and
    // the run must end in that same partial state.
    const Case cases[] = {
        {{}, 0, false},
        {{{45000.25, 410}, {45000.5, 395.5}, {45001.125, 0.1}, {44999.75, 620}}, 0, false},
        // Equal values and zeros of both signs: which one stays the minimum or maximum shows.
        {{{0.0, -0.0}, {-0.0, 0.0}, {0.0, -0.0}}, 0, false, false},
        {{{0.0, -0.0}, {-0.0, 0.0}, {1e-300, 1e300}, {-1e-300, -1e300}}, 0, false},
        {{{1, 2}, {3, nan}, {4, 5}}, 0, true},
        {{{1, 2}, {inf, 3}}, 0, true},
        {{{1, 2}, {2, 3}, {3, 4}}, std::numeric_limits<int32_t>::max() - 2, true},
    };
    // Turns all figures into raw bytes so that comparison is exact to the bit and tells -0.0 from
    // 0.0, which == does not. Only the first 10 bytes of each value are taken: an 80-bit extended
    // number fills those, and the padding after them is not defined.
    const auto bits = [](const TXYAnalysisBase &b) {
        std::vector<long double> v{b.fminx, b.fmaxx, b.fminy, b.fmaxy, b.fsx, b.fsxx, b.fsy, b.fsyy, b.fsxy};
        v.push_back(b.fcount);
        std::vector<uint8_t> out;
        for (const long double &d : v)
            out.insert(out.end(), reinterpret_cast<const uint8_t *>(&d),
                       reinterpret_cast<const uint8_t *>(&d) + 10);
        return out;
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        TXYAnalysisBase oneByOne, inARun;
        // Each analysis works on a base object supplied from outside, which lets the test set the
        // count directly and read the raw sums afterwards.
        TXYAnalysis single(&oneByOne), run(&inARun);
        single.Initialise();
        run.Initialise();
        // The first zeros row goes without these pairs, because a maximum of 44991 already in
        // place would hide which zero was kept as the largest.
        if (cases[c].primed)
            for (TXYAnalysis *xy : {&single, &run}) {
                xy->Update(44990.5L, 388);
                xy->Update(44991.0L, 401);
            }
        // Taking the larger value keeps the count of 2 from the pairs above in ordinary rows and
        // raises it only in the overflow row.
        oneByOne.fcount = inARun.fcount = std::max(cases[c].startCount, oneByOne.fcount);
        bool singleRaised = false, runRaised = false;
        try {
            for (const TXYPoint &p : cases[c].points)
                single.Update(p.X, p.Y);
        } catch (const Exception &) {
            singleRaised = true;
        }
        try {
            run.Update(cases[c].points);
        } catch (const Exception &) {
            runRaised = true;
        }
        EXPECT_EQ(singleRaised, cases[c].raises) << c;
        EXPECT_EQ(runRaised, singleRaised) << c;
        // Compared whether or not an exception was raised, so the run may neither refuse all its
        // pairs up front nor add the sums in a different order.
        EXPECT_EQ(bits(inARun), bits(oneByOne)) << c;
    }
}

// ---- Distributions ----

TEST(JarnMathDistributions, FProbabilityMatchesTheIncompleteBetaFunction)
{
    // Reference: the regularised incomplete beta function I(n / (n + m x); n/2, m/2), to 20 digits.
    struct Case
    {
        long double x, m, n, expected;
    };
    // The row with x = 3 and m = n = 4 can be done by hand: the argument is 4 / (4 + 12) = 0.25,
    // and with both parameters 2 the function is 3 * 0.25^2 - 2 * 0.25^3 = 0.15625.
    const Case cases[] = {
        {1, 1, 1, 0.5L},
        {4.10L, 2, 10, 0.05007754848108385707L},
        {13.5L, 1, 4, 0.021311641128756725847L},
        {2.5L, 3, 7, 0.14350945627893922172L},
        {0.5L, 5, 12, 0.77076384959683223591L},
        {3, 4, 4, 0.15625L},
        {1.7L, 7, 3, 0.35813096152730919217L},
        {10, 6, 20, 0.000037610530853271484375L},
        {2, 12, 15, 0.10268840717082736735L},
        {0.2L, 3, 3, 0.89044898129147599493L},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(FProbability(c.x, c.m, c.n), c.expected, 1e-12L)
            << static_cast<double>(c.x) << " " << static_cast<double>(c.m) << " " << static_cast<double>(c.n);
}

// For x = 4.1028210151304 and n = 10 the first form gives 1.82056^-5 = 0.05, the usual five per
// cent point. Odd and even degrees of freedom are both in the lists.
TEST(JarnMathDistributions, FClosedFormsForTwoDegreesOfFreedom)
{
    // F(2, n) exceeds x with probability (1 + 2x/n)^(-n/2); F(m, 2) with 1 - (mx / (mx + 2))^(m/2).
    for (long double n : {1.0L, 2.0L, 5.0L, 10.0L, 31.0L})
        for (long double x : {0.3L, 1.0L, 4.1028210151304L, 25.0L})
            EXPECT_NEAR(FProbability(x, 2, n), std::pow(1 + 2 * x / n, -n / 2), 1e-12L);
    for (long double m : {1.0L, 3.0L, 8.0L})
        for (long double x : {0.3L, 1.0L, 19.0L})
            EXPECT_NEAR(FProbability(x, m, 2), 1 - std::pow(m * x / (m * x + 2), m / 2), 1e-12L);
}

TEST(JarnMathDistributions, FProbabilityRefusesItsInputsInOrder)
{
    struct Case
    {
        long double x, m, n;
        const char *message;
    };
    // The checks run in the order statistic, first degrees, second degrees. The row with 0.1, 0
    // and 0 breaks all three and must report the statistic. Not-a-number belongs to the same first
    // refusal, though a plain test for less than 0.2 would let it pass.
    const Case cases[] = {
        {0.19L, 2, 10, "unit jarnmath FProbability: FStatistic must be greater than or equal to 0.2."},
        {0.1L, 0, 0, "unit jarnmath FProbability: FStatistic must be greater than or equal to 0.2."},
        {std::numeric_limits<long double>::quiet_NaN(), 2, 10,
         "unit jarnmath FProbability: FStatistic must be greater than or equal to 0.2."},
        {3, 0, 10, "unit jarnmath FProbability: Degrees of Freedom 1 must be greater than or equal to one."},
        {3, 0, 0, "unit jarnmath FProbability: Degrees of Freedom 1 must be greater than or equal to one."},
        {3, 1, 0.5L,
         "unit jarnmath FProbability: Degrees of Freedom 2 must be greater than or equal to one."},
    };
    for (const Case &c : cases) {
        EXPECT_THROW(FProbability(c.x, c.m, c.n), EFDistributionInputException);
        EXPECT_EQ(MessageOf([&] { FProbability(c.x, c.m, c.n); }), c.message);
    }
}

TEST(JarnMathDistributions, SmallFStatisticsFollowTheSameSeries)
{
    struct Case
    {
        long double x, m, n, expected;
    };
    // This function accepts statistics below the 0.2 limit of FProbability. The last row repeats
    // an expectation from there, so the two must agree at the boundary.
    const Case cases[] = {
        {0.1L, 3, 8, 0.95776330416301054053L},  {0.05L, 1, 1, 0.85995130390689797354L},
        {0.15L, 2, 9, 0.86281567011199836965L}, {0.01L, 6, 5, 0.99998920424495894275L},
        {0.2L, 3, 3, 0.89044898129147599493L},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(FUpperTailProbability(c.x, c.m, c.n), c.expected, 1e-12L) << static_cast<double>(c.x);
    // Zero and negative statistics are still refused, so a caller with F = 0 has to supply the
    // probability of 1 itself.
    EXPECT_THROW(FUpperTailProbability(0, 2, 3), EInvalidOp);
    EXPECT_THROW(FUpperTailProbability(-1, 2, 3), EInvalidOp);
}

TEST(JarnMathDistributions, StudentTProbabilityMatchesReferenceValues)
{
    // Reference: I(f / (f + t^2); f/2, 1/2), and the closed forms 1 - 2/pi atan(t) (f = 1) and
    // 1 - t / sqrt(t^2 + 2) (f = 2).
    struct Case
    {
        long double t, f, expected;
    };
    // For t = 2 and f = 2 the closed form gives 1 - 2 / sqrt(6) = 0.1835. The probability covers
    // both tails, so t = 0 gives 1 and the sign of -2.5 makes no difference.
    const Case cases[] = {
        {2.228L, 10, 0.050011771817111365362L},
        {1, 1, 0.5L},
        {2, 2, 0.18350341907227396727L},
        {1.5L, 3, 0.23058386524482305228L},
        {3, 7, 0.019942126131992537922L},
        {0.5L, 30, 0.62072300488512728596L},
        {12.706L, 1, 0.050000802358133187905L},
        {2, 25, 0.056475980426897294246L},
        {0, 5, 1},
        {-2.5L, 6, 0.046528232284167311239L},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(StudentTProbability(c.t, c.f), c.expected, 1e-12L)
            << static_cast<double>(c.t) << " " << static_cast<double>(c.f);
    // t with f degrees of freedom squared is F(1, f).
    for (long double f : {1.0L, 2.0L, 9.0L, 14.0L})
        EXPECT_NEAR(StudentTProbability(2.1L, f), FProbability(2.1L * 2.1L, 1, f), 1e-12L);
    EXPECT_THROW(StudentTProbability(2, 0), EInvalidOp);
    EXPECT_THROW(StudentTProbability(std::numeric_limits<long double>::quiet_NaN(), 4), EInvalidOp);
}

TEST(JarnMathDistributions, StudentTInverseFindsTheCriticalValues)
{
    // Two-tailed 5% critical values of t; the bisection on 1 / (1 + t) stops after 19 steps.
    struct Case
    {
        // An error in 1 / (1 + t) grows by about (1 + t) squared when turned back into t: some 188
        // times at t = 12.7 but only about 10 times at t = 2.2. The first row therefore needs a
        // wider tolerance.
        long double f, critical, tolerance;
    };
    const Case cases[] = {
        {1, 12.706204736174707L, 2e-3L},
        {5, 2.5705818356363146L, 2e-5L},
        {10, 2.2281388519862739L, 2e-5L},
        {100, 1.9839715185235556L, 2e-5L},
    };
    for (const Case &c : cases) {
        const long double t = StudentTInverse(0.05L, c.f);
        EXPECT_NEAR(t, c.critical, c.tolerance) << static_cast<double>(c.f);
    }
    // The reverse of an entry in the probability table above, where t = 1 with one degree of
    // freedom gives 0.5.
    EXPECT_NEAR(StudentTInverse(0.5L, 1), 1, 1e-5L);
}

// ---- Routines ----

TEST(JarnMathRoutines, PolygonAreaIsSignedAndNeedsFourPoints)
{
    // A 4 by 3 rectangle with its first point repeated to close it. Reading the same points
    // backwards flips only the sign of the area.
    const std::vector<QPoint> counterClockwise = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
    const std::vector<QPoint> clockwise(counterClockwise.rbegin(), counterClockwise.rend());
    EXPECT_EQ(PolygonArea(counterClockwise), 12);
    EXPECT_EQ(PolygonArea(clockwise), -12);
    // A triangle closed by repeating its first point.
    EXPECT_EQ(PolygonArea(std::vector<QPoint>{{1000, 0}, {0, 1000}, {-1000, 0}, {1000, 0}}), 1000000);
    const std::vector<QPoint> three = {{0, 0}, {4, 0}, {4, 3}};
    EXPECT_EQ(MessageOf([&] { PolygonArea(three); }), "PolygonArea:  Polygon is degenerate");
    // Here 70000 * 70000 = 4900000000 is beyond 32 bits, and the area must raise rather than wrap
    // round to a plausible number.
    const std::vector<QPoint> huge = {{0, 0}, {70000, 0}, {70000, 70000}, {0, 0}};
    EXPECT_THROW(PolygonArea(huge), EIntOverflow);
}

TEST(JarnMathRoutines, ForEachCombinationInLexicographicOrder)
{
    const QList<int> source = {0, 1, 2, 3};
    struct Case
    {
        qsizetype slotCount;
        QList<QList<int>> expected;
    };
    // No slots still means one visit, with an empty combination, while more slots than source
    // items means no visit at all.
    const Case cases[] = {
        {2, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}}, {0, {{}}}, {4, {{0, 1, 2, 3}}}, {5, {}},
        {3, {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}},
    };
    for (const Case &c : cases) {
        // Filled with -1, which is not in the source, so a slot that was never written would show
        // in the result.
        QList<int> combination(c.slotCount, -1);
        QList<QList<int>> seen;
        ForEachCombination<int>(source, combination, [&](QList<int> &chosen) { seen.append(chosen); });
        EXPECT_EQ(seen, c.expected) << c.slotCount;
        EXPECT_EQ(combination.size(), c.slotCount) << "slots are replaced, not added";
    }
}

TEST(JarnMathRoutines, SumsMaximaAndRounding)
{
    const long double values[] = {1.5L, 7, -2, 7, 3};
    EXPECT_EQ(SumExtended(values), 16.5L);
    EXPECT_EQ(SumExtended({}), 0);
    // The value 7 stands at positions 1 and 3, and the first one wins. An empty list has a sum of
    // 0 but no maximum position, so that call raises.
    EXPECT_EQ(IndexOfMaximum(values), 1);
    EXPECT_THROW(IndexOfMaximum({}), ERangeError);

    struct Case
    {
        long double value, step, up, down;
    };
    // Up means towards larger numbers, not away from zero: -237 goes up to -200 and down to -250.
    // A value already on a multiple stays where it is in both directions.
    const Case cases[] = {
        {237, 50, 250, 200},        {250, 50, 250, 250}, {-237, 50, -200, -250},
        {0.3L, 0.25L, 0.5L, 0.25L}, {0, 20, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RoundUpToMultiple(c.value, c.step), c.up) << static_cast<double>(c.value);
        EXPECT_EQ(RoundDownToMultiple(c.value, c.step), c.down) << static_cast<double>(c.value);
    }
    EXPECT_THROW(RoundUpToMultiple(5, 0), EZeroDivide);
    // The quotient would be 1e40, far beyond any 64-bit integer, so the multiple cannot be
    // counted.
    EXPECT_THROW(RoundDownToMultiple(1e30L, 1e-10L), EIntOverflow);

    // The range applies to the rounded result, not to the input: -2147483648.5 lies below the
    // range but rounds up to the lowest 32-bit value, whereas 2147483647.5 rounds up past the
    // highest and raises.
    const std::pair<long double, int32_t> integers[] = {{2.0L, 2},
                                                        {2.1L, 3},
                                                        {-2.5L, -2},
                                                        {-0.1L, 0},
                                                        {0, 0},
                                                        {2147483647.0L, 2147483647},
                                                        {-2147483648.5L, -2147483647 - 1}};
    for (const auto &[value, expected] : integers)
        EXPECT_EQ(RoundUpToInteger(value), expected) << static_cast<double>(value);
    EXPECT_THROW(RoundUpToInteger(2147483647.5L), ERangeError);
    EXPECT_THROW(RoundUpToInteger(-2147483649.0L), ERangeError);
}
