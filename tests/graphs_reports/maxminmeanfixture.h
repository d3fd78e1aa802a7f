#pragma once
// What the daily chart's tests share: the chart drawn straight onto a canvas of a given size (as the
// screen drawer does on its panel), records of a few days with chosen daily figures, and the lines,
// texts and ellipses drawn in one pen or brush.

#include "graphs_reports/udrawmaxminmeangraph.h"
#include "graphtesting.h"
#include "record/uobjects_customtimelines.h"

#include <QPainter>

#include <algorithm>
#include <ostream>
#include <vector>

// The chart on a canvas of a fixed extent (a screen panel's; a width of 0 is the whole chart's, as in a
// picture), drawn in the screen's order.
class TChartOnCanvas : public TDrawMaxMinMeanGraph
{
public:
    explicit TChartOnCanvas(TGraphCanvas &canvas, QSize extent = {})
        : TDrawMaxMinMeanGraph(&canvas), FExtent(extent)
    {
    }

    void Draw(float scale = 1.0F)
    {
        fscale = scale;
        CalculateLayout();
        DrawPlotArea();
        DrawYAxis();
        DrawDiurnalVariation();
        DrawDayTable();
        DrawLegend();
        DrawCustomTimelines();
    }
    void Layout() { CalculateLayout(); }

protected:
    void SetExtents() override
    {
        SetXExtent(FExtent.width() > 0 ? FExtent.width() : TotalWidth());
        SetYExtent(FExtent.height());
    }

private:
    QSize FExtent;
};

// Wake 06:00, readings at 08:10, 12:10, 16:10 and 20:10 with the day's four values (none for a day
// without values), work 08:00-16:00 on weekdays, bed 23:00.
inline void DaysOfReadings(TRecordBuilder &record, const std::vector<std::vector<float>> &days)
{
    record.Diary(static_cast<int>(days.size()), [&](TRecordBuilder &r, int day) {
        r.Event(oeWakeUp, At(day, 6));
        const bool working = day % 7 < 5;
        if (working)
            r.StartWork(At(day, 8), 0);
        for (size_t i = 0; i < days[day].size(); ++i)
            r.Reading(At(day, 8 + 4 * static_cast<int>(i), 10), days[day][i]);
        if (working)
            r.Event(oeEndWork, At(day, 16));
        r.Event(oeGoToBed, At(day, 23));
    });
}

// A week of daily figures: minima to 430 and maxima to 520, day 3 and day 5 without readings (day 4 alone
// between them). Each day's values are its minimum, two more and its maximum.
inline const std::vector<std::vector<float>> &AWeekWithGaps()
{
    static const std::vector<std::vector<float>> days = {
        {440, 460, 480, 500}, {450, 470, 490, 510}, {430, 500, 510, 520}, {}, {460, 480, 480, 500}, {},
        {440, 450, 470, 480}, {450, 470, 490, 510}};
    return days;
}

inline void CalendarDays(TInterpretation &settings)
{
    settings.setDay(false);
}

inline void AddCustomTimeline(TRecordBuilder &record, const QString &name, float min, float max,
                              TColor colour)
{
    auto timeline = std::make_unique<TCustomTimelineContainer>(name, min, max, colour);
    record.Demographic().CustomTimelines()->Add(timeline);
}

template <class TItem, class Pred> std::vector<TItem> Where(const std::vector<TItem> &items, Pred pred)
{
    std::vector<TItem> kept;
    std::copy_if(items.begin(), items.end(), std::back_inserter(kept), pred);
    return kept;
}

// The lines drawn in a pen of the colour and style left of x, as (x1, y1, x2, y2) rounded.
inline std::vector<QLine> LinesIn(const TRecordingPaintDevice &device, QColor colour, Qt::PenStyle style,
                                  int leftOf = 100000)
{
    std::vector<QLine> lines;
    for (const auto &line : device.Lines)
        if (line.Pen.color() == colour && line.Pen.style() == style && line.Line.x1() < leftOf &&
            line.Line.x2() < leftOf)
            lines.push_back(Rounded(line.Line));
    return lines;
}

inline void PrintTo(const QLine &line, std::ostream *os)
{
    *os << "(" << line.x1() << ", " << line.y1() << ")-(" << line.x2() << ", " << line.y2() << ")";
}
