/*
 * Reads the audit document into categories with their figures and hints, and formats a figure for
 * the report. ReadAuditData walks the children of the root and ReadCategory copies the attributes
 * as text, so no number is interpreted until FormatAuditValue. The results hold strings, not
 * nodes, and may outlive the document.
 */
#include "server/uauditdata.h"

#include "record/xmlvalues.h"

#include <pugixml.hpp>

namespace {

// A missing attribute reads as an empty string, which is how a figure without a hint gets its
// empty Hint.
QString Attribute(const pugi::xml_node &node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

QList<pugi::xml_node> ChildElements(const pugi::xml_node &node)
{
    QList<pugi::xml_node> elements;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            elements << child;
    return elements;
}

TAuditDataCategory ReadCategory(const pugi::xml_node &element)
{
    TAuditDataCategory category;
    category.Element = NodeName(element);
    category.Name = Attribute(element, "name");
    // Counts child elements of any name, so a category that holds nothing but an empty "datas"
    // still has children.
    category.HasChildren = !ChildElements(element).isEmpty();
    for (const pugi::xml_node &data : ChildElements(NodeByName(element, QStringLiteral("datas"))))
        category.Figures << TAuditDataFigure{Attribute(data, "title"), Attribute(data, "datatype"),
                                             Attribute(data, "numerator"), Attribute(data, "denominator"),
                                             Attribute(data, "hint")};
    for (const pugi::xml_node &hint : ChildElements(NodeByName(element, QStringLiteral("hints"))))
        category.Hints << QString::fromUtf8(hint.text().get());
    return category;
}

} // namespace

bool TAuditDataCategory::IsRecordDetails() const
{
    return Element == QLatin1String("category") && Name == QLatin1String("Record Details");
}

QList<TAuditDataCategory> ReadAuditData(const pugi::xml_document &document)
{
    QList<TAuditDataCategory> categories;
    for (const pugi::xml_node &element : ChildElements(document.document_element()))
        categories << ReadCategory(element);
    return categories;
}

QString FormatAuditValue(const TAuditDataFigure &figure)
{
    bool numeratorRead = false;
    bool denominatorRead = false;
    int numerator = figure.Numerator.trimmed().toInt(&numeratorRead);
    int denominator = figure.Denominator.trimmed().toInt(&denominatorRead);
    // Both are cleared together, so that the test for 0 below also catches text that is no
    // integer. Numerator "x" with denominator "5" would otherwise appear as "0 of 5 (0%)".
    if (!numeratorRead || !denominatorRead)
        numerator = denominator = 0;
    if (denominator == 0)
        return QStringLiteral("No data entered");
    // The cast prevents an integer division, which would make 2 / 3 zero. With it, 2 and 3 give
    // "0.7" as an average and "2 of 3 (67%)" otherwise.
    const double quotient = static_cast<double>(numerator) / denominator;
    if (figure.DataType == QLatin1String("average"))
        return QString::number(quotient, 'f', 1);
    return QStringLiteral("%1 of %2 (%3%)").arg(numerator).arg(denominator).arg(100 * quotient, 0, 'f', 0);
}
