#include "recordserver/recordstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/stat.h>

namespace {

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

// How long an SQLite connection waits for another to let go of the database before it fails: the server's
// own writes take milliseconds, and another program (--add-user, say) may hold it a little longer.
constexpr int BusyTimeoutMs = 10000;

// The next row of a query: a row that could not be read (the database busy past its time, say) raises,
// and never reads as the end of the rows.
bool Next(QSqlQuery &query)
{
    if (query.next())
        return true;
    if (query.lastError().isValid())
        throw ERecordStoreError(QStringLiteral("The database failed reading \"%1\": %2")
                                    .arg(query.lastQuery(), query.lastError().text()));
    return false;
}

const char *const TableDefinitions[] = {
    "CREATE TABLE IF NOT EXISTS users (id %1, email TEXT NOT NULL UNIQUE, salt %2 NOT NULL, "
    "iterations INTEGER NOT NULL, passwordhash %2 NOT NULL)",
    "CREATE TABLE IF NOT EXISTS patients (id %1, userid INTEGER NOT NULL REFERENCES users (id), details %2)",
    "CREATE TABLE IF NOT EXISTS backups (id %1, userid INTEGER NOT NULL REFERENCES users (id), "
    "backupdate DOUBLE PRECISION NOT NULL, description TEXT NOT NULL, mangledfile %2 NOT NULL)",
};
const char *const Tables[] = {"users", "patients", "records", "backups"};

// The records' columns; the text comes last, so that reading the others never walks a text stored beyond
// its row's page (SQLite keeps a large value on overflow pages, read through to reach any later column).
// %1 declares the id, %2 a byte column.
const char *const RecordsDefinition =
    "id %1, userid INTEGER NOT NULL REFERENCES users (id), "
    "patientid INTEGER NOT NULL REFERENCES patients (id), startdate DOUBLE PRECISION NOT NULL, "
    "enddate DOUBLE PRECISION NOT NULL, positivegs INTEGER NOT NULL, negativegs INTEGER NOT NULL, "
    "restdays INTEGER NOT NULL, agents TEXT NOT NULL, saved DOUBLE PRECISION NOT NULL, txf %2 NOT NULL";

// Every search and list goes by its owner: without these each read every row.
const char *const Indexes[] = {
    "CREATE INDEX IF NOT EXISTS recordsbyuser ON records (userid)",
    "CREATE INDEX IF NOT EXISTS recordsbypatient ON records (patientid)",
    "CREATE INDEX IF NOT EXISTS patientsbyuser ON patients (userid)",
    "CREATE INDEX IF NOT EXISTS backupsbyuser ON backups (userid)",
};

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

TRecordRow ReadRecordRow(const QSqlQuery &query, bool withText)
{
    TRecordRow row;
    row.Id = ToId(query.value(0));
    row.UserId = ToId(query.value(1));
    row.PatientId = ToId(query.value(2));
    row.StartDate = query.value(3).toDouble();
    row.EndDate = query.value(4).toDouble();
    row.PositiveGoldStandard = query.value(5).toInt() != 0;
    row.NegativeGoldStandard = query.value(6).toInt() != 0;
    row.RestDays = query.value(7).toInt();
    row.Agents = SplitAgents(query.value(8).toString());
    row.Saved = query.value(9).toDouble();
    if (withText)
        row.Txf = query.value(10).toByteArray();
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
            row.Saved};
}

const QStringList RecordValueColumns = {QStringLiteral("userid"),     QStringLiteral("patientid"),
                                        QStringLiteral("txf"),        QStringLiteral("startdate"),
                                        QStringLiteral("enddate"),    QStringLiteral("positivegs"),
                                        QStringLiteral("negativegs"), QStringLiteral("restdays"),
                                        QStringLiteral("agents"),     QStringLiteral("saved")};

} // namespace

std::unique_ptr<TRecordStore> TRecordStore::OpenSQLite(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        throw ERecordStoreError(QStringLiteral("Cannot make the folder %1").arg(folder));
    NarrowToOwner(folder);
    NarrowDatabaseFiles(file);
    std::unique_ptr<TRecordStore> store = ConnectSQLite(file);
    // Kept in the file: every later connection reads beside the one writer. The database is the server's
    // own, so no program that cannot share the log's memory file opens it meanwhile.
    store->Run(QStringLiteral("PRAGMA journal_mode = WAL")).finish();
    store->CreateTables();
    // The log and its memory file are made with the database's mode, which a database made now took from
    // the umask of whoever opened it.
    NarrowDatabaseFiles(file);
    return store;
}

std::unique_ptr<TRecordStore> TRecordStore::ConnectSQLite(const QString &file)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(file);
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    }
    std::unique_ptr<TRecordStore> store(new TRecordStore(
        name, false, QStringLiteral("SQLite file %1").arg(QFileInfo(file).absoluteFilePath())));
    store->FFile = file;
    store->Run(QStringLiteral("PRAGMA foreign_keys = ON"));
    // A save answered is on the disk, also with the write-ahead log.
    store->Run(QStringLiteral("PRAGMA synchronous = FULL"));
    return store;
}

std::unique_ptr<TRecordStore> TRecordStore::OpenPostgreSQL()
{
    std::unique_ptr<TRecordStore> store = ConnectPostgreSQL();
    store->CreateTables();
    return store;
}

std::unique_ptr<TRecordStore> TRecordStore::ConnectPostgreSQL()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw ERecordStoreError(
            QStringLiteral("Qt's PostgreSQL driver is missing (package libqt6sql6-psql)."));
    const QString name = QUuid::createUuid().toString();
    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    const QString where = QStringLiteral("PostgreSQL database %1 on %2:%3")
                              .arg(qEnvironmentVariable("PGDATABASE", QStringLiteral("(default)")),
                                   qEnvironmentVariable("PGHOST", QStringLiteral("(local socket)")),
                                   qEnvironmentVariable("PGPORT", QStringLiteral("5432")));
    return std::unique_ptr<TRecordStore>(new TRecordStore(name, true, where));
}

std::unique_ptr<TRecordStore> TRecordStore::Connect() const
{
    return FPostgreSQL ? ConnectPostgreSQL() : ConnectSQLite(FFile);
}

TRecordStore::TRecordStore(const QString &connectionName, bool postgresql, const QString &description)
    : FConnectionName(connectionName), FPostgreSQL(postgresql), FDescription(description)
{
    QSqlDatabase database = QSqlDatabase::database(FConnectionName, false);
    if (!database.open()) {
        const QString error = database.lastError().text();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
        throw ERecordStoreError(QStringLiteral("Cannot open the %1: %2").arg(description, error));
    }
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
    for (const char *definition : TableDefinitions)
        Run(QString::fromLatin1(definition).arg(id, bytes));
    Run(QStringLiteral("CREATE TABLE IF NOT EXISTS records (%1)").arg(records));
    if (!FPostgreSQL)
        PutRecordTextLast(records);
    for (const char *index : Indexes)
        Run(QString::fromLatin1(index));
    // PostgreSQL would compress each text again, and store it apart from its row however it is stored:
    // the records' text is kept there as it is.
    if (FPostgreSQL)
        Run(QStringLiteral("ALTER TABLE records ALTER COLUMN txf SET STORAGE EXTERNAL"));
    transaction.Commit();
}

void TRecordStore::PutRecordTextLast(const QString &records)
{
    QSqlQuery columns = Run(QStringLiteral("PRAGMA table_info(records)"));
    QString last;
    while (Next(columns))
        last = columns.value(1).toString();
    columns.finish();
    if (last.compare(QLatin1String("txf"), Qt::CaseInsensitive) == 0)
        return;
    // Made by an earlier server, with the text in the middle: copied into the new layout once. The ids
    // go on where the old table's left off.
    const QString kept = RecordColumns + QStringLiteral(", txf");
    Run(QStringLiteral("CREATE TABLE records_new (%1)").arg(records));
    Run(QStringLiteral("INSERT INTO records_new (%1) SELECT %1 FROM records ORDER BY id").arg(kept));
    QSqlQuery sequence = Run(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'records'"));
    const QVariant lastId = Next(sequence) ? sequence.value(0) : QVariant();
    sequence.finish();
    Run(QStringLiteral("DROP TABLE records"));
    Run(QStringLiteral("ALTER TABLE records_new RENAME TO records"));
    if (lastId.isValid())
        Run(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = 'records'"), {lastId});
}

QSqlQuery TRecordStore::Run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(FConnectionName, false));
    // PostgreSQL prepares no table definitions: a statement without values runs as it is.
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
    return query;
}

int32_t TRecordStore::Insert(const QString &table, QStringList columns, QVariantList values, int32_t id)
{
    if (id != -1) {
        columns.prepend(QStringLiteral("id"));
        values.prepend(id);
    }
    QStringList places;
    for (qsizetype i = 0; i < columns.size(); ++i)
        places << QStringLiteral("?");
    QSqlQuery query =
        Run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING id")
                .arg(table, columns.join(QStringLiteral(", ")), places.join(QStringLiteral(", "))),
            values);
    if (!Next(query))
        throw ERecordStoreError(QStringLiteral("The database gave no id for the new row of %1").arg(table));
    const int32_t newId = ToId(query.value(0));
    // SQLite keeps the statement open until it is finished, which would hold up the commit.
    query.finish();
    return newId;
}

std::optional<int32_t> TRecordStore::Owner(const QString &table, int32_t id)
{
    QSqlQuery query = Run(QStringLiteral("SELECT userid FROM %1 WHERE id = ?").arg(table), {id});
    if (!Next(query))
        return std::nullopt;
    return ToId(query.value(0));
}

std::optional<TUserRow> TRecordStore::FindUser(const QString &email)
{
    QSqlQuery query =
        Run(QStringLiteral("SELECT id, email, salt, iterations, passwordhash FROM users WHERE email = ?"),
            {FoldEmail(email)});
    if (!Next(query))
        return std::nullopt;
    TUserRow user;
    user.Id = ToId(query.value(0));
    user.Email = query.value(1).toString();
    user.Password.Salt = query.value(2).toByteArray();
    user.Password.Iterations = query.value(3).toInt();
    user.Password.Hash = query.value(4).toByteArray();
    return user;
}

bool TRecordStore::HasUser(int32_t id)
{
    QSqlQuery query = Run(QStringLiteral("SELECT id FROM users WHERE id = ?"), {id});
    return Next(query);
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

std::optional<int32_t> TRecordStore::PatientOwner(int32_t patientId)
{
    return Owner(QStringLiteral("patients"), patientId);
}

std::optional<QByteArray> TRecordStore::PatientDetails(int32_t patientId)
{
    QSqlQuery query = Run(QStringLiteral("SELECT details FROM patients WHERE id = ?"), {patientId});
    if (!Next(query) || query.value(0).isNull())
        return std::nullopt;
    return query.value(0).toByteArray();
}

QSet<int32_t> TRecordStore::PatientsWithDetailsOfUser(int32_t userId)
{
    QSqlQuery query =
        Run(QStringLiteral("SELECT id FROM patients WHERE userid = ? AND details IS NOT NULL"), {userId});
    QSet<int32_t> ids;
    while (Next(query))
        ids.insert(ToId(query.value(0)));
    return ids;
}

void TRecordStore::SetPatientDetails(int32_t patientId, const QByteArray &details)
{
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
    QSqlQuery query =
        Run(FPostgreSQL ? QStringLiteral("SELECT nextval(pg_get_serial_sequence('records', 'id'))")
                        : QStringLiteral("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = "
                                         "'records'), 0), COALESCE((SELECT MAX(id) FROM records), 0)) + 1"));
    if (!Next(query))
        throw ERecordStoreError(QStringLiteral("The database gave no id for a new record"));
    const int32_t id = ToId(query.value(0));
    query.finish();
    return id;
}

int32_t TRecordStore::AddRecord(const TRecordRow &row)
{
    return Insert(QStringLiteral("records"), RecordValueColumns, RecordValues(row), row.Id);
}

void TRecordStore::UpdateRecord(const TRecordRow &row)
{
    QStringList assignments;
    for (const QString &column : RecordValueColumns)
        assignments << column + QStringLiteral(" = ?");
    QVariantList values = RecordValues(row);
    values << row.Id;
    Run(QStringLiteral("UPDATE records SET %1 WHERE id = ?").arg(assignments.join(QStringLiteral(", "))),
        values);
}

QList<TRecordRow> TRecordStore::Records(const QString &where, int32_t key, bool withText)
{
    QSqlQuery query = Run(QStringLiteral("SELECT %1%2 FROM records WHERE %3 = ? ORDER BY id")
                              .arg(RecordColumns, withText ? QStringLiteral(", txf") : QString(), where),
                          {key});
    QList<TRecordRow> rows;
    while (Next(query))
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
    return Insert(QStringLiteral("backups"),
                  {QStringLiteral("userid"), QStringLiteral("backupdate"), QStringLiteral("description"),
                   QStringLiteral("mangledfile")},
                  {row.UserId, row.Date, NotNull(row.Description), row.Data}, row.Id);
}

std::optional<TBackupRow> TRecordStore::Backup(int32_t backupId)
{
    QSqlQuery query = Run(
        QStringLiteral("SELECT id, userid, backupdate, description, mangledfile FROM backups WHERE id = ?"),
        {backupId});
    if (!Next(query))
        return std::nullopt;
    return TBackupRow{ToId(query.value(0)), ToId(query.value(1)), query.value(2).toDouble(),
                      query.value(3).toString(), query.value(4).toByteArray()};
}

QList<TBackupRow> TRecordStore::BackupsOfUser(int32_t userId)
{
    QSqlQuery query =
        Run(QStringLiteral(
                "SELECT id, userid, backupdate, description FROM backups WHERE userid = ? ORDER BY id"),
            {userId});
    QList<TBackupRow> rows;
    while (Next(query))
        rows << TBackupRow{ToId(query.value(0)), ToId(query.value(1)), query.value(2).toDouble(),
                           query.value(3).toString(), QByteArray()};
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

TRecordStore::TTransaction::TTransaction(TRecordStore &store) : FStore(store)
{
    if (FStore.FPostgreSQL) {
        QSqlDatabase database = QSqlDatabase::database(FStore.FConnectionName, false);
        if (!database.transaction())
            throw ERecordStoreError(
                QStringLiteral("Cannot begin a transaction: %1").arg(database.lastError().text()));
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
    if (FOpen)
        QSqlDatabase::database(FStore.FConnectionName, false).rollback();
}

void TRecordStore::TTransaction::Commit()
{
    QSqlDatabase database = QSqlDatabase::database(FStore.FConnectionName, false);
    if (!database.commit())
        throw ERecordStoreError(QStringLiteral("Cannot commit: %1").arg(database.lastError().text()));
    FOpen = false;
}
