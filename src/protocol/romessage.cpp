/*
 * Builds the contents of requests, answers and faults, and holds what both message formats share.
 * Answers and faults start from RORequest and then change its kind, so each repeats the client
 * identity and service of the request it answers.
 */
#include "protocol/romessage.h"

#include "protocol/htmlanswerguard.h"
#include "protocol/roexceptions.h"

TROMessageContent RORequest(const QUuid &clientID, const QString &service, const QString &operation)
{
    TROMessageContent content;
    content.Kind = TROMessageKind::mkRequest;
    content.ClientID = clientID;
    content.Service = service;
    content.Operation = operation;
    content.Parameters = TROValue::Struct(operation, QString());
    return content;
}

TROMessageContent ROAnswer(const TROMessageContent &request)
{
    TROMessageContent content = RORequest(request.ClientID, request.Service, request.Operation);
    content.Kind = TROMessageKind::mkAnswer;
    return content;
}

TROMessageContent ROFault(const TROMessageContent &request, const QString &errorClass, const QString &message)
{
    // A fault names no operation: the SOAP body holds only the fault.
    TROMessageContent content = RORequest(request.ClientID, request.Service, QString());
    content.Kind = TROMessageKind::mkFault;
    // Drops the structure RORequest made under the empty operation name, so a fault starts without
    // values.
    content.Parameters = TROValue();
    content.FaultClass = errorClass;
    content.FaultMessage = message;
    return content;
}

QUuid ROProcessClientID()
{
    // Made once, even when several threads make the first call together.
    static const QUuid id = QUuid::createUuid();
    return id;
}

IROMessage::IROMessage() : FClientID(ROProcessClientID()), FOnReadFromStream(TelvoServerPreProcessMessage) {}

void IROMessage::CheckParameter(const TROMessageContent &request, const QString &parameter) const
{
    // The filter is tested first because calling an empty std::function throws
    // std::bad_function_call; without one, every parameter passes.
    if (FParameterFilter && !FParameterFilter(request.Service, request.Operation, parameter))
        throw EROReadError(
            QStringLiteral("The operation \"%1\" has no parameter \"%2\"").arg(request.Operation, parameter));
}

QString ROTooManyValues()
{
    return QStringLiteral("it holds more than %1 values").arg(ROMaxMessageValues);
}
