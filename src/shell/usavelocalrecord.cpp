/*
 * Gives a record a file name where it has none, and writes it to its local XML file.
 * SaveRecordToTXFFile is the whole path: choose the name, correct the extension, then save with
 * the overwrite question. The stages are linked by the record's overwrite mark, set when a name is
 * chosen and read just before the write.
 */
#include "shell/usavelocalrecord.h"

#include "foundation/brackets.h"
#include "foundation/fileio.h"
#include "foundation/overwriting.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uoptions.h"
#include "record/uobjects_record.h"
#include "shell/shellquestions.h"

namespace {

const QString TXFExtension = QStringLiteral(".txf");

} // namespace

bool ChooseRecordFileName(TSpirometryRecordContainer &record, const QString &extension)
{
    if (!record.Locked()->Filename().isEmpty())
        return true;
    const TProgramOptions *options = RegisteredProgramOptions();
    QString fileName = options ? options->AutoGenereateFilename(extension) : QString();
    if (!ShellQuestions().AskRecordFileName(fileName))
        return false;
    TSpirometryRecord &editable = *record.Editable();
    TUpdateBracket updates(editable);
    editable.setFilename(fileName);
    // The next save reads this mark and asks before it replaces a file of that name.
    editable.setCheckOverwrite(true);
    return true;
}

bool SaveRecordToTXFFile(TSpirometryRecordContainer &record)
{
    if (!ChooseRecordFileName(record, TXFExtension))
        return false;
    const QString fileName = record.Locked()->Filename();
    // A record named "a.tdf" is renamed to "a.txf" before the save, which takes its name from the
    // record.
    if (FileExtension(fileName).compare(TXFExtension, Qt::CaseInsensitive) != 0)
        record.Editable()->setFilename(ChangeExtension(fileName, TXFExtension));
    SaveRecordWithOverwriteCheck(*record.Saveable());
    return true;
}

bool SaveRecordWithOverwriteCheck(TSpirometryRecordSaveable &saveable)
{
    // With the mark clear, the file is written without a question.
    if (saveable.CheckOverwrite()) {
        const std::unique_ptr<IProcessUserMessage> messages = ShellQuestions().NewPopupSink();
        TOverwriteCheck check(ShellQuestions().YesNoCancelAll(), *messages);
        if (check.CanOverwrite(omAsk, saveable.Filename(), QStringLiteral("recordsaveoverwrite"), false,
                               true) != rtYes)
            return false;
    }
    saveable.SaveToXMLNoOverwriteCheck();
    return true;
}
