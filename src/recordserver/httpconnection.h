#pragma once
// One client's connection to the stand-in: it reads the client's requests itself, as far as they may be
// held, and hands them to the front one at a time, so that they are carried out and answered in the order
// they came, as HTTP/1.1 asks of pipelined requests; the next only once the client has taken most of the
// answers before it. It watches what the client sends (idle time, the deadline of each request, the size of
// what is not answered yet) and reads no further than a few requests ahead of the one carried out, and
// than the memory budget allows (clientmemory.h), at its address and for the account of its latest message
// or large body: beyond that the client's bytes wait in the network, those of a large body at most the idle
// time, after which it is refused as the server's memory allows no more. A large body is looked at from its
// first bytes, in its turn: the front may answer it at once, and what follows is then read and dropped, as
// is what follows any refused request and a request that ends the connection, until the client has the
// answer and closes. A client that waits for "100 Continue" is told to send its body in its turn.

#include "recordserver/clientmemory.h"
#include "recordserver/dropturns.h"
#include "recordserver/httpconnection_budget.h"
#include "recordserver/httpconnection_closing.h"
#include "recordserver/recordserverfront.h"
#include "recordserver/requestframing.h"
#include "recordserver/trustedproxies.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class QAbstractSocket;

struct TConnectionLimits
{
    // Nothing received, within a request or between requests, while no answer is owed.
    std::chrono::milliseconds Idle{60000};
    // From the first byte of a request to its last.
    std::chrono::milliseconds Request{60000};
    // From the connection to the end of its TLS handshake.
    std::chrono::milliseconds Handshake{5000};
    // Open at once from one client address, at most half of all that may be open: one address cannot take
    // every place.
    int PerAddress = 128;
    // The reverse proxies whose requests name their clients: each request counts as its client's, and their
    // own connections are not bound by PerAddress (they still count among all), as they carry many clients'.
    TTrustedProxies TrustedProxies;
};

// The property of a connection's socket that holds the client identity of its latest message.
constexpr char ClientProperty[] = "telvoClient";

// The largest body a request may announce or carry.
constexpr qint64 MaxRequestBodyBytes = 64 * 1024 * 1024;
// The next pipelined request is taken only while less than this of the answers before it waits to be sent.
constexpr qint64 MaxUnsentAnswerBytes = 16 * 1024 * 1024;
// What one open connection holds without asking the budget: its own objects and the room for a small
// request; over TLS also its session's state and what its socket reads ahead, up to 64 KiB twice.
constexpr qint64 PlainConnectionBytes = 16 * 1024;
constexpr qint64 TlsConnectionBytes = 256 * 1024;

class THttpConnection : public QObject
{
    Q_OBJECT

public:
    // Becomes the socket's child, and ends it when the client goes.
    THttpConnection(QAbstractSocket *socket, TRecordServerFront &front, const TConnectionLimits &limits,
                    TClientMemory &memory, TDropTurns &dropTurns);
    ~THttpConnection() override;

    // The server owes the client an answer: a request is with the front, or waits for memory that others
    // hold, or is next and not held back by answers the client has not taken.
    bool OwesAnswer() const
    {
        return FWithFront || FBodyWaiting.isActive() || (!FQueue.empty() && !HeldBack());
    }
    // How long ago the client's latest whole request ended, or the connection began.
    qint64 MsSinceWholeRequest() const { return FSinceWholeRequest.elapsed(); }

private:
    struct TPending
    {
        THttpRequestIn Request;
        // Answered with this alone, and the connection closes.
        std::optional<THttpReplyOut> Refusal;
        // The bytes received on the connection up to the end of this request.
        qint64 End = 0;
        // What it holds of the memory budget: its body, and its answer while that is made.
        std::shared_ptr<TMemoryCharge> Charge{};
        // What its small body holds of the budget, counted with the bytes looked at.
        qint64 Looked = 0;
        // The connection closes after its answer.
        bool Closes = false;
        bool Http10 = false;
    };

    void Received();
    // An unbuffered socket tells that its client has closed only to a read, and looks for more only after
    // one: a notice with nothing to read is answered by reading a byte.
    bool ReadOnNotice();
    // A plain connection's socket reads nothing ahead; a TLS one reads through its own buffer.
    bool Unbuffered() const;
    qint64 ReadSocket(char *into, qint64 count);
    // Reads what may be read now: requests as far as a few ahead of the one carried out, within the budget.
    void Read();
    // Read again on the event loop: the requests before have moved on, or memory was given back.
    void ReadLater();
    // The bytes outside a large body, looked at in place; false when nothing more may be read now.
    bool ReadLooked();
    // What the connection holds outside the large bodies' rooms: the head and small body being read, what it
    // read ahead of them, and the small bodies waiting or with the front.
    qint64 ReadingHeld() const;
    // The head being read holds more than a small request's, and the connection has no logged-on user: its
    // end is offered to the budget while it lasts.
    bool LongHead() const;
    void OfferLongHead();
    // Tells a client that waits for it before it sends its body to send it, in its turn.
    void Continue();
    // The fields of an answer that keeps the connection, to a request in HTTP/1.0 or not.
    QByteArray Keeping(bool http10) const;
    // The rest of a large body, straight into its own room, once the budget holds it whole.
    bool ReadBody();
    void RequestEnded();
    // Requests of the connection come before the one being read: its body is checked only in its turn.
    bool Ahead() const { return FWithFront || !FQueue.empty(); }
    // The bytes of the answers written that the system has not taken yet.
    qint64 Unsent() const;
    // The answers not taken are as many as a connection may have, or its address or the server holds more
    // than its share of the budget.
    bool HeldBack() const;
    // What the connection holds of the client's, received and not answered or answered and not sent, is more
    // than it may.
    bool OverLimit() const { return FReceived - FAnswered + Unsent() > MaxUnansweredBytes; }
    // Whether a large body may come, from its head and first bytes: the front's answer otherwise.
    bool MayCome(const TRequestHead &head, const QByteArray &bodyStart, qint64 length);
    // Tells the budget what the connection's answers not yet taken, and what it holds outside the large
    // bodies, hold now.
    void Charge();
    // Counts what the connection holds against the client address and the account from now on.
    void ChargeTo(const QHostAddress &client, const TClientMemory::TAccount &account);
    // What the connection's requests hold of the budget, but the charge given.
    qint64 RequestCharges(const TMemoryCharge *besides) const;
    void WaitForMemory();
    // Answers the request whose body has waited for memory as long as it may, and drops its rest.
    void RefuseWaitingBody();
    // The request's time does not run while the server keeps its body waiting for memory.
    void PauseDeadline();
    void ResumeDeadline();
    void Queue(TPending pending);
    // Queues the refusal, and drops whatever comes from now on, at most the rest of the refused body and a
    // few megabytes more.
    void QueueRefusal(const THttpReplyOut &reply, qint64 bodyLeft = 0);
    // Reads nothing more but to drop it: at most the rest of a refused body and a few megabytes more.
    void StopReading(qint64 bodyLeft);
    // The refusal of the request that the framing refused.
    THttpReplyOut FramingRefusal() const;
    void Next();
    void Answer(const THttpReplyOut &reply);
    void Sent();
    // Answers the refusal, and lingers until the client closes (httpconnection_closing.h).
    void Close(const THttpReplyOut &refusal);

    // What a connection may have received and not had answered, with its answers not yet sent: a request of
    // the largest body with its head, or pipelined requests as large together.
    static constexpr qint64 MaxUnansweredBytes = MaxRequestBodyBytes + 1024 * 1024;

    QAbstractSocket *FSocket;
    TRecordServerFront &FFront;
    TConnectionLimits FLimits;
    TDropTurns &FDropTurns;
    const QHostAddress FPeer;
    QTimer FIdle;
    QTimer FDeadline;
    TRequestFraming FFraming{MaxRequestBodyBytes};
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
    // Every byte read, and those up to the end of the last request answered: the difference is what is
    // owed, whatever the connection carried before.
    qint64 FReceived = 0;
    qint64 FAnswered = 0;
    // The request with the front, its request itself handed over: its charge goes with it.
    std::optional<TPending> FWithFront;
    // Set once the client has gone, for the requests still with the front, on any thread.
    const std::shared_ptr<std::atomic<bool>> FGone = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer FSinceWholeRequest;
    std::deque<TPending> FQueue;
    // Next is handing requests over; Read is reading.
    bool FInNext = false;
    bool FReading = false;
    bool FReadDue = false;
    int FTurnRequests = 0;
    // A large body waits for memory: the server's wait, not the client's, and at most the idle time, as long
    // as a client's sending may stand still.
    QTimer FBodyWaiting;
    bool FDeadlinePaused = false;
    int FDeadlineLeft = 0;
    TConnectionClosing FClosing;
    TConnectionBudget FBudget;
};
