#include "integration/ufopenepr_search.h"

#include "support/qtprinters.h"
#include "support/recordingsink.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QStringList EPRSearchColumns{"recordid", "filename",  "relativepath", "pid",
                                   "name",     "startdate", "enddate",      "quality"};

// One statement row: id, file, pid, name, start, quality (folder "1\2\" and a week-long record).
std::vector<QVariant> EPRRow(int id, const QString &pid, const QString &name, const QDate &start = {},
                             const QString &quality = "A")
{
    const QVariant startDate = start.isValid() ? QVariant(start.startOfDay()) : QVariant();
    const QVariant endDate = start.isValid() ? QVariant(start.addDays(7).startOfDay()) : QVariant();
    return {id, QString("tdf%1").arg(id), "1\\2\\", pid, name, startDate, endDate, quality};
}

TDataRows EPRRows(const std::vector<std::vector<QVariant>> &rows)
{
    TDataRows result(EPRSearchColumns);
    for (const auto &row : rows)
        result.AddRow(row);
    return result;
}

QList<int> Ids(const TEPRSearchList &list)
{
    QList<int> ids;
    for (const TEPRSearchRow &row : list.Rows())
        ids << row.RecordID;
    return ids;
}

// The list holding rows 1, 2 and 3.
TEPRSearchList ListOfThree()
{
    TEPRSearchList list;
    list.Merge(EPRSearchRowsFromDataRows(
                   EPRRows({EPRRow(1, "P1", "A"), EPRRow(2, "P2", "B"), EPRRow(3, "P3", "C")})),
               TEPRListMode::NewList);
    return list;
}

} // namespace

// A row keeps the id and file name apart from the columns it shows; dates show as dd/mm/yyyy, none as
// nothing.
TEST(EPRSearchRows, ShowTheStatementsColumns)
{
    const TEPRSearchRows rows = EPRSearchRowsFromDataRows(
        EPRRows({EPRRow(7, "H7", "Lee, Ann", QDate(2024, 3, 4), "B"), EPRRow(8, "H8", "X")}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].RecordID, 7);
    EXPECT_EQ(rows[0].Caption, "tdf7");
    EXPECT_EQ(rows[0].SubItems, (QStringList{"1\\2\\", "H7", "Lee, Ann", "04/03/2024", "11/03/2024", "B"}));
    EXPECT_EQ(rows[1].SubItems.mid(3, 2), (QStringList{"", ""}));
    EXPECT_EQ(rows[1].StartDate, 0);
}

// The four modes, as a table: the list holds 1, 2, 3 and the search finds 3, 4, 4 (a record listed twice).
TEST(EPRSearchList, ListModes)
{
    const struct
    {
        TEPRListMode Mode;
        QList<int> Ids;
    } cases[] = {
        {TEPRListMode::NewList, {3, 4, 4}},
        {TEPRListMode::AddToList, {1, 2, 3, 4}},
        {TEPRListMode::KeepMatching, {3}},
        {TEPRListMode::RemoveMatching, {1, 2}},
    };
    for (const auto &c : cases) {
        TEPRSearchList list = ListOfThree();
        list.Merge(EPRSearchRowsFromDataRows(
                       EPRRows({EPRRow(3, "P3", "C"), EPRRow(4, "P4", "D"), EPRRow(4, "P4", "D")})),
                   c.Mode);
        EXPECT_EQ(Ids(list), c.Ids) << int(c.Mode);
    }

    // The same search added twice leaves each record once, the first in its place.
    TEPRSearchList list = ListOfThree();
    TRecordingSink sink;
    const TDataRowsQuery search = [] { return EPRRows({EPRRow(2, "P2", "B"), EPRRow(5, "P5", "E")}); };
    list.RunQuery(search, TEPRListMode::AddToList, sink);
    list.RunQuery(search, TEPRListMode::AddToList, sink);
    EXPECT_EQ(Ids(list), (QList<int>{1, 2, 3, 5}));
    EXPECT_TRUE(sink.Messages.isEmpty());
}

// A failing statement: "Cannot connect to the database" where rows were to come in (a new list empty, an
// added-to one as it was); raised where rows were to go, the list unchanged.
TEST(EPRSearchList, AFailingStatement)
{
    const TDataRowsQuery failing = []() -> TDataRows { throw std::runtime_error("gone"); };
    for (const TEPRListMode mode : {TEPRListMode::NewList, TEPRListMode::AddToList}) {
        TEPRSearchList list = ListOfThree();
        TRecordingSink sink;
        list.RunQuery(failing, mode, sink);
        EXPECT_EQ(sink.Messages, QStringList{"Cannot connect to the database"});
        EXPECT_EQ(Ids(list), (mode == TEPRListMode::NewList ? QList<int>{} : QList<int>{1, 2, 3}));
    }
    for (const TEPRListMode mode : {TEPRListMode::KeepMatching, TEPRListMode::RemoveMatching}) {
        TEPRSearchList list = ListOfThree();
        TRecordingSink sink;
        EXPECT_THROW(list.RunQuery(failing, mode, sink), std::runtime_error);
        EXPECT_EQ(Ids(list), (QList<int>{1, 2, 3}));
        EXPECT_TRUE(sink.Messages.isEmpty());
    }
}

TEST(EPRSearchList, TokenSplit)
{
    EXPECT_EQ(SplitEPRListTokens(" H1,H2\r\n\r\nH3\t H4,,\n"), (QStringList{"H1", "H2", "H3", "H4"}));
    EXPECT_EQ(SplitEPRListTokens("O'Neil;1"), QStringList{"O'Neil;1"});
    EXPECT_TRUE(SplitEPRListTokens(" ,\r\n\t").isEmpty());
}

// Each column's order, always ascending; equal rows, rows without the column and the hidden columns keep
// their order.
TEST(EPRSearchList, SortsByColumn)
{
    TEPRSearchList list;
    list.Merge(EPRSearchRowsFromDataRows(EPRRows({
                   EPRRow(1, "H-100", "lee, ann", QDate(2024, 1, 2), "c"),
                   EPRRow(2, "h9", "Brown, Bob", QDate(2023, 12, 31), "B"),
                   EPRRow(3, "none", "LEE, ANN", {}, "a"),
                   EPRRow(4, "0007x", "Adams, Cy", QDate(2024, 1, 10), "b"),
               })),
               TEPRListMode::NewList);
    const struct
    {
        int Column;
        QList<int> Ids;
    } cases[] = {
        {escPID, {3, 4, 2, 1}},       // 0, 7, 9, 100
        {escName, {4, 2, 3, 1}},      // ignoring case, equal names keep their order
        {escStartDate, {3, 2, 1, 4}}, // by the stored dates: none first, 31/12/2023 before 02/01/2024
        {escEndDate, {3, 2, 1, 4}},   {escQuality, {3, 2, 4, 1}},
        {escFilename, {3, 2, 4, 1}},  {escRelativePath, {3, 2, 4, 1}},
    };
    for (const auto &c : cases) {
        list.Sort(c.Column);
        EXPECT_EQ(Ids(list), c.Ids) << c.Column;
    }

    TEPRSearchRows lacking = list.Rows();
    lacking[1].SubItems = lacking[1].SubItems.mid(0, 2);
    TEPRSearchList short_;
    short_.Merge(lacking, TEPRListMode::NewList);
    short_.Sort(escQuality);
    EXPECT_EQ(Ids(short_).at(1), 2);
}

// "Open" with three of five rows chosen gives their ids and files in list order; the database's
// backslashes become "/", and a file saved with a lower-case extension is found.
TEST(EPRSearchList, OpenGivesTheChosenRecordsInListOrder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString rootPath = root.path() + "/";
    ASSERT_TRUE(QDir(root.path()).mkpath("1/2"));
    QFile lower(rootPath + "1/2/tdf4.txf");
    ASSERT_TRUE(lower.open(QIODevice::WriteOnly));

    TEPRSearchList list;
    list.Merge(
        EPRSearchRowsFromDataRows(EPRRows({EPRRow(5, "P", "E"), EPRRow(1, "P", "A"), EPRRow(4, "P", "D"),
                                           EPRRow(2, "P", "B"), EPRRow(3, "P", "C")})),
        TEPRListMode::NewList);
    const TEPRChosenRecords chosen = ChooseEPRRows(list, {4, 0, 2, 9}, rootPath);
    EXPECT_EQ(chosen.RecordIDs, (QList<int>{5, 4, 3}));
    EXPECT_EQ(chosen.Filenames,
              (QStringList{rootPath + "1/2/tdf5.TXF", rootPath + "1/2/tdf4.txf", rootPath + "1/2/tdf3.TXF"}));
    EXPECT_TRUE(ChooseEPRRows(list, {}, rootPath).RecordIDs.isEmpty());
}
