// The nginx smoke set: an nginx of the test's own, with the configuration the README shows
// (docs/nginx-record-server.conf), in front of the stand-in, HTTPS ending at nginx. It runs through
// tests/recordserver/nginx-smoke (CTest label "nginx").

#include "recordserver/standinclient.h"
#include "support/throwawaycertificate.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTcpServer>

#include <unistd.h>

namespace {

const QString NginxProgram = QStringLiteral("/usr/sbin/nginx");

// A free port on loopback, for a server to listen on next.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// nginx in the foreground, ended with the test: the site's configuration with its ports and certificate
// replaced, inside a main configuration that keeps every file of nginx's in the test's folder.
class TNginx
{
public:
    ~TNginx()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
        FProcess.waitForFinished();
    }

    // Lines of the site's configuration and what replaces them.
    using TChanges = QList<std::pair<QString, QString>>;

    // Waits until it listens, with the site's configuration changed as given; false with the reason when it
    // does not come up.
    bool Start(const QTemporaryDir &folder, const QString &certificate, quint16 standInPort,
               const TChanges &changes, QString &error)
    {
        QFile site(QStringLiteral(TELVO_TEST_DATA "/../../docs/nginx-record-server.conf"));
        if (!site.open(QIODevice::ReadOnly)) {
            error = site.errorString();
            return false;
        }
        QString text = QString::fromUtf8(site.readAll());
        Port = FreePort();
        const TChanges replaced =
            TChanges{
                {QStringLiteral("listen 443 ssl;"), QStringLiteral("listen 127.0.0.1:%1 ssl;").arg(Port)},
                {QStringLiteral("/etc/ssl/certs/telvo-record-server.pem"),
                 folder.filePath(certificate + ".pem")},
                {QStringLiteral("/etc/ssl/private/telvo-record-server.key"),
                 folder.filePath(certificate + ".key")},
                {QStringLiteral("server 127.0.0.1:8421;"),
                 QStringLiteral("server 127.0.0.1:%1;").arg(standInPort)},
            } +
            changes;
        for (const auto &[from, to] : replaced) {
            if (!text.contains(from)) {
                error = QStringLiteral("The configuration no longer holds \"%1\"").arg(from);
                return false;
            }
            text.replace(from, to);
        }
        // As root, nginx would hand its work to the user "nobody", who may not reach the test's folder.
        const QString configuration =
            QStringLiteral(
                "%1worker_processes 1;\nerror_log %2/error.log;\nevents { worker_connections 64; }\n"
                "http {\naccess_log off;\nclient_body_temp_path %2/body;\nproxy_temp_path %2/proxy;\n"
                "fastcgi_temp_path %2/fastcgi;\nuwsgi_temp_path %2/uwsgi;\nscgi_temp_path %2/scgi;\n"
                "%3\n}\n")
                .arg(::geteuid() == 0 ? QStringLiteral("user root;\n") : QString(), folder.path(), text);
        QFile file(folder.filePath(QStringLiteral("nginx.conf")));
        if (!file.open(QIODevice::WriteOnly) || file.write(configuration.toUtf8()) < 0) {
            error = file.errorString();
            return false;
        }
        file.close();
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(
            NginxProgram,
            {QStringLiteral("-p"), folder.path() + QLatin1Char('/'), QStringLiteral("-e"),
             folder.filePath(QStringLiteral("error.log")), QStringLiteral("-c"), file.fileName(),
             QStringLiteral("-g"),
             QStringLiteral("daemon off; pid %1;").arg(folder.filePath(QStringLiteral("nginx.pid")))});
        QElapsedTimer timer;
        timer.start();
        while (FProcess.waitForStarted() && timer.elapsed() < EventDeadlineMs) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, Port);
            if (probe.waitForConnected(EventDeadlineMs))
                return true;
            // Ended, or not listening yet.
            if (FProcess.waitForFinished(50))
                break;
        }
        QFile log(folder.filePath(QStringLiteral("error.log")));
        log.open(QIODevice::ReadOnly);
        error = QStringLiteral("nginx did not come up: ") + QString::fromLocal8Bit(FProcess.readAll()) +
                QString::fromLocal8Bit(log.readAll());
        return false;
    }

    QString Address(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(Port).arg(path);
    }

    quint16 Port = 0;

private:
    QProcess FProcess;
};

// Log-ons sent at once through nginx from a computer of their own (one of loopback's addresses), each on a
// connection of its own; their answers are gathered as they come.
class TLogOnsThroughNginx
{
public:
    TLogOnsThroughNginx(const TNginx &nginx, const QHostAddress &from, int count, const QString &account,
                        const QString &password)
    {
        for (int i = 0; i < count; ++i) {
            const QByteArray bytes = LogOnHttpRequest(account, password);
            auto socket = std::make_unique<QSslSocket>();
            socket->bind(from);
            QSslSocket *raw = socket.get();
            FAnswers.append(QByteArray());
            QObject::connect(raw, &QSslSocket::encrypted, raw, [raw, bytes] { raw->write(bytes); });
            QObject::connect(raw, &QSslSocket::readyRead, raw, [this, raw, i] {
                FAnswers[i] += raw->readAll();
                if (FAnswers[i].contains("</soap:Envelope>"))
                    ++FAnswered;
            });
            raw->connectToHostEncrypted(QStringLiteral("127.0.0.1"), nginx.Port);
            FSockets.push_back(std::move(socket));
        }
    }

    // Until that many whole answers have come; false when the time is up first.
    bool WaitForAnswers(int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (FAnswered < count && timer.elapsed() < EventDeadlineMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return FAnswered >= count;
    }

    // The answers that hold the text.
    int Count(const QByteArray &text) const
    {
        return static_cast<int>(
            std::count_if(FAnswers.begin(), FAnswers.end(),
                          [&](const QByteArray &answer) { return answer.contains(text); }));
    }

private:
    std::vector<std::unique_ptr<QSslSocket>> FSockets;
    QList<QByteArray> FAnswers;
    int FAnswered = 0;
};

class NginxSmoke : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFile::exists(NginxProgram))
            GTEST_SKIP()
                << "nginx is missing: run it through tests/recordserver/nginx-smoke (ctest -L nginx).";
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(MakeCertificate(Folder, QStringLiteral("nginx")));
        ASSERT_TRUE(Server.Start({QStringLiteral("--register-on-logon"), QStringLiteral("--trusted-proxy"),
                                  QStringLiteral("127.0.0.1")}))
            << Server.Error().toStdString();
        QString error;
        ASSERT_TRUE(Nginx.Start(Folder, QStringLiteral("nginx"),
                                static_cast<quint16>(QUrl(Server.BinaryAddress()).port()), SiteChanges(),
                                error))
            << error.toStdString();
    }
    void TearDown() override
    {
        if (Server.Running()) {
            EXPECT_EQ(Server.Stop(), 0) << Server.ErrorOutput().toStdString();
        }
    }

    // What the test changes of the configuration the README shows.
    virtual TNginx::TChanges SiteChanges() const { return {}; }

    QTemporaryDir Folder;
    TRecordServerProcess Server;
    TNginx Nginx;
};

// An nginx that names each computer in both fields, X-Forwarded-For as it came with the computer's address
// added, and Forwarded.
class NginxSmokeBothFields : public NginxSmoke
{
protected:
    TNginx::TChanges SiteChanges() const override
    {
        return {{QStringLiteral("proxy_set_header X-Forwarded-For $remote_addr;"),
                 QStringLiteral("proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;")},
                {QStringLiteral("proxy_set_header Forwarded \"\";"),
                 QStringLiteral("proxy_set_header Forwarded \"for=$remote_addr\";")}};
    }
};

// Two computers behind nginx take log-on turns of their own: a stranger's guesses at one computer keep the
// account's owner at another neither out nor waiting.
void ExpectOwnLogOnTurns(const TNginx &nginx)
{
    const QString account = QStringLiteral("turns@example.org");
    const QHostAddress stranger = OtherComputer(0);
    const QHostAddress owner = OtherComputer(1);
    TLogOnsThroughNginx first(nginx, owner, 1, account, QStringLiteral("secret"));
    ASSERT_TRUE(first.WaitForAnswers(1));
    ASSERT_EQ(first.Count(LoggedOnText), 1);
    // The stranger's next guess waits four seconds, ample for the owner's log-on meanwhile.
    for (int i = 0; i < 5; ++i) {
        TLogOnsThroughNginx guess(nginx, stranger, 1, account, QStringLiteral("wrong"));
        ASSERT_TRUE(guess.WaitForAnswers(1));
        EXPECT_EQ(guess.Count(WrongLogOnText), 1);
    }
    TLogOnsThroughNginx guesses(nginx, stranger, 2, account, QStringLiteral("wrong"));
    ASSERT_TRUE(guesses.WaitForAnswers(1));
    ASSERT_EQ(guesses.Count(TryAgainText), 1);
    TLogOnsThroughNginx again(nginx, owner, 1, account, QStringLiteral("secret"));
    ASSERT_TRUE(again.WaitForAnswers(1));
    EXPECT_EQ(again.Count(LoggedOnText), 1);
    EXPECT_EQ(guesses.Count(WrongLogOnText), 0);
}

} // namespace

// The program's own calls through nginx over HTTPS, in both formats: log-on, a new record, a 1999-day
// record saved, opened and saved again (past nginx's default body size of 1 MB).
TEST_F(NginxSmoke, LogOnNewRecordsAndALongRecordSavedAndOpened)
{
    const TTrustedCertificate trusted(Folder.filePath(QStringLiteral("nginx.pem")));
    const QByteArray longRecord = SampleTxf(286);
    ASSERT_GT(longRecord.size(), 1024 * 1024);
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "SOAP");
        TStandInClient client(Nginx.Address(QStringLiteral("/bin")), Nginx.Address(QStringLiteral("/SOAP")),
                              binary);
        ASSERT_TRUE(client.LogOn(QStringLiteral("behindnginx@example.org"), QStringLiteral("secret")))
            << client.Info->messageforuser.toStdString();
        ASSERT_TRUE(client.Save(SampleTxf())) << client.Says->text.toStdString();
        ASSERT_TRUE(client.Save(longRecord)) << client.Says->text.toStdString();
        const int32_t recordId = client.RecordId;
        const int32_t patientId = client.PatientId;
        Binary opened;
        std::unique_ptr<ttelvosays> says;
        ASSERT_TRUE(client.Telvo->getspirometryrecord(recordId, opened, says));
        EXPECT_TRUE(opened &&
                    opened->contains(
                        QStringLiteral("<internetrecordid>%1</internetrecordid>").arg(recordId).toLatin1()));
        EXPECT_GT(opened ? opened->size() : 0, longRecord.size());
        ASSERT_TRUE(client.Save(SampleTxf(286, recordId, patientId))) << client.Says->text.toStdString();
        EXPECT_EQ(client.RecordId, recordId);
    }
}

// Two computers behind nginx take log-on turns of their own, as nginx names each computer to the stand-in.
TEST_F(NginxSmoke, TwoComputersBehindNginxTakeTheirOwnLogOnTurns)
{
    const TTrustedCertificate trusted(Folder.filePath(QStringLiteral("nginx.pem")));
    ExpectOwnLogOnTurns(Nginx);
}

// The same behind an nginx that names each computer in both fields. Before, a request with both counted as
// the proxy's own, and the owner's log-on was refused while the stranger's guess was under way.
TEST_F(NginxSmokeBothFields, TwoComputersBehindNginxTakeTheirOwnLogOnTurns)
{
    const TTrustedCertificate trusted(Folder.filePath(QStringLiteral("nginx.pem")));
    ExpectOwnLogOnTurns(Nginx);
}

// Ten computers behind an nginx that names each in both fields log on to one account at once, each from its
// own address: none is told that a log-on of the account from its address is under way. Before, all were the
// proxy's address, and about half were told so.
TEST_F(NginxSmokeBothFields, ComputersLoggingOnToOneAccountAtOnceAreEachTheirOwn)
{
    const TTrustedCertificate trusted(Folder.filePath(QStringLiteral("nginx.pem")));
    const QString account = QStringLiteral("atonce@example.org");
    TLogOnsThroughNginx first(Nginx, OtherComputer(20), 1, account, QStringLiteral("secret"));
    ASSERT_TRUE(first.WaitForAnswers(1));
    ASSERT_EQ(first.Count(LoggedOnText), 1);
    std::vector<std::unique_ptr<TLogOnsThroughNginx>> computers;
    for (int i = 0; i < 10; ++i)
        computers.push_back(std::make_unique<TLogOnsThroughNginx>(Nginx, OtherComputer(i), 1, account,
                                                                  QStringLiteral("secret")));
    for (const auto &computer : computers) {
        ASSERT_TRUE(computer->WaitForAnswers(1));
        EXPECT_EQ(computer->Count(LoggedOnText), 1);
    }
}

// The configuration the README shows a site is the one the smoke set runs, line for line.
TEST(TNginxConfiguration, TheReadmeShowsTheConfigurationTheSmokeSetRuns)
{
    QFile configuration(QStringLiteral(TELVO_TEST_DATA "/../../docs/nginx-record-server.conf"));
    QFile readme(QStringLiteral(TELVO_TEST_DATA "/../../README.md"));
    ASSERT_TRUE(configuration.open(QIODevice::ReadOnly) && readme.open(QIODevice::ReadOnly));
    QByteArray shown;
    for (const QByteArray &line : configuration.readAll().split('\n'))
        shown += line.isEmpty() ? QByteArray("\n") : "    " + line + '\n';
    EXPECT_TRUE(readme.readAll().contains(shown.trimmed()));
}
