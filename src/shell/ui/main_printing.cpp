/*
 * Makes the main window's print dialog and its printer on first use and hands out the same dialog
 * from then on. A failed attempt stores nothing, so the user gets a message, the caller gets null,
 * and the next call tries again.
 */
#include "shell/ui/main.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "shell/ui/reportprinting.h"

#include <QPrintDialog>
#include <QPrinter>

QPrintDialog *TMainForm::GetPrintDialog()
{
    if (FPrintDialog)
        return FPrintDialog.get();
    try {
        std::unique_ptr<QPrinter> printer =
            FPrinterMaker ? FPrinterMaker() : std::make_unique<QPrinter>(QPrinter::HighResolution);
        // A printer Qt could not open (a named printer that is gone) is not valid.
        if (printer && printer->isValid() && printer->copyCount() >= 1) {
            // The printer moves into its member first because the dialog keeps a pointer to it;
            // the catch block lets go of them in the opposite order, so the dialog never outlives
            // its printer.
            FPrinter = std::move(printer);
            FPrintDialog = std::make_unique<QPrintDialog>(FPrinter.get(), this);
            SetUpPrintDialog(*FPrintDialog);
        }
    } catch (const std::exception &) {
        FPrintDialog.reset();
        FPrinter.reset();
    }
    if (!FPrintDialog)
        ShowMessage(QStringLiteral("Print options not available - have you set up a default printer?"));
    return FPrintDialog.get();
}
