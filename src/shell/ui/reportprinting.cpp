#include "shell/ui/reportprinting.h"

#include "document/jarnreportengine_printerdrawer.h"
#include "foundation/dates.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "record/uobjects_demographic.h"
#include "record/uobjects_record.h"
#include "record/uobjects_timeline.h"
#include "shell/ui/jarnpagesetup.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// The folder of the file printed to last in this session.
QString &LastPrintFolder()
{
    static QString folder;
    return folder;
}

QString PrintFolder()
{
    for (const QString &folder :
         {LastPrintFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

// Wide enough for the whole name and its folder, within the screen: scrolled to its end, a long line
// showed a name without its folder and its first words.
void ShowWholeText(QLineEdit &field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.contentsRect();
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    const QRect area = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    // The line edit keeps two pixels clear at either side of its text.
    const int frame = option.rect.width() - area.width() + 4;
    const int needed = field.fontMetrics().horizontalAdvance(field.text()) + frame + 1;
    const QScreen *screen = field.screen();
    const int room = screen ? screen->availableGeometry().width() * 3 / 4 : needed;
    field.setMinimumWidth(std::min(needed, room));
    field.setCursorPosition(0);
}

} // namespace

QString RecordPrintTitle(const QString &caption, const TSpirometryRecordReadOnly &record)
{
    const TDemographicReadOnly &demographic = *record.DemographicReadOnly();
    QStringList patient;
    for (const QString &part : {demographic.PatientName(), demographic.ID()})
        if (!part.isEmpty())
            patient << part;
    QStringList parts{patient.join(QStringLiteral(", "))};
    const TSpirometryListReadOnly &timeline = *record.TimelineReadOnly();
    if (timeline.Count() > 0)
        parts << DateToDMY(timeline.StartDate()) + QStringLiteral(" - ") + DateToDMY(timeline.EndDate());
    parts.removeAll(QString());
    if (parts.isEmpty())
        return caption;
    return caption + QStringLiteral(" \u2013 ") + parts.join(QLatin1Char(' '));
}

void SetUpPrintDialog(QPrintDialog &dialog)
{
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
}

QString PrintFileName(const QString &title)
{
    QString name;
    for (const QChar c : title) {
        if (c == u'/' || c == u'\\')
            name += u'-';
        else if (c.category() == QChar::Other_Control || QStringLiteral(":*?\"<>|").contains(c))
            name += u'_';
        else
            name += c;
    }
    // A leading dot hides the file; leading and trailing spaces are easily lost.
    while (!name.isEmpty() && (name.front() == u'.' || name.front().isSpace()))
        name.remove(0, 1);
    name.truncate(PrintFileNameLength);
    // A cut between the two halves of a character outside the basic plane leaves no half behind.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    name = name.trimmed();
    return (name.isEmpty() ? QStringLiteral("Telvo") : name) + QStringLiteral(".pdf");
}

bool ExecPrintDialog(QPrintDialog &dialog, const QString &title)
{
    // The dialog proposes the file printed to last, or a name made of the document's title as it is, whose
    // slashes would name folders that do not exist.
    if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename"))) {
        file->setText(QDir(PrintFolder()).filePath(PrintFileName(title)));
        ShowWholeText(*file);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPrinter &printer = *dialog.printer();
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        LastPrintFolder() = QFileInfo(printer.outputFileName()).absolutePath();
    return true;
}

void ShowPrintingProblem(const QString &message)
{
    ShowMessage(QStringLiteral("There seems to be a problem printing right now, please try again later. "
                               "Message returned: ") +
                message);
}

void RedrawReport(TJarnPrinterReport &report, const TRefreshDocumentCallback &refresh,
                  const QPageLayout &pageSetup)
{
    if (refresh)
        refresh(pageSetup, report);
    report.Drawer->DrawDocument(*report.Document, report.Style, pageSetup);
}

bool PrintThroughDialog(QPrinter &printer, QWidget *parent, TJarnPrinterReport &report,
                        TJarnPageSetup &pageSetup, const TRefreshDocumentCallback &refresh, bool printSafe,
                        bool reversePrinting)
{
    const int count = std::max(1, report.Drawer->SequentialPageCount());
    // A range chosen for another document means nothing for this one.
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, parent);
    SetUpPrintDialog(dialog);
    dialog.setMinMax(1, count);
    dialog.setFromTo(1, count);
    if (!pageSetup.ExecuteDialog(printer, [&] { return ExecPrintDialog(dialog, printer.docName()); }))
        return false;
    const bool range = printer.printRange() == QPrinter::PageRange;
    // Every page of the report as rebuilt, which may have more pages than the one the dialog counted.
    const int from = range ? printer.fromPage() : 1;
    const int to = range ? printer.toPage() : -1;
    // A dialog that left the printer and the page set-up as the report was laid out for leaves its pages.
    if (!report.Drawer->LaidOut(*report.Document, report.Style, pageSetup.Layout()))
        RedrawReport(report, refresh, pageSetup.Layout());
    return report.Drawer->Print(printSafe, from, to, printer.copyCount(), printer.collateCopies(),
                                reversePrinting);
}
