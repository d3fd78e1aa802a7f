#include "integration/eprfilesearch.h"

namespace {

IEPRFileSearch *&RegisteredSearch()
{
    static IEPRFileSearch *search = nullptr;
    return search;
}

} // namespace

void RegisterEPRFileSearch(IEPRFileSearch *search)
{
    RegisteredSearch() = search;
}

IEPRFileSearch *EPRFileSearch()
{
    return RegisteredSearch();
}
