/*
 * Checks how report fonts and colours are converted for Qt, and how laid-out pages and recorded
 * pictures are replayed onto another device. A page is filled between ActivateCanvas and
 * DeactivateCanvas, and its content is then scaled into a target rectangle by ReplayPage. Two
 * tests compare real pixels, from an image and from a PDF rendered by pdftoppm, with positions
 * calculated for 96 dpi. The others replay onto a recording device and read back the texts and
 * rectangles that arrived, including what a clip lets through.
 */
#include "document/jarnreportengine_pages.h"
#include "document/reportpainting.h"
#include "support_gui/lookfolder.h"
#include "support_gui/recordingpaintdevice.h"

#include <QFontInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QFontInfo reports the font that Qt really found and not the family asked for, so the Liberation
// fonts must be installed for this to pass.
TEST(ReportFonts, WindowsFamiliesBecomeLiberation)
{
    const struct
    {
        QString Family;
        QString Expected;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"Courier New", "Liberation Mono"},
                 {"Times New Roman", "Liberation Serif"}};
    for (const auto &c : cases)
        EXPECT_EQ(QFontInfo(ReportFont(c.Family, 10, 96)).family(), c.Expected) << c.Family.toStdString();
}

TEST(ReportFonts, AreSizedInPixelsOfTheDevice)
{
    const struct
    {
        double Points, Dpi;
        int Pixels;
    } cases[] = {{10, 96, 13},
                 {10, 600, 83},
                 {16, 96, 21},
                 {8, 300, 33},
                 // Halves go to the even neighbour: 2.5 and 7.5 pixels.
                 {3, 60, 2},
                 {9, 60, 8}};
    for (const auto &c : cases) {
        EXPECT_EQ(FontPixelHeight(c.Points, c.Dpi), c.Pixels) << c.Points << " pt at " << c.Dpi;
        EXPECT_EQ(ReportFont("Arial", c.Points, c.Dpi).pixelSize(), c.Pixels);
    }
    const QFont bold = ReportFont("Arial", 10, 96, fsBold | fsItalic);
    EXPECT_TRUE(bold.bold());
    EXPECT_TRUE(bold.italic());
}

// Such a colour holds blue, green and red from the high byte to the low one, the reverse of the
// usual RGB notation, so 0x0000FF is red. clNone has to become fully transparent and not some
// visible colour.
TEST(ReportColours, AreRedInTheLowByte)
{
    EXPECT_EQ(ColorFromTColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromTColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(ColorFromTColor(0x00FF00), QColor(0, 255, 0));
    EXPECT_EQ(ColorFromTColor(0x969696), QColor(150, 150, 150));
    EXPECT_EQ(ColorFromTColor(clNone).alpha(), 0);
}

// A4-like page at 600 dpi with a black rectangle 1 inch from the left and 2 inches from the top, 2 inches
// wide and 1 inch high; and a graph recorded at 600 dpi with its own rectangle.
constexpr int PageDpi = 600;
// At 600 dpi this is 8 x 11 inches. The two rectangles below differ in place and proportions, so
// swapped axes or a wrong scale would show.
const QSize PageSize(4800, 6600);
const QRect PageRect(600, 1200, 1200, 600);
const QRect GraphRect(2400, 3600, 600, 1200);

TJarnReportPageContent LaidOutPage()
{
    TJarnReportPrinterPageLayout layout;
    layout.PageWidth = PageSize.width();
    layout.PageHeight = PageSize.height();
    TJarnReportPrinterPage page(TJarnReportReferenceDevice{PageDpi, PageDpi}, crmDrawing,
                                TJarnReportWatermarks(), layout);
    page.ActivateCanvas();
    page.setBrush(TJarnReportBrush{clBlack, bsSolid, QImage()});
    // The page's Rectangle takes the height before the width, unlike the Rectangle of a position,
    // which takes the width first.
    page.Rectangle(PageRect.x(), PageRect.y(), PageRect.height(), PageRect.width());
    page.DeactivateCanvas();
    // The content is returned by value, as the page itself ends with this function.
    return page.Content();
}

QPicture RecordedGraph()
{
    QPicture picture;
    QPainter painter(&picture);
    painter.fillRect(GraphRect, Qt::black);
    return picture;
}

// Paints the page and the graph, each over the whole target.
void PaintBoth(QPainter &painter, const QRectF &target)
{
    ReplayPage(painter, LaidOutPage(), target);
    // A picture does not carry the size of the page it was recorded for, so that size is passed
    // along; the page content brings its own.
    ReplayPicture(painter, RecordedGraph(), QSizeF(PageSize), target);
}

// Returns the box around all pixels darker than mid-grey, or a null rectangle when there are none.
// The threshold keeps faint smoothed edges out. Only the outer bounds are found, so two separate
// shapes would merge into one box.
QRect DarkPixels(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The rectangle in pixels of a 96-dpi image, where the top-left corner of a pixel is its place.
QRect At96(const QRect &rect)
{
    // The factor is 0.16, so the page's rectangle becomes 96, 192 with size 192 x 96, and the
    // graph's becomes 384, 576 with size 96 x 192.
    const double scale = 96.0 / PageDpi;
    return QRect(qRound(rect.x() * scale), qRound(rect.y() * scale), qRound(rect.width() * scale),
                 qRound(rect.height() * scale));
}

// One pixel of play on each side allows for rounding and edge smoothing in the different
// renderers.
void ExpectWithinAPixel(const QRect &actual, const QRect &expected)
{
    EXPECT_LE(std::abs(actual.left() - expected.left()), 1) << "left";
    EXPECT_LE(std::abs(actual.top() - expected.top()), 1) << "top";
    EXPECT_LE(std::abs(actual.right() - expected.right()), 1) << "right";
    EXPECT_LE(std::abs(actual.bottom() - expected.bottom()), 1) << "bottom";
}

// The page's rectangle lies in the top 400 pixels of a 96-dpi rendering, the graph's below.
void ExpectBothRectanglesAt96Dpi(const QImage &image)
{
    // The first rectangle ends near row 288 and the second starts near row 576, so a cut at 400
    // leaves one in each part. Copying restarts the rows at 0, which is why the lower result is
    // moved down by 400 again.
    ExpectWithinAPixel(DarkPixels(image.copy(0, 0, image.width(), 400)), At96(PageRect));
    const QRect graph = DarkPixels(image.copy(0, 400, image.width(), image.height() - 400));
    ExpectWithinAPixel(graph.translated(0, 400), At96(GraphRect));
}

TEST(ReplayPicture, PutsA600DpiPageAtTheSameMillimetresOnA96DpiImage)
{
    // The whole page scales to 768 x 1056 pixels.
    const QSize size96(At96(QRect(QPoint(), PageSize)).size());
    QImage image(size96, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved and examined.
        QPainter painter(&image);
        PaintBoth(painter, QRectF(QPointF(0, 0), QSizeF(size96)));
    }
    image.save(LookFolder() + QStringLiteral("page600dpi-on-image96dpi.png"));
    ExpectBothRectanglesAt96Dpi(image);
}

TEST(ReplayPicture, PutsA600DpiPageAtTheSameMillimetresInAPdf)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
    {
        // The block destroys the painter and then the writer, which completes the PDF before
        // pdftoppm opens it. At 600 dpi one unit of the writer is one page pixel, so the page is
        // replayed here at its own size.
        QPdfWriter writer(pdf);
        writer.setResolution(PageDpi);
        const QSizeF inches(PageSize.width() / double(PageDpi), PageSize.height() / double(PageDpi));
        writer.setPageLayout(
            QPageLayout(QPageSize(inches, QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        PaintBoth(painter, QRectF(QPointF(0, 0), QSizeF(PageSize)));
    }
    QProcess render;
    // With -singlefile the output is named page.png without a page number, which is the name
    // loaded below. Rendering at 96 dpi gives the same pixel grid as the image test, so both share
    // their expectations.
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), pdf, folder.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(30000)) << "pdftoppm (poppler-utils) is needed";
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage image(folder.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(image.isNull());
    image.save(LookFolder() + QStringLiteral("page600dpi-in-pdf-at96dpi.png"));
    ExpectBothRectanglesAt96Dpi(image);
}

TEST(ReplayPage, PlacesTextAndGraphicsByTheTargetScale)
{
    TJarnReportPrinterPageLayout layout;
    layout.PageWidth = 1000;
    layout.PageHeight = 1000;
    TJarnReportPrinterPage page(TJarnReportReferenceDevice{600, 600}, crmDrawing, TJarnReportWatermarks(),
                                layout);
    page.ActivateCanvas();
    page.setBrush(TJarnReportBrush{clNone, bsClear, QImage()});
    page.TextOut(500, 250, QStringLiteral("Scores"));
    QPicture graph;
    {
        QPainter painter(&graph);
        painter.drawRect(QRectF(0, 0, 100, 50));
    }
    page.DrawGraphic(200, 600, std::make_shared<TJarnReportPictureGraphic>(graph, QSize(200, 100), 600, 600));
    page.DeactivateCanvas();

    TRecordingPaintDevice device(QSize(500, 500), 96, 96);
    {
        QPainter painter(&device);
        // The page of 1000 pixels goes into 500, a scale of one half, with 50 added to x. The text
        // at 500, 250 lands on 300, 125 and the graphic at 200, 600 on 150, 300.
        ReplayPage(painter, page.Content(), QRectF(50, 0, 500, 500));
    }
    const TRecordingPaintDevice::TText *text = device.findText(QStringLiteral("Scores"));
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->TopLeft.x(), 50 + 250, 0.5);
    EXPECT_NEAR(text->TopLeft.y(), 125, 0.5);
    ASSERT_EQ(device.Rects.size(), 1u);
    EXPECT_NEAR(device.Rects[0].Rect.left(), 50 + 100 - 0.25, 0.5);
    EXPECT_NEAR(device.Rects[0].Rect.top(), 300 - 0.25, 0.5);
    // The drawn width of 100 halves to 50, and the pen's outline, one unit wide and also halved,
    // adds 0.5 in width and moves the left and top edges out by 0.25.
    EXPECT_NEAR(device.Rects[0].Rect.width(), 50.5, 0.5);
    // The page's own clip came along.
    EXPECT_EQ(device.Rects[0].Clip, QRectF(50, 0, 500, 500));
}

TEST(ReplayPage, SkipsWhatLiesOutsideThePaintersClip)
{
    TJarnReportPrinterPageLayout layout;
    layout.PageWidth = 1000;
    layout.PageHeight = 1000;
    TJarnReportPrinterPage page(TJarnReportReferenceDevice{96, 96}, crmDrawing, TJarnReportWatermarks(),
                                layout);
    page.ActivateCanvas();
    page.Rectangle(10, 10, 10, 10);
    page.DeactivateCanvas();
    page.ActivateCanvas();
    page.Rectangle(800, 800, 10, 10);
    page.DeactivateCanvas();
    // Each pair of activate and deactivate makes a segment of its own. The test depends on this,
    // as the two rectangles must be separate segments for one to be skipped.
    ASSERT_EQ(page.Content().Segments().size(), 2u);

    TRecordingPaintDevice device(QSize(1000, 1000));
    {
        QPainter painter(&device);
        painter.setClipRect(QRect(700, 700, 300, 300));
        // The target has the page's size, so nothing is scaled, and only the rectangle at 800, 800
        // lies inside the clip that starts at 700, 700. The second call targets an area that does
        // not touch the clip and must add nothing to the count.
        ReplayPage(painter, page.Content(), QRectF(0, 0, 1000, 1000));
        // A whole page outside the clip is not looked into.
        ReplayPage(painter, page.Content(), QRectF(0, 0, 500, 500));
    }
    ASSERT_EQ(device.Rects.size(), 1u);
    EXPECT_EQ(device.Rects[0].Rect, QRectF(800, 800, 10, 10));
}

TEST(ReplayPage, KeepsTextThatTheClipCutsThrough)
{
    TJarnReportScreenPage page(TJarnReportReferenceDevice{96, 96}, crmDrawing, TJarnReportWatermarks(), 400,
                               300);
    page.ActivateCanvas();
    page.setBrush(TJarnReportBrush{clNone, bsClear, QImage()});
    page.TextOut(100, 100, QStringLiteral("Work-related"));
    page.DeactivateCanvas();
    TRecordingPaintDevice device(QSize(400, 300));
    {
        QPainter painter(&device);
        // The clip is a strip of 10 x 3 pixels inside the word, away from its starting point at
        // 100, 100. Skipping must therefore go by the area the text covers and not by its origin.
        painter.setClipRect(QRect(120, 108, 10, 3));
        ReplayPage(painter, page.Content(), QRectF(0, 0, 400, 300));
    }
    EXPECT_NE(device.findText(QStringLiteral("Work-related")), nullptr);
}

} // namespace
