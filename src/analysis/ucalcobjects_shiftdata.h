#pragma once
// Figures gathered by work state and by shift while the calculation walks its days: the reading
// values, the time slept and worked each day, the diurnal variations, and the lengths of the runs of
// rest days, work days and each kind of shift, with the rest that came just before each work period.

#include "analysis/ucalcobjects_byshift.h"
#include "analysis/ucalcobjects_dayofperiod.h"
#include "analysis/ucalcobjects_periods.h"
#include "foundation/jarnmath.h"
#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"

class TAverageEverythingByDay;
class TPseudoDayListReadOnly;

class TPeriodLengthsByShift
{
public:
    TIntegerMaxMinMeanTotalSDReadOnly *Rest() const { return FRest.Locked(); }
    TIntegerMaxMinMeanTotalSDReadOnly *Work() const { return FWork.Locked(); }
    TIntegerMaxMinMeanTotalSDReadOnly *Day() const { return FDay.Locked(); }
    TIntegerMaxMinMeanTotalSDReadOnly *DayPreceding() const { return FDayPreceding.Locked(); }
    TIntegerMaxMinMeanTotalSDReadOnly *Afternoon() const { return FAfternoon.Locked(); }
    TIntegerMaxMinMeanTotalSDReadOnly *AfternoonPreceding() const { return FAfternoonPreceding.Locked(); }
    TIntegerMaxMinMeanTotalSDReadOnly *Night() const { return FNight.Locked(); }
    TIntegerMaxMinMeanTotalSDReadOnly *NightPreceding() const { return FNightPreceding.Locked(); }

    void Initialise();
    // A finished run of days with one shift: day, afternoon and night runs count; others do not.
    void AddShiftRun(TelvoShiftType shift, int32_t length);
    // A finished run of days with one work state: work and rest runs count; not-sure runs do not.
    void AddWorkRun(T3S working, int32_t length);
    // Finalises the run lengths, then gathers the rest before each day-, afternoon- or night-shift
    // work period (0 when the period before it is not a rest); the shift is its first day's.
    void Finalise(const TPeriodListReadOnly &periods, const TPseudoDayListReadOnly &days);

private:
    TIntegerMaxMinMeanTotalSDContainer FRest;
    TIntegerMaxMinMeanTotalSDContainer FWork;
    TIntegerMaxMinMeanTotalSDContainer FDay;
    TIntegerMaxMinMeanTotalSDContainer FDayPreceding;
    TIntegerMaxMinMeanTotalSDContainer FAfternoon;
    TIntegerMaxMinMeanTotalSDContainer FAfternoonPreceding;
    TIntegerMaxMinMeanTotalSDContainer FNight;
    TIntegerMaxMinMeanTotalSDContainer FNightPreceding;
};

class TShiftData
{
public:
    TShiftData();
    // Readings of rest (tsNo) and work (tsYes) days, and of day-, afternoon- and night-shift days.
    TExtendedMaxMinMeanTotalSDReadOnly *RestPef() const { return FRest.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *WorkPef() const { return FWork.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *DayPef() const { return FDay.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *AfternoonPef() const { return FAfternoon.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *NightPef() const { return FNight.Locked(); }
    // Each day's total time slept and worked, in days.
    TExtendedMaxMinMeanTotalSDReadOnly *RestSleeps() const { return FRestSleeps.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *WorkSleeps() const { return FWorkSleeps.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *DaySleeps() const { return FDaySleeps.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *AfternoonSleeps() const { return FAfternoonSleeps.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *NightSleeps() const { return FNightSleeps.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *WorkWorks() const { return FWorkWorks.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *DayWorks() const { return FDayWorks.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *AfternoonWorks() const { return FAfternoonWorks.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *NightWorks() const { return FNightWorks.Locked(); }
    // Each day's diurnal variation against the record's mean reading and against the predicted value.
    TMeanExtendedByShiftReadOnly *DVsWholeRecord() const { return FDVsWholeRecord.Locked(); }
    TMeanExtendedByShiftReadOnly *DVsPredicted() const { return FDVsPredicted.Locked(); }
    TPeriodLengthsByShift *PeriodLengths() const { return FPeriodLengths.get(); }

    void Initialise();
    void AddReading(T3S working, TelvoShiftType shift, TDateTime time, long double value);
    // A day's readings in order, in one run.
    void AddReadings(T3S working, TelvoShiftType shift, std::span<const long double> values);
    void AddSleeps(const TAverageEverythingByDay &day, TelvoShiftType shift);
    void AddWorks(const TAverageEverythingByDay &day, TelvoShiftType shift);
    void AddDiurnalVariation(const TDVTypes &dv, TelvoShiftType shift, T3S working);
    void Finalise(const TPeriodListReadOnly &periods, const TPseudoDayListReadOnly &days);

private:
    // The day-, afternoon- or night-shift one of three accumulators; nullptr for other shifts.
    static TExtendedMaxMinMeanTotalSD *OfShift(TelvoShiftType shift,
                                               const TExtendedMaxMinMeanTotalSDContainer &day,
                                               const TExtendedMaxMinMeanTotalSDContainer &afternoon,
                                               const TExtendedMaxMinMeanTotalSDContainer &night);
    template <class F> void ForEachAccumulator(F f);

    TExtendedMaxMinMeanTotalSDContainer FRest;
    TExtendedMaxMinMeanTotalSDContainer FWork;
    TExtendedMaxMinMeanTotalSDContainer FDay;
    TExtendedMaxMinMeanTotalSDContainer FAfternoon;
    TExtendedMaxMinMeanTotalSDContainer FNight;
    TExtendedMaxMinMeanTotalSDContainer FRestSleeps;
    TExtendedMaxMinMeanTotalSDContainer FWorkSleeps;
    TExtendedMaxMinMeanTotalSDContainer FDaySleeps;
    TExtendedMaxMinMeanTotalSDContainer FAfternoonSleeps;
    TExtendedMaxMinMeanTotalSDContainer FNightSleeps;
    TExtendedMaxMinMeanTotalSDContainer FWorkWorks;
    TExtendedMaxMinMeanTotalSDContainer FDayWorks;
    TExtendedMaxMinMeanTotalSDContainer FAfternoonWorks;
    TExtendedMaxMinMeanTotalSDContainer FNightWorks;
    TMeanExtendedByShiftContainer FDVsWholeRecord;
    TMeanExtendedByShiftContainer FDVsPredicted;
    std::unique_ptr<TPeriodLengthsByShift> FPeriodLengths;
};
