#include "integration/eprstatements.h"

#include "support/eprstandindatabase.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A built statement with the text and values wanted of it; the name is printed when a check fails,
// to tell which row of the table it was.
struct TStatementCase
{
    const char *name;
    TEPRStatement statement;
    const char *text;
    QVariantList values;
};

} // namespace

TEST(EPRStatementsTest, TheTSQLTextsWithTheirBoundValues)
{
    // The quote, dashes and percent sign may turn up only among the values; in the texts their
    // place is held by "?".
    const QString hostile = QStringLiteral("O'Neil -- %");
    // Texts are compared character for character. The pieces of a literal are joined as they
    // stand, so a space at the end of a piece counts.
    const TStatementCase cases[] = {
        {"file in database",
         FileInDatabaseStatement(hostile),
         "select filename from tblMain where filename = ?",
         {hostile}},
        {"record",
         RecordMainStatement(42),
         "Select main.firstname, main.surname, main.startdate, main.relativepath, main.filename, "
         "main.height, "
         "meter.name as metername from tblMain main left outer join tblMeters meter on (main.meter = "
         "meter.id) "
         "where main.recordid = ?",
         {42}},
        {"plotted records",
         PatientPlottedRecordsStatement(hostile),
         "Select main.recordid, main.startdate, main.height, race.name as racename, companies.name as "
         "companyname, exposure.name as exposurename, posgs.name as posgsname, neggs.name as neggsname from "
         "tblMain main left outer join tblRace race on (main.race = race.id) left outer join tblCompanies "
         "companies on (main.company = companies.id) left outer join tblExposureLevels exposure on "
         "(main.exposure = exposure.id) left outer join tblPosGS posgs on (main.posgs = posgs.id) left outer "
         "join tblNegGS neggs on (main.neggs = neggs.id) where (main.pid = ?) and (plotted = 1) order by "
         "main.startdate asc",
         {hostile}},
        {"combined records",
         CombinedRecordsStatement("123", "rec7"),
         "select filename, relativepath from tblMain where (pid = ?) and (plotted = 1) and (deleted = 0) and "
         "(filename != ?)",
         {"123", "rec7"}},
        {"table", SelectTableStatement(etSetsConstrain), "select * from tblSetsConstrain", {}},
        {"new lookup value",
         InsertLookupValueStatement(TEPRDialect::SQLServer, etCompanies, hostile),
         "insert into tblCompanies (name) output inserted.id values (?)",
         {hostile}},
        {"new lookup value, stand-in",
         InsertLookupValueStatement(TEPRDialect::SQLite, etRace, "x"),
         "insert into tblRace (name) values (?) returning id",
         {"x"}},
    };
    for (const TStatementCase &c : cases) {
        EXPECT_EQ(c.statement.Text, QLatin1String(c.text)) << c.name;
        EXPECT_EQ(c.statement.Values, c.values) << c.name;
    }
}

TEST(EPRStatementsTest, DeletingARecordsDetailsInOrder)
{
    // The first five statements clear a record's rows entirely, while errors go only where
    // deleteonsave is 1. The last goes by patient, not record, and so reaches the combined errors
    // of the patient's other records.
    const std::vector<TEPRStatement> server = DeleteRecordDetailsStatements(TEPRDialect::SQLServer, 7, "P'1");
    const std::vector<TEPRStatement> expected = {
        {"delete from tblAgents where recordid = ?", {7}},
        {"delete from tblTreatments where recordid = ?", {7}},
        {"delete from tblSets where recordid = ?", {7}},
        {"delete from tblJobs where recordid = ?", {7}},
        {"delete from tblOpinions where recordid = ?", {7}},
        {"delete from tblErrors where (recordid = ?) and (deleteonsave = 1)", {7}},
        {"delete tblerrors from tblerrors inner join tblmain on (tblerrors.recordid = tblmain.recordid) "
         "where "
         "(tblmain.pid = ?) and (tblerrors.deleteonsave = 1) and (tblerrors.combined = 1)",
         {"P'1"}},
    };
    EXPECT_EQ(server, expected);
    const std::vector<TEPRStatement> standIn = DeleteRecordDetailsStatements(TEPRDialect::SQLite, 7, "P'1");
    // Stops the test on a different size, since the loop below indexes both lists.
    ASSERT_EQ(standIn.size(), expected.size());
    // Compares the first six of the seven statements. The last is left out because its delete with
    // a join is T-SQL that SQLite does not accept.
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_EQ(standIn[i], expected[i]);
}

TEST(EPRStatementsTest, TheStandInRunsEveryStatementAndDeletesOnlyWhatItShould)
{
    TEPRStandInDatabase epr;
    epr.Run(
        "insert into tblMain (recordid, pid, filename, plotted) values (7, 'P1', 'a', 1), (8, 'P1', 'b', 1), "
        "(9, 'P2', 'c', 1)");
    // Each row tries one condition: "own" goes with record 7 and "combined" through its patient,
    // although it belongs to record 8. The two kept rows have deleteonsave 0, and "other patient"
    // belongs to P2.
    epr.Run(
        "insert into tblErrors (recordid, error, deleteonsave, combined) values (7, 'own', 1, 0), "
        "(7, 'kept', 0, 0), (8, 'combined', 1, 1), (8, 'combined kept', 0, 1), (9, 'other patient', 1, 1)");
    epr.Run("insert into tblAgents (recordid, agentid, confirmed) values (7, 1, 1), (8, 1, 1)");
    TEPRConnection connection;
    connection.Open(epr.ConnectionString());
    // The patient is stored as "P1" but asked for as "p1". The combined error must still go, so
    // the match has to ignore letter case.
    for (const TEPRStatement &statement : DeleteRecordDetailsStatements(TEPRDialect::SQLite, 7, "p1"))
        connection.Execute(statement);
    EXPECT_EQ(epr.Column("select error from tblErrors order by rowid"),
              QStringList({"kept", "combined kept", "other patient"}));
    EXPECT_EQ(epr.Column("select recordid from tblAgents"), QStringList({"8"}));
    EXPECT_EQ(connection.Query(CombinedRecordsStatement("P1", "a")).RowCount(), 1);
    EXPECT_EQ(connection.Query(PatientPlottedRecordsStatement("P1")).RowCount(), 2);
    // Record 9 was given no meter; the left outer join still returns it.
    EXPECT_EQ(connection.Query(RecordMainStatement(9)).RowCount(), 1);
    // Run with Query rather than Execute because the insert answers a row holding the new id, 1
    // for the first meter.
    const TDataRows id =
        connection.Query(InsertLookupValueStatement(TEPRDialect::SQLite, etMeters, "Mini-Wright"));
    EXPECT_EQ(FieldAsInteger(id.Value(0, "id")), 1);
}

TEST(EPRStatementsTest, TheProceduresWithTheirParametersInDeclaredOrder)
{
    const TDateTime when = EncodeDateTime(2021, 6, 1, 9, 15, 0, 0);
    // Matched with the expected texts by position, so a call added here needs its text at the same
    // place below.
    const TEPRCall calls[] = {
        GetPatientJobsCall("p"),
        GetPatientAgentsCall("p"),
        GetTreatmentsCall(-1),
        GetSetsCall(3),
        GetRecordCheckDataCall(3),
        GetPidCheckCall("p"),
        GetPatientCall("p"),
        AddAgentCall(3, 4, 1),
        AddJobCall(3, 5, 0),
        AddDevSetCall(3, 6),
        AddTreatmentCall(3, 7),
        AddOpinionCall(3, "it's work", "Definite", "dom/user", when),
        AddErrorCall(3, "message", when, true, false),
        SetCombinedPicCall("p", true, "12\\34\\pdailyc.emf"),
    };
    const char *const expected[] = {
        "{call pf_getPatientJobs(?)} @pid=p",
        "{call pf_getPatientAgents(?)} @pid=p",
        "{call pf_getTreatments(?)} @recordid=-1",
        "{call pf_getSets(?)} @recordid=3",
        "{call pf_getRecordCheckData(?)} @recordid=3",
        "{call pf_GetPidCheck(?)} @pid=p",
        "{call pr_GetPatient(?)} @Patient_ID=p",
        "{call pf_AddAgent(?, ?, ?)} @recordid=3 @agentid=4 @confirmedid=1",
        "{call pf_AddJob(?, ?, ?)} @recordid=3 @jobid=5 @exposedid=0",
        "{call pf_AddDevSet(?, ?)} @recordid=3 @setid=6",
        "{call pf_AddTreatment(?, ?)} @recordid=3 @treatmentid=7",
        "{call pf_AddOpinion(?, ?, ?, ?, ?)} @recordid=3 @opinion=it's work @score=Definite "
        "@username=dom/user "
        "@opiniondate=2021-06-01T09:15:00",
        "{call pf_AddError(?, ?, ?, ?, ?)} @recordid=3 @error=message @errordate=2021-06-01T09:15:00 "
        "@deleteonsave=1 @combined=0",
        "{call pf_setCombinedPic(?, ?, ?)} @pid=p @anyerrors=1 @combinedpic=12\\34\\pdailyc.emf",
    };
    ASSERT_EQ(std::size(calls), std::size(expected));
    for (size_t i = 0; i < std::size(calls); ++i) {
        // Builds the call's text followed by " name=value" for each parameter in order, so one
        // comparison covers the procedure, the number of marks, the names and the values.
        QString text = ODBCCallText(calls[i]);
        for (const TEPRParameter &parameter : calls[i].Parameters) {
            const QVariant &v = parameter.Value;
            // A date is cut to its first 19 characters, as in "2021-06-01T09:15:00", which drops
            // any time zone suffix. Flags passed as true must appear as 1, so they have to be
            // bound as numbers: a bool would print "true".
            text += QLatin1Char(' ') + parameter.Name + QLatin1Char('=') +
                    (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate).left(19)
                                                        : v.toString());
            EXPECT_FALSE(parameter.InOut);
        }
        EXPECT_EQ(text, QLatin1String(expected[i]));
    }
}

TEST(EPRStatementsTest, TheRowProceduresTakeTheirParametersInDeclaredOrder)
{
    TEPRRecordRow row;
    row.pid = "12345";
    row.recordid = 7;
    row.ifilename = 42;
    // Stands for a score that could not be worked out; it must reach the database as null.
    row.telvo2b = std::numeric_limits<double>::quiet_NaN();
    row.nonhospitalrecord = true;
    const TEPRCall add = AddRaveVuriRecordCall(row);
    const TEPRCall update = UpdateRaveVuriRecordCall(row);
    const auto names = [](const TEPRCall &call) {
        QStringList list;
        for (const TEPRParameter &parameter : call.Parameters)
            list << parameter.Name;
        return list.join(' ');
    };
    // The 26 names that end both parameter lists. Adding puts 14 names before them, which makes
    // 40, and updating puts 8, which makes 34.
    const QString shared =
        "@quality @company @posgs @neggs @meter @confound @exposure @startdate @enddate @telvo2b "
        "@telvo2bdesc @ostikabs @ostikpcnt @ostikdesc @hourly @hourlydesc @hasopinion "
        "@interpretation @dailypic @hourlypic @hourlyfwpic @shifttrendspic @conclusionspic "
        "@datasheetpic @recordid @nonhospitalrecord";
    EXPECT_EQ(names(add),
              "@pid @firstname @surname @race @height @visittype @relativepath @filename @ifilename "
              "@usernamemodified @plotted @plotdate @copyinnotes @stored " +
                  shared);
    // Updating leaves out six names that adding sends: the file name, ifilename, the plotted flag
    // and date, copyinnotes and stored.
    EXPECT_EQ(names(update),
              "@pid @firstname @surname @race @height @visittype @relativepath @usernamemodified " + shared);
    EXPECT_EQ(add.Parameters.size(), 40u);
    EXPECT_EQ(update.Parameters.size(), 34u);
    EXPECT_EQ(ODBCCallText(update).count('?'), 34);
    EXPECT_EQ(add.Procedure, "pf_AddRaveVuriRecord");
    EXPECT_EQ(update.Procedure, "pf_upateRaveVuriRecord");
    // @recordid is the 25th shared name, so its index is 14 + 24 = 38 when adding and 8 + 24 = 32
    // when updating. Only adding gets a value back through it; a parameter put in before it moves
    // both indexes.
    EXPECT_TRUE(add.Parameters[38].InOut) << "the new id comes back";
    EXPECT_FALSE(update.Parameters[32].InOut);
    EXPECT_EQ(add.Value("@visittype").toInt(), 1);
    // Adding sends visit type 1, while updating sends null for the same row.
    EXPECT_TRUE(update.Value("@visittype").isNull());
    EXPECT_EQ(add.Value("@ifilename").toInt(), 42);
    EXPECT_TRUE(add.Value("@telvo2b").isNull()) << "a score that failed is no number";
    EXPECT_EQ(add.Value("@nonhospitalrecord").toInt(), 1);
    EXPECT_EQ(add.Value("@hourlydesc").toString(),
              "Area difference (L/Min) between average work and rest graphs by time of day");
}
