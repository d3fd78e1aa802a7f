/*
 * Subtracts a work curve's strip areas from the rest curve's, keeping each difference and summing
 * them into a total and an hourly mean. Reset sizes the strips and comes before Compare, which
 * restarts the totals but leaves strips outside its span untouched.
 */
#include "analysis/ucalcobjects_areas.h"

#include "foundation/sysutils.h"

void TAreaDifferences::CheckIndex(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw ERangeError(QStringLiteral("Area index %1 is out of range").arg(index));
}

float TAreaDifferences::getArea(int32_t index) const
{
    CheckIndex(index);
    return static_cast<float>(FAreas[index]);
}

bool TAreaDifferences::getAnyArea(int32_t index) const
{
    CheckIndex(index);
    return FAnyAreas[index];
}

void TAreaDifferences::Clear()
{
    // The totals keep their last values here; Compare zeroes them.
    FAreas.clear();
    FAnyAreas.clear();
}

void TAreaDifferences::CopyFrom(const TAreaDifferences &other)
{
    FAreas = other.FAreas;
    FAnyAreas = other.FAnyAreas;
    FTotalArea = other.FTotalArea;
    FTotalAreaPerHour = other.FTotalAreaPerHour;
    FTotalAreaPoints = other.FTotalAreaPoints;
}

void TAreaDifferences::Reset(int32_t count)
{
    Clear();
    FAreas.fill(0, count);
    FAnyAreas.fill(false, count);
}

void TAreaDifferences::Compare(int32_t s, int32_t e, const TStripArea &rest, const TStripArea &work)
{
    FTotalArea = 0;
    FTotalAreaPoints = 0;
    FTotalAreaPerHour = 0;
    if (s < 0 || e < 0 || s == e)
        return;
    FTotalAreaPoints = static_cast<float>(e - s);
    // Without strips the modulo below would divide by zero.
    if (e < s || Count() == 0)
        return;
    for (int32_t p = s; p < e; ++p) {
        // With 12 strips, s = 10 and e = 14 visit strips 10, 11, 0 and 1.
        const int32_t strip = p % Count();
        // Each difference is kept exactly; only the running total is single precision.
        const long double difference = rest(strip) - work(strip);
        FAreas[strip] = difference;
        FAnyAreas[strip] = true;
        FTotalArea = static_cast<float>(FTotalArea + difference);
    }
    // Strips last two hours: a total of 60 over 2 strips gives 60 / 4 = 15, just positive.
    FTotalAreaPerHour = FTotalArea / (2 * FTotalAreaPoints);
}
