/*
 * Answers the EPR file search that is plugged in, if there is one.
 */
#include "integration/eprfilesearch.h"

constinit TPlugPoint<IEPRFileSearch> EPRFileSearchPoint;

IEPRFileSearch *EPRFileSearch()
{
    return EPRFileSearchPoint.Plugged();
}
