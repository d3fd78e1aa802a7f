/*
 * Holds the message for an unreachable server and passes requests for the checker on to the one
 * plugged in, if there is one.
 */
#include "foundation/connectionchecker.h"

// Set before any dynamic initialiser runs, so none of them can find it unset.
constinit TPlugPoint<IConnectionChecker> ConnectionCheckerPoint;

const QString CannotCommunicateWithServerMessage = QStringLiteral(
    "Cannot communicate with the Telvo server. There are only really three reasons why this could be "
    "happening. \r\n\r\n1. You cannot connect to the internet. \r\n\r\n2. The Telvo server or website is "
    "having a problem. \r\n\r\n3. Your firewall is blocking the connection. \r\n\r\nPlease open the "
    "\"Connection Checker\" or alternatively use the link below to work out what the problem is.");

void ShowConnectionChecker()
{
    if (IConnectionChecker *checker = ConnectionCheckerPoint.Plugged())
        checker->ShowConnectionChecker();
}
