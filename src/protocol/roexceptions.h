#pragma once
// The errors of the remoting layer that carries requests to the record server and answers back.

#include "foundation/sysutils.h"
#include "protocol/rovalue.h"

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

// The proxy that the environment names for the server could not be reached: nothing was delivered, and the
// message names the proxy and the variable that set it.
TELVO_DECLARE_EXCEPTION(EROProxyUnreachable, EROServerUnreachable)

// The server did not answer in time: silent past the time-out, or the exchange past its deadline.
TELVO_DECLARE_EXCEPTION(EROTimedOut, EROTransportError)

// The server, or a proxy in front of it, refused the request as too large (HTTP 413): sent again, it is
// refused again until that limit is raised.
TELVO_DECLARE_EXCEPTION(ERORequestTooLarge, EROTransportError)

// Any other error that the server raised; its message is the server's, its class name travels beside it,
// and so do the values that some faults carry.
class EROServerException : public EROException
{
public:
    EROServerException(const QString &errorClass, const QString &message, TROValue details = TROValue());
    const QString &ErrorClass() const { return FErrorClass; }
    // The fault's named values; none for most faults.
    const TROValue &Details() const { return FDetails; }

private:
    QString FErrorClass;
    TROValue FDetails;
};

// Raises the error that a fault names: EROSessionNotFound, enotauthenticated, or EROServerException for
// any other class.
[[noreturn]] void RaiseServerFault(const QString &errorClass, const QString &message,
                                   const TROValue &details = TROValue());
