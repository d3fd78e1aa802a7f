/*
 * Makes actions owned by a widget, and tool buttons that follow their action's visibility.
 */
#include "shell/ui/actionbutton.h"

#include <QAction>
#include <QToolButton>

QAction *NewAction(QWidget *owner, const QString &caption)
{
    auto *action = new QAction(caption, owner);
    owner->addAction(action);
    return action;
}

QToolButton *ActionButton(QAction *action)
{
    auto *button = new QToolButton;
    button->setDefaultAction(action);
    button->setMinimumWidth(60);
    button->setVisible(action->isVisible());
    // Covers later changes only, hence the setting above; the connection ends with the button.
    QObject::connect(action, &QAction::changed, button,
                     [button, action] { button->setVisible(action->isVisible()); });
    return button;
}
