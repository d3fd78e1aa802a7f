/*
 * Implements how marks are changed, copied, compared and ordered inside the list framework.
 * Changes through TJarnDTMark are wrapped in a TEditBracket around the write to the shared base
 * object, while the read-only view and the constructors touch that base directly.
 */
#include "shell/datetimeindicator_marks.h"

// Writes without a bracket of its own; Copy supplies one, so that the three fields change as a
// single edit.
void TJarnDTMarkReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    const auto &mark = CheckedCast<TJarnDTMarkReadOnly>(source);
    FBase->FDT = mark.DT();
    FBase->FDTO = mark.DTObject();
    FBase->FY = mark.Y();
}

bool TJarnDTMarkReadOnly::EqualTo(const TJarnDTMarkReadOnly &other) const
{
    return DT() == other.DT() && DTObject() == other.DTObject() && Y() == other.Y();
}

void TJarnDTMark::setDT(TDateTime value)
{
    const TEditBracket edit(*this);
    FBase->FDT = value;
}

void TJarnDTMark::setDTObject(TObject *value)
{
    const TEditBracket edit(*this);
    FBase->FDTO = value;
}

void TJarnDTMark::setY(int value)
{
    const TEditBracket edit(*this);
    FBase->FY = value;
}

void TJarnDTMark::Copy(const TJarnDTMarkReadOnly &source)
{
    const TEditBracket edit(*this);
    AssignFrom(source);
}

TJarnDTMarkContainer::TJarnDTMarkContainer(TObject *dto, TDateTime dt)
    : TJarnContainerListObjectOf(std::make_unique<TJarnDTMarkBase>())
{
    Base()->FDT = dt;
    Base()->FDTO = dto;
}

// Leaves Y at 0, unlike AssignFrom, so a copy of a mark placed at row 12 does not equal its source
// until it is placed there too.
TJarnDTMarkContainer::TJarnDTMarkContainer(const TJarnDTMarkReadOnly &source)
    : TJarnDTMarkContainer(source.DTObject(), source.DT())
{
}

bool TJarnDTMarkListBaseReadOnly::EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const
{
    return CheckedCast<TJarnDTMarkReadOnly>(*a).EqualTo(CheckedCast<TJarnDTMarkReadOnly>(*b));
}

std::unique_ptr<TJarnContainerListObject> TJarnDTMarkListBase::CreateItemCopy(const TJarnAccessListObject &view) const
{
    return std::make_unique<TJarnDTMarkContainer>(CheckedCast<TJarnDTMarkReadOnly>(view));
}

TJarnDTMarkReadOnly *TJarnDTMarkListReadOnly::getDTMarkReadOnly(int index) const
{
    // The cast is unchecked, so the list must hold nothing but marks.
    return static_cast<TJarnDTMarkReadOnly *>(GetItem(index));
}

TJarnDTMarkReadOnly *TJarnDTMarkList::getDTMarkReadOnly(int index) const
{
    return static_cast<TJarnDTMarkReadOnly *>(GetItem(index));
}

TJarnDTMarkContainer *TJarnDTMarkList::getDTMark(int index) const
{
    return static_cast<TJarnDTMarkContainer *>(GetContainer(index));
}

void TJarnDTMarkList::Add(TObject *dto, TDateTime dt)
{
    auto container = std::make_unique<TJarnDTMarkContainer>(dto, dt);
    AddItem(container);
}

void TJarnDTMarkList::DoSort()
{
    SortWith([](const TObject *a, const TObject *b) {
        // Only the sign is returned: a difference of 0.25 days cut to an integer would be 0 and
        // count as equal.
        const TDateTime difference = static_cast<const TJarnDTMarkContainer *>(a)->Locked()->DT() -
                                     static_cast<const TJarnDTMarkContainer *>(b)->Locked()->DT();
        return (difference > 0) - (difference < 0);
    });
}
