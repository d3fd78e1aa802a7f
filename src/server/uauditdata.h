#pragma once
// The record server's audit statistics as the centre audit report shows them. The document
// ("auditdata" of TCallGetAuditDetails): under the root one element per category with the attribute
// "name", holding "datas" (one element per figure, with the attributes "title", "datatype",
// "numerator", "denominator" and, optionally, "hint") and "hints" (one element per hint line, its text).
// The category named "Record Details" belongs to the report's records table; every other category that
// has children gets a table of its own. What the categories hold is the server's.

#include <QList>
#include <QString>
#include <QStringList>

namespace pugi {
class xml_document;
} // namespace pugi

// One figure of a category, its attributes as the server wrote them.
struct TAuditDataFigure
{
    QString Title;
    QString DataType;
    QString Numerator;
    QString Denominator;
    // Empty when the figure has none.
    QString Hint;
};

struct TAuditDataCategory
{
    // The element's own name and its "name" attribute.
    QString Element;
    QString Name;
    QList<TAuditDataFigure> Figures;
    QStringList Hints;
    // Whether the element had any child element at all.
    bool HasChildren = false;

    // The element "category" named "Record Details".
    bool IsRecordDetails() const;
};

// Every category under the root, in document order. A document without a root has none. Never raises.
QList<TAuditDataCategory> ReadAuditData(const pugi::xml_document &document);

// The figure as the report shows it: numerator and denominator read as integers (both 0 when either is
// not one); a denominator of 0 gives "No data entered"; "average" the quotient with one decimal; any
// other data type "N of D (P%)" with the percentage rounded to a whole number.
QString FormatAuditValue(const TAuditDataFigure &figure);
