#include "integration/asma1frames.h"

#include "asma1meter.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

QStringList Names(const QList<TAsma1Received> &received)
{
    QStringList names;
    for (const TAsma1Received &item : received)
        names << (item.Kind == TAsma1Received::Ack ? QStringLiteral("ACK")
                                                   : QString::fromLatin1(Asma1ReplyName(item.Frame)));
    return names;
}

} // namespace

// Each command goes as STX, its text, ETX and the XOR of them all, byte for byte.
TEST(Asma1Frames, CommandsByteForByte)
{
    const struct
    {
        const char *text;
        QByteArray bytes;
    } cases[] = {
        {"CVDI", QByteArray::fromHex("024356444903"
                                     "19")},
        {"CVRO", QByteArray::fromHex("024356524f03"
                                     "09")},
        {"CVGT", QByteArray::fromHex("024356475403"
                                     "07")},
        {"CVVM", QByteArray::fromHex("024356564d03"
                                     "0f")},
        {"CVCM", QByteArray::fromHex("024356434d03"
                                     "1a")},
        {"CVUT001000000000000", QByteArray::fromHex("024356555430303130303030303030303030303003"
                                                    "24")},
        {"CVST240305143009", QByteArray::fromHex("024356535432343033303531343330303903"
                                                 "1c")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Asma1Command(c.text).toHex(), c.bytes.toHex()) << c.text;
}

// A reply is valid when its last byte is the XOR of all the others; any changed byte spoils it.
TEST(Asma1Frames, ChecksumsOfReplies)
{
    const QByteArray good = Asma1Reply("VCRO1003007");
    EXPECT_TRUE(Asma1ChecksumValid(good));
    QByteArray changed = good;
    changed[5] = '0';
    EXPECT_FALSE(Asma1ChecksumValid(changed));
    QByteArray badSum = good;
    badSum.back() = static_cast<char>(badSum.back() ^ 0x40);
    EXPECT_FALSE(Asma1ChecksumValid(badSum));
    EXPECT_FALSE(Asma1ChecksumValid(QByteArray("\x02")));
    // Positions count from 1 at STX; a field past the end is empty.
    EXPECT_EQ(Asma1Field(good, 6, 6), "1");
    EXPECT_EQ(Asma1Field(good, 7, 9), "003");
    EXPECT_EQ(Asma1Field(good, 10, 12), "007");
    EXPECT_EQ(Asma1Field(good, 12, 20), "");
}

// Whatever the chunks, the reader finds the same replies: split over reads, two in one read, behind
// noise, with an ETX, STX or ACK as checksum byte; an ACK counts only while one is awaited.
TEST(Asma1Frames, TheReaderCutsChunksIntoReplies)
{
    // The payload "BX" gives the checksum 0x03 (ETX), "AZ" gives 0x02 (STX), "EZ" gives 0x06 (ACK).
    const QByteArray etxSum = Asma1Reply("VCDIBX");
    const QByteArray stxSum = Asma1Reply("VCDIAZ");
    const QByteArray ackSum = Asma1Reply("VCDIEZ");
    ASSERT_EQ(etxSum.back(), '\x03');
    ASSERT_EQ(stxSum.back(), '\x02');
    ASSERT_EQ(ackSum.back(), '\x06');
    const QByteArray gt = Asma1Reply("VCGT240305143009");
    const struct
    {
        const char *name;
        QList<QByteArray> chunks;
        bool awaitAck;
        QStringList expected;
    } cases[] = {
        {"one reply in one read", {gt}, false, {"VCGT"}},
        {"a reply byte by byte",
         [&] {
             QList<QByteArray> bytes;
             for (const char byte : gt)
                 bytes << QByteArray(1, byte);
             return bytes;
         }(),
         false,
         {"VCGT"}},
        {"split before the checksum", {gt.chopped(1), gt.right(1)}, false, {"VCGT"}},
        {"two replies in one read", {etxSum + gt}, false, {"VCDI", "VCGT"}},
        {"checksums that look like control bytes",
         {etxSum + stxSum + ackSum},
         true,
         {"VCDI", "VCDI", "VCDI"}},
        {"noise before a reply", {QByteArray("zz\x03\x02XX\x02VCX") + gt}, false, {"VCGT"}},
        {"an unknown reply is noise", {Asma1Reply("VCZZ12") + gt}, false, {"VCGT"}},
        {"an ACK awaited", {QByteArray("\x06")}, true, {"ACK"}},
        {"an ACK outside a wait", {QByteArray("\x06") + gt}, false, {"VCGT"}},
        {"only one ACK per wait", {QByteArray("\x06\x06")}, true, {"ACK"}},
        {"a reply without ETX", {QByteArray("\x02VCGT240305")}, false, {}},
    };
    for (const auto &c : cases) {
        TAsma1FrameReader reader;
        reader.AwaitAck(c.awaitAck);
        QList<TAsma1Received> received;
        for (const QByteArray &chunk : c.chunks)
            received += reader.Feed(chunk);
        EXPECT_EQ(Names(received), c.expected) << c.name;
        for (const TAsma1Received &item : received) {
            if (item.Kind == TAsma1Received::Reply) {
                EXPECT_TRUE(Asma1ChecksumValid(item.Frame)) << c.name;
            }
        }
    }
}

// A start whose ETX does not come within the bound is dropped, and a reply behind it is still found; a
// frame kept back waits for its end.
TEST(Asma1Frames, AFrameWithoutEndIsDroppedPastTheBound)
{
    TAsma1FrameReader reader;
    const QByteArray vm = Asma1Reply("VCVM" + QByteArray(42, '*') + QByteArray(20, '0'));
    EXPECT_TRUE(reader.Feed("\x02VCVM" + QByteArray(100, '1')).isEmpty());
    EXPECT_TRUE(reader.Feed(QByteArray(TAsma1FrameReader::Bound, '2')).isEmpty());
    const QList<TAsma1Received> received = reader.Feed(vm);
    ASSERT_EQ(Names(received), QStringList{"VCVM"});
    EXPECT_EQ(received.front().Frame, vm);
}
