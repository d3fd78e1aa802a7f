#pragma once
// Small system utilities that need no windows: an integer grid, unit conversions and an aspect-ratio
// measure. The helpers that draw or touch widgets live with the windows.

#include <QRect>

#include <vector>

// A two-dimensional grid of integers, indexed by column x and row y; created 0 by 0.
class TIntegerGrid
{
public:
    // Sets the size to w columns by h rows, then fills the cells column by column (every row of
    // column 0 first) until the values run out; the cells left over keep their values.
    void setValues(int h, int w, const std::vector<int> &values);
    void Copy(const TIntegerGrid &grid);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // A negative or unchanged size is ignored; cells that still exist keep their values, new ones hold 0.
    void SetWidth(int value);
    void SetHeight(int value);

    // Raise ERangeError outside the grid.
    int getInteger(int x, int y) const;
    void setInteger(int x, int y, int value);

private:
    void ResizeCells();
    bool InCells(int x, int y) const;

    std::vector<std::vector<int>> FIntegers;
    int FWidth = 0;
    int FHeight = 0;
};

inline int BoolToInt(bool value)
{
    return value ? 1 : 0;
}

inline bool IntToBool(int value)
{
    return value != 0;
}

long double InchesToCentimetres(long double x);
long double CentimetresToInches(long double x);

// A rectangle of the same size with its top-left corner at (x, y).
QRect RectMovedTo(const QRect &rect, int x, int y);

// 0 for a square, w/h - 1 when wider than high, 1 - h/w when higher than wide; a zero side raises.
float AspectRatio(double w, double h);
