/*
 * Draws the daily chart on a window's panel in two steps that share one routine, DrawChart.
 * DrawGraph binds changed data and runs DrawChart on the measuring canvas, which only lays out and
 * sizes, then requests a repaint. Paint swaps in a canvas with a painter and runs DrawChart again,
 * this time drawing. FDraw, the scale and the watermark carry the request from the first step to
 * the second.
 */
#include "graphs_reports/ui/udrawmaxminmeangraph_screen.h"

#include <QPainter>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

TDrawMaxMinMeanGraphToScreen::TDrawMaxMinMeanGraphToScreen(QWidget *graphPanel, QScrollArea *scrollBox)
    : FGraphPanel(graphPanel), FScrollBox(scrollBox), FMeasuring(*graphPanel)
{
    // Outside a paint event the chart is laid out (FitsOnCanvas, DrawGraph) on the panel's metrics.
    GraphCanvas = &FMeasuring;
}

TDrawMaxMinMeanGraphToScreen::~TDrawMaxMinMeanGraphToScreen() = default;

void TDrawMaxMinMeanGraphToScreen::SetExtents()
{
    SetXExtent(FGraphPanel->width());
    SetYExtent(FGraphPanel->height());
}

void TDrawMaxMinMeanGraphToScreen::SetPanelHeight(int height)
{
    // The scroll box lays its panel out across its width; the panel's height is the chart's.
    FGraphPanel->setFixedHeight(std::max(0, height));
}

void TDrawMaxMinMeanGraphToScreen::AdjustPanelHeight()
{
    if (!FDataValid || !FScrollBox)
        return;
    // With a viewport of 600, a panel of 450 grows to 600, while a panel of 1200 holding a chart
    // of 900 shrinks to 900. A TotalHeight of -1 is not used as a height.
    const int box = FScrollBox->viewport()->height();
    if (box > FGraphPanel->height())
        SetPanelHeight(box);
    else if (TotalHeight() < FGraphPanel->height() && TotalHeight() != -1 && FGraphPanel->height() > box)
        SetPanelHeight(TotalHeight());
}

bool TDrawMaxMinMeanGraphToScreen::DrawGraph(const TSpirometryRecordReadOnly *patient,
                                             const TCalculateTelvo2bScore *data,
                                             const TCalculateTelvo2bScore *solarData, bool hideComplexScores,
                                             bool doDraw, bool resize, float scale, const QImage *watermark)
{
    if (!FPatient)
        return true;
    // Every paint asks again: the second interpretation is made only when the data change.
    BindData(patient, data, solarData, hideComplexScores, &FPopup);
    FDraw = FDataValid && doDraw;
    if (FDraw)
        DrawChart(resize, watermark, scale);
    else
        SetPanelHeight(0);
    FGraphPanel->update();
    return FDraw;
}

void TDrawMaxMinMeanGraphToScreen::BindData(const TSpirometryRecordReadOnly *patient,
                                            const TCalculateTelvo2bScore *data,
                                            const TCalculateTelvo2bScore *solarData, bool hideComplexScores,
                                            IProcessUserMessage *messages)
{
    if (patient != FPatient || data != FData || solarData != FSolarData ||
        hideComplexScores != FHideComplexScores)
        setInputData(patient, data, solarData, hideComplexScores, messages);
}

void TDrawMaxMinMeanGraphToScreen::Paint(QPainter &painter)
{
    TGraphCanvas canvas(painter, *FGraphPanel);
    GraphCanvas = &canvas;
    // The canvas is a local, so GraphCanvas must stop pointing at it before it goes. The
    // destructor sees to this even when drawing throws.
    struct TEndPainting
    {
        TDrawMaxMinMeanGraphToScreen &Drawer;
        ~TEndPainting() { Drawer.GraphCanvas = &Drawer.FMeasuring; }
    } endPainting{*this};
    ResetBrush();
    ResetPen();
    canvas.setPenClear(true);
    const QRect area =
        painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : FGraphPanel->rect();
    // QRect::right() is left + width - 1, so the edges are computed: left 0 and width 100 give
    // 100, not 99.
    canvas.Rectangle(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
    // A scroll box shows part of a tall chart: what lies outside the area is not drawn at all.
    canvas.setShownArea(area);
    ResetPen();
    if (FDraw && FDataValid)
        DrawChart(false, fwatermark, fscale);
}

void TDrawMaxMinMeanGraphToScreen::DrawChart(bool resize, const QImage *watermark, float scale)
{
    // Paint passes these back later, so the watermark image must live as long as repaints can
    // come.
    fscale = scale;
    fwatermark = watermark;
    CalculateLayout();
    // Paint passes resize as false, so a paint event does not change the panel's height. The
    // height is first set to the chart's, then stretched if the viewport is taller.
    if (resize) {
        SetPanelHeight(TotalHeight());
        AdjustPanelHeight();
    }
    if (!Canvas().Painter())
        return;
    DrawPlotArea();
    DrawYAxis();
    DrawDiurnalVariation();
    DrawDayTable();
    DrawLegend();
    DrawCustomTimelines();
    DrawWatermark();
}
