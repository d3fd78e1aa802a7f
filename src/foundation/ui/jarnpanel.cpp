/*
 * Hands painting to a callback and turns a left button release inside the panel into a click.
 */
#include "foundation/ui/jarnpanel.h"

#include <QMouseEvent>
#include <QPainter>

TJarnPanel::TJarnPanel(QWidget *parent) : QWidget(parent) {}

void TJarnPanel::setFocusOnClick(bool focus)
{
    FFocusOnClick = focus;
    setFocusPolicy(focus ? Qt::ClickFocus : Qt::NoFocus);
}

void TJarnPanel::paintEvent(QPaintEvent *)
{
    if (!OnPaint)
        return;
    QPainter painter(this);
    OnPaint(painter);
}

void TJarnPanel::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (FFocusOnClick) {
        // Keys go to the active window, so the focus alone would not bring them here.
        activateWindow();
        setFocus(Qt::MouseFocusReason);
    }
}

void TJarnPanel::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // The release arrives here even after the mouse has left the panel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
