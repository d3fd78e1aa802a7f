#pragma once
// The marks of a date-time strip: each a date-time, the object it stands for and its vertical place on
// the strip, in a list of the container framework, so that the strip hears of every change to its marks
// through the list's notifier and places them again at once.
//
// Ownership: a mark refers to its object (a timeline item's container, say) and never frees it; the
// list owns its marks.

#include "foundation/jarnlists.h"

class TJarnDTMarkBase : public TJarnBaseListObject
{
public:
    TDateTime FDT = 0;
    TObject *FDTO = nullptr;
    int FY = 0;
};

class TJarnDTMarkReadOnly : public TJarnAccessListObject
{
public:
    explicit TJarnDTMarkReadOnly(TJarnDTMarkBase *base) : FBase(base) {}
    void AssignFrom(const TJarnAccessListObject &source) override;
    TDateTime DT() const { return FBase->FDT; }
    TObject *DTObject() const { return FBase->FDTO; }
    // The mark's pixel row in its strip.
    int Y() const { return FBase->FY; }
    // Same date-time, same object and same place.
    bool EqualTo(const TJarnDTMarkReadOnly &other) const;

protected:
    TJarnDTMarkBase *FBase;
};

class TJarnDTMark : public TJarnDTMarkReadOnly
{
public:
    using TJarnDTMarkReadOnly::TJarnDTMarkReadOnly;
    void setDT(TDateTime value);
    void setDTObject(TObject *value);
    void setY(int value);
    void Copy(const TJarnDTMarkReadOnly &source);
};

class TJarnDTMarkContainer
    : public TJarnContainerListObjectOf<TJarnDTMarkBase, TJarnDTMarkReadOnly, TJarnDTMark>
{
public:
    // At place 0 until its strip places it.
    TJarnDTMarkContainer(TObject *dto, TDateTime dt);
    // The date-time and object of the mark.
    explicit TJarnDTMarkContainer(const TJarnDTMarkReadOnly &source);
};

class TJarnDTMarkListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;
};

class TJarnDTMarkListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

class TJarnDTMarkListReadOnly : public TJarnListReadOnly
{
public:
    using TJarnListReadOnly::TJarnListReadOnly;
    TJarnDTMarkReadOnly *getDTMarkReadOnly(int index) const;
    bool Equal(const TJarnListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TJarnDTMarkReadOnly *mark, int firstIndex = 0) const { return IndexOfEqual(mark, firstIndex); }
};

class TJarnDTMarkList : public TJarnList
{
public:
    using TJarnList::TJarnList;
    TJarnDTMarkReadOnly *getDTMarkReadOnly(int index) const;
    TJarnDTMarkContainer *getDTMark(int index) const;
    void setDTMark(int index, std::unique_ptr<TJarnDTMarkContainer> &container) { SetObject(index, container); }
    void Copy(const TJarnListReadOnly &other) { CopyFrom(other); }
    void Add(std::unique_ptr<TJarnDTMarkContainer> &container) { AddItem(container); }
    void Add(TObject *dto, TDateTime dt);
    void Insert(int index, std::unique_ptr<TJarnDTMarkContainer> &container) { InsertItem(index, container); }

protected:
    // By date-time.
    void DoSort() override;
};

class TJarnDTMarkListContainer
    : public TJarnListContainerOf<TJarnDTMarkListBaseReadOnly, TJarnDTMarkListBase, TJarnDTMarkListReadOnly,
                                  TJarnDTMarkList, TJarnDTMarkContainer>
{
};
