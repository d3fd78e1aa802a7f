/*
 * Checks the drawn "half scale" pictures and the choice among them for an area. The choice goes by
 * a signed aspect: 0 for a square, positive for wide and negative for tall shapes, and the nearest
 * picture wins. The pictures are held in a list shared by the whole program, so a test that sets
 * it uses the fixture, which empties it afterwards.
 */
#include "foundation/gui/telvoconstants_watermarks.h"

#include "foundation/jarnsysutils.h"
#include "foundation/sysutils.h"

#include <gtest/gtest.h>

namespace {

class HalfScaleBitmapTest : public ::testing::Test
{
protected:
    // Without this, pictures left by one test would let the test for an empty list find something,
    // depending on the order of running.
    void TearDown() override { setHalfScaleBitmaps({}); }
};

QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(DrawHalfScaleBitmaps, DrawsEightGreyPicturesFromTallToWide)
{
    const QList<QImage> bitmaps = DrawHalfScaleBitmaps();
    ASSERT_EQ(bitmaps.size(), 8);
    // Lower than the aspect of any picture expected here, the tallest being -2, so the first
    // comparison passes.
    float previous = -100;
    for (const QImage &bitmap : bitmaps) {
        const float aspect = AspectRatio(bitmap.width(), bitmap.height());
        EXPECT_GT(aspect, previous);
        previous = aspect;
        int marked = 0;
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                const QRgb pixel = bitmap.pixel(x, y);
                ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel)) << "grey only";
                ASSERT_GE(qRed(pixel), 150) << "light enough to read the graph through";
                // The comparison adds 1 for each pixel that is not pure white; more than a
                // fiftieth of the area must be marked.
                marked += qRed(pixel) < 255;
            }
        }
        EXPECT_GT(marked, bitmap.width() * bitmap.height() / 50) << "the words are there";
        EXPECT_EQ(bitmap.pixel(0, 0), qRgb(255, 255, 255));
    }
}

TEST_F(HalfScaleBitmapTest, PicksTheNearestAspectAndTheEarlierOnATie)
{
    // Aspects 0 and 1. An area of 300 by 200 gives 300 / 200 - 1 = 0.5, halfway between; 400 by
    // 200 gives 1; 100 by 300 gives -2, nearest to the square.
    setHalfScaleBitmaps({Blank(100, 100), Blank(200, 100)});
    EXPECT_EQ(HalfScaleBitmap(300, 200).width(), 100) << "aspect 0.5 is as near 0 as 1: the earlier stays";
    EXPECT_EQ(HalfScaleBitmap(400, 200).width(), 200);
    EXPECT_EQ(HalfScaleBitmap(100, 300).width(), 100);
}

TEST_F(HalfScaleBitmapTest, RaisesWithoutPicturesOrForAnAreaWithoutSize)
{
    try {
        HalfScaleBitmap(300, 200);
        FAIL() << "no pictures";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "No half scale bitmap could be found");
    }
    setHalfScaleBitmaps(DrawHalfScaleBitmaps());
    EXPECT_THROW(HalfScaleBitmap(0, 200), Exception);
    EXPECT_EQ(HalfScaleBitmap(1000, 250).size(), QSize(480, 120)) << "aspect 3, the widest";
    EXPECT_EQ(HalfScaleBitmap(100, 300).size(), QSize(120, 360)) << "aspect -2, the tallest";
}
