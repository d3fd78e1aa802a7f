/*
 * Checks the areas between a rest curve and a work curve: their sign, the figure per hour, the
 * verdict drawn from it, copying and clearing, and the precision of the sum. The areas are reset
 * to twelve strips, then compared over a range of strips with two functions that give the rest and
 * work value of a strip.
 */
#include "analysis/ucalcobjects_areas.h"

#include "foundation/sysutils.h"

#include <gtest/gtest.h>

namespace {

// Only strip 3 is compared, as the range leaves out its end, so the total is simply rest less
// work.
TAreaDifferences OneStrip(float rest, float work)
{
    TAreaDifferences areas;
    areas.Reset(12);
    areas.Compare(
        3, 4, [rest](int32_t) { return rest; }, [work](int32_t) { return work; });
    return areas;
}

} // namespace

TEST(AreaDifferences, FifteenPerHourIsPositive)
{
    // The figure per hour is half the difference of a strip: 830 - 800 = 30 gives 15, just enough
    // to be positive, while 29.98 gives 14.99 and is not.
    const struct
    {
        float rest, work;
        float perHour;
        bool positive;
    } cases[] = {
        {830, 800, 15, true}, {829.98f, 800, 14.99f, false}, {800, 830, -15, false}, {900, 800, 50, true}};
    for (const auto &c : cases) {
        const TAreaDifferences areas = OneStrip(c.rest, c.work);
        EXPECT_NEAR(areas.TotalAreaPerHour(), c.perHour, 1e-3) << c.rest;
        EXPECT_EQ(areas.ABCPositive(), c.positive) << c.rest;
    }
}

TEST(AreaDifferences, CopyAndClear)
{
    const TAreaDifferences source = OneStrip(860, 820);
    TAreaDifferences copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.Count(), 12);
    EXPECT_FLOAT_EQ(copy.getArea(3), 40);
    EXPECT_TRUE(copy.getAnyArea(3));
    EXPECT_FLOAT_EQ(copy.TotalAreaPerHour(), 20);
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_THROW(copy.getArea(0), ERangeError);
    EXPECT_THROW(source.getAnyArea(12), ERangeError);
}

TEST(AreaDifferences, EachDifferenceIsExactAndOnlyTheTotalIsSinglePrecision)
{
    // Differences of strips of unlike size need more digits than single precision holds: rounding
    // each before adding would give 1030.84131.
    const float rest[] = {850.66449f, 937.455994f};
    const float work[] = {335.984985f, 421.294098f};
    TAreaDifferences areas;
    areas.Reset(12);
    areas.Compare(
        3, 5, [&rest](int32_t strip) { return rest[strip - 3]; },
        [&work](int32_t strip) { return work[strip - 3]; });
    const long double first = static_cast<long double>(rest[0]) - work[0];
    const long double second = static_cast<long double>(rest[1]) - work[1];
    EXPECT_EQ(areas.TotalArea(), static_cast<float>(static_cast<float>(first) + second));
    EXPECT_EQ(areas.TotalArea(), 1030.84143f);
    EXPECT_EQ(areas.getArea(4), static_cast<float>(second));
    EXPECT_EQ(areas.TotalAreaPoints(), 2);
}
