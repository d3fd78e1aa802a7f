#pragma once
// The "Max / Min / Mean Graph" window: the daily maximum, minimum and mean
// chart of the current record on a scrollable panel. The user selects days with
// the mouse (a click, Shift to extend, Ctrl to toggle), reads the statistics of
// the selected days or of the whole record beside the chart and the comments
// that touch them below it, and turns the selection into date ranges for the
// comment dialog.
//
// The window keeps its own interpretation settings; the days selected are the
// days of the chart, which live until the next recalculation.

#include "graphs_reports/ucreatetelvoreport_maxminmean.h"
#include "graphs_reports/ui/copypicture.h"
#include "graphs_reports/ui/udayselection.h"
#include "record/uobjects_comments.h"
#include "shell/ui/ucurrentpatientkeepsinterpretationmdi.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QPlainTextEdit;
class QScrollArea;
class QScrollBar;
class TCalculateTelvo2bScore;
class TDrawMaxMinMeanGraphToScreen;
class TLinesMemo;
class TMaxMinMeanGraphPanel;
class TPrintTarget;

// Rows of figures formatted once: a row whose figures are those it was last made of keeps its text. A
// change of one reading alters a few of the thousands of figures of a long record's statistics, and
// formatting every one of them again was most of the cost of the text.
class TStatisticsRows
{
public:
    // The text of the row at the index, made by `make` unless the figures are those it was made of. A maker
    // of its own type per call site: thousands of rows at each change then cost no allocation each.
    template <typename TMake>
    const QString &Row(size_t index, std::initializer_list<long double> figures, const TMake &make)
    {
        TRow &row = RowAt(index);
        if (!MadeOf(row, figures)) {
            row.Figures.assign(figures.begin(), figures.end());
            row.Text = make();
            row.Made = true;
        }
        return row.Text;
    }
    void Clear() { FRows.clear(); }

private:
    struct TRow
    {
        std::vector<long double> Figures;
        QString Text;
        bool Made = false;
    };
    TRow &RowAt(size_t index);
    static bool MadeOf(const TRow &row, std::initializer_list<long double> figures);

    std::vector<TRow> FRows;
};

// The main window's Edit Copy (menu, tool bar and Ctrl+C) copies the chart.
class TMaxMinMeanGraph : public TfCurrentSerialSpirometryRecordKeepsInterpretationMDI,
                         public TPictureCopyTarget
{
    Q_OBJECT

public:
    explicit TMaxMinMeanGraph(QWidget *parent = nullptr);
    ~TMaxMinMeanGraph() override;

    void DoPrint() override;
    void DoPrintPreview() override;
    void RedrawJarnReport(const QPageLayout &pageSetup, TJarnPrinterReport &report) override;
    void MaximiseUsableArea(bool maximise) override;
    bool HighlightInterpretation() const override;
    // A range for each run of selected days, then the base's suggestions.
    void SuggestDateRanges(TJarnDateRangeList &ranges) const override;
    void CopyGraph();

    // A click on the day with the keyboard modifiers, as the mouse gives it.
    void ClickDay(int day, Qt::KeyboardModifiers modifiers);
    const TDaySelection &Selection() const { return FDaySelected; }
    const TCalculateTelvo2bScore *SolarData() const { return FSolarData; }
    TDrawMaxMinMeanGraphToScreen &Drawer() const { return *FDrawer; }
    QPlainTextEdit *DataMemo() const { return mData; }
    QPlainTextEdit *CommentsMemo() const { return FCommentsMemo; }
    QScrollBar *ScrollBar() const { return GraphScrollBar; }
    QWidget *ScrollBarPanel() const { return FScrollBarPanel; }
    QAction *FullScreenAction() const { return actnFullScreen; }

protected:
    bool CalculatesInBackground() const override { return true; }
    std::vector<std::unique_ptr<TInterpretationContainer>> BackgroundSettings() const override;
    void AfterRecalculate() override;
    void DropCalculations() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool CanCopyPicture() const override;
    void CopyPicture() override { CopyGraph(); }

private:
    friend class TMaxMinMeanGraphPanel;
    void UpdateGraph();
    bool DrawGraph(bool resize);
    void PaintGraph(QPainter &painter);
    void RefreshStatistics();
    QStringList StatisticsLines(const TCalculateTelvo2bScore &score, int n) const;
    void ListComments(bool wholeRecord);
    void LayOut();
    void PopPanels(const QPoint &pos);
    // The interpreted days of the chart's calculation, and the window's days by
    // date.
    const TCalculateTelvo2bScore *ChartData() const;
    bool BuildPrinterReport(const QPageLayout &pageSetup);
    TJarnPrinterReport PrinterReport() const;
    void MouseMoved(const QPoint &pos);
    int SelectedDayCount() const;

    TMaxMinMeanGraphPanel *GraphPanel;
    QScrollArea *GraphScroll;
    QWidget *FScrollBarPanel;
    QScrollBar *GraphScrollBar;
    QWidget *GraphAndScrollBarPanel;
    QWidget *FCommentsPanel;
    QPlainTextEdit *FCommentsMemo;
    QWidget *pData;
    QPlainTextEdit *mData;
    // Thousands of lines of statistics at each change, of which few differ.
    std::unique_ptr<TLinesMemo> FStatisticsLines;
    // The period and complex rows of the last statistics, and the reading format of their figures.
    mutable TStatisticsRows FPeriodRows;
    mutable TStatisticsRows FComplexRows;
    mutable QString FStatisticsFormat;
    // The statistics changed while their panel was hidden.
    bool FStatisticsStale = false;
    QAction *actnFullScreen;
    std::unique_ptr<TDrawMaxMinMeanGraphToScreen> FDrawer;
    const TCalculateTelvo2bScore *FSolarData = nullptr;
    std::shared_ptr<const TCalculateTelvo2bScore> FOwnedSolarData;
    TDaySelection FDaySelected;
    TTelvoCommentReadOnlyObjectListContainer FComments;
    // The text the comments memo was last set to (none after it was cleared).
    std::optional<QString> FCommentsShown;
    std::unique_ptr<TMaxMinMeanReport> PrintDocument;
    std::unique_ptr<TPrintTarget> FPrintTarget;
};
