#pragma once
// What the call classes of the "servicetelvo" service share: the message sink they report to and the
// service behind the proxy.

#include "foundation/uiusermessageprocessor.h"
#include "protocol/telvo_intf.h"
#include "server/utelvoservercallasync.h"

// The proxy's "servicetelvo" interface, or EInvalidCast when the proxy serves the other service.
inline Iservicetelvo_Async &TelvoService(IROAsyncInterface &proxy)
{
    return ServiceProxy<Iservicetelvo_Async>(proxy, "servicetelvo");
}
