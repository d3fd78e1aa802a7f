/*
 * Qt stacks override cursors, so each BeginBusy needs its own EndBusy.
 */
#include "foundation/ui/overridecursor.h"

#include <QApplication>

void TOverrideBusyCursor::BeginBusy()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TOverrideBusyCursor::EndBusy()
{
    QApplication::restoreOverrideCursor();
}
