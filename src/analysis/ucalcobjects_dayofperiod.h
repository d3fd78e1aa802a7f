#pragma once
// Mean peak flow and diurnal variation of the first, second, third ... day of each run of work
// days, rest days, and day, afternoon and night shifts, so that a decline across a working week or
// a recovery across a holiday shows.

#include "foundation/jarnmath.h"
#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"

#include <memory>
#include <vector>

// The diurnal variation of one day: its range of readings as a percentage of the record's mean
// reading (WR) and of the predicted value (P).
struct TDVTypes
{
    float WR = 0;
    float P = 0;
};

class TAverageDayOfPeriodBase
{
public:
    TExtendedMaxMinMeanTotalSDContainer FPef;
    TExtendedMaxMinMeanTotalSDContainer FMeanDVP;
    TExtendedMaxMinMeanTotalSDContainer FMeanDVWR;
    int32_t FNumDays = 0;
};

class TAverageDayOfPeriodReadOnly
{
public:
    explicit TAverageDayOfPeriodReadOnly(TAverageDayOfPeriodBase *base) : FBase(base) {}
    virtual ~TAverageDayOfPeriodReadOnly() = default;
    TExtendedMaxMinMeanTotalSDReadOnly *Pef() const { return FBase->FPef.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *MeanDVP() const { return FBase->FMeanDVP.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *MeanDVWR() const { return FBase->FMeanDVWR.Locked(); }
    int32_t NumDays() const { return FBase->FNumDays; }

protected:
    TAverageDayOfPeriodBase *FBase;
};

class TAverageDayOfPeriod : public TAverageDayOfPeriodReadOnly
{
public:
    using TAverageDayOfPeriodReadOnly::TAverageDayOfPeriodReadOnly;
    TExtendedMaxMinMeanTotalSD *Pef() const { return FBase->FPef.Editable(); }
    TExtendedMaxMinMeanTotalSD *MeanDVP() const { return FBase->FMeanDVP.Editable(); }
    TExtendedMaxMinMeanTotalSD *MeanDVWR() const { return FBase->FMeanDVWR.Editable(); }
    void setNumDays(int32_t value) { FBase->FNumDays = value; }
};

class TAverageDayOfPeriodContainer
{
public:
    TAverageDayOfPeriodContainer();
    TAverageDayOfPeriodReadOnly *Locked() const { return FReadOnly.get(); }
    TAverageDayOfPeriod *Editable() const { return FEditable.get(); }

private:
    std::unique_ptr<TAverageDayOfPeriodBase> FBase;
    std::unique_ptr<TAverageDayOfPeriodReadOnly> FReadOnly;
    std::unique_ptr<TAverageDayOfPeriod> FEditable;
};

using TAverageDayOfPeriodItems = std::vector<std::unique_ptr<TAverageDayOfPeriodContainer>>;

// Item n holds day n + 1 of the runs.
class TAverageDayOfPeriodListReadOnly
{
public:
    explicit TAverageDayOfPeriodListReadOnly(TAverageDayOfPeriodItems *items) : FItems(items) {}
    virtual ~TAverageDayOfPeriodListReadOnly() = default;
    int32_t Count() const { return static_cast<int32_t>(FItems->size()); }
    // Out-of-range indexes raise ERangeError.
    TAverageDayOfPeriodReadOnly *getByIndex(int32_t index) const { return ContainerAt(index)->Locked(); }

protected:
    TAverageDayOfPeriodContainer *ContainerAt(int32_t index) const;
    TAverageDayOfPeriodItems *FItems;
};

class TAverageDayOfPeriodList : public TAverageDayOfPeriodListReadOnly
{
public:
    using TAverageDayOfPeriodListReadOnly::TAverageDayOfPeriodListReadOnly;
    TAverageDayOfPeriod *getByIndex(int32_t index) const { return ContainerAt(index)->Editable(); }
    void Add(std::unique_ptr<TAverageDayOfPeriodContainer> item);
    void Insert(int32_t index, std::unique_ptr<TAverageDayOfPeriodContainer> item);
    // A mean of exactly 0 (a day without readings) is left out; the list grows to reach the index.
    void Update(int32_t Index, const TDVTypes &DV, long double MeanPEF);
    // Empties the figures of every item; the items stay.
    void Initialise();
    void Finalise();
};

class TAverageDayOfPeriodListContainer
{
public:
    TAverageDayOfPeriodListContainer();
    TAverageDayOfPeriodListReadOnly *Locked() const { return FReadOnly.get(); }
    TAverageDayOfPeriodList *Editable() const { return FEditable.get(); }

private:
    std::unique_ptr<TAverageDayOfPeriodItems> FItems;
    std::unique_ptr<TAverageDayOfPeriodListReadOnly> FReadOnly;
    std::unique_ptr<TAverageDayOfPeriodList> FEditable;
};

class TAverageDayOfPeriodByShift
{
public:
    TAverageDayOfPeriodListReadOnly *Work() const { return FWork.Locked(); }
    TAverageDayOfPeriodListReadOnly *Rest() const { return FRest.Locked(); }
    TAverageDayOfPeriodListReadOnly *Day() const { return FDay.Locked(); }
    TAverageDayOfPeriodListReadOnly *Afternoon() const { return FAfternoon.Locked(); }
    TAverageDayOfPeriodListReadOnly *Night() const { return FNight.Locked(); }
    void Initialise();
    // periodDay and shiftDay are the day's 1-based positions in its run of days with the same work
    // state and in its run of days with the same shift.
    void Update(T3S working, int32_t periodDay, const TDVTypes &DV, long double MeanPEF, int32_t shiftDay,
                TelvoShiftType shift);
    void Finalise();

private:
    TAverageDayOfPeriodListContainer FWork;
    TAverageDayOfPeriodListContainer FRest;
    TAverageDayOfPeriodListContainer FDay;
    TAverageDayOfPeriodListContainer FAfternoon;
    TAverageDayOfPeriodListContainer FNight;
};
