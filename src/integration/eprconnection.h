#pragma once
// A connection to one of the EPR's databases. The options keep connection strings in ADO's form: a real
// site's SQL Server is reached through ODBC (FreeTDS unless the string names a driver), and the string
// "Driver=SQLite;Database=<file>" opens the SQLite stand-in, whose stored procedures are functions of
// this program that keep a log of their calls. Every value is bound, never written into a statement.

#include "integration/udatarows.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

// The SQL differences between a site's SQL Server and the SQLite stand-in.
enum class TEPRDialect
{
    SQLServer,
    SQLite
};

// A statement whose values are bound, in order, to its "?" placeholders.
struct TEPRStatement
{
    QString Text;
    QVariantList Values;

    bool operator==(const TEPRStatement &other) const = default;
};

// One parameter of a stored procedure; an in-out parameter gets the database's value back.
struct TEPRParameter
{
    QString Name;
    QVariant Value;
    bool InOut = false;

    bool operator==(const TEPRParameter &other) const = default;
};

// A stored procedure with its parameters in their declared order.
struct TEPRCall
{
    QString Procedure;
    std::vector<TEPRParameter> Parameters;

    // The parameter of that name; raises EDatabaseError when the call has none.
    const QVariant &Value(const QString &name) const;
    void SetValue(const QString &name, const QVariant &value);

    bool operator==(const TEPRCall &other) const = default;
};

// The ODBC escape that runs the call: "{call name(?, ?)}".
QString ODBCCallText(const TEPRCall &call);

// The value that a date-time is bound as: a date and time without a time zone.
QVariant EPRDateValue(TDateTime value);

// The ODBC form of an ADO-form connection string: "Data Source" (host[,port]) gives SERVER and PORT,
// "Initial Catalog" (or "Database") DATABASE, "User ID" and "Password" UID and PWD; a named driver is
// kept and FreeTDS is added otherwise; every other key is dropped.
QString ODBCConnectionString(const QString &adoConnectionString);
// True, with the database file, for "Driver=SQLite;Database=<file>".
bool IsSQLiteConnectionString(const QString &adoConnectionString, QString &databaseFile);

class TEPRConnection
{
public:
    TEPRConnection();
    ~TEPRConnection();
    TEPRConnection(const TEPRConnection &) = delete;
    TEPRConnection &operator=(const TEPRConnection &) = delete;

    // Closes first. Raises EDatabaseError with the driver's text when the database cannot be opened.
    void Open(const QString &adoConnectionString);
    void Close();
    bool Connected() const;
    TEPRDialect Dialect() const { return FDialect; }

    // Runs the statement and answers its rows (none for a statement that gives no rows). Raises
    // EDatabaseError with the driver's text.
    TDataRows Query(const TEPRStatement &statement);
    void Execute(const TEPRStatement &statement) { Query(statement); }
    // Runs the stored procedure and answers its rows; in-out parameters take the returned values.
    TDataRows Call(TEPRCall &call);

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return FInTransaction; }

    // Every procedure called since the log was cleared, with the values it was given.
    const std::vector<TEPRCall> &CallLog() const { return FCallLog; }
    void ClearCallLog() { FCallLog.clear(); }

private:
    QString FName;
    TEPRDialect FDialect = TEPRDialect::SQLServer;
    bool FInTransaction = false;
    std::vector<TEPRCall> FCallLog;
};
