#include "recordserver/recordstore_internal.h"

#include "record/xmlvalues.h"
#include "recordserver/receivedrecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <limits>

#include <pugixml.hpp>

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

// The database file and what SQLite keeps beside it.
void NarrowDatabaseFiles(const QString &file)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        NarrowToOwner(file + suffix);
}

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
