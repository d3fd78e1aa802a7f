#include "server/ui/ufopeninternetprogress.h"

#include "openrecordstesting.h"
#include "server/ui/ufopeninternet.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/ui/ulocalbackupupload.h"
#include "server/ulocalbackups.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_records.h"
#include "shell/sharedcalculations.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"
#include "shell/ui/umde.h"
#include "shell/ui/umde_grid.h"
#include "shell/umultipletdfs.h"

#include <QApplication>
#include <QJsonArray>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Hears what the controller tells its clients.
struct TOpenRecordsListener : IOpenRecordsClient
{
    void OpenRecordsChanged() override { ++Told; }
    void OneRecordChanged(TSpirometryRecordContainer *) override {}
    int Told = 0;
};

class TOpenChosenRecordsTest : public TOpenRecordsTest
{
protected:
    void SetUp() override
    {
        TOpenRecordsTest::SetUp();
        if (HasFatalFailure()) // the stand-in did not start
            return;
        Controller.RegisterClient(&Listener);
        Listener.Told = 0;
    }
    void TearDown() override
    {
        Controller.UnregisterClient(&Listener);
        TOpenRecordsTest::TearDown();
    }

    // The file's entries of the records, in the order given.
    TInternetPersonalDetailsList Entries(const QList<int> &ids)
    {
        TInternetPersonalDetailsList entries;
        for (const int id : ids) {
            auto entry = std::make_unique<TInternetPersonalDetails>();
            entry->InternetRecordId = id;
            TRecordingSink sink;
            EXPECT_TRUE(LoadPersonalDetails(*entry, Options->InternetPersonalDetailsFilename(), sink));
            entries.Add(std::move(entry));
        }
        return entries;
    }

    // Runs the batch over the entries.
    int OpenWithProgress(const TInternetPersonalDetailsList &entries,
                         const TTelvoLoadingOptions &options = {})
    {
        AnswerTheBatch();
        return OpenInternetRecordsWithProgress(Controller, entries, options);
    }

    // Watches the batch while it runs: whether it showed, its results tree, and what the clients had
    // heard before it finished.
    void AnswerTheBatch()
    {
        SawTheBatch = false;
        ToldBeforeTheEnd = -1;
        Results.clear();
        QObject::disconnect(&Watch, &QTimer::timeout, nullptr, nullptr);
        QObject::connect(&Watch, &QTimer::timeout, [this] {
            auto *form = qobject_cast<Tfopeninternetprogress *>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            SawTheBatch = true;
            Results = TreeLines(*form->tvresults);
            if (!form->Finished())
                ToldBeforeTheEnd = Listener.Told;
        });
        Watch.setInterval(1);
        Watch.start();
    }

    QString LastMessage() const { return Boxes.Asked.isEmpty() ? QString() : Boxes.Asked.constLast().Text; }

    TPatients Patients;
    TFileController Controller{Patients};
    TOpenRecordsListener Listener;
    TScriptedMessageBoxes Boxes;
    QStringList Results;
    int ToldBeforeTheEnd = -1;
    bool SawTheBatch = false;
    QTimer Watch;
};

} // namespace

// Two chosen in the dialog, one of them open already: that one is refused under its description, the
// other opens unchanged with the file's names, the clients hear only at the end, and both ids come back.
// The server is asked for the record id alone.
TEST_F(TOpenChosenRecordsTest, TheRoadOpensTheChosenRecords)
{
    ASSERT_EQ(OpenWithProgress(Entries({1320})), 1);
    ASSERT_EQ(Controller.TotalCount(), 1);
    EXPECT_TRUE(SawTheBatch);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the progress window closed by itself";
    EXPECT_TRUE(Boxes.Asked.isEmpty()) << "no box after a plain open";

    WhenModalForm<Tfopeninternet>([](Tfopeninternet *dialog) {
        // The cached dialog keeps the mode of its last use.
        if (dialog->DialogMode() != Tfopeninternet::dmSimple)
            dialog->bMode->click();
        TfrInternetRecordList &list = *dialog->frRecordsSimple;
        for (const int id : {1320, 1322})
            list.lv->topLevelItem(list.indexofRecordId(id))->setSelected(true);
        dialog->bOpen->click();
    });
    AnswerTheBatch();
    Boxes.Answers << QMessageBox::Ok;
    Listener.Told = 0;
    const QList<int> ids = OpenRecordsFromTelvoServer(Controller);
    std::vector<int> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<int>({1320, 1322}));
    ASSERT_EQ(Boxes.Asked.size(), 1) << "one box for the failure";
    EXPECT_TRUE(LastMessage().startsWith("1 of 2 records could not be opened:\n\nAnna Smith, P-0012: "))
        << LastMessage().toStdString();
    EXPECT_TRUE(LastMessage().endsWith(": This record has already been opened"))
        << LastMessage().toStdString();
    EXPECT_EQ(ToldBeforeTheEnd, 0) << "the clients hear of the records only at the end";
    EXPECT_GE(Listener.Told, 1);
    ASSERT_EQ(Controller.TotalCount(), 2);

    const int index = Controller.AllRecords()[0]->InternetRecordID() == 1322 ? 0 : 1;
    const TSpirometryRecordContainer &opened = *Controller.AllRecords()[index];
    EXPECT_EQ(opened.InternetRecordID(), 1322);
    EXPECT_EQ(opened.Locked()->Demographic()->FamilyName(), QStringLiteral("Smithers"));
    EXPECT_EQ(opened.ID(), QStringLiteral("9434765919"));
    EXPECT_FALSE(opened.Locked()->Modified());
    EXPECT_FALSE(opened.Locked()->IsReadOnly());
    EXPECT_FALSE(opened.Locked()->AddToMRU());

    const QList<QJsonObject> gets = Server.Requests(QStringLiteral("getspirometryrecord"));
    ASSERT_EQ(gets.size(), 3);
    for (const QJsonObject &get : gets)
        EXPECT_EQ(get[QStringLiteral("parameters")].toObject().keys(), QStringList({"recordid"}));
}

// A record whose last changes wait in a local backup: opening it says so and offers to save the backup
// first. "No" opens the server's older copy and keeps the backup, which the record then says; "Yes" saves
// the backup to the stand-in and opens what was saved.
TEST_F(TOpenChosenRecordsTest, ARecordWithAWaitingBackupOffersToSaveItFirst)
{
    TFileController earlier{Patients};
    AnswerTheBatch();
    ASSERT_EQ(OpenInternetRecordsWithProgress(earlier, Entries({1322}), {}), 1);
    TSpirometryRecordContainer &changed = *earlier.AllRecords()[0];
    const int comments = changed.Locked()->Comments()->Count();
    changed.Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("Worse at work"),
                                   changed.StartDate() + 0.4, changed.StartDate() + 0.5, false);
    QString written;
    ASSERT_TRUE(SaveLocalRecordBackup(*changed.Saveable(), written)) << written.toStdString();
    const QString backup = LocalRecordBackupFileName(1322);

    const struct
    {
        QMessageBox::StandardButton answer;
        bool saveFirst;
    } rows[] = {{QMessageBox::No, false}, {QMessageBox::Yes, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.saveFirst ? "save the backup first" : "open the server's copy");
        TFileController controller{Patients};
        Boxes.Asked.clear();
        Boxes.Answers << row.answer;
        AnswerTheBatch();
        ASSERT_EQ(OpenInternetRecordsWithProgress(controller, Entries({1322}), {}), 1);
        ASSERT_GE(Boxes.Asked.size(), 1);
        EXPECT_TRUE(Boxes.Asked[0].Text.contains(QStringLiteral("kept in a backup on this computer only")))
            << Boxes.Asked[0].Text.toStdString();
        const TSpirometryRecordContainer &opened = *controller.AllRecords()[0];
        EXPECT_EQ(opened.Locked()->Comments()->Count(), row.saveFirst ? comments + 1 : comments);
        EXPECT_EQ(QFile::exists(backup), !row.saveFirst);
        EXPECT_EQ(opened.Locked()->LocalBackup(),
                  row.saveFirst ? TLocalBackupState::None : TLocalBackupState::HoldsOtherChanges);
        EXPECT_FALSE(opened.Locked()->Modified());
    }
    EXPECT_EQ(Server.Requests(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted")).size(), 1);
}

// The case on the open road: a save fails and leaves its backup (reading 612), the server's copy
// is opened past it, changed (640) and saved. Opening the record again and answering "Yes: save the
// backup first" asks before the backup replaces that later save; keeping the server's copy deletes the
// backup, sends nothing and opens the later save.
TEST_F(TOpenChosenRecordsTest, SavingAWaitingBackupOverALaterSaveAsksFirst)
{
    TFileController failed{Patients};
    AnswerTheBatch();
    ASSERT_EQ(OpenInternetRecordsWithProgress(failed, Entries({1322}), {}), 1);
    TSpirometryRecordContainer &backedUp = *failed.AllRecords()[0];
    backedUp.Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("Reading 612"),
                                    backedUp.StartDate() + 0.4, backedUp.StartDate() + 0.5, false);
    QString written;
    ASSERT_TRUE(SaveLocalRecordBackup(*backedUp.Saveable(), written)) << written.toStdString();
    const QString backup = LocalRecordBackupFileName(1322);

    TFileController later{Patients};
    Boxes.Answers << QMessageBox::No;
    AnswerTheBatch();
    ASSERT_EQ(OpenInternetRecordsWithProgress(later, Entries({1322}), {}), 1);
    TSpirometryRecordContainer &saved = *later.AllRecords()[0];
    saved.Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("Reading 640"),
                                 saved.StartDate() + 1.4, saved.StartDate() + 1.5, false);
    const int comments = saved.Locked()->Comments()->Count();
    TRecordingSink sink;
    ASSERT_TRUE(RunTelvoCall(
        nullptr, sink,
        std::make_shared<TCallSaveSpirometryRecord>(saved, Options->InternetPersonalDetailsFilename())))
        << sink.Messages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFile::exists(backup));
    const qsizetype saves = Server.Requests(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted")).size();
    // The open records of the program, as the start-up registers them.
    struct THooks
    {
        explicit THooks(TFileController &controller)
        {
            RegisterBackupRecordHooks(BackupRecordHooksOf(controller));
        }
        ~THooks() { RegisterBackupRecordHooks({}); }
    } hooks{later};

    TFileController controller{Patients};
    Boxes.Asked.clear();
    Boxes.Answers << QMessageBox::Yes << QMessageBox::Discard;
    AnswerTheBatch();
    ASSERT_EQ(OpenInternetRecordsWithProgress(controller, Entries({1322}), {}), 1);
    ASSERT_GE(Boxes.Asked.size(), 2);
    EXPECT_EQ(Boxes.Asked[1].Caption, QStringLiteral("A later save is on the Telvo Server"));
    // Named by its patient and number: its days here are not the server's copy's.
    EXPECT_TRUE(Boxes.Asked[1].Text.contains(
        QStringLiteral("%1 (record 1322)").arg(saved.Locked()->DescriptionNoDates())))
        << Boxes.Asked[1].Text.toStdString();
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_EQ(Server.Requests(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted")).size(), saves + 1)
        << "sent once, and refused by the server for its later save";
    const TSpirometryRecordContainer &opened = *controller.AllRecords()[0];
    EXPECT_EQ(opened.Locked()->Comments()->Count(), comments);
    EXPECT_EQ(opened.Locked()->LocalBackup(), TLocalBackupState::None);
    EXPECT_EQ(saved.Locked()->LocalBackup(), TLocalBackupState::None)
        << "the open copy no longer waits on it";
}

// Chosen records that all failed to open (here: open already) give no ids, so that no report opens.
TEST_F(TOpenChosenRecordsTest, NoIdsComeBackWhenNoneOpened)
{
    ASSERT_EQ(OpenWithProgress(Entries({1320})), 1);
    WhenModalForm<Tfopeninternet>([](Tfopeninternet *dialog) {
        if (dialog->DialogMode() != Tfopeninternet::dmSimple)
            dialog->bMode->click();
        TfrInternetRecordList &list = *dialog->frRecordsSimple;
        list.lv->topLevelItem(list.indexofRecordId(1320))->setSelected(true);
        dialog->bOpen->click();
    });
    AnswerTheBatch();
    Boxes.Answers << QMessageBox::Ok;
    EXPECT_TRUE(OpenRecordsFromTelvoServer(Controller).isEmpty());
    EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("1 of 1 records could not be opened:")))
        << LastMessage().toStdString();
    EXPECT_EQ(Controller.TotalCount(), 1);
}

// Nothing to open: 0 out of 0. A record the file does not know opens read only. A record whose answer
// cannot be read is a failure with its reason, and the batch goes on.
TEST_F(TOpenChosenRecordsTest, FailuresAndUnknownRecords)
{
    EXPECT_EQ(OpenWithProgress(TInternetPersonalDetailsList()), 0);
    EXPECT_TRUE(Boxes.Asked.isEmpty());

    TInternetPersonalDetailsList unknown;
    auto noData = std::make_unique<TInternetPersonalDetails>();
    noData->InternetRecordId = 1323;
    noData->PatientId = noData->FirstName = noData->FamilyName = QStringLiteral("no data");
    unknown.Add(std::move(noData));
    ASSERT_EQ(OpenWithProgress(unknown), 1);
    ASSERT_EQ(Controller.TotalCount(), 1);
    EXPECT_TRUE(Controller.AllRecords()[0]->Locked()->IsReadOnly());

    ASSERT_EQ(Server.Command(QStringLiteral("getspirometryrecord malformed base64")).left(2),
              QStringLiteral("ok"));
    Boxes.Answers << QMessageBox::Ok;
    EXPECT_EQ(OpenWithProgress(Entries({1321, 1322})), 1);
    ASSERT_EQ(Boxes.Asked.size(), 1);
    EXPECT_TRUE(LastMessage().startsWith("1 of 2 records could not be opened:\n\n" +
                                         Entries({1321}).getByIndex(0)->DescribeRecord() + ": "))
        << LastMessage().toStdString();
    EXPECT_FALSE(LastMessage().contains(QStringLiteral("telvo-help"))) << LastMessage().toStdString();
    EXPECT_EQ(Controller.TotalCount(), 2);
    // The progress window names the help topic of the failure; its address never shows.
    EXPECT_TRUE(Results.contains(QStringLiteral("Records that could not be opened")))
        << Results.join('\n').toStdString();
    EXPECT_TRUE(Results.filter(QStringLiteral("telvo-help")).isEmpty()) << Results.join('\n').toStdString();
    EXPECT_FALSE(Results.filter(QStringLiteral("Help topic")).isEmpty()) << Results.join('\n').toStdString();
}

// A record of the server that this computer's patient-details file does not know, chosen from the
// user's records and shown on the data sheet: the sheet takes no typing, and its title and the hint line
// say why and what to do, when it shows, when a cell is clicked and when a key is typed.
TEST_F(TOpenChosenRecordsTest, ARecordWhosePatientIsNotOnThisComputerSaysWhyTheSheetTakesNoTyping)
{
    WhenModalForm<Tfopeninternet>([](Tfopeninternet *dialog) {
        if (dialog->DialogMode() != Tfopeninternet::dmAdvanced)
            dialog->bMode->click();
        dialog->pcSearch->setCurrentIndex(5);
        dialog->actnSearchByUserID->trigger();
        TfrInternetRecordList &list = *dialog->frRecords;
        list.lv->topLevelItem(list.indexofRecordId(1323))->setSelected(true);
        dialog->bOpen->click();
    });
    AnswerTheBatch();
    ASSERT_EQ(OpenRecordsFromTelvoServer(Controller), QList<int>({1323}));
    ASSERT_EQ(Controller.TotalCount(), 1);
    TSpirometryRecordContainer *record = Controller.AllRecords()[0];
    ASSERT_TRUE(record->Locked()->IsReadOnly());

    TMainForm main(Controller, Patients, *Store);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.setCurrentRecord(record);
    auto *sheet = qobject_cast<TfMDE *>(main.ShowDataSheet());
    ASSERT_TRUE(sheet);
    MainWindow.Hint.clear();
    const auto settle = [] {
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([] { return BackgroundCalculations().Idle(); }, EventDeadlineMs));
        QApplication::processEvents();
    };
    settle();
    const QString why =
        QStringLiteral("Read only because this computer's patient details do not include this patient.");
    EXPECT_EQ(sheet->windowTitle(),
              QStringLiteral("Data Sheet (read only: its patient's details are not on this computer)"));
    EXPECT_TRUE(MainWindow.Hint.startsWith(why)) << MainWindow.Hint.toStdString();
    EXPECT_TRUE(MainWindow.Hint.contains(QStringLiteral("import or restore the patient's details")))
        << MainWindow.Hint.toStdString();

    const int items = record->Locked()->Timeline()->Count();
    MainWindow.Hint.clear();
    QTest::mouseClick(sheet->pnlMain->viewport(), Qt::LeftButton, Qt::NoModifier,
                      sheet->pnlMain->ToViewport(sheet->pnlMain->CellRect(8, 1).center()));
    settle();
    EXPECT_TRUE(MainWindow.Hint.startsWith(why)) << "a click: " << MainWindow.Hint.toStdString();
    MainWindow.Hint.clear();
    QWidget *typedInto = QApplication::focusWidget() ? QApplication::focusWidget() : sheet;
    QTest::keyClicks(typedInto, "46");
    QTest::keyClick(typedInto, Qt::Key_Down);
    settle();
    EXPECT_TRUE(MainWindow.Hint.startsWith(why)) << "typing: " << MainWindow.Hint.toStdString();
    EXPECT_EQ(record->Locked()->Timeline()->Count(), items);
    EXPECT_FALSE(record->Locked()->Modified());
    EXPECT_FALSE(sheet->PrintTitle().contains(QStringLiteral("read only")))
        << sheet->PrintTitle().toStdString();
}

// A patient-details file that is missing or newer than the program: the check's message, no dialog, no
// ids.
TEST_F(TOpenChosenRecordsTest, AFileThatFailsItsCheckShowsNoDialog)
{
    const QString newer = ConfigFolder() + QStringLiteral("/newer.tpd");
    QFile file(newer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<personaldetails><version>3</version></personaldetails>");
    file.close();
    for (const QString &name : {newer, ConfigFolder() + QStringLiteral("/missing.tpd")}) {
        Options->setInternetPersonalDetailsFilename(name);
        AnswerNextMessage();
        EXPECT_TRUE(OpenRecordsFromTelvoServer(Controller).isEmpty());
    }
    ASSERT_EQ(Shown.size(), 2);
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Please upgrade Telvo"))) << Shown[0].toStdString();
    EXPECT_TRUE(Shown[1].startsWith(QStringLiteral("Cannot find the patient details file")))
        << Shown[1].toStdString();
    EXPECT_EQ(Controller.TotalCount(), 0);
}
