#pragma once
// The gzip content coding of HTTP answers (RFC 9110 8.4.1.3): the stand-in compresses a large answer for a
// client that asks for it, and the client decodes it as it arrives, never holding more of it decoded than
// its limit on an answer, however far a small coded answer would expand.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// The bytes in the gzip format, one member, at zlib's level (1 fastest, 9 smallest).
QByteArray GzipCompress(QByteArrayView bytes, int level);

// Codes one piece of bytes after another in the gzip format, each one member, at one of zlib's levels: its
// zlib state and its room for the coded bytes are made once and used again, so that a coding touches no fresh
// memory but the coded bytes' own, which it copies there once. The room grows as a coding needs it; one grown
// past KeptRoomBytes goes after the coding that needed it.
class TGzipDeflater
{
public:
    static constexpr qsizetype KeptRoomBytes = 512 * 1024;

    explicit TGzipDeflater(int level);
    ~TGzipDeflater();
    TGzipDeflater(const TGzipDeflater &) = delete;
    TGzipDeflater &operator=(const TGzipDeflater &) = delete;

    // The bytes in gzip; empty when zlib fails.
    QByteArray Code(QByteArrayView bytes);

private:
    struct TStream;
    std::unique_ptr<TStream> FStream;
    QByteArray FRoom;
};

class TGzipInflater
{
public:
    enum class TResult
    {
        Taken,
        // The decoded bytes would pass the limit: nothing more is decoded.
        TooLarge,
        // Not gzip, or damaged.
        Damaged
    };

    TGzipInflater();
    ~TGzipInflater();
    TGzipInflater(const TGzipInflater &) = delete;
    TGzipInflater &operator=(const TGzipInflater &) = delete;

    // Decodes the next coded bytes onto decoded, which never grows past limit bytes. Members that follow
    // one another are one answer, as RFC 1952 has them.
    TResult Take(QByteArrayView coded, QByteArray &decoded, qint64 limit);
    // Whether the coded bytes taken so far end where a member ends (or none came at all): otherwise the
    // answer was cut short.
    bool Whole() const;

private:
    struct TStream;
    std::unique_ptr<TStream> FStream;
    bool FInMember = false;
};
