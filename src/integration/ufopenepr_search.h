#pragma once
// The result list of the EPR record search, without its window: one row per EPR record, keyed by the
// record id, filled from the search statements' rows by one of four list modes, sorted by a column, and
// turned into the chosen records' ids and file names.

#include "foundation/sysutils.h"
#include "integration/udatarows.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class IProcessUserMessage;

enum class TEPRListMode
{
    NewList,
    AddToList,
    // Remove non matching items from the list.
    KeepMatching,
    // Remove matching items from the list.
    RemoveMatching
};

// The list's columns: the file name and its folder are hidden; the rest follow the sub-items.
enum TEPRSearchColumn
{
    escFilename = 0,
    escRelativePath = 1,
    escPID = 2,
    escName = 3,
    escStartDate = 4,
    escEndDate = 5,
    escQuality = 6
};

struct TEPRSearchRow
{
    int RecordID = 0;
    // The record file's name without folder and extension.
    QString Caption;
    // The texts of columns 1 to 6 (column c is sub-item c - 1): relative path, pid, name, start and end
    // dates (dd/mm/yyyy, empty for none) and quality.
    QStringList SubItems;
    // The stored dates behind the shown ones, which the sort compares (0 for none).
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;
};

using TEPRSearchRows = std::vector<TEPRSearchRow>;

// The rows of a search statement: record id, file name, relative path, pid, name, start date, end date,
// quality, in that order. A value that does not convert raises.
TEPRSearchRows EPRSearchRowsFromDataRows(const TDataRows &dataset);

class TEPRSearchList
{
public:
    const TEPRSearchRows &Rows() const { return FRows; }
    int Count() const { return static_cast<int>(FRows.size()); }
    void Clear() { FRows.clear(); }
    void Delete(int index);
    // Keeps the rows for which keep answers true, in order.
    void Retain(const std::function<bool(const TEPRSearchRow &)> &keep);

    // Puts the found rows in by the mode: a new list replaces the rows; adding appends them and keeps
    // only the first row of each record id; the other two keep or delete the rows whose id was found.
    void Merge(TEPRSearchRows found, TEPRListMode mode);

    // Runs the statement and merges its rows. In the modes new list and add a statement that fails shows
    // "Cannot connect to the database" (a new list stays empty, an added-to one as it was); in the modes
    // that remove rows its error is raised, the list unchanged. False when the statement failed.
    bool RunQuery(const TDataRowsQuery &query, TEPRListMode mode, IProcessUserMessage &sink);

    // Ascending by the column, the order of equal rows kept: the pid by the number its digits form (no
    // digits count as 0), name and quality ignoring letter case, the dates by the stored dates; the file
    // name and folder columns leave the order as it is. A row lacking the column's sub-item compares
    // equal to any other.
    void Sort(int column);

private:
    TEPRSearchRows FRows;
};

// The memo of a list search split into its tokens: blanks, commas, tabs and line breaks separate them,
// and runs of separators give no empty tokens.
QStringList SplitEPRListTokens(const QString &text);

// A listed record's file: the EPR root, the row's folder and file name and ".TXF", with the database's
// backslashes as "/". When that file is missing and one differing only in the extension's letter case
// exists, that one.
QString EPRSearchRowFileName(const QString &rootPath, const TEPRSearchRow &row);

// What "Open" hands back: the ids and file names of the chosen rows, in list order.
struct TEPRChosenRecords
{
    QList<int> RecordIDs;
    QStringList Filenames;
};
// The rows at the indices (any order), taken in list order; indices out of range are skipped.
TEPRChosenRecords ChooseEPRRows(const TEPRSearchList &list, const QList<int> &selected,
                                const QString &rootPath);
