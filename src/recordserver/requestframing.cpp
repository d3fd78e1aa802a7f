#include "recordserver/requestframing.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace {

// Far above any head a client sends; the HTTP parser refuses a head this long anyway.
constexpr qsizetype MaxHeadBytes = 64 * 1024;

// Where the blank line that ends a head ends, searching from the given place; -1 when it has not come.
// Lines may end in CR LF or LF alone, as the HTTP parser allows.
qsizetype HeadEnd(const QByteArray &head, qsizetype from)
{
    for (qsizetype at = head.indexOf('\n', from); at >= 0; at = head.indexOf('\n', at + 1)) {
        qsizetype next = at + 1;
        if (next < head.size() && head[next] == '\r')
            ++next;
        if (next < head.size() && head[next] == '\n')
            return next + 1;
    }
    return -1;
}

// The Content-Length of a head (0 without one); nothing when the body's length cannot be told from it.
std::optional<qint64> BodyLength(const QByteArray &head)
{
    std::optional<qint64> length;
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "transfer-encoding")
            return std::nullopt;
        if (name != "content-length")
            continue;
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok || number < 0 || (length && *length != number))
            return std::nullopt;
        length = number;
    }
    return length.value_or(0);
}

} // namespace

bool TRequestFraming::Take(QByteArrayView bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        switch (FState) {
        case TState::Lost:
            return true;
        case TState::Between:
            // Empty lines between requests are skipped, as the HTTP parser does.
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
            if (FState == TState::Body && FBodyLeft > FMaxBodyBytes)
                return false;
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
    }
    return true;
}

qsizetype TRequestFraming::TakeHead(QByteArrayView bytes)
{
    const qsizetype before = FHead.size();
    FHead.append(bytes.first(std::min<qsizetype>(bytes.size(), MaxHeadBytes + 1 - before)));
    const qsizetype end = HeadEnd(FHead, std::max<qsizetype>(0, before - 2));
    if (end < 0) {
        if (FHead.size() > MaxHeadBytes)
            FState = TState::Lost;
        return bytes.size();
    }
    FHead.truncate(end);
    ReadHead();
    return end - before;
}

void TRequestFraming::ReadHead()
{
    const std::optional<qint64> length = BodyLength(FHead);
    FHead.clear();
    if (!length) {
        FState = TState::Lost;
        return;
    }
    FBodyLeft = *length;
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
