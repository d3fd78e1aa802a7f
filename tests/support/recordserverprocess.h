#pragma once
// The stand-in record server, started for one test: its own free port, its own SQLite database and
// request log in a temporary folder, and the test switches on its stdin. Tests run in parallel, each
// with its own server; a server whose test dies ends when its stdin closes.
//
//   TRecordServerProcess server;
//   ASSERT_TRUE(server.Start({"--register-on-logon"})) << server.Error();
//   channel->setTargetURL(server.SOAPAddress());
//   server.Command("2 getspirometryrecord delay 500");   // see recordserver/testswitches.h
//   for (const QJsonObject &request : server.Requests()) ...
//   EXPECT_EQ(0, server.Stop()) << server.ErrorOutput();   // a clean end: no sanitizer report

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TRecordServerProcess
{
public:
    TRecordServerProcess() = default;
    ~TRecordServerProcess();
    TRecordServerProcess(const TRecordServerProcess &) = delete;
    TRecordServerProcess &operator=(const TRecordServerProcess &) = delete;

    // The telvo-record-server executable of this build.
    static QString Executable();

    // Starts it with "--port 0 --test-control --request-log" and a database file in its folder (unless
    // the arguments say --database or --postgresql), then the arguments; waits for its address. False,
    // with the reason in Error, when it does not come up. "--seed FOLDER" into a new database file
    // copies a database that this test process seeded from that folder once: hashing the seeded
    // passwords costs a sanitized server seconds each time.
    bool Start(const QStringList &arguments = {});
    // Before Start: without the request log, as a server on a site runs (Requests() is then empty).
    void setLogRequests(bool log) { FLogRequests = log; }
    // Before Start: the most descriptors the server may open (0: as many as this process may).
    void setDescriptorLimit(int limit) { FDescriptorLimit = limit; }
    // Before Start: a variable of the server's environment, in place of this process's value.
    void setEnvironmentValue(const QString &name, const QString &value) { FEnvironment.insert(name, value); }
    // Before Start: a sanitized server frees at once instead of through AddressSanitizer's quarantine.
    // Otherwise its processor time and peak memory follow the quarantine's state (fresh pages cost
    // page faults until it is full, recycling after), not the request that is measured.
    void setQuarantineOff();
    // Ends it by its process id (SIGTERM, then SIGKILL after 10 s) and answers its exit code: 0 for a
    // clean end; -1 when it was not running.
    int Stop();
    bool Running() const { return FProcess.state() != QProcess::NotRunning; }
    // The processor time the running server has used so far, in seconds (user and system); unlike
    // the time a request takes, a busy machine hardly changes it.
    double CpuSeconds() const;
    // The same of its main thread alone, which runs its event loop: what every client waits on.
    double EventLoopCpuSeconds() const;
    // The page faults the running server has met so far that needed no reading from the disk: one for each
    // page of fresh memory it first touches.
    qint64 MinorPageFaults() const;
    // The most memory the running server has held so far (its peak resident set), in bytes.
    qint64 PeakMemoryBytes() const;
    // The memory it holds now (its resident set), in bytes.
    qint64 MemoryBytes() const;
    // The sockets the running server has open now, its listening one included.
    int OpenSockets() const;
    // Stops the running server where it is (SIGSTOP), or lets it go on (SIGCONT).
    void Pause(bool paused);

    const QString &Error() const { return FError; }
    // "http://127.0.0.1:PORT/bin", the address the program is configured with.
    const QString &BinaryAddress() const { return FBinaryAddress; }
    // The binary address with its last three letters replaced by "SOAP".
    QString SOAPAddress() const;
    // The address of a page, such as "/" or "/moved".
    QString PageAddress(const QString &path) const;
    const QString &DatabaseFile() const { return FDatabaseFile; }

    // Sends one test-control command and waits for its acknowledgement: the line "ok …" or "error …",
    // or an empty text when none came.
    QString Command(const QString &line);
    // The request log's entries, in order.
    QList<QJsonObject> Requests() const;
    // Those of one operation, in order.
    QList<QJsonObject> Requests(const QString &operation) const;
    // What the server wrote to stderr so far.
    QString ErrorOutput();

    // The rows of a table of the server's SQLite file, -1 when they cannot be counted; the server may be
    // running.
    int Rows(const QString &table) const;

    // Stores an account in the database, as "telvo-record-server --add-user" does with the password on
    // stdin; the server may be running. An account and password added before in this test process are
    // stored with the hash made then.
    bool AddUser(const QString &email, const QString &password);

private:
    bool Launch(const QStringList &arguments);
    bool CopySeededDatabase(const QString &seedFolder, const QString &database);
    bool AddUserByServer(const QString &email, const QString &password);
    QString ReadLine(int milliseconds);

    QTemporaryDir FFolder;
    QProcess FProcess;
    QString FError;
    QString FBinaryAddress;
    QString FDatabaseFile;
    QString FRequestLog;
    QStringList FArguments;
    bool FLogRequests = true;
    QProcessEnvironment FEnvironment = QProcessEnvironment::systemEnvironment();
    int FDescriptorLimit = 0;
    QByteArray FErrorOutput;
};
