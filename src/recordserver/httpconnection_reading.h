#pragma once
// How a client connection reads its client's requests from the socket: as far as a few requests ahead of the
// one carried out, and as the memory budget allows (httpconnection_budget.h). The bytes outside a large body
// are looked at in place, a room at a time; a large body is looked at from its first bytes, in its turn, and
// once the budget holds it whole read straight into its own room, waiting for memory at most the idle time.
// The reading keeps each request's deadline, which does not run while the server keeps its body waiting for
// memory, offers a stranger's long head to the budget, and tells a client that waits for "100 Continue" to
// send its body in its turn. What it reads whole, or refuses, it hands to its connection.

#include "recordserver/httpconnection_budget.h"
#include "recordserver/httpconnection_closing.h"
#include "recordserver/recordserverfront.h"
#include "recordserver/requestframing.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

class QAbstractSocket;
struct TConnectionLimits;

class TRequestReading
{
public:
    // A request read, or refused, and waiting for its turn.
    struct TRequest
    {
        THttpRequestIn Request;
        // Answered with this alone, and the connection closes.
        std::optional<THttpReplyOut> Refusal;
        // The bytes received on the connection up to the end of this request.
        qint64 End = 0;
        // What it holds of the memory budget: its body, and its answer while that is made.
        std::shared_ptr<TMemoryCharge> Charge{};
        // What its small body holds of the budget, counted with the bytes outside the large bodies.
        qint64 Looked = 0;
        // The connection closes after its answer.
        bool Closes = false;
        bool Http10 = false;
    };

    // What the reading asks of its connection, and hands to it.
    class TConnection
    {
    public:
        // Requests come before the one being read: its body is checked only in its turn.
        virtual bool Ahead() const = 0;
        // As many requests wait as may: no more is read for now.
        virtual bool QueueFull() const = 0;
        // What the connection holds of the client's is more than it may.
        virtual bool OverLimit() const = 0;
        // Tells the budget what the connection holds now.
        virtual void Charge() = 0;
        // Waits for memory that others hold, and reads again once it is given back.
        virtual void WaitForMemory() = 0;
        // A request read whole.
        virtual void Ended(TRequest request) = 0;
        // The refusal is answered alone: nothing more is read but at most the rest of the refused body and a
        // few megabytes more, to be dropped.
        virtual void Refused(const THttpReplyOut &reply, qint64 bodyLeft) = 0;

    protected:
        ~TConnection() = default;
    };

    // The deadline is the connection's, a request's while it reads; gone is set once the client has gone.
    TRequestReading(QAbstractSocket *socket, TRecordServerFront &front, const TConnectionLimits &limits,
                    TConnectionBudget &budget, TConnectionClosing &closing, QTimer &deadline,
                    std::shared_ptr<std::atomic<bool>> gone, TConnection &connection);

    // Every byte read.
    qint64 Received() const { return FReceived; }
    // How long ago the client's latest whole request ended, or the connection began.
    qint64 MsSinceWholeRequest() const { return FSinceWholeRequest.elapsed(); }
    // A large body waits for memory: the server's wait, not the client's.
    bool BodyWaits() const { return FBodyWaiting.isActive(); }
    // What the body being read holds of the budget, once it holds it whole.
    TMemoryCharge *BodyCharge() const { return FBodyCharge.get(); }
    // Bytes wait to be read, in the room or the socket.
    bool Waiting() const;
    // What the connection holds outside the large bodies' rooms: the head and small body being read, what it
    // read ahead of them, and the small bodies waiting or with the front.
    qint64 Held() const;

    // An unbuffered socket tells that its client has closed only to a read, and looks for more only after
    // one: a notice with nothing to read is answered by reading a byte. False when it came to nothing.
    bool Notice();
    // Reads what may be read now: requests as far as a few ahead of the one carried out, within the budget.
    void Read();
    // Read again on the event loop: the requests before have moved on, or memory was given back.
    void ReadLater();
    // Reads nothing more: what is read from now on is dropped.
    void Stop();
    // Tells a client that waits for it before it sends its body to send it, in its turn.
    void Continue();
    qint64 ReadSocket(char *into, qint64 count);

private:
    // A plain connection's socket reads nothing ahead; a TLS one reads through its own buffer.
    bool Unbuffered() const;
    // The bytes outside a large body, looked at in place; false when nothing more may be read now.
    bool ReadLooked();
    // The rest of a large body, straight into its own room, once the budget holds it whole.
    bool ReadBody();
    void RequestEnded();
    // Whether a large body may come, from its head and first bytes: the front's answer otherwise.
    bool MayCome(const TRequestHead &head, const QByteArray &bodyStart, qint64 length);
    // The refusal of the request that the framing refused.
    THttpReplyOut FramingRefusal() const;
    // Answers the request whose body has waited for memory as long as it may, and drops its rest.
    void RefuseWaitingBody();
    // The head being read holds more than a small request's, and the connection has no logged-on user: its
    // end is offered to the budget while it lasts.
    bool LongHead() const;
    void OfferLongHead();
    // The request's time does not run while the server keeps its body waiting for memory.
    void PauseDeadline();
    void ResumeDeadline();

    QAbstractSocket *FSocket;
    TRecordServerFront &FFront;
    const TConnectionLimits &FLimits;
    TConnectionBudget &FBudget;
    TConnectionClosing &FClosing;
    QTimer &FDeadline;
    const std::shared_ptr<std::atomic<bool>> FGone;
    TConnection &FConnection;
    const QHostAddress FPeer;
    TRequestFraming FFraming;
    // Room for the bytes looked at outside the large bodies, while they are read, and how many of those
    // looked at last wait in the socket.
    QByteArray FLooked;
    qint64 FAhead = 0;
    // When the request being read began, in milliseconds of the steady clock.
    qint64 FRequestBegan = 0;
    // The body of the request being read.
    QByteArray FBody;
    std::shared_ptr<TMemoryCharge> FBodyCharge;
    // The front's answer to the large body that it refused before it came.
    std::optional<THttpReplyOut> FBodyRefusal;
    qint64 FReceived = 0;
    QElapsedTimer FSinceWholeRequest;
    // Read is reading; a read waits on the event loop; the requests read in this pass.
    bool FReading = false;
    bool FReadDue = false;
    int FTurnRequests = 0;
    // A large body waits for memory at most the idle time, as long as a client's sending may stand still.
    QTimer FBodyWaiting;
    bool FDeadlinePaused = false;
    int FDeadlineLeft = 0;
    // The context of the reads done later, which stop once the reading has gone.
    QObject FContext;
};
