#include "recordserver/recordserverhttp.h"

#include "recordserver/recordserverfront.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// A request larger than this is cut off: Qt HTTP Server keeps a whole request in memory before it hands
// it over, so the count runs as the bytes arrive.
constexpr qint64 MaxRequestBytes = 64 * 1024 * 1024;
const char ReceivedProperty[] = "telvoBytesReceived";

// A TCP server whose connections count what they receive and close when a request grows too large.
class TCappedTcpServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        // Connected before the HTTP server's own reader, so it sees the new bytes first.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            const qint64 received =
                socket->property(ReceivedProperty).toLongLong() + socket->bytesAvailable();
            socket->setProperty(ReceivedProperty, received);
            if (received > MaxRequestBytes)
                socket->abort();
        });
        addPendingConnection(socket);
    }
};

THttpRequestIn RequestIn(const QHttpServerRequest &request)
{
    THttpRequestIn in;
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

} // namespace

TRecordServerHttp::TRecordServerHttp(TRecordServerFront &front, QObject *parent)
    : QAbstractHttpServer(parent), FFront(front)
{
}

quint16 TRecordServerHttp::Listen(const QHostAddress &address, quint16 port, QString &error)
{
    auto *server = new TCappedTcpServer(this);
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
    const THttpReplyOut reply = FFront.Handle(RequestIn(request));
    if (reply.Drop) {
        // Cut off in the answer's body: Qt's HTTP client sends a request again when the connection closes
        // before the answer's headers are whole, and the drop would go unseen.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + reply.ContentType +
                      "\r\nContent-Length: " + QByteArray::number(reply.Body.size()) + "\r\n\r\n" +
                      reply.Body.left(reply.Body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return true;
    }
    if (reply.DelayMs <= 0) {
        QHttpServerResponder responder = makeResponder(request, socket);
        Write(responder, reply);
        return true;
    }
    // The responder writes to the socket only; the socket may go before the time is up.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    QTimer::singleShot(reply.DelayMs, this, [responder, socket = QPointer<QTcpSocket>(socket), reply] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            Write(*responder, reply);
    });
    return true;
}

void TRecordServerHttp::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(QHttpServerResponder::StatusCode::NotFound);
}
