#pragma once
// A picture recorded once and replayed in part: a painter on it records every primitive into each vertical
// band of the surface that the primitive's bounds touch, together with the state it was painted in, and a
// replay paints only the bands a part touches, each clipped to itself. A part of a very wide picture (the
// daily chart of years of days, placed across many report pages) then costs what that part holds, not
// what the whole picture holds.
//
// Two differences from a QPicture, which is why the graphs that are this wide use this instead: a replay
// stays inside the clip of the painter it is replayed on (a QPicture's own clips replace it), and it needs
// no making-up for resolutions (coordinates are the pixels of the surface, whatever the screen's dpi).
//
// Clips are kept as their bounding rectangles on the surface: only rectangles that stay rectangles on it
// are clipped exactly (what the graph canvas sets). Recording starts afresh whenever a painter begins.
//
// A picture may also record lazily: a replay first records the bands it touches that are not recorded
// yet, by painting the whole picture again and keeping only what falls in those bands. A chart of years
// of which a window shows a few weeks then records those weeks.

#include "document/jarnreportengine_pagecontent.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBandedPaintEngine;

class TBandedPicture : public QPaintDevice, public TJarnReportGraphic
{
public:
    // A surface of size pixels at the resolution given, cut into bands bandWidth pixels wide (at least 1).
    TBandedPicture(const QSize &size, int dpiX, int dpiY, int bandWidth);
    ~TBandedPicture() override;
    TBandedPicture(const TBandedPicture &) = delete;
    TBandedPicture &operator=(const TBandedPicture &) = delete;

    QPaintEngine *paintEngine() const override;

    QSize Size() const override { return FSize; }
    double LayoutDpiX() const override { return FDpiX; }
    double LayoutDpiY() const override { return FDpiY; }
    // Replays the bands that part touches, each clipped to its own columns within part.
    void DrawPart(QPainter &painter, const QRect &part) const override;
    // The whole picture, its top-left corner at the painter's origin.
    void Draw(QPainter &painter) const;

    // Paints the whole picture on the painter; part is where what it paints will be kept, so that what
    // cannot reach it may be left out. False when it cannot paint now: the bands wait for a later replay.
    using TRecorder = std::function<bool(QPainter &painter, const QRect &part)>;
    // From now on records lazily through the recorder: what was recorded goes, and each replay first
    // records the bands it touches that are not recorded yet (after the first replay, as many again on
    // either side as well). The recorder must stay valid until another replaces it: an empty one records
    // nothing more, keeping the bands recorded so far. A recorder that raises leaves its bands as far as
    // they got.
    void RecordWhenReplayed(TRecorder recorder);
    bool BandRecorded(int band) const;

    // Draws the text with its baseline at the point, as the painter's drawText does. What shaping makes of
    // a text (the pieces the paint engine receives, with their places and sizes) depends only on the text,
    // the font, the resolution and the direction: it is kept, and the same text is recorded again from it
    // without shaping (a chart records the same day numbers at every change).
    void DrawText(QPainter &painter, const QPointF &baseline, const QString &text);

    int BandWidth() const { return FBandWidth; }
    int BandCount() const { return static_cast<int>(FBands.size()); }
    // How many primitives a replay of the part paints (those of the bands it touches).
    int PrimitivesIn(const QRect &part) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class TBandedPaintEngine;

    // The state of the painter when a primitive was painted. Transform maps the primitive's coordinates
    // onto the surface; Clip is in pixels of the surface.
    struct TState
    {
        QPen Pen;
        QBrush Brush;
        QPointF BrushOrigin;
        QFont Font;
        QTransform Transform;
        bool Clipped = false;
        QRectF Clip;
        QPainter::RenderHints Hints;
        Qt::BGMode BackgroundMode = Qt::TransparentMode;
        QBrush Background;
        qreal Opacity = 1;
        QPainter::CompositionMode Composition = QPainter::CompositionMode_SourceOver;
        bool operator==(const TState &) const = default;
    };
    enum class TKind : uint8_t
    {
        Lines,
        Rects,
        Points,
        Ellipses,
        Polygon,
        Polyline,
        Path,
        Text,
        Image,
        Pixmap
    };
    // Count entries of a kind's pool from First on: point pairs of lines, points of points and polygons,
    // rectangles of rectangles and ellipses, one shared entry of the others.
    struct TItem
    {
        uint32_t State;
        TKind Kind;
        Qt::FillRule Fill;
        uint32_t First;
        uint32_t Count;
    };
    struct TBand
    {
        std::vector<TItem> Items;
        std::vector<QPointF> Points;
        std::vector<QRectF> Rects;
    };
    struct TText
    {
        QPointF Position;
        QString Text;
        // Where its glyphs may reach, in the coordinates it was drawn in.
        QRectF Bounds;
    };
    // A piece of a shaped text as the paint engine received it; Offset is from the text's baseline point.
    struct TShapedPiece
    {
        QPointF Offset;
        qreal Ascent;
        qreal Descent;
        qreal Width;
        QString Text;
    };
    struct TImage
    {
        QRectF Target;
        QImage Image;
        QPixmap Pixmap;
        QRectF Source;
        Qt::ImageConversionFlags Flags;
    };

    void Clear();
    // Records the unrecorded bands from first to last through the recorder.
    void RecordBands(int first, int last);
    // Whether what touches the band is kept: every band but during a lazy recording.
    bool Wanted(int band) const { return FWanted.empty() || FWanted[band]; }
    // How far past its bounds a primitive painted in the state may paint (its pen's joins and caps), in
    // pixels of the surface.
    static qreal Margin(const TState &state, bool stroked);
    struct TShownPart;
    // What of the item can reach the part shown (the picture's pixels, widened a pixel).
    void PickShown(const TBand &band, const TItem &item, const TState &state, const QRectF &shown,
                   TShownPart &part) const;
    // shown: the band's part the painter is clipped to.
    void ReplayBand(QPainter &painter, const TBand &band, const QRect &shown) const;
    // inForce: the state applied last, which the painter still holds; none to apply all of the state.
    void ApplyState(QPainter &painter, const TState &state, const QTransform &base,
                    const TState *inForce) const;

    QSize FSize;
    int FDpiX;
    int FDpiY;
    int FBandWidth;
    std::vector<TBand> FBands;
    std::vector<TState> FStates;
    std::vector<QPainterPath> FPaths;
    std::vector<TText> FTexts;
    std::vector<TImage> FImages;
    std::unique_ptr<TBandedPaintEngine> FEngine;
    TRecorder FRecorder;
    // Per band, while recording lazily.
    std::vector<bool> FRecorded;
    std::vector<bool> FWanted;
    // A lazy recording adds to the bands instead of starting afresh.
    bool FAdding = false;
};
