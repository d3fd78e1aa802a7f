/*
 * Keeps its own list of the MDI area's child windows, so that stepping through them follows a
 * stable order whichever window is active. The list is brought up to date on demand: each query
 * first runs SyncChildList, and the stepping methods then work out a neighbour's index and hand
 * that window to ShowChild. The hourglass is guarded by a flag that pairs each disabling with one
 * enabling.
 */
#include "shell/ui/ujarnmdiframe.h"

#include "foundation/ui/ujarnform.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

TJarnMDIFrame::TJarnMDIFrame(QWidget *parent) : QMainWindow(parent), mdiArea(new QMdiArea(this))
{
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QMdiSubWindow *TJarnMDIFrame::ActiveChild() const
{
    return mdiArea->currentSubWindow();
}

void TJarnMDIFrame::SyncChildList()
{
    const QList<QMdiSubWindow *> children = mdiArea->subWindowList(QMdiArea::CreationOrder);
    // Runs backwards, so that removing an entry does not shift those still to be looked at. A
    // destroyed child has left a null QPointer, which the first test catches.
    for (qsizetype i = FMDIChildList.size() - 1; i >= 0; --i)
        if (!FMDIChildList[i] || !children.contains(FMDIChildList[i].data()))
            FMDIChildList.removeAt(i);
    for (QMdiSubWindow *child : children)
        if (!FMDIChildList.contains(child))
            FMDIChildList.append(child);
}

QList<QMdiSubWindow *> TJarnMDIFrame::MDIChildList()
{
    SyncChildList();
    QList<QMdiSubWindow *> children;
    for (const QPointer<QMdiSubWindow> &child : FMDIChildList)
        children.append(child.data());
    return children;
}

int TJarnMDIFrame::ActiveChildIndex()
{
    const QList<QMdiSubWindow *> children = MDIChildList();
    return ActiveChild() ? int(children.indexOf(ActiveChild())) : -1;
}

void TJarnMDIFrame::PreviousChild()
{
    const QList<QMdiSubWindow *> children = MDIChildList();
    if (children.isEmpty())
        return;
    const int active = ActiveChildIndex();
    // With three children and the last active, (2 + 1) % 3 gives 0, the first.
    ShowChild(children[active < 0 ? 0 : (active + 1) % children.size()]);
}

void TJarnMDIFrame::NextChild()
{
    const QList<QMdiSubWindow *> children = MDIChildList();
    if (children.isEmpty())
        return;
    const int active = ActiveChildIndex();
    // Index 0 and -1 both go to the last entry; of three children that is index 2.
    ShowChild(children[active <= 0 ? children.size() - 1 : active - 1]);
}

void TJarnMDIFrame::ShowChild(QMdiSubWindow *child)
{
    // show() alone would leave a minimized child minimized.
    if (child->isMinimized())
        child->showNormal();
    else
        child->show();
    child->raise();
    mdiArea->setActiveSubWindow(child);
}

void TJarnMDIFrame::StartHourglass()
{
    if (FHourglass)
        return;
    // Qt stacks override cursors, so the flag keeps a second start from pushing one that the
    // single restore in EndHourglass would leave behind.
    FHourglass = true;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TJarnMDIFrame::EndHourglass()
{
    if (!FHourglass)
        return;
    FHourglass = false;
    QApplication::restoreOverrideCursor();
    setEnabled(true);
}

void TJarnMDIFrame::HelpClick()
{
    ShowHelp();
}

void TJarnMDIFrame::ShowHelp()
{
    OpenHelpUrl();
}

void TJarnMDIFrame::OpenHelpUrl()
{
    if (!FHelpUrl.isEmpty())
        OpenHelpAddress(FHelpUrl, windowTitle());
}

int TJarnMDIFrame::UsableClientHeight() const
{
    return height();
}
