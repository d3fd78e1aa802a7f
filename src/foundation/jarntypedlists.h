/*
 * Declares two kinds of list. In the first, a container owns a base object and hands out a
 * read-only and an editable view; the list works on containers, and a policy class supplies
 * equality and copying. In the second, a value passed to Add or Insert is wrapped in a small box,
 * and templates reach it through the member pointer in a descriptor such as TIntegerBox. Typed
 * names like getInteger are thin wrappers over those templates. Writing through SetValue changes
 * the box without telling the list, so keeping a sorted list in order is then up to the caller.
 */
#pragma once
// Ready-made typed lists for plain values. Date ranges and points are full-grade lists; each family
// shows the pattern every data-object list follows: a base, two views, a container, and the five
// list roles that add only equality, the copy factory and the sort order. Integers, pairs of
// integers, extended numbers, Booleans and tri-states are single-value lists of boxes; one template
// per role serves them all, given the box, its field, the order and the default value.

#include "foundation/jarnlists.h"
#include "foundation/jarnlists_lighter.h"
#include "foundation/jarntypes.h"

// Date ranges

class TJarnDateRangeBase : public TJarnBaseListObject
{
public:
    // Start and end are stored as given: nothing here requires the end to come after the start.
    TDateTime FStartDT = 0;
    TDateTime FEndDT = 0;
    QString FDescription;
};

// A view holds a plain pointer to the base and does not own it, so it must not be used after that
// base is gone.
class TJarnDateRangeReadOnly : public TJarnAccessListObject
{
public:
    explicit TJarnDateRangeReadOnly(TJarnDateRangeBase *base) : FBase(base) {}
    // Writes to the base even though the class is otherwise for reading, and takes the general
    // view type so that code without knowledge of the item type can call it.
    void AssignFrom(const TJarnAccessListObject &source) override;
    TDateTime StartDT() const { return FBase->FStartDT; }
    TDateTime EndDT() const { return FBase->FEndDT; }
    // A reference to the stored string, not a copy: it follows later edits and is valid as long as
    // the base exists.
    const QString &Description() const { return FBase->FDescription; }
    // Start, end and description all equal (the description with case).
    bool EqualTo(const TJarnDateRangeReadOnly &other) const;

protected:
    TJarnDateRangeBase *FBase;
};

// Adds writing but no data of its own. Each setter is a separate edit; to change all three values
// as one edit, use Copy.
class TJarnDateRange : public TJarnDateRangeReadOnly
{
public:
    using TJarnDateRangeReadOnly::TJarnDateRangeReadOnly;
    void setStartDT(TDateTime value);
    void setEndDT(TDateTime value);
    void setDescription(const QString &value);
    void Copy(const TJarnDateRangeReadOnly &source);
};

// Names the base, the read-only view and the editable view for the container template, which
// supplies Locked and Editable.
class TJarnDateRangeContainer
    : public TJarnContainerListObjectOf<TJarnDateRangeBase, TJarnDateRangeReadOnly, TJarnDateRange>
{
public:
    TJarnDateRangeContainer(TDateTime startDT, TDateTime endDT, const QString &description);
    // Explicit, so that passing a view where a container is expected does not silently create a
    // copy.
    explicit TJarnDateRangeContainer(const TJarnDateRangeReadOnly &source);
    TJarnDateRangeReadOnly *ReadOnlyDateRange() const { return Locked(); }
    TJarnDateRange *EditableDateRange() const { return Editable(); }
};

// The equality rule for the lists: it turns two general views into date ranges and leaves the
// comparison to the item's own EqualTo.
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
    // Returns a new container owned by the caller, built from the values seen through the view.
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

class TJarnDateRangeListReadOnly : public TJarnListReadOnly
{
public:
    using TJarnListReadOnly::TJarnListReadOnly;
    TJarnDateRangeReadOnly *getDateRangeReadOnly(int index) const;
    // Takes any general read-only list, so the compiler does not check that the other one holds
    // date ranges; the item comparison therefore uses checked casts.
    bool Equal(const TJarnListReadOnly &other) const { return EqualItems(other); }
    // The typed parameter keeps views of other item types out at compile time, which IndexOfEqual
    // alone would not do.
    int IndexOf(const TJarnDateRangeReadOnly *view, int firstIndex = 0) const
    {
        return IndexOfEqual(view, firstIndex);
    }
};

// Derives from the general editable list and not from the read-only date range list, which is why
// the typed reading methods are declared again here.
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
    // Returns a plain pointer, so the caller does not own the container and must not delete it.
    TJarnDateRangeContainer *getDateRange(int index) const;
    // The container comes by reference to the caller's unique_ptr, here and in Add and Insert, so
    // a named pointer is needed: a temporary will not bind.
    void setDateRange(int index, std::unique_ptr<TJarnDateRangeContainer> &container)
    {
        SetObject(index, container);
    }
    void Copy(const TJarnListReadOnly &other) { CopyFrom(other); }
    void Add(std::unique_ptr<TJarnDateRangeContainer> &container) { AddItem(container); }
    // Builds the container from the three values, for callers that have none yet.
    void Add(TDateTime startDT, TDateTime endDT, const QString &description);
    void Insert(int index, std::unique_ptr<TJarnDateRangeContainer> &container)
    {
        InsertItem(index, container);
    }

protected:
    // Ascending by start.
    void DoSort() override;
};

// Brings the five list roles together with the item container; the order of the template arguments
// matters, policies first, then the lists.
class TJarnDateRangeListContainer
    : public TJarnListContainerOf<TJarnDateRangeListBaseReadOnly, TJarnDateRangeListBase,
                                  TJarnDateRangeListReadOnly, TJarnDateRangeList, TJarnDateRangeContainer>
{
};

// Points

class TJarnFloatPointBase : public TJarnBaseListObject
{
public:
    long double FX = 0;
    long double FY = 0;
};

// Same arrangement as the date range view: a borrowed pointer to the base, shared by way of the
// protected field with the editable class below.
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

// Moving a point with setX and then setY makes two separate edits, with a half-moved point in
// between; Copy changes both coordinates in one.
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

// Passes the comparison on to the points themselves, so two separate points with the same
// coordinates are equal.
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
    // Makes an independent point with the same coordinates, owned by the caller.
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

// Unlike the date range list it has no Add taking plain values: the caller builds a
// TJarnFloatPointContainer first.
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
    // Ascending by squared distance from the origin, so points on the same circle around it are
    // ties.
    void DoSort() override;
};

class TJarnFloatPointListContainer
    : public TJarnListContainerOf<TJarnFloatPointListBaseReadOnly, TJarnFloatPointListBase,
                                  TJarnFloatPointListReadOnly, TJarnFloatPointList, TJarnFloatPointContainer>
{
};

// Single-value boxes, always owned by their list

class TIntegerObject : public TObject
{
public:
    // Explicit, so a plain number is never turned into a box unnoticed. The field is public
    // because the descriptor further down takes a pointer to it.
    explicit TIntegerObject(int32_t value = 0) : FInteger(value) {}
    int32_t FInteger;
};

struct TTwoIntegers
{
    // Serves as default constructor, giving (0, 0), and also converts from a single number: 5
    // becomes (5, 0).
    TTwoIntegers(int32_t i1 = 0, int32_t i2 = 0) : integer1(i1), integer2(i2) {}
    // Compares both members; the equality policy depends on this operator.
    bool operator==(const TTwoIntegers &other) const = default;
    int32_t integer1;
    int32_t integer2;
};

class TTwoIntegersObject : public TObject
{
public:
    explicit TTwoIntegersObject(TTwoIntegers value = {}) : FTwoIntegers(value) {}
    TTwoIntegers FTwoIntegers;
};

class TExtendedObject : public TObject
{
public:
    explicit TExtendedObject(long double value = 0) : FExtended(value) {}
    long double FExtended;
};

class TBooleanObject : public TObject
{
public:
    explicit TBooleanObject(bool value = false) : FBoolean(value) {}
    bool FBoolean;
};

class TT3SObject : public TObject
{
public:
    // A box made without a value starts as tsNotSure.
    explicit TT3SObject(T3S value = tsNotSure) : FT3S(value) {}
    T3S FT3S;
};

class TDateObject : public TObject
{
public:
    explicit TDateObject(TDateTime value = 0) : FDate(value) {}
    TDateTime FDate;
};

// What the single-value templates need of a box type: its field, the order and the default value.
// Every order compares with < so that no subtraction can overflow.
template <class T> int CompareValues(const T &a, const T &b)
{
    // 3 against 5 gives 0 - 1 = -1, 5 against 3 gives 1, and equal values give 0, so sorting is
    // ascending.
    return (b < a) - (a < b);
}

// A compile-time description with no data of its own. A new single-value list needs a box class
// and one such struct with the same four names.
struct TIntegerBox
{
    using TBox = TIntegerObject;
    using TValue = int32_t;
    // A pointer to a member, not to an object: the templates combine it with a particular box to
    // reach that box's value.
    static constexpr TValue TBox::*Field = &TBox::FInteger;
    static int Compare(TValue a, TValue b) { return CompareValues(a, b); }
};

struct TTwoIntegersBox
{
    using TBox = TTwoIntegersObject;
    using TValue = TTwoIntegers;
    static constexpr TValue TBox::*Field = &TBox::FTwoIntegers;
    static int Compare(const TValue &a, const TValue &b)
    {
        // The first integer decides and the second settles ties: (1, 9) comes before (2, 0), which
        // comes before (2, 3).
        const int first = CompareValues(a.integer1, b.integer1);
        return first != 0 ? first : CompareValues(a.integer2, b.integer2);
    }
};

struct TExtendedBox
{
    using TBox = TExtendedObject;
    using TValue = long double;
    static constexpr TValue TBox::*Field = &TBox::FExtended;
    static int Compare(TValue a, TValue b) { return CompareValues(a, b); }
};

struct TBooleanBox
{
    using TBox = TBooleanObject;
    using TValue = bool;
    static constexpr TValue TBox::*Field = &TBox::FBoolean;
    // False sorts before true.
    static int Compare(TValue a, TValue b) { return CompareValues(a, b); }
};

struct TT3SBox
{
    using TBox = TT3SObject;
    using TValue = T3S;
    static constexpr TValue TBox::*Field = &TBox::FT3S;
    // The order follows the numeric values of the enumerators, so renumbering T3S would change how
    // these lists sort.
    static int Compare(TValue a, TValue b) { return CompareValues(static_cast<int>(a), static_cast<int>(b)); }
};

struct TDateBox
{
    using TBox = TDateObject;
    using TValue = TDateTime;
    static constexpr TValue TBox::*Field = &TBox::FDate;
    // Compares the whole value, so two times on the same day are ordered as well.
    static int Compare(TValue a, TValue b) { return CompareValues(a, b); }
};

template <class Box> const typename Box::TValue &BoxValue(const TObject *box)
{
    // The box must not be null and must be of the descriptor's type. The result refers into the
    // box, so it ends with the box and shows later writes to it.
    return CheckedCast<typename Box::TBox>(*box).*Box::Field;
}

template <class Box> class TSingleValuePolicyBase : public TJarnListSingleValueBaseReadOnly
{
public:
    using TJarnListSingleValueBaseReadOnly::TJarnListSingleValueBaseReadOnly;
    bool EqualTo(const TObject *a, const TObject *b) const override
    {
        // Uses the value type's own equality and not the sort order; for floating-point values
        // this means an exact match.
        return BoxValue<Box>(a) == BoxValue<Box>(b);
    }
};

template <class Box> class TSingleValueEditingBase : public TJarnListSingleValueBase
{
public:
    using TJarnListSingleValueBase::TJarnListSingleValueBase;
    std::unique_ptr<TObject> CreateItemCopy(const TObject &box) const override
    {
        // Creates a new box from the value, so the copy shares nothing with the original.
        return std::make_unique<typename Box::TBox>(BoxValue<Box>(&box));
    }
};

template <class Box> class TSingleValueListReadOnlyOf : public TJarnListSingleValueReadOnly
{
public:
    using TValue = typename Box::TValue;
    using TJarnListSingleValueReadOnly::TJarnListSingleValueReadOnly;
    // Hands out a reference into the list's box; copy the value if it must outlast the entry.
    const TValue &Value(int index) const { return BoxValue<Box>(BoxAt(index)); }
    int IndexOf(const TValue &value, int firstIndex = 0) const
    {
        // The search compares boxes, so the value is put in a temporary one on the stack, which
        // lives just for this call.
        const typename Box::TBox probe(value);
        return IndexOfItem(probe, firstIndex);
    }
    bool Equal(const TJarnListSingleValueReadOnly &other) const { return EqualItems(other); }
};

template <class Box> class TSingleValueListOf : public TJarnListSingleValue
{
public:
    using TValue = typename Box::TValue;
    using TJarnListSingleValue::TJarnListSingleValue;
    const TValue &Value(int index) const { return BoxValue<Box>(BoxAt(index)); }
    int IndexOf(const TValue &value, int firstIndex = 0) const
    {
        const typename Box::TBox probe(value);
        return IndexOfItem(probe, firstIndex);
    }
    bool Equal(const TJarnListSingleValueReadOnly &other) const { return EqualItems(other); }
    // Writes straight into the box: no duplicate check, no re-sort, no announcement.
    void SetValue(int index, const TValue &value)
    {
        // The cast is unchecked, unlike the one used for reading, and relies on the entry being
        // the box type that Add and Insert create.
        static_cast<typename Box::TBox *>(BoxAt(index))->*Box::Field = value;
    }
    // The new box is passed as a temporary, so the caller keeps no pointer to it.
    void Add(const TValue &value) { AddItem(std::make_unique<typename Box::TBox>(value)); }
    void Insert(int index, const TValue &value)
    {
        InsertItem(index, std::make_unique<typename Box::TBox>(value));
    }
    void Copy(const TJarnListSingleValueReadOnly &other) { CopyFrom(other); }
    void SetCount(int count) override
    {
        // The number of additions is fixed before the loop, so it ends even if an Add leaves the
        // count unchanged. Growing from 3 to 5 makes two calls, each with the type's empty value,
        // such as 0 or false.
        for (int missing = count - Count(); missing > 0; --missing)
            Add(TValue());
        // Shrinks from the end, so the front entries keep their indexes. A negative count is
        // treated as 0 and empties the list.
        while (Count() > std::max(count, 0))
            Delete(Count() - 1);
    }
    void Sort() override
    {
        SortWith([](const TObject *a, const TObject *b) {
            // One comparison serves every box type, since the descriptor carries the order.
            return Box::Compare(BoxValue<Box>(a), BoxValue<Box>(b));
        });
    }

protected:
    // Gives the general list the class of box that belongs in it.
    TJarnClassRef ItemClass() const override { return ClassRefOf<typename Box::TBox>(); }
};

// Integers

using TIntegerListBaseReadOnly = TSingleValuePolicyBase<TIntegerBox>;
using TIntegerListBase = TSingleValueEditingBase<TIntegerBox>;

class TIntegerListReadOnly : public TSingleValueListReadOnlyOf<TIntegerBox>
{
public:
    using TSingleValueListReadOnlyOf::TSingleValueListReadOnlyOf;
    // Returns a copy, so unlike the reference from Value it is unaffected by later changes to the
    // entry.
    int32_t getInteger(int index) const { return Value(index); }
};

class TIntegerList : public TSingleValueListOf<TIntegerBox>
{
public:
    using TSingleValueListOf::Add;
    using TSingleValueListOf::TSingleValueListOf;
    int32_t getInteger(int index) const { return Value(index); }
    // The new value stays at its index even where the sort order would place it elsewhere.
    void setInteger(int index, int32_t value) { SetValue(index, value); }
    // Takes entries from another list in addition to those present, where Copy goes through
    // CopyFrom. The using-declaration for Add is needed because this overload would otherwise hide
    // the one that takes a number.
    void Add(const TJarnListSingleValueReadOnly &other) { AddFrom(other); }
};

class TIntegerListContainer
    : public TJarnListSingleValueContainerOf<TIntegerListBaseReadOnly, TIntegerListBase, TIntegerListReadOnly,
                                             TIntegerList>
{
};

// Pairs of integers

using TTwoIntegersListBaseReadOnly = TSingleValuePolicyBase<TTwoIntegersBox>;
using TTwoIntegersListBase = TSingleValueEditingBase<TTwoIntegersBox>;

class TTwoIntegersListReadOnly : public TSingleValueListReadOnlyOf<TTwoIntegersBox>
{
public:
    using TSingleValueListReadOnlyOf::TSingleValueListReadOnlyOf;
    TTwoIntegers getTwoIntegers(int index) const { return Value(index); }
};

class TTwoIntegersList : public TSingleValueListOf<TTwoIntegersBox>
{
public:
    using TSingleValueListOf::Add;
    using TSingleValueListOf::TSingleValueListOf;
    TTwoIntegers getTwoIntegers(int index) const { return Value(index); }
    // Unlike the other single-value setters this one re-sorts a sorted list, else announces lntEdit.
    void setTwoIntegers(int index, const TTwoIntegers &value)
    {
        SetValue(index, value);
        // Comes after the write, because re-sorting has to see the new value. In a sorted list the
        // pair may then be at a different index.
        Changed(lntEdit);
    }
    // Wraps the two numbers in a pair and calls the inherited Add, which stays visible through the
    // using-declaration above.
    void Add(int32_t integer1, int32_t integer2) { Add(TTwoIntegers(integer1, integer2)); }
};

class TTwoIntegersListContainer
    : public TJarnListSingleValueContainerOf<TTwoIntegersListBaseReadOnly, TTwoIntegersListBase,
                                             TTwoIntegersListReadOnly, TTwoIntegersList>
{
};

// Extended numbers

using TExtendedListBaseReadOnly = TSingleValuePolicyBase<TExtendedBox>;
using TExtendedListBase = TSingleValueEditingBase<TExtendedBox>;

class TExtendedListReadOnly : public TSingleValueListReadOnlyOf<TExtendedBox>
{
public:
    using TSingleValueListReadOnlyOf::TSingleValueListReadOnlyOf;
    long double getExtended(int index) const { return Value(index); }
};

// Declares no Add of its own, so the inherited one is visible without a using-declaration.
class TExtendedList : public TSingleValueListOf<TExtendedBox>
{
public:
    using TSingleValueListOf::TSingleValueListOf;
    long double getExtended(int index) const { return Value(index); }
    // Stores the number as it is, with no rounding or check for NaN.
    void setExtended(int index, long double value) { SetValue(index, value); }
};

class TExtendedListContainer
    : public TJarnListSingleValueContainerOf<TExtendedListBaseReadOnly, TExtendedListBase,
                                             TExtendedListReadOnly, TExtendedList>
{
};

// Booleans

using TBooleanListBaseReadOnly = TSingleValuePolicyBase<TBooleanBox>;
using TBooleanListBase = TSingleValueEditingBase<TBooleanBox>;

class TBooleanListReadOnly : public TSingleValueListReadOnlyOf<TBooleanBox>
{
public:
    using TSingleValueListReadOnlyOf::TSingleValueListReadOnlyOf;
    bool getBoolean(int index) const { return Value(index); }
};

class TBooleanList : public TSingleValueListOf<TBooleanBox>
{
public:
    using TSingleValueListOf::TSingleValueListOf;
    bool getBoolean(int index) const { return Value(index); }
    // Changes the entry in place, as the integer setter does, without moving it.
    void setBoolean(int index, bool value) { SetValue(index, value); }
};

class TBooleanListContainer
    : public TJarnListSingleValueContainerOf<TBooleanListBaseReadOnly, TBooleanListBase, TBooleanListReadOnly,
                                             TBooleanList>
{
};

// Tri-states

using TT3SListBaseReadOnly = TSingleValuePolicyBase<TT3SBox>;
using TT3SListBase = TSingleValueEditingBase<TT3SBox>;

class TT3SListReadOnly : public TSingleValueListReadOnlyOf<TT3SBox>
{
public:
    using TSingleValueListReadOnlyOf::TSingleValueListReadOnlyOf;
    T3S getT3S(int index) const { return Value(index); }
};

class TT3SList : public TSingleValueListOf<TT3SBox>
{
public:
    using TSingleValueListOf::TSingleValueListOf;
    T3S getT3S(int index) const { return Value(index); }
    // Also a silent write in place: a caller that needs the order or a notification has to see to
    // it separately.
    void setT3S(int index, T3S value) { SetValue(index, value); }
};

class TT3SListContainer
    : public TJarnListSingleValueContainerOf<TT3SListBaseReadOnly, TT3SListBase, TT3SListReadOnly, TT3SList>
{
};

// Dates: a read-only view only, over boxes that other code fills.

using TDateListBaseReadOnly = TSingleValuePolicyBase<TDateBox>;
using TDateListBase = TSingleValueEditingBase<TDateBox>;

class TDateListReadOnly : public TSingleValueListReadOnlyOf<TDateBox>
{
public:
    using TSingleValueListReadOnlyOf::TSingleValueListReadOnlyOf;
    TDateTime getDateTime(int index) const { return Value(index); }
    // Searches from the first entry and hides the inherited version with a start index. The match
    // is exact, so an entry that also has a time of day is not found by its date alone.
    int IndexOf(TDateTime date) const { return TSingleValueListReadOnlyOf::IndexOf(date, 0); }
};
