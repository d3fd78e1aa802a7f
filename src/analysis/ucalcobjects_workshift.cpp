/*
 * Ranks the day, afternoon and night shifts by one number each and keeps pointers to the winner's
 * figures. Calculate lays the figures out in a table, Score rates a row, and the members are then
 * set from one row together, so they all belong to the same shift. CheckQuality must have run
 * before, as the quality getters raise EQualityNotCalculated until then. The objects passed in
 * have to outlive the pointers kept here.
 */
#include "analysis/ucalcobjects_workshift.h"

#include "analysis/ucalcobjects_fromwakingbyshift.h"
#include "analysis/ucalcobjects_hourlybyshift.h"
#include "analysis/ucalcobjects_quality.h"
#include "analysis/ucalcobjects_shiftdata.h"

namespace {

// One shift's figures, side by side for the choice.
struct TShiftFigures
{
    TelvoShiftType Shift;
    const TAverageWorkPefByHourReadOnly *AverageHour;
    const TAreaDifferences *AreaDifferences;
    const TAreaDifferences *AreaDifferencesFromWake;
    const TTimepointQuality *Timepoint;
    const TABCQuality *ABC;
    const TExtendedMaxMinMeanTotalSDReadOnly *Pef;
};

// 3 for positive timepoint and area tests of adequate quality, 2 for the area test alone, 1 for the
// timepoint test alone, plus the shift's share of the work-day readings.
long double Score(const TShiftFigures &shift, int32_t workReadings)
{
    // A test counts only when it is positive and its data are of adequate quality; a positive
    // result on poor data scores as if there were none.
    const bool timepoint = shift.AverageHour->TimepointPositive() == tsYes && shift.Timepoint->Quality();
    const bool area = shift.AreaDifferences->ABCPositive() && shift.ABC->Quality();
    const int32_t tests = timepoint && area ? 3 : area ? 2 : timepoint ? 1 : 0;
    // The share orders shifts with equal tests: the area test alone with 30 of 60 work-day
    // readings gives 2.5, with 15 of 60 it gives 2.25. The caller must not pass 0 for
    // workReadings.
    return tests + static_cast<long double>(shift.Pef->Count()) / workReadings;
}

} // namespace

void TCalculateWorkShiftToReport::Calculate(const TAveragePefByHourByShiftReadOnly &hours,
                                            const TAveragePefByHourFromWakingByShiftReadOnly &fromWake,
                                            const TTelvoQuality &quality, const TShiftData &shiftData)
{
    const TShiftFigures shifts[] = {
        {osDay, hours.Day(), hours.DayRestAreas(), fromWake.DayRestAreas(), quality.TimepointDay(),
         quality.ABCDay(), shiftData.DayPef()},
        {osAfternoon, hours.Afternoon(), hours.AfternoonRestAreas(), fromWake.AfternoonRestAreas(),
         quality.TimepointAfternoon(), quality.ABCAfternoon(), shiftData.AfternoonPef()},
        {osNight, hours.Night(), hours.NightRestAreas(), fromWake.NightRestAreas(), quality.TimepointNight(),
         quality.ABCNight(), shiftData.NightPef()},
    };
    // The day shift stands when there are no work-day readings, since the shares would then divide
    // by 0.
    const TShiftFigures *chosen = &shifts[0];
    const int32_t workReadings = shiftData.WorkPef()->Count();
    if (workReadings > 0) {
        long double best = Score(shifts[0], workReadings);
        for (const TShiftFigures &shift : shifts) {
            const long double score = Score(shift, workReadings);
            // On a tie the earlier shift stays.
            if (score > best) {
                best = score;
                chosen = &shift;
            }
        }
    }
    FShiftType = chosen->Shift;
    FAverageHour = chosen->AverageHour;
    FAreaDifferences = chosen->AreaDifferences;
    FAreaDifferencesFromWake = chosen->AreaDifferencesFromWake;
    FTimepointQuality = chosen->Timepoint;
    FABCQuality = chosen->ABC;
}
