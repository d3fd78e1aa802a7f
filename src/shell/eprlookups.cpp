#include "shell/eprlookups.h"

#include "foundation/telvoconstants.h"

namespace {

IEPRLookups *RegisteredLookups = nullptr;

} // namespace

void RegisterEPRLookups(IEPRLookups *lookups)
{
    RegisteredLookups = lookups;
}

IEPRLookups *EPRLookups()
{
    return RegisteredLookups;
}

bool EPRLookupsShown()
{
    return EPRUserInterface && RegisteredLookups && RegisteredLookups->EPRMode();
}
