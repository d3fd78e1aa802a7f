#include "graphs_reports/ui/graphwindowservices.h"

#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "shell/sharedcalculations.h"

IProcessUserMessage &GraphWindowSink()
{
    static TProcessMessageInPopup sink;
    return sink;
}

std::shared_ptr<const TCalculateTelvo2bScore> SharedCalculation(const TSpirometryRecordContainer &record,
                                                                const TInterpretationReadOnly &settings,
                                                                IProcessUserMessage &sink)
{
    std::shared_ptr<const TSharedCalculation> shared = SharedCalculations().Calculate(record, settings);
    for (const TSentMessage &message : shared->Sent)
        sink.processUserMessage(message.Caption, message.Text, message.Url);
    if (!shared->Data)
        throw Exception(shared->Error);
    // The calculation keeps the shared entry alive.
    return {shared, shared->Data.get()};
}

std::unique_ptr<TInterpretationContainer> SolarSettings(const TSpirometryRecordReadOnly &record)
{
    auto settings = std::make_unique<TInterpretationContainer>();
    settings->Editable()->Copy(*record.Demographic()->SolarInterpretation());
    settings->Editable()->setExcludeReadings(record.Demographic()->Interpretation()->ExcludeReadings());
    return settings;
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
