#include "foundation/jarnmath_regression.h"

#include "foundation/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr long double cRegressionMaxExtended = std::numeric_limits<long double>::max();

} // namespace

void TXYAnalysisReadOnly::getLinearRegression(long double &slope, long double &intercept) const
{
    if (Count() == 0)
        throw Exception(QStringLiteral("TXYAnalysis.getLinearRegression: Divide by Zero"));
    const long double numerator = SumXY() - SumX() * SumY() / Count();
    // Held in single precision, as the results have always been computed.
    const float denominator = static_cast<float>(SumXX() - SumX() * SumX() / Count());
    slope = denominator == 0 ? 0 : numerator / denominator;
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
    if (!std::isfinite(y)) [[unlikely]]
        CheckFinite(y);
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
    // The run's extremes are kept in double, which compares the pairs as their 80-bit forms do: so the
    // five sums have the x87 registers to themselves. The extreme of the run joins the one before it at
    // the end, which keeps the first of equal values as one by one.
    TXYAnalysisBase &base = *FBase;
    if (static_cast<int64_t>(base.fcount) + static_cast<int64_t>(points.size()) >
        std::numeric_limits<int32_t>::max()) {
        // Counted one by one up to the pair that overflows, which raises.
        for (const TXYPoint &point : points)
            Update(point.X, point.Y);
        return;
    }
    long double sx = base.fsx, sxx = base.fsxx, sy = base.fsy, syy = base.fsyy, sxy = base.fsxy;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    const int32_t start = base.fcount;
    int32_t count = start;
    const auto store = [&] {
        if (count > start) {
            base.fmaxx = std::max(base.fmaxx, static_cast<long double>(maxX));
            base.fminx = std::min(base.fminx, static_cast<long double>(minX));
            base.fmaxy = std::max(base.fmaxy, static_cast<long double>(maxY));
            base.fminy = std::min(base.fminy, static_cast<long double>(minY));
        }
        base.fsx = sx;
        base.fsxx = sxx;
        base.fsy = sy;
        base.fsyy = syy;
        base.fsxy = sxy;
        base.fcount = count;
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const double px = points[i].X, py = points[i].Y;
        if (!std::isfinite(px) || !std::isfinite(py)) [[unlikely]] {
            // Raises as a single pair does, with the pairs before it counted.
            store();
            Update(px, py);
            Update(points.subspan(i + 1));
            return;
        }
        if (count == start) {
            minX = maxX = px;
            minY = maxY = py;
        } else {
            maxX = std::max(maxX, px);
            minX = std::min(minX, px);
            maxY = std::max(maxY, py);
            minY = std::min(minY, py);
        }
        ++count;
        const long double x = px;
        const long double y = py;
        sx += x;
        sxx += x * x;
        sy += y;
        syy += y * y;
        sxy += x * y;
    }
    store();
}

void TXYAnalysis::Finalise()
{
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
    FEditable->Initialise();
}

TXYAnalysisContainer::~TXYAnalysisContainer() = default;
