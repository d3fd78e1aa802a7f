#include "shell/ui/umde_meterimports.h"

#include <map>

namespace {

std::map<TMeterImport, TMeterImportFunction> &Imports()
{
    // Holds only functions, which free nothing of the program's when the process ends.
    static std::map<TMeterImport, TMeterImportFunction> imports;
    return imports;
}

} // namespace

void RegisterMeterImport(TMeterImport import, TMeterImportFunction function)
{
    if (function)
        Imports()[import] = std::move(function);
    else
        Imports().erase(import);
}

TMeterImportFunction MeterImport(TMeterImport import)
{
    const auto found = Imports().find(import);
    return found != Imports().end() ? found->second : TMeterImportFunction();
}
