#pragma once
// The core's busy cursor as the application's override cursor; the start-up registers it.

#include "foundation/busycursor.h"

class TOverrideBusyCursor : public IBusyCursor
{
public:
    void BeginBusy() override;
    void EndBusy() override;
};
