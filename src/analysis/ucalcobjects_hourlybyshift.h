#pragma once
// The clock-time hourly curves of a record kept together: rest days, all work days and day-,
// afternoon- and night-shift work days, with what the comparison of work against rest needs: the
// rest analysis of variance by bin, the area differences of each work curve, the modal day-marker
// hours and the mean waking times.

#include "analysis/ucalcobjects_areas.h"
#include "analysis/ucalcobjects_byshift.h"
#include "analysis/ucalcobjects_hourly.h"
#include "analysis/ucalcobjects_modetimes.h"
#include "foundation/jarnmath_anova.h"
#include "foundation/telvoconstants.h"

class TAveragePefByHourByShiftBase
{
public:
    explicit TAveragePefByHourByShiftBase(int32_t numberOfCustoms)
        : FRest(numberOfCustoms), FDay(numberOfCustoms), FNight(numberOfCustoms), FAfternoon(numberOfCustoms),
          FWork(numberOfCustoms)
    {
    }
    TDateTime FLastWake = 0;
    TAveragePefByHourContainer FRest;
    TAverageWorkPefByHourContainer FDay;
    TAverageWorkPefByHourContainer FNight;
    TAverageWorkPefByHourContainer FAfternoon;
    TAverageWorkPefByHourContainer FWork;
    TOneWayAnovaContainer FRestOneWayAnova;
    int32_t FRestOneWayAnovaGroup = 0;
    TAreaDifferences FWorkRestAreas;
    TAreaDifferences FDayRestAreas;
    TAreaDifferences FAfternoonRestAreas;
    TAreaDifferences FNightRestAreas;
    TModeWorkTimesByShift FModeWorkTimes;
    TModeWakingTimesByShift FModeWakingTimes;
    TMeanExtendedByShiftContainer FMeanWakingTimes;
};

class TAveragePefByHourByShiftReadOnly : public TAveragePefCurvesByShiftReadOnly
{
public:
    explicit TAveragePefByHourByShiftReadOnly(TAveragePefByHourByShiftBase *base) : FBase(base) {}
    TAveragePefByHourReadOnly *Rest() const { return FBase->FRest.Locked(); }
    TAverageWorkPefByHourReadOnly *Work() const { return FBase->FWork.Locked(); }
    TAverageWorkPefByHourReadOnly *Day() const { return FBase->FDay.Locked(); }
    TAverageWorkPefByHourReadOnly *Afternoon() const { return FBase->FAfternoon.Locked(); }
    TAverageWorkPefByHourReadOnly *Night() const { return FBase->FNight.Locked(); }
    TOneWayAnovaReadOnly *RestOneWayAnova() const { return FBase->FRestOneWayAnova.Locked(); }
    TOneWayAnovaReadOnly *RestOneWayAnovaReadOnly() const { return FBase->FRestOneWayAnova.Locked(); }
    const TAreaDifferences *WorkRestAreas() const { return &FBase->FWorkRestAreas; }
    const TAreaDifferences *DayRestAreas() const { return &FBase->FDayRestAreas; }
    const TAreaDifferences *AfternoonRestAreas() const { return &FBase->FAfternoonRestAreas; }
    const TAreaDifferences *NightRestAreas() const { return &FBase->FNightRestAreas; }
    const TModeWorkTimesByShift *ModeWorkTimes() const { return &FBase->FModeWorkTimes; }
    const TModeWakingTimesByShift *ModeWakingTimes() const { return &FBase->FModeWakingTimes; }
    TMeanExtendedByShiftReadOnly *MeanWakingTimes() const { return FBase->FMeanWakingTimes.Locked(); }
    int32_t RestOneWayAnovaGroup() const { return FBase->FRestOneWayAnovaGroup; }
    // The last waking event fed to UpdateModeTimes; 0 before the first.
    TDateTime LastWake() const { return FBase->FLastWake; }

    // The rest analysis of variance's group of each bin, -1 for none: a bin with at least
    // MinimumDropReadings rest readings is a group, numbered in bin order; wholeDay false takes
    // only the bins of the rest curve's adequate span.
    std::array<int32_t, HourBinCount> RestAnovaGroups(bool wholeDay) const;

protected:
    TCurves Curves() const final { return {Rest(), Work(), Day(), Afternoon(), Night()}; }
    TRestAreas AllRestAreas() const final
    {
        return {nullptr, WorkRestAreas(), DayRestAreas(), AfternoonRestAreas(), NightRestAreas()};
    }

    TAveragePefByHourByShiftBase *FBase;
};

class TAveragePefByHourByShift : public TAveragePefByHourByShiftReadOnly
{
public:
    using TAveragePefByHourByShiftReadOnly::TAveragePefByHourByShiftReadOnly;
    TAveragePefByHour *Rest() const { return FBase->FRest.Editable(); }
    TAverageWorkPefByHour *Work() const { return FBase->FWork.Editable(); }
    TAverageWorkPefByHour *Day() const { return FBase->FDay.Editable(); }
    TAverageWorkPefByHour *Afternoon() const { return FBase->FAfternoon.Editable(); }
    TAverageWorkPefByHour *Night() const { return FBase->FNight.Editable(); }
    TOneWayAnova *RestOneWayAnova() const { return FBase->FRestOneWayAnova.Editable(); }
    TAreaDifferences *WorkRestAreas() const { return &FBase->FWorkRestAreas; }
    TAreaDifferences *DayRestAreas() const { return &FBase->FDayRestAreas; }
    TAreaDifferences *AfternoonRestAreas() const { return &FBase->FAfternoonRestAreas; }
    TAreaDifferences *NightRestAreas() const { return &FBase->FNightRestAreas; }
    void setRestOneWayAnovaGroup(int32_t value) { FBase->FRestOneWayAnovaGroup = value; }

    // A zero date is ignored; a reading goes to its shift's curve and, on a working day, to the
    // work curve as well.
    void Update(int32_t DayIndex, TelvoShiftType shift, T3S working, TDateTime cDate, float Value);
    void UpdateCustom(int32_t CustomIndex, int32_t DayIndex, T3S working, TelvoShiftType shift,
                      TDateTime cDate, float Value);
    // The same for a value of a non-zero date whose bin is known.
    void UpdateBin(int32_t dayIndex, TelvoShiftType shift, T3S working, int32_t bin, float value);
    void UpdateCustomBin(int32_t customIndex, T3S working, TelvoShiftType shift, int32_t bin, float value);
    // Feeds the clock hour of a day marker (minutes from 30 round up) to the mode tables.
    void UpdateModeTimes(TelvoShiftType shift, TelvoEventType eType, TDateTime date);
    // Feeds the time of day of a waking to the mean waking times.
    void UpdateMeanTimes(TelvoShiftType shift, TelvoEventType eType, TDateTime date);
    // Both of the above for a marker whose time of day is decoded already (milliseconds).
    void UpdateMarkerTimes(TelvoShiftType shift, TelvoEventType eType, TDateTime date, int32_t msOfDay);
    // Feeds a rest reading to the analysis of variance group of its bin, using the curves' own bins, so
    // that a reading at exactly hh:30 is grouped with the bin it closes. A reading of 0 was not
    // measured and is left out, as from the curves.
    void UpdateRestAnova(const std::array<int32_t, HourBinCount> &groups, TDateTime time, long double value);
    // The same for a reading whose bin is known.
    void UpdateRestAnovaBin(const std::array<int32_t, HourBinCount> &groups, int32_t bin, long double value);
    // Also resets the mode tables and the last waking, so that a reused holder does not mix in
    // earlier events.
    void Initialise(int32_t numberOfCustoms);
    void Finalise();
    void Copy(const TAveragePefByHourByShiftReadOnly &source);
    // Takes what the day markers feed from another holder: the mode and mean marker times and the
    // last waking.
    void CopyMarkerTimes(const TAveragePefByHourByShiftReadOnly &source);

    // Version 1 of the timepoint analysis for the work, day, afternoon and night curves.
    void MarkSignificantHourlyDrops();
    void FMarkSignificantHourlyDrops(const TAveragePefByHourReadOnly &Rest, TAverageWorkPefByHour &Work,
                                     const TIntegerMaxMinModeTotalReadOnly &WorkWakingTimes,
                                     const TIntegerMaxMinModeTotalReadOnly &RestWakingTimes);
    // Version 2: a least significant difference per bin; the waking times are not used.
    void MarkSignificantHourlyDropsTimepointv2();
    void FMarkSignificantHourlyDropsTimepointv2(const TAveragePefByHourReadOnly &Rest,
                                                TAverageWorkPefByHour &Work,
                                                const TIntegerMaxMinModeTotalReadOnly &WorkWakingTimes,
                                                const TIntegerMaxMinModeTotalReadOnly &RestWakingTimes);

private:
    void FeedModeTimes(TelvoShiftType shift, TelvoEventType eType, TDateTime date, int32_t msOfDay);
    void FeedMeanTimes(TelvoShiftType shift, int32_t msOfDay);
};

class TAveragePefByHourByShiftContainer
{
public:
    explicit TAveragePefByHourByShiftContainer(int32_t numberOfCustoms);
    TAveragePefByHourByShiftReadOnly *Locked() const { return FReadOnly.get(); }
    TAveragePefByHourByShift *Editable() const { return FEditable.get(); }

private:
    std::unique_ptr<TAveragePefByHourByShiftBase> FBase;
    std::unique_ptr<TAveragePefByHourByShiftReadOnly> FReadOnly;
    std::unique_ptr<TAveragePefByHourByShift> FEditable;
};
