#include "shell/ui/shelldialogs.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

bool TShellDialogs::AskRecordFileName(QString &fileName)
{
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Please enter a filename ..."));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(FileDialogFilter(QStringLiteral("Telvo Files"), {QStringLiteral("TXF")}));
    dialog.setDefaultSuffix(QStringLiteral("TXF"));
    // The record's own overwrite check asks before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!fileName.isEmpty()) {
        const QFileInfo start(fileName);
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

std::unique_ptr<IProcessUserMessage> TShellDialogs::NewPopupSink()
{
    return std::make_unique<TProcessMessageInPopup>();
}

void TShellDialogs::ShowNotice(const QString &text)
{
    ShowMessage(text);
}

QString FileDialogFilter(const QString &description, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension.toUpper() << QStringLiteral("*.") + extension.toLower();
    patterns.removeDuplicates();
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}
