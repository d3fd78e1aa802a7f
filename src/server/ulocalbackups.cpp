/*
 * Keeps encrypted copies of spirometry records on disk, together with the save times that tell a
 * copy apart from what the server holds. A record becomes an XML document, which is encrypted into
 * a temporary file and renamed over the earlier backup; reading decrypts the file into memory and
 * parses the text twice, for the record and for its save times. The last server save noted per
 * record id lives in a hash for the life of the process, so NoteServerSave has to run before a
 * backup is written if that backup is to carry its starting save. Failures travel as exceptions up
 * to SaveLocalRecordBackup and LocalBackupHolds, which turn them into a result.
 */
#include "server/ulocalbackups.h"

#include "foundation/fileio.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "foundation/uusermessagesuppress.h"
#include "protocol/jarnencryption.h"
#include "record/uobjects_record.h"
#include "record/xmlvalues.h"
#include "server/ufixedphrases.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>

#include <pugixml.hpp>

namespace {

// Both the file names and the folder listing use this, so changing it hides the backups already on
// disk from ListLocalRecordBackups.
const QString BackupExtension = QStringLiteral(".teb");
// These names are stored in documents already written; after renaming one, the times in older
// documents read as absent.
const char *const ServerSaveElement = "savedtoserver";
const char *const TriedSaveElement = "triedsavetoserver";

// Expects the document element, not the document: callers pass "serialspirometryrecords", and the
// lookup goes down from there.
pugi::xml_node DemographicOf(const pugi::xml_node &root)
{
    return NodeByName(NodeByName(root, QStringLiteral("serialspirometryrecord")),
                      QStringLiteral("demographic"));
}

// The whole record document, as a record file holds it with a new record's key, and the saves the backup
// knows of.
QByteArray RecordDocumentBytes(const TSpirometryRecordSaveable &record, const TLocalBackupSaves &saves = {})
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("serialspirometryrecords");
    record.AddNodesWithNewRecordKey(root);
    RemoveEmptyElements(root);
    // The times go in after the empty elements have been removed. A base of 0 stands for no known
    // save and writes no element, which DateTimeOf reads back as 0.
    if (saves.Base > 0)
        WriteServerSave(root, saves.Base);
    // Each tried save gets its own element of the same name, in list order; AddTriedSaveToBackup
    // counts on that order when it drops entries from the front.
    for (const TDateTime tried : saves.Tried)
        WriteDateTime(DemographicOf(root), TriedSaveElement, tried);
    return XMLDocumentToBytes(document, false);
}

TDateTime DateTimeOf(const pugi::xml_node &root, const char *name)
{
    const pugi::xml_node node = NodeByName(DemographicOf(root), QLatin1String(name));
    return node ? ValueAsDateTime(node) : 0;
}

// Built on first use and not stored anywhere, so after a restart each record id is unknown until
// NoteServerSave is called for it. QHash has no locking of its own, so callers have to stay on one
// thread.
QHash<int32_t, TDateTime> &ServerSavesSeen()
{
    static QHash<int32_t, TDateTime> seen;
    return seen;
}

// Decrypts into memory, so the plain text, which holds the patient's identity, is not written to
// disk here.
QByteArray DecryptedBackup(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    DecryptStream(file, plain, LocalBackupPassPhrase());
    return plain.data();
}

// mkpath also succeeds for a folder that exists, so this can run ahead of each backup, and the
// permissions are set again each time. On Unix the owner needs the execute right to enter the
// folder.
void MakeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Cannot create the folder \"%1\"").arg(folder));
    // The backups hold the patients' identities.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Encrypts the document into the backup file, written beside the earlier backup and renamed over it only
// when whole.
void WriteBackupFile(const QString &fileName, QByteArray document)
{
    // The buffer works on the parameter itself, which is taken by value so that a modifiable array
    // lives as long as the buffer does.
    QBuffer plain(&document);
    plain.open(QIODevice::ReadOnly);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(file.fileName(), file.errorString()));
    // Narrowed before the first byte is written, so that others cannot read the file while it
    // fills.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // If this raises, the file is not committed: the QSaveFile discards its temporary file on
    // destruction and the earlier backup stays.
    EncryptStream(plain, file, LocalBackupPassPhrase());
    CommitSaveFile(file);
}

void WriteBackup(const TSpirometryRecordSaveable &record)
{
    const QString fileName = LocalBackupFileNameOf(record);
    // An id below 0 together with a key that is no UUID gives no name. The test comes before the
    // folder is made, so a refused record leaves nothing on disk.
    if (fileName.isEmpty())
        throw Exception(QStringLiteral("The record is not on the Telvo Server"));
    MakeFolder(LocalBackupFolder());
    // A new record has no server save to start from, so its base is 0. A record with id 42 gets
    // the time last noted for 42, or 0 when none was noted.
    const int32_t id = record.Demographic()->InternetRecordID();
    WriteBackupFile(fileName, RecordDocumentBytes(
                                  record, {id >= 0 ? LastServerSaveSeen(id) : 0, record.TriedServerSaves()}));
}

} // namespace

// Reads the backup into a record and writes both records out afresh, so the comparison is between
// two documents made the same way and not with the bytes in the file. No saves are passed, so
// RecordDocumentBytes adds no save times that could make equal records differ.
bool LocalBackupHolds(const QString &fileName, const TSpirometryRecordSaveable &record)
{
    try {
        TProcessMessageSupress quiet;
        const std::unique_ptr<TSpirometryRecordContainer> backup = ReadLocalRecordBackup(fileName, quiet);
        return RecordDocumentBytes(*backup->Saveable()) == RecordDocumentBytes(record);
    } catch (const std::exception &) {
        // An unreadable backup counts as different, so this comparison gives
        // SettleLocalRecordBackup no ground for deleting it.
        return false;
    }
}

void WriteServerSave(pugi::xml_node root, TDateTime saved)
{
    pugi::xml_node demographic = DemographicOf(root);
    if (!demographic)
        return;
    // The old time goes first, so that the new one replaces it instead of standing beside it. A
    // document without a demographic is left as it is.
    demographic.remove_child(ServerSaveElement);
    WriteDateTime(demographic, ServerSaveElement, saved);
}

TDateTime ServerSaveOfRecordText(const QByteArray &txf)
{
    try {
        pugi::xml_document document;
        XMLDocumentFromBytes(document, txf);
        return DateTimeOf(document.document_element(), ServerSaveElement);
    } catch (const std::exception &) {
        return 0;
    }
}

TDateTime LastServerSaveSeen(int32_t internetRecordId)
{
    return ServerSavesSeen().value(internetRecordId, 0);
}

void NoteServerSave(int32_t internetRecordId, TDateTime saved)
{
    // A negative id names no server record; noting it would let different new records share one
    // entry.
    if (internetRecordId >= 0)
        ServerSavesSeen().insert(internetRecordId, saved);
}

TDateTime NewServerSaveTime()
{
    // Going through the XML text and back drops what the text cannot hold, so the value kept in
    // memory equals the one read from the document later.
    return XMLTextToDateTime(DateTimeToXMLText(Now()));
}

// TDateTime values that differ in their last bits but print as the same text count as one save; a
// plain == would tell them apart.
bool SameServerSave(TDateTime a, TDateTime b)
{
    return DateTimeToXMLText(a) == DateTimeToXMLText(b);
}

QString LocalBackupFolder()
{
    return GetAppDataFolder() + QStringLiteral("/Telvo/");
}

// The id is not checked: -1 would give "-1.teb". LocalBackupFileNameOf therefore comes here for
// ids from 0 up and uses the key otherwise.
QString LocalRecordBackupFileName(int32_t internetRecordId)
{
    return LocalBackupFolder() + QString::number(internetRecordId) + BackupExtension;
}

QString LocalNewRecordBackupFileName(const QString &newRecordKey)
{
    // Only a key of the program's own makes a file name: one from elsewhere could name any path.
    const QUuid key = QUuid::fromString(newRecordKey);
    // fromString gives a null UUID for text it cannot parse. The name is built from the parsed key
    // and not from the text, so it holds just hexadecimal digits and hyphens, and a key with or
    // without braces leads to the same file.
    if (key.isNull())
        return QString();
    return LocalBackupFolder() + QStringLiteral("new-") + key.toString(QUuid::WithoutBraces) +
           BackupExtension;
}

QString MakeNewRecordKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The server id goes before the key: a record that has received id 42 is looked up as "42.teb",
// even if it still has the key it was sent with.
QString LocalBackupFileNameOf(const TSpirometryRecordReadOnly &record)
{
    const TDemographicReadOnly &header = *record.Demographic();
    if (header.InternetRecordID() >= 0)
        return LocalRecordBackupFileName(header.InternetRecordID());
    return LocalNewRecordBackupFileName(header.NewRecordKey());
}

bool SaveLocalRecordBackup(const TSpirometryRecordSaveable &record, QString &message, TSaveFailure failure)
{
    try {
        WriteBackup(record);
    } catch (const std::exception &e) {
        // The program's own Exception brings its text as a QString; what() of another exception is
        // bytes, decoded here in the local 8-bit encoding.
        const auto *own = dynamic_cast<const Exception *>(&e);
        message =
            QStringLiteral("Could not create a backup of the record on your computer. Unexpected error: ") +
            (own ? own->Message() : QString::fromLocal8Bit(e.what()));
        return false;
    }
    // The name cannot be empty here, since WriteBackup raises for a record without one.
    const QString fileName = QDir::toNativeSeparators(LocalBackupFileNameOf(record));
    // A save refused as too large is refused again, whether the server is reached or not.
    const QString saveAgain =
        failure == TSaveFailure::TooLarge
            ? QStringLiteral(
                  "The record cannot be saved, nor its backup uploaded, until whoever runs the Telvo "
                  "Server has raised its limit on the size of a request: then save the record again "
                  "(Save stays available), or log on to the Telvo Server, which offers the backup for "
                  "saving.")
            : QStringLiteral(
                  "Save the record again when the Telvo Server can be reached (Save stays "
                  "available), or log on to the Telvo Server, which offers the backup for saving.");
    if (record.Demographic()->InternetRecordID() < 0) {
        message =
            QStringLiteral("The new record stays open with everything typed into it, and a backup of it has "
                           "been kept on this computer, in \"%1\". %2 Either way it goes as the same new "
                           "record, which the Telvo Server keeps once, even if it stored this save.")
                .arg(fileName, saveAgain);
        return true;
    }
    // The two-argument arg() fills both places in one pass, so a "%2" inside the file path is not
    // taken for a place marker.
    message =
        QStringLiteral("A backup of the record has been kept on this computer, in \"%1\". %2 If anyone else "
                       "opens this record in the meantime they will not see your changes; if they save it, "
                       "Telvo asks you before your backup replaces their save. Please tell any colleagues "
                       "who work on this record.")
            .arg(fileName, saveAgain);
    return true;
}

void DeleteLocalRecordBackup(const TSpirometryRecordReadOnly &record)
{
    const QString fileName = LocalBackupFileNameOf(record);
    if (!fileName.isEmpty() && QFile::exists(fileName))
        DeleteFileForced(fileName);
}

// Looks for the file by server id, so the record must have its id by now. The tests for "held" run
// from cheap to costly, and the last one, which decrypts and parses the file, is reached when a
// file exists that this record is not known to have written. If "42.teb" then holds other edits,
// it stays, the state becomes HoldsOtherChanges and the answer is false.
bool SettleLocalRecordBackup(TSpirometryRecordContainer &record)
{
    const QString fileName = LocalRecordBackupFileName(record.InternetRecordID());
    const bool held = !QFile::exists(fileName) ||
                      record.Locked()->LocalBackup() == TLocalBackupState::HoldsThisRecord ||
                      LocalBackupHolds(fileName, *record.Saveable());
    if (held)
        DeleteLocalRecordBackup(*record.Locked());
    record.EditableIgnoringReadOnly()->setLocalBackup(held ? TLocalBackupState::None
                                                           : TLocalBackupState::HoldsOtherChanges);
    return held;
}

QStringList ListLocalRecordBackups()
{
    QStringList backups;
    ListFilesWithExtension(backups, LocalBackupFolder(), BackupExtension);
    return backups;
}

std::unique_ptr<TSpirometryRecordContainer> ReadLocalRecordBackup(const QString &fileName,
                                                                  IProcessUserMessage &sink)
{
    // The decrypted text is used twice, as a stream for the record and as a document for the save
    // times, so it must outlive the buffer.
    QByteArray bytes = DecryptedBackup(fileName);
    QBuffer plain(&bytes);
    plain.open(QIODevice::ReadOnly);
    auto record = std::make_unique<TSpirometryRecordContainer>();
    record->Editable()->ReadFromTXFStream(plain, sink, false);
    // Saved, it is based on the save the backup started from, with the saves tried since.
    const TLocalBackupSaves saves = SavesOfBackupText(bytes);
    record->EditableIgnoringReadOnly()->setServerSave(saves.Base, saves.Tried);
    return record;
}

// Compares for equality and not for order, since the times come from the clocks of different
// senders. With Base 10:00 and Tried 10:05 and 10:10, a server save of 10:05 gives false, because
// it is one of the backup's own; 10:20 gives true, and so does 09:50. When neither side has a
// time, 0 equals 0 and the answer is false.
bool TLocalBackupSaves::ServerHoldsLaterSave(TDateTime serverSave) const
{
    return !SameServerSave(serverSave, Base) &&
           std::none_of(Tried.begin(), Tried.end(),
                        [serverSave](TDateTime tried) { return SameServerSave(serverSave, tried); });
}

TLocalBackupSaves ReadLocalBackupSaves(const QString &fileName)
{
    return SavesOfBackupText(DecryptedBackup(fileName));
}

TLocalBackupSaves SavesOfBackupText(const QByteArray &text)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, text);
    const pugi::xml_node root = document.document_element();
    TLocalBackupSaves saves{DateTimeOf(root, ServerSaveElement), {}};
    // The element may occur several times, so the children are walked one by one; a lookup by name
    // as in DateTimeOf yields a single time.
    for (pugi::xml_node node = DemographicOf(root).first_child(); node; node = node.next_sibling())
        if (NodeNameIs(node, TriedSaveElement))
            saves.Tried << ValueAsDateTime(node);
    return saves;
}

// Changes the XML document directly, without building a record from it, and writes it back through
// WriteBackupFile.
void AddTriedSaveToBackup(const QString &fileName, TDateTime tried)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, DecryptedBackup(fileName));
    pugi::xml_node demographic = DemographicOf(document.document_element());
    WriteDateTime(demographic, TriedSaveElement, tried);
    // The latest are kept, as the record keeps them.
    QList<pugi::xml_node> kept;
    // The nodes are collected before any is removed, because removing a node destroys it and the
    // walk could not step on from it.
    for (pugi::xml_node node = demographic.first_child(); node; node = node.next_sibling())
        if (NodeNameIs(node, TriedSaveElement))
            kept << node;
    // Drops from the front, where the oldest tries stand. Were the limit 3 with five tries held, i
    // = 0 and i = 1 would pass (1 + 3 < 5) and i = 2 would not, leaving the last three.
    for (qsizetype i = 0; i + MaxTriedServerSaves < kept.size(); ++i)
        demographic.remove_child(kept[i]);
    WriteBackupFile(fileName, XMLDocumentToBytes(document, false));
}

std::unique_ptr<TSpirometryRecordContainer> ReadServerRecordBackup(const QString &fileName,
                                                                   TProcessUserMessagesStoreInMemory &store)
{
    std::unique_ptr<TSpirometryRecordContainer> record = ReadLocalRecordBackup(fileName, store);
    // A new record passes when its key parses as a UUID. Otherwise the first message in the store
    // is given as the reason, so the caller should hand in an empty store, or a message about
    // another file could be reported.
    if (record->InternetRecordID() < 0 && LocalBackupFileNameOf(*record->Locked()).isEmpty())
        throw Exception(store.UserMessages().isEmpty()
                            ? QStringLiteral("The backup holds no record of the Telvo Server.")
                            : store.UserMessages().constFirst().MessageText());
    return record;
}
