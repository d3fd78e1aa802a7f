/*
 * Implements an integer grid stored as a vector of columns, plus stateless helpers for units,
 * rectangles and aspect ratio. Both size setters record the new size and then call ResizeCells,
 * which keeps the stored cells in step with FWidth and FHeight.
 */
#include "foundation/jarnsysutils.h"

#include "foundation/sysutils.h"

namespace {

const long double CentimetresPerInch = 2.54L;

ERangeError RangeCheckError()
{
    return ERangeError(QStringLiteral("Range check error"));
}

} // namespace

void TIntegerGrid::setValues(int h, int w, const std::vector<int> &values)
{
    // A negative size is ignored here, so the old one stays and is filled instead. With h = 2, w =
    // 3 and values 1, 2, 3, cells (0,0), (0,1) and (1,0) are set.
    SetWidth(w);
    SetHeight(h);
    size_t next = 0;
    for (int x = 0; x < FWidth; ++x) {
        for (int y = 0; y < FHeight; ++y) {
            if (next >= values.size())
                return;
            FIntegers[x][y] = values[next++];
        }
    }
}

void TIntegerGrid::Copy(const TIntegerGrid &grid)
{
    FIntegers = grid.FIntegers;
    FWidth = grid.FWidth;
    FHeight = grid.FHeight;
}

void TIntegerGrid::SetWidth(int value)
{
    if (value < 0 || value == FWidth)
        return;
    FWidth = value;
    ResizeCells();
}

void TIntegerGrid::SetHeight(int value)
{
    if (value < 0 || value == FHeight)
        return;
    FHeight = value;
    ResizeCells();
}

void TIntegerGrid::ResizeCells()
{
    // Cells cut off by shrinking are lost: growing again brings back zeros.
    FIntegers.resize(FWidth);
    for (std::vector<int> &column : FIntegers)
        column.resize(FHeight, 0);
}

bool TIntegerGrid::InCells(int x, int y) const
{
    return x >= 0 && y >= 0 && x < FWidth && y < FHeight;
}

int TIntegerGrid::getInteger(int x, int y) const
{
    // Too large an index is reported with its coordinates; a negative one falls through to the
    // general range error below.
    if (x >= FWidth || y >= FHeight)
        throw ERangeError(QStringLiteral("TIntegerGrid: Out of bounds: %1, %2").arg(x).arg(y));
    if (!InCells(x, y))
        throw RangeCheckError();
    return FIntegers[x][y];
}

void TIntegerGrid::setInteger(int x, int y, int value)
{
    if (!InCells(x, y))
        throw RangeCheckError();
    FIntegers[x][y] = value;
}

long double InchesToCentimetres(long double x)
{
    return x * CentimetresPerInch;
}

long double CentimetresToInches(long double x)
{
    return x / CentimetresPerInch;
}

QRect RectMovedTo(const QRect &rect, int x, int y)
{
    QRect moved = rect;
    moved.moveTo(x, y);
    return moved;
}

float AspectRatio(double w, double h)
{
    if (w == 0 || h == 0)
        throw Exception(QStringLiteral("Width or height 0 when trying to find aspect ratio."));
    // A 4 by 2 shape gives 1. A 2 by 4 shape gives -0.5 here, which the next step replaces by 1 -
    // 4/2 = -1, so turning a shape on its side just flips the sign.
    long double r = static_cast<long double>(w) / h - 1;
    if (r < 0)
        r = 1 - static_cast<long double>(h) / w;
    return static_cast<float>(r);
}
