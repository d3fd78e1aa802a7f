#pragma once
// The work shift whose figures the report shows: of the day, afternoon and night shifts, the one
// whose timepoint and area tests are positive with data of adequate quality, and among equals the
// one with the larger share of the work-day readings. It refers to that shift's figures in the
// calculation's objects.

#include "foundation/telvoconstants.h"

class TABCQuality;
class TAreaDifferences;
class TAverageWorkPefByHourReadOnly;
class TAveragePefByHourByShiftReadOnly;
class TAveragePefByHourFromWakingByShiftReadOnly;
class TShiftData;
class TTelvoQuality;
class TTimepointQuality;

class TCalculateWorkShiftToReport
{
public:
    // osBlank with no figures before the first Calculate.
    TelvoShiftType ShiftType() const { return FShiftType; }
    const TAverageWorkPefByHourReadOnly *AverageHour() const { return FAverageHour; }
    const TAreaDifferences *AreaDifferences() const { return FAreaDifferences; }
    const TAreaDifferences *AreaDifferencesFromWake() const { return FAreaDifferencesFromWake; }
    const TTimepointQuality *TimepointQuality() const { return FTimepointQuality; }
    const TABCQuality *ABCQuality() const { return FABCQuality; }

    // Chooses the shift after the quality check; without work-day readings the day shift.
    void Calculate(const TAveragePefByHourByShiftReadOnly &hours,
                   const TAveragePefByHourFromWakingByShiftReadOnly &fromWake, const TTelvoQuality &quality,
                   const TShiftData &shiftData);

private:
    TelvoShiftType FShiftType = osBlank;
    const TAverageWorkPefByHourReadOnly *FAverageHour = nullptr;
    const TAreaDifferences *FAreaDifferences = nullptr;
    const TAreaDifferences *FAreaDifferencesFromWake = nullptr;
    const TTimepointQuality *FTimepointQuality = nullptr;
    const TABCQuality *FABCQuality = nullptr;
};
