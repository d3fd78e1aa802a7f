#pragma once
// The errors of the remoting layer that carries requests to the record server and answers back.

#include "foundation/sysutils.h"

TELVO_DECLARE_EXCEPTION(EROException, Exception)

// The server no longer knows the client's session: the log-on has been forgotten.
TELVO_DECLARE_EXCEPTION(EROSessionNotFound, EROException)

// The record-server library's one declared error: the caller is not logged on.
TELVO_DECLARE_EXCEPTION(enotauthenticated, EROException)

// A message that cannot be read: damaged, of another kind or operation, or a value that is missing or of
// the wrong type. The message names the value.
TELVO_DECLARE_EXCEPTION(EROReadError, EROException)

// The exchange itself failed: no connection, silence past the time-out, an answer too large or too slow,
// or an HTTP status that carries no message.
TELVO_DECLARE_EXCEPTION(EROTransportError, EROException)

// The server could not be reached at all (nobody listening, no such host): nothing was delivered.
TELVO_DECLARE_EXCEPTION(EROServerUnreachable, EROTransportError)

// The server did not answer in time: silent past the time-out, or the exchange past its deadline.
TELVO_DECLARE_EXCEPTION(EROTimedOut, EROTransportError)

// The server, or a proxy in front of it, refused the request as too large (HTTP 413): sent again, it is
// refused again until that limit is raised.
TELVO_DECLARE_EXCEPTION(ERORequestTooLarge, EROTransportError)

// Any other error that the server raised; its message is the server's, its class name travels beside it.
class EROServerException : public EROException
{
public:
    EROServerException(const QString &errorClass, const QString &message);
    const QString &ErrorClass() const { return FErrorClass; }

private:
    QString FErrorClass;
};

// Raises the error that a fault names: EROSessionNotFound, enotauthenticated, or EROServerException for
// any other class.
[[noreturn]] void RaiseServerFault(const QString &errorClass, const QString &message);
