// What the stand-in holds of its clients' bytes: a refused request's rest is dropped, not kept; unfinished
// large saves and pipelined requests with their answers not taken hold no more than the budget's share of
// their address, or of their account; beyond it the server reads no more and the client's sending waits in
// the network. The memory is the server's own, read from /proc while a raw client sends.

#include "recordserver/recordserverhttp.h"
#include "recordserver/standinclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// A plain connection from a loopback address that sends without blocking: what the server does not read
// stays with the client. Its small receive buffer leaves what it does not read with the server.
class TPushingConnection
{
public:
    TPushingConnection(const TRecordServerProcess &server, const QHostAddress &from)
    {
        const int receiveBuffer = 4096;
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(from.toIPv4Address());
        ::bind(FSocket, reinterpret_cast<const sockaddr *>(&local), sizeof local);
        const QUrl address(server.BinaryAddress());
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<quint16>(address.port()));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        Connected = ::connect(FSocket, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0;
    }
    ~TPushingConnection() { ::close(FSocket); }
    TPushingConnection(const TPushingConnection &) = delete;
    TPushingConnection &operator=(const TPushingConnection &) = delete;

    // Sends as much of the bytes as is taken, until all are or nothing more is for the pause; false once
    // the connection has failed.
    bool Send(const QByteArray &bytes, int pauseMs = 1000)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            pollfd writable{FSocket, POLLOUT, 0};
            if (::poll(&writable, 1, pauseMs) <= 0)
                break;
            const ssize_t now = ::send(FSocket, bytes.constData() + sent,
                                       static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (now < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            sent += std::max<ssize_t>(now, 0);
        }
        Sent += sent;
        return true;
    }

    // What comes until what came satisfies enough, the connection ends, or the event deadline passes.
    QByteArray Read(const std::function<bool(const QByteArray &)> &enough)
    {
        QByteArray received;
        QElapsedTimer timer;
        timer.start();
        char buffer[65536];
        while (!enough(received) && timer.elapsed() < EventDeadlineMs) {
            pollfd readable{FSocket, POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0)
                continue;
            const ssize_t got = ::recv(FSocket, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            received.append(buffer, got);
        }
        return received;
    }

    bool Connected = false;
    qint64 Sent = 0;

private:
    int FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
};

QByteArray RandomBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A save of a record padded to about that many bytes, as the client sends it in SOAP, with the header lines
// given.
QByteArray SaveRequest(const QUuid &client, qint64 bytes, const QByteArray &headers = QByteArray())
{
    TROMessageContent save = RORequest(client, QStringLiteral("servicetelvo"),
                                       QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    save.Parameters.Add(TROValue::Binary(QStringLiteral("txf"), PaddedTxf(bytes)));
    return SOAPRequest(save, headers);
}

// Sends the rest of each unfinished save: each is saved, in turn.
void FinishSaves(const std::vector<std::unique_ptr<TPushingConnection>> &connections, const QByteArray &save)
{
    for (const auto &connection : connections) {
        const QByteArray rest = save.sliced(connection->Sent);
        ASSERT_TRUE(connection->Send(rest, EventDeadlineMs));
        ASSERT_EQ(connection->Sent, save.size());
    }
    for (const auto &connection : connections) {
        const QByteArray answer = connection->Read(
            [](const QByteArray &received) { return received.contains("</soap:Envelope>"); });
        EXPECT_TRUE(answer.contains("SaveSerialSpirometryRecordUnEncryptedResponse")) << answer.toStdString();
        EXPECT_FALSE(answer.contains("Fault")) << answer.toStdString();
    }
}

} // namespace

// A budget of 16 MiB, 4 MiB of it for one address or one account; as a server on a site runs, without the
// request log's copy of each body, and without the sanitizer's quarantine, whose state would move the memory.
class TStandInClientMemory : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--client-memory"),
                QStringLiteral("16")};
    }
    void SetUp() override
    {
        Server.setLogRequests(false);
        Server.setQuarantineOff();
        TStandInTest::SetUp();
    }
};

// A stranger's request refused from its first bytes, followed by random bytes without end: what follows is
// read and dropped through a fixed room, and the connection closes a little past the refused body's end.
// The bytes were kept until the close, one for one with what the client sent.
TEST_F(TStandInClientMemory, BytesDroppedAfterARefusalAreNotKept)
{
    TPushingConnection stranger(Server, OtherComputer(1));
    ASSERT_TRUE(stranger.Connected);
    const qint64 memory = Server.MemoryBytes();
    const QByteArray request =
        "POST /bin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 67108863\r\n\r\n" + RandomBytes(48 * MiB);
    ASSERT_TRUE(stranger.Send(request));
    EXPECT_EQ(stranger.Sent, request.size());
    EXPECT_LT(Server.MemoryBytes() - memory, 12 * MiB) << "bytes";
    // The refused body's rest and sixteen megabytes more, then the end.
    const QByteArray more = RandomBytes(48 * MiB);
    EXPECT_FALSE(stranger.Send(more) && stranger.Send(more) && stranger.Send(more));
    EXPECT_LT(stranger.Sent, 150 * MiB);
    EXPECT_LT(Server.MemoryBytes() - memory, 12 * MiB) << "bytes";
}

// An account's large saves on many connections, each but its last byte sent: one at a time is read, its body
// counted whole; the others wait in the network, not in the server, and a small save goes through
// meanwhile. Given their last bytes, all are saved, in turn. Each held twice its body.
TEST_F(TStandInClientMemory, UnfinishedLargeSavesHoldTheirAddressShareAtMost)
{
    constexpr int Saves = 5;
    const auto owner = LoggedOn(QStringLiteral("many@example.org"));
    const QByteArray save = SaveRequest(owner->Message->ClientID(), 4 * MiB);
    ASSERT_GT(save.size(), 5 * MiB);
    const qint64 memory = Server.MemoryBytes();
    std::vector<std::unique_ptr<TPushingConnection>> connections;
    for (int i = 0; i < Saves; ++i) {
        connections.push_back(std::make_unique<TPushingConnection>(Server, QHostAddress::LocalHost));
        ASSERT_TRUE(connections.back()->Connected);
        ASSERT_TRUE(connections.back()->Send(save.first(save.size() - 1), 300));
    }
    EXPECT_LT(Server.MemoryBytes() - memory, 16 * MiB) << "bytes";

    const auto clinician = LoggedOn(QStringLiteral("clinician@example.org"));
    EXPECT_TRUE(clinician->Save(SampleTxf())) << clinician->Says->text.toStdString();

    FinishSaves(connections, save);
}

// The same from three addresses: the account's saves are read one at a time all the same (about 7 MiB held),
// and another account's large save is read and saved meanwhile. Two were read at once (13 MiB), and the
// other account's waited.
TEST_F(TStandInClientMemory, UnfinishedLargeSavesHoldTheirAccountShareAtMost)
{
    const auto owner = LoggedOn(QStringLiteral("spread@example.org"));
    const QByteArray save = SaveRequest(owner->Message->ClientID(), 4 * MiB);
    ASSERT_GT(save.size(), 5 * MiB);
    const qint64 memory = Server.MemoryBytes();
    std::vector<std::unique_ptr<TPushingConnection>> connections;
    for (int i = 0; i < 3; ++i) {
        connections.push_back(std::make_unique<TPushingConnection>(Server, OtherComputer(3 + i)));
        ASSERT_TRUE(connections.back()->Connected);
        ASSERT_TRUE(connections.back()->Send(save.first(save.size() - 1), 300));
    }
    EXPECT_LT(Server.MemoryBytes() - memory, 10 * MiB) << "bytes";

    const auto other = LoggedOn(QStringLiteral("other@example.org"));
    std::vector<std::unique_ptr<TPushingConnection>> others;
    others.push_back(std::make_unique<TPushingConnection>(Server, OtherComputer(6)));
    ASSERT_TRUE(others.back()->Connected);
    FinishSaves(others, SaveRequest(other->Message->ClientID(), 4 * MiB));

    FinishSaves(connections, save);
}

class TStandInClientMemoryBehindProxy : public TStandInClientMemory
{
protected:
    QStringList Arguments() const override
    {
        return TStandInClientMemory::Arguments()
               << QStringLiteral("--trusted-proxy") << QStringLiteral("127.0.0.1");
    }
};

// Behind a trusted proxy each computer has a share of its own: one computer's unfinished large save holds
// its share, and another computer's large save on the proxy's connections is read and saved meanwhile.
// Before, both were the proxy's address, and the other's waited for the first.
TEST_F(TStandInClientMemoryBehindProxy, EachComputerBehindTheProxyHasAShareOfItsOwn)
{
    const auto first = LoggedOn(QStringLiteral("first@example.org"));
    const QByteArray save =
        SaveRequest(first->Message->ClientID(), 4 * MiB, "X-Forwarded-For: 198.51.100.7\r\n");
    std::vector<std::unique_ptr<TPushingConnection>> unfinished;
    unfinished.push_back(std::make_unique<TPushingConnection>(Server, QHostAddress::LocalHost));
    ASSERT_TRUE(unfinished.back()->Connected);
    ASSERT_TRUE(unfinished.back()->Send(save.first(save.size() - 1), 300));

    const auto second = LoggedOn(QStringLiteral("second@example.org"));
    std::vector<std::unique_ptr<TPushingConnection>> others;
    others.push_back(std::make_unique<TPushingConnection>(Server, QHostAddress::LocalHost));
    ASSERT_TRUE(others.back()->Connected);
    FinishSaves(others,
                SaveRequest(second->Message->ClientID(), 4 * MiB, "X-Forwarded-For: 198.51.100.8\r\n"));

    FinishSaves(unfinished, save);
}

// Requests pipelined by a client that reads nothing: the server reads a few ahead of the one it carries
// out, and its answers wait to be taken up to the address's share; the rest stays with the client. The
// server read every request, and queued each in several hundred bytes.
TEST_F(TStandInClientMemory, PipelinedRequestsAreReadNoFurtherThanTheirAnswersAreTaken)
{
    TPushingConnection client(Server, OtherComputer(2));
    ASSERT_TRUE(client.Connected);
    const qint64 memory = Server.MemoryBytes();
    const QByteArray requests = QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n").repeated(2000000);
    ASSERT_TRUE(client.Send(requests));
    EXPECT_LT(client.Sent, requests.size());
    EXPECT_LT(Server.MemoryBytes() - memory, 16 * MiB) << "bytes";
}

// A budget of 16 MiB whose one account has a record of 6 MiB stored: its answer in SOAP is 8 MiB.
class TStandInStoredAnswerMemory : public TStandInClientMemory
{
protected:
    QStringList Arguments() const override
    {
        return TStandInClientMemory::Arguments() << QStringLiteral("--seed") << FSeed.path();
    }
    void SetUp() override
    {
        ASSERT_TRUE(SeedLargeRecord(FSeed.path(), RecordBytes()));
        TStandInClientMemory::SetUp();
        Owner = LoggedOn(QStringLiteral("large@example.org"));
    }

    virtual qint64 RecordBytes() const { return 6 * MiB; }

    // The HTTP request that opens the record.
    QByteArray Opening() const { return LargeRecordOpening(Owner->Message->ClientID()); }

    QTemporaryDir FSeed;
    std::unique_ptr<TStandInClient> Owner;
};

// One account opens its large record on many connections from several addresses, each the connection's first
// request, and reads nothing: each answer is charged before the record is read, so that the account holds
// about one answer and the other openings wait; once their clients have gone they are dropped, and a new
// opening is answered. Each opening was carried out at once, and the server held every answer.
TEST_F(TStandInStoredAnswerMemory, AnswersNotTakenHoldTheAccountsShareBeforeTheyAreMade)
{
    constexpr int Openings = 8;
    const qint64 memory = Server.MemoryBytes();
    {
        std::vector<std::unique_ptr<TPushingConnection>> connections;
        for (int i = 0; i < Openings; ++i) {
            connections.push_back(std::make_unique<TPushingConnection>(Server, OtherComputer(10 + i % 4)));
            ASSERT_TRUE(connections.back()->Connected);
            ASSERT_TRUE(connections.back()->Send(Opening()));
        }
        WaitUntilQuiet(Server);
        EXPECT_LT(Server.MemoryBytes() - memory, 24 * MiB) << "bytes";
    }
    WaitUntilQuiet(Server);
    EXPECT_LT(Server.MemoryBytes() - memory, 12 * MiB) << "bytes";
    TPushingConnection reader(Server, OtherComputer(14));
    ASSERT_TRUE(reader.Connected);
    ASSERT_TRUE(reader.Send(Opening()));
    const QByteArray answer =
        reader.Read([](const QByteArray &received) { return received.endsWith("</soap:Envelope>\n"); });
    EXPECT_TRUE(answer.contains("getspirometryrecordResponse")) << answer.left(300).toStdString();
    EXPECT_GT(answer.size(), 8 * MiB);
}

// A budget of 4 MiB whose one account has a patient of three records of 2 MiB each, with audit details or
// without.
class TStandInPatientDataMemory : public TStandInClientMemory, public ::testing::WithParamInterface<bool>
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--client-memory"), QStringLiteral("4"),
                QStringLiteral("--seed"), FSeed.path()};
    }
    void SetUp() override
    {
        ASSERT_TRUE(SeedLargePatient(FSeed.path(), 2 * MiB, 3, GetParam()));
        TStandInClientMemory::SetUp();
        Owner = LoggedOn(QStringLiteral("large@example.org"));
    }

    QTemporaryDir FSeed;
    std::unique_ptr<TStandInClient> Owner;
};

// The account asks for the patient's details on eight connections from eight addresses at once, taking
// each answer: a patient without details reads none of its records, and one with details reads them
// one at a time, charged beforehand as the largest of them beside the details, so that the account holds
// about one record. Before, each request read all the patient's records at once and was charged nothing:
// with eight store connections reading, the server held 63 MiB more without details, 87 MiB with them.
TEST_P(TStandInPatientDataMemory, AskingForAPatientsDetailsHoldsOneOfItsRecordsAtMost)
{
    constexpr int Connections = 8;
    // Once before: what the first answer loads of the server's code and caches, it keeps.
    Binary data;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(Owner->Telvo->getPatientData(6, data, says));
    const qint64 memory = Server.MemoryBytes();
    const QByteArray request = LargePatientDataRequest(Owner->Message->ClientID());
    std::atomic<int> answered = 0;
    std::atomic<int> asking = Connections;
    std::vector<std::thread> clients;
    for (int i = 0; i < Connections; ++i)
        clients.emplace_back([&, i] {
            TPushingConnection client(Server, OtherComputer(50 + i));
            const QByteArray answer =
                client.Connected && client.Send(request, EventDeadlineMs)
                    ? client.Read([](const QByteArray &got) { return got.endsWith("</soap:Envelope>\n"); })
                    : QByteArray();
            if (answer.contains("getPatientDataResponse") && !answer.contains("Fault"))
                ++answered;
            --asking;
        });
    qint64 most = 0;
    while (asking > 0) {
        most = std::max(most, Server.MemoryBytes() - memory);
        QThread::msleep(10);
    }
    for (std::thread &client : clients)
        client.join();
    EXPECT_EQ(answered, Connections);
    EXPECT_LT(most, 16 * MiB) << "bytes";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDetails, TStandInPatientDataMemory, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "WithDetails" : "WithoutDetails";
                         });

// A record of 10 MiB, and requests that must be whole within three seconds.
class TStandInWaitingBodies : public TStandInStoredAnswerMemory
{
protected:
    QStringList Arguments() const override
    {
        return TStandInStoredAnswerMemory::Arguments()
               << QStringLiteral("--request-timeout") << QStringLiteral("3");
    }
    qint64 RecordBytes() const override { return 10 * MiB; }
};

// A save that waits for memory while its account's answer, not taken, holds the account's share is read once
// the answer is taken, however long that takes: its request time counts the client's time alone. Before, it
// was closed when the request time had passed.
TEST_F(TStandInWaitingBodies, ARequestsTimeDoesNotRunWhileItsBodyWaitsForMemory)
{
    TPushingConnection reader(Server, OtherComputer(15));
    ASSERT_TRUE(reader.Connected);
    ASSERT_TRUE(reader.Send(Opening()));
    QByteArray answer = reader.Read([](const QByteArray &received) { return !received.isEmpty(); });
    ASSERT_FALSE(answer.isEmpty());
    std::vector<std::unique_ptr<TPushingConnection>> saving;
    saving.push_back(std::make_unique<TPushingConnection>(Server, OtherComputer(16)));
    ASSERT_TRUE(saving.back()->Connected);
    const QByteArray save = SaveRequest(Owner->Message->ClientID(), 256 * 1024);
    ASSERT_TRUE(saving.back()->Send(save, 300));
    // Outlasts the request time while the answer waits to be taken.
    QThread::msleep(4000);
    answer += reader.Read([](const QByteArray &received) { return received.endsWith("</soap:Envelope>\n"); });
    EXPECT_TRUE(answer.contains("getspirometryrecordResponse"));
    FinishSaves(saving, save);
}

// Idle connections close after two seconds, and a budget of 16 MiB leaves 4 MiB for one account.
class TStandInIdleWaitingBodies : public TStandInClientMemory
{
protected:
    QStringList Arguments() const override
    {
        return TStandInClientMemory::Arguments() << QStringLiteral("--idle-timeout") << QStringLiteral("2");
    }
};

// An account's save that waits for memory while the account's own save, sent slowly, holds its share waits
// no longer than the idle time: it is answered 503 with the fault EServerBusy, its rest dropped, and its
// connection closes; the slow save is saved once it has come. Before, it waited as long as the other held
// the share, owed an answer and so never closed, however long that was.
TEST_F(TStandInIdleWaitingBodies, ABodyWaitsForMemoryNoLongerThanTheIdleTime)
{
    const auto owner = LoggedOn(QStringLiteral("parked@example.org"));
    const QByteArray slowSave = SaveRequest(owner->Message->ClientID(), 4 * MiB);
    std::vector<std::unique_ptr<TPushingConnection>> slow;
    slow.push_back(std::make_unique<TPushingConnection>(Server, OtherComputer(50)));
    ASSERT_TRUE(slow.back()->Connected);
    constexpr qint64 Trickled = 200;
    ASSERT_TRUE(slow.back()->Send(slowSave.first(slowSave.size() - Trickled), 300));
    // A byte at a time, each within the idle time.
    std::atomic<bool> trickling = true;
    std::thread trickle([&] {
        for (qint64 at = slowSave.size() - Trickled; trickling && at < slowSave.size() - 1; ++at) {
            slow.back()->Send(slowSave.sliced(at, 1));
            QThread::msleep(250);
        }
    });
    const qint64 memory = Server.MemoryBytes();
    TPushingConnection waiting(Server, OtherComputer(51));
    ASSERT_TRUE(waiting.Connected);
    const QByteArray save = SaveRequest(owner->Message->ClientID(), 2 * MiB);
    waiting.Send(save, 300);
    QElapsedTimer timer;
    timer.start();
    // The server ends its sending after the answer.
    const QByteArray answer = waiting.Read([](const QByteArray &) { return false; });
    EXPECT_GE(timer.elapsed(), 1500);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 503 ")) << answer.left(300).toStdString();
    EXPECT_TRUE(answer.contains("EServerBusy")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("Connection: close\r\n")) << answer.toStdString();
    // The rest is dropped, not kept.
    waiting.Send(save.sliced(waiting.Sent), 1000);
    EXPECT_LT(Server.MemoryBytes() - memory, 8 * MiB) << "bytes";
    trickling = false;
    trickle.join();
    FinishSaves(slow, slowSave);
}

// Here the server waits for a database that another program holds for two minutes.
class TStandInSlowStoreMemory : public TStandInClientMemory
{
protected:
    QStringList Arguments() const override
    {
        return TStandInClientMemory::Arguments()
               << QStringLiteral("--database-wait") << QStringLiteral("120");
    }
};

// Large saves of one account from several addresses, each connection closed after its last byte, while
// another program holds the database: each save holds its charge while it waits for the store, so that the
// server reads the others no further than the budget allows (they wait in the network), and once the database
// is free, the saves whose clients have gone are dropped, not stored. Before, a connection gave its charge
// back as it closed, every save was read and held at once, and each was stored.
TEST_F(TStandInSlowStoreMemory, SavesWhoseClientsHaveGoneHoldTheBudgetAndAreDropped)
{
    constexpr int Saves = 8;
    const auto owner = LoggedOn(QStringLiteral("gone@example.org"));
    const QByteArray save = SaveRequest(owner->Message->ClientID(), 4 * MiB);
    TDatabaseBreaker holder(Server.DatabaseFile());
    ASSERT_TRUE(holder.Opened);
    ASSERT_EQ(holder.Run(QStringLiteral("BEGIN IMMEDIATE")), QString());
    const qint64 memory = Server.MemoryBytes();
    std::vector<std::thread> clients;
    for (int i = 0; i < Saves; ++i)
        clients.emplace_back([&, i] {
            TPushingConnection client(Server, OtherComputer(20 + i));
            if (client.Connected)
                client.Send(save, EventDeadlineMs);
        });
    WaitUntilQuiet(Server);
    EXPECT_LT(Server.MemoryBytes() - memory, 40 * MiB) << "bytes";
    EXPECT_EQ(holder.Run(QStringLiteral("COMMIT")), QString());
    for (std::thread &client : clients)
        client.join();
    WaitUntilQuiet(Server);
    EXPECT_LT(holder.Count("records"), Saves / 2);

    const auto clinician = LoggedOn(QStringLiteral("clinician@example.org"));
    EXPECT_TRUE(clinician->Save(SampleTxf())) << clinician->Says->text.toStdString();
}

// An account's save larger than the budget, read while the server held nothing else, then sent no further:
// another account's large save is read and saved beside it, and the first is saved once its client sends the
// rest. Before, the first held the whole budget, and the other waited for it to end.
TEST_F(TStandInClientMemory, ASaveLargerThanTheBudgetKeepsNoOtherWaiting)
{
    const auto large = LoggedOn(QStringLiteral("larger@example.org"));
    const QByteArray save = SaveRequest(large->Message->ClientID(), 15 * MiB);
    ASSERT_GT(save.size(), 16 * MiB);
    std::vector<std::unique_ptr<TPushingConnection>> first;
    first.push_back(std::make_unique<TPushingConnection>(Server, OtherComputer(40)));
    ASSERT_TRUE(first.back()->Connected);
    ASSERT_TRUE(first.back()->Send(save.first(save.size() / 2), 300));

    const auto other = LoggedOn(QStringLiteral("beside@example.org"));
    std::vector<std::unique_ptr<TPushingConnection>> second;
    second.push_back(std::make_unique<TPushingConnection>(Server, OtherComputer(41)));
    ASSERT_TRUE(second.back()->Connected);
    FinishSaves(second, SaveRequest(other->Message->ClientID(), 256 * 1024));

    FinishSaves(first, save);
}

// Idle connections close after two seconds; a budget of 4 MiB, 1 MiB of it for one address.
class TStandInIdleMemory : public TStandInClientMemory
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--client-memory"), QStringLiteral("4"), QStringLiteral("--idle-timeout"),
                QStringLiteral("2")};
    }
};

// Strangers at two addresses pipeline page requests and read nothing: their answers fill the addresses'
// shares, the requests left wait for clients that take nothing, and the connections are idle and close.
// Before, a connection waiting for memory counted as owed an answer, and stayed open.
TEST_F(TStandInIdleMemory, ConnectionsWhoseClientsTakeNothingCloseThoughTheirRequestsWaitForMemory)
{
    const int sockets = Server.OpenSockets();
    const QByteArray requests = QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n").repeated(16000);
    std::vector<std::unique_ptr<TPushingConnection>> connections;
    for (int i = 0; i < 2; ++i) {
        connections.push_back(std::make_unique<TPushingConnection>(Server, OtherComputer(30 + i)));
        ASSERT_TRUE(connections.back()->Connected);
        connections.back()->Send(requests, 200);
    }
    // Until the server has taken both.
    QElapsedTimer timer;
    timer.start();
    while (Server.OpenSockets() < sockets + 2 && timer.elapsed() < EventDeadlineMs)
        QThread::msleep(20);
    EXPECT_TRUE(WaitForSockets(Server, sockets)) << Server.OpenSockets() - sockets << " still open";
}

// A budget of 2 MiB: room for 128 plain connections.
class TStandInSmallBudget : public TStandInClientMemory
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--client-memory"),
                QStringLiteral("2")};
    }
};

// What every connection holds without asking the budget, its objects and the room for a small request, is
// within the budget all together: strangers' connections with small unfinished heads beyond that many take
// each other's places, and a logged-on user is served. Before, only the descriptors bounded them.
TEST_F(TStandInSmallBudget, TheConnectionsOpenAtOnceAreBoundedByTheBudget)
{
    constexpr int Connections = 200;
    const int bound = static_cast<int>(ConnectionsWithin(2 * MiB, false));
    ASSERT_LT(bound, Connections);
    const auto clinician = LoggedOn(QStringLiteral("bound@example.org"));
    const int sockets = Server.OpenSockets();
    const QByteArray head = "POST /SOAP HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(3000, 'x');
    std::vector<std::unique_ptr<TPushingConnection>> strangers;
    for (int i = 0; i < Connections; ++i) {
        strangers.push_back(std::make_unique<TPushingConnection>(Server, OtherComputer(10 + i % 10)));
        ASSERT_TRUE(strangers.back()->Connected);
        strangers.back()->Send(head, 100);
    }
    WaitUntilQuiet(Server);
    EXPECT_LE(Server.OpenSockets() - sockets, bound);
    EXPECT_TRUE(clinician->Save(SampleTxf())) << clinician->Says->text.toStdString();
}

// Strangers' unfinished heads of nearly 64 KiB each, on many connections from many addresses: what the server
// holds of them is within its budget, the rest waits in the network, and a logged-on user is served
// meanwhile: strangers' heads that have taken longest make way for it. Each connection held its head twice
// besides what it had read ahead, outside the budget: 300 held about 52 MiB; then each socket still read
// 64 KiB ahead of the connection, whatever its budget: 600 held about 60 MiB.
TEST_F(TStandInClientMemory, UnfinishedHeadsHoldNoMoreThanTheBudget)
{
    constexpr int Connections = 600;
    const auto clinician = LoggedOn(QStringLiteral("heads@example.org"));
    const qint64 memory = Server.MemoryBytes();
    const QByteArray head = "POST /SOAP HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(65000, 'x');
    std::vector<std::unique_ptr<TPushingConnection>> strangers;
    for (int i = 0; i < Connections; ++i) {
        strangers.push_back(std::make_unique<TPushingConnection>(Server, OtherComputer(10 + i % 20)));
        ASSERT_TRUE(strangers.back()->Connected);
        ASSERT_TRUE(strangers.back()->Send(head, 300));
    }
    WaitUntilQuiet(Server);
    // The budget, and the connections' own objects (more in a sanitized build).
    EXPECT_LT(Server.MemoryBytes() - memory, 40 * MiB) << "bytes";
    EXPECT_TRUE(clinician->Save(SampleTxf())) << clinician->Says->text.toStdString();
}

// A charge given back on a worker thread is told the budget later, on the budget's own thread: a charge made
// meanwhile where the first was in memory is another request, not the one the budget let past itself. It was
// taken for that one, and the budget let another holder take its bytes once more.
TEST(TClientMemoryCharges, AChargeMadeWhereAnotherWasIsAnotherRequest)
{
    constexpr qint64 Budget = 16 * MiB;
    TClientMemory memory(Budget);
    const QHostAddress address(QStringLiteral("198.51.100.7"));
    std::optional<TMemoryCharge> charge;
    charge.emplace(memory, address, TClientMemory::TAccount(1));
    // The one request past the budget: it came while the server held nothing.
    ASSERT_TRUE(charge->TryAdd(Budget + MiB));
    std::thread([&charge] { charge.reset(); }).join();
    charge.emplace(memory, address, TClientMemory::TAccount(1));
    ASSERT_TRUE(charge->TryAdd(MiB));
    QElapsedTimer timer;
    timer.start();
    while (memory.Charged() != MiB && timer.elapsed() < EventDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(memory.Charged(), MiB);
    TMemoryCharge other(memory, QHostAddress(QStringLiteral("198.51.100.8")), TClientMemory::TAccount(2));
    EXPECT_FALSE(other.TryAdd(Budget));
    EXPECT_TRUE(other.TryAdd(Budget - MiB));
}
