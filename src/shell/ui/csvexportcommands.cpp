#include "shell/ui/csvexportcommands.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "shell/ui/main.h"
#include "shell/ui/shelldialogs.h"

#include <QFileDialog>

namespace {

bool AskCSVFileName(QWidget *parent, QString &fileName)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(
        FileDialogFilter(QStringLiteral("Comma Separated Variables"), {QStringLiteral("CSV")}));
    dialog.setDefaultSuffix(QStringLiteral("CSV"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

} // namespace

void RunBlowExport(TMainForm &window, TBlowExport kind)
{
    QString fileName;
    if (!AskCSVFileName(&window, fileName))
        return;
    std::vector<TSpirometryRecordContainer *> records;
    for (int i = 0; i < window.getNumRecords(); ++i)
        records.push_back(window.GetRecord(i));
    try {
        ExportBlowData(kind, fileName, records);
    } catch (...) {
        ShowMessage(QStringLiteral("Failure"));
        return;
    }
    ShowMessage(QStringLiteral("Success"));
}
