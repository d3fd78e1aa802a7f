// The XML forms of uobjects_curves.h.

#include "record/uobjects_curves.h"

#include "record/tdfexceptions.h"
#include "record/xmlvalues.h"

#include <functional>

#include <pugixml.hpp>

namespace {

// The value comes from a callback, so stored and computed coordinates are written alike. Points
// are rounded to four significant digits by CurvePointText, whereas a first x and a spacing go
// through WriteFloat.
void WritePoints(pugi::xml_node parent, const char *listName, const char *pointName, int count,
                 const std::function<float(int)> &value)
{
    pugi::xml_node list = NodeNew(parent, listName);
    for (int i = 0; i < count; ++i)
        WriteString(list, pointName, CurvePointText(value(i)));
}

// The values of the list element's children, each of which must be named exactly as given. A list
// without points has no element in the file, so a missing list reads as no points.
std::vector<float> ReadPoints(const pugi::xml_node &list, const char *pointName,
                              const QString &invalidNodeMessage)
{
    std::vector<float> values;
    // For a missing list first_child gives an empty node and the loop does not run. Text and XML
    // comments between the points are passed over, but an element of another name raises.
    for (pugi::xml_node child = list.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (!NodeNameIs(child, pointName))
            throw EInvalidXML(invalidNodeMessage + NodeName(child));
        values.push_back(ValueAsSingle(child));
    }
    return values;
}

pugi::xml_node RequiredCurveNode(const pugi::xml_node &parent, const char *name,
                                 const QString &missingMessage)
{
    const pugi::xml_node node = NodeByName(parent, QString::fromLatin1(name));
    if (!node)
        throw EInvalidXML(missingMessage);
    return node;
}

} // namespace

void TSpirometryGraphBase::ReadYValues(const pugi::xml_node &values, const QString &invalidNodeMessage)
{
    // FYVals changes only once the whole list has been read; a wrong child or number raises before
    // the assignment.
    FYVals = ReadPoints(values, "y", invalidNodeMessage);
}

void TSpirometryGraphFixedSpacing::AddNode(pugi::xml_node parent) const
{
    pugi::xml_node node = NodeNew(parent, "fixedspace");
    WriteFloat(node, "firstx", FFirstX);
    WriteFloat(node, "spacingx", FSpacing);
    WritePoints(node, "yvalues", "y", GetNumDataPoints(), [this](int i) { return GetDataPointY(i); });
}

void TSpirometryGraphFixedSpacing::ReadFromXML(const pugi::xml_node &element)
{
    // Both nodes are looked up before a field is set, so a missing one raises with the curve
    // unchanged. A missing yvalues element, by contrast, gives a curve without points.
    const pugi::xml_node firstX = RequiredCurveNode(
        element, "firstx", QStringLiteral("TFixedSpacingReadingGraph.ReadFromXML: No firstx node"));
    const pugi::xml_node spacing = RequiredCurveNode(
        element, "spacingx", QStringLiteral("TFixedSpacingReadingGraph.ReadFromXML: No spacingx node"));
    FFirstX = ValueAsSingle(firstX);
    FSpacing = ValueAsSingle(spacing);
    ReadYValues(NodeByName(element, QStringLiteral("yvalues")),
                QStringLiteral("TFixedSpacingReadingGraph.ReadFromXML: invalid node found in values - "));
}

void TSpirometryGraphXY::AddNode(pugi::xml_node parent) const
{
    pugi::xml_node node = NodeNew(parent, "xy");
    // The number of y values sets the length of both lists, and GetDataPointX raises if fewer x
    // values are stored.
    WritePoints(node, "xvalues", "x", GetNumDataPoints(), [this](int i) { return GetDataPointX(i); });
    WritePoints(node, "yvalues", "y", GetNumDataPoints(), [this](int i) { return GetDataPointY(i); });
}

void TSpirometryGraphXY::ReadFromXML(const pugi::xml_node &element)
{
    // Each list is stored at its own length. With three x and five y values the curve counts five
    // points, and asking for the x of point 3 raises a range error.
    FXVals = ReadPoints(NodeByName(element, QStringLiteral("xvalues")), "x",
                        QStringLiteral("TXYReadingGraph.ReadFromXML: invalid node found in xvalues - "));
    ReadYValues(NodeByName(element, QStringLiteral("yvalues")),
                QStringLiteral("TFixedSpacingReadingGraph.ReadFromXML: invalid node found in yvalues - "));
}

void TSpirometryGraphContainer::ReadFromXML(const pugi::xml_node &element)
{
    // Text and XML comments before the graph are skipped; its element name then serves as the kind
    // for the factory.
    const pugi::xml_node graph =
        element.find_child([](const pugi::xml_node &child) { return child.type() == pugi::node_element; });
    if (!graph)
        throw EInvalidXML(QStringLiteral("TReadingGraph.ReadFromXML: no graph node"));
    std::unique_ptr<TSpirometryGraphBase> curve = TSpirometryGraphBase::FactoryCreate(NodeName(graph));
    curve->ReadFromXML(graph);
    SetCurve(std::move(curve));
}

void TSpirometryGraphReadOnly::AddNode(pugi::xml_node parent) const
{
    Curve().AddNode(parent);
}
