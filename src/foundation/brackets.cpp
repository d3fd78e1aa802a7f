/*
 * Opens each bracket in a constructor and closes it through the shared Close; the destructors are
 * noexcept(false) because a failing close may raise out of them.
 */
#include "foundation/brackets.h"

#include "foundation/jarnlists.h"

TEditBracket::TEditBracket(TJarnAccessListObject *view) : FView(view)
{
    if (FView)
        FView->StartEdit();
}

TEditBracket::~TEditBracket() noexcept(false)
{
    if (FView)
        Close([this] { FView->EndEdit(); });
}

TFreezeBracket::TFreezeBracket(TNotifier *notifier) : FNotifier(notifier)
{
    if (FNotifier)
        FNotifier->FreezeUpdates();
}

TFreezeBracket::~TFreezeBracket() noexcept(false)
{
    if (FNotifier)
        Close([this] { FNotifier->UnFreezeUpdates(); });
}
