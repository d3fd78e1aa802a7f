#pragma once
// Ready-made typed lists for plain values. Date ranges and points are full-grade lists; each family
// shows the pattern every data-object list follows: a base, two views, a container, and the five
// list roles that add only equality, the copy factory and the sort order.

#include "jarnlists.h"

// Date ranges

class TJarnDateRangeBase : public TJarnBaseListObject
{
public:
    TDateTime FStartDT = 0;
    TDateTime FEndDT = 0;
    QString FDescription;
};

class TJarnDateRangeReadOnly : public TJarnAccessListObject
{
public:
    explicit TJarnDateRangeReadOnly(TJarnDateRangeBase *base) : FBase(base) {}
    void AssignFrom(const TJarnAccessListObject &source) override;
    TDateTime StartDT() const { return FBase->FStartDT; }
    TDateTime EndDT() const { return FBase->FEndDT; }
    const QString &Description() const { return FBase->FDescription; }
    // Start, end and description all equal (the description with case).
    bool EqualTo(const TJarnDateRangeReadOnly &other) const;

protected:
    TJarnDateRangeBase *FBase;
};

class TJarnDateRange : public TJarnDateRangeReadOnly
{
public:
    using TJarnDateRangeReadOnly::TJarnDateRangeReadOnly;
    void setStartDT(TDateTime value);
    void setEndDT(TDateTime value);
    void setDescription(const QString &value);
    void Copy(const TJarnDateRangeReadOnly &source);
};

class TJarnDateRangeContainer
    : public TJarnContainerListObjectOf<TJarnDateRangeBase, TJarnDateRangeReadOnly, TJarnDateRange>
{
public:
    TJarnDateRangeContainer(TDateTime startDT, TDateTime endDT, const QString &description);
    explicit TJarnDateRangeContainer(const TJarnDateRangeReadOnly &source);
    TJarnDateRangeReadOnly *ReadOnlyDateRange() const { return Locked(); }
    TJarnDateRange *EditableDateRange() const { return Editable(); }
};

class TJarnDateRangeListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;
};

class TJarnDateRangeListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

class TJarnDateRangeListReadOnly : public TJarnListReadOnly
{
public:
    using TJarnListReadOnly::TJarnListReadOnly;
    TJarnDateRangeReadOnly *getDateRangeReadOnly(int index) const;
    bool Equal(const TJarnListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TJarnDateRangeReadOnly *view, int firstIndex = 0) const
    {
        return IndexOfEqual(view, firstIndex);
    }
};

class TJarnDateRangeList : public TJarnList
{
public:
    using TJarnList::TJarnList;
    TJarnDateRangeReadOnly *getDateRangeReadOnly(int index) const;
    bool Equal(const TJarnListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TJarnDateRangeReadOnly *view, int firstIndex = 0) const
    {
        return IndexOfEqual(view, firstIndex);
    }
    TJarnDateRangeContainer *getDateRange(int index) const;
    void setDateRange(int index, std::unique_ptr<TJarnDateRangeContainer> &container)
    {
        SetObject(index, container);
    }
    void Copy(const TJarnListReadOnly &other) { CopyFrom(other); }
    void Add(std::unique_ptr<TJarnDateRangeContainer> &container) { AddItem(container); }
    void Add(TDateTime startDT, TDateTime endDT, const QString &description);
    void Insert(int index, std::unique_ptr<TJarnDateRangeContainer> &container)
    {
        InsertItem(index, container);
    }

protected:
    void DoSort() override;
};

class TJarnDateRangeListContainer
    : public TJarnListContainerOf<TJarnDateRangeListBaseReadOnly, TJarnDateRangeListBase,
                                  TJarnDateRangeListReadOnly, TJarnDateRangeList>
{
};

// Points

class TJarnFloatPointBase : public TJarnBaseListObject
{
public:
    long double FX = 0;
    long double FY = 0;
};

class TJarnFloatPointReadOnly : public TJarnAccessListObject
{
public:
    explicit TJarnFloatPointReadOnly(TJarnFloatPointBase *base) : FBase(base) {}
    void AssignFrom(const TJarnAccessListObject &source) override;
    long double X() const { return FBase->FX; }
    long double Y() const { return FBase->FY; }
    // X and Y both exactly equal.
    bool EqualTo(const TJarnFloatPointReadOnly &other) const;

protected:
    TJarnFloatPointBase *FBase;
};

class TJarnFloatPoint : public TJarnFloatPointReadOnly
{
public:
    using TJarnFloatPointReadOnly::TJarnFloatPointReadOnly;
    void setX(long double value);
    void setY(long double value);
    void Copy(const TJarnFloatPointReadOnly &source);
};

class TJarnFloatPointContainer
    : public TJarnContainerListObjectOf<TJarnFloatPointBase, TJarnFloatPointReadOnly, TJarnFloatPoint>
{
public:
    TJarnFloatPointContainer(long double x, long double y);
    explicit TJarnFloatPointContainer(const TJarnFloatPointReadOnly &source);
};

class TJarnFloatPointListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;
};

class TJarnFloatPointListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

class TJarnFloatPointListReadOnly : public TJarnListReadOnly
{
public:
    using TJarnListReadOnly::TJarnListReadOnly;
    TJarnFloatPointReadOnly *getPointReadOnly(int index) const;
    bool Equal(const TJarnListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TJarnFloatPointReadOnly *view, int firstIndex = 0) const
    {
        return IndexOfEqual(view, firstIndex);
    }
};

class TJarnFloatPointList : public TJarnList
{
public:
    using TJarnList::TJarnList;
    TJarnFloatPointReadOnly *getPointReadOnly(int index) const;
    bool Equal(const TJarnListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TJarnFloatPointReadOnly *view, int firstIndex = 0) const
    {
        return IndexOfEqual(view, firstIndex);
    }
    TJarnFloatPointContainer *getPoint(int index) const;
    void setPoint(int index, std::unique_ptr<TJarnFloatPointContainer> &container)
    {
        SetObject(index, container);
    }
    void Copy(const TJarnListReadOnly &other) { CopyFrom(other); }
    void Add(std::unique_ptr<TJarnFloatPointContainer> &container) { AddItem(container); }
    void Insert(int index, std::unique_ptr<TJarnFloatPointContainer> &container)
    {
        InsertItem(index, container);
    }

protected:
    void DoSort() override;
};

class TJarnFloatPointListContainer
    : public TJarnListContainerOf<TJarnFloatPointListBaseReadOnly, TJarnFloatPointListBase,
                                  TJarnFloatPointListReadOnly, TJarnFloatPointList>
{
};
