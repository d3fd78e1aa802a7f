// The stand-in's gzip coding of its answers, seen on the wire: a record's opening comes in gzip to a client
// elsewhere whose Accept-Encoding allows it (weights honoured, q=0 refuses), with Vary: Accept-Encoding, and
// decodes to the very answer a client that does not ask gets; a small answer goes as it is, and so does any
// answer to this machine, where no link is slow.

#include "recordserver/standinclient.h"

#include "protocol/gzipcoding.h"
#include "protocol/romessage.h"
#include "recordserver/answercompression.h"

#include <QNetworkInterface>

#include <optional>

namespace {

struct TWireAnswer
{
    QByteArray Head;
    QByteArray Body;
};

// The head's line of a trusted proxy on this machine that passes the request of a computer elsewhere on.
const QByteArray FromElsewhere = "X-Forwarded-For: 198.51.100.7\r\n";

// Posts the SOAP request on a connection of its own from the address given (127.0.0.1 when null), with the
// Accept-Encoding given (none when empty) and the lines given, and reads the answer's head and body by its
// length.
std::optional<TWireAnswer> PostAccepting(const TRecordServerProcess &server, const TROMessageContent &request,
                                         const QByteArray &acceptEncoding,
                                         const QByteArray &lines = FromElsewhere,
                                         const QHostAddress &from = QHostAddress())
{
    TROSOAPMessage format;
    const QByteArray body = format.Encode(request);
    TRawConnection connection(server, from);
    if (!connection.Connected)
        return std::nullopt;
    connection.Send("POST /SOAP HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + format.ContentType() +
                    "\r\nSOAPAction: " + format.SOAPAction(request) +
                    (acceptEncoding.isEmpty() ? QByteArray() : "\r\nAccept-Encoding: " + acceptEncoding) +
                    "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + lines + "\r\n" +
                    body);
    qsizetype length = -1;
    qsizetype headEnd = -1;
    const QByteArray received = connection.ReadUntil(
        [&](const QByteArray &bytes) {
            headEnd = bytes.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return false;
            const qsizetype field = bytes.left(headEnd).toLower().indexOf("\r\ncontent-length: ");
            length = field < 0
                         ? -1
                         : bytes.mid(field + 18, bytes.indexOf("\r\n", field + 2) - field - 18).toLongLong();
            return length >= 0 && bytes.size() >= headEnd + 4 + length;
        },
        EventDeadlineMs);
    if (headEnd < 0 || length < 0 || received.size() < headEnd + 4 + length)
        return std::nullopt;
    return TWireAnswer{received.left(headEnd + 2), received.mid(headEnd + 4, length)};
}

// The opening of the record the client saved last.
TROMessageContent OpeningOfSaved(const TStandInClient &client)
{
    TROMessageContent opening = RORequest(client.Message->ClientID(), QStringLiteral("servicetelvo"),
                                          QStringLiteral("getspirometryrecord"));
    opening.Parameters.Add(TROValue::Integer(QStringLiteral("recordid"), client.RecordId));
    return opening;
}

QByteArray Decoded(const QByteArray &coded)
{
    TGzipInflater inflater;
    QByteArray decoded;
    if (inflater.Take(coded, decoded, 64 * 1024 * 1024) != TGzipInflater::TResult::Taken || !inflater.Whole())
        return "(not gzip)";
    return decoded;
}

} // namespace

// Behind a trusted proxy on this machine, which passes on other computers' requests.
class TStandInCompression : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return TStandInTest::Arguments() << QStringLiteral("--trusted-proxy") << QStringLiteral("127.0.0.1");
    }
};

TEST_F(TStandInCompression, ALargeAnswerIsCodedForAClientThatTakesGzip)
{
    const auto client = LoggedOn(QStringLiteral("gzip@example.org"));
    ASSERT_TRUE(client->Save(SampleTxf(8)));
    const TROMessageContent opening = OpeningOfSaved(*client);
    const std::optional<TWireAnswer> plain = PostAccepting(Server, opening, QByteArray());
    ASSERT_TRUE(plain);
    ASSERT_TRUE(plain->Head.startsWith("HTTP/1.1 200 ")) << plain->Head.toStdString();
    ASSERT_GT(plain->Body.size(), 8 * 1024);
    EXPECT_FALSE(plain->Head.toLower().contains("content-encoding"));
    EXPECT_TRUE(plain->Head.contains("\r\nVary: Accept-Encoding\r\n")) << plain->Head.toStdString();

    const struct
    {
        const char *AcceptEncoding;
        bool Coded;
    } rows[] = {
        {"gzip", true},
        {"gzip, deflate, br", true},
        {"deflate;q=1.0, GZIP;q=0.5", true},
        {"x-gzip", true},
        {"*", true},
        {"gzip;q=0", false},
        {"gzip; q=0.000, identity", false},
        {"*, gzip;q=0", false},
        {"*;q=0", false},
        {"deflate, br", false},
        {"identity", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.AcceptEncoding);
        const std::optional<TWireAnswer> answer = PostAccepting(Server, opening, row.AcceptEncoding);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->Head.contains("\r\nVary: Accept-Encoding\r\n")) << answer->Head.toStdString();
        EXPECT_EQ(answer->Head.contains("\r\nContent-Encoding: gzip\r\n"), row.Coded)
            << answer->Head.toStdString();
        if (row.Coded) {
            EXPECT_LT(answer->Body.size(), plain->Body.size() / 3);
            EXPECT_EQ(Decoded(answer->Body), plain->Body);
        } else {
            EXPECT_EQ(answer->Body, plain->Body);
        }
    }

    // An answer of a few hundred bytes costs more to code than it saves.
    TROMessageContent responding =
        RORequest(client->Message->ClientID(), QStringLiteral("servicelogin"), QStringLiteral("responding"));
    const std::optional<TWireAnswer> small = PostAccepting(Server, responding, "gzip");
    ASSERT_TRUE(small);
    EXPECT_FALSE(small->Head.toLower().contains("content-encoding")) << small->Head.toStdString();
    EXPECT_TRUE(small->Body.contains("Telvo stand-in record server"));
}

// An answer to a client on this machine goes uncoded, whatever it accepts: the coding costs the server its
// time and saves nothing where no link is slow. A trusted proxy here passes the answer on to a computer
// elsewhere, and is coded for. Each was coded alike.
TEST_F(TStandInCompression, AnAnswerToThisMachineGoesUncoded)
{
    const auto client = LoggedOn(QStringLiteral("here@example.org"));
    ASSERT_TRUE(client->Save(SampleTxf(8)));
    const TROMessageContent opening = OpeningOfSaved(*client);
    const struct
    {
        const char *Name;
        QByteArray Lines;
        QHostAddress From;
        bool Coded;
    } rows[] = {
        {"from a loopback address", QByteArray(), OtherComputer(3), false},
        {"from the trusted proxy, naming no computer", QByteArray(), QHostAddress(), true},
        {"from the trusted proxy, for a computer elsewhere", FromElsewhere, QHostAddress(), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        const std::optional<TWireAnswer> answer = PostAccepting(Server, opening, "gzip", row.Lines, row.From);
        ASSERT_TRUE(answer);
        ASSERT_TRUE(answer->Head.startsWith("HTTP/1.1 200 ")) << answer->Head.toStdString();
        EXPECT_EQ(answer->Head.contains("\r\nContent-Encoding: gzip\r\n"), row.Coded)
            << answer->Head.toStdString();
        EXPECT_TRUE(answer->Head.contains("\r\nVary: Accept-Encoding\r\n")) << answer->Head.toStdString();
    }
    for (const QHostAddress &own : QNetworkInterface::allAddresses())
        EXPECT_TRUE(IsThisMachine(own)) << own.toString().toStdString();
    EXPECT_FALSE(IsThisMachine(QHostAddress(QStringLiteral("198.51.100.7"))));
}
