/*
 * Decides whether a file may be written, by the caller's mode or by asking the user. The public
 * call copies its arguments into fields, and a second method works from those and leaves its
 * answer in a result field. A yes for an existing file is given only once that file has been made
 * replaceable.
 */
#include "foundation/overwriting.h"

#include "foundation/uiusermessageprocessor.h"
#include "foundation/uyesnocancelall.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A file is replaced by renaming a new one over it, which needs a writable folder; a folder of that
// name cannot be replaced at all. Writers refuse a read-only file, so it is made writable here: the
// file itself stays until the new one takes its place.
bool MakeReplaceable(const QFileInfo &existing)
{
    // Links are resolved first, so that the folder and permissions checked are those of the real
    // file and not of the link.
    const QFileInfo target(existing.canonicalFilePath());
    if (target.isDir() || !QFileInfo(target.absolutePath()).isWritable())
        return false;
    QFile file(target.filePath());
    const QFileDevice::Permissions permissions = file.permissions();
    const QFileDevice::Permissions writable = permissions | QFileDevice::WriteOwner | QFileDevice::WriteUser;
    // Permissions are set only when a write bit is missing; the others are kept as they were.
    return permissions == writable || file.setPermissions(writable);
}

} // namespace

TOverwriteCheck::TOverwriteCheck(IYesNoCancelAllQuestion &asker, IProcessUserMessage &messages)
    : FAsker(&asker), FMessages(&messages)
{
}

TDialogReturnType TOverwriteCheck::CanOverwrite(uint8_t mode, const QString &fileName,
                                                const QString &allChoiceIdentifier, bool enableAll,
                                                bool showMessage)
{
    OverwriteMode = mode;
    OverwriteFilename = fileName;
    OverwriteAllChoiceId = allChoiceIdentifier;
    OverwriteEnableAll = enableAll;
    OverwriteMsg = showMessage;
    CanOverwriteTS();
    return OverwriteResult;
}

void TOverwriteCheck::CanOverwriteTS()
{
    const QFileInfo existing(OverwriteFilename);
    // Nothing is there to replace, so the mode does not matter and nobody is asked.
    if (!existing.exists()) {
        OverwriteResult = rtYes;
        return;
    }
    // A local copy takes the user's answer, while OverwriteMode keeps what the caller asked for;
    // the message at the end depends on that difference.
    uint8_t mode = OverwriteMode;
    if (mode == omAsk) {
        const TDialogReturnType answer =
            AskYesNoCancelAll(*FAsker, OverwriteFilename + QStringLiteral(" already exists, Overwrite?"),
                              rtYes, OverwriteAllChoiceId, QString(), true, OverwriteEnableAll);
        // Cancel is passed on as itself, so the caller can tell it from a plain no.
        if (answer == rtCancel) {
            OverwriteResult = rtCancel;
            return;
        }
        mode = answer == rtYes ? omOverwrite : omKeep;
    }
    if (mode == omOverwrite) {
        if (MakeReplaceable(existing)) {
            OverwriteResult = rtYes;
        } else {
            // Shown whatever OverwriteMsg says, since an overwrite that was wanted has failed.
            FMessages->processUserMessage(
                QString(),
                OverwriteFilename +
                    QStringLiteral(" could not be overwritten, check that it is not already open"),
                QString());
            OverwriteResult = rtNo;
        }
        return;
    }
    OverwriteResult = rtNo;
    // A user who has just declined the question is not told again; only a caller's own omKeep
    // brings the message.
    if (OverwriteMsg && OverwriteMode == omKeep)
        FMessages->processUserMessage(
            QString(), OverwriteFilename + QStringLiteral(" already exists and will not be overwritten"),
            QString());
}
