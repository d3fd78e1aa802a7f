// Connections that do not play by HTTP or play it hard: a request that never ends or comes too slowly, one
// with two lengths or a body above the cap, requests sent without waiting for their answers or answers not
// taken, and many connections from one address.

#include "recordserver/recordserverhttp.h"
#include "recordserver/requestframing.h"
#include "recordserver/standinclient.h"
#include "recordserver/storepool.h"
#include "support/eventdeadline.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

const QByteArray Head = "POST /SOAP HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n";

// A plain blocking connection from 127.0.0.1, every wait bounded by the event deadline: it reads nothing
// until told to.
class TPlainConnection
{
public:
    // With a receive buffer of that size when one is given, so that little waits there for the reading.
    explicit TPlainConnection(const TRecordServerProcess &server, int receiveBuffer = 0)
    {
        const QUrl address(server.BinaryAddress());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<quint16>(address.port()));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        const timeval deadline{EventDeadlineMs / 1000, 0};
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &deadline, sizeof deadline);
        ::setsockopt(FSocket, SOL_SOCKET, SO_SNDTIMEO, &deadline, sizeof deadline);
        if (receiveBuffer > 0)
            ::setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        Connected = ::connect(FSocket, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0;
    }
    ~TPlainConnection() { ::close(FSocket); }
    TPlainConnection(const TPlainConnection &) = delete;
    TPlainConnection &operator=(const TPlainConnection &) = delete;

    // False when the connection failed on the way.
    bool SendAll(const QByteArray &bytes)
    {
        qsizetype sent = 0;
        for (ssize_t now = 1; sent < bytes.size() && now > 0; sent += std::max<ssize_t>(now, 0))
            now = ::send(FSocket, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent),
                         MSG_NOSIGNAL);
        return sent == bytes.size();
    }

    // Until something has come to be read.
    bool WaitForBytes()
    {
        char byte = 0;
        return ::recv(FSocket, &byte, 1, MSG_PEEK) == 1;
    }

    // Everything that comes until what came satisfies enough, or the connection ends (EndedCleanly: with
    // the server's end of sending, not a reset).
    QByteArray Read(const std::function<bool(const QByteArray &)> &enough)
    {
        QByteArray received;
        std::vector<char> buffer(1 << 20);
        ssize_t got = 0;
        while (!enough(received) && (got = ::recv(FSocket, buffer.data(), buffer.size(), 0)) > 0)
            received.append(buffer.data(), got);
        EndedCleanly = got == 0;
        return received;
    }

    QByteArray ReadUntilEnd()
    {
        return Read([](const QByteArray &) { return false; });
    }

    bool Connected = false;
    bool EndedCleanly = false;

private:
    int FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
};

} // namespace

class TStandInConnections : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--idle-timeout"), QStringLiteral("2")};
    }
};

// Closed after the idle time without a byte, whether the request is half sent or not begun; a request
// that keeps sending, however slowly, is answered.
TEST_F(TStandInConnections, AConnectionThatSendsNothingIsClosed)
{
    for (const QByteArray &sent : {Head + "Content-Length: 100\r\n\r\n<soap:Env", Head, QByteArray()}) {
        SCOPED_TRACE(sent.toStdString());
        TRawConnection connection(Server);
        ASSERT_TRUE(connection.Connected);
        connection.Send(sent);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(connection.ReadUntilClosed(EventDeadlineMs), QByteArray());
        EXPECT_EQ(connection.Socket.state(), QAbstractSocket::UnconnectedState);
        EXPECT_GE(timer.elapsed(), 1800);
    }

    const QByteArray body = TROSOAPMessage().Encode(
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
    TRawConnection trickle(Server);
    ASSERT_TRUE(trickle.Connected);
    trickle.Send(Head + "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\n\r\n");
    // Four gaps outlast the idle time; each leaves well over a second of it for the part to arrive, however
    // busy the machine.
    for (int part = 0; part < 4; ++part) {
        QThread::msleep(700);
        const qsizetype from = part * body.size() / 4;
        trickle.Send(body.mid(from, (part + 1) * body.size() / 4 - from));
    }
    EXPECT_TRUE(trickle.ReadUntilClosed(EventDeadlineMs).contains("Telvo stand-in record server"));
}

// A head whose body's end readers could tell apart is refused before its body could pass for a request of
// its own (RFC 9112): here the body is such a request, and neither is carried out.
TEST_F(TStandInConnections, AnUnclearBodyLengthIsABadRequest)
{
    const QByteArray hidden = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const QByteArray length = "Content-Length: " + QByteArray::number(hidden.size()) + "\r\n";
    const QList<QByteArray> fields = {"Content-Length: 5\r\n" + length,
                                      "Content-Length: -1\r\n",
                                      "Content-Length: 99999999999999999999\r\n",
                                      "Content-Length: 9223372036854775808\r\n",
                                      "Content-Length: 0x93\r\n",
                                      "Content-Length: 27, 27\r\n",
                                      "Content-Length: abc\r\n",
                                      "Content-Length:\r\n",
                                      "Content-Length : " + QByteArray::number(hidden.size()) + "\r\n",
                                      "Transfer-Encoding: chunked\r\n" + length};
    for (const QByteArray &field : fields) {
        SCOPED_TRACE(field.toStdString());
        TRawConnection connection(Server);
        ASSERT_TRUE(connection.Connected);
        connection.Send(Head + field + "\r\n" + hidden);
        const QByteArray answer = connection.ReadUntilClosed(EventDeadlineMs);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << answer.left(200).toStdString();
        EXPECT_EQ(answer.count("HTTP/1.1"), 1);
    }
    EXPECT_TRUE(Server.Requests().isEmpty());
}

// A Content-Length above the cap is refused before any of the body comes.
TEST_F(TStandInConnections, ABodyAboveTheCapIsRefusedAtOnce)
{
    TRawConnection connection(Server);
    ASSERT_TRUE(connection.Connected);
    connection.Send(Head + "Content-Length: 67108865\r\n\r\n<soap");
    EXPECT_TRUE(connection.ReadUntilClosed(EventDeadlineMs).startsWith("HTTP/1.1 413"));
    EXPECT_TRUE(Server.Requests().isEmpty());
}

// A refused request is answered, the server's sending ended, and what the client goes on sending read and
// dropped: a client that sends its whole request before it reads (as the program does) gets the status,
// and then the end of the connection, never a reset. The server used to close with the body unread, and the
// reset it sent in answer to the rest lost the status. A large call that needs no large body, and a
// stranger's large save, are answered from their first bytes the same way.
TEST_F(TStandInConnections, ARefusedRequestIsAnsweredAndTheRestReadUntilTheClientHasIt)
{
    auto user = LoggedOn(QStringLiteral("refused@example.org"));
    const auto request = [](const QUuid &client, const char *service, const char *operation,
                            const QByteArray &parameter) {
        QByteArray body =
            TROSOAPMessage().Encode(RORequest(client, QLatin1String(service), QLatin1String(operation)));
        const QByteArray end = "</" + QByteArray(operation) + ">";
        body.replace(end, "<" + parameter + ">" + QByteArray(60 << 20, 'A') + "</" + parameter + ">" + end);
        return Head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    const struct
    {
        const char *Name;
        QByteArray Request;
        QByteArray Status;
        QByteArray Says;
    } rows[] = {
        {"a body above the cap", Head + "Content-Length: 70000000\r\n\r\n" + QByteArray(70000000, 'x'), "413",
         QByteArray()},
        {"two lengths", Head + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n" + QByteArray(8 << 20, 'x'),
         "400", QByteArray()},
        {"a logged-on search", request(user->Message->ClientID(), "servicetelvo", "searchbyagent", "agent"),
         "413", QByteArray()},
        {"a stranger's save",
         request(QUuid::createUuid(), "servicetelvo", "SaveSerialSpirometryRecordUnEncrypted", "txf"), "500",
         "EROSessionNotFound"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TPlainConnection client(Server);
        ASSERT_TRUE(client.Connected);
        EXPECT_TRUE(client.SendAll(row.Request));
        const QByteArray received = client.ReadUntilEnd();
        EXPECT_TRUE(received.startsWith("HTTP/1.1 " + row.Status)) << received.left(300).toStdString();
        EXPECT_TRUE(received.contains(row.Says)) << received.left(1000).toStdString();
        EXPECT_TRUE(received.contains("Connection: close"));
        EXPECT_TRUE(client.EndedCleanly);
    }
    EXPECT_TRUE(user->Save(SampleTxf()));
}

namespace {

// The HTTP request of a message as the client sends it, answered on the same connection.
TROMessageContent LogOnRequest(const QUuid &client, const QString &email)
{
    TROMessageContent logOn = RORequest(client, QStringLiteral("servicelogin"), QStringLiteral("login"));
    logOn.Parameters.Add(TROValue::AnsiString(QStringLiteral("email"), email))
        .Add(TROValue::Binary(QStringLiteral("password"), EncryptedPassword(QStringLiteral("secret"))))
        .Add(TROValue::Integer(QStringLiteral("telvoversion"), 2));
    return logOn;
}

// The bodies of the whole answers in what came, in order.
QList<QByteArray> AnswerBodies(const QByteArray &received)
{
    QList<QByteArray> bodies;
    qsizetype from = 0;
    for (;;) {
        const qsizetype headEnd = received.indexOf("\r\n\r\n", from);
        if (headEnd < 0)
            return bodies;
        const QByteArray head = received.mid(from, headEnd - from).toLower();
        const qsizetype length = head.indexOf("content-length:");
        if (length < 0)
            return bodies;
        const qsizetype lineEnd = head.indexOf("\r\n", length);
        const qsizetype size =
            head.mid(length + 15, lineEnd < 0 ? -1 : lineEnd - length - 15).trimmed().toLongLong();
        if (received.size() < headEnd + 4 + size)
            return bodies;
        bodies << received.mid(headEnd + 4, size);
        from = headEnd + 4 + size;
    }
}

} // namespace

// Requests sent in one go on one connection are carried out and answered in the order they came: the
// search after the log-on is the new session's, though the password check takes its time.
TEST_F(TStandInConnections, PipelinedRequestsAreAnsweredInOrder)
{
    const QUuid client = QUuid::createUuid();
    const TROMessageContent logOn = LogOnRequest(client, QStringLiteral("pipe@example.org"));
    const TROMessageContent search =
        RORequest(client, QStringLiteral("servicetelvo"), QStringLiteral("searchbycurrentuser"));
    const TROMessageContent responding =
        RORequest(client, QStringLiteral("servicelogin"), QStringLiteral("responding"));
    ASSERT_EQ(Server.Command(QStringLiteral("responding delay 1500")),
              QStringLiteral("ok responding delay 1500"));

    TRawConnection connection(Server);
    ASSERT_TRUE(connection.Connected);
    connection.Send(SOAPRequest(responding) + SOAPRequest(logOn) + SOAPRequest(search) +
                    SOAPRequest(responding));
    const QList<QByteArray> bodies = AnswerBodies(connection.ReadUntil(
        [](const QByteArray &received) { return AnswerBodies(received).size() >= 4; }, 30000));
    ASSERT_EQ(bodies.size(), 4);
    const char *const answers[] = {"respondingResponse", "loginResponse", "searchbycurrentuserResponse",
                                   "respondingResponse"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(bodies[i].contains(answers[i])) << i << ": " << bodies[i].toStdString();
        EXPECT_FALSE(bodies[i].contains("Fault")) << i << ": " << bodies[i].toStdString();
    }
}

// A large save sent in one go behind the log-on of its client is judged in its turn, once the log-on has
// made the session: it was refused "session not found" from its first bytes, while the log-on was checked.
TEST_F(TStandInConnections, ALargeSaveBehindItsLogOnIsJudgedInItsTurn)
{
    const QUuid client = QUuid::createUuid();
    QByteArray txf = SampleTxf();
    txf.replace("</serialspirometryrecord>",
                "<pad>" + QByteArray(200 << 10, 'A') + "</pad></serialspirometryrecord>");
    TROMessageContent save = RORequest(client, QStringLiteral("servicetelvo"),
                                       QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    save.Parameters.Add(TROValue::Binary(QStringLiteral("txf"), txf));

    TRawConnection connection(Server);
    ASSERT_TRUE(connection.Connected);
    connection.Send(SOAPRequest(LogOnRequest(client, QStringLiteral("behind@example.org"))) +
                    SOAPRequest(save));
    const QList<QByteArray> bodies = AnswerBodies(connection.ReadUntil(
        [](const QByteArray &received) { return AnswerBodies(received).size() >= 2; }, EventDeadlineMs));
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_TRUE(bodies[0].contains("loginResponse")) << bodies[0].toStdString();
    EXPECT_TRUE(bodies[1].contains("SaveSerialSpirometryRecordUnEncryptedResponse"))
        << bodies[1].toStdString();
    EXPECT_FALSE(bodies[1].contains("Fault")) << bodies[1].toStdString();
}

// A request sent right behind a large save, in the same go, is read whole after it: the save's body, read
// from the system straight into its room, takes none of the bytes that follow it.
TEST_F(TStandInConnections, ARequestRightBehindALargeSaveIsAnsweredAfterIt)
{
    const QUuid client = QUuid::createUuid();
    QByteArray txf = SampleTxf();
    txf.replace("</serialspirometryrecord>",
                "<pad>" + QByteArray(2 << 20, 'A') + "</pad></serialspirometryrecord>");
    TROMessageContent save = RORequest(client, QStringLiteral("servicetelvo"),
                                       QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    save.Parameters.Add(TROValue::Binary(QStringLiteral("txf"), txf));
    const TROMessageContent search =
        RORequest(client, QStringLiteral("servicetelvo"), QStringLiteral("searchbycurrentuser"));

    TRawConnection connection(Server);
    ASSERT_TRUE(connection.Connected);
    connection.Send(SOAPRequest(LogOnRequest(client, QStringLiteral("right.behind@example.org"))));
    ASSERT_EQ(AnswerBodies(connection.ReadUntil(
                               [](const QByteArray &received) { return !AnswerBodies(received).isEmpty(); },
                               EventDeadlineMs))
                  .size(),
              1);
    connection.Send(SOAPRequest(save) + SOAPRequest(search));
    const QList<QByteArray> bodies = AnswerBodies(connection.ReadUntil(
        [](const QByteArray &received) { return AnswerBodies(received).size() >= 2; }, EventDeadlineMs));
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_TRUE(bodies[0].contains("SaveSerialSpirometryRecordUnEncryptedResponse"))
        << bodies[0].left(2000).toStdString();
    EXPECT_TRUE(bodies[1].contains("searchbycurrentuserResponse")) << bodies[1].left(2000).toStdString();
    EXPECT_TRUE(bodies[1].contains("<recordid>")) << bodies[1].left(2000).toStdString();
    for (const QByteArray &body : bodies)
        EXPECT_FALSE(body.contains("Fault")) << body.left(2000).toStdString();
}

// The idle time counts from the last answer, not from the request's last byte: a client that takes a second
// over its next request is answered, though its first was answered a moment before two seconds of silence
// from it had passed.
TEST_F(TStandInConnections, TheIdleTimeCountsFromTheLastAnswer)
{
    ASSERT_EQ(Server.Command(QStringLiteral("responding delay 1800")),
              QStringLiteral("ok responding delay 1800"));
    const QByteArray responding = SOAPRequest(
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
    const auto answered = [](const QByteArray &received) { return !AnswerBodies(received).isEmpty(); };
    TRawConnection connection(Server);
    ASSERT_TRUE(connection.Connected);
    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        if (request > 0)
            QThread::msleep(1000);
        connection.Send(responding);
        const QList<QByteArray> bodies = AnswerBodies(connection.ReadUntil(answered, EventDeadlineMs));
        ASSERT_EQ(bodies.size(), 1);
        EXPECT_TRUE(bodies[0].contains("respondingResponse"));
    }
}

// Here a record's answer is larger than what may wait to be sent on a connection, and a connection that
// takes nothing closes after fifteen seconds: a client held up that long by a busy machine while it takes a
// large answer is not one that takes nothing. The record is stored before the server starts: saved through the
// client, it took longer than the client waits on a busy machine. The memory the server frees is free at
// once, not held in the sanitizer's quarantine.
class TStandInLargeAnswers : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--idle-timeout"), QStringLiteral("15"),
                QStringLiteral("--seed"), FSeed.path()};
    }
    void SetUp() override
    {
        ASSERT_TRUE(SeedLargeRecord(FSeed.path(), 12 << 20));
        Server.setQuarantineOff();
        TStandInTest::SetUp();
        Owner = LoggedOn(QStringLiteral("large@example.org"));
        Owner->RecordId = 7;
    }

    // The HTTP request that opens the record.
    QByteArray Opening() const { return LargeRecordOpening(Owner->Message->ClientID()); }

    QTemporaryDir FSeed;
    std::unique_ptr<TStandInClient> Owner;
};

// Requests for a large record sent in one go to a client that takes nothing are carried out only as it takes
// their answers: the server holds about one answer, not all of them. Each was written at once, and a
// connection's 1.4 KB of requests held hundreds of megabytes. Taken, they all come, in order; and a
// connection whose requests wait for a client that takes nothing is idle, and closes.
TEST_F(TStandInLargeAnswers, PipelinedAnswersWaitForTheClientToTakeThem)
{
    constexpr int Requests = 12;
    const int sockets = Server.OpenSockets();
    const qint64 memory = Server.MemoryBytes();
    {
        TPlainConnection client(Server, 4096);
        ASSERT_TRUE(client.Connected);
        ASSERT_TRUE(client.SendAll(Opening().repeated(Requests)));
        WaitUntilQuiet(Server);
        // Twelve answers of 17 MiB each, written at once, held 200 MiB.
        EXPECT_LT(Server.MemoryBytes() - memory, 64 << 20) << "bytes";
        // Looked at whole only when an answer may have ended: the client takes the answers as fast as it can.
        const QList<QByteArray> bodies = AnswerBodies(client.Read([](const QByteArray &received) {
            return received.endsWith("</soap:Envelope>\n") && received.count("</soap:Envelope>") >= Requests;
        }));
        ASSERT_EQ(bodies.size(), Requests);
        for (const QByteArray &body : bodies) {
            EXPECT_TRUE(body.contains("getspirometryrecordResponse"));
            EXPECT_GT(body.size(), 16 << 20);
        }
    }
    TPlainConnection silent(Server, 4096);
    ASSERT_TRUE(silent.Connected);
    ASSERT_TRUE(silent.SendAll(Opening().repeated(4)));
    // Counted once the server has the connection and answers on it: before, the count could pass unawares.
    ASSERT_TRUE(silent.WaitForBytes());
    EXPECT_TRUE(WaitForSockets(Server, sockets)) << "a connection waiting for its client stays open";
}

// What a connection holds of a client that takes nothing, unsent answers with received requests, is bounded
// as received requests are: a save sent behind the opening of a large record, its answer not taken, is cut
// off as it comes. Before, the connection held both.
TEST_F(TStandInLargeAnswers, AnswersNotTakenCountAgainstTheConnectionsLimit)
{
    TPlainConnection client(Server, 4096);
    ASSERT_TRUE(client.Connected);
    ASSERT_TRUE(client.SendAll(Opening()));
    ASSERT_TRUE(client.WaitForBytes());
    TROMessageContent save = RORequest(Owner->Message->ClientID(), QStringLiteral("servicetelvo"),
                                       QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    save.Parameters.Add(TROValue::Binary(QStringLiteral("txf"), QByteArray(47 << 20, 'x')));
    const QByteArray request = SOAPRequest(save);
    ASSERT_LT(request.size(), 64 << 20);
    EXPECT_FALSE(client.SendAll(request));
}

// The limit on what a connection has received and not had answered is on what is owed now: a client that
// keeps a few large requests ahead of their answers is answered, however much it sends over time.
TEST_F(TStandInConnections, RequestsKeptAFewAheadOfTheirAnswersAreAllAnswered)
{
    constexpr int Requests = 20;
    constexpr int Ahead = 4;
    const QByteArray junk = Head + "Content-Length: 4194304\r\n\r\n" + QByteArray(4194304, 'x');
    // Each answer waits, so that requests are always waiting behind the one carried out.
    ASSERT_EQ(Server.Command(QStringLiteral("%1 delay 300").arg(Requests)),
              QStringLiteral("ok %1 delay 300").arg(Requests));

    TRawConnection connection(Server);
    ASSERT_TRUE(connection.Connected);
    int sent = 0;
    qsizetype answered = 0;
    QByteArray received;
    // Each answer is an event of its own: a busy machine may take seconds over each of twenty large
    // requests, so the deadline runs from the last answer, not from the first request.
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    while (answered < Requests && connection.Socket.state() == QAbstractSocket::ConnectedState &&
           sinceAnswer.elapsed() < EventDeadlineMs) {
        for (; sent < Requests && sent < answered + Ahead; ++sent)
            connection.Send(junk);
        connection.Socket.waitForReadyRead(100);
        received += connection.Socket.readAll();
        const qsizetype now = AnswerBodies(received).size();
        if (now > answered)
            sinceAnswer.restart();
        answered = now;
    }
    EXPECT_EQ(answered, Requests);
    for (const QByteArray &body : AnswerBodies(received))
        EXPECT_TRUE(body.contains("EROReadError")) << body.left(2000).toStdString();
}

// Here a request must be whole within three seconds.
class TStandInRequestDeadline : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--idle-timeout"), QStringLiteral("2"),
                QStringLiteral("--request-timeout"), QStringLiteral("3")};
    }
};

// A request that comes a byte at a time, each within the idle time, is closed at the request's deadline;
// the time the server takes to answer does not count.
TEST_F(TStandInRequestDeadline, ARequestNotWholeInTimeIsClosed)
{
    TRawConnection trickle(Server);
    ASSERT_TRUE(trickle.Connected);
    QElapsedTimer timer;
    timer.start();
    const QByteArray request = Head + "Content-Length: 100000\r\n\r\n" + QByteArray(100000, ' ');
    for (qsizetype sent = 0; !trickle.ClosedByServer() && sent < request.size() && timer.elapsed() < 30000;
         ++sent) {
        trickle.Send(request.mid(sent, 1));
        trickle.ReadUntilClosed(400);
    }
    EXPECT_TRUE(trickle.ClosedByServer());
    EXPECT_GE(timer.elapsed(), 2800);
    EXPECT_TRUE(Server.Requests().isEmpty());

    ASSERT_EQ(Server.Command(QStringLiteral("responding delay 5000")),
              QStringLiteral("ok responding delay 5000"));
    TStandInClient client(Server);
    EXPECT_TRUE(client.Login->responding().contains(QStringLiteral("Telvo stand-in record server")));
}

// Empty lines before a request line belong to its request: a client that sends nothing but them, each within
// the idle time, is closed at the request's deadline. It was held as long as it kept sending them.
TEST_F(TStandInRequestDeadline, EmptyLinesCountAgainstTheRequestsTime)
{
    TRawConnection lines(Server);
    ASSERT_TRUE(lines.Connected);
    QElapsedTimer timer;
    timer.start();
    while (!lines.ClosedByServer() && timer.elapsed() < 20000) {
        lines.Send("\r\n");
        lines.ReadUntilClosed(700);
    }
    EXPECT_TRUE(lines.ClosedByServer());
    EXPECT_GE(timer.elapsed(), 2800);
}

// A client that goes on sending after its request was refused is read and dropped until the request's time
// has passed, no longer.
TEST_F(TStandInRequestDeadline, ARefusedRequestsRestIsDroppedUntilItsTimeHasPassed)
{
    TPlainConnection endless(Server);
    ASSERT_TRUE(endless.Connected);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(endless.SendAll(Head + "Content-Length: 70000000\r\n\r\n"));
    const QByteArray received =
        endless.Read([](const QByteArray &more) { return more.contains("\r\n\r\n"); });
    EXPECT_TRUE(received.startsWith("HTTP/1.1 413")) << received.left(200).toStdString();
    // It is read while the client sends, and cut off at the request's time.
    while (endless.SendAll(QByteArray(64 << 10, 'x')) && timer.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_GE(timer.elapsed(), 2800);
    EXPECT_LT(timer.elapsed(), 30000);
}

// A server with few descriptors, whose idle connections are closed after five seconds.
class TStandInFewDescriptors : public TStandInTest
{
protected:
    void SetUp() override
    {
        Server.setDescriptorLimit(128);
        TStandInTest::SetUp();
    }
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--idle-timeout"), QStringLiteral("5")};
    }
};

// Connections that take every descriptor do not set the server trying to accept without end: its processor
// time stays small while newcomers wait, and a new client is answered in place of the quietest.
TEST_F(TStandInFewDescriptors, ConnectionsBeyondTheDescriptorsWaitWithoutBusyingTheServer)
{
    // From several computers, none of which takes more than its share.
    std::vector<std::unique_ptr<TRawConnection>> idle;
    for (int i = 0; i < 130; ++i)
        idle.push_back(std::make_unique<TRawConnection>(Server, OtherComputer(i % 8)));
    const double seconds = Server.CpuSeconds();
    TStandInClient client(Server);
    EXPECT_EQ(client.Login->responding(), QStringLiteral("Telvo stand-in record server 1.0"));
    EXPECT_LT(Server.CpuSeconds() - seconds, 1.0) << "processor seconds";
}

namespace {

// Connections opened at once without waiting for each, left open, from as many other computers as given in
// turn; dropped, they close.
class TConnectionCrowd
{
public:
    TConnectionCrowd(const TRecordServerProcess &server, int count, int computers = 8)
    {
        const QUrl address(server.BinaryAddress());
        for (int i = 0; i < count; ++i) {
            FSockets.push_back(std::make_unique<QTcpSocket>());
            FSockets.back()->bind(OtherComputer(i % computers));
            FSockets.back()->connectToHost(address.host(), static_cast<quint16>(address.port()));
        }
    }

    // Until every connection is made (the server need not have taken it yet); false when the time is up.
    bool WaitUntilConnected()
    {
        return WaitUntilEach(
            [](const QTcpSocket &socket) { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    // Until none is still being made: each is made, or closed already.
    bool WaitWhileConnecting()
    {
        return WaitUntilEach([](const QTcpSocket &socket) {
            return socket.state() == QAbstractSocket::ConnectedState ||
                   socket.state() == QAbstractSocket::UnconnectedState;
        });
    }

    // How many of the connections the server has closed, looked at without waiting or reading.
    int ClosedByServer() const
    {
        return static_cast<int>(std::count_if(FSockets.begin(), FSockets.end(), [](const auto &socket) {
            char byte = 0;
            const ssize_t peeked =
                ::recv(static_cast<int>(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }));
    }

private:
    bool WaitUntilEach(const std::function<bool(const QTcpSocket &)> &made)
    {
        QElapsedTimer timer;
        timer.start();
        const auto all = [&] {
            return std::all_of(FSockets.begin(), FSockets.end(),
                               [&](const auto &socket) { return made(*socket); });
        };
        while (!all() && timer.elapsed() < EventDeadlineMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return all();
    }

    std::vector<std::unique_ptr<QTcpSocket>> FSockets;
};

} // namespace

// A server whose open-files limit leaves it the bound of connections, and whose idle connections stay.
class TStandInDescriptorBound : public TStandInTest
{
protected:
    void SetUp() override
    {
        Server.setDescriptorLimit(128);
        TStandInTest::SetUp();
    }
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--idle-timeout"),
                QStringLiteral("300")};
    }
    // What the server keeps for its SQLite store on this computer, as the server reckons it.
    const int Bound = static_cast<int>(ConnectionBound(128, TStorePool::Descriptors(false)));
    // And what one address may have of them.
    const int PerAddress = static_cast<int>(ConnectionsPerAddress(128, Bound));
};

// Connections queued while the server could not take them, and more at once after, are taken up to the
// bound, and the rest take the places of those that have sent nothing longest: the server's sockets, read
// from /proc, stay within the bound, and a logged-on user's save on its open connection finds the database's
// descriptors.
TEST_F(TStandInDescriptorBound, ConnectionsPastTheBoundWaitAndTheDatabaseKeepsItsDescriptors)
{
    // Its listening socket and those of its own.
    const int baseline = Server.OpenSockets();
    const QUuid client = QUuid::createUuid();
    TRawConnection user(Server);
    ASSERT_TRUE(user.Connected);
    QByteArray received;
    const auto answer = [&](const TROMessageContent &request) {
        const qsizetype before = AnswerBodies(received).size();
        user.Send(SOAPRequest(request));
        received += user.ReadUntil(
            [&](const QByteArray &more) { return AnswerBodies(received + more).size() > before; },
            EventDeadlineMs);
        return AnswerBodies(received).value(before);
    };
    ASSERT_TRUE(answer(LogOnRequest(client, QStringLiteral("kept@example.org"))).contains("<Result>true"));
    const int Idle = Bound - 12;
    TConnectionCrowd idle(Server, Idle);
    ASSERT_TRUE(idle.WaitUntilConnected());
    // Until the server has taken them: the listen queue is then free for those that come while it stops.
    const auto waitForSockets = [&](int count) {
        QElapsedTimer timer;
        timer.start();
        while (Server.OpenSockets() < count && timer.elapsed() < EventDeadlineMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    waitForSockets(baseline + 1 + Idle);
    Server.Pause(true);
    TConnectionCrowd queued(Server, 40);
    const bool connected = queued.WaitUntilConnected();
    Server.Pause(false);
    ASSERT_TRUE(connected);
    TConnectionCrowd more(Server, 100);
    // Until the server has taken what it can of the queue, as far as the bound.
    waitForSockets(baseline + Bound);
    TROMessageContent save = RORequest(client, QStringLiteral("servicetelvo"),
                                       QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    save.Parameters.Add(TROValue::Binary(QStringLiteral("txf"), SampleTxf()));
    const QByteArray saved = answer(save);
    EXPECT_TRUE(saved.contains("<Result>true")) << saved.toStdString();
    EXPECT_LE(Server.OpenSockets(), baseline + Bound);
    QElapsedTimer timer;
    timer.start();
    while (idle.ClosedByServer() < Idle && timer.elapsed() < EventDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(idle.ClosedByServer(), Idle);
    EXPECT_LE(Server.OpenSockets(), baseline + Bound);
    EXPECT_FALSE(user.ClosedByServer());
}

// Every place held by connections from many addresses that began a request and never end it: a clinic's new
// connection takes the place of the one that has gone longest without a whole request, and is answered at
// once. Before, it waited in the listen queue until one of them ended.
TEST_F(TStandInDescriptorBound, ConnectionsWithoutAWholeRequestGiveTheirPlacesToNewcomers)
{
    const int baseline = Server.OpenSockets();
    std::vector<std::unique_ptr<TRawConnection>> crowd;
    for (int i = 0; i < Bound; ++i) {
        crowd.push_back(std::make_unique<TRawConnection>(Server, OtherComputer(i % 8)));
        ASSERT_TRUE(crowd.back()->Connected);
        crowd.back()->Send(Head);
    }
    QElapsedTimer timer;
    timer.start();
    while (Server.OpenSockets() < baseline + Bound && timer.elapsed() < EventDeadlineMs)
        QThread::msleep(20);
    ASSERT_EQ(Server.OpenSockets(), baseline + Bound);

    TStandInClient clinic(Server);
    EXPECT_EQ(Raised([&] { clinic.Login->responding(); }), QStringLiteral("(nothing raised)"));
    EXPECT_EQ(crowd.front()->ReadUntilClosed(EventDeadlineMs), QByteArray());
    EXPECT_TRUE(crowd.front()->ClosedByServer());
    for (std::size_t i = 1; i < crowd.size(); ++i)
        EXPECT_FALSE(crowd[i]->ClosedByServer()) << i;
    EXPECT_LE(Server.OpenSockets(), baseline + Bound);
}

// One address cannot hold every place: past its share, its quietest connections are closed, and a client of
// another address is answered while they all stay. Before, they held every place, and the other client
// waited in the listen queue until its own gave up.
TEST_F(TStandInDescriptorBound, OneAddressTakesAtMostItsShareOfThePlaces)
{
    const int baseline = Server.OpenSockets();
    constexpr int Crowd = 100;
    TConnectionCrowd crowd(Server, Crowd, 1);
    ASSERT_TRUE(crowd.WaitWhileConnecting());
    QElapsedTimer timer;
    timer.start();
    while (crowd.ClosedByServer() < Crowd - PerAddress && timer.elapsed() < EventDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(crowd.ClosedByServer(), Crowd - PerAddress);
    EXPECT_LE(Server.OpenSockets(), baseline + PerAddress);

    TStandInClient owner(Server);
    EXPECT_EQ(owner.Login->responding(), QStringLiteral("Telvo stand-in record server 1.0"));
    EXPECT_EQ(crowd.ClosedByServer(), Crowd - PerAddress);
}

// Here one address may have four connections.
class TStandInConnectionsPerAddress : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--connections-per-address"),
                QStringLiteral("4")};
    }
};

namespace {

// A message's answer on the connection, whole; empty when none came in time.
QByteArray Exchange(TRawConnection &connection, const TROMessageContent &request)
{
    connection.Send(SOAPRequest(request));
    return connection.ReadUntil([](const QByteArray &received) { return AnswerBodies(received).size() == 1; },
                                EventDeadlineMs);
}

bool Responds(TRawConnection &connection)
{
    return Exchange(connection, RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"),
                                          QStringLiteral("responding")))
        .contains("Telvo stand-in record server");
}

} // namespace

// The bound is the option's: a fifth connection of an address takes the place of the one that has been
// quiet longest, a sixth the next; other addresses are served beside them.
TEST_F(TStandInConnectionsPerAddress, AnAddressHasAsManyConnectionsAsTheOptionSays)
{
    std::vector<std::unique_ptr<TRawConnection>> open;
    for (int i = 0; i < 4; ++i) {
        open.push_back(std::make_unique<TRawConnection>(Server, OtherComputer(0)));
        EXPECT_TRUE(Responds(*open.back())) << i;
    }
    for (int i = 0; i < 2; ++i) {
        open.push_back(std::make_unique<TRawConnection>(Server, OtherComputer(0)));
        EXPECT_TRUE(Responds(*open.back())) << i;
        EXPECT_EQ(open[i]->ReadUntilClosed(EventDeadlineMs), QByteArray());
        EXPECT_TRUE(open[i]->ClosedByServer()) << i;
    }
    TRawConnection other(Server, OtherComputer(1));
    EXPECT_TRUE(Responds(other));
    for (int i = 2; i < 6; ++i)
        EXPECT_FALSE(open[i]->ClosedByServer()) << i;
}

// A stranger who keeps every connection of a clinic's address busy keeps none of the clinic's computers
// out: a new one gets in in place of the stranger's quietest, and a logged-on one keeps its connection
// however often the stranger comes back. Before, the clinic's were closed at once.
TEST_F(TStandInConnectionsPerAddress, AStrangerHoldingAnAddressesConnectionsKeepsNoComputerOut)
{
    const QUuid clinic = QUuid::createUuid();
    TRawConnection known(Server, OtherComputer(0));
    ASSERT_TRUE(
        Exchange(known, LogOnRequest(clinic, QStringLiteral("clinic@example.org"))).contains("<Result>true"));
    std::vector<std::unique_ptr<TRawConnection>> stranger;
    for (int i = 0; i < 12; ++i) {
        stranger.push_back(std::make_unique<TRawConnection>(Server, OtherComputer(0)));
        EXPECT_TRUE(Responds(*stranger.back())) << i;
        // Each of the stranger's others speaks again, the clinic's stays quiet.
        for (const auto &each : stranger)
            if (!each->ClosedByServer())
                Responds(*each);
    }
    TRawConnection colleague(Server, OtherComputer(0));
    EXPECT_TRUE(Responds(colleague));
    EXPECT_FALSE(known.ClosedByServer());
    EXPECT_TRUE(Exchange(known, RORequest(clinic, QStringLiteral("servicetelvo"),
                                          QStringLiteral("searchbycurrentuser")))
                    .contains("<Result>true"));
}

namespace {

class TStandInBehindProxy : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--connections-per-address"),
                QStringLiteral("2"), QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")};
    }
};

} // namespace

// A trusted reverse proxy carries many clients on its connections: none of them is closed for another, while
// another address keeps to its bound. Before, the proxy's connections were cut in the middle of their
// clients' requests.
TEST_F(TStandInBehindProxy, AProxysConnectionsAreNotBoundByThePerAddressLimit)
{
    std::vector<std::unique_ptr<TRawConnection>> proxy;
    for (int i = 0; i < 4; ++i) {
        proxy.push_back(std::make_unique<TRawConnection>(Server));
        EXPECT_TRUE(Responds(*proxy.back())) << i;
    }
    std::vector<std::unique_ptr<TRawConnection>> other;
    for (int i = 0; i < 3; ++i) {
        other.push_back(std::make_unique<TRawConnection>(Server, OtherComputer(0)));
        EXPECT_TRUE(Responds(*other.back())) << i;
    }
    EXPECT_EQ(other[0]->ReadUntilClosed(EventDeadlineMs), QByteArray());
    EXPECT_TRUE(other[0]->ClosedByServer());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Responds(*proxy[static_cast<size_t>(i)])) << i;
}

// A clinic's connection whose log-on waits for the database (its new account is made on the writer, which
// another program holds) has no session yet and its client sends nothing meanwhile, yet a stranger's
// newcomers at the same address never take its place: the server owes it an answer, and its log-on goes
// through once the database is free. Before, it ranked with the stranger's quietest, and was closed.
TEST_F(TStandInConnectionsPerAddress, AConnectionOwedAnAnswerIsNeverClosedForANewcomer)
{
    TDatabaseBreaker holder(Server.DatabaseFile());
    ASSERT_TRUE(holder.Opened);
    ASSERT_EQ(holder.Run(QStringLiteral("BEGIN IMMEDIATE")), QString());
    TRawConnection clinic(Server, OtherComputer(0));
    ASSERT_TRUE(clinic.Connected);
    // The log-on behind a call answered at once: once that answer has come, the log-on is with the server.
    clinic.Send(SOAPRequest(RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"),
                                      QStringLiteral("responding"))) +
                SOAPRequest(LogOnRequest(QUuid::createUuid(), QStringLiteral("waiting@example.org"))));
    QByteArray received =
        clinic.ReadUntil([](const QByteArray &got) { return !AnswerBodies(got).isEmpty(); }, EventDeadlineMs);
    ASSERT_EQ(AnswerBodies(received).size(), 1);

    std::vector<std::unique_ptr<TRawConnection>> stranger;
    for (int i = 0; i < 4; ++i) {
        stranger.push_back(std::make_unique<TRawConnection>(Server, OtherComputer(0)));
        EXPECT_TRUE(Responds(*stranger.back())) << i;
    }
    EXPECT_FALSE(clinic.ClosedByServer());
    EXPECT_TRUE(stranger.front()->ClosedByServer());
    EXPECT_EQ(holder.Run(QStringLiteral("COMMIT")), QString());
    received += clinic.ReadUntil(
        [&](const QByteArray &more) { return AnswerBodies(received + more).size() == 2; }, EventDeadlineMs);
    EXPECT_TRUE(AnswerBodies(received).value(1).contains("<Result>true")) << received.toStdString();
}

// The framing finds each request's end however the bytes are cut on their way, a head's end split between
// two pieces among them; a refused or overlong head is told as such wherever the cut falls.
TEST(RequestFraming, RequestsAreFollowedWhereverTheBytesAreCut)
{
    const QByteArray pipelined =
        QByteArray("\r\nPOST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello") +
        "POST /b HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n" +
        "POST /c HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\n\r\n\r\n\n" +
        "GET /d HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray unclear =
        "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello";
    const QByteArray tooLarge = "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n";
    const QByteArray endless = "POST /a HTTP/1.1\r\nHost: x\r\nX: " + QByteArray(70 * 1024, 'x') + "\r\n\r\n";
    // Lines that end in LF alone, which this server does not read as line ends.
    const QByteArray bareLineFeeds = "POST /b HTTP/1.1\nHost: x\nContent-Length: 0\n\n";
    for (qsizetype cut = 0; cut <= pipelined.size(); ++cut) {
        TRequestFraming framing(1000);
        EXPECT_TRUE(framing.Take(QByteArrayView(pipelined).first(cut)));
        EXPECT_TRUE(framing.Take(QByteArrayView(pipelined).sliced(cut)));
        EXPECT_EQ(framing.Begun(), 4) << cut;
        EXPECT_EQ(framing.Ended(), 4) << cut;
        EXPECT_FALSE(framing.InRequest()) << cut;
    }
    TRequestFraming byteByByte(1000);
    for (const char c : pipelined)
        EXPECT_TRUE(byteByByte.Take(QByteArrayView(&c, 1)));
    EXPECT_EQ(byteByByte.Ended(), 4);
    // As a connection follows pieces: a body's bytes by their count, the rest looked at.
    for (const qsizetype piece : {1, 2, 3, 7}) {
        TRequestFraming framing(1000);
        for (qsizetype at = 0; at < pipelined.size(); at += piece) {
            const qsizetype size = std::min(piece, pipelined.size() - at);
            const qint64 body = std::min<qint64>(size, framing.BodyAhead());
            framing.TakeBody(body);
            EXPECT_TRUE(framing.Take(QByteArrayView(pipelined).sliced(at + body, size - body)));
        }
        EXPECT_EQ(framing.Begun(), 4) << piece;
        EXPECT_EQ(framing.Ended(), 4) << piece;
    }
    for (const auto &[bytes, refusal] : {std::pair{unclear, 400}, std::pair{tooLarge, 413}})
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            TRequestFraming framing(1000);
            const bool taken = framing.Take(QByteArrayView(bytes).first(cut));
            EXPECT_FALSE(taken && framing.Take(QByteArrayView(bytes).sliced(cut))) << cut;
            EXPECT_EQ(framing.Refusal(), refusal) << cut;
            EXPECT_EQ(framing.Ended(), 0) << cut;
        }
    // Never read as a request: refused at once when it comes whole, otherwise as soon as the parser sees the
    // line's end, at the latest once it is too long.
    for (qsizetype cut = 0; cut <= bareLineFeeds.size(); ++cut) {
        TRequestFraming framing(1000);
        framing.Take(QByteArrayView(bareLineFeeds).first(cut));
        framing.Take(QByteArrayView(bareLineFeeds).sliced(cut));
        EXPECT_EQ(framing.Ended(), 0) << cut;
        if (cut == 0) {
            EXPECT_EQ(framing.Refusal(), 400);
        }
    }
    for (const qsizetype cut : {qsizetype(0), qsizetype(100), endless.size() - 3}) {
        TRequestFraming framing(1000);
        const bool taken = framing.Take(QByteArrayView(endless).first(cut));
        EXPECT_FALSE(taken && framing.Take(QByteArrayView(endless).sliced(cut))) << cut;
        EXPECT_EQ(framing.Refusal(), 400) << cut;
    }
}

// A body larger than the framing checks is held until its first bytes have come, wherever the bytes are
// cut: the check sees the head and those bytes, and its refusal is a 413 before the rest of the body. A body
// the check lets through, and a small one, are followed as before.
TEST(RequestFraming, ALargeBodyIsCheckedFromItsFirstBytes)
{
    const QByteArray allowed =
        "POST /yes HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\n" + QByteArray(40, 'a');
    const QByteArray small =
        "POST /small HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n" + QByteArray(10, 's');
    const QByteArray refused =
        "POST /no HTTP/1.1\r\nHost: x\r\nContent-Length: 30\r\n\r\n" + QByteArray(30, 'n');
    const QByteArray bytes = allowed + small + refused;
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        QList<QByteArray> checked;
        TRequestFraming framing(1000);
        framing.setBodyCheck(20, 25, [&](const TRequestHead &head, const QByteArray &start, qint64 length) {
            checked << head.Method + ' ' + head.Target + '|' + start + '|' + QByteArray::number(length);
            return head.Target == "/yes";
        });
        const bool taken = framing.Take(QByteArrayView(bytes).first(cut));
        EXPECT_FALSE(taken && framing.Take(QByteArrayView(bytes).sliced(cut))) << cut;
        EXPECT_EQ(framing.Refusal(), 413) << cut;
        EXPECT_EQ(framing.Ended(), 2) << cut;
        ASSERT_EQ(checked.size(), 2) << cut;
        EXPECT_EQ(checked[0], "POST /yes|" + QByteArray(25, 'a') + "|40");
        EXPECT_EQ(checked[1], "POST /no|" + QByteArray(25, 'n') + "|30");
    }
}
