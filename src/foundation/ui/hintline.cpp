/*
 * Paints the label's text cut to the width at hand, while text() keeps the whole hint. The cut is
 * worked out from the current width at each paint, so the tooltip has to be renewed whenever the
 * hint or the size changes.
 */
#include "foundation/ui/hintline.h"

#include <QPainter>
#include <QStyle>

THintLine::THintLine(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void THintLine::SetHint(const QString &text)
{
    setText(text);
    UpdateToolTip();
}

QString THintLine::ShownText() const
{
    // Lines of the text run on as one: the line has the height of one.
    QString line = text();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
}

QSize THintLine::sizeHint() const
{
    return QSize(0, QLabel::sizeHint().height());
}

QSize THintLine::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void THintLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), ShownText(), foregroundRole());
}

void THintLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void THintLine::UpdateToolTip()
{
    // A hint with a line break differs from its one-line form even when it fits, so it gets the
    // tooltip too.
    setToolTip(ShownText() == text() ? QString() : text());
}
