#include "protocol/rochannel.h"

#include "protocol/gzipcoding.h"
#include "protocol/proxysettings.h"
#include "protocol/roexceptions.h"
#include "protocol/rohttpconnection.h"

#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// What the handlers of one exchange learn while it runs.
struct TExchangeState
{
    // The body, decoded.
    QByteArray Body;
    // The body's bytes as they came, and those of the framing around it.
    qint64 Coded = 0;
    qint64 Framing = 0;
    TROHttpHead Head;
    // Decodes a gzip body as it comes.
    std::unique_ptr<TGzipInflater> Inflater;
    // Why the body could not be decoded; empty while it could.
    QString Undecodable;
    bool TooLarge = false;
    bool PastDeadline = false;
    bool Silent = false;
    bool Ended = false;
};

// No server was reached: nobody listens at the address, or the host or the proxy does not exist.
bool IsUnreachable(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::HostNotFoundError ||
           error == QAbstractSocket::ProxyConnectionRefusedError ||
           error == QAbstractSocket::ProxyNotFoundError;
}

// A kept connection that fails before any byte of its answer was most likely closed by the server while
// it was idle.
bool ClosedWhileIdle(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::RemoteHostClosedError || error == QAbstractSocket::NetworkError;
}

QString Size(qint64 bytes)
{
    const qint64 mebibyte = 1024 * 1024;
    return bytes % mebibyte == 0 ? QStringLiteral("%1 MB").arg(bytes / mebibyte)
                                 : QStringLiteral("%1 bytes").arg(bytes);
}

// The time in seconds, cut (never rounded up) to a tenth: the words "longer than" and "for" stay true.
QString Seconds(int milliseconds)
{
    const int tenths = milliseconds / 100;
    if (tenths == 10)
        return QStringLiteral("1 second");
    if (tenths % 10 == 0)
        return QStringLiteral("%1 seconds").arg(tenths / 10);
    return QStringLiteral("%1.%2 seconds").arg(tenths / 10).arg(tenths % 10);
}

QTimer *PreciseSingleShot(QObject *parent, std::function<void()> fire)
{
    auto *timer = new QTimer(parent);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, parent, std::move(fire));
    return timer;
}

// An idle kept connection to the address's server by the same road, or a new one. A request that changes data
// takes only one known to be open (RFC 9110 9.2.2): a kept one that is not gives way.
TROHttpConnection *ConnectionTo(QObject &connections, const QUrl &address, const TProxyChoice &proxy,
                                bool fresh, bool changesData, int keptIdle)
{
    if (!fresh)
        for (TROHttpConnection *connection :
             connections.findChildren<TROHttpConnection *>(Qt::FindDirectChildrenOnly)) {
            if (!connection->Serves(address, proxy.Proxy) || !connection->Idle())
                continue;
            if (!changesData || connection->KnownOpen(keptIdle))
                return connection;
            connection->Abort();
        }
    return new TROHttpConnection(address, proxy, &connections);
}

} // namespace

QString RequestMayHaveBeenStored()
{
    return QStringLiteral("The request had gone out: the Telvo Server may or may not have stored it.");
}

QString FailureAfterRequestWentOut(const QString &why)
{
    return why + (why.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) +
           RequestMayHaveBeenStored();
}

TROHTTPChannel::TROHTTPChannel() : FUserAgent(QStringLiteral("RemObjects SDK")) {}

TROHTTPChannel::~TROHTTPChannel() = default;

int TROHTTPChannel::DeadlineFor(qsizetype requestSize) const
{
    const qint64 deadline = 4LL * FTimeout + requestSize * 1000 / (16 * 1024);
    return static_cast<int>(std::min<qint64>(deadline, INT32_MAX));
}

void TROHTTPChannel::Start(QObject &connections, const TROHttpRequest &request,
                           std::function<void(const TROHttpAnswer &)> done, bool retried) const
{
    // The answer is handed over from the event loop: its receiver may well end this channel.
    QPointer<QObject> holder(&connections);
    const auto answered = [holder, done](const TROHttpAnswer &answer) {
        if (holder)
            QMetaObject::invokeMethod(
                holder.data(), [done, answer] { done(answer); }, Qt::QueuedConnection);
    };
    const QUrl address(FTargetURL);
    const QString scheme = address.scheme().toLower();
    if (address.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        TROHttpAnswer answer;
        answer.TransportError =
            QStringLiteral("Communication with the Telvo Server failed: ") +
            QStringLiteral("The address \"%1\" is not one of HTTP or HTTPS.").arg(FTargetURL);
        return answered(answer);
    }

    // Read for every request: the environment is the site's to set, and nothing is kept of it.
    const TProxyChoice proxy = TProxySettings::FromEnvironment().For(address);
    if (!proxy.Error.isEmpty()) {
        TROHttpAnswer answer;
        answer.TransportError = QStringLiteral("Communication with the Telvo Server failed: ") + proxy.Error;
        return answered(answer);
    }

    QPointer<TROHttpConnection> connection =
        ConnectionTo(connections, address, proxy, retried, !request.ChangesNothing, FKeptConnectionIdle);
    const bool reused = connection->Idle();
    auto state = std::make_shared<TExchangeState>();
    const qint64 limit = FMaxAnswerSize;
    const int timeout = FTimeout;
    const int deadlineTime = DeadlineFor(request.Body.size());
    // The exchange's timers, gone when it ends.
    auto *exchange = new QObject(&connections);

    const auto end = [this, &connections, request, done, answered, state, exchange, connection, reused,
                      retried, limit, timeout,
                      deadlineTime](const QString &error, QAbstractSocket::SocketError code) {
        if (state->Ended)
            return;
        state->Ended = true;
        exchange->deleteLater();
        // A connection already gone is taken to have carried all of the request and some of the answer.
        const bool requestStarted = !connection || connection->RequestStarted();
        const bool answerStarted = !connection || connection->AnswerStarted();
        const bool givenUp =
            state->TooLarge || state->PastDeadline || state->Silent || !state->Undecodable.isEmpty();
        // A kept connection closed under the request goes again once, on a new connection: a request that
        // changes nothing whenever no byte of its answer came, one that changes data only when none of it
        // had gone out.
        if (!givenUp && !error.isEmpty() && reused && !retried && !answerStarted && ClosedWhileIdle(code) &&
            (request.ChangesNothing || !requestStarted))
            return Start(connections, request, done, true);
        TROHttpAnswer answer;
        answer.TimedOut = state->PastDeadline || state->Silent;
        if (state->TooLarge) {
            answer.TransportError =
                QStringLiteral("The answer of the Telvo Server is larger than %1 and was refused.")
                    .arg(Size(limit));
        } else if (state->PastDeadline) {
            answer.TransportError =
                QStringLiteral("The Telvo Server took longer than %1 to answer, so the request was given up.")
                    .arg(Seconds(deadlineTime));
        } else if (state->Silent) {
            answer.TransportError =
                QStringLiteral("The Telvo Server sent nothing for %1, so the request was given up.")
                    .arg(Seconds(timeout));
        } else if (!state->Undecodable.isEmpty()) {
            answer.TransportError =
                QStringLiteral("Communication with the Telvo Server failed: ") +
                QStringLiteral("The server's answer could not be read: %1.").arg(state->Undecodable);
        } else if (error.isEmpty()) {
            answer.Status = state->Head.Status;
            answer.Reason = state->Head.Reason;
            answer.Location = state->Head.Location;
            answer.Body = state->Body;
            answer.RequestBytes = request.Body.size();
            answer.RequestChangesData = !request.ChangesNothing;
        } else {
            answer.TransportError = QStringLiteral("Communication with the Telvo Server failed: ") + error;
            answer.Unreachable = IsUnreachable(code);
            answer.ProxyUnreachable = code == QAbstractSocket::ProxyConnectionRefusedError ||
                                      code == QAbstractSocket::ProxyNotFoundError;
        }
        // A proxy that asks for a log-on has passed nothing on.
        if (!answer.TransportError.isEmpty() && !request.ChangesNothing && requestStarted &&
            code != QAbstractSocket::ProxyAuthenticationRequiredError) {
            if (!answer.TransportError.endsWith(QLatin1Char('.')))
                answer.TransportError += QLatin1Char('.');
            answer.TransportError += QLatin1Char(' ') + RequestMayHaveBeenStored();
        }
        answered(answer);
    };
    const auto giveUp = [state, connection, end] {
        if (connection)
            connection->Abort();
        end(QStringLiteral("given up"), QAbstractSocket::UnknownSocketError);
    };

    // Both waits are precise: a coarse timer may end a wait up to 5 % before its time.
    auto *deadline = PreciseSingleShot(exchange, [state, giveUp] {
        state->PastDeadline = true;
        giveUp();
    });
    deadline->start(deadlineTime);
    // The silence allowed: every byte sent or received (head and framing too) starts it again.
    auto *silence = PreciseSingleShot(exchange, [state, giveUp] {
        state->Silent = true;
        giveUp();
    });
    silence->start(timeout);
    QPointer<QTimer> silenceTimer(silence);
    const auto heard = [silenceTimer, timeout] {
        if (silenceTimer)
            silenceTimer->start(timeout);
    };
    // The body and the framing around it count; the head has its own bound.
    const auto refuseWhenTooLarge = [state, limit, giveUp](qint64 size) {
        if (size > limit && !state->TooLarge) {
            state->TooLarge = true;
            giveUp();
        }
    };

    const TProgress progress = FOnProgress;
    TROHttpConnection::TEvents events;
    events.Moved = heard;
    events.Sent = [progress](qint64 sent, qint64 total) {
        if (progress)
            progress(true, sent, total);
    };
    events.Head = [state, refuseWhenTooLarge](const TROHttpHead &head) {
        state->Head = head;
        if (head.Gzip)
            state->Inflater = std::make_unique<TGzipInflater>();
        if (head.Length >= 0)
            refuseWhenTooLarge(head.Length);
    };
    // The limit holds for the bytes as they come and for the body decoded: a small gzip body may stand for
    // far more, and is refused as soon as its decoding passes the limit.
    events.Received = [state, progress, refuseWhenTooLarge, limit, connection, end](const QByteArray &bytes) {
        state->Coded += bytes.size();
        refuseWhenTooLarge(state->Coded + state->Framing);
        if (state->TooLarge)
            return;
        if (!state->Inflater)
            state->Body += bytes;
        else if (const TGzipInflater::TResult result = state->Inflater->Take(bytes, state->Body, limit);
                 result != TGzipInflater::TResult::Taken) {
            if (result == TGzipInflater::TResult::TooLarge)
                return refuseWhenTooLarge(limit + 1);
            state->Undecodable = QStringLiteral("its gzip coding is damaged");
            if (connection)
                connection->Abort();
            return end(state->Undecodable, QAbstractSocket::UnknownSocketError);
        }
        if (progress)
            progress(false, state->Coded, state->Head.Length);
    };
    events.Framing = [state, refuseWhenTooLarge](qint64 bytes) {
        state->Framing += bytes;
        refuseWhenTooLarge(state->Coded + state->Framing);
    };
    events.Ended = [state, end](const QString &error, QAbstractSocket::SocketError code) {
        if (error.isEmpty() && state->Inflater && !state->Inflater->Whole())
            state->Undecodable = QStringLiteral("its gzip coding ends before its last member does");
        end(error, code);
    };

    QByteArray head = "Content-Type: " + request.ContentType + "\r\n";
    if (!request.SOAPAction.isEmpty())
        head += "SOAPAction: " + request.SOAPAction + "\r\n";
    head += "User-Agent: " + FUserAgent.toLatin1() + "\r\n";
    // A record's XML shrinks about tenfold: over a clinic's slow link an opening takes a tenth of the time.
    head += "Accept-Encoding: gzip\r\n";
    // A redirect is reported, never followed: a record is not posted to an address nobody configured.
    // TLS errors are never ignored: an answer over a connection whose certificate does not verify is not
    // read.
    connection->Send(address, head, request.Body, std::move(events));
}

QObject &TROHTTPChannel::KeptConnections()
{
    if (!FConnections)
        FConnections = std::make_unique<QObject>();
    return *FConnections;
}

TROHttpAnswer TROHTTPChannel::Dispatch(const TROHttpRequest &request)
{
    std::unique_ptr<QObject> ownConnections;
    QObject *connections = &KeptConnections();
    if (connections->thread() != QThread::currentThread()) {
        ownConnections = std::make_unique<QObject>();
        connections = ownConnections.get();
    }
    QEventLoop loop;
    TROHttpAnswer result;
    bool ended = false;
    Start(*connections, request, [&](const TROHttpAnswer &answer) {
        result = answer;
        ended = true;
        loop.quit();
    });
    if (!ended)
        loop.exec();
    return result;
}

void TROHTTPChannel::DispatchAsync(const TROHttpRequest &request,
                                   std::function<void(const TROHttpAnswer &)> done)
{
    if (FConnections && FConnections->thread() != QThread::currentThread())
        throw EROException(
            QStringLiteral("A channel's asynchronous requests must stay on the thread that began them"));
    Start(KeptConnections(), request, std::move(done));
}
