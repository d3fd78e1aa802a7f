#pragma once
// Shows a tree of nodes that the caller fills, such as the results of a batch operation.

#include "foundation/ui/ujarnform.h"

class QTreeWidget;

class TFrmTreeView : public TJarnForm
{
    Q_OBJECT

public:
    explicit TFrmTreeView(QWidget *parent = nullptr);

    // The tree the caller fills before showing the dialog; emptied when the dialog hides.
    QTreeWidget *Items;

protected:
    void hideEvent(QHideEvent *event) override;
};
