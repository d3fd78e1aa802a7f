/*
 * Checks drawing helpers by their effect on small images: conversion of a colour number, a text
 * colour readable on a background, a font fitted to a width, a watermark and an unsmoothed
 * stretch. Fitting is judged by its result, not against fixed sizes, since these depend on the
 * font: the text must fit, and one pixel taller must not. The drawing tests end their painters
 * before they read pixels or replay a picture.
 */
#include "foundation/gui/jarnsysutils_drawing.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

namespace {

QImage WhitePage(int dpi = 96)
{
    QImage page(40, 20, QImage::Format_RGB32);
    // An inch is 0.0254 metres, so 96 dpi becomes 3779 dots per metre, with the fraction cut off.
    page.setDotsPerMeterX(int(dpi / 0.0254));
    page.setDotsPerMeterY(int(dpi / 0.0254));
    page.fill(Qt::white);
    return page;
}

// Measures the text at a given height on the given device. The font comes by value, so the
// caller's font keeps its size. The cast is there because QFontMetrics takes a non-const device,
// though it only measures with it.
int WidthAt(QFont font, int pixels, const QPaintDevice *device, const QString &text)
{
    font.setPixelSize(pixels);
    return QFontMetrics(font, const_cast<QPaintDevice *>(device)).horizontalAdvance(text);
}

QFont Sans(int pixels)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TEST(TColorToQColor, RedIsTheLowByte)
{
    // 128 is 0x000080 and fills only the low byte, red. 8388608 is 0x800000, blue; 16776960 is
    // 0xFFFF00, blue and green; 14474460 is 0xDCDCDC, 220 in all three.
    EXPECT_EQ(TColorToQColor(128), QColor(128, 0, 0));
    EXPECT_EQ(TColorToQColor(8388608), QColor(0, 0, 128));
    EXPECT_EQ(TColorToQColor(16776960), QColor(0, 255, 255));
    EXPECT_EQ(TColorToQColor(14474460), QColor(220, 220, 220));
}

TEST(ContrastingTextColour, WhiteOnDarkColoursAndBlackOnLightOnes)
{
    // The two middle greys pin the limit: 128 takes black text and 127 white. With the usual luma
    // weights, the green entry (red 34, green 170, blue 102) comes to about 122 and takes white,
    // while lilac (157, 114, 207) comes to about 137 and takes black.
    const struct
    {
        TColor background; // 0x00BBGGRR
        Qt::GlobalColor text;
    } cases[] = {
        {0x00FF8000, Qt::white}, // the blue of the second default exposure colour ("Office")
        {0x008080FF, Qt::black}, // pink
        {0x000000FF, Qt::white}, // red
        {0x0066AA22, Qt::white}, // green
        {0x0000FFFF, Qt::black}, // yellow
        {0x00CF729D, Qt::black}, // lilac
        {0x00FFFFFF, Qt::black}, {0x00000000, Qt::white}, {0x00808080, Qt::black}, // mid grey, luma 128
        {0x007F7F7F, Qt::white},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.background);
        EXPECT_EQ(ContrastingTextColour(TColorToQColor(c.background)), QColor(c.text));
    }
}

TEST(FitFontToWidth, GivesTheTallestFontThatFits)
{
    const QImage page = WhitePage(96);
    // The same size in pixels but another resolution, so that a result found for one device can be
    // told from one for the other.
    const QImage printer = WhitePage(600);
    struct Case
    {
        const char *text;
        int startPixels;
        int maxWidth;
        const QImage *device;
    };
    const Case cases[] = {
        {"00:00", 12, 100, &page},                               // fits already: grows
        {"00:00", 80, 40, &page},                                // too wide: shrinks
        {"Half Scale", 10, 620, &printer}, {"W", 400, 3, &page}, // only the smallest fits, or none
        {"00:00", 1, 2000, &page},                               // grows as far as it may
        {"00:00", 12, 40, &page},                                // the first font and text, narrower
        {"00:00", 12, 100, &printer},                            // the first on another device
    };
    // Asked again, the answers come from what the first round found.
    for (int round = 0; round < 2; ++round)
        for (const Case &c : cases) {
            // The function changes the font in place, so each case starts from a new one;
            // otherwise the second round would begin at the fitted size.
            QFont font = Sans(c.startPixels);
            FitFontToWidth(font, c.device, c.text, c.maxWidth);
            const int height = font.pixelSize();
            SCOPED_TRACE(c.text + std::string(" into ") + std::to_string(c.maxWidth) + " round " +
                         std::to_string(round));
            ASSERT_GE(height, 1);
            ASSERT_LE(height, MaximumFittedFontHeight);
            // At height 1 the text may still be too wide, as "W" into 3 pixels may be, but no
            // smaller font exists, so the fit is not demanded there.
            if (height > 1) {
                EXPECT_LE(WidthAt(font, height, c.device, c.text), c.maxWidth);
            }
            // At the greatest height the search stops although a taller font might fit, so the
            // check for one pixel more would not hold.
            if (height < MaximumFittedFontHeight) {
                EXPECT_GT(WidthAt(font, height + 1, c.device, c.text), c.maxWidth)
                    << "one pixel taller would fit";
            }
        }
}

TEST(FitFontToWidth, LeavesTheFontForAnEmptyTextOrNoWidth)
{
    const QImage page = WhitePage();
    // Nothing can be fitted in these three cases, and the font must come back at its 17 pixels
    // instead of shrinking to the smallest.
    for (const auto &[text, width] : {std::pair{"", 100}, std::pair{"00:00", 0}, std::pair{"00:00", -5}}) {
        QFont font = Sans(17);
        FitFontToWidth(font, &page, QString::fromUtf8(text), width);
        EXPECT_EQ(font.pixelSize(), 17) << '"' << text << "\" into " << width;
    }
}

TEST(FitFontToWidth, ATextThatMeasuresNothingStopsAtTheTallestHeight)
{
    const QImage page = WhitePage();
    QFont font = Sans(12);
    // U+200B is the zero width space. It fits at any height, so the width alone would never end
    // the search; the greatest height has to.
    FitFontToWidth(font, &page, QString(QChar(0x200B)), 50);
    EXPECT_LE(font.pixelSize(), MaximumFittedFontHeight);
    EXPECT_LE(WidthAt(font, font.pixelSize(), &page, QString(QChar(0x200B))), 50);
}

TEST(FitFontToWidth, WorksOnThePaintersFontAndAFontInPoints)
{
    QImage page = WhitePage(300);
    QPainter painter(&page);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(10);
    painter.setFont(font);
    FitFontToWidth(painter, QStringLiteral("12:00"), 200);
    // A font set in points has a pixel size of -1, so a positive one shows that the fitted font
    // was put back into the painter in pixels.
    EXPECT_GT(painter.font().pixelSize(), 0);
    EXPECT_LE(painter.fontMetrics().horizontalAdvance(QStringLiteral("12:00")), 200);
}

TEST(DrawWatermark, DarkensLikeAndOnEveryDevice)
{
    // A watermark of four greys; the page below it is white on the left and red on the right.
    QImage watermark(4, 1, QImage::Format_RGB32);
    const int greys[] = {255, 200, 100, 0};
    for (int x = 0; x < 4; ++x)
        watermark.setPixel(x, 0, qRgb(greys[x], greys[x], greys[x]));

    const auto pageWithRed = [] {
        QImage page = WhitePage();
        QPainter painter(&page);
        painter.fillRect(0, 10, 40, 10, Qt::red);
        return page;
    };
    QImage direct = pageWithRed();
    {
        // The inner block ends the painter, and with it the drawing, before the image is read.
        QPainter painter(&direct);
        // Four pixels over 40 columns give each grey a band 10 wide, over the full height and so
        // over both page colours.
        DrawWatermark(painter, QRect(0, 0, 40, 20), watermark);
    }
    // Through a recorded picture, which has no raster operations, replayed on the same page.
    QPicture picture;
    {
        // The recording is complete only when this painter has ended, so it too has a block of its
        // own before the picture is played.
        QPainter painter(&picture);
        DrawWatermark(painter, QRect(0, 0, 40, 20), watermark);
    }
    QImage replayed = pageWithRed();
    {
        QPainter painter(&replayed);
        picture.play(&painter);
    }
    for (const QImage *page : {&direct, &replayed}) {
        for (int x = 0; x < 4; ++x) {
            // The middle of band x, 5, 15, 25 or 35, keeps clear of the edges between bands. Row 5
            // lies in the white half, row 15 in the red one.
            const QRgb onWhite = page->pixel(x * 10 + 5, 5);
            // An AND with white leaves the grey itself, for example 255 and 100 give 100. One step
            // of tolerance leaves room for the rounding of a blend.
            EXPECT_NEAR(qRed(onWhite), greys[x], 1) << "white page, grey " << greys[x];
            EXPECT_EQ(qRed(onWhite), qBlue(onWhite));
            const QRgb onRed = page->pixel(x * 10 + 5, 15);
            EXPECT_NEAR(qRed(onRed), greys[x], 1) << "red page, grey " << greys[x];
            // Red has no green to begin with, and darkening cannot add any; a watermark painted
            // over the page as it is would bring its grey in here.
            EXPECT_EQ(qGreen(onRed), 0);
        }
    }
}

TEST(DrawWatermark, ATransparentPixelCountsAsWhite)
{
    QImage watermark(1, 1, QImage::Format_ARGB32);
    // The colour bytes say black while alpha is 0, so a mask made from the colour alone would
    // darken the page fully.
    watermark.setPixel(0, 0, qRgba(0, 0, 0, 0));
    EXPECT_EQ(qAlpha(WatermarkMask(watermark).pixel(0, 0)), 0);
}

TEST(StretchDrawBitmap, CopiesTheWholeBitmapOverTheRectangleWithoutSmoothing)
{
    QImage bitmap(2, 1, QImage::Format_RGB32);
    bitmap.setPixel(0, 0, qRgb(0, 0, 255));
    bitmap.setPixel(1, 0, qRgb(0, 255, 0));
    QImage page = WhitePage();
    {
        QPainter painter(&page);
        // Two pixels over 20 columns: blue covers 10 to 19 and green 20 to 29. The checks at 19
        // and 20 expect pure colours side by side, which smoothing would mix.
        StretchDrawBitmap(painter, QRect(10, 5, 20, 10), bitmap, roCopy);
    }
    EXPECT_EQ(page.pixel(10, 5), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(19, 14), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(20, 5), qRgb(0, 255, 0));
    EXPECT_EQ(page.pixel(29, 14), qRgb(0, 255, 0));
    EXPECT_EQ(page.pixel(30, 5), qRgb(255, 255, 255)) << "the rectangle leaves out its right column";
    EXPECT_EQ(page.pixel(9, 5), qRgb(255, 255, 255));
}
