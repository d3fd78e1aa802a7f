#pragma once
// Reducing a series of points (x, y) to the few that matter. The peak-and-trough simplifier keeps
// the lowest point of every dip that falls and then rises again by at least the tolerance; the
// suspect-pattern analysis runs it over day values to find dips that may stem from an infection.

#include "foundation/jarntypedlists.h"

class TLineSimplification
{
public:
    virtual ~TLineSimplification() = default;
    TJarnFloatPointListReadOnly *SmoothedLine() const { return FSmoothedLine.Locked(); }
    // Replaces SmoothedLine by copies of the selected points, in input order.
    virtual void SmoothLine(const TJarnFloatPointListReadOnly &points) = 0;

protected:
    TJarnFloatPointListContainer FSmoothedLine;
};

class TPeakTroughLineSimplification : public TLineSimplification
{
public:
    float Tolerance() const { return FTolerance; }
    void setTolerance(float value) { FTolerance = value; }
    // Only troughs confirmed by a later rise of at least Tolerance are kept; a peak only decides
    // where a fall begins. A tolerance of 0 or less keeps nothing: on a flat series every other
    // point would otherwise count as a trough.
    void SmoothLine(const TJarnFloatPointListReadOnly &points) override;

private:
    float FTolerance = 0;
};
