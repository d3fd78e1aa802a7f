#include "jarntypedlists.h"

#include <gtest/gtest.h>

TEST(TJarnDateRangeList, SortsByStartAndTellsRangesApartByDescriptionCase)
{
    TJarnDateRangeListContainer ranges;
    TJarnDateRangeList &list = *ranges.Editable();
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
    EXPECT_EQ(xs, (std::vector<long double>{0.5L, -1.0L, 0.0L, 3.0L}));

    TJarnFloatPointContainer near(3.0L, 4.0L + 1e-15L);
    EXPECT_EQ(points.Locked()->IndexOf(near.Locked()), -1);
    near.Editable()->setY(4.0L);
    EXPECT_EQ(points.Locked()->IndexOf(near.Locked()), 3);
}
