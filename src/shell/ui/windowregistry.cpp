#include "shell/ui/windowregistry.h"

#include "shell/ui/udatasheetstandin.h"

#include <map>

namespace {

std::map<TRecordWindowCommand, TRecordWindowFactory> &Factories()
{
    // Holds only functions, which free nothing of the program's when the process ends.
    static std::map<TRecordWindowCommand, TRecordWindowFactory> factories;
    return factories;
}

} // namespace

void RegisterRecordWindow(TRecordWindowCommand command, TRecordWindowFactory factory)
{
    if (factory)
        Factories()[command] = std::move(factory);
    else
        Factories().erase(command);
}

TRecordWindowFactory RecordWindowFactory(TRecordWindowCommand command)
{
    const auto found = Factories().find(command);
    if (found != Factories().end())
        return found->second;
    if (command == TRecordWindowCommand::DataSheet)
        return [] { return new TfDataSheetStandIn; };
    return {};
}
