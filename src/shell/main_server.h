#pragma once
// What the main window does for the record-server client without any window: the rule that derives the
// two endpoint addresses from the one configured address and the plug point through which the client's
// channels receive them.

#include "foundation/plugpoint.h"

#include <QString>

class IProcessUserMessage;

// The record-server client's channels. The client registers them at start-up; until then a configured
// address goes nowhere.
class ITelvoServerEndpoints
{
public:
    virtual ~ITelvoServerEndpoints() = default;

    // Points the binary channel at binaryAddress and the SOAP channel at soapAddress, and hands both
    // pairs of channel and message to the service locator.
    virtual void setEndpoints(const QString &binaryAddress, const QString &soapAddress) = 0;
};

// The endpoints stay the caller's; nullptr removes them.
extern TPlugPoint<ITelvoServerEndpoints> TelvoServerEndpointsPoint;

// The SOAP address that belongs to a configured address: the configured address must end in "/bin" in
// any letter case, and the SOAP address replaces those three letters by "SOAP". False, with soapAddress
// untouched, for any other address.
bool TelvoServerSOAPAddress(const QString &configuredAddress, QString &soapAddress);

// Applies the address rule to the configured address and hands both addresses to the registered
// endpoints. An invalid address is reported to messages (with a link to the help page on the address)
// and leaves the endpoints and the service locator as they were. Raises nothing.
bool setInternetWebServiceUrl(const QString &configuredAddress, IProcessUserMessage &messages);
