/*
 * Turns the rows of a database statement into list rows, combines them with those already listed,
 * and sorts them or resolves the chosen ones to files. RunQuery drives the path from statement to
 * list: it runs the query, converts the result and leaves the combining to Merge, which removes
 * rows through Retain. An index is just a position in the one vector of rows, so indices taken
 * before a sort, merge or deletion no longer fit afterwards.
 */
#include "integration/ufopenepr_search.h"

#include "foundation/uiusermessageprocessor.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString ShownEPRDate(TDateTime date)
{
    return date > 0 ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), date) : QString();
}

// The digits of the text without leading zeros, which order as numbers do when the shorter comes first;
// no digits give the empty text, which orders as 0.
QString SignificantDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit() && (c != u'0' || !digits.isEmpty()))
            digits += c;
    return digits;
}

// Compares lengths first, then digits: "A9" gives "9" and "B0012" gives "12", so the shorter "9"
// comes first, where plain text order would put it last. No number is formed, so an id of any
// length cannot overflow.
bool PIDLess(const QString &a, const QString &b)
{
    const QString x = SignificantDigits(a);
    const QString y = SignificantDigits(b);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

} // namespace

TEPRSearchRows EPRSearchRowsFromDataRows(const TDataRows &dataset)
{
    TEPRSearchRows rows;
    rows.reserve(dataset.RowCount());
    for (int i = 0; i < dataset.RowCount(); ++i) {
        TEPRSearchRow row;
        row.RecordID = FieldAsInteger(dataset.Value(i, 0));
        row.Caption = FieldAsString(dataset.Value(i, 1));
        row.StartDate = FieldAsDateTime(dataset.Value(i, 5));
        row.EndDate = FieldAsDateTime(dataset.Value(i, 6));
        // The order must match TEPRSearchColumn less one, as Sort finds its text that way.
        // Quality, the statement's column 7, becomes sub-item 5 for list column 6.
        row.SubItems << FieldAsString(dataset.Value(i, 2)) << FieldAsString(dataset.Value(i, 3))
                     << FieldAsString(dataset.Value(i, 4)) << ShownEPRDate(row.StartDate)
                     << ShownEPRDate(row.EndDate) << FieldAsString(dataset.Value(i, 7));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The index must be in range, as it is not checked here. Later rows move down by one.
void TEPRSearchList::Delete(int index)
{
    FRows.erase(FRows.begin() + index);
}

void TEPRSearchList::Retain(const std::function<bool(const TEPRSearchRow &)> &keep)
{
    FRows.erase(
        std::remove_if(FRows.begin(), FRows.end(), [&keep](const TEPRSearchRow &row) { return !keep(row); }),
        FRows.end());
}

// With rows 5 and 7 listed and 7, 9, 9 found, adding gives 5, 7, 9, keeping gives 7 and removing
// gives 5. A new list takes the found rows as they are, repeated ids included. When nothing is
// found, keeping empties the list and removing leaves it alone.
void TEPRSearchList::Merge(TEPRSearchRows found, TEPRListMode mode)
{
    QSet<int> ids;
    switch (mode) {
    case TEPRListMode::NewList:
        FRows = std::move(found);
        return;
    case TEPRListMode::AddToList:
        // The found rows go behind the listed ones, so for an id in both the row already listed
        // survives and the newly read one is dropped.
        std::move(found.begin(), found.end(), std::back_inserter(FRows));
        Retain([&ids](const TEPRSearchRow &row) {
            if (ids.contains(row.RecordID))
                return false;
            ids.insert(row.RecordID);
            return true;
        });
        return;
    case TEPRListMode::KeepMatching:
    case TEPRListMode::RemoveMatching:
        for (const TEPRSearchRow &row : found)
            ids.insert(row.RecordID);
        const bool keepFound = mode == TEPRListMode::KeepMatching;
        Retain(
            [&ids, keepFound](const TEPRSearchRow &row) { return ids.contains(row.RecordID) == keepFound; });
        return;
    }
}

bool TEPRSearchList::RunQuery(const TDataRowsQuery &query, TEPRListMode mode, IProcessUserMessage &sink)
{
    // No try here: an error leaves before Merge is reached, so a failed statement cannot pass for
    // one that found nothing, which in the keeping mode would empty the list.
    if (mode == TEPRListMode::KeepMatching || mode == TEPRListMode::RemoveMatching) {
        Merge(EPRSearchRowsFromDataRows(query()), mode);
        return true;
    }
    if (mode == TEPRListMode::NewList)
        Clear();
    TDataRows found;
    try {
        found = query();
    } catch (const std::exception &) {
        sink.processUserMessage(QString(), QStringLiteral("Cannot connect to the database"), QString());
        return false;
    }
    // Outside the try on purpose of the message: a value that does not convert raises to the
    // caller instead of being shown as a connection failure. A new list has already been cleared
    // by then.
    Merge(EPRSearchRowsFromDataRows(found), mode);
    return true;
}

void TEPRSearchList::Sort(int column)
{
    if (column <= escRelativePath || column > escQuality)
        return;
    const int sub = column - 1;
    // A stable sort lets sorts build on each other: by start date and then by name leaves rows of
    // the same name in date order.
    std::stable_sort(FRows.begin(), FRows.end(),
                     [column, sub](const TEPRSearchRow &a, const TEPRSearchRow &b) {
                         if (a.SubItems.size() <= sub || b.SubItems.size() <= sub)
                             return false;
                         switch (column) {
                         case escPID:
                             return PIDLess(a.SubItems.at(sub), b.SubItems.at(sub));
                         case escStartDate:
                             // The shown text would order by day first, putting 01/02/2020 before
                             // 15/01/2019.
                             return a.StartDate < b.StartDate;
                         case escEndDate:
                             return a.EndDate < b.EndDate;
                         default:
                             return a.SubItems.at(sub).compare(b.SubItems.at(sub), Qt::CaseInsensitive) < 0;
                         }
                     });
}

QStringList SplitEPRListTokens(const QString &text)
{
    // All separators become blanks first, so one split is enough: "12, 15" followed by a line
    // break and "20" gives 12, 15 and 20.
    QString spaced = text;
    for (QChar &c : spaced)
        if (c == u',' || c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return spaced.split(u' ', Qt::SkipEmptyParts);
}

QString EPRSearchRowFileName(const QString &rootPath, const TEPRSearchRow &row)
{
    const QString folder = row.SubItems.isEmpty() ? QString() : row.SubItems.first();
    // The parts are joined as they stand, so the root path and folder must bring their own
    // separators: "R/", "a\b\" and "x" give "R/a/b/x".
    QString stem = rootPath + folder + row.Caption;
    stem.replace(u'\\', u'/');
    const QString exact = stem + QStringLiteral(".TXF");
    if (QFileInfo::exists(exact))
        return exact;
    const QString lower = stem + QStringLiteral(".txf");
    // When neither file exists the name ending in ".TXF" is returned, so the caller gets a usable
    // name but no sign that the file is missing.
    return QFileInfo::exists(lower) ? lower : exact;
}

TEPRChosenRecords ChooseEPRRows(const TEPRSearchList &list, const QList<int> &selected,
                                const QString &rootPath)
{
    TEPRChosenRecords chosen;
    // Walking the list rather than the selection gives list order, takes a repeated index once and
    // keeps ids and file names in step.
    for (int i = 0; i < list.Count(); ++i) {
        if (!selected.contains(i))
            continue;
        chosen.RecordIDs << list.Rows().at(i).RecordID;
        chosen.Filenames << EPRSearchRowFileName(rootPath, list.Rows().at(i));
    }
    return chosen;
}
