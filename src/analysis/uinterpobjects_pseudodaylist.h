#pragma once
// The list of pseudo-days that the interpreter passes from step to step and that every calculation
// reads, with the data that belong to the whole list (reading type, predicted value, reading limits,
// the steps that shaped it) and flat, time-ordered views of all its items. The owning grade holds its
// pseudo-days; the non-owning grade refers to pseudo-days another list owns, so that a step can pass
// its input on without copying it.

#include "analysis/uinterpobjects_pseudoday.h"

#include <bitset>

using TelvoShiftTypes = std::bitset<osGenericWork + 1>;

class TPseudoDayListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;

    TPseudoDayTypes FDayTypes;
    TDFReadingType FReadingType = ortPEF;
    float FLowerReadingLimit = 0;
    float FUpperReadingLimit = 0;
    float FPredicted = 0;
    bool FCurrentDayConformity = false;
    TSpirometryItemReferences FLinearList;
    TSpirometryItemReferences FAllExposuresLinearList;
};

class TPseudoDayListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

class TPseudoDayListReadOnly : public TJarnListReadOnly
{
public:
    using TJarnListReadOnly::TJarnListReadOnly;

    const TPseudoDayReadOnly *getPseudoDayReadOnly(int i) const;
    const TPseudoDayReadOnly *getByIndex(int i) const { return getPseudoDayReadOnly(i); }
    // The container of the pseudo-day at i, for a list that refers to it without owning it.
    TPseudoDayContainer *getContainer(int i) const;
    bool Equal(const TJarnListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TPseudoDayReadOnly *day, int firstIndex = 0) const
    {
        return IndexOfEqual(day, firstIndex);
    }

    float Predicted() const { return Data().FPredicted; }
    const TPseudoDayTypes &DayTypes() const { return Data().FDayTypes; }
    TDFReadingType ReadingType() const { return Data().FReadingType; }
    bool CurrentDayConformity() const { return Data().FCurrentDayConformity; }
    float LowerReadingLimit() const { return Data().FLowerReadingLimit; }
    float UpperReadingLimit() const { return Data().FUpperReadingLimit; }
    const TSpirometryItemReferences &Linearlist() const { return Data().FLinearList; }
    const TSpirometryItemReferences &AllExposuresLinearlist() const { return Data().FAllExposuresLinearList; }

    // Of the first and the last pseudo-day; an empty list raises.
    TDateTime StartDateTime() const;
    TDateTime EndDateTime() const;
    TDateTime StartDate() const;
    TDateTime EndDate() const;

    // Rebuilds the flat lists from the pseudo-days as they are now.
    void SyncLinearList() const;
    // Moves day and item on to the next item of those types, across days; both -1 when there is none.
    void NextEvent(const TelvoEventTypes &events, int &day, int &item) const;
    TelvoShiftTypes getShiftTypes() const;
    TelvoShiftTypes getWorkingShiftTypes() const;
    int getNumWorkingShiftTypes() const;
    QString DescribeDay(int day) const;
    // One line about an interpreted reading; empty when either index is out of range.
    QString DescribeReading(int day, int item, bool &mustShow, bool includeDateTime) const;

protected:
    TPseudoDayListBaseReadOnly &Data() const
    {
        return *static_cast<TPseudoDayListBaseReadOnly *>(FReadOnlyBase);
    }
};

class TPseudoDayList : public TJarnList
{
public:
    using TJarnList::TJarnList;

    TPseudoDayContainer *getPseudoDay(int i) const;
    void setPseudoDay(int i, std::unique_ptr<TPseudoDayContainer> &day) { SetObject(i, day); }
    void Add(std::unique_ptr<TPseudoDayContainer> &day) { AddItem(day); }
    void Insert(int i, std::unique_ptr<TPseudoDayContainer> &day) { InsertItem(i, day); }
    // For the non-owning grade: refers to a pseudo-day that another list owns.
    void AddReference(TPseudoDayContainer *day) { AddItem(static_cast<TJarnContainerListObject *>(day)); }

    // Copies (or, in the non-owning grade, refers to) the other list's pseudo-days, then its list data.
    void Copy(const TPseudoDayListReadOnly &other);
    // The reading type, limits, day types, predicted value and conformity; not the linear lists.
    void CopyNonListData(const TPseudoDayListReadOnly &other);
    void setDayTypes(const TPseudoDayTypes &value) { Data().FDayTypes = value; }
    void setReadingType(TDFReadingType value) { Data().FReadingType = value; }
    void setLowerReadingLimit(float value) { Data().FLowerReadingLimit = value; }
    void setUpperReadingLimit(float value) { Data().FUpperReadingLimit = value; }
    void setCurrentDayConformity(bool value) { Data().FCurrentDayConformity = value; }
    void setPredicted(float value) { Data().FPredicted = value; }
    TSpirometryItemReferences &Linearlist() const { return Data().FLinearList; }

    void setShiftData();
    void setOriginalShiftData();
    void setWakingReadingData();
    void setStartEndTimes();
    // Attaches to each pseudo-day the comments whose dates overlap it; an excluding one marks it Excluded.
    void markComments(const TTelvoCommentListReadOnly &comments);

protected:
    void DoSort() override;

private:
    TPseudoDayListBaseReadOnly &Data() const
    {
        return *static_cast<TPseudoDayListBaseReadOnly *>(FReadOnlyBase);
    }
};

class TPseudoDayListContainer
    : public TJarnListContainerOf<TPseudoDayListBaseReadOnly, TPseudoDayListBase, TPseudoDayListReadOnly,
                                  TPseudoDayList, TPseudoDayContainer>
{
};

// Refers to pseudo-days owned by another list; valid only while that list keeps them.
class TPseudoDayReadOnlyObjectListContainer : public TPseudoDayListContainer
{
public:
    TPseudoDayReadOnlyObjectListContainer() { Editable()->setFreeObjects(false); }
};
