#pragma once
// The modal "Print Preview" form of report documents laid out by the printer drawer: page by page at a
// zoom, with page set-up (the calling window's, after which the window rebuilds the report) and printing
// through a print dialog of its own on the shared printer. It owns none of the report's objects.

#include "foundation/ui/ujarnform.h"
#include "shell/ui/reportprinting.h"

class QAction;
class QComboBox;
class QPrinter;
class TCRPreview;
class TJarnPageSetup;
class TPreviewToolBar;

class TfCRPreview : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfCRPreview(QWidget *parent = nullptr);

    // Shows the report laid out on the printer from its first page, whole, and waits: Accepted after
    // printing, Rejected after Close. The report, page set-up and printer stay the caller's and are let go
    // when the form closes.
    int ShowModal(const TJarnPrinterReport &report, bool printSafe, TJarnPageSetup &pageSetup,
                  QPrinter &printer);
    // Set before ShowModal.
    void setReversePrinting(bool reverse) { FReversePrinting = reverse; }
    void setDocumentRefreshCallback(TRefreshDocumentCallback callback)
    {
        FDocumentRefreshCallback = std::move(callback);
    }
    // The report as it now is, after any rebuild.
    const TJarnPrinterReport &Report() const { return FReport; }

    // The print button: the print dialog, then the report rebuilt for the printer chosen and the pages
    // chosen printed; the form then closes with OK. An error is shown as a printing problem and the form
    // stays.
    void SpeedButton1Click();
    // Close.
    void SpeedButton2Click();
    // The calling window's page set-up; on OK the report is rebuilt and shown again.
    void SpeedButton3Click();
    void FirstBtnClick();
    void PreviousBtnClick();
    void NextBtnClick();
    void LastBtnClick();
    void ZoomComboChange();

    TPreviewToolBar *ToolBar;
    QAction *SpeedButton1;
    QAction *SpeedButton2;
    QAction *SpeedButton3;
    QAction *FirstBtn;
    QAction *PreviousBtn;
    QAction *NextBtn;
    QAction *LastBtn;
    QComboBox *ZoomCombo;
    TCRPreview *Previewer;

private:
    // The window's rebuild, with the preview let go of the drawer first: the window may free it.
    TRefreshDocumentCallback DetachingRefresh();
    void RedrawDocument();
    void ShowPage(int page);

    TJarnPrinterReport FReport;
    bool FReversePrinting = false;
    TJarnPageSetup *FPageSetup = nullptr;
    TRefreshDocumentCallback FDocumentRefreshCallback;
    bool FPrintSafe = false;
    QPrinter *FPrinter = nullptr;
    // The preview's print dialog offers one copy, collated, at first, and then what was chosen last.
    int FPrintCopies = 1;
    bool FPrintCollate = true;
};
