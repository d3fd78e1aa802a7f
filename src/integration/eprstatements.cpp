#include "integration/eprstatements.h"

QString EPRTableName(TEPRTable table)
{
    static const char *const names[EPRTableCount] = {
        "tblAgentsConstrain", "tblNegGS",        "tblConfound",       "tblPosGS",  "tblTreatmentsConstrain",
        "tblSetsConstrain",   "tblCompanies",    "tblExposureLevels", "tblMeters", "tblRace",
        "tblJobsConstrain",   "tblConfiguration"};
    return QLatin1String(names[table]);
}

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

TEPRStatement RecordMainStatement(int recordID)
{
    return {QStringLiteral("Select main.firstname, main.surname, main.startdate, main.relativepath, "
                           "main.filename, main.height, meter.name as metername from tblMain main left outer "
                           "join tblMeters meter on (main.meter = meter.id) where main.recordid = ?"),
            {recordID}};
}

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

TEPRStatement CombinedRecordsStatement(const QString &pid, const QString &fileStub)
{
    return {QStringLiteral("select filename, relativepath from tblMain where (pid = ?) and (plotted = 1) and "
                           "(deleted = 0) and (filename != ?)"),
            {pid, fileStub}};
}

std::vector<TEPRStatement> DeleteRecordDetailsStatements(TEPRDialect dialect, int recordID,
                                                         const QString &pid)
{
    std::vector<TEPRStatement> statements;
    for (const char *table : {"tblAgents", "tblTreatments", "tblSets", "tblJobs", "tblOpinions"})
        statements.push_back(
            {QStringLiteral("delete from %1 where recordid = ?").arg(QLatin1String(table)), {recordID}});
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

TEPRStatement InsertLookupValueStatement(TEPRDialect dialect, TEPRTable table, const QString &name)
{
    const QString format = dialect == TEPRDialect::SQLite
                               ? QStringLiteral("insert into %1 (name) values (?) returning id")
                               : QStringLiteral("insert into %1 (name) output inserted.id values (?)");
    return {format.arg(EPRTableName(table)), {name}};
}

namespace {

TEPRParameter In(const char *name, const QVariant &value)
{
    return {QLatin1String(name), value, false};
}

} // namespace

TEPRCall GetPatientJobsCall(const QString &pid)
{
    return {QStringLiteral("pf_getPatientJobs"), {In("@pid", pid)}};
}

TEPRCall GetPatientAgentsCall(const QString &pid)
{
    return {QStringLiteral("pf_getPatientAgents"), {In("@pid", pid)}};
}

TEPRCall GetTreatmentsCall(int recordID)
{
    return {QStringLiteral("pf_getTreatments"), {In("@recordid", recordID)}};
}

TEPRCall GetSetsCall(int recordID)
{
    return {QStringLiteral("pf_getSets"), {In("@recordid", recordID)}};
}

TEPRCall GetRecordCheckDataCall(int recordID)
{
    return {QStringLiteral("pf_getRecordCheckData"), {In("@recordid", recordID)}};
}

TEPRCall GetPidCheckCall(const QString &pid)
{
    return {QStringLiteral("pf_GetPidCheck"), {In("@pid", pid)}};
}

TEPRCall GetPatientCall(const QString &patientID)
{
    return {QStringLiteral("pr_GetPatient"), {In("@Patient_ID", patientID)}};
}

TEPRCall AddAgentCall(int recordID, int agentID, int confirmedID)
{
    return {QStringLiteral("pf_AddAgent"),
            {In("@recordid", recordID), In("@agentid", agentID), In("@confirmedid", confirmedID)}};
}

TEPRCall AddJobCall(int recordID, int jobID, int exposedID)
{
    return {QStringLiteral("pf_AddJob"),
            {In("@recordid", recordID), In("@jobid", jobID), In("@exposedid", exposedID)}};
}

TEPRCall AddDevSetCall(int recordID, int setID)
{
    return {QStringLiteral("pf_AddDevSet"), {In("@recordid", recordID), In("@setid", setID)}};
}

TEPRCall AddTreatmentCall(int recordID, int treatmentID)
{
    return {QStringLiteral("pf_AddTreatment"), {In("@recordid", recordID), In("@treatmentid", treatmentID)}};
}

TEPRCall AddOpinionCall(int recordID, const QString &opinion, const QString &score, const QString &userName,
                        TDateTime opinionDate)
{
    return {QStringLiteral("pf_AddOpinion"),
            {In("@recordid", recordID), In("@opinion", opinion), In("@score", score),
             In("@username", userName), In("@opiniondate", EPRDateValue(opinionDate))}};
}

TEPRCall AddErrorCall(int recordID, const QString &error, TDateTime errorDate, bool deleteOnSave,
                      bool combined)
{
    return {QStringLiteral("pf_AddError"),
            {In("@recordid", recordID), In("@error", error), In("@errordate", EPRDateValue(errorDate)),
             In("@deleteonsave", deleteOnSave ? 1 : 0), In("@combined", combined ? 1 : 0)}};
}

TEPRCall SetCombinedPicCall(const QString &pid, bool anyErrors, const QString &combinedPic)
{
    return {QStringLiteral("pf_setCombinedPic"),
            {In("@pid", pid), In("@anyerrors", anyErrors ? 1 : 0), In("@combinedpic", combinedPic)}};
}
