#pragma once
// Remembering what the user ticked in a check list, or typed into a value list, so that a dialog can
// put it back after its items were rebuilt.

#include <QList>
#include <QPair>
#include <QString>
#include <Qt>

class QListWidget;
class QTableWidget;

// The text and tick of every item of a check list, in order.
using TCheckListBoxStates = QList<QPair<QString, Qt::CheckState>>;

TCheckListBoxStates SaveCheckListBoxStates(const QListWidget &box);
// Gives every item the state, then each remembered text, in order, its remembered tick on the first
// item of that text (letter case ignored, as the list finds items). Remembered texts no longer in the
// list are passed over.
void RestoreCheckListBoxStates(QListWidget &box, Qt::CheckState state, const TCheckListBoxStates &states);

// The key and value of every row of a two-column value list (key in column 0, value in column 1).
using TValueListEditorValues = QList<QPair<QString, QString>>;

TValueListEditorValues SaveValueListEditorValues(const QTableWidget &editor);
// Gives every row whose key was remembered (letter case ignored) its remembered value; other rows keep
// theirs.
void RestoreValueListEditorValues(QTableWidget &editor, const TValueListEditorValues &values);
