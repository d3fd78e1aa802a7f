#include "foundation/ui/utreeview.h"

#include <QHeaderView>
#include <QTreeWidget>

TFrmTreeView::TFrmTreeView(QWidget *parent) : TJarnForm(parent), Items(new QTreeWidget(this))
{
    setWindowTitle(tr("Results of Operation ..."));
    Items->setHeaderHidden(true);
    Items->setColumnCount(1);
    // A long message is scrolled to rather than cut off.
    Items->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Items->header()->setStretchLastSection(false);
    LayOutWithCloseButton(Items, tr("&Ok"));
    resize(520, 400);
}

void TFrmTreeView::hideEvent(QHideEvent *event)
{
    TJarnForm::hideEvent(event);
    Items->clear();
}
