#pragma once
// The transport channel: HTTP POST of one message to the record server and its answer back.
//
// A channel belongs to one thread. It keeps its connections to the server open between requests (a
// request on a kept connection costs no new connection, nor a new TLS handshake), on the thread that used
// it first: the asynchronous road (the ordinary calls) runs on that thread's event loop, and the
// synchronous road (the load test's worker threads) waits in an event loop of its own, with the kept
// connections on that thread and with connections of its own for the request on any other.
//
// A request that changes data goes out once, over a connection known to be open, and when it fails after
// some of it went out the failure says that the server may have stored it; a request that changes nothing
// goes once more on a new connection when a kept one fails under it before any answer came.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class QUrl;

// One request as it goes over HTTP.
struct TROHttpRequest
{
    QByteArray Body;
    QByteArray ContentType;
    // Sent only when not empty.
    QByteArray SOAPAction;
    // The operation changes nothing on the server (a read): it may go again when a kept connection fails
    // under it. Any other request goes out once, on a connection known to be open.
    bool ChangesNothing = false;
};

// How an exchange ended: either an HTTP answer (of any status) or the transport's own failure.
struct TROHttpAnswer
{
    // Empty when an HTTP answer arrived; otherwise why none did, in words for the user.
    QString TransportError;
    int Status = 0;
    QString Reason;
    // Where a redirecting answer points.
    QString Location;
    QByteArray Body;
    // The failure happened before the request reached any server: the server cannot be reached.
    bool Unreachable = false;
    // Of those, the proxy on the way to the server could not be reached.
    bool ProxyUnreachable = false;
    // The server did not answer in time: it fell silent, or the whole exchange took too long.
    bool TimedOut = false;
    // Of the request an HTTP answer answers: the size of its body, and whether it may change data.
    qint64 RequestBytes = 0;
    bool RequestChangesData = false;
};

// Said of a request that changes data and failed after some of it had gone out: the server may have read it
// whole and carried it out before the failure.
QString RequestMayHaveBeenStored();
// The reason such a request failed, as a sentence of its own, followed by RequestMayHaveBeenStored().
QString FailureAfterRequestWentOut(const QString &why);

class IROTransportChannel
{
public:
    virtual ~IROTransportChannel() = default;

    // Sends and waits on the calling thread; always returns, a failure in TransportError.
    virtual TROHttpAnswer Dispatch(const TROHttpRequest &request) = 0;
    // Sends on the channel's thread and returns at once; done runs on that thread's event loop when the
    // exchange has ended.
    virtual void DispatchAsync(const TROHttpRequest &request,
                               std::function<void(const TROHttpAnswer &)> done) = 0;
};

class TROHTTPChannel : public IROTransportChannel
{
public:
    TROHTTPChannel();
    ~TROHTTPChannel() override;

    const QString &TargetURL() const { return FTargetURL; }
    void setTargetURL(const QString &url) { FTargetURL = url; }

    // The longest silence allowed while a request is sent or its answer received (any byte, the answer's
    // head and framing included, ends a silence); 30 s by default.
    int Timeout() const { return FTimeout; }
    void setTimeout(int milliseconds) { FTimeout = milliseconds; }
    // The longest a whole exchange may take: four time-outs, and one more second for every 16 KiB of
    // the request, so that a server that trickles bytes cannot hold a wait that nobody can cancel.
    int DeadlineFor(qsizetype requestSize) const;

    // The longest a kept connection may have been idle and still carry a request that changes data; 2 s by
    // default, below the idle time-outs of common servers.
    int KeptConnectionIdle() const { return FKeptConnectionIdle; }
    void setKeptConnectionIdle(int milliseconds) { FKeptConnectionIdle = milliseconds; }

    // Larger answers are refused as they arrive; 64 MiB by default.
    qint64 MaxAnswerSize() const { return FMaxAnswerSize; }
    void setMaxAnswerSize(qint64 bytes) { FMaxAnswerSize = bytes; }

    const QString &UserAgent() const { return FUserAgent; }

    // Told of the bytes moved while a request is sent (sending true) and its answer received; total is
    // -1 while unknown. Runs on the thread of the exchange; the wait form shows it.
    using TProgress = std::function<void(bool sending, qint64 transferred, qint64 total)>;
    void setOnProgress(TProgress progress) { FOnProgress = std::move(progress); }

    TROHttpAnswer Dispatch(const TROHttpRequest &request) override;
    void DispatchAsync(const TROHttpRequest &request,
                       std::function<void(const TROHttpAnswer &)> done) override;

private:
    // The connections are the children of the holder, which lives on the exchange's thread.
    void Start(QObject &connections, const TROHttpRequest &request,
               std::function<void(const TROHttpAnswer &)> done, bool retried = false) const;
    // The kept connections of the channel's thread, made on the first request.
    QObject &KeptConnections();

    QString FTargetURL;
    int FTimeout = 30000;
    int FKeptConnectionIdle = 2000;
    qint64 FMaxAnswerSize = 64 * 1024 * 1024;
    QString FUserAgent;
    TProgress FOnProgress;
    std::unique_ptr<QObject> FConnections;
};
