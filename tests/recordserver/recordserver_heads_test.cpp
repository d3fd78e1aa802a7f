// What the stand-in reads of a request's head, as HTTP/1.1 has it (RFC 9112): a head that its readers could
// read otherwise is refused and nothing after it is carried out, one that names its host other than once
// too; a request that ends the connection ends it; a client that waits for "100 Continue" is told to send; a
// head is at most 64 KiB; a HEAD request is answered without a body.

#include "recordserver/standinclient.h"

namespace {

// A request that the bytes before it must not let through as one of its own.
const QByteArray Hidden = "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n";

// Everything the server sends on a new connection given the bytes, until it closes or the time is up.
QByteArray AnswerTo(const TRecordServerProcess &server, const QByteArray &bytes)
{
    TRawConnection connection(server);
    EXPECT_TRUE(connection.Connected);
    connection.Send(bytes);
    const QByteArray received = connection.ReadUntilClosed(EventDeadlineMs);
    EXPECT_EQ(connection.Socket.state(), QAbstractSocket::UnconnectedState) << "the connection stays open";
    return received;
}

// The body of a "responding" call and its request with the fields given.
QByteArray Responding(const QByteArray &fields, const QByteArray &body)
{
    return "POST /SOAP HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml; charset=utf-8\r\n" + fields +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
}

QByteArray RespondingBody()
{
    return TROSOAPMessage().Encode(
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
}

} // namespace

// Here a connection closes after two seconds without a byte.
class TStandInHeads : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--idle-timeout"), QStringLiteral("2")};
    }
};

// A folded line, a control byte in a field, a line that ends in LF or CR alone: one reader in front of the
// server could read the head otherwise than the server (unfold the line, cut it at the byte), and take the
// body for a request of its own, or the other way round. Each is answered 400, the connection closes, and the
// request hidden behind it is not carried out. Each was answered as the server read it: the request behind
// it too, or a length hidden behind the byte dropped and the body answered as a request.
TEST_F(TStandInHeads, AHeadThatReadersCouldReadOtherwiseIsRefused)
{
    const QByteArray length = "Content-Length: " + QByteArray::number(Hidden.size());
    const struct
    {
        const char *Name;
        QByteArray Fields;
        QByteArray Body;
    } rows[] = {
        {"a folded length", "Content-Length: 1\r\n 0\r\n", "X"},
        {"a folded line after an empty value", "X-Note:\r\n\t0\r\n", ""},
        {"a NUL before a length", QByteArray(1, '\0') + length + "\r\n", Hidden},
        {"a NUL in a length's name", "Content" + QByteArray(1, '\0') + "-Length: 5\r\n", ""},
        {"a NUL in a value", "X-Note: a" + QByteArray(1, '\0') + "b\r\n", ""},
        {"a bare CR hiding a length", "X-Note: a\r" + length + "\r\n", Hidden},
        {"a control byte in a value",
         "X-Note: a\x01"
         "b\r\n" +
             length + "\r\n",
         Hidden},
        {"a control byte in a name", "X-No\x7fte: a\r\n", ""},
        {"a line that ends in LF alone", length + "\n", Hidden},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        const QByteArray answer =
            AnswerTo(Server, "GET / HTTP/1.1\r\nHost: x\r\n" + row.Fields + "\r\n" + row.Body + Hidden);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400 ")) << answer.left(300).toStdString();
        EXPECT_EQ(answer.count("HTTP/1.1 "), 1) << answer.toStdString();
        EXPECT_TRUE(answer.contains("Connection: close"));
    }
    EXPECT_TRUE(Server.Requests().isEmpty());
}

// A request line without a version is no HTTP/1.1 request, and a version other than 1.0 and 1.1 is not one
// this server speaks. Each was answered 200 as HTTP/1.1.
TEST_F(TStandInHeads, ARequestLineWithoutAVersionItSpeaksIsRefused)
{
    const struct
    {
        QByteArray Line;
        const char *Status;
    } rows[] = {
        {"GET /", "400"},
        {"GET / HTTP/9.9", "505"},
        {"GET / HTTP/2.0", "505"},
        {"GET / HTTP/1.1 ", "400"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Line.toStdString());
        const QByteArray answer = AnswerTo(Server, row.Line + "\r\nHost: x\r\n\r\n" + Hidden);
        EXPECT_TRUE(answer.startsWith(QByteArray("HTTP/1.1 ") + row.Status))
            << answer.left(300).toStdString();
        EXPECT_EQ(answer.count("HTTP/1.1 "), 1) << answer.toStdString();
    }
    EXPECT_TRUE(Server.Requests().isEmpty());
}

// A request names its host once, an HTTP/1.1 request always (RFC 9112 section 3.2): one without, with two
// Host lines or with one that is no host is refused, and the request behind it is not carried out. Each was
// answered 200 as it came.
TEST_F(TStandInHeads, ARequestNamesItsHostOnce)
{
    const struct
    {
        QByteArray Head;
        const char *Status;
    } rows[] = {
        {"GET / HTTP/1.1\r\n", "400"},
        {"GET http://x/ HTTP/1.1\r\n", "400"},
        {"GET / HTTP/1.1\r\nHost: x\r\nHost: x\r\n", "400"},
        {"GET / HTTP/1.1\r\nHost: x\r\nhost: y\r\n", "400"},
        {"GET / HTTP/1.0\r\nHost: x\r\nHost: y\r\n", "400"},
        {"GET / HTTP/1.1\r\nHost: x/y\r\n", "400"},
        {"GET / HTTP/1.1\r\nHost: user@x\r\n", "400"},
        {"GET / HTTP/1.1\r\nHost: a b\r\n", "400"},
        {"GET / HTTP/1.0\r\n", "200"},
        {"GET / HTTP/1.1\r\nHost: records.example.org\r\n", "200"},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:8421\r\n", "200"},
        {"GET / HTTP/1.1\r\nHost: [::1]:8421\r\n", "200"},
        {"GET / HTTP/1.1\r\nHost:\r\n", "200"},
    };
    int answered = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Head.toStdString());
        const bool refused = QByteArray(row.Status) == "400";
        const QByteArray answer =
            AnswerTo(Server, row.Head + (refused ? "\r\n" : "Connection: close\r\n\r\n") + Hidden);
        EXPECT_TRUE(answer.startsWith(QByteArray("HTTP/1.1 ") + row.Status))
            << answer.left(300).toStdString();
        EXPECT_EQ(answer.count("HTTP/1.1 "), 1) << answer.toStdString();
        answered += refused ? 0 : 1;
    }
    EXPECT_EQ(Server.Requests().size(), answered);
}

// A HEAD request is answered with the head a GET would get, its length that of GET's body, and no body
// (RFC 9110 section 9.3.2): the answer to the next request on the connection follows right after it. It was
// answered 405 with a body, which a client read as the start of its next answer.
TEST_F(TStandInHeads, AHeadRequestIsAnsweredWithoutABody)
{
    const struct
    {
        QByteArray Path;
        const char *Status;
    } rows[] = {{"/", "200"}, {"/SOAP", "404"}, {"/bin", "404"}, {"/telvo_server_test_cgi.aspx", "200"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Path.toStdString());
        const QByteArray get =
            AnswerTo(Server, "GET " + row.Path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        const qsizetype getHead = get.indexOf("\r\n\r\n") + 4;
        ASSERT_GT(getHead, 4) << get.toStdString();
        const QByteArray answers =
            AnswerTo(Server, "HEAD " + row.Path + " HTTP/1.1\r\nHost: x\r\n\r\n" +
                                 "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(answers.startsWith(QByteArray("HTTP/1.1 ") + row.Status)) << answers.toStdString();
        const qsizetype head = answers.indexOf("\r\n\r\n") + 4;
        EXPECT_TRUE(answers.sliced(head).startsWith("HTTP/1.1 200 ")) << answers.toStdString();
        EXPECT_TRUE(answers.left(head).contains(
            "\r\nContent-Length: " + QByteArray::number(get.size() - getHead) + "\r\n"))
            << answers.toStdString();
        EXPECT_EQ(answers.count("HTTP/1.1 "), 2) << answers.toStdString();
    }
}

// A client that waits for "100 Continue" before it sends its body is told to send it once its head is read,
// and then answered; one whose body is above the cap is refused at once instead. Nothing came until the
// connection was closed for its silence.
TEST_F(TStandInHeads, AClientThatExpectsContinueIsToldToSend)
{
    const QByteArray body = RespondingBody();
    TRawConnection connection(Server);
    ASSERT_TRUE(connection.Connected);
    connection.Send(Responding("Expect: 100-continue\r\n", body));
    const QByteArray interim = connection.ReadUntil(
        [](const QByteArray &received) { return received.contains("\r\n\r\n"); }, EventDeadlineMs);
    EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
    connection.Send(body);
    const QByteArray answer = connection.ReadUntil(
        [](const QByteArray &received) { return received.contains("</soap:Envelope>"); }, EventDeadlineMs);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(300).toStdString();
    EXPECT_TRUE(answer.contains("Telvo stand-in record server"));

    TRawConnection large(Server);
    ASSERT_TRUE(large.Connected);
    large.Send("POST /SOAP HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 67108865\r\n\r\n");
    const QByteArray refused = large.ReadUntil(
        [](const QByteArray &received) { return received.contains("\r\n\r\n"); }, EventDeadlineMs);
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 413")) << refused.toStdString();
}

// A head is at most 64 KiB, the empty lines before its request line with it: one of 64 KiB is answered, one
// byte more is refused. One byte more was read and answered.
TEST_F(TStandInHeads, AHeadIsAtMost64KiB)
{
    const QByteArray start = "\r\nGET / HTTP/1.1\r\nHost: x\r\nX-Pad: ";
    const QByteArray end = "\r\n\r\n";
    const auto head = [&](qsizetype size) {
        return start + QByteArray(size - start.size() - end.size(), 'x') + end;
    };
    ASSERT_EQ(head(65536).size(), 65536);
    EXPECT_TRUE(AnswerTo(Server, head(65536) + "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                    .startsWith("HTTP/1.1 200"));
    const QByteArray refused = AnswerTo(Server, head(65537));
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 400")) << refused.left(300).toStdString();
}

// Here an idle connection is kept a minute, longer than a test waits for an event.
using TStandInKeptConnections = TStandInTest;

// A request that asks the connection to close, and one of HTTP/1.0 without keep-alive, are answered
// "Connection: close", the connection closes after the answer, and what was sent after them is not carried
// out. Both pipelined requests were answered, and the connection waited for the idle time (here a minute).
// Answers that keep the connection say for how long it is kept when idle; an HTTP/1.0 client is told that it
// is.
TEST_F(TStandInKeptConnections, ARequestThatEndsTheConnectionEndsIt)
{
    const QList<QByteArray> heads = {"GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                                     "GET / HTTP/1.1\r\nHost: x\r\nConnection: keep-alive, close\r\n\r\n",
                                     "GET / HTTP/1.0\r\nHost: x\r\n\r\n"};
    for (const QByteArray &head : heads) {
        SCOPED_TRACE(head.toStdString());
        const QByteArray answer = AnswerTo(Server, head + Hidden);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(300).toStdString();
        EXPECT_EQ(answer.count("HTTP/1.1 "), 1) << answer.toStdString();
        EXPECT_TRUE(answer.contains("Connection: close\r\n"));
        EXPECT_FALSE(answer.contains("Keep-Alive:"));
    }
    EXPECT_EQ(Server.Requests().size(), heads.size());

    TRawConnection kept(Server);
    ASSERT_TRUE(kept.Connected);
    kept.Send("GET / HTTP/1.0\r\nHost: x\r\nConnection: keep-alive\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n");
    const QByteArray answers = kept.ReadUntil(
        [](const QByteArray &received) { return received.count("HTTP/1.1 200") == 2; }, EventDeadlineMs);
    EXPECT_EQ(answers.count("HTTP/1.1 200"), 2) << answers.toStdString();
    EXPECT_EQ(answers.count("Keep-Alive: timeout=60\r\n"), 2) << answers.toStdString();
    EXPECT_EQ(answers.count("Connection: keep-alive\r\n"), 1) << answers.toStdString();
    EXPECT_FALSE(answers.contains("Connection: close"));
}
