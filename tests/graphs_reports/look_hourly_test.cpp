// Pictures of the average-hour, day-of-period and number-preference graphs of a record of every shift,
// with real fonts, for people to look at: written to look/ beside the test executable, never compared.

#include "graphs_reports/utelvographs_averagehour.h"
#include "graphs_reports/utelvographs_fromwaking.h"
#include "graphs_reports/utelvographs_metafile.h"
#include "graphs_reports/utelvographs_nthday.h"
#include "graphs_reports/utelvographs_numberpreference.h"
#include "hourlytesting.h"
#include "lookpictures.h"
#include "shiftdiary.h"
#include "support_gui/referenceimage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Six weeks of day, afternoon and night shifts, falling at work, with two custom timelines, a predicted
// value and readings that lean towards 0 and 5.
void ShiftRecord(TRecordBuilder &record)
{
    // The pattern is 21 letters long and written twice, giving 42 days, the same span as the
    // custom timeline loop further down. Change the two together, or the timelines will run short
    // of the readings or past them.
    ShiftDiary(record, QStringLiteral("DDDDDRRAAAAARRNNNNNrrDDDDDRRAAAAARRNNNNNrr"),
               [](QChar, int day, int fromWaking, bool atWork) {
                   // The sine gives a slow swing of up to 15 either way, and the remainder of 13
                   // less 6 adds a repeatable scatter between -6 and 6, so each run draws the same
                   // pictures. For day 3, two hours from waking: 27 % 13 - 6 = -5 and the sine
                   // adds about 6.4, so base is about 481.4.
                   const float base =
                       480.0F + 15 * std::sin(day * 0.9F) + ((day * 7 + fromWaking * 3) % 13 - 6);
                   // At work the value drops by 4 for each unit of fromWaking, which is the work
                   // effect the graphs are to show. The day 3 example becomes about 473.4.
                   const float value = atWork ? base - 4.0F * static_cast<float>(fromWaking) : base;
                   // Every third day is rounded to a multiple of 5 and the others to a whole
                   // number, so 473.4 is kept as 475 on day 3 but would be 473 on day 4. This is
                   // what tilts the last digits towards 0 and 5.
                   return day % 3 == 0 ? std::round(value / 5) * 5 : std::round(value);
               });
    record.Predicted(ortPEF, 560);
    const TColor colours[] = {RGBColour(0, 150, 0), RGBColour(170, 0, 170)};
    for (int i = 0; i < 2; ++i) {
        // Both timelines are added before any value is recorded for them, and they run from 0 to
        // 100.
        auto timeline = std::make_unique<TCustomTimelineContainer>(
            i == 0 ? QStringLiteral("Cough (0-100)") : QStringLiteral("Wheeze (0-100)"), 0, 100, colours[i]);
        record.Demographic().CustomTimelines()->Add(timeline);
    }
    // Even days pass 0 and odd days pass 1, so the two timelines take turns. Values run from 20
    // (day 0 at 10:20) to 20 + 30 + 24 = 74 (day 6 at 18:20), inside the 0 to 100 range.
    for (int day = 0; day < 42; ++day)
        for (const int hour : {10, 12, 14, 18})
            record.Custom(day % 2, 20.0F + 5 * (day % 7) + 3 * (hour - 10), At(day, hour, 20));
}

// The caller names only the wrapper type; the graph type is deduced. The graph must already have
// its variables, because it is moved into the wrapper here. Drawing has to come before Save, which
// fails on a picture of empty size. That failure returns from Save alone, so the remaining
// pictures are still made.
template <class TWrapper, class TGraph>
void SaveGraph(std::unique_ptr<TGraph> graph, const QImage &reference, const QString &name)
{
    TWrapper wrapper(std::move(graph));
    wrapper.DrawGraph(reference);
    Save(wrapper, reference, name);
}

TEST(Look, AverageHourDayOfPeriodAndNumberPreferenceGraphs)
{
    const TCalculatedRecord r(ShiftRecord, [](TInterpretation &settings) {
        settings.WorkExposures()->getWorkExposure(0)->setColour(RGBColour(0, 120, 200));
    });
    // Stops the test before any drawing if the calculation has no valid data.
    ASSERT_TRUE(r.Calc->DataValid());
    const TWorkExposureReadOnly *exposure =
        r.Record.Settings.Locked()->WorkExposures()->getWorkExposureReadOnly(0);
    // These pointers are borrowed from r, which lives to the end of the test and so outlasts every
    // graph given them.
    const TCalculateTelvo2bScore *calc = r.Calc.get();
    const TSpirometryRecordReadOnly *record = &r.Record.View();
    for (const int dpi : {96, 300}) {
        const QImage reference = ReferenceImage(dpi);
        const QString suffix = QStringLiteral("_%1dpi").arg(dpi);
        // Takes the graph as its base type, so the day, afternoon and night graphs pass through
        // the same steps as the work one. The suffix keeps the resolutions apart, as in
        // averagehour_work_96dpi.
        const auto clock = [&](std::unique_ptr<TGraphAverageHourRestWork> graph, const QString &name) {
            graph->setVariables(record, calc, nullptr, calc);
            SaveGraph<TMetafileGraphAverageHour>(std::move(graph), reference, name + suffix);
        };
        clock(std::make_unique<TGraphAverageHourRestWork>(), QStringLiteral("averagehour_work"));
        clock(std::make_unique<TGraphAverageHourRestDay>(), QStringLiteral("averagehour_day"));
        clock(std::make_unique<TGraphAverageHourRestAfternoon>(), QStringLiteral("averagehour_afternoon"));
        clock(std::make_unique<TGraphAverageHourRestNight>(), QStringLiteral("averagehour_night"));
        {
            // The braces end both scope objects before the exposure graph below is built, so only
            // this one picture is made while they exist.
            const TGraphUIModeScope advanced(uimAdvanced);
            const TGraphOptionsScope options(false, false, false);
            clock(std::make_unique<TGraphAverageHourRestDay>(), QStringLiteral("averagehour_day_advanced"));
        }
        // This graph needs the exposure and two average-hour results, one of them without waking
        // readings, so it can't go through the clock lambda and is set up by hand.
        auto we = std::make_unique<TGraphAverageHourRestWE>();
        we->setVariables(record, exposure, nullptr, calc->AverageHourNoWakeReadings(), calc->AverageHour(),
                         calc, calc, calc);
        SaveGraph<TMetafileGraphAverageHourWE>(std::move(we), reference,
                                               QStringLiteral("averagehour_exposure") + suffix);

        // The same steps as clock, but with the from-waking base type and its own wrapper.
        const auto waking = [&](std::unique_ptr<TGraphAverageHourFromWaking> graph, const QString &name) {
            graph->setVariables(record, calc, nullptr, calc);
            SaveGraph<TMetafileGraphAverageHourFromWake>(std::move(graph), reference, name + suffix);
        };
        waking(std::make_unique<TGraphAverageHourFromWakingWork>(), QStringLiteral("fromwaking_work"));
        waking(std::make_unique<TGraphAverageHourFromWakingDay>(), QStringLiteral("fromwaking_day"));
        waking(std::make_unique<TGraphAverageHourFromWakingAfternoon>(),
               QStringLiteral("fromwaking_afternoon"));
        waking(std::make_unique<TGraphAverageHourFromWakingNight>(), QStringLiteral("fromwaking_night"));
        {
            const TGraphUIModeScope advanced(uimAdvanced);
            const TGraphOptionsScope options(false, false, false);
            waking(std::make_unique<TGraphAverageHourFromWakingDay>(),
                   QStringLiteral("fromwaking_day_advanced"));
        }
        // As with the clock version, the exposure graph takes different arguments from its
        // siblings and is filled in directly.
        auto weWaking = std::make_unique<TGraphAverageHourFromWakingRestWE>();
        weWaking->setVariables(record, exposure, nullptr, calc->AverageHourFromWake(), calc, calc, calc,
                               calc);
        SaveGraph<TMetafileGraphAverageHourFromWakeWE>(std::move(weWaking), reference,
                                                       QStringLiteral("fromwaking_exposure") + suffix);

        const auto nth = [&](std::unique_ptr<TGraphNthDayOfPeriod> graph, const QString &name) {
            graph->setVariables(record, calc, nullptr);
            SaveGraph<TMetafileGraphNthDayOfPeriod>(std::move(graph), reference, name + suffix);
        };
        nth(std::make_unique<TGraphNthDayOfPeriodWork>(), QStringLiteral("nthday_work"));
        nth(std::make_unique<TGraphNthDayOfPeriodDay>(), QStringLiteral("nthday_day"));
        nth(std::make_unique<TGraphNthDayOfPeriodAfternoon>(), QStringLiteral("nthday_afternoon"));
        nth(std::make_unique<TGraphNthDayOfPeriodNight>(), QStringLiteral("nthday_night"));

        // Both digit graphs share this path. The rounding in ShiftRecord should stand out in the
        // ones picture, since a third of the days have readings ending only in 0 or 5.
        const auto numbers = [&](std::unique_ptr<TGraphNumberPreference> graph, const QString &name) {
            graph->setVariables(record, calc, nullptr);
            SaveGraph<TMetafileGraphNumberPreference>(std::move(graph), reference, name + suffix);
        };
        numbers(std::make_unique<TGraphOnesNumberPreference>(), QStringLiteral("numberpreference_ones"));
        numbers(std::make_unique<TGraphTensNumberPreference>(), QStringLiteral("numberpreference_tens"));
    }
}

} // namespace
