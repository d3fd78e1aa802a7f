/*
 * Runs a record server as a child process for a test and gives the test ways to steer and measure
 * it. Start either launches the server directly or first puts a copy of a once-seeded database in
 * the temporary folder; both ways go through Launch, which waits for the address on the server's
 * stdout. Commands then travel over stdin and their replies come back on the same stdout, so each
 * reply is read before the next command. Requests, accounts and row counts are read from the log
 * and SQLite file on disk, while processor time, memory and sockets come from /proc. Stop ends the
 * process and gathers its last stderr.
 */
#include "support/recordserverprocess.h"

#include "support/eventdeadline.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <optional>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#ifndef TELVO_RECORD_SERVER
// Without a path from the build, the bare name leaves the search to PATH.
#define TELVO_RECORD_SERVER "telvo-record-server"
#endif

namespace {

// A sanitized server takes a moment to start; a loaded CI machine, several.
constexpr int StartMilliseconds = 120000;
// Command applies this limit twice, once to the writing and once to the reply.
constexpr int CommandMilliseconds = EventDeadlineMs;
const QString DatabaseName = QStringLiteral("records.sqlite");

// An account's password as --add-user stored it.
struct TStoredPassword
{
    QByteArray Salt;
    int Iterations = 0;
    QByteArray Hash;
};

// The accounts in the server's SQLite file, opened for one look or change (or a count of any table's rows);
// the server may be running.
class TStoredAccounts
{
public:
    // Qt keeps database connections in a process-wide register by name, so a fresh UUID keeps two
    // of these objects from replacing each other's connection. A failed open is not reported here:
    // the queries then fail, and the methods answer nullopt, -1 or false.
    explicit TStoredAccounts(const QString &file) : FName(QUuid::createUuid().toString())
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        database.setDatabaseName(file);
        // The running server may hold the file's lock; a query waits up to 10 seconds for it
        // instead of failing at once.
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        database.open();
    }
    ~TStoredAccounts()
    {
        // The handle is a temporary that is gone before removeDatabase runs, which Qt requires of
        // a connection being removed; false keeps the lookup from opening the database again.
        QSqlDatabase::database(FName, false).close();
        QSqlDatabase::removeDatabase(FName);
    }
    TStoredAccounts(const TStoredAccounts &) = delete;
    TStoredAccounts &operator=(const TStoredAccounts &) = delete;

    // Empty both when the query fails and when no account has this address, which must be spelled
    // as the server stores it.
    std::optional<TStoredPassword> Password(const QString &email) const
    {
        QSqlQuery query(QSqlDatabase::database(FName, false));
        query.prepare(QStringLiteral("SELECT salt, iterations, passwordhash FROM users WHERE email = ?"));
        query.addBindValue(email);
        if (!query.exec() || !query.next())
            return std::nullopt;
        return TStoredPassword{query.value(0).toByteArray(), query.value(1).toInt(),
                               query.value(2).toByteArray()};
    }

    int Rows(const QString &table) const
    {
        // A bound value cannot stand for a table name, so the name is joined into the statement.
        // The -1 keeps a failed count apart from the 0 of an empty table.
        QSqlQuery query(QSqlDatabase::database(FName, false));
        return query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && query.next()
                   ? query.value(0).toInt()
                   : -1;
    }

    // Replaces the account's password, or adds the account.
    bool Store(const QString &email, const TStoredPassword &password) const
    {
        QSqlQuery update(QSqlDatabase::database(FName, false));
        update.prepare(
            QStringLiteral("UPDATE users SET salt = ?, iterations = ?, passwordhash = ? WHERE email = ?"));
        // The values bind by position: the address comes last here, for the WHERE, but first in
        // the INSERT below.
        for (const QVariant &value : {QVariant(password.Salt), QVariant(password.Iterations),
                                      QVariant(password.Hash), QVariant(email)})
            update.addBindValue(value);
        if (!update.exec())
            return false;
        // SQLite counts the rows matched even if their values stay the same, so 0 means that the
        // account does not exist yet.
        if (update.numRowsAffected() > 0)
            return true;
        QSqlQuery insert(QSqlDatabase::database(FName, false));
        insert.prepare(
            QStringLiteral("INSERT INTO users (email, salt, iterations, passwordhash) VALUES (?, ?, ?, ?)"));
        for (const QVariant &value : {QVariant(email), QVariant(password.Salt), QVariant(password.Iterations),
                                      QVariant(password.Hash)})
            insert.addBindValue(value);
        return insert.exec();
    }

private:
    QString FName;
};

} // namespace

// Ending the server here, before the members go, means that it no longer uses the temporary folder
// when that is removed.
TRecordServerProcess::~TRecordServerProcess()
{
    Stop();
}

QString TRecordServerProcess::Executable()
{
    return QStringLiteral(TELVO_RECORD_SERVER);
}

bool TRecordServerProcess::Start(const QStringList &arguments)
{
    if (!FFolder.isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    const qsizetype seed = arguments.indexOf(QStringLiteral("--seed"));
    const QString database = FFolder.filePath(DatabaseName);
    // The copy serves only a complete "--seed FOLDER" aimed at a new file in this folder. With no
    // folder after it, another database named, or a file left by an earlier Start, the server gets
    // the arguments unchanged.
    if (seed < 0 || seed + 1 >= arguments.size() || arguments.contains(QStringLiteral("--database")) ||
        arguments.contains(QStringLiteral("--postgresql")) || QFile::exists(database))
        return Launch(arguments);
    if (!CopySeededDatabase(arguments[seed + 1], database))
        return false;
    // The copy already holds the seeded data, so the pair is taken out: "--seed F
    // --register-on-logon" leaves "--register-on-logon".
    QStringList rest = arguments;
    rest.remove(seed, 2);
    return Launch(rest);
}

bool TRecordServerProcess::CopySeededDatabase(const QString &seedFolder, const QString &database)
{
    // The seeded databases of this test process, by seed folder; removed when the process ends.
    static QTemporaryDir seeded;
    static QHash<QString, QString> seededFiles;
    // An absolute path lets relative and absolute spellings of one folder share an entry.
    const QString folder = QDir(seedFolder).absolutePath();
    if (!seededFiles.contains(folder)) {
        // Launch is called directly, since Start would see "--seed" and come back here without
        // end. This server's temporary folder goes with it at the end of the block, so its
        // database must be copied out before then.
        TRecordServerProcess seeding;
        const bool started = seeding.Launch({QStringLiteral("--seed"), folder});
        // The server is stopped before its file is copied, so that no write is under way; only an
        // exit code of 0 lets the copy be kept.
        const int exitCode = seeding.Stop();
        if (!started || exitCode != 0) {
            FErrorOutput += seeding.FErrorOutput;
            FError = started ? QStringLiteral("the seeding server did not end cleanly: %1")
                                   .arg(QString::fromUtf8(seeding.FErrorOutput))
                             : seeding.Error();
            return false;
        }
        // The number of folders kept so far names the file: 0.sqlite, then 1.sqlite.
        const QString file = seeded.filePath(QStringLiteral("%1.sqlite").arg(seededFiles.size()));
        if (!seeded.isValid() || !QFile::copy(seeding.DatabaseFile(), file)) {
            FError = QStringLiteral("cannot keep the seeded database %1").arg(file);
            return false;
        }
        seededFiles.insert(folder, file);
    }
    if (!QFile::copy(seededFiles.value(folder), database)) {
        FError = QStringLiteral("cannot copy the seeded database to %1").arg(database);
        return false;
    }
    return true;
}

bool TRecordServerProcess::Launch(const QStringList &arguments)
{
    FDatabaseFile = FFolder.filePath(DatabaseName);
    FRequestLog = FFolder.filePath(QStringLiteral("requests.jsonl"));
    // Port 0 has the system choose a free port, which is known only from the address that the
    // server prints.
    FArguments = {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--test-control")};
    if (FLogRequests)
        FArguments << QStringLiteral("--request-log") << FRequestLog;
    if (!arguments.contains(QStringLiteral("--database")) &&
        !arguments.contains(QStringLiteral("--postgresql")))
        FArguments << QStringLiteral("--database") << FDatabaseFile;
    FArguments << arguments;
    // ReadLine takes stdout for the address and the replies; stderr mixed into it would be read as
    // one of them.
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.setProcessEnvironment(FEnvironment);
    // The modifier runs in the child before the server's program is loaded, so this process keeps
    // its own limit. Soft and hard limit are set alike, which leaves the server no room to raise
    // it.
    if (FDescriptorLimit > 0)
        FProcess.setChildProcessModifier([limit = static_cast<rlim_t>(FDescriptorLimit)] {
            const rlimit descriptors{limit, limit};
            setrlimit(RLIMIT_NOFILE, &descriptors);
        });
    FProcess.start(Executable(), FArguments);
    if (!FProcess.waitForStarted(StartMilliseconds)) {
        FError = QStringLiteral("%1 did not start: %2").arg(Executable(), FProcess.errorString());
        return false;
    }
    FBinaryAddress = ReadLine(StartMilliseconds);
    // An empty line, from a timeout or an early exit, fails this check too. The server may still
    // be running then, hence the Stop.
    if (!FBinaryAddress.endsWith(QLatin1String("/bin"))) {
        FError = QStringLiteral("no address came; stderr: %1").arg(ErrorOutput());
        Stop();
        return false;
    }
    return true;
}

void TRecordServerProcess::setQuarantineOff()
{
    // Options already in this process's environment stay in front, joined by a colon: "a=1"
    // becomes "a=1:quarantine_size_mb=0:...". A value given earlier through setEnvironmentValue is
    // not read and gets replaced.
    const QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS");
    setEnvironmentValue(QStringLiteral("ASAN_OPTIONS"),
                        sanitizer + (sanitizer.isEmpty() ? "" : ":") +
                            QStringLiteral("quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));
}

namespace {

// The fields of a process's or thread's stat file in /proc after the parenthesised command name, the 3rd
// field first; empty when it cannot be read.
QList<QByteArray> StatFields(const QString &path)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The command name may itself hold spaces and parentheses, so the split starts two characters
    // after the last ")". Field n of the file is then at index n - 3.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // At least 13 entries guarantee that indexes 11 and 12 exist for StatCpuSeconds.
    return fields.size() < 13 ? QList<QByteArray>() : fields;
}

// The user and system time of a process or thread from its stat file, in seconds: the 14th and 15th fields.
double StatCpuSeconds(const QString &path)
{
    const QList<QByteArray> fields = StatFields(path);
    if (fields.isEmpty())
        return 0;
    // The fields count clock ticks: at 100 ticks a second, 150 user and 50 system ticks make 2.0
    // seconds.
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A size from the process's status file in /proc ("VmHWM:     12345 kB"), in bytes.
qint64 StatusBytes(qint64 processId, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const qsizetype length = qstrlen(field);
    // The callers include the colon in the field, so that only the whole name matches. "VmHWM:
    // 12345 kB" leaves "12345 kB" after trimming, and 12345 * 1024 gives 12641280 bytes.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(length).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

} // namespace

double TRecordServerProcess::CpuSeconds() const
{
    return StatCpuSeconds(QStringLiteral("/proc/%1/stat").arg(FProcess.processId()));
}

qint64 TRecordServerProcess::MinorPageFaults() const
{
    // The 10th field.
    return StatFields(QStringLiteral("/proc/%1/stat").arg(FProcess.processId())).value(7).toLongLong();
}

double TRecordServerProcess::EventLoopCpuSeconds() const
{
    // On Linux the main thread's id equals the process id, so one argument fills both places.
    return StatCpuSeconds(QStringLiteral("/proc/%1/task/%1/stat").arg(FProcess.processId()));
}

qint64 TRecordServerProcess::PeakMemoryBytes() const
{
    return StatusBytes(FProcess.processId(), "VmHWM:");
}

qint64 TRecordServerProcess::MemoryBytes() const
{
    return StatusBytes(FProcess.processId(), "VmRSS:");
}

int TRecordServerProcess::OpenSockets() const
{
    const QString folder = QStringLiteral("/proc/%1/fd").arg(FProcess.processId());
    int sockets = 0;
    // The entries are links whose targets are not ordinary paths; QDir::System is needed to have
    // the sockets among them listed.
    for (const QString &descriptor : QDir(folder).entryList(QDir::Files | QDir::System)) {
        // readlink writes no terminating zero: the cleared buffer and the one byte held back
        // supply it. A socket's target reads like "socket:[12345]".
        char target[64] = {};
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + descriptor);
        if (::readlink(path.constData(), target, sizeof target - 1) > 0 &&
            qstrncmp(target, "socket:", 7) == 0)
            ++sockets;
    }
    return sockets;
}

// A stopped process acts on SIGTERM only once it is continued, so let the server go on before
// Stop; otherwise Stop waits out its deadline, kills it and answers -1.
void TRecordServerProcess::Pause(bool paused)
{
    ::kill(static_cast<pid_t>(FProcess.processId()), paused ? SIGSTOP : SIGCONT);
}

int TRecordServerProcess::Stop()
{
    // The process id is 0 when nothing runs, and kill would take 0 as the test's own process
    // group.
    if (FProcess.state() == QProcess::NotRunning)
        return -1;
    ::kill(static_cast<pid_t>(FProcess.processId()), SIGTERM);
    if (!FProcess.waitForFinished(EventDeadlineMs)) {
        ::kill(static_cast<pid_t>(FProcess.processId()), SIGKILL);
        // Waits again after SIGKILL so that the ended process is collected.
        FProcess.waitForFinished(EventDeadlineMs);
        return -1;
    }
    // Moves the remaining stderr into FErrorOutput, which CopySeededDatabase reads directly. A
    // server ended by a signal answers -1 below, like one that had to be killed.
    ErrorOutput();
    return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
}

QString TRecordServerProcess::SOAPAddress() const
{
    return FBinaryAddress.left(FBinaryAddress.size() - 3) + QStringLiteral("SOAP");
}

QString TRecordServerProcess::PageAddress(const QString &path) const
{
    // Four characters go here, the slash included, because the path brings its own.
    return FBinaryAddress.left(FBinaryAddress.size() - 4) + path;
}

QString TRecordServerProcess::ReadLine(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // Buffered lines are looked for first, so a line written just before the server ended is still
    // returned.
    while (!FProcess.canReadLine()) {
        if (FProcess.state() == QProcess::NotRunning || deadline.hasExpired())
            return QString();
        // Waits in slices of at most 100 ms, so that the server's end and the deadline are checked
        // in between.
        FProcess.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100)));
    }
    return QString::fromUtf8(FProcess.readLine()).trimmed();
}

// Replies carry no link to their command here: the next line on stdout is taken as the answer.
QString TRecordServerProcess::Command(const QString &line)
{
    FProcess.write((line + QLatin1Char('\n')).toUtf8());
    FProcess.waitForBytesWritten(CommandMilliseconds);
    return ReadLine(CommandMilliseconds);
}

QList<QJsonObject> TRecordServerProcess::Requests() const
{
    QList<QJsonObject> entries;
    QFile file(FRequestLog);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // The log holds one JSON object a line. A line that does not parse still adds an entry, an
    // empty object.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            entries << QJsonDocument::fromJson(line).object();
    return entries;
}

QList<QJsonObject> TRecordServerProcess::Requests(const QString &operation) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : Requests())
        if (request[QStringLiteral("operation")].toString() == operation)
            found << request;
    return found;
}

// Reading empties the process's buffer, so the text is gathered in FErrorOutput and repeated calls
// return all of it.
QString TRecordServerProcess::ErrorOutput()
{
    if (FProcess.isOpen()) // not when the seeding failed before it started
        FErrorOutput += FProcess.readAllStandardError();
    return QString::fromUtf8(FErrorOutput);
}

bool TRecordServerProcess::AddUser(const QString &email, const QString &password)
{
    // Hashing a password costs a sanitized server seconds: an account that this test process added
    // before gets the salt and hash that --add-user stored for it then.
    static QHash<QPair<QString, QString>, TStoredPassword> added;
    const QString storedEmail = email.trimmed().toCaseFolded(); // as the server keeps it
    const QPair<QString, QString> account(storedEmail, password);
    // If the stored hash cannot be written, the server is asked to add the account as if it were
    // new.
    if (added.contains(account) && TStoredAccounts(FDatabaseFile).Store(storedEmail, added.value(account)))
        return true;
    if (!AddUserByServer(email, password))
        return false;
    // The account exists by now, so a failed look at its hash does not fail the call; the next
    // AddUser just has the server hash again.
    if (const std::optional<TStoredPassword> stored = TStoredAccounts(FDatabaseFile).Password(storedEmail))
        added.insert(account, *stored);
    return true;
}

bool TRecordServerProcess::AddUserByServer(const QString &email, const QString &password)
{
    QProcess adding;
    adding.start(Executable(),
                 {QStringLiteral("--database"), FDatabaseFile, QStringLiteral("--add-user"), email});
    adding.write((password + QLatin1Char('\n')).toUtf8());
    // Closing stdin marks the end of the input after the password line.
    adding.closeWriteChannel();
    // The long start limit applies because this run both starts a server program and hashes a
    // password. A program that never started also ends up false here.
    return adding.waitForFinished(StartMilliseconds) && adding.exitStatus() == QProcess::NormalExit &&
           adding.exitCode() == 0;
}

int TRecordServerProcess::Rows(const QString &table) const
{
    return TStoredAccounts(FDatabaseFile).Rows(table);
}
