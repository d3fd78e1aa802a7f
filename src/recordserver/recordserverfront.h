#pragma once
// What the stand-in does with one HTTP request, whatever carries it: the pages for the connection
// checker, the two message formats on their paths, the tests' switches and the request log. The Qt HTTP
// Server glue (recordserverhttp.h) only hands requests in and writes replies out.

#include "recordserver/workerthreads.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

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
    QByteArray Body;
    // Where the request came from.
    QHostAddress Peer;
    // Whether its client still waits for the answer; empty: it does.
    std::function<bool()> Awaited;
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
    QByteArray Body;
};

// How many bytes of messages are read on the worker threads at once (a save's record read with its
// message): a read takes about as much again as the message, more with a record, so twenty saves of tens of
// megabytes at once would hold twice their size. The others wait their turn, in the order they came; a
// message larger than this is read alone.
constexpr qsizetype DefaultReadingBudget = 128 * 1024 * 1024;

class TRecordServerFront
{
public:
    // The switches and the log may be missing; all stay the caller's.
    TRecordServerFront(TRecordServerService &service, TRecordServerSessions &sessions,
                       TTestSwitches *switches, TRequestLog *log,
                       qsizetype readingBudget = DefaultReadingBudget);

    // The bytes of the messages being read now, and how many messages wait for their turn.
    qsizetype BytesBeingRead() const { return FBytesBeingRead; }
    qsizetype MessagesWaiting() const { return static_cast<qsizetype>(FWaiting.size()); }

    // Answers the request through done, now or later (a large message is read, and a log-on's password is
    // checked, off the event loop).
    using TReplied = std::function<void(const THttpReplyOut &reply)>;
    void Handle(const THttpRequestIn &request, const TReplied &done);

    // A request with its reply and what the log says of it.
    struct TExchange;

private:
    void Message(const THttpRequestIn &request, bool binary, const TReplied &done);
    void Decode(const THttpRequestIn &request, const std::shared_ptr<TExchange> &exchange,
                const TReplied &done);
    void ReadOnWorker(const THttpRequestIn &request, const std::shared_ptr<TExchange> &exchange,
                      const TReplied &done);
    // Starts the waiting reads that now fit the budget.
    void ReadWaiting();
    // A save comes with its record read when it was decoded off the event loop.
    void Decoded(const THttpRequestIn &request, const std::shared_ptr<TExchange> &exchange,
                 const TROMessageContent &content, const QString &unreadable, const TReplied &done,
                 const std::shared_ptr<TPreparedSave> &save = nullptr);
    void Answered(const THttpRequestIn &request, TExchange &exchange, TROMessageContent answer,
                  const TReplied &done);
    void Log(const THttpRequestIn &request, const TExchange &exchange);

    TRecordServerService &FService;
    TRecordServerSessions &FSessions;
    TTestSwitches *FSwitches;
    TRequestLog *FLog;
    qsizetype FReadingBudget;
    qsizetype FBytesBeingRead = 0;
    struct TWaiting
    {
        THttpRequestIn Request;
        std::shared_ptr<TExchange> Exchange;
        TReplied Done;
    };
    std::deque<TWaiting> FWaiting;
    TWorkerThreads FReaders;
};
