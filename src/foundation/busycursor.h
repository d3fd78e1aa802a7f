#pragma once
// The hourglass while the core works on something the user waits for. The windows register the
// cursor at start-up; without one nothing shows.

#include "foundation/plugpoint.h"

class IBusyCursor
{
public:
    virtual ~IBusyCursor() = default;
    // Shows the hourglass over the cursor shown until now.
    virtual void BeginBusy() = 0;
    // Shows again the cursor shown before the matching BeginBusy.
    virtual void EndBusy() = 0;
};

// Not owned; nullptr unregisters. Change it only while no TBusyCursor is alive.
extern TPlugPoint<IBusyCursor> BusyCursorPoint;

// Shows the hourglass for its lifetime; the cursor comes back also when the work raises.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
    IBusyCursor *FCursor;
};
