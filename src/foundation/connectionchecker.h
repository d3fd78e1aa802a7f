#pragma once
// The record-server connection checker, which the message-and-link dialog offers to open. The
// server client registers it at start-up; until then nothing is shown.

#include "foundation/plugpoint.h"

#include <QString>

// The one message that says the record server cannot be reached: shown with a button that opens the
// connection checker.
extern const QString CannotCommunicateWithServerMessage;

class IConnectionChecker
{
public:
    virtual ~IConnectionChecker() = default;

    // Shows the "Connection Checker" dialog modally and returns when it closes; raises nothing.
    virtual void ShowConnectionChecker() = 0;
};

// The checker stays the caller's; nullptr puts the null checker back.
extern TPlugPoint<IConnectionChecker> ConnectionCheckerPoint;

void ShowConnectionChecker();
