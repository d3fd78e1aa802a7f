#include "protocol/roexceptions.h"

EROServerException::EROServerException(const QString &errorClass, const QString &message)
    : EROException(message), FErrorClass(errorClass)
{
}

void RaiseServerFault(const QString &errorClass, const QString &message)
{
    if (errorClass == QLatin1String("EROSessionNotFound"))
        throw EROSessionNotFound(message);
    if (errorClass == QLatin1String("enotauthenticated"))
        throw enotauthenticated(message);
    throw EROServerException(errorClass, message);
}
