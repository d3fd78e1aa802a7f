/*
 * Checks the pages a report is laid out on: what they record, how they measure, and which calls
 * they refuse in which state. Drawing needs an active canvas, so the tests activate a page, draw,
 * and then look at the result in one of two ways. Some replay the recorded content onto a device
 * that lists rectangles and texts, others render the page to an image and read its pixels. Text is
 * measured by a fixed measurer, which makes the expected sizes plain numbers. The last two tests
 * contrast screen pages, which have no edge to run off, with printer pages, whose drawable area is
 * the paper less margins and bands.
 */
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportengine_pages.h"
#include "support_gui/fixedtextmeasurer.h"
#include "support_gui/recordingpaintdevice.h"
#include "testdrawer.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Margins and band heights keep their defaults, which count as nothing: a 500 by 400 layout gives
// content of 500 by 400. Tests that need margins set them on the result.
TJarnReportPrinterPageLayout Layout(int width, int height)
{
    TJarnReportPrinterPageLayout layout;
    layout.PageWidth = width;
    layout.PageHeight = height;
    return layout;
}

TJarnReportReferenceDevice Device(double dpi = 96)
{
    return TJarnReportReferenceDevice{dpi, dpi, &FixedMeasurer()};
}

const TJarnReportBrush ClearBrush{clNone, bsClear, QImage()};
const TJarnReportBrush BlackBrush{clBlack, bsSolid, QImage()};

// Everything the page recorded, replayed at its own size.
std::unique_ptr<TRecordingPaintDevice> Replayed(const TJarnReportPage &page)
{
    // The device and the target rectangle both have the content's size, so nothing is scaled and
    // recorded coordinates can be compared directly. The painter ends when the function returns,
    // while the returned pointer still keeps its device alive.
    auto device = std::make_unique<TRecordingPaintDevice>(page.Content().Size());
    QPainter painter(device.get());
    ReplayPage(painter, page.Content(), QRectF(QPointF(0, 0), QSizeF(page.Content().Size())));
    return device;
}

TEST(ReportPage, ReopensWithItsEarlierContentIntact)
{
    TJarnReportPrinterPage page(Device(), crmDrawing, TJarnReportWatermarks(), Layout(500, 400));
    EXPECT_EQ(page.PageMode(), crpmMetafileNil);
    page.ActivateCanvas();
    EXPECT_EQ(page.PageMode(), crpmCanvasActive);
    // The arguments are x, y, height, width: 20 high and 30 wide, hence the expected QRectF(10,
    // 10, 30, 20).
    page.Rectangle(10, 10, 20, 30);
    page.DeactivateCanvas();
    EXPECT_EQ(page.PageMode(), crpmCanvasInactive);
    // Activating a second time has to append to the recording; if it started afresh, only the
    // rectangle at (100, 100) would be replayed.
    page.ActivateCanvas();
    page.Rectangle(100, 100, 20, 30);
    page.DeactivateCanvas();
    const auto replayed = Replayed(page);
    const TRecordingPaintDevice &device = *replayed;
    ASSERT_EQ(device.Rects.size(), 2u);
    EXPECT_EQ(device.Rects[0].Rect, QRectF(10, 10, 30, 20));
    EXPECT_EQ(device.Rects[1].Rect, QRectF(100, 100, 30, 20));
    EXPECT_EQ(page.Content().Size(), QSize(500, 400));
}

TEST(ReportPage, MeasuringPaintsNothingButABitmapMarksThePagePainted)
{
    TJarnReportPrinterPage page(Device(), crmMeasuring, TJarnReportWatermarks(), Layout(500, 400));
    page.ActivateCanvas();
    page.Rectangle(10, 10, 20, 30);
    page.TextOut(10, 10, QStringLiteral("measured only"));
    // Four characters of 10 pixels give 40. Layout relies on these answers in a measuring pass,
    // where nothing is drawn.
    EXPECT_EQ(page.TextSize(QStringLiteral("four")), QSize(40, 20)) << "measuring still answers";
    EXPECT_EQ(page.FontHeight(), 16);
    EXPECT_TRUE(page.CanvasEmpty());
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    // Unlike the rectangle and the text above, a bitmap clears the empty flag in measuring mode,
    // yet the content checked at the end still holds nothing.
    page.DrawBitmapSection(QRect(0, 0, 4, 4), QRect(0, 0, 8, 8), bitmap);
    EXPECT_FALSE(page.CanvasEmpty());
    try {
        // A null image is reported as an exception, also while measuring. The ADD_FAILURE after
        // the call is reached only if nothing was thrown.
        page.DrawBitmapSection(QRect(0, 0, 4, 4), QRect(0, 0, 8, 8), QImage());
        ADD_FAILURE();
    } catch (const EOutOfMemory &e) {
        EXPECT_EQ(e.Message(), "Unable to draw bitmap - probably due to insufficient memory.");
    }
    page.DeactivateCanvas();
    EXPECT_TRUE(page.Content().Empty());
}

TEST(ReportPage, RefusesStylesWhileNotActive)
{
    // The canvas is never activated here, which is the state that makes the three setters throw.
    TJarnReportScreenPage page(Device(), crmDrawing, TJarnReportWatermarks(), 100, 100);
    const struct
    {
        std::function<void()> Call;
        QString Message;
    } cases[] = {
        {[&] { page.setBrush(BlackBrush); }, "TJarnReportPage.setBrush: Page not active."},
        {[&] { page.setPen(TPenValues()); }, "TJarnReportPage.setPen: Page not active."},
        {[&] { page.setFont(TJarnReportFont()); }, "TJarnReportPage.setFont: Page not active."},
    };
    for (const auto &c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << c.Message.toStdString();
        } catch (const EPageNotActive &e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST(ReportPage, RectangleCoversExactlyItsPixels)
{
    // A wide pen must grow inwards from the edge. Centred on the edge, a pen of 3 would spill a
    // pixel outside the rectangle, and the painted box would be larger than 8 by 5.
    for (const int penWidth : {1, 3}) {
        TJarnReportScreenPage page(Device(), crmDrawing, TJarnReportWatermarks(), 60, 60);
        page.ActivateCanvas();
        page.setBrush(TJarnReportBrush{0x808080, bsSolid, QImage()});
        TPenValues pen;
        pen.Width = penWidth;
        page.setPen(pen);
        page.Rectangle(10, 20, 5, 8);
        const QImage image = page.getPageAsGIF();
        // A default QRect is null and uniting it with a pixel yields that pixel, so both boxes
        // grow into the bounds of the pixels that match.
        QRect painted;
        QRect black;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(image.pixel(x, y));
                // The fill 0x808080 has grey 128, so it counts as painted but not as black; only
                // the pen falls below 50. The limits leave room for small deviations in rendering.
                if (grey < 250)
                    painted |= QRect(x, y, 1, 1);
                if (grey < 50)
                    black |= QRect(x, y, 1, 1);
            }
        EXPECT_EQ(painted, QRect(10, 20, 8, 5)) << "pen " << penWidth;
        EXPECT_EQ(black, QRect(10, 20, 8, 5)) << "the pen runs round the edge, pen " << penWidth;
    }
}

TEST(ReportPage, TextOutPlacesTheTopOfTheTextAndFillsItsCellWithASolidBrush)
{
    TJarnReportScreenPage page(Device(600), crmDrawing, TJarnReportWatermarks(), 2000, 1000);
    page.ActivateCanvas();
    TJarnReportFont font;
    font.Size = 12;
    // The red component sits in the lowest byte, so this value is replayed as QColor(255, 0, 0).
    font.Color = 0x0000FF;
    page.setFont(font);
    // 12 points are 12 / 72 inch, and 600 x 12 / 72 = 100 pixels.
    EXPECT_EQ(page.Font().Height(), 100) << "12 points at the page's 600 dpi";
    page.setBrush(BlackBrush);
    page.TextOut(100, 200, QStringLiteral("solid"));
    page.setBrush(ClearBrush);
    page.TextOut(100, 400, QStringLiteral("clear"));
    page.DeactivateCanvas();
    const auto replayed = Replayed(page);
    const TRecordingPaintDevice &device = *replayed;
    ASSERT_EQ(device.Texts.size(), 2u);
    EXPECT_NEAR(device.Texts[0].TopLeft.x(), 100, 0.01);
    EXPECT_NEAR(device.Texts[0].TopLeft.y(), 200, 0.5);
    EXPECT_EQ(device.Texts[0].Color, QColor(255, 0, 0));
    EXPECT_EQ(device.Texts[0].Font.pixelSize(), 100);
    EXPECT_NEAR(device.Texts[1].TopLeft.y(), 400, 0.5);
    ASSERT_EQ(device.Rects.size(), 1u) << "only the solid brush fills the text's cell";
    EXPECT_EQ(device.Rects[0].Rect, QRectF(100, 200, 50, 20)) << "five characters of the fixed metrics";
}

TEST(ReportPage, AsAnImageOnlyOnceCreated)
{
    TJarnReportScreenPage page(Device(), crmDrawing, TJarnReportWatermarks(), 30, 20);
    try {
        // Without a canvas ever activated there is nothing to render, so the request throws rather
        // than giving a blank image.
        page.getPageAsGIF();
        ADD_FAILURE();
    } catch (const EJarnReportException &e) {
        EXPECT_EQ(e.Message(), "Trying to access page as GIF before it has been Created.");
    }
    page.ActivateCanvas();
    page.setBrush(BlackBrush);
    // 20 high and 10 wide, covering x from 0 to 9: the pixel at x 5 is black and the one at x 20
    // still white.
    page.Rectangle(0, 0, 20, 10);
    const QImage image = page.getPageAsGIF();
    EXPECT_EQ(image.size(), QSize(30, 20));
    EXPECT_EQ(qGray(image.pixel(5, 5)), 0);
    EXPECT_EQ(qGray(image.pixel(20, 5)), 255);
    page.Rectangle(20, 0, 20, 10);
    EXPECT_EQ(qGray(page.getPageAsGIF().pixel(25, 5)), 0) << "drawing goes on after the image";
}

TEST(ScreenPage, IsNeverOffThePage)
{
    TJarnReportScreenPage page(Device(), crmDrawing, TJarnReportWatermarks(), 300, 200);
    EXPECT_FALSE(page.offPageWidth(250, 1000));
    EXPECT_FALSE(page.offPageHeight(0, -50));
    // What is left is 300 - 100 = 200; beyond the right edge it is 0, not negative.
    EXPECT_EQ(page.remainingWidth(100), 200);
    EXPECT_EQ(page.remainingWidth(400), 0);
    EXPECT_EQ(page.percentageWidth(0.25L), 75);
    // The approximate size given to the constructor can be replaced later, and the metafile width
    // follows it.
    page.setApproxSize(120, 80);
    EXPECT_EQ(page.getMetafileWidth(), 120);
}

TEST(PrinterPage, DrawsInsideItsMarginsAndBands)
{
    TJarnReportPrinterPageLayout layout = Layout(1000, 1400);
    layout.MarginLeft = 50;
    layout.MarginRight = 30;
    layout.MarginTop = 40;
    layout.MarginBottom = 60;
    layout.HeaderHeight = 100;
    layout.FooterHeight = 80;
    TJarnReportPrinterPage page(Device(), crmDrawing, TJarnReportWatermarks(), layout);
    // 1000 - 50 - 30 = 920 across, and 1400 - 40 - 60 - 100 - 80 = 1120 down, since the bands are
    // taken off the height as well as the margins.
    EXPECT_EQ(page.Width(), 920);
    EXPECT_EQ(page.Height(), 1120);
    // Ending exactly on the edge, 900 + 20 = 920, still fits; one pixel more does not. A negative
    // extent is tested against the left edge: 10 - 11 = -1 is off the page.
    EXPECT_FALSE(page.offPageWidth(900, 20));
    EXPECT_TRUE(page.offPageWidth(900, 21));
    EXPECT_TRUE(page.offPageWidth(10, -11));
    EXPECT_TRUE(page.offPageHeight(1100, 21));
    EXPECT_EQ(page.percentageHeight(0.5L), 560);

    try {
        page.beginHeaderFooter(1);
        ADD_FAILURE();
    } catch (const EHeaderFooterError &e) {
        EXPECT_EQ(e.Message(), "Trying to draw header and footer for a page with no metafile.");
    }
    page.ActivateCanvas();
    page.Rectangle(0, 0, 10, 10);
    // Hands back the body recorded so far and leaves the page empty and active with the given
    // index. The height then takes in both bands, 1120 + 100 + 80 = 1300, so the caller must draw
    // the body back in itself.
    const TJarnReportPageContent body = page.beginHeaderFooter(3);
    EXPECT_EQ(body.Size(), QSize(920, 1120));
    EXPECT_EQ(body.Segments().size(), 1u);
    EXPECT_EQ(body.Segments()[0].Clip, QRect(0, 0, 920, 1120)) << "the body was limited to its area";
    EXPECT_EQ(page.PageIndex(), 3);
    EXPECT_EQ(page.PageMode(), crpmCanvasActive);
    EXPECT_EQ(std::make_pair(page.Width(), page.Height()), std::make_pair(920, 1300));
    EXPECT_TRUE(page.Content().Empty());

    // The body goes below the header, keeping its own clip.
    page.DrawPageContent(0, 100, body);
    const auto replayed = Replayed(page);
    ASSERT_EQ(replayed->Rects.size(), 1u);
    EXPECT_EQ(replayed->Rects[0].Rect, QRectF(0, 100, 10, 10));
    EXPECT_EQ(replayed->Rects[0].Clip, QRectF(0, 100, 920, 1120));
}

} // namespace
