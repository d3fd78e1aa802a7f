#pragma once
// The area between the rest curve and a work curve over the part of the day both cover: per
// two-hour strip the rest area minus the work area, their total, and the total per hour. A mean
// difference of 15 (l/min for peak flow) or more is a positive area test.

#include <QList>

#include <cstdint>
#include <functional>

constexpr float cABCPositiveThreshold = 15;

class TAreaDifferences
{
public:
    int32_t Count() const { return static_cast<int32_t>(FAreas.size()); }
    // Out-of-range indexes raise ERangeError.
    float getArea(int32_t index) const;
    bool getAnyArea(int32_t index) const;
    float TotalArea() const { return FTotalArea; }
    float TotalAreaPerHour() const { return FTotalAreaPerHour; }
    // The number of strips compared, negative when the two spans do not overlap.
    float TotalAreaPoints() const { return FTotalAreaPoints; }
    bool ABCPositive() const { return FTotalAreaPerHour >= cABCPositiveThreshold; }
    void Clear();
    void CopyFrom(const TAreaDifferences &other);

    // The strip area of a curve at a strip index.
    using TStripArea = std::function<long double(int32_t strip)>;
    // Empties the lists and makes count strips, none compared.
    void Reset(int32_t count);
    // Compares the strips at positions s to e - 1, position p being strip p modulo Count(), so that
    // a span may run over midnight. Nothing is compared when s or e is negative or e <= s; when the
    // spans missed each other (e < s) TotalAreaPoints keeps the negative e - s.
    void Compare(int32_t s, int32_t e, const TStripArea &rest, const TStripArea &work);

private:
    void CheckIndex(int32_t index) const;

    QList<long double> FAreas;
    QList<bool> FAnyAreas;
    float FTotalArea = 0;
    float FTotalAreaPerHour = 0;
    float FTotalAreaPoints = 0;
};
