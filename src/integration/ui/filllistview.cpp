/*
 * Turns the rows of a query into top-level items of a tree view. FillListViewFromQuery holds
 * sorting and painting back through a guard object, runs the query, and has ItemOfRow build one
 * item per row until the rows or the room run out. The guard's destructor restores the view on
 * each way out.
 */
#include "integration/ui/filllistview.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"

#include <QTreeWidget>

#include <memory>

namespace {

// The view's sorting is off and its painting held back while it lives.
class TUnsortedUpdates
{
public:
    explicit TUnsortedUpdates(QTreeWidget &view)
        : FView(view), FSorting(view.isSortingEnabled()), FUpdates(view.updatesEnabled())
    {
        // An active sort would move items as they are inserted, and the positions used by the fill
        // would not hold. Turning sorting on again sorts at once, so in a sorted view the sort
        // order decides the final places.
        FView.setSortingEnabled(false);
        FView.setUpdatesEnabled(false);
    }
    ~TUnsortedUpdates()
    {
        FView.setUpdatesEnabled(FUpdates);
        FView.setSortingEnabled(FSorting);
    }
    TUnsortedUpdates(const TUnsortedUpdates &) = delete;
    TUnsortedUpdates &operator=(const TUnsortedUpdates &) = delete;

private:
    QTreeWidget &FView;
    bool FSorting;
    bool FUpdates;
};

// With idInData, imageField 2 and imageOffset 10, the row (7, Ann, 3) gives id 7, text Ann, image
// 13 and no further column.
std::unique_ptr<QTreeWidgetItem> ItemOfRow(const TDataRows &rows, int row, int imageField, int imageOffset,
                                           bool idInData)
{
    auto item = std::make_unique<QTreeWidgetItem>();
    int k = 0;
    if (idInData) {
        item->setData(0, ListItemIdRole, FieldAsInteger(rows.Value(row, 0)));
        k = 1;
    }
    // Field 0 needs its own test because the loop below starts at field 1 or later.
    if (imageField == 0)
        item->setData(0, ListItemImageRole, imageOffset + FieldAsInteger(rows.Value(row, 0)));
    item->setText(0, FieldAsString(rows.Value(row, k)));
    int column = 1;
    for (int j = k + 1; j < rows.ColumnCount(); ++j) {
        if (j == imageField)
            item->setData(0, ListItemImageRole, imageOffset + FieldAsInteger(rows.Value(row, j)));
        else
            item->setText(column++, FieldAsString(rows.Value(row, j)));
    }
    return item;
}

} // namespace

void FillListViewFromQuery(QTreeWidget *view, const TDataRowsQuery &query, bool clear, int maxCount,
                           int imageField, int imageOffset, bool idInData, bool topFirst, int topId)
{
    if (!view)
        return;
    const TUnsortedUpdates unsorted(*view);
    if (clear)
        view->clear();
    TDataRows rows;
    try {
        // The view has already been cleared by now, so a failing query leaves it empty when clear
        // was asked for.
        rows = query();
    } catch (const std::exception &) {
        ShowMessage(QStringLiteral("Cannot connect to the database"));
        return;
    }
    // Items kept from before count too: with 3 in the view and maxCount 5, at most 2 rows are
    // added.
    for (int row = 0; row < rows.RowCount() && (maxCount == 0 || view->topLevelItemCount() < maxCount);
         ++row) {
        std::unique_ptr<QTreeWidgetItem> item = ItemOfRow(rows, row, imageField, imageOffset, idInData);
        // The first field is converted only when topFirst is set. If several rows match, the last
        // of them ends up first.
        const bool top = topFirst && FieldAsInteger(rows.Value(row, 0)) == topId;
        view->insertTopLevelItem(top ? 0 : view->topLevelItemCount(), item.release());
    }
}
