/*
 * Runs statements and stored procedure calls through Qt's SQL module, on SQL Server over ODBC or
 * on an SQLite file; Open picks which from the driver named in the ADO connection string. Query
 * and Call bind their values through BoundValue and copy the result out through ReadRows, except
 * that calls on SQLite go to CallStandInProcedure. The object holds the connection's name, not a
 * handle, and looks the handle up in Qt's registry for each use, because Qt wants no handle left
 * when a connection is removed. Failures to open, prepare or execute raise EDatabaseError with the
 * driver's text.
 */
#include "integration/eprconnection.h"

#include "integration/eprstandin.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

const QVariant &TEPRCall::Value(const QString &name) const
{
    // Names match without regard to case and the first match wins. The reference answered points
    // into Parameters, so it lasts only as long as that element does.
    for (const TEPRParameter &parameter : Parameters)
        if (parameter.Name.compare(name, Qt::CaseInsensitive) == 0)
            return parameter.Value;
    throw EDatabaseError(QStringLiteral("Parameter %1 not found in %2").arg(name, Procedure));
}

void TEPRCall::SetValue(const QString &name, const QVariant &value)
{
    for (TEPRParameter &parameter : Parameters)
        if (parameter.Name.compare(name, Qt::CaseInsensitive) == 0) {
            parameter.Value = value;
            return;
        }
    // An unknown name raises rather than adding a parameter: marks and parameters are matched by
    // position, so an extra one would change the call itself.
    throw EDatabaseError(QStringLiteral("Parameter %1 not found in %2").arg(name, Procedure));
}

QString ODBCCallText(const TEPRCall &call)
{
    // One mark per parameter, in the order in which Call binds them: two parameters give "{call
    // Name(?, ?)}", none gives "{call Name()}".
    QStringList marks;
    for (size_t i = 0; i < call.Parameters.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("{call %1(%2)}").arg(call.Procedure, marks.join(QStringLiteral(", ")));
}

QVariant EPRDateValue(TDateTime value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    // UTC only so that no local summer-time gap can shift the stored time.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

namespace {

// The string's "key=value" parts, split at semicolons outside quoted values.
QStringList ConnectionStringPieces(const QString &text)
{
    QStringList pieces;
    QString piece;
    // Null while outside quotes, otherwise the character that will end the quoted value.
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            // A quote opens only as the first thing after "=", spaces aside, so the apostrophe in
            // Password=it's is an ordinary character. Password="a;b";UID=x splits into
            // Password="a;b" and UID=x; the quotes stay in the piece for ConnectionStringParts to
            // remove.
            if (c == quote)
                quote = QChar();
        } else if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && piece.contains(QLatin1Char('=')) &&
                   piece.mid(piece.indexOf(QLatin1Char('=')) + 1).trimmed().isEmpty()) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            pieces << piece;
            piece.clear();
            continue;
        }
        piece += c;
    }
    // The last piece has no semicolon to end it. After a trailing semicolon it is empty, and
    // ConnectionStringParts skips it for want of "=".
    pieces << piece;
    return pieces;
}

// The connection string's keys, lower-cased, with their values in the order they came.
std::vector<std::pair<QString, QString>> ConnectionStringParts(const QString &text)
{
    std::vector<std::pair<QString, QString>> parts;
    for (const QString &part : ConnectionStringPieces(text)) {
        // Only the first "=" divides, so a value may hold more of them: "pwd=a=b" gives the value
        // "a=b".
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        QString value = part.mid(equals + 1).trimmed();
        // Trimmed before the quotes come off, so spaces inside the quotes survive. The size test
        // keeps a lone quote from counting as both ends of a pair.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        parts.emplace_back(part.left(equals).trimmed().toLower(), value);
    }
    return parts;
}

QString PartValue(const std::vector<std::pair<QString, QString>> &parts,
                  std::initializer_list<const char *> keys)
{
    // The order of the string decides, not the order of the wanted keys: "server=A;data source=B"
    // answers A even when "data source" is asked for first. The wanted keys must be in lower case,
    // as the parts are.
    for (const auto &[key, value] : parts)
        for (const char *wanted : keys)
            if (key == QLatin1String(wanted))
                return value;
    return {};
}

// An ODBC value in braces when it holds a character that would end or open one.
QString ODBCValue(const QString &value)
{
    // Spaces at either end also call for braces. A closing brace inside is doubled so that it does
    // not end the value: a;b}c becomes {a;b}}c}.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && value.trimmed() == value)
        return value;
    QString braced = value;
    braced.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

QString NextConnectionName()
{
    // Qt's registry of connections is shared by the whole process and adding a name again replaces
    // the earlier connection, so each object needs its own. Atomic, so that objects made in
    // different threads get different numbers.
    static std::atomic<int> count{0};
    return QStringLiteral("telvo-epr-%1").arg(++count);
}

QString DriverText(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("The database gave no reason") : text;
}

// SQLite has no date type: its dates are texts that sort as dates.
QVariant BoundValue(TEPRDialect dialect, const QVariant &value)
{
    // Milliseconds are cut: 14:07:09.250 is bound as "14:07:09". A null date passes through as
    // null instead of becoming an empty text.
    if (dialect == TEPRDialect::SQLite && value.typeId() == QMetaType::QDateTime && !value.isNull())
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return value;
}

TDataRows ReadRows(QSqlQuery &query)
{
    // A statement that yields no result set answers rows without columns.
    if (!query.isSelect())
        return {};
    // The columns are taken before the first row is fetched, so an empty result still carries
    // their names.
    const QSqlRecord record = query.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    TDataRows rows(columns);
    while (query.next()) {
        std::vector<QVariant> values;
        values.reserve(static_cast<size_t>(record.count()));
        for (int i = 0; i < record.count(); ++i)
            values.push_back(query.value(i));
        rows.AddRow(std::move(values));
    }
    return rows;
}

} // namespace

QString ODBCConnectionString(const QString &adoConnectionString)
{
    // "Data Source=db1,1500;Initial Catalog=epr" becomes
    // "DRIVER={FreeTDS};SERVER=db1;PORT=1500;DATABASE=epr;". ADO puts the port after a comma in
    // the source, while here it is a key of its own.
    const auto parts = ConnectionStringParts(adoConnectionString);
    QStringList odbc;
    const QString driver = PartValue(parts, {"driver"});
    odbc << QStringLiteral("DRIVER={%1}").arg(driver.isEmpty() ? QStringLiteral("FreeTDS") : driver);
    const QString source = PartValue(parts, {"data source", "server"});
    if (!source.isEmpty()) {
        const qsizetype comma = source.indexOf(QLatin1Char(','));
        // Without a comma the index is -1, for which left() answers the whole text.
        odbc << QStringLiteral("SERVER=") + ODBCValue(source.left(comma).trimmed());
        if (comma >= 0)
            odbc << QStringLiteral("PORT=") + ODBCValue(source.mid(comma + 1).trimmed());
    }
    const QString database = PartValue(parts, {"initial catalog", "database"});
    if (!database.isEmpty())
        odbc << QStringLiteral("DATABASE=") + ODBCValue(database);
    const QString user = PartValue(parts, {"user id", "uid"});
    if (!user.isEmpty())
        odbc << QStringLiteral("UID=") + ODBCValue(user);
    const QString password = PartValue(parts, {"password", "pwd"});
    if (!password.isEmpty())
        odbc << QStringLiteral("PWD=") + ODBCValue(password);
    return odbc.join(QLatin1Char(';')) + QLatin1Char(';');
}

bool IsSQLiteConnectionString(const QString &adoConnectionString, QString &databaseFile)
{
    const auto parts = ConnectionStringParts(adoConnectionString);
    if (PartValue(parts, {"driver"}).compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
        return false;
    // Set only when the answer is true; otherwise the caller's text is left as it was.
    databaseFile = PartValue(parts, {"database", "data source"});
    return true;
}

TEPRConnection::TEPRConnection() : FName(NextConnectionName()) {}

TEPRConnection::~TEPRConnection()
{
    // Without this the name would stay in Qt's registry after the object is gone.
    Close();
}

void TEPRConnection::Open(const QString &adoConnectionString)
{
    // The earlier connection goes first, so a string refused below leaves the object disconnected,
    // not on its old database.
    Close();
    QString databaseFile;
    QSqlDatabase database;
    if (IsSQLiteConnectionString(adoConnectionString, databaseFile)) {
        // SQLite would make an empty database where the file is missing.
        if (databaseFile.isEmpty() || !QFileInfo(databaseFile).isFile())
            throw EDatabaseError(QStringLiteral("The database file \"%1\" does not exist").arg(databaseFile));
        FDialect = TEPRDialect::SQLite;
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        database.setDatabaseName(databaseFile);
    } else {
        const auto parts = ConnectionStringParts(adoConnectionString);
        if (PartValue(parts, {"data source", "server", "initial catalog", "database", "dsn"}).isEmpty())
            throw EDatabaseError(QStringLiteral("The connection string names no database"));
        FDialect = TEPRDialect::SQLServer;
        database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), FName);
        database.setDatabaseName(ODBCConnectionString(adoConnectionString));
        database.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
    }
    if (!database.open()) {
        // The order matters: the reason is read while the handle still refers to the connection,
        // then the handle is let go, and only then does Close remove the name, which Qt wants done
        // with no handle in use.
        const QString reason = DriverText(database.lastError());
        database = QSqlDatabase();
        Close();
        throw EDatabaseError(reason);
    }
}

void TEPRConnection::Close()
{
    FInTransaction = false;
    if (QSqlDatabase::contains(FName)) {
        // The argument false keeps Qt from opening the connection just to look it up. The
        // temporary handle is gone at the end of this statement, before the removal.
        QSqlDatabase::database(FName, false).close();
        QSqlDatabase::removeDatabase(FName);
    }
}

bool TEPRConnection::Connected() const
{
    return QSqlDatabase::contains(FName) && QSqlDatabase::database(FName, false).isOpen();
}

TDataRows TEPRConnection::Query(const TEPRStatement &statement)
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("The database is not connected"));
    QSqlQuery query(QSqlDatabase::database(FName, false));
    // Must be set before the query is executed. ReadRows goes through the result once from start
    // to end, so the driver need not keep rows already passed.
    query.setForwardOnly(true);
    if (!query.prepare(statement.Text))
        throw EDatabaseError(DriverText(query.lastError()));
    for (const QVariant &value : statement.Values)
        query.addBindValue(BoundValue(FDialect, value));
    if (!query.exec())
        throw EDatabaseError(DriverText(query.lastError()));
    return ReadRows(query);
}

TDataRows TEPRConnection::Call(TEPRCall &call)
{
    // Logged before the connection is tested or anything runs, so a call that fails is in the log
    // too.
    FCallLog.push_back(call);
    if (FDialect == TEPRDialect::SQLite)
        return CallStandInProcedure(*this, call);
    if (!Connected())
        throw EDatabaseError(QStringLiteral("The database is not connected"));
    QSqlQuery query(QSqlDatabase::database(FName, false));
    query.setForwardOnly(true);
    if (!query.prepare(ODBCCallText(call)))
        throw EDatabaseError(DriverText(query.lastError()));
    for (const TEPRParameter &parameter : call.Parameters)
        query.addBindValue(BoundValue(FDialect, parameter.Value), parameter.InOut ? QSql::InOut : QSql::In);
    if (!query.exec())
        throw EDatabaseError(DriverText(query.lastError()));
    TDataRows rows = ReadRows(query);
    // Bound value i belongs to parameter i, both counted from 0. With only the second of three
    // marked InOut, just Parameters[1] is overwritten; the caller then reads it from its own call
    // through Value.
    for (size_t i = 0; i < call.Parameters.size(); ++i)
        if (call.Parameters[i].InOut)
            call.Parameters[i].Value = query.boundValue(static_cast<int>(i));
    return rows;
}

void TEPRConnection::BeginTrans()
{
    if (!Connected() || !QSqlDatabase::database(FName, false).transaction())
        throw EDatabaseError(QStringLiteral("Cannot begin a transaction: ") +
                             DriverText(QSqlDatabase::database(FName, false).lastError()));
    // Set only after the driver has begun the transaction; a failure raises above and leaves the
    // flag as it was.
    FInTransaction = true;
}

void TEPRConnection::CommitTrans()
{
    // Lowered before the attempt, so it is down even when the commit fails and raises.
    FInTransaction = false;
    if (!QSqlDatabase::database(FName, false).commit())
        throw EDatabaseError(QStringLiteral("Cannot commit: ") +
                             DriverText(QSqlDatabase::database(FName, false).lastError()));
}

void TEPRConnection::RollbackTrans()
{
    // The driver's answer is not turned into an exception, so a rollback made while handling
    // another error does not replace that error.
    FInTransaction = false;
    QSqlDatabase::database(FName, false).rollback();
}
