#include "protocol/rohttpconnection.h"

#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A head longer than this is no answer of a record server.
constexpr qsizetype MaxHeadBytes = 64 * 1024;
// A chunk's size line: at most 16 hexadecimal digits and an extension, which no record server sends.
constexpr qsizetype MaxChunkLineBytes = 512;
constexpr qsizetype MaxChunkSizeDigits = 16;
// The trailer's lines together, bounded as a head is.
constexpr qsizetype MaxTrailerBytes = MaxHeadBytes;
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

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only digits, as RFC 9112 has a Content-Length: no sign, no blank within, no list, no hexadecimal.
std::optional<qint64> PlainLength(const QByteArray &value)
{
    if (value.isEmpty() ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A byte of a token (RFC 9110 5.6.2).
bool IsTokenChar(char c)
{
    return IsDecimalDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// A control byte, NUL included, other than a horizontal tab.
bool IsControl(char c)
{
    return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
}

// A line end other than CR LF among the bytes from the one given: readers that honour a bare LF or CR would
// split the lines elsewhere. A CR at the very end is not yet one while more bytes may follow.
bool HasBareLineEnd(QByteArrayView bytes, qsizetype from, bool whole)
{
    for (qsizetype i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return true;
        if (bytes[i] == '\r' && (i + 1 < bytes.size() ? bytes[i + 1] != '\n' : whole))
            return true;
    }
    return false;
}

// The status line's parts: "HTTP/1.", one digit, a blank, three digits, then nothing or a blank and the
// reason (RFC 9112 4).
struct TStatusLine
{
    int Minor = 0;
    int Status = 0;
    QByteArray Reason;
};

std::optional<TStatusLine> StatusLine(QByteArrayView line)
{
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || !IsDecimalDigit(line[7]) || line[8] != ' ' ||
        !std::all_of(line.begin() + 9, line.begin() + 12, IsDecimalDigit) ||
        (line.size() > 12 && line[12] != ' '))
        return std::nullopt;
    TStatusLine status;
    status.Minor = line[7] - '0';
    status.Status = line.sliced(9, 3).toInt();
    status.Reason = line.sliced(std::min<qsizetype>(13, line.size())).toByteArray();
    // Codes outside these are no HTTP status (RFC 9110 15).
    if (status.Status < 100 || status.Status > 599)
        return std::nullopt;
    return status;
}

// Skips optional blanks from at.
qsizetype SkipBlanks(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// The end of the token at at, or at itself when none begins there.
qsizetype TokenEnd(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && IsTokenChar(text[at]))
        ++at;
    return at;
}

// The end of the quoted string at at (after its closing quote), or -1 when it is not one whole (RFC 9110
// 5.6.4): no control byte within, a backslash quoting one visible byte or blank.
qsizetype QuotedStringEnd(QByteArrayView text, qsizetype at)
{
    if (at >= text.size() || text[at] != '"')
        return -1;
    for (++at; at < text.size(); ++at) {
        if (IsControl(text[at]))
            return -1;
        if (text[at] == '"')
            return at + 1;
        if (text[at] == '\\' && (++at >= text.size() || IsControl(text[at])))
            return -1;
    }
    return -1;
}

// A chunk's extensions after its size: each a ";", a name and optionally "=" and a token or a quoted string,
// with optional blanks around ";" and "=" (RFC 9112 7.1.1). Blanks alone are none.
bool ChunkExtensionsAreWellFormed(QByteArrayView text)
{
    qsizetype at = 0;
    while (at < text.size()) {
        at = SkipBlanks(text, at);
        if (at >= text.size() || text[at] != ';')
            return false;
        at = SkipBlanks(text, at + 1);
        const qsizetype nameEnd = TokenEnd(text, at);
        if (nameEnd == at)
            return false;
        at = SkipBlanks(text, nameEnd);
        if (at < text.size() && text[at] == '=') {
            at = SkipBlanks(text, at + 1);
            const qsizetype valueEnd =
                at < text.size() && text[at] == '"' ? QuotedStringEnd(text, at) : TokenEnd(text, at);
            if (valueEnd <= at)
                return false;
            at = valueEnd;
        }
    }
    return true;
}

// The elements of a comma-separated field value, without the blanks around them (RFC 9110 5.6.1).
QList<QByteArray> ListElements(const QByteArray &value)
{
    QList<QByteArray> elements;
    for (const QByteArray &element : value.split(','))
        if (!element.trimmed().isEmpty())
            elements.append(element.trimmed());
    return elements;
}

// The seconds of "timeout=" in a Keep-Alive field, when it gives them as a plain number.
std::optional<qint64> KeepAliveTimeout(const QByteArray &value)
{
    for (const QByteArray &element : ListElements(value)) {
        const qsizetype equals = element.indexOf('=');
        if (equals < 0 || element.left(equals).trimmed().compare("timeout", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray seconds = element.mid(equals + 1).trimmed();
        if (!seconds.isEmpty() && seconds.size() <= 9 &&
            std::all_of(seconds.begin(), seconds.end(), IsDecimalDigit))
            return seconds.toLongLong();
    }
    return std::nullopt;
}

// The head's field lines without their line ends, a folded line joined to the field it continues (RFC 9112
// 5.2).
QList<QByteArray> FieldLines(const QList<QByteArray> &lines)
{
    QList<QByteArray> fields;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && IsBlank(line.front()) && !fields.isEmpty())
            fields.last() += ' ' + line.trimmed();
        else
            fields.append(line);
    }
    return fields;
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
    FPart = TPart::Head;
    FBuffer.clear();
    FSearched = 0;
    FHeadBytes = 0;
    FTrailerBytes = 0;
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
    connect(FSocket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError code) {
        if (code == QAbstractSocket::RemoteHostClosedError)
            return Closed();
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
    const QByteArray server = Authority(FServer, true);
    FSocket->write("CONNECT " + server + " HTTP/1.1\r\nHost: " + server + "\r\n" +
                   ProxyAuthorization(FProxy.Proxy) + "\r\n");
}

void TROHttpConnection::ReadTunnelAnswer()
{
    FTunnelAnswer += FSocket->readAll();
    if (FBusy && FEvents.Moved)
        FEvents.Moved();
    const qsizetype end = FTunnelAnswer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (FTunnelAnswer.size() > MaxHeadBytes)
            Fail(QStringLiteral("The proxy server %1 gave an answer too long for a proxy.")
                     .arg(ProxyName(FProxy.Proxy)),
                 QAbstractSocket::ProxyProtocolError);
        return;
    }
    const QByteArray head = FTunnelAnswer.left(end);
    const QByteArray rest = FTunnelAnswer.mid(end + 4);
    FTunnelAnswer.clear();
    const qsizetype lineEnd = head.indexOf("\r\n");
    const std::optional<TStatusLine> status =
        StatusLine(QByteArrayView(head).first(lineEnd < 0 ? head.size() : lineEnd));
    if (status && status->Status < 200) {
        // An interim answer: the real one follows.
        FTunnelAnswer = rest;
        return ReadTunnelAnswer();
    }
    if (status && status->Status == 407)
        return FailProxyLogOn();
    if (!status || status->Status >= 300) {
        const QString answer =
            status ? QStringLiteral("HTTP status %1%2")
                         .arg(status->Status)
                         .arg(status->Reason.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" (%1)").arg(QString::fromLatin1(status->Reason)))
                   : QStringLiteral("an answer that is not HTTP");
        return Fail(QStringLiteral("The proxy server %1 did not open a connection to %2: it gave %3.")
                        .arg(ProxyName(FProxy.Proxy), QString::fromLatin1(Authority(FServer, true)), answer),
                    QAbstractSocket::ProxyProtocolError);
    }
    // The server speaks only after the client's first TLS bytes: anything sooner is the proxy's mistake.
    if (!rest.isEmpty())
        return Fail(QStringLiteral("The proxy server %1 sent more than its answer to the tunnel request.")
                        .arg(ProxyName(FProxy.Proxy)),
                    QAbstractSocket::ProxyProtocolError);
    FTunnelling = false;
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
    FBuffer += bytes;
    if (FEvents.Moved)
        FEvents.Moved();
    while (FBusy && !FBuffer.isEmpty()) {
        const bool more = FPart == TPart::Head ? ReadHead() : ReadBody();
        if (!more)
            break;
    }
}

qsizetype TROHttpConnection::LineEnd(QByteArrayView end)
{
    const qsizetype at = FBuffer.indexOf(end, std::max<qsizetype>(0, FSearched - (end.size() - 1)));
    FSearched = at < 0 ? FBuffer.size() : at;
    return at;
}

void TROHttpConnection::Consume(qsizetype bytes)
{
    FBuffer.remove(0, bytes);
    FSearched = 0;
}

void TROHttpConnection::Unreadable(const QString &why)
{
    Fail(QStringLiteral("The server's answer could not be read: %1.").arg(why),
         QAbstractSocket::UnknownSocketError);
}

bool TROHttpConnection::ReadHead()
{
    const qsizetype searchedBefore = FSearched;
    const qsizetype end = LineEnd("\r\n\r\n");
    if (FHeadBytes + (end < 0 ? FBuffer.size() : end + 4) > MaxHeadBytes) {
        Fail(QStringLiteral("The answer's headers are too long."), QAbstractSocket::UnknownSocketError);
        return false;
    }
    // Only the bytes that came since the last look are new to this check, and a CR that ended them.
    if (HasBareLineEnd(QByteArrayView(FBuffer).first(end < 0 ? FBuffer.size() : end + 4),
                       std::max<qsizetype>(0, searchedBefore - 1), end >= 0)) {
        Unreadable(QStringLiteral("its head holds a line end other than CR LF"));
        return false;
    }
    if (end < 0)
        return false;
    const QList<QByteArray> lines = FBuffer.left(end).split('\n');
    FHeadBytes += end + 4;
    Consume(end + 4);
    const std::optional<TStatusLine> status =
        StatusLine(QByteArrayView(lines.first()).chopped(lines.first().endsWith('\r') ? 1 : 0));
    if (!status) {
        Fail(QStringLiteral("The answer is not HTTP."), QAbstractSocket::UnknownSocketError);
        return false;
    }
    TROHttpHead head;
    head.Status = status->Status;
    // Only a proxy asks for a log-on of its own; the request went no further.
    if (head.Status == 407 && !FProxy.Proxy.isEmpty() && !IsTls(FServer)) {
        FailProxyLogOn();
        return false;
    }
    if (head.Status == 101) {
        Unreadable(QStringLiteral("it switches to another protocol, which was not asked for"));
        return false;
    }
    // An interim answer ("100 Continue", "103 Early Hints") ends at its head and is followed by the real
    // one (RFC 9110 15.2).
    if (head.Status < 200)
        return true;
    head.Reason = QString::fromLatin1(status->Reason);
    bool chunked = false;
    if (!TakeHead(lines, status->Minor, head, chunked))
        return false;
    if (head.Status == 204 || head.Status == 304) {
        // These end at their head whatever their fields say (RFC 9112 6.3): they carry no answer.
        head.Length = 0;
        FPart = TPart::Body;
    } else if (chunked) {
        head.Length = -1;
        FPart = TPart::ChunkSize;
    } else if (head.Length >= 0) {
        FPart = TPart::Body;
    } else {
        // Without a length the answer ends when the server closes.
        FKeepAlive = false;
        FPart = TPart::UntilClose;
    }
    FRemaining = head.Length;
    if (FEvents.Head)
        FEvents.Head(head);
    if (FBusy && FPart == TPart::Body && FRemaining == 0)
        Finish();
    return FBusy;
}

bool TROHttpConnection::TakeHead(const QList<QByteArray> &lines, int minorVersion, TROHttpHead &head,
                                 bool &chunked)
{
    // Where readers could disagree on where the body ends, the answer is not read (RFC 9112 6.3).
    std::optional<qint64> length;
    bool close = false;
    bool keepAlive = false;
    std::optional<qint64> idleSeconds;
    for (const QByteArray &field : FieldLines(lines)) {
        const qsizetype colon = field.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = field.left(colon);
        if (name.isEmpty() || std::any_of(name.begin(), name.end(), IsBlank)) {
            Unreadable(QStringLiteral("a header's name holds a blank"));
            return false;
        }
        const QByteArray value = field.mid(colon + 1).trimmed();
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            const std::optional<qint64> number = PlainLength(value);
            if (!number) {
                Unreadable(QStringLiteral("its length is not one plain decimal number"));
                return false;
            }
            if (length && *length != *number) {
                Unreadable(QStringLiteral("it gives two different lengths"));
                return false;
            }
            length = number;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            if (chunked || value.compare("chunked", Qt::CaseInsensitive) != 0) {
                Unreadable(QStringLiteral("its transfer coding is other than chunked"));
                return false;
            }
            chunked = true;
        } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            for (const QByteArray &option : ListElements(value)) {
                close = close || option.compare("close", Qt::CaseInsensitive) == 0;
                keepAlive = keepAlive || option.compare("keep-alive", Qt::CaseInsensitive) == 0;
            }
        } else if (name.compare("Keep-Alive", Qt::CaseInsensitive) == 0) {
            if (const std::optional<qint64> seconds = KeepAliveTimeout(value))
                idleSeconds = std::min(*seconds, idleSeconds.value_or(*seconds));
        } else if (name.compare("Location", Qt::CaseInsensitive) == 0) {
            head.Location = QUrl::fromEncoded(value).toString();
        } else if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0) {
            if (!TakeContentCoding(value, head))
                return false;
        }
    }
    if (chunked && length) {
        Unreadable(QStringLiteral("it gives a length beside chunks"));
        return false;
    }
    // Any "close" ends the connection; an HTTP/1.0 server keeps it only when it says "keep-alive" (RFC 9112
    // 9.3).
    FKeepAlive = !close && (minorVersion > 0 || keepAlive);
    // An answer without a time-out leaves the one an earlier answer gave.
    if (idleSeconds)
        FServerIdleSeconds = *idleSeconds;
    head.Length = length.value_or(-1);
    return true;
}

bool TROHttpConnection::TakeContentCoding(const QByteArray &value, TROHttpHead &head)
{
    // The client asks for gzip alone (x-gzip is its old name, RFC 9110 8.4.1.3), once: any other coding, or
    // gzip twice, is an answer it cannot read.
    for (const QByteArray &coding : ListElements(value)) {
        if (coding.compare("identity", Qt::CaseInsensitive) == 0)
            continue;
        const bool gzip = coding.compare("gzip", Qt::CaseInsensitive) == 0 ||
                          coding.compare("x-gzip", Qt::CaseInsensitive) == 0;
        if (!gzip || head.Gzip) {
            Unreadable(QStringLiteral("its content coding \"%1\" is not the gzip that was asked for")
                           .arg(QString::fromLatin1(value)));
            return false;
        }
        head.Gzip = true;
    }
    return true;
}

bool TROHttpConnection::ReadBody()
{
    const auto take = [this](qint64 bytes) {
        const QByteArray part = FBuffer.left(bytes);
        Consume(part.size());
        FRemaining -= part.size();
        if (FEvents.Received && !part.isEmpty())
            FEvents.Received(part);
    };
    switch (FPart) {
    case TPart::Body:
        take(std::min<qint64>(FRemaining, FBuffer.size()));
        if (FBusy && FRemaining == 0)
            Finish();
        return FBusy;
    case TPart::UntilClose:
        FRemaining = FBuffer.size();
        take(FBuffer.size());
        return false;
    case TPart::ChunkSize:
        return ReadChunkSize();
    case TPart::ChunkData:
        take(std::min<qint64>(FRemaining, FBuffer.size()));
        if (FRemaining == 0)
            FPart = TPart::ChunkEnd;
        return FBusy;
    case TPart::ChunkEnd:
        return ReadChunkEnd();
    case TPart::Trailer:
        return ReadTrailer();
    case TPart::Head:
        break;
    }
    return false;
}

bool TROHttpConnection::ReadChunkSize()
{
    const qsizetype end = LineEnd();
    if ((end < 0 ? FBuffer.size() : end + 2) > MaxChunkLineBytes) {
        Unreadable(QStringLiteral("a chunk's size line is longer than %1 bytes").arg(MaxChunkLineBytes));
        return false;
    }
    if (end < 0)
        return false;
    // Hexadecimal digits, then nothing or extensions (RFC 9112 7.1).
    const QByteArrayView line = QByteArrayView(FBuffer).first(end);
    qsizetype digits = 0;
    while (digits < line.size() && IsHexDigit(line[digits]))
        ++digits;
    bool ok = digits > 0 && digits <= MaxChunkSizeDigits;
    const qint64 size = ok ? line.first(digits).toLongLong(&ok, 16) : 0;
    if (!ok) {
        Unreadable(QStringLiteral("a chunk's size is not a hexadecimal number of at most %1 digits")
                       .arg(MaxChunkSizeDigits));
        return false;
    }
    if (!ChunkExtensionsAreWellFormed(line.sliced(digits))) {
        Unreadable(QStringLiteral("a chunk's size is followed by something other than extensions"));
        return false;
    }
    Consume(end + 2);
    FRemaining = size;
    FPart = size == 0 ? TPart::Trailer : TPart::ChunkData;
    if (FEvents.Framing)
        FEvents.Framing(end + 2);
    return FBusy;
}

bool TROHttpConnection::ReadChunkEnd()
{
    // Exactly CR LF follows a chunk's bytes: anything else means that its size was not the truth.
    if (FBuffer.startsWith("\r\n")) {
        Consume(2);
        FPart = TPart::ChunkSize;
        if (FEvents.Framing)
            FEvents.Framing(2);
        return FBusy;
    }
    if (FBuffer.size() >= 2 || FBuffer.front() != '\r')
        Unreadable(QStringLiteral("a chunk's bytes are not followed by a line end"));
    return false;
}

bool TROHttpConnection::ReadTrailer()
{
    const qsizetype end = LineEnd();
    if (FTrailerBytes + (end < 0 ? FBuffer.size() : end + 2) > MaxTrailerBytes) {
        Unreadable(QStringLiteral("its trailer lines are longer than %1 bytes").arg(MaxTrailerBytes));
        return false;
    }
    if (end < 0)
        return false;
    if (HasBareLineEnd(QByteArrayView(FBuffer).first(end + 2), 0, true)) {
        Unreadable(QStringLiteral("its trailer holds a line end other than CR LF"));
        return false;
    }
    FTrailerBytes += end + 2;
    Consume(end + 2);
    if (FEvents.Framing)
        FEvents.Framing(end + 2);
    // An empty line ends the trailer and the answer.
    if (FBusy && end == 0)
        Finish();
    return FBusy;
}

void TROHttpConnection::Finish()
{
    FBusy = false;
    // Bytes beyond the answer belong to no request.
    if (!FBuffer.isEmpty())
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
    if (FBusy && FPart == TPart::UntilClose)
        return Finish();
    if (FBusy)
        return Fail(FSocket->errorString().isEmpty() ? QStringLiteral("The remote host closed the connection")
                                                     : FSocket->errorString(),
                    QAbstractSocket::RemoteHostClosedError);
    FBroken = true;
    deleteLater();
}
