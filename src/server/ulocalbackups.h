#pragma once
// Encrypted local backups of server records. When saving a record to the record server fails, the whole
// record (identity included) is written, encrypted under the program's fixed pass phrase, to
// "<server record id>.teb" in the Telvo folder of the user's application data ("new-<key>.teb" for a new
// record, by the key it is sent with until the server gives it an id), so that no change is lost; the next
// log-on offers to upload the backups, and a successful save deletes the record's backup. One file per
// record: a newer backup replaces the older one, and only once it is complete, so a failed write keeps the
// earlier backup, the only copy of an earlier failed save. The folder and the files are the user's alone.
//
// Every save to the server writes its time into the record it sends ("savedtoserver" in the record's
// demographic, the sender's clock); the server keeps the record as sent. A backup carries the time of the
// save its record started from, so that before it is uploaded it can be told apart from a later save on
// the server, which it would otherwise replace without a word.

#include "foundation/sysutils.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace pugi {
class xml_node;
}

class IProcessUserMessage;
class TProcessUserMessagesStoreInMemory;
class TSpirometryRecordContainer;
class TSpirometryRecordReadOnly;
class TSpirometryRecordSaveable;

// The folder of the backups, with a trailing "/": ~/.local/share/Telvo/.
QString LocalBackupFolder();
// The backup of the record with the server record id.
QString LocalRecordBackupFileName(int32_t internetRecordId);
// The backup of a new record, which the server has given no id yet, by the record's key; empty for a key
// that the program did not make.
QString LocalNewRecordBackupFileName(const QString &newRecordKey);
// A new key for a record that is not on the server yet.
QString MakeNewRecordKey();

// Why the save that a backup stands for failed, as far as saving again goes: the server could not be
// reached or refused it this time, or it refused it as too large, which it does again until its limit is
// raised.
enum class TSaveFailure
{
    Other,
    TooLarge
};
// Writes the backup of the record and answers whether it is on the disk; message receives the text to
// show the user in either case, which says when to save again. The backup keeps the saves of the record
// tried since its start (the failed one it stands for among them). Never raises.
bool SaveLocalRecordBackup(const TSpirometryRecordSaveable &record, QString &message,
                           TSaveFailure failure = TSaveFailure::Other);
// Whether the backup holds the same record, compared as both are written; a backup that cannot be read
// holds something else.
bool LocalBackupHolds(const QString &fileName, const TSpirometryRecordSaveable &record);
// The backup of the record: by its server id, or by its key while it is new; empty when it has neither.
QString LocalBackupFileNameOf(const TSpirometryRecordReadOnly &record);
// Deletes the record's backup; a missing file or a failed delete is ignored.
void DeleteLocalRecordBackup(const TSpirometryRecordReadOnly &record);
// After the record was saved to the server: deletes its backup when the record holds every change of it
// (the record wrote it, or it holds what was saved) and answers true; keeps a backup with other changes
// and answers false, so that the caller tells the user. Either way the record's LocalBackup says what
// waits.
bool SettleLocalRecordBackup(TSpirometryRecordContainer &record);
// Writes the save time into the record document under root ("serialspirometryrecords").
void WriteServerSave(pugi::xml_node root, TDateTime saved);
// The save time a record document holds ("savedtoserver" under its demographic); 0 when it holds none (a
// record saved by an older program) or is not XML.
TDateTime ServerSaveOfRecordText(const QByteArray &txf);
// The time of the server save this program last read or wrote for the server record (0: none seen yet);
// a backup written now starts from it.
TDateTime LastServerSaveSeen(int32_t internetRecordId);
void NoteServerSave(int32_t internetRecordId, TDateTime saved);
// A new save time, to the millisecond as the record's XML holds it.
TDateTime NewServerSaveTime();
// Whether two save times name the same save (compared as the XML writes them).
bool SameServerSave(TDateTime a, TDateTime b);

// The full paths of the backups, in the order of the folder listing.
QStringList ListLocalRecordBackups();
// Decrypts the backup and reads its record into a new container, which starts from the save the backup
// started from, with the saves tried since; problems of the record's content go to the sink. A file that
// cannot be read, decrypted or parsed raises.
std::unique_ptr<TSpirometryRecordContainer> ReadLocalRecordBackup(const QString &fileName,
                                                                  IProcessUserMessage &sink);
// The saves a backup knows of: the one its record started from (0 where the backup does not say), and
// those tried since, the failed one it stands for among them, whose answers may have been lost after the
// server had stored them.
struct TLocalBackupSaves
{
    TDateTime Base = 0;
    QList<TDateTime> Tried;
    // The server holds another save than the backup's start and than any tried since: a later one.
    bool ServerHoldsLaterSave(TDateTime serverSave) const;
};
// Raises as ReadLocalRecordBackup.
TLocalBackupSaves ReadLocalBackupSaves(const QString &fileName);
// The same of a backup's decrypted text; raises when it is not XML.
TLocalBackupSaves SavesOfBackupText(const QByteArray &text);
// Adds a save of the backup tried since to the backup; raises when it cannot be read or written, and then
// the backup stays as it was.
void AddTriedSaveToBackup(const QString &fileName, TDateTime tried);
// The same for a backup about to be sent: one that holds neither a record of the server nor a new record
// with its key raises too, since it would be sent as a new, empty record.
std::unique_ptr<TSpirometryRecordContainer> ReadServerRecordBackup(const QString &fileName,
                                                                   TProcessUserMessagesStoreInMemory &store);
