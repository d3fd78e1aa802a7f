#pragma once
// Peak flow by time since the last waking, in two-hour bins: bin n holds the readings taken from
// 2n to 2n + 2 hours after waking, and the list of bins grows as later bins are reached. Alongside,
// the hours from waking to starting and to ending work, for their modes. The work curve also
// carries the outcome of the timepoint analysis against the rest curve.

#include "analysis/ucalcobjects_areas.h"
#include "analysis/ucalcobjects_drops.h"
#include "analysis/ucalcobjects_hourly.h"
#include "foundation/jarnmath.h"
#include "foundation/jarntypes.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

class TSpirometryItemReadOnly;

// The two-hour bin after waking of a time, decided on whole milliseconds; negative before waking.
int32_t FromWakingIndex(TDateTime wake, TDateTime time);
// The whole hours between waking and a time, halves to the even hour (2 h 30 min gives 2).
int32_t HoursFromWaking(TDateTime wake, TDateTime time);

class TAveragePEFByHourFromWakingBase
{
public:
    virtual ~TAveragePEFByHourFromWakingBase() = default;
    TDateTime FLastWakeUp = 0;
    TIntegerMaxMinModeTotalContainer FModeStartTimes;
    TIntegerMaxMinModeTotalContainer FModeEndTimes;
    TExtendedMaxMinMeanTotalSDListContainer FAverages;
    std::vector<std::unique_ptr<TExtendedMaxMinMeanTotalSDListContainer>> FCustoms;
    // Distinct day indexes per bin; days arrive in order, so a repeat is always the last entry.
    std::vector<TContributingDays> FContributingDays;
    int32_t FStartIndex = -1;
    int32_t FEndIndex = -1;
    QList<long double> FAreas;
    float FTotalArea = 0;
    float FTotalAreaPerHour = 0;
    int32_t FTotalAreaPoints = 0;
    int32_t FAreaAdequatePoints = 0;
};

class TAverageWorkPEFByHourFromWakingBase : public TAveragePEFByHourFromWakingBase, public TTimepointSummary
{
public:
    QList<T3S> FSignificantDrops;
    QList<T3S> FSignificantDropsTimepointv2;
    QList<long double> FRequiredDropsTimepointv2;
};

class TAveragePefByHourFromWakingReadOnly : public TAveragePefCurveReadOnly
{
public:
    explicit TAveragePefByHourFromWakingReadOnly(TAveragePEFByHourFromWakingBase *base) : FBase(base) {}

    int32_t Count() const { return FBase->FAverages.Count(); }
    TExtendedMaxMinMeanTotalSDListReadOnly *Averages() const { return FBase->FAverages.Locked(); }
    // The custom accumulators of a bin; out-of-range bins raise ERangeError.
    TExtendedMaxMinMeanTotalSDListReadOnly *Customs(int32_t bin) const;
    const QList<long double> &Areas() const { return FBase->FAreas; }
    TIntegerMaxMinModeTotalReadOnly *ModeStartTimes() const { return FBase->FModeStartTimes.Locked(); }
    TIntegerMaxMinModeTotalReadOnly *ModeEndTimes() const { return FBase->FModeEndTimes.Locked(); }
    float TotalArea() const final { return FBase->FTotalArea; }
    float TotalAreaPerHour() const final { return FBase->FTotalAreaPerHour; }
    int32_t TotalAreaPoints() const final { return FBase->FTotalAreaPoints; }
    int32_t AreaAdequatePoints() const final { return FBase->FAreaAdequatePoints; }
    int32_t StartIndex() const final { return FBase->FStartIndex; }
    int32_t EndIndex() const final { return FBase->FEndIndex; }
    bool ABCPositive() const { return FBase->FTotalAreaPerHour >= cABCPositiveThreshold; }
    const QList<int32_t> &getContributingDays(int32_t bin) const final;
    // A bin with at least the given number of readings; bins outside the list have none.
    bool HasReadings(int32_t bin, int32_t minimum) const;
    bool Adequate(int32_t bin) const final { return HasReadings(bin, MinimumAreaReadings); }
    // The bin's mean when adequate, else the straight line between the nearest adequate bins
    // below and above; 0 outside the list or without a bin on either side.
    float SmoothedMean(int32_t bin) const final;
    int32_t BinCount() const final { return Count(); }
    double BinStartHours(int32_t bin) const final { return 2.0 * bin; }
    const TExtendedMaxMinMeanTotalSDReadOnly &BinReadings(int32_t bin) const final
    {
        return *Averages()->getByIndex(bin);
    }

protected:
    // The holder by shift feeds its curves through this view.
    friend class TAveragePefByHourFromWakingByShift;

    virtual void AssignFrom(const TAveragePefByHourFromWakingReadOnly &source);
    // Empties the bins, areas and mode tables and forgets the last waking.
    virtual void Initialise();
    // Wakings, goings to bed, starts and ends of work, readings and custom values count; a reading
    // of 0 was not measured and is left out.
    void Update(TelvoEventType type, TDateTime time, float value, int32_t customIndex, int32_t dayIndex,
                int32_t numberOfCustoms);
    // Feeds the hours from waking of a start or an end of work to its mode table.
    void UpdateWorkHours(TelvoEventType type, int32_t hours);
    // The last waking fed, 0 after going to bed.
    TDateTime LastWakeUp() const { return FBase->FLastWakeUp; }
    // A reading's or custom value's bin from the last waking; -1 when it takes no part (no waking
    // since going to bed, a reading of 0, a time before the waking).
    int32_t BinOf(TelvoEventType type, TDateTime time, float value) const;
    // Feeds a reading or custom value to the bin BinOf gave it.
    void UpdateBin(TelvoEventType type, int32_t bin, float value, int32_t customIndex, int32_t dayIndex,
                   int32_t numberOfCustoms);
    void Finalise();
    void Copy(const TAveragePefByHourFromWakingReadOnly &source) { AssignFrom(source); }

    TAveragePEFByHourFromWakingBase *FBase;

private:
    void GrowTo(int32_t bin, int32_t numberOfCustoms);
    // The bin's smoothed mean, given the nearest adequate bins below and above it.
    float SmoothedMean(int32_t bin, int32_t below, int32_t above) const;
    // The smoothed mean of every bin, in one pass.
    std::vector<float> SmoothedMeans() const;
};

class TAveragePefByHourFromWaking : public TAveragePefByHourFromWakingReadOnly
{
public:
    using TAveragePefByHourFromWakingReadOnly::BinOf;
    using TAveragePefByHourFromWakingReadOnly::Copy;
    using TAveragePefByHourFromWakingReadOnly::Finalise;
    using TAveragePefByHourFromWakingReadOnly::Initialise;
    using TAveragePefByHourFromWakingReadOnly::LastWakeUp;
    using TAveragePefByHourFromWakingReadOnly::TAveragePefByHourFromWakingReadOnly;
    using TAveragePefByHourFromWakingReadOnly::Update;
    using TAveragePefByHourFromWakingReadOnly::UpdateBin;
};

class TAverageWorkPefByHourFromWakingReadOnly : public TAveragePefByHourFromWakingReadOnly,
                                                public TTimepointSummaryReadOnly
{
public:
    explicit TAverageWorkPefByHourFromWakingReadOnly(TAverageWorkPEFByHourFromWakingBase *base)
        : TAveragePefByHourFromWakingReadOnly(base), TTimepointSummaryReadOnly(base), FWorkBase(base)
    {
    }
    const QList<T3S> &SignificantDrops() const { return FWorkBase->FSignificantDrops; }
    const QList<T3S> &SignificantDropsTimepointv2() const { return FWorkBase->FSignificantDropsTimepointv2; }
    const QList<long double> &RequiredDropsTimepointv2() const
    {
        return FWorkBase->FRequiredDropsTimepointv2;
    }

protected:
    void AssignFrom(const TAveragePefByHourFromWakingReadOnly &source) override;
    // Also empties the drop lists and resets the outcome of the timepoint analysis.
    void Initialise() override;

    TAverageWorkPEFByHourFromWakingBase *FWorkBase;
};

class TAverageWorkPefByHourFromWaking : public TAverageWorkPefByHourFromWakingReadOnly
{
public:
    using TAveragePefByHourFromWakingReadOnly::BinOf;
    using TAveragePefByHourFromWakingReadOnly::Copy;
    using TAveragePefByHourFromWakingReadOnly::Finalise;
    using TAveragePefByHourFromWakingReadOnly::LastWakeUp;
    using TAveragePefByHourFromWakingReadOnly::Update;
    using TAveragePefByHourFromWakingReadOnly::UpdateBin;
    using TAverageWorkPefByHourFromWakingReadOnly::Initialise;
    using TAverageWorkPefByHourFromWakingReadOnly::TAverageWorkPefByHourFromWakingReadOnly;

    // The drop fields, written by the timepoint analysis.
    TAverageWorkPEFByHourFromWakingBase &Drops() const { return *FWorkBase; }

    // Rest minus work per strip over the bins both curves cover adequately.
    void calcAreaDifferences(const TAveragePefByHourFromWakingReadOnly &rest,
                             TAreaDifferences &areaDifs) const;
};

using TAveragePefByHourFromWakingContainer =
    TCurveContainerOf<TAveragePEFByHourFromWakingBase, TAveragePefByHourFromWakingReadOnly,
                      TAveragePefByHourFromWaking>;
using TAverageWorkPefByHourFromWakingContainer =
    TCurveContainerOf<TAverageWorkPEFByHourFromWakingBase, TAverageWorkPefByHourFromWakingReadOnly,
                      TAverageWorkPefByHourFromWaking>;
