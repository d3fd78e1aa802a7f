#pragma once
// The dialogs behind the shell core's questions: the Yes/No/Cancel/All dialog, the shared save dialog of
// record files, pop-up messages and plain message boxes. The start-up registers them.

#include "foundation/ui/uyesnocancelall_dialog.h"
#include "shell/shellquestions.h"

class TShellDialogs : public IShellQuestions
{
public:
    IYesNoCancelAllQuestion &YesNoCancelAll() override { return FAsker; }
    bool AskRecordFileName(QString &fileName) override;
    std::unique_ptr<IProcessUserMessage> NewPopupSink() override;
    void ShowNotice(const QString &text) override;

private:
    TYesNoCancelAllDialogAsker FAsker;
};

// The shared open dialog of the patient-details file, starting at fileName. A name that does not exist
// yet may be typed: the server's roads offer to create the file. False when cancelled.
bool AskPatientDetailsFileName(QString &fileName, QWidget *parent = nullptr);
// The shared save dialog for patient-details files, starting at the file name given; the caller asks
// before an existing file is replaced.
bool AskPatientDetailsSaveFileName(QString &fileName, QWidget *parent = nullptr);

// The shared save dialog of older-format record files, preset with fileName; false when cancelled.
bool AskOldFormatFileName(QString &fileName);
// The lines of a batch summary in the results memo, modally.
void ShowBatchSummary(const QStringList &lines);
// The interpretation-mode dialog as it stands; true for OK.
bool ShowInterpretationModeDialog();

// The filter of a file dialog for the extensions, in capitals and in small letters, since names on this
// system keep their letter case: "Telvo Files (*.TXF *.txf)".
QString FileDialogFilter(const QString &description, const QStringList &extensions);

// The filters of the open dialog of record files: a type of file only while its reader is there (the
// older format and the meter files come from other subsystems), all of them first, then each type.
QStringList OpenRecordFileFilters();
