#pragma once
// A paint device that records what is painted on it, in device pixels, for tests of layout and drawing:
// texts by the top-left corner of their cell and the angle they are turned by, rectangles by their outer
// edge (pen included), images by their target (paths that are rectangles count as rectangles), lines by
// their ends (a polyline of two points, or a path of straight segments, counts as lines), polylines and
// polygons by their points, ellipses by their bounds. Each record keeps the pen, the brush where it fills,
// and the clip that was in force, null when none.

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
        // The place of the item among everything painted on the device since the last Clear, from 0.
        int Sequence = 0;
        // Degrees clockwise on the device: -90 for text that reads upwards.
        qreal Angle = 0;
    };
    struct TRect
    {
        QRectF Rect;
        QPen Pen;
        QBrush Brush;
        QRectF Clip;
        // The place of the item among everything painted on the device since the last Clear, from 0.
        int Sequence = 0;
    };
    struct TImage
    {
        QRectF Target;
        QSize ImageSize;
        QRectF Clip;
        // The place of the item among everything painted on the device since the last Clear, from 0.
        int Sequence = 0;
    };
    struct TLine
    {
        QLineF Line;
        QPen Pen;
        QRectF Clip;
        // The place of the item among everything painted on the device since the last Clear, from 0.
        int Sequence = 0;
    };
    struct TPolyline
    {
        QPolygonF Points;
        // A polygon is closed and filled with the brush; a polyline is neither.
        bool Closed = false;
        QPen Pen;
        QBrush Brush;
        QRectF Clip;
        // The place of the item among everything painted on the device since the last Clear, from 0.
        int Sequence = 0;
    };
    struct TEllipse
    {
        QRectF Rect;
        QPen Pen;
        QBrush Brush;
        QRectF Clip;
        // The place of the item among everything painted on the device since the last Clear, from 0.
        int Sequence = 0;
    };

    explicit TRecordingPaintDevice(const QSize &size = QSize(1000, 1000), double dpiX = 96, double dpiY = 96);
    ~TRecordingPaintDevice() override;

    QPaintEngine *paintEngine() const override;

    std::vector<TText> Texts;
    std::vector<TRect> Rects;
    std::vector<TImage> Images;
    std::vector<TLine> Lines;
    std::vector<TPolyline> Polylines;
    std::vector<TEllipse> Ellipses;
    int Painted = 0;

    // Forgets everything recorded so far.
    void Clear();

    // The first text that reads so, or none.
    const TText *findText(const QString &text) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize FSize;
    double FDpiX;
    double FDpiY;
    std::unique_ptr<TRecordingPaintEngine> FEngine;
};
