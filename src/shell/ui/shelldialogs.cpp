/*
 * Puts the shell's questions to the user through Qt file dialogs, a memo and message boxes, and
 * builds the file filters for them. The functions that ask for a file name set up their own dialog
 * and leave the running of it to ExecFileDialog. The file name goes both ways: it is the starting
 * point on entry and the choice on return, and it stays unchanged when the user cancels.
 */
#include "shell/ui/shelldialogs.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/umemo.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "shell/recordfileconverters.h"
#include "shell/ui/uinterpretationmode.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Starts the dialog at fileName and puts the chosen file there; false when cancelled.
bool ExecFileDialog(QFileDialog &dialog, QString &fileName)
{
    // An empty name leaves the starting folder to Qt. Otherwise the name is split: "/data/a.TXF"
    // opens the folder "/data" with "a.TXF" selected.
    if (!fileName.isEmpty()) {
        const QFileInfo start(fileName);
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    // An accepted dialog without a selected file counts as cancelled, which also keeps first()
    // below from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

} // namespace

bool TShellDialogs::AskRecordFileName(QString &fileName)
{
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Please enter a filename ..."));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(FileDialogFilter(QStringLiteral("Telvo Files"), {QStringLiteral("TXF")}));
    // A name typed without an extension gets this one: "visit1" becomes "visit1.TXF".
    dialog.setDefaultSuffix(QStringLiteral("TXF"));
    // The record's own overwrite check asks before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return ExecFileDialog(dialog, fileName);
}

std::unique_ptr<IProcessUserMessage> TShellDialogs::NewPopupSink()
{
    return std::make_unique<TProcessMessageInPopup>();
}

void TShellDialogs::ShowNotice(const QString &text)
{
    ShowMessage(text);
}

bool AskOldFormatFileName(QString &fileName)
{
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Please enter a filename ..."));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(FileDialogFilter(QStringLiteral("Old format Telvo Files"), {QStringLiteral("TDF")}));
    dialog.setDefaultSuffix(QStringLiteral("TDF"));
    // The batch asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return ExecFileDialog(dialog, fileName);
}

void ShowBatchSummary(const QStringList &lines)
{
    const TCachedForm<TFrmMemo> memo = TJarnForm::CreateForm<TFrmMemo>();
    memo->setWindowTitle(QStringLiteral("Results of Operation ..."));
    // The memo is filled before exec, which returns only when the user closes it.
    for (const QString &line : lines)
        memo->Add(line);
    memo->exec();
}

bool ShowInterpretationModeDialog()
{
    const TCachedForm<TfInterpretationMode> dialog = TJarnForm::CreateForm<TfInterpretationMode>();
    return dialog->ShowModal() == QDialog::Accepted;
}

bool AskPatientDetailsFileName(QString &fileName, QWidget *parent)
{
    // Without a parent the active window takes its place; when there is none either, the dialog
    // has no parent.
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(),
                       QStringLiteral("Please choose a patient details file"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile would turn down a typed name that is not on the disk yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(
        FileDialogFilter(QStringLiteral("Telvo Patient Details File"), {QStringLiteral("TPD")}));
    dialog.setDefaultSuffix(QStringLiteral("TPD"));
    return ExecFileDialog(dialog, fileName);
}

bool AskPatientDetailsSaveFileName(QString &fileName, QWidget *parent)
{
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(),
                       QStringLiteral("Please choose a patient details file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(
        FileDialogFilter(QStringLiteral("Telvo Patient Details File"), {QStringLiteral("TPD")}));
    dialog.setDefaultSuffix(QStringLiteral("TPD"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return ExecFileDialog(dialog, fileName);
}

QString FileDialogFilter(const QString &description, const QStringList &extensions)
{
    QStringList patterns;
    // Each extension gives two patterns, so TDF and TD1 become "*.TDF *.tdf *.TD1 *.td1".
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension.toUpper() << QStringLiteral("*.") + extension.toLower();
    // An extension without letters gives the same pattern twice, as does one that the caller lists
    // twice.
    patterns.removeDuplicates();
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList OpenRecordFileFilters()
{
    const TRecordFileConverters &readers = RecordFileConverters();
    // Readable decides whether the type is offered; for a type that depends on a converter it is
    // true only when that converter is set.
    struct TFileType
    {
        QString Description;
        QStringList Extensions;
        bool Readable;
    };
    // The order here is the order in the dialog. TXF and PK1 are offered whatever converters are
    // set. A new type needs only a row here, since the combined filter is built from the same
    // rows.
    const TFileType types[] = {
        {QStringLiteral("Telvo Data Files"), {QStringLiteral("TXF")}, true},
        {QStringLiteral("Old Format Telvo Files"),
         {QStringLiteral("TDF"), QStringLiteral("TD1")},
         bool(readers.OldFormat)},
        {QStringLiteral("Piko 1 Exported Text Files"), {QStringLiteral("PK1")}, true},
        {QStringLiteral("Micro Medical Files"), {QStringLiteral("WK1")}, bool(readers.MicroMedicalWK1)},
        {QStringLiteral("EasyOne NIOSH Database files"), {QStringLiteral("MDB")}, bool(readers.EasyOneMDB)},
        {QStringLiteral("MicroMedical Spida 5 files"), {QStringLiteral("MDB")}, bool(readers.Spida5MDB)},
        {QStringLiteral("Mini Wright Digital Files"),
         {QStringLiteral("CSV")},
         bool(readers.MiniWrightDigital)},
    };
    QStringList all;
    QStringList filters;
    for (const TFileType &type : types) {
        // Skipping here keeps the type out of its own filter and out of the combined one.
        if (!type.Readable)
            continue;
        all << type.Extensions;
        filters << FileDialogFilter(type.Description, type.Extensions);
    }
    // MDB belongs to two types, so with every converter set the eight extensions collected become
    // seven.
    all.removeDuplicates();
    // Can be built only after the loop, when the extensions are known, yet has to come first in
    // the list. With no converters set the list has four entries: this one, Telvo data, Piko 1 and
    // all files.
    filters.prepend(FileDialogFilter(QStringLiteral("All Telvo Compatible Files"), all));
    filters << QStringLiteral("All Files (*)");
    return filters;
}
