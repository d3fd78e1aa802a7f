#pragma once
// The "Telvo Report" window: the interpretation report of the record, one tab per section (Daily, Time
// of Day, Time From Waking, Shift Trends, Conclusions), each showing its screen page on a white panel
// with the report's buttons over it. The user selects days on the daily chart (a click, Shift to extend,
// Ctrl to toggle), which the comment and exclusion dialogs offer as date ranges; Copy puts the shown
// section on the clipboard; printing and preview lay the report out for paper.
//
// The report is rebuilt after every recalculation; the day selection lasts until the next one. The
// days selected are the daily chart's own days, which may differ from the window's when the chart draws
// the interpretation without its exclusion ranges: their dates, not their indexes, name the days.

#include "graphs_reports/ui/copypicture.h"
#include "graphs_reports/ui/ucreatetelvoreport_screen.h"
#include "graphs_reports/ui/udayselection.h"
#include "shell/ui/ucurrentpatientmdi.h"

#include <QSet>

#include <memory>

class QLabel;
class QScrollArea;
class QTabWidget;
class TPrintTarget;
class TReportSectionPanel;
class TTelvoPrinterReportGenerator;

class TfTelvoReport : public TfCurrentSerialSpirometryRecordMDI, public TPictureCopyTarget
{
    Q_OBJECT

public:
    explicit TfTelvoReport(QWidget *parent = nullptr);
    ~TfTelvoReport() override;

    void DoPrint() override;
    void DoPrintPreview() override;
    void RedrawJarnReport(const QPageLayout &pageSetup, TJarnPrinterReport &report) override;
    // Each run of selected days, then the base's suggestions.
    void SuggestDateRanges(TJarnDateRangeList &ranges) const override;
    bool HighlightInterpretation() const override;

    // The active tab's section on the clipboard, with the size message.
    void CopyReportPage();

    // Whether clicks on the daily chart select days.
    virtual bool AllowDaySelection() const { return true; }
    // A click on the chart's day with the keys held as the mouse went down.
    void ClickDay(int day, Qt::KeyboardModifiers keys);
    const TDaySelection &Selection() const { return FDaySelected; }
    TTelvoScreenCombinedReportGenerator &ScreenReport() const { return *screenReport; }
    // The daily panel: the report's reference canvas.
    QWidget *DailyPanel() const;
    QWidget *SectionPanel(int section) const;
    QLabel *WarningLabel(int section) const { return FWarnings[section]; }

    QLabel *lblNoData;
    // Under "No Data to show": why there is nothing to show.
    QLabel *lblNoDataReason;
    QTabWidget *pgAll;

protected:
    TfTelvoReport(std::unique_ptr<TTelvoScreenCombinedReportGenerator> screen, QWidget *parent);

    void RecordChangedRecheck() override;
    // Rebuilds the report from the calculation.
    void AfterRecalculate() override;
    void DropCalculations() override;
    bool CalculatesInBackground() const override { return true; }
    std::vector<std::unique_ptr<TInterpretationContainer>> BackgroundSettings() const override;
    // The settings the report of the record with its own settings asks besides them.
    static std::vector<std::unique_ptr<TInterpretationContainer>>
    ReportSettings(const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &own);
    // The record the report is of: the copy the window's calculation ran on here, which no one changes.
    virtual TSpirometryRecordContainer *ReportRecord() const
    {
        return const_cast<TSpirometryRecordContainer *>(ShownRecord());
    }
    // The calculation the report is of.
    virtual const TCalculateTelvo2bScore *ReportData() const { return Data(); }
    virtual void BuildScreenReport();
    virtual void ShowReportPages();
    // Lays out the tab shown and draws its graphs, when not done yet.
    void DrawShownSection();
    // The panels of the pages laid out take their sizes, and their buttons their places.
    void FitPanelsToPages();
    // The text of the warning labels; emptied in the research mode.
    virtual QString WarningText() const;
    // Why the recommended interpretation the record asks for could not be used; empty otherwise.
    QString NotRecommendedReason() const;
    void SetWarnings(const QString &text);
    // "No Data to show" and the reason, in place of the report.
    void ShowNoData(const QString &reason);
    void showEvent(QShowEvent *event) override;
    bool CanCopyPicture() const override;
    void CopyPicture() override { CopyReportPage(); }

private:
    friend class TReportSectionPanel;
    void Construct();
    // The days of the daily chart; none without one.
    const TPseudoDayListReadOnly *ChartDays() const;
    void ChartMouseDown(Qt::KeyboardModifiers keys, int x, int y);
    void ChartClick();
    void ChartMouseMove(int x, int y);
    // Dotted frames round each run of selected days on the daily panel.
    void PaintSelection(QPainter &painter) const;
    // The active tab's section page; nullptr without one.
    TJarnReportScreenPage *ShownPage() const;
    bool BuildPrinterReport();
    TJarnPrinterReport PrinterReport() const;
    // The window says at every change why it shows no report; a box says it at most once per record
    // and reason, and never while the main window is busy (a save, for example).
    void TellWhyNoReport(const QString &reason);

    std::unique_ptr<TTelvoPrinterReportGenerator> printerreport;
    std::unique_ptr<TTelvoScreenCombinedReportGenerator> screenReport;
    std::unique_ptr<TPrintTarget> FPrintTarget;
    TDaySelection FDaySelected;
    int SMouseX = 0;
    int SMouseY = 0;
    Qt::KeyboardModifiers SState;
    bool FShownOnce = false;
    const TSpirometryRecordContainer *FToldRecord = nullptr;
    QSet<QString> FToldReasons;
    QWidget *FTabs[TTelvoScreenCombinedReportGenerator::SectionCount];
    QScrollArea *FScrollBoxes[TTelvoScreenCombinedReportGenerator::SectionCount];
    QLabel *FWarnings[TTelvoScreenCombinedReportGenerator::SectionCount];
    TReportSectionPanel *FPanels[TTelvoScreenCombinedReportGenerator::SectionCount];
};
