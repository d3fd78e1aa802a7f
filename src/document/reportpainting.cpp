/*
 * Makes the fonts, pens, brushes and colours of a report and replays recorded pictures and pages
 * on a painter. ReplayPage scales from the content's size to the target and takes the segments in
 * order; each draws either its graphic or its picture followed by its texts. ReplayPicture scales
 * a single picture in the same way. Both restore the painter's state, and content outside the clip
 * is skipped early.
 */
#include "document/reportpainting.h"

#include "document/jarnreportengine_pagecontent.h"
#include "foundation/gui/jarnsysutils_drawing.h"

#include <QPainter>
#include <QPicture>

#include <mutex>

// 10 points at 600 dpi are 83.33 pixels, rounded to 83.
int FontPixelHeight(double points, double pixelsPerInchY)
{
    return RoundInt(static_cast<long double>(points) * pixelsPerInchY / 72);
}

void UseLiberationFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    });
}

QFont ReportFont(const QString &family, double points, double pixelsPerInchY, TJarnReportFontStyles styles)
{
    UseLiberationFonts();
    QFont font(family);
    // QFont does not accept a pixel size of 0, which tiny text would round to: 0.3 points at 96
    // dpi are 0.4 pixels.
    font.setPixelSize(std::max(1, FontPixelHeight(points, pixelsPerInchY)));
    font.setBold(styles.testFlag(fsBold));
    font.setItalic(styles.testFlag(fsItalic));
    font.setUnderline(styles.testFlag(fsUnderline));
    font.setStrikeOut(styles.testFlag(fsStrikeOut));
    return font;
}

QColor ColorFromTColor(TColor color)
{
    return color == clNone ? QColor(Qt::transparent) : TColorToQColor(color);
}

QPen QtPen(const TPenValues &pen)
{
    QPen result(ColorFromTColor(pen.Color));
    result.setWidth(std::max(1, pen.Width));
    switch (pen.Style) {
    case psDot:
        result.setStyle(Qt::DotLine);
        break;
    case psDashDot:
        result.setStyle(Qt::DashDotLine);
        break;
    // Styles other than psDot and psDashDot come out as solid lines.
    default:
        result.setStyle(Qt::SolidLine);
    }
    // Qt's default bevel join would cut off the corners of frames drawn with a wide pen.
    result.setJoinStyle(Qt::MiterJoin);
    return result;
}

QBrush QtBrush(const TBrushValues &brush)
{
    // Only bsClear leaves the area unpainted; other styles fill it solidly with the brush colour.
    if (brush.Style == bsClear)
        return Qt::NoBrush;
    return QBrush(ColorFromTColor(brush.Color));
}

namespace {

// Empty bounds are unknown bounds: only what surely lies outside is skipped.
bool OutsideClip(const QPainter &painter, const QRectF &rect)
{
    // Recorded bounds leave out antialiased edges: a small margin keeps them.
    return painter.hasClipping() && !rect.isEmpty() &&
           !painter.clipBoundingRect().intersects(rect.adjusted(-2, -2, 2, 2));
}

// The picture's own coordinates are the painter's; QPicture::play scales by the device's logical dpi
// over its own (the primary screen's), so that scale is taken back first.
void PlayUnscaled(QPainter &painter, const QPicture &picture)
{
    const QPaintDevice *device = painter.device();
    painter.save();
    // A picture recorded at 96 dpi would be enlarged 12.5 times on a 1200 dpi device; the factor
    // 96 / 1200 = 0.08 cancels that.
    painter.scale(static_cast<qreal>(picture.logicalDpiX()) / device->logicalDpiX(),
                  static_cast<qreal>(picture.logicalDpiY()) / device->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

// Expects the painter to be moved to the segment's offset already, as areas and base lines are in
// the segment's coordinates. It leaves font and pen changed, which the caller's restore undoes.
void ReplayTexts(QPainter &painter, const std::vector<TJarnReportPageText> &texts)
{
    for (const TJarnReportPageText &text : texts) {
        if (OutsideClip(painter, text.Area))
            continue;
        painter.setFont(text.Font);
        painter.setPen(text.Color);
        painter.drawText(text.BaseLine, text.Text);
    }
}

// Asks the graphic only for the part that shows, in the graphic's own pixels. If 1000 pixels are
// shown 200 wide, the scale is 0.2, and a visible area starting 50 from the target's left starts
// at pixel 250. The painter stays moved and scaled until the caller restores it.
void ReplayGraphic(QPainter &painter, const TJarnReportPageSegment &segment)
{
    const QSize size = segment.Graphic->Size();
    // Either size being empty would lead to a division by zero below.
    if (size.isEmpty() || segment.Target.isEmpty())
        return;
    QRectF visible = segment.Bounds();
    if (painter.hasClipping())
        visible = visible.intersected(painter.clipBoundingRect());
    const qreal scaleX = static_cast<qreal>(segment.Target.width()) / size.width();
    const qreal scaleY = static_cast<qreal>(segment.Target.height()) / size.height();
    const QRectF part((visible.left() - segment.Target.left()) / scaleX,
                      (visible.top() - segment.Target.top()) / scaleY, visible.width() / scaleX,
                      visible.height() / scaleY);
    painter.translate(segment.Target.topLeft());
    painter.scale(scaleX, scaleY);
    // Rounded outwards, so that partly visible pixels at the edges are drawn too.
    segment.Graphic->DrawPart(painter, part.toAlignedRect());
}

} // namespace

void ReplayPicture(QPainter &painter, const QPicture &picture, const QSizeF &pictureSize,
                   const QRectF &target)
{
    // The size is a divisor below, so an empty one must stop here.
    if (pictureSize.isEmpty() || OutsideClip(painter, target))
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / pictureSize.width(), target.height() / pictureSize.height());
    PlayUnscaled(painter, picture);
    painter.restore();
}

void ReplayPage(QPainter &painter, const TJarnReportPageContent &content, const QRectF &target)
{
    const QSizeF size(content.Size());
    if (size.isEmpty() || OutsideClip(painter, target))
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width(), target.height() / size.height());
    for (const TJarnReportPageSegment &segment : content.Segments()) {
        if (OutsideClip(painter, segment.Bounds()))
            continue;
        // Each segment has its own save, so its clip and offset do not reach the next one.
        painter.save();
        // A null clip means the segment has no limit of its own. Intersecting keeps the painter's
        // outer clip in force, where replacing it would let the segment paint beyond it.
        if (!segment.Clip.isNull())
            painter.setClipRect(segment.Clip, Qt::IntersectClip);
        if (segment.Graphic) {
            ReplayGraphic(painter, segment);
        } else {
            // Moved only now, because the bounds and the clip above are in page coordinates, while
            // picture and texts count from the segment's offset.
            painter.translate(segment.Offset);
            if (!segment.Picture.isNull())
                PlayUnscaled(painter, segment.Picture);
            ReplayTexts(painter, segment.Texts);
        }
        painter.restore();
    }
    painter.restore();
}
