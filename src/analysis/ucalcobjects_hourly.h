#pragma once
// Peak flow through the twenty-four hours in twelve two-hour bins: bin i (0 to 10) takes the times
// of day after 00:30 + 2i h up to and including 02:30 + 2i h, bin 11 the rest, over midnight. A
// curve keeps per bin the readings, the days that contributed and one accumulator per custom
// timeline; from the adequately filled bins it derives smoothed means, the strip areas between
// neighbouring bins and the mean level over its span. A work curve also carries the outcome of the
// comparison of work against rest (significant drops, timepoint analysis).

#include "analysis/ucalcobjects_areas.h"
#include "analysis/ucalcobjects_drops.h"
#include "analysis/ucalcobjects_pefcurve.h"
#include "foundation/jarnmath.h"
#include "foundation/jarntypes.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants.h"

#include <QList>

#include <array>
#include <cstdint>
#include <memory>

constexpr int32_t HourBinCount = 12;

// The bin of a time of day, decided on whole milliseconds so that a reading at exactly hh:30 stays
// in the bin it closes.
int32_t HourIndex(TDateTime time);
// The same for a time of day already decoded to milliseconds. Inline: every reading is binned.
inline int32_t HourIndexOfMs(int32_t msOfDay)
{
    constexpr int32_t binOffsetMs = 1800000;
    constexpr int32_t binWidthMs = 7200000;
    if (msOfDay <= binOffsetMs || msOfDay > binOffsetMs + 11 * binWidthMs)
        return 11;
    return (msOfDay - binOffsetMs - 1) / binWidthMs;
}
// The start of bin i in hours: 2i + 0.5.
double HourBinStartHours(int32_t bin);

class TAveragePefByHourBase
{
public:
    virtual ~TAveragePefByHourBase() = default;
    std::array<TExtendedMaxMinMeanTotalSDContainer, HourBinCount> FPef;
    // Distinct day indexes per bin; days arrive in order, so a repeat is always the last entry.
    std::array<TContributingDays, HourBinCount> FContributingDays;
    std::array<TExtendedMaxMinMeanTotalSDListContainer, HourBinCount> FCustoms;
    std::array<float, HourBinCount + 1> FAreas{};
    float FTotalArea = 0;
    float FTotalAreaPerHour = 0;
    int32_t FTotalAreaPoints = 0;
    int32_t FAreaAdequatePoints = 0;
    int32_t FStartIndex = -1;
    int32_t FEndIndex = -1;
};

class TAverageWorkPefByHourBase : public TAveragePefByHourBase, public TTimepointSummary
{
public:
    std::array<T3S, HourBinCount> FSignificantDrops{};
    std::array<T3S, HourBinCount> FSignificantDropsTimepointv2{};
    std::array<float, HourBinCount> FRequiredDropsTimepointv2{};
};

class TAveragePefByHourReadOnly : public TAveragePefCurveReadOnly
{
public:
    explicit TAveragePefByHourReadOnly(TAveragePefByHourBase *base) : FBase(base) {}

    // Bins outside 0 to 11 (0 to 12 for the areas) raise ERangeError.
    TExtendedMaxMinMeanTotalSDReadOnly *getPEF(int32_t bin) const;
    TExtendedMaxMinMeanTotalSDListReadOnly *getCustoms(int32_t bin) const;
    const QList<int32_t> &getContributingDays(int32_t bin) const final;
    float getArea(int32_t index) const;
    float TotalArea() const final { return FBase->FTotalArea; }
    float TotalAreaPerHour() const final { return FBase->FTotalAreaPerHour; }
    int32_t TotalAreaPoints() const final { return FBase->FTotalAreaPoints; }
    int32_t AreaAdequatePoints() const final { return FBase->FAreaAdequatePoints; }
    // The first and last adequate bins after Finalise (-1 when none); the last is 12 when the
    // span runs round the whole day, so that the strip from bin 11 back to bin 0 counts.
    int32_t StartIndex() const final { return FBase->FStartIndex; }
    int32_t EndIndex() const final { return FBase->FEndIndex; }
    bool Adequate(int32_t bin) const final { return getPEF(bin)->Count() >= MinimumAreaReadings; }
    // The bin's mean when adequate, else the straight line between the nearest adequate bins on
    // either side round the clock; 0 with fewer than two adequate bins.
    float SmoothedMean(int32_t bin) const final;
    int32_t BinCount() const final { return HourBinCount; }
    double BinStartHours(int32_t bin) const final { return HourBinStartHours(bin); }
    const TExtendedMaxMinMeanTotalSDReadOnly &BinReadings(int32_t bin) const final { return *getPEF(bin); }

protected:
    virtual void AssignFrom(const TAveragePefByHourReadOnly &source);
    virtual void Initialise(int32_t numberOfCustoms);
    void Update(int32_t dayIndex, TDateTime time, long double value);
    void UpdateCustom(int32_t customIndex, TDateTime time, long double value);
    // The same for a reading or custom value whose bin is known.
    void UpdateBin(int32_t dayIndex, int32_t bin, long double value);
    void UpdateCustomBin(int32_t customIndex, int32_t bin, long double value);
    void Finalise();
    void Copy(const TAveragePefByHourReadOnly &source) { AssignFrom(source); }

    TExtendedMaxMinMeanTotalSD *getEditablePEF(int32_t bin) const;
    TExtendedMaxMinMeanTotalSDList *getEditableCustoms(int32_t bin) const;
    QList<int32_t> &getEditableContributingDays(int32_t bin) const;
    void setArea(int32_t index, float value);
    void setTotalArea(float value) { FBase->FTotalArea = value; }
    void setTotalAreaPerHour(float value) { FBase->FTotalAreaPerHour = value; }
    void setTotalAreaPoints(int32_t value) { FBase->FTotalAreaPoints = value; }
    void setAreaAdequatePoints(int32_t value) { FBase->FAreaAdequatePoints = value; }

    TAveragePefByHourBase *FBase;
};

class TAveragePefByHour : public TAveragePefByHourReadOnly
{
public:
    using TAveragePefByHourReadOnly::Copy;
    using TAveragePefByHourReadOnly::Finalise;
    using TAveragePefByHourReadOnly::getEditableContributingDays;
    using TAveragePefByHourReadOnly::getEditableCustoms;
    using TAveragePefByHourReadOnly::getEditablePEF;
    using TAveragePefByHourReadOnly::Initialise;
    using TAveragePefByHourReadOnly::setArea;
    using TAveragePefByHourReadOnly::setAreaAdequatePoints;
    using TAveragePefByHourReadOnly::setTotalArea;
    using TAveragePefByHourReadOnly::setTotalAreaPerHour;
    using TAveragePefByHourReadOnly::setTotalAreaPoints;
    using TAveragePefByHourReadOnly::TAveragePefByHourReadOnly;
    using TAveragePefByHourReadOnly::Update;
    using TAveragePefByHourReadOnly::UpdateBin;
    using TAveragePefByHourReadOnly::UpdateCustom;
    using TAveragePefByHourReadOnly::UpdateCustomBin;
};

class TAverageWorkPefByHourReadOnly : public TAveragePefByHourReadOnly, public TTimepointSummaryReadOnly
{
public:
    explicit TAverageWorkPefByHourReadOnly(TAverageWorkPefByHourBase *base)
        : TAveragePefByHourReadOnly(base), TTimepointSummaryReadOnly(base), FWorkBase(base)
    {
    }
    // Bins outside 0 to 11 raise ERangeError.
    T3S getSignificantDrop(int32_t bin) const;
    T3S getSignificantDropTimepointv2(int32_t bin) const;
    // -1 when the bin was not compared.
    float getRequiredDropsTimepointv2(int32_t bin) const;

protected:
    void AssignFrom(const TAveragePefByHourReadOnly &source) override;
    // Also resets the drop flags, the required drops and the outcome of the timepoint analysis.
    void Initialise(int32_t numberOfCustoms) override;

    TAverageWorkPefByHourBase *FWorkBase;
};

class TAverageWorkPefByHour : public TAverageWorkPefByHourReadOnly
{
public:
    using TAveragePefByHourReadOnly::Copy;
    using TAveragePefByHourReadOnly::Finalise;
    using TAveragePefByHourReadOnly::getEditableContributingDays;
    using TAveragePefByHourReadOnly::getEditableCustoms;
    using TAveragePefByHourReadOnly::getEditablePEF;
    using TAveragePefByHourReadOnly::setArea;
    using TAveragePefByHourReadOnly::setAreaAdequatePoints;
    using TAveragePefByHourReadOnly::setTotalArea;
    using TAveragePefByHourReadOnly::setTotalAreaPerHour;
    using TAveragePefByHourReadOnly::setTotalAreaPoints;
    using TAveragePefByHourReadOnly::Update;
    using TAveragePefByHourReadOnly::UpdateBin;
    using TAveragePefByHourReadOnly::UpdateCustom;
    using TAveragePefByHourReadOnly::UpdateCustomBin;
    using TAverageWorkPefByHourReadOnly::Initialise;
    using TAverageWorkPefByHourReadOnly::TAverageWorkPefByHourReadOnly;

    // The outcome of the timepoint analysis, written by it.
    TTimepointSummary &Timepoint() const { return *FWorkBase; }
    void setSignificantDrop(int32_t bin, T3S value);
    void setSignificantDropTimepointv2(int32_t bin, T3S value);
    void setRequiredDropsTimespointv2(int32_t bin, float value);

    // Rest minus work per strip over the span both curves cover adequately; the span may run
    // round the whole day (bin 11 back to bin 0).
    void calcAreaDifferences(const TAveragePefByHourReadOnly &rest, TAreaDifferences &areaDifs) const;
    // The same with the day read from 12:30 on, so that spans over midnight stay together for
    // night shifts. The holder's Initialise has emptied areaDifs.
    void calcNSAreaDifferences(const TAveragePefByHourReadOnly &rest, TAreaDifferences &areaDifs) const;
};

// Owns a curve's base and both views; a new curve is initialised with the arguments its
// Initialise takes.
template <class TBase, class TReadOnlyView, class TEditableView> class TCurveContainerOf
{
public:
    template <class... TArgs>
    explicit TCurveContainerOf(TArgs... args)
        : FBase(std::make_unique<TBase>()), FReadOnly(std::make_unique<TReadOnlyView>(FBase.get())),
          FEditable(std::make_unique<TEditableView>(FBase.get()))
    {
        FEditable->Initialise(args...);
    }
    TReadOnlyView *Locked() const { return FReadOnly.get(); }
    TEditableView *Editable() const { return FEditable.get(); }

private:
    std::unique_ptr<TBase> FBase;
    std::unique_ptr<TReadOnlyView> FReadOnly;
    std::unique_ptr<TEditableView> FEditable;
};

class TAveragePefByHourContainer
    : public TCurveContainerOf<TAveragePefByHourBase, TAveragePefByHourReadOnly, TAveragePefByHour>
{
public:
    using TCurveContainerOf::TCurveContainerOf;
};

class TAverageWorkPefByHourContainer
    : public TCurveContainerOf<TAverageWorkPefByHourBase, TAverageWorkPefByHourReadOnly,
                               TAverageWorkPefByHour>
{
public:
    using TCurveContainerOf::TCurveContainerOf;
};
