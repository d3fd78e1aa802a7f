#include "recordserver/requestframing.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace {

// Far above any head a client sends.
constexpr qsizetype MaxHeadBytes = 64 * 1024;

// Where the blank line that ends a head ends in the bytes that came next (an index into them), the
// head so far before them; -1 when it has not come. Lines may end in CR LF or LF alone, as RFC 9112
// section 2.2 lets a server read them.
qsizetype HeadEnd(const QByteArray &head, QByteArrayView bytes)
{
    const auto at = [&](qsizetype i) { return i < 0 ? head[head.size() + i] : bytes[i]; };
    for (qsizetype i = -std::min<qsizetype>(head.size(), 2); i < bytes.size(); ++i) {
        if (at(i) != '\n')
            continue;
        qsizetype next = i + 1;
        if (next < bytes.size() && at(next) == '\r')
            ++next;
        if (next < bytes.size() && at(next) == '\n')
            return next + 1;
    }
    return -1;
}

// What BodyLength answers for a head whose body comes in chunks, and for one whose length is not plain.
constexpr qint64 ChunkedBody = -1;
constexpr qint64 UnclearBody = -2;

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

// The Content-Length of a head (0 without one), ChunkedBody, or UnclearBody where readers could disagree on
// where the body ends: a length that is not one plain number, two different lengths, a length beside a
// Transfer-Encoding, or a blank in a field's name (before its colon, or a folded line).
qint64 BodyLength(const QByteArray &head)
{
    std::optional<qint64> length;
    bool chunked = false;
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon);
        if (name.isEmpty() || name.contains(' ') || name.contains('\t'))
            return UnclearBody;
        const QByteArray lowerName = name.toLower();
        if (lowerName == "transfer-encoding") {
            chunked = true;
            continue;
        }
        if (lowerName != "content-length")
            continue;
        const std::optional<qint64> number = PlainLength(lines[i].mid(colon + 1).trimmed());
        if (!number || (length && *length != *number))
            return UnclearBody;
        length = number;
    }
    if (chunked)
        return length ? UnclearBody : ChunkedBody;
    return length.value_or(0);
}

} // namespace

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
        case TState::Lost:
            return bytes.size();
        case TState::Refused:
            return -1;
        case TState::Between:
            // Empty lines between requests are skipped, as RFC 9112 section 2.2 lets a server do.
            if (bytes[at] == '\r' || bytes[at] == '\n') {
                ++at;
                break;
            }
            ++FBegun;
            FState = TState::Head;
            FHead.clear();
            break;
        case TState::Head:
            at += TakeHead(bytes.sliced(at));
            if (FState == TState::Refused)
                return toBoundary ? at : -1;
            if (toBoundary && FState != TState::Head)
                return at;
            break;
        case TState::BodyStart:
            at += TakeBodyStart(bytes.sliced(at));
            if (FState == TState::Refused)
                return toBoundary ? at : -1;
            break;
        case TState::Body: {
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
    FBodyLeft -= std::min(count, FBodyLeft);
    if (FBodyLeft == 0)
        EndRequest();
}

qsizetype TRequestFraming::TakeHead(QByteArrayView bytes)
{
    // Only the head is kept, not the start of the body that came with it.
    const QByteArrayView more =
        bytes.first(std::min<qsizetype>(bytes.size(), MaxHeadBytes + 1 - FHead.size()));
    const qsizetype end = HeadEnd(FHead, more);
    if (end < 0) {
        FHead.append(more);
        if (FHead.size() > MaxHeadBytes)
            FState = TState::Lost;
        return bytes.size();
    }
    FHead.append(more.first(end));
    ReadHead();
    return end;
}

void TRequestFraming::ReadHead()
{
    const qint64 length = BodyLength(FHead);
    if (length == ChunkedBody) {
        FState = TState::Lost;
    } else if (length == UnclearBody || length > FMaxBodyBytes) {
        FRefusal = length == UnclearBody ? 400 : 413;
        FBodyLeft = std::max<qint64>(length, 0);
        FState = TState::Refused;
    } else if (FCheck && length > FCheckedAbove) {
        FBodyLeft = length;
        FBodyLength = length;
        // Its room is kept from one body to the next.
        FBodyStart.truncate(0);
        FBodyStart.reserve(FStartBytes);
        FState = TState::BodyStart;
        return;
    } else {
        FBodyLeft = length;
        BodyFollows();
    }
    FHead.clear();
}

qsizetype TRequestFraming::TakeBodyStart(QByteArrayView bytes)
{
    const qsizetype taken = std::min<qint64>({FStartBytes - FBodyStart.size(), FBodyLeft, bytes.size()});
    FBodyStart.append(bytes.first(taken));
    FBodyLeft -= taken;
    if (FBodyStart.size() < FStartBytes && FBodyLeft > 0)
        return taken;
    const bool allowed = FCheck(FHead, FBodyStart, FBodyLength);
    FHead.clear();
    FBodyStart.truncate(0);
    if (allowed) {
        BodyFollows();
    } else {
        FRefusal = 413;
        FState = TState::Refused;
    }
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
    FState = TState::Between;
}
