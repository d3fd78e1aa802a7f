#include "integration/eprstandin.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <map>

namespace {

QString StandInSchema()
{
    QFile file(QStringLiteral(":/integration/eprstandin.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("The stand-in's schema is missing from the program"));
    return QString::fromUtf8(file.readAll());
}

// The schema's statements, its comment lines left out.
QStringList SchemaStatements()
{
    // Comment lines go before the text is split, so a ";" inside one cuts nothing. Only lines that
    // begin with "--" are dropped; a comment behind a statement on the same line stays in.
    QStringList lines;
    for (const QString &line : StandInSchema().split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    // The driver runs one statement at a time, hence the split. Each ";" ends a statement, even
    // inside a quoted text or a trigger body, so the schema may not use one there.
    QStringList statements;
    for (const QString &statement : lines.join(QLatin1Char('\n')).split(QLatin1Char(';')))
        if (!statement.trimmed().isEmpty())
            statements << statement.trimmed();
    return statements;
}

TDataRows StandInRows(TEPRConnection &connection, const QString &text, const QVariantList &values)
{
    return connection.Query({text, values});
}

// The column of a row procedure's parameter: its name without the "@".
QString ColumnOf(const TEPRParameter &parameter)
{
    return parameter.Name.mid(1);
}

// Names the columns after the parameters, so every parameter but @recordid has to be a column of
// tblMain. @pid, @height and @recordid give "insert into tblMain (pid, height) values (?, ?)
// returning recordid".
TDataRows AddRaveVuriRecord(TEPRConnection &connection, TEPRCall &call)
{
    QStringList columns, marks;
    QVariantList values;
    for (const TEPRParameter &parameter : call.Parameters)
        if (ColumnOf(parameter) != QLatin1String("recordid")) {
            columns << ColumnOf(parameter);
            marks << QStringLiteral("?");
            values << parameter.Value;
        }
    const TDataRows id =
        StandInRows(connection,
                    QStringLiteral("insert into tblMain (%1) values (%2) returning recordid")
                        .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    values);
    // The insert left the id to the database; the caller reads it from the call, as no rows are
    // answered.
    call.SetValue(QStringLiteral("@recordid"), id.Value(0, 0));
    return {};
}

// Sets a column for each parameter but @recordid; columns without a parameter keep their values.
TDataRows UpdateRaveVuriRecord(TEPRConnection &connection, TEPRCall &call)
{
    QStringList settings;
    QVariantList values;
    for (const TEPRParameter &parameter : call.Parameters)
        if (ColumnOf(parameter) != QLatin1String("recordid")) {
            settings << ColumnOf(parameter) + QStringLiteral(" = ?");
            values << parameter.Value;
        }
    // Goes last because its "?" stands behind all the settings: for a pid, a height and record 7
    // the values are pid, height, 7.
    values << call.Value(QStringLiteral("@recordid"));
    connection.Execute(
        {QStringLiteral("update tblMain set %1 where recordid = ?").arg(settings.join(QStringLiteral(", "))),
         values});
    return {};
}

using TStandInProcedure = std::function<TDataRows(TEPRConnection &, TEPRCall &)>;

// A procedure that runs one statement with the call's values in their order.
TStandInProcedure StandInStatement(const char *text)
{
    // Captures only the pointer, so the text has to outlive the procedure, as a string literal
    // does. The number and order of its "?" have to match the call's parameters. Their names are
    // not looked at, which is how @confirmedid can fill the column confirmed.
    return [text](TEPRConnection &connection, TEPRCall &call) {
        QVariantList values;
        for (const TEPRParameter &parameter : call.Parameters)
            values << parameter.Value;
        return StandInRows(connection, QLatin1String(text), values);
    };
}

const std::map<QString, TStandInProcedure> &StandInProcedures()
{
    // Keys match exactly, case included, so each has to be spelled as in the function that makes
    // the call. The lists are ordered by rowid, after the start date where they span a patient's
    // records, so that their order is fixed.
    static const std::map<QString, TStandInProcedure> procedures{
        {QStringLiteral("pf_getPatientJobs"),
         StandInStatement(
             "select c.name as jobname, j.exposed from tblJobs j inner join tblMain m on (j.recordid = "
             "m.recordid) inner join tblJobsConstrain c on (j.jobid = c.id) where m.pid = ? "
             "order by m.startdate, j.rowid")},
        {QStringLiteral("pf_getPatientAgents"),
         StandInStatement(
             "select c.name as agentname, a.challengeresult, a.igeresult from tblAgents a inner join "
             "tblMain m on (a.recordid = m.recordid) inner join tblAgentsConstrain c on (a.agentid = "
             "c.id) where m.pid = ? order by m.startdate, a.rowid")},
        {QStringLiteral("pf_getTreatments"),
         StandInStatement(
             "select c.name as treatmentname from tblTreatments t inner join tblTreatmentsConstrain c "
             "on (t.treatmentid = c.id) where t.recordid = ? order by t.rowid")},
        {QStringLiteral("pf_getSets"),
         StandInStatement(
             "select c.name as setname from tblSets s inner join tblSetsConstrain c on (s.setid = "
             "c.id) where s.recordid = ? order by s.rowid")},
        {QStringLiteral("pf_getRecordCheckData"),
         StandInStatement(
             "select relativepath, filename, firstname, surname, pid, startdate from tblMain where "
             "recordid = ?")},
        {QStringLiteral("pf_GetPidCheck"),
         StandInStatement("select forename1, surname from hissPatients where patient_id = ?")},
        {QStringLiteral("pr_GetPatient"),
         StandInStatement(
             "select dob, forename1, surname, ethnic_group_code, sex_code from hissPatients where "
             "patient_id = ?")},
        {QStringLiteral("pf_AddAgent"),
         StandInStatement("insert into tblAgents (recordid, agentid, confirmed) values (?, ?, ?)")},
        {QStringLiteral("pf_AddJob"),
         StandInStatement("insert into tblJobs (recordid, jobid, exposed) values (?, ?, ?)")},
        {QStringLiteral("pf_AddDevSet"),
         StandInStatement("insert into tblSets (recordid, setid) values (?, ?)")},
        {QStringLiteral("pf_AddTreatment"),
         StandInStatement("insert into tblTreatments (recordid, treatmentid) values (?, ?)")},
        {QStringLiteral("pf_AddOpinion"),
         StandInStatement(
             "insert into tblOpinions (recordid, opinion, score, username, opiniondate) values (?, ?, ?, "
             "?, ?)")},
        {QStringLiteral("pf_AddError"),
         StandInStatement(
             "insert into tblErrors (recordid, error, errordate, deleteonsave, combined) values (?, ?, ?, "
             "?, ?)")},
        {QStringLiteral("pf_setCombinedPic"),
         StandInStatement(
             "insert or replace into tblCombinedPics (pid, anyerrors, combinedpic) values (?, ?, ?)")},
        {QStringLiteral("pf_AddRaveVuriRecord"), AddRaveVuriRecord},
        {QStringLiteral("pf_upateRaveVuriRecord"), UpdateRaveVuriRecord},
    };
    return procedures;
}

} // namespace

void CreateEPRStandIn(const QString &databaseFile)
{
    if (QFileInfo::exists(databaseFile))
        throw EDatabaseError(QStringLiteral("The database file \"%1\" exists already").arg(databaseFile));
    // Read before the database is opened, so a missing schema leaves no file behind.
    const QStringList statements = SchemaStatements();
    const QString name = QStringLiteral("telvo-epr-standin-schema");
    {
        // The enclosing block ends the handle's life before removeDatabase, which Qt wants called
        // with no handle or query left on the connection.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(databaseFile);
        // Holds the first error's text; once it is set the remaining statements and the commit are
        // skipped.
        QString failure;
        if (!database.open())
            failure = database.lastError().text();
        // One transaction: SQLite would otherwise wait for the disk after every table.
        else if (!database.transaction())
            failure = database.lastError().text();
        for (const QString &statement : statements) {
            if (!failure.isEmpty())
                break;
            QSqlQuery query(database);
            if (!query.exec(statement))
                failure = query.lastError().text();
        }
        if (failure.isEmpty() && !database.commit())
            failure = database.lastError().text();
        database.close();
        if (!failure.isEmpty()) {
            // The throw would pass over the removal below the block, so the handle is released and
            // the connection removed here.
            database = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw EDatabaseError(failure);
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// The answered rows are the procedure's own; the call itself is changed only by
// pf_AddRaveVuriRecord, which writes @recordid.
TDataRows CallStandInProcedure(TEPRConnection &connection, TEPRCall &call)
{
    const auto procedure = StandInProcedures().find(call.Procedure);
    if (procedure == StandInProcedures().end())
        throw EDatabaseError(QStringLiteral("Could not find stored procedure '%1'.").arg(call.Procedure));
    return procedure->second(connection, call);
}
