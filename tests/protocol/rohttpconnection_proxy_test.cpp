// The client's connection through a proxy, with a server of the test's own on 127.0.0.1 in the proxy's
// place: a plain address's request in the absolute form, an https address's tunnel request, the proxy's user
// and password, a proxy that asks for a log-on or refuses the tunnel, and the requests that go directly.

#include "protocol/serverfixtures.h"

#include "protocol/htmlanswerguard.h"
#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"
#include "support/scopedenvironment.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

using TAction = TScriptedHttpServer::TAction;

const QString ProxyRefusal =
    QStringLiteral("EROTransportError: Communication with the Telvo Server failed: ");
// Nothing listens there: a request that went directly would be refused.
const QString PlainAddress = QStringLiteral("http://localhost:9/telvo/SOAP");
const QString SecureAddress = QStringLiteral("https://localhost/telvo/SOAP");
// A proxy's page, as Squid sends with its refusals.
const QByteArray ProxyPage = "<html><body>Cache Access Denied.</body></html>";

class TProxiedCalls : public testing::Test
{
protected:
    TProxiedCalls()
    {
        Format->setClientID(GoldenClientID());
        Format->setOnReadFromStream(TelvoServerPreProcessMessage);
    }

    // Sets every proxy variable of this process for the test.
    void Environment(const QByteArray &httpProxy, const QByteArray &httpsProxy,
                     const QByteArray &noProxy = {})
    {
        FEnvironment.reset();
        FEnvironment = std::make_unique<TScopedProxyEnvironment>(httpProxy, httpsProxy, noProxy);
    }
    QByteArray ProxyUrl(const QByteArray &userInfo = {}) const
    {
        return Proxy.Url(QString()).replace(QStringLiteral("//"), QStringLiteral("//") + userInfo).toLatin1();
    }
    QString ProxyName() const { return Proxy.Url(QString()).mid(7); }

    // "responding" answered with "answer-1", the connection kept.
    QByteArray KeptAnswer() const
    {
        TROMessageContent answer = ROAnswer(
            RORequest(Format->ClientID(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
        answer.Parameters.Add(TROValue::AnsiString(QStringLiteral("Result"), QStringLiteral("answer-1")));
        const QByteArray body = Format->Encode(answer);
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    // Runs "responding" (or a save) to the address: "read: " and its text, or the class and the message of
    // what it raised.
    QString Call(const QString &address, bool save = false)
    {
        Channel->setTargetURL(address);
        const auto login = Coservicelogin_Async::Create(Format, Channel);
        const auto telvo = Coservicetelvo_Async::Create(Format, Channel);
        IROAsyncInterface &proxy = save ? static_cast<IROAsyncInterface &>(*telvo) : *login;
        if (save)
            telvo->Invoke_SaveSerialSpirometryRecordUnEncrypted(QByteArray("<serialspirometryrecords/>"));
        else
            login->Invoke_responding();
        if (!WaitUntil([&] { return proxy.AnswerReceived(); }))
            return QStringLiteral("no answer");
        try {
            if (!save)
                return QStringLiteral("read: ") + login->Retrieve_responding();
            std::unique_ptr<ttelvosays> says;
            int32_t recordId = 0;
            int32_t patientId = 0;
            telvo->Retrieve_SaveSerialSpirometryRecordUnEncrypted(says, recordId, patientId);
            return QStringLiteral("read");
        } catch (const Exception &e) {
            return ClassNameOf(typeid(e)) + QStringLiteral(": ") + e.Message();
        }
    }

    TScriptedHttpServer Proxy;
    std::shared_ptr<TROHTTPChannel> Channel = std::make_shared<TROHTTPChannel>();
    std::shared_ptr<TROSOAPMessage> Format = std::make_shared<TROSOAPMessage>();

private:
    std::unique_ptr<TScopedProxyEnvironment> FEnvironment;
};

} // namespace

// A plain address's requests go to http_proxy with the whole address as their target, the proxy's user and
// password (percent-decoded) as basic Proxy-Authorization, and keep their connection to the proxy.
TEST_F(TProxiedCalls, APlainAddressGoesToTheProxyWithItsWholeAddress)
{
    Environment(ProxyUrl("ward%404:p%3Ass@"), QByteArray());
    Proxy.Action = TAction::Keep;
    Proxy.Response = KeptAnswer();
    EXPECT_EQ(Call(PlainAddress), QStringLiteral("read: answer-1"));
    EXPECT_EQ(Call(PlainAddress), QStringLiteral("read: answer-1"));
    EXPECT_EQ(Proxy.Connections, 1);
    ASSERT_EQ(Proxy.RequestHeads.size(), 2);
    const QByteArray head = Proxy.RequestHeads[0];
    EXPECT_TRUE(head.startsWith("POST http://localhost:9/telvo/SOAP HTTP/1.1\r\nHost: localhost:9\r\n"))
        << head.toStdString();
    EXPECT_TRUE(
        head.contains("\r\nProxy-Authorization: Basic " + QByteArray("ward@4:p:ss").toBase64() + "\r\n"))
        << head.toStdString();

    // Without a user, no Proxy-Authorization.
    Environment(ProxyUrl(), QByteArray());
    EXPECT_EQ(Call(PlainAddress), QStringLiteral("read: answer-1"));
    ASSERT_EQ(Proxy.RequestHeads.size(), 3);
    EXPECT_TRUE(Proxy.RequestHeads[2].startsWith("POST http://localhost:9/telvo/SOAP HTTP/1.1\r\n"));
    EXPECT_FALSE(Proxy.RequestHeads[2].contains("Proxy-Authorization"))
        << Proxy.RequestHeads[2].toStdString();

    // Nor with an empty user and a password.
    Environment(ProxyUrl(":S3cret@"), QByteArray());
    EXPECT_EQ(Call(PlainAddress), QStringLiteral("read: answer-1"));
    ASSERT_EQ(Proxy.RequestHeads.size(), 4);
    EXPECT_FALSE(Proxy.RequestHeads[3].contains("Proxy-Authorization"))
        << Proxy.RequestHeads[3].toStdString();
}

// An https address with https_proxy alone asks that proxy for a tunnel to the server, with the proxy's user
// and password. A proxy that asks for a log-on, or refuses the tunnel, says so in words of its own, never as
// an intercepted answer, and never as a save that may have been stored: nothing reached the server.
TEST_F(TProxiedCalls, AnHttpsAddressAsksTheProxyForATunnel)
{
    const QString asksForLogOn =
        QStringLiteral(
            "The proxy server %1 asks for a log-on (HTTP status 407). Give its user name and password "
            "in https_proxy, as http://user:password@%1, or ask your IT department.")
            .arg(ProxyName());
    const QString refusesLogOn =
        QStringLiteral("The proxy server %1 did not accept the user name and password given in https_proxy "
                       "(HTTP status 407). Check them, or ask your IT department.")
            .arg(ProxyName());
    const QString refusesTunnel =
        QStringLiteral("The proxy server %1 did not open a connection to localhost:443: it gave HTTP status "
                       "403 (Forbidden).")
            .arg(ProxyName());
    const QByteArray asked = "Proxy-Authenticate: Basic realm=\"Ward proxy\"\r\n";
    const struct
    {
        const char *Name;
        QByteArray UserInfo;
        QByteArray Answer;
        QString Raised;
    } rows[] = {
        {"a log-on asked for",
         {},
         TScriptedHttpServer::HttpAnswer(407, "Proxy Authentication Required", ProxyPage, asked),
         asksForLogOn},
        {"a log-on refused", "ward:wrong@",
         TScriptedHttpServer::HttpAnswer(407, "Proxy Authentication Required", ProxyPage, asked),
         refusesLogOn},
        {"a tunnel refused", {}, TScriptedHttpServer::HttpAnswer(403, "Forbidden", ProxyPage), refusesTunnel},
    };
    for (const auto &row : rows)
        for (const bool save : {false, true}) {
            SCOPED_TRACE(std::string(row.Name) + (save ? ", a save" : ", a read"));
            Environment(QByteArray(), ProxyUrl(row.UserInfo));
            Proxy.RequestHeads.clear();
            Proxy.Action = TAction::Answer;
            Proxy.Response = row.Answer;
            EXPECT_EQ(Call(SecureAddress, save), ProxyRefusal + row.Raised);
            ASSERT_EQ(Proxy.RequestHeads.size(), 1);
            const QByteArray expected = "CONNECT localhost:443 HTTP/1.1\r\nHost: localhost:443" +
                                        (row.UserInfo.isEmpty() ? QByteArray()
                                                                : "\r\nProxy-Authorization: Basic " +
                                                                      QByteArray("ward:wrong").toBase64());
            EXPECT_EQ(Proxy.RequestHeads[0], expected);
        }
}

// A proxy that asks for a log-on in answer to a plain address's request passed nothing on: a save is not
// one that may have been stored, and the proxy's page is not taken for an interception.
TEST_F(TProxiedCalls, APlainRequestsProxyAskingForALogOnPassedNothingOn)
{
    Environment(ProxyUrl(), QByteArray());
    Proxy.Action = TAction::Answer;
    Proxy.Response = TScriptedHttpServer::HttpAnswer(407, "Proxy Authentication Required", ProxyPage);
    EXPECT_EQ(Call(PlainAddress, true),
              ProxyRefusal +
                  QStringLiteral("The proxy server %1 asks for a log-on (HTTP status 407). Give its "
                                 "user name and password in http_proxy, as http://user:password@%1, "
                                 "or ask your IT department.")
                      .arg(ProxyName()));
    EXPECT_EQ(Proxy.RequestBodies.size(), 1);
}

// no_proxy sends a host directly; a proxy of a kind the client cannot use fails the call before anything is
// sent.
TEST_F(TProxiedCalls, OnlyTheSettingsChooseAProxy)
{
    TScriptedHttpServer server;
    server.Action = TAction::Keep;
    server.Response = KeptAnswer();
    Proxy.Action = TAction::Keep;
    Proxy.Response = KeptAnswer();
    const QString address = server.Url(QStringLiteral("/telvo/SOAP"));

    Environment(QByteArray(), "socks5://127.0.0.1:1080");
    EXPECT_EQ(Call(SecureAddress),
              ProxyRefusal +
                  QStringLiteral("The proxy set in https_proxy (socks5://127.0.0.1:1080) cannot be "
                                 "used: Telvo goes through HTTP proxies only, given as http://host:port."));
    EXPECT_EQ(Proxy.Connections, 0);

    Environment(ProxyUrl(), ProxyUrl(), "localhost, 127.0.0.1");
    EXPECT_EQ(Call(address), QStringLiteral("read: answer-1"));
    EXPECT_EQ(server.RequestHeads.size(), 1);
    EXPECT_EQ(Proxy.Connections, 0);

    // A loopback address is no exception of its own.
    Environment(ProxyUrl(), ProxyUrl(), "localhost");
    EXPECT_EQ(Call(address), QStringLiteral("read: answer-1"));
    EXPECT_EQ(server.RequestHeads.size(), 1);
    ASSERT_EQ(Proxy.RequestHeads.size(), 1);
    EXPECT_TRUE(Proxy.RequestHeads[0].startsWith("POST " + address.toLatin1() + " HTTP/1.1\r\n"))
        << Proxy.RequestHeads[0].toStdString();
}

// Interim answers (1xx) to a tunnel request are passed over in a loop, and their heads count toward the
// bound on a head: a proxy that sends thousands of them in one write is refused once they pass it, the
// client holding no more than the bound.
TEST_F(TProxiedCalls, InterimAnswersToATunnelRequestAreBoundedWithItsHead)
{
    Environment(QByteArray(), ProxyUrl());
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const QString refused =
        QStringLiteral("The proxy server %1 did not open a connection to localhost:443: it "
                       "gave HTTP status 403 (Forbidden).")
            .arg(ProxyName());
    const struct
    {
        const char *Name;
        QByteArray Answer;
        QString Raised;
    } rows[] = {
        {"a few, then a refusal", interim.repeated(3) + TScriptedHttpServer::HttpAnswer(403, "Forbidden", {}),
         refused},
        {"thirty thousand, then the tunnel",
         interim.repeated(30000) + "HTTP/1.1 200 Connection established\r\n\r\n",
         QStringLiteral("The proxy server %1 gave an answer too long for a proxy.").arg(ProxyName())},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Proxy.Action = TAction::Answer;
        Proxy.Response = row.Answer;
        EXPECT_EQ(Call(SecureAddress), ProxyRefusal + row.Raised);
    }
}

// A proxy that cannot be reached (nothing listens at it, or its host does not resolve) is named with the
// variable that set it, never with its user and password, as is one that closes before it answers a tunnel
// request. Nothing reached the server: a save is not one that may have been stored.
TEST_F(TProxiedCalls, AProxyThatFailsIsNamed)
{
    const int nobody = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    const QString unreachable =
        QStringLiteral("EROProxyUnreachable: Communication with the Telvo Server failed: The "
                       "proxy server %1 set in %2 could not be reached (");
    const QString closed = ProxyRefusal + QStringLiteral("The proxy server %1 set in https_proxy closed the "
                                                         "connection before it answered the request for a "
                                                         "tunnel to localhost:443.")
                                              .arg(ProxyName());
    const struct
    {
        const char *Name;
        QByteArray HttpProxy;
        QByteArray HttpsProxy;
        TAction Action;
        QString Address;
        QString Outcome;
    } rows[] = {
        {"nothing listening",
         "http://ward:S3cret@127.0.0.1:" + QByteArray::number(nobody),
         {},
         TAction::Answer,
         PlainAddress,
         unreachable.arg(QStringLiteral("127.0.0.1:%1").arg(nobody), QStringLiteral("http_proxy")) +
             QStringLiteral("Connection refused).")},
        {"a host that does not resolve",
         {},
         "http://ward:S3cret@proxy.invalid:3128",
         TAction::Answer,
         SecureAddress,
         unreachable.arg(QStringLiteral("proxy.invalid:3128"), QStringLiteral("https_proxy")) + "..."},
        {"a close before the tunnel's answer",
         {},
         ProxyUrl("ward:S3cret@"),
         TAction::Hangup,
         SecureAddress,
         closed},
        {"a reset before the tunnel's answer",
         {},
         ProxyUrl("ward:S3cret@"),
         TAction::Reset,
         SecureAddress,
         closed},
    };
    for (const auto &row : rows)
        for (const bool save : {false, true}) {
            SCOPED_TRACE(std::string(row.Name) + (save ? ", a save" : ", a read"));
            Environment(row.HttpProxy, row.HttpsProxy);
            Proxy.Action = row.Action;
            const QString outcome = Call(row.Address, save);
            if (row.Outcome.endsWith(QLatin1String("...")))
                EXPECT_TRUE(outcome.startsWith(row.Outcome.chopped(3))) << outcome.toStdString();
            else
                EXPECT_EQ(outcome, row.Outcome);
            EXPECT_FALSE(outcome.contains(QLatin1String("S3cret")) ||
                         outcome.contains(QLatin1String("ward")));
        }
}
