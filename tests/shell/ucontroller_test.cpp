/*
 * Exercises the controller that holds the open records: which records it admits, what it tells its
 * clients and when, how it orders its views, how a record closes and when the picker is asked.
 * Each test gets a fresh controller over its own TPatients, and Open() puts a record built from a
 * TRecordSpec into the destination list and announces the changed set. Results are read back
 * through recording and scripted doubles for messages, client notices, questions and the picker.
 * Clients and the picker are locals registered by pointer, so a test takes them out again before
 * it ends.
 */
#include "shell/ucontroller.h"

#include "foundation/brackets.h"
#include "shell/umultipletdfs.h"
#include "shelltesting.h"
#include "support/recordingclient.h"
#include "support/recordingsink.h"
#include "support/scriptedshellquestions.h"

#include <gtest/gtest.h>

namespace {

class FileControllerTest : public ::testing::Test
{
protected:
    TPatients Patients;
    // Declared after Patients because it is built from it; members go in reverse order, so the
    // patients outlive the controller.
    TFileController Controller{Patients};

    TSpirometryRecordContainer *Open(const TRecordSpec &spec)
    {
        auto record = MakeRecord(spec);
        // The raw pointer is taken before the move, which leaves the unique_ptr empty. It is good
        // only while the controller keeps the record open.
        TSpirometryRecordContainer *opened = record.get();
        Controller.AddToDst(std::move(record));
        Controller.NotifyClientsOpenRecordsChanged();
        return opened;
    }
};

} // namespace

// Each case opens one record in an emptied controller and offers a second one to CanAdd, which
// only judges it: the offered record stays with the test.
TEST_F(FileControllerTest, AdmitsRefusesAndReportsClashesAsTheRulesSay)
{
    struct Case
    {
        const char *What;
        TRecordSpec Open;
        TRecordSpec Offered;
        TTelvoLoadingOptions Options;
        // Checked apart from Message, since a clash of dates is reported and the record admitted
        // all the same.
        bool Admitted;
        QString Message; // "clash" stands for the clash message naming the open record
    };
    const QString already = QStringLiteral("This record has already been opened");
    const QString database =
        QStringLiteral("This file is in the Telvo Database and is not to be modified externally.");
    // First and last day both belong to the record: days 0 to 5 clash with 5 to 9, which share day
    // 5, but not with 6 to 9.
    auto server = [](int record, int patient, int first, int last) {
        TRecordSpec spec;
        spec.Server = true;
        spec.RecordID = record;
        spec.PatientID = patient;
        spec.FirstDay = first;
        spec.LastDay = last;
        return spec;
    };
    // The patient's name stays at the default of TRecordSpec, so two of these specs name the same
    // patient unless First is set.
    auto file = [](const char *name, const char *id, int first, int last) {
        TRecordSpec spec;
        spec.File = QString::fromLatin1(name);
        spec.ID = QString::fromLatin1(id);
        spec.FirstDay = first;
        spec.LastDay = last;
        return spec;
    };
    // The pair shares its name and the days 3 to 5, so the missing ID alone keeps it from
    // clashing. Two empty file names do not count as the same file either.
    TRecordSpec emptyIdA = file("", "", 0, 5);
    TRecordSpec emptyIdB = file("", "", 3, 8);
    // ID, file and dates all differ from the open record's, so a refusal can come only from the
    // database flag.
    TRecordSpec inDatabase = file("/b/z.TXF", "H9", 20, 22);
    inDatabase.InDatabase = true;
    // Same ID as the open record and days inside its 0 to 5; only the first name sets the two
    // apart.
    TRecordSpec otherPatient = file("/b/y.TXF", "H1", 1, 2);
    otherPatient.First = QStringLiteral("Bob");
    // Where a record counts as already open, the dates lie apart, 0 to 2 against 10 to 12, so the
    // refusal rests on the record ID or the file stub. Two records with the ID -1 are not taken
    // for the same one.
    const Case cases[] = {
        {"the same server record twice", server(7, 3, 0, 2), server(7, 3, 10, 12), {}, false, already},
        {"new server records have no id yet", server(-1, 3, 0, 2), server(-1, 4, 10, 12), {}, true, {}},
        {"same file stub, other folder and extension",
         file("/a/rec.TXF", "H1", 0, 2),
         file("/b/rec.PK1", "H2", 10, 12),
         {},
         false,
         already},
        {"stubs compare with letter case",
         file("/a/rec.TXF", "H1", 0, 2),
         file("/a/Rec.TXF", "H2", 10, 12),
         {},
         true,
         {}},
        {"same server patient over overlapping dates",
         server(7, 3, 0, 5),
         server(8, 3, 5, 9),
         {},
         true,
         QStringLiteral("clash")},
        {"same server patient on other dates", server(7, 3, 0, 5), server(8, 3, 6, 9), {}, true, {}},
        {"same name and ID off the server",
         file("/a/x.TXF", "H1", 0, 5),
         file("/a/y.TXF", "H1", 2, 3),
         {},
         true,
         QStringLiteral("clash")},
        {"same name without an ID never clashes", emptyIdA, emptyIdB, {}, true, {}},
        {"another patient with the same ID", file("/a/x.TXF", "H1", 0, 5), otherPatient, {}, true, {}},
        {"a record of the record database", file("/a/x.TXF", "H1", 0, 5), inDatabase, {}, false, database},
        {"allowed from the record database",
         file("/a/x.TXF", "H1", 0, 5),
         inDatabase,
         {loAllowInDatabase},
         true,
         {}},
    };
    for (const Case &c : cases) {
        // Empties the controller without asking, or the records of earlier cases could clash with
        // this one's.
        Controller.CloseAllNoCloseQuery();
        const TSpirometryRecordContainer *open = Open(c.Open);
        const auto offered = MakeRecord(c.Offered);
        TRecordingSink sink;
        EXPECT_EQ(Controller.CanAdd(*offered, sink, c.Options), c.Admitted) << c.What;
        const QString expected =
            c.Message == QStringLiteral("clash")
                ? QStringLiteral("Data for the same patient during the same dates has already been loaded. "
                                 "Clashes with ") +
                      open->Description()
                : c.Message;
        // An empty expected text means no message at all, not one empty message.
        EXPECT_EQ(sink.Messages, expected.isEmpty() ? QStringList() : QStringList{expected}) << c.What;
    }
}

TEST_F(FileControllerTest, TellsClientsOfTheSetAtOnceAndOfSingleRecordsOnlyOutsideABracket)
{
    TRecordingOpenRecordsClient client;
    Controller.RegisterClient(&client);
    EXPECT_EQ(client.Told, QStringList{"OpenRecordsChanged"}) << "told at once on registering";
    TSpirometryRecordContainer *record = Open({});
    Controller.UpdateFiles();
    // Drops the notices of registering and opening, so that the next check sees the edit alone.
    client.Told.clear();

    record->Editable()->Demographic()->setFirstName(QStringLiteral("Ann-Marie"));
    EXPECT_EQ(client.Told, QStringList{"OneRecordChanged Ann-Marie"});
    EXPECT_EQ(Controller.DstList().Text(0), record->Description()) << "the entry follows its record";

    client.Told.clear();
    {
        // The bracket holds the notice of the edit back. When it goes at the end of the block, one
        // notice of the whole set comes in place of the one for the record.
        TUpdateBracket updates(Controller);
        record->Editable()->Demographic()->setFirstName(QStringLiteral("Ann"));
        EXPECT_TRUE(client.Told.isEmpty());
    }
    EXPECT_EQ(client.Told, QStringList{"OpenRecordsChanged"});
    // The client is a local and dies before the fixture's controller, so it has to leave first.
    Controller.UnregisterClient(&client);
}

TEST_F(FileControllerTest, KeepsAllRecordsSortedByNameAndIdLatestFirstAndDestRecordsInListOrder)
{
    TRecordSpec early;
    early.File = QStringLiteral("/r/early.TXF");
    // Copied from early to keep the same name and ID; only the file and the days differ.
    TRecordSpec late = early;
    late.File = QStringLiteral("/r/late.TXF");
    late.FirstDay = 10;
    late.LastDay = 12;
    TRecordSpec bob = early;
    bob.File = QStringLiteral("/r/bob.TXF");
    bob.First = QStringLiteral("Bob");
    Open(early);
    Open(bob);
    Open(late);
    ASSERT_EQ(Controller.AllRecords().size(), 3u);
    // Opened as early, bob, late, they come out as late, early, bob: one patient's records stay
    // together, the later dates first. The lookup takes the file name without folder and
    // extension.
    EXPECT_EQ(Controller.IndexOfFilename(QStringLiteral("late")), 0);
    EXPECT_EQ(Controller.IndexOfFilename(QStringLiteral("early")), 1);
    EXPECT_EQ(Controller.IndexOfFilename(QStringLiteral("bob")), 2);
    // The lookup minds letter case and does not look at first names, or "Bob" would be found.
    EXPECT_EQ(Controller.IndexOfFilename(QStringLiteral("Bob")), -1);
    // Destination records are counted as in DstList, not as in the sorted list of all records.
    for (int i = 0; i < Controller.DestCount(); ++i)
        EXPECT_EQ(Controller.getDestRecord(i), Controller.DstList().Record(i));
}

TEST_F(FileControllerTest, ComplainsWhenNothingIsChosenOrOpen)
{
    TRecordingSink sink;
    // False means the check failed and put its message into the sink; true means there is
    // something to work on.
    EXPECT_FALSE(Controller.CheckNoTotal(sink));
    EXPECT_FALSE(Controller.CheckNoDest(sink));
    EXPECT_EQ(
        sink.Messages,
        (QStringList{"You have not loaded any files\r\rUse 'File - Open from Telvo Server' to load some",
                     "You have not selected any files\r\rUse the '<<', '>>', '<' and '>' buttons to "
                     "choose files"}));
    Open({});
    // The list moved from comes first. The record stays open, so it still counts in AllRecords,
    // but it is no longer among the chosen ones.
    Controller.MoveAll(Controller.DstList(), Controller.SrcList());
    EXPECT_TRUE(Controller.CheckNoTotal(sink));
    EXPECT_FALSE(Controller.CheckNoDest(sink));
    EXPECT_EQ(Controller.AllRecords().size(), 1u);
    EXPECT_TRUE(Controller.DestRecords().empty());
}

namespace {

// Looks at the controller at the moment the record says it closes.
class TClosingWitness : public ISerialSpirometryRecordClient
{
public:
    TClosingWitness(TFileController &controller, TSpirometryRecordContainer &record) : FController(controller)
    {
        Subscription = record.Locked()->RegisterClient(this);
    }
    void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) override
    {
        // Registering brings a notice at once and edits bring more; only the closing one may set
        // the flags.
        if (change != cClosing)
            return;
        Told = true;
        // Compares pointers in both views, the sorted list of all records and the destination
        // list, while the record still exists.
        StillInViews =
            FController.IndexOfRecord(record) >= 0 || FController.DstList().IndexOfRecord(record) >= 0;
    }
    TRecordSubscription Subscription;
    bool Told = false;
    // Starts as true, so that a witness that is not told cannot pass for one that found the views
    // empty.
    bool StillInViews = true;

private:
    TFileController &FController;
};

} // namespace

TEST_F(FileControllerTest, ARecordClosedInsideBracketsTellsItsClientsWithNothingLeftPointingAtIt)
{
    TScriptedShellQuestions questions;
    TRecordingOpenRecordsClient client;
    Controller.RegisterClient(&client);
    TSpirometryRecordContainer *record = Open({});
    Controller.UpdateFiles();
    TClosingWitness witness(Controller, *record);
    client.Told.clear();
    {
        // Stays open across the whole closing, so its end has to cope with a record that has gone
        // in the meantime.
        TUpdateBracket controllerUpdates(Controller);
        // Left open on purpose: the record goes with its bracket open.
        record->Editable()->BeginUpdates();
        record->Editable()->AddEvent(oeWakeUp, At(0, 6));
        // Changed, so the question comes: No closes it unsaved.
        questions.Asker.Answers = {rtNo};
        EXPECT_TRUE(Controller.CloseRecord(record));
        EXPECT_TRUE(witness.Told);
        EXPECT_FALSE(witness.StillInViews);
        // Checked with the controller's bracket still open: a closing is told at once, whereas an
        // edit waits for the end of the bracket.
        EXPECT_EQ(client.Told, QStringList{"OpenRecordsChanged"});
    }
    EXPECT_EQ(Controller.TotalCount(), 0);
    Controller.UnregisterClient(&client);
}

namespace {

class TScriptedPicker : public IRecordPicker
{
public:
    // Stands in for the form: it moves every chosen record to the source side before it answers,
    // which lets the test see whether a refusal undoes the division.
    bool PickRecords(TFileController &controller, const QString &title, const QString &,
                     const QString &) override
    {
        Titles << title;
        controller.MoveAll(controller.DstList(), controller.SrcList());
        return Answer;
    }
    QStringList Titles;
    // False plays Cancel. It also shows when the picker was passed over, because ShowModal can
    // then still return true.
    bool Answer = false;
};

} // namespace

TEST_F(FileControllerTest, ThePickerShowsItselfOnlyWithTwoRecordsOrMore)
{
    TScriptedPicker picker;
    Controller.setPicker(&picker);
    TRecordingSink sink;
    const QString title = QStringLiteral("Please select files to add events to");
    EXPECT_FALSE(
        Controller.ShowModal(title, "Add events to these files", "Don't add events to these files", sink));
    EXPECT_EQ(sink.Messages.size(), 1) << "nothing open: the message, and no form";

    TRecordSpec ann;
    ann.File = QStringLiteral("/r/ann.TXF");
    Open(ann);
    // Takes the record out of use, so that ShowModal has to bring it back by itself.
    Controller.MoveAll(Controller.DstList(), Controller.SrcList());
    EXPECT_TRUE(Controller.ShowModal(title, "yes", "no", sink));
    EXPECT_EQ(Controller.DestCount(), 1) << "the one record goes into use without the form";

    TRecordSpec bob = ann;
    bob.File = QStringLiteral("/r/bob.TXF");
    bob.First = QStringLiteral("Bob");
    Open(bob);
    EXPECT_FALSE(Controller.ShowModal(title, "yes", "no", sink));
    // One title after three calls: the calls with no record and with one record did not reach the
    // picker.
    EXPECT_EQ(picker.Titles, QStringList{title});
    EXPECT_EQ(Controller.SrcCount(), 2) << "the division stays after Cancel";
    EXPECT_TRUE(Controller.DestRecords().empty());
    // The controller outlives this local picker and must not keep its pointer.
    Controller.setPicker(nullptr);
}
