#include "recordserver/recordstore_internal.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <iterator>
#include <vector>

#include <poll.h>

namespace {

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
