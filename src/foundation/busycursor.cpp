#include "foundation/busycursor.h"

namespace {

IBusyCursor *RegisteredCursor = nullptr;

} // namespace

void RegisterBusyCursor(IBusyCursor *cursor)
{
    RegisteredCursor = cursor;
}

TBusyCursor::TBusyCursor() : FCursor(RegisteredCursor)
{
    if (FCursor)
        FCursor->BeginBusy();
}

TBusyCursor::~TBusyCursor()
{
    if (FCursor)
        FCursor->EndBusy();
}
