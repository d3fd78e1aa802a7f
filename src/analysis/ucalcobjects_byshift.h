/*
 * Keeps one set of accumulators and offers it through two views, a read-only one and an editable
 * one derived from it. Both views point at the same base object, so what is written through the
 * editable view shows at once through the read-only one. The container owns the base and both
 * views: code that fills the figures takes Editable(), code that reads them takes Locked().
 */
#pragma once
// Six accumulators side by side: the whole record, all work days, day, afternoon and night shifts,
// and rest days. What is fed where is the caller's choice.

#include "foundation/jarnmath.h"

#include <memory>

class TMeanExtendedByShiftBase
{
public:
    TExtendedMaxMinMeanTotalSDContainer FWholeRecord;
    TExtendedMaxMinMeanTotalSDContainer FWork;
    TExtendedMaxMinMeanTotalSDContainer FDay;
    TExtendedMaxMinMeanTotalSDContainer FAfternoon;
    TExtendedMaxMinMeanTotalSDContainer FNight;
    TExtendedMaxMinMeanTotalSDContainer FRest;
};

class TMeanExtendedByShiftReadOnly
{
public:
    explicit TMeanExtendedByShiftReadOnly(TMeanExtendedByShiftBase *base) : FBase(base) {}
    virtual ~TMeanExtendedByShiftReadOnly() = default;
    TExtendedMaxMinMeanTotalSDReadOnly *WholeRecord() const { return FBase->FWholeRecord.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *Work() const { return FBase->FWork.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *Day() const { return FBase->FDay.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *Afternoon() const { return FBase->FAfternoon.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *Night() const { return FBase->FNight.Locked(); }
    TExtendedMaxMinMeanTotalSDReadOnly *Rest() const { return FBase->FRest.Locked(); }

protected:
    // Not owned: the base has to outlive the view, which the container sees to.
    TMeanExtendedByShiftBase *FBase;
};

class TMeanExtendedByShift : public TMeanExtendedByShiftReadOnly
{
public:
    using TMeanExtendedByShiftReadOnly::TMeanExtendedByShiftReadOnly;
    // These getters hide those of the same name in the parent class rather than override them, so
    // the static type of the pointer decides which side a caller gets.
    TExtendedMaxMinMeanTotalSD *WholeRecord() const { return FBase->FWholeRecord.Editable(); }
    TExtendedMaxMinMeanTotalSD *Work() const { return FBase->FWork.Editable(); }
    TExtendedMaxMinMeanTotalSD *Day() const { return FBase->FDay.Editable(); }
    TExtendedMaxMinMeanTotalSD *Afternoon() const { return FBase->FAfternoon.Editable(); }
    TExtendedMaxMinMeanTotalSD *Night() const { return FBase->FNight.Editable(); }
    TExtendedMaxMinMeanTotalSD *Rest() const { return FBase->FRest.Editable(); }
    void Initialise();
    void Finalise();
    void Copy(const TMeanExtendedByShiftReadOnly &source);
};

class TMeanExtendedByShiftContainer
{
public:
    TMeanExtendedByShiftContainer();
    TMeanExtendedByShiftReadOnly *Locked() const { return FReadOnly.get(); }
    TMeanExtendedByShift *Editable() const { return FEditable.get(); }

private:
    // Declared first because members are built in this order and destroyed in reverse: both views
    // are given FBase.get() and must not outlast it.
    std::unique_ptr<TMeanExtendedByShiftBase> FBase;
    std::unique_ptr<TMeanExtendedByShiftReadOnly> FReadOnly;
    std::unique_ptr<TMeanExtendedByShift> FEditable;
};
