// The XML forms of uobjects_workexposures.h.

#include "record/uobjects_workexposures.h"

#include "record/readproblems.h"
#include "record/xmlvalues.h"

#include <pugixml.hpp>

// Writes the work exposures as one "workexposure" element each, and reads them back through
// ReadListItems, which hands each child to a lambda. The lambda starts from defaults, overrides
// them with the elements present, then adds the entry.
void TWorkExposureListReadOnly::AddNodes(pugi::xml_node parent) const
{
    // An empty list leaves no "workexposures" element at all.
    if (Count() == 0)
        return;
    pugi::xml_node list = NodeNew(parent, "workexposures");
    for (int i = 0; i < Count(); ++i) {
        const TWorkExposureReadOnly *exposure = getWorkExposureReadOnly(i);
        pugi::xml_node node = NodeNew(list, "workexposure");
        WriteString(node, "name", exposure->Description());
        WriteBool(node, "included", exposure->Included());
        WriteInteger(node, "colour", exposure->Colour());
    }
}

void TWorkExposureList::ReadFromXML(const pugi::xml_node &node, bool merge, IProcessUserMessage &sink)
{
    const auto *list = static_cast<const TWorkExposureListReadOnly *>(FReadOnlyList);
    const QString unexpected =
        QStringLiteral("Invalid XML: Only \"workexposure\" nodes allowed under \"workexposures\"");
    ReadListItems(node, "workexposure", unexpected, sink, [&](const pugi::xml_node &child) {
        QString description;
        bool included = true;
        // Taken before the entry is added: the first one read into an empty list defaults to
        // DefaultColour(0).
        TColor colour = DefaultColour(Count());
        if (const pugi::xml_node name = NodeByName(child, QStringLiteral("name")))
            description = ValueAsString(name);
        // A missing name element and an empty one both end here.
        if (description.isEmpty()) {
            description = list->UnusedUnknownExposureName();
            ReportReadProblem(sink,
                              QStringLiteral("Invalid XML: Work exposure without a name in txf file. It "
                                             "has been named \"%1\".")
                                  .arg(description));
        }
        // A flag that is present but empty makes ValueAsBool throw EConvertError.
        if (const pugi::xml_node flag = NodeByName(child, QStringLiteral("included")))
            included = ValueAsBool(flag);
        if (const pugi::xml_node value = NodeByName(child, QStringLiteral("colour")))
            colour = ValueAsInteger(value);
        // Merging skips names already listed, and a new entry takes a default colour, not the
        // file's.
        if (!merge)
            Add(description, included, colour);
        else if (list->IndexOfDescription(description, 0) == -1)
            Add(description, included, DefaultColour(Count()));
    });
}
