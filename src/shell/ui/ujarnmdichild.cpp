#include "shell/ui/ujarnmdichild.h"

#include "foundation/ui/ujarnform.h"

#include <QAction>
#include <QCloseEvent>

TJarnMDIChild::TJarnMDIChild(QWidget *parent) : QMdiSubWindow(parent), actnHelp(new QAction(tr("Help"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    actnHelp->setShortcut(QKeySequence::HelpContents);
    actnHelp->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(actnHelp, &QAction::triggered, this, [this] { HelpClick(); });
    addAction(actnHelp);
}

void TJarnMDIChild::HelpClick()
{
    if (!FHelpUrl.isEmpty())
        OpenHelpAddress(FHelpUrl);
}

void TJarnMDIChild::MaximiseUsableArea(bool)
{
    setGeometry(geometry());
}

void TJarnMDIChild::DoClose()
{
    FClosing = true;
    close();
}

void TJarnMDIChild::closeEvent(QCloseEvent *event)
{
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        FClosing = true;
}
