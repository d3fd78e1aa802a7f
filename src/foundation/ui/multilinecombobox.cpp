#include "foundation/ui/multilinecombobox.h"

#include "foundation/ui/multilineitemdelegate.h"

#include <QAbstractItemView>
#include <QListView>

TMultiLineComboBox::TMultiLineComboBox(QWidget *parent) : QComboBox(parent), FDropDownWidth(width())
{
    auto *list = new QListView(this);
    list->setUniformItemSizes(false);
    list->setWordWrap(true);
    list->setResizeMode(QListView::Adjust);
    setView(list);
    FDelegate = new TMultiLineItemDelegate(view());
    view()->setItemDelegate(FDelegate);
}

void TMultiLineComboBox::showPopup()
{
    FDelegate->setListWidth(FDropDownWidth);
    view()->doItemsLayout();
    QComboBox::showPopup();
}
