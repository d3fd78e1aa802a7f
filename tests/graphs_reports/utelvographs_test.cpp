// The graph framework: the canvas's platform coordinates, the value map, the axes, the shift pattern,
// the watermark and the clip every graph draws inside.

#include "foundation/sysutils.h"
#include "graphs_reports/utelvographs.h"
#include "graphtesting.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// A graph of fixed size that runs the test's drawing inside DrawGraph, with the protected drawers at hand.
class TProbeGraph : public TTelvoCategoryXValueYGraph
{
public:
    int GraphHeight() const override { return 200; }
    int GraphWidth() const override { return 300; }
    std::function<void(TProbeGraph &)> Body;
    float ProbeScale = 1.0F;

    using TGraph::DrawXAxis;
    using TGraph::DrawXAxisVerticalLabels;
    using TGraph::DrawYAxis;
    TGraphCanvas &ProbeCanvas() const { return Canvas(); }

protected:
    void CalculateSizes() override
    {
        TTelvoCategoryXValueYGraph::CalculateSizes();
        FScale = ProbeScale;
    }
    void Draw() override
    {
        if (Body)
            Body(*this);
        DrawWatermark();
    }
};

TEST(TGraphCanvas, TextsAndRectanglesStandWhereThePlatformPutThem)
{
    for (const double dpi : {96.0, 600.0}) {
        SCOPED_TRACE(dpi);
        TRecordingCanvas c(dpi);
        c.Canvas.TextOut(40, 30, QStringLiteral("Ag"));
        c.Canvas.VerticalTextOut(10, 200, QStringLiteral("PEF"));
        c.Canvas.Rectangle(5, 6, 25, 16);
        c.Canvas.setPenClear(true);
        c.Canvas.Rectangle(50, 60, 52, 70);
        c.Canvas.setPenClear(false);
        c.Canvas.MoveTo(1, 2);
        c.Canvas.LineTo(11, 12);

        ASSERT_EQ(c.Device.Texts.size(), 2U);
        // The top-left corner of the cell, both for text across and for text reading upwards.
        EXPECT_NEAR(c.Device.Texts[0].TopLeft.x(), 40, 0.01);
        EXPECT_NEAR(c.Device.Texts[0].TopLeft.y(), 30, 0.01);
        EXPECT_EQ(c.Device.Texts[0].Angle, 0);
        EXPECT_NEAR(c.Device.Texts[1].TopLeft.x(), 10, 0.01);
        EXPECT_NEAR(c.Device.Texts[1].TopLeft.y(), 200, 0.01);
        EXPECT_EQ(c.Device.Texts[1].Angle, -90);
        // (l, t, r, b) covers l to r - 1 and t to b - 1, pen and all.
        ASSERT_EQ(c.Device.Rects.size(), 2U);
        EXPECT_EQ(c.Device.Rects[0].Rect, QRectF(5, 6, 20, 10));
        EXPECT_EQ(c.Device.Rects[1].Rect, QRectF(50, 60, 2, 10));
        EXPECT_EQ(c.Device.Rects[1].Pen.style(), Qt::NoPen);
        ASSERT_EQ(c.Device.Lines.size(), 1U);
        EXPECT_EQ(c.Device.Lines[0].Line, QLineF(1, 2, 11, 12));
        // Text is measured with the canvas's metrics, the height as ascent plus descent.
        EXPECT_EQ(c.Canvas.TextWidth(QStringLiteral("00000")), 50);
        EXPECT_EQ(c.Canvas.TextHeight(QStringLiteral("Ag")), 20);
        EXPECT_EQ(c.Canvas.LogPixelsX(), int(dpi));
    }
    EXPECT_EQ(GdiRect(5, 6, 25, 16), QRect(5, 6, 20, 10));
}

TEST(TGraphCanvas, ColoursAreStoredAsBlueGreenRed)
{
    TRecordingCanvas c(96);
    c.Canvas.setPen(TPenValues{255, 3, psDot, pmCopy});
    c.Canvas.setBrush(TBrushValues{16711680, bsSolid});
    c.Canvas.Rectangle(0, 0, 50, 50);
    c.Canvas.setBrush(TBrushValues{0, bsClear});
    c.Canvas.Rectangle(0, 0, 50, 50);
    ASSERT_EQ(c.Device.Rects.size(), 2U);
    EXPECT_EQ(c.Device.Rects[0].Pen.color(), QColor(255, 0, 0));
    EXPECT_EQ(c.Device.Rects[0].Pen.width(), 3);
    EXPECT_EQ(c.Device.Rects[0].Pen.style(), Qt::DotLine);
    EXPECT_EQ(c.Device.Rects[0].Brush.color(), QColor(0, 0, 255));
    EXPECT_EQ(c.Device.Rects[1].Brush.style(), Qt::NoBrush);
}

TEST(TGraphCanvas, TextsTakeTheirColourAndEverythingElseTheCanvasPen)
{
    TRecordingCanvas c(96);
    const TPenValues dotted{255, 3, psDot, pmCopy};
    c.Canvas.setPen(dotted);
    c.Canvas.setFontColor(RGBColour(0, 0, 255));
    c.Canvas.TextOut(0, 0, QStringLiteral("a"));
    c.Canvas.TextOut(0, 20, QStringLiteral("b"));
    c.Canvas.MoveTo(0, 40);
    c.Canvas.LineTo(50, 40);
    c.Canvas.TextOut(0, 60, QStringLiteral("c"));
    c.Canvas.Rectangle(0, 80, 50, 90);
    c.Canvas.TextOut(0, 100, QStringLiteral("d"));
    c.Canvas.VerticalTextOut(0, 200, QStringLiteral("e"));
    c.Canvas.TextOut(0, 220, QStringLiteral("f"));
    c.Canvas.ClipBegin(QRect(0, 0, 500, 500));
    c.Canvas.LineTo(50, 240);
    c.Canvas.TextOut(0, 260, QStringLiteral("g"));
    c.Canvas.ClipEnd();
    c.Canvas.TextOut(0, 280, QStringLiteral("h"));
    const QPen painterPen = c.Canvas.Painter()->pen();
    c.Canvas.TextOut(0, 300, QStringLiteral("i"));
    c.Canvas.setPen(TPenValues{0, 1, psSolid, pmCopy});
    c.Canvas.LineTo(50, 320);

    ASSERT_EQ(c.Device.Texts.size(), 9U);
    for (const auto &text : c.Device.Texts)
        EXPECT_EQ(text.Color, QColor(0, 0, 255)) << text.Text.toStdString();
    ASSERT_EQ(c.Device.Lines.size(), 3U);
    ASSERT_EQ(c.Device.Rects.size(), 1U);
    for (const QPen &pen :
         {c.Device.Lines[0].Pen, c.Device.Lines[1].Pen, c.Device.Rects[0].Pen, painterPen}) {
        EXPECT_EQ(pen.color(), QColor(255, 0, 0));
        EXPECT_EQ(pen.width(), 3);
        EXPECT_EQ(pen.style(), Qt::DotLine);
    }
    EXPECT_EQ(c.Device.Lines[2].Pen.color(), QColor(0, 0, 0));
    EXPECT_EQ(c.Device.Lines[2].Pen.style(), Qt::SolidLine);
}

TEST(TGraphCanvas, ThePainterDrawsOnInTheCanvasPenAfterTheGraph)
{
    TRecordingPaintDevice device;
    QPainter painter(&device);
    {
        TFixedTextMeasurer metrics;
        TGraphCanvas canvas(painter, device, metrics);
        canvas.setPen(TPenValues{255, 2, psSolid, pmCopy});
        canvas.TextOut(0, 0, QStringLiteral("a"));
    }
    EXPECT_EQ(painter.pen().color(), QColor(255, 0, 0));
    EXPECT_EQ(painter.pen().width(), 2);
}

TEST(TGraphCanvas, AMeasuringCanvasRefusesToDraw)
{
    TRecordingPaintDevice device;
    TGraphCanvas canvas(device);
    EXPECT_EQ(canvas.Painter(), nullptr);
    EXPECT_THROW(canvas.TextOut(0, 0, QStringLiteral("x")), Exception);
}

TEST(MapValue, MapsLinearlyWithExactEnds)
{
    struct Case
    {
        int p1, p2;
        long double v, max, min;
        int expected;
    };
    const Case cases[] = {
        {10, 110, 5, 10, 0, 60},                                  // halfway
        {10, 110, 7, 5, 5, 10},                                   // Max = Min gives P1 whatever the value
        {10, 110, 10, 10, 0, 110},                                // V = Max gives P2 exactly
        {10, 110, 0, 10, 0, 10},                                  // V = Min gives P1
        {500, 100, 300, 540, 300, 500},                           // Y runs upwards
        {500, 100, 420, 540, 300, 300}, {0, 100, 20, 10, 0, 200}, // beyond the range: no clipping
        {0, 100, -5, 10, 0, -50},       {0, 10, 0.25, 1, 0, 2},   // 2.5 rounds half to even
        {0, 100, 0.125, 1, 0, 12},                                // 12.5 likewise
    };
    for (const Case &c : cases)
        EXPECT_EQ(MapValue(c.p1, c.p2, c.v, c.max, c.min), c.expected)
            << c.p1 << " " << c.p2 << " " << double(c.v);
    EXPECT_THROW(MapValue(0, 2000000000, 1e10L, 1, 0), EIntOverflow);
}

TEST(FormatGraphValue, FormatsAsTheGraphsFormatStringsAsk)
{
    const std::pair<QString, long double> cases[] = {
        {QStringLiteral("%.0f"), 3.5},   {QStringLiteral("%-.0f"), 420}, {QStringLiteral("%-1.2f"), 3.456},
        {QStringLiteral("%.0f%"), 95.4}, {QStringLiteral("%.0d"), 7},    {QStringLiteral("%.1f"), 0.3},
    };
    const QString expected[] = {"4", "420", "3.46", "95%", "7", "0.3"};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(FormatGraphValue(cases[i].first, cases[i].second), expected[i])
            << cases[i].first.toStdString();
}

TEST(TGraphAxes, TheYAxisKeepsItsLastLabelWhileTheXAxisMayLoseIt)
{
    TRecordingCanvas c(96);
    TProbeGraph graph;
    graph.Body = [](TProbeGraph &g) {
        g.DrawYAxis(100, 95, 0, 1, 0.1L, 90, 300, 200, QStringLiteral("%.1f"));
        g.DrawXAxis(400, 405, 0, 1, 0.1L, 410, 100, 200, QStringLiteral("%.1f"));
    };
    graph.DrawGraph(0, 0, c.Canvas);

    QStringList y;
    QStringList x;
    for (const auto &text : c.Device.Texts)
        (text.TopLeft.y() < 400 ? y : x) << text.Text;
    EXPECT_EQ(y, QStringList({"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}));
    // 0.1 added ten times is a hair over 1: the X axis stops before it.
    EXPECT_EQ(x.size(), 10);
    EXPECT_EQ(x.last(), "0.9");
    // Y: the tick from the axis line to the tick end, the label's right edge at L and centred on the tick.
    const auto *half = c.Device.findText(QStringLiteral("0.5"));
    ASSERT_NE(half, nullptr);
    EXPECT_NEAR(half->TopLeft.x(), 90 - 30, 0.01);
    EXPECT_NEAR(half->TopLeft.y(), 250 - 10, 0.01);
    // X: the label centred on its tick with its top at L; then the axis line from P1 to P2.
    const QPointF xLabel = c.Device.Texts[c.Device.Texts.size() - 10 + 2].TopLeft;
    EXPECT_NEAR(xLabel.x(), 120 - 15, 0.01);
    EXPECT_NEAR(xLabel.y(), 410, 0.01);
    EXPECT_EQ(c.Device.Lines.back().Line, QLineF(100, 400, 200, 400));
    EXPECT_EQ(c.Device.Lines[5].Line, QLineF(100, 250, 95, 250));
}

TEST(TGraphAxes, VerticalLabelsStandOnTheirTicks)
{
    TRecordingCanvas c(96);
    TProbeGraph graph;
    graph.Body = [](TProbeGraph &g) {
        g.DrawXAxisVerticalLabels(400, 405, 0, 2, 1, 450, 100, 300, QStringLiteral("%.0f"));
    };
    graph.DrawGraph(0, 0, c.Canvas);
    ASSERT_EQ(c.Device.Texts.size(), 3U);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.Device.Texts[i].Angle, -90);
        EXPECT_NEAR(c.Device.Texts[i].TopLeft.x(), 100 + 100 * i - 5, 0.01);
        EXPECT_NEAR(c.Device.Texts[i].TopLeft.y(), 450 - 20, 0.01);
    }
}

struct TPatternCase
{
    TelvoShiftType Shift;
    int Falling; // lines "\"
    int Rising;  // lines "/"
    int Spacing;
};

// Lines drawn in one call show what drawing them one by one shows, whatever the pen, antialiasing, the
// image's pixel ratio and the painter's shift (a raster painter draws one call's lines together only where
// that gives the same pixels); the pen ends where the last line does.
TEST(TGraphCanvas, LinesShowWhatLineToShowsOneByOne)
{
    // Diagonals as the shift patterns draw them, lines crossing them, a level line, two close lines and a dot.
    std::vector<QLine> lines;
    for (int x = 10; x < 60; x += 5)
        lines.emplace_back(x, 10, x + 5, 15);
    lines.emplace_back(12, 8, 30, 30);
    lines.emplace_back(40, 8, 20, 28);
    lines.emplace_back(5, 20, 70, 20);
    // Two lines side by side, whose edges share pixels.
    lines.emplace_back(10, 30, 70, 33);
    lines.emplace_back(10, 31, 70, 34);
    lines.emplace_back(33, 33, 33, 33);
    struct TCase
    {
        const char *What;
        TPenValues Pen;
        bool Antialiased;
        qreal Ratio;
        QPointF Shift;
    };
    const TCase cases[] = {
        {"one pixel", {RGBColour(0, 160, 160), 1, psSolid, pmCopy}, false, 1, {0, 0}},
        {"one pixel, shifted", {RGBColour(0, 160, 160), 1, psSolid, pmCopy}, false, 1, {3.5, 1.25}},
        {"three pixels", {RGBColour(200, 0, 0), 3, psSolid, pmCopy}, false, 1, {0, 0}},
        {"dotted", {RGBColour(0, 0, 0), 1, psDot, pmCopy}, false, 1, {0, 0}},
        {"antialiased", {RGBColour(0, 0, 200), 1, psSolid, pmCopy}, true, 1, {0, 0}},
        {"two device pixels a pixel", {RGBColour(0, 160, 160), 1, psSolid, pmCopy}, false, 2, {0, 0}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const auto draw = [&c](const std::function<void(TGraphCanvas &)> &lines) {
            QImage image(QSize(80, 40) * c.Ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.Ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            TFixedTextMeasurer metrics;
            TGraphCanvas canvas(painter, image, metrics);
            painter.setRenderHint(QPainter::Antialiasing, c.Antialiased);
            painter.translate(c.Shift);
            canvas.setPen(c.Pen);
            lines(canvas);
            const QPoint pen(canvas.PenX(), canvas.PenY());
            painter.end();
            return std::make_pair(image, pen);
        };
        const auto oneCall = draw([&lines](TGraphCanvas &canvas) { canvas.Lines(lines); });
        const auto oneByOne = draw([&lines](TGraphCanvas &canvas) {
            for (const QLine &line : lines) {
                canvas.MoveTo(line.x1(), line.y1());
                canvas.LineTo(line.x2(), line.y2());
            }
        });
        EXPECT_EQ(oneCall.first, oneByOne.first);
        EXPECT_EQ(oneCall.second, QPoint(33, 33));
        EXPECT_EQ(oneByOne.second, QPoint(33, 33));
    }
}

TEST(DrawShiftPattern, HatchesEachShiftTypeInItsDirectionAndSpacing)
{
    // A 40 x 25 rectangle: with spacing 10 there are 4 cells a row and 3 rows (the last 5 high); with
    // spacing 5, 8 cells and 5 rows.
    const TPatternCase cases[] = {
        {osRest, 0, 0, 0}, {osBlank, 0, 12, 10},    {osGenericWork, 12, 0, 10},
        {osDay, 40, 0, 5}, {osAfternoon, 0, 40, 5}, {osNight, 40, 40, 5},
    };
    for (const TPatternCase &p : cases) {
        SCOPED_TRACE(p.Shift);
        TRecordingCanvas c(96);
        DrawShiftPattern(c.Canvas, GdiRect(100, 50, 140, 75), p.Shift, 10);
        int falling = 0;
        int rising = 0;
        for (const auto &line : c.Device.Lines) {
            const QLineF l = line.Line;
            EXPECT_EQ(std::abs(l.dx()), l.dy()) << "45 degrees, drawn downwards";
            EXPECT_LE(l.dy(), p.Spacing);
            (l.dx() > 0 ? falling : rising)++;
            EXPECT_GE(std::min(l.x1(), l.x2()), 100);
            EXPECT_LE(std::max(l.x1(), l.x2()), 140);
            EXPECT_GE(l.y1(), 50);
            EXPECT_LE(l.y2(), 75);
        }
        EXPECT_EQ(falling, p.Falling);
        EXPECT_EQ(rising, p.Rising);
        if (p.Falling > 0) {
            // "\" cells start at the left edge, p.Spacing apart.
            EXPECT_EQ(c.Device.Lines[0].Line, QLineF(100, 50, 100 + p.Spacing, 50 + p.Spacing));
            EXPECT_EQ(c.Device.Lines[1].Line.p1(), QPointF(100 + p.Spacing, 50));
        }
        if (p.Rising > 0) {
            // "/" cells start at the right edge.
            EXPECT_EQ(c.Device.Lines[p.Falling].Line, QLineF(140, 50, 140 - p.Spacing, 50 + p.Spacing));
        }
    }
    // The last row is cut at the bottom edge.
    TRecordingCanvas c(96);
    DrawShiftPattern(c.Canvas, GdiRect(100, 50, 140, 75), osGenericWork, 10);
    EXPECT_EQ(c.Device.Lines.back().Line, QLineF(130, 70, 135, 75));
}

TEST(DrawShiftPattern, RefusesAnUnknownShiftType)
{
    TRecordingCanvas c(96);
    try {
        DrawShiftPattern(c.Canvas, GdiRect(0, 0, 10, 10), static_cast<TelvoShiftType>(6), 10);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Cannot draw background pattern - shift type not recognised 6"));
    }
}

TEST(DrawShiftPattern, ATinySpacingStillEnds)
{
    TRecordingCanvas c(96);
    DrawShiftPattern(c.Canvas, GdiRect(0, 0, 4, 2), osNight, 1);
    EXPECT_EQ(c.Device.Lines.size(), 16U);
}

TEST(TGraph, DrawsInsideItsOwnRectangleOnTheCallersBrush)
{
    TRecordingCanvas c(96);
    TProbeGraph graph;
    graph.Body = [](TProbeGraph &g) {
        g.ProbeCanvas().MoveTo(0, 0);
        g.ProbeCanvas().LineTo(1000, 1000);
        g.ProbeCanvas().TextOut(5, 5, QStringLiteral("x"));
        g.ProbeCanvas().Rectangle(0, 0, 2000, 2000);
    };
    EXPECT_EQ(graph.GraphSize(c.Canvas), QSize(300, 200));
    EXPECT_TRUE(c.Device.Rects.empty()) << "measuring draws nothing";
    c.Canvas.setBrush(TBrushValues{0x00FF00, bsSolid});
    graph.DrawGraph(10, 20, c.Canvas);
    ASSERT_EQ(c.Device.Rects.size(), 2U);
    // The background first, in the caller's brush without an outline.
    EXPECT_EQ(c.Device.Rects[0].Rect, QRectF(10, 20, 300, 200));
    EXPECT_EQ(c.Device.Rects[0].Brush.color(), QColor(0, 255, 0));
    EXPECT_EQ(c.Device.Rects[0].Pen.style(), Qt::NoPen);
    // Then the graph's own defaults: black pen, white brush.
    EXPECT_EQ(c.Device.Rects[1].Brush.color(), QColor(Qt::white));
    EXPECT_EQ(c.Device.Rects[1].Pen.color(), QColor(Qt::black));
    // Its rectangle, and the column and row past it where a plot frame's far edges stand.
    const QRectF clip(10, 20, 301, 201);
    for (const auto &rect : c.Device.Rects)
        EXPECT_EQ(rect.Clip, clip);
    EXPECT_EQ(c.Device.Lines[0].Clip, clip);
    EXPECT_EQ(c.Device.Texts[0].Clip, clip);
    // The clip ends with the graph.
    c.Canvas.Rectangle(0, 0, 5, 5);
    EXPECT_TRUE(c.Device.Rects.back().Clip.isNull());
}

TEST(TGraph, TheWatermarkTilesAHalfScaleGraphOnly)
{
    const QImage watermark(100, 50, QImage::Format_ARGB32);
    for (const float scale : {0.5F, 1.0F}) {
        TRecordingCanvas c(96);
        TProbeGraph graph;
        graph.ProbeScale = scale;
        graph.setWatermark(&watermark);
        graph.DrawGraph(7, 9, c.Canvas);
        if (scale == 1.0F) {
            EXPECT_TRUE(c.Device.Images.empty());
            continue;
        }
        // Whole tiles only: 3 across 300 and 4 down 200.
        ASSERT_EQ(c.Device.Images.size(), 12U);
        EXPECT_EQ(c.Device.Images[0].Target, QRectF(7, 9, 100, 50));
        EXPECT_EQ(c.Device.Images.back().Target, QRectF(207, 159, 100, 50));
    }
    TRecordingCanvas c(96);
    TProbeGraph graph;
    graph.ProbeScale = 0.5F;
    const QImage empty;
    graph.setWatermark(&empty);
    graph.DrawGraph(0, 0, c.Canvas);
    EXPECT_TRUE(c.Device.Images.empty());
}

} // namespace
