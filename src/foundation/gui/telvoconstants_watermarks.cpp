/*
 * Draws a phrase in light grey on white pictures of several shapes, keeps one list of pictures for
 * the whole program, and picks from it the one whose shape is nearest a given area. Drawing and
 * keeping are separate steps: the lookup sees only what setHalfScaleBitmaps last stored.
 */
#include "foundation/gui/telvoconstants_watermarks.h"

#include "foundation/gui/jarnsysutils_drawing.h"
#include "foundation/jarnsysutils.h"
#include "foundation/sysutils.h"

#include <QFont>
#include <QPainter>
#include <QSize>

#include <cmath>

namespace {

// A local static is made on first use, so the list exists whoever asks for it first.
QList<QImage> &Bitmaps()
{
    static QList<QImage> bitmaps;
    return bitmaps;
}

const QString WatermarkText = QStringLiteral("Half Scale");
// Light enough to read the graph through it once combined by AND.
const int WatermarkGrey = 205;

// One picture: the words along its longer side, as large as they fit.
QImage DrawHalfScaleBitmap(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool tall = size.height() > size.width();
    const int along = tall ? size.height() : size.width();
    const int across = tall ? size.width() : size.height();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    // Only a starting height for the search: a picture of 120 by 360 starts at 60 pixels and ends
    // at the tallest font whose words fit 288, which is 8/10 of 360.
    font.setPixelSize(across / 2);
    FitFontToWidth(font, &image, WatermarkText, along * 8 / 10);
    painter.setFont(font);
    painter.setPen(QColor(WatermarkGrey, WatermarkGrey, WatermarkGrey));
    // With the origin at the centre, a quarter turn keeps the words within the picture.
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    if (tall)
        painter.rotate(-90);
    const QRect box(-along / 2, -across / 2, along, across);
    painter.drawText(box, Qt::AlignCenter, WatermarkText);
    return image;
}

} // namespace

QList<QImage> DrawHalfScaleBitmaps()
{
    // Aspects -2, -1, -0.5, 0, 0.5, 1, 2 and 3 (AspectRatio).
    static const QSize sizes[] = {{120, 360}, {120, 240}, {120, 180}, {160, 160},
                                  {180, 120}, {240, 120}, {360, 120}, {480, 120}};
    QList<QImage> bitmaps;
    for (const QSize &size : sizes)
        bitmaps.append(DrawHalfScaleBitmap(size));
    return bitmaps;
}

const QList<QImage> &HalfScaleBitmaps()
{
    return Bitmaps();
}

void setHalfScaleBitmaps(const QList<QImage> &bitmaps)
{
    Bitmaps() = bitmaps;
}

// The answer refers into the stored list, so it holds only until setHalfScaleBitmaps replaces that
// list.
const QImage &HalfScaleBitmap(int width, int height)
{
    const float target = AspectRatio(width, height);
    const QImage *best = nullptr;
    float bestDifference = 10000;
    for (const QImage &bitmap : Bitmaps()) {
        if (bitmap.width() <= 0 || bitmap.height() <= 0)
            continue;
        const float difference = std::fabs(AspectRatio(bitmap.width(), bitmap.height()) - target);
        if (difference < bestDifference) {
            bestDifference = difference;
            best = &bitmap;
        }
    }
    if (!best)
        throw Exception(QStringLiteral("No half scale bitmap could be found"));
    return *best;
}
