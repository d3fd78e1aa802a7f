/*
 * Routes each figure the calculation feeds in to the running statistics for its work state and for
 * its shift, two sortings that do not depend on each other. Initialise comes first, then the
 * readings, sleeps, works, diurnal variations and run lengths, and Finalise last. OfShift picks
 * the shift's accumulator; a shift other than day, afternoon or night gives none, so such days
 * reach no shift's statistics. The rest before each work period is not fed in but worked out in
 * Finalise from the completed period list.
 */
#include "analysis/ucalcobjects_shiftdata.h"

#include "analysis/ucalcobjects_perday.h"
#include "analysis/uinterpobjects_pseudodaylist.h"

// ---- Period lengths ----

void TPeriodLengthsByShift::Initialise()
{
    for (const TIntegerMaxMinMeanTotalSDContainer *lengths :
         {&FRest, &FWork, &FDay, &FDayPreceding, &FAfternoon, &FAfternoonPreceding, &FNight,
          &FNightPreceding})
        lengths->Editable()->Initialise();
}

void TPeriodLengthsByShift::AddShiftRun(TelvoShiftType shift, int32_t length)
{
    switch (shift) {
    case osDay:
        FDay.Editable()->Update(length);
        break;
    case osAfternoon:
        FAfternoon.Editable()->Update(length);
        break;
    case osNight:
        FNight.Editable()->Update(length);
        break;
    default:
        break;
    }
}

void TPeriodLengthsByShift::AddWorkRun(T3S working, int32_t length)
{
    if (working == tsYes)
        FWork.Editable()->Update(length);
    else if (working == tsNo)
        FRest.Editable()->Update(length);
}

// The run lengths are complete when this is called, but the three preceding statistics are filled
// only here, so they are finalised last.
void TPeriodLengthsByShift::Finalise(const TPeriodListReadOnly &periods, const TPseudoDayListReadOnly &days)
{
    for (const TIntegerMaxMinMeanTotalSDContainer *lengths : {&FRest, &FWork, &FDay, &FAfternoon, &FNight})
        lengths->Editable()->Finalise();
    // Starts at the second period: the first has nothing before it and adds no value, not even a
    // 0. A rest of 3 days, a day-shift period of 4 and a night-shift period of 2 in a row put 3 in
    // FDayPreceding and 0 in FNightPreceding.
    for (int32_t i = 1; i < periods.Count(); ++i) {
        const TOnePeriod &period = *periods.getByIndex(i);
        if (period.Working() != tsYes)
            continue;
        const TIntegerMaxMinMeanTotalSDContainer *preceding = nullptr;
        switch (days.getPseudoDayReadOnly(period.FirstDay())->Shift()) {
        case osDay:
            preceding = &FDayPreceding;
            break;
        case osAfternoon:
            preceding = &FAfternoonPreceding;
            break;
        case osNight:
            preceding = &FNightPreceding;
            break;
        default:
            continue;
        }
        const TOnePeriod &before = *periods.getByIndex(i - 1);
        preceding->Editable()->Update(before.Working() == tsNo ? before.Length() : 0);
    }
    for (const TIntegerMaxMinMeanTotalSDContainer *lengths :
         {&FDayPreceding, &FAfternoonPreceding, &FNightPreceding})
        lengths->Editable()->Finalise();
}

// ---- Shift data ----

TShiftData::TShiftData() : FPeriodLengths(std::make_unique<TPeriodLengthsByShift>()) {}

TExtendedMaxMinMeanTotalSD *TShiftData::OfShift(TelvoShiftType shift,
                                                const TExtendedMaxMinMeanTotalSDContainer &day,
                                                const TExtendedMaxMinMeanTotalSDContainer &afternoon,
                                                const TExtendedMaxMinMeanTotalSDContainer &night)
{
    switch (shift) {
    case osDay:
        return day.Editable();
    case osAfternoon:
        return afternoon.Editable();
    case osNight:
        return night.Editable();
    default:
        return nullptr;
    }
}

// One list of the reading, sleep and work accumulators serves both Initialise and Finalise, so an
// accumulator added here gets both. The two diurnal variation sets are of another type and are
// handled beside it.
template <class F> void TShiftData::ForEachAccumulator(F f)
{
    for (const TExtendedMaxMinMeanTotalSDContainer *accumulator :
         {&FRest, &FWork, &FDay, &FAfternoon, &FNight, &FRestSleeps, &FWorkSleeps, &FDaySleeps,
          &FAfternoonSleeps, &FNightSleeps, &FWorkWorks, &FDayWorks, &FAfternoonWorks, &FNightWorks})
        f(*accumulator->Editable());
}

void TShiftData::Initialise()
{
    FPeriodLengths->Initialise();
    ForEachAccumulator([](TExtendedMaxMinMeanTotalSD &accumulator) { accumulator.Initialise(); });
    FDVsWholeRecord.Editable()->Initialise();
    FDVsPredicted.Editable()->Initialise();
}

// A reading can land in two places, by work state and by shift. One from a night-shift day whose
// work state is not sure counts in FNight but in neither FRest nor FWork.
void TShiftData::AddReading(T3S working, TelvoShiftType shift, TDateTime /*time*/, long double value)
{
    if (working == tsNo)
        FRest.Editable()->Update(value);
    else if (working == tsYes)
        FWork.Editable()->Update(value);
    if (TExtendedMaxMinMeanTotalSD *ofShift = OfShift(shift, FDay, FAfternoon, FNight))
        ofShift->Update(value);
}

void TShiftData::AddReadings(T3S working, TelvoShiftType shift, std::span<const long double> values)
{
    if (working == tsNo)
        FRest.Editable()->Update(values);
    else if (working == tsYes)
        FWork.Editable()->Update(values);
    if (TExtendedMaxMinMeanTotalSD *ofShift = OfShift(shift, FDay, FAfternoon, FNight))
        ofShift->Update(values);
}

void TShiftData::AddSleeps(const TAverageEverythingByDay &day, TelvoShiftType shift)
{
    const TDateTime slept = day.Sleeps().TotalTimeSlept();
    // Rest is told by the shift here, not by a work state. A day of any further shift is left out
    // of FWorkSleeps too, so that one holds just the days of the three shifts.
    if (shift == osRest) {
        FRestSleeps.Editable()->Update(slept);
    } else if (TExtendedMaxMinMeanTotalSD *ofShift =
                   OfShift(shift, FDaySleeps, FAfternoonSleeps, FNightSleeps)) {
        ofShift->Update(slept);
        FWorkSleeps.Editable()->Update(slept);
    }
}

void TShiftData::AddWorks(const TAverageEverythingByDay &day, TelvoShiftType shift)
{
    // A rest day gets nullptr here and adds nothing, not even a 0, which would pull the mean down.
    if (TExtendedMaxMinMeanTotalSD *ofShift = OfShift(shift, FDayWorks, FAfternoonWorks, FNightWorks)) {
        const TDateTime worked = day.WorkExposures().TotalTimeWorked();
        ofShift->Update(worked);
        FWorkWorks.Editable()->Update(worked);
    }
}

void TShiftData::AddDiurnalVariation(const TDVTypes &dv, TelvoShiftType shift, T3S working)
{
    // Both sets are fed alike: the whole record takes every value, while the work state and the
    // shift each add it to one more member or to none.
    const auto feed = [&](const TMeanExtendedByShift &set, long double value) {
        set.WholeRecord()->Update(value);
        if (working == tsYes)
            set.Work()->Update(value);
        else if (working == tsNo)
            set.Rest()->Update(value);
        if (shift == osDay)
            set.Day()->Update(value);
        else if (shift == osAfternoon)
            set.Afternoon()->Update(value);
        else if (shift == osNight)
            set.Night()->Update(value);
    };
    feed(*FDVsWholeRecord.Editable(), dv.WR);
    feed(*FDVsPredicted.Editable(), dv.P);
}

void TShiftData::Finalise(const TPeriodListReadOnly &periods, const TPseudoDayListReadOnly &days)
{
    ForEachAccumulator([](TExtendedMaxMinMeanTotalSD &accumulator) { accumulator.Finalise(); });
    FDVsPredicted.Editable()->Finalise();
    FDVsWholeRecord.Editable()->Finalise();
    FPeriodLengths->Finalise(periods, days);
}
