/*
 * Implements independent numeric helpers that keep no state between calls. The two
 * rounding-to-multiple functions share WholeQuotient, which does the division and its checks.
 */
#include "foundation/jarnmath_routines.h"

#include "foundation/sysutils.h"

#include <cmath>
#include <limits>

namespace {

// The quotient value / step rounded up or down to a 64-bit integer.
int64_t WholeQuotient(long double value, long double step, bool up)
{
    if (step == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    const long double quotient = value / step;
    // Reached when the value or step is NaN, or when both are infinite.
    if (std::isnan(quotient))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    // Rounded before conversion to an integer: 7 with step 2 gives 3.5, so 4 upwards (multiple 8)
    // or 3 downwards (multiple 6).
    return Trunc(up ? std::ceil(quotient) : std::floor(quotient));
}

} // namespace

double PolygonArea(std::span<const QPoint> points)
{
    if (points.size() < 4)
        throw Exception(QStringLiteral("PolygonArea:  Polygon is degenerate"));
    double sum = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPoint &p = points[i];
        const QPoint &q = points[i + 1];
        // The unit square (0,0), (1,0), (1,1), (0,1), (0,0) contributes 0 + 1 + 1 + 0 = 2, halved
        // to an area of 1.
        sum += CheckedSub(CheckedMul(p.x(), q.y()), CheckedMul(q.x(), p.y()));
    }
    return sum / 2;
}

long double SumExtended(std::span<const long double> values)
{
    long double sum = 0;
    for (long double value : values)
        sum += value;
    return sum;
}

int32_t IndexOfMaximum(std::span<const long double> values)
{
    if (values.empty())
        throw ERangeError(QStringLiteral("IndexOfMaximum: the array is empty"));
    size_t best = 0;
    // The strict comparison keeps the earlier of equal values: 3, 7, 7 gives index 1.
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] > values[best])
            best = i;
    return static_cast<int32_t>(best);
}

long double RoundUpToMultiple(long double value, long double step)
{
    return step * static_cast<long double>(WholeQuotient(value, step, true));
}

long double RoundDownToMultiple(long double value, long double step)
{
    return step * static_cast<long double>(WholeQuotient(value, step, false));
}

int32_t RoundUpToInteger(long double value)
{
    // The lower limit is one below the smallest integer because -2147483648.5 still rounds up into
    // range. Written as a negated condition so that NaN, which fails both comparisons, raises too.
    if (!(value > std::numeric_limits<int32_t>::min() - 1.0L && value <= std::numeric_limits<int32_t>::max()))
        throw ERangeError(QStringLiteral("Range check error"));
    const int64_t whole = Trunc(value);
    // Truncation already rounds a negative value up, so just a positive fraction needs the extra
    // 1: 2.3 becomes 3, -2.3 becomes -2.
    return static_cast<int32_t>(Frac(value) > 0 ? whole + 1 : whole);
}
