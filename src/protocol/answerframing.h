#pragma once
// Where one HTTP answer on a connection ends, followed as its bytes arrive. Heads and their framing are read
// by Boost.Beast's HTTP/1.1 parser, as the stand-in reads its requests, with what the client adds to it.
//
// An answer is read only when its framing leaves no doubt where it ends (RFC 9112 section 6.3): one plain
// length, or chunks (a transfer coding of chunked alone) each followed by exactly CR LF and with well-formed
// extensions; lines end at CR LF alone; 1xx, 204 and 304 answers end at their head. Interim answers (1xx)
// are passed over one after another, and their heads count with the final one toward one bound; so is each
// framing line that must be held while its end is awaited (a chunk's size line, the trailer), so that a
// server cannot make the client hold more. The body is handed on as it comes and the framing around it is
// counted, so that the caller's bound on an answer holds for both.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace boost::system {
class error_code;
}

// The status line and the fields of an answer that the client needs.
struct TROHttpHead
{
    int Status = 0;
    QString Reason;
    QString Location;
    // -1 while unknown.
    qint64 Length = -1;
    // The body comes in gzip's content coding, the only one the client asks for.
    bool Gzip = false;
    // The connection may carry another exchange after this answer: HTTP/1.1 without "close" among its
    // Connection options, or HTTP/1.0 with "keep-alive", and a body that does not end at the close.
    bool KeepAlive = false;
    // The idle time-out the server gave (Keep-Alive: timeout=), in seconds; -1 when it gave none.
    qint64 IdleSeconds = -1;
};

class TAnswerFraming
{
public:
    enum class TKind
    {
        // An answer of the server, its body after its head.
        Answer,
        // A proxy's answer to a request for a tunnel (CONNECT): it ends at its head, and what follows is the
        // tunnel's.
        Tunnel
    };
    enum class TOutcome
    {
        Reading,
        // The answer has ended; Beyond() says how many bytes came after it.
        Whole,
        // Its first line is no HTTP/1.0 or HTTP/1.1 status line.
        NotHttp,
        // Its heads, the interim ones with them, are longer than MaxHeadBytes.
        HeadTooLong,
        // Its head or framing leaves a doubt; Why() says which.
        Unreadable
    };
    struct TEvents
    {
        // The head of the final answer.
        std::function<void(const TROHttpHead &head)> Head;
        // The next bytes of its body.
        std::function<void(const QByteArray &bytes)> Body;
        // Bytes of its framing after the head (chunk sizes, chunk ends, the trailer).
        std::function<void(qint64 bytes)> Framing;
    };

    // The heads of an answer together, interim ones included.
    static constexpr qsizetype MaxHeadBytes = 64 * 1024;
    // A chunk's size line with its extensions and its line end.
    static constexpr qsizetype MaxChunkLineBytes = 512;
    // The trailer's lines together, bounded as a head is.
    static constexpr qsizetype MaxTrailerBytes = MaxHeadBytes;

    TAnswerFraming(TKind kind, TEvents events);
    ~TAnswerFraming();
    TAnswerFraming(const TAnswerFraming &) = delete;
    TAnswerFraming &operator=(const TAnswerFraming &) = delete;

    // Follows the bytes that came next, as far as they go.
    TOutcome Take(QByteArrayView bytes);
    // The server closed the connection: an answer that runs to the close has ended; any other is cut
    // short and stays Reading.
    TOutcome Close();
    // No event follows, not even within a Take under way: the caller has ended the exchange.
    void Stop();
    // Why the answer is Unreadable, in words that follow "could not be read: ".
    const QString &Why() const { return FWhy; }
    qsizetype Beyond() const { return FBeyond; }

private:
    class TParser;

    // Follows bytes from at as far as they go: the outcome, and at moved past what was taken.
    TOutcome Follow(QByteArrayView bytes, qsizetype &at);
    // A head's bytes, as many as its bound allows.
    TOutcome FollowHead(QByteArrayView bytes, qsizetype &at);
    // The body's bytes and the framing around them.
    TOutcome FollowBody(QByteArrayView bytes, qsizetype &at);
    // The head has been read: the next answer's head follows an interim one, the body a final one.
    TOutcome HeadRead();
    // The parser refused what begins with the bytes given, in the head or after it.
    TOutcome Refused(const boost::system::error_code &error, QByteArrayView unread, bool head);
    // A chunk's size line or the trailer longer than its bound, among the framing bytes given; empty when
    // none is.
    QString FramingTooLong(QByteArrayView framing) const;
    TOutcome Fails(const QString &why);

    TKind FKind;
    TEvents FEvents;
    std::unique_ptr<TParser> FParser;
    // Bytes taken and not yet followed: a head, a chunk's size line or the trailer not yet whole.
    QByteArray FHeld;
    // Bytes of the heads so far, interim ones included.
    qsizetype FHeadBytes = 0;
    TOutcome FOutcome = TOutcome::Reading;
    QString FWhy;
    qsizetype FBeyond = 0;
    bool FStopped = false;
};
