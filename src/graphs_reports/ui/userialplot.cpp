/*
 * Keeps two reports of the same calculation, one for the screen and one for paper. Settings are
 * first taken from the record and then stripped of day interpretations; each finished
 * recalculation redraws the screen report or frees it when the record fails its checks. The paper
 * report exists only around a print or preview: it is built on request from the same data and
 * options, handed over as a set of references, and freed afterwards.
 */
#include "graphs_reports/ui/userialplot.h"

#include "analysis/ucalcobjects.h"
#include "document/printtarget.h"
#include "foundation/helppages.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "graphs_reports/ui/graphwindowservices.h"
#include "graphs_reports/ui/reportpagepanel.h"
#include "record/uobjects_record.h"

#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStackedLayout>

namespace {

} // namespace

TfSerialPlot::TfSerialPlot(QWidget *parent)
    : TfCurrentSerialSpirometryRecordKeepsInterpretationMDI(parent),
      report(std::make_unique<TSerialPlotScreen>()), printreport(std::make_unique<TSerialPlotPrinter>())
{
    setObjectName(QStringLiteral("SerialPlot"));
    setWindowTitle(QStringLiteral("Serial Plot"));
    setHelpUrl(HelpPageUrl(4495));
    setCanPrint(true);
    setDefaultOrientation(QPageLayout::Landscape);

    auto *content = new QWidget;
    auto *layers = new QStackedLayout(content);
    // Both layers may be visible at once in this mode, so which of them shows is decided by the
    // explicit setVisible calls after each recalculation.
    layers->setStackingMode(QStackedLayout::StackAll);
    // The panel gets a way to look up the page rather than the page itself, because updates and
    // FreeReport change what the report holds.
    pnlGraph = new TReportPagePanel([this] { return report->FirstPage(); });
    pnlGraph->setObjectName(QStringLiteral("pnlGraph"));
    sbGraph = NewReportScrollBox(pnlGraph, content);
    sbGraph->setObjectName(QStringLiteral("sbGraph"));
    lblNoData = new QLabel(QStringLiteral("No Data To Show"), content);
    lblNoData->setObjectName(QStringLiteral("lblNoData"));
    QFont bold = lblNoData->font();
    bold.setBold(true);
    bold.setPixelSize(32);
    lblNoData->setFont(bold);
    lblNoData->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNoData->setContentsMargins(8, 8, 8, 8);
    layers->addWidget(sbGraph);
    layers->addWidget(lblNoData);
    lblNoData->hide();
    setWidget(content);
    resize(688, 446);
}

TfSerialPlot::~TfSerialPlot() = default;

void TfSerialPlot::RequestShowMessage()
{
    TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::RequestShowMessage();
    if (const TSpirometryRecordReadOnly *record = RecordL()) {
        TInterpretation &settings = OwnInterpretation();
        settings.Copy(*record->Demographic()->SolarInterpretation());
        // Must follow Copy, which would otherwise put the record's own choice back.
        settings.setExcludeReadings(true);
    }
}

void TfSerialPlot::AdjustInterpretation(TInterpretationContainer &settings)
{
    // Settings with both flags off leave here untouched and without a message. If either is on,
    // both are cleared and the user is told once.
    if (!settings.Locked()->TFT() && !settings.Locked()->Day())
        return;
    settings.Editable()->setTFT(false);
    settings.Editable()->setDay(false);
    ShowMessage(
        QStringLiteral("Day Interpretation and 2 Rest Day 5 Work Day Interpretations are not allowed for "
                       "the serial plot."));
}

void TfSerialPlot::AfterRecalculate()
{
    if (Closing())
        return;
    // A record that fails its checks draws nothing from a calculation that may be unfinished.
    if (AllOk()) {
        const TTelvoOptions &options = TelvoOptions();
        report->UpdateReport(*pnlGraph, logicalDpiX(), options.SPDaysPerPage(),
                             options.SPCMsPerReadingInterval(), options.SPCMsPerDay(), Data(), ShownRecordL(),
                             GraphWindowSink());
        report->Draw();
    } else {
        report->FreeReport();
    }
    const bool show = AllOk() && report->FirstPage();
    if (show)
        pnlGraph->FitToPage(*sbGraph);
    sbGraph->setVisible(show);
    lblNoData->setVisible(!AllOk());
    pnlGraph->update();
}

bool TfSerialPlot::BuildPrinterReport(const QPageLayout &pageSetup)
{
    QPrintDialog *dialog = MainPrintDialog();
    if (!dialog)
        return false;
    // Paper shows the record as it is now.
    FinishRecalculation();
    // Tested only after the recalculation has finished, since that can change the answer.
    if (!AllOk())
        return false;
    // The old drawer refers to the old target.
    printreport->FreeReport();
    // Held as a member because the report goes on drawing to it after this function returns.
    FPrintTarget = std::make_unique<TPrintTarget>(*dialog->printer());
    const TTelvoOptions &options = TelvoOptions();
    printreport->UpdateReport(*FPrintTarget, pageSetup, options.SPUsePageScaling(),
                              options.SPGraphsPerPageHeight(), options.SPDaysPerPageWidth(),
                              options.SPDaysPerPage(), options.SPCMsPerReadingInterval(),
                              options.SPCMsPerDay(), Data(), ShownRecordL(), GraphWindowSink());
    return true;
}

TJarnPrinterReport TfSerialPlot::PrinterReport() const
{
    // These parts belong to printreport, so the result is usable only until its next FreeReport.
    return {printreport->Drawer(), printreport->Document(), printreport->Style()};
}

void TfSerialPlot::DoPrint()
{
    if (!PrintingAvailable() || !BuildPrinterReport(dPageSetup.Layout()))
        return;
    PrintDocumentReportingErrors(PrinterReport(), PrintCompatibilityOption(), ReversePrintingOption());
    printreport->FreeReport();
}

void TfSerialPlot::DoPrintPreview()
{
    if (!PrintingAvailable() || !BuildPrinterReport(dPageSetup.Layout()))
        return;
    // The report must last as long as the preview, hence the release only after this call returns.
    PreviewDocument(PrinterReport(), PrintCompatibilityOption(), ReversePrintingOption());
    printreport->FreeReport();
}

void TfSerialPlot::RedrawJarnReport(const QPageLayout &pageSetup, TJarnPrinterReport &printerReport)
{
    // Only a plot scaled to the page changes with the page.
    if (!TelvoOptions().SPUsePageScaling())
        return;
    // A failed build returns before the old report is freed, so the caller's printerReport is left
    // as it was and still refers to a live report.
    if (BuildPrinterReport(pageSetup))
        printerReport = PrinterReport();
}

void TfSerialPlot::CopySerialPlot()
{
    CopyPageToClipboard(report->FirstPage());
}
