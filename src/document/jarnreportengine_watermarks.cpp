/*
 * Turns bitmaps into watermarks and finds the one that suits a page. Creating an entry measures
 * its aspect ratio and makes its mask once. The list then hands out entries by index or by page
 * shape, and the graphic draws a mask over its target without converting it again.
 */
#include "document/jarnreportengine_watermarks.h"

#include "document/jarnreportengine_exceptions.h"
#include "foundation/gui/jarnsysutils_drawing.h"
#include "foundation/jarnsysutils.h"
#include "foundation/sysutils.h"

#include <QPainter>

#include <cmath>

QImage WatermarkForAnd(const QImage &bitmap)
{
    return WatermarkMask(bitmap);
}

void TJarnReportWatermarkGraphic::DrawPart(QPainter &painter, const QRect &) const
{
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(FMask.size())), FMask);
}

TJarnReportWatermark::TJarnReportWatermark(const QImage &bitmap)
    : FAspectRatio(::AspectRatio(bitmap.width(), bitmap.height())), FWatermark(bitmap),
      FMask(WatermarkForAnd(bitmap))
{
}

const TJarnReportWatermark &TJarnReportWatermarks::getByIndex(int index) const
{
    CheckListIndex(index, Count());
    return FWatermarks[index];
}

void TJarnReportWatermarks::setByIndex(int index, const TJarnReportWatermark &watermark)
{
    CheckListIndex(index, Count());
    FWatermarks[index] = watermark;
}

void TJarnReportWatermarks::Add(const TJarnReportWatermark &watermark)
{
    FWatermarks.push_back(watermark);
}

void TJarnReportWatermarks::Add(const QImage &bitmap)
{
    if (bitmap.width() > 0 && bitmap.height() > 0)
        FWatermarks.emplace_back(bitmap);
}

void TJarnReportWatermarks::Insert(int index, const TJarnReportWatermark &watermark)
{
    // Checked against one more than Count(), so index Count() is valid and puts the entry at the
    // end.
    CheckListIndex(index, Count() + 1);
    FWatermarks.insert(FWatermarks.begin() + index, watermark);
}

void TJarnReportWatermarks::setWatermarks(const QList<QImage> &bitmaps)
{
    Clear();
    for (const QImage &bitmap : bitmaps)
        Add(bitmap);
}

const TJarnReportWatermark *TJarnReportWatermarks::choose(int w, int h) const
{
    if (w <= 0 || h <= 0)
        return nullptr;
    // The page is measured as the watermarks are, so an exact match always wins.
    const float page = ::AspectRatio(w, h);
    const TJarnReportWatermark *chosen = nullptr;
    float nearest = 0;
    for (const TJarnReportWatermark &watermark : FWatermarks) {
        const float distance = std::fabs(watermark.AspectRatio() - page);
        // The first entry is taken whatever its distance. With distances 0.4, 0.1 and 0.1 the
        // third entry is chosen, because an equal distance replaces the earlier choice.
        if (!chosen || distance <= nearest) {
            chosen = &watermark;
            nearest = distance;
        }
    }
    // Points into the vector, so adding, inserting or clearing entries can leave it dangling.
    return chosen;
}
