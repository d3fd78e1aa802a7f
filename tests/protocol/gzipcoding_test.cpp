// The gzip coding of answers: what the stand-in codes the client decodes, in pieces of any size and in
// members one after another; a damaged or cut coding is told; and a small coding that expands beyond the
// limit (a "gzip bomb") stops at it, holding no more than the limit.

#include "protocol/gzipcoding.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QByteArray Text(qsizetype size)
{
    QByteArray text;
    for (int day = 0; text.size() < size; ++day)
        text += "<reading><time>" + QByteArray::number(day % 1440) + "</time><pef>" +
                QByteArray::number(400 + day % 97) + "</pef></reading>";
    return text.left(size);
}

} // namespace

// One coder, kept from one coding to the next as the stand-in keeps it, codes each piece whole and on its own,
// also after a piece for which its room grew (random bytes code larger than they are) and one of nothing.
TEST(GzipCoding, AKeptCoderCodesEachPieceOnItsOwn)
{
    QByteArray random(3 * TGzipDeflater::KeptRoomBytes, Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    TGzipDeflater deflater(1);
    for (const QByteArray &plain : {Text(300000), random, QByteArray(), Text(1000), random.left(5000)}) {
        SCOPED_TRACE(plain.size());
        const QByteArray coded = deflater.Code(plain);
        TGzipInflater inflater;
        QByteArray decoded;
        ASSERT_EQ(inflater.Take(coded, decoded, plain.size()), TGzipInflater::TResult::Taken);
        EXPECT_TRUE(inflater.Whole());
        EXPECT_EQ(decoded, plain);
        EXPECT_EQ(coded, GzipCompress(plain, 1));
    }
}

TEST(GzipCoding, WhatIsCodedIsDecodedWhateverThePieces)
{
    const QByteArray plain = Text(300000);
    const QByteArray coded = GzipCompress(plain, 1);
    ASSERT_FALSE(coded.isEmpty());
    EXPECT_LT(coded.size(), plain.size() / 5);
    const QByteArray members = GzipCompress(plain.left(1000), 9) + GzipCompress(plain.mid(1000), 6);
    for (const auto &[name, bytes] : {std::pair{"one member", coded}, std::pair{"two members", members}})
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(65536), bytes.size()}) {
            SCOPED_TRACE(std::string(name) + " in pieces of " + std::to_string(piece));
            TGzipInflater inflater;
            QByteArray decoded;
            for (qsizetype at = 0; at < bytes.size(); at += piece) {
                ASSERT_EQ(inflater.Take(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)),
                                        decoded, plain.size()),
                          TGzipInflater::TResult::Taken);
                // Between members the coding is whole too.
                if (bytes == coded) {
                    EXPECT_EQ(inflater.Whole(), at + piece >= bytes.size());
                }
            }
            EXPECT_TRUE(inflater.Whole());
            EXPECT_EQ(decoded, plain);
        }
    TGzipInflater none;
    EXPECT_TRUE(none.Whole());
}

TEST(GzipCoding, DamageAndCutsAreTold)
{
    const QByteArray plain = Text(50000);
    const QByteArray coded = GzipCompress(plain, 6);
    QByteArray damaged = coded;
    for (qsizetype i = 20; i < 60; ++i)
        damaged[i] = 'x';
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        TGzipInflater::TResult Result;
        bool Whole;
    } rows[] = {
        {"damaged within", damaged, TGzipInflater::TResult::Damaged, false},
        {"not gzip", plain, TGzipInflater::TResult::Damaged, false},
        {"junk after the member", coded + "junk", TGzipInflater::TResult::Damaged, false},
        {"a wrong check sum", coded.chopped(8) + QByteArray(8, '\0'), TGzipInflater::TResult::Damaged, false},
        {"cut short", coded.chopped(3), TGzipInflater::TResult::Taken, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TGzipInflater inflater;
        QByteArray decoded;
        EXPECT_EQ(inflater.Take(row.Bytes, decoded, 1 << 20), row.Result);
        if (row.Result == TGzipInflater::TResult::Taken) {
            EXPECT_EQ(inflater.Whole(), row.Whole);
        }
    }
}

// 64 MiB of blanks code to about 64 KB: decoding stops one byte past the limit, in one piece or many, and
// the decoded bytes never took more room than the limit's.
TEST(GzipCoding, ABombStopsAtTheLimit)
{
    const qint64 limit = 8 * 1024 * 1024;
    const QByteArray bomb = GzipCompress(QByteArray(64 * 1024 * 1024, ' '), 9);
    ASSERT_LT(bomb.size(), 128 * 1024);
    for (const qsizetype piece : {qsizetype(4096), bomb.size()}) {
        SCOPED_TRACE(piece);
        TGzipInflater inflater;
        QByteArray decoded;
        TGzipInflater::TResult result = TGzipInflater::TResult::Taken;
        for (qsizetype at = 0; at < bomb.size() && result == TGzipInflater::TResult::Taken; at += piece)
            result = inflater.Take(QByteArrayView(bomb).sliced(at, std::min(piece, bomb.size() - at)),
                                   decoded, limit);
        EXPECT_EQ(result, TGzipInflater::TResult::TooLarge);
        EXPECT_EQ(decoded.size(), limit + 1);
        EXPECT_LE(decoded.capacity(), limit + 1);
    }
    // Exactly the limit is not past it.
    TGzipInflater inflater;
    QByteArray decoded;
    EXPECT_EQ(inflater.Take(GzipCompress(QByteArray(limit, ' '), 1), decoded, limit),
              TGzipInflater::TResult::Taken);
    EXPECT_EQ(decoded.size(), limit);
    EXPECT_TRUE(inflater.Whole());
}
