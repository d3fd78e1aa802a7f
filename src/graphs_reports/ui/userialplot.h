#pragma once
// The "Serial Plot" window: the current record's serial plot, in graphs of the options' days, on one
// page in a scroll box; printed in black and white, scaled to the page when the options ask. It always
// works with the record's solar interpretation with excluded readings left out.

#include "graphs_reports/ucreatetelvoreport_smallreports.h"
#include "graphs_reports/ui/copypicture.h"
#include "shell/ui/ucurrentpatientkeepsinterpretationmdi.h"

#include <memory>

class QLabel;
class QScrollArea;
class TPrintTarget;
class TReportPagePanel;

// The main window's Edit Copy (menu, tool bar and Ctrl+C) copies the plot while the window has the focus.
class TfSerialPlot : public TfCurrentSerialSpirometryRecordKeepsInterpretationMDI, public TPictureCopyTarget
{
    Q_OBJECT

public:
    explicit TfSerialPlot(QWidget *parent = nullptr);
    ~TfSerialPlot() override;

    // Day interpretations are switched off, with a message.
    void AdjustInterpretation(TInterpretationContainer &settings) override;

    void DoPrint() override;
    void DoPrintPreview() override;
    void RedrawJarnReport(const QPageLayout &pageSetup, TJarnPrinterReport &report) override;
    // The first page as a picture on the clipboard, with the size message.
    void CopySerialPlot();

    const TSerialPlotScreen &Report() const { return *report; }
    QScrollArea *GraphScroll() const { return sbGraph; }
    QLabel *NoDataLabel() const { return lblNoData; }

protected:
    void RequestShowMessage() override;
    // The plot draws the figures of the report's solar settings, which it shares with the report: they
    // are made in the background, and the plot is drawn again as they arrive.
    bool CalculatesInBackground() const override { return true; }
    void AfterRecalculate() override;
    bool CanCopyPicture() const override { return report->FirstPage() != nullptr; }
    void CopyPicture() override { CopySerialPlot(); }

private:
    bool BuildPrinterReport(const QPageLayout &pageSetup);
    TJarnPrinterReport PrinterReport() const;

    QScrollArea *sbGraph;
    TReportPagePanel *pnlGraph;
    QLabel *lblNoData;
    std::unique_ptr<TSerialPlotScreen> report;
    std::unique_ptr<TSerialPlotPrinter> printreport;
    std::unique_ptr<TPrintTarget> FPrintTarget;
};
