#include "foundation/ui/utreeview.h"

#include "foundation/ui/wrappedtreelines.h"

#include <QTreeWidget>

TFrmTreeView::TFrmTreeView(QWidget *parent) : TJarnForm(parent), Items(new QTreeWidget(this))
{
    setWindowTitle(tr("Results of Operation ..."));
    Items->setHeaderHidden(true);
    Items->setColumnCount(1);
    // A long message wraps at words: the whole of it is read without scrolling sideways.
    WrapLongLines(*Items);
    LayOutWithCloseButton(Items, tr("&Ok"));
    resize(520, 400);
}

void TFrmTreeView::hideEvent(QHideEvent *event)
{
    TJarnForm::hideEvent(event);
    Items->clear();
}
