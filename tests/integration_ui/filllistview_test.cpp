#include "integration/ui/filllistview.h"

#include "support_ui/windowtesting.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

TDataRowsQuery Query(const QStringList &columns, const std::vector<std::vector<QVariant>> &rows)
{
    return [=] {
        TDataRows result(columns);
        for (const auto &row : rows)
            result.AddRow(row);
        return result;
    };
}

const TDataRowsQuery Records = Query({"id", "file", "patient", "date"}, {{11, "a.txf", "Ann", "2024-01-02"},
                                                                         {12, "b.txf", "Bob", "2024-02-03"},
                                                                         {13, "c.txf", "Cy", "2024-03-04"}});

QStringList Row(const QTreeWidget &view, int i)
{
    const QTreeWidgetItem *item = view.topLevelItem(i);
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

QStringList Captions(const QTreeWidget &view)
{
    QStringList texts;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        texts << view.topLevelItem(i)->text(0);
    return texts;
}

} // namespace

// The dialogs' use: the id kept in the item, the second column its text, the rest its further columns;
// clear false adds to what is there, and a record of the top id goes first.
TEST(FillListViewFromQuery, IdInDataCaptionAndColumns)
{
    QTreeWidget view;
    view.setColumnCount(3);
    FillListViewFromQuery(&view, Records, true, 0, -1, -1, true, false, 0);
    ASSERT_EQ(view.topLevelItemCount(), 3);
    EXPECT_EQ(Row(view, 1), (QStringList{"b.txf", "Bob", "2024-02-03"}));
    EXPECT_EQ(view.topLevelItem(1)->data(0, ListItemIdRole).toInt(), 12);
    EXPECT_FALSE(view.topLevelItem(1)->data(0, ListItemImageRole).isValid());

    FillListViewFromQuery(&view, Records, false, 0, -1, -1, true, true, 13);
    EXPECT_EQ(Captions(view), (QStringList{"c.txf", "a.txf", "b.txf", "c.txf", "a.txf", "b.txf"}));
    FillListViewFromQuery(&view, Records, true, 0, -1, -1, true, true, 13);
    EXPECT_EQ(Captions(view), (QStringList{"c.txf", "a.txf", "b.txf"}));
}

// The maximum counts the items already there: 2 on a view of 2 adds nothing, 3 adds one.
TEST(FillListViewFromQuery, MaximumCountsTheItemsAlreadyThere)
{
    QTreeWidget view;
    FillListViewFromQuery(&view, Records, true, 2, -1, -1, true, false, 0);
    EXPECT_EQ(Captions(view), (QStringList{"a.txf", "b.txf"}));
    FillListViewFromQuery(&view, Records, false, 2, -1, -1, true, false, 0);
    EXPECT_EQ(view.topLevelItemCount(), 2);
    FillListViewFromQuery(&view, Records, false, 3, -1, -1, true, false, 0);
    EXPECT_EQ(Captions(view), (QStringList{"a.txf", "b.txf", "a.txf"}));
}

// Image field 0 takes the image from the first field and the text still from field 0 (field 1 with the
// id in data); a later image field is no column of the item.
TEST(FillListViewFromQuery, ImageFields)
{
    const TDataRowsQuery query = Query({"kind", "name", "icon", "note"}, {{2, "Ann", 5, "x"}});
    QTreeWidget view;
    FillListViewFromQuery(&view, query, true, 0, 0, 10, false, false, 0);
    EXPECT_EQ(Row(view, 0), (QStringList{"2", "Ann", "5", "x"}));
    EXPECT_EQ(view.topLevelItem(0)->data(0, ListItemImageRole).toInt(), 12);

    FillListViewFromQuery(&view, query, true, 0, 0, 10, true, false, 0);
    EXPECT_EQ(Row(view, 0), (QStringList{"Ann", "5", "x"}));
    EXPECT_EQ(view.topLevelItem(0)->data(0, ListItemImageRole).toInt(), 12);

    FillListViewFromQuery(&view, query, true, 0, 2, -1, true, false, 0);
    EXPECT_EQ(Row(view, 0), (QStringList{"Ann", "x"}));
    EXPECT_EQ(view.topLevelItem(0)->data(0, ListItemImageRole).toInt(), 4);
}

// With the id in data a one-column query stops at its first row with the field-index error: no item is
// half made. A query that cannot be opened shows the message and leaves the view as cleared. The view's
// sorting comes back on every path.
TEST(FillListViewFromQuery, FailuresAndSorting)
{
    QTreeWidget view;
    view.setSortingEnabled(true);
    EXPECT_THROW(FillListViewFromQuery(&view, Query({"id"}, {{1}, {2}}), true, 0, -1, -1, true, false, 0),
                 EListError);
    EXPECT_EQ(view.topLevelItemCount(), 0);
    EXPECT_TRUE(view.isSortingEnabled());

    FillListViewFromQuery(&view, Records, true, 0, -1, -1, true, false, 0);
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    const TDataRowsQuery failing = []() -> TDataRows { throw EDatabaseError("no server"); };
    FillListViewFromQuery(&view, failing, true, 0, -1, -1, true, false, 0);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text, QStringLiteral("Cannot connect to the database"));
    EXPECT_EQ(view.topLevelItemCount(), 0);
    EXPECT_TRUE(view.isSortingEnabled());

    FillListViewFromQuery(nullptr, failing, true, 0, -1, -1, true, false, 0);
    EXPECT_EQ(boxes.Asked.size(), 1);
}
