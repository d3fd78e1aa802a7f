#pragma once
// What a graph draws of an averaged peak-flow curve, whichever way its two-hour bins are counted: by
// the hour of the clock (ucalcobjects_hourly.h) or by the time since waking
// (ucalcobjects_fromwaking.h). The graphs draw both families, and their by-shift forms, through these
// two interfaces alone.

#include "analysis/ucalcobjects_areas.h"
#include "foundation/jarnmath.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// The distinct days that fed a bin, in the order they came; days come in order, so a repeat is always
// the last. A calculation adds one at nearly every reading: they wait in a plain vector, cheaper to
// append to than the list, and join the list when it is read or settled.
class TContributingDays
{
public:
    void Add(int32_t day)
    {
        const bool repeat =
            FWaiting == 0 ? !FDays.isEmpty() && FDays.constLast() == day : FAdded[FWaiting - 1] == day;
        if (repeat)
            return;
        // Room is made apart, so that the day's own path stays short.
        if (FWaiting == FAdded.size()) [[unlikely]]
            MakeRoom();
        FAdded[FWaiting++] = day;
    }
    const QList<int32_t> &Days() const
    {
        Settle();
        return FDays;
    }
    QList<int32_t> &EditableDays()
    {
        Settle();
        return FDays;
    }
    // Joins the waiting days to the list: a finished calculation is then read without being changed.
    void Settle() const
    {
        if (FWaiting == 0)
            return;
        const auto first = FAdded.begin();
        FDays.append(QList<int32_t>(first, first + static_cast<std::ptrdiff_t>(FWaiting)));
        FWaiting = 0;
    }

private:
    [[gnu::noinline]] void MakeRoom() { FAdded.resize(std::max<size_t>(16, 2 * FAdded.size())); }

    mutable QList<int32_t> FDays;
    // The first FWaiting entries wait; the rest is room.
    mutable std::vector<int32_t> FAdded;
    mutable size_t FWaiting = 0;
};

class TAveragePefCurveReadOnly
{
public:
    virtual ~TAveragePefCurveReadOnly() = default;

    // How many bins the curve has: twelve by the clock; after waking, as many as the readings reached.
    virtual int32_t BinCount() const = 0;
    // Where a bin starts, in hours: of the clock (2i + 0.5), or after waking (2i).
    virtual double BinStartHours(int32_t bin) const = 0;
    // The readings of a bin; a bin outside 0 to BinCount() - 1 raises.
    virtual const TExtendedMaxMinMeanTotalSDReadOnly &BinReadings(int32_t bin) const = 0;
    // The bin has the readings an area needs (MinimumAreaReadings).
    virtual bool Adequate(int32_t bin) const = 0;
    // The bin's mean when adequate, else the straight line between the nearest adequate bins; 0 where
    // there are none to draw it between.
    virtual float SmoothedMean(int32_t bin) const = 0;
    virtual const QList<int32_t> &getContributingDays(int32_t bin) const = 0;
    // The first and last adequate bins after Finalise, -1 when none.
    virtual int32_t StartIndex() const = 0;
    virtual int32_t EndIndex() const = 0;
    virtual float TotalArea() const = 0;
    virtual float TotalAreaPerHour() const = 0;
    virtual int32_t TotalAreaPoints() const = 0;
    virtual int32_t AreaAdequatePoints() const = 0;
};

// The curves of a record's rest days and of its work days, all of them and by shift.
enum TCurveGroup
{
    cgRest,
    cgWork,
    cgDay,
    cgAfternoon,
    cgNight
};

class TAveragePefCurvesByShiftReadOnly
{
public:
    virtual ~TAveragePefCurvesByShiftReadOnly() = default;
    const TAveragePefCurveReadOnly &Curve(TCurveGroup group) const;
    // Rest minus work, strip by strip, for a group of work days; cgRest raises ERangeError.
    const TAreaDifferences &RestAreas(TCurveGroup workGroup) const;

protected:
    // By TCurveGroup; the rest group has no area differences (nullptr).
    using TCurves = std::array<const TAveragePefCurveReadOnly *, 5>;
    using TRestAreas = std::array<const TAreaDifferences *, 5>;
    virtual TCurves Curves() const = 0;
    virtual TRestAreas AllRestAreas() const = 0;
};
