#pragma once
// Where each HTTP request on a connection begins and ends, followed as the bytes arrive: so that a request's
// deadline runs from its first byte, a body above the cap is refused before it is sent, a large body may be
// refused from its first bytes before the rest comes, and a head that HTTP/1.1 (RFC 9112) does not allow is
// refused before anything after it could pass for a request of its own. Heads are read by Boost.Beast's
// HTTP/1.1 parser, each once, into the fields the server needs; a body is followed by its length alone.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <functional>
#include <memory>

// What the server reads of a request's head.
struct TRequestHead
{
    QByteArray Method;
    QByteArray Target;
    QByteArray ContentType;
    QByteArray SOAPAction;
    // The Accept-Encoding fields' values, joined as one list.
    QByteArray AcceptEncoding;
    // Each line of these fields, in order: who the client is, as a reverse proxy in front says.
    QList<QByteArray> XForwardedFor;
    QList<QByteArray> Forwarded;
    // HTTP/1.0 rather than 1.1.
    bool Http10 = false;
    // The connection stays open after the request: HTTP/1.1 without "Connection: close", or HTTP/1.0 with
    // "Connection: keep-alive".
    bool KeepAlive = true;
    // The client waits for "100 Continue" before it sends the body.
    bool ExpectsContinue = false;
    qint64 BodyLength = 0;
};

class TRequestFraming
{
public:
    explicit TRequestFraming(qint64 maxBodyBytes);
    ~TRequestFraming();
    TRequestFraming(const TRequestFraming &) = delete;
    TRequestFraming &operator=(const TRequestFraming &) = delete;

    // The most a head may take, with the empty lines before its request line.
    static constexpr qsizetype MaxHeadBytes = 64 * 1024;

    // Whether the body of a request may come, decided from its head, its first bytes and its length: false
    // refuses it.
    using TBodyCheck =
        std::function<bool(const TRequestHead &head, const QByteArray &bodyStart, qint64 length)>;
    // A body of more than checkedAbove bytes is checked once its first startBytes (or all of it) have come.
    void setBodyCheck(qint64 checkedAbove, qsizetype startBytes, TBodyCheck check);

    // Follows the bytes that came next. False when a head is refused (Refusal says why); nothing after
    // that head, nor after a request that ends the connection, is followed.
    bool Take(QByteArrayView bytes);
    // Follows the bytes that came next up to the end of a head or of a request, whichever comes first: how
    // many of them it took. A refused head ends there too (Refusal says why).
    qsizetype TakeToBoundary(QByteArrayView bytes);
    // The bytes to come are a body's: those of the start that waits for the check, or the rest.
    bool InBody() const { return FState == TState::BodyStart || FState == TState::Body; }
    // The head of the request under way, once it is whole, and of the request that ended last after that.
    const TRequestHead &Head() const { return FHead; }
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
    // The client waits for "100 Continue": its head is whole, and no byte of its body has come.
    bool AwaitsContinue() const { return InBody() && FHead.ExpectsContinue && !FBodyBegun; }
    // "100 Continue" has been sent.
    void Continued() { FHead.ExpectsContinue = false; }
    // The status that refuses the head: 413 for a body above the cap or one the check refuses; 505 for an
    // HTTP version other than 1.0 and 1.1; 400 for any other head HTTP/1.1 does not allow, one whose body's
    // end readers could tell apart, a body in chunks, a Host missing from an HTTP/1.1 head, given twice or
    // not a host, and a head above MaxHeadBytes. 0 while none is refused.
    int Refusal() const { return FRefusal; }
    // The requests whose first byte has come, and those that are whole. Empty lines before a request line
    // belong to its request.
    qint64 Begun() const { return FBegun; }
    qint64 Ended() const { return FEnded; }
    // A request has begun and is not whole yet.
    bool InRequest() const
    {
        return FState == TState::Head || FState == TState::BodyStart || FState == TState::Body;
    }
    // The last request that ended closes the connection: nothing after it is followed.
    bool Finished() const { return FState == TState::Finished; }
    // What the framing holds of the client's bytes: the head under way, and a body's first bytes.
    qint64 HeldBytes() const { return FHeadBytes.capacity() + FBodyStart.capacity(); }

private:
    enum class TState
    {
        Between,
        Head,
        // The first bytes of a body to check.
        BodyStart,
        Body,
        Refused,
        Finished
    };
    class TParser;

    // Take, stopping at the first boundary when toBoundary: how many of the bytes it took, -1 once refused.
    qsizetype Follow(QByteArrayView bytes, bool toBoundary);
    qsizetype TakeHead(QByteArrayView bytes);
    // Reads the head so far: its length when it is whole, 0 while it is not, -1 when it is refused.
    qsizetype ParseHead();
    // The head is whole: its body follows, or it is refused.
    void HeadRead();
    qsizetype TakeBodyStart(QByteArrayView bytes);
    // The rest of a body, or the end of the request.
    void BodyFollows();
    void EndRequest();
    void Refuse(int status, qint64 bodyLeft = 0);

    qint64 FMaxBodyBytes;
    qint64 FCheckedAbove = 0;
    qsizetype FStartBytes = 0;
    TBodyCheck FCheck;
    TState FState = TState::Between;
    std::unique_ptr<TParser> FParser;
    // The bytes of the head under way, and how far the parser has taken them.
    QByteArray FHeadBytes;
    qsizetype FParsed = 0;
    TRequestHead FHead;
    QByteArray FBodyStart;
    qint64 FBodyLength = 0;
    qint64 FBodyLeft = 0;
    bool FBodyBegun = false;
    qint64 FBegun = 0;
    qint64 FEnded = 0;
    int FRefusal = 0;
};
