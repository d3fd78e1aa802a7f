#pragma once
// The curves by time since waking kept together: rest days, all work days and day-, afternoon- and
// night-shift days, with the rest analyses of variance by bin (with and without the waking bin)
// and the area differences of each work curve against rest.

#include "analysis/ucalcobjects_areas.h"
#include "analysis/ucalcobjects_fromwaking.h"
#include "foundation/jarnmath_anova.h"
#include "foundation/telvoconstants.h"

class TAveragePefByHourFromWakingByShiftBase
{
public:
    TAveragePefByHourFromWakingContainer FRest;
    TAverageWorkPefByHourFromWakingContainer FDay;
    TAverageWorkPefByHourFromWakingContainer FNight;
    TAverageWorkPefByHourFromWakingContainer FAfternoon;
    TAverageWorkPefByHourFromWakingContainer FWork;
    TOneWayAnovaContainer FRestOneWayAnova;
    TOneWayAnovaContainer FRestOneWayAnovaExcludingWakingReading;
    TAreaDifferences FWorkRestAreas;
    TAreaDifferences FDayRestAreas;
    TAreaDifferences FAfternoonRestAreas;
    TAreaDifferences FNightRestAreas;
};

class TAveragePefByHourFromWakingByShiftReadOnly : public TAveragePefCurvesByShiftReadOnly
{
public:
    explicit TAveragePefByHourFromWakingByShiftReadOnly(TAveragePefByHourFromWakingByShiftBase *base)
        : FBase(base)
    {
    }
    TAveragePefByHourFromWakingReadOnly *Rest() const { return FBase->FRest.Locked(); }
    TAverageWorkPefByHourFromWakingReadOnly *Work() const { return FBase->FWork.Locked(); }
    TAverageWorkPefByHourFromWakingReadOnly *Day() const { return FBase->FDay.Locked(); }
    TAverageWorkPefByHourFromWakingReadOnly *Afternoon() const { return FBase->FAfternoon.Locked(); }
    TAverageWorkPefByHourFromWakingReadOnly *Night() const { return FBase->FNight.Locked(); }
    TOneWayAnovaReadOnly *RestOneWayAnova() const { return FBase->FRestOneWayAnova.Locked(); }
    TOneWayAnovaReadOnly *RestOneWayAnovaReadOnly() const { return FBase->FRestOneWayAnova.Locked(); }
    TOneWayAnovaReadOnly *RestOneWayAnovaExcludingWakingReading() const
    {
        return FBase->FRestOneWayAnovaExcludingWakingReading.Locked();
    }
    TOneWayAnovaReadOnly *RestOneWayAnovaExcludingWakingReadingReadOnly() const
    {
        return FBase->FRestOneWayAnovaExcludingWakingReading.Locked();
    }
    const TAreaDifferences *WorkRestAreas() const { return &FBase->FWorkRestAreas; }
    const TAreaDifferences *DayRestAreas() const { return &FBase->FDayRestAreas; }
    const TAreaDifferences *AfternoonRestAreas() const { return &FBase->FAfternoonRestAreas; }
    const TAreaDifferences *NightRestAreas() const { return &FBase->FNightRestAreas; }

    // The rest analysis of variance's group of each bin from 0 to the rest curve's last adequate
    // bin, -1 for none: a bin with at least MinimumDropReadings rest readings is a group, numbered
    // in bin order; the waking bin 0 is left out when asked.
    QList<int32_t> RestAnovaGroups(bool excludingWakingReading) const;

protected:
    TCurves Curves() const final { return {Rest(), Work(), Day(), Afternoon(), Night()}; }
    TRestAreas AllRestAreas() const final
    {
        return {nullptr, WorkRestAreas(), DayRestAreas(), AfternoonRestAreas(), NightRestAreas()};
    }

    TAveragePefByHourFromWakingByShiftBase *FBase;
};

class TAveragePefByHourFromWakingByShift : public TAveragePefByHourFromWakingByShiftReadOnly
{
public:
    using TAveragePefByHourFromWakingByShiftReadOnly::TAveragePefByHourFromWakingByShiftReadOnly;
    TAveragePefByHourFromWaking *Rest() const { return FBase->FRest.Editable(); }
    TAverageWorkPefByHourFromWaking *Work() const { return FBase->FWork.Editable(); }
    TAverageWorkPefByHourFromWaking *Day() const { return FBase->FDay.Editable(); }
    TAverageWorkPefByHourFromWaking *Afternoon() const { return FBase->FAfternoon.Editable(); }
    TAverageWorkPefByHourFromWaking *Night() const { return FBase->FNight.Editable(); }
    TOneWayAnova *RestOneWayAnova() const { return FBase->FRestOneWayAnova.Editable(); }
    TOneWayAnova *RestOneWayAnovaExcludingWakingReading() const
    {
        return FBase->FRestOneWayAnovaExcludingWakingReading.Editable();
    }
    TAreaDifferences *WorkRestAreas() const { return &FBase->FWorkRestAreas; }
    TAreaDifferences *DayRestAreas() const { return &FBase->FDayRestAreas; }
    TAreaDifferences *AfternoonRestAreas() const { return &FBase->FAfternoonRestAreas; }
    TAreaDifferences *NightRestAreas() const { return &FBase->FNightRestAreas; }

    // Feeds a rest reading taken after the last waking to the group of its bin in the analysis of
    // variance the groups were made for; a reading before any waking, of 0 or in a bin without a
    // group is left out.
    void UpdateRestAnova(bool excludingWakingReading, const QList<int32_t> &groups, TDateTime lastWake,
                         TDateTime time, long double value);
    // The same for a reading of a value other than 0 whose bin from the last waking is known.
    void UpdateRestAnovaBin(bool excludingWakingReading, const QList<int32_t> &groups, int32_t bin,
                            long double value);
    void Initialise();
    // Wakings and goings to bed reach every curve; anything else goes to the work or the rest curve
    // by the day's work state and to the curve of its shift.
    void Update(TelvoShiftType shift, T3S Working, int32_t NumberOfCustoms, int32_t DayIndex,
                const TSpirometryItemReadOnly &rec);
    // The same for an item given by its kind, time and value (a reading's or a custom value's).
    void Update(TelvoShiftType shift, T3S working, int32_t numberOfCustoms, int32_t dayIndex,
                TelvoEventType type, TDateTime time, float value, int32_t customIndex);
    void Finalise();
    void Copy(const TAveragePefByHourFromWakingByShiftReadOnly &source);

    // The timepoint analysis, version 1 and version 2, of each work curve against the rest curve.
    void MarkSignificantHourlyDrops();
    void MarkSignificantHourlyDropsTimepointv2();
    void FMarkSignificantHourlyDrops(const TAveragePefByHourFromWakingReadOnly &localRest,
                                     TAverageWorkPefByHourFromWaking &localWork);
    void FMarkSignificantHourlyDropsTimepointv2(const TAveragePefByHourFromWakingReadOnly &localRest,
                                                TAverageWorkPefByHourFromWaking &localWork);
};

class TAveragePefByHourFromWakingByShiftContainer
{
public:
    TAveragePefByHourFromWakingByShiftContainer();
    TAveragePefByHourFromWakingByShiftReadOnly *Locked() const { return FReadOnly.get(); }
    TAveragePefByHourFromWakingByShift *Editable() const { return FEditable.get(); }

private:
    std::unique_ptr<TAveragePefByHourFromWakingByShiftBase> FBase;
    std::unique_ptr<TAveragePefByHourFromWakingByShiftReadOnly> FReadOnly;
    std::unique_ptr<TAveragePefByHourFromWakingByShift> FEditable;
};
