/*
 * Hands each message to the modal link dialog on the main thread.
 */
#include "foundation/ui/uusermessageshowinpopupwindow.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/threads.h"
#include "foundation/ui/ushowmessageandurl.h"

void TProcessMessageInPopup::processUserMessage(const QString &caption, const QString &messagetext,
                                                const QString &url)
{
    // The references stay valid, as RunOnMainThread returns only when the work is done.
    RunOnMainThread([&] {
        ExecMessageAndUrlDialog(caption.isEmpty() ? ApplicationTitle() : caption, messagetext, url, false);
    });
}
