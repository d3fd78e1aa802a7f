/*
 * Checks how a page picks one of several watermark bitmaps and how that bitmap is blended into
 * what the page already shows. A bitmap's shape is reduced to one signed number and the page's
 * shape to another, and the bitmap with the smallest difference is taken. The last test then
 * follows the blending, from the alpha mask to the pixels of a drawn page.
 */
#include "document/jarnreportengine_pages.h"
#include "document/jarnreportengine_watermarks.h"
#include "support_gui/fixedtextmeasurer.h"

#include <gtest/gtest.h>

namespace {

QImage Bitmap(int width, int height, QColor colour = Qt::gray)
{
    QImage bitmap(width, height, QImage::Format_RGB32);
    bitmap.fill(colour);
    return bitmap;
}

TEST(Watermark, AspectRatioIsPositiveWideNegativeTall)
{
    // Wide bitmaps give W/H - 1 and tall ones 1 - H/W, so 300 x 200 is 0.5, 200 x 300 is -0.5 and
    // a square is 0.
    EXPECT_FLOAT_EQ(TJarnReportWatermark(Bitmap(300, 200)).AspectRatio(), 0.5f);
    EXPECT_FLOAT_EQ(TJarnReportWatermark(Bitmap(200, 300)).AspectRatio(), 1 - 1.5f);
    EXPECT_FLOAT_EQ(TJarnReportWatermark(Bitmap(50, 50)).AspectRatio(), 0);
    TJarnReportWatermarks list;
    list.Add(QImage());
    list.Add(Bitmap(0, 10));
    EXPECT_EQ(list.Count(), 0) << "a bitmap without width or height is no watermark";
}

TEST(Watermarks, ThePageTakesTheNearestAspect)
{
    TJarnReportWatermarks list;
    list.setWatermarks({Bitmap(300, 200), Bitmap(200, 300)});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.choose(600, 900), &list.getByIndex(1)) << "portrait page, portrait watermark";
    EXPECT_EQ(list.choose(900, 600), &list.getByIndex(0)) << "landscape page, landscape watermark";
    EXPECT_EQ(list.choose(0, 600), nullptr);
    EXPECT_EQ(TJarnReportWatermarks().choose(600, 600), nullptr);

    TJarnReportWatermarks tie;
    tie.setWatermarks({Bitmap(300, 200), Bitmap(200, 300)});
    // A square page measures 0, which is 0.5 away from both bitmaps.
    EXPECT_EQ(tie.choose(500, 500), &tie.getByIndex(1)) << "a tie goes to the later one";
}

TEST(Watermarks, PageAndWatermarkAreMeasuredAlike)
{
    // Measured as W/H - 1 (when at least 1) a 3:2 page would read 0.33 and take the 6:5 watermark (0.2)
    // over the exact 3:2 one (0.5).
    TJarnReportWatermarks list;
    list.setWatermarks({Bitmap(150, 100), Bitmap(120, 100)});
    EXPECT_EQ(list.choose(300, 200), &list.getByIndex(0));
    EXPECT_EQ(list.choose(120, 100), &list.getByIndex(1));
}

TEST(Watermarks, DarkenWhatIsUnderThemAsBitwiseAndDid)
{
    QImage bitmap = Bitmap(2, 1, QColor(100, 100, 100));
    bitmap.setPixel(1, 0, qRgb(255, 255, 255));
    const QImage mask = WatermarkForAnd(bitmap);
    // The alpha is 255 minus the grey: 255 - 100 = 155. Black laid over white at that alpha leaves
    // 100, the watermark's own grey.
    EXPECT_EQ(qAlpha(mask.pixel(0, 0)), 155);
    EXPECT_EQ(qAlpha(mask.pixel(1, 0)), 0);

    // Over a white page the page shows the watermark's grey; white leaves the page as it was.
    TJarnReportWatermarks watermarks;
    watermarks.Add(Bitmap(40, 20, QColor(100, 100, 100)));
    TJarnReportScreenPage page(TJarnReportReferenceDevice(), crmDrawing, watermarks, 40, 20);
    page.ActivateCanvas();
    page.setBrush(TJarnReportBrush{clBlack, bsSolid, QImage()});
    page.Rectangle(0, 0, 20, 10);
    // Drawn after the rectangle, so it lies over the black, which cannot get darker.
    page.drawWatermark();
    const QImage image = page.getPageAsGIF();
    EXPECT_NEAR(qGray(image.pixel(30, 10)), 100, 1);
    EXPECT_EQ(qGray(image.pixel(5, 10)), 0);
}

} // namespace
