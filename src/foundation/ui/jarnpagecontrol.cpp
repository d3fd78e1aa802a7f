/*
 * Switches between named panels of a form by resolving the names to widgets at each switch. The
 * names must be set first, and since that shows nothing, a call of setPageIndex or setCurrentPage
 * has to follow; the second only turns a name into an index for the first.
 */
#include "foundation/ui/jarnpagecontrol.h"

#include "foundation/sysutils.h"

#include <QWidget>

TJarnPageControl::TJarnPageControl(QWidget *form) : QObject(form), FForm(form) {}

void TJarnPageControl::setPanelsList(const QStringList &names)
{
    FPanelsList = names;
    FPageIndex = 0;
}

QWidget *TJarnPageControl::Panel(const QString &name) const
{
    QWidget *panel = FForm ? FForm->findChild<QWidget *>(name) : nullptr;
    if (!panel || name.isEmpty())
        throw Exception(QStringLiteral("Invalid name for panel ot different owner: ") + name);
    return panel;
}

void TJarnPageControl::setPageIndex(int index)
{
    if (FPanelsList.isEmpty()) {
        FPageIndex = 0;
        return;
    }
    if (index < 0 || index >= FPanelsList.size())
        throw Exception(QStringLiteral("Page Index out of bounds: ") + QString::number(index));
    // Every name is looked up before anything changes, so a wrong name leaves the pages as they were.
    QList<QWidget *> panels;
    for (const QString &name : std::as_const(FPanelsList))
        panels.append(Panel(name));
    for (int i = 0; i < panels.size(); ++i) {
        if (i == index)
            continue;
        panels.at(i)->hide();
        panels.at(i)->setEnabled(false);
    }
    QWidget *shown = panels.at(index);
    shown->setEnabled(true);
    shown->show();
    shown->raise();
    // After setPanelsList the index is already 0, so a first setPageIndex(0) shows the panel
    // without emitting PageChanged. The index is stored before the signal so that a slot reads the
    // new page.
    const bool changed = index != FPageIndex;
    FPageIndex = index;
    if (changed)
        emit PageChanged();
}

QString TJarnPageControl::CurrentPage() const
{
    if (FPageIndex < 0 || FPageIndex >= FPanelsList.size())
        throw Exception(QStringLiteral("Page index out of bounds"));
    return FPanelsList.at(FPageIndex);
}

void TJarnPageControl::setCurrentPage(const QString &name)
{
    const qsizetype index = FPanelsList.indexOf(name);
    if (index < 0)
        throw Exception(QStringLiteral("There is no panel with this name in this control: ") + name);
    setPageIndex(int(index));
}
