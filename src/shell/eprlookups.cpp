/*
 * Gives access to the plugged-in lookups, null when none, and tells whether to show them.
 */
#include "shell/eprlookups.h"

#include "foundation/telvoconstants.h"

constinit TPlugPoint<IEPRLookups> EPRLookupsPoint;

IEPRLookups *EPRLookups()
{
    return EPRLookupsPoint.Plugged();
}

bool EPRLookupsShown()
{
    IEPRLookups *lookups = EPRLookupsPoint.Plugged();
    return EPRUserInterface && lookups && lookups->EPRMode();
}
