#include "graphs_reports/ui/graphwindowservices.h"

#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"

IProcessUserMessage &GraphWindowSink()
{
    static TProcessMessageInPopup sink;
    return sink;
}

bool PrintCompatibilityOption()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return !options || options->PrintCompatibility;
}

bool ReversePrintingOption()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return options && options->ReversePrinting;
}
