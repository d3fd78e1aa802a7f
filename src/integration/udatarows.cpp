/*
 * Holds a table of variant values and converts single values to plain types. AddRow takes only
 * rows as wide as the column list, which lets Value check a column against that list alone. The
 * number and Boolean conversions go through the value's text, so a number may arrive as a number
 * or as text. Null is answered before any conversion and so does not raise.
 */
#include "integration/udatarows.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

int TDataRows::IndexOf(const QString &column) const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (FColumns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TDataRows::FieldIndex(const QString &column) const
{
    const int index = IndexOf(column);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(column));
    return index;
}

const QVariant &TDataRows::Value(int row, int column) const
{
    // When both are out of range the message gives the row.
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        throw EListError(
            QStringLiteral("List index out of bounds (%1)").arg(row < 0 || row >= RowCount() ? row : column));
    return FRows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void TDataRows::AddRow(std::vector<QVariant> values)
{
    if (static_cast<int>(values.size()) != ColumnCount())
        throw EDatabaseError(QStringLiteral("A row of %1 values in a table of %2 columns")
                                 .arg(values.size())
                                 .arg(ColumnCount()));
    FRows.push_back(std::move(values));
}

QString FieldAsString(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

namespace {

QString NotA(const QVariant &value, const char *kind)
{
    return QStringLiteral("'%1' is not a valid %2").arg(value.toString(), QLatin1String(kind));
}

} // namespace

int FieldAsInteger(const QVariant &value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    // Only whole numbers pass: " 12 " gives 12, while "12.5" and a text that is empty but not null
    // raise.
    const int result = value.toString().trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(NotA(value, "integer value"));
    return result;
}

double FieldAsFloat(const QVariant &value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const double result = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(result))
        throw EConvertError(NotA(value, "floating point value"));
    return result;
}

bool FieldAsBoolean(const QVariant &value)
{
    if (value.isNull())
        return false;
    const QString text = value.toString().trimmed();
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Reached only when the text is neither word: "-1" is true, "0.0" is false, and an empty text
    // raises.
    const double number = text.toDouble(&ok);
    if (!ok)
        throw EConvertError(NotA(value, "Boolean value"));
    return number != 0;
}

TDateTime FieldAsDateTime(const QVariant &value)
{
    if (value.isNull())
        return 0;
    // A plain date becomes midnight of its day. Encoding from the parts keeps the clock reading as
    // it stands, with no shift between time zones.
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
        const QDateTime dt = value.toDateTime();
        const QTime t = dt.time();
        return EncodeDateTime(dt.date().year(), dt.date().month(), dt.date().day(), t.hour(), t.minute(),
                              t.second(), t.msec());
    }
    // The time is there in full or not at all: "2015-02-01" leaves its captures empty, which toInt
    // reads as 0 and so as midnight, while "2015-02-01 08:05" is refused.
    static const QRegularExpression format(
        QStringLiteral(R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2}):(\d{2}))?\s*$)"));
    const QRegularExpressionMatch match = format.match(value.toString());
    TDateTime date = 0;
    TDateTime time = 0;
    if (!match.hasMatch() ||
        !TryEncodeDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                       date) ||
        !TryEncodeTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), 0,
                       time))
        throw EConvertError(NotA(value, "date and time"));
    return date + time;
}

void LoadStringsFromDataSetField(QStringList &strings, const TDataRows &dataset, const QString &fieldName,
                                 bool sort)
{
    // Cleared before the column is looked up, so an unknown column raises with the list already
    // empty.
    strings.clear();
    const int field = dataset.FieldIndex(fieldName);
    std::vector<int> order(static_cast<size_t>(dataset.RowCount()));
    // The sort moves row numbers, not rows; unsorted, they simply run 0, 1, 2 and so on.
    std::iota(order.begin(), order.end(), 0);
    if (sort) {
        // Numbers before texts, so that the order is one whatever the column holds.
        struct TKey
        {
            bool IsText;
            double Number;
            QString Text;
        };
        // Made once per row rather than in each comparison, and indexed by row number, so the keys
        // must stay in place while order is sorted.
        std::vector<TKey> keys;
        keys.reserve(order.size());
        for (int row = 0; row < dataset.RowCount(); ++row) {
            const QString text = FieldAsString(dataset.Value(row, field));
            bool isNumber = false;
            // A null or empty value is no number, so it sorts after the numbers and ahead of the
            // other texts.
            double number = text.toDouble(&isNumber);
            isNumber = isNumber && std::isfinite(number);
            // Texts all get the number 0, so that Text alone decides between them. Rows "10", "b",
            // "9", "A" come out as 9, 10, A, b, each in its own spelling, because folded text
            // serves only as a key.
            keys.push_back({!isNumber, isNumber ? number : 0, text.toCaseFolded()});
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const TKey &x = keys[static_cast<size_t>(a)];
            const TKey &y = keys[static_cast<size_t>(b)];
            return std::tie(x.IsText, x.Number, x.Text) < std::tie(y.IsText, y.Number, y.Text);
        });
    }
    for (const int row : order)
        strings << FieldAsString(dataset.Value(row, field));
}
