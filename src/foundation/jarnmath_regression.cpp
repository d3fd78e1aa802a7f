/*
 * Collects paired x and y values into a count, extremes and running sums, then derives means,
 * spreads and a least-squares line from them. The editing class and the read-only class both point
 * at one TXYAnalysisBase owned by the container, so whatever one writes the other reads at once.
 * The order of calls is Initialise, then Update as often as needed, then Finalise. Sums and count
 * are current after every successful Update, but means and standard deviations are filled in by
 * Finalise, and the regression uses both kinds.
 */
#include "foundation/jarnmath_regression.h"

#include "foundation/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Starting value for the extremes: no finite reading lies beyond it, so the first pair replaces
// both minimum and maximum.
constexpr long double cRegressionMaxExtended = std::numeric_limits<long double>::max();

} // namespace

void TXYAnalysisReadOnly::getLinearRegression(long double &slope, long double &intercept) const
{
    if (Count() == 0)
        throw Exception(QStringLiteral("TXYAnalysis.getLinearRegression: Divide by Zero"));
    // For (1,2), (2,4), (3,6) this is 28 - 6 * 12 / 3 = 4 and the denominator is 14 - 6 * 6 / 3 =
    // 2, so the slope is 2 and the intercept 4 - 2 * 2 = 0.
    const long double numerator = SumXY() - SumX() * SumY() / Count();
    // Held in single precision, as the results have always been computed.
    const float denominator = static_cast<float>(SumXX() - SumX() * SumX() / Count());
    slope = denominator == 0 ? 0 : numerator / denominator;
    // Puts the line through the point of the two means. These are still 0 before Finalise, which
    // would make the intercept 0 whatever the sums say.
    intercept = MeanY() - MeanX() * slope;
}

long double TXYAnalysisReadOnly::getValueX(TAggregateType aggregate) const
{
    switch (aggregate) {
    case atMin:
        return MinX();
    case atMean:
        return MeanX();
    case atMax:
        return MaxX();
    case atCount:
        return Count();
    case atTotal:
        return SumX();
    // The two bounds are built from the standard deviation, not the standard error, so they
    // describe the spread of the readings and not the uncertainty of the mean.
    case atU95CISDN:
        return Upper95SDNormalX();
    case atL95CISDN:
        return Lower95SDNormalX();
    default:
        throw Exception(QStringLiteral("TXYAnalysis.getValueX: Unsupported aggregate type."));
    }
}

long double TXYAnalysisReadOnly::getValueY(TAggregateType aggregate) const
{
    switch (aggregate) {
    case atMin:
        return MinY();
    case atMean:
        return MeanY();
    case atMax:
        return MaxY();
    case atCount:
        return Count();
    case atTotal:
        return SumY();
    case atU95CISDN:
        return Upper95SDNormalY();
    case atL95CISDN:
        return Lower95SDNormalY();
    default:
        throw Exception(QStringLiteral("TXYAnalysis.getValueY: Unsupported aggregate type."));
    }
}

void TXYAnalysis::Initialise()
{
    *FBase = TXYAnalysisBase();
    // The assignment above resets the shared object in place, so the views keep valid pointers.
    // The extremes then need values that lose to any reading: left at 0, a minimum could never
    // rise above 0.
    FBase->fminx = cRegressionMaxExtended;
    FBase->fminy = cRegressionMaxExtended;
    FBase->fmaxx = -cRegressionMaxExtended;
    FBase->fmaxy = -cRegressionMaxExtended;
}

void TXYAnalysis::Update(long double x, long double y)
{
    // Every reading of a record passes here: the checks cost nothing until one fails.
    if (!std::isfinite(x)) [[unlikely]]
        CheckFinite(x);
    // Both checks come before the first write, so a rejected pair leaves the totals untouched.
    if (!std::isfinite(y)) [[unlikely]]
        CheckFinite(y);
    // Counted first: if the addition overflows and raises, extremes and sums have not yet changed.
    FBase->fcount = CheckedAdd(FBase->fcount, 1);
    FBase->fmaxx = std::max(FBase->fmaxx, x);
    FBase->fminx = std::min(FBase->fminx, x);
    FBase->fmaxy = std::max(FBase->fmaxy, y);
    FBase->fminy = std::min(FBase->fminy, y);
    FBase->fsx += x;
    FBase->fsxx += x * x;
    FBase->fsy += y;
    FBase->fsyy += y * y;
    FBase->fsxy += x * y;
}

void TXYAnalysis::Update(std::span<const TXYPoint> points)
{
    // A record's line takes every reading: the sums stay in registers over the run instead of being
    // loaded and stored at each pair (the same additions in the same order at the same precision).
    TXYAnalysisBase &base = *FBase;
    // Added in 64 bits, so the test itself cannot overflow. With 2,147,483,600 pairs counted and
    // 100 more to come, the single-pair route takes 47 of them and raises at the 48th.
    if (static_cast<int64_t>(base.fcount) + static_cast<int64_t>(points.size()) >
        std::numeric_limits<int32_t>::max()) {
        // Counted one by one up to the pair that overflows, which raises.
        for (const TXYPoint &point : points)
            Update(point.X, point.Y);
        return;
    }
    long double minX = 0, maxX = 0, minY = 0, maxY = 0, sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
    int32_t count = 0;
    const auto load = [&] {
        minX = base.fminx;
        maxX = base.fmaxx;
        minY = base.fminy;
        maxY = base.fmaxy;
        sx = base.fsx;
        sxx = base.fsxx;
        sy = base.fsy;
        syy = base.fsyy;
        sxy = base.fsxy;
        count = base.fcount;
    };
    const auto store = [&] {
        base.fminx = minX;
        base.fmaxx = maxX;
        base.fminy = minY;
        base.fmaxy = maxY;
        base.fsx = sx;
        base.fsxx = sxx;
        base.fsy = sy;
        base.fsyy = syy;
        base.fsxy = sxy;
        base.fcount = count;
    };
    load();
    for (const TXYPoint &point : points) {
        // Widened before multiplying, so the products have the same precision as in the
        // single-pair Update.
        const long double x = point.X;
        const long double y = point.Y;
        if (!std::isfinite(x) || !std::isfinite(y)) [[unlikely]] {
            // Raises as a single pair does, with the pairs before it counted.
            store();
            Update(x, y);
            load();
            continue;
        }
        ++count;
        maxX = std::max(maxX, x);
        minX = std::min(minX, x);
        maxY = std::max(maxY, y);
        minY = std::min(minY, y);
        sx += x;
        sxx += x * x;
        sy += y;
        syy += y * y;
        sxy += x * y;
    }
    // The locals reach the shared object here. The loop can raise only in the branch for
    // non-finite values, which stores them first.
    store();
}

void TXYAnalysis::Finalise()
{
    // With no pairs the extremes still hold their huge starting values, so they become 0, and the
    // means stay at the 0 from Initialise. Later readings would then be compared with 0, so a new
    // run must begin with Initialise.
    if (FBase->fcount == 0) {
        FBase->fminx = 0;
        FBase->fmaxx = 0;
        FBase->fminy = 0;
        FBase->fmaxy = 0;
        return;
    }
    FBase->fmeanx = FBase->fsx / FBase->fcount;
    FBase->fmeany = FBase->fsy / FBase->fcount;
    SampleSpread(FBase->fsxx, FBase->fsx, FBase->fcount, FBase->fsdx, FBase->fsemx);
    SampleSpread(FBase->fsyy, FBase->fsy, FBase->fcount, FBase->fsdy, FBase->fsemy);
}

TXYAnalysisContainer::TXYAnalysisContainer()
    : FBase(std::make_unique<TXYAnalysisBase>()), FEditable(std::make_unique<TXYAnalysis>(FBase.get())),
      FReadOnly(std::make_unique<TXYAnalysisReadOnly>(FBase.get()))
{
    // Makes a new container ready for Update. The base is declared ahead of the two views, so it
    // exists before they take its address and is destroyed after them.
    FEditable->Initialise();
}

TXYAnalysisContainer::~TXYAnalysisContainer() = default;
