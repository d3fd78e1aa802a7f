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

std::map<TRecordWindowCommand, TChildWindowFactory> &ChildFactories()
{
    static std::map<TRecordWindowCommand, TChildWindowFactory> factories;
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

void RegisterChildWindow(TRecordWindowCommand command, TChildWindowFactory factory)
{
    if (factory)
        ChildFactories()[command] = std::move(factory);
    else
        ChildFactories().erase(command);
}

TChildWindowFactory ChildWindowFactory(TRecordWindowCommand command)
{
    const auto found = ChildFactories().find(command);
    return found != ChildFactories().end() ? found->second : TChildWindowFactory();
}
