#pragma once
// Proxies: what turns a call of a service operation into a request on a channel and its answer back into
// values. A proxy holds the message format and the channel it was made with (shared, so that a call
// that is running keeps its own when the locator is reconfigured) and its service's name.
//
// The synchronous proxy waits for each answer on the calling thread, which may be a worker thread. The
// asynchronous proxy serves one request at a time on the main thread: it is busy from the invoke until
// the answer has been retrieved, and tells when the answer has arrived.

#include "protocol/romessage.h"

#include <QString>

#include <functional>
#include <memory>

class IROTransportChannel;
struct TROHttpAnswer;

class TROProxy
{
public:
    TROProxy(std::shared_ptr<IROMessage> message, std::shared_ptr<IROTransportChannel> channel,
             const QString &interfaceName);
    virtual ~TROProxy() = default;

    const QString &InterfaceName() const { return FInterfaceName; }

protected:
    // A request of this proxy's service with no parameters yet.
    TROMessageContent NewRequest(const QString &operation) const;
    // Sends the request and waits; the answer's values, or the error that the exchange, the answer or
    // the server raised.
    TROValue Call(const TROMessageContent &request);
    // Sends a request that expects no answer, and waits until it has been delivered.
    void Send(const TROMessageContent &request);
    // Whether the operation only reads, so that its request may go again when a kept connection fails
    // under it; none does unless the service says so.
    virtual bool ChangesNothing(const QString &operation) const;

private:
    std::shared_ptr<IROMessage> FMessage;
    std::shared_ptr<IROTransportChannel> FChannel;
    QString FInterfaceName;
};

// The members that every asynchronous interface has before its own operations.
class IROAsyncInterface
{
public:
    virtual ~IROAsyncInterface() = default;

    // From the invoke until the answer has been retrieved (or, for an operation without an answer, until
    // the request has been delivered).
    virtual bool Busy() const = 0;
    // The exchange of the last invoke has ended: an answer, or a failure that its retrieve will raise.
    virtual bool AnswerReceived() const = 0;
    // Runs on the main thread once the answer has arrived; replaces any handler set before.
    virtual void setOnAnswerReceived(std::function<void()> handler) = 0;
};

class TROAsyncProxy : public virtual IROAsyncInterface
{
public:
    TROAsyncProxy(std::shared_ptr<IROMessage> message, std::shared_ptr<IROTransportChannel> channel,
                  const QString &interfaceName);
    ~TROAsyncProxy() override;

    const QString &InterfaceName() const { return FInterfaceName; }

    bool Busy() const override;
    bool AnswerReceived() const override;
    void setOnAnswerReceived(std::function<void()> handler) override;

protected:
    TROMessageContent NewRequest(const QString &operation) const;
    // Hands the request to the channel and returns at once; refused while a request is outstanding.
    void Invoke(const TROMessageContent &request, bool answerExpected);
    // The answer's values. Refused when the last invoke was of another operation or its answer has not
    // arrived; raises what the exchange, the answer or the server raised.
    TROValue Retrieve(const QString &operation);
    // As the synchronous proxy's.
    virtual bool ChangesNothing(const QString &operation) const;

private:
    struct TState;
    std::shared_ptr<IROMessage> FMessage;
    std::shared_ptr<IROTransportChannel> FChannel;
    QString FInterfaceName;
    // Shared with the channel's completion handler, which may outlive the proxy.
    std::shared_ptr<TState> FState;
};

// Reads an HTTP answer to the request for operation with the message format: a proxy's own refusal (413,
// 502, 503, 504) raises EROTransportError in words for the user, unless the body is a fault; otherwise the
// guard on its bytes first, then the message; a fault raises its error, and an HTTP status without a
// message raises EROTransportError. A 2xx without an answer to the operation raises EROReadError, or for a
// request that changes data EROTransportError, saying that the server may or may not have carried it out.
TROValue ROReadAnswer(const IROMessage &message, const TROHttpAnswer &answer, const QString &operation);
