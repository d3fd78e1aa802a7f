#pragma once
// Where each HTTP request on a connection begins and ends, followed as the bytes arrive, before the HTTP
// parser has a whole request: so that a request's deadline runs from its first byte, a body above the cap
// is refused before it is sent, a large body may be refused from its first bytes before the rest comes, and
// a head whose body's end readers could tell apart (RFC 9112) is refused before the parser could take its
// body for a request of its own. Only heads and Content-Length are read; a body in chunks, or a head too long
// to be read, leaves the rest of the connection to the parser alone.

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <functional>

class TRequestFraming
{
public:
    explicit TRequestFraming(qint64 maxBodyBytes) : FMaxBodyBytes(maxBodyBytes) {}

    // Whether the body of a request may come, decided from its head, its first bytes and its length: false
    // refuses it.
    using TBodyCheck =
        std::function<bool(const QByteArray &head, const QByteArray &bodyStart, qint64 length)>;
    // A body of more than checkedAbove bytes is checked once its first startBytes (or all of it) have come.
    void setBodyCheck(qint64 checkedAbove, qsizetype startBytes, TBodyCheck check);

    // Follows the bytes that came next. False when a head is refused (Refusal says why); nothing after
    // that head is followed.
    bool Take(QByteArrayView bytes);
    // Follows the bytes that came next up to the end of a head or of a request, whichever comes first: how
    // many of them it took. A refused head ends there too (Refusal says why).
    qsizetype TakeToBoundary(QByteArrayView bytes);
    // The bytes to come are a body's: those of the start that waits for the check, or the rest.
    bool InBody() const { return FState == TState::BodyStart || FState == TState::Body; }
    // The bytes of the refused head's body that the client may still send, when its length was told.
    qint64 BodyLeft() const { return FBodyLeft; }
    // How many of the bytes to come belong to the body of the request under way, surely: those need not be
    // looked at, and TakeBody follows them by their count alone.
    qint64 BodyAhead() const { return FState == TState::Body ? FBodyLeft : 0; }
    // Follows that many bytes of the body under way, at most BodyAhead().
    void TakeBody(qint64 count);
    // How many of the bytes to come the check of a body's first bytes waits for.
    qint64 StartAhead() const
    {
        return FState == TState::BodyStart ? std::min<qint64>(FStartBytes - FBodyStart.size(), FBodyLeft) : 0;
    }
    // The status that refuses the head: 413 for a body above the cap or one the check refuses; 400 for a
    // Content-Length that is not one plain decimal number, two different ones, one beside a
    // Transfer-Encoding, or a blank in a field's name. 0 while none is refused.
    int Refusal() const { return FRefusal; }
    // The requests whose first byte has come, and those that are whole.
    qint64 Begun() const { return FBegun; }
    qint64 Ended() const { return FEnded; }
    // A request has begun and is not whole yet.
    bool InRequest() const
    {
        return FState == TState::Head || FState == TState::BodyStart || FState == TState::Body;
    }
    // The ends of requests can no longer be told.
    bool Lost() const { return FState == TState::Lost; }

private:
    enum class TState
    {
        Between,
        Head,
        // The first bytes of a body to check.
        BodyStart,
        Body,
        Lost,
        Refused
    };

    // Take, stopping at the first boundary when toBoundary: how many of the bytes it took, -1 once refused.
    qsizetype Follow(QByteArrayView bytes, bool toBoundary);
    qsizetype TakeHead(QByteArrayView bytes);
    // Reads the whole head: the length of its body, or that it cannot be told.
    void ReadHead();
    qsizetype TakeBodyStart(QByteArrayView bytes);
    // The rest of a body, or the end of the request.
    void BodyFollows();
    void EndRequest();

    qint64 FMaxBodyBytes;
    qint64 FCheckedAbove = 0;
    qsizetype FStartBytes = 0;
    TBodyCheck FCheck;
    TState FState = TState::Between;
    // The head of the request under way, kept while its body waits for the check.
    QByteArray FHead;
    QByteArray FBodyStart;
    qint64 FBodyLength = 0;
    qint64 FBodyLeft = 0;
    qint64 FBegun = 0;
    qint64 FEnded = 0;
    int FRefusal = 0;
};
