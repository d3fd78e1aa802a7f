#pragma once
// What the average-hour and day-of-period graph tests share: the user-interface mode and the display
// options set for one test and put back after it, curves written bin by bin, and the recorded items
// picked out by colour and row.

#include "analysis/ucalcobjects.h"
#include "foundation/gui/jarnsysutils_drawing.h"
#include "foundation/telvoconstants_options.h"
#include "graphs_reports/graphuimode.h"
#include "graphtesting.h"
#include "support_gui/recordingpaintdevice.h"

#include <algorithm>
#include <vector>

// The graphs draw for this mode until the scope ends.
class TGraphUIModeScope
{
public:
    explicit TGraphUIModeScope(TTelvoUIMode mode)
    {
        setGraphUIModeSource([mode] { return mode; });
    }
    ~TGraphUIModeScope() { setGraphUIModeSource({}); }
    TGraphUIModeScope(const TGraphUIModeScope &) = delete;
    TGraphUIModeScope &operator=(const TGraphUIModeScope &) = delete;
};

// The options the average-hour graphs read, put back as they were when the scope ends.
class TGraphOptionsScope
{
public:
    TGraphOptionsScope(bool hideErrorBars, bool hideV1, bool hideV2)
        : FErrorBars(TelvoOptions().HideHourlyErrorBars()), FV1(TelvoOptions().HideTimepointV195Line()),
          FV2(TelvoOptions().HideTimepointV295Line())
    {
        Set(hideErrorBars, hideV1, hideV2);
    }
    ~TGraphOptionsScope() { Set(FErrorBars, FV1, FV2); }
    TGraphOptionsScope(const TGraphOptionsScope &) = delete;
    TGraphOptionsScope &operator=(const TGraphOptionsScope &) = delete;

private:
    static void Set(bool errorBars, bool v1, bool v2)
    {
        TelvoOptions().setHideHourlyErrorBars(errorBars);
        TelvoOptions().setHideTimepointV195Line(v1);
        TelvoOptions().setHideTimepointV295Line(v2);
    }
    bool FErrorBars;
    bool FV1;
    bool FV2;
};

// The curve of a group of work days, by clock time or from waking.
template <class THours> auto WorkCurveOf(const THours &hours, TCurveGroup group) -> decltype(hours.Work())
{
    switch (group) {
    case cgDay:
        return hours.Day();
    case cgAfternoon:
        return hours.Afternoon();
    case cgNight:
        return hours.Night();
    default:
        return hours.Work();
    }
}

// Makes a graph of the record as a TBase, with its calculation as the main and, where the graph keeps
// one, the second calculation.
template <class TGraph, class TBase>
std::function<std::unique_ptr<TBase>()> GraphOf(const TCalculatedRecord &r)
{
    return [&r]() -> std::unique_ptr<TBase> {
        auto graph = std::make_unique<TGraph>();
        if constexpr (requires {
                          graph->setVariables(&r.Record.View(), r.Calc.get(), nullptr, r.Calc.get());
                      })
            graph->setVariables(&r.Record.View(), r.Calc.get(), nullptr, r.Calc.get());
        else
            graph->setVariables(&r.Record.View(), r.Calc.get(), nullptr);
        return graph;
    };
}

// Feeds the values to a clock-time bin; Finalise the curve afterwards.
template <class TCurve> void FillBin(TCurve &curve, int32_t bin, const std::vector<long double> &values)
{
    for (const long double value : values)
        curve.getEditablePEF(bin)->Update(value);
}

inline bool SameColour(const QColor &colour, TColor stored)
{
    return colour.rgb() == TColorToQColor(stored).rgb();
}

// The rectangles filled in the colour, in the order painted.
inline std::vector<QRectF> FilledRects(const TRecordingPaintDevice &device, TColor colour)
{
    std::vector<QRectF> rects;
    for (const auto &rect : device.Rects)
        if (rect.Brush.style() != Qt::NoBrush && SameColour(rect.Brush.color(), colour))
            rects.push_back(rect.Rect);
    return rects;
}

// The lines drawn in the colour, in the order painted.
inline std::vector<TRecordingPaintDevice::TLine> LinesIn(const TRecordingPaintDevice &device, TColor colour)
{
    std::vector<TRecordingPaintDevice::TLine> lines;
    for (const auto &line : device.Lines)
        if (SameColour(line.Pen.color(), colour))
            lines.push_back(line);
    return lines;
}

// The texts whose cells start at the row, left to right.
inline std::vector<TRecordingPaintDevice::TText> TextsAt(const TRecordingPaintDevice &device, qreal y)
{
    std::vector<TRecordingPaintDevice::TText> texts;
    for (const auto &text : device.Texts)
        if (std::abs(text.TopLeft.y() - y) < 0.01)
            texts.push_back(text);
    std::sort(texts.begin(), texts.end(),
              [](const auto &a, const auto &b) { return a.TopLeft.x() < b.TopLeft.x(); });
    return texts;
}
