#pragma once
// A sink that shows every message at once in the message-and-link dialog and waits until the user has
// closed it. A worker thread may use it: the message is handed over to the main thread, and the worker
// waits there.

#include "foundation/uusermessagebase.h"

class TProcessMessageInPopup : public TProcessUserMessage
{
public:
    // An empty caption shows the application's title.
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override;
};
