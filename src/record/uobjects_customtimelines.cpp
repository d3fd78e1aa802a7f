#include "record/uobjects_customtimelines.h"

#include "record/readproblems.h"
#include "record/uobjects_workexposures.h"
#include "record/xmlvalues.h"

namespace {

// The range ends in the general form with up to 15 significant digits of the stored value, always
// with a point ("2.5", "0.100000001490116").
QString RangeText(float value)
{
    return QString::number(static_cast<double>(value), 'g', 15);
}

void CheckNamed(const QString &description)
{
    if (description.isEmpty())
        throw Exception(QStringLiteral("A custom timeline needs a name."));
}

// 0 when missing, or when out of range (reported).
float FloatOrZero(const pugi::xml_node &node, IProcessUserMessage &sink)
{
    return node ? HeaderSingle(node, sink).value_or(0.0f) : 0.0f;
}

} // namespace

bool TCustomTimelineReadOnly::EqualTo(const TCustomTimelineReadOnly &other) const
{
    return Description().toLower() == other.Description().toLower() && Min() == other.Min() &&
           Max() == other.Max() && Colour() == other.Colour();
}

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
    CheckNamed(value);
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
    for (int i = std::max(firstIndex, 0); i < Count(); ++i)
        if (getCustomTimelineReadOnly(i)->Description() == description)
            return i;
    return -1;
}

void TCustomTimelineListReadOnly::AddNodes(pugi::xml_node parent) const
{
    if (Count() == 0)
        return;
    pugi::xml_node list = NodeNew(parent, "customtimelines");
    for (int i = 0; i < Count(); ++i) {
        const TCustomTimelineReadOnly *timeline = getCustomTimelineReadOnly(i);
        pugi::xml_node node = NodeNew(list, "customtimeline");
        WriteString(node, "name", timeline->Description());
        WriteString(node, "min", RangeText(timeline->Min()));
        WriteString(node, "max", RangeText(timeline->Max()));
        WriteInteger(node, "colour", timeline->Colour());
    }
}

TCustomTimelineContainer *TCustomTimelineList::getCustomTimelineContainer(int i) const
{
    return static_cast<TCustomTimelineContainer *>(GetContainer(i));
}

void TCustomTimelineList::setCustomTimelineContainer(int i,
                                                     std::unique_ptr<TCustomTimelineContainer> &container)
{
    CheckNamed(container->Locked()->Description());
    SetObject(i, container);
}

void TCustomTimelineList::Add(std::unique_ptr<TCustomTimelineContainer> &container)
{
    CheckNamed(container->Locked()->Description());
    AddItem(container);
}

void TCustomTimelineList::Insert(int index, std::unique_ptr<TCustomTimelineContainer> &container)
{
    CheckNamed(container->Locked()->Description());
    InsertItem(index, container);
}

TCustomTimeline *TCustomTimelineList::getCustomTimeline(int i) const
{
    return getCustomTimelineContainer(i)->Editable();
}

void TCustomTimelineList::ReadFromXML(const pugi::xml_node &node, bool merge, IProcessUserMessage &sink)
{
    const auto *list = static_cast<const TCustomTimelineListReadOnly *>(FReadOnlyList);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (!NodeNameIs(child, "customtimeline")) {
            ReportReadProblem(
                sink, QStringLiteral(
                          "Invalid XML: Only \"CustomTimeline\" nodes allowed under \"CustomTimelines\""));
            continue;
        }
        QString description = ValueAsString(NodeByName(child, QStringLiteral("name")));
        if (description.isEmpty()) {
            for (int n = Count() + 1; description.isEmpty() || list->IndexOfDescription(description) >= 0;
                 ++n)
                description = QStringLiteral("Custom timeline %1").arg(n);
            ReportReadProblem(sink,
                              QStringLiteral("Invalid XML: Custom timeline without a name in txf file. It "
                                             "has been named \"%1\".")
                                  .arg(description));
        }
        const float min = FloatOrZero(NodeByName(child, QStringLiteral("min")), sink);
        const float max = FloatOrZero(NodeByName(child, QStringLiteral("max")), sink);
        const pugi::xml_node colourNode = NodeByName(child, QStringLiteral("colour"));
        const TColor colour = colourNode ? ValueAsInteger(colourNode) : DefaultColour(Count());
        if (!merge || list->IndexOfDescription(description) == -1) {
            auto container = std::make_unique<TCustomTimelineContainer>(description, min, max, colour);
            Add(container);
        }
    }
}
