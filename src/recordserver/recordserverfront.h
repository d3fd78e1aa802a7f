#pragma once
// What the stand-in does with one HTTP request, whatever carries it: the pages for the connection
// checker, the two message formats on their paths, the tests' switches and the request log. The
// connections (httpconnection.h) only hand requests in and write replies out.

#include "recordserver/clientmemory.h"
#include "recordserver/workerthreads.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

struct TPreparedSave;
class TRecordServerService;
struct TROMessageContent;
class TRecordServerSessions;
class TRequestLog;
class TTestSwitches;

struct THttpRequestIn
{
    QByteArray Method;
    // The path of the address, without its query.
    QString Path;
    QByteArray ContentType;
    QByteArray SOAPAction;
    // The codings the client takes its answer in.
    QByteArray AcceptEncoding;
    QByteArray Body;
    // Where the request came from: its connection's peer, or the computer a trusted proxy names.
    QHostAddress Peer;
    // It came from a trusted proxy, which passes its answer on.
    bool ThroughProxy = false;
    // Whether its client still waits for the answer, asked on any thread; empty: it does.
    std::function<bool()> Awaited;
    // What it holds of the clients' memory budget, given back when the last copy of the request goes (the
    // connection gives it back sooner, once the answer is written); may be missing.
    std::shared_ptr<TMemoryCharge> Charge;
    // Told the client identity its message carries once that is read; may be empty.
    std::function<void(const QUuid &client)> Identified;
};

struct THttpReplyOut
{
    // Close the connection with the answer cut off in its first line.
    bool Drop = false;
    // Answer this many milliseconds later.
    int DelayMs = 0;
    int Status = 200;
    QByteArray ContentType;
    // Sent only when not empty.
    QByteArray Location;
    // The body's content coding, and the request fields the answer varies with; sent only when not empty.
    QByteArray ContentEncoding;
    QByteArray Vary;
    QByteArray Body;
    // The answer to HEAD (RFC 9110 section 9.3.2): its head is GET's, its length that of GET's body, and the
    // body is not sent.
    bool HeadOnly = false;
};

// How many bytes of large messages are read on the worker threads at once (a save's record read with its
// message): a read takes about as much again as the message, more with a record, so twenty saves of tens of
// megabytes at once would hold twice their size. The others wait their turn, in the order they came; a
// message larger than this is read alone.
constexpr qsizetype DefaultReadingBudget = 128 * 1024 * 1024;
// The largest body of a call that carries no record, backup or patient's details (a log-on, a search, a
// read): a larger one is refused from its header.
constexpr qsizetype MaxSmallCallBytes = 64 * 1024;
// The largest body of the centre's audit data, whose ids are many: 100000 of them take under 4 MiB.
constexpr qsizetype MaxAuditCallBytes = 8 * 1024 * 1024;

class TRecordServerFront
{
public:
    // The switches and the log may be missing; all stay the caller's.
    TRecordServerFront(TRecordServerService &service, TRecordServerSessions &sessions,
                       TTestSwitches *switches, TRequestLog *log,
                       qsizetype readingBudget = DefaultReadingBudget);

    // The bytes of the messages being read now, and how many messages wait for their turn.
    qsizetype BytesBeingRead() const;
    qsizetype MessagesWaiting() const;
    // Whether the client has a logged-on session, and its user.
    bool HasSession(const QUuid &client) const;
    std::optional<int32_t> UserOf(const QUuid &client) const;

    // Answers the request through done, now or later (a large message is read, and a log-on's password is
    // checked, off the event loop).
    using TReplied = std::function<void(const THttpReplyOut &reply)>;
    void Handle(const THttpRequestIn &request, const TReplied &done);
    // The answer to a request whose body of the length is larger than a small call's, given its first bytes
    // in its place, before the rest comes: the answer its header alone decides, or status 413 when it needs
    // no body that large. Nothing when the body is to be read. Tells the start the client identity that its
    // header carries.
    std::optional<THttpReplyOut> AnswerBeforeBody(const THttpRequestIn &start, qint64 length);
    // The answer to a request whose large body has waited for memory as long as it may, given its first bytes
    // in its place: status 503, with the fault EServerBusy in its message's format when its header can be
    // read.
    THttpReplyOut AnswerWithoutRoom(const THttpRequestIn &start);

    // A request with its reply and what the log says of it.
    struct TExchange;

private:
    struct TWaiting
    {
        THttpRequestIn Request;
        std::shared_ptr<TExchange> Exchange;
        TReplied Done;
    };
    // Messages read away from the event loop wait for threads and a budget of bytes being read at once of
    // their share: the small calls never behind the large ones being read, and the clients without a
    // session never in the way of those with one.
    struct TShare
    {
        TShare(qsizetype budget, int threads) : Budget(budget), Readers(threads) {}
        const qsizetype Budget;
        qsizetype BytesBeingRead = 0;
        std::deque<TWaiting> Waiting;
        TWorkerThreads Readers;
    };

    std::shared_ptr<TExchange> Exchange(const THttpRequestIn &request, bool binary) const;
    void Message(const THttpRequestIn &request, bool binary, const TReplied &done);
    // What the header alone answers, through done, in the order the front answers a message: false when the
    // values must be read.
    bool AnsweredFromHeader(const THttpRequestIn &request, const std::shared_ptr<TExchange> &exchange,
                            const TROMessageContent &header, const QString &unreadable, qint64 length,
                            const TReplied &done);
    void Decode(const THttpRequestIn &request, const std::shared_ptr<TExchange> &exchange,
                const TROMessageContent &header, const TReplied &done);
    // Runs go once the answer of that many bytes fits the budget's shares, charged to the request; drops the
    // request when its client has gone meanwhile.
    void WhenAnswerFits(const THttpRequestIn &request, qint64 bytes, const std::function<void()> &go);
    void ReadOnWorker(TShare &share, const THttpRequestIn &request,
                      const std::shared_ptr<TExchange> &exchange, const TReplied &done);
    // Starts the share's waiting reads that now fit its budget.
    void ReadWaiting(TShare &share);
    // A save comes with its record read when it was decoded off the event loop.
    void Decoded(const THttpRequestIn &request, const std::shared_ptr<TExchange> &exchange,
                 const TROMessageContent &content, const QString &unreadable, const TReplied &done,
                 const std::shared_ptr<TPreparedSave> &save = nullptr);
    void Answered(const THttpRequestIn &request, const std::shared_ptr<TExchange> &exchange,
                  TROMessageContent answer, const TReplied &done);
    void Written(const THttpRequestIn &request, TExchange &exchange, const TReplied &done);
    void Log(const THttpRequestIn &request, const TExchange &exchange);

    TRecordServerService &FService;
    TRecordServerSessions &FSessions;
    TTestSwitches *FSwitches;
    TRequestLog *FLog;
    // Calls larger than a small one; small calls, from clients with a session; and all from clients without.
    TShare FLarge;
    TShare FSmall;
    TShare FSessionless;
    // Write the answers too large to write on the event loop.
    TWorkerThreads FWriters;
};
