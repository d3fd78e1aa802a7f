#include "analysis/ucalcobjects_perday.h"
#include "analysis/ucalcobjects_shiftdata.h"
#include "pseudodaybuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Days of the given shifts, each with one reading, grouped into periods by their work state.
struct TShiftedDays
{
    explicit TShiftedDays(const std::vector<TelvoShiftType> &shifts)
    {
        periods.Editable()->Initialise();
        for (size_t i = 0; i < shifts.size(); ++i) {
            auto container = std::make_unique<TPseudoDayContainer>();
            container->Editable()->setShift(shifts[i]);
            const T3S working = container->Locked()->IsShiftWorking();
            days.Editable()->Add(container);
            TExtendedMaxMinMeanTotalSDContainer pef;
            pef.Editable()->Update(400);
            pef.Editable()->Finalise();
            periods.Editable()->Update(*pef.Locked(), static_cast<int32_t>(i), working);
        }
        periods.Editable()->Finalise();
    }
    TPseudoDayListContainer days;
    TPeriodListContainer periods;
};

std::vector<int32_t> Lengths(const TIntegerMaxMinMeanTotalSDReadOnly &lengths)
{
    return {lengths.Count(), lengths.Total()};
}

} // namespace

TEST(PeriodLengthsByShift, RunsAndTheRestBeforeEachShiftPeriod)
{
    // Rest 2, day shifts 3, rest 1, blank 1, night shifts 2, afternoon 1 straight after the nights.
    TShiftedDays data({osRest, osRest, osDay, osDay, osDay, osRest, osBlank, osNight, osNight, osAfternoon});
    TPeriodLengthsByShift lengths;
    lengths.Initialise();
    for (const auto &[working, length] :
         std::vector<std::pair<T3S, int32_t>>{{tsNo, 2}, {tsYes, 3}, {tsNo, 1}, {tsNotSure, 1}, {tsYes, 3}})
        lengths.AddWorkRun(working, length);
    for (const auto &[shift, length] : std::vector<std::pair<TelvoShiftType, int32_t>>{{osRest, 2},
                                                                                       {osDay, 3},
                                                                                       {osRest, 1},
                                                                                       {osBlank, 1},
                                                                                       {osNight, 2},
                                                                                       {osAfternoon, 1},
                                                                                       {osGenericWork, 4}})
        lengths.AddShiftRun(shift, length);
    lengths.Finalise(*data.periods.Locked(), *data.days.Locked());

    EXPECT_EQ(Lengths(*lengths.Rest()), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(Lengths(*lengths.Work()), (std::vector<int32_t>{2, 6}));
    EXPECT_EQ(Lengths(*lengths.Day()), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Lengths(*lengths.Night()), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Lengths(*lengths.Afternoon()), (std::vector<int32_t>{1, 1}));
    EXPECT_DOUBLE_EQ(static_cast<double>(lengths.Rest()->Mean()), 1.5);
    // The day shifts follow two rest days; the nights follow a blank day and count 0; the
    // afternoon is not the first day of its work period.
    EXPECT_EQ(Lengths(*lengths.DayPreceding()), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Lengths(*lengths.NightPreceding()), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(lengths.AfternoonPreceding()->Count(), 0);

    // A work period at the start has nothing before it.
    TShiftedDays first({osNight, osNight, osRest});
    lengths.Initialise();
    lengths.Finalise(*first.periods.Locked(), *first.days.Locked());
    EXPECT_EQ(lengths.NightPreceding()->Count(), 0);
    EXPECT_EQ(lengths.Rest()->Count(), 0);
}

TEST(ShiftData, RoutesByWorkStateAndShift)
{
    TShiftData data;
    data.Initialise();
    data.AddReading(tsNo, osRest, 0, 500);
    data.AddReading(tsYes, osDay, 0, 400);
    data.AddReading(tsYes, osAfternoon, 0, 410);
    data.AddReading(tsYes, osNight, 0, 420);
    // Generic work counts as work but in no shift; a blank day nowhere.
    data.AddReading(tsYes, osGenericWork, 0, 430);
    data.AddReading(tsNotSure, osBlank, 0, 999);

    TAverageEverythingByDay day(0);
    day.AddSleepEvent(oeGoToBed, At(0, 23, 0), 0, false);
    day.AddSleepEvent(oeWakeUp, At(1, 7, 0), 1, false);
    day.AddWorkEvent(oeStartWork, At(1, 8, 0), 0, 2);
    day.AddWorkEvent(oeEndWork, At(1, 14, 0), 0, 3);
    for (TelvoShiftType shift : {osRest, osDay, osNight, osGenericWork, osBlank}) {
        data.AddSleeps(day, shift);
        data.AddWorks(day, shift);
    }
    data.AddDiurnalVariation({10, 20}, osDay, tsYes);
    data.AddDiurnalVariation({30, 40}, osRest, tsNo);
    data.AddDiurnalVariation({50, 60}, osGenericWork, tsYes);

    TShiftedDays none(std::vector<TelvoShiftType>{});
    data.Finalise(*none.periods.Locked(), *none.days.Locked());

    const struct
    {
        const char *name;
        const TExtendedMaxMinMeanTotalSDReadOnly *accumulator;
        int32_t count;
        double mean;
    } cases[] = {
        {"rest", data.RestPef(), 1, 500},
        {"work", data.WorkPef(), 4, 415},
        {"day", data.DayPef(), 1, 400},
        {"afternoon", data.AfternoonPef(), 1, 410},
        {"night", data.NightPef(), 1, 420},
        {"rest sleeps", data.RestSleeps(), 1, 8.0 / 24},
        {"work sleeps", data.WorkSleeps(), 2, 8.0 / 24},
        {"day sleeps", data.DaySleeps(), 1, 8.0 / 24},
        {"afternoon sleeps", data.AfternoonSleeps(), 0, 0},
        {"night sleeps", data.NightSleeps(), 1, 8.0 / 24},
        {"work works", data.WorkWorks(), 2, 6.0 / 24},
        {"day works", data.DayWorks(), 1, 6.0 / 24},
        {"night works", data.NightWorks(), 1, 6.0 / 24},
        {"dv whole record", data.DVsWholeRecord()->WholeRecord(), 3, 30},
        {"dv work", data.DVsWholeRecord()->Work(), 2, 30},
        {"dv day", data.DVsWholeRecord()->Day(), 1, 10},
        {"dv rest", data.DVsWholeRecord()->Rest(), 1, 30},
        {"dv predicted", data.DVsPredicted()->WholeRecord(), 3, 40},
        {"dv predicted rest", data.DVsPredicted()->Rest(), 1, 40},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.accumulator->Count(), c.count) << c.name;
        EXPECT_NEAR(static_cast<double>(c.accumulator->Mean()), c.mean, 1e-9) << c.name;
    }

    data.Initialise();
    EXPECT_EQ(data.WorkPef()->Count(), 0);
    EXPECT_EQ(data.DVsPredicted()->WholeRecord()->Count(), 0);
}
