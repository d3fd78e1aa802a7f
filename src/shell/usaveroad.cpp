/*
 * Decides where a changed record is saved, and keeps track of changes that so far exist only in a
 * local backup. SaveRecord is the entry for one record and SaveAll for all open ones; both go
 * through SaveRecordToDatabasesLocked, which wraps the actual save in an update bracket and holds
 * its messages back until the bracket has closed. SaveRecord uses whichever road is plugged into
 * SaveRoadPoint, initially the local one, which can write files but neither reach the server nor
 * the EPR. Whether a record was really saved is read from its Modified mark, since the returned
 * value can be true for a declined overwrite.
 */
#include "shell/usaveroad.h"

#include "foundation/brackets.h"
#include "foundation/mainformservices.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uoptions.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_record.h"
#include "shell/savedrecordhint.h"
#include "shell/serverroads.h"
#include "shell/shellquestions.h"
#include "shell/ucontroller.h"
#include "shell/usavelocalrecord.h"

#include <algorithm>
#include <map>

namespace {

const QString CannotSaveRecord = QStringLiteral("Cannot Save Record");
// Whatever stopped the save: a server out of reach, or one that refuses a save this large until its limit
// is raised.
const QString OnlyInBackupsAdvice = QStringLiteral(
    "Save again once what stopped the save, which its message named, has been put right (Save stays "
    "available), or log on to the Telvo Server later, which offers the backups for saving.");

TLocalSaveRoad LocalRoad;

// The records whose changes the user was told at a closing stay in their backups, each with the last save
// it had tried then: a later failed save writes another backup, which closing asks about again.
std::map<const TSpirometryRecordContainer *, TDateTime> &LeftInBackups()
{
    static std::map<const TSpirometryRecordContainer *, TDateTime> records;
    return records;
}

bool AnyOpenRecord(const TFileController &controller, bool (*test)(const TSpirometryRecordContainer &))
{
    const std::vector<TSpirometryRecordContainer *> &records = controller.AllRecords();
    return std::any_of(records.begin(), records.end(),
                       [test](const TSpirometryRecordContainer *record) { return test(*record); });
}

TDateTime LastTriedSave(const TSpirometryRecordContainer &record)
{
    const QList<TDateTime> &tried = record.Locked()->TriedServerSaves();
    // Zero stands for no attempt yet. The check is needed because constLast may not be called on
    // an empty list.
    return tried.isEmpty() ? 0 : tried.constLast();
}

void ReportUnexpected(IProcessUserMessage &sink, const QString &message)
{
    sink.processUserMessage(CannotSaveRecord, QStringLiteral("Unexpected Error: ") + message, QString());
}

} // namespace

// Being constinit, the point refers to LocalRoad before any dynamic initialiser runs, so start-up
// code elsewhere finds it ready.
constinit TPlugPoint<ISaveRoad> SaveRoadPoint{LocalRoad};

ISaveRoad &SaveRoad()
{
    return SaveRoadPoint.Get();
}

bool TLocalSaveRoad::SaveRecordToRecordServer(TSpirometryRecordContainer &record, IProcessUserMessage &sink,
                                              bool /*isNew*/)
{
    // The record stays marked as changed, so its unsaved state is not lost from view.
    record.Editable()->setModified(true);
    sink.processUserMessage(CannotSaveRecord,
                            QStringLiteral("This record needs to be saved to the Telvo Server and the "
                                           "program is not connected to a Telvo Server"),
                            QString());
    return false;
}

bool TLocalSaveRoad::SaveRecordToDatabases(TSpirometryRecordContainer &record, IProcessUserMessage &sink,
                                           bool isNew)
{
    SaveCancelled = false;
    // An unchanged record answers false with no message, which is why backed-up changes must be
    // marked with MarkBackedUpChangesForSaving first.
    if (!record.Locked()->Modified())
        return false;
    bool result = true;
    if (record.InInternetDatabase())
        result = SaveRecordToRecordServer(record, sink, isNew);
    // A record can belong to both the server and the EPR; on this road it then gets both messages
    // and the answer false.
    if (!SaveCancelled && record.Locked()->Demographic()->InEPRDatabase()) {
        // No EPR is ever in use: its records stay changed.
        record.Editable()->setModified(true);
        sink.processUserMessage(
            CannotSaveRecord,
            QStringLiteral("This record needs to be saved to the EPR and the program is not in EPR mode"),
            QString());
        result = false;
    }
    // Only a record that belongs to neither place gets a local file, and a new one does not get it
    // here: for that one the answer stays true with nothing written.
    if (!record.InInternetDatabase() && !record.Locked()->Demographic()->InEPRDatabase() && !isNew) {
        const bool went = SaveRecordToTXFFile(record);
        // Set only by a cancelled file name dialog. A declined overwrite counts as gone through
        // and leaves the record changed.
        SaveCancelled = !went;
        result = result && went;
    }
    return result;
}

bool TLocalSaveRoad::SaveRecordToDatabasesLocked(TSpirometryRecordContainer &record,
                                                 IProcessUserMessage &sink, bool isNew)
{
    // What the save says comes once the record's windows have been told what it left (the server's copy
    // that replaced the window's, say): said inside the bracket, it stood over what the save dropped.
    TProcessUserMessagesStoreInMemory told(QStringLiteral("Results of saving"));
    bool saved = false;
    try {
        TSpirometryRecord &editable = *record.Editable();
        bool modified = false;
        {
            TUpdateBracket updates(editable);
            saved = SaveRecordToDatabases(record, told, isNew);
            // Has to be read inside the bracket, before its closing alters the mark.
            modified = record.Locked()->Modified();
        }
        // The bracket's own announcement marks the record changed: put back what the save left.
        editable.setModified(modified);
    } catch (const Exception &e) {
        // After an exception the mark is not put back, so the record stays changed as the closing
        // bracket left it.
        saved = false;
        ReportUnexpected(told, e.Message());
    } catch (const std::exception &e) {
        saved = false;
        ReportUnexpected(told, QString::fromLocal8Bit(e.what()));
    }
    // Passes the stored messages on in their order, after a failed save too.
    for (const TStoreUserMessage &message : told.UserMessages())
        sink.processUserMessage(message.Caption(), message.MessageText(), message.Url());
    return saved;
}

void TLocalSaveRoad::SaveAll(TFileController &controller)
{
    int saved = 0;
    int triedToSave = 0;
    // A copy: a save may rename a record, which sorts the controller's lists again.
    const std::vector<TSpirometryRecordContainer *> records = controller.AllRecords();
    {
        TMainFormDisabled hourglass;
        for (TSpirometryRecordContainer *record : records) {
            if (!record->Locked()->Modified())
                continue;
            ++triedToSave;
            const std::unique_ptr<IProcessUserMessage> sink = ShellQuestions().NewPopupSink();
            SaveRecordToDatabasesLocked(*record, *sink, false);
            // Counts by the mark and not by the answer. With three changed records and one
            // declined overwrite, the notice says 2 out of 3.
            if (!record->Locked()->Modified())
                ++saved;
        }
    }
    ShellQuestions().ShowNotice(QString::number(saved) + QStringLiteral(" records saved out of ") +
                                QString::number(triedToSave) + QStringLiteral(" modified records"));
}

bool IsSavableChanged(const TSpirometryRecordContainer &record)
{
    const TSpirometryRecordReadOnly &view = *record.Locked();
    const TProgramOptions *options = RegisteredProgramOptions();
    const bool eprInUse = options && options->UsingEPR();
    // A record that belongs in the EPR counts only while the EPR is in use, as it could not be
    // saved otherwise.
    return view.Modified() && !view.IsReadOnly() && (eprInUse || !view.Demographic()->InEPRDatabase());
}

bool AnySavableChanged(const TFileController &controller)
{
    return AnyOpenRecord(controller, IsSavableChanged);
}

bool MaySave(const TSpirometryRecordContainer &record)
{
    const TSpirometryRecordReadOnly &view = *record.Locked();
    // Also true for a record without the changed mark whose backup still holds its changes;
    // SaveRecord marks such a record before saving.
    return IsSavableChanged(record) ||
           (view.LocalBackup() == TLocalBackupState::HoldsThisRecord && !view.IsReadOnly());
}

bool AnyMaySave(const TFileController &controller)
{
    return AnyOpenRecord(controller, MaySave);
}

void MarkBackedUpChangesForSaving(TSpirometryRecordContainer &record)
{
    const TSpirometryRecordReadOnly &view = *record.Locked();
    if (!view.Modified() && !view.IsReadOnly() && view.LocalBackup() == TLocalBackupState::HoldsThisRecord)
        record.Editable()->setModified(true);
}

bool BackupNotToldAtClosing(const TSpirometryRecordContainer &record)
{
    const TSpirometryRecordReadOnly &view = *record.Locked();
    if (view.LocalBackup() != TLocalBackupState::HoldsThisRecord || view.IsReadOnly())
        return false;
    const auto told = LeftInBackups().find(&record);
    // Told at closing after a try at 10:00, the user is not asked again until another try, say at
    // 10:20, makes the two times differ.
    return told == LeftInBackups().end() || told->second != LastTriedSave(record);
}

bool AnyBackupNotToldAtClosing(const TFileController &controller)
{
    return AnyOpenRecord(controller, BackupNotToldAtClosing);
}

void NoteLeftInBackupAtClosing(const TSpirometryRecordContainer &record)
{
    // Replaces an older entry, so the latest attempt is the one remembered.
    LeftInBackups()[&record] = LastTriedSave(record);
}

void ForgetLeftInBackup(const TSpirometryRecordContainer &record)
{
    // Does nothing when the record has no entry.
    LeftInBackups().erase(&record);
}

QString RecordChangesOnlyInBackupNotice(const QString &record)
{
    // Passing both values to one arg call fills the places in a single pass, so a record name
    // containing "%2" is left as it is.
    return QStringLiteral("The record %1 has not been closed: its changes are only in a local backup on this "
                          "computer until it is saved to the Telvo Server.\r\n\r\n%2 Closing the record "
                          "again leaves its changes in the backup.")
        .arg(record, OnlyInBackupsAdvice);
}

QString ChangesOnlyInBackupsNotice()
{
    return QStringLiteral(
               "Nothing has been closed: the changes that could not be saved to the Telvo Server are "
               "only in local backups on this computer until they are saved.\r\n\r\n%1 Closing "
               "again leaves the changes in the backups.")
        .arg(OnlyInBackupsAdvice);
}

bool SaveRecord(TSpirometryRecordContainer &record, bool isNew)
{
    // Comes first because the save passes over a record without the changed mark. The mark remains
    // if one of the questions below stops the save.
    MarkBackedUpChangesForSaving(record);
    if (record.InInternetDatabase()) {
        // Without a server connection these questions are skipped and the plugged-in road deals
        // with the record.
        if (ITelvoServerRoads *server = TelvoServerRoads()) {
            const std::unique_ptr<IProcessUserMessage> sink = ShellQuestions().NewPopupSink();
            if (!server->CanOpenPersonalDetailsFile(*sink))
                return false;
            // Asked only for an existing record; declining ends the save before anything is
            // written.
            if (!isNew && !server->ConfirmCreatePersonalDetailsFile())
                return false;
        }
    }
    bool saved = false;
    {
        TMainFormDisabled hourglass;
        const std::unique_ptr<IProcessUserMessage> sink = ShellQuestions().NewPopupSink();
        saved = SaveRoad().SaveRecordToDatabasesLocked(record, *sink, isNew);
    }
    // Both tests are needed: a declined overwrite answers true but leaves the record changed, and
    // must not be reported as saved.
    if (saved && !record.Locked()->Modified())
        ShowSavedRecordHint(record, QStringLiteral("Record saved successfully"));
    return saved;
}
