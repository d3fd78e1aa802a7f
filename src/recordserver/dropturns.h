#pragma once
// What the connections that drop their clients' bytes after a refusal may drop together in one pass of the
// event loop: a small allowance, taken in turns, so that a pass that drops strangers' floods is as short as
// any other and every other client's request is read and answered between. A connection whose turn finds
// the allowance spent is called back in a later pass, behind those waiting before it.

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

class TDropTurns : public QObject
{
public:
    // What all connections may drop in one pass, and one in a turn.
    static constexpr qint64 PassBytes = 256 * 1024;
    static constexpr qint64 TurnBytes = 64 * 1024;

    // What may be dropped now, at most a turn; nothing once this pass's allowance is spent.
    qint64 Take();
    // Gives back what was taken and not dropped.
    void GiveBack(qint64 bytes) { FLeft += bytes; }
    // Calls the dropper back in a later pass, in its turn, unless it has gone.
    void Wait(QObject *dropper, std::function<void()> again);

private:
    struct TWaiting
    {
        QPointer<QObject> Dropper;
        std::function<void()> Again;
    };

    // The next pass begins: the allowance is whole again, and the waiting take their turns first.
    void Renew();
    void RenewLater();

    qint64 FLeft = PassBytes;
    bool FRenewDue = false;
    std::deque<TWaiting> FWaiting;
};
