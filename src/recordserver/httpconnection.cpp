#include "recordserver/httpconnection.h"

#include <QAbstractSocket>
#include <QPointer>
#include <QSslSocket>

#include <algorithm>

namespace {

// What a TLS socket takes from the system ahead of the reading: the rest waits in the network. A plain one
// takes nothing ahead: a body is read from the system straight into its own room.
constexpr qint64 SocketReadBytes = 64 * 1024;

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 505:
        return "HTTP Version Not Supported";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return status < 400 ? "OK" : "Error";
    }
}

// The answer's head: its status, type, address, length and, when it ends the connection, that; otherwise the
// lines that say how long the connection stays.
QByteArray AnswerHead(const THttpReplyOut &reply, bool closes, const QByteArray &keeping)
{
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + ReasonPhrase(reply.Status) + "\r\n";
    if (!reply.ContentType.isEmpty())
        head += "Content-Type: " + reply.ContentType + "\r\n";
    if (!reply.Location.isEmpty())
        head += "Location: " + reply.Location + "\r\n";
    if (!reply.ContentEncoding.isEmpty())
        head += "Content-Encoding: " + reply.ContentEncoding + "\r\n";
    if (!reply.Vary.isEmpty())
        head += "Vary: " + reply.Vary + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.Body.size()) + "\r\n";
    head += closes ? QByteArray("Connection: close\r\n") : keeping;
    return head + "\r\n";
}

// What follows the answer's head: its body, none in the answer to HEAD.
QByteArray SentBody(const THttpReplyOut &reply)
{
    return reply.HeadOnly ? QByteArray() : reply.Body;
}

} // namespace

THttpConnection::THttpConnection(QAbstractSocket *socket, TRecordServerFront &front,
                                 const TConnectionLimits &limits, TClientMemory &memory,
                                 TDropTurns &dropTurns)
    : QObject(socket), FSocket(socket), FFront(front), FLimits(limits), FPeer(socket->peerAddress()),
      FClosing(
          socket, dropTurns, FDeadline, this,
          [this](char *into, qint64 count) { return FReading.ReadSocket(into, count); },
          [this] { return Unsent(); }),
      FBudget(memory, FPeer, this, [this](const TMemoryCharge *besides) { return RequestCharges(besides); }),
      FReading(socket, front, FLimits, FBudget, FClosing, FDeadline, FGone, *this)
{
    // Each answer goes out whole at once: the last piece of a large one is not held back until the client
    // acknowledges the pieces before it, which it may delay by tens of milliseconds.
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    FIdle.setSingleShot(true);
    FDeadline.setSingleShot(true);
    FDeadline.setInterval(FLimits.Request);
    // Never closed for silence while it waits for its answer.
    connect(&FIdle, &QTimer::timeout, this, [this] {
        if (OwesAnswer())
            FIdle.start();
        else
            FSocket->abort();
    });
    connect(&FDeadline, &QTimer::timeout, FSocket, &QAbstractSocket::abort);
    connect(FSocket, &QAbstractSocket::readyRead, this, &THttpConnection::Received);
    connect(FSocket, &QAbstractSocket::bytesWritten, this, &THttpConnection::Sent);
    connect(FSocket, &QAbstractSocket::disconnected, this, [gone = FGone] { *gone = true; });
    connect(FSocket, &QAbstractSocket::disconnected, FSocket, &QObject::deleteLater);
    if (auto *secure = qobject_cast<QSslSocket *>(FSocket)) {
        secure->setReadBufferSize(SocketReadBytes);
        connect(secure, &QSslSocket::encryptedBytesWritten, this, &THttpConnection::Sent);
    }
    FIdle.start(FLimits.Idle);
    // Bytes may have come with the handshake.
    if (FSocket->bytesAvailable() > 0)
        FReading.ReadLater();
}

THttpConnection::~THttpConnection()
{
    // The request with the front keeps its charge until the front drops it.
    *FGone = true;
}

void THttpConnection::Received()
{
    if (FSocket->bytesAvailable() <= 0 && !FReading.Notice())
        return;
    FIdle.start();
    if (FClosing.Begun())
        FClosing.Drop();
    else
        FReading.Read();
}

QByteArray THttpConnection::Keeping(bool http10) const
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(FLimits.Idle).count();
    return (http10 ? QByteArray("Connection: keep-alive\r\n") : QByteArray()) +
           "Keep-Alive: timeout=" + QByteArray::number(static_cast<qint64>(seconds)) + "\r\n";
}

qint64 THttpConnection::Unsent() const
{
    const auto *secure = qobject_cast<const QSslSocket *>(FSocket);
    return FSocket->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
}

bool THttpConnection::HeldBack() const
{
    const qint64 unsent = Unsent();
    return unsent >= MaxUnsentAnswerBytes || (unsent > 0 && FBudget.OverShare());
}

void THttpConnection::Charge()
{
    FBudget.Tell(Unsent(), FReading.Held());
}

qint64 THttpConnection::RequestCharges(const TMemoryCharge *besides) const
{
    qint64 held = 0;
    const auto add = [&](const TMemoryCharge *charge) {
        if (charge && charge != besides)
            held += charge->Bytes();
    };
    add(FReading.BodyCharge());
    if (FWithFront)
        add(FWithFront->Charge.get());
    for (const TPending &pending : FQueue)
        add(pending.Charge.get());
    return held;
}

void THttpConnection::WaitForMemory()
{
    FBudget.WaitForMemory([this] {
        Next();
        FReading.ReadLater();
    });
}

void THttpConnection::Ended(TPending request)
{
    if (request.Closes)
        StopReading(0);
    Queue(std::move(request));
}

void THttpConnection::Refused(const THttpReplyOut &reply, qint64 bodyLeft)
{
    if (FClosing.Begun())
        return;
    StopReading(bodyLeft);
    Queue(TPending{THttpRequestIn(), reply});
}

void THttpConnection::StopReading(qint64 bodyLeft)
{
    FClosing.StopReading(std::min(bodyLeft, MaxRequestBodyBytes));
    FReading.Stop();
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
    while (!FWithFront && !FQueue.empty() && FSocket->state() == QAbstractSocket::ConnectedState) {
        if (FQueue.front().Refusal) {
            const THttpReplyOut refusal = *FQueue.front().Refusal;
            FQueue.clear();
            Close(refusal);
            break;
        }
        // A client that takes its answers slowly, or not at all, gets the next when it has taken them.
        if (HeldBack()) {
            if (Unsent() < MaxUnsentAnswerBytes)
                WaitForMemory();
            break;
        }
        TPending pending = std::move(FQueue.front());
        FQueue.pop_front();
        THttpRequestIn request = std::move(pending.Request);
        request.Charge = pending.Charge;
        // Asked on any thread: a request whose client has gone is dropped before it is read or stored.
        request.Awaited = [gone = FGone] { return !*gone; };
        FWithFront = std::move(pending);
        FFront.Handle(request, [connection = QPointer<THttpConnection>(this)](const THttpReplyOut &reply) {
            if (connection)
                connection->Answer(reply);
        });
    }
    FInNext = false;
    if (!FClosing.Begun() && !QueueFull() && FReading.Waiting())
        FReading.ReadLater();
}

void THttpConnection::Answer(const THttpReplyOut &reply)
{
    if (reply.DelayMs > 0) {
        QTimer::singleShot(reply.DelayMs, this, [this, reply] {
            THttpReplyOut now = reply;
            now.DelayMs = 0;
            Answer(now);
        });
        return;
    }
    TPending answered = FWithFront ? std::move(*FWithFront) : TPending();
    FWithFront.reset();
    FAnswered = answered.End;
    // A client that has not taken the answers before has been silent since it last took a byte.
    const bool taken = Unsent() == 0;
    // The answer's bytes count from now on as written and not yet taken.
    if (answered.Charge)
        answered.Charge->Set(0);
    answered.Charge.reset();
    FBudget.ChangeQueuedBodies(-answered.Looked);
    FBudget.ChargeTo(FBudget.Client(), FFront.UserOf(FSocket->property(ClientProperty).toUuid()),
                     FReading.BodyCharge());
    if (FSocket->state() == QAbstractSocket::ConnectedState) {
        if (reply.Drop) {
            // Cut off in the answer's body: Qt's HTTP client sends a request again when the connection
            // closes before the answer's headers are whole, and the drop would go unseen.
            FClosing.CutOff();
            FQueue.clear();
            FSocket->write(AnswerHead(reply, false, Keeping(answered.Http10)) +
                           reply.Body.left(reply.Body.size() / 2));
            FSocket->flush();
            FSocket->disconnectFromHost();
        } else if (answered.Closes) {
            Close(reply);
            return;
        } else {
            FSocket->write(AnswerHead(reply, false, Keeping(answered.Http10)));
            FSocket->write(SentBody(reply));
            // The socket holds what it is given until the event loop comes back to it, tens of
            // milliseconds away when the loop is busy: the answer is handed to the system now.
            FSocket->flush();
            if (OverLimit()) {
                FSocket->abort();
                return;
            }
        }
    }
    Charge();
    Next();
    FReading.Continue();
    // The idle time counts from the last answer: the silence before it was the server's own.
    if (taken)
        FIdle.start();
}

void THttpConnection::Sent()
{
    // An answer taken by the client, however slowly, is not silence; one it takes nothing of is.
    FIdle.start();
    Charge();
    if (FClosing.Phase() == TConnectionClosing::TPhase::Lingering)
        FClosing.Sent();
    else if (!FQueue.empty() && !HeldBack())
        Next();
}

void THttpConnection::Close(const THttpReplyOut &refusal)
{
    FSocket->write(AnswerHead(refusal, true, QByteArray()) + SentBody(refusal));
    FSocket->flush();
    Charge();
    FClosing.Linger(FLimits.Request);
}
