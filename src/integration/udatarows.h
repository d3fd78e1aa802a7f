#pragma once
// The rows a database statement or a whole table answers: the column names and one value per column
// in each row. A value is null where the database holds none. Columns are found ignoring letter case,
// as the databases find them.

#include "foundation/sysutils.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

TELVO_DECLARE_EXCEPTION(EDatabaseError, Exception)

class TDataRows
{
public:
    TDataRows() = default;
    explicit TDataRows(QStringList columns) : FColumns(std::move(columns)) {}

    const QStringList &Columns() const { return FColumns; }
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    int RowCount() const { return static_cast<int>(FRows.size()); }
    // The first column of that name, letter case ignored; -1 when there is none.
    int IndexOf(const QString &column) const;
    // As IndexOf, raising EDatabaseError "Field '<column>' not found" when there is none.
    int FieldIndex(const QString &column) const;

    // Raises EListError for a row or column out of range, as a dataset does for a field index.
    const QVariant &Value(int row, int column) const;
    const QVariant &Value(int row, const QString &column) const { return Value(row, FieldIndex(column)); }

    // A row of more or fewer values than columns raises EDatabaseError and is not added.
    void AddRow(std::vector<QVariant> values);

private:
    QStringList FColumns;
    std::vector<std::vector<QVariant>> FRows;
};

// The conversions of a field's value that the readers rely on. Null gives 0, false or an empty text;
// a text that does not convert raises EConvertError.
QString FieldAsString(const QVariant &value);
int FieldAsInteger(const QVariant &value);
double FieldAsFloat(const QVariant &value);
// Booleans come as words or numbers; any number but 0 is true.
bool FieldAsBoolean(const QVariant &value);
// A date-time value or a text "yyyy-mm-dd" with an optional " hh:nn:ss".
TDateTime FieldAsDateTime(const QVariant &value);

// Fills the list with the field's value as text from every row, in row order or, when sort is true,
// ordered by the field (texts ignoring letter case, numbers by value; equal values keep row order).
// The rows are read already, so there is nothing to reopen.
void LoadStringsFromDataSetField(QStringList &strings, const TDataRows &dataset, const QString &fieldName,
                                 bool sort);

// A statement to run: opening it answers its rows or raises.
using TDataRowsQuery = std::function<TDataRows()>;
