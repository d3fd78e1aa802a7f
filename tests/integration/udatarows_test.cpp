#include "integration/udatarows.h"

#include "support/qtprinters.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

TDataRows Rows(const QStringList &columns, const std::vector<std::vector<QVariant>> &rows)
{
    TDataRows result(columns);
    for (const auto &row : rows)
        result.AddRow(row);
    return result;
}

} // namespace

// Columns are found whatever their letter case; a missing column, a row or column out of range and a
// row of the wrong width raise.
TEST(TDataRows, FindsColumnsIgnoringCaseAndRefusesWhatIsNotThere)
{
    TDataRows rows = Rows({"Name", "SerNr"}, {{"Ann", 7}});
    EXPECT_EQ(rows.IndexOf("name"), 0);
    EXPECT_EQ(rows.FieldIndex("SERNR"), 1);
    EXPECT_EQ(rows.Value(0, "sernr").toInt(), 7);
    EXPECT_EQ(rows.IndexOf("PEF"), -1);
    EXPECT_THROW(rows.FieldIndex("PEF"), EDatabaseError);
    EXPECT_THROW(rows.Value(1, 0), EListError);
    EXPECT_THROW(rows.Value(0, 2), EListError);
    EXPECT_THROW(rows.AddRow({"Bob"}), EDatabaseError);
    EXPECT_EQ(rows.RowCount(), 1);
}

// Null is 0, false or empty; texts convert as the databases write them; anything else raises.
TEST(TDataRows, FieldConversions)
{
    EXPECT_EQ(FieldAsInteger(QVariant()), 0);
    EXPECT_EQ(FieldAsInteger(QStringLiteral(" -12 ")), -12);
    EXPECT_DOUBLE_EQ(FieldAsFloat(QStringLiteral("-7.5")), -7.5);
    EXPECT_DOUBLE_EQ(FieldAsFloat(QVariant()), 0);
    EXPECT_EQ(FieldAsString(QVariant()), QString());
    EXPECT_EQ(FieldAsString(QStringLiteral("")), QString());

    const struct
    {
        const char *text;
        bool value;
    } booleans[] = {{"1", true}, {"0", false}, {"-1", true}, {"TRUE", true}, {"false", false}};
    for (const auto &c : booleans)
        EXPECT_EQ(FieldAsBoolean(QString::fromLatin1(c.text)), c.value) << c.text;

    EXPECT_DOUBLE_EQ(FieldAsDateTime(QStringLiteral("2024-03-05")), EncodeDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(FieldAsDateTime(QStringLiteral("2024-03-05 07:15:30")),
                     EncodeDateTime(2024, 3, 5, 7, 15, 30, 0));
    EXPECT_DOUBLE_EQ(FieldAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 15))),
                     EncodeDateTime(2024, 3, 5, 7, 15, 0, 0));

    for (const char *bad : {"12a", "nan", "1e999"})
        EXPECT_THROW(FieldAsFloat(QString::fromLatin1(bad)), EConvertError) << bad;
    EXPECT_THROW(FieldAsInteger(QStringLiteral("4.5")), EConvertError);
    EXPECT_THROW(FieldAsBoolean(QStringLiteral("yes")), EConvertError);
    for (const char *bad : {"05/03/2024", "2024-02-30", "2024-03-05 25:00:00"})
        EXPECT_THROW(FieldAsDateTime(QString::fromLatin1(bad)), EConvertError) << bad;
}

// The field's texts in row order, or sorted: numbers by value before texts, texts ignoring letter case,
// equal values in row order; the list is emptied first.
TEST(LoadStringsFromDataSetField, RowOrderOrSortedByTheField)
{
    const TDataRows rows =
        Rows({"id", "name"},
             {{1, "smith"}, {2, "10"}, {3, "Brown"}, {4, QVariant()}, {5, "9"}, {6, "SMITH"}, {7, "brown"}});
    QStringList strings{"left over"};
    LoadStringsFromDataSetField(strings, rows, "NAME", false);
    EXPECT_EQ(strings, (QStringList{"smith", "10", "Brown", "", "9", "SMITH", "brown"}));
    LoadStringsFromDataSetField(strings, rows, "name", true);
    EXPECT_EQ(strings, (QStringList{"9", "10", "", "Brown", "brown", "smith", "SMITH"}));
    EXPECT_THROW(LoadStringsFromDataSetField(strings, rows, "age", false), EDatabaseError);
}
