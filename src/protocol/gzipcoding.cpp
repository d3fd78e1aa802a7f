#include "protocol/gzipcoding.h"

#include <zlib.h>

#include <algorithm>

namespace {

// zlib's window bits for the gzip wrapper: the largest window, and 16 to ask for gzip's header and trailer.
constexpr int GzipWindowBits = 16 + MAX_WBITS;
// Decoded in steps of this, so that a bomb is stopped within a step of the limit.
constexpr qint64 InflateStepBytes = 256 * 1024;

} // namespace

QByteArray GzipCompress(QByteArrayView bytes, int level)
{
    return TGzipDeflater(level).Code(bytes);
}

struct TGzipDeflater::TStream
{
    z_stream Z{};
    bool Ready = false;
};

TGzipDeflater::TGzipDeflater(int level) : FStream(std::make_unique<TStream>())
{
    FStream->Ready =
        deflateInit2(&FStream->Z, level, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

TGzipDeflater::~TGzipDeflater()
{
    if (FStream->Ready)
        deflateEnd(&FStream->Z);
}

QByteArray TGzipDeflater::Code(QByteArrayView bytes)
{
    if (!FStream->Ready || deflateReset(&FStream->Z) != Z_OK)
        return QByteArray();
    z_stream &z = FStream->Z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    int result = Z_OK;
    while (result == Z_OK) {
        // What zlib has coded stays where it is: the room grows behind it.
        if (z.total_out == static_cast<uLong>(FRoom.size()))
            FRoom.resize(std::max(KeptRoomBytes, 2 * FRoom.size()));
        z.next_out = reinterpret_cast<Bytef *>(FRoom.data() + z.total_out);
        z.avail_out = static_cast<uInt>(FRoom.size() - static_cast<qsizetype>(z.total_out));
        result = deflate(&z, Z_FINISH);
    }
    const QByteArray coded = result == Z_STREAM_END
                                 ? QByteArray(FRoom.constData(), static_cast<qsizetype>(z.total_out))
                                 : QByteArray();
    if (FRoom.size() > KeptRoomBytes)
        FRoom = QByteArray();
    return coded;
}

struct TGzipInflater::TStream
{
    z_stream Z{};
    bool Ready = false;
};

TGzipInflater::TGzipInflater() : FStream(std::make_unique<TStream>())
{
    FStream->Ready = inflateInit2(&FStream->Z, GzipWindowBits) == Z_OK;
}

TGzipInflater::~TGzipInflater()
{
    if (FStream->Ready)
        inflateEnd(&FStream->Z);
}

TGzipInflater::TResult TGzipInflater::Take(QByteArrayView coded, QByteArray &decoded, qint64 limit)
{
    if (!FStream->Ready)
        return TResult::Damaged;
    z_stream &z = FStream->Z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(coded.data()));
    z.avail_in = static_cast<uInt>(coded.size());
    // Until the bytes are used up and zlib holds nothing more back: a step that filled its room may have
    // left decoded bytes in zlib's window.
    bool roomFilled = false;
    while (z.avail_in > 0 || (FInMember && roomFilled)) {
        if (!FInMember) {
            // Another member begins.
            inflateReset(&z);
            FInMember = true;
        }
        // One byte of room past the limit tells an answer that passes it from one that ends at it.
        const qint64 room = std::min<qint64>(InflateStepBytes, limit + 1 - decoded.size());
        const qsizetype before = decoded.size();
        // Grown by doubling, never past the limit's room: a bomb holds no more than the limit.
        if (before + room > decoded.capacity())
            decoded.reserve(
                std::min<qint64>(limit + 1, std::max<qint64>(2 * decoded.capacity(), before + room)));
        decoded.resize(before + room);
        z.next_out = reinterpret_cast<Bytef *>(decoded.data() + before);
        z.avail_out = static_cast<uInt>(room);
        const int result = inflate(&z, Z_NO_FLUSH);
        roomFilled = z.avail_out == 0;
        decoded.resize(before + room - z.avail_out);
        if (decoded.size() > limit)
            return TResult::TooLarge;
        if (result == Z_STREAM_END)
            FInMember = false;
        else if (result == Z_BUF_ERROR && z.avail_in == 0)
            break;
        else if (result != Z_OK)
            return TResult::Damaged;
    }
    return TResult::Taken;
}

bool TGzipInflater::Whole() const
{
    return !FInMember;
}
