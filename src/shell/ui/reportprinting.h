#pragma once
// What the child windows and the report preview share to print a report document: the report (its
// printer drawer, document and style set), the rebuild a window offers for a new page set-up or printer,
// the print dialog's round, and the message a failed print shows.

#include <QPageLayout>
#include <QString>

#include <functional>

class QPrintDialog;
class QPrinter;
class QWidget;
class TJarnPageSetup;
class TJarnReportDocument;
class TJarnReportPrinterDrawer;
class TJarnReportStyle;
class TSpirometryRecordReadOnly;

// A report laid out for the printer by its drawer with its style set. None owned: the window that made
// them keeps them, and a rebuild may hand back others.
struct TJarnPrinterReport
{
    TJarnReportPrinterDrawer *Drawer = nullptr;
    TJarnReportDocument *Document = nullptr;
    TJarnReportStyle *Style = nullptr;
};

// Rebuilds the window's report for the page set-up (and the printer as it is now), handing back the
// drawer, document and style to use from then on; it may leave the report as it was.
using TRefreshDocumentCallback =
    std::function<void(const QPageLayout &pageSetup, TJarnPrinterReport &report)>;

// The title a printed document of a record carries: the window's caption, " – ", the patient's name (none
// when the record is anonymous) and ID, and the record's first and last day.
QString RecordPrintTitle(const QString &caption, const TSpirometryRecordReadOnly &record);

// What the print dialogs offer: print to a file, a page range, collation and the paper size.
void SetUpPrintDialog(QPrintDialog &dialog);

// "There seems to be a problem printing right now, please try again later. Message returned: " and the
// message, in a plain message box.
void ShowPrintingProblem(const QString &message);

// Rebuilds the report when there is a rebuild, then lays it out with the page set-up.
void RedrawReport(TJarnPrinterReport &report, const TRefreshDocumentCallback &refresh,
                  const QPageLayout &pageSetup);

// The print dialog over pages 1 to the report's page count (at least 1), on the shared printer. Unless
// the user cancels: the orientation chosen there stays with the window, the report is rebuilt and laid
// out again for the printer now chosen, and the pages chosen (all of them when no range was) print with
// the dialog's copies and collation, which the drawer makes itself. False when cancelled or nothing was
// printed; the report stays laid out either way.
//
// Each print opens a dialog of its own: a dialog shown once keeps the paper and orientation it first
// showed and would put them back on the printer, so one window's landscape would print another's report.
bool PrintThroughDialog(QPrinter &printer, QWidget *parent, TJarnPrinterReport &report,
                        TJarnPageSetup &pageSetup, const TRefreshDocumentCallback &refresh, bool printSafe,
                        bool reversePrinting);
