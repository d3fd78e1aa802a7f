/*
 * Holds custom timelines, each a name with a minimum, a maximum and a colour, together with the
 * edit views and lists over them. Setters test names and limits first and then change the shared
 * base object inside an edit bracket, while constructors and AssignFrom write the fields directly.
 * An empty name can therefore exist in a container, and the list refuses it when the container is
 * added, inserted or set in place of another.
 */
#include "record/uobjects_customtimelines.h"

#include "record/readproblems.h"
#include "record/uobjects_workexposures.h"
#include "record/xmlvalues.h"

namespace {

void CheckTimelineNamed(const QString &description)
{
    if (description.isEmpty())
        throw Exception(QStringLiteral("A custom timeline needs a name."));
}

} // namespace

// Letter case is ignored here but counts in IndexOfDescription: "Dust" and "dust" with the same
// limits and colour are equal, yet a search for one does not find the other.
bool TCustomTimelineReadOnly::EqualTo(const TCustomTimelineReadOnly &other) const
{
    return Description().toLower() == other.Description().toLower() && Min() == other.Min() &&
           Max() == other.Max() && Colour() == other.Colour();
}

// Writes the fields with neither an edit bracket nor a name test; Copy supplies the bracket.
void TCustomTimelineReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    const auto &timeline = CheckedCast<TCustomTimelineReadOnly>(source);
    FBase->FDescription = timeline.Description();
    FBase->FMin = timeline.Min();
    FBase->FMax = timeline.Max();
    FBase->FColour = timeline.Colour();
}

void TCustomTimeline::setDescription(const QString &value)
{
    // Tested before the bracket, so a refused name raises with no edit begun.
    CheckTimelineNamed(value);
    const TEditBracket edit(*this);
    FBase->FDescription = value;
}

void TCustomTimeline::setMin(float value)
{
    CheckedSingle(value);
    const TEditBracket edit(*this);
    FBase->FMin = value;
}

void TCustomTimeline::setMax(float value)
{
    CheckedSingle(value);
    const TEditBracket edit(*this);
    FBase->FMax = value;
}

void TCustomTimeline::setColour(TColor value)
{
    const TEditBracket edit(*this);
    FBase->FColour = value;
}

void TCustomTimeline::Copy(const TCustomTimelineReadOnly &source)
{
    const TEditBracket edit(*this);
    AssignFrom(source);
}

TCustomTimelineContainer::TCustomTimelineContainer()
    : TJarnContainerListObjectOf(std::make_unique<TCustomTimelineBase>())
{
}

TCustomTimelineContainer::TCustomTimelineContainer(const QString &description, float min, float max,
                                                   TColor colour)
    : TCustomTimelineContainer()
{
    // Set on the base object and not through the setters, so building a timeline opens no edit
    // bracket.
    Base()->FDescription = description;
    Base()->FMin = min;
    Base()->FMax = max;
    Base()->FColour = colour;
}

TCustomTimelineContainer::TCustomTimelineContainer(const TCustomTimelineReadOnly &source)
    : TCustomTimelineContainer(source.Description(), source.Min(), source.Max(), source.Colour())
{
}

bool TCustomTimelineListBaseReadOnly::EqualTo(const TJarnAccessListObject *a,
                                              const TJarnAccessListObject *b) const
{
    return CheckedCast<TCustomTimelineReadOnly>(*a).EqualTo(CheckedCast<TCustomTimelineReadOnly>(*b));
}

std::unique_ptr<TJarnContainerListObject>
TCustomTimelineListBase::CreateItemCopy(const TJarnAccessListObject &view) const
{
    return std::make_unique<TCustomTimelineContainer>(CheckedCast<TCustomTimelineReadOnly>(view));
}

const TCustomTimelineReadOnly *TCustomTimelineListReadOnly::getCustomTimelineReadOnly(int i) const
{
    return static_cast<const TCustomTimelineReadOnly *>(GetItem(i));
}

int TCustomTimelineListReadOnly::IndexOfDescription(const QString &description, int firstIndex) const
{
    // A negative first index searches from 0. To go through timelines that share a name, pass the
    // last result plus 1.
    for (int i = std::max(firstIndex, 0); i < Count(); ++i)
        if (getCustomTimelineReadOnly(i)->Description() == description)
            return i;
    return -1;
}

TCustomTimelineContainer *TCustomTimelineList::getCustomTimelineContainer(int i) const
{
    return static_cast<TCustomTimelineContainer *>(GetContainer(i));
}

void TCustomTimelineList::setCustomTimelineContainer(int i,
                                                     std::unique_ptr<TCustomTimelineContainer> &container)
{
    CheckTimelineNamed(container->Locked()->Description());
    SetObject(i, container);
}

void TCustomTimelineList::Add(std::unique_ptr<TCustomTimelineContainer> &container)
{
    // The test comes before AddItem so that a refused container stays with the caller, unchanged.
    CheckTimelineNamed(container->Locked()->Description());
    AddItem(container);
}

void TCustomTimelineList::Insert(int index, std::unique_ptr<TCustomTimelineContainer> &container)
{
    CheckTimelineNamed(container->Locked()->Description());
    InsertItem(index, container);
}

TCustomTimeline *TCustomTimelineList::getCustomTimeline(int i) const
{
    // Changes made through this view reach the timeline in the list itself, not a copy.
    return getCustomTimelineContainer(i)->Editable();
}
