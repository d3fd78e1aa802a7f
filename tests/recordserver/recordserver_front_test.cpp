// The stand-in's front, driven without HTTP: a large message is read away from the event loop, so that
// the other clients' requests are answered meanwhile. And through HTTP: an answer leaves at once.

#include "protocol/romessage.h"
#include "recordserver/recordserverfront.h"
#include "recordserver/recordserverhttp.h"
#include "recordserver/recordservice.h"
#include "recordserver/recordsessions.h"
#include "recordserver/recordstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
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

// What a front stands on: a service on a new database.
struct TFrontParts
{
    QTemporaryDir Folder;
    std::unique_ptr<TRecordStore> Store =
        TRecordStore::OpenSQLite(Folder.filePath(QStringLiteral("records.sqlite")));
    TRecordServerSessions Sessions{std::chrono::seconds(60)};
    TRecordServerService Service{*Store, Sessions, false};
};

} // namespace

TEST(TRecordServerFrontTest, ALargeMessageIsReadOffTheEventLoop)
{
    TFrontParts parts;
    TRecordServerFront front(parts.Service, parts.Sessions, nullptr, nullptr);

    const QByteArray small = TROSOAPMessage().Encode(
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
    // A parameter of eight megabytes, refused only once the message is read whole.
    const QByteArray large = QByteArray(small).replace("</responding>", "<junk>" + QByteArray(8 << 20, 'A') +
                                                                            "</junk></responding>");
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
    EXPECT_TRUE(largeReply->Body.contains("The operation \"responding\" has no parameter \"junk\""))
        << largeReply->Body.toStdString();
}

// Large messages beyond the reading budget wait their turn, and each is still read and answered.
TEST(TRecordServerFrontTest, MessagesBeyondTheReadingBudgetWaitTheirTurn)
{
    TFrontParts parts;
    TRecordServerFront front(parts.Service, parts.Sessions, nullptr, nullptr, 5 << 20);

    const QByteArray small = TROSOAPMessage().Encode(
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
    const auto junk = [&](int megabytes) {
        return QByteArray(small).replace("</responding>", "<junk>" + QByteArray(megabytes << 20, 'A') +
                                                              "</junk></responding>");
    };
    // Two fit the budget together, the third waits, and the fourth waits behind it however small.
    const QList<QByteArray> bodies = {junk(2), junk(2), junk(3), junk(1)};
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

// The server's event loop may be busy for tens of milliseconds before it comes back to a socket: an answer
// is handed to the system in the pass of the loop that wrote it, not left waiting in the socket for the next.
TEST(TRecordServerFrontTest, AnAnswerLeavesInThePassThatWroteIt)
{
    TFrontParts parts;
    TRecordServerFront front(parts.Service, parts.Sessions, nullptr, nullptr);
    TRecordServerHttp http(front, TConnectionLimits(), 0);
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
