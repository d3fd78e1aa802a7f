#pragma once
// The message-and-link dialog as the core sees it: a caption, a message, a help address and OK, with
// Cancel when asked. The windows register the dialog at start-up; tests register a scripted one.
// With none registered nothing is shown and every question is answered Cancel, so nothing is done
// behind the user's back.

#include "foundation/plugpoint.h"

#include <QString>

class IMessageAndUrlDialog
{
public:
    virtual ~IMessageAndUrlDialog() = default;
    // True when the user chose OK.
    virtual bool ShowMessageAndUrl(const QString &caption, const QString &text, const QString &url,
                                   bool showCancel) = 0;
};

// Not owned; nullptr unregisters.
extern TPlugPoint<IMessageAndUrlDialog> MessageAndUrlDialogPoint;
// True for OK; false for Cancel, and when no dialog is registered.
bool ShowMessageAndUrl(const QString &caption, const QString &text, const QString &url, bool showCancel);
