#include "server/ui/ulocalbackupupload.h"

#include "foundation/brackets.h"
#include "foundation/busycursor.h"
#include "foundation/fileio.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uoptions.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_record.h"
#include "server/ulocalbackups.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_records.h"
#include "shell/ucontroller.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>

#include <optional>

namespace {

const QString SaveAnywayText = QStringLiteral("Save Anyway");
const QString ReopenText = QStringLiteral("Show the Server's Copy");
const QString KeepWindowText = QStringLiteral("Keep This Window's Changes");

TBackupRecordHooks &Hooks()
{
    static TBackupRecordHooks hooks;
    return hooks;
}

QList<TSpirometryRecordContainer *> OpenCopiesOf(int32_t recordId)
{
    QList<TSpirometryRecordContainer *> copies;
    if (Hooks().OpenRecords)
        for (TSpirometryRecordContainer *record : Hooks().OpenRecords())
            if (record->InternetRecordID() == recordId)
                copies << record;
    return copies;
}

// A new record's backup went with its key, and the server named the record the key made: the open records
// still new with that key are that record, and take its ids (its patient's details went into the file
// with the backup's).
void TellNewCopiesTheirIds(const QString &newRecordKey, const TSpirometryRecordContainer &sent)
{
    if (newRecordKey.isEmpty() || sent.InternetRecordID() < 0 || !Hooks().OpenRecords)
        return;
    for (TSpirometryRecordContainer *record : Hooks().OpenRecords()) {
        if (record->InternetRecordID() >= 0 ||
            record->Locked()->Demographic()->NewRecordKey() != newRecordKey)
            continue;
        TSpirometryRecord &editable = *record->EditableIgnoringReadOnly();
        const TUpdateBracket<TSpirometryRecord> updates(editable);
        TDemographic &header = *editable.Demographic();
        header.setInternetRecordID(sent.InternetRecordID());
        header.setInternetPatientID(sent.InternetPatientID());
        header.setInInternetDatabase(true);
        header.setNewRecordKey(QString());
    }
}

// The backup was sent as the server's save of that time: open copies of the record no longer say that
// changes wait in it, and the one that wrote it starts from that save.
void TellBackupSent(int32_t recordId, TDateTime saved)
{
    for (TSpirometryRecordContainer *record : OpenCopiesOf(recordId)) {
        TSpirometryRecord &editable = *record->EditableIgnoringReadOnly();
        if (record->Locked()->LocalBackup() == TLocalBackupState::HoldsThisRecord)
            editable.setServerSave(saved);
        editable.setLocalBackup(TLocalBackupState::None);
    }
}

// The record as the later-save questions name it: by its patient and its number on the server, not by its
// days, which are this computer's and which the server's later save may have changed.
QString RecordOnServer(const TSpirometryRecordContainer &record)
{
    return QStringLiteral("%1 (record %2)")
        .arg(record.Locked()->DescriptionNoDates())
        .arg(record.InternetRecordID());
}

QString SaveTime(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value);
}

QString FileTime(const QString &fileName)
{
    return QFileInfo(fileName).lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// The server's save and the save a backup or a window started from, as the questions name them.
QString ServerSaveText(TDateTime serverSave)
{
    return serverSave > 0 ? SaveTime(serverSave)
                          : QStringLiteral("at a time it does not record (an older Telvo)");
}

QString BaseSaveText(TDateTime base)
{
    return base > 0 ? QStringLiteral("the save of ") + SaveTime(base) : QStringLiteral("an earlier save");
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

void PassOn(const TProcessUserMessagesStoreInMemory &messages, IProcessUserMessage &sink)
{
    for (const TStoreUserMessage &message : messages.UserMessages())
        sink.processUserMessage(message.Caption(), message.MessageText(), message.Url());
}

// A failure to note it only means that the server's copy of that save, if it holds it, is asked about.
void NoteTriedSave(const QString &fileName, TDateTime tried)
{
    try {
        AddTriedSaveToBackup(fileName, tried);
    } catch (const std::exception &) {
    }
}

// The user chose to replace the server's save: the record is sent again based on it, and a backup written
// from now on starts from it.
void SaveOverServerSave(TSpirometryRecordContainer &record, TDateTime serverSave)
{
    TSpirometryRecord &editable = *record.EditableIgnoringReadOnly();
    editable.setServerSave(serverSave, record.Locked()->TriedServerSaves());
    NoteServerSave(record.InternetRecordID(), serverSave);
}

// After the server refused a save of the record for a later save: that save's time, or nothing when it
// could not be read (told to the sink; the record stays as it is).
std::optional<TDateTime> ReadLaterServerSave(const TSpirometryRecordContainer &record,
                                             IProcessUserMessage &sink, QObject *form)
{
    TProcessUserMessagesStoreInMemory read(QStringLiteral("Results of reading"));
    const std::optional<TDateTime> serverSave = ReadServerSave(record.InternetRecordID(), read, form);
    if (serverSave)
        return serverSave;
    QStringList reasons;
    for (const TStoreUserMessage &message : read.UserMessages())
        reasons << message.MessageText();
    sink.processUserMessage(
        QStringLiteral("Failed to save record"),
        QStringLiteral("Nothing was saved: the Telvo Server holds a later save of the record %1 than the one "
                       "it started from, and that save could not be read to ask you about it (%2). The "
                       "record stays changed; save it again to choose what to do.")
            .arg(record.Locked()->Description(), reasons.join(QStringLiteral(" "))),
        QString());
    return std::nullopt;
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

// Reads the server's copy of the open record again into its window, as opening it would: the identity
// from the record's own details, unchanged, its read-only and recent-files flags kept. False, with the
// call's messages in the sink, when the copy could not be read.
bool ReopenServerCopy(TSpirometryRecordContainer &record, IProcessUserMessage &sink, QObject *form)
{
    TInternetPersonalDetails details;
    details.readFromSpirometryRecord(*record.Locked());
    TSpirometryRecordContainer serverCopy;
    {
        const TBusyCursor busy;
        if (!RunTelvoCall(form, sink, std::make_shared<TCallOpenSpirometryRecord>(details, serverCopy)))
            return false;
    }
    if (const TProgramOptions *options = RegisteredProgramOptions())
        UpdatePersonalDetailsRecordDays(options->InternetPersonalDetailsFilename(), CurrentServerAccount(),
                                        *serverCopy.Locked(), sink);
    TSpirometryRecord &editable = *record.EditableIgnoringReadOnly();
    const bool readOnly = record.Locked()->IsReadOnly();
    const bool addToMRU = record.Locked()->AddToMRU();
    editable.Copy(*serverCopy.Locked(), false);
    editable.setIsReadOnly(readOnly);
    editable.setAddToMRU(addToMRU);
    editable.setModified(false);
    // A backup of other changes, if one is left, stays known.
    editable.setLocalBackup(serverCopy.Locked()->LocalBackup());
    return true;
}

// Whether the window that holds changes made after the backup shows the server's copy in their place.
bool MayReopenServerCopy(const QString &record)
{
    TMessageBoxRequest request;
    request.Caption = QStringLiteral("Backup deleted");
    request.Text =
        QStringLiteral(
            "The backup of the record %1 has been deleted and the Telvo Server keeps its copy. The "
            "window of the record is not the server's copy: it shows the backup's changes and "
            "changes made since, which are on this computer only.\r\n\r\n"
            "%2: the window shows the copy on the Telvo Server; the changes made since the backup "
            "are lost.\r\n"
            "%3: the record stays changed and says that it is not the server's copy; saving it "
            "would replace the copy on the Telvo Server, and Telvo asks first.")
            .arg(record, ReopenText, KeepWindowText);
    request.Buttons = QMessageBox::Discard | QMessageBox::Cancel;
    request.DefaultButton = QMessageBox::Cancel;
    request.Icon = QMessageBox::Warning;
    request.EscapeAnswersCancel = true;
    request.ButtonTexts = {{QMessageBox::Discard, ReopenText}, {QMessageBox::Cancel, KeepWindowText}};
    return CaptionedMessageBox(request) == QMessageBox::Discard;
}

// After the backup went for the server's copy: the window that wrote it shows that copy, or, kept with
// the changes made since or when the copy cannot be read, says that it is not the server's copy.
void ShowServerCopy(TSpirometryRecordContainer &record, bool changedSince, TDateTime serverSave,
                    IProcessUserMessage &sink, QObject *form)
{
    const QString description = record.Locked()->Description();
    const bool reopen = !changedSince || MayReopenServerCopy(description);
    if (reopen && ReopenServerCopy(record, sink, form)) {
        sink.processUserMessage(QStringLiteral("Backup deleted"),
                                QStringLiteral("The backup has been deleted. The window of the record %1 "
                                               "shows the copy on the Telvo Server again.")
                                    .arg(description),
                                QString());
        return;
    }
    // Its later save asks first, and "Save Anyway" then replaces the save kept.
    SaveOverServerSave(record, serverSave);
    TSpirometryRecord &editable = *record.EditableIgnoringReadOnly();
    // The backup's own changes were declined; changes made since stay for closing to ask about.
    editable.setModified(changedSince);
    editable.setLocalBackup(TLocalBackupState::BehindLaterServerSave);
    if (reopen)
        sink.processUserMessage(
            QStringLiteral("Backup deleted"),
            QStringLiteral(
                "The backup of the record %1 has been deleted and the Telvo Server keeps its copy, "
                "but that copy could not be read. The window of the record is not the server's "
                "copy: it still shows the backup's changes. Close the record and open it again to "
                "see the copy on the Telvo Server.")
                .arg(description),
            QString());
}

// The user kept the later save on the server: the backup goes, and each open window of the record that
// wrote it shows the server's copy; so does the record being saved, which the open records may not hold.
void KeepServerCopy(const QString &fileName, int32_t recordId, TDateTime serverSave,
                    TSpirometryRecordContainer *saving, IProcessUserMessage &sink, QObject *form)
{
    QList<TSpirometryRecordContainer *> copies = OpenCopiesOf(recordId);
    if (saving && !copies.contains(saving))
        copies << saving;
    // Judged before the backup goes: what was typed after it is in no backup.
    QList<QPair<TSpirometryRecordContainer *, bool>> wroteIt;
    for (TSpirometryRecordContainer *copy : copies) {
        if (copy->Locked()->LocalBackup() == TLocalBackupState::HoldsThisRecord)
            wroteIt.append({copy, !LocalBackupHolds(fileName, *copy->Saveable())});
        else
            copy->EditableIgnoringReadOnly()->setLocalBackup(TLocalBackupState::None);
    }
    DeleteFileForced(fileName);
    for (const auto &[copy, changedSince] : wroteIt)
        ShowServerCopy(*copy, changedSince, serverSave, sink, form);
}

// The choice acted on for a backup that is not uploaded; answers what became of it.
TBackupUploadResult SettleWithoutUpload(TLaterSaveChoice choice, const QString &fileName,
                                        std::unique_ptr<TSpirometryRecordContainer> backup,
                                        TDateTime serverSave, TSpirometryRecordContainer *saving,
                                        IProcessUserMessage &sink, QObject *form)
{
    switch (choice) {
    case TLaterSaveChoice::KeepServerCopy:
        KeepServerCopy(fileName, backup->InternetRecordID(), serverSave, saving, sink, form);
        return TBackupUploadResult::ServerCopyKept;
    case TLaterSaveChoice::OpenBackup:
        return OpenAsOwnRecord(std::move(backup)) ? TBackupUploadResult::OpenedAsOwnRecord
                                                  : TBackupUploadResult::Kept;
    case TLaterSaveChoice::DecideLater:
        return TBackupUploadResult::LeftForLater;
    case TLaterSaveChoice::UploadAnyway:
    case TLaterSaveChoice::SaveAsNewRecord:
        break;
    }
    return TBackupUploadResult::Kept;
}

// A button of a later-save question and the choice it stands for.
struct TLaterSaveButton
{
    QMessageBox::StandardButton Button;
    TLaterSaveChoice Choice;
    QString Text;
};

// Asks with the buttons given and "Decide Later", which is the default and Escape's answer.
TLaterSaveChoice AskLaterSaveQuestion(const QString &text, const QList<TLaterSaveButton> &buttons)
{
    TMessageBoxRequest request;
    request.Caption = QStringLiteral("A later save is on the Telvo Server");
    request.Text = text;
    request.Buttons = QMessageBox::Cancel;
    for (const TLaterSaveButton &button : buttons) {
        request.Buttons |= button.Button;
        request.ButtonTexts.append({button.Button, button.Text});
    }
    request.ButtonTexts.append({QMessageBox::Cancel, LaterSaveButtonText(TLaterSaveChoice::DecideLater)});
    request.DefaultButton = QMessageBox::Cancel;
    request.Icon = QMessageBox::Warning;
    request.EscapeAnswersCancel = true;
    const QMessageBox::StandardButton answer = CaptionedMessageBox(request);
    for (const TLaterSaveButton &button : buttons)
        if (button.Button == answer)
            return button.Choice;
    return TLaterSaveChoice::DecideLater;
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
    case TLaterSaveChoice::SaveAsNewRecord:
        return QStringLiteral("Save as a New Record");
    case TLaterSaveChoice::DecideLater:
        break;
    }
    return QStringLiteral("Decide Later");
}

TLaterSaveChoice AskAboutLaterServerSave(const QString &record, TDateTime serverSave, TDateTime backupBase,
                                         const QString &backupFile)
{
    const QString server = ServerSaveText(serverSave);
    const QString base = BaseSaveText(backupBase);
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

    QList<TLaterSaveButton> buttons = {{QMessageBox::Discard, TLaterSaveChoice::KeepServerCopy,
                                        LaterSaveButtonText(TLaterSaveChoice::KeepServerCopy)},
                                       {QMessageBox::Save, TLaterSaveChoice::UploadAnyway,
                                        LaterSaveButtonText(TLaterSaveChoice::UploadAnyway)}};
    if (canOpen)
        buttons.append({QMessageBox::Open, TLaterSaveChoice::OpenBackup,
                        LaterSaveButtonText(TLaterSaveChoice::OpenBackup)});
    return AskLaterSaveQuestion(text, buttons);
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
    hooks.OpenRecords = [&controller] {
        const std::vector<TSpirometryRecordContainer *> &records = controller.AllRecords();
        return QList<TSpirometryRecordContainer *>(records.begin(), records.end());
    };
    return hooks;
}

TBackupUploadResult UploadLocalBackup(const QString &fileName, const QString &personalDetailsFile,
                                      IProcessUserMessage &sink, QObject *form)
{
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of loading"));
    std::unique_ptr<TSpirometryRecordContainer> record = ReadServerRecordBackup(fileName, store);
    // A new record's backup goes as the same new record, which no one else can have saved since.
    const bool onServer = record->InternetRecordID() >= 0;
    const TLocalBackupSaves saves{record->Locked()->ServerSave(), record->Locked()->TriedServerSaves()};
    // A server that does not compare is asked first.
    if (onServer && !ServerComparesSaves()) {
        const std::optional<TDateTime> serverSave = ReadServerSave(record->InternetRecordID(), sink, form);
        if (!serverSave)
            return TBackupUploadResult::Kept;
        if (saves.ServerHoldsLaterSave(*serverSave)) {
            const TLaterSaveChoice choice =
                AskAboutLaterServerSave(RecordOnServer(*record), *serverSave, saves.Base, fileName);
            if (choice != TLaterSaveChoice::UploadAnyway)
                return SettleWithoutUpload(choice, fileName, std::move(record), *serverSave, nullptr, sink,
                                           form);
        }
    }
    // A new record's backup goes by its key, until the server names the record it made.
    const QString newRecordKey = onServer ? QString() : record->Locked()->Demographic()->NewRecordKey();
    for (;;) {
        const auto call = std::make_shared<TCallSaveSpirometryRecord>(*record, personalDetailsFile);
        TProcessUserMessagesStoreInMemory messages(QStringLiteral("Results of saving"));
        bool saved = false;
        {
            const TBusyCursor busy;
            saved = RunTelvoCall(form, messages, call);
        }
        TellNewCopiesTheirIds(newRecordKey, *record);
        if (saved || !call->RefusedForLaterSave()) {
            PassOn(messages, sink);
            if (saved)
                break;
            // Its answer lost, the server may hold this save: the backup knows it as its own.
            if (call->MayBeStored() && QFile::exists(fileName))
                NoteTriedSave(fileName, call->ServerSave());
            return TBackupUploadResult::Kept;
        }
        const std::optional<TDateTime> serverSave = ReadLaterServerSave(*record, sink, form);
        if (!serverSave)
            return TBackupUploadResult::Kept;
        const TLaterSaveChoice choice =
            AskAboutLaterServerSave(RecordOnServer(*record), *serverSave, saves.Base, fileName);
        if (choice != TLaterSaveChoice::UploadAnyway)
            return SettleWithoutUpload(choice, fileName, std::move(record), *serverSave, nullptr, sink, form);
        SaveOverServerSave(*record, *serverSave);
    }
    // The save deletes the backup of the record's own id; a file named otherwise would be sent again at
    // every log-on.
    if (QFile::exists(fileName))
        DeleteFileForced(fileName);
    TellBackupSent(record->InternetRecordID(), record->Locked()->ServerSave());
    return TBackupUploadResult::Uploaded;
}

TLaterSaveChoice AskAboutLaterServerSaveOfWindow(const QString &record, TDateTime serverSave,
                                                 TDateTime windowBase)
{
    const QString text =
        QStringLiteral(
            "The Telvo Server holds a later save of the record %1 than the one this window started "
            "from: someone has saved the record since.\r\n\r\n"
            "Saved on the Telvo Server: %2.\r\n"
            "This window: changes made after %3.\r\n\r\n"
            "Saving this window would replace the later save on the Telvo Server.\r\n\r\n"
            "%4: nothing is sent; the window shows the copy on the Telvo Server, without its "
            "changes.\r\n"
            "%5: this window's record replaces the copy on the Telvo Server.\r\n"
            "%6: this window's record is saved as a new record of the same patient; the Telvo "
            "Server keeps its copy as well.\r\n"
            "%7: nothing is sent; the record stays changed.")
            .arg(record, ServerSaveText(serverSave), BaseSaveText(windowBase),
                 LaterSaveButtonText(TLaterSaveChoice::KeepServerCopy), SaveAnywayText,
                 LaterSaveButtonText(TLaterSaveChoice::SaveAsNewRecord),
                 LaterSaveButtonText(TLaterSaveChoice::DecideLater));
    return AskLaterSaveQuestion(text, {{QMessageBox::Discard, TLaterSaveChoice::KeepServerCopy,
                                        LaterSaveButtonText(TLaterSaveChoice::KeepServerCopy)},
                                       {QMessageBox::Save, TLaterSaveChoice::UploadAnyway, SaveAnywayText},
                                       {QMessageBox::Apply, TLaterSaveChoice::SaveAsNewRecord,
                                        LaterSaveButtonText(TLaterSaveChoice::SaveAsNewRecord)}});
}

namespace {

// The record's changes wait in its backup, which knows the save they started from; the server holds that
// save, or nothing when it could not be read. Answers whether the record is to be sent.
bool MaySaveBackupOver(TSpirometryRecordContainer &record, const QString &fileName,
                       const std::optional<TDateTime> &serverSave, IProcessUserMessage &sink, QObject *form)
{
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
    if (!serverSave || !saves.ServerHoldsLaterSave(*serverSave))
        return true;
    const TLaterSaveChoice choice =
        AskAboutLaterServerSave(RecordOnServer(record), *serverSave, saves.Base, fileName);
    if (choice == TLaterSaveChoice::UploadAnyway) {
        SaveOverServerSave(record, *serverSave);
        return true;
    }
    SettleWithoutUpload(choice, fileName, std::move(backup), *serverSave, &record, sink, form);
    return false;
}

// The record starts from the save it was read from or last saved as, and the saves it tried since; the
// server holds the save given, or nothing when it could not be read.
bool MaySaveWindowOver(TSpirometryRecordContainer &record, const std::optional<TDateTime> &serverSave,
                       IProcessUserMessage &sink, QObject *form)
{
    const TLocalBackupSaves saves{record.Locked()->ServerSave(), record.Locked()->TriedServerSaves()};
    if (!serverSave || !saves.ServerHoldsLaterSave(*serverSave))
        return true;
    switch (AskAboutLaterServerSaveOfWindow(RecordOnServer(record), *serverSave, saves.Base)) {
    case TLaterSaveChoice::UploadAnyway:
        SaveOverServerSave(record, *serverSave);
        return true;
    case TLaterSaveChoice::SaveAsNewRecord:
        record.Editable()->Demographic()->setInternetRecordID(-1);
        return true;
    case TLaterSaveChoice::KeepServerCopy:
        // Named as the window now shows it: the server's copy may span other days.
        if (ReopenServerCopy(record, sink, form))
            sink.processUserMessage(QStringLiteral("Server's copy kept"),
                                    QStringLiteral("Nothing was saved. The window of the record %1 shows the "
                                                   "copy on the Telvo Server.")
                                        .arg(record.Locked()->Description()),
                                    QString());
        return false;
    case TLaterSaveChoice::OpenBackup:
    case TLaterSaveChoice::DecideLater:
        break;
    }
    return false;
}

// The backup that holds the record's changes, when there is one.
QString BackupOfChanges(const TSpirometryRecordContainer &record)
{
    const QString fileName = LocalRecordBackupFileName(record.InternetRecordID());
    return record.Locked()->LocalBackup() == TLocalBackupState::HoldsThisRecord && QFile::exists(fileName)
               ? fileName
               : QString();
}

// Whether the record may be sent over the server's save given (nothing: it could not be read), asking as
// MaySaveOverServerCopy does.
bool MaySaveOver(TSpirometryRecordContainer &record, const std::optional<TDateTime> &serverSave,
                 IProcessUserMessage &sink, QObject *form)
{
    const QString backup = BackupOfChanges(record);
    return backup.isEmpty() ? MaySaveWindowOver(record, serverSave, sink, form)
                            : MaySaveBackupOver(record, backup, serverSave, sink, form);
}

} // namespace

bool MaySaveOverServerCopy(TSpirometryRecordContainer &record, IProcessUserMessage &sink, QObject *form)
{
    const TLocalBackupState backup = record.Locked()->LocalBackup();
    if (backup == TLocalBackupState::BehindLaterServerSave)
        return MaySaveOverKeptServerCopy(record.Locked()->Description());
    // A server that compares refuses the save itself, in the step that would store it.
    if (record.InternetRecordID() < 0 || ServerComparesSaves())
        return true;
    // A failed read is said again, in its own words, by the save that follows.
    TProcessUserMessagesStoreInMemory quiet(QStringLiteral("Results of reading"));
    return MaySaveOver(record, ReadServerSave(record.InternetRecordID(), quiet, form), sink, form);
}

bool MaySendAgainOverLaterServerSave(TSpirometryRecordContainer &record, IProcessUserMessage &sink,
                                     QObject *form)
{
    const std::optional<TDateTime> serverSave = ReadLaterServerSave(record, sink, form);
    if (!serverSave)
        return false;
    const TLocalBackupSaves saves{record.Locked()->ServerSave(), record.Locked()->TriedServerSaves()};
    if (!saves.ServerHoldsLaterSave(*serverSave)) {
        // Sent again as it was, it would be refused again.
        sink.processUserMessage(QStringLiteral("Failed to save record"),
                                QStringLiteral("Nothing was saved: the Telvo Server refused the save of the "
                                               "record %1 for a later save, but holds this record's own "
                                               "save. The record stays changed; save it again.")
                                    .arg(record.Locked()->Description()),
                                QString());
        return false;
    }
    return MaySaveOver(record, serverSave, sink, form);
}
