/*
 * Checks how the set of open records is filled, closed and anonymised. Files go in through
 * TPatients, which picks a reader by the file name and puts the records into the controller's
 * list, while problems come back as messages that the tests compare. Files are written to a
 * temporary folder that belongs to the fixture, and scripted questions take the place of the
 * dialogs on closing. The converters for other formats and the main form are reached through
 * global hooks, so whatever a test plugs in has to be taken out again.
 */
#include "shell/umultipletdfs.h"

#include "foundation/mainformservices.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "foundation/uusermessagestoreinmemory_tree.h"
#include "foundation/waitbar.h"
#include "shell/ucontroller.h"
#include "shell/usaveroad.h"
#include "shelltesting.h"
#include "support/scriptedshellquestions.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The ASSERT ends this helper alone, not the calling test. The file is closed, and so flushed,
// when the QFile goes out of scope.
void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Writes a record file of the patient at the path.
void WriteRecordFile(const QString &path, const QString &first = QStringLiteral("Ann"))
{
    TRecordSpec spec;
    spec.First = first;
    spec.File = path;
    auto record = MakeRecord(spec);
    record->Saveable()->SaveToXMLNoOverwriteCheck();
}

// Flattens the message tree depth first, a node before its children, so a test can look for a text
// without knowing where in the tree it sits.
QStringList Texts(const TMessageTreeNode &node)
{
    QStringList texts{node.Text};
    for (const TMessageTreeNode &child : node.Children)
        texts += Texts(child);
    return texts;
}

class OpenRecordSetTest : public ::testing::Test
{
protected:
    // The converter table is global, and the converters of one test capture locals of its body by
    // reference. Emptying the table keeps a later test from calling them after those locals are
    // gone.
    void TearDown() override { RecordFileConverters() = {}; }

    QString Path(const QString &name) const { return Folder.filePath(name); }
    // Opens the file into the records in use; answers the messages.
    QStringList Open(const QString &fileName, bool *result = nullptr)
    {
        // The messages go to a store made for this call. An error status is added as a last entry
        // "(error)", so a single list comparison covers both the texts and the outcome.
        TProcessUserMessagesStoreInMemory store(QStringLiteral("test"));
        const bool opened = Patients.AddFromFilename(fileName, store, -1, {}, Controller.DstList());
        if (result)
            *result = opened;
        QStringList messages;
        for (const TStoreUserMessage &message : store.UserMessages())
            messages << message.MessageText();
        if (store.hasStatus(QStringLiteral("error")))
            messages << QStringLiteral("(error)");
        return messages;
    }

    QTemporaryDir Folder;
    TPatients Patients;
    TFileController Controller{Patients};
};

} // namespace

TEST_F(OpenRecordSetTest, ChoosesTheReaderByTheUpperCasedExtension)
{
    // These three are real record files. The others can be empty or hold any text, since their
    // outcome is settled by the name or by a converter that does not read them.
    for (const char *name : {"a.txf", "b.Txf", "c.TXF"})
        WriteRecordFile(Path(QString::fromLatin1(name)), QString::fromLatin1(name));
    WriteFile(Path("x.tdf.bak"), "whatever");
    WriteFile(Path("old.TDF"), "");
    // both.DIF has two possible partners, case.dif has one with an extension in mixed case, and
    // lonely.DIF has none.
    WriteFile(Path("both.DIF"), "");
    WriteFile(Path("both.TDF"), "");
    WriteFile(Path("both.TD1"), "");
    WriteFile(Path("lonely.DIF"), "");
    WriteFile(Path("case.dif"), "");
    WriteFile(Path("case.Td1"), "");
    WriteFile(Path("sheet.wk1"), "");
    WriteFile(Path("db.MDB"), "");
    WriteFile(Path("MySessions.CSV"), "");
    WriteFile(Path("readings.csv"), "");

    const QString oldFormat =
        QStringLiteral("This is an old format Telvo file (.TDF, .TD1). It will be converted to "
                       "the new Telvo format (.TXF) when it is saved.");
    const QString cannotOpen = QStringLiteral("This type of file cannot be opened by Telvo");
    const QString cannotConvert = QStringLiteral("Telvo can't convert this file");
    struct Case
    {
        QString File;
        QStringList Messages;
        int Opened;
    };
    // The order matters: the second c.TXF is refused because the first is still open. old.TDF gets
    // the conversion notice ahead of the refusal, since the notice does not depend on a converter
    // being registered.
    const Case withoutConverters[] = {
        {"a.txf", {}, 1},
        {"b.Txf", {}, 1},
        {"c.TXF", {}, 1},
        {"c.TXF", {"This record is already open", "(error)"}, 0},
        {"missing.TXF", {"This file does not exist.", "(error)"}, 0},
        {"x.tdf.bak", {cannotOpen, "(error)"}, 0},
        {"old.TDF", {oldFormat, cannotOpen, "(error)"}, 0},
        {"lonely.DIF", {"No corresponding TDF file for this DIF file.", "(error)"}, 0},
        {"sheet.wk1",
         {"Excel is required to open this type of file. Check that it is installed and that the correct "
          "version is "
          "specified in the options.",
          "(error)"},
         0},
        {"db.MDB", {cannotConvert, "(error)"}, 0},
        {"MySessions.CSV", {cannotConvert, "(error)"}, 0},
    };
    for (const Case &c : withoutConverters) {
        // Records stay open from case to case, so the difference is compared: after the first
        // three cases the count is 3, and a refused file leaves it there.
        const int before = Controller.DestCount();
        EXPECT_EQ(Open(Path(c.File)), c.Messages) << c.File.toStdString();
        EXPECT_EQ(Controller.DestCount() - before, c.Opened) << c.File.toStdString();
    }

    // The converters that other subsystems register.
    QStringList calls;
    int converted = 0;
    // Gives each converted record an ID of its own, 1 to 4 over this test.
    auto oneRecord = [&converted](TReadRecords &records) {
        TRecordSpec spec;
        spec.First = QStringLiteral("Converted");
        spec.ID = QString::number(++converted);
        records.push_back(MakeRecord(spec));
    };
    // Notes which file arrives and with which flag: the TDF comes as nonlinear, the TD1 as linear.
    RecordFileConverters().OldFormat = [&](const QString &file, bool linear, IProcessUserMessage &,
                                           TReadRecords &records) {
        calls << QDir(Folder.path()).relativeFilePath(file) + (linear ? " linear" : " nonlinear");
        oneRecord(records);
    };
    // When this converter throws, the next one is tried. As that one succeeds, the text of this
    // exception does not reach the user.
    RecordFileConverters().EasyOneMDB = [&](const QString &, IProcessUserMessageNestable &, TReadRecords &) {
        calls << "EasyOne";
        throw Exception(QStringLiteral("not an EasyOne database"));
    };
    RecordFileConverters().Spida5MDB = [&](const QString &, IProcessUserMessageNestable &,
                                           TReadRecords &records) {
        calls << "Spida5";
        oneRecord(records);
    };
    // The demographic path is derived from the chosen one: MySessions.CSV leads to
    // MyDemographic.csv beside it. That file is not written in this test, so the converter is
    // called without a check that it exists.
    RecordFileConverters().MiniWrightDigital = [&](const QString &demographic, const QString &sessions,
                                                   IProcessUserMessageNestable &, TReadRecords &records) {
        calls << QDir(Folder.path()).relativeFilePath(demographic) + " " +
                     QDir(Folder.path()).relativeFilePath(sessions);
        oneRecord(records);
    };
    // Starts the count afresh, so that the 4 expected at the end are converted records alone.
    Controller.CloseAllNoCloseQuery();
    // The DIF is what gets opened, yet the converter receives its partner. With both a TDF and a
    // TD1 present, the TDF wins.
    EXPECT_EQ(Open(Path("both.DIF")), QStringList{oldFormat});
    EXPECT_EQ(Open(Path("case.dif")), QStringList{oldFormat});
    EXPECT_EQ(Open(Path("db.MDB")), QStringList{});
    EXPECT_EQ(Open(Path("MySessions.CSV")), QStringList{});
    // This CSV is not named like a sessions file, so it is refused even with the converters
    // registered.
    EXPECT_EQ(Open(Path("readings.csv")), (QStringList{cannotConvert, "(error)"}));
    // Both database converters appear because the first one failed, and readings.csv reached none.
    EXPECT_EQ(calls, (QStringList{"both.TDF nonlinear", "case.Td1 linear", "EasyOne", "Spida5",
                                  "MyDemographic.csv MySessions.CSV"}));
    // Two old-format files, one database and one sessions file make 2 + 1 + 1 = 4; the converter
    // that threw added nothing.
    EXPECT_EQ(Controller.DestCount(), 4);
}

// When neither database converter reads the file, the user learns why before "Telvo can't convert this
// file": each reason once, and none from a converter that found a database of another kind.
TEST_F(OpenRecordSetTest, ADatabaseNeitherConverterReadsSaysWhy)
{
    WriteFile(Path("db.MDB"), "");
    const QString cannotConvert = QStringLiteral("Telvo can't convert this file");
    const QString noTool = QStringLiteral("mdb-tables cannot be started");
    // Builds a converter that fails either way. The exception type decides whether its text is
    // shown: EFileOfAnotherKind is kept quiet, a plain Exception is reported.
    const auto raising = [](const QString &message, bool anotherKind) -> TRecordFileConverter {
        // Captures by value because the returned function runs after raising() has ended and its
        // parameters are gone.
        return [=](const QString &, IProcessUserMessageNestable &, TReadRecords &) {
            if (anotherKind)
                throw EFileOfAnotherKind(message);
            throw Exception(message);
        };
    };
    struct Case
    {
        TRecordFileConverter EasyOne, Spida5;
        QStringList Messages;
    };
    // The same reason from both converters is shown once. A reason paired with a database of
    // another kind is shown alone, whichever converter gives it, and two of another kind leave
    // just the general message.
    const Case cases[] = {
        {raising(noTool, false), raising(noTool, false), {noTool, cannotConvert, "(error)"}},
        {raising("a curve of 3 bytes", false),
         raising("no patient_details", true),
         {"a curve of 3 bytes", cannotConvert, "(error)"}},
        {raising("no TestDescr", true),
         raising("bad weight", false),
         {"bad weight", cannotConvert, "(error)"}},
        {raising("no TestDescr", true), raising("no patient_details", true), {cannotConvert, "(error)"}},
    };
    for (const Case &c : cases) {
        RecordFileConverters().EasyOneMDB = c.EasyOne;
        RecordFileConverters().Spida5MDB = c.Spida5;
        EXPECT_EQ(Open(Path("db.MDB")), c.Messages);
    }
    EXPECT_EQ(Controller.DestCount(), 0);
}

TEST_F(OpenRecordSetTest, OpensManyFilesBehindTheWaitBarAndReportsUnderEachFileName)
{
    WriteRecordFile(Path("one.TXF"), "One");
    WriteRecordFile(Path("two.TXF"), "Two");
    TRecordingOpenRecordsClient client;
    Controller.RegisterClient(&client);

    // The same tree goes into all three calls; its root text is set anew, as the last check shows.
    TMessageTreeNode nodes;
    EXPECT_TRUE(Patients.AddFromFilenames({Path("one.TXF"), Path("two.TXF")}, nodes, nullptr, {},
                                          Controller.DstList()));
    EXPECT_EQ(Controller.DestCount(), 2);
    EXPECT_EQ(nodes.Text, "Results of Loading");
    EXPECT_EQ(client.Told.last(), "OpenRecordsChanged") << "the clients hear of the new records";

    // one.TXF is still open from the first call and three.TXF was not written, so both fail.
    // Finding both messages proves that the second file is tried even though the first one failed.
    EXPECT_FALSE(Patients.AddFromFilenames({Path("one.TXF"), Path("three.TXF")}, nodes, nullptr, {},
                                           Controller.DstList()));
    const QStringList texts = Texts(nodes);
    EXPECT_TRUE(texts.contains(Path("one.TXF")) && texts.contains("This record is already open"))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("This file does not exist."));

    // A list of one file reports under the file's own name.
    EXPECT_FALSE(Patients.AddFromFilenames({Path("two.TXF")}, nodes, nullptr, {}, Controller.DstList()));
    EXPECT_EQ(nodes.Text, Path("two.TXF"));
    // The client is a local, while the controller belongs to the fixture and outlives it, so it
    // has to be unregistered before the test ends.
    Controller.UnregisterClient(&client);
}

namespace {

// A wait bar whose user cancels after the first step.
class TCancellingBar : public IWaitBar, public IMainForm
{
public:
    // The object is both the main form and the wait bar that form hands out, so plugging it in
    // once is enough for the loader to find this bar.
    TCancellingBar() { MainFormPoint.Plug(this); }
    ~TCancellingBar() override { MainFormPoint.Plug(nullptr); }
    void StartWait(int, int max, TJarnThread *, bool, bool showCancel) override
    {
        Max = max;
        CancelShown = showCancel;
    }
    void StepIt() override { ++Steps; }
    void EndWait() override { Ended = true; }
    // Turns true with the first StepIt() and stays so, as Steps is not lowered again.
    bool Cancelled() const override { return Steps >= 1; }
    void SetHint(const QString &) override {}
    IWaitBar *getSingleWaitBar() override { return this; }
    void SetEnabled(bool) override {}
    int Max = 0;
    int Steps = 0;
    bool CancelShown = false;
    bool Ended = false;
};

} // namespace

TEST_F(OpenRecordSetTest, CancellingTheWaitBarStopsBeforeTheNextFile)
{
    WriteRecordFile(Path("one.TXF"), "One");
    WriteRecordFile(Path("two.TXF"), "Two");
    TCancellingBar bar;
    TMessageTreeNode nodes;
    Patients.AddFromFilenames({Path("one.TXF"), Path("two.TXF")}, nodes, nullptr, {}, Controller.DstList());
    // The cancel stops the second file but does not take back the one already opened.
    EXPECT_EQ(Controller.DestCount(), 1);
    EXPECT_EQ(bar.Max, 2);
    EXPECT_TRUE(bar.CancelShown);
    // The wait has to be ended after a cancel as well, or the bar would be left standing.
    EXPECT_TRUE(bar.Ended);
}

TEST_F(OpenRecordSetTest, ReadsPikoOneExportsWithEveryLineTheLastOneToo)
{
    struct Case
    {
        const char *What;
        QByteArray Content;
        int Readings;
        QStringList Messages;
    };
    const QString unformatted =
        QStringLiteral("This pk1 file is not formatted in a way that Telvo can handle. It is "
                       "lacking the column \"Date/Time\", \"PEF\" or \"FEV1\".");
    // Columns are found by name, so the leading Name column of the first case does no harm. In the
    // second case the two header lines join to "Date/Time,PEF,FEV1", and lines that are empty or
    // hold just spaces are skipped without a message.
    const Case cases[] = {
        {"one header line, no line end after the last reading",
         "Name,Date/Time,PEF,FEV1\r\nx,04/03/2024 08:15,450,3.45\r\nx,04/03/2024 20:30,480,3.61",
         2,
         {}},
        {"a header over two lines, blank lines between readings",
         "Date/Time,PEF,\nFEV1\n04/03/2024 08:15,450,3.45\n\n   \n05/03/2024 08:15,470,3.50\n",
         2,
         {}},
        {"runs of commas count as one separator", "Date/Time,,PEF,FEV1\n04/03/2024 08:15,,450,3.45\n", 1, {}},
        {"a bad line is reported and skipped",
         "Date/Time,PEF,FEV1\n04/03/2024 08:15,450,3.45\n04/03/2024 09:15,abc,3.45\n",
         1,
         {"Invalid blow found in file: 04/03/2024 09:15,abc,3.45"}},
        // It joins the header instead, where it spoils the last column's name.
        {"a date without leading zeros is never the first data line",
         "Date/Time,PEF,FEV1\n4/3/2024 8:15,450,3.45\n",
         0,
         {unformatted, "(error)"}},
        {"no FEV1 column", "Date/Time,PEF\n04/03/2024 08:15,450\n", 0, {unformatted, "(error)"}},
        {"no Date/Time column", "When,PEF,FEV1\n04/03/2024 08:15,450,3.45\n", 0, {unformatted, "(error)"}},
    };
    // Numbers are read with "." under any locale.
    const QLocale before;
    // German writes 3,45 with a comma, so a reader that followed the default locale would stumble
    // over 3.45.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case &c : cases) {
        const QString path = Path("piko.PK1");
        WriteFile(path, c.Content);
        TRecordingSink sink;
        TReadRecords records;
        TPatients::ReadPK1(path, sink, records);
        QStringList messages = sink.Messages;
        if (sink.hasStatus(QStringLiteral("error")))
            messages << QStringLiteral("(error)");
        EXPECT_EQ(messages, c.Messages) << c.What;
        // One record comes back even when the columns are unusable; it then has its meter type but
        // no readings.
        ASSERT_EQ(records.size(), 1u) << c.What;
        const TSpirometryRecordReadOnly &record = *records[0]->Locked();
        EXPECT_EQ(record.Timeline()->ReadingsOnlyCount(), c.Readings) << c.What;
        EXPECT_EQ(record.Demographic()->MeterType(), omPiko1) << c.What;
        // Without readings there is no entry 0 to fetch.
        if (c.Readings > 0) {
            const TSpirometryReadingReadOnly *first = record.Timeline()->getReadingReadOnly(0);
            // Dates are read day first: 04/03/2024 is 4 March, which At() counts as day 0. Read as
            // 3 April it would be day 30.
            EXPECT_EQ(first->DateTime(), At(0, 8, 15)) << c.What;
            EXPECT_FLOAT_EQ(first->getValue(ortPEF), 450) << c.What;
            EXPECT_FLOAT_EQ(first->getValue(ortFEV1), 3.45f) << c.What;
        }
    }
    // The default locale belongs to the whole process, so the tests that follow need the former
    // one back.
    QLocale::setDefault(before);
}

TEST_F(OpenRecordSetTest, ClosingAsksAboutAChangedRecordAndKeepsItOnCancelOrAFailedSave)
{
    TScriptedShellQuestions questions;
    QStringList closedFiles;
    Patients.FileClosed = [&](const QString &name) { closedFiles << name; };
    // Gives the record a file name without writing the file, so a file found later proves that
    // closing saved it. The added event is what makes the record count as changed.
    auto openChanged = [&](const QString &file) {
        TRecordSpec spec;
        spec.File = Path(file);
        auto record = MakeRecord(spec);
        record->Editable()->AddEvent(oeWakeUp, At(0, 6));
        TSpirometryRecordContainer *opened = record.get();
        Controller.AddToDst(std::move(record));
        return opened;
    };
    TSpirometryRecordContainer *record = openChanged("a.TXF");
    questions.Asker.Answers = {rtCancel};
    // After a cancel the controller keeps the record, so the same pointer serves for the next
    // attempt.
    EXPECT_FALSE(Controller.CloseRecord(record));
    EXPECT_EQ(Controller.DestCount(), 1);
    ASSERT_EQ(questions.Asker.Asked.size(), 1);
    EXPECT_EQ(questions.Asker.Asked[0].Text, Path("a.TXF") + " has changed\r\rDo you wish to save it?");
    EXPECT_EQ(questions.Asker.Asked[0].Initial, rtYes);

    // Yes saves it, then it closes and goes on the recent-files list.
    questions.Asker.Answers = {rtYes};
    EXPECT_TRUE(Controller.CloseRecord(record));
    EXPECT_TRUE(QFile::exists(Path("a.TXF")));
    // One name after two attempts: the cancelled close reported nothing.
    EXPECT_EQ(closedFiles, QStringList{Path("a.TXF")});

    // No closes it unsaved.
    record = openChanged("b.TXF");
    questions.Asker.Answers = {rtNo};
    EXPECT_TRUE(Controller.CloseRecord(record));
    // Looks for both spellings of the extension, as file names can be case-sensitive.
    EXPECT_FALSE(QFile::exists(Path("b.TXF")) || QFile::exists(Path("b.txf")));

    // A save that fails keeps it open and changed.
    // (A folder stands where the file belongs: no write replaces it, whoever runs the test.)
    ASSERT_TRUE(QDir().mkpath(Path("c.TXF")));
    record = openChanged("c.TXF");
    questions.Asker.Answers = {rtYes};
    // The answer was Yes, but the failed save has to stop the close, or the change would be lost.
    EXPECT_FALSE(Controller.CloseRecord(record));
    EXPECT_EQ(Controller.DestCount(), 1);
    EXPECT_TRUE(record->Locked()->Modified());
    ASSERT_FALSE(questions.Popups.Captions.isEmpty());
    EXPECT_EQ(questions.Popups.Captions.last(), "Cannot Save Record");
    EXPECT_TRUE(questions.Popups.Messages.last().startsWith("Unexpected Error: "));
    // Closes what is left while closedFiles, which the FileClosed callback refers to, still
    // exists.
    Controller.CloseAllNoCloseQuery();
}

TEST_F(OpenRecordSetTest, ClosingEveryRecordWalksFromTheLastAndGoesOnPastACancel)
{
    TScriptedShellQuestions questions;
    for (const char *name : {"Ann", "Bob", "Cy"}) {
        TRecordSpec spec;
        spec.First = QString::fromLatin1(name);
        auto record = MakeRecord(spec);
        // The event makes the record a changed one, so that closing it raises a question.
        record->Editable()->AddEvent(oeWakeUp, At(0, 6));
        Controller.AddToDst(std::move(record));
    }
    // Asked last entry first: Cy (No), Bob (Cancel), Ann (No).
    questions.Asker.Answers = {rtNo, rtCancel, rtNo};
    // Walking from the end means that removing a record does not shift those still to come: with
    // Cy gone, Bob is still at index 1 and Ann at 0.
    Controller.CloseDstFiles();
    ASSERT_EQ(questions.Asker.Asked.size(), 3);
    EXPECT_TRUE(questions.Asker.Asked[0].Text.startsWith("Cy Lee"));
    EXPECT_TRUE(questions.Asker.Asked[2].Text.startsWith("Ann Lee"));
    // Stops here if the list is empty, because the next line fetches entry 0.
    ASSERT_EQ(Controller.DestCount(), 1);
    EXPECT_EQ(Controller.DstList().Record(0)->Locked()->Demographic()->FirstName(), "Bob");
    Controller.CloseAllNoCloseQuery();
}

TEST_F(OpenRecordSetTest, AnonymisesWithOnePseudonymPerPatientName)
{
    // Ann Lee and ann lee differ in letter case alone and count as one patient.
    for (const auto &[first, family] : {std::pair{"Ann", "Lee"}, {"ann", "lee"}, {"Bob", "Day"}}) {
        TRecordSpec spec;
        spec.First = QString::fromLatin1(first);
        spec.Family = QString::fromLatin1(family);
        spec.ID = QString::fromLatin1(first);
        auto record = MakeRecord(spec);
        record->Editable()->Demographic()->setMiddleNames(QStringLiteral("Mary"));
        record->Editable()->Demographic()->setWorkplace(QStringLiteral("Mill"));
        // The description is read before the call that moves the record. Inside that call the
        // order in which arguments are evaluated is not fixed, so the pointer might already be
        // empty.
        const QString text = record->Description();
        Controller.SrcList().Add(text, std::move(record));
    }
    // The list is sorted by description: ann lee, Ann Lee, Bob Day.
    TPatients::Anonymise(Controller.SrcList());
    QStringList names;
    for (int i = 0; i < Controller.SrcCount(); ++i) {
        const TDemographicReadOnly &demographic = *Controller.SrcList().Record(i)->Locked()->Demographic();
        names << demographic.PatientName() + "/" + demographic.ID() + "/" + demographic.Workplace();
        // Anonymising counts as a change, so closing such a record the ordinary way would bring up
        // the save question.
        EXPECT_TRUE(Controller.SrcList().Record(i)->Locked()->Modified());
    }
    // Three records share two numbers. ID and workplace become the same text for all of them, so
    // the number in the name is what still tells patients apart.
    EXPECT_EQ(names, (QStringList{"Anom001/Anom/Anom", "Anom001/Anom/Anom", "Anom002/Anom/Anom"}));
    Controller.CloseAllNoCloseQuery();
}

// Over the records set aside and those in use, one name table: the patient in use does not take the
// pseudonym of the one set aside, while that one keeps the pseudonym it had.
TEST_F(OpenRecordSetTest, AnonymisingBothListsNeverGivesTwoPatientsOnePseudonym)
{
    TRecordSpec aside;
    Controller.SrcList().Add(QStringLiteral("Ann"), MakeRecord(aside));
    TRecordSpec inUse;
    inUse.First = QStringLiteral("Cy");
    inUse.Family = QStringLiteral("May");
    Controller.AddToDst(MakeRecord(inUse));
    // One call covers both lists, and numbers are given in the order of the lists: the record set
    // aside gets 001, the one in use 002.
    TPatients::Anonymise({&Controller.SrcList(), &Controller.DstList()});
    EXPECT_EQ(Controller.SrcList().Record(0)->PatientName(), "Anom001");
    EXPECT_EQ(Controller.DstList().Record(0)->PatientName(), "Anom002");
    Controller.CloseAllNoCloseQuery();
}
