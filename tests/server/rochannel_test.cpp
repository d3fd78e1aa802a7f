// The HTTP channel against a scripted server on 127.0.0.1: a canned answer, silence, a closed
// connection, HTML pages, HTTP statuses, answers too large or too slow, and the synchronous proxy on a
// worker thread.

#include "protocol/serverfixtures.h"

#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"
#include "server/telvoserverendpoints.h"
#include "server/utelvoserverservicelocator.h"

#include <QElapsedTimer>

#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

class HttpChannel : public testing::Test
{
protected:
    HttpChannel()
    {
        // The endpoints give the pairs the program uses, HTML guard included.
        FEndpoints.setEndpoints(FServer.Url(QStringLiteral("/telvo/bin")),
                                FServer.Url(QStringLiteral("/telvo/SOAP")));
        FEndpoints.ROSOAPMessage()->setClientID(GoldenClientID());
        FEndpoints.ROMessage()->setClientID(GoldenClientID());
    }
    // The locator must not keep the channels, and their network managers, past the application object.
    ~HttpChannel() override
    {
        TTelvoServerServiceLocator::LoadConfiguration(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    void Answer(int status, const QByteArray &reason, const QByteArray &body,
                const QByteArray &headers = QByteArray())
    {
        FServer.Action = TScriptedHttpServer::TAction::Answer;
        FServer.Response = TScriptedHttpServer::HttpAnswer(status, reason, body, headers);
    }

    // Sends getspirometryrecord over SOAP and reads the answer: the error's class and message, or "read".
    std::pair<QString, QString> Exchange()
    {
        auto proxy = Coservicetelvo_Async::Create(FEndpoints.ROSOAPMessage(), FEndpoints.ROSOAPChannel());
        proxy->Invoke_getspirometryrecord(498);
        if (!WaitUntil([&] { return proxy->AnswerReceived(); }))
            return {QStringLiteral("no answer"), QString()};
        Binary txf;
        std::unique_ptr<ttelvosays> says;
        try {
            proxy->Retrieve_getspirometryrecord(txf, says);
        } catch (const Exception &e) {
            return {ClassNameOf(typeid(e)), e.Message()};
        }
        return {QStringLiteral("read"), QString::fromUtf8(txf.value_or(QByteArray("(nothing)")))};
    }

    TScriptedHttpServer FServer;
    TTelvoServerEndpoints FEndpoints;
};

} // namespace

TEST_F(HttpChannel, PostsTheRequestAndReadsTheAnswer)
{
    const QByteArray answer = GoldenMessage(QStringLiteral("getspirometryrecord_answer"), false);
    Answer(200, "OK", answer);
    qint64 sent = 0;
    qint64 received = 0;
    FEndpoints.ROSOAPChannel()->setOnProgress(
        [&](bool sending, qint64 transferred, qint64) { (sending ? sent : received) = transferred; });
    EXPECT_EQ(Exchange(),
              std::make_pair(QStringLiteral("read"), QStringLiteral("<serialspirometryrecords/>")));
    EXPECT_EQ(sent, GoldenMessage(QStringLiteral("getspirometryrecord_request"), false).size());
    EXPECT_EQ(received, answer.size());

    ASSERT_EQ(FServer.RequestHeads.size(), 1);
    const QString head = QString::fromLatin1(FServer.RequestHeads[0]);
    EXPECT_TRUE(head.startsWith(QStringLiteral("POST /telvo/SOAP HTTP/1.1"))) << head.toStdString();
    EXPECT_TRUE(head.contains(QStringLiteral("Content-Type: text/xml; charset=utf-8"), Qt::CaseInsensitive));
    EXPECT_TRUE(head.contains(QStringLiteral("SOAPAction: \"urn:telvo-servicetelvo#getspirometryrecord\""),
                              Qt::CaseInsensitive));
    EXPECT_TRUE(head.contains(QStringLiteral("User-Agent: RemObjects SDK"), Qt::CaseInsensitive));
    EXPECT_EQ(FServer.RequestBodies[0], GoldenMessage(QStringLiteral("getspirometryrecord_request"), false));
}

TEST_F(HttpChannel, AnswersThatAreNotMessagesFailWithTheirCause)
{
    const QByteArray session = GoldenMessage(QStringLiteral("sessionnotfound_answer"), false);
    struct Case
    {
        int Status;
        QByteArray Reason;
        QByteArray Body;
        QByteArray Headers;
        const char *Error;
        const char *Message;
    };
    const Case cases[] = {
        // An HTML page in place of an answer, whatever the status but a proxy's own refusals: the
        // lower-cased page.
        {403, "Forbidden", "<HTML><BODY>Please Log In</BODY></HTML>", "", "ETelvoServerCallReturnsHTML",
         "<html><body>please log in</body></html>"},
        {502, "Bad Gateway", "<HTML><BODY>Bad Gateway</BODY></HTML>", "", "EROTransportError",
         "A proxy in front of the Telvo Server could not reach the record server behind it"},
        {200, "OK", "<HTML><BODY>Welcome to our hotspot</BODY></HTML>", "", "ETelvoServerCallReturnsHTML",
         "<html><body>welcome to our hotspot</body></html>"},
        // A fault comes with status 500 as SOAP servers send it.
        {500, "Internal Server Error", session, "", "EROSessionNotFound",
         "Session {6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b} could not be found"},
        {404, "Not Found", "no such thing", "", "EROTransportError",
         "The Telvo Server answered with HTTP status 404 (Not Found)."},
        {302, "Found", "", "Location: http://elsewhere.example/login\r\n", "EROTransportError",
         "The Telvo Server answered with HTTP status 302 (Found) and pointed to "
         "http://elsewhere.example/login; check "
         "the address of the Telvo Server in the options."},
        {200, "OK", "<Envelope>cut sh", "", "EROReadError", "The SOAP message cannot be read"},
    };
    for (const Case &c : cases) {
        Answer(c.Status, c.Reason, c.Body, c.Headers);
        const auto [error, message] = Exchange();
        EXPECT_EQ(error, QString::fromLatin1(c.Error)) << c.Status;
        EXPECT_TRUE(message.startsWith(QString::fromLatin1(c.Message))) << message.toStdString();
    }
}

// Requests go over one kept connection, whose answers may come in chunks; one that the server closed while
// it was idle is replaced without the caller noticing.
TEST_F(HttpChannel, RequestsShareAKeptConnection)
{
    const QByteArray answer = GoldenMessage(QStringLiteral("getspirometryrecord_answer"), false);
    const QByteArray read = "<serialspirometryrecords/>";
    FServer.Action = TScriptedHttpServer::TAction::Keep;
    FServer.Response =
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" + answer;
    EXPECT_EQ(Exchange(), std::make_pair(QStringLiteral("read"), QString::fromLatin1(read)));
    const qsizetype half = answer.size() / 2;
    FServer.Response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                       QByteArray::number(half, 16) + "\r\n" + answer.left(half) + "\r\n" +
                       QByteArray::number(answer.size() - half, 16) + ";x=y\r\n" + answer.mid(half) +
                       "\r\n0\r\n\r\n";
    EXPECT_EQ(Exchange(), std::make_pair(QStringLiteral("read"), QString::fromLatin1(read)));
    EXPECT_EQ(FServer.Connections, 1);
    EXPECT_EQ(FServer.RequestBodies.size(), 2);

    FServer.CloseConnections();
    EXPECT_EQ(Exchange(), std::make_pair(QStringLiteral("read"), QString::fromLatin1(read)));
    EXPECT_EQ(FServer.Connections, 2);
    EXPECT_EQ(FServer.RequestBodies.size(), 3);
}

TEST_F(HttpChannel, TransportFailuresArriveAsAnswersThatRaise)
{
    // Ten times the trickling server's gap between bytes, so that a busy machine cannot stretch a gap
    // into a silence. The channel gives up on its own, long before the exchange's wait would: the bounds
    // allow for a busy machine and stay well below that wait.
    FEndpoints.ROSOAPChannel()->setTimeout(1000);
    QElapsedTimer clock;

    FServer.Action = TScriptedHttpServer::TAction::Silence;
    clock.start();
    EXPECT_EQ(Exchange(),
              std::make_pair(QStringLiteral("EROTimedOut"),
                             QStringLiteral("The Telvo Server sent nothing for 1 second, so the request "
                                            "was given up.")));
    EXPECT_LT(clock.elapsed(), 15000);

    FServer.Action = TScriptedHttpServer::TAction::Close;
    const auto closed = Exchange();
    EXPECT_EQ(closed.first, QStringLiteral("EROTransportError"));
    EXPECT_TRUE(closed.second.startsWith(QStringLiteral("Communication with the Telvo Server failed: ")))
        << closed.second.toStdString();

    // A server that trickles bytes keeps the silence short but cannot stretch the whole exchange.
    FServer.Action = TScriptedHttpServer::TAction::Trickle;
    clock.restart();
    EXPECT_EQ(Exchange(),
              std::make_pair(QStringLiteral("EROTimedOut"),
                             QStringLiteral("The Telvo Server took longer than 4 seconds to answer, so "
                                            "the request was given up.")));
    EXPECT_GE(clock.elapsed(), 3800);
    EXPECT_LT(clock.elapsed(), 15000);

    // Nobody listening.
    quint16 freePort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        freePort = probe.serverPort();
    }
    FEndpoints.ROSOAPChannel()->setTargetURL(QStringLiteral("http://127.0.0.1:%1/SOAP").arg(freePort));
    const auto refused = Exchange();
    EXPECT_EQ(refused.first, QStringLiteral("EROServerUnreachable"));
    EXPECT_TRUE(refused.second.contains(QStringLiteral("refused"), Qt::CaseInsensitive))
        << refused.second.toStdString();
}

// A silent server is given up at its time-out, never before: time-outs whose ends fall all over a second
// (a coarse timer rounds to boundaries in it, some before the end), all waiting at once.
TEST_F(HttpChannel, ASilentServerIsGivenUpNoSoonerThanItsTimeOut)
{
    FServer.Action = TScriptedHttpServer::TAction::Silence;
    struct TWait
    {
        TROHTTPChannel Channel;
        QElapsedTimer Clock;
        qint64 Elapsed = -1;
    };
    std::vector<std::unique_ptr<TWait>> waits;
    for (int i = 0; i < 20; ++i) {
        auto wait = std::make_unique<TWait>();
        wait->Channel.setTargetURL(FServer.Url(QStringLiteral("/telvo/SOAP")));
        wait->Channel.setTimeout(2001 + 50 * i);
        TWait *w = wait.get();
        w->Clock.start();
        w->Channel.DispatchAsync({QByteArray("<x/>"), QByteArray("text/xml"), QByteArray()},
                                 [w](const TROHttpAnswer &) { w->Elapsed = w->Clock.elapsed(); });
        waits.push_back(std::move(wait));
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::all_of(waits.begin(), waits.end(), [](const auto &w) { return w->Elapsed >= 0; });
        },
        30000));
    for (const auto &w : waits)
        EXPECT_GE(w->Elapsed, w->Channel.Timeout());
}

TEST_F(HttpChannel, AnswersAboveTheLimitAreRefused)
{
    FEndpoints.ROSOAPChannel()->setMaxAnswerSize(1000);
    const QByteArray big =
        GoldenMessage(QStringLiteral("getspirometryrecord_answer"), false) + QByteArray(2000, ' ');
    const QString refusal =
        QStringLiteral("The answer of the Telvo Server is larger than 1000 bytes and was refused.");

    // Announced by its length, and counted as it arrives when no length is given.
    Answer(200, "OK", big);
    EXPECT_EQ(Exchange(), std::make_pair(QStringLiteral("EROTransportError"), refusal));
    FServer.Action = TScriptedHttpServer::TAction::Answer;
    FServer.Response = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n" + big;
    EXPECT_EQ(Exchange(), std::make_pair(QStringLiteral("EROTransportError"), refusal));

    EXPECT_EQ(TROHTTPChannel().MaxAnswerSize(), 64 * 1024 * 1024);
    EXPECT_EQ(TROHTTPChannel().Timeout(), 30000);
    EXPECT_EQ(TROHTTPChannel().DeadlineFor(16 * 1024 * 10), 130000);
}

TEST_F(HttpChannel, TheSynchronousProxyWorksFromAWorkerThread)
{
    // Kept open by the server: the worker's two saves go over one connection.
    const QByteArray answer =
        GoldenMessage(QStringLiteral("saveserialspirometryrecordunencrypted_answer"), true);
    FServer.Action = TScriptedHttpServer::TAction::Keep;
    FServer.Response =
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" + answer;
    const QString address = FServer.Url(QStringLiteral("/telvo/bin"));
    bool result = false;
    int32_t recordId = 0;
    QString said;
    QString error;
    // Each worker has its own channel and message, with the client identity of the main message.
    QThread *worker = QThread::create([&] {
        try {
            auto channel = std::make_shared<TROHTTPChannel>();
            channel->setTargetURL(address);
            auto message = std::make_shared<TROBinMessage>();
            message->setClientID(FEndpoints.ROMessage()->ClientID());
            Tservicetelvo_Proxy proxy(message, channel);
            std::unique_ptr<ttelvosays> says;
            int32_t patientId = 0;
            for (int save = 0; save < 2; ++save)
                result = proxy.SaveSerialSpirometryRecordUnEncrypted(QByteArray("<serialspirometryrecords/>"),
                                                                     says, recordId, patientId);
            said = says ? says->text : QString();
        } catch (const Exception &e) {
            error = e.Message();
        }
    });
    worker->start();
    EXPECT_TRUE(WaitUntil([&] { return worker->isFinished(); }));
    worker->wait();
    delete worker;

    EXPECT_EQ(error, QString());
    EXPECT_TRUE(result);
    EXPECT_EQ(recordId, 1325);
    EXPECT_EQ(said, QStringLiteral("Record saved"));
    ASSERT_EQ(FServer.RequestBodies.size(), 2);
    EXPECT_EQ(FServer.Connections, 1);
    EXPECT_TRUE(FServer.RequestHeads[0].startsWith("POST /telvo/bin HTTP/1.1"));
    const TROMessageContent sent =
        TROBinMessage().Decode(FServer.RequestBodies[0], TROMessageKind::mkRequest);
    EXPECT_EQ(sent.Operation, QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    EXPECT_EQ(sent.ClientID, GoldenClientID());
}
