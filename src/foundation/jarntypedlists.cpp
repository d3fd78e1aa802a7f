/*
 * Implements the items and typed lists for date ranges and points. Setters and Copy write to the
 * item's base while a TEditBracket is in scope; constructors write to the new base directly. The
 * list policies compare items by value and make independent copies, and DoSort supplies each
 * family's order. The typed getters are casts over the general list's own item access.
 */
#include "foundation/jarntypedlists.h"

namespace {

template <class T> int SignOf(T value)
{
    // Keeps small differences alive: 0.25 gives 1, where a conversion to int would give 0 and read
    // as a tie.
    return (value > 0) - (value < 0);
}

} // namespace

// Date ranges

void TJarnDateRangeReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    // The source arrives as the general view type, so it is cast before any field is written. No
    // edit bracket is opened here; Copy opens one around the call.
    const auto &range = CheckedCast<TJarnDateRangeReadOnly>(source);
    FBase->FStartDT = range.StartDT();
    FBase->FEndDT = range.EndDT();
    FBase->FDescription = range.Description();
}

bool TJarnDateRangeReadOnly::EqualTo(const TJarnDateRangeReadOnly &other) const
{
    return StartDT() == other.StartDT() && EndDT() == other.EndDT() && Description() == other.Description();
}

void TJarnDateRange::setStartDT(TDateTime value)
{
    // The bracket lasts until the end of the function, so the write happens inside it.
    const TEditBracket edit(*this);
    FBase->FStartDT = value;
}

void TJarnDateRange::setEndDT(TDateTime value)
{
    const TEditBracket edit(*this);
    FBase->FEndDT = value;
}

void TJarnDateRange::setDescription(const QString &value)
{
    const TEditBracket edit(*this);
    FBase->FDescription = value;
}

void TJarnDateRange::Copy(const TJarnDateRangeReadOnly &source)
{
    // One bracket covers all three fields, where three setter calls would open three.
    const TEditBracket edit(*this);
    AssignFrom(source);
}

TJarnDateRangeContainer::TJarnDateRangeContainer(TDateTime startDT, TDateTime endDT,
                                                 const QString &description)
    : TJarnContainerListObjectOf(std::make_unique<TJarnDateRangeBase>())
{
    Base()->FStartDT = startDT;
    Base()->FEndDT = endDT;
    Base()->FDescription = description;
}

TJarnDateRangeContainer::TJarnDateRangeContainer(const TJarnDateRangeReadOnly &source)
    : TJarnDateRangeContainer(source.StartDT(), source.EndDT(), source.Description())
{
}

bool TJarnDateRangeListBaseReadOnly::EqualTo(const TJarnAccessListObject *a,
                                             const TJarnAccessListObject *b) const
{
    // Compares contents, not addresses, so two separate items with the same values are equal. Both
    // pointers are dereferenced and must not be null.
    return CheckedCast<TJarnDateRangeReadOnly>(*a).EqualTo(CheckedCast<TJarnDateRangeReadOnly>(*b));
}

std::unique_ptr<TJarnContainerListObject>
TJarnDateRangeListBase::CreateItemCopy(const TJarnAccessListObject &view) const
{
    // The new container receives the values, not the view's base, so later edits to either side do
    // not reach the other.
    return std::make_unique<TJarnDateRangeContainer>(CheckedCast<TJarnDateRangeReadOnly>(view));
}

TJarnDateRangeReadOnly *TJarnDateRangeListReadOnly::getDateRangeReadOnly(int index) const
{
    // This cast is unchecked: it relies on the list holding nothing but date ranges.
    return static_cast<TJarnDateRangeReadOnly *>(GetItem(index));
}

TJarnDateRangeReadOnly *TJarnDateRangeList::getDateRangeReadOnly(int index) const
{
    return static_cast<TJarnDateRangeReadOnly *>(GetItem(index));
}

TJarnDateRangeContainer *TJarnDateRangeList::getDateRange(int index) const
{
    return static_cast<TJarnDateRangeContainer *>(GetContainer(index));
}

void TJarnDateRangeList::Add(TDateTime startDT, TDateTime endDT, const QString &description)
{
    // A named local, since AddItem works on the caller's pointer. Whatever the local still owns
    // afterwards is freed on return.
    auto container = std::make_unique<TJarnDateRangeContainer>(startDT, endDT, description);
    AddItem(container);
}

void TJarnDateRangeList::DoSort()
{
    // Earlier starts come first. End and description play no part, so ranges with the same start
    // compare as ties even when EqualTo tells them apart.
    SortWith([](const TObject *a, const TObject *b) {
        return SignOf(static_cast<const TJarnDateRangeContainer *>(a)->Locked()->StartDT() -
                      static_cast<const TJarnDateRangeContainer *>(b)->Locked()->StartDT());
    });
}

// Points

void TJarnFloatPointReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    const auto &point = CheckedCast<TJarnFloatPointReadOnly>(source);
    FBase->FX = point.X();
    FBase->FY = point.Y();
}

bool TJarnFloatPointReadOnly::EqualTo(const TJarnFloatPointReadOnly &other) const
{
    return X() == other.X() && Y() == other.Y();
}

void TJarnFloatPoint::setX(long double value)
{
    const TEditBracket edit(*this);
    FBase->FX = value;
}

void TJarnFloatPoint::setY(long double value)
{
    const TEditBracket edit(*this);
    FBase->FY = value;
}

void TJarnFloatPoint::Copy(const TJarnFloatPointReadOnly &source)
{
    // Both coordinates change within one bracket, unlike a setX followed by a setY.
    const TEditBracket edit(*this);
    AssignFrom(source);
}

TJarnFloatPointContainer::TJarnFloatPointContainer(long double x, long double y)
    : TJarnContainerListObjectOf(std::make_unique<TJarnFloatPointBase>())
{
    // Written straight to the base of the container being built, with no edit bracket.
    Base()->FX = x;
    Base()->FY = y;
}

TJarnFloatPointContainer::TJarnFloatPointContainer(const TJarnFloatPointReadOnly &source)
    : TJarnFloatPointContainer(source.X(), source.Y())
{
}

bool TJarnFloatPointListBaseReadOnly::EqualTo(const TJarnAccessListObject *a,
                                              const TJarnAccessListObject *b) const
{
    // Value comparison as for date ranges: non-null pointers are required, and coordinates must
    // match exactly.
    return CheckedCast<TJarnFloatPointReadOnly>(*a).EqualTo(CheckedCast<TJarnFloatPointReadOnly>(*b));
}

std::unique_ptr<TJarnContainerListObject>
TJarnFloatPointListBase::CreateItemCopy(const TJarnAccessListObject &view) const
{
    return std::make_unique<TJarnFloatPointContainer>(CheckedCast<TJarnFloatPointReadOnly>(view));
}

TJarnFloatPointReadOnly *TJarnFloatPointListReadOnly::getPointReadOnly(int index) const
{
    return static_cast<TJarnFloatPointReadOnly *>(GetItem(index));
}

TJarnFloatPointReadOnly *TJarnFloatPointList::getPointReadOnly(int index) const
{
    return static_cast<TJarnFloatPointReadOnly *>(GetItem(index));
}

TJarnFloatPointContainer *TJarnFloatPointList::getPoint(int index) const
{
    // Returns the container rather than a view, which gives the caller access to the editable side
    // of the point.
    return static_cast<TJarnFloatPointContainer *>(GetContainer(index));
}

void TJarnFloatPointList::DoSort()
{
    // Nearest to the origin first: (3,4) has 25 and (0,6) has 36, so the difference -11 puts (3,4)
    // ahead. (3,4) and (5,0) tie although they are different points. No square root is needed,
    // since squaring keeps the order of distances.
    SortWith([](const TObject *a, const TObject *b) {
        const TJarnFloatPointReadOnly *p = static_cast<const TJarnFloatPointContainer *>(a)->Locked();
        const TJarnFloatPointReadOnly *q = static_cast<const TJarnFloatPointContainer *>(b)->Locked();
        // The squared distances from the origin, compared in single precision.
        return SignOf(
            static_cast<float>((p->X() * p->X() + p->Y() * p->Y()) - (q->X() * q->X() + q->Y() * q->Y())));
    });
}
