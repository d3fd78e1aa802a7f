#pragma once
// The meter imports that the data sheet offers under "Import Readings". They belong to the meter
// subsystem, which registers each at start-up; an import not registered stays disabled.

#include "foundation/sysutils.h"

#include <functional>

class TSpirometryRecord;

enum class TMeterImport
{
    EMW1,
    MiniWrightDigital,
    Asma1,
    SmartPeakFlow,
    // On no menu or button.
    PEFLogger
};

// Shows the import's own dialog, adds what it read to the record in one update bracket and answers the
// date-time of the earliest reading imported, 0 when nothing was.
using TMeterImportFunction = std::function<TDateTime(TSpirometryRecord &record)>;

// An empty function takes the registration back.
void RegisterMeterImport(TMeterImport import, TMeterImportFunction function);
// Empty when none is registered.
TMeterImportFunction MeterImport(TMeterImport import);
