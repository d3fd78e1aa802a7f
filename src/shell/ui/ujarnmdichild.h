#pragma once
// The base of every child window of the main window: a sub-window of the main window's MDI area that
// frees itself when closed, with a help page (the main window's F1 opens the active window's), a flag that
// says whether it prints, and the page set-up, printing and print preview of report documents through the
// main window's shared print dialog.

#include "shell/ui/jarnpagesetup.h"
#include "shell/ui/reportprinting.h"

#include <QMdiSubWindow>
#include <QString>

class QPrintDialog;
class TSpirometryRecordContainer;

class TJarnMDIChild : public QMdiSubWindow
{
    Q_OBJECT

public:
    explicit TJarnMDIChild(QWidget *parent = nullptr);

    const QString &HelpUrl() const { return FHelpUrl; }
    void setHelpUrl(const QString &url) { FHelpUrl = url; }
    // Opens the help page in the browser.
    virtual void HelpClick();

    // The main window enables Print, Print Preview and Print Setup only for a window that prints.
    bool CanPrint() const { return FCanPrint; }
    void setCanPrint(bool canPrint) { FCanPrint = canPrint; }
    // The base readies the printer (PrintingAvailable). A window that prints overrides them: it starts
    // with PrintingAvailable, builds its report only when that answers true, and hands it to
    // PrintDocumentReportingErrors or PreviewDocument.
    virtual void DoPrint();
    virtual void DoPrintPreview();
    // The page set-up dialog for this window's reports, when there is a printer.
    void DoPrintSetup();
    // Rebuilds the window's report for the page set-up and the printer as it now is, and hands back its
    // drawer, document and style; the base leaves the report as it is. Printing calls it after a print
    // dialog that changed the printer or page set-up the report was laid out for, the preview after a
    // change of page set-up.
    virtual void RedrawJarnReport(const QPageLayout &pageSetup, TJarnPrinterReport &report);

    // The orientation the window's reports start in (portrait unless set); it becomes the window's own
    // at its first print, preview or page set-up.
    void setDefaultOrientation(QPageLayout::Orientation orientation)
    {
        dPageSetup.setDefaultOrientation(orientation);
    }
    // The main window's print dialog, whose printer the window's drawers print on; nullptr after telling
    // the user when there is no printer, and without a main window.
    static QPrintDialog *MainPrintDialog();
    // Whether there is a printer; when there is, the window's orientation, the title of what it prints
    // and the program as its creator are put on it.
    bool PrintingAvailable();
    // The title of the window's printed documents: its caption unless a window says more.
    virtual QString PrintTitle() const { return windowTitle(); }

    // Draws itself again, for instance after the options changed.
    virtual void Refresh() {}
    // Lays itself out again in its own bounds; full-screen windows fill the usable area instead.
    virtual void MaximiseUsableArea(bool maximise);
    // Puts the value being typed into the record before the main window judges whether the record
    // changed (closing the program does not ask its child windows first). False when the value cannot be
    // taken.
    virtual bool CommitPendingEdit() { return true; }
    // The record that a value being typed is meant for, while it is not in the record yet: the main window
    // offers to save that record as a changed one, so that a save takes what is typed.
    virtual const TSpirometryRecordContainer *PendingEditRecord() const { return nullptr; }

    // Set once the window has begun to close; it is then freed.
    bool Closing() const { return FClosing; }
    void DoClose();

    // The window's margins and orientation, which its reports are laid out with.
    TJarnPageSetup dPageSetup;

signals:
    // A value began to be typed, or its cell's text was put back as it was: the main window judges its
    // actions again at once, so that the save key pressed next finds Save offered or not.
    void PendingEditChanged();

protected:
    // Lays the report out for the printer, offers its pages in the print dialog, rebuilds it for the
    // printer chosen (RedrawJarnReport) and lays it out again when that printer or the page set-up differ
    // from those it was laid out for, and prints the pages chosen with the copies and collation chosen.
    // Nothing without a printer; a cancelled dialog prints nothing and leaves the report laid out. Answers
    // whether pages were printed. Errors propagate.
    bool PrintDocument(TJarnPrinterReport report, bool printSafe, bool reversePrinting);
    // PrintDocument, with an error shown as a printing problem; the window stays usable.
    bool PrintDocumentReportingErrors(TJarnPrinterReport report, bool printSafe, bool reversePrinting);
    // Lays the report out for the printer and shows it in the "Print Preview" form, which may rebuild it
    // (RedrawJarnReport) after a change of page set-up and print it. An error is shown as a printing
    // problem.
    void PreviewDocument(TJarnPrinterReport report, bool printSafe, bool reversePrinting);

    void closeEvent(QCloseEvent *event) override;

    bool FClosing = false;

private:
    TRefreshDocumentCallback RefreshCallback();

    QString FHelpUrl;
    bool FCanPrint = false;
};
