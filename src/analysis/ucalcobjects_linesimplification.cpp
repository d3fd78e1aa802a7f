#include "ucalcobjects_linesimplification.h"

void TPeakTroughLineSimplification::SmoothLine(const QList<QPointF> &points)
{
    FSmoothedLine.clear();
    if (!(FTolerance > 0))
        return;
    enum
    {
        undecided,
        rising,
        falling
    } state = undecided;
    const double tol = FTolerance;
    qsizetype peak = 0;
    qsizetype trough = 0;
    QPointF pending;
    auto y = [&points](qsizetype k) { return points[k].y(); };
    for (qsizetype i = 0; i < points.size(); ++i) {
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
            pending = points[i];
            break;
        case rising:
            if (y(peak) < y(i)) {
                pending = points[i];
                peak = i;
            } else if (y(peak) >= y(i) + tol) {
                pending = points[i];
                trough = i;
                state = falling;
            }
            break;
        case falling:
            if (y(i) < y(trough)) {
                pending = points[i];
                trough = i;
            } else if (y(i) >= y(trough) + tol) {
                FSmoothedLine.append(pending);
                pending = points[i];
                peak = i;
                state = rising;
            }
            break;
        }
    }
}
