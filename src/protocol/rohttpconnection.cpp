#include "protocol/rohttpconnection.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <optional>
#include <utility>

#include <poll.h>

namespace {

// A head longer than this is no answer of a record server.
constexpr qsizetype MaxHeadBytes = 64 * 1024;
// A chunk's size line: at most 16 hexadecimal digits and an extension, which no record server sends.
constexpr qsizetype MaxChunkLineBytes = 512;
constexpr qsizetype MaxChunkSizeDigits = 16;
// The trailer's lines together, bounded as a head is.
constexpr qsizetype MaxTrailerBytes = MaxHeadBytes;

bool IsTls(const QUrl &address)
{
    return address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

int DefaultPort(const QUrl &address)
{
    return address.port(IsTls(address) ? 443 : 80);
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

TROHttpConnection::TROHttpConnection(const QUrl &server, QObject *parent) : QObject(parent), FServer(server)
{
}

TROHttpConnection::~TROHttpConnection() = default;

bool TROHttpConnection::Serves(const QUrl &address) const
{
    return IsTls(address) == IsTls(FServer) &&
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
    if (!Idle() || !FIdleSince.isValid() || FIdleSince.elapsed() > maxIdleMilliseconds)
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

    QByteArray host = address.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (address.port() != -1)
        host += ':' + QByteArray::number(address.port());
    const QByteArray head = "POST " + address.path(QUrl::FullyEncoded).toLatin1() +
                            (address.hasQuery() ? '?' + address.query(QUrl::FullyEncoded).toLatin1() : "") +
                            " HTTP/1.1\r\nHost: " + host + "\r\n" + headLines +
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
    if (FSocket)
        FSocket->abort();
    deleteLater();
}

void TROHttpConnection::Connect()
{
    const bool tls = IsTls(FServer);
    QSslSocket *secure = tls ? new QSslSocket(this) : nullptr;
    FSocket = secure ? secure : new QTcpSocket(this);
    connect(FSocket, &QAbstractSocket::connected, this, [this, tls] {
        FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!tls) {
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
        FWritten += bytes;
        if (!FBusy)
            return;
        if (FEvents.Moved)
            FEvents.Moved();
        const qint64 body = std::min(std::max<qint64>(FWritten - FHeadSize, 0), FBodySize);
        if (FBusy && body > 0 && FEvents.Sent)
            FEvents.Sent(body, FBodySize);
    });
    connect(FSocket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError code) {
        if (code == QAbstractSocket::RemoteHostClosedError)
            return Closed();
        Fail(FSocket->errorString(), code);
    });
    connect(FSocket, &QAbstractSocket::disconnected, this, &TROHttpConnection::Closed);
    if (secure)
        secure->connectToHostEncrypted(FServer.host(), DefaultPort(FServer));
    else
        FSocket->connectToHost(FServer.host(), DefaultPort(FServer));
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
    const QByteArray bytes = FSocket->readAll();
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
    const qsizetype end = LineEnd("\r\n\r\n");
    if (FHeadBytes + (end < 0 ? FBuffer.size() : end + 4) > MaxHeadBytes) {
        Fail(QStringLiteral("The answer's headers are too long."), QAbstractSocket::UnknownSocketError);
        return false;
    }
    if (end < 0)
        return false;
    const QList<QByteArray> lines = FBuffer.left(end).split('\n');
    FHeadBytes += end + 4;
    Consume(end + 4);
    const QList<QByteArray> status = lines.first().trimmed().split(' ');
    bool numeric = false;
    TROHttpHead head;
    head.Status = status.size() > 1 ? status[1].toInt(&numeric) : 0;
    if (!status.first().startsWith("HTTP/1.") || !numeric) {
        Fail(QStringLiteral("The answer is not HTTP."), QAbstractSocket::UnknownSocketError);
        return false;
    }
    // An interim answer ("100 Continue") is followed by the real one.
    if (head.Status >= 100 && head.Status < 200)
        return true;
    head.Reason = QString::fromLatin1(status.mid(2).join(' '));
    FKeepAlive = status.first() != "HTTP/1.0";
    bool chunked = false;
    if (!TakeHead(lines, head, chunked))
        return false;
    if (chunked) {
        head.Length = -1;
        FPart = TPart::ChunkSize;
    } else if (head.Status == 204 || head.Status == 304) {
        head.Length = 0;
        FPart = TPart::Body;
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

bool TROHttpConnection::TakeHead(const QList<QByteArray> &lines, TROHttpHead &head, bool &chunked)
{
    // Where readers could disagree on where the body ends, the answer is not read (RFC 9112 6.3).
    std::optional<qint64> length;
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
            FKeepAlive =
                value.toLower().contains("keep-alive") || (FKeepAlive && !value.toLower().contains("close"));
        } else if (name.compare("Location", Qt::CaseInsensitive) == 0) {
            head.Location = QUrl::fromEncoded(value).toString();
        }
    }
    if (chunked && length) {
        Unreadable(QStringLiteral("it gives a length beside chunks"));
        return false;
    }
    head.Length = length.value_or(-1);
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
    // Hexadecimal digits, then nothing or an extension after optional blanks (RFC 9112 7.1).
    const QByteArrayView line = QByteArrayView(FBuffer).first(end);
    qsizetype digits = 0;
    while (digits < line.size() && IsHexDigit(line[digits]))
        ++digits;
    qsizetype after = digits;
    while (after < line.size() && IsBlank(line[after]))
        ++after;
    bool ok = digits > 0 && digits <= MaxChunkSizeDigits && (after == line.size() || line[after] == ';');
    const qint64 size = ok ? line.first(digits).toLongLong(&ok, 16) : 0;
    if (!ok) {
        Unreadable(QStringLiteral("a chunk's size is not a hexadecimal number of at most %1 digits")
                       .arg(MaxChunkSizeDigits));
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
    if (FSocket)
        FSocket->abort();
    const TEvents events = std::exchange(FEvents, TEvents());
    if (busy && events.Ended)
        events.Ended(error, code);
}

void TROHttpConnection::Closed()
{
    if (FBusy && FSocket->bytesAvailable() > 0)
        Read();
    if (FBusy && FPart == TPart::UntilClose)
        return Finish();
    if (FBusy)
        return Fail(FSocket->errorString().isEmpty() ? QStringLiteral("The remote host closed the connection")
                                                     : FSocket->errorString(),
                    QAbstractSocket::RemoteHostClosedError);
    FBroken = true;
    deleteLater();
}
