/*
 * Connects a child window's reports to the main window's print dialog and its printer. Printing
 * and preview take the same path: PrintingAvailable puts the window's page set-up, title and
 * creator on the printer, the report's drawer lays the document out with that set-up, and the
 * print dialog or preview form takes over. Both are given a callback through which they can have
 * the window rebuild its report.
 */
#include "shell/ui/ujarnmdichild.h"

#include "document/jarnreportengine_printerdrawer.h"
#include "foundation/sysutils.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "shell/ui/main.h"
#include "shell/ui/ufcrpreview.h"

#include <QPrintDialog>
#include <QPrinter>

QPrintDialog *TJarnMDIChild::MainPrintDialog()
{
    // A main form of another class makes the cast give nullptr, which callers take as no printer.
    auto *main = dynamic_cast<TMainForm *>(&MainForm());
    return main ? main->GetPrintDialog() : nullptr;
}

bool TJarnMDIChild::PrintingAvailable()
{
    QPrintDialog *dialog = MainPrintDialog();
    if (!dialog)
        return false;
    QPrinter &printer = *dialog->printer();
    dPageSetup.ApplyTo(printer);
    printer.setDocName(PrintTitle());
    printer.setCreator(ApplicationTitle());
    return true;
}

void TJarnMDIChild::DoPrint()
{
    PrintingAvailable();
}

void TJarnMDIChild::DoPrintPreview()
{
    PrintingAvailable();
}

void TJarnMDIChild::DoPrintSetup()
{
    if (QPrintDialog *dialog = MainPrintDialog())
        dPageSetup.Execute(*dialog->printer(), this);
}

void TJarnMDIChild::RedrawJarnReport(const QPageLayout &, TJarnPrinterReport &) {}

TRefreshDocumentCallback TJarnMDIChild::RefreshCallback()
{
    // The callback holds the bare window pointer, so it must not outlive the window. The call is
    // virtual and reaches the derived window's own rebuilding.
    return [this](const QPageLayout &pageSetup, TJarnPrinterReport &report) {
        RedrawJarnReport(pageSetup, report);
    };
}

bool TJarnMDIChild::PrintDocument(TJarnPrinterReport report, bool printSafe, bool reversePrinting)
{
    if (!PrintingAvailable())
        return false;
    // PrintingAvailable has to come first: it puts the page set-up on the printer before the
    // drawer lays out for it.
    report.Drawer->DrawDocument(*report.Document, report.Style, dPageSetup.Layout());
    return PrintThroughDialog(*MainPrintDialog()->printer(), this, report, dPageSetup, RefreshCallback(),
                              printSafe, reversePrinting);
}

bool TJarnMDIChild::PrintDocumentReportingErrors(TJarnPrinterReport report, bool printSafe,
                                                 bool reversePrinting)
{
    try {
        return PrintDocument(report, printSafe, reversePrinting);
    } catch (const std::exception &e) {
        ShowPrintingProblem(ExceptionMessage(e));
    }
    // Reached only after an error was shown, so false covers a failure as well as nothing printed.
    return false;
}

void TJarnMDIChild::PreviewDocument(TJarnPrinterReport report, bool printSafe, bool reversePrinting)
{
    try {
        if (!PrintingAvailable())
            return;
        report.Drawer->DrawDocument(*report.Document, report.Style, dPageSetup.Layout());
        const auto preview = TJarnForm::CreateForm<TfCRPreview>();
        preview->setReversePrinting(reversePrinting);
        preview->setDocumentRefreshCallback(RefreshCallback());
        preview->ShowModal(report, printSafe, dPageSetup, *MainPrintDialog()->printer());
    } catch (const std::exception &e) {
        ShowPrintingProblem(ExceptionMessage(e));
    }
}
