#include "foundation/ui/utreeview.h"

#include <QTreeWidget>

TFrmTreeView::TFrmTreeView(QWidget *parent) : TJarnForm(parent), Items(new QTreeWidget(this))
{
    setWindowTitle(tr("Results of Operation ..."));
    Items->setHeaderHidden(true);
    Items->setColumnCount(1);
    LayOutWithCloseButton(Items, tr("&Ok"));
    resize(520, 400);
}

void TFrmTreeView::hideEvent(QHideEvent *event)
{
    TJarnForm::hideEvent(event);
    Items->clear();
}
