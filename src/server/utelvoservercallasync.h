#pragma once
// One request to the record server, run the same way for every kind of request: a call object knows how
// to send its request, read the answer and act on it; the runner makes the service's asynchronous proxy,
// lets the call object send, holds the user while the answer travels, then lets the call object read and
// process it, and reports every failure and every message of the server to the sink the caller chose.
//
// The runner holds the user through a wait (ITelvoServerWait): the windows register the modal wait
// form; without one an event loop of the runner's own waits, which is what the core's tests use.
//
// Also here: the log-on state, LoginInfo, the ttelvologininfo of the last successful log-on.

#include "foundation/plugpoint.h"
#include "protocol/telvo_intf_types.h"

#include <QString>

#include <functional>
#include <memory>

class IProcessUserMessage;
class IROAsyncInterface;
class IROMessage;
class IROTransportChannel;
class QObject;

// A call object: one kind of request and what its answer means.
class ITelvoServerProcessMessage
{
public:
    virtual ~ITelvoServerProcessMessage() = default;

    // Builds the request and hands it to the proxy. False: nothing was sent, and the call object has
    // already told the sink why.
    virtual bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) = 0;
    // Reads the answer into the call object, the server's message included; answers the operation's
    // "Result". Raises what reading the answer raises.
    virtual bool retrieveRequest(IROAsyncInterface &proxy) = 0;
    // Does what the answer means. False: failure, and the call object has told the sink why.
    virtual bool processRequest(IProcessUserMessage &UserMessageProcessor) = 0;
    // Extra work after any failure of the answer.
    virtual void processFailedRequest(IProcessUserMessage &UserMessageProcessor) = 0;
    // Releases what the request and its answer allocated.
    virtual void freeRequestVariables() = 0;
    // Help links shown with a failure while sending and a failure of the answer; empty for none.
    virtual QString failureUrlSendRequest() = 0;
    virtual QString failureUrlReceiveRequest() = 0;
    virtual QString failureCaption() = 0;
    virtual QString successCaption() = 0;
    // The server's message read by retrieveRequest; nullptr when there is none.
    virtual const ttelvosays *getUserMessage() = 0;
};

// Makes the asynchronous proxy of one service.
class ITelvoServerCreateProxy
{
public:
    virtual ~ITelvoServerCreateProxy() = default;
    // Raises EROException when the format or the channel is missing.
    virtual std::shared_ptr<IROAsyncInterface>
    createProxy(std::shared_ptr<IROMessage> messageformat,
                std::shared_ptr<IROTransportChannel> messagechannel) = 0;
};

// Proxies of "servicelogin".
class TServiceAuthenticationProxy : public ITelvoServerCreateProxy
{
public:
    std::shared_ptr<IROAsyncInterface>
    createProxy(std::shared_ptr<IROMessage> messageformat,
                std::shared_ptr<IROTransportChannel> messagechannel) override;
};

// Proxies of "servicetelvo".
class TServiceTelvoProxy : public ITelvoServerCreateProxy
{
public:
    std::shared_ptr<IROAsyncInterface>
    createProxy(std::shared_ptr<IROMessage> messageformat,
                std::shared_ptr<IROTransportChannel> messagechannel) override;
};

// The base of every call class: it keeps the server's message, succeeds without further work, and does
// nothing more after a failure. Each call class supplies the request, the reading of its answer, its
// captions and its links.
class TTelvoServerProcessMessage : public ITelvoServerProcessMessage
{
public:
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;
    void processFailedRequest(IProcessUserMessage &UserMessageProcessor) override;
    // Frees the server's message; every override calls this first, then frees its own answer objects.
    void freeRequestVariables() override;
    const ttelvosays *getUserMessage() override { return FUserMessage.get(); }

protected:
    std::unique_ptr<ttelvosays> FUserMessage;
};

// The service interface behind a proxy, or EInvalidCast naming the service when the proxy serves another.
template <typename TServiceAsync> TServiceAsync &ServiceProxy(IROAsyncInterface &proxy, const char *service)
{
    if (auto *typed = dynamic_cast<TServiceAsync *>(&proxy))
        return *typed;
    throw EInvalidCast(QStringLiteral("The proxy given is not one of \"%1\"").arg(QLatin1String(service)));
}

// How the runner holds the user while an answer travels.
class ITelvoServerWait
{
public:
    virtual ~ITelvoServerWait() = default;
    // Returns once the proxy's answer has arrived (true) or the request has ended without one (false),
    // keeping the event loop running meanwhile; the form, when given, is the window to wait over. Raises
    // when the wait cannot be shown.
    virtual bool WaitForAnswer(IROAsyncInterface &proxy, QObject *parentform) = 0;
    // Tells the user of an error that broke off the handling of an answer.
    virtual void ShowError(const QString &message) = 0;
};

// Not owned; nullptr puts the runner's own event loop back, which shows errors as warnings only.
extern TPlugPoint<ITelvoServerWait> TelvoServerWaitPoint;
ITelvoServerWait &TelvoServerWait();

// The wait of the core: a local event loop until the answer arrives. Errors go to ShowError's log.
class TEventLoopServerWait : public ITelvoServerWait
{
public:
    bool WaitForAnswer(IROAsyncInterface &proxy, QObject *parentform) override;
    void ShowError(const QString &message) override;
};

// Logs the user on again when the server answers that it no longer knows the log-on (it was restarted,
// or the log-on lapsed unused): the windows plug in the log-on box.
class ITelvoServerLogOnAgain
{
public:
    virtual ~ITelvoServerLogOnAgain() = default;
    // Answers whether the user logged on again.
    virtual bool LogOnAgain() = 0;
};

// Not owned; nullptr (the core's tests) reports the forgotten log-on without asking.
extern TPlugPoint<ITelvoServerLogOnAgain> TelvoServerLogOnAgainPoint;

// Runs one request; made by the caller for that request and freed after it. When the server no longer
// knows the log-on, the log-on box comes at once and, after a successful log-on, the request is sent once
// more.
class TTelvoServerAsyncCall
{
public:
    // Keeps the references; nothing is sent yet. The sink must outlive the runner.
    TTelvoServerAsyncCall(IProcessUserMessage &usermessageprocessor,
                          std::shared_ptr<IROMessage> messageformat,
                          std::shared_ptr<IROTransportChannel> messagechannel,
                          std::shared_ptr<ITelvoServerProcessMessage> messageprocessor,
                          std::shared_ptr<ITelvoServerCreateProxy> MessageService);
    ~TTelvoServerAsyncCall();
    TTelvoServerAsyncCall(const TTelvoServerAsyncCall &) = delete;
    TTelvoServerAsyncCall &operator=(const TTelvoServerAsyncCall &) = delete;

    // Runs the whole request and returns when it is over; raises nothing. The outcome is in
    // WasCallSuccessfull and SuccessMessageProcessed.
    void callMessage(QObject *parentform);

    bool WasCallSuccessfull() const { return FWasCallSuccessful; }
    // The server sent a message with the success, and it went to the sink.
    bool SuccessMessageProcessed() const { return FSuccessMessageProcessed; }
    ITelvoServerProcessMessage &MessageProcessor() const { return *FMessageProcessor; }
    IProcessUserMessage &UserMessageProcessor() const { return FUserMessageProcessor; }

private:
    void SendAndWait(QObject *parentform);
    // After the forgotten-log-on fault: the log-on box, at most once a request; true after a log-on.
    bool LogOnAgainOnce();
    void WaitForAsyncAnswer(QObject *parentform);
    // The answer handler: the proxy once the answer has arrived, nullptr when the wait ended without one.
    // Raises what processRequest, processFailedRequest or the sink raised, after freeRequestVariables.
    void answerReceived(IROAsyncInterface *arrived);

    std::shared_ptr<IROMessage> FMessageFormat;
    std::shared_ptr<IROTransportChannel> FMessageChannel;
    std::shared_ptr<ITelvoServerProcessMessage> FMessageProcessor;
    IProcessUserMessage &FUserMessageProcessor;
    std::shared_ptr<ITelvoServerCreateProxy> FMessageService;
    bool FWasCallSuccessful = false;
    bool FSuccessMessageProcessed = false;
    // The user logged on again after this request's answer: it is sent once more.
    bool FSendAgain = false;
    bool FLoggedOnAgain = false;
    std::shared_ptr<IROAsyncInterface> proxy;
};

// Runs a call of "servicetelvo" over the locator's default pair, the form owning the wait form; answers
// whether it succeeded.
bool RunTelvoCall(QObject *form, IProcessUserMessage &sink, std::shared_ptr<ITelvoServerProcessMessage> call);

// The texts of the failures that the runner itself reports.
extern const QString ForgottenLogonMessage;
// In place of the forgotten log-on when the user's last log-on failed.
extern const QString FailedLogonMessage;
extern const QString InterceptedMessage;
// The message that the server did not answer in time, around the transport's words of it; it names the proxy
// that the address is reached through, which may be what is slow.
QString TimedOutText(const QString &transportWords, const QString &serverAddress);
// The message that the server cannot be reached; it adds the proxy that the address is reached through,
// which may not be running, or for a server address on this computer reached directly, that the record
// server there may not be running.
QString CannotCommunicateAdvice(const QString &serverAddress);
// The message that the proxy on the way to the server cannot be reached, around the transport's words that
// name it and the variable that set it.
QString ProxyUnreachableText(const QString &transportWords);

// The log-on state: the answer of the last log-on, or nullptr when the user is not logged on.
const ttelvologininfo *LoginInfo();
// Replaces the log-on state (nullptr logs off) and tells the listeners when it changed.
void SetLoginInfo(std::unique_ptr<ttelvologininfo> info);
void ClearLoginInfo();
// The user's last log-on failed and none succeeded since: a request refused for want of a log-on then
// says so, not that the server forgot it. A log-on that succeeds clears it.
bool LastLogOnFailed();
void SetLastLogOnFailed();
// Told each time the log-on state changes, so that the server's actions follow it. nullptr removes it.
void SetOnLoginInfoChanged(std::function<void()> listener);
