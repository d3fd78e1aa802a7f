/*
 * Turns the server's command line into filled options and an answer that tells the caller what to
 * do next: run, show the help, show the version or report an error. The options are declared and
 * registered first, then the arguments are parsed, and then the values are checked one after
 * another, the first bad one ending the work with a message. Nothing is printed, opened or ended
 * here, so the caller acts on the answer and the message. Values that are not given mostly leave
 * the caller's defaults in place, so the options must arrive with their defaults set. Checks that
 * combine options come after the values they depend on.
 */
#include "recordserver/recordserveroptions.h"

#include "recordserver/passwordchecks.h"
#include "recordserver/recordservice.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace {

// The value's name decides the kind: with an empty one the option is a plain switch, read with
// isSet; with any other it takes an argument, and parsing fails when that is missing.
QCommandLineOption Option(const QString &name, const QString &description, const QString &value = QString())
{
    return value.isEmpty() ? QCommandLineOption(name, description)
                           : QCommandLineOption(name, description, value);
}

} // namespace

// Both bounds are inclusive, and the number is written on success alone, so a caller may pass a
// field that holds its default. For 0 to 65535, "65535" is stored, while "65536", "80x" and an
// empty text answer false and leave the field as it was.
bool ReadBoundedInteger(const QString &text, int minimum, int maximum, int &number)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // A failed toInt gives 0, which can lie within the bounds: without the look at ok, "abc" as a
    // port would pass as 0, the request for a free port.
    if (!ok || value < minimum || value > maximum)
        return false;
    number = value;
    return true;
}

// The generic data folder does not depend on the application's name, so every program of one user
// gets the same path. The path is put together here, but no folder is created.
QString DefaultRecordServerDatabase()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(folder).filePath(QStringLiteral("Telvo/recordserver/records.sqlite"));
}

// The message holds the help, the version or the reason of an error, and is left untouched for
// Run. After Error the options may be partly filled, since each value is stored as soon as it
// passes its check, so they are not to be used then.
TRecordServerCommandLine ParseRecordServerOptions(const QStringList &arguments, TRecordServerOptions &options,
                                                  QString &message)
{
    QCommandLineParser parser;
    // The queue's length comes from its constant, but the other figures are plain text and have to
    // be kept in step by hand: the 32 descriptors, for one, are OwnDescriptors in
    // recordserverhttp.h.
    parser.setApplicationDescription(
        QStringLiteral(
            "The stand-in Telvo record server: log-on, records, patients' audit details and backups "
            "of the patient-details file, over HTTP in the SOAP and binary formats.\n\n"
            "Limits (all of them in docs/record-server-protocol.md): one log-on of an account from one "
            "address is checked at a time (a computer that logged on to the account before has its own), "
            "and %1 log-ons of one address wait in turn for their password checks; a log-on beyond them, or "
            "one that would wait too long, is answered at once with a fault that ends \"please try again "
            "shortly.\". "
            "Open connections: the open-files limit less those kept for the server and its database "
            "(32, and 3 for each SQLite connection or 1 for each PostgreSQL one); further clients wait. "
            "One client address may have --connections-per-address of them open, at most half; a further "
            "one takes the place of its least recently active one, a logged-on one last; behind a "
            "--trusted-proxy each request counts as its client's. A call that carries "
            "no record, backup or patient's details is "
            "answered 413 from its header when its body is above 64 KiB. "
            "A request whose Content-Length is not one plain decimal number, with a blank before "
            "a header's colon, a folded line or a control byte in its head, with a Transfer-Encoding, or "
            "without one Host (HTTP/1.1) or with two, is answered 400, one of another HTTP version than 1.0 "
            "or "
            "1.1 505, and its connection closed; so is "
            "a connection after a request that asks for it. HTTPS offers TLS 1.3, and TLS 1.2 only with "
            "ECDHE and AES-GCM or "
            "ChaCha20-Poly1305; an older client is answered with the alert protocol_version.")
            .arg(TPasswordChecks::MaxQueuedPerAddress));
    // addHelpOption registers the option itself, which is why it is absent from the list given to
    // addOptions below.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and ends."));
    const QCommandLineOption database =
        Option(QStringLiteral("database"),
               QStringLiteral("The SQLite database file (default: %1).").arg(DefaultRecordServerDatabase()),
               QStringLiteral("file"));
    const QCommandLineOption postgresql =
        Option(QStringLiteral("postgresql"),
               QStringLiteral("Store in PostgreSQL, reached through the PG* environment variables."));
    const QCommandLineOption listen =
        Option(QStringLiteral("listen"),
               QStringLiteral("The address to listen on (default 127.0.0.1). Anything but loopback needs "
                              "HTTPS: --tls-cert and --tls-key."),
               QStringLiteral("address"));
    const QCommandLineOption port =
        Option(QStringLiteral("port"),
               QStringLiteral("The port (default %1); 0 takes a free one.").arg(RecordServerDefaultPort),
               QStringLiteral("port"));
    const QCommandLineOption registerOnLogon = Option(
        QStringLiteral("register-on-logon"),
        QStringLiteral("Make the first log-on of an unknown e-mail address its account (loopback only)."));
    const QCommandLineOption sessionTimeout =
        Option(QStringLiteral("session-timeout"),
               QStringLiteral("Seconds without a request after which a log-on lapses (default 1800)."),
               QStringLiteral("seconds"));
    // The order within the file matters: UseTls compares the key with the first certificate of the
    // chain, so a file that begins with an intermediate certificate is refused.
    const QCommandLineOption tlsCertificate = Option(
        QStringLiteral("tls-cert"),
        QStringLiteral("Serve HTTPS with this certificate (PEM; the server's own first, then its chain)."),
        QStringLiteral("file"));
    const QCommandLineOption tlsKey =
        Option(QStringLiteral("tls-key"), QStringLiteral("The certificate's private key (PEM, unencrypted)."),
               QStringLiteral("file"));
    const QCommandLineOption idleTimeout = Option(
        QStringLiteral("idle-timeout"),
        QStringLiteral("Seconds a connection may send nothing, within a request or between requests, before "
                       "it is closed (default 60)."),
        QStringLiteral("seconds"));
    const QCommandLineOption requestTimeout = Option(
        QStringLiteral("request-timeout"),
        QStringLiteral("Seconds from the first byte of a request to its last before the connection is closed "
                       "(default 60)."),
        QStringLiteral("seconds"));
    // The time covers the wait for the client's hello too: the connection server starts its timer
    // before it reads the first bytes, so a client that connects and stays silent is closed as
    // well.
    const QCommandLineOption handshakeTimeout = Option(
        QStringLiteral("handshake-timeout"),
        QStringLiteral("Seconds a TLS handshake may take before the connection is closed (default 5)."),
        QStringLiteral("seconds"));
    // The half is applied by ConnectionsPerAddress, not here: with room for 100 connections a
    // limit of 128 becomes 50, with room for 1000 it stays 128.
    const QCommandLineOption connectionsPerAddress = Option(
        QStringLiteral("connections-per-address"),
        QStringLiteral("Connections one client address may have open at once, at most half of all (default "
                       "128); a further one takes the place of its least recently active one. Raise it "
                       "behind a reverse proxy, whose clients share its address."),
        QStringLiteral("number"));
    const QCommandLineOption trustedProxy =
        Option(QStringLiteral("trusted-proxy"),
               QStringLiteral(
                   "A reverse proxy in front of the server (an address, or ADDRESS/PREFIX for a network; "
                   "repeatable): a request from it counts as the client's that its X-Forwarded-For names "
                   "last, past the trusted proxies, or its Forwarded \"for=\"; with neither, both, or one "
                   "that cannot be read, as the proxy's. Its connections are not bound by "
                   "--connections-per-address. Other peers' such fields are ignored."),
               QStringLiteral("address"));
    // By the sizes in this text, 256 MiB leave room for 1024 connections over HTTPS (256 MiB / 256
    // KiB). ConnectionsWithin never goes below 16, however small the budget.
    const QCommandLineOption clientMemory =
        Option(QStringLiteral("client-memory"),
               QStringLiteral(
                   "Megabytes of memory held for the clients at once: the large bodies being read and the "
                   "answers not yet sent; a quarter of it for one client address and a quarter for one "
                   "account (default: an eighth of the machine's memory, from 256 to 2048). Beyond it the "
                   "server reads no more from those clients until memory is given back. It also bounds the "
                   "connections open at once: 16 KiB each, 256 KiB over HTTPS."),
               QStringLiteral("megabytes"));
    const QCommandLineOption databaseWait =
        Option(QStringLiteral("database-wait"),
               QStringLiteral(
                   "Seconds a statement waits for another program or connection to let go of the SQLite "
                   "database, or for PostgreSQL to answer within an exchange or to take a connection again, "
                   "before it fails (default 10)."),
               QStringLiteral("seconds"));
    const QCommandLineOption seed =
        Option(QStringLiteral("seed"),
               QStringLiteral("Store the accounts, patients, records and backups that the folder's "
                              "seed.json lists, with their ids, before serving."),
               QStringLiteral("folder"));
    const QCommandLineOption testControl =
        Option(QStringLiteral("test-control"),
               QStringLiteral("Tests only: read test switches on stdin and end when stdin closes."));
    const QCommandLineOption requestLog = Option(
        QStringLiteral("request-log"),
        QStringLiteral("Tests only: write every request, its body and its values, to the file (JSON lines)."),
        QStringLiteral("file"));
    const QCommandLineOption addUser =
        Option(QStringLiteral("add-user"),
               QStringLiteral("Store an account for the e-mail address with the password read from stdin, "
                              "then end."),
               QStringLiteral("email"));
    // An option has to be registered here or just below as well as declared: an unregistered one
    // is refused by the parser as unknown. The help lists the options in the order they are added.
    parser.addOptions({version, database, postgresql, listen, port, registerOnLogon, sessionTimeout,
                       idleTimeout, requestTimeout, handshakeTimeout, connectionsPerAddress, clientMemory,
                       databaseWait, tlsCertificate, tlsKey, seed, testControl, requestLog, addUser});
    parser.addOption(trustedProxy);

    // parse, unlike process, neither prints nor ends the program, which leaves both to the caller.
    // It takes the first argument for the program's name and skips it. An unknown option is an
    // error even beside --help, because this comes first.
    if (!parser.parse(arguments)) {
        message = parser.errorText();
        return TRecordServerCommandLine::Error;
    }
    // Help and version are answered before any value is checked, so "--port abc --help" still
    // shows the help.
    if (parser.isSet(help)) {
        message = parser.helpText();
        return TRecordServerCommandLine::ShowHelp;
    }
    if (parser.isSet(version)) {
        message = QStringLiteral("telvo-record-server %1").arg(QLatin1String(RecordServerVersion));
        return TRecordServerCommandLine::ShowVersion;
    }
    if (!parser.positionalArguments().isEmpty()) {
        message = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return TRecordServerCommandLine::Error;
    }

    options.PostgreSQL = parser.isSet(postgresql);
    if (options.PostgreSQL && parser.isSet(database)) {
        message = QStringLiteral("--database and --postgresql exclude each other.");
        return TRecordServerCommandLine::Error;
    }
    // The path is filled in even with --postgresql, so it does not tell which store is meant; the
    // PostgreSQL flag does. For the same reason the check above asks whether --database was given
    // and does not look at the path.
    options.DatabaseFile = parser.isSet(database) ? parser.value(database) : DefaultRecordServerDatabase();
    // setAddress reads literal IPv4 and IPv6 addresses and looks up no names, so "localhost" is
    // refused.
    if (parser.isSet(listen) && !options.ListenAddress.setAddress(parser.value(listen))) {
        message = QStringLiteral("Not an IP address: %1").arg(parser.value(listen));
        return TRecordServerCommandLine::Error;
    }
    int number = 0;
    if (parser.isSet(port)) {
        // Read into an int first, since the port's field is a quint16; the bounds make the cast
        // below lossless.
        if (!ReadBoundedInteger(parser.value(port), 0, 65535, number)) {
            message = QStringLiteral("Not a port: %1").arg(parser.value(port));
            return TRecordServerCommandLine::Error;
        }
        options.Port = static_cast<quint16>(number);
    }
    // Ties an option to the field it fills. Seconds is a reference into the caller's options, so a
    // successful read stores the value there directly.
    struct TTimeout
    {
        const QCommandLineOption &Option;
        int &Seconds;
        int Most;
    };
    // The session's most is a week, 604800 seconds; the others may last an hour.
    const TTimeout timeouts[] = {{sessionTimeout, options.SessionTimeout, 7 * 24 * 3600},
                                 {idleTimeout, options.IdleTimeout, 3600},
                                 {requestTimeout, options.RequestTimeout, 3600},
                                 {handshakeTimeout, options.HandshakeTimeout, 3600},
                                 {databaseWait, options.DatabaseWait, 3600}};
    // An option that was not given skips the read and keeps its default. The least is 1, so 0
    // cannot be used to switch a timeout off.
    for (const TTimeout &timeout : timeouts) {
        if (parser.isSet(timeout.Option) &&
            !ReadBoundedInteger(parser.value(timeout.Option), 1, timeout.Most, timeout.Seconds)) {
            // The user's text is put in last: were it first, a "%2" within it would be taken for a
            // placeholder by the next arg.
            message = QStringLiteral("Not a number of seconds from 1 to %1: %2")
                          .arg(timeout.Most)
                          .arg(parser.value(timeout.Option));
            return TRecordServerCommandLine::Error;
        }
    }
    constexpr int MostConnectionsPerAddress = 1000000;
    if (parser.isSet(connectionsPerAddress) &&
        !ReadBoundedInteger(parser.value(connectionsPerAddress), 1, MostConnectionsPerAddress,
                            options.ConnectionsPerAddress)) {
        message = QStringLiteral("Not a number of connections from 1 to %1: %2")
                      .arg(MostConnectionsPerAddress)
                      .arg(parser.value(connectionsPerAddress));
        return TRecordServerCommandLine::Error;
    }
    // One value for each time the option was given, and none when it was not.
    for (const QString &proxy : parser.values(trustedProxy)) {
        if (!options.TrustedProxies.Add(proxy)) {
            message = QStringLiteral("Not an address, or an address with its prefix's length: %1").arg(proxy);
            return TRecordServerCommandLine::Error;
        }
    }
    // The most is 1048576 megabytes, or 2^40 bytes: the field fits an int in megabytes, but the
    // same amount in bytes needs 64 bits.
    constexpr int MostClientMemory = 1024 * 1024;
    if (parser.isSet(clientMemory) &&
        !ReadBoundedInteger(parser.value(clientMemory), 1, MostClientMemory, options.ClientMemory)) {
        message = QStringLiteral("Not a number of megabytes from 1 to %1: %2")
                      .arg(MostClientMemory)
                      .arg(parser.value(clientMemory));
        return TRecordServerCommandLine::Error;
    }
    options.RegisterOnLogon = parser.isSet(registerOnLogon);
    if (options.RegisterOnLogon && !options.ListenAddress.isLoopback()) {
        message =
            QStringLiteral("--register-on-logon is for a server on loopback only: anyone who reaches it "
                           "could make an account.");
        return TRecordServerCommandLine::Error;
    }
    options.TlsCertificateFile = parser.value(tlsCertificate);
    options.TlsKeyFile = parser.value(tlsKey);
    // The two differ when just one is empty. Both empty means plain HTTP, both given HTTPS; the
    // files themselves are read later, by UseTls.
    if (options.TlsCertificateFile.isEmpty() != options.TlsKeyFile.isEmpty()) {
        message = QStringLiteral("--tls-cert and --tls-key go together.");
        return TRecordServerCommandLine::Error;
    }
    options.SeedFolder = parser.value(seed);
    options.TestControl = parser.isSet(testControl);
    options.RequestLogFile = parser.value(requestLog);
    options.AddUserEmail = parser.value(addUser).trimmed();
    // An empty address otherwise means that the option was not given, so "--add-user ' '", empty
    // once trimmed, would start the server instead of reporting the mistake.
    if (parser.isSet(addUser) && options.AddUserEmail.isEmpty()) {
        message = QStringLiteral("--add-user needs an e-mail address.");
        return TRecordServerCommandLine::Error;
    }
    // Run is also the answer for --add-user: the caller tells the two apart by AddUserEmail.
    return TRecordServerCommandLine::Run;
}
