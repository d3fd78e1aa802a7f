#include "server/ui/usaverecordtodatabases.h"

#include "foundation/ui/wizardstep.h"
#include "protocol/rochannel.h"
#include "saveroadtesting.h"
#include "server/ui/ufnewinternetrecord.h"
#include "server/ui/ulocalbackupupload.h"
#include "server/ulocalbackups.h"
#include "support/scriptedshellquestions.h"
#include "support_ui/windowtesting.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QStringList SaveRoadIdentity = {QStringLiteral("Rosalind"), QStringLiteral("Featherstonehaugh"),
                                      QStringLiteral("NHS4417"), QStringLiteral("Bramble Bakery")};

class ServerSaveRoadTest : public TSaveRoadTest
{
protected:
    std::unique_ptr<TSpirometryRecordContainer> Changed(std::unique_ptr<TSpirometryRecordContainer> record)
    {
        record->Editable()->AddEvent(oeWakeUp, At(1, 6));
        EXPECT_TRUE(record->Locked()->Modified());
        return record;
    }
    std::unique_ptr<TSpirometryRecordContainer> ChangedOnServer()
    {
        TRecordBuilder builder;
        builder.Patient(SaveRoadIdentity[0], SaveRoadIdentity[1], SaveRoadIdentity[2]).Days(3);
        builder.Demographic().setWorkplace(SaveRoadIdentity[3]);
        return Changed(OnServer(builder));
    }
    // A new record of the patient, marked for the server, that has never been there.
    std::unique_ptr<TSpirometryRecordContainer> NeverOnServer()
    {
        auto record = TRecordBuilder()
                          .Patient(SaveRoadIdentity[0], SaveRoadIdentity[1], SaveRoadIdentity[2])
                          .Days(3)
                          .Build();
        record->Editable()->Demographic()->setInInternetDatabase(true);
        return Changed(std::move(record));
    }
};

} // namespace

// Each way a save of a record already on the server can fail leaves the same outcome: the record goes
// into its encrypted local backup, its details are stored, and it counts as unchanged; a patient-details
// file that cannot be written leaves it changed. A save that goes through deletes the backup.
TEST_F(ServerSaveRoadTest, EachOutcomeOfTheSaveOfARecordAlreadyOnTheServer)
{
    struct Case
    {
        const char *name;
        QString command;
        bool brokenDetailsFile;
        bool saved;
        bool modified;
        bool backup;
    };
    // clang-format off
    const Case cases[] = {
        {"saved", {}, false, true, false, false},
        {"dropped connection", "drop", false, false, false, true},
        {"time-out", "delay 30000", false, false, false, true},
        {"HTML page", "html 200", false, false, false, true},
        {"refused by the server", "resultfalse \"Record locked\"", false, false, false, true},
        {"forgotten log-on", "expired", false, false, false, true},
        {"details not stored", "resultfalse Refused", true, false, true, true},
    };
    // clang-format on
    auto *channel = dynamic_cast<TROHTTPChannel *>(TTelvoServerServiceLocator::MessageChannel().get());
    ASSERT_NE(channel, nullptr);
    const int timeout = channel->Timeout();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The forgotten log-on of the row before is given again.
        LogOn();
        auto record = ChangedOnServer();
        const int recordId = record->InternetRecordID();
        const int patientId = record->InternetPatientID();
        ASSERT_GE(recordId, 0);
        QString message;
        ASSERT_TRUE(SaveLocalRecordBackup(*record->Saveable(), message)) << "an older backup";
        if (!c.command.isEmpty()) {
            ASSERT_EQ(Server.Command(SaveOperation + QLatin1Char(' ') + c.command),
                      QStringLiteral("ok ") + SaveOperation + QLatin1Char(' ') + c.command);
        }
        if (c.brokenDetailsFile)
            Options->setInternetPersonalDetailsFilename(ConfigFolder() + QStringLiteral("/missing/x.tpd"));
        TRecordingSink sink;
        const qsizetype before = Server.Requests().size();

        // The time-out is short against the server's delay, and only where it is what is tested: every
        // other answer may take as long as a busy machine makes it.
        if (c.command.startsWith(QLatin1String("delay")))
            channel->setTimeout(1000);
        EXPECT_EQ(SaveRoad().SaveRecordToDatabasesLocked(*record, sink, false), c.saved)
            << sink.Messages.join(QLatin1Char('|')).toStdString();
        channel->setTimeout(timeout);

        Options->setInternetPersonalDetailsFilename(DetailsFile());
        EXPECT_EQ(record->InternetRecordID(), recordId);
        EXPECT_EQ(record->InternetPatientID(), patientId);
        EXPECT_EQ(record->Locked()->Modified(), c.modified);
        EXPECT_EQ(QFile::exists(LocalRecordBackupFileName(recordId)), c.backup);
        EXPECT_EQ(sink.Captions.contains(QStringLiteral("Failed to save record")), !c.saved);
        ExpectAnonymous(SavesSince(before), SaveRoadIdentity);
        EXPECT_TRUE(Details().contains(QStringLiteral("internetrecordid=\"%1\"").arg(recordId).toUtf8()));
        QFile::remove(LocalRecordBackupFileName(recordId));
    }
}

// A first save of a record that was never on the server: a refusal for a comment naming the patient
// sends nothing, a failure writes no backup, a cancelled wizard ends silently; all leave it changed.
TEST_F(ServerSaveRoadTest, AFirstSaveThatDoesNotGoThroughLeavesTheRecordChangedWithoutABackup)
{
    TRecordBuilder builder;
    builder.Patient(SaveRoadIdentity[0], SaveRoadIdentity[1], SaveRoadIdentity[2]).Days(3);
    const auto patient = OnServer(builder);

    auto named = NeverOnServer();
    named->Editable()->Demographic()->setInternetPatientID(patient->InternetPatientID());
    named->Editable()->AddComment(QStringLiteral("Dr Who"), QStringLiteral("Rosalind was unwell"), At(0, 8),
                                  At(0, 9), false);
    auto failing = NeverOnServer();
    failing->Editable()->Demographic()->setInternetPatientID(patient->InternetPatientID());
    ASSERT_EQ(Server.Command(SaveOperation + QStringLiteral(" html 500")).left(2), QStringLiteral("ok"));
    auto cancelled = NeverOnServer();

    const qsizetype before = Server.Requests().size();
    TRecordingSink refusal;
    EXPECT_FALSE(SaveRoad().SaveRecordToDatabasesLocked(*named, refusal, false));
    EXPECT_EQ(refusal.Messages.value(0), IdentifyingCommentsMessage);
    EXPECT_EQ(Server.Requests().size(), before) << "nothing is sent";

    TRecordingSink failure;
    EXPECT_FALSE(SaveRoad().SaveRecordToDatabasesLocked(*failing, failure, false));
    EXPECT_EQ(failure.Captions, QStringList{QStringLiteral("Failed to save record")});

    TRecordingSink silence;
    WhenModalForm<TfNewInternetRecord>([](TfNewInternetRecord *wizard) { wizard->CancelBtn->click(); });
    EXPECT_FALSE(SaveRoad().SaveRecordToDatabasesLocked(*cancelled, silence, false));
    EXPECT_TRUE(silence.Messages.isEmpty());

    for (const auto *record : {named.get(), failing.get(), cancelled.get()}) {
        EXPECT_TRUE(record->Locked()->Modified());
        EXPECT_LT(record->InternetRecordID(), 0);
    }
    EXPECT_TRUE(QDir(LocalBackupFolder()).entryList(QDir::Files).isEmpty());
}

// A new record of a new patient goes through the wizard and then to the server: the identifiers the
// server gives are in the record and in the patient-details file, with the identity that never left.
TEST_F(ServerSaveRoadTest, ANewRecordOfANewPatientIsSavedAfterTheWizard)
{
    auto record = NeverOnServer();
    record->Editable()->Demographic()->setWorkplace(SaveRoadIdentity[3]);
    const qsizetype before = Server.Requests().size();
    // The user's first record: the patient list finds no patient-details file, and Finished offers to
    // create it.
    AnswerNextMessage();
    WhenModalForm<TfNewInternetRecord>([this](TfNewInternetRecord *wizard) {
        EXPECT_TRUE(wizard->rbnewpatient->isChecked());
        for (int step = 0; step < 4; ++step)
            wizard->bnext->click();
        EXPECT_EQ(wizard->wsNew->ActiveStep(), 5) << "the empty warnings were passed over";
        QCoreApplication::processEvents();
        ASSERT_TRUE(wizard->OKBtn->isEnabled());
        AnswerNextMessage();
        wizard->OKBtn->click();
    });
    TRecordingSink sink;
    EXPECT_TRUE(SaveRoad().SaveRecordToDatabasesLocked(*record, sink, true))
        << sink.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(record->Locked()->Modified());
    EXPECT_GE(record->InternetRecordID(), 0);
    EXPECT_GE(record->InternetPatientID(), 0);
    EXPECT_GT(Road->NewRecordStartDate(), 0);
    ASSERT_EQ(Shown.size(), 2);
    EXPECT_TRUE(Shown[1].startsWith(QStringLiteral("Create a new patient details file?")))
        << Shown[1].toStdString();
    EXPECT_EQ(SavesSince(before).size(), 1);
    ExpectAnonymous(SavesSince(before), SaveRoadIdentity);
    const QByteArray details = Details();
    for (const QString &value : SaveRoadIdentity)
        EXPECT_TRUE(details.contains(value.toUtf8())) << value.toStdString();
    EXPECT_TRUE(
        details.contains(QStringLiteral("internetrecordid=\"%1\"").arg(record->InternetRecordID()).toUtf8()));
}

// Records that do not belong on the server take the local road's branch: an EPR record stays changed
// with its message, and a local record is saved to the file the user names, or not when the user
// cancels.
TEST_F(ServerSaveRoadTest, RecordsOfTheEPRAndLocalRecordsTakeTheLocalBranch)
{
    TScriptedShellQuestions questions;
    auto epr = Changed(TRecordBuilder().Days(2).Build());
    epr->Editable()->Demographic()->setInEPRDatabase(true);
    TRecordingSink eprSink;
    EXPECT_FALSE(SaveRoad().SaveRecordToDatabasesLocked(*epr, eprSink, false));
    EXPECT_EQ(eprSink.Messages,
              QStringList{"This record needs to be saved to the EPR and the program is not in EPR mode"});
    EXPECT_TRUE(epr->Locked()->Modified());

    auto local = Changed(TRecordBuilder().Days(2).Build());
    TRecordingSink localSink;
    EXPECT_FALSE(SaveRoad().SaveRecordToDatabasesLocked(*local, localSink, false)) << "the dialog cancelled";
    EXPECT_TRUE(local->Locked()->Modified());
    questions.FileNames = {ConfigFolder() + QStringLiteral("/chosen.txf")};
    EXPECT_TRUE(SaveRoad().SaveRecordToDatabasesLocked(*local, localSink, false));
    EXPECT_FALSE(local->Locked()->Modified());
    EXPECT_TRUE(QFile::exists(ConfigFolder() + QStringLiteral("/chosen.txf")));
    EXPECT_TRUE(localSink.Messages.isEmpty());
    EXPECT_EQ(Server.Requests(SaveOperation).size(), 0);
}

// After a failed save the record's changes are only in its backup: Save stays available for it, and
// pressed it sends them and deletes the backup. When the server meanwhile holds a later save, Save asks
// first, as the upload at log-on does, and "Decide Later" sends nothing and keeps the backup.
TEST_F(ServerSaveRoadTest, SaveSendsTheChangesThatWaitInTheBackup)
{
    TScriptedMessageBoxes boxes;
    for (const bool laterSave : {false, true}) {
        SCOPED_TRACE(laterSave ? "a later save on the server" : "the server's copy is the backup's start");
        auto record = ChangedOnServer();
        const QString backup = LocalRecordBackupFileName(record->InternetRecordID());
        ASSERT_TRUE(Server.Command(SaveOperation + QStringLiteral(" drop")).startsWith(QLatin1String("ok")));
        TRecordingSink sink;
        EXPECT_FALSE(SaveRoad().SaveRecordToDatabasesLocked(*record, sink, false));
        ASSERT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::HoldsThisRecord);
        EXPECT_FALSE(record->Locked()->Modified());
        EXPECT_TRUE(MaySave(*record)) << "Save stays available";
        if (laterSave) {
            TRecordingSink quiet;
            auto other = ReadLocalRecordBackup(backup, quiet);
            other->Editable()->AddEvent(oeWakeUp, At(2, 7));
            ASSERT_TRUE(RunTelvoCall(nullptr, quiet,
                                     std::make_shared<TCallSaveSpirometryRecord>(*other, DetailsFile())));
            ASSERT_TRUE(QFile::exists(backup));
        }
        const qsizetype before = Server.Requests().size();
        boxes.Asked.clear();
        boxes.Answers = {QMessageBox::Cancel};

        const bool saved = SaveRecord(*record, false);

        EXPECT_EQ(saved, !laterSave);
        EXPECT_EQ(SavesSince(before).size(), laterSave ? 0 : 1);
        EXPECT_EQ(QFile::exists(backup), laterSave);
        EXPECT_EQ(boxes.Asked.size(), laterSave ? 1 : 0);
        if (laterSave)
            EXPECT_EQ(boxes.Asked.value(0).Caption, QStringLiteral("A later save is on the Telvo Server"));
        else
            EXPECT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::None);
        boxes.Answers.clear();
        QFile::remove(backup);
    }
}

// Values typed after a failed save are in no backup. When the user keeps a later save on the server in
// place of the backup, at Save or at log-on, the backup goes but those values stay: the record stays
// changed, so that closing it asks, and each later save of it asks again before it replaces the kept
// save. Without such values the record counts as unchanged (the backup's changes were declined) until it
// is changed again.
TEST_F(ServerSaveRoadTest, KeepingTheServersCopyLosesNoValueTypedSinceTheBackup)
{
    struct Case
    {
        const char *name;
        bool typedSince;
        bool atLogOn;
    };
    const Case cases[] = {
        {"typed after the failed save", true, false},
        {"typed after keeping the server's copy", false, false},
        {"typed after the failed save, the server's copy kept at log-on", true, true},
    };
    // The open records, as the start-up registers them.
    struct THooks
    {
        explicit THooks(TFileController &controller)
        {
            RegisterBackupRecordHooks(BackupRecordHooksOf(controller));
        }
        ~THooks() { RegisterBackupRecordHooks({}); }
    } hooks{Controller};
    TScriptedMessageBoxes boxes;
    TScriptedShellQuestions questions;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = ChangedOnServer();
        TSpirometryRecordContainer *record = owned.get();
        Controller.AddToDst(std::move(owned));
        const QString backup = LocalRecordBackupFileName(record->InternetRecordID());
        ASSERT_TRUE(Server.Command(SaveOperation + QStringLiteral(" drop")).startsWith(QLatin1String("ok")));
        TRecordingSink failure;
        EXPECT_FALSE(SaveRoad().SaveRecordToDatabasesLocked(*record, failure, false));
        ASSERT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::HoldsThisRecord);
        {
            TRecordingSink quiet;
            auto other = ReadLocalRecordBackup(backup, quiet);
            other->Editable()->AddEvent(oeWakeUp, At(2, 7));
            ASSERT_TRUE(RunTelvoCall(nullptr, quiet,
                                     std::make_shared<TCallSaveSpirometryRecord>(*other, DetailsFile())));
        }
        if (c.typedSince)
            record->Editable()->AddEvent(oeWakeUp, At(1, 9));
        const qsizetype before = Server.Requests().size();
        questions.Popups.Captions.clear();
        questions.Popups.Messages.clear();
        boxes.Asked.clear();
        boxes.Answers = {QMessageBox::Discard};

        if (c.atLogOn) {
            TRecordingSink sink;
            EXPECT_EQ(UploadLocalBackup(backup, DetailsFile(), sink, nullptr),
                      TBackupUploadResult::ServerCopyKept);
        } else {
            EXPECT_FALSE(SaveRecord(*record, false));
            EXPECT_EQ(questions.Popups.Captions, QStringList{QStringLiteral("Backup deleted")});
            EXPECT_EQ(questions.Popups.Messages.value(0).contains(QLatin1String("changes made since")),
                      c.typedSince)
                << questions.Popups.Messages.value(0).toStdString();
        }

        EXPECT_FALSE(QFile::exists(backup));
        EXPECT_EQ(record->Locked()->Modified(), c.typedSince);
        EXPECT_EQ(SavesSince(before).size(), 0);
        if (!c.typedSince)
            record->Editable()->AddEvent(oeWakeUp, At(1, 9));

        // Closing asks; its save asks again, and keeping the server's copy keeps the record open.
        questions.Asker.Answers = {rtYes};
        boxes.Answers = {QMessageBox::Cancel};
        EXPECT_FALSE(Controller.CloseRecord(record));
        ASSERT_EQ(questions.Asker.Asked.size(), 1);
        ASSERT_EQ(boxes.Asked.size(), 2);
        EXPECT_EQ(boxes.Asked[1].Caption, QStringLiteral("A later save is on the Telvo Server"));
        EXPECT_TRUE(boxes.Asked[1].Text.contains(QLatin1String("Saving this window would replace")));
        EXPECT_TRUE(record->Locked()->Modified());
        EXPECT_EQ(SavesSince(before).size(), 0);

        // Save asks too; "Save Anyway" sends the record, and the question is not asked again.
        boxes.Answers = {QMessageBox::Save};
        EXPECT_TRUE(SaveRecord(*record, false));
        EXPECT_EQ(boxes.Asked.size(), 3);
        EXPECT_EQ(SavesSince(before).size(), 1);
        EXPECT_FALSE(record->Locked()->Modified());
        EXPECT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::None);
        record->Editable()->AddEvent(oeWakeUp, At(2, 9));
        EXPECT_TRUE(SaveRecord(*record, false));
        EXPECT_EQ(boxes.Asked.size(), 3);
        EXPECT_EQ(SavesSince(before).size(), 2);
        EXPECT_TRUE(Controller.CloseRecord(record));
        questions.Asker.Asked.clear();
    }
}
