#include "server/ui/ufsavelocalbackupstointernet.h"

#include "foundation/sysutils.h"
#include "protocol/jarnencryption.h"
#include "record/uobjects_record.h"
#include "server/ufixedphrases.h"
#include "server/ui/uinternetdatabaselogin.h"
#include "server/ui/ulocalbackupupload.h"
#include "server/ulocalbackups.h"
#include "server/utelvoservermessages.h"
#include "server/utelvoservermessages_records.h"
#include "server/utelvoserverservicelocator.h"
#include "serveruitesting.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const QString Email = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("Secret 1");
// Every identifying value of the patients, as the tests look for them in what was sent.
const QStringList Identity = {QStringLiteral("Rosalind"), QStringLiteral("Featherstonehaugh"),
                              QStringLiteral("NHS4417"), QStringLiteral("Bramble Bakery")};
const QString SaveOperation = QStringLiteral("SaveSerialSpirometryRecordUnEncrypted");
const QString Offer = QStringLiteral(
    "You have local backups that have not been saved on the internet. Do you want to save these now?");

QByteArray Read(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Encrypted(QByteArray plain, const QByteArray &passPhrase)
{
    QBuffer in(&plain);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EncryptStream(in, out, passPhrase);
    return out.data();
}

class SaveLocalBackupsTest : public TServerWindowTest
{
protected:
    void SetUp() override
    {
        TServerWindowTest::SetUp();
        if (HasFatalFailure()) // the stand-in did not start
            return;
        ASSERT_TRUE(Server.AddUser(Email, Password));
        Options->setInternetPersonalDetailsFilename(ConfigFolder() + QStringLiteral("/details.tpd"));
    }

    void LogOn()
    {
        TRecordingSink quiet;
        TTelvoServerAsyncCall runner(
            quiet, TTelvoServerServiceLocator::MessageFormat(), TTelvoServerServiceLocator::MessageChannel(),
            std::make_shared<TCallLogin>(Email, Password, TelvoClientVersion, nullptr),
            std::make_shared<TServiceAuthenticationProxy>());
        runner.callMessage(nullptr);
        ASSERT_TRUE(runner.WasCallSuccessfull()) << quiet.Messages.join(QLatin1Char('|')).toStdString();
    }

    // A record of the patient, saved to the server once and then backed up, as a failed later save
    // leaves it; answers its backup file.
    QString BackedUpServerRecord(int day)
    {
        TRecordBuilder builder;
        builder.Patient(Identity[0], Identity[1], Identity[2]).Days(3 + day);
        builder.Demographic().setWorkplace(Identity[3]);
        auto record = builder.Build();
        TRecordingSink sink;
        TTelvoServerAsyncCall runner(
            sink, TTelvoServerServiceLocator::MessageFormat(), TTelvoServerServiceLocator::MessageChannel(),
            std::make_shared<TCallSaveSpirometryRecord>(*record, Options->InternetPersonalDetailsFilename()),
            std::make_shared<TServiceTelvoProxy>());
        runner.callMessage(nullptr);
        EXPECT_TRUE(runner.WasCallSuccessfull()) << sink.Messages.join(QLatin1Char('|')).toStdString();
        return Backup(*record);
    }
    static QString Backup(TSpirometryRecordContainer &record)
    {
        QString message;
        EXPECT_TRUE(SaveLocalRecordBackup(*record.Saveable(), message)) << message.toStdString();
        return LocalRecordBackupFileName(record.InternetRecordID());
    }
    static QString DescriptionOf(const QString &backup)
    {
        TRecordingSink sink;
        return ReadLocalRecordBackup(backup, sink)->Description();
    }
    // The record as the later-save question names it: by its patient and number, not by its days.
    static QString NamedInQuestion(const QString &backup)
    {
        TRecordingSink sink;
        const auto record = ReadLocalRecordBackup(backup, sink);
        return QStringLiteral("%1 (record %2)")
            .arg(record->Locked()->DescriptionNoDates())
            .arg(record->InternetRecordID());
    }
    static QString ReaderError(const QString &backup)
    {
        try {
            TRecordingSink sink;
            const auto record = ReadLocalRecordBackup(backup, sink);
            return sink.Messages.join(QLatin1Char('|'));
        } catch (const std::exception &e) {
            return ExceptionMessage(e);
        }
    }

    // Runs the batch through its entry function, answers the final message and closes the form with OK;
    // answers the tree's lines.
    QStringList RunBatch()
    {
        QStringList lines;
        WhenModalForm<Tfsavelocalbackups>(
            [&lines](Tfsavelocalbackups *form) {
                lines = TreeLines(*form->tvresults);
                EXPECT_EQ(form->windowTitle(), QStringLiteral("Save Local Backups"));
                EXPECT_TRUE(form->Button1->isHidden());
                EXPECT_TRUE(form->edtIndex->isHidden());
                form->bok->click();
            },
            [](Tfsavelocalbackups *form) { return form->Finished(); });
        ShowSaveLocalBackups(*Options);
        return lines;
    }

    QList<QJsonObject> SavesSince(qsizetype first) const
    {
        QList<QJsonObject> saves;
        const QList<QJsonObject> requests = Server.Requests();
        for (qsizetype i = first; i < requests.size(); ++i)
            if (requests[i][QStringLiteral("operation")].toString() == SaveOperation)
                saves << requests[i];
        return saves;
    }

    TScriptedMessageBoxes Boxes;
};

} // namespace

// Three backups, one unreadable: the two others are sent, without anything that identifies the patient
// and with the workplace as its digest, and deleted; the unreadable one becomes a failure node named by
// its file and stays as it was.
TEST_F(SaveLocalBackupsTest, ThreeBackupsOneUnreadable)
{
    LogOn();
    const QString first = BackedUpServerRecord(0);
    const QString second = BackedUpServerRecord(1);
    const QString broken = LocalBackupFolder() + QStringLiteral("15.teb");
    Write(broken, QByteArrayLiteral("not a backup at all"));
    const QStringList descriptions = {DescriptionOf(first), DescriptionOf(second)};
    const QString readerError = ReaderError(broken);
    const qsizetype requestsBefore = Server.Requests().size();

    Boxes.Answers = {QMessageBox::Ok};
    const QStringList lines = RunBatch();

    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, QStringLiteral("2 local backups saved to the Telvo server out of 3"));
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("Local backups saved successfully"),
                           QStringLiteral("  ") + descriptions[0], QStringLiteral("  ") + descriptions[1],
                           QStringLiteral("Local backups that could not be saved"), QStringLiteral("  15"),
                           QStringLiteral("    Unexpected error when saving this record: ") + readerError}));
    EXPECT_EQ(ListLocalRecordBackups(), QStringList{broken});
    EXPECT_EQ(Read(broken), QByteArrayLiteral("not a backup at all"));

    const QList<QJsonObject> saves = SavesSince(requestsBefore);
    ASSERT_EQ(saves.size(), 2);
    static const QRegularExpression hexWorkplace(QStringLiteral("<workplace>[0-9A-F]{32}</workplace>"));
    for (const QJsonObject &save : saves) {
        const QString body = QString::fromUtf8(QByteArray::fromBase64(save["body"].toString().toLatin1()));
        const QString txf = QString::fromUtf8(
            QByteArray::fromBase64(save["parameters"].toObject()["txf"].toString().toLatin1()));
        for (const QString &value : Identity) {
            EXPECT_FALSE(body.contains(value, Qt::CaseInsensitive)) << value.toStdString();
            EXPECT_FALSE(txf.contains(value, Qt::CaseInsensitive)) << value.toStdString();
        }
        for (const char *element : {"<firstname", "<familyname", "<patientid", "<dob"})
            EXPECT_FALSE(txf.contains(QLatin1String(element))) << element;
        EXPECT_TRUE(txf.contains(hexWorkplace)) << txf.toStdString();
    }
}

// With no backups the batch finishes at once and says so.
TEST_F(SaveLocalBackupsTest, NoBackupsReportNoneOutOfNone)
{
    Boxes.Answers = {QMessageBox::Ok};
    EXPECT_TRUE(RunBatch().isEmpty());
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, QStringLiteral("0 local backups saved to the Telvo server out of 0"));
}

// A backup whose file name names another record than its content is deleted once it was sent; left, it
// would be sent again at every log-on.
TEST_F(SaveLocalBackupsTest, ABackupNamedOtherwiseIsDeletedAfterItsUpload)
{
    LogOn();
    const QString backup = BackedUpServerRecord(0);
    const QString renamed = LocalBackupFolder() + QStringLiteral("77.teb");
    ASSERT_TRUE(QFile::rename(backup, renamed));
    Boxes.Answers = {QMessageBox::Ok};
    RunBatch();
    EXPECT_EQ(Boxes.Asked.value(0).Text,
              QStringLiteral("1 local backups saved to the Telvo server out of 1"));
    EXPECT_TRUE(ListLocalRecordBackups().isEmpty());
}

// Backups cut short, encrypted under another phrase or holding no record: each a failure node with the
// reader's text, nothing sent for it and the file untouched; the good one is still sent.
TEST_F(SaveLocalBackupsTest, BadBackupsStayAndTheOthersAreStillSent)
{
    LogOn();
    const QString good = BackedUpServerRecord(0);
    const QByteArray whole = Read(good);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } bad[] = {
        {"31", whole.left(whole.size() / 2)},
        {"32", Encrypted(QByteArrayLiteral("<serialspirometryrecords/>"), QByteArrayLiteral("another"))},
        {"33", Encrypted(QByteArrayLiteral("<serialspirometryrecords><other/></serialspirometryrecords>"),
                         LocalBackupPassPhrase())}};
    for (const auto &file : bad)
        Write(LocalBackupFolder() + QLatin1String(file.name) + QStringLiteral(".teb"), file.bytes);
    const qsizetype requestsBefore = Server.Requests().size();

    Boxes.Answers = {QMessageBox::Ok};
    const QStringList lines = RunBatch();

    EXPECT_EQ(Boxes.Asked.value(0).Text,
              QStringLiteral("1 local backups saved to the Telvo server out of 4"));
    EXPECT_EQ(SavesSince(requestsBefore).size(), 1);
    const qsizetype failures = lines.indexOf(QStringLiteral("Local backups that could not be saved"));
    ASSERT_GE(failures, 0) << lines.join(QLatin1Char('\n')).toStdString();
    for (const auto &file : bad) {
        const QString fileName = LocalBackupFolder() + QLatin1String(file.name) + QStringLiteral(".teb");
        EXPECT_EQ(Read(fileName), file.bytes) << file.name;
        const qsizetype node = lines.indexOf(QStringLiteral("  ") + QLatin1String(file.name), failures);
        ASSERT_GE(node, 0) << file.name;
        const QString reason = lines.value(node + 1);
        EXPECT_TRUE(reason.startsWith(QStringLiteral("    Unexpected error when saving this record: ")))
            << reason.toStdString();
        EXPECT_GT(reason.size(), 50) << "the reader's text is shown: " << reason.toStdString();
        EXPECT_EQ(reason, QStringLiteral("    Unexpected error when saving this record: ") +
                              ReaderError(fileName).section(QLatin1Char('|'), 0, 0));
    }
    EXPECT_EQ(ListLocalRecordBackups().size(), 3);
}

// A server that refuses the save or answers an HTML page: the runner's messages under the record's
// node, the backup kept.
TEST_F(SaveLocalBackupsTest, AFailedSaveKeepsTheBackup)
{
    LogOn();
    const QString first = BackedUpServerRecord(0);
    const QString second = BackedUpServerRecord(1);
    const QString firstDescription = DescriptionOf(first);
    ASSERT_TRUE(Server.Command(QStringLiteral("resultfalse \"The record is locked\"")).startsWith("ok"));
    ASSERT_TRUE(Server.Command(QStringLiteral("html 200")).startsWith("ok"));
    Boxes.Answers = {QMessageBox::Ok};
    const QStringList lines = RunBatch();

    EXPECT_EQ(Boxes.Asked.value(0).Text,
              QStringLiteral("0 local backups saved to the Telvo server out of 2"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("Local backups that could not be saved"),
                                            QStringLiteral("  ") + firstDescription,
                                            QStringLiteral("    The record is locked")}));
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "    Telvo thinks that communication with the Telvo Server has been intercepted. This is almost "
        "certainly a firewall blocking access to the Telvo Server. The HTML page returned is shown below. "
        "This is likely to be hard to read with funny \"<html>\" type stuff in. It is meant to be shown in "
        "your web browser (internet explorer or similar) where it would be easier to read. Telvo doesn't "
        "show it in your web browser as a security measure in case it is malicious.")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ListLocalRecordBackups(), (QStringList{first, second}));
}

// A patient-details file that exists but cannot be opened stops the batch before anything is sent.
TEST_F(SaveLocalBackupsTest, AnUnreadablePatientDetailsFileStopsIt)
{
    Write(Options->InternetPersonalDetailsFilename(), QByteArrayLiteral("no details here"));
    AnswerNextMessage();
    ShowSaveLocalBackups(*Options);
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Boxes.Asked.isEmpty());
}

namespace {

class LogOnOfferTest : public SaveLocalBackupsTest
{
protected:
    // Three backups of records the server does not know, as a user may find after a failed save.
    void ThreeBackups()
    {
        for (int id : {3, 4, 5}) {
            TRecordBuilder builder;
            builder.Patient(Identity[0], Identity[1], Identity[2]).Days(2);
            builder.Demographic().setInternetRecordID(id);
            Backup(*builder.Build());
        }
        ASSERT_EQ(ListLocalRecordBackups().size(), 3);
    }
    // The log-on dialog of the road: the password typed and Return, or Cancel.
    static void AnswerLogOn(bool logOn)
    {
        WhenModalForm<Tfinternetdatabaselogin>([logOn](Tfinternetdatabaselogin *dialog) {
            if (!logOn) {
                dialog->bcancel->click();
                return;
            }
            QTest::keyClicks(dialog->edtpassword, Password);
            QTest::keyClick(dialog->edtpassword, Qt::Key_Return);
        });
    }
};

} // namespace

// After a successful log-on three backups give one question; No leaves all three.
TEST_F(LogOnOfferTest, BackupsGiveOneQuestionAndNoLeavesThem)
{
    ThreeBackups();
    Options->UserEmail = Email;
    TTelvoServerLogOnRoad road(*Options);
    Boxes.Answers = {QMessageBox::No};
    AnswerLogOn(true);
    road.LogOn();
    EXPECT_TRUE(road.LoggedOn());
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_EQ(Boxes.Asked[0].Text, Offer);
    EXPECT_EQ(Boxes.Asked[0].Caption, ApplicationTitle());
    EXPECT_EQ(Boxes.Asked[0].Buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(ListLocalRecordBackups().size(), 3);
}

// Yes runs the batch at once; a cancelled log-on offers nothing, and so does a log-on without backups.
TEST_F(LogOnOfferTest, YesUploadsCancelAndNoBackupsAskNothing)
{
    Options->UserEmail = Email;
    TTelvoServerLogOnRoad road(*Options);
    AnswerLogOn(true);
    road.LogOn();
    EXPECT_TRUE(road.LoggedOn());
    EXPECT_TRUE(Boxes.Asked.isEmpty());

    const QString backup = BackedUpServerRecord(0);
    AnswerLogOn(false);
    road.LogOn();
    EXPECT_TRUE(Boxes.Asked.isEmpty());

    Boxes.Answers = {QMessageBox::Yes, QMessageBox::Ok};
    AnswerLogOn(true);
    WhenModalForm<Tfsavelocalbackups>([](Tfsavelocalbackups *form) { form->bok->click(); },
                                      [](Tfsavelocalbackups *form) { return form->Finished(); });
    road.LogOn();
    ASSERT_EQ(Boxes.Asked.size(), 2);
    EXPECT_EQ(Boxes.Asked[0].Text, Offer);
    EXPECT_EQ(Boxes.Asked[1].Text, QStringLiteral("1 local backups saved to the Telvo server out of 1"));
    EXPECT_FALSE(QFile::exists(backup));
}

namespace {

// The case at log-on: a save fails and leaves a backup; the record is then saved from the
// server's copy with another change. The backup started from the earlier save.
class LaterSaveTest : public SaveLocalBackupsTest
{
protected:
    void SetUp() override
    {
        SaveLocalBackupsTest::SetUp();
        if (HasFatalFailure())
            return;
        LogOn();
        TBackupRecordHooks hooks;
        hooks.OpenAsOwnRecord = [this](std::unique_ptr<TSpirometryRecordContainer> record) {
            Opened.push_back(std::move(record));
            return true;
        };
        hooks.OpenRecords = [] { return QList<TSpirometryRecordContainer *>(); };
        RegisterBackupRecordHooks(hooks);
    }
    void TearDown() override
    {
        RegisterBackupRecordHooks({});
        SaveLocalBackupsTest::TearDown();
    }

    void Save(TSpirometryRecordContainer &record)
    {
        TRecordingSink sink;
        EXPECT_TRUE(RunTelvoCall(
            nullptr, sink,
            std::make_shared<TCallSaveSpirometryRecord>(record, Options->InternetPersonalDetailsFilename())))
            << sink.Messages.join(QLatin1Char('|')).toStdString();
    }

    // Answers the backup, with the times of the save it started from and of the later save.
    QString BackupBehindALaterSave(TDateTime &base, TDateTime &later)
    {
        TRecordBuilder builder;
        builder.Patient(Identity[0], Identity[1], Identity[2]).Days(3);
        auto record = builder.Build();
        Save(*record);
        base = LastServerSaveSeen(record->InternetRecordID());
        record->Editable()->AddEvent(oeWakeUp, At(1, 6));
        const QString backup = Backup(*record);
        record->Editable()->AddEvent(oeWakeUp, At(2, 7));
        Save(*record);
        later = LastServerSaveSeen(record->InternetRecordID());
        EXPECT_TRUE(QFile::exists(backup)) << "the backup holds other changes and is kept";
        return backup;
    }

    std::vector<std::unique_ptr<TSpirometryRecordContainer>> Opened;
};

QString SaveTimeText(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value);
}

} // namespace

// Before the backup goes over its record, the server compares its save with the backup's start and
// refuses the backup, storing nothing: the user is asked, with the record and both times named, and each
// answer does what it says. Only "Save the Backup Anyway" sends it again, and it is stored; the backup goes
// only when it was stored or the server's copy was kept. The results list each other answer as the user's
// choice, not as a failure.
TEST_F(LaterSaveTest, ABackupBehindALaterSaveIsSentOnlyWhenTheUserSaysSo)
{
    const struct
    {
        QMessageBox::StandardButton answer;
        bool sent;
        bool backupStays;
        size_t opened;
        QString listed;
    } rows[] = {{QMessageBox::Cancel, false, true, 0,
                 "You chose to decide later: the backup stays on this computer and is offered again at the "
                 "next log-on."},
                {QMessageBox::Discard, false, false, 0,
                 "You kept the later save on the Telvo Server: the backup was deleted."},
                {QMessageBox::Open, false, true, 1,
                 "You opened the backup as a record of its own; it stays on this computer until it is saved "
                 "or deleted."},
                {QMessageBox::Save, true, false, 1, ""}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.answer);
        TDateTime base = 0, later = 0;
        const QString backup = BackupBehindALaterSave(base, later);
        ASSERT_FALSE(SameServerSave(base, later));
        const QString description = DescriptionOf(backup);
        const QString named = NamedInQuestion(backup);
        const qsizetype before = Server.Requests().size();
        Boxes.Asked.clear();
        Boxes.Answers = {row.answer, QMessageBox::Ok};
        const QStringList lines = RunBatch();

        ASSERT_EQ(Boxes.Asked.size(), 2) << Boxes.Asked.value(0).Text.toStdString();
        const TMessageBoxRequest &question = Boxes.Asked[0];
        EXPECT_EQ(question.Caption, QStringLiteral("A later save is on the Telvo Server"));
        for (const QString &part : {named, SaveTimeText(later), SaveTimeText(base), backup})
            EXPECT_TRUE(question.Text.contains(part)) << part.toStdString() << "\n"
                                                      << question.Text.toStdString();
        EXPECT_EQ(question.Buttons,
                  QMessageBox::Discard | QMessageBox::Save | QMessageBox::Open | QMessageBox::Cancel);
        EXPECT_EQ(SavesSince(before).size(), row.sent ? 2 : 1) << "the first refused";
        EXPECT_EQ(QFile::exists(backup), row.backupStays);
        EXPECT_EQ(
            Boxes.Asked[1].Text,
            QStringLiteral("%1 local backups saved to the Telvo server out of 1").arg(row.sent ? 1 : 0));
        if (row.sent) {
            EXPECT_EQ(lines, (QStringList{QStringLiteral("Local backups saved successfully"),
                                          QStringLiteral("  ") + description}));
        } else {
            EXPECT_EQ(lines,
                      (QStringList{QStringLiteral("Local backups not saved, as you chose"),
                                   QStringLiteral("  ") + description, QStringLiteral("    ") + row.listed}));
        }
        ASSERT_EQ(Opened.size(), row.opened);
        if (row.opened) {
            EXPECT_EQ(Opened.back()->InternetRecordID(), -1) << "a record of its own";
            EXPECT_TRUE(Opened.back()->Locked()->Modified());
        }
        QFile::remove(backup);
    }
}

// A backup whose start is the server's last save goes without a question, and its save is what the
// server then holds: a second backup of it later starts from that save.
TEST_F(LaterSaveTest, ABackupOfTheServersLastSaveGoesWithoutAQuestion)
{
    TRecordBuilder builder;
    builder.Patient(Identity[0], Identity[1], Identity[2]).Days(3);
    auto record = builder.Build();
    Save(*record);
    const TDateTime first = LastServerSaveSeen(record->InternetRecordID());
    ASSERT_GT(first, 0);
    record->Editable()->AddEvent(oeWakeUp, At(1, 6));
    const QString backup = Backup(*record);
    EXPECT_TRUE(SameServerSave(ReadLocalBackupSaves(backup).Base, first));
    Boxes.Answers = {QMessageBox::Ok};
    RunBatch();
    EXPECT_EQ(Boxes.Texts(),
              QStringList{QStringLiteral("1 local backups saved to the Telvo server out of 1")});
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_FALSE(SameServerSave(LastServerSaveSeen(record->InternetRecordID()), first));
}
