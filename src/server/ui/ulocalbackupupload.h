#pragma once
// Uploading one local backup over its record on the server without losing a later save. The backup knows
// the save its record started from, the server's copy the save it holds: when they differ, someone saved
// the record after the backup's start, and the user chooses between the server's copy, the backup over it,
// and the backup opened as a record of its own to compare. A backup is deleted only once it is on the
// server or the user chose the server's copy. The log-on's upload of every backup, the open road and the
// save of a record whose last changes wait in its backup all go this way.
//
// A save of a record without such a backup asks the same way: the record knows the save it was read from
// or last saved as, and when the server holds another one, someone else saved the record meanwhile.
//
// Once the user chose the server's copy, an open window of the record that wrote the backup shows the
// server's copy, read from the server again; a window that also holds changes made after the backup asks
// first, and kept, it says that it is not the server's copy.

#include "foundation/sysutils.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class IProcessUserMessage;
class QObject;
class TFileController;
class TSpirometryRecordContainer;

// What the user chose about a backup behind a later save on the server.
enum class TLaterSaveChoice
{
    KeepServerCopy,
    UploadAnyway,
    OpenBackup,
    DecideLater,
    // A window's record is saved as a new record of the same patient beside the server's copy.
    SaveAsNewRecord
};

// What became of a backup.
enum class TBackupUploadResult
{
    Uploaded,
    // Deleted: the user kept the server's copy.
    ServerCopyKept,
    // Opened as a record of its own; the backup stays.
    OpenedAsOwnRecord,
    // Nothing sent: the user decides later.
    LeftForLater,
    // Nothing sent: a call failed (told to the sink), or the backup could not be opened.
    Kept
};

// The question: names the record, the server's save, the save the backup started from (0: unknown) and
// where and since when the backup is kept. Escape decides later.
TLaterSaveChoice AskAboutLaterServerSave(const QString &record, TDateTime serverSave, TDateTime backupBase,
                                         const QString &backupFile);

// What the open records do about a backup. The start-up registers them with the open records; without
// an opener the choice to open the backup is not offered.
struct TBackupRecordHooks
{
    // Opens a record read from a backup as a record of its own (no server id, same patient, changed);
    // false when it was not opened.
    std::function<bool(std::unique_ptr<TSpirometryRecordContainer>)> OpenAsOwnRecord;
    // The open records, which the upload tells that a backup of theirs is gone.
    std::function<QList<TSpirometryRecordContainer *>()> OpenRecords;
};
void RegisterBackupRecordHooks(TBackupRecordHooks hooks);
// The hooks of the open records: a record goes into use as the open road's records do, its refusal shown
// in a message.
TBackupRecordHooks BackupRecordHooksOf(TFileController &controller);

// Sends the backup unless the server holds a later save, then asks; the calls' messages go to the sink.
// A backup that cannot be read raises.
TBackupUploadResult UploadLocalBackup(const QString &fileName, const QString &personalDetailsFile,
                                      IProcessUserMessage &sink, QObject *form);

// The question before a window's save replaces a later save on the server: names the record, the server's
// save and the save the window started from (0: unknown). Escape decides later.
TLaterSaveChoice AskAboutLaterServerSaveOfWindow(const QString &record, TDateTime serverSave,
                                                 TDateTime windowBase);

// Whether the save of a record already on the server may go on. A server that compares saves (see
// ServerComparesSaves) refuses a save based on another itself, and is not read first; the saves to any
// other are preceded by a read of the server's save, and asked about as follows. For a record whose
// changes wait in its backup: asks when the server holds a later save than the backup's start and the
// saves tried since: the user's choice is acted on (the backup deleted or opened as a record of its own)
// and the save goes on only for UploadAnyway. Once the backup is deleted for the server's copy, the record
// shows that copy; one kept with changes made after the backup stays changed, and each later save of it
// asks again. For any other record: asks when the server holds another save than the record's own start
// and the saves it tried since; the save goes on for UploadAnyway, and for SaveAsNewRecord as a new record
// of the same patient; KeepServerCopy shows the server's copy in the record, and DecideLater leaves it
// changed. A failed read lets the save go on, which then fails in its own words. UploadAnyway sends the
// record based on the server's save.
bool MaySaveOverServerCopy(TSpirometryRecordContainer &record, IProcessUserMessage &sink, QObject *form);

// After the server refused the record's save for a later save: reads that save and asks as
// MaySaveOverServerCopy does; answers whether the record is to be sent again (based on the server's save,
// or as a new record). A failed read is told to the sink, and the record stays changed.
bool MaySendAgainOverLaterServerSave(TSpirometryRecordContainer &record, IProcessUserMessage &sink,
                                     QObject *form);

// The texts of the question's buttons, as the box shows them.
QString LaterSaveButtonText(TLaterSaveChoice choice);
