/*
 * Keeps the cursor found at construction, so that EndBusy reaches the object that got BeginBusy.
 */
#include "foundation/busycursor.h"

constinit TPlugPoint<IBusyCursor> BusyCursorPoint;

TBusyCursor::TBusyCursor() : FCursor(BusyCursorPoint.Plugged())
{
    if (FCursor)
        FCursor->BeginBusy();
}

TBusyCursor::~TBusyCursor()
{
    if (FCursor)
        FCursor->EndBusy();
}
