#include "ucalcobjects_linesimplification.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The series y(0), y(1), ... at x = 0, 1, ...
QList<QPointF> Series(const std::vector<double> &ys)
{
    QList<QPointF> points;
    for (size_t i = 0; i < ys.size(); ++i)
        points.append(QPointF(static_cast<double>(i), ys[i]));
    return points;
}

QList<QPointF> Troughs(float tolerance, const std::vector<double> &ys)
{
    TPeakTroughLineSimplification simplifier;
    simplifier.setTolerance(tolerance);
    simplifier.SmoothLine(Series(ys));
    return simplifier.SmoothedLine();
}

} // namespace

TEST(PeakTroughLineSimplification, KeepsOnlyTroughsConfirmedByARise)
{
    const struct
    {
        const char *name;
        std::vector<double> ys;
        QList<QPointF> expected;
    } cases[] = {
        {"empty", {}, {}},
        {"rising", {100, 110, 120, 130}, {}},
        {"falling", {130, 120, 110, 100}, {}},
        {"one dip", {100, 80, 95}, {QPointF(1, 80)}},
        {"too shallow", {100, 95, 100}, {}},
        {"dip at the end", {100, 70}, {}},
        // Falls and rises of exactly the tolerance count.
        {"two dips", {100, 90, 85, 95, 110, 100, 96, 99, 120, 70}, {QPointF(2, 85), QPointF(6, 96)}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Troughs(10, c.ys), c.expected) << c.name;
}

TEST(PeakTroughLineSimplification, NoToleranceGivesNoTroughsOnAFlatSeries)
{
    EXPECT_TRUE(Troughs(0, {300, 300, 300, 300, 300, 300}).isEmpty());
    EXPECT_TRUE(Troughs(-5, {300, 200, 300}).isEmpty());
}

TEST(PeakTroughLineSimplification, EachRunReplacesThePreviousResult)
{
    TPeakTroughLineSimplification simplifier;
    simplifier.setTolerance(10);
    simplifier.SmoothLine(Series({100, 80, 95}));
    simplifier.SmoothLine(Series({100, 95, 100}));
    EXPECT_TRUE(simplifier.SmoothedLine().isEmpty());
}
