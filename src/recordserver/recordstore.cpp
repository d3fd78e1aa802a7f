#include "recordserver/recordstore.h"

#include "record/xmlvalues.h"
#include "recordserver/receivedrecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtEndian>

#include <libpq-fe.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include <pugixml.hpp>

#include <poll.h>
#include <sys/stat.h>

// The rows a statement answered: through Qt's driver on SQLite; on PostgreSQL libpq's result, all of it at
// once, with every value in PostgreSQL's binary form.
class TStoreRows
{
public:
    explicit TStoreRows(QSqlQuery query) : FQuery(std::move(query)) {}
    explicit TStoreRows(PGresult *result) : FResult(result, &PQclear) {}

    // The next row: a row that could not be read (the database busy past its time, say) raises, and never
    // reads as the end of the rows.
    bool Next()
    {
        if (FResult)
            return ++FRow < PQntuples(FResult.get());
        if (FQuery.next())
            return true;
        if (FQuery.lastError().isValid())
            throw ERecordStoreError(QStringLiteral("The database failed reading \"%1\": %2")
                                        .arg(FQuery.lastQuery(), FQuery.lastError().text()));
        return false;
    }

    const PGresult *PostgreSQLResult() const { return FResult.get(); }

    // An SQL NULL is an invalid QVariant.
    QVariant Value(int column) const { return FResult ? PostgreSQLValue(column) : FQuery.value(column); }

    // Lets go of the rows: SQLite keeps a statement open until then, which would hold up a commit.
    void Finish()
    {
        FResult.reset();
        FQuery.finish();
    }

private:
    QVariant PostgreSQLValue(int column) const;

    QSqlQuery FQuery;
    std::unique_ptr<PGresult, void (*)(PGresult *)> FResult{nullptr, &PQclear};
    int FRow = -1;
};

namespace {

TELVO_DECLARE_EXCEPTION(ENewRecordKeyTaken, ERecordStoreError)

// The unique index that holds each user's new records' keys once.
const char NewRecordKeyIndex[] = "recordsbynewrecordkey";

// PostgreSQL's numbers for the types the store's statements read and write (its catalogue's pg_type.h).
constexpr Oid ByteaType = 17;
constexpr Oid CharType = 18;
constexpr Oid Int8Type = 20;
constexpr Oid Int4Type = 23;
constexpr Oid TextType = 25;
constexpr Oid Float8Type = 701;

// A statement with Qt's places ("?") in PostgreSQL's numbered ones ($1, $2, ...); a quoted literal is
// left as it is.
QByteArray NumberedPlaces(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    QByteArray numbered;
    numbered.reserve(text.size() + 16);
    int place = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '\'')
            quoted = !quoted;
        if (c == '?' && !quoted)
            numbered.append('$').append(QByteArray::number(++place));
        else
            numbered.append(c);
    }
    return numbered;
}

// A statement's values as libpq takes them. Bytes go as they are, and doubles as their eight bytes, both
// exact; the rest as text, whose type PostgreSQL takes from the statement. A null text or byte array is
// NULL, as Qt's drivers bind it.
class TPostgreSQLValues
{
public:
    explicit TPostgreSQLValues(const QVariantList &values)
    {
        const auto count = static_cast<size_t>(values.size());
        FData.reserve(count);
        FTypes.reserve(count);
        FFormats.reserve(count);
        for (const QVariant &value : values)
            Add(value);
        for (const std::optional<QByteArray> &data : FData) {
            FPointers.push_back(data ? data->constData() : nullptr);
            FLengths.push_back(data ? static_cast<int>(data->size()) : 0);
        }
    }

    int Count() const { return static_cast<int>(FData.size()); }
    const Oid *Types() const { return FTypes.data(); }
    const char *const *Pointers() const { return FPointers.data(); }
    const int *Lengths() const { return FLengths.data(); }
    const int *Formats() const { return FFormats.data(); }

private:
    void Add(const QVariant &value)
    {
        const int type = value.metaType().id();
        if (!value.isValid() || value.isNull() || (type == QMetaType::QString && value.toString().isNull()) ||
            (type == QMetaType::QByteArray && value.toByteArray().isNull()))
            return Put(std::nullopt, 0, 0);
        switch (type) {
        case QMetaType::QByteArray:
            return Put(value.toByteArray(), ByteaType, 1);
        case QMetaType::Double: {
            QByteArray bytes(sizeof(double), Qt::Uninitialized);
            qToBigEndian(std::bit_cast<quint64>(value.toDouble()), bytes.data());
            return Put(bytes, Float8Type, 1);
        }
        default:
            return Put(value.toString().toUtf8(), 0, 0);
        }
    }

    void Put(std::optional<QByteArray> data, Oid type, int format)
    {
        FData.push_back(std::move(data));
        FTypes.push_back(type);
        FFormats.push_back(format);
    }

    std::vector<std::optional<QByteArray>> FData;
    std::vector<Oid> FTypes;
    std::vector<int> FFormats;
    std::vector<const char *> FPointers;
    std::vector<int> FLengths;
};

using TPostgreSQLResult = std::unique_ptr<PGresult, void (*)(PGresult *)>;

// A unique key's violation on the new records' keys: another save of the same new record was stored first.
bool IsNewRecordKeyTaken(const PGresult *result)
{
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const char *constraint = PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME);
    return state && constraint && qstrcmp(state, "23505") == 0 && qstrcmp(constraint, NewRecordKeyIndex) == 0;
}

bool Succeeded(const PGresult *result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// libpq's own time-out of an attempt to connect counts whole seconds, two at least.
constexpr int ShortestConnectTimeoutSeconds = 2;

// How long a connection that could not reach the database waits before it tries again: short at first, so
// that a database restarted is soon in use again, and longer while it stays away.
constexpr std::chrono::milliseconds FirstReconnectDelay{100};
constexpr std::chrono::milliseconds LongestReconnectDelay{2000};

// Whether the database has ended the connection, seen without waiting. An idle connection is sent nothing
// unasked but a notice, a setting's new value or, as the database shuts down, the message that it ends the
// connection, which then closes: what came is read, up to that end.
bool ConnectionEnded(pg_conn *connection)
{
    if (!connection)
        return true;
    pollfd socket = {PQsocket(connection), POLLIN, 0};
    for (int reads = 0; reads < 16 && PQstatus(connection) == CONNECTION_OK && ::poll(&socket, 1, 0) > 0;
         ++reads)
        if (PQconsumeInput(connection) == 0)
            break;
    return PQstatus(connection) != CONNECTION_OK;
}

// Connects to the database the PG* variables name, without blocking, and waits for it no longer than
// given: empty when it could, else why not. Qt's driver connects blocking, for as long as libpq's own
// time-out, which counts whole seconds.
QString ConnectsWithin(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const std::unique_ptr<pg_conn, void (*)(pg_conn *)> connection(PQconnectStart(""), &PQfinish);
    if (!connection || PQstatus(connection.get()) == CONNECTION_BAD)
        return connection ? QString::fromUtf8(PQerrorMessage(connection.get()))
                          : QStringLiteral("out of memory");
    // Writing first, as libpq asks.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK) {
        if (status == PGRES_POLLING_FAILED)
            return QString::fromUtf8(PQerrorMessage(connection.get()));
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd socket = {PQsocket(connection.get()),
                         static_cast<short>(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = left.count() > 0 ? ::poll(&socket, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return QStringLiteral("it did not take a connection within %1 seconds")
                .arg(std::chrono::ceil<std::chrono::seconds>(wait).count());
        status = PQconnectPoll(connection.get());
    }
    return QString();
}

ERecordStoreError Unreachable(const QString &reason)
{
    return ERecordStoreError(
        QStringLiteral("The record server cannot reach its database at the moment, and connects to it again "
                       "as soon as it can; please try again shortly. (%1)")
            .arg(reason.simplified()));
}

// What an older server made open to other accounts is narrowed to its owner's alone (the owner's own
// permissions stay); a path that is not there yet is left to be made under the server's umask.
void NarrowToOwner(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0 || (status.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return;
    if (::chmod(name.constData(), status.st_mode & S_IRWXU) != 0)
        throw ERecordStoreError(
            QStringLiteral("%1 is open to other accounts, and cannot be narrowed to its owner alone: %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

// The tables but the records'; %1 declares an id column, %2 a byte column, in the database's own words.
// The database file and what SQLite keeps beside it.
void NarrowDatabaseFiles(const QString &file)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        NarrowToOwner(file + suffix);
}

const char *const TableDefinitions[] = {
    "CREATE TABLE IF NOT EXISTS users (id %1, email TEXT NOT NULL UNIQUE, salt %2 NOT NULL, "
    "iterations INTEGER NOT NULL, passwordhash %2 NOT NULL)",
    "CREATE TABLE IF NOT EXISTS patients (id %1, userid INTEGER NOT NULL REFERENCES users (id), details %2)",
    "CREATE TABLE IF NOT EXISTS backups (id %1, userid INTEGER NOT NULL REFERENCES users (id), "
    "backupdate DOUBLE PRECISION NOT NULL, description TEXT NOT NULL, mangledfile %2 NOT NULL)",
};
// The client identities that logged on to each account lately: its known computers.
const char *const KnownClientsDefinition =
    "CREATE TABLE IF NOT EXISTS knownclients (userid INTEGER NOT NULL REFERENCES users (id), "
    "client TEXT NOT NULL, lastlogon BIGINT NOT NULL, PRIMARY KEY (userid, client))";
const char *const Tables[] = {"users", "patients", "records", "backups"};

// The records' columns; the text comes last, so that reading the others never walks a text stored beyond
// its row's page (SQLite keeps a large value on overflow pages, read through to reach any later column).
// %1 declares the id, %2 a byte column.
const char *const RecordsDefinition =
    "id %1, userid INTEGER NOT NULL REFERENCES users (id), "
    "patientid INTEGER NOT NULL REFERENCES patients (id), startdate DOUBLE PRECISION NOT NULL, "
    "enddate DOUBLE PRECISION NOT NULL, positivegs INTEGER NOT NULL, negativegs INTEGER NOT NULL, "
    "restdays INTEGER NOT NULL, agents TEXT NOT NULL, saved DOUBLE PRECISION NOT NULL, newrecordkey TEXT, "
    "savedtoserver TEXT, savedbykey INTEGER, savedtoserverat DOUBLE PRECISION, txf %2 NOT NULL";
// Columns an earlier server's records lack; NULL in its rows, whose saves are then read from their texts.
// savedtoserverat is the row's "saved" when savedtoserver and savedbykey were written: a server that does
// not write them (an earlier one, sharing the database) changes "saved" and leaves them behind, and the
// row's text then says which save it holds.
const char *const SaveColumns[] = {"savedtoserver TEXT", "savedbykey INTEGER",
                                   "savedtoserverat DOUBLE PRECISION"};

// Every search and list goes by its owner: without these each read every row.
const char *const Indexes[] = {
    "CREATE INDEX IF NOT EXISTS recordsbyuser ON records (userid)",
    "CREATE INDEX IF NOT EXISTS recordsbypatient ON records (patientid)",
    "CREATE INDEX IF NOT EXISTS patientsbyuser ON patients (userid)",
    "CREATE INDEX IF NOT EXISTS backupsbyuser ON backups (userid)",
    // A new record is looked up by its key; a key is stored once for each user, however the saves overlap.
    "CREATE UNIQUE INDEX IF NOT EXISTS recordsbynewrecordkey ON records (userid, newrecordkey)",
};

// The tables' layout on PostgreSQL, kept in the table schemaversion: a server that finds it there changes
// nothing, and so locks none of the tables that other servers on the database are using. A change of the
// layout makes what it needs when it is missing, and raises the number.
constexpr int SchemaVersion = 3;
// The advisory lock that the set-ups of the tables take in turn ("Telvo" in ASCII).
constexpr qint64 SchemaLock = 0x54656C766F;

// The name of what a "CREATE … IF NOT EXISTS name" statement makes.
QString CreatedName(const QString &statement)
{
    static const QRegularExpression name(QStringLiteral("IF NOT EXISTS (\\w+)"));
    return name.match(statement).captured(1);
}

const QString RecordColumns =
    QStringLiteral("id, userid, patientid, startdate, enddate, positivegs, negativegs, "
                   "restdays, agents, saved");

QString FoldEmail(const QString &email)
{
    return email.trimmed().toCaseFolded();
}

int32_t ToId(const QVariant &value)
{
    bool ok = false;
    const qlonglong id = value.toLongLong(&ok);
    if (!ok || id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max())
        throw ERecordStoreError(
            QStringLiteral("The database holds an identifier beyond 32 bits: %1").arg(value.toString()));
    return static_cast<int32_t>(id);
}

// A text for a NOT NULL column: the drivers bind a null QString as NULL, an empty one as "".
QString NotNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString JoinAgents(const QStringList &agents)
{
    return NotNull(agents.join(QLatin1Char('\n')));
}

QStringList SplitAgents(const QString &agents)
{
    return agents.isEmpty() ? QStringList() : agents.split(QLatin1Char('\n'));
}

TRecordRow ReadRecordRow(const TStoreRows &query, bool withText)
{
    TRecordRow row;
    row.Id = ToId(query.Value(0));
    row.UserId = ToId(query.Value(1));
    row.PatientId = ToId(query.Value(2));
    row.StartDate = query.Value(3).toDouble();
    row.EndDate = query.Value(4).toDouble();
    row.PositiveGoldStandard = query.Value(5).toInt() != 0;
    row.NegativeGoldStandard = query.Value(6).toInt() != 0;
    row.RestDays = query.Value(7).toInt();
    row.Agents = SplitAgents(query.Value(8).toString());
    row.Saved = query.Value(9).toDouble();
    if (withText)
        row.Txf = query.Value(10).toByteArray();
    return row;
}

QVariantList RecordValues(const TRecordRow &row)
{
    return {row.UserId,
            row.PatientId,
            row.Txf,
            row.StartDate,
            row.EndDate,
            row.PositiveGoldStandard ? 1 : 0,
            row.NegativeGoldStandard ? 1 : 0,
            row.RestDays,
            JoinAgents(row.Agents),
            row.Saved,
            NotNull(row.SavedToServer),
            row.NewRecordKey.isEmpty() ? 0 : 1,
            row.Saved};
}

const QStringList RecordValueColumns = {
    QStringLiteral("userid"),         QStringLiteral("patientid"),     QStringLiteral("txf"),
    QStringLiteral("startdate"),      QStringLiteral("enddate"),       QStringLiteral("positivegs"),
    QStringLiteral("negativegs"),     QStringLiteral("restdays"),      QStringLiteral("agents"),
    QStringLiteral("saved"),          QStringLiteral("savedtoserver"), QStringLiteral("savedbykey"),
    QStringLiteral("savedtoserverat")};

// The save a record's text holds, and whether it was made with the key of a new record: for the rows of an
// earlier server, which kept them in the text alone.
THeldSave SaveOfStoredText(const QByteArray &txf)
{
    pugi::xml_document document;
    try {
        XMLDocumentFromBytes(document, txf);
    } catch (const std::exception &) {
        return {};
    }
    const pugi::xml_node demographic =
        NodeByName(NodeByName(document.document_element(), QStringLiteral("serialspirometryrecord")),
                   QStringLiteral("demographic"));
    const pugi::xml_node key = NodeByName(demographic, QStringLiteral("newrecordkey"));
    return {SaveTimeOfRecord(demographic), key && !ValueAsString(key).isEmpty()};
}

// The columns of a record added, and their values: a record updated keeps the key it was added with.
QStringList AddedRecordColumns()
{
    return RecordValueColumns + QStringList{QStringLiteral("newrecordkey")};
}

QVariantList AddedRecordValues(const TRecordRow &row)
{
    // Bound as NULL when there is none: the keys are unique for each user, and NULLs never clash.
    return RecordValues(row) << (row.NewRecordKey.isEmpty() ? QVariant(QString())
                                                            : QVariant(row.NewRecordKey));
}

// The libpq connection under Qt's PostgreSQL driver; null when there is none. It sends without blocking,
// so that every wait for the database is one of Answered's, bounded.
pg_conn *LibpqConnection(const QSqlDatabase &database)
{
    const QVariant handle = database.driver()->handle();
    // Named by the typedef or by the structure, as the compiler spelt it.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    pg_conn *connection = *static_cast<pg_conn *const *>(handle.constData());
    return PQsetnonblocking(connection, 1) == 0 ? connection : nullptr;
}

// Sends what libpq holds of the requests and reads until a result can be taken without waiting; false when
// the database sends and takes nothing for the silence allowed (a stopped server, a host gone: the
// operating system may still take the bytes), or the connection fails.
bool Answered(pg_conn *connection, std::chrono::milliseconds silence)
{
    for (;;) {
        const int unsent = PQflush(connection);
        if (unsent < 0)
            return false;
        if (unsent == 0 && !PQisBusy(connection))
            return true;
        pollfd socket = {PQsocket(connection), static_cast<short>(POLLIN | (unsent ? POLLOUT : 0)), 0};
        const int ready = ::poll(&socket, 1, static_cast<int>(silence.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        if ((socket.revents & POLLOUT) == 0 && PQconsumeInput(connection) == 0)
            return false;
    }
}

} // namespace

std::unique_ptr<TRecordStore> TRecordStore::OpenSQLite(const QString &file,
                                                       std::chrono::milliseconds busyWait)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        throw ERecordStoreError(QStringLiteral("Cannot make the folder %1").arg(folder));
    NarrowToOwner(folder);
    NarrowDatabaseFiles(file);
    std::unique_ptr<TRecordStore> store = ConnectSQLite(file, busyWait);
    // Kept in the file: every later connection reads beside the one writer. The database is the server's
    // own, so no program that cannot share the log's memory file opens it meanwhile.
    store->Run(QStringLiteral("PRAGMA journal_mode = WAL")).Finish();
    store->CreateTables();
    // The log and its memory file are made with the database's mode, which a database made now took from
    // the umask of whoever opened it.
    NarrowDatabaseFiles(file);
    return store;
}

std::unique_ptr<TRecordStore> TRecordStore::ConnectSQLite(const QString &file,
                                                          std::chrono::milliseconds busyWait)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(file);
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyWait.count()));
    }
    std::unique_ptr<TRecordStore> store(new TRecordStore(
        name, false, QStringLiteral("SQLite file %1").arg(QFileInfo(file).absoluteFilePath())));
    store->FFile = file;
    store->FBusyWait = busyWait;
    store->Run(QStringLiteral("PRAGMA foreign_keys = ON"));
    // A save answered is on the disk, also with the write-ahead log.
    store->Run(QStringLiteral("PRAGMA synchronous = FULL"));
    return store;
}

std::unique_ptr<TRecordStore> TRecordStore::OpenPostgreSQL(std::chrono::milliseconds answerWait)
{
    std::unique_ptr<TRecordStore> store = ConnectPostgreSQL(answerWait);
    store->CreateTables();
    return store;
}

std::unique_ptr<TRecordStore> TRecordStore::ConnectPostgreSQL(std::chrono::milliseconds answerWait,
                                                              std::shared_ptr<std::atomic<bool>> reconnecting)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw ERecordStoreError(
            QStringLiteral("Qt's PostgreSQL driver is missing (package libqt6sql6-psql)."));
    const QString name = QUuid::createUuid().toString();
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    // A database host that does not answer at all would hold each attempt to connect, and the store's
    // thread with it, for as long as TCP keeps trying: minutes, past every client's patience. The site's
    // own PGCONNECT_TIMEOUT decides when it is set.
    if (!qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT"))
        database.setConnectOptions(
            QStringLiteral("connect_timeout=%1")
                .arg(std::max<qint64>(ShortestConnectTimeoutSeconds,
                                      std::chrono::ceil<std::chrono::seconds>(answerWait).count())));
    const QString where = QStringLiteral("PostgreSQL database %1 on %2:%3")
                              .arg(qEnvironmentVariable("PGDATABASE", QStringLiteral("(default)")),
                                   qEnvironmentVariable("PGHOST", QStringLiteral("(local socket)")),
                                   qEnvironmentVariable("PGPORT", QStringLiteral("5432")));
    std::unique_ptr<TRecordStore> store(new TRecordStore(name, true, where));
    store->FBusyWait = answerWait;
    store->FReconnecting =
        reconnecting ? std::move(reconnecting) : std::make_shared<std::atomic<bool>>(false);
    return store;
}

std::unique_ptr<TRecordStore> TRecordStore::Connect() const
{
    return FPostgreSQL ? ConnectPostgreSQL(FBusyWait, FReconnecting) : ConnectSQLite(FFile, FBusyWait);
}

TRecordStore::TRecordStore(const QString &connectionName, bool postgresql, const QString &description)
    : FConnectionName(connectionName), FPostgreSQL(postgresql), FDescription(description)
{
    QSqlDatabase database = QSqlDatabase::database(FConnectionName, false);
    QString error;
    if (!database.open())
        error = QStringLiteral("Cannot open the %1: %2").arg(description, database.lastError().text());
    else if (FPostgreSQL)
        FPostgreSQLConnection = LibpqConnection(database);
    if (error.isEmpty() && FPostgreSQL && !FPostgreSQLConnection)
        error = QStringLiteral("Qt's PostgreSQL driver gave no libpq connection for the %1").arg(description);
    if (error.isEmpty())
        return;
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
    throw ERecordStoreError(error);
}

TRecordStore::~TRecordStore()
{
    {
        QSqlDatabase database = QSqlDatabase::database(FConnectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
}

void TRecordStore::CreateTables()
{
    const QString id = FPostgreSQL ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                   : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString bytes = FPostgreSQL ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    const QString records = QString::fromLatin1(RecordsDefinition).arg(id, bytes);
    // A database made by an earlier server changes in one transaction: all of it, or none.
    TTransaction transaction(*this);
    const QSet<QString> present = FPostgreSQL ? LockPostgreSQLSchema() : QSet<QString>();
    if (FPostgreSQL) {
        const int version = PostgreSQLSchemaVersion(present);
        if (version > SchemaVersion)
            throw ERecordStoreError(
                QStringLiteral("The %1 holds tables of layout version %2, which a later record server made; "
                               "this one knows versions up to %3 and would write into tables it does not "
                               "know. Run the later record server on it.")
                    .arg(FDescription)
                    .arg(version)
                    .arg(SchemaVersion));
        // A version that says current over tables that are not all there (dropped, or a partial restore)
        // makes what is missing.
        if (version == SchemaVersion && MissingFromSchema(present).isEmpty())
            return transaction.Commit();
    }
    // On PostgreSQL a statement that finds its table or index there still says so in a notice, and an index's
    // locks its table against writes: only what is missing is made. SQLite's writer holds the file already.
    const auto make = [&](const QString &statement) {
        if (!present.contains(CreatedName(statement)))
            Run(statement);
    };
    for (const char *definition : TableDefinitions)
        make(QString::fromLatin1(definition).arg(id, bytes));
    make(QString::fromLatin1(KnownClientsDefinition));
    make(QStringLiteral("CREATE TABLE IF NOT EXISTS records (%1)").arg(records));
    // A table made now has every column already.
    if (FPostgreSQL && present.contains(QStringLiteral("records")))
        AddMissingRecordColumns(present);
    else if (!FPostgreSQL)
        BringSQLiteRecordsToLayout(records);
    for (const char *index : Indexes)
        make(QString::fromLatin1(index));
    if (FPostgreSQL) {
        CompressRecordText();
        if (!present.contains(QStringLiteral("schemaversion")))
            Run(QStringLiteral("CREATE TABLE schemaversion (version INTEGER NOT NULL)"));
        Run(QStringLiteral("DELETE FROM schemaversion")).Finish();
        Run(QStringLiteral("INSERT INTO schemaversion (version) VALUES (?)"), {SchemaVersion}).Finish();
    }
    transaction.Commit();
}

QSet<QString> TRecordStore::LockPostgreSQLSchema()
{
    // Two servers starting at once would each make what is missing, and the later fail on the catalogue's
    // unique keys: one sets the tables up at a time, and the other then finds them made.
    Run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(SchemaLock)).Finish();
    // Where the tables are made, the first schema of the search path: its tables and indexes by name, and
    // the records' columns as "records.column", in one look.
    TStoreRows rows = Run(QStringLiteral(
        "WITH here AS (SELECT oid, relname FROM pg_class WHERE relnamespace = "
        "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())) "
        "SELECT relname::text FROM here UNION ALL SELECT 'records.' || attname::text FROM pg_attribute "
        "WHERE attrelid = (SELECT oid FROM here WHERE relname = 'records') AND attnum > 0 AND NOT "
        "attisdropped"));
    QSet<QString> present;
    while (rows.Next())
        present.insert(rows.Value(0).toString());
    return present;
}

QStringList TRecordStore::MissingFromSchema(const QSet<QString> &present)
{
    QStringList missing;
    QStringList promised{QStringLiteral("schemaversion"),
                         CreatedName(QString::fromLatin1(KnownClientsDefinition))};
    for (const char *table : Tables)
        promised << QString::fromLatin1(table);
    for (const char *index : Indexes)
        promised << CreatedName(QString::fromLatin1(index));
    promised << QStringLiteral("records.newrecordkey");
    for (const char *column : SaveColumns)
        promised << QStringLiteral("records.") + QString::fromLatin1(column).section(QLatin1Char(' '), 0, 0);
    for (const QString &name : promised)
        if (!present.contains(name))
            missing << name;
    return missing;
}

int TRecordStore::PostgreSQLSchemaVersion(const QSet<QString> &present)
{
    if (!present.contains(QStringLiteral("schemaversion")))
        return 0;
    TStoreRows rows = Run(QStringLiteral("SELECT MAX(version) FROM schemaversion"));
    return rows.Next() ? rows.Value(0).toInt() : 0;
}

void TRecordStore::AddMissingRecordColumns(const QSet<QString> &present)
{
    // Looked up first: adding a column asks for the table alone, which waits behind every transaction that
    // has read it, and holds up every read behind it.
    QStringList columns{QStringLiteral("newrecordkey TEXT")};
    for (const char *column : SaveColumns)
        columns += QLatin1String(column);
    for (const QString &column : columns)
        if (!present.contains(QStringLiteral("records.") + column.section(QLatin1Char(' '), 0, 0)))
            Run(QStringLiteral("ALTER TABLE records ADD COLUMN %1").arg(column));
}

void TRecordStore::CompressRecordText()
{
    // A record's text is XML, which shrinks many times over: what each save writes to PostgreSQL's log and
    // table, and waits on at its commit, shrinks with it. An earlier server kept the text uncompressed
    // (storage EXTERNAL); its texts stay as they are, readable as ever, and the new ones are compressed.
    // LZ4 where the server has it: it compresses and reads back several times faster than PostgreSQL's own
    // method, for somewhat more room.
    TStoreRows column = Run(QStringLiteral("SELECT attstorage FROM pg_attribute "
                                           "WHERE attrelid = 'records'::regclass AND attname = 'txf'"));
    if (column.Next() && column.Value(0).toString() != QLatin1String("x"))
        Run(QStringLiteral("ALTER TABLE records ALTER COLUMN txf SET STORAGE EXTENDED"));
    column.Finish();
    TStoreRows lz4 = Run(QStringLiteral("SELECT 1 FROM pg_settings WHERE name = 'default_toast_compression' "
                                        "AND 'lz4' = ANY (enumvals)"));
    const bool hasLz4 = lz4.Next();
    lz4.Finish();
    if (!hasLz4)
        return;
    TStoreRows method = Run(QStringLiteral("SELECT attcompression FROM pg_attribute "
                                           "WHERE attrelid = 'records'::regclass AND attname = 'txf'"));
    if (method.Next() && method.Value(0).toString() != QLatin1String("l"))
        Run(QStringLiteral("ALTER TABLE records ALTER COLUMN txf SET COMPRESSION lz4"));
}

void TRecordStore::BringSQLiteRecordsToLayout(const QString &records)
{
    TStoreRows columns = Run(QStringLiteral("PRAGMA table_info(records)"));
    QStringList names;
    while (columns.Next())
        names << columns.Value(1).toString().toLower();
    columns.Finish();
    QStringList later{QStringLiteral("newrecordkey")};
    for (const char *column : SaveColumns)
        later << QString::fromLatin1(column).section(QLatin1Char(' '), 0, 0);
    QString kept = RecordColumns + QStringLiteral(", txf");
    bool complete = names.value(names.size() - 1) == QLatin1String("txf");
    for (const QString &column : later) {
        if (names.contains(column))
            kept += QStringLiteral(", ") + column;
        else
            complete = false;
    }
    if (complete)
        return;
    // Made by an earlier server, with the text in the middle, or without the columns added since: copied
    // into the new layout once. The ids go on where the old table's left off.
    Run(QStringLiteral("CREATE TABLE records_new (%1)").arg(records));
    Run(QStringLiteral("INSERT INTO records_new (%1) SELECT %1 FROM records ORDER BY id").arg(kept));
    TStoreRows sequence = Run(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'records'"));
    const QVariant lastId = sequence.Next() ? sequence.Value(0) : QVariant();
    sequence.Finish();
    Run(QStringLiteral("DROP TABLE records"));
    Run(QStringLiteral("ALTER TABLE records_new RENAME TO records"));
    if (lastId.isValid())
        Run(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = 'records'"), {lastId});
}

TStoreRows TRecordStore::Run(const QString &sql, const QVariantList &values)
{
    if (FPostgreSQL)
        return RunOnPostgreSQL(sql, values);
    QSqlQuery query(QSqlDatabase::database(FConnectionName, false));
    bool done = false;
    if (values.isEmpty()) {
        done = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        done = query.exec();
    }
    if (!done)
        throw ERecordStoreError(
            QStringLiteral("The database failed \"%1\": %2").arg(sql, query.lastError().text()));
    return TStoreRows(std::move(query));
}

TStoreRows TRecordStore::RunOnPostgreSQL(const QString &sql, const QVariantList &values)
{
    // One round trip, with the values apart from the statement: Qt's driver would prepare, execute and
    // free it in three, each value written into the statement as quoted text. A prepared statement is
    // neither parsed nor planned again, and a record's bytes are not copied into a plan of their own.
    // A transaction's BEGIN and the writes waiting for it go before it, in a pipeline: still one round trip.
    KeepConnected();
    std::vector<TWaitingStatement> statements;
    if (std::exchange(FBeginWaiting, false))
        statements.push_back({QStringLiteral("BEGIN"), {}});
    std::move(FWaiting.begin(), FWaiting.end(), std::back_inserter(statements));
    FWaiting.clear();
    statements.push_back({sql, values});
    std::vector<TPostgreSQLValues> bound;
    bound.reserve(statements.size());
    std::vector<QByteArray> texts;
    std::vector<QByteArray> prepared;
    for (const TWaitingStatement &statement : statements) {
        bound.emplace_back(statement.Values);
        prepared.push_back(PreparedStatement(statement.Sql, bound.back().Count(), bound.back().Types()));
        texts.push_back(prepared.back().isEmpty() ? NumberedPlaces(statement.Sql) : QByteArray());
    }
    pg_conn *const connection = FPostgreSQLConnection;
    const bool pipeline = statements.size() > 1;
    bool sent = !pipeline || PQenterPipelineMode(connection) == 1;
    for (size_t i = 0; sent && i < statements.size(); ++i) {
        const TPostgreSQLValues &values = bound[i];
        sent = (prepared[i].isEmpty()
                    ? PQsendQueryParams(connection, texts[i].constData(), values.Count(), values.Types(),
                                        values.Pointers(), values.Lengths(), values.Formats(), 1)
                    : PQsendQueryPrepared(connection, prepared[i].constData(), values.Count(),
                                          values.Pointers(), values.Lengths(), values.Formats(), 1)) == 1;
    }
    if (pipeline)
        sent = sent && PQpipelineSync(connection) == 1;
    std::vector<TPostgreSQLResult> results;
    if (sent) {
        // A statement's results end with a null, a pipeline's with its sync; two nulls in a row, a
        // connection that answers no more.
        for (int nulls = 0; nulls < (pipeline ? 2 : 1);) {
            if (!Answered(connection, FBusyWait))
                throw Silent();
            TPostgreSQLResult next(PQgetResult(connection), &PQclear);
            nulls = next ? 0 : nulls + 1;
            if (next && PQresultStatus(next.get()) == PGRES_PIPELINE_SYNC)
                break;
            if (next)
                results.push_back(std::move(next));
        }
    }
    const bool ended =
        !pipeline || PQpipelineStatus(connection) == PQ_PIPELINE_OFF || PQexitPipelineMode(connection) == 1;
    const auto failed = std::find_if(results.begin(), results.end(), [](const TPostgreSQLResult &result) {
        return !Succeeded(result.get());
    });
    if (failed == results.end() && ended && results.size() == statements.size())
        return TStoreRows(results.back().release());
    // The database ended the connection meanwhile: it is opened again before the next unit of work.
    if (PQstatus(connection) != CONNECTION_OK)
        throw Unreachable(QString::fromUtf8(PQerrorMessage(connection)));
    const auto index = static_cast<size_t>(failed - results.begin());
    if (failed != results.end() && IsNewRecordKeyTaken(failed->get()))
        throw ENewRecordKeyTaken(QStringLiteral("Another save stored this new record meanwhile"));
    throw ERecordStoreError(
        QStringLiteral("The database failed \"%1\": %2")
            .arg(index < statements.size() ? statements[index].Sql : sql,
                 QString::fromUtf8(failed != results.end() ? PQresultErrorMessage(failed->get())
                                                           : PQerrorMessage(connection))
                     .trimmed()));
}

ERecordStoreError TRecordStore::Silent()
{
    // What the database may still answer is no longer awaited: a save is done only when its COMMIT was
    // answered, and none that goes on this connection is.
    FUnreachable = PQstatus(FPostgreSQLConnection) == CONNECTION_OK
                       ? QStringLiteral("it did not answer within %1 seconds")
                             .arg(std::chrono::ceil<std::chrono::seconds>(FBusyWait).count())
                       : QString::fromUtf8(PQerrorMessage(FPostgreSQLConnection));
    QSqlDatabase database = QSqlDatabase::database(FConnectionName, false);
    database.close();
    FPostgreSQLConnection = nullptr;
    FPrepared.clear();
    FReconnectDelay = std::clamp(2 * FReconnectDelay, FirstReconnectDelay, LongestReconnectDelay);
    FReconnectAt = std::chrono::steady_clock::now() + FReconnectDelay;
    return Unreachable(FUnreachable);
}

void TRecordStore::KeepConnected()
{
    // A transaction whose statements went on the connection goes on there or fails: never half of it on a
    // connection opened anew.
    const bool transactionSent = FInTransaction && !FBeginWaiting;
    // A connection whose own link holds goes on, whatever the others' links: one backend ended (by an
    // administrator, an idle time-out, a pooler) holds up nobody else.
    if (transactionSent ? FPostgreSQLConnection != nullptr : !ConnectionEnded(FPostgreSQLConnection))
        return;
    // Its link ended: while another connection connects again, this one would only wait for the same
    // database, and gives up at once.
    const auto now = std::chrono::steady_clock::now();
    bool alone = false;
    if (transactionSent || now < FReconnectAt || !FReconnecting->compare_exchange_strong(alone, true))
        throw Unreachable(FUnreachable.isEmpty() ? QStringLiteral("the server is connecting to it again")
                                                 : FUnreachable);
    const auto connected = qScopeGuard([this] { *FReconnecting = false; });
    QSqlDatabase database = QSqlDatabase::database(FConnectionName, false);
    database.close();
    FPostgreSQLConnection = nullptr;
    // The statements prepared went with the connection.
    FPrepared.clear();
    // Tried first within the wait: Qt's driver would wait for libpq's time-out, whole seconds.
    FUnreachable = ConnectsWithin(FBusyWait);
    if (FUnreachable.isEmpty() && database.open())
        FPostgreSQLConnection = LibpqConnection(database);
    if (FPostgreSQLConnection) {
        FReconnectDelay = std::chrono::milliseconds(0);
        return;
    }
    if (FUnreachable.isEmpty())
        FUnreachable = database.isOpen() ? QStringLiteral("Qt's PostgreSQL driver gave no libpq connection")
                                         : database.lastError().text();
    database.close();
    FReconnectDelay = std::clamp(2 * FReconnectDelay, FirstReconnectDelay, LongestReconnectDelay);
    FReconnectAt = now + FReconnectDelay;
    throw Unreachable(FUnreachable);
}

void TRecordStore::RunBatched(const QString &sql, const QVariantList &values)
{
    if (FPostgreSQL && FInTransaction)
        FWaiting.push_back({sql, values});
    else
        Run(sql, values).Finish();
}

QByteArray TRecordStore::PreparedStatement(const QString &sql, int count, const Oid *types)
{
    // PostgreSQL prepares these alone; the others (tables, indexes, transactions) run once each anyway.
    static const QLatin1String Preparable[] = {QLatin1String("SELECT "), QLatin1String("INSERT "),
                                               QLatin1String("UPDATE "), QLatin1String("DELETE ")};
    if (std::none_of(std::begin(Preparable), std::end(Preparable),
                     [&](QLatin1String start) { return sql.startsWith(start); }))
        return QByteArray();
    if (const auto found = FPrepared.constFind(sql); found != FPrepared.cend())
        return *found;
    // The values' types as the first run binds them, as they were given to each run before.
    const QByteArray numbered = NumberedPlaces(sql);
    const QByteArray name = "telvo" + QByteArray::number(FPrepared.size() + 1);
    if (PQsendPrepare(FPostgreSQLConnection, name.constData(), numbered.constData(), count, types) != 1 ||
        !Answered(FPostgreSQLConnection, FBusyWait))
        throw Silent();
    const TPostgreSQLResult prepared(PQgetResult(FPostgreSQLConnection), &PQclear);
    // The null that ends its results.
    if (!Answered(FPostgreSQLConnection, FBusyWait))
        throw Silent();
    PQclear(PQgetResult(FPostgreSQLConnection));
    if (!Succeeded(prepared.get()))
        throw ERecordStoreError(
            QStringLiteral("The database failed \"%1\": %2")
                .arg(sql, QString::fromUtf8(prepared ? PQresultErrorMessage(prepared.get())
                                                     : PQerrorMessage(FPostgreSQLConnection))
                              .trimmed()));
    FPrepared.insert(sql, name);
    return name;
}

QVariant TStoreRows::PostgreSQLValue(int column) const
{
    const PGresult *result = FResult.get();
    if (FRow < 0 || FRow >= PQntuples(result) || column < 0 || column >= PQnfields(result) ||
        PQgetisnull(result, FRow, column))
        return QVariant();
    const char *bytes = PQgetvalue(result, FRow, column);
    const int length = PQgetlength(result, FRow, column);
    const auto expect = [&](int size) {
        if (length != size)
            throw ERecordStoreError(
                QStringLiteral("The database gave %1 bytes for a value of %2").arg(length).arg(size));
    };
    switch (PQftype(result, column)) {
    case Int4Type:
        expect(4);
        return qFromBigEndian<qint32>(bytes);
    case Int8Type:
        expect(8);
        return static_cast<qlonglong>(qFromBigEndian<qint64>(bytes));
    case Float8Type:
        expect(8);
        return std::bit_cast<double>(qFromBigEndian<quint64>(bytes));
    case ByteaType:
        return QByteArray(bytes, length);
    case CharType:
    case TextType:
        return QString::fromUtf8(bytes, length);
    default:
        throw ERecordStoreError(
            QStringLiteral("The database gave a value of type %1, which the store does not read")
                .arg(PQftype(result, column)));
    }
}

QString TRecordStore::InsertStatement(const QString &table, const QStringList &columns)
{
    QStringList places;
    for (qsizetype i = 0; i < columns.size(); ++i)
        places << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
}

int32_t TRecordStore::Insert(const QString &table, QStringList columns, QVariantList values, int32_t id)
{
    if (id != -1) {
        columns.prepend(QStringLiteral("id"));
        values.prepend(id);
    }
    TStoreRows query = Run(InsertStatement(table, columns) + QStringLiteral(" RETURNING id"), values);
    if (!query.Next())
        throw ERecordStoreError(QStringLiteral("The database gave no id for the new row of %1").arg(table));
    const int32_t newId = ToId(query.Value(0));
    // SQLite keeps the statement open until it is finished, which would hold up the commit.
    query.Finish();
    return newId;
}

std::optional<int32_t> TRecordStore::Owner(const QString &table, int32_t id)
{
    TStoreRows query = Run(QStringLiteral("SELECT userid FROM %1 WHERE id = ?").arg(table), {id});
    if (!query.Next())
        return std::nullopt;
    return ToId(query.Value(0));
}

std::optional<TUserRow> TRecordStore::FindUser(const QString &email)
{
    TStoreRows query =
        Run(QStringLiteral("SELECT id, email, salt, iterations, passwordhash FROM users WHERE email = ?"),
            {FoldEmail(email)});
    if (!query.Next())
        return std::nullopt;
    TUserRow user;
    user.Id = ToId(query.Value(0));
    user.Email = query.Value(1).toString();
    user.Password.Salt = query.Value(2).toByteArray();
    user.Password.Iterations = query.Value(3).toInt();
    user.Password.Hash = query.Value(4).toByteArray();
    return user;
}

void TRecordStore::RememberClient(int32_t userId, const QUuid &client, int keptPerAccount,
                                  qsizetype keptAccounts)
{
    const QString text = client.toString(QUuid::WithBraces);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    TTransaction transaction(*this);
    Run(QStringLiteral("DELETE FROM knownclients WHERE userid = ? AND client = ?"), {userId, text}).Finish();
    Run(QStringLiteral("INSERT INTO knownclients (userid, client, lastlogon) VALUES (?, ?, ?)"),
        {userId, text, now})
        .Finish();
    Run(QStringLiteral("DELETE FROM knownclients WHERE userid = ? AND client NOT IN (SELECT client FROM "
                       "knownclients WHERE userid = ? ORDER BY lastlogon DESC LIMIT ?)"),
        {userId, userId, keptPerAccount})
        .Finish();
    Run(QStringLiteral("DELETE FROM knownclients WHERE userid NOT IN (SELECT userid FROM knownclients "
                       "GROUP BY userid ORDER BY MAX(lastlogon) DESC LIMIT ?)"),
        {static_cast<qlonglong>(keptAccounts)})
        .Finish();
    transaction.Commit();
}

QList<std::pair<QString, QUuid>> TRecordStore::KnownClients()
{
    TStoreRows rows =
        Run(QStringLiteral("SELECT users.email, knownclients.client FROM knownclients JOIN users "
                           "ON users.id = knownclients.userid ORDER BY knownclients.lastlogon"));
    QList<std::pair<QString, QUuid>> known;
    while (rows.Next())
        known.append({rows.Value(0).toString(), QUuid::fromString(rows.Value(1).toString())});
    return known;
}

bool TRecordStore::HasUser(int32_t id)
{
    TStoreRows query = Run(QStringLiteral("SELECT id FROM users WHERE id = ?"), {id});
    return query.Next();
}

int32_t TRecordStore::AddUser(const QString &email, const TPasswordHash &password, int32_t id)
{
    return Insert(QStringLiteral("users"),
                  {QStringLiteral("email"), QStringLiteral("salt"), QStringLiteral("iterations"),
                   QStringLiteral("passwordhash")},
                  {FoldEmail(email), password.Salt, password.Iterations, password.Hash}, id);
}

void TRecordStore::SetPassword(int32_t userId, const TPasswordHash &password)
{
    Run(QStringLiteral("UPDATE users SET salt = ?, iterations = ?, passwordhash = ? WHERE id = ?"),
        {password.Salt, password.Iterations, password.Hash, userId});
}

int32_t TRecordStore::AddPatient(int32_t userId, int32_t id)
{
    return Insert(QStringLiteral("patients"), {QStringLiteral("userid")}, {userId}, id);
}

qint64 TRecordStore::StoredBytes(TStoredValue value, int32_t id, int32_t userId)
{
    // length() of a byte value reads its size alone, not the value (SQLite's record header; PostgreSQL's
    // stored size, uncompressed).
    const char *sql = "";
    switch (value) {
    case TStoredValue::Record:
        sql = "SELECT length(txf) FROM records WHERE id = ? AND userid = ?";
        break;
    case TStoredValue::PatientsRecord:
        sql = "SELECT max(length(txf)) FROM records WHERE patientid = ? AND userid = ?";
        break;
    case TStoredValue::Backup:
        sql = "SELECT length(mangledfile) FROM backups WHERE id = ? AND userid = ?";
        break;
    case TStoredValue::PatientDetails:
        // NULL, so 0, for a patient without details, whose answer reads no record.
        sql = "SELECT length(details) + COALESCE((SELECT max(length(txf)) FROM records WHERE patientid = "
              "patients.id), 0) FROM patients WHERE id = ? AND userid = ?";
        break;
    }
    TStoreRows query = Run(QString::fromLatin1(sql), {id, userId});
    return query.Next() ? query.Value(0).toLongLong() : 0;
}

std::optional<int32_t> TRecordStore::PatientOwner(int32_t patientId)
{
    return Owner(QStringLiteral("patients"), patientId);
}

std::optional<QByteArray> TRecordStore::PatientDetails(int32_t patientId)
{
    TStoreRows query = Run(QStringLiteral("SELECT details FROM patients WHERE id = ?"), {patientId});
    if (!query.Next() || query.Value(0).isNull())
        return std::nullopt;
    return query.Value(0).toByteArray();
}

QSet<int32_t> TRecordStore::PatientsWithDetailsOfUser(int32_t userId)
{
    TStoreRows query =
        Run(QStringLiteral("SELECT id FROM patients WHERE userid = ? AND details IS NOT NULL"), {userId});
    QSet<int32_t> ids;
    while (query.Next())
        ids.insert(ToId(query.Value(0)));
    return ids;
}

void TRecordStore::SetPatientDetails(int32_t patientId, const QByteArray &details)
{
    FBytesWritten += details.size();
    Run(QStringLiteral("UPDATE patients SET details = ? WHERE id = ?"), {details, patientId});
}

std::optional<int32_t> TRecordStore::RecordOwner(int32_t recordId)
{
    return Owner(QStringLiteral("records"), recordId);
}

int32_t TRecordStore::NextRecordId()
{
    // Within the saving transaction: SQLite has one writer at a time, and PostgreSQL's sequence hands each
    // id out once.
    TStoreRows query =
        Run(FPostgreSQL ? QStringLiteral("SELECT nextval(pg_get_serial_sequence('records', 'id'))")
                        : QStringLiteral("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = "
                                         "'records'), 0), COALESCE((SELECT MAX(id) FROM records), 0)) + 1"));
    if (!query.Next())
        throw ERecordStoreError(QStringLiteral("The database gave no id for a new record"));
    const int32_t id = ToId(query.Value(0));
    query.Finish();
    return id;
}

int32_t TRecordStore::AddRecord(const TRecordRow &row)
{
    FBytesWritten += row.Txf.size();
    return Insert(QStringLiteral("records"), AddedRecordColumns(), AddedRecordValues(row), row.Id);
}

QString TRecordStore::UpdateRecordStatement()
{
    QStringList assignments;
    for (const QString &column : RecordValueColumns)
        assignments << column + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE records SET %1 WHERE id = ?").arg(assignments.join(QStringLiteral(", ")));
}

void TRecordStore::UpdateRecord(const TRecordRow &row)
{
    FBytesWritten += row.Txf.size();
    QVariantList values = RecordValues(row);
    values << row.Id;
    Run(UpdateRecordStatement(), values);
}

std::optional<THeldSave> TRecordStore::FindNewRecord(TRecordRow &row)
{
    // Locked on PostgreSQL: another save of the record waits until this one is done, and then reads what
    // it stored.
    TStoreRows found =
        Run(QStringLiteral("SELECT id, patientid, savedtoserver, savedbykey, saved, "
                           "savedtoserverat FROM records WHERE userid = ? AND newrecordkey = ?%1")
                .arg(FPostgreSQL ? QStringLiteral(" FOR UPDATE") : QString()),
            {row.UserId, row.NewRecordKey});
    if (!found.Next())
        return std::nullopt;
    row.Id = ToId(found.Value(0));
    row.PatientId = ToId(found.Value(1));
    return HeldSaveOfColumns(found, 2, row.Id);
}

THeldSave TRecordStore::HeldSave(int32_t recordId)
{
    TStoreRows held = Run(
        QStringLiteral("SELECT savedtoserver, savedbykey, saved, savedtoserverat FROM records WHERE id = ?%1")
            .arg(FPostgreSQL ? QStringLiteral(" FOR UPDATE") : QString()),
        {recordId});
    if (!held.Next())
        return {};
    return HeldSaveOfColumns(held, 0, recordId);
}

THeldSave TRecordStore::HeldSaveOfColumns(const TStoreRows &row, int column, int32_t recordId)
{
    const QVariant saved = row.Value(column);
    const QVariant byKey = row.Value(column + 1);
    const QVariant written = row.Value(column + 3);
    // Written with the row's last save, unless a server that does not keep them saved it since.
    if (!saved.isNull() && !byKey.isNull() && !written.isNull() &&
        written.toDouble() == row.Value(column + 2).toDouble())
        return {saved.toString(), byKey.toInt() != 0};
    TStoreRows text = Run(QStringLiteral("SELECT txf FROM records WHERE id = ?"), {recordId});
    const QByteArray txf = text.Next() ? text.Value(0).toByteArray() : QByteArray();
    text.Finish();
    return SaveOfStoredText(txf);
}

TSaveOutcome TRecordStore::SaveRecord(TRecordRow &row,
                                      const std::function<QByteArray(int32_t, int32_t)> &text,
                                      const TSaveDecision &decide)
{
    // Two saves of one new record that overlap on PostgreSQL each find no record under its key; the later
    // one's insert fails on the unique key once the other has committed. Tried again, it finds the record
    // the other stored, and is decided on as a save of it.
    const TRecordRow sent = row;
    try {
        return SaveRecordOnce(row, text, decide);
    } catch (const ENewRecordKeyTaken &) {
        row = sent;
    }
    return SaveRecordOnce(row, text, decide);
}

TSaveOutcome TRecordStore::SaveRecordOnce(TRecordRow &row,
                                          const std::function<QByteArray(int32_t, int32_t)> &text,
                                          const TSaveDecision &decide)
{
    TTransaction transaction(*this);
    // Looked up and decided in the transaction that stores: on SQLite no other save writes meanwhile, and
    // on PostgreSQL the row is locked.
    std::optional<THeldSave> held;
    if (row.Id != -1)
        held = HeldSave(row.Id);
    else if (!row.NewRecordKey.isEmpty())
        held = FindNewRecord(row);
    if (held) {
        const TSaveOutcome outcome = decide(row, *held);
        if (outcome != TSaveOutcome::Stored)
            return outcome;
    }
    StoreRow(row, text);
    transaction.Commit();
    return TSaveOutcome::Stored;
}

void TRecordStore::StoreRow(TRecordRow &row, const std::function<QByteArray(int32_t, int32_t)> &text)
{
    const bool newPatient = row.PatientId == -1;
    const bool added = row.Id == -1;
    if (!FPostgreSQL) {
        // The one writer holds the database: the ids that come next are this save's.
        if (newPatient)
            row.PatientId = AddPatient(row.UserId);
        if (added)
            row.Id = NextRecordId();
        row.Txf = text(row.Id, row.PatientId);
        if (added)
            AddRecord(row);
        else
            UpdateRecord(row);
        return;
    }
    // Two round trips: the sequences' ids, with the BEGIN; then the rows, with the COMMIT. PostgreSQL's
    // sequences hand each id out once, whatever the transactions around them.
    QStringList sequences;
    if (newPatient)
        sequences << QStringLiteral("nextval(pg_get_serial_sequence('patients', 'id'))");
    if (added)
        sequences << QStringLiteral("nextval(pg_get_serial_sequence('records', 'id'))");
    if (!sequences.isEmpty()) {
        TStoreRows ids = Run(QStringLiteral("SELECT ") + sequences.join(QStringLiteral(", ")));
        if (!ids.Next())
            throw ERecordStoreError(QStringLiteral("The database gave no id for a new record"));
        if (newPatient)
            row.PatientId = ToId(ids.Value(0));
        if (added)
            row.Id = ToId(ids.Value(newPatient ? 1 : 0));
    }
    if (newPatient)
        RunBatched(
            InsertStatement(QStringLiteral("patients"), {QStringLiteral("id"), QStringLiteral("userid")}),
            {row.PatientId, row.UserId});
    row.Txf = text(row.Id, row.PatientId);
    if (added) {
        QVariantList values = AddedRecordValues(row);
        values.prepend(row.Id);
        RunBatched(InsertStatement(QStringLiteral("records"),
                                   QStringList{QStringLiteral("id")} + AddedRecordColumns()),
                   values);
    } else {
        QVariantList values = RecordValues(row);
        values << row.Id;
        RunBatched(UpdateRecordStatement(), values);
    }
}

QList<TRecordRow> TRecordStore::Records(const QString &where, int32_t key, bool withText)
{
    TStoreRows query = Run(QStringLiteral("SELECT %1%2 FROM records WHERE %3 = ? ORDER BY id")
                               .arg(RecordColumns, withText ? QStringLiteral(", txf") : QString(), where),
                           {key});
    QList<TRecordRow> rows;
    while (query.Next())
        rows << ReadRecordRow(query, withText);
    return rows;
}

std::optional<TRecordRow> TRecordStore::Record(int32_t recordId)
{
    const QList<TRecordRow> rows = Records(QStringLiteral("id"), recordId, true);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<TRecordRow> TRecordStore::RecordsOfUser(int32_t userId)
{
    return Records(QStringLiteral("userid"), userId, false);
}

QList<TRecordRow> TRecordStore::RecordsOfPatient(int32_t patientId, bool withText)
{
    return Records(QStringLiteral("patientid"), patientId, withText);
}

int32_t TRecordStore::AddBackup(const TBackupRow &row)
{
    FBytesWritten += row.Data.size();
    return Insert(QStringLiteral("backups"),
                  {QStringLiteral("userid"), QStringLiteral("backupdate"), QStringLiteral("description"),
                   QStringLiteral("mangledfile")},
                  {row.UserId, row.Date, NotNull(row.Description), row.Data}, row.Id);
}

std::optional<TBackupRow> TRecordStore::Backup(int32_t backupId)
{
    TStoreRows query = Run(
        QStringLiteral("SELECT id, userid, backupdate, description, mangledfile FROM backups WHERE id = ?"),
        {backupId});
    if (!query.Next())
        return std::nullopt;
    return TBackupRow{ToId(query.Value(0)), ToId(query.Value(1)), query.Value(2).toDouble(),
                      query.Value(3).toString(), query.Value(4).toByteArray()};
}

QList<TBackupRow> TRecordStore::BackupsOfUser(int32_t userId)
{
    TStoreRows query =
        Run(QStringLiteral(
                "SELECT id, userid, backupdate, description FROM backups WHERE userid = ? ORDER BY id"),
            {userId});
    QList<TBackupRow> rows;
    while (query.Next())
        rows << TBackupRow{ToId(query.Value(0)), ToId(query.Value(1)), query.Value(2).toDouble(),
                           query.Value(3).toString(), QByteArray()};
    return rows;
}

void TRecordStore::ContinueIdsAfterGivenOnes()
{
    // SQLite's AUTOINCREMENT follows the largest id by itself; PostgreSQL's identity does not.
    if (!FPostgreSQL)
        return;
    for (const char *table : Tables)
        Run(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                           "(SELECT COALESCE(MAX(id), 0) + 1 FROM %1), false)")
                .arg(QLatin1String(table)));
}

void TRecordStore::LeaveCheckpointsToOthers()
{
    if (!FPostgreSQL)
        Run(QStringLiteral("PRAGMA wal_autocheckpoint = 0")).Finish();
}

void TRecordStore::Checkpoint()
{
    if (!FPostgreSQL)
        Run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).Finish();
}

TRecordStore::TTransaction::TTransaction(TRecordStore &store) : FStore(store)
{
    if (FStore.FPostgreSQL) {
        // Sent with the first statement.
        FStore.FBeginWaiting = true;
        FStore.FInTransaction = true;
    } else {
        // Takes the write lock at once, waiting for it as long as a busy database is waited for: a
        // transaction that read first could not wait for it later, and would fail when another connection
        // wrote meanwhile.
        FStore.Run(QStringLiteral("BEGIN IMMEDIATE"));
    }
    FOpen = true;
}

TRecordStore::TTransaction::~TTransaction()
{
    if (!FOpen)
        return;
    if (!FStore.FPostgreSQL) {
        QSqlDatabase::database(FStore.FConnectionName, false).rollback();
        return;
    }
    FStore.FInTransaction = false;
    FStore.FWaiting.clear();
    // Nothing was sent while the BEGIN still waits. A connection that cannot roll back has failed already,
    // and says so at its next statement; one that the database ended has nothing to roll back.
    if (!std::exchange(FStore.FBeginWaiting, false) && FStore.FPostgreSQLConnection &&
        PQstatus(FStore.FPostgreSQLConnection) == CONNECTION_OK) {
        try {
            FStore.Run(QStringLiteral("ROLLBACK"));
        } catch (const ERecordStoreError &) {
        }
    }
}

void TRecordStore::TTransaction::Commit()
{
    if (!FStore.FPostgreSQL) {
        QSqlDatabase database = QSqlDatabase::database(FStore.FConnectionName, false);
        if (!database.commit())
            throw ERecordStoreError(QStringLiteral("Cannot commit: %1").arg(database.lastError().text()));
    } else if (FStore.FBeginWaiting && FStore.FWaiting.empty()) {
        // A transaction with nothing in it was never begun.
        FStore.FBeginWaiting = false;
        FStore.FInTransaction = false;
    } else {
        // Still within the transaction while its COMMIT goes: never on a connection opened anew.
        TStoreRows committed = FStore.Run(QStringLiteral("COMMIT"));
        FStore.FInTransaction = false;
        // One in which a statement failed answers its COMMIT as a ROLLBACK.
        if (qstrcmp(PQcmdStatus(const_cast<PGresult *>(committed.PostgreSQLResult())), "COMMIT") != 0)
            throw ERecordStoreError(
                QStringLiteral("Cannot commit: the database rolled the transaction back"));
    }
    FOpen = false;
}
