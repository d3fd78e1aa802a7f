#pragma once
// The frames of the Asma-1 meter on its serial line. A command is STX, its text, ETX and a checksum byte;
// a reply is STX, "VC" and the command's two letters, its payload, ETX and a checksum byte; either side
// acknowledges with the single byte ACK. The checksum is the XOR of every byte from STX through ETX.

#include <QByteArray>
#include <QList>

constexpr char Asma1STX = 0x02;
constexpr char Asma1ETX = 0x03;
constexpr char Asma1ACK = 0x06;
// The answer to a memory record whose checksum fails: the byte the meters in use have always been sent.
constexpr char Asma1BadRecordAnswer = 0x0F;

// STX, the text, ETX and the checksum.
QByteArray Asma1Command(const QByteArray &text);
// True when the XOR of every byte but the last equals the last.
bool Asma1ChecksumValid(const QByteArray &frame);
// The bytes at positions first to last, counted from 1 at STX; empty when the frame is shorter.
QByteArray Asma1Field(const QByteArray &frame, int first, int last);
// The four letters after STX ("VCVM").
QByteArray Asma1ReplyName(const QByteArray &frame);

struct TAsma1Received
{
    enum TKind
    {
        Reply,
        Ack
    };
    TKind Kind;
    QByteArray Frame; // the whole reply, checksum included; empty for an ACK
};

// Cuts the bytes that arrive, in chunks of any size, into the replies "VCDI", "VCRO", "VCGT" and "VCVM"
// and acknowledgements. Bytes before a reply's start are noise and dropped; a reply without ETX is
// dropped once it passes the bound; an ACK counts only while one is awaited, and only once.
class TAsma1FrameReader
{
public:
    static constexpr int Bound = 256;

    void AwaitAck(bool await) { FAwaitingAck = await; }
    bool AwaitingAck() const { return FAwaitingAck; }
    QList<TAsma1Received> Feed(const QByteArray &chunk);
    // Forgets every byte held back.
    void Clear() { FBuffer.clear(); }

private:
    // 1 when a whole reply is at the start of the buffer; 0 when more bytes may still make one; -1 when
    // the start is no reply.
    int ReplyAtStart(qsizetype &length) const;

    QByteArray FBuffer;
    bool FAwaitingAck = false;
};
