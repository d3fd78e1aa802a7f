#include "shell/ui/reportprinting.h"

#include "document/jarnreportengine_printerdrawer.h"
#include "foundation/dates.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "record/uobjects_demographic.h"
#include "record/uobjects_record.h"
#include "record/uobjects_timeline.h"
#include "shell/ui/jarnpagesetup.h"

#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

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
    if (dialog.exec() != QDialog::Accepted)
        return false;
    pageSetup.TakeOrientationFrom(printer);
    const bool range = printer.printRange() == QPrinter::PageRange;
    // Every page of the report as rebuilt, which may have more pages than the one the dialog counted.
    const int from = range ? printer.fromPage() : 1;
    const int to = range ? printer.toPage() : -1;
    RedrawReport(report, refresh, pageSetup.Layout());
    return report.Drawer->Print(printSafe, from, to, printer.copyCount(), printer.collateCopies(),
                                reversePrinting);
}
