#pragma once
// Fills a list view with the rows of a query: the first column (or the second, when the first is the
// row's id) as the item's text and the later columns as its further columns.

#include "integration/udatarows.h"

#include <qnamespace.h>

class QTreeWidget;

// An item keeps its row's id (id in data) and its image index under these roles of column 0.
constexpr int ListItemIdRole = Qt::UserRole;
constexpr int ListItemImageRole = Qt::UserRole + 1;

// Does nothing without a view. Otherwise changes the view's items with its sorting off (put back
// afterwards, also on an error): clears it when clear is true, then opens the query; a query that
// raises shows "Cannot connect to the database" and the fill ends. Rows are added while the view holds
// fewer than maxCount items (0: no limit); a row whose first field equals topId goes to the top when
// topFirst is true. idInData keeps the first field as the item's id and takes the text from the second.
// Image field 0 gives every item the image imageOffset plus the first field, as does any later field
// equal to imageField, which then is no column of the item. A field that is not there or does not
// convert raises to the caller, and the fill stops before that row's item.
void FillListViewFromQuery(QTreeWidget *view, const TDataRowsQuery &query, bool clear, int maxCount,
                           int imageField, int imageOffset, bool idInData, bool topFirst, int topId);
