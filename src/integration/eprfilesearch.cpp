#include "integration/eprfilesearch.h"

namespace {

IEPRFileSearch *&Registered()
{
    static IEPRFileSearch *search = nullptr;
    return search;
}

} // namespace

void RegisterEPRFileSearch(IEPRFileSearch *search)
{
    Registered() = search;
}

IEPRFileSearch *EPRFileSearch()
{
    return Registered();
}
