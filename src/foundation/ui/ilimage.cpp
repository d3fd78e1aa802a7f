/*
 * Fills its area with the background colour and draws the chosen picture at the top left corner;
 * each setter only stores its value and asks for a repaint.
 */
#include "foundation/ui/ilimage.h"

#include <QPainter>

TILImage::TILImage(QWidget *parent) : QWidget(parent), FBGColor(palette().color(QPalette::Button)) {}

void TILImage::setImageList(const QList<QPixmap> &images)
{
    FImageList = images;
    if (!images.isEmpty())
        setFixedSize(images.first().size());
    update();
}

void TILImage::setILIndex(int index)
{
    FILIndex = index;
    update();
}

void TILImage::setBGColor(const QColor &colour)
{
    FBGColor = colour;
    update();
}

void TILImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), FBGColor);
    // Checked here, not in the setters, so index and list may be set in either order.
    if (FILIndex >= 0 && FILIndex < FImageList.size())
        painter.drawPixmap(0, 0, FImageList.at(FILIndex));
}
