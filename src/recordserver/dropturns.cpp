#include "recordserver/dropturns.h"

#include <algorithm>

qint64 TDropTurns::Take()
{
    const qint64 taken = std::clamp<qint64>(FLeft, 0, TurnBytes);
    FLeft -= taken;
    if (taken > 0)
        RenewLater();
    return taken;
}

void TDropTurns::Wait(QObject *dropper, std::function<void()> again)
{
    FWaiting.push_back(TWaiting{dropper, std::move(again)});
    RenewLater();
}

void TDropTurns::RenewLater()
{
    if (FRenewDue)
        return;
    FRenewDue = true;
    // A posted call runs once the event loop has looked at every socket again, not within this pass.
    QMetaObject::invokeMethod(this, &TDropTurns::Renew, Qt::QueuedConnection);
}

void TDropTurns::Renew()
{
    FRenewDue = false;
    FLeft = PassBytes;
    // Those that wait again go behind the others, in a later pass.
    for (std::size_t turns = FWaiting.size(); turns > 0 && FLeft > 0 && !FWaiting.empty(); --turns) {
        const TWaiting waiting = std::move(FWaiting.front());
        FWaiting.pop_front();
        if (waiting.Dropper)
            waiting.Again();
    }
}
