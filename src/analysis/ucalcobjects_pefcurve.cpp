/*
 * Looks up a curve or its area differences by group in the arrays that a derived class supplies,
 * whose order must follow TCurveGroup.
 */
#include "analysis/ucalcobjects_pefcurve.h"

namespace {

size_t GroupIndex(TCurveGroup group)
{
    if (group < cgRest || group > cgNight)
        throw ERangeError(QStringLiteral("Curve group %1 is out of range").arg(static_cast<int>(group)));
    return static_cast<size_t>(group);
}

} // namespace

const TAveragePefCurveReadOnly &TAveragePefCurvesByShiftReadOnly::Curve(TCurveGroup group) const
{
    return *Curves()[GroupIndex(group)];
}

const TAreaDifferences &TAveragePefCurvesByShiftReadOnly::RestAreas(TCurveGroup workGroup) const
{
    // The rest group passes the range check in GroupIndex, so its null entry has to be caught
    // here.
    const TAreaDifferences *areas = AllRestAreas()[GroupIndex(workGroup)];
    if (!areas)
        throw ERangeError(QStringLiteral("The rest curve has no area differences against itself"));
    return *areas;
}
