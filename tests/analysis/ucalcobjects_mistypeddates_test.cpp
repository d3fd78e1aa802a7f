// A date typed years away from the rest of a record: the record still opens and calculates, or is
// refused with a clear message, but never hangs the program.

#include "analysis/ucalcobjects.h"
#include "foundation/dates.h"
#include "support/qtprinters.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/recordroundtrip.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TCalculateTelvo2bScore> CalculatedScore(const TRecordBuilder &record)
{
    TRecordingSink sink;
    return CalculateRecord(record.View(), *record.Settings.Locked(), sink);
}

// Two weeks in which the first day's waking was typed the given number of days early.
void TwoWeeksWakingEarly(TRecordBuilder &record, int daysEarly)
{
    record.Diary(14, [&](TRecordBuilder &r, int day) {
        r.Event(oeWakeUp, At(day == 0 ? -daysEarly : day, 6));
        for (int h = 6; h <= 22; h += 2)
            r.Reading(At(day, h, 10), 480 + 10 * (day % 3));
        r.Event(oeGoToBed, At(day, 23));
    });
}

} // namespace

// The smoothing of the curves from waking searched outwards from every bin inside the loop over the
// bins: a waking typed 14 years early (61,000 two-hour bins) took minutes. The bins after a waking
// typed early lie years after it; the first day's readings still make the figures.
TEST(MistypedDates, AWakingTypedYearsEarlyCalculatesAtOnce)
{
    TRecordBuilder record;
    TwoWeeksWakingEarly(record, 14 * 365);
    const auto calc = CalculatedScore(record);
    ASSERT_TRUE(calc->DataValid());
    const TAveragePefByHourFromWakingReadOnly &rest = *calc->AverageHourFromWake()->Rest();
    EXPECT_GT(rest.Count(), 14 * 365 * 12);
    // The thirteen days that woke as typed fill bins 0 to 8 adequately; the strips between them are
    // whole, and the bins of the first day, years after its waking, stand alone.
    EXPECT_EQ(rest.StartIndex(), 0);
    for (int bin : {0, 4, 8})
        EXPECT_TRUE(rest.HasReadings(bin, MinimumAreaReadings)) << bin;
    EXPECT_FLOAT_EQ(static_cast<float>(rest.Areas()[0]), rest.SmoothedMean(0) + rest.SmoothedMean(1));
    EXPECT_EQ(rest.Areas()[9], 0) << "no adequate bin above to interpolate to";
    EXPECT_EQ(rest.Areas().size(), rest.Count() - 1);
}

// A date typed far in the future (a bedtime in 9999 in a record of 2024) made millions of pseudo-days,
// gigabytes and half a minute for one calculation. The record still opens and saves, for the date to be
// mended in the data sheet, but its calculation is refused with the reason and no figures.
TEST(MistypedDates, ARecordSpanningCenturiesIsRefusedUntilItsDateIsMended)
{
    TRecordBuilder record;
    record.Weeks(1);
    record.Event(oeGoToBed, EncodeDateTime(9999, 12, 31, 23, 0, 0, 0));
    EXPECT_EQ(SaveAndReopenProblem(record.Record()), QString());

    std::unique_ptr<TCalculateTelvo2bScore> calc;
    try {
        calc = CalculatedScore(record);
        ADD_FAILURE() << "not refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("The record runs from 04/03/2024 to 31/12/9999, 2913111 days, more than "
                                 "the 36525 days (100 years) that can be interpreted. Please check the "
                                 "dates in the data sheet."))
            << e.Message().toStdString();
    }
    EXPECT_EQ(calc, nullptr);

    // One day more than the bound is refused; mended, the record calculates.
    TSpirometryContainer &bedtime = *record.Timeline().getSpirometry(record.Timeline().Count() - 1);
    bedtime.setDateTime(At(MaxInterpretedDays, 23));
    EXPECT_THROW(CalculatedScore(record), Exception);
    bedtime.setDateTime(At(6, 23, 30));
    calc = CalculatedScore(record);
    EXPECT_TRUE(calc->DataValid());
    EXPECT_EQ(calc->PseudoDays()->Count(), 7);
}
