#pragma once
// A button for an action of a dialog or frame: it runs the action, shows its caption and state, and
// shows or hides with it, which a tool button does not do by itself.

class QAction;
class QString;
class QToolButton;
class QWidget;

// An action of the owner, with the caption.
QAction *NewAction(QWidget *owner, const QString &caption);

QToolButton *ActionButton(QAction *action);
