#include "foundation/ushowmessageandurl.h"

namespace {

IMessageAndUrlDialog *RegisteredDialog = nullptr;

} // namespace

void RegisterMessageAndUrlDialog(IMessageAndUrlDialog *dialog)
{
    RegisteredDialog = dialog;
}

bool ShowMessageAndUrl(const QString &caption, const QString &text, const QString &url, bool showCancel)
{
    return RegisteredDialog && RegisteredDialog->ShowMessageAndUrl(caption, text, url, showCancel);
}
