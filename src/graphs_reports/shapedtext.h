#pragma once
// Texts drawn on a raster painter (a window, an image) from what shaping made of them before. A painter
// shapes a text each time it draws it, and a chart painted at every scroll and change draws the same day
// numbers again and again; shaping costs far more than drawing the glyphs.

class QPainter;
class QPointF;
class QString;

// Draws the text with its baseline at the point, pixel for pixel as the painter's drawText does. On a
// raster painter that only moves (no scaling or turning) the glyphs shaping gave for a text, font and
// resolution are kept and drawn where drawText would place them; elsewhere the painter draws the text.
void DrawTextShapedOnce(QPainter &painter, const QPointF &baseline, const QString &text);
