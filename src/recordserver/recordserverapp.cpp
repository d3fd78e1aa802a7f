/*
 * Runs the record server as a command-line program: reads the options, opens the store, then
 * either sets one account's password and ends, or seeds the store if asked and serves until the
 * event loop quits. A signal, or the end of stdin under test control, makes it quit, and the
 * objects are then torn down in the reverse of the order they were built. What another program
 * reads, such as the address and the answers to test commands, goes to stdout, and notices and
 * errors go to stderr. The exit code is 2 for a bad command line and 1 for a failure after that.
 */
#include "recordserver/recordserverapp.h"

#include "protocol/telvologonpassphrase.h"
#include "recordserver/clientmemory.h"
#include "recordserver/recordseed.h"
#include "recordserver/recordserverfront.h"
#include "recordserver/recordserverhttp.h"
#include "recordserver/recordserveroptions.h"
#include "recordserver/recordservice.h"
#include "recordserver/recordsessions.h"
#include "recordserver/recordstore.h"
#include "recordserver/requestlog.h"
#include "recordserver/storepool.h"
#include "recordserver/testswitches.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The handler writes to end 1 and the event loop watches end 0. Global, because a signal handler
// is handed nothing but the signal's number.
int SignalPipe[2] = {-1, -1};

// Little may be called inside a signal handler; write is allowed, while quitting the application
// is not. So it only leaves a byte, and the loop does the rest.
void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so that the database is closed properly.
void EndOnSignals(QCoreApplication &application)
{
    // Without the pair no handler is installed, and both signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application,
                     [&application] { application.quit(); });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Flushed at once: stdout into a pipe is buffered in blocks, and a test waiting for the address or
// an answer would otherwise not see it.
void Out(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void Err(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

std::unique_ptr<TRecordStore> OpenStore(const TRecordServerOptions &options)
{
    return options.PostgreSQL
               ? TRecordStore::OpenPostgreSQL(std::chrono::seconds(options.DatabaseWait))
               : TRecordStore::OpenSQLite(options.DatabaseFile, std::chrono::seconds(options.DatabaseWait));
}

// --add-user: the password is the first line on stdin.
int AddUser(TRecordStore &store, const QString &email)
{
    std::string line;
    // A last line without a line break still counts, as getline fails only when it has read no
    // character at all.
    if (!std::getline(std::cin, line) && line.empty()) {
        Err(QStringLiteral("No password on stdin."));
        return 1;
    }
    // Input with Windows line ends leaves a carriage return, which would become part of the
    // password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const TPasswordHash password = HashLogonDigest(TelvoLogonPasswordDigest(QString::fromStdString(line)));
    // A known e-mail address keeps its user id, and with it what is stored under that id; only the
    // password changes.
    if (const std::optional<TUserRow> user = store.FindUser(email)) {
        store.SetPassword(user->Id, password);
        Err(QStringLiteral("The password of %1 (user %2) was replaced.").arg(email).arg(user->Id));
    } else {
        Err(QStringLiteral("User %1 was made for %2.").arg(store.AddUser(email, password)).arg(email));
    }
    return 0;
}

QString BinaryAddress(const QHostAddress &address, quint16 port, bool tls)
{
    // An IPv6 address has colons of its own, so brackets set it apart from the colon before the
    // port.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("%1://%2:%3/bin")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(port);
}

// The test switches, read line by line from stdin; the server ends when stdin closes, so that a test
// that dies leaves no server behind.
class TTestControl
{
public:
    TTestControl(QCoreApplication &application, TTestSwitches &switches, TRecordServerHttp &http,
                 TRecordServerSessions &sessions)
        : FSwitches(switches), FHttp(http), FSessions(sessions),
          FNotifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        // Reads the descriptor directly: std::cin could take several lines into its own buffer,
        // where the notifier would not see them.
        QObject::connect(&FNotifier, &QSocketNotifier::activated, &application, [this, &application] {
            char buffer[4096];
            const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // 0 is the end of the input, below 0 an error. A closed stdin stays readable, so the
            // notifier is switched off or it would keep firing.
            if (size <= 0) {
                FNotifier.setEnabled(false);
                application.quit();
                return;
            }
            FPending.append(buffer, size);
            qsizetype end;
            // A read may end anywhere. From "ab\ncd" the line "ab" is applied, and "cd" waits in
            // FPending for its line break. Decoding whole lines also keeps a UTF-8 character split
            // between two reads intact.
            while ((end = FPending.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(FPending.left(end)).trimmed();
                FPending.remove(0, end + 1);
                if (!line.isEmpty())
                    Out(Apply(line));
            }
        });
    }

private:
    // Gives the one line that answers a command: "ok" with the command repeated once it has been
    // carried out, or "error" with the reason.
    QString Apply(const QString &line)
    {
        QString error;
        const std::optional<TControlCommand> command = ParseControlCommand(line, error);
        if (!command)
            return QStringLiteral("error %1").arg(error);
        switch (command->Kind) {
        case TControlKind::Switch:
            FSwitches.Add(command->Switch);
            break;
        case TControlKind::Refuse:
            FHttp.Refuse();
            break;
        case TControlKind::Resume:
            if (!FHttp.Resume(error))
                return QStringLiteral("error %1").arg(error);
            break;
        case TControlKind::ExpireSessions:
            FSessions.DropAll();
            break;
        }
        return QStringLiteral("ok %1").arg(line);
    }

    TTestSwitches &FSwitches;
    TRecordServerHttp &FHttp;
    TRecordServerSessions &FSessions;
    QSocketNotifier FNotifier;
    QByteArray FPending;
};

// The locals are declared in the order they depend on each other, so each is destroyed before what
// it refers to: http before front, front before service and sessions. Keep that order when adding
// one.
int Serve(QCoreApplication &application, const TRecordServerOptions &options, TRecordStore &store)
{
    // Every request holds its charge of the budget until it goes, wherever it waits: the budget outlives
    // them.
    TClientMemory memory(options.ClientMemory > 0 ? qint64(options.ClientMemory) * 1024 * 1024
                                                  : TClientMemory::DefaultBudget());
    TRecordServerSessions sessions{std::chrono::seconds(options.SessionTimeout)};
    TRecordServerService service(store, sessions, options.RegisterOnLogon);
    TTestSwitches switches;
    std::unique_ptr<TRequestLog> log;
    if (!options.RequestLogFile.isEmpty())
        log = std::make_unique<TRequestLog>(options.RequestLogFile);
    // Without test control the front gets no switches, and without a log file it gets a null log.
    TRecordServerFront front(service, sessions, options.TestControl ? &switches : nullptr, log.get());
    TTrustedProxies proxies = options.TrustedProxies;
    proxies.setNotice(Err);
    TRecordServerHttp http(front,
                           TConnectionLimits{std::chrono::seconds(options.IdleTimeout),
                                             std::chrono::seconds(options.RequestTimeout),
                                             std::chrono::seconds(options.HandshakeTimeout),
                                             options.ConnectionsPerAddress, proxies},
                           TStorePool::Descriptors(store.IsPostgreSQL()), memory);
    QString error;
    // TLS is set up before listening, so no connection can arrive ahead of the certificate.
    if (!options.TlsCertificateFile.isEmpty() &&
        !http.UseTls(options.TlsCertificateFile, options.TlsKeyFile, error)) {
        Err(error);
        return 1;
    }
    // The port returned, not the one asked for, goes into the address; 0 means that listening
    // failed.
    const quint16 port = http.Listen(options.ListenAddress, options.Port, error);
    if (port == 0) {
        Err(QStringLiteral("Cannot listen on %1 port %2: %3")
                .arg(options.ListenAddress.toString())
                .arg(options.Port)
                .arg(error));
        return 1;
    }
    const QString address = BinaryAddress(options.ListenAddress, port, http.UsesTls());
    // Printed only once the server listens, so whoever started it can connect as soon as this line
    // arrives.
    Out(address);
    Err(QStringLiteral("Telvo stand-in record server %1, storing in the %2.")
            .arg(QLatin1String(RecordServerVersion), store.Description()));
    Err(QStringLiteral("Telvo's address of the record server: %1").arg(address));
    if (!options.ListenAddress.isLoopback() && !http.UsesTls())
        Err(QStringLiteral("Warning: this server speaks plain HTTP, which anyone on the network can read and "
                           "replay. A server reached over a network must serve HTTPS: give it --tls-cert and "
                           "--tls-key."));
    // Made after the address is printed, so that no answer comes before it on stdout. Declared
    // last, it goes before the switches, http and sessions it refers to.
    std::unique_ptr<TTestControl> control;
    if (options.TestControl)
        control = std::make_unique<TTestControl>(application, switches, http, sessions);
    return application.exec();
}

} // namespace

int RunRecordServer(int argc, char **argv)
{
    // The database holds password hashes and every record: what the server makes (its folders, the
    // database and its journal, the request log) is for the account that runs it alone.
    ::umask(S_IRWXG | S_IRWXO);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("telvo-record-server"));
    TRecordServerOptions options;
    QString message;
    switch (ParseRecordServerOptions(QCoreApplication::arguments(), options, message)) {
    case TRecordServerCommandLine::ShowHelp:
    case TRecordServerCommandLine::ShowVersion:
        Out(message);
        return 0;
    case TRecordServerCommandLine::Error:
        Err(message);
        Err(QStringLiteral("See telvo-record-server --help."));
        return 2;
    case TRecordServerCommandLine::Run:
        break;
    }
    // Installed before the store is opened: a signal during opening or seeding waits in the socket
    // pair and ends the loop once it runs.
    EndOnSignals(application);
    try {
        // Owned here, outside Serve, so the store closes after everything that uses it has gone,
        // on an exception too.
        const std::unique_ptr<TRecordStore> store = OpenStore(options);
        if (!options.AddUserEmail.isEmpty())
            return AddUser(*store, options.AddUserEmail);
        // Seeding is finished before the server listens, so the first request already finds the
        // given ids. If it fails, nothing is served.
        if (!options.SeedFolder.isEmpty())
            SeedRecordStore(*store, options.SeedFolder);
        return Serve(application, options, *store);
    } catch (const Exception &e) {
        Err(e.Message());
        return 1;
    }
}
