// The daily maximum, minimum and mean chart at 96 dpi with fixed text metrics: a text is 20 pixels high
// and 10 a character wide, so the left scale is 110 wide ("Work Hours0"), the strip 107 high, a value
// step 38 pixels (19 at half scale), a day column 19 and a day-table row 26: a line of text with a margin
// of 2 above and below it inside the grid lines.

#include "analysis/ucalcobjects.h"
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"
#include "maxminmeanfixture.h"
#include "support/recordingsink.h"
#include "support_gui/referenceimage.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr int ScaleWidth = 110;
constexpr int Column = 19;
constexpr int PlotTop = 107;
constexpr int Row = 26;
// From a day-table cell's grid line to its text.
constexpr int Inset = 3;

const QColor MinColour(255, 0, 0);
const QColor MaxColour(0, 0, 255);

// The week with gaps, calculated day by calendar day, the predicted value as given.
std::unique_ptr<TCalculatedRecord> AWeek(float predicted,
                                         const std::function<void(TRecordBuilder &)> &more = {})
{
    return std::make_unique<TCalculatedRecord>(
        [&](TRecordBuilder &record) {
            record.Predicted(ortPEF, predicted);
            DaysOfReadings(record, AWeekWithGaps());
            if (more)
                more(record);
        },
        CalendarDays);
}

// The chart of the calculation drawn on a canvas as wide as its days and its legend, or as given.
struct TDrawnChart
{
    explicit TDrawnChart(const TCalculatedRecord &r, int firstDay = 0, int width = 0,
                         const TCalculateTelvo2bScore *solarData = nullptr, float scale = 1.0F)
        : Chart(Canvas.Canvas, QSize(width, 0))
    {
        Chart.setInputData(&r.Record.View(), r.Calc.get(), solarData, false, &Sink);
        Chart.setFirstDayIndex(firstDay);
        Chart.Draw(scale);
    }
    const TRecordingPaintDevice &Device() const { return Canvas.Device; }
    TRecordingCanvas Canvas{96};
    TRecordingSink Sink;
    TChartOnCanvas Chart;
};

} // namespace

TEST(TDrawMaxMinMeanGraph, ScalesFromTheDailyExtremesAndAPredictedValueNearThem)
{
    struct Case
    {
        const char *What;
        float Predicted;
        long double MinPef, MaxPef;
    };
    // Daily maxima reach 520 and minima 430: 420 to 520 is five steps of 20, widened to nine.
    const Case cases[] = {
        {"no predicted value", 0, 380, 560},
        {"a predicted value above the maxima", 600, 420, 600},
        {"a predicted value among the readings", 500, 380, 560},
        {"a predicted value below the minima", 300, 300, 520},
        {"a predicted value 1000 or more away is left out", 1700, 380, 560},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.What);
        const auto r = AWeek(k.Predicted);
        const TDrawnChart drawn(*r);
        const TChartOnCanvas &chart = drawn.Chart;
        ASSERT_TRUE(chart.DataValid());
        EXPECT_EQ(chart.MinPef(), k.MinPef);
        EXPECT_EQ(chart.MaxPef(), k.MaxPef);
        EXPECT_EQ(chart.OneCM(), 38);
        EXPECT_EQ(chart.HalfCM(), Column);
        const int steps = static_cast<int>((k.MaxPef - k.MinPef) / 20);
        EXPECT_GE(steps, 8);
        EXPECT_EQ(chart.YScaleHeight(), steps * 38);
        EXPECT_EQ(chart.YPosOfVal(k.MaxPef), PlotTop);
        EXPECT_EQ(chart.YPosOfVal(k.MinPef), PlotTop + steps * 38);
        // The labels from the top down, one a step, right-aligned a character left of the axis.
        for (int i = 0; i <= steps; ++i) {
            const QString label = QString::number(static_cast<int>(k.MaxPef) - 20 * i);
            const auto *text = drawn.Device().findText(label);
            ASSERT_NE(text, nullptr) << label.toStdString();
            EXPECT_NEAR(text->TopLeft.x(), ScaleWidth - 10 - label.size() * 10, 0.5);
            EXPECT_NEAR(text->TopLeft.y(), PlotTop + 38 * i - 10, 0.5);
        }
    }
}

TEST(TDrawMaxMinMeanGraph, HalfScaleHalvesTheValueStepsButNotTheColumns)
{
    for (const T3S halfScale : {tsNo, tsYes}) {
        const TCalculatedRecord r(
            [&](TRecordBuilder &record) {
                DaysOfReadings(record, AWeekWithGaps());
                record.Demographic().setHalfScale(halfScale);
            },
            CalendarDays);
        TRecordingPaintDevice reference(QSize(100, 100), 96, 96);
        TFixedTextMeasurer metrics;
        TDrawMaxMinMeanGraphToMetaFile chart(reference, &r.Record.View(), r.Calc.get(), nullptr, false,
                                             nullptr, nullptr, &metrics);
        const int step = halfScale == tsYes ? 19 : 38;
        EXPECT_EQ(chart.Scale(), halfScale == tsYes ? 0.5F : 1.0F);
        EXPECT_EQ(chart.OneCM(), step);
        EXPECT_EQ(chart.HalfCM(), Column);
        EXPECT_EQ(chart.YScaleHeight(), 9 * step);
        // The strip's 20 % is one value step high.
        EXPECT_EQ(chart.DVGraphHeight(), step * 5 / 2 + 10 + 2);
        EXPECT_EQ(chart.DayRect(1).Left - chart.DayRect(0).Left, Column);
    }
}

TEST(TDrawMaxMinMeanGraph, MapsPositionsToDaysAtColumnEdgesInGapsAndPastTheLastDay)
{
    const auto r = AWeek(0);
    for (const int first : {0, 2}) {
        SCOPED_TRACE(first);
        const TDrawnChart drawn(*r, first);
        const TChartOnCanvas &chart = drawn.Chart;
        const int bottom = PlotTop + 9 * 38;
        // Columns start one pixel right of the axis at 110; eight days from the first shown.
        const struct
        {
            int X, Day;
        } positions[] = {{0, -1},
                         {ScaleWidth, -1},
                         {ScaleWidth + 1, first},
                         {ScaleWidth + Column - 1, first},
                         {ScaleWidth + Column, first + 1},
                         {ScaleWidth + (8 - first) * Column - 1, 7},
                         {ScaleWidth + (8 - first) * Column, -1},
                         {5000, -1}};
        for (const auto &p : positions)
            EXPECT_EQ(chart.DayIndexAtPos(p.X, 300), p.Day) << p.X;

        const int left = ScaleWidth + 1 + (3 - first) * Column;
        EXPECT_EQ(chart.DayRect(3), (TGdiRect{left, PlotTop, left + Column - 1, bottom}));
        EXPECT_EQ(chart.DaysRect(3, 3), (TGdiRect{left, PlotTop, left + Column - 2, bottom}));
        EXPECT_EQ(chart.DaysRect(3, 5), (TGdiRect{left, PlotTop, left + 3 * Column - 2, bottom}));
        EXPECT_EQ(chart.XPosOfCategory(3), left);

        // A date-time by its share of the day that holds it; the start of a day is its left edge.
        const int origin = ScaleWidth - first * Column;
        EXPECT_EQ(chart.XPosOfDateTime(true, At(2, 12)), origin + 2 * Column + 9);
        EXPECT_EQ(chart.XPosOfDateTime(false, At(2, 12)), origin + 2 * Column + 9);
        EXPECT_EQ(chart.XPosOfDateTime(true, At(3, 0)), origin + 3 * Column);
        EXPECT_EQ(chart.XPosOfDateTime(true, At(7, 23, 59)), origin + 7 * Column + 18);
        // Past the last day, before the record, and before the first day shown.
        EXPECT_EQ(chart.XPosOfDateTime(true, At(8, 12)), -1);
        EXPECT_EQ(chart.XPosOfDateTime(true, At(-1, 12)), -1);
        EXPECT_EQ(chart.XPosOfDateTime(true, At(1, 12)), first == 0 ? origin + Column + 9 : -1);
    }
}

TEST(TDrawMaxMinMeanGraph, ClampsSpansBetweenThePlotsDrawnAxes)
{
    // Eight days: a span (a complex, a suspect pattern) clamped at the value axis on the left and at the
    // plot's right axis, never into the legend that starts five pixels past the column after the last.
    const auto r = AWeek(0);
    for (const int first : {0, 2}) {
        SCOPED_TRACE(first);
        const TDrawnChart drawn(*r, first);
        const TChartOnCanvas &chart = drawn.Chart;
        const int right = ScaleWidth + (8 - first) * Column;
        const QLine rightAxis(right, PlotTop, right, PlotTop + chart.YScaleHeight());
        const std::vector<QLine> frame = LinesIn(drawn.Device(), Qt::black, Qt::SolidLine);
        EXPECT_NE(std::find(frame.begin(), frame.end(), rightAxis), frame.end());
        const int legend = right + 1 + 5;
        const struct
        {
            int X, Clamped;
            bool Inside;
        } cases[] = {{0, ScaleWidth, false},
                     {ScaleWidth - 1, ScaleWidth, false},
                     {ScaleWidth, ScaleWidth, true},
                     {right - Column, right - Column, true},
                     {right, right, true},
                     {right + 1, right, false},
                     {legend, right, false},
                     {right + ScaleWidth, right, false},
                     {5000, right, false}};
        for (const auto &k : cases) {
            int x = k.X;
            EXPECT_EQ(chart.ClampToPlot(x), k.Inside) << k.X;
            EXPECT_EQ(x, k.Clamped) << k.X;
        }
    }
}

TEST(TDrawMaxMinMeanGraph, DrawsTheDailyLinesByTheRunRule)
{
    // Day 3 and day 5 have no readings: day 4 stands alone. Values map to 449 - 1.9 x (v - 380).
    const auto r = AWeek(500);
    const TDrawnChart drawn(*r);
    const auto &device = drawn.Device();
    // Centres at 119 + 19 c; a lone day is a level half a column to each side.
    // Left of the legend, which starts at 110 + 8 x 19 + 1 + 5.
    const int legend = 268;
    EXPECT_EQ(LinesIn(device, MinColour, Qt::DotLine, legend),
              (std::vector<QLine>{
                  {119, 335, 138, 316}, {138, 316, 157, 354}, {186, 297, 204, 297}, {233, 335, 252, 316}}));
    EXPECT_EQ(LinesIn(device, MaxColour, Qt::DotLine, legend),
              (std::vector<QLine>{
                  {119, 221, 138, 202}, {138, 202, 157, 183}, {186, 221, 204, 221}, {233, 259, 252, 202}}));
    // The mean: a level across each column with risers between neighbours, gaps at days without readings.
    std::vector<QLine> mean;
    for (const auto &line : device.Lines)
        if (line.Pen.color() == Qt::black && line.Pen.style() == Qt::SolidLine && line.Clip.isNull() &&
            line.Line.y1() > PlotTop && line.Line.y2() > PlotTop && line.Line.x1() > ScaleWidth - 1 &&
            line.Line.x2() < 300 && line.Line.p1() != QPointF(ScaleWidth, PlotTop))
            mean.push_back(Rounded(line.Line));
    const std::vector<QLine> expectedMean = {
        {110, 278, 129, 278}, {129, 278, 129, 259}, {129, 259, 148, 259},
        {148, 259, 148, 240}, {148, 240, 167, 240}, {186, 259, 205, 259},
        {224, 297, 243, 297}, {243, 297, 243, 259}, {243, 259, 262, 259}};
    for (const QLine &line : expectedMean)
        EXPECT_NE(std::find(mean.begin(), mean.end(), line), mean.end()) << line.x1() << "," << line.y1();
    // The diurnal variation by the predicted value, 106 - 1.9 x per cent, centres at 120 + 19 c, inside
    // the strip.
    std::vector<QLine> dv;
    for (const auto &line : device.Lines)
        if (line.Clip == QRectF(110, 11, 152, 95))
            dv.push_back(Rounded(line.Line));
    EXPECT_EQ(dv, (std::vector<QLine>{
                      {120, 83, 139, 83}, {139, 83, 158, 72}, {187, 91, 205, 91}, {234, 91, 253, 83}}));
    EXPECT_NE(device.findText(QStringLiteral("By Predicted")), nullptr);
    EXPECT_EQ(LinesIn(device, Qt::black, Qt::DashDotLine), (std::vector<QLine>{{110, 221, 263, 221}}));
}

TEST(TDrawMaxMinMeanGraph, ARecordWithoutAPredictedValue)
{
    const auto r = AWeek(0);
    const TDrawnChart drawn(*r);
    const auto &device = drawn.Device();
    // The strip by the whole record's mean, dotted.
    int dotted = 0;
    for (const auto &line : device.Lines)
        if (line.Clip == QRectF(110, 11, 152, 95)) {
            EXPECT_EQ(line.Pen.style(), Qt::DotLine);
            ++dotted;
        }
    EXPECT_EQ(dotted, 4);
    EXPECT_NE(device.findText(QStringLiteral("By Whole Record Mean")), nullptr);
    EXPECT_EQ(device.findText(QStringLiteral("By Predicted")), nullptr);
    EXPECT_TRUE(LinesIn(device, Qt::black, Qt::DashDotLine).empty());
}

// Mended: a predicted value the scale leaves out would get its line far outside the plot.
TEST(TDrawMaxMinMeanGraph, DrawsThePredictedLineOnlyWithinTheScale)
{
    for (const float predicted : {600.0F, 1700.0F}) {
        const auto r = AWeek(predicted);
        const TDrawnChart drawn(*r);
        const auto lines = LinesIn(drawn.Device(), Qt::black, Qt::DashDotLine);
        if (predicted == 600.0F) {
            EXPECT_EQ(lines, (std::vector<QLine>{{110, PlotTop, 263, PlotTop}}));
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

// Mended: a custom timeline whose Min equals its Max would divide by zero.
TEST(TDrawMaxMinMeanGraph, DrawsCustomTimelinesOverTheirOwnRangeAndNoneWithoutOne)
{
    const auto r = AWeek(0, [](TRecordBuilder &record) {
        AddCustomTimeline(record, QStringLiteral("Cough"), 0, 10, 0x00008000);
        AddCustomTimeline(record, QStringLiteral("Flat"), 5, 5, 0x00800080);
        for (const int day : {0, 1, 4})
            for (const int timeline : {0, 1})
                record.Custom(timeline, static_cast<float>(day * 2), At(day, 9));
    });
    const TDrawnChart drawn(*r);
    const auto &device = drawn.Device();
    // 0 at the plot's bottom (449), 10 at its top (107).
    EXPECT_EQ(LinesIn(device, QColor(0, 128, 0), Qt::SolidLine, 268),
              (std::vector<QLine>{{119, 449, 138, 381}, {186, 175, 204, 175}}));
    EXPECT_TRUE(LinesIn(device, QColor(128, 0, 128), Qt::SolidLine, 268).empty());
    // Both keep their legend rows, below the daily lines' three: rows are 22 apart.
    EXPECT_EQ(LinesIn(device, QColor(0, 128, 0), Qt::SolidLine).front(),
              QLine(268, PlotTop + 10 + 3 * 22, 289, PlotTop + 10 + 3 * 22));
    EXPECT_EQ(LinesIn(device, QColor(128, 0, 128), Qt::SolidLine).front(),
              QLine(268, PlotTop + 10 + 4 * 22, 289, PlotTop + 10 + 4 * 22));
    EXPECT_NE(device.findText(QStringLiteral("Flat")), nullptr);
    EXPECT_THROW(drawn.Chart.YPosOfCustomVal(1, 5), EZeroDivide);
}

namespace {

// The ellipses drawn in the colour left of x.
std::vector<QRectF> EllipsesIn(const TRecordingPaintDevice &device, QColor colour, int leftOf)
{
    std::vector<QRectF> ellipses;
    for (const auto &ellipse : device.Ellipses)
        if (ellipse.Pen.color() == colour && ellipse.Rect.right() < leftOf)
            ellipses.push_back(ellipse.Rect);
    return ellipses;
}

// The texts drawn at x, top to bottom.
std::vector<QString> TextsAtX(const TRecordingPaintDevice &device, qreal x)
{
    std::vector<QString> texts;
    for (const auto &text : device.Texts)
        if (std::abs(text.TopLeft.x() - x) < 0.5)
            texts.push_back(text.Text);
    return texts;
}

// The pen's circle in the platform's rectangle: its outline runs half a pixel inside.
QRectF Circle(int left, int top, int right, int bottom)
{
    return QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
}

} // namespace

TEST(TDrawMaxMinMeanGraph, StaggersOverlappingComplexScoresOverThreeRowsAndDropsCirclesAtClampedEnds)
{
    // Four weeks of work on weekdays: six complexes, each overlapping the next (days 0-11, 5-13, 7-18,
    // 12-20, 14-25, 19-27).
    const TCalculatedRecord r([](TRecordBuilder &record) { record.Weeks(4); });
    ASSERT_EQ(r.Calc->Complexes()->Count(), 6);
    const int rows[3] = {PlotTop + 20, PlotTop + 60, PlotTop + 100};
    {
        const TDrawnChart drawn(r);
        std::vector<int> scoreRows;
        for (const auto &text : drawn.Device().Texts)
            if (text.Text == QStringLiteral("4") && text.TopLeft.x() > ScaleWidth && text.TopLeft.y() < 300)
                scoreRows.push_back(RoundInt(text.TopLeft.y()) + 10);
        EXPECT_EQ(scoreRows, (std::vector<int>{rows[0], rows[1], rows[2], rows[0], rows[1], rows[2]}));
        // The first complex from the left edge of day 0 to the right edge of day 11, circled at both ends.
        const auto circles = EllipsesIn(drawn.Device(), Qt::black, 110 + 28 * Column);
        ASSERT_EQ(circles.size(), 12u);
        EXPECT_EQ(circles[0], Circle(111, rows[0] - 4, 119, rows[0] + 4));
        EXPECT_EQ(circles[1], Circle(111 + 12 * Column - 9, rows[0] - 4, 111 + 12 * Column - 1, rows[0] + 4));
    }
    {
        // Scrolled by three days on a canvas of twelve columns (thirteen drawn, days 3 to 15, as a printed
        // page's piece is): the first complex starts left of the plot and loses its circle there; the three
        // that run on past the canvas's edge lose theirs there and have their scores over the part shown,
        // where they stood past the edge or half over it; the last starts after day 16 and is not drawn.
        const int edge = ScaleWidth + 12 * Column;
        const TDrawnChart drawn(r, 3, edge);
        const auto circles = EllipsesIn(drawn.Device(), Qt::black, 100000);
        ASSERT_EQ(circles.size(), 6u);
        EXPECT_EQ(circles[0], Circle(111 + 9 * Column - 9, rows[0] - 4, 111 + 9 * Column - 1, rows[0] + 4));
        for (const QRectF &circle : circles)
            EXPECT_LE(circle.right(), edge);
        std::vector<qreal> scores;
        for (const auto &text : drawn.Device().Texts)
            if (text.Text == QStringLiteral("4") && text.TopLeft.x() > ScaleWidth && text.TopLeft.y() < 300)
                scores.push_back(text.TopLeft.x());
        ASSERT_EQ(scores.size(), 5u);
        for (const qreal x : scores)
            EXPECT_LE(x + 10, edge);
    }
}

TEST(TDrawMaxMinMeanGraph, MarksSuspectPatternsOfTheSolarCalculationAndDropsCirclesAtClampedEnds)
{
    // Seventy rest days at 500 with four days at 400: a possible infection from day 40 over its trough
    // at day 42 to day 43.
    const TCalculatedRecord r(
        [](TRecordBuilder &record) {
            ReadingDays(
                record, 70, {8, 12, 16, 20},
                [](int day, int) { return day >= 40 && day <= 43 ? 400.0F : 500.0F; }, false);
        },
        CalendarDays);
    const TTelvoSuspectPatternAnalysis &patterns = *r.Calc->SuspectPatterns();
    ASSERT_EQ(patterns.Count(), 1);
    ASSERT_EQ(patterns.StartIndexes()[0], 40);
    const int y = PlotTop + 7 * 20;
    const QColor red(255, 0, 0);
    {
        const TDrawnChart drawn(r, 0, 0, r.Calc.get());
        const int left = 111 + 40 * Column;
        const int right = 111 + 44 * Column - 1;
        const int middle = 111 + 42 * Column;
        EXPECT_EQ(LinesIn(drawn.Device(), red, Qt::SolidLine, 1400),
                  (std::vector<QLine>{{left, y, right, y}}));
        EXPECT_EQ(
            EllipsesIn(drawn.Device(), red, 1400),
            (std::vector<QRectF>{Circle(left, y - 4, left + 8, y + 4), Circle(right - 8, y - 4, right, y + 4),
                                 Circle(middle - 8, y - 4, middle, y + 4)}));
    }
    {
        // From day 41 on: the pattern's start is clamped to the axis and has no circle.
        const TDrawnChart drawn(r, 41, ScaleWidth + 10 * Column, r.Calc.get());
        const int right = 111 + 3 * Column - 1;
        const int middle = 111 + Column;
        EXPECT_EQ(LinesIn(drawn.Device(), red, Qt::SolidLine),
                  (std::vector<QLine>{{ScaleWidth, y, right, y}}));
        EXPECT_EQ(EllipsesIn(drawn.Device(), red, 1400),
                  (std::vector<QRectF>{Circle(right - 8, y - 4, right, y + 4),
                                       Circle(middle - 8, y - 4, middle, y + 4)}));
    }
    {
        // Scrolled past it: nothing.
        const TDrawnChart drawn(r, 50, ScaleWidth + 10 * Column, r.Calc.get());
        EXPECT_TRUE(LinesIn(drawn.Device(), red, Qt::SolidLine).empty());
    }
}

TEST(TDrawMaxMinMeanGraph, WritesTheDayFlagsBelowTheWorkHours)
{
    // Calendar days: day 1 has no reading within the waking window, day 2 a comment, day 3 an exclusion.
    const auto wakeDays = [](TRecordBuilder &record) {
        record.Diary(4, [](TRecordBuilder &r, int day) {
            r.Event(oeWakeUp, At(day, 6));
            for (const int h : {7, 12, 18})
                if (day != 1 || h != 7)
                    r.Reading(At(day, h, 10), 500.0F + 10 * day + h);
            r.Event(oeGoToBed, At(day, 23));
        });
    };
    const TCalculatedRecord calendar(
        [&](TRecordBuilder &record) {
            wakeDays(record);
            record.Comment(QStringLiteral("cold"), At(2, 9), At(2, 10));
            record.Comment(QStringLiteral("new meter"), At(3, 0), At(3, 23), true);
        },
        CalendarDays);
    // Waking to waking: the first day's waking reading is made from another day's.
    const TCalculatedRecord waking(wakeDays);
    ASSERT_TRUE(waking.Calc->PseudoDays()->getByIndex(0)->AnyCreatedWRs());
    for (const auto *r : {&calendar, &waking}) {
        const TDrawnChart drawn(*r);
        const TChartOnCanvas &chart = drawn.Chart;
        const int r7 = PlotTop + chart.YScaleHeight() + 6 * Row;
        std::vector<QString> first;
        std::vector<QString> second;
        for (int d = 0; d < 4; ++d) {
            const int x = ScaleWidth + d * Column + Inset;
            QString line1;
            QString line2;
            for (const auto &text : drawn.Device().Texts) {
                if (std::abs(text.TopLeft.x() - x) > 0.5)
                    continue;
                if (std::abs(text.TopLeft.y() - (r7 + Inset)) < 0.5)
                    line1 = text.Text;
                if (std::abs(text.TopLeft.y() - (r7 + Inset + 21)) < 0.5)
                    line2 = text.Text;
            }
            first.push_back(line1);
            second.push_back(line2);
        }
        if (r == &calendar) {
            EXPECT_EQ(first, (std::vector<QString>{"", "w", "c", "ce"}));
            EXPECT_EQ(second, (std::vector<QString>{"", "", "", ""}));
        } else {
            EXPECT_EQ(first[0], QString());
            EXPECT_EQ(second[0], QStringLiteral("W"));
        }
    }
}

// A screen as the chart's reference, whose fonts have a readable floor; only measured, never painted on.
class TScreenReference : public TRecordingPaintDevice
{
public:
    TScreenReference() : TRecordingPaintDevice(QSize(20000, 20000), 96, 96) {}
    int devType() const override { return QInternal::Widget; }
};

TEST(TDrawMaxMinMeanGraph, LeavesTwoPixelsRoundEveryDayTableTextOnAScreen)
{
    // A week without flags; four weeks with a comment, an exclusion and missing waking readings on
    // one day and two-digit hours and readings.
    const auto small = AWeek(560);
    const TCalculatedRecord large(
        [](TRecordBuilder &record) {
            record.Diary(28, [](TRecordBuilder &r, int day) {
                if (day != 10)
                    r.Event(oeWakeUp, At(day, 6));
                r.StartWork(At(day, 0, 30), 0);
                for (int h = 1; h < 13; ++h)
                    r.Reading(At(day, h, 10), 500.0F + h);
                r.Event(oeEndWork, At(day, 12, 30));
                r.Event(oeGoToBed, At(day, 23));
            });
            record.Comment(QStringLiteral("cold"), At(10, 9), At(10, 10));
            record.Comment(QStringLiteral("new meter"), At(10, 0), At(10, 23), true);
        },
        CalendarDays);
    const struct
    {
        const char *Name;
        TFixedTextMeasurer Metrics;
    } sizes[] = {
        {"small texts", TFixedTextMeasurer(4, 8, 6, 1)},
        {"large texts", TFixedTextMeasurer(10, 20, 16, 2)},
        {"very large texts", TFixedTextMeasurer(18, 32, 26, 3)},
    };
    for (const TCalculatedRecord *r : std::initializer_list<const TCalculatedRecord *>{small.get(), &large}) {
        for (const auto &size : sizes) {
            SCOPED_TRACE(size.Name);
            TScreenReference screen;
            TRecordingPaintDevice device(QSize(20000, 20000), 96, 96);
            QPainter painter(&device);
            TGraphCanvas canvas(painter, screen, size.Metrics);
            TRecordingSink sink;
            TChartOnCanvas chart(canvas);
            chart.setInputData(&r->Record.View(), r->Calc.get(), nullptr, false, &sink);
            chart.Draw();
            painter.end();
            EXPECT_GE(chart.HalfCM(), 19) << "half a centimetre at least";
            const int tableTop = chart.DayRect(0).Bottom;
            int checked = 0;
            for (const auto &text : device.Texts) {
                if (text.TopLeft.y() < tableTop)
                    continue;
                // The day-table cell the text starts in: a column wide, the smallest that holds it.
                const QRectF *cell = nullptr;
                for (const auto &rect : device.Rects)
                    if (rect.Rect.width() == chart.HalfCM() + 1 && rect.Rect.contains(text.TopLeft) &&
                        (!cell || rect.Rect.height() < cell->height()))
                        cell = &rect.Rect;
                if (!cell)
                    continue; // a row's name, a month or the legend
                ++checked;
                const QRectF box(text.TopLeft,
                                 QSizeF(text.Text.size() * size.Metrics.CharWidth, size.Metrics.LineHeight));
                // The grid lines are the cell's outer pixels.
                const QRectF inside = cell->adjusted(1 + 2, 1 + 2, -1 - 2, -1 - 2);
                EXPECT_TRUE(inside.contains(box))
                    << text.Text.toStdString() << " at " << text.TopLeft.x() << "," << text.TopLeft.y()
                    << " in " << cell->x() << "," << cell->y() << " " << cell->width() << "x"
                    << cell->height();
            }
            EXPECT_GT(checked, 7 * 5) << "every day's cells";
        }
    }
}

// The days' letters are found once for the data bound: a chart given other data widens or narrows its
// columns to that data's letters, as a chart made for it does, whichever data it had before.
TEST(TDrawMaxMinMeanGraph, ColumnsFollowTheLettersOfTheDataBound)
{
    const auto plain = AWeek(560);
    // Day 3 has all three letters: no waking reading, a comment and a reading left out as not OK.
    const TCalculatedRecord flagged(
        [](TRecordBuilder &record) {
            record.Diary(7, [](TRecordBuilder &r, int day) {
                r.Event(oeWakeUp, At(day, 6));
                if (day != 3)
                    r.Reading(At(day, 6, 5), 480);
                for (int h = 9; h < 20; h += 3)
                    r.Reading(At(day, h, 10), 500.0F + h);
                r.Event(oeGoToBed, At(day, 23));
            });
            record.Comment(QStringLiteral("cold"), At(3, 9), At(3, 10));
            record.Editable().AddReading({380}, At(3, 21, 40), {ortPEF})->Editable()->setStatus(rcsNotOK);
        },
        [](TInterpretation &settings) {
            CalendarDays(settings);
            settings.setExcludeReadings(true);
        });
    // Letters wide enough to set the column: three of them take more than half a centimetre.
    const TFixedTextMeasurer wide(18, 32, 26, 3);
    TScreenReference screen;
    const auto column = [&](TChartOnCanvas &chart, const TCalculatedRecord &r) {
        chart.setInputData(&r.Record.View(), r.Calc.get(), nullptr, false, nullptr);
        chart.Layout();
        return chart.HalfCM();
    };
    const auto fresh = [&](const TCalculatedRecord &r) {
        TRecordingPaintDevice device(QSize(2000, 2000), 96, 96);
        QPainter painter(&device);
        TGraphCanvas canvas(painter, screen, wide);
        TChartOnCanvas chart(canvas);
        return column(chart, r);
    };
    const int plainColumn = fresh(*plain);
    const int flaggedColumn = fresh(flagged);
    ASSERT_GT(flaggedColumn, plainColumn) << "the letters widen the columns";
    TRecordingPaintDevice device(QSize(2000, 2000), 96, 96);
    QPainter painter(&device);
    TGraphCanvas canvas(painter, screen, wide);
    TChartOnCanvas chart(canvas);
    for (const TCalculatedRecord *r :
         std::initializer_list<const TCalculatedRecord *>{plain.get(), &flagged, plain.get(), &flagged}) {
        EXPECT_EQ(column(chart, *r), r == &flagged ? flaggedColumn : plainColumn);
        EXPECT_EQ(column(chart, *r), r == &flagged ? flaggedColumn : plainColumn) << "laid out again";
    }
}

TEST(TDrawMaxMinMeanGraph, SharesTheWorkHoursCellAmongTheDaysExposures)
{
    // Day 0: three hours on the first exposure, then five on the third (Bakery); day 1 none.
    const auto build = [](bool recordKnowsBakery) {
        return std::make_unique<TCalculatedRecord>(
            [=](TRecordBuilder &record) {
                record.Settings.Editable()->WorkExposures()->Add(QStringLiteral("Bakery"), true, 0);
                if (recordKnowsBakery) {
                    record.Demographic().Interpretation()->WorkExposures()->Add(QStringLiteral("Home"), false,
                                                                                0);
                    record.Demographic().Interpretation()->WorkExposures()->Add(QStringLiteral("Bakery"),
                                                                                true, 0x00FF8000);
                }
                record.Diary(2, [](TRecordBuilder &r, int day) {
                    r.Event(oeWakeUp, At(day, 6));
                    if (day == 0) {
                        r.StartWork(At(day, 8), 0);
                        r.Event(oeEndWork, At(day, 11));
                        r.StartWork(At(day, 11, 30), 2);
                        r.Event(oeEndWork, At(day, 16, 30));
                    }
                    for (const int h : {7, 12, 18})
                        r.Reading(At(day, h, 10), 500);
                    r.Event(oeGoToBed, At(day, 23));
                });
            },
            CalendarDays);
    };
    const QColor first(255, 128, 128);
    const QColor bakery(0, 128, 255);
    for (const bool recordKnowsBakery : {true, false}) {
        SCOPED_TRACE(recordKnowsBakery);
        const auto r = build(recordKnowsBakery);
        const TDrawnChart drawn(*r);
        const int r6 = PlotTop + drawn.Chart.YScaleHeight() + 5 * Row;
        const int r7 = r6 + Row;
        std::vector<std::pair<QRectF, QColor>> parts;
        for (const auto &rect : drawn.Device().Rects)
            if (rect.Rect.top() == r6 && rect.Pen.style() == Qt::NoPen)
                parts.emplace_back(rect.Rect, rect.Brush.color());
        // Eighteen pixels inside the border: 3 of 8 hours is 6.75, so 7 for the first part, the rest for
        // the last; an exposure the record does not know keeps the colour before it.
        const QColor second = recordKnowsBakery ? bakery : first;
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0], std::make_pair(QRectF(110, r6, 8, r7 + 1 - r6), first));
        EXPECT_EQ(parts[1], std::make_pair(QRectF(117, r6, 20 - 7, r7 + 1 - r6), second));
        const auto *hours = drawn.Device().findText(QStringLiteral("8"));
        ASSERT_NE(hours, nullptr);
        EXPECT_NEAR(hours->TopLeft.x(), 110 + Inset, 0.5);
        EXPECT_NEAR(hours->TopLeft.y(), r6 + Inset, 0.5);
        // Both days are outlined, the one without work as a plain cell.
        int outlines = 0;
        for (const auto &rect : drawn.Device().Rects)
            if (rect.Rect.top() == r6 && rect.Rect.height() == r7 + 1 - r6 && rect.Pen.style() != Qt::NoPen &&
                rect.Rect.width() == 20)
                ++outlines;
        EXPECT_EQ(outlines, 2);
    }
}

TEST(TDrawMaxMinMeanGraph, WritesTheLegendInOrderRightOfTheLastDay)
{
    const auto r = AWeek(
        0, [](TRecordBuilder &record) { AddCustomTimeline(record, QStringLiteral("Cough"), 0, 10, 0); });
    const TDrawnChart drawn(*r);
    // Right of the eighth day (111 + 8 x 19 + 5 = 268), after a box of 21 and two radii of 4.
    EXPECT_EQ(TextsAtX(drawn.Device(), 268 + 21 + 8),
              (std::vector<QString>{
                  "Daily Max", "Daily Mean", "Daily Min", "Cough", "Telvo 2b score for period", "Infection?",
                  "Patient rested", "Patient worked a day shift", "Patient worked an afternoon shift",
                  "Patient worked a night shift", "Patient worked", "Patient recorded no data",
                  "Day excluded", "There are comments for day", "Day is marked for exclusion",
                  "Missing waking reading(s)", "Waking reading(s) Created"}));
    EXPECT_EQ(TextsAtX(drawn.Device(), 268), (std::vector<QString>{"c", "e", "w", "W"}));
    const auto *first = drawn.Device().findText(QStringLiteral("Daily Max"));
    EXPECT_NEAR(first->TopLeft.y(), PlotTop, 0.5);
    const auto *last = drawn.Device().findText(QStringLiteral("Waking reading(s) Created"));
    EXPECT_NEAR(last->TopLeft.y(), PlotTop + 16 * 22, 0.5);

    // Not drawn where the last day is off the canvas.
    const TDrawnChart narrow(*r, 0, ScaleWidth + 5 * Column);
    EXPECT_EQ(narrow.Device().findText(QStringLiteral("Daily Max")), nullptr);
}

TEST(TDrawMaxMinMeanGraph, KeepsTheLegendAsFarFromThePlotOnPaperAsOnTheScreen)
{
    const auto r = AWeek(0);
    for (const int dpi : {96, 300, 600}) {
        SCOPED_TRACE(dpi);
        TRecordingCanvas canvas(dpi);
        TRecordingSink sink;
        TChartOnCanvas chart(canvas.Canvas);
        chart.setInputData(&r->Record.View(), r->Calc.get(), nullptr, false, &sink);
        chart.Draw();
        const int frame = chart.DayRect(r->Calc->AverageDay()->Count()).Left;
        const auto *letter = canvas.Device.findText(QStringLiteral("c"));
        ASSERT_NE(letter, nullptr);
        // Five pixels at 96 dpi, the same distance at every resolution.
        EXPECT_NEAR((letter->TopLeft.x() - frame) * 96.0 / dpi, 5, 0.5);
        EXPECT_EQ(letter->TopLeft.x(), canvas.Device.findText(QStringLiteral("e"))->TopLeft.x());
    }
}

TEST(TDrawMaxMinMeanGraph, ShadesExcludedDaysWithTheirValuesFromASecondInterpretation)
{
    struct Case
    {
        const char *What;
        bool ExcludeRanges;
        bool Deleted;
        TDateTime Start, End;
        QRectF Shade; // null: none
    };
    const int height = 9 * 38 + 1;
    const Case cases[] = {
        {"days 2 and 3", true, false, At(2, 0), At(3, 23, 59), QRectF(148, PlotTop, 38, height)},
        {"an interpretation that keeps them", false, false, At(2, 0), At(3, 23, 59), QRectF()},
        {"a deleted exclusion", true, true, At(2, 0), At(3, 23, 59), QRectF()},
        // Mended: it ran past the last day and was not shaded at all.
        {"on past the record's end", true, false, At(6, 12), At(12, 0),
         QRectF(ScaleWidth + 6 * Column + 9, PlotTop, 29, height)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.What);
        const TCalculatedRecord r(
            [&](TRecordBuilder &record) {
                DaysOfReadings(record, AWeekWithGaps());
                record.Comment(QStringLiteral("holiday"), k.Start, k.End, true);
                if (k.Deleted)
                    record.Editable().AllComments()->getComment(0)->Editable()->setDeleted(true);
            },
            [&](TInterpretation &settings) {
                settings.setDay(false);
                settings.setExcludeRanges(k.ExcludeRanges);
            });
        const TDrawnChart drawn(r);
        std::vector<QRectF> shades;
        for (const auto &rect : drawn.Device().Rects)
            if (rect.Brush.color() == QColor(220, 220, 220) && rect.Rect.left() < 268)
                shades.push_back(rect.Rect);
        EXPECT_EQ(shades, k.Shade.isNull() ? std::vector<QRectF>{} : std::vector<QRectF>{k.Shade});
        EXPECT_EQ(drawn.Chart.DataIncludeRanges() != nullptr, !k.Deleted);
        if (k.ExcludeRanges && !k.Deleted && k.Start == At(2, 0)) {
            // The shown calculation lost day 2's readings; the chart still draws its minimum, 430.
            EXPECT_EQ(r.Calc->AverageDay()->getByIndex(2)->PEF()->Count(), 0);
            EXPECT_EQ(LinesIn(drawn.Device(), MinColour, Qt::DotLine, 268)[1], QLine(138, 316, 157, 354));
        }
    }
}

TEST(TDrawMaxMinMeanGraph, FitsOnACanvasOnlyWithRoomToSpare)
{
    // Eight days and twenty columns of legend: its boxes, the gap after them and its longest text.
    const auto r = AWeek(0);
    TRecordingCanvas canvas(96);
    for (const auto &[columns, fits] : {std::pair{27, false}, std::pair{28, false}, std::pair{29, true}}) {
        TChartOnCanvas chart(canvas.Canvas, QSize(ScaleWidth + columns * Column + Column - 1, 0));
        chart.setInputData(&r->Record.View(), r->Calc.get(), nullptr, false, nullptr);
        EXPECT_EQ(chart.FitsOnCanvas(), fits) << columns;
        EXPECT_EQ(chart.DaysForlegend(), 20);
        EXPECT_EQ(chart.DaysDisplayable(), columns);
    }
}

TEST(TDrawMaxMinMeanGraph, WritesMonthLabelsThatNeverOverlapAndStopsTheDayTableAtTheCanvasEdge)
{
    // Twelve days from Thursday 28 March 2024.
    const TCalculatedRecord r(
        [](TRecordBuilder &record) {
            record.Diary(12, [](TRecordBuilder &b, int d) {
                b.Event(oeWakeUp, At(24 + d, 6));
                for (const int h : {8, 12, 16})
                    b.Reading(At(24 + d, h, 10), 480.0F + h);
                b.Event(oeGoToBed, At(24 + d, 23));
            });
        },
        CalendarDays);
    const int r4 = PlotTop + 9 * 38 + 3 * Row;
    {
        const TDrawnChart drawn(r);
        // "March, 2024ii" takes 130 pixels: April's line and name move right of it.
        const auto *march = drawn.Device().findText(QStringLiteral("March, 2024"));
        const auto *april = drawn.Device().findText(QStringLiteral("April"));
        ASSERT_TRUE(march && april);
        EXPECT_NEAR(march->TopLeft.x(), ScaleWidth + 10, 0.5);
        EXPECT_NEAR(march->TopLeft.y(), r4 + Inset, 0.5);
        EXPECT_NEAR(april->TopLeft.x(), ScaleWidth + 130 + 10, 0.5);
        std::vector<QLine> monthLines;
        for (const auto &line : drawn.Device().Lines)
            if (Rounded(line.Line).y1() == r4)
                monthLines.push_back(Rounded(line.Line));
        EXPECT_EQ(monthLines, (std::vector<QLine>{
                                  {ScaleWidth, r4, ScaleWidth, r4 + Row},
                                  {ScaleWidth + 130, r4, ScaleWidth + 130, r4 + Row},
                                  {ScaleWidth + 12 * Column, r4, ScaleWidth + 12 * Column, r4 + Row + 1}}));
    }
    {
        // Scrolled into April on a canvas of five columns: the first month shown has its year, and the
        // table stops at the first column that starts a column or more past the edge.
        const TDrawnChart drawn(r, 5, ScaleWidth + 5 * Column);
        EXPECT_NE(drawn.Device().findText(QStringLiteral("April, 2024")), nullptr);
        std::vector<QString> weekdays;
        for (const auto &text : drawn.Device().Texts)
            if (std::abs(text.TopLeft.y() - (PlotTop + 9 * 38 + Inset)) < 0.5)
                weekdays.push_back(text.Text);
        EXPECT_EQ(weekdays, (std::vector<QString>{"T", "W", "T", "F", "S", "S"}));
    }
    {
        // From Thursday 21 December 2023 to Monday 4 March 2024, names shorter than their months: each
        // month's line stands at its first day, and a new year's name has its year.
        const TCalculatedRecord winter(
            [](TRecordBuilder &record) {
                record.Diary(75, [](TRecordBuilder &b, int d) {
                    b.Event(oeWakeUp, At(d - 74, 6));
                    for (const int h : {8, 12, 16})
                        b.Reading(At(d - 74, h, 10), 480.0F + h);
                    b.Event(oeGoToBed, At(d - 74, 23));
                });
            },
            CalendarDays);
        const TDrawnChart drawn(winter);
        std::vector<QLine> monthLines;
        for (const auto &line : drawn.Device().Lines)
            if (Rounded(line.Line).y1() == r4)
                monthLines.push_back(Rounded(line.Line));
        const auto lineAt = [r4](int day, int below = 0) {
            return QLine(ScaleWidth + day * Column, r4, ScaleWidth + day * Column, r4 + Row + below);
        };
        EXPECT_EQ(monthLines,
                  (std::vector<QLine>{lineAt(0), lineAt(11), lineAt(42), lineAt(71), lineAt(75, 1)}));
        for (const auto &[name, day] :
             {std::pair{QStringLiteral("December, 2023"), 0}, std::pair{QStringLiteral("January, 2024"), 11},
              std::pair{QStringLiteral("February"), 42}, std::pair{QStringLiteral("March"), 71}}) {
            const auto *label = drawn.Device().findText(name);
            ASSERT_NE(label, nullptr) << name.toStdString();
            EXPECT_NEAR(label->TopLeft.x(), ScaleWidth + day * Column + 10, 0.5) << name.toStdString();
        }
    }
}

TEST(TDrawMaxMinMeanGraph, WithoutDataThereIsNothingToDraw)
{
    TRecordingCanvas canvas(96);
    TChartOnCanvas chart(canvas.Canvas, QSize(1000, 0));
    chart.setInputData(nullptr, nullptr, nullptr, false, nullptr);
    EXPECT_FALSE(chart.DataValid());
    EXPECT_FALSE(chart.AnyData());
    EXPECT_TRUE(chart.FitsOnCanvas());
    EXPECT_EQ(chart.DayIndexAtPos(200, 0), -1);

    // A record whose days hold no reading.
    const TCalculatedRecord empty(
        [](TRecordBuilder &record) {
            record.Diary(3, [](TRecordBuilder &b, int d) {
                b.Event(oeWakeUp, At(d, 6));
                b.Event(oeGoToBed, At(d, 23));
            });
        },
        CalendarDays);
    chart.setInputData(&empty.Record.View(), empty.Calc.get(), nullptr, false, nullptr);
    EXPECT_FALSE(chart.DataValid());
    TRecordingPaintDevice reference(QSize(100, 100), 96, 96);
    TDrawMaxMinMeanGraphToMetaFile picture(reference, &empty.Record.View(), empty.Calc.get(), nullptr, false,
                                           nullptr, nullptr);
    EXPECT_FALSE(picture.DrawGraph());
    EXPECT_TRUE(picture.MetaFile()->Size().isEmpty());
}
