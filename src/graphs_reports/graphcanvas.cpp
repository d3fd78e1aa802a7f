#include "graphs_reports/graphcanvas.h"

#include "document/jarnreporttextmeasurer.h"
#include "document/reportpainting.h"
#include "foundation/gui/jarnsysutils_drawing.h"
#include "foundation/sysutils.h"
#include "graphs_reports/bandedpicture.h"
#include "graphs_reports/shapedtext.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

namespace {

// A new canvas's font, as a fresh device context gives it: 8 points at the device's resolution.
QFont DefaultFont(const QPaintDevice &reference)
{
    return ReportFont(QStringLiteral("Arial"), 8, reference.logicalDpiY());
}

qreal Ascent(const QFont &font, const QPaintDevice &reference)
{
    // QFontMetricsF takes a non-const device only to read its resolution.
    return QFontMetricsF(font, const_cast<QPaintDevice *>(&reference)).ascent();
}

// Whether the text written at x may paint inside the area. Its width is at most its characters at the
// font's widest; glyphs may reach past their advance by half a line (see the banded picture).
bool TextMayReach(const QPainter &painter, qreal x, const QString &text, const QRect &area,
                  const TGraphCanvas::TTextExtent &extent)
{
    const QTransform &transform = painter.worldTransform();
    if (transform.type() > QTransform::TxTranslate)
        return true;
    x += transform.dx();
    const qreal reach = extent.Height + 4;
    return x - reach <= area.right() + 1 && x + text.size() * extent.MaxWidth + reach >= area.left();
}

} // namespace

QRect GdiRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

TGraphCanvas::TGraphCanvas(const QPaintDevice &reference) : TGraphCanvas(reference, DefaultTextMeasurer()) {}

TGraphCanvas::TGraphCanvas(const QPaintDevice &reference, const IJarnReportTextMeasurer &measurer)
    : FReference(reference), FMeasurer(measurer), FFont(DefaultFont(reference))
{
}

TGraphCanvas::TGraphCanvas(QPainter &painter, const QPaintDevice &reference)
    : TGraphCanvas(painter, reference, DefaultTextMeasurer())
{
}

TGraphCanvas::~TGraphCanvas()
{
    // The painter may draw on after the graph: in its own pen, as the canvas left it before.
    EndText();
}

TGraphCanvas::TGraphCanvas(QPainter &painter, const QPaintDevice &reference,
                           const IJarnReportTextMeasurer &measurer)
    : FPainter(&painter), FReference(reference), FMeasurer(measurer), FFont(DefaultFont(reference))
{
    // Graphs are drawn pixel for pixel, as on the platform they were written for.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBackgroundMode(Qt::TransparentMode);
    ApplyPen();
    ApplyBrush();
    painter.setFont(FFont);
}

int TGraphCanvas::LogPixelsX() const
{
    return FReference.logicalDpiX();
}

int TGraphCanvas::LogPixelsY() const
{
    return FReference.logicalDpiY();
}

void TGraphCanvas::setFont(const QFont &font)
{
    FFont = font;
    FAscent = -1;
    FTextReach = -1;
    if (FPainter)
        FPainter->setFont(FFont);
}

int TGraphCanvas::FontHeight() const
{
    // The font's own size, which the graphs step down pixel by pixel; measured metrics may not follow it.
    if (FFont.pixelSize() > 0)
        return FFont.pixelSize();
    return RoundInt(FFont.pointSizeF() * LogPixelsY() / 72.0L);
}

void TGraphCanvas::setFontHeight(int pixels)
{
    // Qt refuses a size of 0; the graphs never go below 1 pixel.
    QFont font = FFont;
    font.setPixelSize(std::max(1, pixels));
    setFont(font);
}

void TGraphCanvas::FitFontToWidth(const QString &text, int maxWidth)
{
    QFont font = FFont;
    ::FitFontToWidth(font, &FReference, text, maxWidth);
    setFont(font);
    if (FontHeight() < MinimumScreenFontHeight())
        setFontHeight(MinimumScreenFontHeight());
}

int TGraphCanvas::MinimumScreenFontHeight() const
{
    // Paper keeps the sizes that fit; letters of a few pixels cannot be read on a screen.
    if (FReference.devType() != QInternal::Widget)
        return 1;
    // Asking the platform runs a font-configuration match each time (every graph measures its fonts at
    // every change); its answer does not change while the program runs.
    static const QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    if (small.pixelSize() > 0)
        return small.pixelSize();
    return RoundInt(small.pointSizeF() * LogPixelsY() / 72.0L);
}

void TGraphCanvas::setPen(const TPenValues &pen)
{
    FPen = pen;
    FPenClear = false;
    ApplyPen();
}

void TGraphCanvas::setPenClear(bool clear)
{
    FPenClear = clear;
    ApplyPen();
}

void TGraphCanvas::setBrush(const TBrushValues &brush)
{
    FBrush = brush;
    ApplyBrush();
}

void TGraphCanvas::ApplyPen() const
{
    if (!FPainter)
        return;
    FTextPenSet = false;
    if (FPenClear) {
        FPainter->setPen(Qt::NoPen);
        return;
    }
    // The pen made of these values last time is made again only when the values change (a drawing sets a
    // pen and puts it back); the painter takes it as it would take a new one.
    if (FMadePenValid && FMadePenOf.Color == FPen.Color && FMadePenOf.Width == FPen.Width &&
        FMadePenOf.Style == FPen.Style) {
        FPainter->setPen(FMadePen);
        return;
    }
    // The platform's pens: round ends and joins, one pixel at least.
    QPen pen(TColorToQColor(FPen.Color));
    pen.setWidth(std::max(1, FPen.Width));
    pen.setStyle(QtPen(FPen).style());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    FPainter->setPen(pen);
    FMadePen = pen;
    FMadePenOf = FPen;
    FMadePenValid = true;
}

void TGraphCanvas::ApplyBrush() const
{
    if (!FPainter)
        return;
    if (FBrush.Style == bsClear)
        FPainter->setBrush(Qt::NoBrush);
    else
        FPainter->setBrush(TColorToQColor(FBrush.Color));
}

int TGraphCanvas::TextWidth(const QString &text) const
{
    return FMeasurer.TextSize(FFont, text).width();
}

int TGraphCanvas::TextHeight(const QString &text) const
{
    return FMeasurer.TextSize(FFont, text).height();
}

QPainter &TGraphCanvas::PaintingText(const char *operation) const
{
    if (!FPainter)
        throw Exception(QStringLiteral("A measuring canvas cannot draw (%1)").arg(QLatin1String(operation)));
    return *FPainter;
}

QPainter &TGraphCanvas::Painting(const char *operation) const
{
    QPainter &painter = PaintingText(operation);
    // Anything but a run of texts draws in the canvas's own pen.
    EndText();
    return painter;
}

QPainter *TGraphCanvas::Painter() const
{
    EndText();
    return FPainter;
}

void TGraphCanvas::EndText() const
{
    if (!FTextPenSet)
        return;
    FTextPenSet = false;
    FPainter->setPen(FPenBeforeText);
}

const TGraphCanvas::TTextExtent &TGraphCanvas::PaintersTextExtent() const
{
    const QFont &font = FPainter->font();
    const QPaintDevice *device = FPainter->device();
    for (const TTextExtent &extent : FTextExtents)
        if (extent.Device == device && extent.Font == font)
            return extent;
    // A chart takes turns between a few fonts (a day table's letters and numbers).
    if (FTextExtents.size() >= 4)
        FTextExtents.erase(FTextExtents.begin());
    const QFontMetricsF metrics(font, FPainter->device());
    FTextExtents.push_back({font, device, metrics.height(), metrics.maxWidth()});
    return FTextExtents.back();
}

qreal TGraphCanvas::FontAscent() const
{
    if (FAscent < 0)
        FAscent = Ascent(FFont, FReference);
    return FAscent;
}

bool TGraphCanvas::MayShow(const QRectF &bounds) const
{
    if (FShownArea.isNull())
        return true;
    const QTransform &transform = FPainter->worldTransform();
    if (transform.type() > QTransform::TxTranslate)
        return true;
    // Round caps and joins reach past the geometry by half the pen's width; a pixel more for rounding.
    const qreal margin = std::max<qreal>(1, FPainter->pen().widthF()) + 2;
    return transform.mapRect(bounds).adjusted(-margin, -margin, margin, margin).intersects(FShownArea);
}

bool TGraphCanvas::TextMayShow(int x, int y, const QString &text) const
{
    if (FShownArea.isNull())
        return true;
    if (FTextReach < 0) {
        // QFontMetricsF takes a non-const device only to read its resolution.
        const QFontMetricsF metrics(FFont, const_cast<QPaintDevice *>(&FReference));
        FTextReach = metrics.height() + 4;
        FMaxGlyphWidth = metrics.maxWidth();
    }
    // A text is at most its characters at the font's widest; glyphs may reach past their cell.
    return MayShow(QRectF(x, y, text.size() * FMaxGlyphWidth, 0)
                       .adjusted(-FTextReach, -FTextReach, FTextReach, FTextReach));
}

void TGraphCanvas::TextOut(int x, int y, const QString &text)
{
    QPainter &painter = PaintingText("TextOut");
    if (!FKeptArea.isNull() && !TextMayReach(painter, x, text, FKeptArea, PaintersTextExtent()))
        return;
    if (!TextMayShow(x, y, text))
        return;
    // Only the pen changes for the text, and it goes back when something else is drawn: a run of texts
    // (a scale's labels) then sets the text's pen once. A picture records a pen each time it is set
    // between two drawings; one set again to the pen in force changes nothing when replayed.
    if (!FTextPenSet) {
        FPenBeforeText = painter.pen();
        FTextPenSet = true;
    }
    painter.setPen(TColorToQColor(FFontColor));
    const QPointF baseline(x, y + FontAscent());
    if (auto *banded = dynamic_cast<TBandedPicture *>(painter.device()))
        banded->DrawText(painter, baseline, text);
    else
        DrawTextShapedOnce(painter, baseline, text);
}

void TGraphCanvas::VerticalTextOut(int x, int y, const QString &text)
{
    QPainter &painter = Painting("TextOut");
    painter.save();
    painter.setPen(TColorToQColor(FFontColor));
    // Turned a quarter left about its position: the text reads upwards and the top of its cell faces
    // left, so the cell lies between x and x + its height.
    painter.translate(x, y);
    painter.rotate(-90);
    DrawTextShapedOnce(painter, QPointF(0, FontAscent()), text);
    painter.restore();
}

void TGraphCanvas::Rectangle(int left, int top, int right, int bottom)
{
    QPainter &painter = Painting("Rectangle");
    const int width = right - left;
    const int height = bottom - top;
    if (width <= 0 || height <= 0 || !MayShow(QRectF(left, top, width, height)))
        return;
    // The pen runs along the inside, so the rectangle covers exactly its pixels; one no wider than the
    // pen is all pen.
    const qreal pen = FPenClear ? 0 : painter.pen().widthF();
    if (pen > 0 && (width <= pen || height <= pen)) {
        const QColor colour = painter.pen().color();
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRect(QRectF(left, top, width, height));
        painter.restore();
        return;
    }
    painter.drawRect(QRectF(left + pen / 2, top + pen / 2, width - pen, height - pen));
}

void TGraphCanvas::Ellipse(int left, int top, int right, int bottom)
{
    QPainter &painter = Painting("Ellipse");
    const int width = right - left;
    const int height = bottom - top;
    if (width <= 0 || height <= 0 || !MayShow(QRectF(left, top, width, height)))
        return;
    // As the rectangle: the pen runs along the inside of the bounds.
    const qreal pen = FPenClear ? 0 : painter.pen().widthF();
    painter.drawEllipse(QRectF(left + pen / 2, top + pen / 2, std::max<qreal>(0, width - pen),
                               std::max<qreal>(0, height - pen)));
}

void TGraphCanvas::MoveTo(int x, int y)
{
    FPenPos = QPoint(x, y);
}

void TGraphCanvas::LineTo(int x, int y)
{
    QPainter &painter = Painting("LineTo");
    if (!FPenClear && MayShow(QRectF(FPenPos, QPoint(x, y)).normalized()))
        painter.drawLine(FPenPos, QPoint(x, y));
    FPenPos = QPoint(x, y);
}

namespace {

// Whether the painter draws the lines of one call each on its own, exactly as it draws them in calls of
// their own: the raster engine does so with a solid pen of one pixel, no antialiasing and a transform that
// only shifts (its line drawer starts afresh at each line), and sets its drawer up once per call. Other
// engines and pens may join the lines of a call into one outline.
bool DrawsLinesAlone(const QPainter &painter)
{
    const QPen &pen = painter.pen();
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
           pen.style() == Qt::SolidLine && pen.widthF() <= 1 &&
           !painter.testRenderHint(QPainter::Antialiasing) &&
           painter.deviceTransform().type() <= QTransform::TxTranslate;
}

} // namespace

void TGraphCanvas::Lines(const std::vector<QLine> &lines)
{
    QPainter &painter = Painting("LineTo");
    if (!DrawsLinesAlone(painter)) {
        for (const QLine &line : lines) {
            MoveTo(line.x1(), line.y1());
            LineTo(line.x2(), line.y2());
        }
        return;
    }
    if (!FPenClear) {
        FShownLines.clear();
        for (const QLine &line : lines)
            if (MayShow(QRectF(line.p1(), line.p2()).normalized()))
                FShownLines.push_back(line);
        painter.drawLines(FShownLines.data(), static_cast<int>(FShownLines.size()));
    }
    if (!lines.empty())
        FPenPos = lines.back().p2();
}

bool TGraphCanvas::KeptXRange(qreal &left, qreal &right) const
{
    if (FKeptArea.isNull() || !FPainter)
        return false;
    const QTransform transform = FPainter->combinedTransform();
    if (transform.type() > QTransform::TxTranslate)
        return false;
    // A pen's joins and caps reach up to twice its width past the line (the banded picture's margin).
    const qreal reach = 2 * std::max(1, FPen.Width) + 2;
    left = FKeptArea.left() - transform.dx() - reach;
    right = FKeptArea.right() + 1 - transform.dx() + reach;
    return true;
}

void TGraphCanvas::ClipBegin(const QRect &rect)
{
    QPainter &painter = Painting("ClipRect");
    painter.save();
    painter.setClipRect(rect, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    ++FClipDepth;
}

void TGraphCanvas::ClipEnd()
{
    if (FClipDepth == 0)
        return;
    --FClipDepth;
    // The saved state also holds pen, brush and font: put the canvas's own back after it.
    FPainter->restore();
    ApplyPen();
    ApplyBrush();
    FPainter->setFont(FFont);
}
