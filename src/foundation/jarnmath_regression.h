#pragma once
// Paired values with least-squares regression, used in the same three phases as the accumulators.

#include "foundation/jarnmath.h"

#include <cstdint>
#include <memory>
#include <span>

struct TXYPoint
{
    double X = 0;
    double Y = 0;
};

class TXYAnalysisBase
{
public:
    int32_t fcount = 0;
    long double fsxx = 0;
    long double fsyy = 0;
    long double fsxy = 0;
    long double fsx = 0;
    long double fsy = 0;
    long double fmeanx = 0;
    long double fmeany = 0;
    long double fminx = 0;
    long double fmaxx = 0;
    long double fminy = 0;
    long double fmaxy = 0;
    long double fsdx = 0;
    long double fsdy = 0;
    long double fsemx = 0;
    long double fsemy = 0;
};

class TXYAnalysisReadOnly
{
public:
    explicit TXYAnalysisReadOnly(TXYAnalysisBase *base) : FBase(base) {}
    virtual ~TXYAnalysisReadOnly() = default;

    int32_t Count() const { return FBase->fcount; }
    long double MinX() const { return FBase->fminx; }
    long double MeanX() const { return FBase->fmeanx; }
    long double MaxX() const { return FBase->fmaxx; }
    long double SumX() const { return FBase->fsx; }
    long double SumXX() const { return FBase->fsxx; }
    long double SDX() const { return FBase->fsdx; }
    long double SEMX() const { return FBase->fsemx; }
    long double MinY() const { return FBase->fminy; }
    long double MeanY() const { return FBase->fmeany; }
    long double MaxY() const { return FBase->fmaxy; }
    long double SumY() const { return FBase->fsy; }
    long double SumYY() const { return FBase->fsyy; }
    long double SDY() const { return FBase->fsdy; }
    long double SEMY() const { return FBase->fsemy; }
    long double SumXY() const { return FBase->fsxy; }

    // Least-squares line of y on x from the running sums and the means of the last Finalise; a
    // zero denominator (all x equal) gives slope 0. No pairs raises.
    void getLinearRegression(long double &slope, long double &intercept) const;
    long double getValueX(TAggregateType aggregate) const;
    long double getValueY(TAggregateType aggregate) const;

    long double Upper95SDNormalX() const { return MeanX() + cNormal95 * SDX(); }
    long double Lower95SDNormalX() const { return MeanX() - cNormal95 * SDX(); }
    long double Upper95SDNormalY() const { return MeanY() + cNormal95 * SDY(); }
    long double Lower95SDNormalY() const { return MeanY() - cNormal95 * SDY(); }
    long double Upper95SEMNormalX() const { return MeanX() + cNormal95 * SEMX(); }
    long double Lower95SEMNormalX() const { return MeanX() - cNormal95 * SEMX(); }
    long double Lower99SEMNormalX() const { return MeanX() - cNormal99 * SEMX(); }
    long double Upper99SEMNormalX() const { return MeanX() + cNormal99 * SEMX(); }
    long double Lower999SEMNormalX() const { return MeanX() - cNormal999 * SEMX(); }
    long double Upper999SEMNormalX() const { return MeanX() + cNormal999 * SEMX(); }
    long double Upper95SEMNormalY() const { return MeanY() + cNormal95 * SEMY(); }
    long double Lower95SEMNormalY() const { return MeanY() - cNormal95 * SEMY(); }
    long double Lower99SEMNormalY() const { return MeanY() - cNormal99 * SEMY(); }
    long double Upper99SEMNormalY() const { return MeanY() + cNormal99 * SEMY(); }
    long double Lower999SEMNormalY() const { return MeanY() - cNormal999 * SEMY(); }
    long double Upper999SEMNormaly() const { return MeanY() + cNormal999 * SEMY(); }

protected:
    TXYAnalysisBase *FBase;
};

class TXYAnalysis : public TXYAnalysisReadOnly
{
public:
    using TXYAnalysisReadOnly::TXYAnalysisReadOnly;
    void Initialise();
    // A value that is not a finite number raises EInvalidOp and the pair is not counted.
    void Update(long double x, long double y);
    // The pairs in order, as Update would take them one by one (the pairs before one that raises
    // stay counted).
    void Update(std::span<const TXYPoint> points);
    void Finalise();
};

class TXYAnalysisContainer
{
public:
    TXYAnalysisContainer();
    virtual ~TXYAnalysisContainer();
    TXYAnalysisReadOnly *Locked() const { return FReadOnly.get(); }
    TXYAnalysis *Editable() const { return FEditable.get(); }

private:
    std::unique_ptr<TXYAnalysisBase> FBase;
    std::unique_ptr<TXYAnalysis> FEditable;
    std::unique_ptr<TXYAnalysisReadOnly> FReadOnly;
};
