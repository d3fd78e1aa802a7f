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
    view()->setItemDelegate(new TMultiLineItemDelegate(view()));
}

void TMultiLineComboBox::showPopup()
{
    view()->setMinimumWidth(FDropDownWidth);
    view()->doItemsLayout();
    QComboBox::showPopup();
}
