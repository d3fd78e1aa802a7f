/*
 * Switches a text box between normal use and refusing focus and mouse presses.
 */
#include "foundation/ui/jarnmemo.h"

void TJarnMemo::setAllowFocus(bool allow)
{
    if (allow == FAllowFocus)
        return;
    FAllowFocus = allow;
    if (allow) {
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setCursor(FCursorWhenAllowed);
    } else {
        // Saved before the arrow replaces it; the early return above keeps a repeated false from
        // saving the arrow.
        FCursorWhenAllowed = viewport()->cursor();
        setFocusPolicy(Qt::NoFocus);
        viewport()->setCursor(Qt::ArrowCursor);
    }
}

void TJarnMemo::mousePressEvent(QMouseEvent *event)
{
    if (FAllowFocus)
        QPlainTextEdit::mousePressEvent(event);
}

void TJarnMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (FAllowFocus)
        QPlainTextEdit::mouseDoubleClickEvent(event);
}
