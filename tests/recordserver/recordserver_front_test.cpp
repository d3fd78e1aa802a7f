// The stand-in's front, driven without HTTP: a large message is read away from the event loop, so that
// the other clients' requests are answered meanwhile, and a small one never behind the large ones; a large
// call that needs no large body is refused from its header. And through HTTP: an answer leaves at once.

#include "protocol/romessage.h"
#include "recordserver/accountpasswords.h"
#include "recordserver/recordserverfront.h"
#include "recordserver/recordserverhttp.h"
#include "recordserver/recordservice.h"
#include "recordserver/recordsessions.h"
#include "recordserver/recordstore.h"
#include "recordserver/standinclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <optional>

namespace {

THttpRequestIn SOAPRequest(const QByteArray &body)
{
    THttpRequestIn request;
    request.Method = "POST";
    request.Path = QStringLiteral("/cgi-bin/telvoserver.exe/SOAP");
    request.ContentType = "text/xml; charset=utf-8";
    request.Body = body;
    request.Peer = QHostAddress(QHostAddress::LocalHost);
    return request;
}

// What a front stands on: a service on a new database, with one user logged on.
struct TFrontParts
{
    explicit TFrontParts(std::chrono::milliseconds busyWait = TRecordStore::DefaultBusyWait)
        : Store(TRecordStore::OpenSQLite(Folder.filePath(QStringLiteral("records.sqlite")), busyWait))
    {
        // Its password is never checked.
        const TPasswordHash password{"salt", 1, "hash"};
        Sessions.Open(User, Store->AddUser(QStringLiteral("user@example.org"), password));
    }

    QTemporaryDir Folder;
    std::unique_ptr<TRecordStore> Store;
    TRecordServerSessions Sessions{std::chrono::seconds(60)};
    TRecordServerService Service{*Store, Sessions, false};
    const QUuid User = QUuid::createUuid();
};

// A request of the client with a parameter of the operation's own, or one it does not have, of that many
// bytes: read whole, it is refused for that parameter.
QByteArray Request(const QUuid &client, const char *service, const char *operation, qsizetype bytes,
                   const QByteArray &parameter = "junk")
{
    const QByteArray body =
        TROSOAPMessage().Encode(RORequest(client, QLatin1String(service), QLatin1String(operation)));
    const QByteArray end = "</" + QByteArray(operation) + ">";
    return QByteArray(body).replace(end, "<" + parameter + ">" + QByteArray(bytes, 'A') + "</" + parameter +
                                             ">" + end);
}

const char *const Save = "SaveSerialSpirometryRecordUnEncrypted";

// Until every reply has come, or the deadline; the loop sleeps while it waits.
bool AllAnswered(const QList<std::optional<THttpReplyOut>> &replies)
{
    QElapsedTimer deadline;
    deadline.start();
    QTimer wake;
    wake.start(100);
    const auto all = [&] {
        return std::all_of(replies.begin(), replies.end(),
                           [](const auto &reply) { return reply.has_value(); });
    };
    while (!all() && deadline.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return all();
}

// The processor time of the calling thread, the tests' event loop.
double ThreadSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

} // namespace

TEST(TRecordServerFrontTest, ALargeMessageIsReadOffTheEventLoop)
{
    TFrontParts parts;
    TRecordServerFront front(parts.Service, parts.Sessions, nullptr, nullptr);

    const QByteArray small = TROSOAPMessage().Encode(
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
    // A save with a parameter of eight megabytes, refused only once the message is read whole.
    const QByteArray large = Request(parts.User, "servicetelvo", Save, 8 << 20);
    std::optional<THttpReplyOut> largeReply;
    std::optional<THttpReplyOut> smallReply;
    front.Handle(SOAPRequest(large), [&](const THttpReplyOut &reply) { largeReply = reply; });
    EXPECT_FALSE(largeReply) << "answered before the event loop ran";
    front.Handle(SOAPRequest(small), [&](const THttpReplyOut &reply) { smallReply = reply; });
    ASSERT_TRUE(smallReply) << "a small message is answered at once";
    EXPECT_TRUE(smallReply->Body.contains("Telvo stand-in record server"));

    QElapsedTimer deadline;
    deadline.start();
    while (!largeReply && deadline.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(largeReply);
    EXPECT_TRUE(largeReply->Body.contains("has no parameter \"junk\"")) << largeReply->Body.toStdString();
}

// Large messages beyond the reading budget wait their turn, and each is still read and answered.
TEST(TRecordServerFrontTest, MessagesBeyondTheReadingBudgetWaitTheirTurn)
{
    TFrontParts parts;
    TRecordServerFront front(parts.Service, parts.Sessions, nullptr, nullptr, 5 << 20);

    // Two fit the budget together, the third waits, and the fourth waits behind it however small.
    const QList<QByteArray> bodies = {Request(parts.User, "servicetelvo", Save, 2 << 20),
                                      Request(parts.User, "servicetelvo", Save, 2 << 20),
                                      Request(parts.User, "servicetelvo", Save, 3 << 20),
                                      Request(parts.User, "servicetelvo", Save, 1 << 20)};
    QList<std::optional<THttpReplyOut>> replies(bodies.size());
    for (qsizetype i = 0; i < bodies.size(); ++i)
        front.Handle(SOAPRequest(bodies[i]),
                     [&replies, i](const THttpReplyOut &reply) { replies[i] = reply; });
    EXPECT_EQ(front.BytesBeingRead(), bodies[0].size() + bodies[1].size());
    EXPECT_EQ(front.MessagesWaiting(), 2);

    QElapsedTimer deadline;
    deadline.start();
    const auto allAnswered = [&] {
        return std::all_of(replies.begin(), replies.end(),
                           [](const auto &reply) { return reply.has_value(); });
    };
    while (!allAnswered() && deadline.elapsed() < 60000) {
        EXPECT_LE(front.BytesBeingRead(), 5 << 20);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    ASSERT_TRUE(allAnswered());
    for (const auto &reply : replies)
        EXPECT_TRUE(reply->Body.contains("has no parameter \"junk\"")) << reply->Body.left(500).toStdString();
    EXPECT_EQ(front.BytesBeingRead(), 0);
}

// A small call of a logged-on client is read at once, whatever large ones wait and however many strangers'
// small calls wait in their own share: none of those is a turn before it. Each is answered.
TEST(TRecordServerFrontTest, ASmallCallWaitsBehindNoLargeOneNorAStrangersOne)
{
    TFrontParts parts;
    TRecordServerFront front(parts.Service, parts.Sessions, nullptr, nullptr, 5 << 20);
    QList<std::optional<THttpReplyOut>> replies;
    const auto handle = [&](const QByteArray &body) {
        replies.append(std::nullopt);
        front.Handle(SOAPRequest(body),
                     [&replies, i = replies.size() - 1](const THttpReplyOut &reply) { replies[i] = reply; });
    };
    for (const int megabytes : {3, 3, 3})
        handle(Request(parts.User, "servicetelvo", Save, megabytes << 20));
    const qsizetype large = front.MessagesWaiting();
    EXPECT_EQ(large, 2);
    handle(Request(parts.User, "servicetelvo", "searchbycurrentuser", 40 << 10));
    EXPECT_EQ(front.MessagesWaiting(), large) << "a logged-on client's small call waits behind large ones";
    for (int stranger = 0; stranger < 40; ++stranger)
        handle(Request(QUuid::createUuid(), "servicelogin", "responding", 60 << 10));
    const qsizetype strangers = front.MessagesWaiting() - large;
    EXPECT_GT(strangers, 0) << "the strangers' share holds them all";
    EXPECT_LT(strangers, 40);
    handle(Request(parts.User, "servicetelvo", "searchbycurrentuser", 40 << 10));
    EXPECT_EQ(front.MessagesWaiting(), large + strangers)
        << "a logged-on client's small call waits behind strangers'";

    ASSERT_TRUE(AllAnswered(replies));
    for (const auto &reply : replies)
        EXPECT_TRUE(reply->Body.contains("has no parameter \"junk\"")) << reply->Body.left(500).toStdString();
    EXPECT_EQ(front.BytesBeingRead(), 0);
}

// A logged-on client's small save is read and stored ahead of the large saves that came before it: while
// another program holds the database, four large saves and then a 56-day one are read and handed to the
// store, and once the database is free the small one is stored next, behind at most the large one that the
// store's writer had begun. (All of them in the order they came, before the large ones had a lane of their
// own.)
TEST(TRecordServerFrontTest, ASmallSaveIsReadAndStoredAheadOfLargeOnes)
{
    // The store waits for the database as long as the test holds it, however slow the machine.
    TFrontParts parts(std::chrono::minutes(10));
    TRecordServerFront front(parts.Service, parts.Sessions, nullptr, nullptr, 5 << 20);
    const auto saveOf = [&](const QByteArray &txf) {
        TROMessageContent save = RORequest(parts.User, QStringLiteral("servicetelvo"), QLatin1String(Save));
        save.Parameters.Add(TROValue::Binary(QStringLiteral("txf"), txf));
        return TROSOAPMessage().Encode(save);
    };
    QList<QByteArray> bodies;
    for (int large = 0; large < 4; ++large)
        bodies << saveOf(PaddedTxf(3 << 20));
    bodies << saveOf(SampleTxf(8));
    const qsizetype small = bodies.size() - 1;
    TDatabaseBreaker breaker(parts.Folder.filePath(QStringLiteral("records.sqlite")));
    ASSERT_TRUE(breaker.Opened);
    ASSERT_EQ(breaker.Run(QStringLiteral("BEGIN IMMEDIATE")), QString());

    QList<std::optional<THttpReplyOut>> replies(bodies.size());
    QList<qsizetype> order;
    for (qsizetype i = 0; i < bodies.size(); ++i)
        front.Handle(SOAPRequest(bodies[i]), [&replies, &order, i](const THttpReplyOut &reply) {
            replies[i] = reply;
            order << i;
        });
    // Each read save is handed to the store as its reading ends.
    QElapsedTimer deadline;
    deadline.start();
    while ((front.BytesBeingRead() > 0 || front.MessagesWaiting() > 0) &&
           deadline.elapsed() < EventDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(front.BytesBeingRead(), 0);
    EXPECT_TRUE(order.isEmpty()) << "a save was answered while the database was held";
    ASSERT_EQ(breaker.Run(QStringLiteral("COMMIT")), QString());

    ASSERT_TRUE(AllAnswered(replies));
    for (const auto &reply : replies)
        EXPECT_TRUE(reply->Body.contains("<Result>true</Result>")) << reply->Body.left(500).toStdString();
    EXPECT_LE(order.indexOf(small), 1)
        << "the large saves answered before the small one: " << order.indexOf(small);
}

// A call that carries no record, backup or patient's details is refused with 413 from its header when its
// body is larger than a small call's, given whole or as its first bytes before the rest comes; the few that
// carry them (and the audit data, up to its own bound) are read. Before its body comes, the header alone
// also answers a stranger's call and one that cannot be read.
TEST(TRecordServerFrontTest, ACallThatNeedsNoLargeBodyIsRefusedFromItsHeader)
{
    TFrontParts parts;
    TRecordServerFront front(parts.Service, parts.Sessions, nullptr, nullptr);
    constexpr qsizetype Large = 100 << 10;
    const QUuid stranger = QUuid::createUuid();
    const struct
    {
        const char *Name;
        QByteArray Body;
        // The whole body's answer, and its first bytes' with the length given.
        const char *Whole;
        const char *Start;
        qint64 Length = Large;
    } rows[] = {
        {"log-on", Request(stranger, "servicelogin", "login", Large, "email"), "413", "413"},
        {"search", Request(parts.User, "servicetelvo", "searchbyagent", Large, "agent"), "413", "413"},
        {"read", Request(parts.User, "servicetelvo", "getspirometryrecord", Large), "413", "413"},
        {"unknown operation", Request(parts.User, "servicetelvo", "getrecordplease", Large),
         "EROUnknownOperation", "EROUnknownOperation"},
        {"a stranger's save", Request(stranger, "servicetelvo", Save, Large), "EROSessionNotFound",
         "EROSessionNotFound"},
        {"unreadable", QByteArray(Large, '<'), "EROReadError", "EROReadError"},
        {"save", Request(parts.User, "servicetelvo", Save, Large), "has no parameter", nullptr, 60 << 20},
        {"backup", Request(parts.User, "servicetelvo", "backupPersonalDetailsFile", Large),
         "has no parameter", nullptr, 60 << 20},
        {"audit data", Request(parts.User, "servicetelvo", "getAuditData", Large), "has no parameter",
         nullptr, MaxAuditCallBytes},
        {"too much audit data", Request(parts.User, "servicetelvo", "getAuditData", Large),
         "has no parameter", "413", MaxAuditCallBytes + 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        QList<std::optional<THttpReplyOut>> reply(1);
        front.Handle(SOAPRequest(row.Body), [&](const THttpReplyOut &answer) { reply[0] = answer; });
        ASSERT_TRUE(AllAnswered(reply));
        const QByteArray whole = QByteArray::number(reply[0]->Status) + ' ' + reply[0]->Body;
        EXPECT_TRUE(whole.contains(row.Whole)) << whole.left(500).toStdString();

        const std::optional<THttpReplyOut> start =
            front.AnswerBeforeBody(SOAPRequest(row.Body.left(ROMaxHeaderBytes + 1)), row.Length);
        if (!row.Start) {
            EXPECT_FALSE(start) << start->Body.left(500).toStdString();
            continue;
        }
        ASSERT_TRUE(start);
        EXPECT_TRUE((QByteArray::number(start->Status) + ' ' + start->Body).contains(row.Start))
            << start->Body.left(500).toStdString();
    }
    // A page's body is no message.
    THttpRequestIn page = SOAPRequest(QByteArray(ROMaxHeaderBytes + 1, 'x'));
    page.Method = "GET";
    page.Path = QStringLiteral("/");
    EXPECT_EQ(front.AnswerBeforeBody(page, Large).value_or(THttpReplyOut()).Status, 413);
}

// A large answer is written on a worker thread: the event loop spends on a record of eight megabytes a small
// part of what writing it costs.
TEST(TRecordServerFrontTest, ALargeAnswerIsWrittenOffTheEventLoop)
{
    TFrontParts parts;
    TRecordServerFront front(parts.Service, parts.Sessions, nullptr, nullptr);
    const auto call = [&](const TROMessageContent &request) {
        QList<std::optional<THttpReplyOut>> reply(1);
        front.Handle(SOAPRequest(TROSOAPMessage().Encode(request)),
                     [&](const THttpReplyOut &answer) { reply[0] = answer; });
        EXPECT_TRUE(AllAnswered(reply));
        return reply[0].value_or(THttpReplyOut());
    };
    QByteArray txf = SampleTxf();
    txf.replace("</serialspirometryrecord>",
                "<pad>" + QByteArray(8 << 20, 'A') + "</pad></serialspirometryrecord>");
    TROMessageContent save = RORequest(parts.User, QStringLiteral("servicetelvo"), QLatin1String(Save));
    save.Parameters.Add(TROValue::Binary(QStringLiteral("txf"), txf));
    const QByteArray saved = call(save).Body;
    ASSERT_TRUE(saved.contains("<Result>true")) << saved.left(1000).toStdString();
    const QByteArray id = saved.mid(saved.indexOf("<replacedrecordid>") + 18).split('<').value(0);

    TROMessageContent get =
        RORequest(parts.User, QStringLiteral("servicetelvo"), QStringLiteral("getspirometryrecord"));
    get.Parameters.Add(TROValue::Integer(QStringLiteral("recordid"), id.toInt()));
    const double loop = ThreadSeconds();
    const THttpReplyOut opened = call(get);
    const double loopSeconds = ThreadSeconds() - loop;
    ASSERT_EQ(opened.Status, 200);
    ASSERT_GT(opened.Body.size(), 8 << 20);
    // The save carries the same record as the answer does: writing it is writing the answer, near enough.
    const double writing = ThreadSeconds();
    EXPECT_GT(TROSOAPMessage().Encode(save).size(), 8 << 20);
    const double writingSeconds = ThreadSeconds() - writing;
    EXPECT_LT(loopSeconds, writingSeconds / 4) << "processor seconds of the event loop";
}

// The server's event loop may be busy for tens of milliseconds before it comes back to a socket: an answer
// is handed to the system in the pass of the loop that wrote it, not left waiting in the socket for the next.
TEST(TRecordServerFrontTest, AnAnswerLeavesInThePassThatWroteIt)
{
    TFrontParts parts;
    TClientMemory memory(TClientMemory::DefaultBudget());
    TRecordServerFront front(parts.Service, parts.Sessions, nullptr, nullptr);
    TRecordServerHttp http(front, TConnectionLimits(), 0, memory);
    QString error;
    const quint16 port = http.Listen(QHostAddress(QHostAddress::LocalHost), 0, error);
    ASSERT_NE(port, 0) << error.toStdString();

    const QByteArray body = TROSOAPMessage().Encode(
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    client.write("POST /cgi-bin/telvoserver.exe/SOAP HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);

    QByteArray received;
    QElapsedTimer deadline;
    deadline.start();
    // One pass of the loop at a time, woken at least this often.
    QTimer wake;
    wake.start(100);
    while (!received.contains("Telvo stand-in record server") && deadline.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (const QTcpSocket *accepted : http.findChildren<QTcpSocket *>())
            ASSERT_EQ(accepted->bytesToWrite(), 0) << "an answer waits in the server's socket";
        received += client.readAll();
    }
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200")) << received.left(200).toStdString();
    EXPECT_TRUE(received.contains("Telvo stand-in record server"));
}
