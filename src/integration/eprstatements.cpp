/*
 * Makes the statements and stored procedure calls with which EPR records are read and saved; it
 * builds texts and values and leaves running them to a connection. The dialects part where texts
 * are concatenated, a new id is returned or rows are deleted by way of another table. Calls list
 * their parameters in a fixed order, because the ODBC call has only "?" marks and passes them by
 * position. The two calls that write a tblMain row share one parameter list, varied in the visit
 * type, a middle stretch and the direction of @recordid.
 */
#include "integration/eprstatements.h"

#include <cmath>

QString EPRTableName(TEPRTable table)
{
    // Indexed by TEPRTable, so the names have to keep the enum's order; a table counted there but
    // not named here would get a null entry.
    static const char *const names[EPRTableCount] = {
        "tblAgentsConstrain", "tblNegGS",        "tblConfound",       "tblPosGS",  "tblTreatmentsConstrain",
        "tblSetsConstrain",   "tblCompanies",    "tblExposureLevels", "tblMeters", "tblRace",
        "tblJobsConstrain",   "tblConfiguration"};
    return QLatin1String(names[table]);
}

// The parts go in as SQL, so a literal brings its own quotes: surname, "', '" and firstname give
// "surname || ', ' || firstname" for SQLite, where "+" would add numbers, and "surname + ', ' +
// firstname" for SQL Server.
QString EPRConcat(TEPRDialect dialect, const QStringList &parts)
{
    return parts.join(dialect == TEPRDialect::SQLite ? QStringLiteral(" || ") : QStringLiteral(" + "));
}

TEPRStatement SelectTableStatement(TEPRTable table)
{
    return {QStringLiteral("select * from ") + EPRTableName(table), {}};
}

TEPRStatement FileInDatabaseStatement(const QString &fileStub)
{
    return {QStringLiteral("select filename from tblMain where filename = ?"), {fileStub}};
}

// The outer join keeps a record without a meter; its metername is then null.
TEPRStatement RecordMainStatement(int recordID)
{
    return {QStringLiteral("Select main.firstname, main.surname, main.startdate, main.relativepath, "
                           "main.filename, main.height, meter.name as metername from tblMain main left outer "
                           "join tblMeters meter on (main.meter = meter.id) where main.recordid = ?"),
            {recordID}};
}

// Outer joins keep a record whose race, company, exposure or gold standards are not set, with null
// for the missing names.
TEPRStatement PatientPlottedRecordsStatement(const QString &pid)
{
    return {
        QStringLiteral(
            "Select main.recordid, main.startdate, main.height, race.name as racename, companies.name as "
            "companyname, exposure.name as exposurename, posgs.name as posgsname, neggs.name as neggsname "
            "from tblMain main left outer join tblRace race on (main.race = race.id) left outer join "
            "tblCompanies companies on (main.company = companies.id) left outer join tblExposureLevels "
            "exposure on (main.exposure = exposure.id) left outer join tblPosGS posgs on (main.posgs = "
            "posgs.id) left outer join tblNegGS neggs on (main.neggs = neggs.id) where (main.pid = ?) and "
            "(plotted = 1) order by main.startdate asc"),
        {pid}};
}

// Finds the patient's other plotted records. A row with a null filename is left out as well, since
// "!=" is not true for null.
TEPRStatement CombinedRecordsStatement(const QString &pid, const QString &fileStub)
{
    return {QStringLiteral("select filename, relativepath from tblMain where (pid = ?) and (plotted = 1) and "
                           "(deleted = 0) and (filename != ?)"),
            {pid, fileStub}};
}

// Gives seven statements that belong together: six for the record's own details and one for the
// patient. For record 7 of a patient who also has record 9, the first six touch 7 alone, while the
// last also removes those errors of 9 that are marked both deleteonsave and combined. The tblMain
// rows stay, and the last statement needs them to find the patient's records.
std::vector<TEPRStatement> DeleteRecordDetailsStatements(TEPRDialect dialect, int recordID,
                                                         const QString &pid)
{
    std::vector<TEPRStatement> statements;
    for (const char *table : {"tblAgents", "tblTreatments", "tblSets", "tblJobs", "tblOpinions"})
        statements.push_back(
            {QStringLiteral("delete from %1 where recordid = ?").arg(QLatin1String(table)), {recordID}});
    // Errors without the deleteonsave mark are kept, so tblErrors cannot join the tables above.
    statements.push_back(
        {QStringLiteral("delete from tblErrors where (recordid = ?) and (deleteonsave = 1)"), {recordID}});
    // SQLite deletes through no join.
    if (dialect == TEPRDialect::SQLite)
        statements.push_back(
            {QStringLiteral("delete from tblerrors where (recordid in (select tblmain.recordid "
                            "from tblmain where (tblmain.pid = ?))) and (deleteonsave = 1) "
                            "and (combined = 1)"),
             {pid}});
    else
        statements.push_back(
            {QStringLiteral("delete tblerrors from tblerrors inner join tblmain on "
                            "(tblerrors.recordid = tblmain.recordid) where (tblmain.pid = ?) "
                            "and (tblerrors.deleteonsave = 1) and (tblerrors.combined = 1)"),
             {pid}});
    return statements;
}

// The insert answers one row with the new id, so it has to be run through Query; Execute drops the
// rows. SQL Server wants its "output" clause before "values", SQLite its "returning" at the end.
TEPRStatement InsertLookupValueStatement(TEPRDialect dialect, TEPRTable table, const QString &name)
{
    const QString format = dialect == TEPRDialect::SQLite
                               ? QStringLiteral("insert into %1 (name) values (?) returning id")
                               : QStringLiteral("insert into %1 (name) output inserted.id values (?)");
    return {format.arg(EPRTableName(table)), {name}};
}

namespace {

TEPRParameter InParameter(const char *name, const QVariant &value)
{
    return {QLatin1String(name), value, false};
}

} // namespace

TEPRCall GetPatientJobsCall(const QString &pid)
{
    return {QStringLiteral("pf_getPatientJobs"), {InParameter("@pid", pid)}};
}

TEPRCall GetPatientAgentsCall(const QString &pid)
{
    return {QStringLiteral("pf_getPatientAgents"), {InParameter("@pid", pid)}};
}

// Asks by record, while the job and agent calls ask by patient and so gather from all of the
// patient's records.
TEPRCall GetTreatmentsCall(int recordID)
{
    return {QStringLiteral("pf_getTreatments"), {InParameter("@recordid", recordID)}};
}

TEPRCall GetSetsCall(int recordID)
{
    return {QStringLiteral("pf_getSets"), {InParameter("@recordid", recordID)}};
}

TEPRCall GetRecordCheckDataCall(int recordID)
{
    return {QStringLiteral("pf_getRecordCheckData"), {InParameter("@recordid", recordID)}};
}

TEPRCall GetPidCheckCall(const QString &pid)
{
    return {QStringLiteral("pf_GetPidCheck"), {InParameter("@pid", pid)}};
}

TEPRCall GetPatientCall(const QString &patientID)
{
    return {QStringLiteral("pr_GetPatient"), {InParameter("@Patient_ID", patientID)}};
}

// agentID is the id of a tblAgentsConstrain row, through which pf_getPatientAgents finds the name,
// so a new agent has to be inserted there first.
TEPRCall AddAgentCall(int recordID, int agentID, int confirmedID)
{
    return {QStringLiteral("pf_AddAgent"),
            {InParameter("@recordid", recordID), InParameter("@agentid", agentID),
             InParameter("@confirmedid", confirmedID)}};
}

TEPRCall AddJobCall(int recordID, int jobID, int exposedID)
{
    return {QStringLiteral("pf_AddJob"),
            {InParameter("@recordid", recordID), InParameter("@jobid", jobID),
             InParameter("@exposedid", exposedID)}};
}

TEPRCall AddDevSetCall(int recordID, int setID)
{
    return {QStringLiteral("pf_AddDevSet"),
            {InParameter("@recordid", recordID), InParameter("@setid", setID)}};
}

TEPRCall AddTreatmentCall(int recordID, int treatmentID)
{
    return {QStringLiteral("pf_AddTreatment"),
            {InParameter("@recordid", recordID), InParameter("@treatmentid", treatmentID)}};
}

TEPRCall AddOpinionCall(int recordID, const QString &opinion, const QString &score, const QString &userName,
                        TDateTime opinionDate)
{
    return {QStringLiteral("pf_AddOpinion"),
            {InParameter("@recordid", recordID), InParameter("@opinion", opinion),
             InParameter("@score", score), InParameter("@username", userName),
             InParameter("@opiniondate", EPRDateValue(opinionDate))}};
}

// The flags travel as 1 and 0, the values DeleteRecordDetailsStatements tests for. An error with
// deleteOnSave goes with its record's details; with combined as well, it also goes when the
// details of another record of the same patient are deleted.
TEPRCall AddErrorCall(int recordID, const QString &error, TDateTime errorDate, bool deleteOnSave,
                      bool combined)
{
    return {QStringLiteral("pf_AddError"),
            {InParameter("@recordid", recordID), InParameter("@error", error),
             InParameter("@errordate", EPRDateValue(errorDate)),
             InParameter("@deleteonsave", deleteOnSave ? 1 : 0), InParameter("@combined", combined ? 1 : 0)}};
}

TEPRCall SetCombinedPicCall(const QString &pid, bool anyErrors, const QString &combinedPic)
{
    return {QStringLiteral("pf_setCombinedPic"),
            {InParameter("@pid", pid), InParameter("@anyerrors", anyErrors ? 1 : 0),
             InParameter("@combinedpic", combinedPic)}};
}

namespace {

// NaN and the infinities become a null that still has the type double, while 2.5 stays 2.5.
QVariant ScoreValue(double value)
{
    return std::isfinite(value) ? QVariant(value) : QVariant(QMetaType::fromType<double>());
}

// The parameters the two row procedures share, up to @height and from @quality on; add gives the
// add-only parameters between them.
std::vector<TEPRParameter> RowParameters(const TEPRRecordRow &row, const QVariant &visitType,
                                         const std::vector<TEPRParameter> &addOnly, bool recordIDOut)
{
    std::vector<TEPRParameter> parameters = {InParameter("@pid", row.pid),
                                             InParameter("@firstname", row.firstname),
                                             InParameter("@surname", row.surname),
                                             InParameter("@race", row.race),
                                             InParameter("@height", ScoreValue(row.height)),
                                             InParameter("@visittype", visitType),
                                             InParameter("@relativepath", row.relativepath)};
    // The only stretch whose length differs: seven entries when adding, one when updating.
    parameters.insert(parameters.end(), addOnly.begin(), addOnly.end());
    const std::vector<TEPRParameter> rest = {
        InParameter("@quality", row.quality),
        InParameter("@company", row.company),
        InParameter("@posgs", row.posgs),
        InParameter("@neggs", row.neggs),
        InParameter("@meter", row.meter),
        InParameter("@confound", row.confound),
        InParameter("@exposure", row.exposure),
        InParameter("@startdate", EPRDateValue(row.startdate)),
        InParameter("@enddate", EPRDateValue(row.enddate)),
        InParameter("@telvo2b", ScoreValue(row.telvo2b)),
        InParameter("@telvo2bdesc", QStringLiteral("Telvo 2b score, all complexes")),
        InParameter("@ostikabs", ScoreValue(row.ostikabs)),
        InParameter("@ostikpcnt", ScoreValue(row.ostikpcnt)),
        InParameter("@ostikdesc", QStringLiteral("Ostik score on interpreted data")),
        InParameter("@hourly", ScoreValue(row.hourly)),
        InParameter(
            "@hourlydesc",
            QStringLiteral("Area difference (L/Min) between average work and rest graphs by time of day")),
        InParameter("@hasopinion", row.hasopinion),
        InParameter("@interpretation", row.interpretation),
        InParameter("@dailypic", row.dailypic),
        InParameter("@hourlypic", row.hourlypic),
        InParameter("@hourlyfwpic", row.hourlyfwpic),
        InParameter("@shifttrendspic", row.shifttrendspic),
        InParameter("@conclusionspic", row.conclusionspic),
        InParameter("@datasheetpic", QString()),
        {QStringLiteral("@recordid"), row.recordid, recordIDOut},
        InParameter("@nonhospitalrecord", QVariant::fromValue<qint16>(row.nonhospitalrecord ? 1 : 0))};
    parameters.insert(parameters.end(), rest.begin(), rest.end());
    return parameters;
}

} // namespace

// Plotted is sent as 1, so the new row meets the searches' plotted condition at once. @recordid is
// in-out: after the call the new id is read from the call, as the row is left unchanged.
TEPRCall AddRaveVuriRecordCall(const TEPRRecordRow &row)
{
    return {QStringLiteral("pf_AddRaveVuriRecord"),
            RowParameters(row, 1,
                          {InParameter("@filename", row.filename), InParameter("@ifilename", row.ifilename),
                           InParameter("@usernamemodified", row.usernamemodified), InParameter("@plotted", 1),
                           InParameter("@plotdate", EPRDateValue(row.plotdate)),
                           InParameter("@copyinnotes", 1), InParameter("@stored", 1)},
                          true)};
}

TEPRCall UpdateRaveVuriRecordCall(const TEPRRecordRow &row)
{
    return {QStringLiteral("pf_upateRaveVuriRecord"),
            RowParameters(row, QVariant(QMetaType::fromType<int>()),
                          {InParameter("@usernamemodified", row.usernamemodified)}, false)};
}
