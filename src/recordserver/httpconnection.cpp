#include "recordserver/httpconnection.h"

#include "protocol/romessage.h"

#include <QAbstractSocket>
#include <QPointer>
#include <QSslSocket>
#include <QUrl>

#include <algorithm>

namespace {

// What is looked at of the bytes outside a large body at once: heads, most often whole, and small bodies.
constexpr qint64 LookedAtBytes = 64 * 1024;
// What of a large body the front looks at before the rest comes: one byte more than a message's header may
// take, so that one that does not end within it is told as such.
constexpr qsizetype BodyStartBytes = ROMaxHeaderBytes + 1;
// What a TLS socket takes from the system ahead of the reading: the rest waits in the network. A plain one
// takes nothing ahead: a body is read from the system straight into its own room.
constexpr qint64 SocketReadBytes = 64 * 1024;
// Requests read and waiting behind the one carried out.
constexpr std::size_t MostWaitingRequests = 2;
// Requests read in one pass of the event loop: the other clients' turn comes between a pipelining client's
// small requests, however many it sends.
constexpr int MostRequestsPerTurn = 32;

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

THttpReplyOut StatusAlone(int status)
{
    THttpReplyOut reply;
    reply.Status = status;
    return reply;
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

// The request of a head with its body, or the first bytes of it; from a trusted proxy, its client's.
THttpRequestIn RequestOf(const TRequestHead &head, const QByteArray &body, const QHostAddress &peer,
                         const TTrustedProxies &proxies)
{
    THttpRequestIn request;
    request.Method = head.Method == "POST" || head.Method == "GET" || head.Method == "HEAD"
                         ? head.Method
                         : QByteArray("OTHER");
    request.Path = QUrl(QString::fromLatin1(head.Target)).path();
    request.ContentType = head.ContentType;
    request.SOAPAction = head.SOAPAction;
    request.AcceptEncoding = head.AcceptEncoding;
    request.Body = body;
    request.Peer = proxies.ClientOf(peer, head.XForwardedFor, head.Forwarded);
    request.ThroughProxy = proxies.Trusts(peer);
    return request;
}

// The request as read whole, which tells its connection whose it is once its message is read.
THttpRequestIn WholeRequestOf(const TRequestHead &head, const QByteArray &body, QAbstractSocket *socket,
                              const QHostAddress &peer, const TTrustedProxies &proxies)
{
    THttpRequestIn request = RequestOf(head, body, peer, proxies);
    request.Identified = [connection = QPointer<QAbstractSocket>(socket)](const QUuid &client) {
        if (connection)
            connection->setProperty(ClientProperty, client);
    };
    return request;
}

} // namespace

THttpConnection::THttpConnection(QAbstractSocket *socket, TRecordServerFront &front,
                                 const TConnectionLimits &limits, TClientMemory &memory,
                                 TDropTurns &dropTurns)
    : QObject(socket), FSocket(socket), FFront(front), FLimits(limits), FDropTurns(dropTurns),
      FPeer(socket->peerAddress()),
      FClosing(
          socket, dropTurns, FDeadline, this,
          [this](char *into, qint64 count) { return ReadSocket(into, count); }, [this] { return Unsent(); }),
      FBudget(memory, FPeer, this, [this](const TMemoryCharge *besides) { return RequestCharges(besides); })
{
    FSinceWholeRequest.start();
    // Each answer goes out whole at once: the last piece of a large one is not held back until the client
    // acknowledges the pieces before it, which it may delay by tens of milliseconds.
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    FIdle.setSingleShot(true);
    FDeadline.setSingleShot(true);
    FDeadline.setInterval(FLimits.Request);
    FBodyWaiting.setSingleShot(true);
    FBodyWaiting.setInterval(FLimits.Idle);
    connect(&FBodyWaiting, &QTimer::timeout, this, &THttpConnection::RefuseWaitingBody);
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
    FFraming.setBodyCheck(MaxSmallCallBytes, BodyStartBytes,
                          [this](const TRequestHead &head, const QByteArray &bodyStart, qint64 length) {
                              return MayCome(head, bodyStart, length);
                          });
    FIdle.start(FLimits.Idle);
    // Bytes may have come with the handshake.
    if (FSocket->bytesAvailable() > 0)
        ReadLater();
}

THttpConnection::~THttpConnection()
{
    // The request with the front keeps its charge until the front drops it.
    *FGone = true;
}

void THttpConnection::Received()
{
    if (FSocket->bytesAvailable() <= 0 && !ReadOnNotice())
        return;
    FIdle.start();
    if (FClosing.Begun())
        FClosing.Drop();
    else
        Read();
}

void THttpConnection::Read()
{
    if (FReading)
        return;
    FReading = true;
    FTurnRequests = 0;
    const qint64 begun = FFraming.Begun();
    // A connection past its limit is ended as soon as it is, not once it has sent all it has.
    while (!FClosing.Begun() && !OverLimit() && (FAhead > 0 || FSocket->bytesAvailable() > 0) &&
           FQueue.size() < MostWaitingRequests && FTurnRequests < MostRequestsPerTurn &&
           (FFraming.BodyAhead() > LookedAtBytes ? ReadBody() : ReadLooked()))
        ;
    // An idle connection keeps no room.
    if (FAhead == 0)
        FLooked = QByteArray();
    FReading = false;
    if (FClosing.Begun()) {
        FClosing.Drop();
        return;
    }
    if (FSocket->bytesAvailable() == 0) {
        // A buffered socket takes more from the system once a read finds its buffer empty; an unbuffered one
        // whenever it is read.
        char none = 0;
        if (!Unbuffered())
            FSocket->read(&none, 1);
    } else if (FTurnRequests >= MostRequestsPerTurn) {
        ReadLater();
    }
    if (OverLimit()) {
        FSocket->abort();
        return;
    }
    Charge();
    Continue();
    if (!FFraming.InRequest()) {
        FDeadline.stop();
        FDeadlinePaused = false;
    } else if (FFraming.Begun() != begun) {
        FDeadlinePaused = false;
        FDeadline.start(FLimits.Request);
        FRequestBegan = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    }
    if (FBodyWaiting.isActive())
        PauseDeadline();
    OfferLongHead();
}

bool THttpConnection::Unbuffered() const
{
    return FSocket->openMode() & QIODevice::Unbuffered;
}

bool THttpConnection::ReadOnNotice()
{
    if (!Unbuffered())
        return false;
    char byte = 0;
    if (ReadSocket(&byte, 1) != 1)
        return false;
    if (FClosing.Begun()) {
        FClosing.CountDropped(1);
    } else {
        FLooked.append(byte);
        ++FAhead;
    }
    return true;
}

qint64 THttpConnection::ReadSocket(char *into, qint64 count)
{
    const qint64 got = FSocket->read(into, count);
    // A client that has gone is told by a failed read, and an unbuffered socket then says nothing more.
    if (got < 0 && FSocket->state() == QAbstractSocket::UnconnectedState && !*FGone) {
        *FGone = true;
        FSocket->deleteLater();
    }
    return std::max<qint64>(got, 0);
}

bool THttpConnection::LongHead() const
{
    // A logged-on user's request is never ended for another's.
    return !FBudget.Account() && FFraming.InRequest() && !FFraming.InBody() &&
           FFraming.HeldBytes() > TConnectionBudget::FreeRoomBytes;
}

void THttpConnection::OfferLongHead()
{
    if (!LongHead()) {
        FBudget.Withdraw();
        return;
    }
    FBudget.OfferEnd(FRequestBegan, [socket = QPointer<QAbstractSocket>(FSocket)] {
        if (socket)
            socket->abort();
    });
}

void THttpConnection::ReadLater()
{
    if (FReadDue)
        return;
    FReadDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FReadDue = false;
            if (FClosing.Begun())
                FClosing.Drop();
            else
                Read();
        },
        Qt::QueuedConnection);
}

bool THttpConnection::ReadLooked()
{
    // What was left from the last look comes first.
    qint64 wanted = std::min(FSocket->bytesAvailable(), LookedAtBytes - FAhead);
    // Beyond a small request, what is read is held against the budget; what it does not hold waits in the
    // network, and the request's deadline runs.
    if (!FBudget.MayRead(ReadingHeld(), wanted)) {
        wanted = std::min(wanted, TConnectionBudget::FreeRoomBytes - ReadingHeld());
        if (wanted <= 0 && FAhead == 0) {
            // A request whose head is read is not kept waiting by strangers' long heads: those that have
            // taken longest end. A head waits, its deadline running.
            if (FFraming.InBody())
                FBudget.Memory().EndOldest(this);
            WaitForMemory();
            return false;
        }
    }
    wanted = std::max<qint64>(wanted, 0);
    FLooked.resize(FAhead + wanted);
    const qint64 got = wanted > 0 ? ReadSocket(FLooked.data() + FAhead, wanted) : 0;
    const qint64 looked = FAhead + got;
    FLooked.resize(looked);
    qsizetype at = 0;
    while (at < looked && !FClosing.Begun() && FQueue.size() < MostWaitingRequests &&
           FTurnRequests < MostRequestsPerTurn && FFraming.BodyAhead() <= LookedAtBytes) {
        QByteArrayView bytes = QByteArrayView(FLooked).sliced(at);
        // A body's first bytes are checked in the request's turn, once the requests before it are answered:
        // the last byte the check waits for waits for them.
        if (FFraming.StartAhead() > 0) {
            const qint64 most = FFraming.StartAhead() - (Ahead() ? 1 : 0);
            if (most == 0)
                break;
            bytes = bytes.first(std::min<qint64>(bytes.size(), most));
        }
        const bool body = FFraming.InBody();
        const qint64 ended = FFraming.Ended();
        const qsizetype taken = FFraming.TakeToBoundary(bytes);
        if (body)
            FBody.append(bytes.first(taken));
        at += taken;
        FReceived += taken;
        if (FFraming.Refusal() != 0)
            QueueRefusal(FramingRefusal(), FFraming.BodyLeft());
        else if (FFraming.Ended() != ended)
            RequestEnded();
    }
    // What was read and not taken waits in the room for the next look; after a refusal it is dropped.
    FAhead = FClosing.Begun() ? 0 : looked - at;
    FLooked.remove(0, at);
    return at > 0 || got > 0;
}

qint64 THttpConnection::ReadingHeld() const
{
    return FFraming.HeldBytes() + (FBodyCharge ? 0 : FBody.capacity()) + FAhead + FBudget.QueuedBodies();
}

void THttpConnection::Continue()
{
    if (FClosing.Begun() || !FFraming.AwaitsContinue() || Ahead())
        return;
    FFraming.Continued();
    FSocket->write("HTTP/1.1 100 Continue\r\n\r\n");
    FSocket->flush();
}

QByteArray THttpConnection::Keeping(bool http10) const
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(FLimits.Idle).count();
    return (http10 ? QByteArray("Connection: keep-alive\r\n") : QByteArray()) +
           "Keep-Alive: timeout=" + QByteArray::number(static_cast<qint64>(seconds)) + "\r\n";
}

bool THttpConnection::ReadBody()
{
    if (!FBodyCharge) {
        const qint64 whole = FBody.size() + FFraming.BodyAhead();
        std::shared_ptr<TMemoryCharge> charge = FBudget.NewCharge();
        if (!charge->TryAdd(whole)) {
            if (!FBodyWaiting.isActive())
                FBodyWaiting.start();
            WaitForMemory();
            return false;
        }
        FBodyCharge = std::move(charge);
        FBodyWaiting.stop();
        ResumeDeadline();
        FBody.reserve(whole);
    }
    const qint64 ended = FFraming.Ended();
    // The body's bytes read with the look before come first; the rest comes from the system straight into
    // the body's room.
    const qint64 ahead = std::min(FAhead, FFraming.BodyAhead());
    if (ahead > 0) {
        FBody.append(FLooked.first(ahead));
        FLooked.remove(0, ahead);
        FAhead -= ahead;
        FFraming.TakeBody(ahead);
    }
    const qint64 count = std::min(FSocket->bytesAvailable(), FFraming.BodyAhead());
    const qsizetype size = FBody.size();
    FBody.resize(size + count);
    const qint64 got = ReadSocket(FBody.data() + size, count);
    FBody.resize(size + got);
    FFraming.TakeBody(got);
    FReceived += ahead + got;
    if (FFraming.Ended() != ended)
        RequestEnded();
    return ahead + got > 0;
}

void THttpConnection::RequestEnded()
{
    ++FTurnRequests;
    const TRequestHead &head = FFraming.Head();
    TPending pending{WholeRequestOf(head, FBody, FSocket, FPeer, FLimits.TrustedProxies), std::nullopt,
                     FReceived, nullptr};
    FSinceWholeRequest.restart();
    ChargeTo(pending.Request.Peer, FBudget.Account());
    // A small body is held until its request is answered, as a large one is.
    if (!FBodyCharge) {
        pending.Looked = FBody.capacity();
        FBudget.ChangeQueuedBodies(pending.Looked);
    }
    pending.Charge = FBodyCharge ? std::move(FBodyCharge) : FBudget.NewCharge();
    pending.Closes = !head.KeepAlive;
    pending.Http10 = head.Http10;
    FBody = QByteArray();
    FBodyCharge.reset();
    // Nothing the client sends after a request that ends the connection is carried out.
    if (pending.Closes)
        StopReading(0);
    Queue(std::move(pending));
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

bool THttpConnection::MayCome(const TRequestHead &head, const QByteArray &bodyStart, qint64 length)
{
    THttpRequestIn start = RequestOf(head, bodyStart, FPeer, FLimits.TrustedProxies);
    QUuid client;
    start.Identified = [&client](const QUuid &identity) { client = identity; };
    FBodyRefusal = FFront.AnswerBeforeBody(start, length);
    // One account's bodies on many connections, from many addresses, hold no more than its share.
    ChargeTo(start.Peer, FFront.UserOf(client));
    if (!client.isNull())
        FSocket->setProperty(ClientProperty, client);
    return !FBodyRefusal;
}

void THttpConnection::Charge()
{
    FBudget.Tell(Unsent(), ReadingHeld());
}

void THttpConnection::ChargeTo(const QHostAddress &client, const TClientMemory::TAccount &account)
{
    FBudget.ChargeTo(client, account, FBodyCharge.get());
}

qint64 THttpConnection::RequestCharges(const TMemoryCharge *besides) const
{
    qint64 held = 0;
    const auto add = [&](const std::shared_ptr<TMemoryCharge> &charge) {
        if (charge && charge.get() != besides)
            held += charge->Bytes();
    };
    add(FBodyCharge);
    if (FWithFront)
        add(FWithFront->Charge);
    for (const TPending &pending : FQueue)
        add(pending.Charge);
    return held;
}

void THttpConnection::PauseDeadline()
{
    if (!FDeadline.isActive())
        return;
    FDeadlineLeft = std::max(FDeadline.remainingTime(), 0);
    FDeadline.stop();
    FDeadlinePaused = true;
}

void THttpConnection::ResumeDeadline()
{
    if (!FDeadlinePaused)
        return;
    FDeadlinePaused = false;
    FDeadline.start(FDeadlineLeft);
}

void THttpConnection::WaitForMemory()
{
    FBudget.WaitForMemory([this] {
        Next();
        ReadLater();
    });
}

void THttpConnection::RefuseWaitingBody()
{
    if (FClosing.Begun())
        return;
    QueueRefusal(FFront.AnswerWithoutRoom(RequestOf(FFraming.Head(), FBody, FPeer, FLimits.TrustedProxies)),
                 FFraming.BodyAhead());
}

THttpReplyOut THttpConnection::FramingRefusal() const
{
    return FBodyRefusal ? *FBodyRefusal : StatusAlone(FFraming.Refusal());
}

void THttpConnection::QueueRefusal(const THttpReplyOut &reply, qint64 bodyLeft)
{
    if (FClosing.Begun())
        return;
    StopReading(bodyLeft);
    Queue(TPending{THttpRequestIn(), reply});
}

void THttpConnection::StopReading(qint64 bodyLeft)
{
    FClosing.StopReading(std::min(bodyLeft, MaxRequestBodyBytes));
    FDeadline.stop();
    FBodyWaiting.stop();
    FAhead = 0;
    FLooked = QByteArray();
    FBody = QByteArray();
    FBudget.Withdraw();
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
    if (!FClosing.Begun() && FQueue.size() < MostWaitingRequests &&
        (FAhead > 0 || FSocket->bytesAvailable() > 0))
        ReadLater();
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
    ChargeTo(FBudget.Client(), FFront.UserOf(FSocket->property(ClientProperty).toUuid()));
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
    Continue();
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
