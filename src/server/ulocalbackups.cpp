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
#include <QSaveFile>

#include <pugixml.hpp>

namespace {

const QString BackupExtension = QStringLiteral(".teb");

// The whole record document, as a record file holds it.
QByteArray RecordDocumentBytes(const TSpirometryRecordSaveable &record)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("serialspirometryrecords");
    record.AddNodes(root);
    RemoveEmptyElements(root);
    return XMLDocumentToBytes(document, false);
}

void MakeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Cannot create the folder \"%1\"").arg(folder));
    // The backups hold the patients' identities.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void WriteBackup(const TSpirometryRecordSaveable &record)
{
    const int32_t id = record.Demographic()->InternetRecordID();
    if (id < 0)
        throw Exception(QStringLiteral("The record is not on the Telvo Server"));
    MakeFolder(LocalBackupFolder());
    QByteArray document = RecordDocumentBytes(record);
    QBuffer plain(&document);
    plain.open(QIODevice::ReadOnly);
    // Written beside the earlier backup and renamed over it only when whole.
    QSaveFile file(LocalRecordBackupFileName(id));
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(file.fileName(), file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EncryptStream(plain, file, LocalBackupPassPhrase());
    CommitSaveFile(file);
}

// Whether the backup holds the same record, compared as both are written; a backup that cannot be read
// holds something else.
bool BackupHolds(const QString &fileName, const TSpirometryRecordSaveable &record)
{
    try {
        TProcessMessageSupress quiet;
        const std::unique_ptr<TSpirometryRecordContainer> backup = ReadLocalRecordBackup(fileName, quiet);
        return RecordDocumentBytes(*backup->Saveable()) == RecordDocumentBytes(record);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

QString LocalBackupFolder()
{
    return GetAppDataFolder() + QStringLiteral("/Telvo/");
}

QString LocalRecordBackupFileName(int32_t internetRecordId)
{
    return LocalBackupFolder() + QString::number(internetRecordId) + BackupExtension;
}

bool SaveLocalRecordBackup(const TSpirometryRecordSaveable &record, QString &message)
{
    try {
        WriteBackup(record);
    } catch (const std::exception &e) {
        const auto *own = dynamic_cast<const Exception *>(&e);
        message =
            QStringLiteral("Could not create a backup of the record on your computer. Unexpected error: ") +
            (own ? own->Message() : QString::fromLocal8Bit(e.what()));
        return false;
    }
    message = QStringLiteral(
        "A backup of the record has been created on your computer and can be saved next time you can connect "
        "to the Telvo Server. If anyone else opens this file in the meantime they will not be able to see "
        "your "
        "changes. Any changes that others make will be overwritten when you save it. Please communicate this "
        "to any colleagues that have access to the file");
    return true;
}

void DeleteLocalRecordBackup(const TSpirometryRecordReadOnly &record)
{
    const QString fileName = LocalRecordBackupFileName(record.Demographic()->InternetRecordID());
    if (QFile::exists(fileName))
        DeleteFileForced(fileName);
}

bool SettleLocalRecordBackup(TSpirometryRecordContainer &record)
{
    const QString fileName = LocalRecordBackupFileName(record.InternetRecordID());
    const bool held = !QFile::exists(fileName) ||
                      record.Locked()->LocalBackup() == TLocalBackupState::HoldsThisRecord ||
                      BackupHolds(fileName, *record.Saveable());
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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    DecryptStream(file, plain, LocalBackupPassPhrase());
    plain.seek(0);
    auto record = std::make_unique<TSpirometryRecordContainer>();
    record->Editable()->ReadFromTXFStream(plain, sink, false);
    return record;
}

std::unique_ptr<TSpirometryRecordContainer> ReadServerRecordBackup(const QString &fileName,
                                                                   TProcessUserMessagesStoreInMemory &store)
{
    std::unique_ptr<TSpirometryRecordContainer> record = ReadLocalRecordBackup(fileName, store);
    if (record->InternetRecordID() < 0)
        throw Exception(store.UserMessages().isEmpty()
                            ? QStringLiteral("The backup holds no record of the Telvo Server.")
                            : store.UserMessages().constFirst().MessageText());
    return record;
}
