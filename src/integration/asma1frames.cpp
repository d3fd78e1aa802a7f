/*
 * Builds command frames and cuts the incoming byte stream into acknowledgements and replies. Feed
 * collects chunks of whatever size and asks ReplyAtStart about the front of the buffer; checksums
 * are left to the caller, through Asma1ChecksumValid.
 */
#include "integration/asma1frames.h"

#include <array>

namespace {

constexpr qsizetype StartLength = 5; // STX and the four letters

char Checksum(const char *bytes, qsizetype count)
{
    // An exclusive-or over STX, text and ETX.
    char sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum = static_cast<char>(sum ^ bytes[i]);
    return sum;
}

// True when the bytes after STX are the start of one of the replies.
bool StartsAReply(const QByteArray &buffer)
{
    static const std::array<QByteArray, 4> names{"VCDI", "VCRO", "VCGT", "VCVM"};
    // A partial name passes: "VC" fits all four, and STX alone fits too, so a split reply is not
    // thrown away.
    const QByteArray letters = buffer.mid(1, StartLength - 1);
    for (const QByteArray &name : names)
        if (name.startsWith(letters))
            return true;
    return false;
}

} // namespace

QByteArray Asma1Command(const QByteArray &text)
{
    QByteArray frame = Asma1STX + text + Asma1ETX;
    frame.append(Checksum(frame.constData(), frame.size()));
    return frame;
}

bool Asma1ChecksumValid(const QByteArray &frame)
{
    return frame.size() >= 2 && Checksum(frame.constData(), frame.size() - 1) == frame.back();
}

QByteArray Asma1Field(const QByteArray &frame, int first, int last)
{
    // Positions count from 1 with STX at 1, so 7 to 9 is mid(6, 3).
    if (first < 1 || last < first || last > frame.size())
        return {};
    return frame.mid(first - 1, last - first + 1);
}

QByteArray Asma1ReplyName(const QByteArray &frame)
{
    return frame.mid(1, StartLength - 1);
}

int TAsma1FrameReader::ReplyAtStart(qsizetype &length) const
{
    // Returns 1 for a whole reply, 0 when more bytes are needed, -1 when none starts here. The
    // buffer must not be empty.
    if (FBuffer.front() != Asma1STX || !StartsAReply(FBuffer))
        return -1;
    if (FBuffer.size() < StartLength)
        return 0;
    const qsizetype etx = FBuffer.indexOf(Asma1ETX, StartLength);
    // The checksum byte follows ETX, hence etx + 2 bytes.
    if (etx >= 0 && etx + 1 < FBuffer.size() && etx + 2 <= Bound) {
        length = etx + 2;
        return 1;
    }
    return FBuffer.size() < Bound ? 0 : -1;
}

QList<TAsma1Received> TAsma1FrameReader::Feed(const QByteArray &chunk)
{
    FBuffer.append(chunk);
    QList<TAsma1Received> received;
    while (!FBuffer.isEmpty()) {
        if (FBuffer.front() == Asma1ACK && FAwaitingAck) {
            FAwaitingAck = false;
            received.append(TAsma1Received{TAsma1Received::Ack, {}});
            FBuffer.remove(0, 1);
            continue;
        }
        qsizetype length = 0;
        const int reply = ReplyAtStart(length);
        if (reply == 0)
            break;
        if (reply < 0) {
            // Dropping one byte at a time finds the next STX after noise.
            FBuffer.remove(0, 1);
            continue;
        }
        received.append(TAsma1Received{TAsma1Received::Reply, FBuffer.left(length)});
        FBuffer.remove(0, length);
    }
    return received;
}
