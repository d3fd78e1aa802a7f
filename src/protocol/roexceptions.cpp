/*
 * Turns a fault's class name and message into an exception that callers can catch by type.
 */
#include "protocol/roexceptions.h"

EROServerException::EROServerException(const QString &errorClass, const QString &message, TROValue details)
    : EROException(message), FErrorClass(errorClass), FDetails(std::move(details))
{
}

void RaiseServerFault(const QString &errorClass, const QString &message, const TROValue &details)
{
    // Names match exactly, case included; these two errors drop any details given.
    if (errorClass == QLatin1String("EROSessionNotFound"))
        throw EROSessionNotFound(message);
    if (errorClass == QLatin1String("enotauthenticated"))
        throw enotauthenticated(message);
    throw EROServerException(errorClass, message, details);
}
