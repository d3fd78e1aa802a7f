#include "recordserver/httpconnection.h"

#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>

namespace {

// What a connection may have received and not had answered: a request of the largest body with its
// head, or pipelined requests as large together.
constexpr qint64 MaxUnansweredBytes = MaxRequestBodyBytes + 1024 * 1024;
// What is looked at of the bytes outside a body at once: a head, most often whole.
constexpr qint64 LookedAtBytes = 4096;

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 413:
        return "Payload Too Large";
    default:
        return "Error";
    }
}

// The status alone, and the end of the connection: what follows the refused request is not read.
void WriteRefusal(QTcpSocket &socket, int status)
{
    socket.write("HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) +
                 "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket.disconnectFromHost();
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

// Cut off in the answer's body: Qt's HTTP client sends a request again when the connection closes before
// the answer's headers are whole, and the drop would go unseen.
void WriteDropped(QTcpSocket &socket, const THttpReplyOut &reply)
{
    socket.write("HTTP/1.1 200 OK\r\nContent-Type: " + reply.ContentType + "\r\nContent-Length: " +
                 QByteArray::number(reply.Body.size()) + "\r\n\r\n" + reply.Body.left(reply.Body.size() / 2));
    socket.flush();
    socket.disconnectFromHost();
}

} // namespace

THttpConnection::THttpConnection(QTcpSocket *socket, TRecordServerFront &front,
                                 const TConnectionLimits &limits)
    : QObject(socket), FSocket(socket), FFront(front), FLimits(limits)
{
    // Each answer goes out whole at once: the last piece of a large one is not held back until the client
    // acknowledges the pieces before it, which it may delay by tens of milliseconds.
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    FIdle.setSingleShot(true);
    FDeadline.setSingleShot(true);
    FDeadline.setInterval(FLimits.Request);
    // Never closed for silence while it waits for its answer.
    connect(&FIdle, &QTimer::timeout, this, [this] {
        if (Owes())
            FIdle.start();
        else
            FSocket->abort();
    });
    connect(&FDeadline, &QTimer::timeout, FSocket, &QTcpSocket::abort);
    connect(FSocket, &QTcpSocket::readyRead, this, &THttpConnection::Received);
    // An answer taken by the client, however slowly, is not silence; one it takes nothing of is.
    connect(FSocket, &QTcpSocket::bytesWritten, &FIdle, qOverload<>(&QTimer::start));
    FIdle.start(FLimits.Idle);
}

THttpConnection *THttpConnection::Of(QTcpSocket *socket)
{
    return socket->findChild<THttpConnection *>(QString(), Qt::FindDirectChildrenOnly);
}

void THttpConnection::Received()
{
    const qint64 available = FSocket->bytesAvailable();
    const qint64 fresh = available - FLeftUnread;
    FLeftUnread = 0;
    if (FClosing || (FRefuseAfter >= 0 && FTaken >= FRefuseAfter)) {
        FSocket->skip(available);
        return;
    }
    if (fresh <= 0)
        return;
    FIdle.start();
    FReceived += fresh;
    if (FReceived - FAnswered > MaxUnansweredBytes) {
        FSocket->abort();
        return;
    }
    const qint64 begun = FFraming.Begun();
    // The bytes of a body under way are counted, not looked at, and the others are peeked at as far as
    // they are needed, each peek at least twice as far as the last: neither a large body nor the start of
    // one that came with its head is copied out of the socket's buffer again, and many small requests are
    // copied about twice at most.
    QByteArray peeked;
    for (qint64 seen = available - fresh; seen < available && !FFraming.Lost();) {
        const qint64 body = std::min(available - seen, FFraming.BodyAhead());
        FFraming.TakeBody(body);
        seen += body;
        if (seen == available)
            break;
        peeked = FSocket->peek(std::min(available, std::max(seen + LookedAtBytes, 2 * peeked.size())));
        if (!FFraming.Take(QByteArrayView(peeked).sliced(seen))) {
            // Refused in its turn, once the requests before it are answered.
            FRefuseAfter = FFraming.Ended();
            FDeadline.stop();
            if (FTaken >= FRefuseAfter) {
                FSocket->skip(available);
                QueueRefusal(FFraming.Refusal());
            }
            return;
        }
        seen = peeked.size();
    }
    if (FFraming.Lost()) {
        if (!FDeadline.isActive())
            FDeadline.start();
    } else if (!FFraming.InRequest()) {
        FDeadline.stop();
    } else if (FFraming.Begun() != begun) {
        FDeadline.start();
    }
}

void THttpConnection::Take(const THttpRequestIn &request,
                           const std::shared_ptr<QHttpServerResponder> &responder)
{
    const qint64 end = Counted();
    if (!FClosing)
        Queue(TPending{request, responder, 0, end});
    if (FTaken == FRefuseAfter)
        QueueRefusal(FFraming.Refusal());
}

void THttpConnection::Refuse(int status)
{
    Counted();
    QueueRefusal(status);
}

qint64 THttpConnection::Counted()
{
    ++FTaken;
    // The parser reads one request at a time and leaves what follows it for its next turn.
    FLeftUnread = FSocket->bytesAvailable();
    if (FFraming.Lost())
        FDeadline.stop();
    return FReceived - FLeftUnread;
}

void THttpConnection::QueueRefusal(int status)
{
    if (FClosing)
        return;
    FClosing = true;
    Queue(TPending{THttpRequestIn(), nullptr, status});
}

void THttpConnection::Queue(TPending pending)
{
    FQueue.push_back(std::move(pending));
    Next();
}

void THttpConnection::Next()
{
    // The front may answer at once, from within Handle: the loop takes the next request then.
    if (FInNext)
        return;
    FInNext = true;
    while (!FBusy && !FQueue.empty() && FSocket->state() == QAbstractSocket::ConnectedState) {
        TPending pending = std::move(FQueue.front());
        FQueue.pop_front();
        if (pending.RefusalStatus != 0) {
            FQueue.clear();
            WriteRefusal(*FSocket, pending.RefusalStatus);
            break;
        }
        FBusy = true;
        FBusyEnd = pending.End;
        pending.Request.Awaited = [connection = QPointer<THttpConnection>(this)] {
            return connection && connection->FSocket->state() == QAbstractSocket::ConnectedState;
        };
        FFront.Handle(pending.Request, [connection = QPointer<THttpConnection>(this),
                                        responder = pending.Responder](const THttpReplyOut &reply) {
            if (connection)
                connection->Answer(responder, reply);
        });
    }
    FInNext = false;
}

void THttpConnection::Answer(const std::shared_ptr<QHttpServerResponder> &responder,
                             const THttpReplyOut &reply)
{
    if (reply.DelayMs > 0) {
        QTimer::singleShot(reply.DelayMs, this, [this, responder, reply] {
            THttpReplyOut now = reply;
            now.DelayMs = 0;
            Answer(responder, now);
        });
        return;
    }
    FBusy = false;
    FAnswered = FBusyEnd;
    if (FSocket->state() == QAbstractSocket::ConnectedState) {
        if (reply.Drop) {
            FClosing = true;
            FQueue.clear();
            WriteDropped(*FSocket, reply);
        } else {
            Write(*responder, reply);
            // The socket holds what it is given until the event loop comes back to it, tens of
            // milliseconds away when the loop is busy: the answer is handed to the system now.
            FSocket->flush();
        }
    }
    Next();
    // The idle time counts from the last answer: the silence before it was the server's own.
    FIdle.start();
}
