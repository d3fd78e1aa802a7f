/*
 * Exercises the typed lists through their containers, where Editable gives the list to change and
 * Locked the one to read. The tests pin each element type's sort order, what counts as an equal
 * element for IndexOf, and how the duplicate policy acts on Add, SetCount and later policy
 * changes. SortAndFind runs the same add, sort and look-up sequence for several value types, with
 * ValuesOf turning a list into a vector that can be compared whole. The last test reads dates
 * through a list of objects held elsewhere.
 */
#include "foundation/jarntypedlists.h"
#include "jarnlists_testing.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TJarnDateRangeList, SortsByStartAndTellsRangesApartByDescriptionCase)
{
    TJarnDateRangeListContainer ranges;
    TJarnDateRangeList &list = *ranges.Editable();
    // Set before the adds so that they are checked: "Night" and "night" share both dates, yet both
    // are accepted because case tells them apart.
    list.setDuplicates(false);
    list.Add(45000.5, 45001, "Night");
    list.Add(44000, 44002, "early");
    list.Add(45000.5, 45001, "night");
    list.Sort();
    EXPECT_EQ(list.getDateRangeReadOnly(0)->StartDT(), 44000);
    EXPECT_EQ(list.Count(), 3);

    TJarnDateRangeContainer probe(45000.5, 45001, "NIGHT");
    EXPECT_EQ(ranges.Locked()->IndexOf(probe.Locked()), -1);
    probe.Editable()->setDescription("night");
    const int found = ranges.Locked()->IndexOf(probe.Locked());
    // Only the range starting at 44000 has a fixed place, index 0. The order of "Night" and
    // "night" is left open, so any index from 1 up will do and the description settles which one
    // was found.
    ASSERT_GE(found, 1);
    EXPECT_EQ(ranges.Locked()->getDateRangeReadOnly(found)->Description(), "night");
}

TEST(TJarnFloatPointList, SortsByDistanceFromTheOriginAndFindsOnlyExactPoints)
{
    TJarnFloatPointListContainer points;
    TJarnFloatPointList &list = *points.Editable();
    for (auto [x, y] : {std::pair{3.0L, 4.0L}, {-1.0L, 0.0L}, {0.0L, -2.0L}, {0.5L, 0.5L}}) {
        auto point = std::make_unique<TJarnFloatPointContainer>(x, y);
        list.Add(point);
    }
    list.Sort();
    std::vector<long double> xs;
    for (int i = 0; i < list.Count(); ++i)
        xs.push_back(list.getPointReadOnly(i)->X());
    // The distances are about 0.71, 1, 2 and 5, so the sign of a coordinate plays no part in the
    // order.
    EXPECT_EQ(xs, (std::vector<long double>{0.5L, -1.0L, 0.0L, 3.0L}));

    TJarnFloatPointContainer near(3.0L, 4.0L + 1e-15L);
    EXPECT_EQ(points.Locked()->IndexOf(near.Locked()), -1);
    near.Editable()->setY(4.0L);
    EXPECT_EQ(points.Locked()->IndexOf(near.Locked()), 3);
}

namespace {

template <class TList> auto ValuesOf(const TList &list)
{
    // The decay strips any reference or const from what Value returns, since a vector cannot hold
    // those. The call inside decltype is never run, so an empty list is fine here.
    std::vector<std::decay_t<decltype(list.Value(0))>> values;
    for (int i = 0; i < list.Count(); ++i)
        values.push_back(list.Value(i));
    return values;
}

// Adds the values, sorts, and answers the sorted values and where the probe is found.
template <class TContainer, class TValue>
std::pair<std::vector<TValue>, int> SortAndFind(std::initializer_list<TValue> values, TValue probe)
{
    TContainer lists;
    for (const TValue &value : values)
        lists.Editable()->Add(value);
    lists.Editable()->Sort();
    return {ValuesOf(*lists.Locked()), lists.Locked()->IndexOf(probe)};
}

} // namespace

TEST(SingleValueLists, SortInTheirOrderAndFindEqualValues)
{
    // The extremes guard the comparison: ordering by subtraction would overflow for maxInt and -1
    // and could put them the wrong way round.
    const int32_t maxInt = std::numeric_limits<int32_t>::max();
    const int32_t minInt = std::numeric_limits<int32_t>::min();
    EXPECT_EQ((SortAndFind<TIntegerListContainer, int32_t>({maxInt, -1, minInt, 0}, -1)),
              (std::pair{std::vector<int32_t>{minInt, -1, 0, maxInt}, 1}));
    // The first integer decides and the second breaks ties, so {1, -1} comes before {1, maxInt}.
    EXPECT_EQ(
        (SortAndFind<TTwoIntegersListContainer, TTwoIntegers>({{1, maxInt}, {1, -1}, {minInt, 5}}, {1, -1})),
        (std::pair{std::vector<TTwoIntegers>{{minInt, 5}, {1, -1}, {1, maxInt}}, 1}));
    EXPECT_EQ((SortAndFind<TExtendedListContainer, long double>({2.5L, -1e300L, 0.1L}, 0.1L)),
              (std::pair{std::vector<long double>{-1e300L, 0.1L, 2.5L}, 1}));
    // The match is exact at full long double precision. Rounding to a 64-bit double would lose
    // 1e-19 next to 0.1 and wrongly find the value, so this needs a wider long double.
    EXPECT_EQ((SortAndFind<TExtendedListContainer, long double>({0.1L}, 0.1L + 1e-19L)).second, -1);
    // With two equal values the first position is expected, 1 rather than 2.
    EXPECT_EQ((SortAndFind<TBooleanListContainer, bool>({true, false, true}, true)),
              (std::pair{std::vector<bool>{false, true, true}, 1}));
    // The order is not sure, yes, no, so tsNo comes last at index 2.
    EXPECT_EQ((SortAndFind<TT3SListContainer, T3S>({tsNo, tsYes, tsNotSure}, tsNo)),
              (std::pair{std::vector<T3S>{tsNotSure, tsYes, tsNo}, 2}));
}

TEST(SingleValueLists, RefuseDuplicatesAsTheirPolicySays)
{
    TIntegerListContainer integers;
    TIntegerList &list = *integers.Editable();
    list.setDuplicates(false);
    list.Add(5);
    EXPECT_EQ(MessageOf<EJarnListDuplicateException>([&] { list.Add(5); }),
              "TIntegerList: This list does not allow duplicates.");
    // Growing adds zeros one at a time. The first 0 is new and stays, the second is a duplicate
    // and raises, so the list is left at {5, 0} instead of being rolled back to {5}.
    EXPECT_THROW(list.SetCount(3), EJarnListDuplicateException);
    EXPECT_EQ(ValuesOf(list), (std::vector<int32_t>{5, 0}));
    // With exceptions off the same refusals are silent: the second 5 is dropped and SetCount(4)
    // stops at two values, so callers cannot rely on the count they asked for.
    list.setDuplicateExceptions(false);
    list.Add(5);
    list.SetCount(4);
    EXPECT_EQ(ValuesOf(list), (std::vector<int32_t>{5, 0}));
    list.SetCount(1);
    EXPECT_EQ(ValuesOf(list), (std::vector<int32_t>{5}));
    // The list is {5, 0} again. Allowing duplicates lets index 1 become 5, and forbidding them
    // with {5, 5} in place must raise.
    list.Add(0);
    EXPECT_EQ(MessageOf<EJarnListException>(
                  [&] { list.setDuplicates(true), list.setInteger(1, 5), list.setDuplicates(false); }),
              "TIntegerList.setDuplicates: List already has duplicates.");
}

TEST(SingleValueLists, DirectSettersLeaveTheOrderButPairsReSort)
{
    TIntegerListContainer integers;
    TIntegerList &list = *integers.Editable();
    list.setSorted(true);
    list.Add(1), list.Add(2);
    Recorder recorder;
    list.RegisterClient(recorder.Client());
    // Even on a sorted list setInteger writes in place: 9 stays ahead of 2 and the registered
    // client hears nothing.
    list.setInteger(0, 9);
    EXPECT_EQ(ValuesOf(list), (std::vector<int32_t>{9, 2}));
    EXPECT_TRUE(recorder.heard.empty());
    // The recorder is declared after the list's container and so is destroyed first; it has to
    // leave the list before that.
    list.UnRegisterClient(recorder.Client());

    TTwoIntegersListContainer pairs;
    pairs.Editable()->setSorted(true);
    pairs.Editable()->Add(1, 1);
    pairs.Editable()->Add(2, 2);
    // Unlike setInteger, this moves the changed pair: {3, 0} goes from index 0 to index 1, behind
    // {2, 2}.
    pairs.Editable()->setTwoIntegers(0, {3, 0});
    EXPECT_EQ(pairs.Locked()->getTwoIntegers(1), TTwoIntegers(3, 0));
}

TEST(SingleValueLists, CopyTakesValuesAndPolicy)
{
    TExtendedListContainer source, copy;
    source.Editable()->Add(2.5L);
    source.Editable()->Add(1.5L);
    source.Editable()->setDuplicates(false);
    copy.Editable()->Add(7);
    copy.Editable()->Copy(*source.Locked());
    EXPECT_TRUE(copy.Locked()->Equal(*source.Locked()));
    EXPECT_FALSE(copy.Locked()->AllowDuplicates());
    // Writing to the copy must leave the source at 2.5, which shows that the two share no values.
    copy.Editable()->setExtended(0, 0);
    EXPECT_EQ(source.Locked()->getExtended(0), 2.5L);

    TIntegerListContainer other;
    EXPECT_THROW(other.Editable()->Copy(*source.Locked()), EInvalidCast);
}

TEST(TDateListReadOnly, ReadsAndFindsDatesOfBoxesItDoesNotOwn)
{
    TList boxes;
    TDateListBaseReadOnly policy(&boxes);
    TDateListReadOnly dates(&boxes, nullptr, &policy);
    TDateObject first(45000), second(45001.25);
    // The boxes are filled after the read-only list was made, so it has to read through the
    // pointer it was given. The date objects live on the stack, so the list must not delete them.
    boxes = {&first, &second};
    EXPECT_EQ(dates.getDateTime(1), 45001.25);
    EXPECT_EQ(dates.IndexOf(45001.25), 1);
    EXPECT_EQ(dates.IndexOf(45001), -1);
}
