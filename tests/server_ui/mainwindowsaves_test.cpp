// The main window's saves of server records as a clinician meets them: closing while the server is away,
// and saving a record that another computer has saved since this window read it. A second computer is a
// second set of open records in the same process, against the same stand-in.

#include "foundation/ui/integeredit.h"
#include "saveroadtesting.h"
#include "server/ui/ufopeninternet.h"
#include "server/ui/ufopeninternetprogress.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/ui/ufsaveall.h"
#include "server/ui/ufsaveasdifferentinternetpatient.h"
#include "server/ui/ulocalbackupupload.h"
#include "server/ulocalbackups.h"
#include "server/upatientchangenotifier.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/sharedcalculations.h"
#include "shell/ui/main.h"
#include "shell/ui/umde.h"
#include "shell/ui/umde_grid.h"
#include "shell/usaveroad.h"
#include "support/scriptedshellquestions.h"
#include "support_ui/windowtesting.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {

// How the user saves: Ctrl+S, File > Save All, or Alt+F4 answered Yes.
enum class TSaveBy
{
    CtrlS,
    SaveAll,
    Exit
};

class MainWindowSavesTest : public TSaveRoadTest
{
protected:
    void TearDown() override
    {
        Window.reset();
        Controller.CloseAllNoCloseQuery();
        Other.CloseAllNoCloseQuery();
        TSaveRoadTest::TearDown();
    }

    void NewWindow()
    {
        Window = std::make_unique<TMainForm>(Controller, Patients, *Store);
        Window->show();
    }
    static void Settle()
    {
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([] { return BackgroundCalculations().Idle(); }, EventDeadlineMs));
        QApplication::processEvents();
    }
    // Keys go to the control that has the focus, else to the main window.
    QWidget *KeyTarget() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget() : Window.get();
    }

    // A week of a patient of its own, saved to the server by an earlier session.
    std::unique_ptr<TSpirometryRecordContainer> WeekOnServer(int patient)
    {
        TRecordBuilder builder;
        builder
            .Patient(QStringLiteral("Ann%1").arg(patient), QStringLiteral("Lee"),
                     QStringLiteral("H%1").arg(patient))
            .Days(7);
        return OnServer(builder);
    }
    // The server's copy of the record, read as opening it reads it.
    std::unique_ptr<TSpirometryRecordContainer> FromServer(int recordId,
                                                           const TSpirometryRecordContainer &like)
    {
        TInternetPersonalDetails details;
        details.readFromSpirometryRecord(*like.Locked());
        details.InternetRecordId = recordId;
        auto record = std::make_unique<TSpirometryRecordContainer>();
        TRecordingSink sink;
        EXPECT_TRUE(
            RunTelvoCall(nullptr, sink, std::make_shared<TCallOpenSpirometryRecord>(details, *record)))
            << sink.Messages.join(QLatin1Char('|')).toStdString();
        return record;
    }
    // The server's copy of the record, opened on this computer.
    TSpirometryRecordContainer &OpenHere(int recordId, const TSpirometryRecordContainer &like)
    {
        auto owned = FromServer(recordId, like);
        TSpirometryRecordContainer &record = *owned;
        Controller.AddToDst(std::move(owned));
        Controller.NotifyClientsOpenRecordsChanged();
        return record;
    }
    // The server's copy of the record, opened on the other computer.
    TSpirometryRecordContainer &OpenElsewhere(int recordId, const TSpirometryRecordContainer &like)
    {
        auto owned = FromServer(recordId, like);
        TSpirometryRecordContainer &record = *owned;
        Other.AddToDst(std::move(owned));
        return record;
    }
    // Deletes the readings of the week's last day.
    static void DropTheLastDay(TSpirometryRecordContainer &record)
    {
        TSpirometryRecord &editable = *record.Editable();
        const TUpdateBracket updates(editable);
        TSpirometryList &items = *editable.Timeline();
        for (int i = items.Count() - 1; i >= 0; --i)
            if (record.Locked()->Timeline()->getSpirometryReadOnly(i)->DateTime() >= At(6, 0))
                items.Delete(i);
    }
    // Shows the record in the main window's data sheet, the current record.
    TfMDE *Show(TSpirometryRecordContainer *record)
    {
        Window->setCurrentRecord(record);
        auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
        Settle();
        return sheet;
    }
    // Types the reading into the cell of the hour on the day (At's day) and leaves it downwards.
    void Type(TfMDE &sheet, int day, int hour, const char *reading)
    {
        sheet.FocusCell(hour - 1, day - static_cast<int>(sheet.FirstDayDate() - At(0, 0)));
        QTest::keyClicks(sheet.pnlMain->Editor(), reading);
        QTest::keyClick(sheet.pnlMain->Editor(), Qt::Key_Down);
        Settle();
    }
    // A key of the main window, with the window active as the user's is.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // The server's wait windows take the activation with them.
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QTest::keyClick(KeyTarget(), key, modifiers);
        Settle();
    }
    void Save(TSaveBy how)
    {
        if (how != TSaveBy::CtrlS)
            WhenModalForm<Tfsaveall>([](Tfsaveall *batch) { batch->bok->click(); },
                                     [](Tfsaveall *batch) { return batch->Finished(); });
        switch (how) {
        case TSaveBy::CtrlS:
            Press(Qt::Key_S, Qt::ControlModifier);
            break;
        case TSaveBy::SaveAll:
            Window->actnSaveAll->trigger();
            Settle();
            break;
        case TSaveBy::Exit:
            Press(Qt::Key_F4, Qt::AltModifier);
            break;
        }
    }

    // The log-on as a server that does not compare saves answers it, until the next log-on.
    static void AsIfTheServerDidNotCompare()
    {
        auto info = std::make_unique<ttelvologininfo>();
        info->sessionid = LoginInfo()->sessionid;
        info->userid = LoginInfo()->userid;
        info->roles = QStringLiteral("user");
        SetLoginInfo(std::move(info));
    }

    TScriptedMessageBoxes Boxes;
    TScriptedShellQuestions Questions;
    std::unique_ptr<TMainForm> Window;
    // The other computer's open records.
    TPatients OtherPatients;
    TFileController Other{OtherPatients};
};

// The readings at 11 am, "Wed 407", in the order of the record.
QStringList AtEleven(const TSpirometryRecordContainer &record)
{
    static const QStringList days = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QStringList readings;
    const TSpirometryListReadOnly &timeline = *record.Locked()->Timeline();
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly &item = *timeline.getSpirometryReadOnly(i);
        if (item.IsReading() && FormatDateTime(QStringLiteral("hh:nn"), item.DateTime()) == "11:00")
            readings << days.value(static_cast<int>(item.DateTime() - At(0, 0)) % 7) + QLatin1Char(' ') +
                            QString::number(timeline.getReadingReadOnly(i)->getValue(ortPEF));
    }
    return readings;
}

// The cells of the data sheet's week that show a reading.
int ShownReadings(const TfMDE &sheet)
{
    int shown = 0;
    for (int column = 0; column < MDEDays; ++column)
        for (int row = 0; row < MDEHours; ++row)
            if (!sheet.Week().Cell(row, column).Text.isEmpty())
                ++shown;
    return shown;
}

// Every reading of the record, as "dd/mm/yyyy hh:nn PEF".
QStringList Readings(const TSpirometryRecordContainer &record)
{
    QStringList readings;
    const TSpirometryListReadOnly &timeline = *record.Locked()->Timeline();
    for (int i = 0; i < timeline.Count(); ++i)
        if (timeline.getSpirometryReadOnly(i)->IsReading())
            readings << FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn "),
                                       timeline.getSpirometryReadOnly(i)->DateTime()) +
                            QString::number(timeline.getReadingReadOnly(i)->getValue(ortPEF));
    return readings;
}

} // namespace

// The server stops while records are changed. Exit answered Yes, or Close of the record answered Yes,
// tries the save, which leaves each record's changes in its local backup: the program, or the record,
// stays open and says that the changes are on this computer only. Exiting again closes the program.
TEST_F(MainWindowSavesTest, AFailedSaveOnClosingKeepsTheProgramOrTheRecordOpen)
{
    struct Case
    {
        const char *name;
        int records;
        bool exit;
    };
    const Case cases[] = {{"Exit, one record", 1, true}, {"Exit, two records", 2, true}, {"Close", 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        QList<TSpirometryRecordContainer *> records;
        for (int i = 0; i < c.records; ++i) {
            auto record = WeekOnServer(i);
            record->Editable()->AddEvent(oeMedication, At(1, 9));
            records << record.get();
            Controller.AddToDst(std::move(record));
        }
        Controller.NotifyClientsOpenRecordsChanged();
        Show(records[0]);
        ASSERT_EQ(Server.Command(QStringLiteral("refuse")), QStringLiteral("ok refuse"));
        Questions.Notices.clear();
        Boxes.Asked.clear();

        if (c.exit) {
            Boxes.Answers = {QMessageBox::Yes, QMessageBox::Ok};
            Save(TSaveBy::Exit);
            ASSERT_EQ(Boxes.Asked.size(), 2);
            EXPECT_EQ(Boxes.Asked[1].Text,
                      QStringLiteral("0 records saved out of %1 modified records").arg(c.records));
            EXPECT_EQ(Questions.Notices, QStringList{ChangesOnlyInBackupsNotice()});
        } else {
            const QString description = records[0]->Description();
            Questions.Asker.Answers = {rtYes};
            Window->actnClose->trigger();
            Settle();
            EXPECT_EQ(Questions.Popups.Captions, QStringList{"Failed to save record"});
            EXPECT_EQ(Questions.Notices, QStringList{RecordChangesOnlyInBackupNotice(description)});
        }

        EXPECT_TRUE(Window->isVisible());
        EXPECT_EQ(Controller.TotalCount(), c.records);
        for (TSpirometryRecordContainer *record : Controller.AllRecords()) {
            EXPECT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::HoldsThisRecord);
            EXPECT_TRUE(QFile::exists(LocalRecordBackupFileName(record->InternetRecordID())));
            QFile::remove(LocalRecordBackupFileName(record->InternetRecordID()));
        }
        ASSERT_EQ(Server.Command(QStringLiteral("resume")), QStringLiteral("ok resume"));
        if (c.exit) {
            const qsizetype asked = Boxes.Asked.size();
            Press(Qt::Key_F4, Qt::AltModifier);
            EXPECT_FALSE(Window->isVisible()) << "exiting again closes";
            EXPECT_EQ(Boxes.Asked.size(), asked);
        }
        Controller.CloseAllNoCloseQuery();
        Questions.Popups.Captions.clear();
        Questions.Popups.Messages.clear();
    }
}

// Two computers have the record open. The second saves Wed 11 am = 407, then Thu 11 am = 401; then the
// first, which read the record before them, types Fri 11 am = 391 and saves: it is asked before the later
// saves are replaced, by Ctrl+S, Save All and Exit alike, and its answer decides what the server and the
// window hold. Nobody else saving, the first saves without a word.
TEST_F(MainWindowSavesTest, ASaveAsksBeforeItReplacesAnotherComputersLaterSave)
{
    struct Case
    {
        const char *name;
        bool otherSaves;
        TSaveBy how;
        QMessageBox::StandardButton answer;
        QStringList window;
        bool changed;
        QStringList server;
        bool newRecord;
        // The log-on does not say that the server compares saves: the program reads before it saves.
        bool olderServer = false;
    };
    const QStringList mine = {"Fri 391"};
    // The other computer's second reading is a day past this window's last.
    const QStringList theirs = {"Wed 407", "Mon 401"};
    const Case cases[] = {
        {"nobody else saved", false, TSaveBy::CtrlS, QMessageBox::NoButton, mine, false, mine, false},
        {"decide later", true, TSaveBy::CtrlS, QMessageBox::Cancel, mine, true, theirs, false},
        {"keep the server's copy", true, TSaveBy::CtrlS, QMessageBox::Discard, theirs, false, theirs, false},
        {"save anyway", true, TSaveBy::CtrlS, QMessageBox::Save, mine, false, mine, false},
        {"save as a new record", true, TSaveBy::CtrlS, QMessageBox::Apply, mine, false, theirs, true},
        {"Save All, save anyway", true, TSaveBy::SaveAll, QMessageBox::Save, mine, false, mine, false},
        {"Exit, decide later", true, TSaveBy::Exit, QMessageBox::Cancel, mine, true, theirs, false},
        {"an older server, save anyway", true, TSaveBy::CtrlS, QMessageBox::Save, mine, false, mine, false,
         true},
        {"an older server, keep the server's copy", true, TSaveBy::CtrlS, QMessageBox::Discard, theirs, false,
         theirs, false, true},
    };
    int patient = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        const auto first = WeekOnServer(++patient);
        const int id = first->InternetRecordID();
        TSpirometryRecordContainer *record = &OpenHere(id, *first);
        auto elsewhereOwned = FromServer(id, *first);
        TSpirometryRecordContainer *elsewhere = elsewhereOwned.get();
        Other.AddToDst(std::move(elsewhereOwned));
        Boxes.Asked.clear();
        if (c.otherSaves) {
            elsewhere->Editable()->AddReading({407}, At(2, 11), {ortPEF});
            EXPECT_TRUE(SaveRecord(*elsewhere, false));
            elsewhere->Editable()->AddReading({401}, At(7, 11), {ortPEF});
            EXPECT_TRUE(SaveRecord(*elsewhere, false));
            ASSERT_TRUE(Boxes.Asked.isEmpty()) << "a computer's own saves follow each other without a word";
        }

        if (c.olderServer)
            AsIfTheServerDidNotCompare();
        TfMDE *sheet = Show(record);
        ASSERT_TRUE(sheet);
        Type(*sheet, 4, 11, "391");
        // What the data sheet shows at Fri 11 am while the box that the server's copy was kept stands.
        // The box names the record as the window now shows it, with the server's copy's days.
        QString shownWhenKept = QStringLiteral("no box");
        bool namedAsShown = false;
        Questions.Popups.Told = [&](const QString &caption) {
            if (caption != QStringLiteral("Server's copy kept"))
                return;
            // As the box's own loop would let it, the sheet draws what its record now holds.
            Settle();
            shownWhenKept =
                sheet->Week().Cell(10, 4 - static_cast<int>(sheet->FirstDayDate() - At(0, 0))).Text;
            namedAsShown = Questions.Popups.Messages.last().contains(record->Locked()->Description());
        };
        ASSERT_EQ(AtEleven(*record), mine)
            << sheet->Editing() << " " << sheet->FirstDayDate() << " "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "none");
        Boxes.Answers.clear();
        if (c.how == TSaveBy::Exit)
            Boxes.Answers << QMessageBox::Yes;
        if (c.otherSaves)
            Boxes.Answers << c.answer;
        if (c.how != TSaveBy::CtrlS)
            Boxes.Answers << QMessageBox::Ok;
        Save(c.how);

        const QList<TMessageBoxRequest> asked = Boxes.Asked;
        const auto question = std::find_if(asked.begin(), asked.end(), [](const TMessageBoxRequest &box) {
            return box.Caption == QStringLiteral("A later save is on the Telvo Server");
        });
        ASSERT_EQ(question != asked.end(), c.otherSaves);
        if (c.otherSaves) {
            EXPECT_TRUE(
                question->Text.contains(QLatin1String("Saving this window would replace the later save")))
                << question->Text.toStdString();
        }
        EXPECT_EQ(AtEleven(*record), c.window);
        Questions.Popups.Told = nullptr;
        EXPECT_EQ(shownWhenKept, c.answer == QMessageBox::Discard ? QString() : QStringLiteral("no box"))
            << "the window shows the server's copy before the box says so";
        EXPECT_EQ(namedAsShown, c.answer == QMessageBox::Discard)
            << Questions.Popups.Messages.join('|').toStdString();
        EXPECT_EQ(record->Locked()->Modified(), c.changed);
        EXPECT_EQ(AtEleven(*FromServer(id, *first)), c.server);
        EXPECT_EQ(record->InternetRecordID() != id, c.newRecord);
        if (c.newRecord) {
            EXPECT_EQ(record->InternetPatientID(), first->InternetPatientID());
            EXPECT_EQ(AtEleven(*FromServer(record->InternetRecordID(), *first)), mine);
        }
        EXPECT_TRUE(Window->isVisible());
        Window.reset();
        Controller.CloseAllNoCloseQuery();
        Other.CloseAllNoCloseQuery();
        if (c.olderServer)
            LogOn();
    }
}

// Two computers have the record open. The other deletes a day, or moves the record's start, and saves; this
// window still shows the old days, takes a reading and is saved. It is asked about the later save, and each
// answer keeps what it says: this window's readings on the server, or the server's copy in the window. The
// patient-details file's entry then has the days of what the server holds, and the data sheet shows the
// record's days: a week of the old days that the server's copy no longer has would show nothing.
TEST_F(MainWindowSavesTest, AnotherComputersDeletedOrMovedDaysAreAskedAboutAndEachAnswerKeepsWhatItSays)
{
    struct Case
    {
        const char *name;
        // The day the other computer moves the record's start to; 0 deletes a day instead.
        int moveTo;
        QMessageBox::StandardButton answer;
        // The first day the sheet shows afterwards.
        int shown;
    };
    const Case cases[] = {
        {"a day deleted, save anyway", 0, QMessageBox::Save, 0},
        {"a day deleted, keep the server's copy", 0, QMessageBox::Discard, 0},
        {"the start moved later, save anyway", 10, QMessageBox::Save, 0},
        {"the start moved later, keep the server's copy", 10, QMessageBox::Discard, 10},
        {"the start moved earlier, keep the server's copy", -8, QMessageBox::Discard, -8},
    };
    int patient = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        const auto first = WeekOnServer(++patient);
        const int id = first->InternetRecordID();
        TSpirometryRecordContainer *record = &OpenHere(id, *first);
        // The other computer has a patient-details file of its own.
        const QString elsewhereFile = ConfigFolder() + QStringLiteral("/elsewhere.tpd");
        QFile::remove(elsewhereFile);
        ASSERT_TRUE(QFile::copy(DetailsFile(), elsewhereFile));
        Options->setInternetPersonalDetailsFilename(elsewhereFile);
        TSpirometryRecordContainer &elsewhere = OpenElsewhere(id, *first);
        {
            TSpirometryRecord &editable = *elsewhere.Editable();
            const TUpdateBracket updates(editable);
            if (c.moveTo != 0)
                editable.Timeline()->MoveStartDate(At(c.moveTo, 0));
            else
                editable.Timeline()->DeleteDay(At(2, 0));
        }
        ASSERT_TRUE(SaveRecord(elsewhere, false));
        Options->setInternetPersonalDetailsFilename(DetailsFile());
        const QStringList theirs = Readings(elsewhere);

        TfMDE *sheet = Show(record);
        ASSERT_TRUE(sheet);
        Type(*sheet, 4, 11, "391");
        const QStringList mine = Readings(*record);
        ASSERT_NE(mine, theirs);
        Boxes.Asked.clear();
        Boxes.Answers = {c.answer};
        Save(TSaveBy::CtrlS);

        ASSERT_TRUE(std::any_of(Boxes.Asked.begin(), Boxes.Asked.end(), [](const TMessageBoxRequest &box) {
            return box.Caption == QStringLiteral("A later save is on the Telvo Server");
        }));
        const QStringList kept = c.answer == QMessageBox::Save ? mine : theirs;
        EXPECT_EQ(Readings(*record), kept);
        const auto server = FromServer(id, *first);
        EXPECT_EQ(Readings(*server), kept);
        EXPECT_FALSE(record->Locked()->Modified());
        TRecordingSink sink;
        const auto entries = LoadPersonalDetailsList(DetailsFile(), sink);
        ASSERT_TRUE(entries);
        const int index = entries->indexOfInternetRecordId(id);
        ASSERT_GE(index, 0);
        EXPECT_EQ(DateToDMY(entries->getByIndex(index)->StartDate), DateToDMY(server->Locked()->FirstDay()));
        EXPECT_EQ(DateToDMY(entries->getByIndex(index)->EndDate),
                  DateToDMY(server->Locked()->Timeline()->EndDate()));
        EXPECT_EQ(DateToDMY(sheet->FirstDayDate()), DateToDMY(At(c.shown, 0)));
        EXPECT_GT(ShownReadings(*sheet), 0);
        Window.reset();
        Controller.CloseAllNoCloseQuery();
        Other.CloseAllNoCloseQuery();
    }
}

// Two computers have the record open. The second saves Wed 11 am = 407; the first types Fri 11 am = 391
// and saves while the server cannot answer a read of the record. Nothing of the second's save is replaced:
// the server refuses the first's save, which is based on an older save, and the first is told that nothing
// was saved; its window keeps its changes.
TEST_F(MainWindowSavesTest, ASaveBasedOnAnOlderSaveNeverReplacesALaterOneUnasked)
{
    NewWindow();
    const auto first = WeekOnServer(1);
    const int id = first->InternetRecordID();
    TSpirometryRecordContainer *record = &OpenHere(id, *first);
    auto elsewhere = FromServer(id, *first);
    elsewhere->Editable()->AddReading({407}, At(2, 11), {ortPEF});
    ASSERT_TRUE(SaveRecord(*elsewhere, false));

    TfMDE *sheet = Show(record);
    ASSERT_TRUE(sheet);
    Type(*sheet, 4, 11, "391");
    ASSERT_EQ(Server.Command(QStringLiteral("getspirometryrecord resultfalse Busy")).left(2),
              QStringLiteral("ok"));
    Boxes.Asked.clear();
    Questions.Popups.Captions.clear();
    Press(Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(AtEleven(*FromServer(id, *first)), QStringList{"Wed 407"});
    EXPECT_EQ(AtEleven(*record), QStringList{"Fri 391"});
    EXPECT_TRUE(record->Locked()->Modified());
    EXPECT_EQ(Questions.Popups.Captions, QStringList{"Failed to save record"});
    EXPECT_FALSE(QFile::exists(LocalRecordBackupFileName(id))) << "the server stored nothing, and said so";
}

// The record is up to date. Its save of Mon 11 am = 700 reaches the server, whose answer is lost; its save
// of Tue 11 am = 701 never goes out; its save of Wed 11 am = 702, by Ctrl+S or by the upload of its backup
// at log-on, is stored without a question: the server's copy of 700 is this window's own, not a later save
// of someone else.
TEST_F(MainWindowSavesTest, AWindowsOwnLostSavesAreNeverTakenForSomeoneElses)
{
    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "backup upload at log-on" : "Ctrl+S");
        NewWindow();
        const auto first = WeekOnServer(upload ? 2 : 1);
        const int id = first->InternetRecordID();
        TSpirometryRecordContainer *record = &OpenHere(id, *first);
        Show(record);
        Boxes.Asked.clear();

        record->Editable()->AddReading({700}, At(0, 11), {ortPEF});
        ASSERT_EQ(Server.Command(SaveOperation + QStringLiteral(" drop")).left(2), QStringLiteral("ok"));
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::HoldsThisRecord);
        EXPECT_EQ(AtEleven(*FromServer(id, *first)), QStringList{"Mon 700"}) << "stored, its answer lost";

        record->Editable()->AddReading({701}, At(1, 11), {ortPEF});
        ASSERT_EQ(Server.Command(QStringLiteral("refuse")), QStringLiteral("ok refuse"));
        Press(Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(Server.Command(QStringLiteral("resume")), QStringLiteral("ok resume"));
        EXPECT_EQ(AtEleven(*FromServer(id, *first)), QStringList{"Mon 700"});

        if (upload) {
            LogOn();
            TRecordingSink sink;
            EXPECT_EQ(UploadLocalBackup(LocalRecordBackupFileName(id), DetailsFile(), sink, nullptr),
                      TBackupUploadResult::Uploaded)
                << sink.Messages.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(AtEleven(*FromServer(id, *first)), (QStringList{"Mon 700", "Tue 701"}));
        } else {
            record->Editable()->AddReading({702}, At(2, 11), {ortPEF});
            Press(Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(record->Locked()->Modified());
            EXPECT_EQ(AtEleven(*FromServer(id, *first)), (QStringList{"Mon 700", "Tue 701", "Wed 702"}));
        }
        EXPECT_EQ(Boxes.Texts(), QStringList()) << "no question";
        EXPECT_FALSE(QFile::exists(LocalRecordBackupFileName(id)));
        Window.reset();
        Controller.CloseAllNoCloseQuery();
        Questions.Popups.Captions.clear();
        Questions.Popups.Messages.clear();
    }
}

// Another computer, with a patient-details file of its own, drops the record's last day and saves. This
// computer's Open list reads only its own file: once this computer has opened the record from the server,
// the list shows the record's new last day.
TEST_F(MainWindowSavesTest, TheOpenListFollowsAnotherComputersSaveOnceTheRecordIsOpened)
{
    const auto first = WeekOnServer(1);
    const int id = first->InternetRecordID();
    const QString here = DetailsFile();
    const QString elsewhereFile = ConfigFolder() + QStringLiteral("/elsewhere.tpd");
    ASSERT_TRUE(QFile::copy(here, elsewhereFile));
    Options->setInternetPersonalDetailsFilename(elsewhereFile);
    TSpirometryRecordContainer &elsewhere = OpenElsewhere(id, *first);
    DropTheLastDay(elsewhere);
    ASSERT_TRUE(SaveRecord(elsewhere, false));
    Options->setInternetPersonalDetailsFilename(here);

    const auto listedLastDay = [] {
        TfrInternetRecordList list;
        list.listRecords(*list.lv, [](const TInternetPersonalDetails &) { return true; });
        return list.lv->topLevelItemCount() == 1 ? list.lv->topLevelItem(0)->text(4) : QString();
    };
    ASSERT_EQ(listedLastDay(), DateToDMY(At(6, 0))) << "this computer has not heard of the save yet";
    TInternetPersonalDetailsList chosen;
    auto entry = std::make_unique<TInternetPersonalDetails>();
    entry->InternetRecordId = id;
    TRecordingSink sink;
    ASSERT_TRUE(LoadPersonalDetails(*entry, here, sink));
    chosen.Add(std::move(entry));
    ASSERT_EQ(OpenInternetRecordsWithProgress(Controller, chosen, {}), 1);
    EXPECT_EQ(listedLastDay(), DateToDMY(At(5, 0)));
    const auto entries = LoadPersonalDetailsList(here, sink);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->getByIndex(0)->FamilyName, QStringLiteral("Lee")) << "the identity stays";
}

// Another computer drops the record's last day and saves; this window, which still holds that day, is saved
// as a new record. The open list then tells the two apart: each entry has its own record's days as the
// server holds them.
TEST_F(MainWindowSavesTest, AfterASaveAsANewRecordEachEntryKeepsItsOwnRecordsDays)
{
    NewWindow();
    const auto first = WeekOnServer(1);
    const int id = first->InternetRecordID();
    TSpirometryRecordContainer *record = &OpenHere(id, *first);
    TSpirometryRecordContainer &elsewhere = OpenElsewhere(id, *first);
    DropTheLastDay(elsewhere);
    ASSERT_TRUE(SaveRecord(elsewhere, false));
    ASSERT_EQ(elsewhere.Locked()->Timeline()->EndDate(), At(5, 0));

    record->Editable()->AddReading({391}, At(4, 11), {ortPEF});
    Boxes.Answers = {QMessageBox::Apply};
    ASSERT_TRUE(SaveRecord(*record, false));
    ASSERT_NE(record->InternetRecordID(), id);

    TRecordingSink sink;
    const auto entries = LoadPersonalDetailsList(DetailsFile(), sink);
    ASSERT_TRUE(entries);
    const auto days = [&](int recordId) {
        const int index = entries->indexOfInternetRecordId(recordId);
        return index < 0 ? QString()
                         : DateToDMY(entries->getByIndex(index)->StartDate) + QLatin1Char('-') +
                               DateToDMY(entries->getByIndex(index)->EndDate);
    };
    EXPECT_EQ(days(id), DateToDMY(At(0, 0)) + QLatin1Char('-') + DateToDMY(At(5, 0)))
        << "the other computer's save";
    EXPECT_EQ(days(record->InternetRecordID()), DateToDMY(At(0, 0)) + QLatin1Char('-') + DateToDMY(At(6, 0)))
        << "this window's days";
}

// Another computer adds a reading to the record and saves; this window, over the same days, is saved as a new
// record. The Open list then holds two records of one patient with the same days, and each row says which
// record it is.
TEST_F(MainWindowSavesTest, TheOpenListTellsApartTwoRecordsOfOnePatientOverTheSameDays)
{
    const auto first = WeekOnServer(1);
    const int id = first->InternetRecordID();
    TSpirometryRecordContainer *record = &OpenHere(id, *first);
    TSpirometryRecordContainer &elsewhere = OpenElsewhere(id, *first);
    elsewhere.Editable()->AddReading({407}, At(2, 11), {ortPEF});
    ASSERT_TRUE(SaveRecord(elsewhere, false));
    record->Editable()->AddReading({391}, At(4, 11), {ortPEF});
    Boxes.Answers = {QMessageBox::Apply};
    ASSERT_TRUE(SaveRecord(*record, false));
    const int newId = record->InternetRecordID();
    ASSERT_NE(newId, id);

    auto dialog = TJarnForm::CreateForm<Tfopeninternet>();
    dialog->show();
    const QTreeWidget &list = *dialog->frRecordsSimple->lv;
    ASSERT_EQ(list.topLevelItemCount(), 2);
    const auto cells = [&list](int row) {
        QStringList texts;
        for (int column = 0; column < list.columnCount(); ++column)
            texts << list.topLevelItem(row)->text(column);
        return texts;
    };
    EXPECT_EQ(cells(0).mid(0, 5), cells(1).mid(0, 5)) << "one patient, the same days";
    EXPECT_NE(cells(0), cells(1));
    for (int row = 0; row < 2; ++row)
        EXPECT_TRUE(cells(row).contains(
            QString::number(dialog->frRecordsSimple->getPersonalDetails(row)->InternetRecordId)))
            << cells(row).join('|').toStdString();
    dialog->close();
}

// With the server away, a changed record is moved to the patient of two other open records, saved and
// untouched, whose heights differ from its own, and changed again. Exit answered Yes tries to save the moved
// record alone: the other two stay unchanged, without backups, and once the server is back Save All sends
// nothing of them.
TEST_F(MainWindowSavesTest, MovingARecordToAnotherPatientLeavesThatPatientsUntouchedRecordsUnchanged)
{
    TPatientChangeNotifier notifier(Controller, *Options);
    const TPlugIn<IPatientChangeNotifier> notifierPlugged(PatientChangeNotifierPoint, &notifier);
    NewWindow();
    const auto onServer = [this](const QString &first, const QString &id, float height, int patientId) {
        TRecordBuilder builder;
        builder.Patient(first, QStringLiteral("Lee"), id).Days(7);
        builder.Demographic().setHeight(height);
        builder.Demographic().setInternetPatientID(patientId);
        return OnServer(builder);
    };
    const auto ann = onServer(QStringLiteral("Ann"), QStringLiteral("H1"), 160, -1);
    const auto bob = onServer(QStringLiteral("Bob"), QStringLiteral("H2"), 180, -1);
    const auto bobAgain =
        onServer(QStringLiteral("Bob"), QStringLiteral("H2"), 181, bob->InternetPatientID());
    TSpirometryRecordContainer *moved = &OpenHere(ann->InternetRecordID(), *ann);
    QList<TSpirometryRecordContainer *> untouched = {&OpenHere(bob->InternetRecordID(), *bob),
                                                     &OpenHere(bobAgain->InternetRecordID(), *bobAgain)};
    // Each record window shown in turn makes its record current, and its patient the current one.
    for (TSpirometryRecordContainer *record : {untouched[0], untouched[1], moved})
        Show(record);
    for (TSpirometryRecordContainer *record : untouched)
        ASSERT_FALSE(record->Locked()->Modified());

    ASSERT_EQ(Server.Command(QStringLiteral("refuse")), QStringLiteral("ok refuse"));
    moved->Editable()->AddEvent(oeMedication, At(1, 9));
    WhenModalForm<TfSaveAsDifferentInternetPatient>([&](TfSaveAsDifferentInternetPatient *dialog) {
        ASSERT_TRUE(dialog->frPatients->matchPatientInList(bob->InternetPatientID()));
        dialog->cbconfirm->setChecked(true);
        dialog->OK->click();
    });
    SaveToDifferentInternetPatient(*moved);
    Settle();
    ASSERT_EQ(moved->InternetPatientID(), bob->InternetPatientID());
    Show(untouched[0]);
    Show(moved);
    moved->Editable()->AddEvent(oeMedication, At(2, 9));
    Questions.Notices.clear();
    Boxes.Asked.clear();
    Boxes.Answers = {QMessageBox::Yes, QMessageBox::Ok};
    Save(TSaveBy::Exit);
    ASSERT_EQ(Boxes.Asked.size(), 2);
    EXPECT_EQ(Boxes.Asked[1].Text, QStringLiteral("0 records saved out of 1 modified records"));
    for (TSpirometryRecordContainer *record : untouched) {
        EXPECT_FALSE(record->Locked()->Modified());
        EXPECT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::None);
        EXPECT_FALSE(QFile::exists(LocalRecordBackupFileName(record->InternetRecordID())));
        EXPECT_EQ(record->PatientName(), QStringLiteral("Bob Lee"));
    }

    ASSERT_EQ(Server.Command(QStringLiteral("resume")), QStringLiteral("ok resume"));
    const qsizetype before = Server.Requests().size();
    Boxes.Answers = {QMessageBox::Ok};
    Save(TSaveBy::SaveAll);
    ASSERT_EQ(SavesSince(before).size(), 1) << "the moved record's alone";
    EXPECT_FALSE(moved->Locked()->Modified());
    EXPECT_EQ(moved->Locked()->LocalBackup(), TLocalBackupState::None);
    Window.reset();
}

// A proxy in front of the server refuses the record's save as too large, and its changes wait in the
// backup. Closing the program, or the record, asks as for a changed record; Yes meets the same refusal, and
// the program (or the record) stays open and says that the changes are only in the backup. Closing again
// leaves them there without a question.
TEST_F(MainWindowSavesTest, ClosingAsksWhileTheChangesOfASaveRefusedAsTooLargeWaitInTheBackup)
{
    for (const bool exit : {true, false}) {
        SCOPED_TRACE(exit ? "Exit" : "Close");
        NewWindow();
        auto owned = WeekOnServer(exit ? 1 : 2);
        TSpirometryRecordContainer *record = owned.get();
        Controller.AddToDst(std::move(owned));
        Controller.NotifyClientsOpenRecordsChanged();
        Show(record);
        const QString backup = LocalRecordBackupFileName(record->InternetRecordID());
        const QString description = record->Description();
        record->Editable()->AddEvent(oeMedication, At(1, 9));
        ASSERT_EQ(Server.Command(QStringLiteral("2 ") + SaveOperation + QStringLiteral(" html 413")).left(2),
                  QStringLiteral("ok"));
        Questions.Popups.Captions.clear();
        Press(Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(Questions.Popups.Captions, QStringList{"Failed to save record"});
        ASSERT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::HoldsThisRecord);
        ASSERT_FALSE(record->Locked()->Modified());
        Boxes.Asked.clear();
        Questions.Notices.clear();
        Questions.Asker.Asked.clear();

        if (exit) {
            Boxes.Answers = {QMessageBox::Yes, QMessageBox::Ok};
            Save(TSaveBy::Exit);
            ASSERT_EQ(Boxes.Asked.size(), 2);
            EXPECT_EQ(Boxes.Asked[0].Caption, QStringLiteral("Save records before closing?"));
            EXPECT_EQ(Boxes.Asked[1].Text, QStringLiteral("0 records saved out of 1 modified records"));
            EXPECT_EQ(Questions.Notices, QStringList{ChangesOnlyInBackupsNotice()});
        } else {
            Questions.Asker.Answers = {rtYes};
            Window->actnClose->trigger();
            Settle();
            EXPECT_EQ(Questions.Asker.Asked.size(), 1);
            EXPECT_EQ(Questions.Notices, QStringList{RecordChangesOnlyInBackupNotice(description)});
        }
        EXPECT_TRUE(Window->isVisible());
        EXPECT_EQ(Controller.TotalCount(), 1);

        if (exit) {
            Press(Qt::Key_F4, Qt::AltModifier);
            EXPECT_FALSE(Window->isVisible()) << "exiting again closes";
            EXPECT_EQ(Boxes.Asked.size(), 2);
        } else {
            Window->actnClose->trigger();
            Settle();
            EXPECT_EQ(Controller.TotalCount(), 0) << "closing again closes";
            EXPECT_EQ(Questions.Asker.Asked.size(), 1);
        }
        EXPECT_TRUE(QFile::remove(backup)) << "the changes stay in the backup";
        Controller.CloseAllNoCloseQuery();
        Window.reset();
        Questions.Popups.Captions.clear();
        Questions.Popups.Messages.clear();
    }
}
