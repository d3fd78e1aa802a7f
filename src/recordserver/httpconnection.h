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
// The connection keeps the requests read in their order and hands them over; its reading of them
// (httpconnection_reading.h), what it holds of the budget (httpconnection_budget.h) and its end
// (httpconnection_closing.h) have classes of their own.

#include "recordserver/clientmemory.h"
#include "recordserver/dropturns.h"
#include "recordserver/httpconnection_budget.h"
#include "recordserver/httpconnection_closing.h"
#include "recordserver/httpconnection_reading.h"
#include "recordserver/recordserverfront.h"
#include "recordserver/trustedproxies.h"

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

class THttpConnection : public QObject, private TRequestReading::TConnection
{
    Q_OBJECT

public:
    // Becomes the socket's child, and ends it when the client goes.
    THttpConnection(QAbstractSocket *socket, TRecordServerFront &front, const TConnectionLimits &limits,
                    TClientMemory &memory, TDropTurns &dropTurns);
    ~THttpConnection() override;

    // The server owes the client an answer: a request is with the front, or waits for memory that others
    // hold, or is next and not held back by answers the client has not taken.
    bool OwesAnswer() const { return FWithFront || FReading.BodyWaits() || (!FQueue.empty() && !HeldBack()); }
    // How long ago the client's latest whole request ended, or the connection began.
    qint64 MsSinceWholeRequest() const { return FReading.MsSinceWholeRequest(); }

private:
    using TPending = TRequestReading::TRequest;

    void Received();
    // The fields of an answer that keeps the connection, to a request in HTTP/1.0 or not.
    QByteArray Keeping(bool http10) const;
    // Requests of the connection come before the one being read: its body is checked only in its turn.
    bool Ahead() const override { return FWithFront || !FQueue.empty(); }
    bool QueueFull() const override { return FQueue.size() >= MostWaitingRequests; }
    // The bytes of the answers written that the system has not taken yet.
    qint64 Unsent() const;
    // The answers not taken are as many as a connection may have, or its address or the server holds more
    // than its share of the budget.
    bool HeldBack() const;
    // What the connection holds of the client's, received and not answered or answered and not sent, is more
    // than it may.
    bool OverLimit() const override
    {
        return FReading.Received() - FAnswered + Unsent() > MaxUnansweredBytes;
    }
    // Tells the budget what the connection's answers not yet taken, and what it holds outside the large
    // bodies, hold now.
    void Charge() override;
    // What the connection's requests hold of the budget, but the charge given.
    qint64 RequestCharges(const TMemoryCharge *besides) const;
    void WaitForMemory() override;
    // Nothing the client sends after a request that ends the connection is carried out.
    void Ended(TPending request) override;
    // Queues the refusal, and drops whatever comes from now on, at most the rest of the refused body and a
    // few megabytes more.
    void Refused(const THttpReplyOut &reply, qint64 bodyLeft) override;
    void Queue(TPending pending);
    // Reads nothing more but to drop it: at most the rest of a refused body and a few megabytes more.
    void StopReading(qint64 bodyLeft);
    void Next();
    void Answer(const THttpReplyOut &reply);
    void Sent();
    // Answers the refusal, and lingers until the client closes (httpconnection_closing.h).
    void Close(const THttpReplyOut &refusal);

    // What a connection may have received and not had answered, with its answers not yet sent: a request of
    // the largest body with its head, or pipelined requests as large together.
    static constexpr qint64 MaxUnansweredBytes = MaxRequestBodyBytes + 1024 * 1024;
    // Requests read and waiting behind the one carried out.
    static constexpr std::size_t MostWaitingRequests = 2;

    QAbstractSocket *FSocket;
    TRecordServerFront &FFront;
    TConnectionLimits FLimits;
    const QHostAddress FPeer;
    QTimer FIdle;
    QTimer FDeadline;
    // The bytes read up to the end of the last request answered: the rest of those read is what is owed,
    // whatever the connection carried before.
    qint64 FAnswered = 0;
    // The request with the front, its request itself handed over: its charge goes with it.
    std::optional<TPending> FWithFront;
    // Set once the client has gone, for the requests still with the front, on any thread.
    const std::shared_ptr<std::atomic<bool>> FGone = std::make_shared<std::atomic<bool>>(false);
    std::deque<TPending> FQueue;
    // Next is handing requests over.
    bool FInNext = false;
    TConnectionClosing FClosing;
    TConnectionBudget FBudget;
    TRequestReading FReading;
};
