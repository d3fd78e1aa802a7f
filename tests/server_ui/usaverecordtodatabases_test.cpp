#include "server/ui/usaverecordtodatabases.h"

#include "foundation/ui/wizardstep.h"
#include "protocol/rochannel.h"
#include "saveroadtesting.h"
#include "server/ui/ufnewinternetrecord.h"
#include "server/ui/ufsavelocalbackupstointernet.h"
#include "server/ui/uinternetdatabaselogin.h"
#include "server/ui/ulocalbackupupload.h"
#include "server/ulocalbackups.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "support/scriptedshellquestions.h"
#include "support_ui/windowtesting.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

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
    void LoseTheAnswerOfTheFirstSave(TSpirometryRecordContainer &record);
    QStringList UploadedAndSavedElsewhere(float reading);
    // Finishes the wizard of the next save with a new patient. The user's first record: the patient list
    // finds no patient-details file, and Finished offers to create it.
    void FinishWizardWithANewPatient()
    {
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
    }
};

} // namespace

// Each way a save of a record already on the server can fail leaves the same outcome: the record goes
// into its encrypted local backup, its details are stored, and it counts as unchanged; a patient-details
// file that cannot be written leaves it changed. A save that goes through deletes the backup. The failure
// and the backup are told in one message, a server that did not answer in time in those words.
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
        // How the one message of the failure begins.
        QString words;
    };
    // clang-format off
    const Case cases[] = {
        {"saved", {}, false, true, false, false, {}},
        {"dropped connection", "drop", false, false, false, true,
         "Communication with the Telvo Server failed"},
        {"time-out", "delay 30000", false, false, false, true,
         "The Telvo Server did not answer in time. The Telvo Server sent nothing for 1 second"},
        {"HTML page", "html 200", false, false, false, true, InterceptedMessage},
        {"refused by the server", "resultfalse \"Record locked\"", false, false, false, true, "Record locked"},
        {"forgotten log-on", "expired", false, false, false, true, ForgottenLogonMessage},
        {"details not stored", "resultfalse Refused", true, false, true, true, "Refused"},
        {"refused connection", "refuse", false, false, false, true, "Cannot communicate with the Telvo server."},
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
        // A refused connection is the server's as a whole; the others are answers to the save.
        const QString command = c.command == QLatin1String("refuse") || c.command.isEmpty()
                                    ? c.command
                                    : SaveOperation + QLatin1Char(' ') + c.command;
        if (!command.isEmpty()) {
            ASSERT_EQ(Server.Command(command), QStringLiteral("ok ") + command);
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
        if (c.command == QLatin1String("refuse")) {
            ASSERT_EQ(Server.Command(QStringLiteral("resume")), QStringLiteral("ok resume"));
        }
        EXPECT_EQ(sink.Captions.count(QStringLiteral("Failed to save record")), c.saved ? 0 : 1)
            << sink.Messages.join(QLatin1Char('|')).toStdString();
        if (!c.saved) {
            const QString told =
                sink.Messages.value(sink.Captions.indexOf(QStringLiteral("Failed to save record")));
            EXPECT_TRUE(told.startsWith(c.words)) << told.toStdString();
            EXPECT_TRUE(
                told.contains(QLatin1String("\r\n\r\nA backup of the record has been kept on this computer")))
                << told.toStdString();
        }
        ExpectAnonymous(SavesSince(before), SaveRoadIdentity);
        EXPECT_TRUE(Details().contains(QStringLiteral("internetrecordid=\"%1\"").arg(recordId).toUtf8()));
        QFile::remove(LocalRecordBackupFileName(recordId));
    }
}

// A first save of a record that was never on the server: a refusal for a comment naming the patient
// sends nothing and writes no backup, a cancelled wizard ends silently; a failure once the record went
// out keeps a backup of it by its key, since the server may hold it. All leave it changed.
TEST_F(ServerSaveRoadTest, AFirstSaveThatDoesNotGoThroughLeavesTheRecordChanged)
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
    const QString backup = LocalNewRecordBackupFileName(failing->Locked()->Demographic()->NewRecordKey());
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_TRUE(failure.Messages.value(0).contains(QDir::toNativeSeparators(backup)))
        << failure.Messages.value(0).toStdString();

    TRecordingSink silence;
    WhenModalForm<TfNewInternetRecord>([](TfNewInternetRecord *wizard) { wizard->CancelBtn->click(); });
    EXPECT_FALSE(SaveRoad().SaveRecordToDatabasesLocked(*cancelled, silence, false));
    EXPECT_TRUE(silence.Messages.isEmpty());

    for (const auto *record : {named.get(), failing.get(), cancelled.get()}) {
        EXPECT_TRUE(record->Locked()->Modified());
        EXPECT_LT(record->InternetRecordID(), 0);
    }
    EXPECT_EQ(QDir(LocalBackupFolder()).entryList(QDir::Files), QStringList{QFileInfo(backup).fileName()});
}

// A new record of a new patient goes through the wizard and then to the server: the identifiers the
// server gives are in the record and in the patient-details file, with the identity that never left.
TEST_F(ServerSaveRoadTest, ANewRecordOfANewPatientIsSavedAfterTheWizard)
{
    auto record = NeverOnServer();
    record->Editable()->Demographic()->setWorkplace(SaveRoadIdentity[3]);
    const qsizetype before = Server.Requests().size();
    FinishWizardWithANewPatient();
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
// pressed it sends them and deletes the backup. When the server meanwhile holds a later save, it refuses
// the save, and Save asks, as the upload at log-on does; "Decide Later" sends nothing more and keeps the
// backup.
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
        EXPECT_EQ(SavesSince(before).size(), 1);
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

namespace {

// The record's wake-ups and readings, "dd/mm hh:nn" and the reading's value.
QStringList Items(const TSpirometryRecordContainer &record)
{
    QStringList items;
    const TSpirometryListReadOnly &timeline = *record.Locked()->Timeline();
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly &item = *timeline.getSpirometryReadOnly(i);
        const QString when = FormatDateTime(QStringLiteral("dd/mm hh:nn"), item.DateTime());
        if (item.IsReading())
            items << when + QLatin1Char(' ') +
                         QString::number(timeline.getReadingReadOnly(i)->getValue(ortPEF));
        else if (item.ItemType() == oeWakeUp)
            items << when + QStringLiteral(" wake");
    }
    return items;
}

// The open records, as the start-up registers them.
struct TBackupHooks
{
    explicit TBackupHooks(TFileController &controller)
    {
        RegisterBackupRecordHooks(BackupRecordHooksOf(controller));
    }
    ~TBackupHooks() { RegisterBackupRecordHooks({}); }
};

} // namespace

// Values typed after a failed save are in no backup. When the user keeps a later save on the server in
// place of the backup, at Save or at log-on, the backup goes and the window that wrote it shows the
// server's copy; one that holds values typed since asks first. Kept, those values stay: the record stays
// changed and says that it is not the server's copy, closing it asks, and each later save of it asks
// again before it replaces the kept save. Shown, the server's copy is what the window holds and saves.
TEST_F(ServerSaveRoadTest, KeepingTheServersCopyShowsItOrLosesNoValueTypedSinceTheBackup)
{
    struct Case
    {
        const char *name;
        bool typedSince;
        bool atLogOn;
        // The answer about the values typed since: Discard shows the server's copy, Cancel keeps them.
        QMessageBox::StandardButton window;
    };
    const Case cases[] = {
        {"nothing typed since", false, false, QMessageBox::NoButton},
        {"typed after the failed save, kept", true, false, QMessageBox::Cancel},
        {"typed after the failed save, the server's copy shown", true, false, QMessageBox::Discard},
        {"typed after the failed save, kept at log-on", true, true, QMessageBox::Cancel},
    };
    const TBackupHooks hooks{Controller};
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
        QStringList serverCopy;
        {
            TRecordingSink quiet;
            auto other = ReadLocalRecordBackup(backup, quiet);
            other->Editable()->AddEvent(oeWakeUp, At(2, 7));
            ASSERT_TRUE(RunTelvoCall(nullptr, quiet,
                                     std::make_shared<TCallSaveSpirometryRecord>(*other, DetailsFile())));
            serverCopy = Items(*other);
        }
        if (c.typedSince)
            record->Editable()->AddEvent(oeWakeUp, At(1, 9));
        const QStringList typed = Items(*record);
        const qsizetype before = Server.Requests().size();
        questions.Popups.Captions.clear();
        questions.Popups.Messages.clear();
        boxes.Asked.clear();
        boxes.Answers = {QMessageBox::Discard};
        if (c.typedSince)
            boxes.Answers << c.window;

        TRecordingSink logOnSink;
        if (c.atLogOn) {
            EXPECT_EQ(UploadLocalBackup(backup, DetailsFile(), logOnSink, nullptr),
                      TBackupUploadResult::ServerCopyKept);
        } else {
            EXPECT_FALSE(SaveRecord(*record, false));
        }

        EXPECT_FALSE(QFile::exists(backup));
        // The save that the server refused, storing nothing, for its later save.
        EXPECT_EQ(SavesSince(before).size(), 1);
        ASSERT_EQ(boxes.Asked.size(), c.typedSince ? 2 : 1);
        if (c.typedSince) {
            EXPECT_EQ(boxes.Asked[1].Caption, QStringLiteral("Backup deleted"));
            EXPECT_TRUE(boxes.Asked[1].Text.contains(QLatin1String("changes made since")))
                << boxes.Asked[1].Text.toStdString();
        }
        const QStringList told = c.atLogOn ? logOnSink.Messages : questions.Popups.Messages;
        if (c.window != QMessageBox::Cancel) {
            // The window shows the server's copy, unchanged: a change and Save send it at once.
            EXPECT_EQ(Items(*record), serverCopy);
            EXPECT_FALSE(record->Locked()->Modified());
            EXPECT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::None);
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].contains(QLatin1String("shows the copy on the Telvo Server again")))
                << told[0].toStdString();
            record->Editable()->AddEvent(oeWakeUp, At(2, 9));
            boxes.Asked.clear();
            EXPECT_TRUE(SaveRecord(*record, false));
            EXPECT_TRUE(boxes.Asked.isEmpty());
            EXPECT_EQ(SavesSince(before).size(), 2);
            EXPECT_TRUE(Controller.CloseRecord(record));
            continue;
        }
        EXPECT_TRUE(told.isEmpty()) << "the question said it";
        EXPECT_EQ(Items(*record), typed);
        EXPECT_TRUE(record->Locked()->Modified());
        EXPECT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::BehindLaterServerSave);

        // Closing asks; its save asks again, and keeping the server's copy keeps the record open.
        questions.Asker.Answers = {rtYes};
        boxes.Answers = {QMessageBox::Cancel};
        const qsizetype asked = boxes.Asked.size();
        EXPECT_FALSE(Controller.CloseRecord(record));
        ASSERT_EQ(questions.Asker.Asked.size(), 1);
        ASSERT_EQ(boxes.Asked.size(), asked + 1);
        EXPECT_EQ(boxes.Asked.last().Caption, QStringLiteral("A later save is on the Telvo Server"));
        EXPECT_TRUE(boxes.Asked.last().Text.contains(QLatin1String("Saving this window would replace")));
        EXPECT_TRUE(record->Locked()->Modified());
        EXPECT_EQ(SavesSince(before).size(), 1);

        // Save asks too; "Save Anyway" sends the record, and the question is not asked again.
        boxes.Answers = {QMessageBox::Save};
        EXPECT_TRUE(SaveRecord(*record, false));
        EXPECT_EQ(boxes.Asked.size(), asked + 2);
        EXPECT_EQ(SavesSince(before).size(), 2);
        EXPECT_FALSE(record->Locked()->Modified());
        EXPECT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::None);
        record->Editable()->AddEvent(oeWakeUp, At(2, 9));
        EXPECT_TRUE(SaveRecord(*record, false));
        EXPECT_EQ(boxes.Asked.size(), asked + 2);
        EXPECT_EQ(SavesSince(before).size(), 3);
        EXPECT_TRUE(Controller.CloseRecord(record));
        questions.Asker.Asked.clear();
    }
}

// The clinician's road at log-on: a save fails while the server is away and leaves a backup of the open
// record (a reading the server does not have); another computer then saves the record with a reading of
// its own. At the next log-on, typed from the keyboard, "Keep the Server's Copy" leaves the open window
// showing the server's copy, and the results list the choice as a choice, not as a failure.
TEST_F(ServerSaveRoadTest, AtLogOnKeepingTheServersCopyShowsItInTheOpenWindow)
{
    const TBackupHooks hooks{Controller};
    TScriptedMessageBoxes boxes;
    auto owned = ChangedOnServer();
    TSpirometryRecordContainer *record = owned.get();
    Controller.AddToDst(std::move(owned));
    record->Editable()->AddReading({610}, At(1, 12, 30), {ortPEF});
    const QString description = record->Locked()->Description();
    const QString backup = LocalRecordBackupFileName(record->InternetRecordID());
    ASSERT_TRUE(Server.Command(SaveOperation + QStringLiteral(" drop")).startsWith(QLatin1String("ok")));
    TRecordingSink failure;
    EXPECT_FALSE(SaveRoad().SaveRecordToDatabasesLocked(*record, failure, false));
    ASSERT_TRUE(QFile::exists(backup));
    ASSERT_FALSE(record->Locked()->Modified());

    // The other computer opens the server's copy, which lacks the reading, and saves one of its own.
    TInternetPersonalDetails details;
    details.readFromSpirometryRecord(*record->Locked());
    TSpirometryRecordContainer other;
    TRecordingSink quiet;
    ASSERT_TRUE(RunTelvoCall(nullptr, quiet, std::make_shared<TCallOpenSpirometryRecord>(details, other)));
    other.Editable()->AddReading({321}, At(2, 14, 30), {ortPEF});
    ASSERT_TRUE(
        RunTelvoCall(nullptr, quiet, std::make_shared<TCallSaveSpirometryRecord>(other, DetailsFile())));
    ASSERT_NE(Items(*record), Items(other));

    Options->UserEmail = QStringLiteral("clinic@telvo.invalid");
    TTelvoServerLogOnRoad road(*Options);
    WhenModalForm<Tfinternetdatabaselogin>([](Tfinternetdatabaselogin *dialog) {
        QTest::keyClicks(dialog->edtpassword, QStringLiteral("Clinic 1"));
        QTest::keyClick(dialog->edtpassword, Qt::Key_Return);
    });
    QStringList lines;
    WhenModalForm<Tfsavelocalbackups>(
        [&lines](Tfsavelocalbackups *form) {
            lines = TreeLines(*form->tvresults);
            QTest::keyClick(form, Qt::Key_Return);
        },
        [](Tfsavelocalbackups *form) { return form->Finished(); });
    boxes.Answers = {QMessageBox::Yes, QMessageBox::Discard, QMessageBox::Ok};
    road.LogOn();

    ASSERT_EQ(boxes.Asked.size(), 3);
    EXPECT_EQ(boxes.Asked[1].Caption, QStringLiteral("A later save is on the Telvo Server"));
    EXPECT_EQ(boxes.Asked[2].Text, QStringLiteral("0 local backups saved to the Telvo server out of 1"));
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_EQ(Items(*record), Items(other)) << "the window shows the server's copy";
    EXPECT_FALSE(record->Locked()->Modified());
    EXPECT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::None);
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("Local backups not saved, as you chose"),
                  QStringLiteral("  ") + description,
                  QStringLiteral("    You kept the later save on the Telvo Server: the backup was deleted."),
                  QStringLiteral("    The backup has been deleted. The window of the record ") + description +
                      QStringLiteral(" shows the copy on the Telvo Server again."),
              }));
}

// A new record of a new patient whose first save is stored but whose answer is lost, then closed without
// another save: the next log-on uploads its backup as the same record, which leaves the server with the
// record and patient it made at first, and this computer with their identity.
TEST_F(ServerSaveRoadTest, AtLogOnTheBackupOfANewRecordWhoseAnswerWasLostIsTheSameRecord)
{
    auto record = NeverOnServer();
    record->Editable()->Demographic()->setWorkplace(SaveRoadIdentity[3]);
    ASSERT_TRUE(Server.Command(SaveOperation + QStringLiteral(" drop")).startsWith(QLatin1String("ok")));
    FinishWizardWithANewPatient();
    TRecordingSink failure;
    EXPECT_FALSE(SaveRoad().SaveRecordToDatabasesLocked(*record, failure, true));
    EXPECT_TRUE(record->Locked()->Modified());
    ASSERT_EQ(ListLocalRecordBackups().size(), 1) << failure.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Server.Rows(QStringLiteral("records")), 1);
    record.reset();

    TScriptedMessageBoxes boxes;
    Options->UserEmail = QStringLiteral("clinic@telvo.invalid");
    TTelvoServerLogOnRoad road(*Options);
    WhenModalForm<Tfinternetdatabaselogin>([](Tfinternetdatabaselogin *dialog) {
        QTest::keyClicks(dialog->edtpassword, QStringLiteral("Clinic 1"));
        QTest::keyClick(dialog->edtpassword, Qt::Key_Return);
    });
    WhenModalForm<Tfsavelocalbackups>([](Tfsavelocalbackups *form) { QTest::keyClick(form, Qt::Key_Return); },
                                      [](Tfsavelocalbackups *form) { return form->Finished(); });
    boxes.Answers = {QMessageBox::Yes, QMessageBox::Ok};
    road.LogOn();

    ASSERT_EQ(boxes.Asked.size(), 2);
    EXPECT_EQ(boxes.Asked[1].Text, QStringLiteral("1 local backups saved to the Telvo server out of 1"));
    EXPECT_TRUE(ListLocalRecordBackups().isEmpty());
    EXPECT_EQ(Server.Rows(QStringLiteral("records")), 1);
    EXPECT_EQ(Server.Rows(QStringLiteral("patients")), 1);
    const QByteArray details = Details();
    for (const QString &value : SaveRoadIdentity)
        EXPECT_TRUE(details.contains(value.toUtf8())) << value.toStdString();
    EXPECT_TRUE(details.contains("internetrecordid=\""));
}

namespace {

// The record entry of the patient-details file: there is one in these tests.
TInternetPersonalDetails OnlyRecordEntry(const QString &detailsFile)
{
    TRecordingSink quiet;
    const std::unique_ptr<TInternetPersonalDetailsList> entries = LoadPersonalDetailsList(detailsFile, quiet);
    EXPECT_TRUE(entries && entries->Count() == 1);
    TInternetPersonalDetails entry;
    if (entries && entries->Count() > 0)
        entry.Copy(*entries->getByIndex(0));
    return entry;
}

// The server's copy of the record, opened as another run of the program opens it.
std::unique_ptr<TSpirometryRecordContainer> ServerCopy(const QString &detailsFile)
{
    TInternetPersonalDetails entry = OnlyRecordEntry(detailsFile);
    auto copy = std::make_unique<TSpirometryRecordContainer>();
    TRecordingSink quiet;
    EXPECT_TRUE(RunTelvoCall(nullptr, quiet, std::make_shared<TCallOpenSpirometryRecord>(entry, *copy)))
        << quiet.Messages.join(QLatin1Char('|')).toStdString();
    return copy;
}

} // namespace

// The new record of a new patient, through the wizard: its first save is stored and its answer lost, and
// its backup by its key is kept.
void ServerSaveRoadTest::LoseTheAnswerOfTheFirstSave(TSpirometryRecordContainer &record)
{
    ASSERT_TRUE(Server.Command(SaveOperation + QStringLiteral(" drop")).startsWith(QLatin1String("ok")));
    FinishWizardWithANewPatient();
    TRecordingSink failure;
    EXPECT_FALSE(SaveRoad().SaveRecordToDatabasesLocked(record, failure, true));
    ASSERT_EQ(ListLocalRecordBackups().size(), 1) << failure.Messages.join(QLatin1Char('|')).toStdString();
}

// Another run of the program, where the record is not open, uploads its backup, opens the record and saves
// a reading of its own; answers what the server then holds.
QStringList ServerSaveRoadTest::UploadedAndSavedElsewhere(float reading)
{
    TRecordingSink quiet;
    EXPECT_EQ(UploadLocalBackup(ListLocalRecordBackups().first(), DetailsFile(), quiet, nullptr),
              TBackupUploadResult::Uploaded);
    std::unique_ptr<TSpirometryRecordContainer> other = ServerCopy(DetailsFile());
    other->Editable()->AddReading({reading}, At(2, 14, 30), {ortPEF});
    EXPECT_TRUE(
        RunTelvoCall(nullptr, quiet, std::make_shared<TCallSaveSpirometryRecord>(*other, DetailsFile())));
    return Items(*other);
}

// A new record's first save is stored and its answer lost (its backup by its key kept). Another run of the
// program, where this window is not open, uploads the backup, opens the record and saves a reading of its
// own. This window's next save, still with its key, is asked about as any later save: it takes the record's
// ids, and "Decide Later" sends nothing more, leaves its values and its changes, and leaves the days of the
// patient-details entry as the server holds them. "Save Anyway" then stores them. Before, the save was
// answered "saved" while the server kept the other run's save, and the values typed here were gone.
TEST_F(ServerSaveRoadTest, ANewRecordSavedMeanwhileUnderItsIdsIsAskedAboutAsAnyLaterSave)
{
    TScriptedMessageBoxes boxes;
    auto record = NeverOnServer();
    ASSERT_NO_FATAL_FAILURE(LoseTheAnswerOfTheFirstSave(*record));
    const QStringList theirs = UploadedAndSavedElsewhere(777);
    const TInternetPersonalDetails entry = OnlyRecordEntry(DetailsFile());

    record->Editable()->AddReading({555}, At(6, 9, 30), {ortPEF});
    const QStringList typed = Items(*record);
    boxes.Answers = {QMessageBox::Cancel};
    EXPECT_FALSE(SaveRecord(*record, false));
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Caption, QStringLiteral("A later save is on the Telvo Server"));
    EXPECT_EQ(record->InternetRecordID(), entry.InternetRecordId);
    EXPECT_EQ(record->InternetPatientID(), entry.InternetPatientId);
    EXPECT_EQ(record->Locked()->Demographic()->NewRecordKey(), QString());
    EXPECT_TRUE(record->Locked()->Modified());
    EXPECT_EQ(Items(*record), typed);
    EXPECT_EQ(Items(*ServerCopy(DetailsFile())), theirs);
    const TInternetPersonalDetails asked = OnlyRecordEntry(DetailsFile());
    EXPECT_EQ(asked.EndDate, entry.EndDate) << "the days the server holds";
    EXPECT_EQ(asked.FamilyName, SaveRoadIdentity[1]);
    EXPECT_FALSE(asked.ServerAccount.isEmpty());
    EXPECT_EQ(asked.ServerAccount, CurrentServerAccount()) << "the entry says whose record it is";

    boxes.Answers = {QMessageBox::Save};
    EXPECT_TRUE(SaveRecord(*record, false));
    EXPECT_EQ(boxes.Asked.size(), 2);
    EXPECT_FALSE(record->Locked()->Modified());
    EXPECT_EQ(Items(*ServerCopy(DetailsFile())), typed);
    EXPECT_EQ(Server.Rows(QStringLiteral("records")), 1);
    EXPECT_TRUE(ListLocalRecordBackups().isEmpty());
}

// The same, with the window's own save lost too: its changes wait in its backup by its key when the program
// ends. At the next log-on the backup's upload asks whether the server's later save stays: "Decide Later"
// keeps the backup and says so; at the log-on after, "Save the Backup Anyway" stores it. Before, the upload
// said "1 local backups saved" and deleted the backup, and the server kept the other run's save.
TEST_F(ServerSaveRoadTest, TheBackupOfANewRecordSavedMeanwhileUnderItsIdsIsAskedAboutAtLogOn)
{
    TScriptedMessageBoxes boxes;
    auto record = NeverOnServer();
    ASSERT_NO_FATAL_FAILURE(LoseTheAnswerOfTheFirstSave(*record));
    const QStringList theirs = UploadedAndSavedElsewhere(900);

    record->Editable()->AddReading({800}, At(6, 9, 30), {ortPEF});
    const QStringList typed = Items(*record);
    ASSERT_TRUE(Server.Command(SaveOperation + QStringLiteral(" drop")).startsWith(QLatin1String("ok")));
    EXPECT_FALSE(SaveRecord(*record, false));
    EXPECT_TRUE(boxes.Asked.isEmpty());
    ASSERT_EQ(ListLocalRecordBackups().size(), 1);
    const QString backup = ListLocalRecordBackups().first();
    record.reset();

    Options->UserEmail = QStringLiteral("clinic@telvo.invalid");
    TTelvoServerLogOnRoad road(*Options);
    const auto logOn = [&](QMessageBox::StandardButton choice) {
        WhenModalForm<Tfinternetdatabaselogin>([](Tfinternetdatabaselogin *dialog) {
            QTest::keyClicks(dialog->edtpassword, QStringLiteral("Clinic 1"));
            QTest::keyClick(dialog->edtpassword, Qt::Key_Return);
        });
        WhenModalForm<Tfsavelocalbackups>(
            [](Tfsavelocalbackups *form) { QTest::keyClick(form, Qt::Key_Return); },
            [](Tfsavelocalbackups *form) { return form->Finished(); });
        boxes.Asked.clear();
        boxes.Answers = {QMessageBox::Yes, choice, QMessageBox::Ok};
        road.LogOn();
    };
    logOn(QMessageBox::Cancel);
    ASSERT_EQ(boxes.Asked.size(), 3);
    EXPECT_EQ(boxes.Asked[1].Caption, QStringLiteral("A later save is on the Telvo Server"));
    EXPECT_EQ(boxes.Asked[2].Text, QStringLiteral("0 local backups saved to the Telvo server out of 1"));
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_EQ(Items(*ServerCopy(DetailsFile())), theirs);

    logOn(QMessageBox::Save);
    ASSERT_EQ(boxes.Asked.size(), 3);
    EXPECT_EQ(boxes.Asked[2].Text, QStringLiteral("1 local backups saved to the Telvo server out of 1"));
    EXPECT_TRUE(ListLocalRecordBackups().isEmpty());
    EXPECT_EQ(Items(*ServerCopy(DetailsFile())), typed);
    EXPECT_EQ(Server.Rows(QStringLiteral("records")), 1);
}

// A new record whose first answer was lost stays open while its backup, by its key, is uploaded in the same
// run (at a log-on): the window takes the record's ids and starts from the save its backup made, so that its
// next change is saved without a question. Before, it stayed a new record whose backup was gone.
TEST_F(ServerSaveRoadTest, AnOpenNewRecordTakesItsIdsWhenItsBackupIsSentByItsKey)
{
    const TBackupHooks hooks{Controller};
    TScriptedMessageBoxes boxes;
    auto owned = NeverOnServer();
    TSpirometryRecordContainer *record = owned.get();
    Controller.AddToDst(std::move(owned));
    ASSERT_NO_FATAL_FAILURE(LoseTheAnswerOfTheFirstSave(*record));

    TRecordingSink quiet;
    ASSERT_EQ(UploadLocalBackup(ListLocalRecordBackups().first(), DetailsFile(), quiet, nullptr),
              TBackupUploadResult::Uploaded);
    const TInternetPersonalDetails entry = OnlyRecordEntry(DetailsFile());
    EXPECT_EQ(record->InternetRecordID(), entry.InternetRecordId);
    EXPECT_EQ(record->InternetPatientID(), entry.InternetPatientId);
    EXPECT_EQ(record->Locked()->Demographic()->NewRecordKey(), QString());
    EXPECT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::None);

    record->Editable()->AddReading({432}, At(2, 10, 30), {ortPEF});
    EXPECT_TRUE(SaveRecord(*record, false));
    EXPECT_TRUE(boxes.Asked.isEmpty());
    EXPECT_EQ(Items(*ServerCopy(DetailsFile())), Items(*record));
    EXPECT_EQ(Server.Rows(QStringLiteral("records")), 1);
}
