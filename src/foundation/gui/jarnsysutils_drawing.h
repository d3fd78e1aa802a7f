#pragma once
// Painting helpers that need no widgets. Graphs, report pages and printouts call them on whatever
// device they draw on: a widget, a QPicture, a printer, a PDF or an image.

#include "foundation/telvoconstants.h"

#include <QColor>

class QFont;
class QImage;
class QPaintDevice;
class QPainter;
class QRect;
class QString;

// A colour of the stored values, 0x00BBGGRR (red in the low byte), as Qt's colour.
QColor TColorToQColor(TColor colour);
// And back; the alpha is dropped.
TColor QColorToTColor(const QColor &colour);

// Black or white, whichever reads better on the background: black on colours whose luma (0.299 red,
// 0.587 green, 0.114 blue) is at least half the scale, white on darker ones such as a mid blue.
QColor ContrastingTextColour(const QColor &background);

// The tallest a fitted font grows, in pixels of the device.
constexpr int MaximumFittedFontHeight = 1000;

// Makes the font as tall as it can be, in pixels of the device, while the text still fits the width;
// never below 1 pixel nor above MaximumFittedFontHeight. An empty text or a width of 0 or less leaves
// the font as it is. A null device measures on the screen.
void FitFontToWidth(QFont &font, const QPaintDevice *device, const QString &text, int maxWidth);
// The same for the painter's font, measured on its device.
void FitFontToWidth(QPainter &canvas, const QString &text, int maxWidth);

enum TRasterOperation
{
    // The bitmap covers what lies under it.
    roCopy,
    // Source AND destination: the bitmap darkens what lies under it, white leaves it unchanged.
    roAnd
};

// Stretches the whole bitmap over the rectangle, without smoothing.
void StretchDrawBitmap(QPainter &canvas, const QRect &rect, const QImage &bitmap, TRasterOperation operation);

// The one way a watermark goes onto a page or a graph: stretched over the rectangle and combined by
// AND. Raster operations work only on images, not on pictures, printers or PDF, so the picture is
// drawn as black with alpha 255 - its grey level, which is what AND gives on a white page on every
// device. An empty picture draws nothing.
void DrawWatermark(QPainter &canvas, const QRect &rect, const QImage &watermark);

// The picture as DrawWatermark draws it: black, with alpha 255 - grey level (transparent pixels count as
// white). Made once per picture and kept.
QImage WatermarkMask(const QImage &picture);
