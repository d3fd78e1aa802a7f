/*
 * Drives the saving of records from the choice of a file name to the word of success, with real
 * files in a temporary folder and scripted answers in place of dialogs. The fixture plugs in
 * program options and a main form that records what it is told. A test then builds a record,
 * queues the answers, saves, and compares the questions asked, the files on disk, the record's
 * modified state and the hints. Options must be plugged in before a save, because the automatic
 * file name comes from them, and answers must be queued before the call that asks for them.
 */
#include "shell/usaveroad.h"

#include "foundation/mainformservices.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "shell/usavelocalrecord.h"
#include "shelltesting.h"
#include "support/scriptedshellquestions.h"
#include "support/settingsfolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands in for the main form and keeps what it is told, in order. It plugs itself in when built
// and leaves the point empty when destroyed, so two of them must not overlap: the end of one would
// unplug the other.
class TSaveHintLine : public IMainForm
{
public:
    TSaveHintLine() { MainFormPoint.Plug(this); }
    ~TSaveHintLine() override { MainFormPoint.Plug(nullptr); }
    void SetHint(const QString &text) override { Hints << text; }
    IWaitBar *getSingleWaitBar() override { return nullptr; }
    void SetEnabled(bool enabled) override { Enabled << enabled; }
    // An empty string in the list is a hint being cleared, not a missing one.
    QStringList Hints;
    QList<bool> Enabled;
};

// The members are built anew for each test, so files, answers and hints do not carry over from one
// test to the next.
class SaveRoadTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, then the store, then the options that are built on it. The
        // options are plugged in last, when directory and prefix are set. The directory gets a
        // closing slash, as QTemporaryDir's path has none.
        TSettingsFolderTest::SetUp();
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        Options->DefaultDirectory = Folder.path() + "/";
        Options->FilePrefix = "Telvo";
        ProgramOptionsPoint.Plug(Options.get());
    }
    void TearDown() override
    {
        // The reverse of SetUp: unplugging first keeps the point from holding a destroyed object,
        // and the options go before the store they were built on.
        ProgramOptionsPoint.Plug(nullptr);
        Options.reset();
        Store.reset();
        TSettingsFolderTest::TearDown();
    }

    QString Path(const QString &name) const { return Folder.filePath(name); }
    // A changed record, named by the file when one is given.
    std::unique_ptr<TSpirometryRecordContainer> Changed(const QString &file = QString())
    {
        TRecordSpec spec;
        spec.File = file.isEmpty() ? QString() : Path(file);
        // The name is given to the record in memory and no file is written. The added event is
        // what makes the record count as modified.
        auto record = MakeRecord(spec);
        record->Editable()->AddEvent(oeWakeUp, At(0, 6));
        return record;
    }
    // A file that is missing or cannot be opened gives an empty array, the same as an empty file.
    QByteArray Content(const QString &file) const
    {
        QFile f(Path(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir Folder;
    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
    TScriptedShellQuestions Questions;
    TSaveHintLine HintLine;
};

} // namespace

TEST_F(SaveRoadTest, ARecordWithoutANameIsAskedOneFromTheNextAutomaticNameAndSavedAsTxf)
{
    auto record = Changed();
    // One name is queued, with the wrong extension: it must come back as ".txf". The saves of the
    // second record find no name left, which counts as cancelling.
    Questions.FileNames = {Path("chosen.xml")};
    EXPECT_TRUE(SaveRecord(*record, false));
    EXPECT_EQ(Questions.FileNameAsks, QStringList{Path("Telvo1.txf")});
    EXPECT_EQ(record->Locked()->Filename(), Path("chosen.txf"));
    EXPECT_TRUE(QFile::exists(Path("chosen.txf")));
    EXPECT_FALSE(record->Locked()->Modified());
    EXPECT_EQ(HintLine.Hints, QStringList{"Record saved successfully"});
    EXPECT_EQ(HintLine.Enabled, (QList<bool>{false, true})) << "the hourglass came and went";

    // The saved ".txf" takes its number: the next automatic name goes on.
    auto second = Changed();
    EXPECT_FALSE(SaveRecord(*second, false)) << "cancelled";
    // With the first automatic name now taken on disk, the next proposal must move on to number 2.
    QFile::rename(Path("chosen.txf"), Path("Telvo1.txf"));
    EXPECT_FALSE(SaveRecord(*second, false));
    EXPECT_EQ(Questions.FileNameAsks.last(), Path("Telvo2.txf"));
    EXPECT_TRUE(second->Locked()->Modified()) << "a cancelled name saves nothing";
    EXPECT_EQ(HintLine.Hints.size(), 1);
}

TEST_F(SaveRoadTest, ANamedRecordKeepsItsFileEvenWhenTheExtensionIsInCapitals)
{
    auto record = Changed("Rec.TXF");
    // Puts the file on disk without going through SaveRecord, so that the save under test meets an
    // existing file of the record's own name.
    record->Saveable()->SaveToXMLNoOverwriteCheck();
    record->Editable()->Demographic()->setFirstName(QStringLiteral("Changed"));
    EXPECT_TRUE(SaveRecord(*record, false));
    EXPECT_TRUE(Questions.FileNameAsks.isEmpty());
    EXPECT_TRUE(Questions.Asker.Asked.isEmpty()) << "the same name is replaced without a question";
    // Exactly one file, with its capitals kept: a save that changed the extension to small letters
    // would show here as another name.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"Rec.TXF"});
    EXPECT_TRUE(Content("Rec.TXF").contains("Changed"));
}

TEST_F(SaveRoadTest, ADeclinedOverwriteLeavesTheRecordChangedAndSaysNothingOfSuccess)
{
    QFile existing(Path("taken.txf"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old content");
    existing.close();
    auto record = Changed();
    Questions.FileNames = {Path("taken.txf"), Path("taken.txf")};
    // One answer is queued per question, so No is queued again before the second save.
    Questions.Asker.Answers = {rtNo};
    EXPECT_TRUE(SaveRecordToTXFFile(*record)) << "a batch goes on after a declined overwrite";
    EXPECT_TRUE(record->Locked()->Modified());
    EXPECT_EQ(Content("taken.txf"), "old content");

    Questions.Asker.Answers = {rtNo};
    SaveRecord(*record, false);
    EXPECT_TRUE(HintLine.Hints.isEmpty());
    // Both declined saves must have asked. The check stops the test because the next line reads
    // the second question.
    ASSERT_EQ(Questions.Asker.Asked.size(), 2);
    EXPECT_EQ(Questions.Asker.Asked[1].Text, Path("taken.txf") + " already exists, Overwrite?");

    Questions.Asker.Answers = {rtYes};
    EXPECT_TRUE(SaveRecord(*record, false));
    EXPECT_FALSE(record->Locked()->Modified());
    EXPECT_NE(Content("taken.txf"), "old content");
    EXPECT_EQ(HintLine.Hints, QStringList{"Record saved successfully"});
}

TEST_F(SaveRoadTest, ARecordThatBelongsElsewhereOrIsUnchangedIsNotSaved)
{
    struct Case
    {
        const char *What;
        bool Server;
        bool EPR;
        bool Change;
        // Empty means that no popup may appear at all: an unchanged record is passed over in
        // silence.
        QString Message;
    };
    const Case cases[] = {
        {"a server record", true, false, true,
         "This record needs to be saved to the Telvo Server and the program is not connected to a Telvo "
         "Server"},
        {"an EPR record", false, true, true,
         "This record needs to be saved to the EPR and the program is not in EPR mode"},
        {"an unchanged record", false, false, false, {}},
    };
    for (const Case &c : cases) {
        Questions.Popups = {};
        TRecordSpec spec;
        spec.File = Path("elsewhere.TXF");
        auto record = MakeRecord(spec);
        record->Editable()->Demographic()->setInInternetDatabase(c.Server);
        record->Editable()->Demographic()->setInEPRDatabase(c.EPR);
        // Set after the other setters, so that the modified state is the case's own whatever those
        // setters did to it.
        record->Editable()->setModified(c.Change);
        EXPECT_FALSE(SaveRecord(*record, false)) << c.What;
        EXPECT_EQ(record->Locked()->Modified(), c.Change) << c.What;
        EXPECT_EQ(Questions.Popups.Messages, c.Message.isEmpty() ? QStringList() : QStringList{c.Message})
            << c.What;
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(Questions.Popups.Captions, QStringList{"Cannot Save Record"}) << c.What;
        }
        EXPECT_FALSE(QFile::exists(Path("elsewhere.TXF"))) << c.What;
    }
    EXPECT_TRUE(HintLine.Hints.isEmpty());
}

TEST_F(SaveRoadTest, SaveAllSavesTheChangedRecordsAndCountsThem)
{
    TPatients patients;
    TFileController controller(patients);
    for (const char *name : {"one.TXF", "two.TXF", "three.TXF"}) {
        TRecordSpec spec;
        spec.File = Path(QString::fromLatin1(name));
        spec.First = QString::fromLatin1(name);
        auto record = MakeRecord(spec);
        // The name is wrapped in a QByteArray to compare the characters, since == on two plain
        // char pointers compares addresses. Two of the three records are changed, hence "2 out of
        // 2": the unchanged one is in neither number.
        if (QByteArray(name) != "two.TXF")
            record->Editable()->AddEvent(oeWakeUp, At(0, 6));
        controller.AddToDst(std::move(record));
    }
    controller.NotifyClientsOpenRecordsChanged();
    EXPECT_TRUE(AnySavableChanged(controller));
    SaveRoad().SaveAll(controller);
    EXPECT_EQ(Questions.Notices, QStringList{"2 records saved out of 2 modified records"});
    EXPECT_FALSE(AnySavableChanged(controller));
    EXPECT_TRUE(QFile::exists(Path("one.TXF")) && QFile::exists(Path("three.TXF")));
    EXPECT_FALSE(QFile::exists(Path("two.TXF")));
}

// The word of a save goes at the saved record's next change or closing, or after a few seconds when
// nothing happens to it; a later hint is not its to clear.
TEST_F(SaveRoadTest, TheWordOfASaveLastsUntilTheRecordChangesOrAFewSecondsPass)
{
    // Runs the event loop so that a timed clearing can happen, and gives up after 30 seconds. A
    // hint that is already cleared returns at once. The list must not be empty, which the check
    // before the call ensures.
    const auto waitForEmptyHint = [this] {
        QDeadlineTimer deadline(30000);
        while (HintLine.Hints.last() != QString() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        return HintLine.Hints.last() == QString();
    };
    const QString saved = QStringLiteral("Record saved successfully");
    const struct
    {
        const char *What;
        // Takes the owning pointer by reference, so that the closing case can destroy the record
        // while the loop goes on.
        std::function<void(std::unique_ptr<TSpirometryRecordContainer> &)> After;
    } cases[] = {
        {"a change", [](auto &record) { record->Editable()->Demographic()->setFirstName("Changed"); }},
        {"a new event", [](auto &record) { record->Editable()->AddEvent(oeGoToBed, At(0, 23)); }},
        {"closing", [](auto &record) { record.reset(); }},
        {"nothing", [](auto &) {}},
    };
    for (const auto &c : cases) {
        HintLine.Hints.clear();
        // The file is there from the second round on, but the record already bears its name and so
        // replaces it without a question.
        auto record = Changed(QStringLiteral("Kept.txf"));
        ASSERT_TRUE(SaveRecord(*record, false)) << c.What;
        ASSERT_EQ(HintLine.Hints, QStringList{saved}) << c.What;
        c.After(record);
        EXPECT_TRUE(waitForEmptyHint()) << c.What;
        // The whole list is compared, so a second clearing recorded by then, or another hint in
        // between, fails the case.
        EXPECT_EQ(HintLine.Hints, (QStringList{saved, QString()})) << c.What << " clears once";
    }
}
