#pragma once
// The main window's Run Test Script action (Ctrl+Alt+T; no menu item): asks for a script, shows each
// finding in the results window as it comes, says whether every test passed, then leaves the results
// open, modally, for the user to read. The application registers it with the main window's actions.

#include <QString>

#include <functional>

class QWidget;

// Asks for the script to run; empty when the user cancels.
using TTestScriptChooser = std::function<QString(QWidget *parent)>;
// Tests answer the question themselves; an empty chooser puts the open dialog back.
void SetTestScriptChooser(TTestScriptChooser chooser);

void RunTestScriptAction(QWidget *parent);
