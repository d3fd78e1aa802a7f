#include "protocol/answerframing.h"

#include "protocol/httpfieldvalues.h"

#include <QList>
#include <QUrl>

#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <limits>
#include <optional>

namespace http = boost::beast::http;
using boost::beast::error_code;
using boost::beast::string_view;

namespace {

QByteArrayView View(string_view text)
{
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
}

boost::asio::const_buffer Buffer(QByteArrayView bytes)
{
    return boost::asio::const_buffer(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A control byte, NUL included, other than a horizontal tab.
bool IsControl(char c)
{
    return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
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

// Whether the bytes up to the end of the head or trailer they begin (all of them when it has not come) hold a
// line end other than CR LF: where the parser refuses a line, readers that honour a bare LF or CR would have
// split the lines elsewhere.
bool HoldsBareLineEnd(QByteArrayView bytes)
{
    if (const qsizetype end = bytes.indexOf("\r\n\r\n"); end >= 0)
        bytes = bytes.first(end + 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return true;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] != '\n')
            return true;
    }
    return false;
}

// A whole status line that ends right after its code ("HTTP/1.1 200"), the reason left out as RFC 9112
// section 4 allows: Beast's parser wants a blank after the code.
bool EndsAtStatusCode(QByteArrayView bytes)
{
    return bytes.size() >= 14 && bytes.startsWith("HTTP/") && bytes[8] == ' ' &&
           bytes.sliced(12, 2) == "\r\n";
}

} // namespace

// Reads one answer's head into the fields the client needs, and hands its body on piece by piece.
class TAnswerFraming::TParser : public http::basic_parser<false>
{
public:
    explicit TParser(bool tunnel) : FTunnel(tunnel)
    {
        // The framing bounds the heads itself, interim ones with them, and the caller the body. (No limit,
        // boost::none, reads as a limit below every length in this version of the parser.)
        header_limit(std::numeric_limits<std::uint32_t>::max());
        body_limit(std::numeric_limits<std::uint64_t>::max());
        // One element (a head, a chunk's size line, a piece of the body) at a time, each handed on before
        // the next is read.
        eager(false);
        // A tunnel's answer ends at its head, whatever its fields say (RFC 9110 section 9.3.6).
        skip(tunnel);
    }

    TROHttpHead Head;
    // What a field or the status line refused, in words; empty while nothing was.
    QString Why;
    bool NotHttp = false;
    bool LengthGiven = false;
    bool Chunked = false;
    // The piece of the body that the last element brought.
    QByteArrayView Piece;
    // The chunks whose size line was read, and the bytes of the last one still to come.
    qint64 Chunks = 0;
    std::uint64_t ChunkLeft = 0;
    bool InTrailer = false;

private:
    // The final answer's fields are the client's; an interim answer's, a tunnel's and the trailer's are the
    // parser's alone.
    bool Reads() const { return !FTunnel && Head.Status >= 200 && !InTrailer; }

    void Refuse(const QString &why, error_code &error)
    {
        Why = why;
        error = http::error::bad_value;
    }

    void on_request_impl(http::verb, string_view, string_view, int, error_code &) override {}

    void on_response_impl(int status, string_view reason, int, error_code &error) override
    {
        Head.Status = status;
        Head.Reason = QString::fromLatin1(View(reason));
        // Codes outside these are no HTTP status (RFC 9110 15).
        if (status < 100 || status > 599) {
            NotHttp = true;
            error = http::error::bad_status;
        }
    }

    // Where readers could disagree on where the body ends, the answer is not read (RFC 9112 6.3).
    void on_field_impl(http::field field, string_view, string_view value, error_code &error) override
    {
        if (!Reads())
            return;
        const QByteArray text = View(value).toByteArray();
        switch (field) {
        case http::field::content_length:
            LengthGiven = true;
            if (!IsPlainContentLength(text))
                Refuse(QStringLiteral("its length is not one plain decimal number"), error);
            break;
        case http::field::transfer_encoding:
            Chunked = true;
            if (text.compare("chunked", Qt::CaseInsensitive) != 0)
                Refuse(QStringLiteral("its transfer coding is other than chunked"), error);
            break;
        case http::field::keep_alive:
            if (const std::optional<qint64> seconds = KeepAliveTimeout(text))
                Head.IdleSeconds = Head.IdleSeconds < 0 ? *seconds : std::min(*seconds, Head.IdleSeconds);
            break;
        case http::field::location:
            Head.Location = QUrl::fromEncoded(text).toString();
            break;
        case http::field::content_encoding:
            TakeContentCoding(text, error);
            break;
        default:
            break;
        }
    }

    // The client asks for gzip alone (x-gzip is its old name, RFC 9110 8.4.1.3), once: any other coding, or
    // gzip twice, is an answer it cannot read.
    void TakeContentCoding(const QByteArray &value, error_code &error)
    {
        for (const QByteArray &coding : ListElements(value)) {
            if (coding.compare("identity", Qt::CaseInsensitive) == 0)
                continue;
            const bool gzip = coding.compare("gzip", Qt::CaseInsensitive) == 0 ||
                              coding.compare("x-gzip", Qt::CaseInsensitive) == 0;
            if (!gzip || Head.Gzip)
                return Refuse(QStringLiteral("its content coding \"%1\" is not the gzip that was asked for")
                                  .arg(QString::fromLatin1(value)),
                              error);
            Head.Gzip = true;
        }
    }

    void on_header_impl(error_code &) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t> &, error_code &) override {}

    std::size_t on_body_impl(string_view body, error_code &) override
    {
        Piece = View(body);
        return body.size();
    }

    void on_chunk_header_impl(std::uint64_t size, string_view extensions, error_code &error) override
    {
        ++Chunks;
        ChunkLeft = size;
        InTrailer = size == 0;
        // The parser lets a quoted string hold any byte.
        if (std::any_of(extensions.begin(), extensions.end(), IsControl))
            Refuse(QStringLiteral("a chunk's size is followed by something other than extensions"), error);
    }

    std::size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code &) override
    {
        Piece = View(body);
        ChunkLeft -= body.size();
        return body.size();
    }

    void on_finish_impl(error_code &) override {}

    bool FTunnel;
};

TAnswerFraming::TAnswerFraming(TKind kind, TEvents events) : FKind(kind), FEvents(std::move(events)) {}

TAnswerFraming::~TAnswerFraming() = default;

TAnswerFraming::TOutcome TAnswerFraming::Take(QByteArrayView bytes)
{
    if (FOutcome == TOutcome::Whole)
        FBeyond += bytes.size();
    if (FOutcome != TOutcome::Reading || FStopped)
        return FOutcome;
    if (!FHeld.isEmpty()) {
        FHeld.append(bytes);
        bytes = FHeld;
    }
    qsizetype at = 0;
    FOutcome = Follow(bytes, at);
    if (FOutcome == TOutcome::Whole)
        FBeyond = bytes.size() - at;
    // A copy of what is left, made before the bytes it views are let go.
    FHeld = FOutcome == TOutcome::Reading && !FStopped ? bytes.sliced(at).toByteArray() : QByteArray();
    return FOutcome;
}

TAnswerFraming::TOutcome TAnswerFraming::Close()
{
    if (FOutcome != TOutcome::Reading || FStopped || !FParser || !FParser->is_header_done())
        return FOutcome;
    error_code error;
    FParser->put_eof(error);
    if (!error && FParser->is_done())
        FOutcome = TOutcome::Whole;
    return FOutcome;
}

void TAnswerFraming::Stop()
{
    FStopped = true;
}

TAnswerFraming::TOutcome TAnswerFraming::Follow(QByteArrayView bytes, qsizetype &at)
{
    while (!FStopped && at < bytes.size()) {
        if (!FParser)
            FParser = std::make_unique<TParser>(FKind == TKind::Tunnel);
        const qsizetype before = at;
        const TOutcome outcome = FParser->is_header_done() ? FollowBody(bytes, at) : FollowHead(bytes, at);
        if (outcome != TOutcome::Reading || at == before)
            return outcome;
    }
    return TOutcome::Reading;
}

TAnswerFraming::TOutcome TAnswerFraming::FollowHead(QByteArrayView bytes, qsizetype &at)
{
    const qsizetype allowed = MaxHeadBytes - FHeadBytes;
    const QByteArrayView given = bytes.sliced(at).first(std::min(bytes.size() - at, allowed));
    // All the head may still take has come, and it has not ended.
    const bool bounded = given.size() == allowed;
    QByteArray statusLine;
    if (FParser->Head.Status == 0) {
        // The parser is given the status line only whole, so that one without a reason can be mended.
        if (given.indexOf('\n') < 0)
            return bounded ? TOutcome::HeadTooLong : TOutcome::Reading;
        if (EndsAtStatusCode(given))
            statusLine = given.first(12).toByteArray() + " \r\n";
    }
    error_code error;
    const qsizetype used =
        static_cast<qsizetype>(FParser->put(Buffer(statusLine.isEmpty() ? given : statusLine), error));
    const qsizetype taken = statusLine.isEmpty() ? used : (used == statusLine.size() ? 14 : 0);
    at += taken;
    FHeadBytes += taken;
    if (error == http::error::need_more)
        return bounded && statusLine.isEmpty() ? TOutcome::HeadTooLong : TOutcome::Reading;
    if (error)
        return Refused(error, given.sliced(taken), true);
    return FParser->is_header_done() ? HeadRead() : TOutcome::Reading;
}

TAnswerFraming::TOutcome TAnswerFraming::HeadRead()
{
    const TParser &parser = *FParser;
    if (parser.Head.Status == 101)
        return Fails(QStringLiteral("it switches to another protocol, which was not asked for"));
    // An interim answer ("100 Continue", "103 Early Hints") ends at its head and is followed by the real one
    // (RFC 9110 15.2).
    if (parser.Head.Status < 200) {
        FParser.reset();
        return TOutcome::Reading;
    }
    TROHttpHead head = parser.Head;
    head.KeepAlive = parser.keep_alive();
    // 1xx, 204 and 304 end at their head whatever their fields say (RFC 9112 6.3): they carry no body.
    if (parser.is_done())
        head.Length = 0;
    else if (!parser.chunked())
        head.Length = static_cast<qint64>(parser.content_length().value_or(-1));
    if (FEvents.Head)
        FEvents.Head(head);
    return parser.is_done() && !FStopped ? TOutcome::Whole : TOutcome::Reading;
}

TAnswerFraming::TOutcome TAnswerFraming::FollowBody(QByteArrayView bytes, qsizetype &at)
{
    TParser &parser = *FParser;
    const QByteArrayView unread = bytes.sliced(at);
    // A chunk's size line (after the line end of the chunk before) is next, or the last chunk and the
    // trailer: their bytes are held until they are whole.
    const bool framingLine = parser.chunked() && parser.ChunkLeft == 0;
    parser.Piece = {};
    error_code error;
    const qsizetype used = static_cast<qsizetype>(parser.put(Buffer(unread), error));
    if (error == http::error::need_more) {
        const QString tooLong = framingLine ? FramingTooLong(unread) : QString();
        return tooLong.isEmpty() ? TOutcome::Reading : Fails(tooLong);
    }
    if (error)
        return Refused(error, unread, false);
    if (framingLine)
        if (const QString tooLong = FramingTooLong(unread.first(used)); !tooLong.isEmpty())
            return Fails(tooLong);
    at += used;
    const QByteArrayView piece = parser.Piece;
    if (!piece.isEmpty() && FEvents.Body)
        FEvents.Body(piece.toByteArray());
    if (used > piece.size() && !FStopped && FEvents.Framing)
        FEvents.Framing(used - piece.size());
    return parser.is_done() && !FStopped ? TOutcome::Whole : TOutcome::Reading;
}

QString TAnswerFraming::FramingTooLong(QByteArrayView framing) const
{
    // After a chunk's bytes comes the line end that closes it, then the next size line.
    if (FParser->Chunks > 0)
        framing = framing.sliced(std::min<qsizetype>(2, framing.size()));
    const qsizetype end = framing.indexOf("\r\n");
    if ((end < 0 ? framing.size() : end + 2) > MaxChunkLineBytes)
        return QStringLiteral("a chunk's size line is longer than %1 bytes").arg(MaxChunkLineBytes);
    if (end >= 0 && framing.size() - (end + 2) > MaxTrailerBytes)
        return QStringLiteral("its trailer lines are longer than %1 bytes").arg(MaxTrailerBytes);
    return QString();
}

TAnswerFraming::TOutcome TAnswerFraming::Refused(const error_code &error, QByteArrayView unread, bool head)
{
    const TParser &parser = *FParser;
    if (parser.NotHttp)
        return TOutcome::NotHttp;
    if (!parser.Why.isEmpty())
        return Fails(parser.Why);
    if (head) {
        if (HoldsBareLineEnd(unread))
            return Fails(QStringLiteral("its head holds a line end other than CR LF"));
        if (parser.Head.Status == 0)
            return TOutcome::NotHttp;
        // A folded line longer than the parser's room for one.
        if (error == http::error::header_limit)
            return TOutcome::HeadTooLong;
        if (error == http::error::bad_content_length)
            return Fails(parser.Chunked       ? QStringLiteral("it gives a length beside chunks")
                         : parser.LengthGiven ? QStringLiteral("it gives two different lengths")
                                              : QStringLiteral("its length is not one plain decimal number"));
        if (error == http::error::bad_transfer_encoding)
            return Fails(parser.LengthGiven ? QStringLiteral("it gives a length beside chunks")
                                            : QStringLiteral("its transfer coding is other than chunked"));
        if (error == http::error::bad_field)
            return Fails(QStringLiteral("a header's name holds a blank or another byte that no name holds"));
        return Fails(QStringLiteral("a header's value holds what HTTP does not allow there"));
    }
    if (parser.InTrailer)
        return Fails(HoldsBareLineEnd(unread)
                         ? QStringLiteral("its trailer holds a line end other than CR LF")
                         : QStringLiteral("its trailer holds a line that HTTP does not allow"));
    // Exactly CR LF follows a chunk's bytes: anything else means that its size was not the truth.
    if (error == http::error::bad_chunk && parser.Chunks > 0 && !unread.startsWith("\r\n"))
        return Fails(QStringLiteral("a chunk's bytes are not followed by a line end"));
    if (error == http::error::bad_chunk)
        return Fails(QStringLiteral("a chunk's size is not a hexadecimal number that 64 bits hold"));
    if (error == http::error::bad_line_ending)
        return Fails(QStringLiteral("a chunk's size line holds a line end other than CR LF"));
    return Fails(QStringLiteral("a chunk's size is followed by something other than extensions"));
}

TAnswerFraming::TOutcome TAnswerFraming::Fails(const QString &why)
{
    FWhy = why;
    return TOutcome::Unreadable;
}
