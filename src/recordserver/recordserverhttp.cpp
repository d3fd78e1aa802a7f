#include "recordserver/recordserverhttp.h"

#include "recordserver/recordserverfront.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslCipher>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUuid>

#include <openssl/err.h>
#include <openssl/x509.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How many connections may be open at once: the process's descriptors but those kept for itself and its
// store.
qsizetype ConnectionsAllowed(qsizetype storeDescriptors)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<qsizetype>::max();
    const auto descriptors =
        static_cast<qsizetype>(std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<qsizetype>::max()));
    return ConnectionBound(descriptors, storeDescriptors);
}

// What a client's first bytes tell of the TLS versions it offers.
enum class THello
{
    Incomplete,
    // A TLS hello whose highest version is below TLS 1.2; TLS 1.3 clients name TLS 1.2 there.
    BelowTls12,
    // Anything else, left to the TLS library.
    Other
};

// The record header (type, version, length), the handshake header (type, length) and the hello's version.
constexpr qint64 HelloBytes = 11;

THello ReadHello(const QByteArray &bytes)
{
    constexpr char HandshakeRecord = 22;
    constexpr char ClientHello = 1;
    if (!bytes.isEmpty() && bytes[0] != HandshakeRecord)
        return THello::Other;
    if (bytes.size() < HelloBytes)
        return THello::Incomplete;
    if (bytes[5] != ClientHello)
        return THello::Other;
    const auto major = static_cast<unsigned char>(bytes[9]);
    const auto minor = static_cast<unsigned char>(bytes[10]);
    return major == 3 && minor < 3 ? THello::BelowTls12 : THello::Other;
}

// Answers the hello with the fatal alert protocol_version, in the record version the client used, and
// ends the connection once it is sent. What the client sent is read first: a socket closed with bytes
// unread is reset, and the alert could be lost with it.
void RefuseVersion(QSslSocket &socket)
{
    const QByteArray hello = socket.readAll();
    constexpr char AlertRecord = 21;
    constexpr char Fatal = 2;
    constexpr char ProtocolVersion = 70;
    const char alert[] = {AlertRecord, hello[1], hello[2], 0, 2, Fatal, ProtocolVersion};
    socket.write(alert, sizeof alert);
    socket.disconnectFromHost();
}

// The client address of an accepted connection; null when it cannot be told.
QHostAddress PeerOf(qintptr handle)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(static_cast<int>(handle), reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return QHostAddress();
    return QHostAddress(reinterpret_cast<const sockaddr *>(&address));
}

// Accepts connections, with TLS when it has a configuration: a connection goes to the HTTP server once
// its handshake is done. One from an address that has its share open already takes the place of that
// address's least recently active connection (its client's sending or the server's answering), one with a
// logged-on session last, never one that the server owes an answer (the newcomer is closed when all are):
// a stranger holding the share from a clinic's address keeps no computer of the clinic out. One whose
// handshake fails, ends or outlasts its time is closed and forgotten at once; nothing limits how many
// handshakes are under way, so that clients that never finish theirs keep nobody else waiting. With as many
// connections open as it has descriptors for, it stops accepting: accepting without a descriptor fails at
// once and would be tried again without end, a busy loop. While a newcomer waits in the listen queue, the
// connection that has gone longest without a whole request gives it its place, one with a logged-on session
// last, never one that the server owes an answer: connections that hold places without finishing a request
// keep no client waiting, and the database keeps its descriptors.
class TConnectionServer : public QTcpServer
{
public:
    TConnectionServer(TRecordServerFront &front, const TConnectionLimits &limits, TClientMemory &memory,
                      TDropTurns &dropTurns, const std::optional<QSslConfiguration> &tls, qsizetype allowed,
                      QObject *parent)
        : QTcpServer(parent), FFront(front), FLimits(limits), FMemory(memory), FDropTurns(dropTurns),
          FTls(tls), FAllowed(allowed), FPerAddress(ConnectionsPerAddress(limits.PerAddress, allowed))
    {
        FClock.start();
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        const QHostAddress peer = PeerOf(handle);
        // A trusted proxy's connections carry many clients, each with its own address.
        if (const auto open = FFromAddress.constFind(peer); open != FFromAddress.constEnd() &&
                                                            open->size() >= FPerAddress &&
                                                            !FLimits.TrustedProxies.Trusts(peer)) {
            QAbstractSocket *leaving = LeastNeeded(*open);
            if (!leaving) {
                ::close(static_cast<int>(handle));
                return;
            }
            Forget(leaving);
            leaving->abort();
        }
        if (!FTls) {
            // Unbuffered: what the connection reads comes from the system straight into its own room, and
            // what it does not read yet waits in the network. A QTcpSocket given a descriptor reads ahead
            // into its own buffer whatever its open mode says; a plain QAbstractSocket does not.
            auto *socket = new QAbstractSocket(QAbstractSocket::TcpSocket, this);
            Count(socket, peer);
            if (socket->setSocketDescriptor(handle, QAbstractSocket::ConnectedState,
                                            QIODevice::ReadWrite | QIODevice::Unbuffered))
                Serve(socket);
            else
                delete socket;
            return;
        }
        auto *socket = new QSslSocket(this);
        Count(socket, peer);
        if (socket->setSocketDescriptor(handle))
            StartHandshake(socket);
        else
            delete socket;
    }

private:
    void Count(QAbstractSocket *socket, const QHostAddress &peer)
    {
        ++FOpen;
        FFromAddress[peer].append(socket);
        FSeen.insert(socket, TSeen{peer, FClock.elapsed(), FClock.elapsed(), FCounted++, {}});
        const auto active = [this, socket] {
            if (const auto seen = FSeen.find(socket); seen != FSeen.end())
                seen->LastActive = FClock.elapsed();
        };
        connect(socket, &QIODevice::readyRead, this, active);
        connect(socket, &QIODevice::bytesWritten, this, active);
        connect(socket, &QObject::destroyed, this, [this, socket] { Forget(socket); });
        if (FOpen >= FAllowed) {
            FPaused = true;
            // Pausing alone would leave the accepting under way to take the rest of the queue: it takes
            // nothing more while as many connections are pending as allowed.
            setMaxPendingConnections(0);
            pauseAccepting();
            WatchForNewcomers(true);
        }
    }

    // While accepting is paused, a connection waiting in the listen queue makes the listening socket
    // readable.
    void WatchForNewcomers(bool watch)
    {
        if (watch && (!FNewcomers || FNewcomers->socket() != socketDescriptor())) {
            if (FNewcomers)
                FNewcomers->deleteLater();
            FNewcomers = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
            connect(FNewcomers, &QSocketNotifier::activated, this, &TConnectionServer::MakeRoom);
        }
        if (FNewcomers)
            FNewcomers->setEnabled(watch && isListening());
    }

    // Closes the connection that has gone longest without a whole request for the newcomer; with none that
    // may go, looks again a little later.
    void MakeRoom()
    {
        WatchForNewcomers(false);
        QAbstractSocket *leaving = LongestWithoutRequest();
        if (!leaving) {
            QTimer::singleShot(RoomCheck, this, [this] { WatchForNewcomers(FPaused); });
            return;
        }
        Forget(leaving);
        leaving->abort();
    }

    // Counts the connection no longer, once: when it is closed for a newcomer, and when it goes.
    void Forget(QAbstractSocket *socket)
    {
        const auto seen = FSeen.constFind(socket);
        if (seen == FSeen.constEnd())
            return;
        const auto open = FFromAddress.find(seen->Peer);
        open->removeOne(socket);
        if (open->isEmpty())
            FFromAddress.erase(open);
        FSeen.erase(seen);
        --FOpen;
        if (FPaused && FOpen < FAllowed) {
            FPaused = false;
            WatchForNewcomers(false);
            setMaxPendingConnections(FMaxPending);
            resumeAccepting();
        }
    }

    bool Owed(QAbstractSocket *socket) const
    {
        const THttpConnection *connection = FSeen.value(socket).Connection;
        return connection && connection->OwesAnswer();
    }

    bool HasSession(QAbstractSocket *socket) const
    {
        const QUuid client = socket->property(ClientProperty).toUuid();
        return !client.isNull() && FFront.HasSession(client);
    }

    // The connection to close for a newcomer from its address: of those that the server owes nothing, the
    // least recently active of those whose client has no logged-on session, and of all only when every one
    // has; none when the server owes each an answer.
    QAbstractSocket *LeastNeeded(const QList<QAbstractSocket *> &open) const
    {
        const auto rank = [this](QAbstractSocket *socket) {
            return std::tuple(Owed(socket), HasSession(socket), FSeen.value(socket).LastActive);
        };
        QAbstractSocket *least =
            *std::min_element(open.begin(), open.end(),
                              [&](QAbstractSocket *a, QAbstractSocket *b) { return rank(a) < rank(b); });
        return Owed(least) ? nullptr : least;
    }

    // The connection to close for a newcomer when every place is taken: of those that the server owes
    // nothing, the one that has gone longest without a whole request (since it began, for one without any),
    // one whose client has a logged-on session last; none when the server owes each an answer.
    QAbstractSocket *LongestWithoutRequest() const
    {
        QAbstractSocket *longest = nullptr;
        std::tuple<bool, qint64, quint64> longestRank;
        for (auto seen = FSeen.constBegin(); seen != FSeen.constEnd(); ++seen) {
            QAbstractSocket *socket = seen.key();
            if (Owed(socket))
                continue;
            const qint64 since =
                seen->Connection ? seen->Connection->MsSinceWholeRequest() : FClock.elapsed() - seen->Began;
            const std::tuple<bool, qint64, quint64> rank(HasSession(socket), -since, seen->Order);
            if (!longest || rank < longestRank) {
                longest = socket;
                longestRank = rank;
            }
        }
        return longest;
    }

    void Serve(QAbstractSocket *socket)
    {
        auto *connection = new THttpConnection(socket, FFront, FLimits, FMemory, FDropTurns);
        if (const auto seen = FSeen.find(socket); seen != FSeen.end())
            seen->Connection = connection;
    }

    void StartHandshake(QSslSocket *socket)
    {
        socket->setSslConfiguration(*FTls);
        // The handshake's time; what is connected to it here ends with the handshake.
        auto *handshake = new QTimer(socket);
        handshake->setSingleShot(true);
        const auto forget = [socket] {
            socket->abort();
            socket->deleteLater();
        };
        connect(handshake, &QTimer::timeout, handshake, forget);
        connect(socket, &QAbstractSocket::errorOccurred, handshake, forget);
        connect(socket, &QAbstractSocket::disconnected, handshake, forget);
        connect(socket, &QSslSocket::encrypted, handshake, [this, socket, handshake] {
            disconnect(socket, nullptr, handshake, nullptr);
            handshake->stop();
            handshake->deleteLater();
            Serve(socket);
        });
        handshake->start(FLimits.Handshake);
        // The client's hello is read before the handshake begins: Qt drops the alert of a failed handshake
        // with the connection, and a client that offers only versions below TLS 1.2 is owed one.
        const auto hello = std::make_shared<QMetaObject::Connection>();
        const auto readHello = [socket, hello] {
            const THello seen = ReadHello(socket->peek(HelloBytes));
            if (seen == THello::Incomplete)
                return;
            QObject::disconnect(*hello);
            if (seen == THello::BelowTls12) {
                RefuseVersion(*socket);
                return;
            }
            socket->startServerEncryption();
        };
        *hello = connect(socket, &QIODevice::readyRead, handshake, readHello);
        readHello();
    }

    TRecordServerFront &FFront;
    TConnectionLimits FLimits;
    TClientMemory &FMemory;
    TDropTurns &FDropTurns;
    std::optional<QSslConfiguration> FTls;
    const qsizetype FAllowed;
    const qsizetype FPerAddress;
    const int FMaxPending = maxPendingConnections();
    qsizetype FOpen = 0;
    struct TSeen
    {
        QHostAddress Peer;
        // When its client last sent a byte or the server last wrote one to it, by FClock; when it began.
        qint64 LastActive = 0;
        qint64 Began = 0;
        // Its place in the order the connections came: of two alike to the millisecond, the older goes first.
        quint64 Order = 0;
        // Once its TLS handshake, if any, is done.
        QPointer<THttpConnection> Connection;
    };
    QHash<QHostAddress, QList<QAbstractSocket *>> FFromAddress;
    QHash<QAbstractSocket *, TSeen> FSeen;
    QElapsedTimer FClock;
    quint64 FCounted = 0;
    bool FPaused = false;
    QSocketNotifier *FNewcomers = nullptr;
    static constexpr int RoomCheck = 1000;

public:
    // Stops listening, and watching for newcomers on the socket that closes.
    void Stop()
    {
        WatchForNewcomers(false);
        close();
    }
};

// TLS 1.3's suites as the TLS library has them; in TLS 1.2 only those with forward secrecy and authenticated
// encryption (ECDHE with AES-GCM or ChaCha20-Poly1305), and none with pre-shared keys, which the server has
// none of.
QList<QSslCipher> AllowedCiphers()
{
    QList<QSslCipher> allowed;
    for (const QSslCipher &cipher : QSslConfiguration::supportedCiphers()) {
        const QString name = cipher.name();
        const bool tls13 = name.startsWith(QLatin1String("TLS_"));
        const bool ecdheAead =
            name.startsWith(QLatin1String("ECDHE-")) && !name.contains(QLatin1String("PSK")) &&
            (name.contains(QLatin1String("-GCM-")) || name.contains(QLatin1String("CHACHA20-POLY1305")));
        if (tls13 || ecdheAead)
            allowed << cipher;
    }
    return allowed;
}

// Whether the key is the private half of the certificate's public key.
bool KeyBelongsToCertificate(const QSslKey &key, const QSslCertificate &certificate)
{
    const QByteArray keyDer = key.toDer();
    const QByteArray certificateDer = certificate.toDer();
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(keyDer.constData());
    const auto *certificateBytes = reinterpret_cast<const unsigned char *>(certificateDer.constData());
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> privateKey(
        d2i_AutoPrivateKey(nullptr, &keyBytes, keyDer.size()), EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> x509(
        d2i_X509(nullptr, &certificateBytes, certificateDer.size()), X509_free);
    const bool belongs = privateKey && x509 && X509_check_private_key(x509.get(), privateKey.get()) == 1;
    ERR_clear_error();
    return belongs;
}

} // namespace

qsizetype ConnectionBound(qsizetype descriptorLimit, qsizetype storeDescriptors)
{
    const qsizetype kept = OwnDescriptors + storeDescriptors;
    return std::max(descriptorLimit, 2 * kept) - kept;
}

qsizetype ConnectionsWithin(qint64 budget, bool tls)
{
    constexpr qsizetype Fewest = 16;
    return std::max<qsizetype>(budget / (tls ? TlsConnectionBytes : PlainConnectionBytes), Fewest);
}

qsizetype ConnectionsPerAddress(qsizetype perAddressLimit, qsizetype connectionBound)
{
    return std::clamp<qsizetype>(connectionBound / 2, 1, perAddressLimit);
}

TRecordServerHttp::TRecordServerHttp(TRecordServerFront &front, const TConnectionLimits &limits,
                                     qsizetype storeDescriptors, TClientMemory &memory, QObject *parent)
    : QObject(parent), FFront(front), FLimits(limits), FMemory(memory), FStoreDescriptors(storeDescriptors)
{
}

TRecordServerHttp::~TRecordServerHttp()
{
    delete FTcpServer;
}

bool TRecordServerHttp::UseTls(const QString &certificateFile, const QString &keyFile, QString &error)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificateFile, QSsl::Pem);
    if (chain.isEmpty()) {
        error = QStringLiteral("No PEM certificate in %1").arg(certificateFile);
        return false;
    }
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read the key %1: %2").arg(keyFile, file.errorString());
        return false;
    }
    const QByteArray pem = file.readAll();
    QSslKey key;
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        key = QSslKey(pem, algorithm);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        error = QStringLiteral("No unencrypted PEM private key in %1").arg(keyFile);
        return false;
    }
    if (!KeyBelongsToCertificate(key, chain.first())) {
        error = QStringLiteral("The key in %1 does not belong to the certificate in %2: every TLS handshake "
                               "would fail.")
                    .arg(keyFile, certificateFile);
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setCiphers(AllowedCiphers());
    // Clients prove who they are by their log-on, not by a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    FTls = configuration;
    return true;
}

quint16 TRecordServerHttp::Listen(const QHostAddress &address, quint16 port, QString &error)
{
    const qsizetype allowed = std::min(ConnectionsAllowed(FStoreDescriptors),
                                       ConnectionsWithin(FMemory.Budget(), FTls.has_value()));
    auto *server = new TConnectionServer(FFront, FLimits, FMemory, FDropTurns, FTls, allowed, this);
    if (!server->listen(address, port)) {
        error = server->errorString();
        delete server;
        return 0;
    }
    FTcpServer = server;
    FAddress = address;
    FPort = server->serverPort();
    return FPort;
}

void TRecordServerHttp::Refuse()
{
    if (!FTcpServer)
        return;
    static_cast<TConnectionServer *>(FTcpServer)->Stop();
    for (QAbstractSocket *socket : FTcpServer->findChildren<QAbstractSocket *>())
        socket->abort();
}

bool TRecordServerHttp::Resume(QString &error)
{
    if (!FTcpServer || FTcpServer->isListening())
        return true;
    if (FTcpServer->listen(FAddress, FPort))
        return true;
    error = FTcpServer->errorString();
    return false;
}
