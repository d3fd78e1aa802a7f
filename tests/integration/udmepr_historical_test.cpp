/*
 * Checks how a record file from outside the database is filed into it by
 * AddHistoricalRecordToDatabase: accepted, refused, failing halfway and declined. SetUp builds one
 * record, saves it beside the EPR root and fills the lookup tables before the module opens the
 * database. Each test then changes the record, the tables or the scripted answer, makes the call
 * and compares three places that have to agree: the files on disk, the rows in the tables and the
 * record object in memory.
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

// A record file kept outside the EPR, of patient 12345 whom the hospital knows; every named value of
// the record is in the lookup tables. One picture comes from the report.
class AddHistoricalRecordTest : public ::testing::Test, protected TEPRSaveParts
{
protected:
    // The id 1234567 decides where the record belongs: its first six digits, in pairs, give
    // Folder(). The values added below are picked so that four things need changing, which the
    // first test finds again in the question's text and in tblErrors.
    void SetUp() override
    {
        Epr.Config("rootpath", Epr.Root());
        Epr.HospitalPatient("1234567", "Ann", "Smith");
        QDir().mkpath(Source());
        Builder.Patient("Ann", "Smith", "1234567").Weeks(3).File(Source() + "old42.TXF");
        TDemographic &demographic = Builder.Demographic();
        // The three treatments take different ways: the first is renamed to a name the lookup
        // table has, "unknown" in small letters is kept, and "Unknown" with a capital is removed.
        demographic.Treatments()->Add("INHALED SALBUTAMOL");
        demographic.Treatments()->Add("unknown");
        demographic.Treatments()->Add("Unknown");
        demographic.DevSets()->Add("Unknown - Unknown");
        Builder.Editable().AddOpinion("old",
                                      "This file is currently stored in the Telvo database and should not be "
                                      "viewed or modified elsewhere. If you wish to view this file please "
                                      "Extract it from the Telvo Database.",
                                      esNone, EncodeDate(2001, 1, 1));
        Record = Builder.Build();
        // The file has to be on disk, because the tests check whether the call removed it or left
        // it in place.
        Record->Saveable()->SaveToXMLNoOverwriteCheck();
        // The position in the list gives the id, so the renamed treatment has id 1 and "unknown"
        // id 2.
        Epr.Names("tblTreatmentsConstrain", {"Inhaled short acting b-agonist", "unknown"});
        SeedSingleLookups(Epr, demographic);
        Module.OpenAllEPR(Epr.ConnectionString());
    }
    // Lies next to the root and not below it, so the record starts outside the EPR's folders.
    QString Source() const { return Epr.Root() + "../old/"; }
    // The seventh digit of 1234567 takes no part in the path: 12, 34 and 56 are the folders.
    QString Folder() const { return Epr.Root() + "12/34/56/"; }

    TFakeEPRPictures Pictures{epDaily};
};

} // namespace

// The four changes are put into one question, and agreeing to it carries out the whole move.
TEST_F(AddHistoricalRecordTest, MovesTheRecordIntoTheFolderOfItsPatientId)
{
    ASSERT_TRUE(Module.AddHistoricalRecordToDatabase(*Record));
    ASSERT_EQ(Questions.YesNoTexts.size(), 1);
    EXPECT_EQ(
        Questions.YesNoTexts[0],
        "False Opinion from old database removed: This file is currently stored in the Telvo database and "
        "should not be viewed or modified elsewhere. If you wish to view this file please Extract it from "
        "the "
        "Telvo Database.\r\n"
        "Unknown set in historical record removed: Unknown - Unknown\r\n"
        "Unknown treatment in historical record removed: Unknown\r\n"
        "Inhaled Salbutamol treatment in historical record changed to inhaled short acting b-agonist\r\n"
        "Do you wish to continue?");
    // The record in memory follows its file: it takes the new name and the database mark, so a
    // later save goes to the EPR folder.
    EXPECT_EQ(Record->Locked()->Filename(), Folder() + "old42.TXF");
    EXPECT_TRUE(Record->Locked()->Demographic()->InEPRDatabase());
    EXPECT_TRUE(QFile::exists(Folder() + "old42.TXF"));
    EXPECT_TRUE(QFile::exists(Folder() + "old42daily.emf"));
    EXPECT_TRUE(QFile::exists(Folder() + "1234567dailyc.emf"));
    EXPECT_FALSE(QFile::exists(Source() + "old42.TXF")) << "the source file is gone";
    const TDataRows row = Epr.Rows("select * from tblMain");
    ASSERT_EQ(row.RowCount(), 1);
    EXPECT_EQ(FieldAsString(row.Value(0, "relativepath")), "12\\34\\56\\");
    EXPECT_EQ(FieldAsString(row.Value(0, "filename")), "old42");
    // The digits of the file stub as a number: "old42" gives 42.
    EXPECT_EQ(FieldAsInteger(row.Value(0, "ifilename")), 42);
    EXPECT_EQ(FieldAsInteger(row.Value(0, "visittype")), 1);
    EXPECT_EQ(FieldAsInteger(row.Value(0, "plotted")), 1);
    EXPECT_EQ(FieldAsInteger(row.Value(0, "stored")), 1);
    // The database gives out the record id, so it is read back from the row before the detail
    // tables are queried.
    const int id = FieldAsInteger(row.Value(0, "recordid"));
    // Ids are collected from the last treatment to the first, hence 2 for "unknown" before 1 for
    // the renamed one.
    EXPECT_EQ(Epr.Column("select treatmentid from tblTreatments where recordid = ?", {id}),
              QStringList({"2", "1"}))
        << "the renamed treatment and the one in small letters, kept";
    // One row for each change named in the question: the opinion, the set, the removed treatment
    // and the renamed one.
    EXPECT_EQ(Epr.Column("select count(*) from tblErrors where recordid = ?", {id}), QStringList({"4"}));
}

// Each case spoils one precondition, expects an EEPR with its exact message and is then undone, so
// that the next case meets only its own obstacle.
TEST_F(AddHistoricalRecordTest, RefusalsComeBeforeAnythingIsWritten)
{
    struct Case
    {
        std::function<void()> arrange;
        QString message;
    };
    // The file name is compared ignoring case, as OLD42 blocks old42. The id "....12" splits into
    // the pairs "..", ".." and "12", a path that climbs two folders above the root.
    const Case cases[] = {
        {[&] { Record->Editable()->Demographic()->setInEPRDatabase(true); },
         "This file is marked as already being in the database"},
        {[&] { Epr.Run("insert into tblMain (pid, filename) values ('other', 'OLD42')"); },
         "A record with this filename is already in the database"},
        {[&] {
             // The report here supplies only the daily picture, yet a shift picture already in the
             // folder is enough for a refusal.
             QDir().mkpath(Folder());
             QFile(Folder() + "old42shift.gif").open(QIODevice::WriteOnly);
         },
         "Some or all of the files to be saved already exist on the destination. This should not happen and "
         "means "
         "that there is a problem. Please contact someone helpful who can deal with these things."},
        {[&] { Record->Editable()->Demographic()->setID("....12"); },
         "The record's folder in the EPR (..\\..\\12\\) would lie outside the EPR's folders. Please correct "
         "the "
         "patient id."},
    };
    for (const Case &c : cases) {
        c.arrange();
        try {
            Module.AddHistoricalRecordToDatabase(*Record);
            // Reached only when the call returns without raising.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const EEPR &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Undoes what any of the cases may have arranged, whichever one has just run.
        Record->Editable()->Demographic()->setInEPRDatabase(false);
        Record->Editable()->Demographic()->setID("1234567");
        Epr.Run("delete from tblMain");
        QFile::remove(Folder() + "old42shift.gif");
    }
    EXPECT_TRUE(Questions.YesNoTexts.isEmpty());
    EXPECT_TRUE(QFile::exists(Source() + "old42.TXF"));
    // The third case created the folder itself, so the check is for files in it and not for its
    // absence.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
}

// Two failures at different stages, one before the first file and one after the files are there.
// Both have to end with the source file in use and the record not marked as in the database.
TEST_F(AddHistoricalRecordTest, AFailedRowRemovesTheFilesAndRestoresTheRecord)
{
    // A stub whose digits go beyond the integer range is refused before a file is written.
    const QString big = Source() + "x99999999999.TXF";
    Record->Editable()->setFilename(big);
    Record->Saveable()->SaveToXMLNoOverwriteCheck();
    EXPECT_THROW(Module.AddHistoricalRecordToDatabase(*Record), EConvertError);
    EXPECT_FALSE(QDir(Folder()).exists());
    EXPECT_FALSE(Record->Locked()->Demographic()->InEPRDatabase());

    // A row the database refuses after the files were written.
    Record->Editable()->setFilename(Source() + "old42.TXF");
    // Without this table the save breaks off at the database, when the files are already in the
    // folder.
    Epr.Run("drop table tblCombinedPics");
    EXPECT_THROW(Module.AddHistoricalRecordToDatabase(*Record), EDatabaseError);
    // The list is also empty for a folder that does not exist, so this says only that no files
    // stayed behind.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(Record->Locked()->Filename(), Source() + "old42.TXF");
    EXPECT_FALSE(Record->Locked()->Demographic()->InEPRDatabase());
    EXPECT_TRUE(QFile::exists(Source() + "old42.TXF"));
    EXPECT_EQ(Epr.Column("select count(*) from tblMain"), QStringList({"0"}));
}

// Declining gives false, whereas refusals and failures raise; a caller can tell the two apart.
TEST_F(AddHistoricalRecordTest, ADeclinedQuestionLeavesTheDatabaseAlone)
{
    Questions.YesNoAnswer = false;
    EXPECT_FALSE(Module.AddHistoricalRecordToDatabase(*Record));
    EXPECT_TRUE(QFile::exists(Source() + "old42.TXF"));
    // Not even the folder is there, so the question is asked before anything is created on disk.
    EXPECT_FALSE(QDir(Folder()).exists());
    EXPECT_EQ(Epr.Column("select count(*) from tblMain"), QStringList({"0"}));
}
