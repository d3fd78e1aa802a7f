/*
 * Fills a store from a folder's JSON file, taking users, patients, records and backups in that
 * order inside one transaction. Each entry becomes a row through its own method, which reads ids
 * and files with shared helpers. The first thing wrong raises an Exception, so the commit is not
 * reached. The order matters: a record is accepted only if the store already knows its patient as
 * belonging to the same user.
 */
#include "recordserver/recordseed.h"

#include "foundation/strings_text.h"
#include "protocol/jarnencryption.h"
#include "protocol/rovalue.h"
#include "protocol/telvologonpassphrase.h"
#include "recordserver/patientdata.h"
#include "recordserver/receivedrecord.h"
#include "recordserver/recordstore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

class TSeeder
{
public:
    TSeeder(TRecordStore &store, const QString &folder) : FStore(store), FFolder(folder) {}

    // The file is read before the transaction begins, so an unreadable or malformed one does not
    // touch the store. A missing section gives an empty array and is skipped.
    void Run()
    {
        const QJsonObject seed = ReadSeedFile();
        TRecordStore::TTransaction transaction(FStore);
        for (const QJsonValue &entry : seed.value(QStringLiteral("users")).toArray())
            User(entry.toObject());
        for (const QJsonValue &entry : seed.value(QStringLiteral("patients")).toArray())
            Patient(entry.toObject());
        for (const QJsonValue &entry : seed.value(QStringLiteral("records")).toArray())
            Record(entry.toObject());
        for (const QJsonValue &entry : seed.value(QStringLiteral("backups")).toArray())
            Backup(entry.toObject());
        // The rows stand under ids that the seed chose, so the store's own numbering has to go on
        // past them, or a later row could be given an id already taken. Done before the commit, so
        // that both take effect together.
        FStore.ContinueIdsAfterGivenOnes();
        transaction.Commit();
    }

private:
    [[noreturn]] void Fail(const QString &what, const QJsonObject &entry, const QString &reason) const
    {
        throw Exception(
            QStringLiteral("Seed %1 %2: %3")
                .arg(what, QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)), reason));
    }

    QJsonObject ReadSeedFile() const
    {
        const QString name = QDir(FFolder).filePath(QStringLiteral("seed.json"));
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read %1: %2").arg(name, file.errorString()));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // A text that does not parse gives a null document, which is no object either: one test
        // covers a syntax error and a file whose top level is an array.
        if (!document.isObject())
            throw Exception(QStringLiteral("%1 is not a JSON object: %2").arg(name, error.errorString()));
        return document.object();
    }

    // A missing key, or a value that is no number, becomes -1 and fails the range test. 498.5 is
    // in range but casts to 498, which differs, so it is refused too. 2147483648 is stopped before
    // the cast, which would be undefined for it.
    int32_t Id(const char *what, const QJsonObject &entry, const char *key) const
    {
        const double value = entry.value(QLatin1String(key)).toDouble(-1);
        if (value < 1 || value > std::numeric_limits<int32_t>::max() || value != static_cast<int32_t>(value))
            Fail(QLatin1String(what), entry,
                 QStringLiteral("\"%1\" is not an id from 1 to 2147483647").arg(key));
        return static_cast<int32_t>(value);
    }

    QByteArray File(const char *what, const QJsonObject &entry, const char *key) const
    {
        const QString name = QDir(FFolder).filePath(entry.value(QLatin1String(key)).toString());
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            Fail(QLatin1String(what), entry,
                 QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
        return file.readAll();
    }

    void CheckOwner(const char *what, const QJsonObject &entry, int32_t user,
                    std::optional<int32_t> owner) const
    {
        // An empty owner compares unequal to every user, so a patient the store does not know is
        // refused in the same words as someone else's.
        if (owner != user)
            Fail(QLatin1String(what), entry, QStringLiteral("the patient is not one of the user's"));
    }

    void User(const QJsonObject &entry)
    {
        const int32_t id = Id("user", entry, "id");
        const QString email = entry.value(QStringLiteral("email")).toString();
        if (email.trimmed().isEmpty())
            Fail(QStringLiteral("user"), entry, QStringLiteral("no e-mail address"));
        const QString password = entry.value(QStringLiteral("password")).toString();
        // The same two steps as --add-user takes, so a password is stored alike whichever way the
        // account was made.
        FStore.AddUser(email, HashLogonDigest(TelvoLogonPasswordDigest(password)), id);
    }

    void Patient(const QJsonObject &entry)
    {
        const int32_t id = Id("patient", entry, "id");
        // The patient goes in first, as the details are then set on it by id. A refusal further
        // down undoes this as well.
        FStore.AddPatient(Id("patient", entry, "user"), id);
        if (!entry.contains(QStringLiteral("details")))
            return;
        const TPatientDataCheck check = PatientDataToStore(File("patient", entry, "details"), id);
        if (!check.Refusal.isEmpty())
            Fail(QStringLiteral("patient"), entry, check.Refusal);
        FStore.SetPatientDetails(id, check.Stored);
    }

    void Record(const QJsonObject &entry)
    {
        TRecordRow row;
        row.Id = Id("record", entry, "id");
        row.UserId = Id("record", entry, "user");
        row.PatientId = Id("record", entry, "patient");
        CheckOwner("record", entry, row.UserId, FStore.PatientOwner(row.PatientId));
        TReceivedRecord received;
        const QString refusal = received.Read(File("record", entry, "file"));
        if (!refusal.isEmpty())
            Fail(QStringLiteral("record"), entry, refusal);
        received.FillFacts(row);
        row.Saved = Now();
        // Read must have accepted the file first: the facts and this text both come from the
        // document it parsed. The text names the seed's ids in place of those in the file.
        row.Txf = received.StoredText(row.Id, row.PatientId);
        FStore.AddRecord(row);
    }

    void Backup(const QJsonObject &entry)
    {
        TBackupRow row;
        row.Id = Id("backup", entry, "id");
        row.UserId = Id("backup", entry, "user");
        row.Description = entry.value(QStringLiteral("description")).toString();
        row.Date = Now();
        if (entry.contains(QStringLiteral("date"))) {
            // Caught only to be raised again with the entry named.
            try {
                row.Date = ROTextToDateTime(entry.value(QStringLiteral("date")).toString());
            } catch (const Exception &e) {
                Fail(QStringLiteral("backup"), entry, e.Message());
            }
        }
        row.Data = File("backup", entry, "file");
        if (entry.contains(QStringLiteral("passphrase"))) {
            QBuffer plain(&row.Data);
            plain.open(QIODevice::ReadOnly);
            QBuffer encrypted;
            encrypted.open(QIODevice::ReadWrite);
            EncryptStream(plain, encrypted, TextToAnsi(entry.value(QStringLiteral("passphrase")).toString()));
            // The buffer reads straight from row.Data, so it is closed before the encrypted bytes
            // replace them.
            plain.close();
            row.Data = encrypted.data();
        }
        FStore.AddBackup(row);
    }

    TRecordStore &FStore;
    QString FFolder;
};

} // namespace

void SeedRecordStore(TRecordStore &store, const QString &folder)
{
    TSeeder(store, folder).Run();
}
