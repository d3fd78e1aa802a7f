/*
 * Checks the integer grid and the small conversion helpers. The grid cases cover how a flat run of
 * values maps to cells, what survives a resize and which indices raise ERangeError. Each test
 * builds its own grid, so nothing carries over between them. The remaining tests pin exact results
 * for conversions, rectangle moves and aspect ratios, including the message raised for a zero
 * side.
 */
#include "foundation/jarnsysutils.h"

#include "foundation/sysutils.h"

#include <gtest/gtest.h>

TEST(JarnSysUtilsIntegerGrid, StartsEmptyAndFillsColumnByColumn)
{
    TIntegerGrid grid;
    EXPECT_EQ(grid.Width(), 0);
    EXPECT_EQ(grid.Height(), 0);
    EXPECT_THROW(grid.getInteger(0, 0), ERangeError);

    // The size goes in as rows then columns, while getInteger takes column then row. Values fill a
    // column before moving right, so cell (2, 1) is value 2 * 2 + 1 = 5 counted from zero, which
    // is 6.
    grid.setValues(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(grid.Width(), 3);
    EXPECT_EQ(grid.Height(), 2);
    EXPECT_EQ(grid.getInteger(0, 0), 1);
    EXPECT_EQ(grid.getInteger(0, 1), 2);
    EXPECT_EQ(grid.getInteger(1, 0), 3);
    EXPECT_EQ(grid.getInteger(2, 1), 6);
}

TEST(JarnSysUtilsIntegerGrid, ShortValuesLeaveTheRestAlone)
{
    TIntegerGrid grid;
    grid.setValues(2, 2, {1, 2, 3, 4});
    // Growing to 3 rows: cells that exist keep their values, the rest are filled only as far as
    // the values go, and new cells not reached hold 0.
    grid.setValues(3, 2, {7, 8});
    EXPECT_EQ(grid.getInteger(0, 0), 7);
    EXPECT_EQ(grid.getInteger(0, 1), 8);
    EXPECT_EQ(grid.getInteger(0, 2), 0);
    EXPECT_EQ(grid.getInteger(1, 0), 3);
    EXPECT_EQ(grid.getInteger(1, 1), 4);
    EXPECT_EQ(grid.getInteger(1, 2), 0);
}

TEST(JarnSysUtilsIntegerGrid, ResizingKeepsCellsAndIgnoresNegativeSizes)
{
    TIntegerGrid grid;
    grid.SetWidth(3);
    grid.SetHeight(3);
    grid.setInteger(1, 1, 11);
    grid.setInteger(2, 2, 22);
    grid.SetWidth(-1);
    grid.SetHeight(-5);
    EXPECT_EQ(grid.Width(), 3);
    EXPECT_EQ(grid.Height(), 3);

    grid.SetWidth(2);
    EXPECT_EQ(grid.getInteger(1, 1), 11);
    // Narrowing to 2 columns dropped column 2 with its 22, so widening again brings back a cell
    // holding 0, not the old value.
    grid.SetWidth(3);
    EXPECT_EQ(grid.getInteger(2, 2), 0);

    TIntegerGrid copy;
    copy.Copy(grid);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.getInteger(1, 1), 11);
}

TEST(JarnSysUtilsIntegerGrid, OutOfBounds)
{
    TIntegerGrid grid;
    // Four columns by two rows, so valid columns are 0 to 3 and rows 0 to 1. The message names the
    // column first.
    grid.setValues(2, 4, {});
    try {
        grid.getInteger(4, 0);
        ADD_FAILURE() << "no exception";
    } catch (const ERangeError &e) {
        EXPECT_EQ(e.Message(), "TIntegerGrid: Out of bounds: 4, 0");
    }
    EXPECT_THROW(grid.getInteger(0, 2), ERangeError);
    EXPECT_THROW(grid.getInteger(-1, 0), ERangeError);
    EXPECT_THROW(grid.setInteger(4, 0, 1), ERangeError);
    EXPECT_THROW(grid.setInteger(0, -1, 1), ERangeError);
}

TEST(JarnSysUtils, SmallConversions)
{
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);
    EXPECT_TRUE(IntToBool(-7));
    EXPECT_FALSE(IntToBool(0));
    EXPECT_DOUBLE_EQ(static_cast<double>(InchesToCentimetres(2)), 5.08);
    EXPECT_DOUBLE_EQ(static_cast<double>(CentimetresToInches(5.08L)), 2.0);
    EXPECT_EQ(RectMovedTo(QRect(10, 20, 30, 40), 1, 2), QRect(1, 2, 30, 40));
}

TEST(JarnSysUtils, AspectRatio)
{
    EXPECT_FLOAT_EQ(AspectRatio(200, 100), 1.0f);
    EXPECT_FLOAT_EQ(AspectRatio(100, 200), -1.0f);
    EXPECT_FLOAT_EQ(AspectRatio(50, 50), 0.0f);
    // The expected results fit longer side over shorter side minus one, negative when the height
    // is larger: 150 / 100 - 1 = 0.5.
    EXPECT_FLOAT_EQ(AspectRatio(150, 100), 0.5f);
    try {
        AspectRatio(0, 100);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Width or height 0 when trying to find aspect ratio.");
    }
    EXPECT_THROW(AspectRatio(100, 0), Exception);
}
