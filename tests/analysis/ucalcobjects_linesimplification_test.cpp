/*
 * Runs a simplifier over short series and checks which low points it keeps. A low point counts
 * when the line has fallen to it by at least the tolerance and then risen again by at least as
 * much. The helpers build a series at x = 0, 1, ... and copy the result into plain pairs, so that
 * whole results can be compared at once.
 */
#include "analysis/ucalcobjects_linesimplification.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The series y(0), y(1), ... at x = 0, 1, ...
std::unique_ptr<TJarnFloatPointListContainer> Series(const std::vector<long double> &ys)
{
    auto points = std::make_unique<TJarnFloatPointListContainer>();
    for (size_t i = 0; i < ys.size(); ++i) {
        auto point = std::make_unique<TJarnFloatPointContainer>(i, ys[i]);
        points->Editable()->Add(point);
    }
    return points;
}

using TPoints = std::vector<std::pair<long double, long double>>;

TPoints PointsOf(const TJarnFloatPointListReadOnly &list)
{
    TPoints points;
    for (int i = 0; i < list.Count(); ++i)
        points.emplace_back(list.getPointReadOnly(i)->X(), list.getPointReadOnly(i)->Y());
    return points;
}

TPoints Troughs(float tolerance, const std::vector<long double> &ys)
{
    TPeakTroughLineSimplification simplifier;
    simplifier.setTolerance(tolerance);
    // The series is a temporary that is gone after this statement, so the smoothed line read next
    // must not depend on it.
    simplifier.SmoothLine(*Series(ys)->Locked());
    return PointsOf(*simplifier.SmoothedLine());
}

} // namespace

TEST(PeakTroughLineSimplification, KeepsOnlyTroughsConfirmedByARise)
{
    const struct
    {
        const char *name;
        std::vector<long double> ys;
        TPoints expected;
    } cases[] = {
        {"empty", {}, {}},
        {"rising", {100, 110, 120, 130}, {}},
        {"falling", {130, 120, 110, 100}, {}},
        {"one dip", {100, 80, 95}, {{1, 80}}},
        {"too shallow", {100, 95, 100}, {}},
        {"dip at the end", {100, 70}, {}},
        // Falls and rises of exactly the tolerance count.
        {"two dips", {100, 90, 85, 95, 110, 100, 96, 99, 120, 70}, {{2, 85}, {6, 96}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Troughs(10, c.ys), c.expected) << c.name;
}

TEST(PeakTroughLineSimplification, NoToleranceGivesNoTroughsOnAFlatSeries)
{
    EXPECT_TRUE(Troughs(0, {300, 300, 300, 300, 300, 300}).empty());
    // A negative tolerance gives no troughs even for a clear dip of 100.
    EXPECT_TRUE(Troughs(-5, {300, 200, 300}).empty());
}

TEST(PeakTroughLineSimplification, EachRunReplacesThePreviousResult)
{
    TPeakTroughLineSimplification simplifier;
    simplifier.setTolerance(10);
    simplifier.SmoothLine(*Series({100, 80, 95})->Locked());
    EXPECT_EQ(simplifier.SmoothedLine()->Count(), 1);
    simplifier.SmoothLine(*Series({100, 95, 100})->Locked());
    EXPECT_EQ(simplifier.SmoothedLine()->Count(), 0);
}
