// The stand-in's front, driven without HTTP: a large message is read away from the event loop, so that
// the other clients' requests are answered meanwhile.

#include "recordserver/recordserverfront.h"
#include "recordserver/recordservice.h"
#include "recordserver/recordsessions.h"
#include "recordserver/recordstore.h"
#include "server/romessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace

TEST(TRecordServerFrontTest, ALargeMessageIsReadOffTheEventLoop)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::unique_ptr<TRecordStore> store =
        TRecordStore::OpenSQLite(folder.filePath(QStringLiteral("records.sqlite")));
    TRecordServerSessions sessions{std::chrono::seconds(60)};
    TRecordServerService service(*store, sessions, false);
    TRecordServerFront front(service, sessions, nullptr, nullptr);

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
