#pragma once
// The stand-in record server's command line.

#include "recordserver/trustedproxies.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

// The port of the stand-in when none is given: the README's address names it.
constexpr quint16 RecordServerDefaultPort = 8421;

struct TRecordServerOptions
{
    // The SQLite file; ignored with PostgreSQL.
    QString DatabaseFile;
    // PostgreSQL, reached through libpq's PG* environment variables (PGHOST, PGPORT, PGDATABASE, PGUSER,
    // PGPASSWORD).
    bool PostgreSQL = false;
    QHostAddress ListenAddress = QHostAddress(QHostAddress::LocalHost);
    // 0 takes a free port.
    quint16 Port = RecordServerDefaultPort;
    // The first log-on of an unknown address makes it an account; only while listening on loopback.
    bool RegisterOnLogon = false;
    // Seconds without a request after which a log-on session lapses.
    int SessionTimeout = 1800;
    // Seconds a connection may send nothing, in the middle of a request or between requests, before it
    // is closed; never while the server owes it an answer.
    int IdleTimeout = 60;
    // Seconds from the first byte of a request to its last, however the bytes come, before the connection
    // is closed.
    int RequestTimeout = 60;
    // Seconds from a connection to the end of its TLS handshake, before it is closed.
    int HandshakeTimeout = 5;
    // Connections open at once from one client address (at most half of all that may be open); a further
    // one takes the place of the address's least recently active one.
    int ConnectionsPerAddress = 128;
    // The reverse proxies whose requests name their clients' addresses.
    TTrustedProxies TrustedProxies;
    // Megabytes held for the clients at once (bodies being read, answers not yet sent); 0: an eighth of the
    // machine's memory, from 256 to 2048.
    int ClientMemory = 0;
    // Seconds an SQLite statement waits for another connection to let go of the database, or PostgreSQL may
    // stay silent within an exchange, before it fails.
    int DatabaseWait = 10;
    // HTTPS with this certificate (PEM, the server's own first, then its chain) and its unencrypted PEM
    // key; both empty for plain HTTP.
    QString TlsCertificateFile;
    QString TlsKeyFile;
    QString SeedFolder;
    // Commands on stdin for the tests; the server ends when stdin closes.
    bool TestControl = false;
    QString RequestLogFile;
    // Not empty: store an account for this address, with the password read from stdin, and end.
    QString AddUserEmail;
};

enum class TRecordServerCommandLine
{
    Run,
    ShowHelp,    // the message is the help text
    ShowVersion, // the message is the version line
    Error        // the message says what is wrong
};

// A decimal integer from minimum to maximum into number; false, leaving number, for anything else.
bool ReadBoundedInteger(const QString &text, int minimum, int maximum, int &number);

// The SQLite file in the user's data folder: "Telvo/recordserver/records.sqlite".
QString DefaultRecordServerDatabase();

TRecordServerCommandLine ParseRecordServerOptions(const QStringList &arguments, TRecordServerOptions &options,
                                                  QString &message);
