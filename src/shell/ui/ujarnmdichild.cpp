#include "shell/ui/ujarnmdichild.h"

#include "foundation/ui/ujarnform.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>

TJarnMDIChild::TJarnMDIChild(QWidget *parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // F1 is the main window's Help Contents, which opens the active window's help page: a second owner
    // of the key here would make it do nothing.
    // The window menu's Close takes Ctrl+W with most key schemes, which is the main window's Next
    // Patient: two owners of a key make it do nothing. Ctrl+F4 alone closes the window.
    if (QMenu *menu = systemMenu())
        for (QAction *action : menu->actions())
            if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
}

void TJarnMDIChild::HelpClick()
{
    if (!FHelpUrl.isEmpty())
        OpenHelpAddress(FHelpUrl, windowTitle());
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
