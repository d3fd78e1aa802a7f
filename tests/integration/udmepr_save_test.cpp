/*
 * Checks how SaveRecordInDatabase saves a record the EPR already holds: files into its folder,
 * then its row and details replaced. SetUp creates record 7 both as an object and as rows of an
 * earlier save, but leaves the folder uncreated, so its absence proves that nothing was written.
 * The tests follow the order of a save: checks that raise, one question with all feedback, the
 * lookups, the files, the rows. Calls are read back from the module's log, results from tables and
 * disk.
 */
#include "integration/udmepr.h"

#include "eprrecordfixture.h"
#include "support/recordbuilder.h"
#include "support/scriptedeprquestions.h"
#include "support/scriptedshellquestions.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so comparing with a text that is not empty also
// proves that the file exists.
QByteArray SaveTestFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reduces the log to procedure names in call order; parameters are checked separately on single
// calls.
QStringList CalledProcedures(const std::vector<TEPRCall> &log)
{
    QStringList names;
    for (const TEPRCall &call : log)
        names << call.Procedure;
    return names;
}

// A record of patient 12345 (known to the hospital) that the EPR holds as record 7 in the folder
// "12\34\5\" under the root, with every named value of the record in the lookup tables. The report
// pictures are three small files.
class SaveRecordInDatabaseTest : public ::testing::Test, protected TEPRSaveParts
{
protected:
    void SetUp() override
    {
        Epr.Config("rootpath", Epr.Root());
        Epr.HospitalPatient("12345", "ANN", "smith");
        Builder.Patient("Ann", "Smith", "12345").Weeks(3);
        Builder.Demographic().setInEPRDatabase(true);
        Builder.Demographic().setEPRRecordID(7);
        Builder.Demographic().Treatments()->Add("Steroid");
        Builder.Opinion("Work related", esYes);
        // Only names the file. Nothing is saved here, and the folder does not exist until a save
        // creates it.
        Builder.File(Folder() + "rec7.TXF");
        Record = Builder.Build();
        const TDemographicReadOnly &demographic = *Record->Locked()->Demographic();
        // "Steroid" comes second and so has id 2, the value expected in the call that adds the
        // treatment.
        Epr.Names("tblTreatmentsConstrain", {"Beta", "Steroid"});
        SeedSingleLookups(Epr, demographic);
        // Id, file stub and folder have to agree with the record, or the save stops with an EEPR.
        // The table holds the path with backslashes, Folder() the same path with slashes.
        Epr.Run("insert into tblMain (recordid, pid, filename, relativepath, plotted) values (7, '12345', "
                "'rec7', "
                "'12\\34\\5\\', 1)");
        // Details of the last save, which this one replaces.
        Epr.Run("insert into tblAgents (recordid, agentid, confirmed) values (7, 9, 1), (8, 9, 1)");
        // deleteonsave tells the two notes apart: a save clears "old" and leaves "kept".
        Epr.Run("insert into tblErrors (recordid, error, deleteonsave, combined) values (7, 'old', 1, 0), "
                "(7, 'kept', 0, 0)");
        Module.OpenAllEPR(Epr.ConnectionString());
        // Opening the module makes calls of its own; without them the indexes into the log count
        // from the start of the save.
        Module.cEPR().ClearCallLog();
    }
    QString Folder() const { return Epr.Root() + "12/34/5/"; }
    // Reads one column of record 7. A column never filled gives an empty text, which the tests
    // take as the sign that the row was not updated.
    QString Main(const QString &column)
    {
        return Epr.Column("select " + column + " from tblMain where recordid = 7").value(0);
    }

    TFakeEPRPictures Pictures{epDaily, epHourly, epConclusions};
};

} // namespace

// The names differ from the hospital's only in case, which gives no feedback and so no question.
TEST_F(SaveRecordInDatabaseTest, ACleanSaveWritesTheFilesAndReplacesTheRows)
{
    ASSERT_TRUE(Module.SaveRecordInDatabase(*Record));
    EXPECT_TRUE(Shell.Asker.Asked.isEmpty()) << "no feedback, no question";
    // The order is part of what is checked: patient and record first, then the combined picture,
    // then the record's row, and the details last.
    EXPECT_EQ(CalledProcedures(Module.cEPR().CallLog()),
              QStringList({"pf_GetPidCheck", "pf_getRecordCheckData", "pf_setCombinedPic",
                           "pf_upateRaveVuriRecord", "pf_AddTreatment", "pf_AddOpinion"}));
    // Index 2 is pf_setCombinedPic. The combined graph belongs to the patient and not to one
    // record, so its file is named after the id.
    const TEPRCall &combined = Module.cEPR().CallLog()[2];
    EXPECT_EQ(combined.Value("@combinedpic").toString(), "12\\34\\5\\12345dailyc.emf");
    EXPECT_EQ(combined.Value("@anyerrors").toInt(), 0);
    EXPECT_EQ(Module.cEPR().CallLog()[4].Value("@treatmentid").toInt(), 2);
    EXPECT_EQ(Module.cEPR().CallLog()[5].Value("@score").toString(), ExpertScoreToString(esYes));
    // The files in the record's EPR folder.
    EXPECT_TRUE(QFile::exists(Folder() + "rec7.TXF"));
    EXPECT_EQ(SaveTestFile(Folder() + "rec7daily.emf"), "daily");
    EXPECT_EQ(SaveTestFile(Folder() + "rec7conclusions.emf"), "conclusions");
    EXPECT_EQ(SaveTestFile(Folder() + "12345dailyc.emf"), "daily") << "the combined graph of the one record";
    // The record counts as unchanged once it is saved.
    EXPECT_FALSE(Record->Locked()->Modified());
    // The row and the details.
    EXPECT_EQ(Main("firstname"), "Ann");
    EXPECT_EQ(Main("dailypic"), "rec7daily.emf");
    EXPECT_EQ(Main("hourlyfwpic"), "rec7") << "no such picture: the stub alone";
    EXPECT_EQ(Main("nonhospitalrecord"), "0");
    EXPECT_EQ(Main("hasopinion"), "1");
    EXPECT_EQ(Main("telvo2bdesc"), "Telvo 2b score, all complexes");
    // The old agent row of record 7 is gone and none replaces it, as the record has no agents.
    // Record 8's row shows that the delete keeps to one record.
    EXPECT_EQ(Epr.Column("select recordid from tblAgents"), QStringList({"8"}));
    EXPECT_EQ(Epr.Column("select error from tblErrors"), QStringList({"kept"}));
}

// The id is wrong in two ways, badly written and unknown to the hospital. Both remarks appear in a
// single question, and agreeing saves the record under the repaired id.
TEST_F(SaveRecordInDatabaseTest, AnIdTheHospitalDoesNotKnowMakesAResearchRecord)
{
    Record->Editable()->Demographic()->setID(" QXN 123/45 ");
    Epr.Run("delete from hissPatients");
    Shell.Asker.Answers = {rtYes};
    ASSERT_TRUE(Module.SaveRecordInDatabase(*Record));
    ASSERT_EQ(Shell.Asker.Asked.size(), 1);
    EXPECT_EQ(
        Shell.Asker.Asked[0].Text,
        " QXN 123/45 : This is not a valid Patient ID and will be saved as a research record. These cannot "
        "be "
        "seen via the epr but can still be opened by Telvo.\r\nPatient ID repaired from \" QXN 123/45 \" to "
        "\"12345\"\r\nDo you wish to continue?");
    // No is preselected, so a hasty confirmation does not save.
    EXPECT_EQ(Shell.Asker.Asked[0].Initial, rtNo);
    // The repair reaches the record itself and not just the row.
    EXPECT_EQ(Record->ID(), "12345");
    EXPECT_EQ(Main("pid"), "12345");
    EXPECT_EQ(Main("nonhospitalrecord"), "1");
    EXPECT_FALSE(QFile::exists(Folder() + "12345dailyc.emf")) << "no combination";
    // The 0 in front is "kept" from SetUp; the other two are the notes of this save, one of which
    // goes again at the next save.
    EXPECT_EQ(Epr.Column("select deleteonsave from tblErrors where recordid = 7 order by rowid"),
              QStringList({"0", "1", "0"}));
}

// Two calls on the same record stop at different points, the first at the question and the second
// at a lookup.
TEST_F(SaveRecordInDatabaseTest, DecliningOrCancellingWritesNothing)
{
    // "Anne" against the hospital's "ANN" is a real difference, which brings up the question in
    // both calls.
    Record->Editable()->Demographic()->setFirstName("Anne");
    Record->Editable()->Demographic()->Treatments()->Add("Novel");
    Questions.Answers = {{"Novel", Questions.New("Novel")}, {"Steroid", Questions.Cancel("Steroid")}};
    // The first answer ends the first call; the second lets the next call go on to the lookups.
    Shell.Asker.Answers = {rtNo, rtYes};
    EXPECT_FALSE(Module.SaveRecordInDatabase(*Record));
    EXPECT_TRUE(
        Shell.Asker.Asked[0].Text.startsWith("Patient name (Anne Smith) for this PID does not match HISS "
                                             "(ANN smith)."));
    // Renaming the entry makes the record's "Steroid" unknown. Treatments are looked up from the
    // last to the first, so "Novel" has already been added when "Steroid" is cancelled, and there
    // is something to roll back.
    Epr.Run("update tblTreatmentsConstrain set name = 'Steroids' where name = 'Steroid'");
    EXPECT_FALSE(Module.SaveRecordInDatabase(*Record)) << "a cancelled lookup";
    EXPECT_EQ(Epr.Column("select name from tblTreatmentsConstrain order by id"),
              QStringList({"Beta", "Steroids"}))
        << "the new value is rolled back";
    EXPECT_FALSE(QDir(Folder()).exists());
    EXPECT_EQ(Main("firstname"), "");
}

// The folder in the database's row decides where the file goes, not the place the record was
// opened from. The change is asked about first, and afterwards the record points to the EPR
// folder.
TEST_F(SaveRecordInDatabaseTest, ARecordElsewhereIsWrittenIntoItsEPRFolder)
{
    const QString elsewhere = Epr.Root() + "../elsewhere/";
    QDir().mkpath(elsewhere);
    Record->Editable()->setFilename(elsewhere + "rec7.TXF");
    Record->Saveable()->SaveToXMLNoOverwriteCheck();
    Shell.Asker.Answers = {rtYes};
    ASSERT_TRUE(Module.SaveRecordInDatabase(*Record));
    EXPECT_EQ(Shell.Asker.Asked[0].Text,
              "This file is set to be saved in the wrong location. This has been updated "
              "to: " +
                  Epr.Root() + "12\\34\\5\\\r\nDo you wish to continue?");
    EXPECT_EQ(Record->Locked()->Filename(), Folder() + "rec7.TXF");
    EXPECT_TRUE(QFile::exists(Folder() + "rec7.TXF"));
    // Adding a historical record moves its file, but a save of this kind makes a second one and
    // keeps the first.
    EXPECT_TRUE(QFile::exists(elsewhere + "rec7.TXF")) << "the file elsewhere is left as it is";
}

// The overwrite question comes up while the files are being written, so a No at that point has to
// leave the rows of the last save standing too.
TEST_F(SaveRecordInDatabaseTest, ADeclinedOverwriteLeavesTheRowsAlone)
{
    QDir().mkpath(Folder());
    QFile existing(Folder() + "rec7.TXF");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the file as it was");
    existing.close();
    // Without this flag the existing file would be replaced with no question, as the other saves
    // here ask none about it.
    Record->Editable()->setCheckOverwrite(true);
    Shell.Asker.Answers = {rtNo};
    EXPECT_FALSE(Module.SaveRecordInDatabase(*Record));
    EXPECT_EQ(SaveTestFile(Folder() + "rec7.TXF"), "the file as it was");
    EXPECT_EQ(Main("firstname"), "");
    EXPECT_FALSE(QFile::exists(Folder() + "rec7daily.emf"));
    // "old" would have been cleared by a finished save; that it is still there shows that the
    // details were not replaced.
    EXPECT_EQ(Epr.Column("select error from tblErrors order by rowid"), QStringList({"old", "kept"}));
}

// Each case breaks one condition for a save and expects an EEPR with its exact message, with no
// folder created by the end.
TEST_F(SaveRecordInDatabaseTest, StopsRaiseBeforeAnythingIsWritten)
{
    struct Case
    {
        std::function<void()> arrange;
        QString message;
    };
    // The file stub is compared with its case here: REC7 is not rec7. The last case changes the
    // table's path for good, so a case placed after it would meet that path as well.
    const Case cases[] = {
        {[&] { Record->Editable()->Demographic()->setInEPRDatabase(false); },
         "This file is not marked as being in the database"},
        {[&] { Record->Editable()->Demographic()->setEPRRecordID(70); },
         "This record (number 70) does not exist in the database. This is a serious problem. Please contact "
         "someone helpful, such as Jarn."},
        {[&] { Record->Editable()->setFilename(Folder() + "REC7.TXF"); },
         "Filename (REC7) does not match EPR (rec7)."},
        {[&] {
             // Thirteen characters, one more than fit. The hospital is told of the id, so that its
             // length is the only thing wrong with it.
             Record->Editable()->Demographic()->setID("1234567890123");
             Epr.HospitalPatient("1234567890123", "Ann", "Smith");
         },
         "The patient id (1234567890123) is longer than the EPR holds (12 characters)."},
        {[&] { Epr.Run("update tblMain set relativepath = '..\\..\\x\\'"); },
         "The record's folder in the EPR (..\\..\\x\\) would lie outside the EPR's folders. Please correct "
         "the "
         "patient id."},
    };
    for (const Case &c : cases) {
        // Each case works on a fresh copy. The copy is swapped into Record because the arranging
        // functions change that member; swapping back afterwards brings the untouched record into
        // place, and the spoilt copy is destroyed with the loop's variable.
        auto record = std::make_unique<TSpirometryRecordContainer>();
        record->Editable()->Copy(*Record->Locked(), true);
        std::swap(record, Record);
        c.arrange();
        try {
            Module.SaveRecordInDatabase(*Record);
            ADD_FAILURE() << c.message.toStdString();
        } catch (const EEPR &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        std::swap(record, Record);
    }
    EXPECT_FALSE(QDir(Folder()).exists());
}

// The overlap does not stop the save: it still returns true, and only the combined graph is marked
// as having errors.
TEST_F(SaveRecordInDatabaseTest, AnOverlappingRecordAndEveryOneAfterItAreLeftOutOfTheCombination)
{
    // Two earlier records of the patient; the first overlaps this one.
    for (auto [name, firstDay] : {std::pair{"rec5", 0}, {"rec6", -60}}) {
        // rec5 starts on day 0, within this record's three weeks; rec6 covers five days that begin
        // 60 days earlier and so does not overlap. Both get a file as well as a plotted row for
        // the same patient.
        QDir().mkpath(Epr.Root() + "12");
        TRecordBuilder other;
        other.Patient("Ann", "Smith", "12345").Days(5, firstDay).File(Epr.Root() + "12/" + name + ".TXF");
        other.Record().Saveable()->SaveToXMLNoOverwriteCheck();
        Epr.Run("insert into tblMain (pid, filename, relativepath, plotted) values ('12345', ?, '12\\', 1)",
                {name});
    }
    ASSERT_TRUE(Module.SaveRecordInDatabase(*Record));
    // The same call carries 0 in the clean save, where the patient has just the one record.
    EXPECT_EQ(Module.cEPR().CallLog()[2].Value("@anyerrors").toInt(), 1);
}
