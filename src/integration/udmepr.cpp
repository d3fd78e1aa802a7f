/*
 * Opens the EPR and demographic connections, keeps the rows of the EPR tables in memory and
 * answers questions from them. RefreshTable fills one entry of FTables with a query, and
 * OpenAllEPR runs it for each table in turn. getConfigVar and TableValues read the kept rows
 * without a query, so they show the tables as last read, while HospitalPidCheck and fileInDatabase
 * ask the EPR connection on each call.
 */
#include "integration/udmepr.h"

#include "analysis/ucalcobjects.h"

namespace {

// An empty string keeps the last one; a module that had none raises.
QString ConnectionStringToUse(const QString &given, QString &kept)
{
    if (!given.isEmpty())
        kept = given;
    if (kept.isEmpty())
        throw EDatabaseError(QStringLiteral("No connection string has been given"));
    return kept;
}

TEPRTable TableOfLookup(TEPRLookupTable table)
{
    // Jobs leave the switch for the final return, so the function also answers for a value outside
    // the enumeration.
    switch (table) {
    case eltWorkplaces:
        return etCompanies;
    case eltTreatments:
        return etTreatmentsConstrain;
    case eltDevSets:
        return etSetsConstrain;
    case eltJobs:
        break;
    }
    return etJobsConstrain;
}

} // namespace

constinit TPlugPoint<TdmEPR> EPRModulePoint;

TdmEPR::TdmEPR() = default;
TdmEPR::~TdmEPR() = default;

void TdmEPR::OpenAllEPR(const QString &connectionString)
{
    // The string is kept before the open is tried, so a later call with an empty string uses it
    // even when this open fails.
    FEPR.Open(ConnectionStringToUse(connectionString, FEPRConnectionString));
    try {
        for (int table = 0; table < EPRTableCount; ++table)
            RefreshTable(static_cast<TEPRTable>(table));
    } catch (...) {
        // The tables read before the failure are dropped too, so that no rows outlast the
        // connection they came from.
        FEPR.Close();
        FTables = {};
        throw;
    }
}

QString TdmEPR::getConfigVar(const QString &name)
{
    const TDataRows &configuration = FTables[etConfiguration];
    // No columns means the table is not loaded, so its fields cannot be looked up.
    if (configuration.ColumnCount() == 0)
        return {};
    const int nameColumn = configuration.FieldIndex(QStringLiteral("varname"));
    const int valueColumn = configuration.FieldIndex(QStringLiteral("varvalue"));
    for (int row = 0; row < configuration.RowCount(); ++row)
        if (FieldAsString(configuration.Value(row, nameColumn)).compare(name, Qt::CaseInsensitive) == 0)
            return FieldAsString(configuration.Value(row, valueColumn));
    return {};
}

void TdmEPR::OpenAllDemographic(const QString &connectionString)
{
    FDemographic.Open(ConnectionStringToUse(connectionString, FDemographicConnectionString));
}

void TdmEPR::Reconnect()
{
    FEPR.Close();
    // The empty string selects the kept one. All the kept tables are read again, so row numbers
    // found earlier no longer hold.
    OpenAllEPR(QString());
}

bool TdmEPR::EPRMode() const
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return options && options->UsingEPR();
}

QStringList TdmEPR::TableValues(TEPRLookupTable table, const QString &fieldName)
{
    QStringList values;
    const TDataRows &rows = FTables[TableOfLookup(table)];
    if (rows.ColumnCount() > 0)
        LoadStringsFromDataSetField(values, rows, fieldName, true);
    return values;
}

void TdmEPR::RefreshTable(TEPRTable table)
{
    FTables[table] = FEPR.Query(SelectTableStatement(table));
}

void TdmEPR::listDevSets(QStringList &names)
{
    names.clear();
    // Read again first, so that sets added since the last read are listed.
    RefreshTable(etSetsConstrain);
    LoadStringsFromDataSetField(names, FTables[etSetsConstrain], QStringLiteral("name"), true);
}

bool TdmEPR::HospitalPidCheck(const QString &pid)
{
    TEPRCall call = GetPidCheckCall(pid);
    return FEPR.Call(call).RowCount() > 0;
}

bool TdmEPR::fileInDatabase(const QString &fileStub)
{
    return FEPR.Query(FileInDatabaseStatement(fileStub)).RowCount() > 0;
}

TdmEPR *EPRModule()
{
    return EPRModulePoint.Plugged();
}
