/*
 * Bounds-checks list indexes and fills the date, time and page fields of report texts by plain
 * text replacement, one pass per field, each working on the result of the pass before.
 */
#include "document/jarnreportengine_exceptions.h"

#include "foundation/strings_text.h"

void CheckListIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString ExpandDateTimeFields(const QString &text, TDateTime now)
{
    const QString dated = ReplaceAllText(DateField, FormatDateTime(QStringLiteral("dd/mm/yyyy"), now), text);
    return ReplaceAllText(TimeField, FormatDateTime(QStringLiteral("hh:nn"), now), dated);
}

QString ExpandPageFields(const QString &text, int pageNumber, int pageCount)
{
    const QString counted = ReplaceAllText(PageCountField, QString::number(pageCount), text);
    return ReplaceAllText(PageField, QString::number(pageNumber), counted);
}
