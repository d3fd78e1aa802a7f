#include "recordserver/recordserverhttp.h"

#include "recordserver/recordserverfront.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// A request larger than this is cut off: Qt HTTP Server keeps a whole request in memory before it hands
// it over, so the count runs as the bytes arrive.
constexpr qint64 MaxRequestBytes = 64 * 1024 * 1024;
const char ReceivedProperty[] = "telvoBytesReceived";
// Set while the server owes the connection an answer.
const char AnsweringProperty[] = "telvoAnswering";

// Counts what the connection receives and closes it when a request grows too large, or when it sends
// nothing for the idle time while no answer is due: a request that never ends must not hold a connection
// for ever. Connected before the HTTP server's own reader, so it sees the new bytes first.
void Watch(QTcpSocket *socket, std::chrono::milliseconds idleTimeout)
{
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, socket, [socket, idle] {
        if (socket->property(AnsweringProperty).toBool())
            idle->start();
        else
            socket->abort();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, idle] {
        idle->start();
        const qint64 received = socket->property(ReceivedProperty).toLongLong() + socket->bytesAvailable();
        socket->setProperty(ReceivedProperty, received);
        if (received > MaxRequestBytes)
            socket->abort();
    });
    idle->start(idleTimeout);
}

// A TCP server whose connections are watched as above.
class TCappedTcpServer : public QTcpServer
{
public:
    TCappedTcpServer(std::chrono::milliseconds idleTimeout, QObject *parent)
        : QTcpServer(parent), FIdleTimeout(idleTimeout)
    {
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        Watch(socket, FIdleTimeout);
        addPendingConnection(socket);
    }

private:
    std::chrono::milliseconds FIdleTimeout;
};

// Two lengths that differ leave the end of the request to each reader's guess, which lets a request
// hide inside another on its way through a proxy.
bool HasConflictingLengths(const QHttpServerRequest &request)
{
    QByteArray length;
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        if (!length.isNull() && value.trimmed() != length)
            return true;
        length = value.trimmed();
    }
    return false;
}

THttpRequestIn RequestIn(const QHttpServerRequest &request, const QTcpSocket &socket)
{
    THttpRequestIn in;
    in.Peer = socket.peerAddress();
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        in.Method = "GET";
        break;
    case QHttpServerRequest::Method::Post:
        in.Method = "POST";
        break;
    default:
        in.Method = "OTHER";
    }
    in.Path = request.url().path();
    in.ContentType = request.value("Content-Type");
    in.SOAPAction = request.value("SOAPAction");
    in.Body = request.body();
    return in;
}

void Write(QHttpServerResponder &responder, const THttpReplyOut &reply)
{
    const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.Status);
    if (reply.Location.isEmpty())
        responder.write(reply.Body, {{"Content-Type", reply.ContentType}}, status);
    else
        responder.write(reply.Body, {{"Content-Type", reply.ContentType}, {"Location", reply.Location}},
                        status);
}

// Writes the reply, after its delay when it has one.
void Answer(const std::shared_ptr<QHttpServerResponder> &responder, QTcpSocket *socket,
            const THttpReplyOut &reply)
{
    if (reply.DelayMs > 0) {
        // Timed on the socket, so that nothing is written to a socket that has gone.
        QTimer::singleShot(reply.DelayMs, socket, [responder, socket, reply] {
            THttpReplyOut now = reply;
            now.DelayMs = 0;
            Answer(responder, socket, now);
        });
        return;
    }
    socket->setProperty(AnsweringProperty, false);
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (!reply.Drop)
        return Write(*responder, reply);
    // Cut off in the answer's body: Qt's HTTP client sends a request again when the connection closes
    // before the answer's headers are whole, and the drop would go unseen.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + reply.ContentType +
                  "\r\nContent-Length: " + QByteArray::number(reply.Body.size()) + "\r\n\r\n" +
                  reply.Body.left(reply.Body.size() / 2));
    socket->flush();
    socket->disconnectFromHost();
}

} // namespace

TRecordServerHttp::TRecordServerHttp(TRecordServerFront &front, std::chrono::milliseconds idleTimeout,
                                     QObject *parent)
    : QAbstractHttpServer(parent), FFront(front), FIdleTimeout(idleTimeout)
{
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
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients prove who they are by their log-on, not by a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    FTls = configuration;
    return true;
}

quint16 TRecordServerHttp::Listen(const QHostAddress &address, quint16 port, QString &error)
{
    QTcpServer *server = nullptr;
    if (FTls) {
        auto *tls = new QSslServer(this);
        tls->setSslConfiguration(*FTls);
        connect(tls, &QSslServer::startedEncryptionHandshake, tls,
                [idleTimeout = FIdleTimeout](QSslSocket *socket) { Watch(socket, idleTimeout); });
        server = tls;
    } else {
        server = new TCappedTcpServer(FIdleTimeout, this);
    }
    if (!server->listen(address, port)) {
        error = server->errorString();
        delete server;
        return 0;
    }
    bind(server);
    FTcpServer = server;
    FAddress = address;
    FPort = server->serverPort();
    return FPort;
}

void TRecordServerHttp::Refuse()
{
    if (!FTcpServer)
        return;
    FTcpServer->close();
    for (QTcpSocket *socket : FTcpServer->findChildren<QTcpSocket *>())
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

bool TRecordServerHttp::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    socket->setProperty(ReceivedProperty, 0);
    if (HasConflictingLengths(request)) {
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.write(QHttpServerResponder::StatusCode::BadRequest);
        socket->disconnectFromHost();
        return true;
    }
    // The responder writes to the socket only; the socket may go before the answer is ready.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    socket->setProperty(AnsweringProperty, true);
    FFront.Handle(RequestIn(request, *socket),
                  [responder, socket = QPointer<QTcpSocket>(socket)](const THttpReplyOut &reply) {
                      if (socket)
                          Answer(responder, socket, reply);
                  });
    return true;
}

void TRecordServerHttp::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(QHttpServerResponder::StatusCode::NotFound);
}
