#pragma once
// Where the stand-in keeps its data: the tables users, patients, records and backups, in an SQLite file or
// in PostgreSQL through the same SQL (only the id and byte columns are declared differently). Log-on
// sessions live in memory, not here.
//
// Every failure of the database raises ERecordStoreError with the driver's words. Identifiers are 32-bit:
// a row whose id would not fit is refused.
//
// A store is one connection, used only on the thread that opened it; Connect opens another to the same
// database for another thread. SQLite keeps its journal as a write-ahead log (the files "-wal" and "-shm"
// beside the database), so that readers read while one writer writes; a connection that finds the
// database locked waits for it a while, then fails. On PostgreSQL the statements go through libpq on the
// connection Qt's driver opened, each in one round trip, a record's bytes sent and read as they are; the
// records' text is stored compressed. A connection prepares each statement it runs once, and a
// transaction's BEGIN travels with its first statement. A PostgreSQL connection that the database ended (a
// restart, say) is opened again before its next statement, its statements prepared anew, unless a
// transaction under way sent statements on it (that transaction fails); while it cannot be opened again,
// its statements raise at once, the attempts to connect spaced by a short back-off, each given up within
// the wait, and one connection of a server at a time: the others whose links have ended raise at once
// meanwhile, and those whose links hold go on.

#include "foundation/sysutils.h"
#include "recordserver/accountpasswords.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TStoreRows;
struct pg_conn;

TELVO_DECLARE_EXCEPTION(ERecordStoreError, Exception)

struct TUserRow
{
    int32_t Id = -1;
    // Case-folded.
    QString Email;
    TPasswordHash Password;
};

// A record and what the searches need of it, read from it when it was stored.
struct TRecordRow
{
    int32_t Id = -1;
    int32_t UserId = -1;
    int32_t PatientId = -1;
    // The stored XML record; empty in lists.
    QByteArray Txf;
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;
    bool PositiveGoldStandard = false;
    bool NegativeGoldStandard = false;
    // Calendar days with readings and no start-work marker.
    int RestDays = 0;
    // The agents' names, case-folded.
    QStringList Agents;
    TDateTime Saved = 0;
    // The key the program gave a new record (empty: none): the same new record sent again, its first
    // answer lost, is the record its first save stored. Written when the record is added; not read into
    // rows.
    QString NewRecordKey;
    // The sender's time of the save the row holds ("savedtoserver" in the record's XML form; empty: the
    // record carries none). Written with the row; not read into rows.
    QString SavedToServer;
};

// The save a record on the server holds, as a save of the record is compared with it.
struct THeldSave
{
    // TRecordRow::SavedToServer's form; empty: the record holds no save time.
    QString SavedToServer;
    // Made by a save of the record as a new record, with its key.
    bool ByKey = false;
};

// What became of a save.
enum class TSaveOutcome
{
    Stored,
    // Nothing stored: the record holds this very save already (its time is the save's own).
    AlreadyHeld,
    // Nothing stored: the record holds another save than the ones the save is based on.
    LaterSave,
    // Nothing stored: a new record sent again with its key names another patient than its first save.
    OtherPatient
};

// Decides whether a save replaces the record it is for, in the transaction that would store it: given the
// row with the record's ids, and the save that record holds.
using TSaveDecision = std::function<TSaveOutcome(const TRecordRow &row, const THeldSave &held)>;

struct TBackupRow
{
    int32_t Id = -1;
    int32_t UserId = -1;
    TDateTime Date = 0;
    QString Description;
    // The encrypted patient-details file; empty in lists.
    QByteArray Data;
};

// A stored value that an answer carries.
enum class TStoredValue
{
    Record,
    // The largest of a patient's records.
    PatientsRecord,
    Backup,
    // A patient's details, and the largest of its records, whose jobs and agents the answer gathers reading
    // one record at a time; none for a patient without details.
    PatientDetails
};

class TRecordStore
{
public:
    // How long an SQLite connection waits for another to let go of the database before it fails: the
    // server's own writes take milliseconds, and another program (--add-user, say) may hold it a little
    // longer.
    static constexpr std::chrono::milliseconds DefaultBusyWait{10000};

    // A statement waits that long for another connection to let go of the database, then fails.
    static std::unique_ptr<TRecordStore> OpenSQLite(const QString &file,
                                                    std::chrono::milliseconds busyWait = DefaultBusyWait);
    // Reached through libpq's PG* environment variables. A database that sends and takes nothing for that
    // long within an exchange has its connection dropped, and the statement fails as one that cannot
    // reach it.
    static std::unique_ptr<TRecordStore>
    OpenPostgreSQL(std::chrono::milliseconds answerWait = DefaultBusyWait);
    ~TRecordStore();
    TRecordStore(const TRecordStore &) = delete;
    TRecordStore &operator=(const TRecordStore &) = delete;

    // Another connection to the same database, for the calling thread; the tables are there already.
    std::unique_ptr<TRecordStore> Connect() const;

    // For the start-up line: which database this is.
    const QString &Description() const { return FDescription; }
    bool IsPostgreSQL() const { return FPostgreSQL; }

    // The address is compared case-folded.
    std::optional<TUserRow> FindUser(const QString &email);
    bool HasUser(int32_t id);
    // Keeps the client as the user's known computer, logged on now; of each user the latest so many are
    // kept, of the users that logged on latest.
    void RememberClient(int32_t userId, const QUuid &client, int keptPerAccount, qsizetype keptAccounts);
    // The known computers kept, by their users' e-mail addresses, the oldest log-on first.
    QList<std::pair<QString, QUuid>> KnownClients();
    // An id of -1 lets the database choose one.
    int32_t AddUser(const QString &email, const TPasswordHash &password, int32_t id = -1);
    void SetPassword(int32_t userId, const TPasswordHash &password);

    int32_t AddPatient(int32_t userId, int32_t id = -1);
    std::optional<int32_t> PatientOwner(int32_t patientId);
    // Nothing for a patient without details.
    std::optional<QByteArray> PatientDetails(int32_t patientId);
    void SetPatientDetails(int32_t patientId, const QByteArray &details);
    // One query, however many patients a request names.
    QSet<int32_t> PatientsWithDetailsOfUser(int32_t userId);

    std::optional<int32_t> RecordOwner(int32_t recordId);
    // The id that a new record stored now in the transaction under way gets: its text names it, and is
    // written once, under it.
    int32_t NextRecordId();
    // Stores the row under its id, or under a new one when its id is -1; answers the id.
    int32_t AddRecord(const TRecordRow &row);
    // Stores a received record in a transaction of its own: under a new patient of the row's user when its
    // patient id is -1, as a new record when its id is -1, else in place of the record with its id. A new
    // record whose key the user's records hold already takes that record's ids. Where the save would
    // replace a record, the decision given is asked first, with the record locked against other saves, and
    // nothing is stored unless it answers Stored. The text is made once the ids are known, and written
    // once. Fills in the row's ids, and its text when stored.
    TSaveOutcome SaveRecord(TRecordRow &row,
                            const std::function<QByteArray(int32_t recordId, int32_t patientId)> &text,
                            const TSaveDecision &decide);
    // Replaces every column of the record with the row's id.
    void UpdateRecord(const TRecordRow &row);
    std::optional<TRecordRow> Record(int32_t recordId);
    // In id order, without their texts.
    QList<TRecordRow> RecordsOfUser(int32_t userId);
    QList<TRecordRow> RecordsOfPatient(int32_t patientId, bool withText);

    // The bytes of the user's stored value with that id (a patient's for PatientsRecord and
    // PatientDetails), read without reading the value; 0 when the user has none.
    qint64 StoredBytes(TStoredValue value, int32_t id, int32_t userId);
    int32_t AddBackup(const TBackupRow &row);
    std::optional<TBackupRow> Backup(int32_t backupId);
    // In id order, without their data.
    QList<TBackupRow> BackupsOfUser(int32_t userId);

    // After rows were stored under given ids: the ids chosen later continue after the largest.
    void ContinueIdsAfterGivenOnes();

    // SQLite: this connection's commits no longer copy the log into the database once it has grown;
    // Checkpoint does, on another connection, beside the writer.
    void LeaveCheckpointsToOthers();
    // Copies into the database what the log holds, as far as no reader still needs it.
    void Checkpoint();
    // About how many bytes this connection's writes added to the log since it was asked last.
    qint64 TakeBytesWritten() { return std::exchange(FBytesWritten, 0); }

    // One transaction: committed by Commit, rolled back when it ends without.
    class TTransaction
    {
    public:
        explicit TTransaction(TRecordStore &store);
        ~TTransaction();
        void Commit();

    private:
        TRecordStore &FStore;
        bool FOpen = false;
    };

private:
    TRecordStore(const QString &connectionName, bool postgresql, const QString &description);
    static std::unique_ptr<TRecordStore> ConnectSQLite(const QString &file,
                                                       std::chrono::milliseconds busyWait);
    // The connections of one server share whether one of them is connecting again.
    static std::unique_ptr<TRecordStore>
    ConnectPostgreSQL(std::chrono::milliseconds answerWait,
                      std::shared_ptr<std::atomic<bool>> reconnecting = nullptr);
    // Makes what is missing and brings a database of an earlier server to this layout.
    void CreateTables();
    // PostgreSQL: waits until no other server sets the tables up, for the transaction under way; answers
    // the names of the tables and indexes there, and the records' columns as "records.column".
    QSet<QString> LockPostgreSQLSchema();
    // Of what this layout's version promises, what the names found lack.
    static QStringList MissingFromSchema(const QSet<QString> &present);
    // 0 for a database whose layout no version names.
    int PostgreSQLSchemaVersion(const QSet<QString> &present);
    void AddMissingRecordColumns(const QSet<QString> &present);
    void BringSQLiteRecordsToLayout(const QString &records);
    TSaveOutcome SaveRecordOnce(TRecordRow &row, const std::function<QByteArray(int32_t, int32_t)> &text,
                                const TSaveDecision &decide);
    // A new record's ids when the user's records hold its key already, and the save that record holds;
    // locked against other writers until the transaction ends.
    std::optional<THeldSave> FindNewRecord(TRecordRow &row);
    // The save the record holds; locked likewise.
    THeldSave HeldSave(int32_t recordId);
    // The save of the record with the id, from its row's columns (savedtoserver, savedbykey, saved and
    // savedtoserverat, in this order from the column given); from its text where the columns do not say.
    THeldSave HeldSaveOfColumns(const TStoreRows &row, int column, int32_t recordId);
    // The row's patient, when new, and the row, in the transaction under way.
    void StoreRow(TRecordRow &row, const std::function<QByteArray(int32_t, int32_t)> &text);
    void CompressRecordText();
    // Runs one statement with its values bound in order; raises on failure.
    TStoreRows Run(const QString &sql, const QVariantList &values = {});
    TStoreRows RunOnPostgreSQL(const QString &sql, const QVariantList &values);
    // PostgreSQL, before a statement: opens the connection again when the database has ended it and no
    // statement of a transaction under way went on it; raises when it cannot, and while another connection
    // of the server is being opened again. A connection whose link holds is left as it is.
    void KeepConnected();
    // PostgreSQL, when the database fell silent within an exchange or ended the connection: drops it, to be
    // opened again later, and answers the error to raise.
    ERecordStoreError Silent();
    // A write whose rows are not read: on PostgreSQL within a transaction it waits, and goes with the
    // transaction's next statement or its COMMIT, in the same round trip; its failure is raised there.
    void RunBatched(const QString &sql, const QVariantList &values);
    // The name of the connection's prepared statement for the SQL, prepared now with its values' types if
    // it is new; empty for a statement that PostgreSQL does not prepare.
    QByteArray PreparedStatement(const QString &sql, int count, const unsigned int *types);
    // An INSERT … RETURNING id, with the id given when it is not -1.
    int32_t Insert(const QString &table, QStringList columns, QVariantList values, int32_t id);
    static QString InsertStatement(const QString &table, const QStringList &columns);
    static QString UpdateRecordStatement();
    std::optional<int32_t> Owner(const QString &table, int32_t id);
    QList<TRecordRow> Records(const QString &where, int32_t key, bool withText);

    QString FConnectionName;
    // The SQLite database's file; empty for PostgreSQL.
    QString FFile;
    // SQLite: how long a statement waits for another connection to let go of the database; PostgreSQL:
    // the longest silence of the database within an exchange.
    std::chrono::milliseconds FBusyWait = DefaultBusyWait;
    bool FPostgreSQL;
    // Qt's driver's own libpq connection, which the store's statements go through; null on SQLite, and on
    // PostgreSQL while a lost connection could not be opened again.
    pg_conn *FPostgreSQLConnection = nullptr;
    // PostgreSQL, while the database cannot be reached: why, and when to try again.
    QString FUnreachable;
    std::chrono::steady_clock::time_point FReconnectAt;
    std::chrono::milliseconds FReconnectDelay{0};
    // PostgreSQL: one of the server's connections is connecting again, which the others whose links have
    // ended do not wait for.
    std::shared_ptr<std::atomic<bool>> FReconnecting;
    // The statements this connection has prepared, by their SQL.
    QHash<QString, QByteArray> FPrepared;
    // PostgreSQL: a transaction begun, whose BEGIN waits for its first statement.
    bool FBeginWaiting = false;
    bool FInTransaction = false;
    struct TWaitingStatement
    {
        QString Sql;
        QVariantList Values;
    };
    std::vector<TWaitingStatement> FWaiting;
    QString FDescription;
    qint64 FBytesWritten = 0;
};
