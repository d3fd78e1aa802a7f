// The answer framing on its own, fed bytes as a socket would hand them over: the same answer read whole or
// in pieces of any size, interim answers in any number bounded with the head, and a proxy's answer to a
// tunnel request ending at its head.

#include "protocol/answerframing.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using TOutcome = TAnswerFraming::TOutcome;

// What the framing made of an answer: its outcome and why, the head's status and length, the body and the
// framing bytes counted.
struct TFramed
{
    TOutcome Outcome = TOutcome::Reading;
    QString Why;
    int Status = 0;
    qint64 Length = -2;
    bool KeepAlive = false;
    QByteArray Body;
    qint64 Framing = 0;
    qsizetype Beyond = 0;
    int Heads = 0;

    bool operator==(const TFramed &other) const
    {
        return Outcome == other.Outcome && Why == other.Why && Status == other.Status &&
               Length == other.Length && KeepAlive == other.KeepAlive && Body == other.Body &&
               Framing == other.Framing && Beyond == other.Beyond && Heads == other.Heads;
    }
};

void PrintTo(const TFramed &read, std::ostream *out)
{
    *out << "outcome " << static_cast<int>(read.Outcome) << " \"" << read.Why.toStdString() << "\" status "
         << read.Status << " length " << read.Length << " keep " << read.KeepAlive << " body "
         << read.Body.size() << " framing " << read.Framing << " beyond " << read.Beyond << " heads "
         << read.Heads;
}

// Feeds the answer in pieces of the size given (all at once when 0), then a close when asked.
TFramed Frame(const QByteArray &answer, qsizetype piece = 0, bool close = false,
              TAnswerFraming::TKind kind = TAnswerFraming::TKind::Answer)
{
    TFramed read;
    TAnswerFraming framing(kind, {[&](const TROHttpHead &head) {
                                      ++read.Heads;
                                      read.Status = head.Status;
                                      read.Length = head.Length;
                                      read.KeepAlive = head.KeepAlive;
                                  },
                                  [&](const QByteArray &bytes) { read.Body += bytes; },
                                  [&](qint64 bytes) { read.Framing += bytes; }});
    const qsizetype step = piece > 0 ? piece : std::max<qsizetype>(answer.size(), 1);
    // Pieces after the end too: they are counted beyond it.
    for (qsizetype at = 0;
         at < answer.size() && (read.Outcome == TOutcome::Reading || read.Outcome == TOutcome::Whole);
         at += step)
        read.Outcome = framing.Take(QByteArrayView(answer).sliced(at, std::min(step, answer.size() - at)));
    if (close && read.Outcome == TOutcome::Reading)
        read.Outcome = framing.Close();
    read.Why = framing.Why();
    read.Beyond = framing.Beyond();
    return read;
}

QByteArray ChunkOf(const QByteArray &data, const QByteArray &extension = QByteArray())
{
    return QByteArray::number(data.size(), 16) + extension + "\r\n" + data + "\r\n";
}

const QByteArray InterimHead = "HTTP/1.1 100 Continue\r\n\r\n";

} // namespace

// However the bytes are cut, the answer reads the same: its head, body, framing and end, or the same
// refusal for the same reason.
TEST(AnswerFraming, AnAnswerReadsTheSameInPiecesOfAnySize)
{
    const QByteArray body = "<answer>" + QByteArray(300, 'x') + "</answer>";
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const struct
    {
        const char *Name;
        QByteArray Answer;
        bool Close;
    } rows[] = {
        {"a length", "HTTP/1.1 200 OK\r\nContent-Length: 317\r\nKeep-Alive: timeout=5\r\n\r\n" + body, false},
        {"a status line without a reason", "HTTP/1.1 200\r\nContent-Length: 317\r\n\r\n" + body, false},
        {"chunks with extensions and a trailer",
         chunked + ChunkOf(body.left(100), ";a=\"b c\"") + ChunkOf(body.mid(100), " ; x") +
             "0\r\nX-Checked: yes\r\n\r\n",
         false},
        {"interim answers first",
         InterimHead + "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" +
             "HTTP/1.1 200 OK\r\nContent-Length: 317\r\n\r\n" + body,
         false},
        {"up to the close", "HTTP/1.0 200 OK\r\n\r\n" + body, true},
        {"a folded field", "HTTP/1.1 200 OK\r\nX-Note: one\r\n two\r\nContent-Length: 317\r\n\r\n" + body,
         false},
        {"bytes after a 204", "HTTP/1.1 204 No Content\r\n\r\nextra", false},
        {"junk after a chunk", chunked + "5\r\nhelloJUNK\r\n0\r\n\r\n", false},
        {"a bare line feed in the head", "HTTP/1.1 200 OK\r\nX-Note: a\nContent-Length: 2\r\n\r\nok", false},
        {"a bare line feed in the trailer", chunked + ChunkOf("ok") + "0\r\nX-A: 1\nX-B: 2\r\n\r\n", false},
        {"a length given as a list", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\n\r\nok", false},
        {"a status beyond 599", "HTTP/1.1 600 OK\r\nContent-Length: 2\r\n\r\nok", false},
        {"a NUL in a chunk's quoted extension",
         chunked + ChunkOf("ok", QByteArray(";x=\"a\0b\"", 8)) + "0\r\n\r\n", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        const TFramed whole = Frame(row.Answer, 0, row.Close);
        EXPECT_NE(whole.Outcome, TOutcome::Reading);
        for (const qsizetype piece : {1, 2, 3, 7, 64})
            EXPECT_EQ(Frame(row.Answer, piece, row.Close), whole) << "in pieces of " << piece;
    }

    const TFramed chunks = Frame(rows[2].Answer);
    EXPECT_EQ(chunks.Outcome, TOutcome::Whole);
    EXPECT_EQ(chunks.Body, body);
    EXPECT_EQ(chunks.Length, -1);
    // The size lines, the line ends after each chunk, the last chunk and the trailer.
    EXPECT_EQ(chunks.Framing, rows[2].Answer.size() - chunked.size() - body.size());
    EXPECT_EQ(Frame(rows[3].Answer).Heads, 1);
    EXPECT_EQ(Frame(rows[6].Answer).Beyond, 5);
}

// InterimHead answers are passed over in a loop, their heads counted with the final one: any number of them
// in one piece is refused as soon as they pass the bound, and the final head that ends just within it is
// read.
TEST(AnswerFraming, InterimAnswersCountTowardTheHeadsBound)
{
    const QByteArray final = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";
    const qsizetype fitting = (TAnswerFraming::MaxHeadBytes - final.size()) / InterimHead.size();
    // Filled up to the bound with a field of the final head.
    const QByteArray filler =
        "X-Fill: " +
        QByteArray(TAnswerFraming::MaxHeadBytes - fitting * InterimHead.size() - final.size() - 10, 'f') +
        "\r\n";
    const QByteArray filled = final.left(final.size() - 2) + filler + "\r\nok";
    const QByteArray overfilled = final.left(final.size() - 2) + 'f' + filler + "\r\nok";
    ASSERT_EQ(InterimHead.size() * fitting + filled.size() - 2, TAnswerFraming::MaxHeadBytes);
    for (const TAnswerFraming::TKind kind : {TAnswerFraming::TKind::Answer, TAnswerFraming::TKind::Tunnel}) {
        SCOPED_TRACE(kind == TAnswerFraming::TKind::Answer ? "an answer" : "a tunnel's answer");
        EXPECT_EQ(Frame(InterimHead.repeated(30000) + final + "ok", 0, false, kind).Outcome,
                  TOutcome::HeadTooLong);
        EXPECT_EQ(Frame(InterimHead.repeated(30000) + final + "ok", 4096, false, kind).Outcome,
                  TOutcome::HeadTooLong);
        EXPECT_EQ(Frame(InterimHead.repeated(fitting) + filled, 0, false, kind).Outcome, TOutcome::Whole);
        EXPECT_EQ(Frame(InterimHead.repeated(fitting) + overfilled, 0, false, kind).Outcome,
                  TOutcome::HeadTooLong);
    }
}

// A proxy's answer to a tunnel request ends at its head whatever its fields say: what follows is the
// tunnel's, and a length or chunks are no body of it.
TEST(AnswerFraming, ATunnelsAnswerEndsAtItsHead)
{
    const auto tunnel = [](const QByteArray &answer) {
        return Frame(answer, 0, false, TAnswerFraming::TKind::Tunnel);
    };
    const TFramed opened = tunnel("HTTP/1.1 200 Connection established\r\n\r\n");
    EXPECT_EQ(opened.Outcome, TOutcome::Whole);
    EXPECT_EQ(opened.Status, 200);
    EXPECT_EQ(opened.Beyond, 0);
    const TFramed early = tunnel("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody");
    EXPECT_EQ(early.Outcome, TOutcome::Whole);
    EXPECT_EQ(early.Beyond, 4);
    EXPECT_TRUE(early.Body.isEmpty());
    const TFramed refused = tunnel("HTTP/1.1 403 Forbidden\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello");
    EXPECT_EQ(refused.Outcome, TOutcome::Whole);
    EXPECT_EQ(refused.Status, 403);
    EXPECT_EQ(tunnel("SSH-2.0-OpenSSH_9.2\r\n").Outcome, TOutcome::NotHttp);
}
