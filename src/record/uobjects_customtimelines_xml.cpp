// The XML forms of uobjects_customtimelines.h.

#include "record/uobjects_customtimelines.h"

#include "record/readproblems.h"
#include "record/uobjects_workexposures.h"
#include "record/xmlvalues.h"

#include <pugixml.hpp>

namespace {

// The range ends in the general form with up to 15 significant digits of the stored value, always
// with a point ("2.5", "0.100000001490116").
QString RangeText(float value)
{
    // QString::number ignores the system locale, so a file written on one machine reads the same
    // on another. The float is widened first, which is why digits beyond its own precision appear.
    // Very small values take an exponent: 0.00001 is written as "9.99999974737875e-06".
    return QString::number(static_cast<double>(value), 'g', 15);
}

// 0 when missing, or when out of range (reported).
float FloatOrZero(const pugi::xml_node &node, IProcessUserMessage &sink)
{
    return node ? HeaderSingle(node, sink).value_or(0.0f) : 0.0f;
}

} // namespace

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

void TCustomTimelineList::ReadFromXML(const pugi::xml_node &node, bool merge, IProcessUserMessage &sink)
{
    // The search by description belongs to the read-only view. The cast holds because
    // TCustomTimelineListContainer pairs this list with that view type.
    const auto *list = static_cast<const TCustomTimelineListReadOnly *>(FReadOnlyList);
    const QString unexpected =
        QStringLiteral("Invalid XML: Only \"CustomTimeline\" nodes allowed under \"CustomTimelines\"");
    ReadListItems(node, "customtimeline", unexpected, sink, [&](const pugi::xml_node &child) {
        QString description = ValueAsString(NodeByName(child, QStringLiteral("name")));
        if (description.isEmpty()) {
            // The empty description forces a first pass, which builds the name before it is
            // searched for. With two timelines present the first try is "Custom timeline 3"; if
            // that is taken, 4 follows. This must come before Add, which refuses an empty
            // description.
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
        // Count() is taken before the timeline is added, so it is the position the new one will
        // get.
        const TColor colour = colourNode ? ValueAsInteger(colourNode) : DefaultColour(Count());
        // A name generated above is not in the list yet, so merging still adds a nameless
        // timeline. Without merge, duplicates are added too.
        if (!merge || list->IndexOfDescription(description) == -1) {
            auto container = std::make_unique<TCustomTimelineContainer>(description, min, max, colour);
            Add(container);
        }
    });
}
