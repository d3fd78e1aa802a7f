#pragma once
// The EPR data module: the one access point to a hospital's EPR database, its demographics database and
// the folder tree of its record files. One module per process, made at start-up; the connections it
// opens stay open for later operations. Main thread only, one operation at a time.

#include "foundation/uoptions.h"
#include "integration/eprstatements.h"
#include "shell/eprlookups.h"

#include <array>

TELVO_DECLARE_EXCEPTION(EEPR, Exception)

class TdmEPR : public IEPRDatabase, public IEPRLookups
{
public:
    TdmEPR();
    ~TdmEPR() override;
    TdmEPR(const TdmEPR &) = delete;
    TdmEPR &operator=(const TdmEPR &) = delete;

    // Opens the EPR database (an empty string keeps the one given before) and reads the twelve tables
    // it keeps open, so that a database missing one fails here. Raises EDatabaseError with the
    // driver's text; the database is closed again then.
    void OpenAllEPR(const QString &connectionString) override;
    // The configuration variable's value, its name compared ignoring case; empty when there is none.
    QString getConfigVar(const QString &name) override;
    void OpenAllDemographic(const QString &connectionString) override;
    // Closes the EPR database and opens it again with the same string.
    void Reconnect();

    // The program's EPR mode.
    bool EPRMode() const override;
    // The field's values over the rows of the table as last read, sorted; none while it is not open.
    QStringList TableValues(TEPRLookupTable table, const QString &fieldName) override;
    // The two connections; qTemp's statements run on the EPR's.
    TEPRConnection &cEPR() { return FEPR; }
    TEPRConnection &cDemographic() { return FDemographic; }
    TEPRDialect Dialect() const { return FEPR.Dialect(); }
    TDataRows Query(const TEPRStatement &statement) { return FEPR.Query(statement); }

    // A kept table's rows as last read, and reading them again.
    const TDataRows &Table(TEPRTable table) const { return FTables[table]; }
    void RefreshTable(TEPRTable table);

    // The names of the development sets, sorted by name.
    void listDevSets(QStringList &names);
    // Whether the hospital system knows the patient id.
    bool HospitalPidCheck(const QString &pid);
    // Whether tblMain holds a record of that file stub.
    bool fileInDatabase(const QString &fileStub);

private:
    TEPRConnection FEPR;
    TEPRConnection FDemographic;
    QString FEPRConnectionString;
    QString FDemographicConnectionString;
    std::array<TDataRows, EPRTableCount> FTables;
};

// The process's module, not owned; nullptr when there is none.
void RegisterEPRModule(TdmEPR *module);
TdmEPR *EPRModule();
