/*
 * Looks up the registered dialog at each call and stops at false when the plug point is empty.
 */
#include "foundation/ushowmessageandurl.h"

constinit TPlugPoint<IMessageAndUrlDialog> MessageAndUrlDialogPoint;

bool ShowMessageAndUrl(const QString &caption, const QString &text, const QString &url, bool showCancel)
{
    IMessageAndUrlDialog *dialog = MessageAndUrlDialogPoint.Plugged();
    return dialog && dialog->ShowMessageAndUrl(caption, text, url, showCancel);
}
