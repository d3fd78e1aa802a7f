#include "protocol/rochannel.h"

#include "protocol/roexceptions.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// What the handlers of one reply learn while it runs.
struct TExchangeState
{
    QByteArray Body;
    bool TooLarge = false;
    bool PastDeadline = false;
};

bool IsHttpAnswer(QNetworkReply::NetworkError error)
{
    // Content and server errors are HTTP statuses that came with a body; the network, proxy and protocol
    // errors mean that no whole answer arrived.
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// No server was reached: nobody listens at the address, or the host or the proxy does not exist.
bool IsUnreachable(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError ||
           error == QNetworkReply::ProxyConnectionRefusedError || error == QNetworkReply::ProxyNotFoundError;
}

QString Size(qint64 bytes)
{
    const qint64 mebibyte = 1024 * 1024;
    return bytes % mebibyte == 0 ? QStringLiteral("%1 MB").arg(bytes / mebibyte)
                                 : QStringLiteral("%1 bytes").arg(bytes);
}

QString Seconds(int milliseconds)
{
    const int seconds = (milliseconds + 999) / 1000;
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

QTimer *PreciseSingleShot(QNetworkReply *reply, std::function<void()> fire)
{
    auto *timer = new QTimer(reply);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, std::move(fire));
    return timer;
}

} // namespace

TROHTTPChannel::TROHTTPChannel() : FUserAgent(QStringLiteral("RemObjects SDK")) {}

TROHTTPChannel::~TROHTTPChannel() = default;

int TROHTTPChannel::DeadlineFor(qsizetype requestSize) const
{
    const qint64 deadline = 4LL * FTimeout + requestSize * 1000 / (16 * 1024);
    return static_cast<int>(std::min<qint64>(deadline, INT32_MAX));
}

void TROHTTPChannel::Start(QNetworkAccessManager &manager, const TROHttpRequest &request,
                           std::function<void(const TROHttpAnswer &)> done) const
{
    QNetworkRequest http{QUrl(FTargetURL)};
    http.setHeader(QNetworkRequest::ContentTypeHeader, request.ContentType);
    if (!request.SOAPAction.isEmpty())
        http.setRawHeader("SOAPAction", request.SOAPAction);
    http.setHeader(QNetworkRequest::UserAgentHeader, FUserAgent);
    // A redirect is reported, never followed: a record is not posted to an address nobody configured.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // TLS errors are never ignored: an answer over a connection whose certificate does not verify is not
    // read.
    QNetworkReply *reply = manager.post(http, request.Body);

    auto state = std::make_shared<TExchangeState>();
    const qint64 limit = FMaxAnswerSize;
    const int timeout = FTimeout;
    const int deadlineTime = DeadlineFor(request.Body.size());

    // Both waits are precise: a coarse timer may end a wait up to 5 % before its time.
    auto *deadline = PreciseSingleShot(reply, [reply, state] {
        state->PastDeadline = true;
        reply->abort();
    });
    deadline->start(deadlineTime);
    // The silence allowed: every byte sent or received starts it again.
    auto *silence = PreciseSingleShot(reply, [reply] { reply->abort(); });
    silence->start(timeout);
    const auto heard = [silence, timeout] { silence->start(timeout); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, silence, heard);
    QObject::connect(reply, &QNetworkReply::downloadProgress, silence, heard);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, silence, heard);

    if (FOnProgress) {
        const TProgress progress = FOnProgress;
        // Qt ends an upload with a report of 0 of 0 bytes, which would read as a new, empty upload.
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 sent, qint64 total) {
            if (sent > 0 || total > 0)
                progress(true, sent, total);
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [progress](qint64 received, qint64 total) { progress(false, received, total); });
    }

    const auto refuseWhenTooLarge = [reply, state, limit](qint64 size) {
        if (size > limit && !state->TooLarge) {
            state->TooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseWhenTooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            refuseWhenTooLarge(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, refuseWhenTooLarge] {
        if (state->TooLarge)
            return;
        state->Body += reply->readAll();
        refuseWhenTooLarge(state->Body.size());
    });
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, state, limit, timeout, deadlineTime, done] {
            TROHttpAnswer answer;
            const QNetworkReply::NetworkError error = reply->error();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (state->TooLarge) {
                answer.TransportError =
                    QStringLiteral("The answer of the Telvo Server is larger than %1 and was refused.")
                        .arg(Size(limit));
            } else if (state->PastDeadline) {
                answer.TransportError =
                    QStringLiteral(
                        "The Telvo Server took longer than %1 to answer, so the request was given up.")
                        .arg(Seconds(deadlineTime));
            } else if (error == QNetworkReply::OperationCanceledError ||
                       error == QNetworkReply::TimeoutError) {
                answer.TransportError =
                    QStringLiteral("The Telvo Server sent nothing for %1, so the request was given up.")
                        .arg(Seconds(timeout));
            } else if (status.isValid() && IsHttpAnswer(error)) {
                answer.Status = status.toInt();
                answer.Reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
                answer.Location = reply->header(QNetworkRequest::LocationHeader).toUrl().toString();
                answer.Body = state->Body + reply->readAll();
            } else {
                answer.TransportError =
                    QStringLiteral("Communication with the Telvo Server failed: ") + reply->errorString();
                answer.Unreachable = IsUnreachable(error);
            }
            reply->deleteLater();
            done(answer);
        });
}

TROHttpAnswer TROHTTPChannel::Dispatch(const TROHttpRequest &request)
{
    QNetworkAccessManager manager;
    QEventLoop loop;
    TROHttpAnswer result;
    bool ended = false;
    Start(manager, request, [&](const TROHttpAnswer &answer) {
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
    if (!FManager)
        FManager = std::make_unique<QNetworkAccessManager>();
    else if (FManager->thread() != QThread::currentThread())
        throw EROException(
            QStringLiteral("A channel's asynchronous requests must stay on the thread that began them"));
    Start(*FManager, request, std::move(done));
}
