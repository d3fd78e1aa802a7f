/*
 * Work exposures are kept, compared, named and sorted here. Changes to a single exposure run
 * inside an edit bracket, while the constructors and AssignFrom write to the base directly. The
 * list's policy object holds the comparison mode, which decides what the general list search takes
 * as equal; the search by description switches it for the length of one call. Names are checked in
 * setDescription and where a container enters the list, not when a container is made.
 */
#include "record/uobjects_workexposures.h"

#include "record/readproblems.h"
#include "record/tdfexceptions.h"

// The colours repeat after the sixth: position 7 gives 7 % 6 = 1, the second colour. The position
// must not be negative, as the remainder would then be negative too and no valid index.
TColor DefaultColour(int position)
{
    return DefaultColours[static_cast<size_t>(position % static_cast<int>(DefaultColours.size()))];
}

bool TWorkExposureReadOnly::EqualTo(const TWorkExposureReadOnly &other,
                                    TWorkExposureComparisonMode mode) const
{
    const bool sameDescription = Description().toLower() == other.Description().toLower();
    switch (mode) {
    case wecDescription:
        return sameDescription;
    case wecAll:
        return sameDescription && Included() == other.Included() && Colour() == other.Colour();
    }
    // Reached only with a mode outside the enumeration. A new mode needs its own case above.
    throw ETDFException(QStringLiteral("Unsupported comparison mode in TWorkExposureReadOnly.EqualTo"));
}

void TWorkExposureReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    // The cast checks that the source is a work exposure before anything is changed. This method
    // opens no edit bracket and does not check the name; Copy adds the bracket.
    const auto &exposure = CheckedCast<TWorkExposureReadOnly>(source);
    FBase->FDescription = exposure.Description();
    FBase->FIncluded = exposure.Included();
    FBase->FColour = exposure.Colour();
}

namespace {

void CheckNamed(const QString &description)
{
    // Only an empty text is refused; one made of blanks passes.
    if (description.isEmpty())
        throw Exception(QStringLiteral("A work exposure needs a name."));
}

} // namespace

void TWorkExposure::setDescription(const QString &value)
{
    // Checked before the bracket opens, so a refused name begins no edit.
    CheckNamed(value);
    const TEditBracket edit(*this);
    FBase->FDescription = value;
}

void TWorkExposure::setIncluded(bool value)
{
    const TEditBracket edit(*this);
    FBase->FIncluded = value;
}

void TWorkExposure::setColour(TColor value)
{
    const TEditBracket edit(*this);
    FBase->FColour = value;
}

void TWorkExposure::Copy(const TWorkExposureReadOnly &source)
{
    const TEditBracket edit(*this);
    AssignFrom(source);
}

TWorkExposureContainer::TWorkExposureContainer()
    : TJarnContainerListObjectOf(std::make_unique<TWorkExposureBase>())
{
}

TWorkExposureContainer::TWorkExposureContainer(const QString &description, TColor colour, bool included)
    : TWorkExposureContainer()
{
    Base()->FDescription = description;
    Base()->FColour = colour;
    Base()->FIncluded = included;
}

TWorkExposureContainer::TWorkExposureContainer(const TWorkExposureReadOnly &source)
    : TWorkExposureContainer(source.Description(), source.Colour(), source.Included())
{
}

bool TWorkExposureListBaseReadOnly::EqualTo(const TJarnAccessListObject *a,
                                            const TJarnAccessListObject *b) const
{
    // The mode is read at each comparison, so a change of it takes effect in the next search or
    // comparison of lists.
    return CheckedCast<TWorkExposureReadOnly>(*a).EqualTo(CheckedCast<TWorkExposureReadOnly>(*b),
                                                          FComparisonMode);
}

std::unique_ptr<TJarnContainerListObject>
TWorkExposureListBase::CreateItemCopy(const TJarnAccessListObject &view) const
{
    // The new container has a base of its own, so later edits of the copy do not reach the
    // original.
    return std::make_unique<TWorkExposureContainer>(CheckedCast<TWorkExposureReadOnly>(view));
}

const TWorkExposureReadOnly *TWorkExposureListReadOnly::getWorkExposureReadOnly(int i) const
{
    return static_cast<const TWorkExposureReadOnly *>(GetItem(i));
}

int TWorkExposureListReadOnly::IndexOfDescription(const QString &description, int firstIndex) const
{
    // The mode belongs to the policy object and not to this call, so it is kept and put back after
    // the search, although the method is const. The colour and flag given to the wanted exposure
    // play no part in this mode.
    const TWorkExposureComparisonMode previous = Policy()->FComparisonMode;
    Policy()->FComparisonMode = wecDescription;
    const TWorkExposureContainer wanted(description, 0, true);
    const int index = IndexOf(wanted.Locked(), firstIndex);
    Policy()->FComparisonMode = previous;
    return index;
}

QString TWorkExposureListReadOnly::UnusedUnknownExposureName() const
{
    QString description = UnknownExposure;
    // With "Unknown Exposure" and "unknown exposure 2" in the list, n = 2 is taken too, as case is
    // ignored, and the result is "Unknown Exposure 3".
    for (int n = 2; IndexOfDescription(description) >= 0; ++n)
        description = UnknownExposure + u' ' + QString::number(n);
    return description;
}

TWorkExposureContainer *TWorkExposureList::getWorkExposureContainer(int i) const
{
    return static_cast<TWorkExposureContainer *>(GetContainer(i));
}

TWorkExposure *TWorkExposureList::getWorkExposure(int i) const
{
    return getWorkExposureContainer(i)->Editable();
}

void TWorkExposureList::setComparisonMode(TWorkExposureComparisonMode mode)
{
    static_cast<TWorkExposureListBaseReadOnly *>(FReadOnlyBase)->FComparisonMode = mode;
}

void TWorkExposureList::Add(std::unique_ptr<TWorkExposureContainer> &container)
{
    // The name is checked before the list is given the container, so a refused one stays with the
    // caller.
    CheckNamed(container->Locked()->Description());
    AddItem(container);
}

void TWorkExposureList::Insert(int index, std::unique_ptr<TWorkExposureContainer> &container)
{
    CheckNamed(container->Locked()->Description());
    InsertItem(index, container);
}

void TWorkExposureList::setWorkExposureContainer(int i, std::unique_ptr<TWorkExposureContainer> &container)
{
    CheckNamed(container->Locked()->Description());
    SetObject(i, container);
}

void TWorkExposureList::Add(const QString &description, bool included, TColor colour)
{
    // The container is made here and no caller holds it, so a list that does not free its items
    // would leave it without an owner.
    if (!FreeObjects())
        throw ETDFException(
            QStringLiteral("Cannot add new items to work exposure list if its objects will not be freed."));
    auto container = std::make_unique<TWorkExposureContainer>(description, colour, included);
    Add(container);
}

bool TWorkExposureList::Included(int index) const
{
    if (index < 0 || index >= Count())
        return false;
    return getWorkExposure(index)->Included();
}

namespace {

int CompareDescriptions(const TObject *a, const TObject *b)
{
    // The casts are unchecked: the list must hold nothing but work exposure containers.
    return QString::compare(static_cast<const TWorkExposureContainer *>(a)->Locked()->Description(),
                            static_cast<const TWorkExposureContainer *>(b)->Locked()->Description(),
                            Qt::CaseInsensitive);
}

} // namespace

void TWorkExposureList::DoSort()
{
    // Sorting changes positions, and timeline items refer to their exposure by position.
    SortWith(CompareDescriptions);
}
