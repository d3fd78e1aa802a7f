#pragma once
// The engine's decisions about devices, in one place: fonts are sized in pixels of the device a report is
// laid out for and the Windows families of the reports map to metric-compatible Liberation families;
// colours arrive as 0x00BBGGRR; and recorded pictures and pages reach any device (widget, QImage,
// QPdfWriter, QPrinter) through one replay function that makes up for the devices' resolutions.

#include "document/jarnreportengine_types.h"
#include "foundation/telvoconstants.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QPicture;
class TJarnReportPageContent;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// "No colour": what a clear brush carries.
constexpr TColor clNone = 0x1FFFFFFF;

// Round(points x the device's vertical dpi / 72).
int FontPixelHeight(double points, double pixelsPerInchY);
// "Arial", "Courier New" and "Times New Roman" become Liberation Sans, Mono and Serif for the whole
// process (once; ReportFont does it). Without it Qt may fall back to a font with other metrics.
void UseLiberationFonts();
// The family at points on a device of the given vertical dpi, sized in pixels.
QFont ReportFont(const QString &family, double points, double pixelsPerInchY,
                 TJarnReportFontStyles styles = {});

// 0x00BBGGRR (red the low byte); clNone is transparent.
QColor ColorFromTColor(TColor color);
// A pen of the width in device pixels (0 draws one pixel, as the platform's pens did).
QPen QtPen(const TPenValues &pen);
QBrush QtBrush(const TBrushValues &brush);

// Paints a picture recorded on a surface of pictureSize pixels into target (logical coordinates of the
// painter), scaled by target size / picture size whatever the device's resolution: QPicture scales by the
// device's dpi over the primary screen's on replay, which this undoes. Nothing is painted when target lies
// outside the painter's clip.
void ReplayPicture(QPainter &painter, const QPicture &picture, const QSizeF &pictureSize,
                   const QRectF &target);
// A page's content into target in the same way; segments outside the painter's clip are skipped.
void ReplayPage(QPainter &painter, const TJarnReportPageContent &content, const QRectF &target);
