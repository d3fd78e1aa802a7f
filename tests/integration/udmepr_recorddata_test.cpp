/*
 * Checks how getRecordData fills a TNewRecordData from three sources: the row of the record asked
 * for, the patient's plotted records and the hospital system. SetUp writes rows that contradict
 * each other, so that each expected value shows which row won and by which rule. A second patient
 * without plotted records shows the defaults and the calls made. The tests after these cover the
 * functions that turn patient ids and file stubs into folder paths.
 */
#include "integration/udmepr.h"

#include "support/eprstandindatabase.h"

#include <gtest/gtest.h>

namespace {

QStringList RecordDataTexts(const TJarnStringListReadOnly &list)
{
    QStringList texts;
    for (int i = 0; i < list.Count(); ++i)
        texts << list.getByIndex(i);
    return texts;
}

// Patient P1 has two plotted records and one that is not plotted; the hospital system knows her.
class GetRecordDataTest : public ::testing::Test
{
protected:
    // Ids follow the position in each list. Record 2, the newer plotted one, points at the "NULL"
    // race and the "null" company and has no exposure, so all three have to come from record 1.
    // Record 3 is the newest but not plotted; its height of 1.90 must not turn up.
    void SetUp() override
    {
        Epr.Names("tblMeters", {"Mini-Wright Digital", "Spirometer X"});
        Epr.Names("tblRace", {"Asian", "NULL"});
        Epr.Names("tblCompanies", {"Acme", "null"});
        Epr.Names("tblExposureLevels", {"High"});
        Epr.Names("tblPosGS", {"Unknown", "Specific Challenge", "NOT A POSITIVE GOLD STANDARD"});
        Epr.Names("tblNegGS", {"Null", "Negative Challenge"});
        Epr.Names("tblJobsConstrain", {"Baker", "Welder"});
        // "Flour" and "flour" are separate entries, to show that agents differing only in case are
        // not merged.
        Epr.Names("tblAgentsConstrain", {"Flour", "flour", "Isocyanate"});
        Epr.Names("tblTreatmentsConstrain", {"Steroid", "Beta agonist"});
        Epr.Names("tblSetsConstrain", {"Set A", "Set B"});
        Epr.Run(
            "insert into tblMain (recordid, pid, firstname, surname, startdate, relativepath, filename, "
            "height, meter, race, company, exposure, posgs, neggs, plotted) values "
            "(1, 'P1', 'Ann', 'Smith', '2019-01-02 00:00:00', 'P1\\', 'rec1', 1.70, 1, 1, 1, 1, 2, 1, 1), "
            "(2, 'P1', 'Ann', 'Smith', '2020-03-04 00:00:00', 'P1\\', 'rec2', 1.65, 2, 2, 2, null, 3, 2, 1), "
            "(3, 'P1', 'Ann', 'Smith', '2021-01-01 00:00:00', 'P1\\', 'rec3', 1.90, 1, 1, 1, 1, 1, 1, 0)");
        // Baker is exposed in record 1 and not in record 2; the later row decides, so the flag
        // ends up false.
        Epr.Run("insert into tblJobs (recordid, jobid, exposed) values (1, 1, 1), (1, 2, 0), (2, 1, 0)");
        // Flour has two rows with different results, 3 and 1 in record 1 against 5 and 2 in record
        // 2. The first row is the one expected back.
        Epr.Run("insert into tblAgents (recordid, agentid, confirmed, challengeresult, igeresult) values "
                "(1, 1, 1, 3, 1), (2, 1, 1, 5, 2), (2, 2, 0, 1, 0)");
        Epr.Run("insert into tblTreatments (recordid, treatmentid) values (1, 1), (2, 2), (2, 1)");
        Epr.Run("insert into tblSets (recordid, setid) values (2, 2), (3, 1)");
        // The blank after ANN and the small letters of smith must not count as a different name.
        Epr.HospitalPatient("P1", "ANN ", "smith", "F", "7", "1960-05-04");
        Module.OpenAllEPR(Epr.ConnectionString());
        Module.OpenAllDemographic(Epr.ConnectionString());
    }

    TEPRStandInDatabase Epr;
    TdmEPR Module;
};

} // namespace

TEST_F(GetRecordDataTest, GathersThePatientsPlottedRecordsAndTheHospitalsDetails)
{
    TNewRecordData data;
    // Asks for the record that is not plotted: its own row gives file, meter and start date, while
    // the values shared with other records come from records 1 and 2.
    Module.getRecordData(data, 3, "P1");
    EXPECT_EQ(data.PID, "P1");
    EXPECT_EQ(data.RecordID, 3);
    // The record's own row.
    EXPECT_EQ(data.Filename, "rec3");
    EXPECT_EQ(data.RelFilePath, "P1\\");
    EXPECT_EQ(data.SMeter, "Mini-Wright Digital");
    EXPECT_EQ(data.Meter, omMiniWrightDigital);
    EXPECT_EQ(data.StartDate, EncodeDate(2021, 1, 1));
    // The plotted records, newest value winning; "null" in any case is no value.
    EXPECT_FLOAT_EQ(data.Height, 1.70f) << "the tallest plotted record";
    EXPECT_EQ(data.SRace, "Asian");
    EXPECT_EQ(data.Race, orAsian);
    EXPECT_EQ(data.Workplace, "Acme");
    EXPECT_EQ(data.ExposureLevel, "High");
    // One reason from each plotted record: the positive one from record 1, the negative one from
    // record 2. The "Null" text and "NOT A POSITIVE GOLD STANDARD" count as no reason, and the
    // texts come back in small letters.
    EXPECT_EQ(RecordDataTexts(*data.GoldStandards()),
              QStringList({"specific challenge", "negative challenge"}));
    // Jobs sorted, one entry each with the last row's flag.
    EXPECT_EQ(RecordDataTexts(*data.Jobs()), QStringList({"Baker", "Welder"}));
    EXPECT_FALSE(data.Jobs()->getBoolObject(0));
    EXPECT_FALSE(data.Jobs()->getBoolObject(1));
    // Agents by exact name, the first row of each.
    ASSERT_EQ(data.Agents()->Count(), 2);
    EXPECT_EQ(data.Agents()->getAgentReadOnly(0)->Agent(), "Flour");
    EXPECT_EQ(data.Agents()->getAgentReadOnly(0)->ChallengeResult(), ocrLate);
    EXPECT_EQ(data.Agents()->getAgentReadOnly(0)->IgEResult(), tsYes);
    EXPECT_EQ(data.Agents()->getAgentReadOnly(1)->Agent(), "flour");
    // Treatments and sets of the newest plotted record.
    EXPECT_EQ(RecordDataTexts(*data.Treatments()), QStringList({"Beta agonist", "Steroid"}));
    // "Set A" belongs to record 3 alone, which is not plotted, and so stays out.
    EXPECT_EQ(RecordDataTexts(*data.Sets()), QStringList({"Set B"}));
    // The hospital system.
    EXPECT_EQ(data.FirstName2, "ANN ");
    EXPECT_EQ(data.DOB, EncodeDate(1960, 5, 4));
    EXPECT_EQ(data.Sex, tsFemale);
    EXPECT_TRUE(data.matchingNames());
    data.Surname2 = "Smyth";
    EXPECT_FALSE(data.matchingNames());
}

TEST_F(GetRecordDataTest, APatientWithNoPlottedRecordsAsksForRecordMinusOne)
{
    Epr.HospitalPatient("P9", "Bob", "Jones", "female", "7");
    TNewRecordData data;
    // Drops the calls made while opening, so the log below holds those of getRecordData alone.
    Module.cEPR().ClearCallLog();
    Module.getRecordData(data, 99, "P9");
    EXPECT_FLOAT_EQ(data.Height, 0);
    EXPECT_EQ(data.ExposureLevel, "Original");
    EXPECT_EQ(data.Workplace, "");
    EXPECT_EQ(data.SRace, "");
    EXPECT_EQ(data.GoldStandards()->Count(), 0);
    EXPECT_EQ(data.Sex, tsUnknown) << "only the letters m and f give a sex";
    EXPECT_EQ(data.Race, orAsian) << "from the ethnic code when tblMain names no race";
    EXPECT_EQ(data.Meter, omUnknown);
    // The order counts as well. With no newest plotted record to name, treatments and sets are
    // still asked for, with -1 as the record id.
    std::vector<TEPRCall> expected = {GetPatientJobsCall("P9"), GetPatientAgentsCall("P9"),
                                      GetTreatmentsCall(-1), GetSetsCall(-1)};
    EXPECT_EQ(Module.cEPR().CallLog(), expected);
}

TEST(EPRPathsTest, PatientIdsAreRepairedForFolderNames)
{
    // "QXN" goes wherever it stands and in any case, as do blanks and characters not allowed in
    // folder names. It is taken out before the blanks: "q x n1" becomes "qxn1", where the other
    // order would leave "1".
    const std::pair<const char *, const char *> cases[] = {
        {" QXN 123/45 ", "12345"}, {"qXn9qxn8", "98"}, {"a\\b:c*d?e\"f<g>h|i", "abcdefghi"},
        {"12345", "12345"},        {"  ", ""},         {"q x n1", "qxn1"}};
    for (const auto &[id, repaired] : cases)
        EXPECT_EQ(RepairedEPRPatientID(id), QString::fromUtf8(repaired)) << id;
}

TEST(EPRPathsTest, FoldersOfHistoricalRecordsComeFromTheIdOrTheStub)
{
    struct Case
    {
        const char *pid, *stub, *folder;
    };
    // An id of two or more characters is cut into pairs, three at most: 12345 gives 12, 34 and 5.
    // A shorter id falls back to the stub under "nopatientid", where a character without a partner
    // is dropped: "abc" gives only "ab".
    const Case cases[] = {
        {"1234567", "x", "12\\34\\56\\"},
        {"123456", "x", "12\\34\\56\\"},
        {"12345", "x", "12\\34\\5\\"},
        {"123", "x", "12\\3\\"},
        {"12", "x", "12\\"},
        {"1", "ab", "nopatientid\\ab\\"},
        {"", "a", "nopatientid\\"},
        {"", "abc", "nopatientid\\ab\\"},
        {"", "abcd", "nopatientid\\ab\\cd\\"},
        {"", "abcdefg", "nopatientid\\ab\\cd\\ef\\"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HistoricalRelativePath(c.pid, c.stub), QString::fromUtf8(c.folder))
            << c.pid << " " << c.stub;
    // Digits are joined across the letters between them, and a stub without digits gives "0", so
    // the result can be converted to a number.
    EXPECT_EQ(EPRFileStubDigits("ab1c23"), "123");
    EXPECT_EQ(EPRFileStubDigits("abc"), "0");
}

TEST(EPRPathsTest, AFolderLeadingOutOfTheRootIsRefused)
{
    // Repairing an id keeps its dots, so a path out of the root can still arise and has to be
    // caught by CheckEPRRelativePath.
    EXPECT_EQ(HistoricalRelativePath(RepairedEPRPatientID("....12"), "x"), "..\\..\\12\\");
    // A part that is just "." or ".." is refused wherever it stands and with either slash, even in
    // "12\..\", which would only lead back to the root.
    for (const char *folder : {"..\\..\\12\\", "12\\.\\", "../x/", "12\\..\\"})
        EXPECT_THROW(CheckEPRRelativePath(folder), EEPR) << folder;
    // Dots inside a longer name are allowed: "3." and "..4" are ordinary folder names here.
    EXPECT_NO_THROW(CheckEPRRelativePath("12\\3.\\..4\\"));
    EXPECT_EQ(EPRLocalPath("/srv/epr/12\\34\\"), "/srv/epr/12/34/");
}
