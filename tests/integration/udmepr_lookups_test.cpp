/*
 * Checks how LookupIDs turns the names in a record into ids of the lookup tables, asking about
 * each name that a table does not have. SetUp fills both sides with names that partly agree; a
 * test scripts an answer per unknown name and calls LookupIDs. The answers act on two places, the
 * record and the tables, while the ids are collected in the module's RaveVuriData. A separate test
 * at the end covers the list that joins error messages into one text.
 */
#include "integration/udmepr.h"

#include "support/eprstandindatabase.h"
#include "support/recordbuilder.h"
#include "support/scriptedeprquestions.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TTelvoAgentContainer> LookupAgent(const QString &name, bool confirmed)
{
    auto agent = std::make_unique<TTelvoAgentContainer>();
    agent->Editable()->setAgent(name);
    agent->Editable()->setConfirmed(confirmed);
    return agent;
}

// Copies the list into a QStringList, so that a whole list can be compared in one expectation,
// order included.
QStringList ListTexts(const TJarnStringListReadOnly &list)
{
    QStringList texts;
    for (int i = 0; i < list.Count(); ++i)
        texts << list.getByIndex(i);
    return texts;
}

// A record with agents, jobs, treatments and sets, and a stand-in that knows most of its values.
class LookupIDsTest : public ::testing::Test
{
protected:
    // Four names are missing from the tables: "Novel agent", "Pilot", "Beta" and the race "Asian".
    // "flour", "baker" and "ACME" differ from their entries only in letter case, and "Beta" is
    // only the beginning of "Beta agonist", which does not count as a match.
    void SetUp() override
    {
        TDemographic &demographic = Record.Demographic();
        for (auto [name, confirmed] :
             {std::pair{"flour", true}, {"Novel agent", false}, {"Isocyanate", false}}) {
            auto agent = LookupAgent(name, confirmed);
            demographic.Agents()->Add(agent);
        }
        demographic.Jobs()->Add("baker");
        // Sets the flag of "baker", the first job, which comes back as the 1 in FJobExposedIDs.
        demographic.Jobs()->setBoolObject(0, true);
        demographic.Jobs()->Add("Pilot");
        demographic.Treatments()->Add("Steroid");
        demographic.Treatments()->Add("Beta");
        demographic.DevSets()->Add("Set A");
        demographic.setWorkplace("ACME");
        demographic.setExposure("High");
        demographic.setRace(orAsian);
        // Ids follow the position in these lists: Isocyanate is 1 and Flour 2, the reverse of
        // their order in the record.
        Epr.Names("tblAgentsConstrain", {"Isocyanate", "Flour"});
        Epr.Names("tblJobsConstrain", {"Baker"});
        Epr.Names("tblTreatmentsConstrain", {"Steroid", "Beta agonist"});
        Epr.Names("tblSetsConstrain", {"Set A"});
        Epr.Names("tblCompanies", {"Acme"});
        Epr.Names("tblExposureLevels", {"Low", "High"});
        // These tables get the record's own texts, so their lookups succeed and add no question to
        // the ones the tests expect.
        Epr.Names("tblConfound", {demographic.ConfoundingFactorsString()});
        Epr.Names("tblPosGS", {demographic.PosGSReasonString()});
        Epr.Names("tblNegGS", {demographic.NegGSReasonString()});
        Epr.Names("tblMeters", {demographic.MeterTypeName()});
        Epr.Names("tblRace", {"Caucasian", "Martian"});
        Module.OpenAllEPR(Epr.ConnectionString());
    }

    // Declared before Module and therefore destroyed after it, so the database outlives the module
    // that opened it.
    TEPRStandInDatabase Epr;
    TdmEPR Module;
    TRecordBuilder Record;
    TScriptedEPRQuestions Questions;
};

} // namespace

TEST_F(LookupIDsTest, FindsIgnoringCaseAndAsksAboutTheRest)
{
    // Answers are found by the name asked about. Remove takes the name out of the record, New adds
    // it to the table, and Spelling replaces it in the record by a name the table has.
    Questions.Answers = {{"Novel agent", Questions.Remove()},
                         {"Pilot", Questions.New("Pilot")},
                         {"Beta", Questions.Spelling("Beta agonist")},
                         {"Asian", Questions.New("Asian")}};
    ASSERT_TRUE(Module.LookupIDs(Record.Record()));
    // The lists are worked through first, agents, jobs and treatments, and the single values
    // follow.
    EXPECT_EQ(Questions.AskedValues(), QStringList({"Novel agent", "Pilot", "Beta", "Asian"}));
    EXPECT_TRUE(Questions.Asked[0].AllowRemove);
    EXPECT_EQ(Questions.Asked[0].Description, "agent");
    EXPECT_EQ(Questions.Asked[0].TableValues, QStringList({"Isocyanate", "Flour"}));
    EXPECT_FALSE(Questions.Asked[3].AllowRemove) << "single values cannot be removed";
    EXPECT_EQ(Questions.Asked[3].Description, "race");

    const TDatabaseRaveVuriData &ids = Module.RaveVuriData();
    // Agents from the last to the first, with their confirmed flags alongside.
    EXPECT_EQ(ids.FAgentIDs, QList<int>({1, 2}));
    EXPECT_EQ(ids.FAgentConfirmedIDs, QList<int>({0, 1}));
    // "Pilot" is added behind "Baker" and so gets id 2; the ids run from the last job to the
    // first, as for the agents, and the exposed flags run alongside.
    EXPECT_EQ(ids.FJobIDs, QList<int>({2, 1}));
    EXPECT_EQ(ids.FJobExposedIDs, QList<int>({0, 1}));
    // "Beta" takes the id of the spelling chosen for it, "Beta agonist", which is 2.
    EXPECT_EQ(ids.FTreatmentIDs, QList<int>({2, 1}));
    EXPECT_EQ(ids.FSetIDs, QList<int>({1}));
    EXPECT_EQ(ids.FCompanyID, 1);
    EXPECT_EQ(ids.FExposureLevelID, 2);
    EXPECT_EQ(ids.FRaceID, 3) << "the new race's id";
    EXPECT_EQ(Epr.Column("select name from tblRace order by id"),
              QStringList({"Caucasian", "Martian", "Asian"}));
    EXPECT_EQ(Epr.Column("select name from tblJobsConstrain order by id"), QStringList({"Baker", "Pilot"}));

    // The record takes the chosen spellings and loses the removed agent; a value found ignoring case
    // keeps its own.
    const TDemographicReadOnly &demographic = *Record.View().Demographic();
    // The lines below index the list, so a wrong count has to end the test here.
    ASSERT_EQ(demographic.Agents()->Count(), 2);
    EXPECT_EQ(demographic.Agents()->getAgentReadOnly(0)->Agent(), "flour");
    EXPECT_EQ(demographic.Agents()->getAgentReadOnly(1)->Agent(), "Isocyanate");
    EXPECT_EQ(ListTexts(*demographic.Jobs()), QStringList({"baker", "Pilot"}));
    EXPECT_EQ(ListTexts(*demographic.Treatments()), QStringList({"Steroid", "Beta agonist"}));
    EXPECT_EQ(demographic.Workplace(), "ACME");
}

// The three answers each leave a different trace: New has written to a table, Remove has changed
// the record, and Cancel ends the run with false.
TEST_F(LookupIDsTest, ACancelStopsAndARollbackRemovesTheNewValues)
{
    Questions.Answers = {{"Novel agent", Questions.New("Novel agent")},
                         {"Pilot", Questions.Remove()},
                         {"Beta", Questions.Cancel("Beta")}};
    // The transaction is opened by the caller, around LookupIDs. Rolling it back takes the new
    // agent out of the table but does not touch the record in memory.
    Module.cEPR().BeginTrans();
    EXPECT_FALSE(Module.LookupIDs(Record.Record()));
    Module.cEPR().RollbackTrans();
    EXPECT_EQ(Epr.Column("select name from tblAgentsConstrain order by id"),
              QStringList({"Isocyanate", "Flour"}));
    // The answers given before the cancel stay in the record.
    EXPECT_EQ(ListTexts(*Record.View().Demographic()->Jobs()), QStringList({"baker"}));
    // "Asian" is not among them: after the cancel no further name is looked up.
    EXPECT_EQ(Questions.AskedValues(), QStringList({"Novel agent", "Pilot", "Beta"}));
}

// "Martian" is in tblRace, so the table accepts the spelling, but the record holds its race as an
// enumeration value and cannot take that name. The other three answers only clear the way to this
// question.
TEST_F(LookupIDsTest, ASpellingTheRecordCannotTakeRaises)
{
    Questions.Answers = {{"Novel agent", Questions.Remove()},
                         {"Pilot", Questions.Remove()},
                         {"Beta", Questions.Remove()},
                         {"Asian", Questions.Spelling("Martian")}};
    EXPECT_THROW(Module.LookupIDs(Record.Record()), Exception);
}

// The line break stands between messages and not after the last, so one message gives just its own
// text and an empty list gives an empty one.
TEST(TDatabaseErrorListTest, TextJoinsTheMessagesAndIndexesAreChecked)
{
    TDatabaseErrorList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("one", true, false, false);
    EXPECT_EQ(list.Text(), "one");
    list.Add("two", false, true, true);
    // Goes in front and moves the others up, so "two" is now at index 2 and has kept its flags.
    list.Insert(0, {"zero"});
    EXPECT_EQ(list.Text(), "zero\r\none\r\ntwo");
    EXPECT_TRUE(list.getByIndex(2).showstopper);
    // Count() is one past the last valid index, the nearest value that has to raise.
    EXPECT_THROW(list.getByIndex(list.Count()), EListError);
}
