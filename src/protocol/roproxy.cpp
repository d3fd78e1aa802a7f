#include "protocol/roproxy.h"

#include "protocol/rochannel.h"
#include "protocol/roexceptions.h"

namespace {

TROHttpRequest HttpRequest(const IROMessage &message, const TROMessageContent &request, bool changesNothing)
{
    return TROHttpRequest{message.Encode(request), message.ContentType(), message.SOAPAction(request),
                          changesNothing};
}

QString StatusText(const TROHttpAnswer &answer)
{
    QString text = QStringLiteral("The Telvo Server answered with HTTP status %1").arg(answer.Status);
    if (!answer.Reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(answer.Reason);
    if (answer.Status >= 300 && answer.Status < 400 && !answer.Location.isEmpty())
        text += QStringLiteral(" and pointed to %1; check the address of the Telvo Server in the options")
                    .arg(answer.Location);
    return text + QLatin1Char('.');
}

// Megabytes with two decimals, or kilobytes, as a user reads a size.
QString RequestSize(qint64 bytes)
{
    if (bytes >= 1000 * 1000)
        return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / 1e6, 0, 'f', 2);
    return QStringLiteral("%1 KB").arg((bytes + 999) / 1000);
}

const QString TryAgainLater = QStringLiteral(
    " Please try again in a while; if it keeps happening, tell whoever runs the Telvo Server.");

// The words for a status that a proxy in front of the record server answers in its own name, with whatever
// page it adds: a request too large for it, or a record server behind it that it cannot reach or that did
// not answer it in time. Empty for any other status.
QString ProxyStatusText(const TROHttpAnswer &answer)
{
    // A gateway that passed the request on before it failed (502, 504) leaves open whether the server
    // carried it out.
    const QString mayHaveStored =
        answer.RequestChangesData ? QLatin1Char(' ') + RequestMayHaveBeenStored() : QString();
    switch (answer.Status) {
    case 413:
        return QStringLiteral("The Telvo Server, or a proxy in front of it, refused the request as too large "
                              "(HTTP 413): it was %1. Please tell whoever runs the Telvo Server that its "
                              "limit on the size of a request must allow records this large.")
            .arg(RequestSize(answer.RequestBytes));
    case 502:
        return QStringLiteral("A proxy in front of the Telvo Server could not reach the record server behind "
                              "it, or got no answer from it that it could pass on (HTTP 502).") +
               TryAgainLater + mayHaveStored;
    case 503:
        return QStringLiteral("The Telvo Server is not available at the moment (HTTP 503): the record server "
                              "behind a proxy cannot be reached, or it is too busy or being maintained.") +
               TryAgainLater;
    case 504:
        return QStringLiteral("A proxy in front of the Telvo Server gave up waiting for the record server "
                              "behind it, which did not answer in time (HTTP 504).") +
               TryAgainLater + mayHaveStored;
    default:
        return QString();
    }
}

// Raises the fault that the body holds, when it is one.
void RaiseFaultOf(const IROMessage &message, const QByteArray &body)
{
    TROMessageContent content;
    try {
        content = message.Decode(body, TROMessageKind::mkAnswer);
    } catch (const EROReadError &) {
        return;
    }
    if (content.Kind == TROMessageKind::mkFault)
        RaiseServerFault(content.FaultClass, content.FaultMessage);
}

void CheckPair(const std::shared_ptr<IROMessage> &message,
               const std::shared_ptr<IROTransportChannel> &channel)
{
    if (!message || !channel)
        throw EROException(
            QStringLiteral("No message format or channel has been configured for the Telvo Server"));
}

// A success that cannot be read: for a call that changes data it is an exchange that failed after the server
// took the request, which it may well have carried out, and never an error of the program.
[[noreturn]] void RaiseUnreadableSuccess(const TROHttpAnswer &answer, const QString &why)
{
    if (!answer.RequestChangesData)
        throw EROReadError(why);
    throw EROTransportError(FailureAfterRequestWentOut(why));
}

void RaiseTransportError(const TROHttpAnswer &answer)
{
    if (answer.ProxyUnreachable)
        throw EROProxyUnreachable(answer.TransportError);
    if (answer.Unreachable)
        throw EROServerUnreachable(answer.TransportError);
    if (answer.TimedOut)
        throw EROTimedOut(answer.TransportError);
    throw EROTransportError(answer.TransportError);
}

} // namespace

TROValue ROReadAnswer(const IROMessage &message, const TROHttpAnswer &answer, const QString &operation)
{
    if (!answer.TransportError.isEmpty())
        RaiseTransportError(answer);
    // These statuses say what happened before any page that comes with them: a proxy's page of a refusal is
    // no sign of an interception.
    if (const QString proxyText = ProxyStatusText(answer); !proxyText.isEmpty()) {
        RaiseFaultOf(message, answer.Body);
        if (answer.Status == 413)
            throw ERORequestTooLarge(proxyText);
        throw EROTransportError(proxyText);
    }
    if (message.OnReadFromStream())
        message.OnReadFromStream()(answer.Body);
    const bool success = answer.Status >= 200 && answer.Status < 300;
    // A 204 ends at its head: whatever the server did, it did not say what.
    if (success && answer.Body.isEmpty())
        RaiseUnreadableSuccess(answer,
                               StatusText(answer).chopped(1) + QStringLiteral(", which holds no answer."));
    TROMessageContent content;
    try {
        content = message.Decode(answer.Body, TROMessageKind::mkAnswer);
    } catch (const EROReadError &e) {
        if (!success)
            throw EROTransportError(StatusText(answer));
        if (!answer.RequestChangesData)
            throw;
        RaiseUnreadableSuccess(answer, StatusText(answer).chopped(1) +
                                           QStringLiteral(", but its answer could not be read: ") +
                                           e.Message());
    }
    if (content.Kind == TROMessageKind::mkFault)
        RaiseServerFault(content.FaultClass, content.FaultMessage, content.Parameters);
    if (!success)
        throw EROTransportError(StatusText(answer));
    if (content.Operation != operation)
        RaiseUnreadableSuccess(answer,
                               QStringLiteral("The answer is one of \"%1\" where one of \"%2\" belongs")
                                   .arg(content.Operation, operation));
    return std::move(content.Parameters);
}

TROProxy::TROProxy(std::shared_ptr<IROMessage> message, std::shared_ptr<IROTransportChannel> channel,
                   const QString &interfaceName)
    : FMessage(std::move(message)), FChannel(std::move(channel)), FInterfaceName(interfaceName)
{
    CheckPair(FMessage, FChannel);
}

TROMessageContent TROProxy::NewRequest(const QString &operation) const
{
    return RORequest(FMessage->ClientID(), FInterfaceName, operation);
}

TROValue TROProxy::Call(const TROMessageContent &request)
{
    return ROReadAnswer(
        *FMessage, FChannel->Dispatch(HttpRequest(*FMessage, request, ChangesNothing(request.Operation))),
        request.Operation);
}

void TROProxy::Send(const TROMessageContent &request)
{
    const TROHttpAnswer answer =
        FChannel->Dispatch(HttpRequest(*FMessage, request, ChangesNothing(request.Operation)));
    if (!answer.TransportError.isEmpty())
        RaiseTransportError(answer);
}

bool TROProxy::ChangesNothing(const QString &) const
{
    return false;
}

struct TROAsyncProxy::TState
{
    bool Busy = false;
    bool AnswerReceived = false;
    bool AnswerExpected = true;
    QString Operation;
    TROHttpAnswer Answer;
    std::function<void()> OnAnswerReceived;
};

TROAsyncProxy::TROAsyncProxy(std::shared_ptr<IROMessage> message,
                             std::shared_ptr<IROTransportChannel> channel, const QString &interfaceName)
    : FMessage(std::move(message)), FChannel(std::move(channel)), FInterfaceName(interfaceName),
      FState(std::make_shared<TState>())
{
    CheckPair(FMessage, FChannel);
}

TROAsyncProxy::~TROAsyncProxy() = default;

bool TROAsyncProxy::Busy() const
{
    return FState->Busy;
}

bool TROAsyncProxy::AnswerReceived() const
{
    return FState->AnswerReceived;
}

void TROAsyncProxy::setOnAnswerReceived(std::function<void()> handler)
{
    FState->OnAnswerReceived = std::move(handler);
}

TROMessageContent TROAsyncProxy::NewRequest(const QString &operation) const
{
    return RORequest(FMessage->ClientID(), FInterfaceName, operation);
}

void TROAsyncProxy::Invoke(const TROMessageContent &request, bool answerExpected)
{
    if (FState->Busy)
        throw EROException(QStringLiteral("A request of \"%1\" is still outstanding").arg(FState->Operation));
    const TROHttpRequest http = HttpRequest(*FMessage, request, ChangesNothing(request.Operation));
    FState->Busy = true;
    FState->AnswerReceived = false;
    FState->AnswerExpected = answerExpected;
    FState->Operation = request.Operation;
    FState->Answer = TROHttpAnswer();
    const std::weak_ptr<TState> weakState = FState;
    try {
        FChannel->DispatchAsync(http, [weakState](const TROHttpAnswer &answer) {
            const std::shared_ptr<TState> state = weakState.lock();
            if (!state)
                return;
            state->Answer = answer;
            if (state->AnswerExpected)
                state->AnswerReceived = true;
            else
                state->Busy = false;
            if (state->OnAnswerReceived)
                state->OnAnswerReceived();
        });
    } catch (...) {
        FState->Busy = false;
        throw;
    }
}

TROValue TROAsyncProxy::Retrieve(const QString &operation)
{
    if (!FState->Busy || FState->Operation != operation || !FState->AnswerExpected)
        throw EROException(QStringLiteral("No answer of \"%1\" is awaited").arg(operation));
    if (!FState->AnswerReceived)
        throw EROException(QStringLiteral("The answer of \"%1\" has not arrived yet").arg(operation));
    // The answer is taken whatever it holds: the proxy is idle again even when reading it fails.
    FState->Busy = false;
    const TROHttpAnswer answer = std::move(FState->Answer);
    FState->Answer = TROHttpAnswer();
    return ROReadAnswer(*FMessage, answer, operation);
}

bool TROAsyncProxy::ChangesNothing(const QString &) const
{
    return false;
}
