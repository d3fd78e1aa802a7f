/*
 * Computes tail probabilities of F and Student's t from finite series in whole degrees of freedom,
 * without tables. FProbability checks its arguments and passes them to FUpperTailProbability,
 * which starts from a closed form and steps up to the wanted degrees of freedom. StudentTInverse
 * has no formula of its own: it searches by calling StudentTProbability repeatedly.
 */
#include "foundation/jarnmath_distributions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long double cOneOverPi = 0.31830988618379067154L;
constexpr long double cPiOverTwo = 1.570796326794896619256L;

bool IsEven(long double value)
{
    return Frac(value / 2) == 0;
}

void RaiseInvalidOp()
{
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

// 1 + sum of the terms term *= c2 * i / (i + 1) for i = start, start + 2, ... up to f - 3.
long double StudentTSeries(long double c2, long double start, long double f)
{
    // The leading 1 is the whole sum when f is 2 or 3, as the loop is then not entered. With start
    // 1 and f = 6 the terms are 1, c2 / 2 and 3 * c2 * c2 / 8.
    long double term = 1;
    long double sum = 1;
    for (long double i = start; i <= f - 3; i += 2) {
        term = term * c2 * i / (i + 1);
        sum += term;
    }
    return sum;
}

} // namespace

long double FProbability(long double FStatistic, long double DegreesOfFreedom1, long double DegreesOfFreedom2)
{
    // Written as "not at least" so that a NaN is refused too.
    if (!(FStatistic >= 0.2L))
        throw EFDistributionInputException(
            QStringLiteral("unit jarnmath FProbability: FStatistic must be greater than or equal to 0.2."));
    if (!(DegreesOfFreedom1 >= 1))
        throw EFDistributionInputException(QStringLiteral(
            "unit jarnmath FProbability: Degrees of Freedom 1 must be greater than or equal to one."));
    if (!(DegreesOfFreedom2 >= 1))
        throw EFDistributionInputException(QStringLiteral(
            "unit jarnmath FProbability: Degrees of Freedom 2 must be greater than or equal to one."));
    return FUpperTailProbability(FStatistic, DegreesOfFreedom1, DegreesOfFreedom2);
}

long double FUpperTailProbability(long double FStatistic, long double DegreesOfFreedom1,
                                  long double DegreesOfFreedom2)
{
    const long double x = FStatistic;
    const long double m = DegreesOfFreedom1;
    const long double n = DegreesOfFreedom2;
    // The negated comparisons also catch NaN. An infinite statistic would make z zero and w * z a
    // NaN.
    if (!(x > 0) || !(m >= 1) || !(n >= 1) || std::isinf(x))
        RaiseInvalidOp();
    // a and b are the smallest degrees of freedom with the parity of m and n; p and d start there
    // in closed form.
    const long double a = IsEven(m) ? 2 : 1;
    const long double b = IsEven(n) ? 2 : 1;
    const long double w = x * m / n;
    const long double z = 1 / (1 + w);
    long double p = 0;
    long double d = 0;
    if (a == 1 && b == 1) {
        d = z * cOneOverPi / std::sqrt(w);
        p = 2 * cOneOverPi * std::atan(std::sqrt(w));
    } else if (a == 1) {
        p = std::sqrt(w * z);
        d = p * z / (2 * w);
    } else if (b == 1) {
        p = 1 - std::sqrt(z);
        d = z * std::sqrt(z) / 2;
    } else {
        p = w * z;
        d = z * z;
    }
    // Raises the second degrees of freedom from b to n, two at a time. For x = 4, m = 2, n = 4: w
    // = 2, z = 1/3, p goes from 2/3 to (2/3 + 2) / 3 = 8/9, and the result is 1/9.
    for (long double j = b + 2; j <= n; j += 2) {
        d = (1 + a / (j - 2)) * d * z;
        p = a == 1 ? p + d * (2 * w / z) / (j - 1) : (p + w) * z;
    }
    // Then raises the first from a to m. It must run second, since it uses the full n and the d
    // left by the loop above.
    for (long double i = a + 2; i <= m; i += 2) {
        const long double k = i + n - 2;
        d = w * z * k / (i - 2) * d;
        p = p - (2 / z) * d / k;
    }
    // p is the probability that F is at most x.
    return 1 - std::clamp(p, 0.0L, 1.0L);
}

long double StudentTProbability(long double t, long double DegreesOfFreedom)
{
    const long double f = DegreesOfFreedom;
    if (std::isnan(t) || !(f >= 1))
        RaiseInvalidOp();
    const long double theta = std::atan(std::fabs(t) / std::sqrt(f));
    if (f == 1)
        return 1 - theta / cPiOverTwo;
    const long double c = std::cos(theta);
    const long double s = std::sin(theta);
    // Odd degrees of freedom add the angle itself to the series; even ones need only the sine.
    if (Frac(f / 2) * 2 == 1)
        return 1 - (theta + StudentTSeries(c * c, 2, f) * s * c) / cPiOverTwo;
    return 1 - StudentTSeries(c * c, 1, f) * s;
}

long double StudentTInverse(long double probability, long double DegreesOfFreedom)
{
    if (std::isnan(probability))
        RaiseInvalidOp();
    // Bisection on d = 1 / (1 + t) in (0, 1); the last t evaluated is the answer.
    long double d = 0.5L;
    long double step = 0.5L;
    long double t = 0;
    do {
        t = 1 / d - 1;
        const long double q = StudentTProbability(t, DegreesOfFreedom);
        step = step / 2;
        // A q at or below the target means t is too large, so d grows and t shrinks. For
        // probability 0.05 and one degree of freedom, t = 1 gives q = 0.5, so d drops to 0.25 and
        // t becomes 3. The halving steps sum to less than 0.5, which keeps d above 0 and below 1.
        d = probability >= q ? d + step : d - step;
    } while (step > 1e-6L);
    return t;
}
