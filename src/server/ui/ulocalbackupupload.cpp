#include "server/ui/ulocalbackupupload.h"

#include "foundation/busycursor.h"
#include "foundation/fileio.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_record.h"
#include "server/ulocalbackups.h"
#include "server/utelvoservermessages_records.h"
#include "shell/ucontroller.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

const QString SaveAnywayText = QStringLiteral("Save Anyway");

TBackupRecordHooks &Hooks()
{
    static TBackupRecordHooks hooks;
    return hooks;
}

void TellBackupGone(int32_t recordId, bool serverCopyKept)
{
    if (Hooks().BackupGone)
        Hooks().BackupGone(recordId, serverCopyKept);
}

QString SaveTime(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value);
}

QString FileTime(const QString &fileName)
{
    return QFileInfo(fileName).lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// The server's save time, or nothing when the call failed (its messages in the sink).
std::optional<TDateTime> ReadServerSave(int32_t recordId, IProcessUserMessage &sink, QObject *form)
{
    const auto call = std::make_shared<TCallReadServerSave>(recordId);
    const TBusyCursor busy;
    if (!RunTelvoCall(form, sink, call))
        return std::nullopt;
    return call->ServerSave();
}

// The record read from the backup, made a record of its own of the same patient: saved, it becomes a new
// record on the server beside the one it came from.
bool OpenAsOwnRecord(std::unique_ptr<TSpirometryRecordContainer> record)
{
    if (!Hooks().OpenAsOwnRecord)
        return false;
    TSpirometryRecord &editable = *record->EditableIgnoringReadOnly();
    editable.Demographic()->setInternetRecordID(-1);
    editable.setLocalBackup(TLocalBackupState::None);
    editable.setModified(true);
    return Hooks().OpenAsOwnRecord(std::move(record));
}

// The choice acted on for a backup that is not uploaded; answers what became of it.
TBackupUploadResult SettleWithoutUpload(TLaterSaveChoice choice, const QString &fileName,
                                        std::unique_ptr<TSpirometryRecordContainer> backup)
{
    switch (choice) {
    case TLaterSaveChoice::KeepServerCopy: {
        const int32_t recordId = backup->InternetRecordID();
        DeleteFileForced(fileName);
        TellBackupGone(recordId, true);
        return TBackupUploadResult::ServerCopyKept;
    }
    case TLaterSaveChoice::OpenBackup:
        return OpenAsOwnRecord(std::move(backup)) ? TBackupUploadResult::OpenedAsOwnRecord
                                                  : TBackupUploadResult::Kept;
    case TLaterSaveChoice::DecideLater:
    case TLaterSaveChoice::UploadAnyway:
        break;
    }
    return TBackupUploadResult::Kept;
}

// For a record whose backup the user deleted to keep a later save on the server: whether its save may
// replace that save. Escape keeps the server's copy.
bool MaySaveOverKeptServerCopy(const QString &record)
{
    TMessageBoxRequest request;
    request.Caption = QStringLiteral("A later save is on the Telvo Server");
    request.Text =
        QStringLiteral("You kept the later save of the record %1 on the Telvo Server and deleted your backup "
                       "of it, but this window still shows the backup's changes.\r\n\r\n"
                       "Saving this window would replace the later save on the Telvo Server.\r\n\r\n"
                       "%2: this window's record replaces the copy on the Telvo Server.\r\n"
                       "%3: nothing is sent; close the record without saving it and open it again to see "
                       "the copy on the Telvo Server.")
            .arg(record, SaveAnywayText, LaterSaveButtonText(TLaterSaveChoice::KeepServerCopy));
    request.Buttons = QMessageBox::Save | QMessageBox::Cancel;
    request.DefaultButton = QMessageBox::Cancel;
    request.Icon = QMessageBox::Warning;
    request.EscapeAnswersCancel = true;
    request.ButtonTexts = {{QMessageBox::Save, SaveAnywayText},
                           {QMessageBox::Cancel, LaterSaveButtonText(TLaterSaveChoice::KeepServerCopy)}};
    return CaptionedMessageBox(request) == QMessageBox::Save;
}

// Told once the backup is deleted for the server's copy: what the window still holds, and what its
// close and its save do.
QString ServerCopyKeptMessage(bool changedSince)
{
    if (!changedSince)
        return QStringLiteral("The backup has been deleted and the Telvo Server keeps its copy. "
                              "This window still shows the backup's changes: close the record "
                              "and open it again to see the copy on the Telvo Server.");
    return QStringLiteral("The backup has been deleted and the Telvo Server keeps its copy. "
                          "This window still shows the backup's changes and the changes made since, which "
                          "are on this computer only, so the record stays changed. Saving it would replace "
                          "the copy on the Telvo Server, and Telvo asks first. To see the copy on the Telvo "
                          "Server, close the record without saving it and open it again.");
}

} // namespace

QString LaterSaveButtonText(TLaterSaveChoice choice)
{
    switch (choice) {
    case TLaterSaveChoice::KeepServerCopy:
        return QStringLiteral("Keep the Server's Copy");
    case TLaterSaveChoice::UploadAnyway:
        return QStringLiteral("Save the Backup Anyway");
    case TLaterSaveChoice::OpenBackup:
        return QStringLiteral("Open the Backup");
    case TLaterSaveChoice::DecideLater:
        break;
    }
    return QStringLiteral("Decide Later");
}

TLaterSaveChoice AskAboutLaterServerSave(const QString &record, TDateTime serverSave, TDateTime backupBase,
                                         const QString &backupFile)
{
    const QString server = serverSave > 0 ? SaveTime(serverSave)
                                          : QStringLiteral("at a time it does not record (an older Telvo)");
    const QString base = backupBase > 0 ? QStringLiteral("the save of ") + SaveTime(backupBase)
                                        : QStringLiteral("an earlier save");
    const bool canOpen = static_cast<bool>(Hooks().OpenAsOwnRecord);
    QString text =
        QStringLiteral("The Telvo Server holds a later save of the record %1 than your backup of it on this "
                       "computer.\r\n\r\n"
                       "Saved on the Telvo Server: %2.\r\n"
                       "Your backup: changes made after %3, kept since %4 in \"%5\".\r\n\r\n"
                       "Saving the backup would replace the later save on the Telvo Server.\r\n\r\n"
                       "%6: delete the backup; the Telvo Server keeps its copy.\r\n"
                       "%7: the backup replaces the copy on the Telvo Server.\r\n")
            .arg(record, server, base, FileTime(backupFile), QDir::toNativeSeparators(backupFile),
                 LaterSaveButtonText(TLaterSaveChoice::KeepServerCopy),
                 LaterSaveButtonText(TLaterSaveChoice::UploadAnyway));
    if (canOpen)
        text += QStringLiteral("%1: open the backup as a record of its own, to compare it with the server's "
                               "copy; the backup stays on this computer.\r\n")
                    .arg(LaterSaveButtonText(TLaterSaveChoice::OpenBackup));
    text += QStringLiteral("%1: nothing changes; the backup is offered again at the next log-on.")
                .arg(LaterSaveButtonText(TLaterSaveChoice::DecideLater));

    TMessageBoxRequest request;
    request.Caption = QStringLiteral("A later save is on the Telvo Server");
    request.Text = text;
    request.Buttons = QMessageBox::Discard | QMessageBox::Save | QMessageBox::Cancel;
    if (canOpen)
        request.Buttons |= QMessageBox::Open;
    request.DefaultButton = QMessageBox::Cancel;
    request.Icon = QMessageBox::Warning;
    request.EscapeAnswersCancel = true;
    request.ButtonTexts = {{QMessageBox::Discard, LaterSaveButtonText(TLaterSaveChoice::KeepServerCopy)},
                           {QMessageBox::Save, LaterSaveButtonText(TLaterSaveChoice::UploadAnyway)},
                           {QMessageBox::Open, LaterSaveButtonText(TLaterSaveChoice::OpenBackup)},
                           {QMessageBox::Cancel, LaterSaveButtonText(TLaterSaveChoice::DecideLater)}};
    switch (CaptionedMessageBox(request)) {
    case QMessageBox::Discard:
        return TLaterSaveChoice::KeepServerCopy;
    case QMessageBox::Save:
        return TLaterSaveChoice::UploadAnyway;
    case QMessageBox::Open:
        return canOpen ? TLaterSaveChoice::OpenBackup : TLaterSaveChoice::DecideLater;
    default:
        return TLaterSaveChoice::DecideLater;
    }
}

void RegisterBackupRecordHooks(TBackupRecordHooks hooks)
{
    Hooks() = std::move(hooks);
}

TBackupRecordHooks BackupRecordHooksOf(TFileController &controller)
{
    TBackupRecordHooks hooks;
    hooks.OpenAsOwnRecord = [&controller](std::unique_ptr<TSpirometryRecordContainer> record) {
        const TTelvoLoadingOptions options{loNoAddToMRU};
        TProcessMessageInPopup popup;
        if (!controller.CanAdd(*record, popup, options))
            return false;
        record->EditableIgnoringReadOnly()->ApplyLoadingOptions(options);
        controller.AddToDst(std::move(record));
        controller.UpdateFiles();
        return true;
    };
    hooks.BackupGone = [&controller](int32_t recordId, bool serverCopyKept) {
        for (TSpirometryRecordContainer *record : controller.AllRecords()) {
            if (record->InternetRecordID() != recordId)
                continue;
            // The record that wrote the backup still holds its changes, which the kept save does not.
            const bool wroteIt = record->Locked()->LocalBackup() == TLocalBackupState::HoldsThisRecord;
            record->EditableIgnoringReadOnly()->setLocalBackup(serverCopyKept && wroteIt
                                                                   ? TLocalBackupState::BehindLaterServerSave
                                                                   : TLocalBackupState::None);
        }
    };
    return hooks;
}

TBackupUploadResult UploadLocalBackup(const QString &fileName, const QString &personalDetailsFile,
                                      IProcessUserMessage &sink, QObject *form)
{
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of loading"));
    std::unique_ptr<TSpirometryRecordContainer> record = ReadServerRecordBackup(fileName, store);
    const TLocalBackupSaves saves = ReadLocalBackupSaves(fileName);
    const std::optional<TDateTime> serverSave = ReadServerSave(record->InternetRecordID(), sink, form);
    if (!serverSave)
        return TBackupUploadResult::Kept;
    if (saves.ServerHoldsLaterSave(*serverSave)) {
        const TLaterSaveChoice choice =
            AskAboutLaterServerSave(record->Description(), *serverSave, saves.Base, fileName);
        if (choice != TLaterSaveChoice::UploadAnyway)
            return SettleWithoutUpload(choice, fileName, std::move(record));
    }
    bool saved = false;
    {
        const TBusyCursor busy;
        saved = RunTelvoCall(form, sink,
                             std::make_shared<TCallSaveSpirometryRecord>(*record, personalDetailsFile));
    }
    if (!saved)
        return TBackupUploadResult::Kept;
    // The save deletes the backup of the record's own id; a file named otherwise would be sent again at
    // every log-on.
    if (QFile::exists(fileName))
        DeleteFileForced(fileName);
    TellBackupGone(record->InternetRecordID(), false);
    return TBackupUploadResult::Uploaded;
}

bool MaySaveOverServerCopy(TSpirometryRecordContainer &record, IProcessUserMessage &sink, QObject *form)
{
    if (record.Locked()->LocalBackup() == TLocalBackupState::BehindLaterServerSave)
        return MaySaveOverKeptServerCopy(record.Locked()->Description());
    const QString fileName = LocalRecordBackupFileName(record.InternetRecordID());
    if (record.Locked()->LocalBackup() != TLocalBackupState::HoldsThisRecord || !QFile::exists(fileName))
        return true;
    TLocalBackupSaves saves;
    std::unique_ptr<TSpirometryRecordContainer> backup;
    try {
        TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of loading"));
        backup = ReadServerRecordBackup(fileName, store);
        saves = ReadLocalBackupSaves(fileName);
    } catch (const std::exception &) {
        // The record holds what the backup held: its save replaces the backup.
        return true;
    }
    // A failed read is said again, in its own words, by the save that follows.
    TProcessUserMessagesStoreInMemory quiet(QStringLiteral("Results of reading"));
    const std::optional<TDateTime> serverSave = ReadServerSave(record.InternetRecordID(), quiet, form);
    if (!serverSave || !saves.ServerHoldsLaterSave(*serverSave))
        return true;
    const TLaterSaveChoice choice =
        AskAboutLaterServerSave(record.Locked()->Description(), *serverSave, saves.Base, fileName);
    if (choice == TLaterSaveChoice::UploadAnyway)
        return true;
    // Asked before the backup goes: what was typed after the failed save is in no backup.
    const bool changedSince =
        choice == TLaterSaveChoice::KeepServerCopy && !LocalBackupHolds(fileName, *record.Saveable());
    if (SettleWithoutUpload(choice, fileName, std::move(backup)) == TBackupUploadResult::ServerCopyKept) {
        TSpirometryRecord &editable = *record.EditableIgnoringReadOnly();
        editable.setLocalBackup(TLocalBackupState::BehindLaterServerSave);
        // The backup's own changes were declined; changes made since stay for closing to ask about.
        editable.setModified(changedSince);
        sink.processUserMessage(QStringLiteral("Backup deleted"), ServerCopyKeptMessage(changedSince),
                                QString());
    }
    return false;
}
