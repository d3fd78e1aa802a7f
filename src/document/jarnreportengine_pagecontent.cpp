/*
 * Builds up a page's segments in the order they are added and works out where each can paint.
 * Pictures are placed by an offset and graphics by a target rectangle, and Append shifts both
 * along with the clip.
 */
#include "document/jarnreportengine_pagecontent.h"

#include "document/reportpainting.h"

TJarnReportPictureGraphic::TJarnReportPictureGraphic(const QPicture &picture, const QSize &size, double dpiX,
                                                     double dpiY)
    : FPicture(picture), FSize(size), FDpiX(dpiX), FDpiY(dpiY)
{
}

void TJarnReportPictureGraphic::DrawPart(QPainter &painter, const QRect &) const
{
    // The part goes unused: the whole picture is replayed at its own size.
    ReplayPicture(painter, FPicture, QSizeF(FSize), QRectF(QPointF(0, 0), QSizeF(FSize)));
}

QRect TJarnReportPageSegment::Bounds() const
{
    // Target is already in page pixels and moves with Append, so adding Offset to it would shift a
    // graphic twice.
    QRect painted = Graphic ? Target : Picture.boundingRect().translated(Offset);
    for (const TJarnReportPageText &text : Texts)
        painted |= text.Area.translated(Offset);
    return Clip.isNull() ? painted : painted.intersected(Clip);
}

TJarnReportPageContent::TJarnReportPageContent(const QSize &size, double dpiX, double dpiY)
    : FSize(size), FDpiX(dpiX), FDpiY(dpiY)
{
}

void TJarnReportPageContent::AddPicture(const QPicture &picture, const QRect &clip,
                                        std::vector<TJarnReportPageText> texts)
{
    TJarnReportPageSegment segment;
    segment.Picture = picture;
    segment.Texts = std::move(texts);
    segment.Clip = clip;
    FSegments.push_back(std::move(segment));
}

void TJarnReportPageContent::AddGraphic(std::shared_ptr<const TJarnReportGraphic> graphic,
                                        const QRect &target, const QRect &clip)
{
    TJarnReportPageSegment segment;
    segment.Graphic = std::move(graphic);
    segment.Target = target;
    segment.Clip = clip;
    FSegments.push_back(std::move(segment));
}

void TJarnReportPageContent::Append(const TJarnReportPageContent &other, const QPoint &offset)
{
    // Each segment is copied before it is shifted, so the other content stays as it was.
    for (TJarnReportPageSegment segment : other.FSegments) {
        segment.Offset += offset;
        segment.Target.translate(offset);
        // A null clip means no limit and stays null.
        if (!segment.Clip.isNull())
            segment.Clip.translate(offset);
        FSegments.push_back(std::move(segment));
    }
}
