#pragma once
// Periods: maximal runs of consecutive days with the same work state (working, resting or not
// known), each with the statistics of its days' minima, means and maxima. They are the building
// blocks of the complexes and of the quality rules.

#include "analysis/uinterpobjects_pseudodaylist.h"
#include "foundation/jarnmath.h"
#include "foundation/jarntypes.h"

#include <functional>
#include <memory>
#include <vector>

// A TObject: a calculation makes one per run of days, from its arena.
class TOnePeriod : public TObject
{
public:
    // pseudoDays are the calculation's pseudo-days that FirstDay and LastDay index; nullptr when the
    // period stands alone, and then the pseudo-day figures below raise.
    TOnePeriod(int32_t firstDay, T3S working, const TPseudoDayListReadOnly *pseudoDays = nullptr);
    int32_t FirstDay() const { return FFirstDay; }
    int32_t Length() const { return FLength; }
    int32_t LastDay() const { return FFirstDay + FLength - 1; }
    T3S Working() const { return FWorking; }
    // The pseudo-day n days into the period; its first and last pseudo-day, and when they start and end.
    const TPseudoDayReadOnly *getPseudoDay(int32_t n) const;
    const TPseudoDayReadOnly *FirstPseudoDay() const { return getPseudoDay(0); }
    const TPseudoDayReadOnly *LastPseudoDay() const { return getPseudoDay(FLength - 1); }
    TDateTime StartDT() const { return FirstPseudoDay()->StartDT(); }
    TDateTime EndDT() const { return LastPseudoDay()->EndDT(); }
    // Statistics of the daily minima, means and maxima of the period's days that had readings.
    TExtendedMaxMinMeanTotalSDReadOnly *Mins() const { return FMins.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *Means() const { return FMeans.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *Maxs() const { return FMaxs.Locked(); }
    // Set by the quality check; false until then.
    bool Quality() const { return FQuality; }
    void setQuality(bool value) { FQuality = value; }

private:
    friend class TPeriodList;
    const TPseudoDayListReadOnly *FPseudoDays;
    int32_t FFirstDay;
    int32_t FLength = 0;
    T3S FWorking;
    TExtendedMaxMinMeanTotalSDContainer FMins;
    TExtendedMaxMinMeanTotalSDContainer FMeans;
    TExtendedMaxMinMeanTotalSDContainer FMaxs;
    bool FQuality = false;
};

using TPeriodItems = std::vector<std::unique_ptr<TOnePeriod>>;

class TPeriodListReadOnly
{
public:
    explicit TPeriodListReadOnly(TPeriodItems *items) : FItems(items) {}
    virtual ~TPeriodListReadOnly() = default;
    int32_t Count() const { return static_cast<int32_t>(FItems->size()); }
    // Out-of-range indexes raise ERangeError.
    TOnePeriod *getByIndex(int32_t i) const;
    // The first period from startIndex on that holds the day, with startIndex moved to it; nullptr
    // (startIndex unchanged) when none does.
    TOnePeriod *getByDayIndex(int32_t dayIndex, int32_t &startIndex) const;
    // The first period from startIndex on whose pseudo-days span the date-time (ends included), with
    // startIndex moved to it; nullptr (startIndex unchanged) when none does.
    TOnePeriod *getByDate(int32_t &startIndex, TDateTime dateTime) const;

protected:
    TPeriodItems *FItems;

private:
    // The first period from startIndex on that holds, with startIndex moved to it.
    TOnePeriod *FindFrom(int32_t &startIndex, const std::function<bool(const TOnePeriod &)> &holds) const;
};

class TPeriodList : public TPeriodListReadOnly
{
public:
    using TPeriodListReadOnly::TPeriodListReadOnly;
    void Add(std::unique_ptr<TOnePeriod> period);
    void Insert(int32_t index, std::unique_ptr<TOnePeriod> period);
    // Empties the list; the periods made from now on index the given pseudo-days.
    void Initialise(const TPseudoDayListReadOnly *pseudoDays = nullptr);
    // Called once per day in order with the accumulator of the day's readings (finalised): a change
    // of work state starts a new period.
    void Update(const TExtendedMaxMinMeanTotalSDReadOnly &dayPef, int32_t dayIndex, T3S working);
    void FinaliseOne(int32_t index);
    void Finalise();

private:
    const TPseudoDayListReadOnly *FPseudoDays = nullptr;
    T3S PWorking = tsNotSure;
};

class TPeriodListContainer
{
public:
    TPeriodListContainer();
    TPeriodListReadOnly *Locked() const { return FReadOnly.get(); }
    TPeriodList *Editable() const { return FEditable.get(); }

private:
    std::unique_ptr<TPeriodItems> FItems;
    std::unique_ptr<TPeriodListReadOnly> FReadOnly;
    std::unique_ptr<TPeriodList> FEditable;
};
