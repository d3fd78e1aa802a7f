#include "recordserver/requestframing.h"

#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace http = boost::beast::http;
using boost::beast::error_code;
using boost::beast::string_view;

namespace {

QByteArray Bytes(string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Whether the request line names a version of HTTP in its form ("HTTP/" and a digit, a dot and a digit):
// one the parser refuses is then one this server does not speak, not a line it cannot read.
bool NamesAnotherVersion(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() < 9)
        return false;
    const QByteArrayView version = line.last(9);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const bool spoken = version[6] == '1' && (version[8] == '0' || version[8] == '1');
    return version.startsWith(" HTTP/") && digit(version[6]) && version[7] == '.' && digit(version[8]) &&
           !spoken;
}

// Whether a line of the head continues the field before it (obsolete line folding, RFC 9112 section 5.2):
// readers that unfold it and readers that do not would read different fields.
bool HoldsFoldedLine(QByteArrayView head)
{
    const char *p = head.data();
    const char *end = p + head.size();
    while (const void *found = std::memchr(p, '\n', static_cast<size_t>(end - p))) {
        p = static_cast<const char *>(found) + 1;
        if (p < end && (*p == ' ' || *p == '\t'))
            return true;
    }
    return false;
}

// Whether a Host field's value is a host with or without a port (RFC 3986's uri-host, RFC 9112 section 3.2):
// its characters are those of a name, an IPv4 address or a bracketed IPv6 one, and of a port.
bool IsHostValue(string_view value)
{
    return std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               (c != '\0' && std::strchr("-._~%!$&'()*+,;=:[]", c) != nullptr);
    });
}

} // namespace

// Reads one request's head into the fields the server needs; the body is left to the framing.
class TRequestFraming::TParser : public http::basic_parser<true>
{
public:
    TParser(TRequestHead &head, qint64 maxBodyBytes) : FHead(head)
    {
        header_limit(static_cast<std::uint32_t>(MaxHeadBytes));
        body_limit(static_cast<std::uint64_t>(maxBodyBytes));
        // Stops at the end of the head: the body is not the parser's.
        eager(false);
    }

    // A Transfer-Encoding was given: the body comes in chunks, or its end cannot be told.
    bool TransferEncoded = false;
    // The Host lines, and whether one of them is not a host.
    int Hosts = 0;
    bool BadHost = false;

private:
    void on_request_impl(http::verb, string_view method, string_view target, int version,
                         error_code &) override
    {
        FHead.Method = Bytes(method);
        FHead.Target = Bytes(target);
        FHead.Http10 = version == 10;
    }

    void on_response_impl(int, string_view, int, error_code &) override {}

    void on_field_impl(http::field field, string_view name, string_view value, error_code &error) override
    {
        if (boost::beast::iequals(name, "X-Forwarded-For"))
            FHead.XForwardedFor << Bytes(value);
        else if (boost::beast::iequals(name, "Forwarded"))
            FHead.Forwarded << Bytes(value);
        switch (field) {
        case http::field::content_type:
            FHead.ContentType = Bytes(value);
            break;
        case http::field::soapaction:
            FHead.SOAPAction = Bytes(value);
            break;
        case http::field::accept_encoding:
            FHead.AcceptEncoding +=
                (FHead.AcceptEncoding.isEmpty() ? QByteArray() : QByteArray(", ")) + Bytes(value);
            break;
        case http::field::content_length: {
            // One plain number that a signed 64-bit length holds: a list of the same number, which the parser
            // takes, is a length that a reader in front of this server may read otherwise.
            qint64 length = 0;
            const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), length);
            if (failed != std::errc() || end != value.data() + value.size())
                error = http::error::bad_content_length;
            break;
        }
        case http::field::transfer_encoding:
            TransferEncoded = true;
            break;
        case http::field::host:
            ++Hosts;
            BadHost = BadHost || !IsHostValue(value);
            break;
        case http::field::expect:
            // An HTTP/1.0 client's expectation is not one (RFC 9110 section 10.1.1).
            FHead.ExpectsContinue = !FHead.Http10 && boost::beast::iequals(value, "100-continue");
            break;
        default:
            break;
        }
    }

    void on_header_impl(error_code &) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t> &, error_code &) override {}
    std::size_t on_body_impl(string_view body, error_code &) override { return body.size(); }
    void on_chunk_header_impl(std::uint64_t, string_view, error_code &) override {}
    std::size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code &) override
    {
        return body.size();
    }
    void on_finish_impl(error_code &) override {}

    TRequestHead &FHead;
};

TRequestFraming::TRequestFraming(qint64 maxBodyBytes) : FMaxBodyBytes(maxBodyBytes) {}

TRequestFraming::~TRequestFraming() = default;

void TRequestFraming::setBodyCheck(qint64 checkedAbove, qsizetype startBytes, TBodyCheck check)
{
    FCheckedAbove = checkedAbove;
    FStartBytes = startBytes;
    FCheck = std::move(check);
}

bool TRequestFraming::Take(QByteArrayView bytes)
{
    return Follow(bytes, false) >= 0;
}

qsizetype TRequestFraming::TakeToBoundary(QByteArrayView bytes)
{
    return std::max<qsizetype>(Follow(bytes, true), 0);
}

qsizetype TRequestFraming::Follow(QByteArrayView bytes, bool toBoundary)
{
    const qint64 ended = FEnded;
    qsizetype at = 0;
    while (at < bytes.size()) {
        switch (FState) {
        case TState::Refused:
        case TState::Finished:
            return toBoundary && at > 0 ? at : -1;
        case TState::Between:
            ++FBegun;
            FState = TState::Head;
            FHead = TRequestHead();
            FParser = std::make_unique<TParser>(FHead, FMaxBodyBytes);
            FParsed = 0;
            break;
        case TState::Head:
            at += TakeHead(bytes.sliced(at));
            if (FState == TState::Refused)
                return toBoundary ? at : -1;
            if (toBoundary && FState != TState::Head)
                return at;
            break;
        case TState::BodyStart:
            FBodyBegun = true;
            at += TakeBodyStart(bytes.sliced(at));
            if (FState == TState::Refused)
                return toBoundary ? at : -1;
            break;
        case TState::Body: {
            FBodyBegun = true;
            const qint64 taken = std::min<qint64>(FBodyLeft, bytes.size() - at);
            at += taken;
            FBodyLeft -= taken;
            if (FBodyLeft == 0)
                EndRequest();
            break;
        }
        }
        if (toBoundary && FEnded != ended)
            return at;
    }
    return at;
}

void TRequestFraming::TakeBody(qint64 count)
{
    if (count <= 0 || FState != TState::Body)
        return;
    FBodyBegun = true;
    FBodyLeft -= std::min(count, FBodyLeft);
    if (FBodyLeft == 0)
        EndRequest();
}

qsizetype TRequestFraming::TakeHead(QByteArrayView bytes)
{
    const qsizetype before = FHeadBytes.size();
    FHeadBytes.append(bytes.first(std::min<qsizetype>(bytes.size(), MaxHeadBytes - before)));
    const qsizetype end = ParseHead();
    if (end < 0)
        return bytes.size();
    if (end == 0) {
        if (FHeadBytes.size() == MaxHeadBytes)
            Refuse(400);
        return bytes.size();
    }
    // Only the head is taken, not the start of the body nor the next request that came with it.
    FHeadBytes.clear();
    HeadRead();
    return end - before;
}

qsizetype TRequestFraming::ParseHead()
{
    // Empty lines before a request line are passed over (RFC 9112 section 2.2).
    if (!FParser->got_some())
        while (FParsed < FHeadBytes.size() && (FHeadBytes[FParsed] == '\r' || FHeadBytes[FParsed] == '\n'))
            ++FParsed;
    if (FParsed == FHeadBytes.size())
        return 0;
    const qsizetype lineStart = FParsed;
    error_code error;
    FParsed += static_cast<qsizetype>(
        FParser->put(boost::asio::const_buffer(FHeadBytes.constData() + FParsed,
                                               static_cast<std::size_t>(FHeadBytes.size() - FParsed)),
                     error));
    if (error == http::error::need_more)
        return 0;
    // The version is read on the request line alone, which then starts where this parse started.
    if (error == http::error::bad_version) {
        const qsizetype lineEnd = FHeadBytes.indexOf('\n', lineStart);
        Refuse(NamesAnotherVersion(
                   QByteArrayView(FHeadBytes)
                       .sliced(lineStart, (lineEnd < 0 ? FHeadBytes.size() : lineEnd) - lineStart))
                   ? 505
                   : 400);
        return -1;
    }
    if (error == http::error::body_limit) {
        Refuse(413, FMaxBodyBytes);
        return -1;
    }
    // A body in chunks, a length and a transfer coding together, or a folded line: readers could disagree
    // on where the body ends.
    if (error || FParser->TransferEncoded || HoldsFoldedLine(QByteArrayView(FHeadBytes).first(FParsed))) {
        Refuse(400);
        return -1;
    }
    // A request names its host once, an HTTP/1.1 one always (RFC 9112 section 3.2): readers in front of this
    // server could take one without, with two or with one that is no host for another site's.
    if ((!FHead.Http10 && FParser->Hosts == 0) || FParser->Hosts > 1 || FParser->BadHost) {
        Refuse(400);
        return -1;
    }
    return FParsed;
}

void TRequestFraming::HeadRead()
{
    const qint64 length = static_cast<qint64>(FParser->content_length().value_or(0));
    FHead.KeepAlive = FParser->keep_alive();
    FHead.BodyLength = length;
    FParser.reset();
    FBodyLeft = length;
    FBodyLength = length;
    FBodyBegun = false;
    if (FCheck && length > FCheckedAbove) {
        FBodyStart.reserve(std::min<qint64>(FStartBytes, length));
        FState = TState::BodyStart;
        return;
    }
    BodyFollows();
}

qsizetype TRequestFraming::TakeBodyStart(QByteArrayView bytes)
{
    const qsizetype taken = std::min<qint64>({FStartBytes - FBodyStart.size(), FBodyLeft, bytes.size()});
    FBodyStart.append(bytes.first(taken));
    FBodyLeft -= taken;
    if (FBodyStart.size() < FStartBytes && FBodyLeft > 0)
        return taken;
    const bool allowed = FCheck(FHead, FBodyStart, FBodyLength);
    // An idle connection keeps no room.
    FBodyStart = QByteArray();
    if (allowed)
        BodyFollows();
    else
        Refuse(413, FBodyLeft);
    return taken;
}

void TRequestFraming::BodyFollows()
{
    if (FBodyLeft == 0)
        EndRequest();
    else
        FState = TState::Body;
}

void TRequestFraming::EndRequest()
{
    ++FEnded;
    FState = FHead.KeepAlive ? TState::Between : TState::Finished;
}

void TRequestFraming::Refuse(int status, qint64 bodyLeft)
{
    FRefusal = status;
    FBodyLeft = bodyLeft;
    FState = TState::Refused;
    FParser.reset();
    FHeadBytes.clear();
}
