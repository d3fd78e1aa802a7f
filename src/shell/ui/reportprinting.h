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

// The longest file name, without ".pdf", that "Print to File" proposes: file systems take 255 bytes, and a
// name in characters of three bytes each stays below that.
constexpr int PrintFileNameLength = 80;

// The name of the file "Print to File" proposes for a document of the title: "/" and "\" become "-" (a
// date reads 16-11-2026), every other character a file name cannot hold (: * ? " < > | and control
// characters) becomes "_", leading dots and spaces go, the rest is cut to PrintFileNameLength characters,
// and ".pdf" follows. "Telvo.pdf" for a title that leaves nothing.
QString PrintFileName(const QString &title);

// Runs the print dialog with "Print to File" proposing PrintFileName(title) in the folder a file was last
// printed to, else the documents folder, else the home folder; the title of the printed document is the
// printer's own. Answers whether the user accepted; a file printed to gives the folder for the next time.
bool ExecPrintDialog(QPrintDialog &dialog, const QString &title);

// "There seems to be a problem printing right now, please try again later. Message returned: " and the
// message, in a plain message box.
void ShowPrintingProblem(const QString &message);

// Rebuilds the report when there is a rebuild, then lays it out with the page set-up.
void RedrawReport(TJarnPrinterReport &report, const TRefreshDocumentCallback &refresh,
                  const QPageLayout &pageSetup);

// The print dialog over pages 1 to the report's page count (at least 1), on the shared printer, its
// printer properties showing the window's page set-up. Unless the user cancels: the paper and orientation
// chosen there, and margins changed there, stay with the window (TJarnPageSetup::ExecuteDialog), the
// report is rebuilt and laid out again for the printer now chosen unless it is laid out for it already
// (the same resolution, paper, orientation and page set-up), and the pages chosen (all of them when no range
// was) print with the dialog's copies and collation, which the drawer makes itself. False when cancelled or
// nothing was printed; the report stays laid out either way.
//
// Each print opens a dialog of its own: a dialog shown once keeps the paper and orientation it first
// showed and would put them back on the printer, so one window's landscape would print another's report.
bool PrintThroughDialog(QPrinter &printer, QWidget *parent, TJarnPrinterReport &report,
                        TJarnPageSetup &pageSetup, const TRefreshDocumentCallback &refresh, bool printSafe,
                        bool reversePrinting);
