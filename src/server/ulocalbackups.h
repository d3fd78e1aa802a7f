#pragma once
// Encrypted local backups of server records. When saving a record that is already on the record server
// fails, the whole record (identity included) is written, encrypted under the program's fixed pass
// phrase, to "<server record id>.teb" in the Telvo folder of the user's application data, so that no
// change is lost; the next log-on offers to upload the backups, and a successful save deletes the
// record's backup. One file per record: a newer backup replaces the older one, and only once it is
// complete, so a failed write keeps the earlier backup, the only copy of an earlier failed save. The
// folder and the files are the user's alone.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class IProcessUserMessage;
class TProcessUserMessagesStoreInMemory;
class TSpirometryRecordContainer;
class TSpirometryRecordReadOnly;
class TSpirometryRecordSaveable;

// The folder of the backups, with a trailing "/": ~/.local/share/Telvo/.
QString LocalBackupFolder();
// The backup of the record with the server record id.
QString LocalRecordBackupFileName(int32_t internetRecordId);

// Writes the backup of the record and answers whether it is on the disk; message receives the text to
// show the user in either case. Never raises.
bool SaveLocalRecordBackup(const TSpirometryRecordSaveable &record, QString &message);
// Deletes the record's backup; a missing file or a failed delete is ignored.
void DeleteLocalRecordBackup(const TSpirometryRecordReadOnly &record);
// After the record was saved to the server: deletes its backup when the record holds every change of it
// (the record wrote it, or it holds what was saved) and answers true; keeps a backup with other changes
// and answers false, so that the caller tells the user. Either way the record's LocalBackup says what
// waits.
bool SettleLocalRecordBackup(TSpirometryRecordContainer &record);
// The full paths of the backups, in the order of the folder listing.
QStringList ListLocalRecordBackups();
// Decrypts the backup and reads its record into a new container; problems of the record's content go to
// the sink. A file that cannot be read, decrypted or parsed raises.
std::unique_ptr<TSpirometryRecordContainer> ReadLocalRecordBackup(const QString &fileName,
                                                                  IProcessUserMessage &sink);
// The same for a backup about to be sent: one that holds no record of the server raises too, since it
// would be sent as a new, empty record.
std::unique_ptr<TSpirometryRecordContainer> ReadServerRecordBackup(const QString &fileName,
                                                                   TProcessUserMessagesStoreInMemory &store);
