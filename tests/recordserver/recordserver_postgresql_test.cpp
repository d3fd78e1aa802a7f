// The PostgreSQL smoke set: the same server on PostgreSQL instead of SQLite. It runs only inside the
// throw-away cluster that tests/recordserver/postgresql-smoke makes (CTest label "postgresql").

#include "recordserver/standinclient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <signal.h>

TEST(PostgreSQLSmoke, LogOnSaveSearchOpenBackupsAndARefusal)
{
    if (qEnvironmentVariableIsEmpty("PGPORT"))
        GTEST_SKIP() << "No PostgreSQL cluster: run it through tests/recordserver/postgresql-smoke "
                        "(ctest -L postgresql).";
    TRecordServerProcess server;
    ASSERT_TRUE(
        server.Start({QStringLiteral("--postgresql"), QStringLiteral("--register-on-logon"),
                      QStringLiteral("--seed"), QStringLiteral(TELVO_TEST_DATA "/recordserver/scriptseed")}))
        << server.Error().toStdString();

    TStandInClient seeded(server, true);
    ASSERT_TRUE(seeded.LogOn(QStringLiteral("scripttests@telvo.invalid"), QStringLiteral("TelvoScripts1")));
    // A patient's details, with the jobs of its records gathered one record at a time.
    Binary details;
    std::unique_ptr<ttelvosays> detailsSays;
    ASSERT_TRUE(seeded.Telvo->getPatientData(318, details, detailsSays));
    EXPECT_TRUE(details->contains("<recordjobs>")) << details->constData();
    EXPECT_FALSE(seeded.LogOn(QStringLiteral("scripttests@telvo.invalid"), QStringLiteral("wrong")));
    TStandInClient client(server);
    ASSERT_TRUE(client.LogOn(QStringLiteral("pg@example.org"), QStringLiteral("secret")));

    // Ids chosen by PostgreSQL follow the seeded ones.
    ASSERT_TRUE(client.Save(SampleTxf(2))) << client.Says->text.toStdString();
    const int32_t recordId = client.RecordId;
    EXPECT_GT(recordId, 1325);
    EXPECT_GT(client.PatientId, 909);
    ASSERT_TRUE(client.Save(SampleTxf(3, recordId, client.PatientId)));
    EXPECT_EQ(client.RecordId, recordId);

    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(client.Telvo->searchbycurrentuser(records, says));
    ASSERT_EQ(TStandInClient::Ids(records.get()), QList<int32_t>{recordId});
    EXPECT_EQ(records->Items(0)->enddate, DateOf(At(20, 0)));
    Binary txf;
    ASSERT_TRUE(client.Telvo->getspirometryrecord(recordId, txf, says));
    EXPECT_TRUE(
        txf->contains(QStringLiteral("<internetrecordid>%1</internetrecordid>").arg(recordId).toLatin1()));

    const QByteArray backup(64, 'z');
    ASSERT_TRUE(client.Telvo->backupPersonalDetailsFile(QStringLiteral("pg"), backup, says));
    std::unique_ptr<ttelvopersonaldetailsfilebackups> backups;
    ASSERT_TRUE(client.Telvo->listPersonalDetailsFileBackupsForUser(backups, says));
    ASSERT_EQ(backups->Count(), 1);
    EXPECT_GT(backups->Items(0)->backupid, 19);
    Binary restored;
    ASSERT_TRUE(client.Telvo->restorePersonalDetailsFile(backups->Items(0)->backupid, restored, says));
    EXPECT_EQ(restored, backup);

    // A refusal rolls back: the other user's record stays theirs, the named record is not stored.
    EXPECT_FALSE(client.Telvo->getspirometryrecord(498, txf, says));
    EXPECT_FALSE(client.Save(SampleTxf().replace("<demographic>", "<demographic><dob>1970-01-01</dob>")));
    ASSERT_TRUE(client.Telvo->searchbycurrentuser(records, says));
    EXPECT_EQ(records->Count(), 1);
    EXPECT_EQ(server.Stop(), 0) << server.ErrorOutput().toStdString();
}

// Saves and searches of several users at once, on the server's several connections to PostgreSQL.
TEST(PostgreSQLSmoke, UsersAtOnceEachFindTheirOwnSavesByteForByte)
{
    if (qEnvironmentVariableIsEmpty("PGPORT"))
        GTEST_SKIP() << "No PostgreSQL cluster: run it through tests/recordserver/postgresql-smoke "
                        "(ctest -L postgresql).";
    TRecordServerProcess server;
    ASSERT_TRUE(server.Start({QStringLiteral("--postgresql"), QStringLiteral("--register-on-logon")}))
        << server.Error().toStdString();
    ExpectUsersAtOnceKeepTheirOwn(server);
    EXPECT_EQ(server.Stop(), 0) << server.ErrorOutput().toStdString();
}

namespace {

// Runs pg_ctlcluster on the throw-away cluster: "stop" (fast, as an administrator restarts it) or "start".
bool ControlCluster(const QString &action)
{
    QStringList arguments = {qEnvironmentVariable("PGVERSION"), QStringLiteral("regress"), action};
    if (action == QLatin1String("stop"))
        arguments << QStringLiteral("-m") << QStringLiteral("fast");
    return QProcess::execute(QStringLiteral("pg_ctlcluster"), arguments) == 0;
}

} // namespace

// PostgreSQL restarted under a saving client: while it is away every request is answered the fault that
// says so at once, and nothing is answered saved; once it is back the server goes on with its connections
// opened anew, and every save answered done is there.
TEST(PostgreSQLSmoke, TheServerGoesOnAfterTheDatabaseRestarts)
{
    if (qEnvironmentVariableIsEmpty("PGPORT") || qEnvironmentVariableIsEmpty("PGVERSION"))
        GTEST_SKIP() << "No PostgreSQL cluster: run it through tests/recordserver/postgresql-smoke "
                        "(ctest -L postgresql).";
    TRecordServerProcess server;
    ASSERT_TRUE(server.Start({QStringLiteral("--postgresql"), QStringLiteral("--register-on-logon")}))
        << server.Error().toStdString();
    TStandInClient client(server);
    ASSERT_TRUE(client.LogOn(QStringLiteral("restart@example.org"), QStringLiteral("secret")));
    ASSERT_TRUE(client.Save(SampleTxf(2))) << client.Says->text.toStdString();

    // The saving client, on a thread of its own, from before the database goes until after it is back.
    std::mutex mutex;
    QList<int32_t> done;
    QStringList faults;
    bool savedAfterFault = false;
    std::atomic<bool> stop = false;
    std::thread saving([&] {
        TStandInClient saver(server);
        saver.LogOn(QStringLiteral("saver@example.org"), QStringLiteral("secret"));
        while (!stop) {
            bool saved = false;
            const QString raised = Raised([&] { saved = saver.Save(SampleTxf(1)); });
            const std::lock_guard lock(mutex);
            if (saved) {
                done << saver.RecordId;
                savedAfterFault = !faults.isEmpty();
            } else {
                faults << (raised == QLatin1String("(nothing raised)") ? saver.Says->text : raised);
            }
        }
    });
    const auto waitFor = [&](const std::function<bool()> &event) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 2 * EventDeadlineMs) {
            {
                const std::lock_guard lock(mutex);
                if (event())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    auto cleanUp = qScopeGuard([&] {
        stop = true;
        saving.join();
    });
    ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }));

    ASSERT_TRUE(ControlCluster(QStringLiteral("stop")));
    const QString away = QStringLiteral("EROServerException(ERecordStoreError): The record server cannot "
                                        "reach its database at the moment");
    EXPECT_TRUE(Raised([&] { client.Save(SampleTxf(1)); }).startsWith(away))
        << Raised([&] { client.Save(SampleTxf(1)); }).toStdString();
    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    EXPECT_TRUE(Raised([&] { client.Telvo->searchbycurrentuser(records, says); }).startsWith(away));
    TStandInClient newcomer(server);
    EXPECT_TRUE(Raised([&] {
                    newcomer.LogOn(QStringLiteral("new@example.org"), QStringLiteral("secret"));
                }).startsWith(away));
    ASSERT_TRUE(waitFor([&] { return !faults.isEmpty(); }));

    ASSERT_TRUE(ControlCluster(QStringLiteral("start")));
    ASSERT_TRUE(waitFor([&] { return savedAfterFault; })) << faults.join(QLatin1Char('\n')).toStdString();
    stop = true;
    cleanUp.dismiss();
    saving.join();
    for (const QString &fault : faults)
        EXPECT_TRUE(fault.startsWith(away)) << fault.toStdString();

    // Every save answered done was committed; searches and log-ons go on as before.
    ASSERT_TRUE(client.Save(SampleTxf(3))) << client.Says->text.toStdString();
    ASSERT_TRUE(client.Telvo->searchbycurrentuser(records, says));
    EXPECT_EQ(TStandInClient::Ids(records.get()).size(), 2);
    TStandInClient saver(server);
    ASSERT_TRUE(saver.LogOn(QStringLiteral("saver@example.org"), QStringLiteral("secret")));
    ASSERT_TRUE(saver.Telvo->searchbycurrentuser(records, says));
    const QList<int32_t> stored = TStandInClient::Ids(records.get());
    for (const int32_t id : done)
        EXPECT_TRUE(stored.contains(id)) << id;
    EXPECT_TRUE(newcomer.LogOn(QStringLiteral("new@example.org"), QStringLiteral("secret")));
    EXPECT_EQ(server.Stop(), 0) << server.ErrorOutput().toStdString();
}

namespace {

// The processes of the throw-away cluster: its postmaster, read from its data folder, and its children.
QList<pid_t> ClusterProcesses()
{
    QProcess list;
    list.start(QStringLiteral("pg_lsclusters"), {QStringLiteral("-h")});
    list.waitForFinished();
    QString folder;
    for (const QString &line :
         QString::fromLocal8Bit(list.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() >= 6 && fields[1] == QLatin1String("regress") &&
            fields[2] == qEnvironmentVariable("PGPORT"))
            folder = fields[5];
    }
    QFile pidFile(folder + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return {};
    const auto postmaster = static_cast<pid_t>(pidFile.readLine().trimmed().toInt());
    QList<pid_t> processes = {postmaster};
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The parent's id is the second field after the command's closing bracket.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == postmaster)
            processes << static_cast<pid_t>(entry.toInt());
    }
    return processes;
}

void Signal(const QList<pid_t> &processes, int signal)
{
    for (const pid_t process : processes)
        ::kill(process, signal);
}

// A server whose database may be silent for two seconds within an exchange. Its connections as it starts
// have a time-out of their own, which a busy machine may need: the two seconds are for the database that
// falls silent later.
class PostgreSQLSmokeSilence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PGPORT") || qEnvironmentVariableIsEmpty("PGVERSION"))
            GTEST_SKIP() << "No PostgreSQL cluster: run it through tests/recordserver/postgresql-smoke "
                            "(ctest -L postgresql).";
        Server.setEnvironmentValue(QStringLiteral("PGCONNECT_TIMEOUT"),
                                   QString::number(2 * EventDeadlineMs / 1000));
        ASSERT_TRUE(Server.Start({QStringLiteral("--postgresql"), QStringLiteral("--register-on-logon"),
                                  QStringLiteral("--database-wait"), QStringLiteral("2")}))
            << Server.Error().toStdString();
    }
    TRecordServerProcess Server;
};

} // namespace

// A database that stops answering (its processes stopped, the host gone) is given up on within the wait:
// a save and a search are answered at once with the fault that says so, nothing is answered saved that was
// not committed, and the server goes on once the database answers again. Before, each waited for it
// without end.
TEST_F(PostgreSQLSmokeSilence, ADatabaseThatFallsSilentIsGivenUpOnInTime)
{
    TStandInClient client(Server);
    ASSERT_TRUE(client.LogOn(QStringLiteral("silent@example.org"), QStringLiteral("secret")));
    ASSERT_TRUE(client.Save(SampleTxf(2))) << client.Says->text.toStdString();
    const int32_t first = client.RecordId;
    const QList<pid_t> cluster = ClusterProcesses();
    ASSERT_GE(cluster.size(), 2);
    Signal(cluster, SIGSTOP);
    auto resume = qScopeGuard([&] { Signal(cluster, SIGCONT); });
    const QString away = QStringLiteral("EROServerException(ERecordStoreError): The record server cannot "
                                        "reach its database at the moment");
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(Raised([&] { client.Save(SampleTxf(1)); }).startsWith(away));
    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    EXPECT_TRUE(Raised([&] { client.Telvo->searchbycurrentuser(records, says); }).startsWith(away));
    // Each within the wait, and one more attempt to connect of its own.
    EXPECT_LT(timer.elapsed(), 2 * (2000 + 10000));
    Signal(cluster, SIGCONT);
    resume.dismiss();

    QElapsedTimer back;
    back.start();
    bool saved = false;
    while (!saved && back.elapsed() < 2 * EventDeadlineMs)
        Raised([&] { saved = client.Save(SampleTxf(3)); });
    ASSERT_TRUE(saved);
    // The save given up on may have been committed once the database went on; those answered done were.
    ASSERT_TRUE(client.Telvo->searchbycurrentuser(records, says));
    const QList<int32_t> stored = TStandInClient::Ids(records.get());
    EXPECT_TRUE(stored.contains(first) && stored.contains(client.RecordId));
    EXPECT_LE(stored.size(), 3);
    EXPECT_EQ(Server.Stop(), 0) << Server.ErrorOutput().toStdString();
}
