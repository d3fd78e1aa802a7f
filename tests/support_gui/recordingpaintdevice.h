#pragma once
// A paint device that records what is painted on it, in device pixels, for tests of layout and drawing:
// texts by the top-left corner of their cell, rectangles by their outer edge (pen included), lines by their
// ends, polygons by their corners, images by their target (paths that are rectangles count as rectangles).
// A wide line replayed from a picture arrives as the polygon Qt strokes it into. Each record keeps the clip
// that was in force, null when none.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPaintDevice>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class TRecordingPaintEngine;

class TRecordingPaintDevice : public QPaintDevice
{
public:
    struct TText
    {
        QPointF TopLeft;
        QString Text;
        QFont Font;
        QColor Color;
        QRectF Clip;
    };
    struct TRect
    {
        QRectF Rect;
        QPen Pen;
        QBrush Brush;
        QRectF Clip;
    };
    struct TLine
    {
        QLineF Line;
        QPen Pen;
        QRectF Clip;
    };
    struct TPolygon
    {
        QPolygonF Polygon;
        QPen Pen;
        QBrush Brush;
        QRectF Clip;
    };
    struct TImage
    {
        QRectF Target;
        QSize ImageSize;
        QRectF Clip;
    };

    explicit TRecordingPaintDevice(const QSize &size = QSize(1000, 1000), double dpiX = 96, double dpiY = 96);
    ~TRecordingPaintDevice() override;

    QPaintEngine *paintEngine() const override;

    std::vector<TText> Texts;
    std::vector<TRect> Rects;
    std::vector<TLine> Lines;
    std::vector<TPolygon> Polygons;
    std::vector<TImage> Images;

    // The first text that reads so, or none.
    const TText *findText(const QString &text) const;
    // Every straight line drawn: the lines, then the lines that arrived as polygons, taken back from the
    // outline Qt stroked them into (square caps).
    std::vector<QLineF> AllLines() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize FSize;
    double FDpiX;
    double FDpiY;
    std::unique_ptr<TRecordingPaintEngine> FEngine;
};
