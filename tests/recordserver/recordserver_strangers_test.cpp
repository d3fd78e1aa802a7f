// What a stranger's large message costs the stand-in: a message without a session is refused from its
// header for about what junk of the same size costs, a large call that carries no record is refused before
// its body is read, and no attribute count escapes the value bound. The costs are the server's own
// processor time, which a busy machine hardly changes.

#include "recordserver/standinclient.h"

#include "recordserver/dropturns.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include <netinet/in.h>
#include <sys/time.h>
#include <unistd.h>

// As a server on a site runs: without the request log, whose copy of each body would cost as much as
// what is measured; and without the sanitizer's quarantine, whose state would move the peak memory.
class TStandInStrangers : public TStandInTest
{
protected:
    void SetUp() override
    {
        Server.setLogRequests(false);
        Server.setQuarantineOff();
        TStandInTest::SetUp();
    }
};

namespace {

constexpr qsizetype LargeBytes = 58 * 1024 * 1024;

// A request of the client with one parameter of LargeBytes "A"s, a Binary or an AnsiString (by its binary
// tag): written around a small encoded request, as the codec would take seconds to write it.
QByteArray LargeRequest(const QUuid &client, const QString &service, const QString &operation,
                        const QByteArray &parameter, char tag, bool binary)
{
    const TROMessageContent request = RORequest(client, service, operation);
    if (binary) {
        QByteArray body = TROBinMessage().Encode(request);
        body.chop(4);
        return body + U32(1) + U32(parameter.size()) + parameter + tag + U32(LargeBytes) +
               QByteArray(LargeBytes, 'A');
    }
    QByteArray body = TROSOAPMessage().Encode(request);
    const QByteArray end = "</" + operation.toLatin1() + ">";
    return body.replace(end,
                        "<" + parameter + ">" + QByteArray(LargeBytes, 'A') + "</" + parameter + ">" + end);
}

// A save of a record of base64 "A"s whose message is about LargeBytes long, from a client that never
// logged on.
QByteArray LargeSave(bool binary)
{
    return LargeRequest(QUuid::createUuid(), QStringLiteral("servicetelvo"),
                        QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"), "txf", '\4', binary);
}

// Junk of the same size: refused at its first byte.
QByteArray Junk(bool binary)
{
    return QByteArray(LargeBytes, binary ? '\xff' : 'x');
}

// A save of the client, which may be large, with one element of millions of attributes.
QByteArray AttributeBomb(const QUuid &client)
{
    const QString operation = QStringLiteral("SaveSerialSpirometryRecordUnEncrypted");
    QByteArray body = TROSOAPMessage().Encode(RORequest(client, QStringLiteral("servicetelvo"), operation));
    const QByteArray end = "</" + operation.toLatin1() + ">";
    return body.replace(end, "<x" + QByteArray(" a=\"\"").repeated(LargeBytes / 5) + "/>" + end);
}

// What the server spends on a request: its processor time, that of its event loop, and how far its peak
// memory rose.
struct TCost
{
    double Seconds = 0;
    qint64 PeakRise = 0;
    double EventLoopSeconds = 0;
};

TCost Cost(const TRecordServerProcess &server, const std::function<void()> &request)
{
    const double seconds = server.CpuSeconds();
    const double loop = server.EventLoopCpuSeconds();
    const qint64 peak = server.PeakMemoryBytes();
    request();
    return TCost{server.CpuSeconds() - seconds, server.PeakMemoryBytes() - peak,
                 server.EventLoopCpuSeconds() - loop};
}

// Junk's cost is the reading of its bytes; reading every value of the message cost several times that
// time and hundreds of megabytes more.
void ExpectCostOfJunk(const TCost &cost, const TCost &junk)
{
    EXPECT_LT(cost.Seconds, 2 * junk.Seconds + 0.2) << "processor seconds; junk " << junk.Seconds;
    EXPECT_LT(cost.PeakRise, junk.PeakRise + (128 << 20)) << "bytes; junk " << junk.PeakRise;
}

} // namespace

TEST_F(TStandInStrangers, ALargeMessageWithoutASessionCostsWhatJunkCosts)
{
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "SOAP");
        const QString address = binary ? Server.BinaryAddress() : Server.SOAPAddress();
        const TCost junk = Cost(Server, [&] { EXPECT_EQ(Post(address, Junk(binary), binary).Status, 500); });
        TROHttpAnswer answer;
        const TCost save = Cost(Server, [&] { answer = Post(address, LargeSave(binary), binary); });
        EXPECT_EQ(answer.Status, 500);
        EXPECT_TRUE(answer.Body.contains("EROSessionNotFound")) << answer.Body.left(2000).toStdString();
        ExpectCostOfJunk(save, junk);
    }
    // A real save still goes.
    auto client = LoggedOn(QStringLiteral("after@example.org"));
    EXPECT_TRUE(client->Save(SampleTxf()));
}

// A log-on, a search or a read needs no large body: one of 58 MiB, a stranger's or a logged-on client's, is
// refused with 413 once its first bytes tell its operation, as is a header that does not end within them
// with its fault, and the body is read and dropped: the server never holds it, and its event loop, which
// every client waits on, spends on it a fraction of a second. Reading it whole, and making text of its
// 58 MiB there, took seconds and hundreds of megabytes.
TEST_F(TStandInStrangers, ALargeCallThatCarriesNoRecordIsRefusedBeforeItsBodyIsRead)
{
    auto user = LoggedOn(QStringLiteral("clinician@example.org"));
    const QUuid own = user->Message->ClientID();
    QByteArray headerBomb = TROSOAPMessage().Encode(
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
    headerBomb.replace("</MessageHeader>",
                       "<x" + QByteArray(" a=\"\"").repeated(LargeBytes / 5) + "/></MessageHeader>");
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "SOAP");
        const QString address = binary ? Server.BinaryAddress() : Server.SOAPAddress();
        const struct
        {
            const char *Name;
            QByteArray Body;
            int Status;
            QByteArray Says;
        } calls[] = {
            {"a stranger's log-on",
             LargeRequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("login"),
                          "email", '\3', binary),
             413, QByteArray()},
            {"a logged-on search",
             LargeRequest(own, QStringLiteral("servicetelvo"), QStringLiteral("searchbyagent"), "agent", '\3',
                          binary),
             413, QByteArray()},
            {"a logged-on read",
             LargeRequest(own, QStringLiteral("servicetelvo"), QStringLiteral("getspirometryrecord"),
                          "recordid", '\4', binary),
             413, QByteArray()},
            {"a stranger's header of countless attributes", binary ? Junk(true) : headerBomb, 500,
             binary ? "EROReadError" : "its operation does not begin within its first 65536 bytes"},
        };
        for (const auto &call : calls) {
            SCOPED_TRACE(call.Name);
            TROHttpAnswer answer;
            const TCost cost = Cost(Server, [&] { answer = Post(address, call.Body, binary); });
            EXPECT_EQ(answer.Status, call.Status);
            EXPECT_TRUE(answer.Body.contains(call.Says)) << answer.Body.left(500).toStdString();
            EXPECT_LT(cost.PeakRise, 16 << 20) << "bytes";
            // Reading it whole took two to six seconds of a sanitized server's event loop; dropping it, a
            // tenth of one.
            EXPECT_LT(cost.EventLoopSeconds, 0.5) << "processor seconds of the event loop";
        }
    }
    // The logged-on client goes on.
    EXPECT_TRUE(user->Save(SampleTxf()));
}

// The message is a logged-on client's, which is read whole: the junk to compare is its save of a record of
// the same size that cannot be read.
TEST_F(TStandInStrangers, AnElementOfCountlessAttributesIsRefusedBeforeItIsBuilt)
{
    auto client = LoggedOn(QStringLiteral("bomb@example.org"));
    const QUuid own = client->Message->ClientID();
    const TCost junk = Cost(Server, [&] {
        const QByteArray save =
            LargeRequest(own, QStringLiteral("servicetelvo"),
                         QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"), "txf", '\4', false);
        EXPECT_FALSE(Post(Server.SOAPAddress(), save, false).Body.contains("<Result>true"));
    });
    TROHttpAnswer answer;
    const TCost bomb = Cost(Server, [&] { answer = Post(Server.SOAPAddress(), AttributeBomb(own), false); });
    EXPECT_EQ(answer.Status, 500);
    EXPECT_TRUE(answer.Body.contains("it holds more than 100000 values"))
        << answer.Body.left(2000).toStdString();
    ExpectCostOfJunk(bomb, junk);

    EXPECT_EQ(client->Login->responding(), QStringLiteral("Telvo stand-in record server 1.0"));
}

namespace {

// Strangers, each on a connection of its own, sending bodies above the cap as fast as loopback takes them:
// each refused at its head, so that all that follows is dropped; a connection that the server closes is
// opened again.
class TRefusedFloods
{
public:
    TRefusedFloods(const TRecordServerProcess &server, int strangers)
    {
        const QUrl address(server.BinaryAddress());
        for (int s = 0; s < strangers; ++s)
            FThreads.emplace_back([this, port = address.port()] { Flood(static_cast<quint16>(port)); });
    }
    ~TRefusedFloods()
    {
        FStop = true;
        for (std::thread &thread : FThreads)
            thread.join();
    }

    qint64 Sent() const { return FSent; }

private:
    void Flood(quint16 port)
    {
        const QByteArray head = "POST /bin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                QByteArray::number(qint64{64} * 1024 * 1024 + 1) + "\r\n\r\n";
        const QByteArray junk(256 * 1024, 'x');
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        while (!FStop) {
            const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
            // A send that the full network holds up looks at the stop now and then.
            const timeval wait{0, 100 * 1000};
            ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            bool open =
                ::connect(descriptor, reinterpret_cast<const sockaddr *>(&server), sizeof server) == 0 &&
                ::send(descriptor, head.constData(), head.size(), MSG_NOSIGNAL) == head.size();
            while (open && !FStop) {
                const ssize_t sent = ::send(descriptor, junk.constData(), junk.size(), MSG_NOSIGNAL);
                if (sent > 0)
                    FSent += sent;
                open = sent > 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            }
            ::close(descriptor);
        }
    }

    std::atomic<bool> FStop = false;
    std::atomic<qint64> FSent = 0;
    std::vector<std::thread> FThreads;
};

} // namespace

// Dropping strangers' refused bodies takes turns: all draining connections together drop a small allowance
// in one pass of the event loop, a turn each, and those left over wait for a later pass in the order they
// came. When each draining connection dropped what had come in every pass (6 MiB a pass beside twenty
// floods), a small request's answer took ten times as long as without them; bench/recordserver's
// BesideLargeSaves measures that wait beside strangers' refused saves.
TEST(TDropTurnsTest, ConnectionsShareOnePassAllowanceAndWaitInTurnForTheNext)
{
    TDropTurns turns;
    qint64 taken = 0;
    for (qint64 turn; (turn = turns.Take()) > 0; taken += turn)
        EXPECT_LE(turn, TDropTurns::TurnBytes);
    EXPECT_EQ(taken, TDropTurns::PassBytes);

    // A connection that took a turn and dropped less gives the rest back to the others of this pass.
    turns.GiveBack(1000);
    EXPECT_EQ(turns.Take(), 1000);
    EXPECT_EQ(turns.Take(), 0);

    std::vector<int> called;
    std::vector<std::unique_ptr<QObject>> droppers;
    const int waiting = static_cast<int>(TDropTurns::PassBytes / TDropTurns::TurnBytes) + 2;
    for (int n = 0; n < waiting; ++n) {
        droppers.push_back(std::make_unique<QObject>());
        // Each takes a whole turn, as a connection whose client still sends.
        turns.Wait(droppers.back().get(), [&turns, &called, n] {
            called.push_back(n);
            turns.Take();
        });
    }
    // A connection that closes meanwhile is not called.
    droppers[1].reset();
    EXPECT_TRUE(called.empty()) << "called within the pass that was spent";

    QCoreApplication::sendPostedEvents(&turns, QEvent::MetaCall);
    const int perPass = static_cast<int>(TDropTurns::PassBytes / TDropTurns::TurnBytes);
    std::vector<int> firstPass;
    for (int n = 0; static_cast<int>(firstPass.size()) < perPass; ++n)
        if (n != 1)
            firstPass.push_back(n);
    EXPECT_EQ(called, firstPass);

    // The rest in the next pass, in their order.
    QCoreApplication::sendPostedEvents(&turns, QEvent::MetaCall);
    std::vector<int> all = firstPass;
    for (int n = firstPass.back() + 1; n < waiting; ++n)
        all.push_back(n);
    EXPECT_EQ(called, all);
}

// Beside twenty strangers' floods that the server drops, a small request is answered and a clinician's saves
// go through.
TEST_F(TStandInStrangers, RefusedFloodsKeepNoRequestWaiting)
{
    auto clinician = LoggedOn(QStringLiteral("flooded@example.org"));
    const QByteArray txf = PaddedTxf(60 * 1024);
    TRawConnection raw(Server);
    TRefusedFloods floods(Server, 20);
    QElapsedTimer timer;
    timer.start();
    // The floods are under way once the server has dropped far more than the sockets hold.
    while (floods.Sent() < (256 << 20) && timer.elapsed() < EventDeadlineMs)
        QThread::msleep(10);
    ASSERT_GE(floods.Sent(), 256 << 20);
    for (int n = 0; n < 20; ++n) {
        raw.Send("GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const QByteArray answer =
            raw.ReadUntil([](const QByteArray &got) { return got.endsWith("Not found\n"); }, EventDeadlineMs);
        ASSERT_TRUE(answer.startsWith("HTTP/1.1 404")) << answer.toStdString();
    }
    for (int save = 0; save < 5; ++save)
        ASSERT_TRUE(clinician->Save(txf));
}
