#pragma once
// The daily chart on a panel of a window, scrolled by its first day: only the columns the panel shows are
// laid out and drawn. Qt paints only inside a paint event, so DrawGraph lays the chart out, sizes the panel
// and asks it for a repaint, and the panel's paint event calls Paint, which draws what DrawGraph asked for.
//
// The panel and its scroll box belong to the window and must outlive the drawer; so must the record and
// the calculations bound.

#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "graphs_reports/udrawmaxminmeangraph.h"

class QPainter;
class QScrollArea;
class QWidget;

class TDrawMaxMinMeanGraphToScreen : public TDrawMaxMinMeanGraph
{
public:
    // The scroll box may be none.
    TDrawMaxMinMeanGraphToScreen(QWidget *graphPanel, QScrollArea *scrollBox);
    ~TDrawMaxMinMeanGraphToScreen() override;

    // Nothing, answering true, while no record has been bound (setInputData). Otherwise binds the data
    // when it differs from what is bound (messages of the second interpretation pop up) and, when there
    // is something to draw and doDraw, lays the chart out for the panel, gives the panel the chart's height
    // when resize, asks it for a repaint and answers true; else the panel's height becomes 0: false.
    bool DrawGraph(const TSpirometryRecordReadOnly *patient, const TCalculateTelvo2bScore *data,
                   const TCalculateTelvo2bScore *solarData, bool hideComplexScores, bool doDraw, bool resize,
                   float scale, const QImage *watermark);
    // Binds the data when they differ from what is bound, so that a redraw prepares them only after a
    // change.
    void BindData(const TSpirometryRecordReadOnly *patient, const TCalculateTelvo2bScore *data,
                  const TCalculateTelvo2bScore *solarData, bool hideComplexScores,
                  IProcessUserMessage *messages);
    // Paints the panel: its background, and the chart the last DrawGraph asked for, laid out afresh for the
    // panel's size. For the panel's paint event; drawing errors are raised to its handler.
    void Paint(QPainter &painter);

    QWidget *GraphPanel() const { return FGraphPanel; }
    QScrollArea *ScrollBox() const { return FScrollBox; }

protected:
    void SetExtents() override;
    // Lays out at the scale, sizes the panel when resize, and on a painting canvas draws.
    virtual void DrawChart(bool resize, const QImage *watermark, float scale);
    void AdjustPanelHeight();

private:
    void SetPanelHeight(int height);

    QWidget *FGraphPanel;
    QScrollArea *FScrollBox;
    TGraphCanvas FMeasuring;
    TProcessMessageInPopup FPopup;
    // Whether the last DrawGraph asked for the chart (its scale and watermark are the chart's own).
    bool FDraw = false;
};
