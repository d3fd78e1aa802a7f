#include "recordserver/httpconnection.h"

#include "protocol/romessage.h"

#include <QHttpServerResponder>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>

#include <sys/socket.h>

namespace {

// What is looked at of the bytes outside a body at once: a head, most often whole.
constexpr qint64 LookedAtBytes = 4096;
// What of a large body the front looks at before the rest comes: one byte more than a message's header may
// take, so that one that does not end within it is told as such.
constexpr qsizetype BodyStartBytes = ROMaxHeaderBytes + 1;

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Error";
    }
}

THttpReplyOut StatusAlone(int status)
{
    THttpReplyOut reply;
    reply.Status = status;
    return reply;
}

// The answer, and the end of the connection: what follows the refused request is not read.
void WriteRefusal(QTcpSocket &socket, const THttpReplyOut &reply)
{
    const QByteArray type =
        reply.ContentType.isEmpty() ? QByteArray() : "Content-Type: " + reply.ContentType + "\r\n";
    socket.write("HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + ReasonPhrase(reply.Status) + "\r\n" +
                 type + "Content-Length: " + QByteArray::number(reply.Body.size()) +
                 "\r\nConnection: close\r\n\r\n" + reply.Body);
    socket.flush();
}

// The request that a head begins, with the first bytes of its body in place of the body.
THttpRequestIn RequestStart(const QByteArray &head, const QByteArray &bodyStart, const QHostAddress &peer)
{
    THttpRequestIn request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QByteArray method = requestLine.value(0);
    request.Method = method == "POST" || method == "GET" ? method : QByteArray("OTHER");
    request.Path = QUrl(QString::fromLatin1(requestLine.value(1))).path();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0 && lines[i].left(colon).compare("SOAPAction", Qt::CaseInsensitive) == 0)
            request.SOAPAction = lines[i].mid(colon + 1).trimmed();
    }
    request.Body = bodyStart;
    request.Peer = peer;
    return request;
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
    connect(FSocket, &QTcpSocket::bytesWritten, this, &THttpConnection::Sent);
    if (auto *secure = qobject_cast<QSslSocket *>(FSocket))
        connect(secure, &QSslSocket::encryptedBytesWritten, this, &THttpConnection::Sent);
    FFraming.setBodyCheck(MaxSmallCallBytes, BodyStartBytes,
                          [this](const QByteArray &head, const QByteArray &bodyStart, qint64 length) {
                              return MayCome(head, bodyStart, length);
                          });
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
        // A client still sending what it began before it had the refusal is not silent.
        if (FLingering)
            FIdle.start();
        return;
    }
    if (fresh <= 0)
        return;
    FIdle.start();
    FReceived += fresh;
    if (OverLimit()) {
        FSocket->abort();
        return;
    }
    const qint64 begun = FFraming.Begun();
    // The bytes of a body under way are counted, not looked at, and the others are peeked at as far as
    // they are needed (the first bytes of a large body all at once), each peek at least twice as far as the
    // last, into room kept from one peek to the next: neither a large body nor the start of one that came
    // with its head is copied out of the socket's buffer again, and many small requests are copied about
    // twice at most.
    qint64 looked = 0;
    for (qint64 seen = available - fresh; seen < available && !FFraming.Lost();) {
        const qint64 body = std::min(available - seen, FFraming.BodyAhead());
        FFraming.TakeBody(body);
        seen += body;
        if (seen == available)
            break;
        looked =
            std::min(available, std::max({seen + LookedAtBytes, 2 * looked, seen + FFraming.StartAhead()}));
        FLooked.resize(looked);
        FSocket->peek(FLooked.data(), looked);
        if (!FFraming.Take(QByteArrayView(FLooked).sliced(seen))) {
            // Refused in its turn, once the requests before it are answered.
            FRefuseAfter = FFraming.Ended();
            FDeadline.stop();
            if (FTaken >= FRefuseAfter) {
                FSocket->skip(available);
                QueueRefusal(FramingRefusal());
            }
            return;
        }
        seen = looked;
    }
    // Room for a head and the start of a body is kept; a batch of small requests' is not.
    if (FLooked.capacity() > 2 * BodyStartBytes)
        FLooked = QByteArray();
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
        Queue(TPending{request, responder, std::nullopt, end});
    if (FTaken == FRefuseAfter)
        QueueRefusal(FramingRefusal());
}

void THttpConnection::Refuse(int status)
{
    Counted();
    QueueRefusal(StatusAlone(status));
}

qint64 THttpConnection::Unsent() const
{
    const auto *secure = qobject_cast<const QSslSocket *>(FSocket);
    return FSocket->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
}

bool THttpConnection::MayCome(const QByteArray &head, const QByteArray &bodyStart, qint64 length)
{
    FBodyRefusal = FFront.AnswerBeforeBody(RequestStart(head, bodyStart, FSocket->peerAddress()), length);
    return !FBodyRefusal;
}

THttpReplyOut THttpConnection::FramingRefusal() const
{
    return FBodyRefusal ? *FBodyRefusal : StatusAlone(FFraming.Refusal());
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

void THttpConnection::QueueRefusal(const THttpReplyOut &reply)
{
    if (FClosing)
        return;
    FClosing = true;
    Queue(TPending{THttpRequestIn(), nullptr, reply});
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
        if (FQueue.front().Refusal) {
            const THttpReplyOut refusal = *FQueue.front().Refusal;
            FQueue.clear();
            Close(refusal);
            break;
        }
        // A client that takes its answers slowly, or not at all, gets the next when it has taken them.
        if (HeldBack())
            break;
        TPending pending = std::move(FQueue.front());
        FQueue.pop_front();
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
            if (OverLimit()) {
                FSocket->abort();
                return;
            }
        }
    }
    Next();
    // The idle time counts from the last answer: the silence before it was the server's own.
    FIdle.start();
}

void THttpConnection::Sent()
{
    // An answer taken by the client, however slowly, is not silence; one it takes nothing of is.
    FIdle.start();
    if (FLingering)
        ShutDownSending();
    else if (!FQueue.empty() && !HeldBack())
        Next();
}

void THttpConnection::Close(const THttpReplyOut &refusal)
{
    WriteRefusal(*FSocket, refusal);
    FLingering = true;
    FDeadline.start(FLimits.Request);
    ShutDownSending();
}

void THttpConnection::ShutDownSending()
{
    if (FSendingEnded || Unsent() > 0)
        return;
    FSendingEnded = true;
    ::shutdown(static_cast<int>(FSocket->socketDescriptor()), SHUT_WR);
}
