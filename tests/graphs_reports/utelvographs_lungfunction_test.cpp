// The lung-function curves: their ranges, their exact size and their curves.

#include "graphs_reports/utelvographs_lungfunction.h"
#include "graphtesting.h"
#include "record/uobjects_blows.h"
#include "record/uobjects_curves.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TSpirometryGraphContainer> Curve(const std::vector<std::pair<float, float>> &points)
{
    auto curve = std::make_unique<TSpirometryGraphXY>();
    curve->SetNumDataPoints(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        curve->SetDataPointX(static_cast<int>(i), points[i].first);
        curve->SetDataPointY(static_cast<int>(i), points[i].second);
    }
    return std::make_unique<TSpirometryGraphContainer>(std::move(curve));
}

// Blows with a flow-volume loop and a volume-time curve each (either may be left out).
TSpirometryBlowListContainer Blows(const std::vector<std::vector<std::pair<float, float>>> &loops,
                                   const std::vector<std::vector<std::pair<float, float>>> &times)
{
    TSpirometryBlowListContainer blows;
    for (size_t i = 0; i < std::max(loops.size(), times.size()); ++i) {
        auto blow = std::make_unique<TSpirometryBlowContainer>();
        if (i < loops.size())
            blow->Editable()->setFVLoop(Curve(loops[i]));
        if (i < times.size())
            blow->Editable()->setVTGraph(Curve(times[i]));
        blows.Editable()->Add(blow);
    }
    return blows;
}

TEST(TGraphLungFunction, RangesRoundUpToWholeTicks)
{
    const auto blows = Blows({{{0, 0}, {1.2F, 512}, {4.3F, 0}}, {{0, 0}, {3.9F, 430}}},
                             {{{0, 0}, {0.05F, 3.1F}, {0.1F, 4.2F}}, {{0, 0}, {0.08F, 3.6F}}});
    TRecordingCanvas c(96);
    TGraphFlowVolumeLoops loops;
    loops.setVariables(blows.Locked(), 400, 300);
    EXPECT_EQ(loops.GraphSize(c.Canvas), QSize(400, 300)) << "exactly the size asked for";
    EXPECT_EQ(loops.MaxX(), 5);
    EXPECT_EQ(loops.MaxY(), 600);
    EXPECT_EQ(loops.StepX(), 1);
    EXPECT_EQ(loops.StepY(), 100);
    TGraphVolumeTimes times;
    times.setVariables(blows.Locked(), 400, 300);
    times.GraphSize(c.Canvas);
    EXPECT_EQ(times.MaxX(), 6) << "0.1 minutes is 6 seconds";
    EXPECT_EQ(times.MaxY(), 5);
}

TEST(TGraphLungFunction, DrawsAxesTitlesAndEveryBlowsCurve)
{
    const auto blows = Blows({{{0, 0}, {1, 500}, {4, 0}}, {{0, 0}, {2, 300}}, {{1, 100}}}, {});
    for (const double dpi : {96.0, 600.0}) {
        SCOPED_TRACE(dpi);
        TRecordingCanvas c(dpi);
        TGraphFlowVolumeLoops loops;
        loops.setVariables(blows.Locked(), 400, 300);
        loops.DrawGraph(0, 0, c.Canvas);
        // Fixed metrics: a line 20 high, "00.00" 50 wide. The Y scale is a tick (10), the labels (50) and
        // the title line (20) with a margin (10): the plot runs from x 90 to 380 (a right margin of two
        // digits) and from y 20 (a title line) to 240 (above a 60-pixel X scale).
        // Volume to 4 litres, flow to 500 litres a minute.
        const QStringList expected = {"Volume (litres)",        "0",   "1",  "2", "3", "4",
                                      "Flow (litres / minute)", "100", "500"};
        for (const QString &text : expected)
            EXPECT_NE(c.Device.findText(text), nullptr) << text.toStdString();
        const auto *flow = c.Device.findText(QStringLiteral("Flow (litres / minute)"));
        EXPECT_EQ(flow->Angle, -90);
        EXPECT_NEAR(flow->TopLeft.x(), 90 - 80, 0.01);
        const auto *volume = c.Device.findText(QStringLiteral("Volume (litres)"));
        EXPECT_NEAR(volume->TopLeft.y(), 240 + 30, 0.01);
        // The curves in the default black pen, point to point: 3, 2 and 1 lines (the lone point a dot).
        std::vector<QLineF> curves;
        for (const auto &line : c.Device.Lines)
            if (line.Sequence > c.Device.findText(QStringLiteral("500"))->Sequence)
                curves.push_back(line.Line);
        // The first is the Y axis's own line, drawn after its labels.
        ASSERT_EQ(curves.size(), 7U);
        curves.erase(curves.begin());
        EXPECT_EQ(curves[0], QLineF(90, 240, 90, 240));
        EXPECT_EQ(curves[1], QLineF(90, 240, 162, 20)) << "72.5 pixels a litre, rounded half to even";
        EXPECT_EQ(curves[2], QLineF(162, 20, 380, 240));
        EXPECT_EQ(curves[5], QLineF(162, 196, 162, 196));
    }
}

TEST(TGraphLungFunction, AReadingWithoutBlowsDrawsAxesOnly)
{
    const TSpirometryBlowListContainer none;
    TRecordingCanvas c(96);
    TGraphVolumeTimes times;
    times.setVariables(none.Locked(), 300, 200);
    times.DrawGraph(0, 0, c.Canvas);
    EXPECT_EQ(times.MaxX(), 0);
    EXPECT_EQ(times.MaxY(), 0);
    EXPECT_NE(c.Device.findText(QStringLiteral("Time (seconds)")), nullptr);
    EXPECT_NE(c.Device.findText(QStringLiteral("0")), nullptr);
}

} // namespace
