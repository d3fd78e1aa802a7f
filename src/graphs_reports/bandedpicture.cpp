#include "graphs_reports/bandedpicture.h"

#include "foundation/sysutils.h"
#include "graphs_reports/shapedtext.h"

#include <QHash>
#include <QPaintEngine>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <limits>

// Records what a painter paints into the bands of its picture. The painter's state is read back from the
// painter itself whenever it has changed, so every state the painter has is recorded as it is, and only
// the states that something was painted in are kept.
class TBandedPaintEngine : public QPaintEngine
{
public:
    explicit TBandedPaintEngine(TBandedPicture &picture) : QPaintEngine(AllFeatures), FPicture(picture) {}

    bool begin(QPaintDevice *) override
    {
        if (!FPicture.FAdding) {
            FPicture.Clear();
            FPicture.FRecorder = nullptr;
            FPicture.FRecorded.clear();
        }
        FStateChanged = true;
        FClipChanged = true;
        FLastReadValid = false;
        FStrokedMarginOf = std::numeric_limits<uint32_t>::max();
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &state) override
    {
        FStateChanged = true;
        FDirty |= state.state();
        if (state.state() & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled))
            FClipChanged = true;
    }

    void drawLines(const QLineF *lines, int lineCount) override
    {
        for (int i = 0; i < lineCount; ++i) {
            const QLineF &line = lines[i];
            Add(TBandedPicture::TKind::Lines, QRectF(line.p1(), line.p2()).normalized(), true,
                [&](TBandedPicture::TBand &band) {
                    band.Points.push_back(line.p1());
                    band.Points.push_back(line.p2());
                });
        }
    }

    void drawLines(const QLine *lines, int lineCount) override
    {
        for (int i = 0; i < lineCount; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }

    void drawRects(const QRectF *rects, int rectCount) override
    {
        for (int i = 0; i < rectCount; ++i) {
            const QRectF &rect = rects[i];
            Add(TBandedPicture::TKind::Rects, rect.normalized(), true,
                [&](TBandedPicture::TBand &band) { band.Rects.push_back(rect); });
        }
    }

    void drawRects(const QRect *rects, int rectCount) override
    {
        for (int i = 0; i < rectCount; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }

    void drawEllipse(const QRectF &rect) override
    {
        Add(TBandedPicture::TKind::Ellipses, rect.normalized(), true,
            [&](TBandedPicture::TBand &band) { band.Rects.push_back(rect); });
    }

    void drawEllipse(const QRect &rect) override { drawEllipse(QRectF(rect)); }

    void drawPoints(const QPointF *points, int pointCount) override
    {
        if (FOnlyTelling)
            return;
        for (int i = 0; i < pointCount; ++i)
            Add(TBandedPicture::TKind::Points, QRectF(points[i], QSizeF(0, 0)), true,
                [&](TBandedPicture::TBand &band) { band.Points.push_back(points[i]); });
    }

    void drawPoints(const QPoint *points, int pointCount) override
    {
        for (int i = 0; i < pointCount; ++i) {
            const QPointF point(points[i]);
            drawPoints(&point, 1);
        }
    }

    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override
    {
        if (pointCount <= 0)
            return;
        const QPolygonF polygon(QList<QPointF>(points, points + pointCount));
        const TBandedPicture::TKind kind =
            mode == PolylineMode ? TBandedPicture::TKind::Polyline : TBandedPicture::TKind::Polygon;
        const Qt::FillRule fill = mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill;
        Add(
            kind, polygon.boundingRect(), true,
            [&](TBandedPicture::TBand &band) {
                band.Points.insert(band.Points.end(), points, points + pointCount);
            },
            static_cast<uint32_t>(pointCount), fill);
    }

    void drawPolygon(const QPoint *points, int pointCount, PolygonDrawMode mode) override
    {
        std::vector<QPointF> converted(points, points + pointCount);
        drawPolygon(converted.data(), pointCount, mode);
    }

    void drawPath(const QPainterPath &path) override
    {
        AddShared(TBandedPicture::TKind::Path, path.controlPointRect(), true, FPicture.FPaths, path);
    }

    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        if (FShaped)
            FShaped->push_back({p, textItem.ascent(), textItem.descent(), textItem.width(), textItem.text()});
        AddText(p, textItem.ascent(), textItem.descent(), textItem.width(), textItem.text());
    }

    // Keeps the pieces of text the painter hands on until EndShaped, which is false when the painter
    // drew anything else meanwhile (a font without glyphs draws boxes): then they cannot stand for it.
    void BeginShaped(std::vector<TBandedPicture::TShapedPiece> &pieces)
    {
        FShaped = &pieces;
        FShapedAlone = true;
    }
    bool EndShaped()
    {
        FShaped = nullptr;
        return FShapedAlone;
    }

    // Records the pieces again, as the painter would hand them on after telling the changes of its state
    // that it has not told yet: a point it is asked to draw, and which is not kept, makes it tell them.
    void AddShaped(const QPointF &baseline, const std::vector<TBandedPicture::TShapedPiece> &pieces)
    {
        FOnlyTelling = true;
        painter()->drawPoint(QPointF());
        FOnlyTelling = false;
        for (const TBandedPicture::TShapedPiece &piece : pieces)
            AddText(baseline + piece.Offset, piece.Ascent, piece.Descent, piece.Width, piece.Text);
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags flags) override
    {
        AddShared(TBandedPicture::TKind::Image, r.normalized(), false, FPicture.FImages,
                  TBandedPicture::TImage{r, image, QPixmap(), sr, flags});
    }

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        AddShared(TBandedPicture::TKind::Pixmap, r.normalized(), false, FPicture.FImages,
                  TBandedPicture::TImage{r, QImage(), pm, sr, Qt::AutoColor});
    }

private:
    void AddText(const QPointF &p, qreal ascent, qreal descent, qreal width, const QString &text)
    {
        const qreal height = ascent + descent;
        // Glyphs may reach past their advance (italics, antialiased edges).
        const qreal overhang = height / 2 + 2;
        const QRectF bounds =
            QRectF(p.x(), p.y() - ascent, width, height).adjusted(-overhang, -2, overhang, 2);
        AddShared(TBandedPicture::TKind::Text, bounds, false, FPicture.FTexts,
                  TBandedPicture::TText{p, text, bounds});
    }

    // The state now in force, recorded when it has changed since the last primitive. A state equal to one
    // of the last two recorded is taken again: a text drawn in its own pen goes back to the one before.
    uint32_t CurrentState() { return FStateChanged ? ReadState() : FState; }

    uint32_t ReadState()
    {
        FStateChanged = false;
        const QPainter &p = *painter();
        // A text's pen set and taken back again, between texts and lines: only the pen is read again.
        if (FLastReadValid && FDirty == DirtyPen) {
            FDirty = {};
            FLastRead.Pen = p.pen();
            return FState = Recorded(FLastRead);
        }
        FDirty = {};
        TBandedPicture::TState state;
        state.Pen = p.pen();
        state.Brush = p.brush();
        state.BrushOrigin = p.brushOrigin();
        state.Font = p.font();
        // A font in points would be sized again for the device it is replayed on.
        if (state.Font.pixelSize() <= 0)
            state.Font.setPixelSize(std::max(1, RoundInt(state.Font.pointSizeF() * FPicture.FDpiY / 72.0L)));
        state.Transform = p.combinedTransform();
        if (FClipChanged) {
            FClipChanged = false;
            FClipped = p.hasClipping();
            FClip = FClipped ? state.Transform.map(p.clipPath()).boundingRect() : QRectF();
        }
        state.Clipped = FClipped;
        state.Clip = FClip;
        state.Hints = p.renderHints();
        state.BackgroundMode = p.backgroundMode();
        state.Background = p.background();
        state.Opacity = p.opacity();
        state.Composition = p.compositionMode();
        FLastRead = state;
        FLastReadValid = true;
        return FState = Recorded(state);
    }

    // The index of the state among the recorded ones: one of the last two when equal, else a new one.
    uint32_t Recorded(const TBandedPicture::TState &state)
    {
        std::vector<TBandedPicture::TState> &states = FPicture.FStates;
        const size_t n = states.size();
        for (size_t back = 1; back <= 2 && back <= n; ++back)
            if (states[n - back] == state)
                return static_cast<uint32_t>(n - back);
        states.push_back(state);
        return static_cast<uint32_t>(n);
    }

    // The bands the bounds (in the painter's coordinates) touch, as first and last index; none when the
    // primitive cannot show (outside the surface or the clip).
    bool BandRange(const QRectF &bounds, bool stroked, int &first, int &last)
    {
        const uint32_t index = CurrentState();
        const TBandedPicture::TState &state = FPicture.FStates[index];
        // Lines and rectangles come in runs of one state.
        if (stroked && index != FStrokedMarginOf) {
            FStrokedMargin = TBandedPicture::Margin(state, true);
            FStrokedMarginOf = index;
        }
        const qreal margin = stroked ? FStrokedMargin : TBandedPicture::Margin(state, false);
        QRectF visible = state.Transform.mapRect(bounds)
                             .adjusted(-margin, -margin, margin, margin)
                             .intersected(QRectF(QPointF(0, 0), QSizeF(FPicture.FSize)));
        if (state.Clipped)
            visible = visible.intersected(state.Clip.adjusted(-1, -1, 1, 1));
        if (visible.isEmpty())
            return false;
        const int last_ = FPicture.BandCount() - 1;
        first = std::clamp(static_cast<int>(std::floor(visible.left() / FPicture.FBandWidth)), 0, last_);
        last = std::clamp(static_cast<int>(std::floor(visible.right() / FPicture.FBandWidth)), 0, last_);
        return true;
    }

    // A primitive kept in the bands' own pools; consecutive ones of a kind in one state share an item.
    template <class Append>
    void Add(TBandedPicture::TKind kind, const QRectF &bounds, bool stroked, Append append,
             uint32_t count = 1, Qt::FillRule fill = Qt::OddEvenFill)
    {
        FShapedAlone = false;
        int first = 0;
        int last = 0;
        if (!BandRange(bounds, stroked, first, last))
            return;
        const uint32_t state = FState;
        const bool mergeable = kind == TBandedPicture::TKind::Lines || kind == TBandedPicture::TKind::Rects ||
                               kind == TBandedPicture::TKind::Points ||
                               kind == TBandedPicture::TKind::Ellipses;
        for (int b = first; b <= last; ++b) {
            if (!FPicture.Wanted(b))
                continue;
            TBandedPicture::TBand &band = FPicture.FBands[b];
            const bool inRects =
                kind == TBandedPicture::TKind::Rects || kind == TBandedPicture::TKind::Ellipses;
            const size_t poolEnd = inRects ? band.Rects.size() : band.Points.size();
            const uint32_t unit = kind == TBandedPicture::TKind::Lines ? 2 : 1;
            if (mergeable && !band.Items.empty()) {
                TBandedPicture::TItem &previous = band.Items.back();
                if (previous.State == state && previous.Kind == kind &&
                    previous.First + previous.Count * unit == poolEnd) {
                    append(band);
                    previous.Count += count;
                    continue;
                }
            }
            append(band);
            band.Items.push_back({state, kind, fill, static_cast<uint32_t>(poolEnd), count});
        }
    }

    // A primitive kept once for the whole picture, which every band it touches refers to.
    template <class T>
    void AddShared(TBandedPicture::TKind kind, const QRectF &bounds, bool stroked, std::vector<T> &pool,
                   T value)
    {
        FShapedAlone = FShapedAlone && kind == TBandedPicture::TKind::Text;
        int first = 0;
        int last = 0;
        if (!BandRange(bounds, stroked, first, last))
            return;
        const uint32_t index = static_cast<uint32_t>(pool.size());
        bool kept = false;
        for (int b = first; b <= last; ++b)
            if (FPicture.Wanted(b)) {
                FPicture.FBands[b].Items.push_back({FState, kind, Qt::OddEvenFill, index, 1});
                kept = true;
            }
        if (kept)
            pool.push_back(std::move(value));
    }

    TBandedPicture &FPicture;
    uint32_t FState = 0;
    bool FStateChanged = true;
    bool FClipChanged = true;
    // What changed in the painter's state since it was last read, and what was read then.
    QPaintEngine::DirtyFlags FDirty = {};
    // The margin of a stroked primitive in the state of that index.
    qreal FStrokedMargin = 0;
    uint32_t FStrokedMarginOf = std::numeric_limits<uint32_t>::max();
    TBandedPicture::TState FLastRead;
    bool FLastReadValid = false;
    bool FClipped = false;
    QRectF FClip;
    std::vector<TBandedPicture::TShapedPiece> *FShaped = nullptr;
    bool FShapedAlone = true;
    bool FOnlyTelling = false;
};

TBandedPicture::TBandedPicture(const QSize &size, int dpiX, int dpiY, int bandWidth)
    : FSize(size.expandedTo(QSize(0, 0))), FDpiX(dpiX), FDpiY(dpiY), FBandWidth(std::max(1, bandWidth)),
      FEngine(std::make_unique<TBandedPaintEngine>(*this))
{
    Clear();
}

TBandedPicture::~TBandedPicture() = default;

QPaintEngine *TBandedPicture::paintEngine() const
{
    return FEngine.get();
}

void TBandedPicture::Clear()
{
    FBands.assign(std::max(1, (FSize.width() + FBandWidth - 1) / FBandWidth), TBand());
    FStates.clear();
    FPaths.clear();
    FTexts.clear();
    FImages.clear();
}

int TBandedPicture::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return FSize.width();
    case PdmHeight:
        return FSize.height();
    case PdmWidthMM:
        return RoundInt(FSize.width() * 25.4L / FDpiX);
    case PdmHeightMM:
        return RoundInt(FSize.height() * 25.4L / FDpiY);
    case PdmNumColors:
        return std::numeric_limits<int>::max();
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return FDpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return FDpiY;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return QPaintDevice::metric(metric);
}

qreal TBandedPicture::Margin(const TState &state, bool stroked)
{
    qreal margin = 1;
    if (stroked && state.Pen.style() != Qt::NoPen) {
        const QTransform &t = state.Transform;
        const qreal scale =
            state.Pen.isCosmetic()
                ? 1
                : std::max({std::abs(t.m11()), std::abs(t.m12()), std::abs(t.m21()), std::abs(t.m22())});
        // Joins and caps reach up to a pen's width past the geometry.
        margin += std::max<qreal>(1, state.Pen.widthF()) * scale * 2;
    }
    return margin;
}

void TBandedPicture::Draw(QPainter &painter) const
{
    DrawPart(painter, QRect(QPoint(0, 0), FSize));
}

void TBandedPicture::RecordWhenReplayed(TRecorder recorder)
{
    if (recorder) {
        Clear();
        FRecorded.assign(FBands.size(), false);
    }
    FRecorder = std::move(recorder);
}

bool TBandedPicture::BandRecorded(int band) const
{
    return FRecorded.empty() || FRecorded[band];
}

void TBandedPicture::RecordBands(int first, int last)
{
    // The first replay records only the bands it shows: it follows the picture's making (a change of the
    // record), and what the user waits for is the part shown. Later ones record as many bands again on
    // either side: a window scrolled a little needs no recording of its own.
    const bool anyRecorded = std::find(FRecorded.begin(), FRecorded.end(), true) != FRecorded.end();
    const int more = anyRecorded ? last - first + 1 : 0;
    first = std::max(0, first - more);
    last = std::min(BandCount() - 1, last + more);
    FWanted.assign(FBands.size(), false);
    int from = -1;
    int to = -1;
    for (int b = first; b <= last; ++b)
        if (!FRecorded[b]) {
            FWanted[b] = true;
            from = from < 0 ? b : from;
            to = b;
        }
    if (from < 0) {
        FWanted.clear();
        return;
    }
    struct TEndAdding
    {
        TBandedPicture &Picture;
        bool Painted = true;
        ~TEndAdding()
        {
            for (size_t b = 0; Painted && b < Picture.FWanted.size(); ++b)
                if (Picture.FWanted[b])
                    Picture.FRecorded[b] = true;
            Picture.FWanted.clear();
            Picture.FAdding = false;
        }
    } endAdding{*this};
    FAdding = true;
    QPainter painter(this);
    endAdding.Painted =
        FRecorder(painter, QRect(from * FBandWidth, 0, (to - from + 1) * FBandWidth, FSize.height()));
}

void TBandedPicture::DrawPart(QPainter &painter, const QRect &part) const
{
    const QRect visible = part.intersected(QRect(QPoint(0, 0), FSize));
    if (visible.isEmpty())
        return;
    const int first = visible.left() / FBandWidth;
    const int last = std::min(BandCount() - 1, visible.right() / FBandWidth);
    if (FRecorder)
        // Recording is no change of what the picture shows.
        const_cast<TBandedPicture *>(this)->RecordBands(first, last);
    for (int b = first; b <= last; ++b) {
        // Each pixel comes from one band only, so what two bands both hold is painted once.
        const QRect band = QRect(b * FBandWidth, 0, FBandWidth, FSize.height()).intersected(visible);
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        ReplayBand(painter, FBands[b], band);
        painter.restore();
    }
}

void TBandedPicture::DrawText(QPainter &painter, const QPointF &baseline, const QString &text)
{
    const QFont &font = painter.font();
    // Where the painter would draw otherwise than by handing on shaped pieces, or nothing at all, or
    // places pieces from a baseline that is not a whole pixel (in steps of its own), it draws itself.
    if (painter.paintEngine() != FEngine.get() || text.isEmpty() || painter.pen().style() == Qt::NoPen ||
        font.underline() || font.overline() || font.strikeOut() ||
        painter.combinedTransform().type() >= QTransform::TxProject ||
        baseline.x() != std::floor(baseline.x())) {
        painter.drawText(baseline, text);
        return;
    }
    // What shaping made of a text in a font at a resolution and direction.
    struct TShapedText
    {
        QFont Font;
        int DpiX;
        int DpiY;
        Qt::LayoutDirection Direction;
        std::vector<TShapedPiece> Pieces;
    };
    // Texts of the graphs repeat (day numbers, scales); a cache that grows past them starts afresh.
    static QHash<QString, std::vector<TShapedText>> shapes;
    std::vector<TShapedText> &ofText = shapes[text];
    for (const TShapedText &shaped : ofText)
        if (shaped.DpiX == FDpiX && shaped.DpiY == FDpiY && shaped.Direction == painter.layoutDirection() &&
            shaped.Font == font) {
            FEngine->AddShaped(baseline, shaped.Pieces);
            return;
        }
    TShapedText shaped{font, FDpiX, FDpiY, painter.layoutDirection(), {}};
    FEngine->BeginShaped(shaped.Pieces);
    painter.drawText(baseline, text);
    if (!FEngine->EndShaped())
        return;
    for (TShapedPiece &piece : shaped.Pieces)
        piece.Offset -= baseline;
    if (shapes.size() > 4096) {
        shapes.clear();
        shapes[text].push_back(std::move(shaped));
    } else {
        ofText.push_back(std::move(shaped));
    }
}

int TBandedPicture::PrimitivesIn(const QRect &part) const
{
    const QRect visible = part.intersected(QRect(QPoint(0, 0), FSize));
    if (visible.isEmpty())
        return 0;
    int count = 0;
    for (int b = visible.left() / FBandWidth; b <= std::min(BandCount() - 1, visible.right() / FBandWidth);
         ++b)
        for (const TItem &item : FBands[b].Items)
            count += item.Kind == TKind::Polygon || item.Kind == TKind::Polyline
                         ? 1
                         : static_cast<int>(item.Count);
    return count;
}

namespace {

// A line drawn smaller than it was laid out (a printed page shrunk to fit a preview) would fade to
// nothing below one pixel of the device: it keeps one pixel there.
QPen AtLeastOnePixel(QPen pen, const QTransform &toDevice)
{
    if (pen.style() == Qt::NoPen || pen.isCosmetic())
        return pen;
    const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
    if (std::max<qreal>(pen.widthF(), 1) * scale < 1) {
        pen.setCosmetic(true);
        pen.setWidthF(1);
    }
    return pen;
}

// Element by element, without the tolerance QTransform's comparison may allow.
bool SameMatrix(const QTransform &a, const QTransform &b)
{
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m13() == b.m13() && a.m21() == b.m21() &&
           a.m22() == b.m22() && a.m23() == b.m23() && a.m31() == b.m31() && a.m32() == b.m32() &&
           a.m33() == b.m33();
}

} // namespace

void TBandedPicture::ApplyState(QPainter &painter, const TState &state, const QTransform &base,
                                const TState *inForce) const
{
    // What the painter holds already is not set again: making the painter's font is most of the cost.
    if (!inForce || !SameMatrix(inForce->Transform, state.Transform))
        painter.setWorldTransform(state.Transform * base);
    painter.setPen(AtLeastOnePixel(state.Pen, painter.deviceTransform()));
    painter.setBrush(state.Brush);
    painter.setBrushOrigin(state.BrushOrigin);
    // Equal fonts may differ in which of their properties are their own, which the painter completes
    // from its device.
    if (!inForce || inForce->Font != state.Font || inForce->Font.resolveMask() != state.Font.resolveMask())
        painter.setFont(state.Font);
    constexpr QPainter::RenderHints known = QPainter::Antialiasing | QPainter::TextAntialiasing |
                                            QPainter::SmoothPixmapTransform |
                                            QPainter::LosslessImageRendering;
    if (!inForce || inForce->Hints != state.Hints) {
        painter.setRenderHints(known & ~state.Hints, false);
        painter.setRenderHints(state.Hints, true);
    }
    painter.setBackgroundMode(state.BackgroundMode);
    painter.setBackground(state.Background);
    painter.setCompositionMode(state.Composition);
}

namespace {

// Whether the rectangles overlap or touch.
bool Meet(const QRectF &a, const QRectF &b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// The rectangle the points span.
QRectF Span(const QPointF *points, uint32_t count)
{
    qreal left = points[0].x();
    qreal right = left;
    qreal top = points[0].y();
    qreal bottom = top;
    for (uint32_t i = 1; i < count; ++i) {
        left = std::min(left, points[i].x());
        right = std::max(right, points[i].x());
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

// What of an item a replay draws when it leaves out what cannot reach the part shown.
struct TBandedPicture::TShownPart
{
    // Whether anything of the item is drawn.
    bool Any = false;
    // Lines, rectangles or ellipses drawn in place of the item's own, when some are left out.
    std::vector<QPointF> Points;
    std::vector<QRectF> Rects;
    bool Picked = false;
};

void TBandedPicture::PickShown(const TBand &band, const TItem &item, const TState &state, const QRectF &shown,
                               TShownPart &part) const
{
    part.Any = false;
    part.Picked = false;
    part.Points.clear();
    part.Rects.clear();
    // What reaches the part shown comes within a margin of it, in the coordinates it was painted in (the
    // state's transform only moves them).
    const auto near = [&](bool stroked) {
        const qreal margin = Margin(state, stroked);
        return shown.translated(-state.Transform.dx(), -state.Transform.dy())
            .adjusted(-margin, -margin, margin, margin);
    };
    switch (item.Kind) {
    case TKind::Lines: {
        const QRectF within = near(true);
        const QPointF *points = &band.Points[item.First];
        // A thin pen draws each line on its own (its dashes starting afresh): one left out changes nothing
        // of the others. Wider lines are drawn together, so a run of them is drawn whole or not at all.
        const bool oneByOne = state.Pen.widthF() <= 1;
        for (uint32_t i = 0; i < item.Count; ++i) {
            const QPointF &from = points[2 * i];
            const QPointF &to = points[2 * i + 1];
            if (!Meet(QRectF(from, to).normalized(), within))
                continue;
            part.Any = true;
            if (!oneByOne)
                return;
            part.Points.push_back(from);
            part.Points.push_back(to);
        }
        part.Picked = part.Points.size() < 2 * item.Count;
        return;
    }
    case TKind::Rects:
    case TKind::Ellipses: {
        // Each is filled and outlined on its own.
        const QRectF within = near(true);
        const QRectF *rects = &band.Rects[item.First];
        for (uint32_t i = 0; i < item.Count; ++i)
            if (Meet(rects[i].normalized(), within))
                part.Rects.push_back(rects[i]);
        part.Any = !part.Rects.empty();
        part.Picked = part.Rects.size() < item.Count;
        return;
    }
    case TKind::Points:
    case TKind::Polygon:
    case TKind::Polyline:
        part.Any = Meet(Span(&band.Points[item.First], item.Count), near(true));
        return;
    case TKind::Path:
        part.Any = Meet(FPaths[item.First].controlPointRect(), near(true));
        return;
    case TKind::Text:
        part.Any = Meet(FTexts[item.First].Bounds, near(false));
        return;
    case TKind::Image:
    case TKind::Pixmap:
        part.Any = Meet(FImages[item.First].Target.normalized(), near(false));
        return;
    }
}

void TBandedPicture::ReplayBand(QPainter &painter, const TBand &band, const QRect &shown) const
{
    const QTransform base = painter.worldTransform();
    const qreal opacity = painter.opacity();
    // On an image or a window that shows the picture only moved, what cannot reach the part shown is left
    // out: it would paint no pixel there. A printer or a picture is handed everything.
    const bool leaveOut = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
                          base.type() <= QTransform::TxTranslate;
    const QRectF shownPart = QRectF(shown).adjusted(-1, -1, 1, 1);
    TShownPart part;
    painter.save();
    // A recorded clip holds from a save to its restore, so that removing it gives back the clip the
    // replay started with.
    bool clipOpen = false;
    QRectF openClip;
    uint32_t applied = std::numeric_limits<uint32_t>::max();
    // The recorded state the painter holds; none after a restore gave it back an earlier one.
    const TState *inForce = nullptr;
    for (const TItem &item : band.Items) {
        part.Picked = false;
        if (leaveOut && FStates[item.State].Transform.type() <= QTransform::TxTranslate) {
            PickShown(band, item, FStates[item.State], shownPart, part);
            if (!part.Any)
                continue;
        }
        if (item.State != applied) {
            const TState &state = FStates[item.State];
            if (state.Clipped != clipOpen || (state.Clipped && state.Clip != openClip)) {
                if (clipOpen)
                    painter.restore();
                clipOpen = state.Clipped;
                openClip = state.Clip;
                if (clipOpen) {
                    painter.save();
                    painter.setWorldTransform(base);
                    painter.setClipRect(state.Clip, Qt::IntersectClip);
                }
                inForce = nullptr;
            }
            ApplyState(painter, state, base, inForce);
            inForce = &state;
            painter.setOpacity(opacity * state.Opacity);
            applied = item.State;
        }
        switch (item.Kind) {
        case TKind::Lines:
            if (part.Picked)
                painter.drawLines(part.Points.data(), static_cast<int>(part.Points.size() / 2));
            else
                painter.drawLines(&band.Points[item.First], static_cast<int>(item.Count));
            break;
        case TKind::Rects:
            if (part.Picked)
                painter.drawRects(part.Rects.data(), static_cast<int>(part.Rects.size()));
            else
                painter.drawRects(&band.Rects[item.First], static_cast<int>(item.Count));
            break;
        case TKind::Points:
            painter.drawPoints(&band.Points[item.First], static_cast<int>(item.Count));
            break;
        case TKind::Ellipses:
            if (part.Picked)
                for (const QRectF &rect : part.Rects)
                    painter.drawEllipse(rect);
            else
                for (uint32_t i = 0; i < item.Count; ++i)
                    painter.drawEllipse(band.Rects[item.First + i]);
            break;
        case TKind::Polygon:
            painter.drawPolygon(&band.Points[item.First], static_cast<int>(item.Count), item.Fill);
            break;
        case TKind::Polyline:
            painter.drawPolyline(&band.Points[item.First], static_cast<int>(item.Count));
            break;
        case TKind::Path:
            painter.drawPath(FPaths[item.First]);
            break;
        case TKind::Text:
            DrawTextShapedOnce(painter, FTexts[item.First].Position, FTexts[item.First].Text);
            break;
        case TKind::Image: {
            const TImage &image = FImages[item.First];
            painter.drawImage(image.Target, image.Image, image.Source, image.Flags);
            break;
        }
        case TKind::Pixmap: {
            const TImage &image = FImages[item.First];
            painter.drawPixmap(image.Target, image.Pixmap, image.Source);
            break;
        }
        }
    }
    if (clipOpen)
        painter.restore();
    painter.restore();
}
