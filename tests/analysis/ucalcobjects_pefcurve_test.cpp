/*
 * Checks that the clock-time curves and the from-waking curves can be read through one read-only
 * interface. A built record of four weeks is calculated once, and lookups by group are compared by
 * address with the named getters, so a copy would fail. Drawn then collects the points of the rest
 * curve from both families: the same morning readings start at hour 4.5 in one and at 0 in the
 * other.
 */
#include "analysis/ucalcobjects.h"
#include "analysis/ucalcobjects_pefcurve.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

// What a graph would take of a curve: where each adequate bin starts and its smoothed mean.
QList<std::pair<double, float>> Drawn(const TAveragePefCurveReadOnly &curve)
{
    QList<std::pair<double, float>> points;
    for (int32_t bin = 0; bin < curve.BinCount(); ++bin)
        if (curve.Adequate(bin))
            points.append({curve.BinStartHours(bin), curve.SmoothedMean(bin)});
    return points;
}

TEST(PefCurves, BothFamiliesAreDrawnThroughOneInterface)
{
    TRecordBuilder record;
    record.Weeks(4);
    TRecordingSink sink;
    const auto calc = CalculateRecord(record.View(), *record.Settings.Locked(), sink);
    ASSERT_TRUE(calc->DataValid());

    const TAveragePefCurvesByShiftReadOnly &byClock = *calc->AverageHour();
    const TAveragePefCurvesByShiftReadOnly &fromWaking = *calc->AverageHourFromWake();
    EXPECT_EQ(&byClock.Curve(cgRest), calc->AverageHour()->Rest());
    EXPECT_EQ(&byClock.Curve(cgDay), calc->AverageHour()->Day());
    EXPECT_EQ(&fromWaking.Curve(cgWork), calc->AverageHourFromWake()->Work());
    EXPECT_EQ(&fromWaking.RestAreas(cgNight), calc->AverageHourFromWake()->NightRestAreas());
    // Rest has no areas against itself, so the lookup raises instead of returning a reference to
    // nothing.
    EXPECT_THROW(byClock.RestAreas(cgRest), ERangeError);

    EXPECT_EQ(byClock.Curve(cgRest).BinCount(), HourBinCount);
    // Readings every two hours from 06:10: the clock bins from 04:30 to 22:30, the waking bins from 0.
    const QList<std::pair<double, float>> rest = Drawn(byClock.Curve(cgRest));
    // first() must not be called on an empty list, so the test stops here if no bin was adequate.
    ASSERT_FALSE(rest.isEmpty());
    EXPECT_EQ(rest.first(), std::make_pair(4.5, 500.0f));
    const QList<std::pair<double, float>> restAfterWaking = Drawn(fromWaking.Curve(cgRest));
    ASSERT_FALSE(restAfterWaking.isEmpty());
    EXPECT_EQ(restAfterWaking.first(), std::make_pair(0.0, 500.0f));
    EXPECT_EQ(&byClock.Curve(cgRest).BinReadings(2), calc->AverageHour()->Rest()->getPEF(2));
}

} // namespace
