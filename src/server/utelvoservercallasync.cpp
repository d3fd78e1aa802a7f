/*
 * Runs one request to the Telvo Server from sending to reporting, and keeps the log-on state that
 * such requests depend on. callMessage makes a proxy, lets the call object send through it, waits
 * for the answer through the plugged-in wait, and hands the result to answerReceived. That handler
 * turns the outcome into a success or into a failure text with a help link, passes it to the
 * caller's sink, and frees the call object's answer last. A forgotten log-on can send control back
 * to callMessage for a second pass. The log-on state, its failure flag and its listener are shared
 * by the whole process, not held by a runner.
 */
#include "server/utelvoservercallasync.h"

#include "foundation/connectionchecker.h"
#include "foundation/helppages.h"
#include "foundation/uiusermessageprocessor.h"
#include "protocol/htmlanswerguard.h"
#include "protocol/proxysettings.h"
#include "protocol/rochannel.h"
#include "protocol/roexceptions.h"
#include "protocol/telvo_intf.h"
#include "server/utelvoserverservicelocator.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QUrl>
#include <QtDebug>

const QString ForgottenLogonMessage = QStringLiteral(
    "The Telvo Server no longer knows your log-on: it has been restarted, or the log-on was not used for "
    "half an hour.\r\n\r\nPlease log on again (\"File - Log on to the Telvo Server\") and try again.");

const QString FailedLogonMessage =
    QStringLiteral("You are not logged on to the Telvo Server: your last log-on failed.\r\n\r\nPlease log on "
                   "(\"File - Log on to the Telvo Server\") and try again.");

// Ends in a blank line because answerReceived appends the returned page directly to it.
const QString InterceptedMessage = QStringLiteral(
    "Telvo thinks that communication with the Telvo Server has been intercepted. This is almost certainly a "
    "firewall blocking access to the Telvo Server. The HTML page returned is shown below. This is likely to "
    "be hard to read with funny \"<html>\" type stuff in. It is meant to be shown in your web browser "
    "(internet explorer or similar) where it would be easier to read. Telvo doesn't show it in your web "
    "browser as a security measure in case it is malicious.\r\n\r\n");

namespace {

// A proxy as the user set it, without its user and password.
QString ProxyName(const TProxyChoice &proxy)
{
    // authority() keeps only host and port once the user info is gone, so a proxy on host gate,
    // port 8080, is shown as "gate:8080", without scheme or path.
    return proxy.Proxy.adjusted(QUrl::RemoveUserInfo).authority();
}

QString ServerAddressOf(const IROTransportChannel &channel)
{
    // Only the HTTP channel can tell its address; for another kind of channel the cast gives
    // nullptr and the address is left empty.
    const auto *http = dynamic_cast<const TROHTTPChannel *>(&channel);
    return http ? http->TargetURL() : QString();
}

} // namespace

QString TimedOutText(const QString &transportWords, const QString &serverAddress)
{
    // Through a proxy, the silence may be the proxy's as well as the server's.
    const TProxyChoice proxy = TProxySettings::FromEnvironment().For(QUrl(serverAddress));
    // Both placeholders are filled by a single arg call, so a percent sign inside the proxy's name
    // is not taken for a placeholder, as it could be with chained calls.
    const QString slow =
        proxy.Proxy.isEmpty()
            ? QStringLiteral("The server may be busy, or the connection slow")
            : QStringLiteral("Telvo reaches the Telvo Server through the proxy server %1 (set in %2): the "
                             "server or that proxy may be busy, or the connection slow")
                  .arg(ProxyName(proxy), proxy.Variable);
    return QStringLiteral("The Telvo Server did not answer in time. ") + transportWords +
           QStringLiteral("\r\n\r\n") + slow +
           QStringLiteral(": please try again in a while, and open the \"Connection Checker\" if it keeps "
                          "happening.");
}

QString CannotCommunicateAdvice(const QString &serverAddress)
{
    // Through a proxy, the proxy is what could not be reached.
    const TProxyChoice proxy = TProxySettings::FromEnvironment().For(QUrl(serverAddress));
    // The proxy is tested before the host: with a proxy in use, the advice about a record server
    // on this computer is not given, even for a local address.
    if (!proxy.Proxy.isEmpty())
        return CannotCommunicateWithServerMessage +
               QStringLiteral(
                   "\r\n\r\nTelvo reaches the Telvo Server through the proxy server %1 (set in %2), "
                   "which may not be running, or not be reachable from this computer.")
                   .arg(ProxyName(proxy), proxy.Variable);
    const QString host = QUrl(serverAddress).host();
    // QHostAddress reads numeric addresses only and looks up no names, so "localhost" needs its
    // own comparison. Any other host name gives a null address, which is not loopback, and ends in
    // the general message.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0 &&
        !QHostAddress(host).isLoopback())
        return CannotCommunicateWithServerMessage;
    return CannotCommunicateWithServerMessage +
           QStringLiteral("\r\n\r\nThe Telvo Server's address (%1) is on this computer: the record server on "
                          "this computer may not be running.")
               .arg(host);
}

// Reads no proxy settings, unlike the two texts above: the transport's words already name the
// proxy and its variable.
QString ProxyUnreachableText(const QString &transportWords)
{
    return transportWords +
           QStringLiteral("\r\n\r\nTelvo reaches the Telvo Server through that proxy server, "
                          "which may not be running, or not be reachable from this computer, "
                          "or the setting may name it wrongly: please check the setting, or "
                          "ask your IT department.");
}

namespace {

constexpr int NoConnectionHelpPage = 4458;
constexpr int ForgottenLogonHelpPage = 4460;

QString CannotCommunicateText(const IROTransportChannel &channel)
{
    return CannotCommunicateAdvice(ServerAddressOf(channel));
}

// The plug point below refers to this object, so it needs static storage and must not become a
// local.
TEventLoopServerWait EventLoopWait;

// The function-local static is created on first use, so the state can be reached from the
// initialisation of other files' globals whatever their order. The same holds for the two
// accessors below.
std::unique_ptr<ttelvologininfo> &LoginInfoField()
{
    static std::unique_ptr<ttelvologininfo> info;
    return info;
}

bool &LastLogOnFailedField()
{
    static bool failed = false;
    return failed;
}

std::function<void()> &LoginInfoListener()
{
    static std::function<void()> listener;
    return listener;
}

// The program's own exceptions carry a QString, which is used unchanged; what() of others is
// bytes, read in the system's local encoding.
QString MessageOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message();
    return QString::fromLocal8Bit(e.what());
}

// Runs the step and then, whatever it raised, the last step; an error of the step goes on after it.
template <typename Step, typename Last> void WithLastStep(Step step, Last last)
{
    try {
        step();
    } catch (...) {
        last();
        throw;
    }
    // Stands outside the try block: inside it, an error raised by the last step itself would be
    // caught and the step run a second time.
    last();
}

} // namespace

constinit TPlugPoint<ITelvoServerWait> TelvoServerWaitPoint{EventLoopWait};
// Has no default object, so Plugged() can give nullptr; LogOnAgainOnce checks for that.
constinit TPlugPoint<ITelvoServerLogOnAgain> TelvoServerLogOnAgainPoint;

std::shared_ptr<IROAsyncInterface>
TServiceAuthenticationProxy::createProxy(std::shared_ptr<IROMessage> messageformat,
                                         std::shared_ptr<IROTransportChannel> messagechannel)
{
    return Coservicelogin_Async::Create(std::move(messageformat), std::move(messagechannel));
}

std::shared_ptr<IROAsyncInterface>
TServiceTelvoProxy::createProxy(std::shared_ptr<IROMessage> messageformat,
                                std::shared_ptr<IROTransportChannel> messagechannel)
{
    return Coservicetelvo_Async::Create(std::move(messageformat), std::move(messagechannel));
}

// With this default, the outcome rests on the "Result" that retrieveRequest returned, since
// processRequest is called only when that was true.
bool TTelvoServerProcessMessage::processRequest(IProcessUserMessage &)
{
    return true;
}

void TTelvoServerProcessMessage::processFailedRequest(IProcessUserMessage &) {}

void TTelvoServerProcessMessage::freeRequestVariables()
{
    // Pointers obtained earlier from getUserMessage dangle after this, and the method returns
    // nullptr until another answer is read.
    FUserMessage.reset();
}

ITelvoServerWait &TelvoServerWait()
{
    // Looked up at each use, not stored, so a wait plugged in later serves the next call.
    return TelvoServerWaitPoint.Get();
}

bool TEventLoopServerWait::WaitForAnswer(IROAsyncInterface &proxy, QObject *)
{
    // The loop is entered only while the request is still running: with an answer already there,
    // or nothing under way, no later signal would come to end it.
    if (!proxy.AnswerReceived() && proxy.Busy()) {
        QEventLoop loop;
        proxy.setOnAnswerReceived([&loop] { loop.quit(); });
        loop.exec();
        // The handler captures the local loop by reference, so it must be removed before the loop
        // goes out of scope.
        proxy.setOnAnswerReceived(nullptr);
    }
    return proxy.AnswerReceived();
}

void TEventLoopServerWait::ShowError(const QString &message)
{
    // noquote keeps the message's line breaks as they are; by default qWarning would quote and
    // escape the string.
    qWarning().noquote() << message;
}

TTelvoServerAsyncCall::TTelvoServerAsyncCall(IProcessUserMessage &usermessageprocessor,
                                             std::shared_ptr<IROMessage> messageformat,
                                             std::shared_ptr<IROTransportChannel> messagechannel,
                                             std::shared_ptr<ITelvoServerProcessMessage> messageprocessor,
                                             std::shared_ptr<ITelvoServerCreateProxy> MessageService)
    : FMessageFormat(std::move(messageformat)), FMessageChannel(std::move(messagechannel)),
      FMessageProcessor(std::move(messageprocessor)), FUserMessageProcessor(usermessageprocessor),
      FMessageService(std::move(MessageService))
{
}

TTelvoServerAsyncCall::~TTelvoServerAsyncCall() = default;

void TTelvoServerAsyncCall::callMessage(QObject *parentform)
{
    // Cleared once per request and not per pass, which limits the loop to two passes. If the first
    // answer is a forgotten log-on and the user logs on, FSendAgain causes a second pass; if that
    // is refused too, LogOnAgainOnce returns false and the refusal is reported.
    FLoggedOnAgain = false;
    do {
        FSendAgain = false;
        SendAndWait(parentform);
    } while (FSendAgain);
}

void TTelvoServerAsyncCall::SendAndWait(QObject *parentform)
{
    // Reset on each pass, so the outcome the caller reads is that of the last one.
    FWasCallSuccessful = false;
    FSuccessMessageProcessed = false;
    try {
        // The format and channel are passed as copies of the shared pointers, so the runner still
        // holds them for a second pass.
        proxy = FMessageService->createProxy(FMessageFormat, FMessageChannel);
        // False needs no report here because the call object has already told the sink; FSendAgain
        // is still false, so callMessage ends.
        if (!FMessageProcessor->invokeRequest(FUserMessageProcessor, *proxy)) {
            proxy.reset();
            return;
        }
    } catch (const std::exception &e) {
        proxy.reset();
        // The sink can fail as well; its error goes to the wait's ShowError instead of leaving
        // callMessage.
        try {
            FUserMessageProcessor.processUserMessage(FMessageProcessor->failureCaption(),
                                                     QStringLiteral("Unexpected Error: ") + MessageOf(e),
                                                     FMessageProcessor->failureUrlSendRequest());
        } catch (const std::exception &sinkError) {
            TelvoServerWait().ShowError(MessageOf(sinkError));
        }
        return;
    }
    // Kept outside the try block above, so that an error in handling the answer is not reported as
    // a failure to send.
    WaitForAsyncAnswer(parentform);
}

void TTelvoServerAsyncCall::WaitForAsyncAnswer(QObject *parentform)
{
    // The proxy is kept alive by a copy of its own: the handler drops the runner's.
    const std::shared_ptr<IROAsyncInterface> waited = proxy;
    bool arrived = false;
    try {
        arrived = TelvoServerWait().WaitForAnswer(*waited, parentform);
    } catch (const std::exception &) {
        // A wait that cannot be shown ends as one without an answer.
        arrived = false;
    }
    try {
        answerReceived(arrived ? waited.get() : nullptr);
    } catch (const std::exception &e) {
        TelvoServerWait().ShowError(MessageOf(e));
    }
    // Also covers a handler that was left by an error before its own reset, for example one raised
    // by the log-on box.
    proxy.reset();
}

// Works in two stages: the first only settles the outcome, as the flag, text and link; the second
// reports it. Reporting outside the catch blocks means that an error of the sink or of
// processRequest is not mistaken for an error in reading the answer.
void TTelvoServerAsyncCall::answerReceived(IROAsyncInterface *arrived)
{
    FSuccessMessageProcessed = false;
    FWasCallSuccessful = false;
    bool failed = false;
    QString failureText;
    QString failureLink;
    if (!arrived) {
        failed = true;
        failureText = CannotCommunicateText(*FMessageChannel);
        failureLink = HelpPageUrl(NoConnectionHelpPage);
    } else {
        try {
            // The handlers below are tried in the order written, so the one for std::exception
            // must stay last; placed earlier it would give the errors derived from it the
            // "Unexpected Error" text.
            FWasCallSuccessful = FMessageProcessor->retrieveRequest(*arrived);
        } catch (const EROSessionNotFound &) {
            if (LogOnAgainOnce()) {
                proxy.reset();
                // Frees what the refused answer left in the call object before the same object
                // sends again.
                FMessageProcessor->freeRequestVariables();
                FSendAgain = true;
                return;
            }
            failed = true;
            // The failure flag is still valid here: LogOnAgainOnce clears the log-on, but clearing
            // does not touch the flag, so a log-on that failed in the box just shown selects the
            // second text.
            failureText = LastLogOnFailed() ? FailedLogonMessage : ForgottenLogonMessage;
            failureLink = HelpPageUrl(ForgottenLogonHelpPage);
        } catch (const EROProxyUnreachable &e) {
            // Nothing reached the server: the proxy on the way, which the words name, is what failed.
            failed = true;
            failureText = ProxyUnreachableText(e.Message());
            failureLink = HelpPageUrl(NoConnectionHelpPage);
        } catch (const EROServerUnreachable &) {
            // Nothing reached the server: the user is pointed to the connection checker.
            failed = true;
            failureText = CannotCommunicateText(*FMessageChannel);
            failureLink = HelpPageUrl(NoConnectionHelpPage);
        } catch (const EROTimedOut &e) {
            // No error of the program: a server too slow or gone silent.
            failed = true;
            failureText = TimedOutText(e.Message(), ServerAddressOf(*FMessageChannel));
            failureLink = FMessageProcessor->failureUrlReceiveRequest();
        } catch (const ETelvoServerCallReturnsHTML &e) {
            failed = true;
            // The link stays empty: no help page is offered with this text.
            failureText = InterceptedMessage + e.Message();
        } catch (const EROTransportError &e) {
            // No error of the program either: the exchange failed, said in words for the user (whether the
            // server may have carried the request out among them).
            failed = true;
            failureText = e.Message();
            failureLink = FMessageProcessor->failureUrlReceiveRequest();
        } catch (const std::exception &e) {
            failed = true;
            failureText = QStringLiteral("Unexpected Error: ") + MessageOf(e);
            failureLink = FMessageProcessor->failureUrlReceiveRequest();
        }
    }
    proxy.reset();

    IProcessUserMessage &sink = FUserMessageProcessor;
    // freeRequestVariables has to come last because the message pointers used in the first step
    // belong to the call object; it also runs when the sink or the call object raises.
    WithLastStep(
        [&] {
            if (failed) {
                FWasCallSuccessful = false;
                sink.processUserMessage(FMessageProcessor->failureCaption(), failureText, failureLink);
                FMessageProcessor->processFailedRequest(sink);
            } else if (FWasCallSuccessful) {
                // Set to false before the call, so that the request counts as failed if
                // processRequest raises instead of returning.
                FWasCallSuccessful = false;
                FWasCallSuccessful = FMessageProcessor->processRequest(sink);
            } else {
                const ttelvosays *says = FMessageProcessor->getUserMessage();
                // A refusal without a message from the server still reaches the sink, with the
                // failure caption and empty text.
                sink.processUserMessage(FMessageProcessor->failureCaption(), says ? says->text : QString(),
                                        says ? says->url : QString());
                FMessageProcessor->processFailedRequest(sink);
            }
            // Tested again because processRequest may have turned the success into a failure. In
            // that case the server's message is not shown, as the call object has told the sink
            // itself.
            if (FWasCallSuccessful) {
                const ttelvosays *says = FMessageProcessor->getUserMessage();
                FSuccessMessageProcessed = says && !says->text.isEmpty();
                if (FSuccessMessageProcessed)
                    sink.processUserMessage(FMessageProcessor->successCaption(), says->text, says->url);
            }
        },
        [&] { FMessageProcessor->freeRequestVariables(); });
}

bool TTelvoServerAsyncCall::LogOnAgainOnce()
{
    // Once a request: a server that forgets again at once is reported, not asked about forever.
    ITelvoServerLogOnAgain *logOn = TelvoServerLogOnAgainPoint.Plugged();
    if (!logOn || FLoggedOnAgain)
        return false;
    // Set before the box is shown, so the one attempt is used up whatever its result.
    FLoggedOnAgain = true;
    // The log-on held here is no longer the server's.
    ClearLoginInfo();
    return logOn->LogOnAgain();
}

// The state keeps ownership: the pointer is valid only until the next SetLoginInfo or
// ClearLoginInfo, so it should not be stored.
const ttelvologininfo *LoginInfo()
{
    return LoginInfoField().get();
}

void SetLoginInfo(std::unique_ptr<ttelvologininfo> info)
{
    // Worked out before the move below empties info. Clearing an already empty state counts as no
    // change; replacing one log-on by another counts as a change, even with equal contents.
    const bool changed = LoginInfoField() || info;
    // Only a new log-on clears the failure flag; logging off leaves it as it was.
    if (info)
        LastLogOnFailedField() = false;
    LoginInfoField() = std::move(info);
    // Called after the state is replaced, so a listener that reads LoginInfo sees the new value.
    if (changed && LoginInfoListener())
        LoginInfoListener()();
}

void ClearLoginInfo()
{
    SetLoginInfo(nullptr);
}

bool LastLogOnFailed()
{
    return LastLogOnFailedField();
}

void SetLastLogOnFailed()
{
    // Leaves the log-on itself alone and does not call the listener.
    LastLogOnFailedField() = true;
}

void SetOnLoginInfoChanged(std::function<void()> listener)
{
    // There is room for one listener: setting another replaces the first.
    LoginInfoListener() = std::move(listener);
}

bool RunTelvoCall(QObject *form, IProcessUserMessage &sink, std::shared_ptr<ITelvoServerProcessMessage> call)
{
    // The runner can live on the stack because callMessage returns only when the request is over;
    // form and sink must stay valid until then.
    TTelvoServerAsyncCall runner(sink, TTelvoServerServiceLocator::MessageFormat(),
                                 TTelvoServerServiceLocator::MessageChannel(), std::move(call),
                                 std::make_shared<TServiceTelvoProxy>());
    runner.callMessage(form);
    return runner.WasCallSuccessfull();
}
