#pragma once
// A Squid forward proxy of the test's own, from Debian's package: its stock configuration but for its ports
// on 127.0.0.1, with its own log and pid files in a temporary folder and a service name of its own, in the
// foreground (-N), never the package's service. It listens on two ports: Port() as the stock configuration
// has it (localhost may use it, CONNECT only to the SSL ports), and LogOnPort(), which in addition asks for a
// basic log-on checked against one user (basic_ncsa_auth). The tunnel port given joins the SSL ports, as a
// site adds its record server's port. Squid reads its own hosts file, in which localhost is 127.0.0.1
// alone, where the test servers listen: a Debian machine's /etc/hosts names ::1 for it as well, which Squid
// tries first, and where nothing listens it answers 503.

#include "protocol/serverfixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <unistd.h>

class TSquidProxy
{
public:
    TSquidProxy() = default;
    ~TSquidProxy() { Stop(); }
    TSquidProxy(const TSquidProxy &) = delete;
    TSquidProxy &operator=(const TSquidProxy &) = delete;

    // The squid executable that tests/server/squid-smoke found, or empty outside that set.
    static QString Executable() { return qEnvironmentVariable("TELVO_SQUID"); }

    // Starts it and waits until both ports listen; false, with the reason in Error, when it does not come
    // up. The password file holds one line "user:hash" as htpasswd writes it.
    bool Start(int tunnelPort, const QByteArray &passwordLine)
    {
        QFile stock(QStringLiteral("/etc/squid/squid.conf"));
        if (!FFolder.isValid() || !stock.open(QIODevice::ReadOnly))
            return Failed(QStringLiteral("no folder, or no stock configuration in /etc/squid/squid.conf"));
        const QString stockText = QString::fromUtf8(stock.readAll());
        QFile passwords(FFolder.filePath(QStringLiteral("passwords")));
        if (!passwords.open(QIODevice::WriteOnly) || passwords.write(passwordLine + '\n') < 0)
            return Failed(QStringLiteral("cannot write the password file"));
        passwords.close();
        QFile hosts(FFolder.filePath(QStringLiteral("hosts")));
        if (!hosts.open(QIODevice::WriteOnly) || hosts.write("127.0.0.1 localhost\n") < 0)
            return Failed(QStringLiteral("cannot write the hosts file"));
        hosts.close();
        // Run as root, Squid works as its own user, which must reach its files here.
        if (geteuid() == 0)
            QFile::setPermissions(FFolder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        // A port free a moment ago may be taken before Squid binds it: then another try.
        for (int attempt = 0; attempt < 5; ++attempt) {
            FPort = FreePort();
            FLogOnPort = FreePort();
            if (FPort == FLogOnPort)
                continue;
            const QString configuration = Configuration(stockText, tunnelPort);
            if (configuration.isEmpty())
                return Failed(QStringLiteral("the stock configuration has none of its usual landmarks"));
            QFile file(FFolder.filePath(QStringLiteral("squid.conf")));
            if (!file.open(QIODevice::WriteOnly) || file.write(configuration.toUtf8()) < 0)
                return Failed(QStringLiteral("cannot write squid.conf"));
            file.close();
            if (Launch(file.fileName()))
                return true;
            if (!FError.contains(QLatin1String("Address already in use")))
                return false;
        }
        return false;
    }

    void Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(30000))
            FProcess.kill();
        FProcess.waitForFinished(5000);
    }

    int Port() const { return FPort; }
    int LogOnPort() const { return FLogOnPort; }
    const QString &Error() const { return FError; }
    // The access log's lines so far, one per transaction that ended (a tunnel's when it closed).
    QString AccessLog() const
    {
        QFile log(FFolder.filePath(QStringLiteral("access.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private:
    static bool Listens(int port)
    {
        QTcpSocket probe;
        probe.setProxy(QNetworkProxy::NoProxy);
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(5000);
    }

    static int FreePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    bool Failed(const QString &why)
    {
        FError = why;
        return false;
    }

    // The stock text with its port replaced, the tunnel port among the SSL ports, the log-on rule for the
    // second port before the stock rules that allow localhost, and the files in the test's folder, its hosts
    // file among them.
    QString Configuration(QString text, int tunnelPort) const
    {
        const QString marker =
            QStringLiteral("# INSERT YOUR OWN RULE(S) HERE TO ALLOW ACCESS FROM YOUR CLIENTS");
        static const QRegularExpression port(QStringLiteral("(?m)^http_port 3128$"));
        static const QRegularExpression sslPorts(QStringLiteral("(?m)^acl SSL_ports port 443$"));
        if (!text.contains(port) || !text.contains(sslPorts) || !text.contains(marker))
            return QString();
        text.replace(port, QStringLiteral("http_port 127.0.0.1:%1\nhttp_port 127.0.0.1:%2 name=logon")
                               .arg(FPort)
                               .arg(FLogOnPort));
        text.replace(sslPorts,
                     QStringLiteral("acl SSL_ports port 443\nacl SSL_ports port %1").arg(tunnelPort));
        text.replace(marker,
                     marker + QStringLiteral("\nauth_param basic program /usr/lib/squid/basic_ncsa_auth %1"
                                             "\nauth_param basic realm Telvo test proxy"
                                             "\nacl logonport myportname logon"
                                             "\nacl loggedon proxy_auth REQUIRED"
                                             "\nhttp_access deny logonport !loggedon")
                                  .arg(FFolder.filePath(QStringLiteral("passwords"))));
        return text + QStringLiteral("\npid_filename %1\ncache_log %2\naccess_log stdio:%3\ncoredump_dir %4\n"
                                     "hosts_file %5\nshutdown_lifetime 0 seconds\n")
                          .arg(FFolder.filePath(QStringLiteral("squid.pid")),
                               FFolder.filePath(QStringLiteral("cache.log")),
                               FFolder.filePath(QStringLiteral("access.log")), FFolder.path(),
                               FFolder.filePath(QStringLiteral("hosts")));
    }

    // Runs it with its log on stderr too, and waits for it to accept on both ports, or to end.
    bool Launch(const QString &configuration)
    {
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        // A service name of its own: Squid names its shared memory by it, which another Squid on this
        // computer (the package's service, or a test run beside this one) must not share.
        static int started = 0;
        const QString service =
            QStringLiteral("telvotest%1x%2").arg(QCoreApplication::applicationPid()).arg(++started);
        FProcess.start(Executable(),
                       {QStringLiteral("-N"), QStringLiteral("-n"), service, QStringLiteral("-d"),
                        QStringLiteral("1"), QStringLiteral("-f"), configuration});
        if (!FProcess.waitForStarted(30000))
            return Failed(QStringLiteral("squid did not start: ") + FProcess.errorString());
        QString output;
        const auto accepting = [&](int port) {
            return output.contains(QStringLiteral("Accepting HTTP Socket connections at")) &&
                   output.contains(QStringLiteral("local=127.0.0.1:%1 ").arg(port));
        };
        while (!(accepting(FPort) && accepting(FLogOnPort))) {
            if (FProcess.state() == QProcess::NotRunning || !FProcess.waitForReadyRead(60000)) {
                output += QString::fromUtf8(FProcess.readAll());
                Stop();
                return Failed(QStringLiteral("squid did not come up: ") + output);
            }
            output += QString::fromUtf8(FProcess.readAll());
        }
        // Squid says it accepts a moment before its ports take connections.
        if (!WaitUntil([this] { return Listens(FPort) && Listens(FLogOnPort); })) {
            Stop();
            return Failed(QStringLiteral("squid said it accepts, but its ports refuse: ") + output);
        }
        return true;
    }

    QTemporaryDir FFolder;
    QProcess FProcess;
    QString FError;
    int FPort = 0;
    int FLogOnPort = 0;
};
