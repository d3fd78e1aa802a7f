/*
 * Walks the points once, switching between rising and falling whenever the line turns by at least
 * the tolerance, and copies the lowest point of a fall once the line has risen far enough from it.
 * A fall still open at the last point yields nothing.
 */
#include "analysis/ucalcobjects_linesimplification.h"

void TPeakTroughLineSimplification::SmoothLine(const TJarnFloatPointListReadOnly &points)
{
    TJarnFloatPointList &result = *FSmoothedLine.Editable();
    result.Clear();
    // Written as a negation so that a NaN tolerance also leaves the result empty.
    if (!(FTolerance > 0))
        return;
    enum
    {
        undecided,
        rising,
        falling
    } state = undecided;
    const long double tol = FTolerance;
    int peak = 0;
    int trough = 0;
    const TJarnFloatPointReadOnly *pending = nullptr;
    auto y = [&points](int k) { return points.getPointReadOnly(k)->Y(); };
    for (int i = 0; i < points.Count(); ++i) {
        switch (state) {
        case undecided:
            if (y(peak) >= y(i) + tol)
                state = falling;
            else if (y(i) >= y(trough) + tol)
                state = rising;
            if (y(peak) < y(i))
                peak = i;
            else if (y(i) < y(trough))
                trough = i;
            pending = points.getPointReadOnly(i);
            break;
        case rising:
            if (y(peak) < y(i)) {
                pending = points.getPointReadOnly(i);
                peak = i;
            } else if (y(peak) >= y(i) + tol) {
                pending = points.getPointReadOnly(i);
                trough = i;
                state = falling;
            }
            break;
        case falling:
            if (y(i) < y(trough)) {
                pending = points.getPointReadOnly(i);
                trough = i;
            } else if (y(i) >= y(trough) + tol) {
                // With a tolerance of 10, the values 100, 85, 80, 95 start falling at 85, move the
                // trough to 80, and at 95 (80 + 10 or more) add the point of 80.
                auto copy = std::make_unique<TJarnFloatPointContainer>(*pending);
                result.Add(copy);
                pending = points.getPointReadOnly(i);
                peak = i;
                state = rising;
            }
            break;
        }
    }
}
