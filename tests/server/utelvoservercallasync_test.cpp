#include "server/utelvoservercallasync.h"

#include "foundation/connectionchecker.h"
#include "foundation/helppages.h"
#include "protocol/rochannel.h"
#include "protocol/romessage.h"
#include "protocol/serverfixtures.h"
#include "protocol/servertesthelpers.h"
#include "protocol/telvo_intf.h"
#include "server/utelvoservermessages.h"
#include "support/recordserverprocess.h"
#include "support/scopedenvironment.h"

#include <QTcpServer>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString Email = QStringLiteral("ann@example.org");
const QString Password = QStringLiteral("Secret 1");
const QString InterceptionPage =
    QStringLiteral("<html><head><title>access denied</title></head><body><h1>access denied</h1>"
                   "<p>the request was stopped on its way to the server.</p></body></html>");

// A log-on call that writes down the steps the runner took, with links of its own so that the messages
// show which one was chosen, and that can be told to go wrong at any step.
class TProbeCall : public TCallLoginBase
{
public:
    TProbeCall(const QString &email, const QString &password)
        : TCallLoginBase(email, password, TelvoClientVersion)
    {
    }

    bool invokeRequest(IProcessUserMessage &sink, IROAsyncInterface &proxy) override
    {
        if (RefuseToSend) {
            sink.processUserMessage(QStringLiteral("Probe"), QStringLiteral("refused to send"), QString());
            return false;
        }
        if (RaiseWhileSending)
            throw Exception(QStringLiteral("invoke broke"));
        return SendNothing || TCallLoginBase::invokeRequest(sink, proxy);
    }
    bool processRequest(IProcessUserMessage &sink) override
    {
        if (RaiseInProcess)
            throw Exception(QStringLiteral("process broke"));
        if (FailProcess) {
            sink.processUserMessage(QStringLiteral("Probe"), QStringLiteral("process failed"), QString());
            return false;
        }
        return TCallLoginBase::processRequest(sink);
    }
    void processFailedRequest(IProcessUserMessage &sink) override
    {
        FailedRan = true;
        if (RaiseInFailed)
            throw Exception(QStringLiteral("failed broke"));
        TCallLoginBase::processFailedRequest(sink);
    }
    void freeRequestVariables() override
    {
        FreeRan = true;
        TCallLoginBase::freeRequestVariables();
        EXPECT_EQ(getUserMessage(), nullptr);
    }
    QString failureUrlSendRequest() override { return QStringLiteral("send-link"); }
    QString failureUrlReceiveRequest() override { return QStringLiteral("receive-link"); }

    bool RefuseToSend = false, RaiseWhileSending = false, SendNothing = false;
    bool FailProcess = false, RaiseInProcess = false, RaiseInFailed = false;
    bool FailedRan = false, FreeRan = false;
};

// The core's event-loop wait, counted, that can fail to show and keeps the errors it is told of.
class TRecordingWait : public ITelvoServerWait
{
public:
    TRecordingWait() { TelvoServerWaitPoint.Plug(this); }
    ~TRecordingWait() override { TelvoServerWaitPoint.Plug(nullptr); }

    bool WaitForAnswer(IROAsyncInterface &proxy, QObject *parentform) override
    {
        ++Waits;
        if (CannotShow)
            throw Exception(QStringLiteral("no window to wait in"));
        return FLoop.WaitForAnswer(proxy, parentform);
    }
    void ShowError(const QString &message) override { Errors << message; }

    int Waits = 0;
    bool CannotShow = false;
    QStringList Errors;

private:
    TEventLoopServerWait FLoop;
};

// A sink that keeps every message and can raise on the one that reports a success.
class TTableSink : public TRecordingSink
{
public:
    void processUserMessage(const QString &caption, const QString &text, const QString &url) override
    {
        TRecordingSink::processUserMessage(caption, text, url);
        if (RaiseOnSuccess && caption == QLatin1String("Log in successful"))
            throw Exception(QStringLiteral("sink broke"));
    }
    bool RaiseOnSuccess = false;
};

class TServerCallTable : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.Start({QStringLiteral("--register-on-logon")})) << Server.Error().toStdString();
        ASSERT_TRUE(Server.AddUser(Email, Password));
    }
    void TearDown() override
    {
        ClearLoginInfo();
        EXPECT_EQ(0, Server.Stop()) << Server.ErrorOutput().toStdString();
    }

    TRecordServerProcess Server;
};

} // namespace

// Every row of the runner's outcome, driven through the stand-in's switches: the messages in order,
// whether processFailedRequest and freeRequestVariables ran, both flags, and the errors shown in a plain
// message box.
TEST_F(TServerCallTable, EveryOutcomeRow)
{
    using TSetUp = std::function<void(TProbeCall &, TTableSink &, TRecordingWait &, TROHTTPChannel &)>;
    struct Row
    {
        const char *name;
        QStringList commands;
        TSetUp setUp;
        // Caption, text, link of each message; a text ending in "..." is matched by its beginning.
        QList<QStringList> messages;
        // What happened, in words: "failed" processFailedRequest ran, "free" freeRequestVariables ran,
        // "ok" WasCallSuccessfull, "told" SuccessMessageProcessed, "unsent" nothing reached the server,
        // "nowait" no wait was shown.
        QString steps;
        QStringList errors = {};
        QString email = Email;
    };
    const QString failure = QStringLiteral("Could not log in");
    const QString unexpected = QStringLiteral("Unexpected Error: ");
    const TSetUp none = [](auto &, auto &, auto &, auto &) {};
    const TSetUp refuse = [](TProbeCall &call, auto &, auto &, auto &) { call.RefuseToSend = true; };
    const TSetUp raiseSending = [](TProbeCall &call, auto &, auto &, auto &) {
        call.RaiseWhileSending = true;
    };
    const TSetUp sendNothing = [](TProbeCall &call, auto &, auto &, auto &) { call.SendNothing = true; };
    const TSetUp noWindow = [](auto &, auto &, TRecordingWait &wait, auto &) { wait.CannotShow = true; };
    // Short against the time-out row's delay of the server's answer, whatever a busy machine adds.
    const TSetUp shortTimeout = [](auto &, auto &, auto &, TROHTTPChannel &channel) {
        channel.setTimeout(500);
    };
    const TSetUp failProcess = [](TProbeCall &call, auto &, auto &, auto &) { call.FailProcess = true; };
    const TSetUp raiseProcess = [](TProbeCall &call, auto &, auto &, auto &) { call.RaiseInProcess = true; };
    const TSetUp raiseFailed = [](TProbeCall &call, auto &, auto &, auto &) { call.RaiseInFailed = true; };
    const TSetUp raiseSink = [](auto &, TTableSink &sink, auto &, auto &) { sink.RaiseOnSuccess = true; };
    // The stand-in listens on this computer.
    const QString noConnection = CannotCommunicateAdvice(QStringLiteral("http://127.0.0.1:8421/bin"));
    const QString page = InterceptedMessage + InterceptionPage;
    const QString newAccount = QStringLiteral("This record server has made a new account for %1.");
    const QString other = QStringLiteral("other@example.org");
    // clang-format off
    const Row rows[] = {
        {"invokeRequest refuses", {}, refuse, {{"Probe", "refused to send", ""}}, "unsent nowait"},
        {"invokeRequest raises", {}, raiseSending, {{failure, unexpected + "invoke broke", "send-link"}},
         "unsent nowait"},
        {"wait ends without an answer", {}, sendNothing, {{failure, noConnection, HelpPageUrl(4458)}},
         "failed free unsent"},
        {"wait cannot be shown", {}, noWindow, {{failure, noConnection, HelpPageUrl(4458)}}, "failed free"},
        {"forgotten log-on", {"expired"}, none, {{failure, ForgottenLogonMessage, HelpPageUrl(4460)}},
         "failed free"},
        {"HTML page", {"html 200"}, none, {{failure, page, ""}}, "failed free"},
        {"HTML page with an error status", {"html 403"}, none, {{failure, page, ""}}, "failed free"},
        {"HTML page of a proxy whose record server is away", {"html 502"}, none,
         {{failure, "A proxy in front of the Telvo Server could not reach the record server behind it, or got "
                    "no answer from it that it could pass on (HTTP 502). Please try again in a while; if it "
                    "keeps happening, tell whoever runs the Telvo Server. The request had gone out: the Telvo "
                    "Server may or may not have stored it.", "receive-link"}}, "failed free"},
        {"server error", {"error EDatabaseError \"The database is down\""}, none,
         {{failure, unexpected + "The database is down", "receive-link"}}, "failed free"},
        // The log-on changes data, and the server may have carried it out: a failed exchange, no error of
        // the program.
        {"answer cut short", {"malformed truncated"}, none,
         {{failure, "The Telvo Server answered with HTTP status 200 (OK), but its answer could not be read: ...",
           "receive-link"}},
         "failed free"},
        {"dropped connection", {"drop"}, none,
         {{failure, "Communication with the Telvo Server failed: ...", "receive-link"}},
         "failed free"},
        {"refused connection", {"refuse"}, none, {{failure, noConnection, HelpPageUrl(4458)}},
         "failed free unsent"},
        // An account of its own: the server may still be checking this log-on when the next row logs on,
        // and a second log-on of one account from one address meanwhile is refused.
        {"time-out", {"delay 20000"}, shortTimeout,
         {{failure,
           TimedOutText("The Telvo Server sent nothing for 0.5 seconds, so the request was given up. The "
                        "request had gone out: the Telvo Server may or may not have stored it.",
                        QString()),
           "receive-link"}}, "failed free", {}, "late@example.org"},
        {"server answers false", {"resultfalse \"Account locked\" https://help.example/locked"}, none,
         {{failure, "Account locked", "https://help.example/locked"}}, "failed free"},
        {"processRequest fails", {}, failProcess, {{"Probe", "process failed", ""}}, "free"},
        {"processRequest raises", {}, raiseProcess, {}, "free", {"process broke"}},
        {"processFailedRequest raises", {"resultfalse Refused"}, raiseFailed, {{failure, "Refused", ""}},
         "failed free", {"failed broke"}},
        {"answer read and processed, silently", {}, none, {}, "free ok"},
        {"answer read and processed, with the server's message", {}, none,
         {{"Log in successful", newAccount.arg("new@example.org"), ""}}, "free ok told", {},
         "new@example.org"},
        {"sink raises on the success message", {}, raiseSink,
         {{"Log in successful", newAccount.arg(other), ""}}, "free ok told", {"sink broke"}, other},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList steps = row.steps.split(QLatin1Char(' '));
        for (const QString &command : row.commands)
            ASSERT_EQ(Server.Command(command), QStringLiteral("ok ") + command);
        const qsizetype logged = Server.Requests().size();

        auto channel = std::make_shared<TROHTTPChannel>();
        channel->setTargetURL(Server.SOAPAddress());
        auto format = std::make_shared<TROSOAPMessage>();
        format->setClientID(QUuid::createUuid());
        auto call = std::make_shared<TProbeCall>(row.email, Password);
        TTableSink sink;
        TRecordingWait wait;
        row.setUp(*call, sink, wait, *channel);

        TTelvoServerAsyncCall runner(sink, format, channel, call,
                                     std::make_shared<TServiceAuthenticationProxy>());
        runner.callMessage(nullptr);

        ASSERT_EQ(sink.Captions.size(), row.messages.size())
            << sink.Messages.join(QLatin1Char('|')).toStdString();
        for (qsizetype i = 0; i < row.messages.size(); ++i) {
            EXPECT_EQ(sink.Captions[i], row.messages[i][0]);
            const QString &text = row.messages[i][1];
            if (text.endsWith(QLatin1String("..."))) {
                EXPECT_TRUE(sink.Messages[i].startsWith(text.chopped(3))) << sink.Messages[i].toStdString();
            } else {
                EXPECT_EQ(sink.Messages[i], text);
            }
            EXPECT_EQ(sink.Urls[i], row.messages[i][2]);
        }
        EXPECT_EQ(call->FailedRan, steps.contains(QStringLiteral("failed")));
        EXPECT_EQ(call->FreeRan, steps.contains(QStringLiteral("free")));
        EXPECT_EQ(runner.WasCallSuccessfull(), steps.contains(QStringLiteral("ok")));
        EXPECT_EQ(runner.SuccessMessageProcessed(), steps.contains(QStringLiteral("told")));
        EXPECT_EQ(wait.Waits, steps.contains(QStringLiteral("nowait")) ? 0 : 1);
        EXPECT_EQ(wait.Errors, row.errors);
        if (steps.contains(QStringLiteral("unsent"))) {
            EXPECT_EQ(Server.Requests().size(), logged);
        }
        if (row.commands.contains(QStringLiteral("refuse"))) {
            ASSERT_EQ(Server.Command(QStringLiteral("resume")), QStringLiteral("ok resume"));
        }
    }
}

// Without a configured channel the proxy cannot be made: reported as an error while sending, before
// any wait.
// Nothing reached the server: the advice speaks of the internet and firewalls, and for an address on this
// computer also of the record server there, which may not be running.
TEST(TTelvoServerAsyncCall, TheNoConnectionAdviceNamesAServerOnThisComputer)
{
    const TScopedProxyEnvironment noProxies({}, {});
    const QString local = QStringLiteral(
        "\r\n\r\nThe Telvo Server's address (%1) is on this computer: the record server on this "
        "computer may not be running.");
    const struct
    {
        const char *address, *host;
    } rows[] = {{"http://127.0.0.1:8421/bin", "127.0.0.1"},
                {"http://LocalHost/bin", "localhost"},
                {"http://[::1]:8421/bin", "::1"},
                {"http://127.0.0.2/bin", "127.0.0.2"},
                {"https://telvo.example.org/cgi-bin/telvoserver.exe/BIN", nullptr},
                {"http://10.0.0.1/bin", nullptr},
                {"", nullptr}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(CannotCommunicateAdvice(QString::fromLatin1(row.address)),
                  CannotCommunicateWithServerMessage +
                      (row.host ? local.arg(QString::fromLatin1(row.host)) : QString()));
    }
}

// Through a proxy, the advice names the proxy, which is what could not be reached, in place of the server on
// this computer; a time-out names it as what may be slow beside the server.
TEST(TTelvoServerAsyncCall, TheNoConnectionAndTimeOutAdviceNameTheProxy)
{
    const TScopedProxyEnvironment proxies("http://ward:secret@10.0.0.9:8080", "http://[fd00::9]:3128",
                                          "records.hospital.example");
    const QString proxied = QStringLiteral(
        "\r\n\r\nTelvo reaches the Telvo Server through the proxy server %1 (set in %2), which may not be "
        "running, or not be reachable from this computer.");
    EXPECT_EQ(
        CannotCommunicateAdvice(QStringLiteral("https://telvo.example.org/cgi-bin/telvoserver.exe/BIN")),
        CannotCommunicateWithServerMessage +
            proxied.arg(QStringLiteral("[fd00::9]:3128"), QStringLiteral("https_proxy")));
    EXPECT_EQ(CannotCommunicateAdvice(QStringLiteral("http://127.0.0.1:8421/bin")),
              CannotCommunicateWithServerMessage +
                  proxied.arg(QStringLiteral("10.0.0.9:8080"), QStringLiteral("http_proxy")));
    EXPECT_EQ(CannotCommunicateAdvice(QStringLiteral("https://records.hospital.example/bin")),
              CannotCommunicateWithServerMessage);

    const QString words =
        QStringLiteral("The Telvo Server sent nothing for 1 second, so the request was given up.");
    const QString timedOut =
        QStringLiteral("The Telvo Server did not answer in time. ") + words +
        QStringLiteral("\r\n\r\n%1: please try again in a while, and open the \"Connection "
                       "Checker\" if it keeps happening.");
    EXPECT_EQ(TimedOutText(words, QStringLiteral("https://telvo.example.org/cgi-bin/telvoserver.exe/BIN")),
              timedOut.arg(QStringLiteral("Telvo reaches the Telvo Server through the proxy server "
                                          "[fd00::9]:3128 (set in https_proxy): the server or that proxy "
                                          "may be busy, or the connection slow")));
    EXPECT_EQ(TimedOutText(words, QStringLiteral("https://records.hospital.example/bin")),
              timedOut.arg(QStringLiteral("The server may be busy, or the connection slow")));
}

// A proxy that cannot be reached is what the user reads of, named with the variable that set it and never
// with its user and password, in place of the advice about the internet, the server and firewalls; the
// link is the one for a connection that cannot be made.
TEST(TTelvoServerAsyncCall, AProxyThatCannotBeReachedIsNamed)
{
    const int nobody = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    const TScopedProxyEnvironment proxies("http://u:pw@127.0.0.1:" + QByteArray::number(nobody), {});
    TRecordingWait wait;
    TRecordingSink sink;
    auto channel = std::make_shared<TROHTTPChannel>();
    channel->setTargetURL(QStringLiteral("http://records.hospital.example/bin"));
    TTelvoServerAsyncCall runner(sink, std::make_shared<TROSOAPMessage>(), channel,
                                 std::make_shared<TProbeCall>(Email, Password),
                                 std::make_shared<TServiceAuthenticationProxy>());
    runner.callMessage(nullptr);
    ASSERT_EQ(sink.Messages.size(), 1);
    EXPECT_EQ(sink.Messages[0],
              ProxyUnreachableText(
                  QStringLiteral("Communication with the Telvo Server failed: The proxy server 127.0.0.1:%1 "
                                 "set in http_proxy could not be reached (Connection refused).")
                      .arg(nobody)));
    EXPECT_TRUE(sink.Messages[0].contains(QLatin1String("please check the setting")));
    EXPECT_FALSE(sink.Messages[0].startsWith(CannotCommunicateWithServerMessage));
    EXPECT_EQ(sink.Urls, QStringList{HelpPageUrl(4458)});
}

TEST(TTelvoServerAsyncCall, NoChannelIsAnErrorWhileSending)
{
    TRecordingSink sink;
    TRecordingWait wait;
    auto call = std::make_shared<TProbeCall>(Email, Password);
    TTelvoServerAsyncCall runner(sink, nullptr, nullptr, call,
                                 std::make_shared<TServiceAuthenticationProxy>());
    runner.callMessage(nullptr);
    EXPECT_EQ(sink.Captions, QStringList{"Could not log in"});
    EXPECT_EQ(sink.Messages,
              QStringList{
                  "Unexpected Error: No message format or channel has been configured for the Telvo Server"});
    EXPECT_EQ(sink.Urls, QStringList{"send-link"});
    EXPECT_FALSE(runner.WasCallSuccessfull());
    EXPECT_FALSE(call->FreeRan);
    EXPECT_EQ(wait.Waits, 0);
}

// "Result" false with no message at all (no log-on structure): still the failure caption, with an empty
// text and no link.
TEST(TTelvoServerAsyncCall, ResultFalseWithoutAMessageStillReportsTheFailure)
{
    auto format = std::make_shared<TROSOAPMessage>();
    auto canned = std::make_shared<TRecordingChannel>();
    TROMessageContent answer =
        ROAnswer(RORequest(format->ClientID(), QStringLiteral("servicelogin"), QStringLiteral("login")));
    answer.Parameters.Add(TROValue::Boolean(QStringLiteral("Result"), false));
    answer.Parameters.Add(TROValue::Nil(QStringLiteral("logininfo")));
    canned->AnswerWith(format->Encode(answer));
    TRecordingSink sink;
    auto call = std::make_shared<TProbeCall>(Email, Password);
    TTelvoServerAsyncCall runner(sink, format, canned, call, std::make_shared<TServiceAuthenticationProxy>());
    QTimer::singleShot(0, [&] { canned->Deliver(); });
    runner.callMessage(nullptr);
    EXPECT_EQ(sink.Captions, QStringList{"Could not log in"});
    EXPECT_EQ(sink.Messages, QStringList{QString()});
    EXPECT_EQ(sink.Urls, QStringList{QString()});
    EXPECT_TRUE(call->FailedRan);
    EXPECT_TRUE(call->FreeRan);
    EXPECT_FALSE(runner.WasCallSuccessfull());
    EXPECT_EQ(LoginInfo(), nullptr);
}

// A call object given the proxy of the other service says so instead of crashing.
TEST(TTelvoServerAsyncCall, AProxyOfTheOtherServiceIsRefused)
{
    TRecordingSink sink;
    auto channel = std::make_shared<TROHTTPChannel>();
    channel->setTargetURL(QStringLiteral("http://127.0.0.1:9/bin"));
    TTelvoServerAsyncCall runner(sink, std::make_shared<TROSOAPMessage>(), channel,
                                 std::make_shared<TCallCheckServerOnline>(),
                                 std::make_shared<TServiceTelvoProxy>());
    runner.callMessage(nullptr);
    EXPECT_EQ(sink.Messages, QStringList{"Unexpected Error: The proxy given is not one of \"servicelogin\""});
}

// A timer may start a second call while the first waits (the batches do): the inner wait ends first,
// whichever answer arrives first, and each call gets its own answer. The inner call starts 50 ms into the
// outer wait; the delays keep each answer seconds apart from the other and from that start, so that a busy
// machine cannot change the order of the three.
TEST_F(TServerCallTable, NestedWaitsUnwindInStackOrder)
{
    for (const auto &[outerDelay, innerDelay] : {std::pair{2500, 100}, std::pair{1000, 3000}}) {
        ASSERT_EQ(Server.Command(QStringLiteral("responding delay %1").arg(outerDelay)).left(2),
                  QStringLiteral("ok"));
        ASSERT_EQ(Server.Command(QStringLiteral("responding delay %1").arg(innerDelay)).left(2),
                  QStringLiteral("ok"));
        auto channel = std::make_shared<TROHTTPChannel>();
        channel->setTargetURL(Server.SOAPAddress());
        auto format = std::make_shared<TROSOAPMessage>();
        QStringList ended;
        TRecordingSink outerSink, innerSink;
        TTelvoServerAsyncCall outer(outerSink, format, channel, std::make_shared<TCallCheckServerOnline>(),
                                    std::make_shared<TServiceAuthenticationProxy>());
        TTelvoServerAsyncCall inner(innerSink, format, channel, std::make_shared<TCallCheckServerOnline>(),
                                    std::make_shared<TServiceAuthenticationProxy>());
        QTimer::singleShot(50, [&] {
            inner.callMessage(nullptr);
            ended << QStringLiteral("inner");
        });
        outer.callMessage(nullptr);
        ended << QStringLiteral("outer");
        EXPECT_EQ(ended, (QStringList{"inner", "outer"})) << outerDelay;
        EXPECT_TRUE(outer.WasCallSuccessfull());
        EXPECT_TRUE(inner.WasCallSuccessfull());
        EXPECT_EQ(outerSink.Messages, QStringList{"Telvo stand-in record server 1.0"});
        EXPECT_EQ(innerSink.Messages, QStringList{"Telvo stand-in record server 1.0"});
    }
}
