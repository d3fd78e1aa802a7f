#include "protocol/rohttpconnection.h"

#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Kept below an idle time-out that the server gives.
constexpr qint64 ServerIdleMargin = 1000;

bool IsTls(const QUrl &address)
{
    return address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

int DefaultPort(const QUrl &address)
{
    return address.port(IsTls(address) ? 443 : 80);
}

// "host:port" as a request names its server, with an IPv6 address in brackets; the port only when the
// address gives one, unless it is always wanted.
QByteArray Authority(const QUrl &address, bool withPort)
{
    QByteArray host = address.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (withPort || address.port() != -1)
        host += ':' + QByteArray::number(DefaultPort(address));
    return host;
}

// The proxy's user and password, percent-decoded, as a basic Proxy-Authorization line; none without a user.
QByteArray ProxyAuthorization(const QUrl &proxy)
{
    if (proxy.userName().isEmpty())
        return {};
    const QString credentials =
        proxy.userName(QUrl::FullyDecoded) + QLatin1Char(':') + proxy.password(QUrl::FullyDecoded);
    return "Proxy-Authorization: Basic " + credentials.toUtf8().toBase64() + "\r\n";
}

QString ProxyName(const QUrl &proxy)
{
    return QString::fromLatin1(Authority(proxy, true));
}

} // namespace

TROHttpConnection::TROHttpConnection(const QUrl &server, const TProxyChoice &proxy, QObject *parent)
    : QObject(parent), FServer(server), FProxy(proxy)
{
}

TROHttpConnection::~TROHttpConnection()
{
    CloseDuplicate();
}

bool TROHttpConnection::Serves(const QUrl &address, const QUrl &proxy) const
{
    return proxy == FProxy.Proxy && IsTls(address) == IsTls(FServer) &&
           address.host().compare(FServer.host(), Qt::CaseInsensitive) == 0 &&
           DefaultPort(address) == DefaultPort(FServer);
}

bool TROHttpConnection::Idle() const
{
    return FSocket && FConnected && !FBusy && FKeepAlive && !FBroken &&
           FSocket->state() == QAbstractSocket::ConnectedState && FSocket->bytesAvailable() == 0;
}

bool TROHttpConnection::KnownOpen(int maxIdleMilliseconds) const
{
    // A server that gives its idle time-out closes at it by its own clock, which started before the client's
    // and may be coarse: a margin stays below it, and a time-out of a second or less leaves no time at all.
    qint64 maxIdle = maxIdleMilliseconds;
    if (FServerIdleSeconds >= 0)
        maxIdle = std::min(maxIdle, FServerIdleSeconds * 1000 - ServerIdleMargin);
    if (!Idle() || !FIdleSince.isValid() || (FServerIdleSeconds >= 0 && maxIdle <= 0) ||
        FIdleSince.elapsed() > maxIdle)
        return false;
    // The socket learns of a close or of bytes only when the event loop next looks; the system already
    // knows.
    pollfd descriptor{static_cast<int>(FSocket->socketDescriptor()), POLLIN | POLLRDHUP, 0};
    return descriptor.fd >= 0 && poll(&descriptor, 1, 0) == 0;
}

void TROHttpConnection::Send(const QUrl &address, const QByteArray &headLines, const QByteArray &body,
                             TEvents events)
{
    FEvents = std::move(events);
    FBusy = true;
    FAnswerStarted = false;
    ++FExchanges;
    FAnswer = std::make_unique<TAnswerFraming>(TAnswerFraming::TKind::Answer, AnswerEvents());
    FWritten = 0;
    FBodySize = body.size();

    const QByteArray host = Authority(address, false);
    // A proxy is sent the whole address of a plain request (RFC 9112 3.2.2); a tunnel carries it as it goes
    // to the server.
    const bool toProxy = !FProxy.Proxy.isEmpty() && !IsTls(FServer);
    const QByteArray target = (toProxy ? "http://" + host : QByteArray()) +
                              address.path(QUrl::FullyEncoded).toLatin1() +
                              (address.hasQuery() ? '?' + address.query(QUrl::FullyEncoded).toLatin1() : "");
    const QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" +
                            (toProxy ? ProxyAuthorization(FProxy.Proxy) : QByteArray()) + headLines +
                            "Content-Length: " + QByteArray::number(body.size()) +
                            "\r\nConnection: keep-alive\r\n\r\n";
    FHeadSize = head.size();
    FRequest = head + body;
    if (FConnected)
        Write();
    else if (!FSocket)
        Connect();
}

void TROHttpConnection::Abort()
{
    // The events stay until the connection goes: the caller may be inside one of them.
    FBusy = false;
    FBroken = true;
    if (FAnswer)
        FAnswer->Stop();
    CloseDuplicate();
    if (FSocket)
        FSocket->abort();
    deleteLater();
}

void TROHttpConnection::Connect()
{
    const bool tls = IsTls(FServer);
    const bool proxied = !FProxy.Proxy.isEmpty();
    QSslSocket *secure = tls ? new QSslSocket(this) : nullptr;
    FSocket = secure ? secure : new QTcpSocket(this);
    // The proxy, when there is one, is this connection's own: Qt's default choice never applies on top.
    FSocket->setProxy(QNetworkProxy::NoProxy);
    connect(FSocket, &QAbstractSocket::connected, this, [this, tls, proxied] {
        FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (tls && proxied)
            return OpenTunnel();
        if (!tls) {
            // Qt closes its descriptor as soon as a write fails, and with it the bytes of an answer that
            // arrived before the server's reset; a second descriptor keeps them readable.
            FDuplicate = fcntl(static_cast<int>(FSocket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
            FConnected = true;
            Write();
        }
    });
    if (secure)
        connect(secure, &QSslSocket::encrypted, this, [this] {
            FConnected = true;
            Write();
        });
    connect(FSocket, &QIODevice::readyRead, this, &TROHttpConnection::Read);
    connect(FSocket, &QIODevice::bytesWritten, this, [this](qint64 bytes) {
        if (FBusy && FEvents.Moved)
            FEvents.Moved();
        // The tunnel request is the proxy's, none of the request to the server.
        if (!FConnected || !FBusy)
            return;
        FWritten += bytes;
        const qint64 body = std::min(std::max<qint64>(FWritten - FHeadSize, 0), FBodySize);
        if (body > 0 && FEvents.Sent)
            FEvents.Sent(body, FBodySize);
    });
    connect(
        FSocket, &QAbstractSocket::errorOccurred, this, [this, proxied](QAbstractSocket::SocketError code) {
            if (code == QAbstractSocket::RemoteHostClosedError)
                return Closed();
            // Until the proxy takes the connection, it is the proxy that cannot be reached, not the server.
            if (proxied && FSocket->state() != QAbstractSocket::ConnectedState && !FTunnelling && !FConnected)
                return Fail(QStringLiteral("The proxy server %1 set in %2 could not be reached (%3).")
                                .arg(ProxyName(FProxy.Proxy), FProxy.Variable, FSocket->errorString()),
                            code == QAbstractSocket::HostNotFoundError
                                ? QAbstractSocket::ProxyNotFoundError
                                : QAbstractSocket::ProxyConnectionRefusedError);
            if (FTunnelling)
                return FailTunnel(FSocket->errorString(), code);
            Fail(FSocket->errorString(), code);
        });
    connect(FSocket, &QAbstractSocket::disconnected, this, &TROHttpConnection::Closed);
    if (proxied)
        FSocket->connectToHost(FProxy.Proxy.host(), FProxy.Proxy.port());
    else if (secure)
        secure->connectToHostEncrypted(FServer.host(), DefaultPort(FServer));
    else
        FSocket->connectToHost(FServer.host(), DefaultPort(FServer));
}

void TROHttpConnection::OpenTunnel()
{
    FTunnelling = true;
    TAnswerFraming::TEvents events;
    events.Head = [this](const TROHttpHead &head) { FTunnelHead = head; };
    FTunnelAnswer = std::make_unique<TAnswerFraming>(TAnswerFraming::TKind::Tunnel, std::move(events));
    const QByteArray server = Authority(FServer, true);
    FSocket->write("CONNECT " + server + " HTTP/1.1\r\nHost: " + server + "\r\n" +
                   ProxyAuthorization(FProxy.Proxy) + "\r\n");
}

void TROHttpConnection::ReadTunnelAnswer()
{
    const TAnswerFraming::TOutcome outcome = FTunnelAnswer->Take(FSocket->readAll());
    if (FBusy && FEvents.Moved)
        FEvents.Moved();
    const QString proxy = ProxyName(FProxy.Proxy);
    const QString refused = QStringLiteral("The proxy server %1 did not open a connection to %2: it gave %3.")
                                .arg(proxy, QString::fromLatin1(Authority(FServer, true)));
    switch (outcome) {
    case TAnswerFraming::TOutcome::Reading:
        return;
    case TAnswerFraming::TOutcome::HeadTooLong:
        return Fail(QStringLiteral("The proxy server %1 gave an answer too long for a proxy.").arg(proxy),
                    QAbstractSocket::ProxyProtocolError);
    case TAnswerFraming::TOutcome::NotHttp:
        return Fail(refused.arg(QStringLiteral("an answer that is not HTTP")),
                    QAbstractSocket::ProxyProtocolError);
    case TAnswerFraming::TOutcome::Unreadable:
        return Fail(
            refused.arg(QStringLiteral("an answer that could not be read (%1)").arg(FTunnelAnswer->Why())),
            QAbstractSocket::ProxyProtocolError);
    case TAnswerFraming::TOutcome::Whole:
        break;
    }
    if (FTunnelHead.Status == 407)
        return FailProxyLogOn();
    if (FTunnelHead.Status >= 300)
        return Fail(refused.arg(QStringLiteral("HTTP status %1%2")
                                    .arg(FTunnelHead.Status)
                                    .arg(FTunnelHead.Reason.isEmpty()
                                             ? QString()
                                             : QStringLiteral(" (%1)").arg(FTunnelHead.Reason))),
                    QAbstractSocket::ProxyProtocolError);
    // The server speaks only after the client's first TLS bytes: anything sooner is the proxy's mistake.
    if (FTunnelAnswer->Beyond() > 0)
        return Fail(
            QStringLiteral("The proxy server %1 sent more than its answer to the tunnel request.").arg(proxy),
            QAbstractSocket::ProxyProtocolError);
    FTunnelling = false;
    FTunnelAnswer.reset();
    auto *secure = static_cast<QSslSocket *>(FSocket);
    // The certificate is the server's, not the proxy's.
    secure->setPeerVerifyName(FServer.host());
    secure->startClientEncryption();
}

void TROHttpConnection::FailProxyLogOn()
{
    const QString proxy = ProxyName(FProxy.Proxy);
    const QString text =
        FProxy.Proxy.userName().isEmpty()
            ? QStringLiteral(
                  "The proxy server %1 asks for a log-on (HTTP status 407). Give its user name and "
                  "password in %2, as http://user:password@%1, or ask your IT department.")
            : QStringLiteral("The proxy server %1 did not accept the user name and password given in %2 "
                             "(HTTP status 407). Check them, or ask your IT department.");
    Fail(text.arg(proxy, FProxy.Variable), QAbstractSocket::ProxyAuthenticationRequiredError);
}

void TROHttpConnection::FailTunnel(const QString &error, QAbstractSocket::SocketError code)
{
    const QString proxy =
        QStringLiteral("The proxy server %1 set in %2").arg(ProxyName(FProxy.Proxy), FProxy.Variable);
    const QString server = QString::fromLatin1(Authority(FServer, true));
    Fail(code == QAbstractSocket::RemoteHostClosedError
             ? QStringLiteral("%1 closed the connection before it answered the request for a tunnel to %2.")
                   .arg(proxy, server)
             : QStringLiteral("%1 failed before it answered the request for a tunnel to %2: %3.")
                   .arg(proxy, server, error),
         code);
}

void TROHttpConnection::Write()
{
    if (FRequest.isEmpty())
        return;
    FSocket->write(FRequest);
    FRequest.clear();
}

void TROHttpConnection::Read()
{
    if (FTunnelling)
        return ReadTunnelAnswer();
    Take(FSocket->readAll());
}

void TROHttpConnection::ReadWhatArrived()
{
    if (FSocket->bytesAvailable() > 0)
        Read();
    char bytes[16 * 1024];
    qsizetype received = 0;
    while (FBusy && FDuplicate >= 0 && (received = ::recv(FDuplicate, bytes, sizeof bytes, MSG_DONTWAIT)) > 0)
        Take(QByteArray(bytes, received));
    CloseDuplicate();
}

void TROHttpConnection::CloseDuplicate()
{
    if (FDuplicate >= 0)
        ::close(FDuplicate);
    FDuplicate = -1;
}

void TROHttpConnection::Take(const QByteArray &bytes)
{
    if (!FBusy) {
        // Bytes nobody asked for: the connection no longer knows where an answer begins.
        if (!bytes.isEmpty())
            FBroken = true;
        return;
    }
    if (bytes.isEmpty())
        return;
    FAnswerStarted = true;
    if (FEvents.Moved)
        FEvents.Moved();
    if (FBusy)
        Followed(FAnswer->Take(bytes));
}

TAnswerFraming::TEvents TROHttpConnection::AnswerEvents()
{
    TAnswerFraming::TEvents events;
    events.Head = [this](const TROHttpHead &head) {
        // Only a proxy asks for a log-on of its own; the request went no further.
        if (head.Status == 407 && !FProxy.Proxy.isEmpty() && !IsTls(FServer))
            return FailProxyLogOn();
        FKeepAlive = head.KeepAlive;
        // An answer without a time-out leaves the one an earlier answer gave.
        if (head.IdleSeconds >= 0)
            FServerIdleSeconds = head.IdleSeconds;
        if (FEvents.Head)
            FEvents.Head(head);
    };
    events.Body = [this](const QByteArray &bytes) {
        if (FEvents.Received)
            FEvents.Received(bytes);
    };
    events.Framing = [this](qint64 bytes) {
        if (FEvents.Framing)
            FEvents.Framing(bytes);
    };
    return events;
}

void TROHttpConnection::Followed(TAnswerFraming::TOutcome outcome)
{
    if (!FBusy)
        return;
    switch (outcome) {
    case TAnswerFraming::TOutcome::Reading:
        return;
    case TAnswerFraming::TOutcome::Whole:
        return Finish();
    case TAnswerFraming::TOutcome::NotHttp:
        return Fail(QStringLiteral("The answer is not HTTP."), QAbstractSocket::UnknownSocketError);
    case TAnswerFraming::TOutcome::HeadTooLong:
        return Fail(QStringLiteral("The answer's headers are too long."),
                    QAbstractSocket::UnknownSocketError);
    case TAnswerFraming::TOutcome::Unreadable:
        return Fail(QStringLiteral("The server's answer could not be read: %1.").arg(FAnswer->Why()),
                    QAbstractSocket::UnknownSocketError);
    }
}

void TROHttpConnection::Finish()
{
    FBusy = false;
    // Bytes beyond the answer belong to no request.
    if (FAnswer->Beyond() > 0)
        FKeepAlive = false;
    if (!FKeepAlive) {
        FBroken = true;
        FSocket->disconnectFromHost();
        deleteLater();
    } else {
        FIdleSince.start();
    }
    const TEvents events = std::exchange(FEvents, TEvents());
    if (events.Ended)
        events.Ended(QString(), QAbstractSocket::UnknownSocketError);
}

void TROHttpConnection::Fail(const QString &error, QAbstractSocket::SocketError code)
{
    const bool busy = FBusy;
    FBusy = false;
    FBroken = true;
    if (FAnswer)
        FAnswer->Stop();
    deleteLater();
    CloseDuplicate();
    if (FSocket)
        FSocket->abort();
    const TEvents events = std::exchange(FEvents, TEvents());
    if (busy && events.Ended)
        events.Ended(error, code);
}

void TROHttpConnection::Closed()
{
    // A server may answer before it has read the whole request and then close, so that the rest of the
    // request meets a reset (RFC 9112 9.3): an answer that arrived whole is still the answer.
    if (FBusy)
        ReadWhatArrived();
    if (FBusy && FTunnelling)
        return FailTunnel(QString(), QAbstractSocket::RemoteHostClosedError);
    if (FBusy && FAnswer->Close() == TAnswerFraming::TOutcome::Whole)
        return Finish();
    if (FBusy)
        return Fail(FSocket->errorString().isEmpty() ? QStringLiteral("The remote host closed the connection")
                                                     : FSocket->errorString(),
                    QAbstractSocket::RemoteHostClosedError);
    FBroken = true;
    deleteLater();
}
