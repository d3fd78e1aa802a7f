/*
 * Shows a laid-out report in a modal window, where it can be paged, zoomed, laid out anew and
 * printed. ShowModal borrows the caller's page setup and printer for as long as the window is
 * open, and the button handlers count on them being set. Before the caller's refresh callback
 * runs, the preview lets go of the drawer, and it takes up FReport's drawer again afterwards, also
 * when an exception ends the work.
 */
#include "shell/ui/ufcrpreview.h"

#include "foundation/sysutils.h"
#include "shell/ui/jarnpagesetup.h"
#include "shell/ui/jarnreportpreviewcomponent.h"
#include "shell/ui/previewtoolbar.h"

#include <QAction>
#include <QComboBox>
#include <QPrinter>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfCRPreview::TfCRPreview(QWidget *parent) : TJarnForm(parent)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    ToolBar = new TPreviewToolBar(this);
    // The form's own names for the tool bar's actions; they point to the same objects.
    SpeedButton1 = ToolBar->PrintBtn;
    SpeedButton2 = ToolBar->CloseBtn;
    SpeedButton3 = ToolBar->PrintSetupBtn;
    FirstBtn = ToolBar->FirstBtn;
    PreviousBtn = ToolBar->PreviousBtn;
    NextBtn = ToolBar->NextBtn;
    LastBtn = ToolBar->LastBtn;
    ZoomCombo = ToolBar->ZoomCombo;
    Previewer = new TCRPreview(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Previewer, 1);

    // The lambdas drop the checked state or index that the signals carry.
    connect(SpeedButton1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QAction::triggered, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QAction::triggered, this, [this] { SpeedButton3Click(); });
    connect(FirstBtn, &QAction::triggered, this, [this] { FirstBtnClick(); });
    connect(PreviousBtn, &QAction::triggered, this, [this] { PreviousBtnClick(); });
    connect(NextBtn, &QAction::triggered, this, [this] { NextBtnClick(); });
    connect(LastBtn, &QAction::triggered, this, [this] { LastBtnClick(); });
    connect(ZoomCombo, &QComboBox::currentIndexChanged, this, [this] { ZoomComboChange(); });
}

// Returns Accepted after a print and Rejected when the window is closed without one. The refresh
// callback is cleared at the end, so it has to be set again before each call.
int TfCRPreview::ShowModal(const TJarnPrinterReport &report, bool printSafe, TJarnPageSetup &pageSetup,
                           QPrinter &printer)
{
    FReport = report;
    FPrintSafe = printSafe;
    FPageSetup = &pageSetup;
    FPrinter = &printer;
    TJarnReportPrintPreview &preview = *Previewer->Drawer();
    preview.setDrawer(FReport.Drawer);
    preview.setPageNumber(0);
    preview.setZoomType(cztPage);
    {
        // The zoom is set already, so the box only has to show it without running ZoomComboChange.
        const QSignalBlocker blocker(ZoomCombo);
        ZoomCombo->setCurrentText(QStringLiteral("Whole Page"));
    }
    MaximiseOnScreen(*this);
    const int result = exec();
    // The form waits in the cache holding nothing of the caller's.
    preview.setDrawer(nullptr);
    FReport = {};
    FPageSetup = nullptr;
    FPrinter = nullptr;
    FDocumentRefreshCallback = nullptr;
    return result;
}

// Wraps the caller's callback so that the preview cannot draw from pages that are being replaced.
// It does not attach the drawer again: whoever passes it on needs a scope guard for that.
TRefreshDocumentCallback TfCRPreview::DetachingRefresh()
{
    return [this](const QPageLayout &pageSetup, TJarnPrinterReport &report) {
        Previewer->Drawer()->setDrawer(nullptr);
        if (FDocumentRefreshCallback)
            FDocumentRefreshCallback(pageSetup, report);
    };
}

void TfCRPreview::RedrawDocument()
{
    // The pages show again, also those of a layout that failed part way.
    const auto showAgain = qScopeGuard([this] { Previewer->Drawer()->setDrawer(FReport.Drawer); });
    // The guard reads FReport only as it runs, so a drawer put there by the refresh is the one
    // shown.
    RedrawReport(FReport, DetachingRefresh(), FPageSetup->Layout());
}

void TfCRPreview::ZoomComboChange()
{
    TJarnReportPrintPreview &preview = *Previewer->Drawer();
    int percent = 0;
    // percent counts only for the Percentage choice; the other choices are fitted to the window.
    switch (ZoomChoice(ZoomCombo->currentText(), percent)) {
    case TPreviewZoomChoice::WholePage:
        preview.setZoomType(cztPage);
        break;
    case TPreviewZoomChoice::PageWidth:
        preview.setZoomType(cztWidth);
        break;
    case TPreviewZoomChoice::PageHeight:
        preview.setZoomType(cztHeight);
        break;
    case TPreviewZoomChoice::Percentage:
        preview.setZoomPercent(percent);
        break;
    }
}

// Pages count from 0 and the range is left to setPageNumber: Previous on the first page passes -1,
// and Next on the last of 5 passes 5.
void TfCRPreview::ShowPage(int page)
{
    Previewer->Drawer()->setPageNumber(page);
}

void TfCRPreview::FirstBtnClick()
{
    ShowPage(0);
}

void TfCRPreview::PreviousBtnClick()
{
    ShowPage(Previewer->Drawer()->PageNumber() - 1);
}

void TfCRPreview::NextBtnClick()
{
    ShowPage(Previewer->Drawer()->PageNumber() + 1);
}

void TfCRPreview::LastBtnClick()
{
    ShowPage(Previewer->Drawer()->PageCount() - 1);
}

void TfCRPreview::SpeedButton3Click()
{
    try {
        // A cancelled page setup leaves the pages as they are. Exceptions are reported here, as
        // they must not pass through Qt's event loop.
        if (FPageSetup->Execute(*FPrinter, this))
            RedrawDocument();
    } catch (const std::exception &e) {
        ShowPrintingProblem(ExceptionMessage(e));
    }
}

void TfCRPreview::SpeedButton1Click()
{
    bool printed = false;
    try {
        // Declared first so that it runs last, after the printer has its own settings back.
        const auto showAgain = qScopeGuard([this] { Previewer->Drawer()->setDrawer(FReport.Drawer); });
        // The preview's copies are its own: the windows' prints keep what was chosen there.
        const int windowCopies = FPrinter->copyCount();
        const bool windowCollate = FPrinter->collateCopies();
        // With 1 copy set on the printer and 3 remembered here, the dialog opens at 3; if the user
        // makes it 4, then 4 is remembered for the next print and the printer returns to 1. This
        // happens also when printing throws.
        const auto giveBack = qScopeGuard([&] {
            FPrintCopies = FPrinter->copyCount();
            FPrintCollate = FPrinter->collateCopies();
            FPrinter->setCopyCount(windowCopies);
            FPrinter->setCollateCopies(windowCollate);
        });
        FPrinter->setCopyCount(FPrintCopies);
        FPrinter->setCollateCopies(FPrintCollate);
        printed = PrintThroughDialog(*FPrinter, this, FReport, *FPageSetup, DetachingRefresh(), FPrintSafe,
                                     FReversePrinting);
    } catch (const std::exception &e) {
        ShowPrintingProblem(ExceptionMessage(e));
    }
    // A cancelled or failed print keeps the preview open. Closing waits until the guards have run,
    // as ShowModal lets go of the report and printer once exec returns.
    if (printed)
        done(QDialog::Accepted);
}

void TfCRPreview::SpeedButton2Click()
{
    reject();
}
