/*
 * Exports the window's open records to a CSV file the user chooses. Both commands go through
 * RunExport, which asks for the file name, calls the export it was handed and reports the outcome;
 * the records are collected only once a name has been given.
 */
#include "shell/ui/csvexportcommands.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "shell/ui/main.h"
#include "shell/ui/shelldialogs.h"

#include <QFileDialog>

#include <functional>

bool AskCSVFileName(QWidget *parent, QString &fileName)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(
        FileDialogFilter(QStringLiteral("Comma Separated Variables"), {QStringLiteral("CSV")}));
    // Added when the typed name has no extension: "blows" becomes "blows.CSV".
    dialog.setDefaultSuffix(QStringLiteral("CSV"));
    // On this path fileName keeps the caller's value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

std::vector<TSpirometryRecordContainer *> OpenRecords(const TMainForm &window)
{
    std::vector<TSpirometryRecordContainer *> records;
    for (int i = 0; i < window.getNumRecords(); ++i)
        records.push_back(window.GetRecord(i));
    return records;
}

namespace {

// Asks the file, then runs the export on it and says how it went.
void RunExport(TMainForm &window, const std::function<void(const QString &)> &exportTo)
{
    QString fileName;
    if (!AskCSVFileName(&window, fileName))
        return;
    try {
        // An exception is the one sign of failure; its text is not shown.
        exportTo(fileName);
    } catch (...) {
        ShowMessage(QStringLiteral("Failure"));
        return;
    }
    ShowMessage(QStringLiteral("Success"));
}

} // namespace

void RunBlowExport(TMainForm &window, TBlowExport kind)
{
    // Capturing by reference works because RunExport calls the lambda before it returns.
    RunExport(window, [&](const QString &fileName) { ExportBlowData(kind, fileName, OpenRecords(window)); });
}

void RunRecordExport(TMainForm &window)
{
    RunExport(window, [&](const QString &fileName) {
        ExportRecords(fileName, OpenRecords(window), window.getSingleWaitBar());
    });
}
