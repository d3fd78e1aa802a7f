#include "recordserver/httpconnection_reading.h"

#include "protocol/romessage.h"
#include "recordserver/httpconnection.h"

#include <QAbstractSocket>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <chrono>

namespace {

// What is looked at of the bytes outside a large body at once: heads, most often whole, and small bodies.
constexpr qint64 LookedAtBytes = 64 * 1024;
// What of a large body the front looks at before the rest comes: one byte more than a message's header may
// take, so that one that does not end within it is told as such.
constexpr qsizetype BodyStartBytes = ROMaxHeaderBytes + 1;
// Requests read in one pass of the event loop: the other clients' turn comes between a pipelining client's
// small requests, however many it sends.
constexpr int MostRequestsPerTurn = 32;

THttpReplyOut StatusAlone(int status)
{
    THttpReplyOut reply;
    reply.Status = status;
    return reply;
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

TRequestReading::TRequestReading(QAbstractSocket *socket, TRecordServerFront &front,
                                 const TConnectionLimits &limits, TConnectionBudget &budget,
                                 TConnectionClosing &closing, QTimer &deadline,
                                 std::shared_ptr<std::atomic<bool>> gone, TConnection &connection)
    : FSocket(socket), FFront(front), FLimits(limits), FBudget(budget), FClosing(closing),
      FDeadline(deadline), FGone(std::move(gone)), FConnection(connection), FPeer(socket->peerAddress()),
      FFraming(MaxRequestBodyBytes)
{
    FSinceWholeRequest.start();
    FBodyWaiting.setSingleShot(true);
    FBodyWaiting.setInterval(FLimits.Idle);
    QObject::connect(&FBodyWaiting, &QTimer::timeout, &FContext, [this] { RefuseWaitingBody(); });
    FFraming.setBodyCheck(MaxSmallCallBytes, BodyStartBytes,
                          [this](const TRequestHead &head, const QByteArray &bodyStart, qint64 length) {
                              return MayCome(head, bodyStart, length);
                          });
}

bool TRequestReading::Waiting() const
{
    return FAhead > 0 || FSocket->bytesAvailable() > 0;
}

void TRequestReading::Read()
{
    if (FReading)
        return;
    FReading = true;
    FTurnRequests = 0;
    const qint64 begun = FFraming.Begun();
    // A connection past its limit is ended as soon as it is, not once it has sent all it has.
    while (!FClosing.Begun() && !FConnection.OverLimit() && Waiting() && !FConnection.QueueFull() &&
           FTurnRequests < MostRequestsPerTurn &&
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
    if (FConnection.OverLimit()) {
        FSocket->abort();
        return;
    }
    FConnection.Charge();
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

bool TRequestReading::Unbuffered() const
{
    return FSocket->openMode() & QIODevice::Unbuffered;
}

bool TRequestReading::Notice()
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

qint64 TRequestReading::ReadSocket(char *into, qint64 count)
{
    const qint64 got = FSocket->read(into, count);
    // A client that has gone is told by a failed read, and an unbuffered socket then says nothing more.
    if (got < 0 && FSocket->state() == QAbstractSocket::UnconnectedState && !*FGone) {
        *FGone = true;
        FSocket->deleteLater();
    }
    return std::max<qint64>(got, 0);
}

bool TRequestReading::LongHead() const
{
    // A logged-on user's request is never ended for another's.
    return !FBudget.Account() && FFraming.InRequest() && !FFraming.InBody() &&
           FFraming.HeldBytes() > TConnectionBudget::FreeRoomBytes;
}

void TRequestReading::OfferLongHead()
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

void TRequestReading::ReadLater()
{
    if (FReadDue)
        return;
    FReadDue = true;
    QMetaObject::invokeMethod(
        &FContext,
        [this] {
            FReadDue = false;
            if (FClosing.Begun())
                FClosing.Drop();
            else
                Read();
        },
        Qt::QueuedConnection);
}

bool TRequestReading::ReadLooked()
{
    // What was left from the last look comes first.
    qint64 wanted = std::min(FSocket->bytesAvailable(), LookedAtBytes - FAhead);
    // Beyond a small request, what is read is held against the budget; what it does not hold waits in the
    // network, and the request's deadline runs.
    if (!FBudget.MayRead(Held(), wanted)) {
        wanted = std::min(wanted, TConnectionBudget::FreeRoomBytes - Held());
        if (wanted <= 0 && FAhead == 0) {
            // A request whose head is read is not kept waiting by strangers' long heads: those that have
            // taken longest end. A head waits, its deadline running.
            if (FFraming.InBody())
                FBudget.EndOldestOther();
            FConnection.WaitForMemory();
            return false;
        }
    }
    wanted = std::max<qint64>(wanted, 0);
    FLooked.resize(FAhead + wanted);
    const qint64 got = wanted > 0 ? ReadSocket(FLooked.data() + FAhead, wanted) : 0;
    const qint64 looked = FAhead + got;
    FLooked.resize(looked);
    qsizetype at = 0;
    while (at < looked && !FClosing.Begun() && !FConnection.QueueFull() &&
           FTurnRequests < MostRequestsPerTurn && FFraming.BodyAhead() <= LookedAtBytes) {
        QByteArrayView bytes = QByteArrayView(FLooked).sliced(at);
        // A body's first bytes are checked in the request's turn, once the requests before it are answered:
        // the last byte the check waits for waits for them.
        if (FFraming.StartAhead() > 0) {
            const qint64 most = FFraming.StartAhead() - (FConnection.Ahead() ? 1 : 0);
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
            FConnection.Refused(FramingRefusal(), FFraming.BodyLeft());
        else if (FFraming.Ended() != ended)
            RequestEnded();
    }
    // What was read and not taken waits in the room for the next look; after a refusal it is dropped.
    FAhead = FClosing.Begun() ? 0 : looked - at;
    FLooked.remove(0, at);
    return at > 0 || got > 0;
}

qint64 TRequestReading::Held() const
{
    return FFraming.HeldBytes() + (FBodyCharge ? 0 : FBody.capacity()) + FAhead + FBudget.QueuedBodies();
}

void TRequestReading::Continue()
{
    if (FClosing.Begun() || !FFraming.AwaitsContinue() || FConnection.Ahead())
        return;
    FFraming.Continued();
    FSocket->write("HTTP/1.1 100 Continue\r\n\r\n");
    FSocket->flush();
}

bool TRequestReading::ReadBody()
{
    if (!FBodyCharge) {
        const qint64 whole = FBody.size() + FFraming.BodyAhead();
        std::shared_ptr<TMemoryCharge> charge = FBudget.NewCharge();
        if (!charge->TryAdd(whole)) {
            if (!FBodyWaiting.isActive())
                FBodyWaiting.start();
            FConnection.WaitForMemory();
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

void TRequestReading::RequestEnded()
{
    ++FTurnRequests;
    const TRequestHead &head = FFraming.Head();
    TRequest pending{WholeRequestOf(head, FBody, FSocket, FPeer, FLimits.TrustedProxies), std::nullopt,
                     FReceived, nullptr};
    FSinceWholeRequest.restart();
    FBudget.ChargeTo(pending.Request.Peer, FBudget.Account(), FBodyCharge.get());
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
    FConnection.Ended(std::move(pending));
}

bool TRequestReading::MayCome(const TRequestHead &head, const QByteArray &bodyStart, qint64 length)
{
    THttpRequestIn start = RequestOf(head, bodyStart, FPeer, FLimits.TrustedProxies);
    QUuid client;
    start.Identified = [&client](const QUuid &identity) { client = identity; };
    FBodyRefusal = FFront.AnswerBeforeBody(start, length);
    // One account's bodies on many connections, from many addresses, hold no more than its share.
    FBudget.ChargeTo(start.Peer, FFront.UserOf(client), FBodyCharge.get());
    if (!client.isNull())
        FSocket->setProperty(ClientProperty, client);
    return !FBodyRefusal;
}

void TRequestReading::Stop()
{
    FDeadline.stop();
    FBodyWaiting.stop();
    FAhead = 0;
    FLooked = QByteArray();
    FBody = QByteArray();
    FBudget.Withdraw();
}

void TRequestReading::PauseDeadline()
{
    if (!FDeadline.isActive())
        return;
    FDeadlineLeft = std::max(FDeadline.remainingTime(), 0);
    FDeadline.stop();
    FDeadlinePaused = true;
}

void TRequestReading::ResumeDeadline()
{
    if (!FDeadlinePaused)
        return;
    FDeadlinePaused = false;
    FDeadline.start(FDeadlineLeft);
}

void TRequestReading::RefuseWaitingBody()
{
    if (FClosing.Begun())
        return;
    FConnection.Refused(
        FFront.AnswerWithoutRoom(RequestOf(FFraming.Head(), FBody, FPeer, FLimits.TrustedProxies)),
        FFraming.BodyAhead());
}

THttpReplyOut TRequestReading::FramingRefusal() const
{
    return FBodyRefusal ? *FBodyRefusal : StatusAlone(FFraming.Refusal());
}
