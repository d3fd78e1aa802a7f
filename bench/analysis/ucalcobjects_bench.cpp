// A full calculation of a record, as every record window runs it on each edit: the interpreter and
// every score. An 8-week record should take under 5 ms, a 2000-day one under 100 ms, and one whose
// first waking was typed 14 years early well under a second.

#include "analysis/ucalcobjects.h"
#include "foundation/uusermessagesuppress.h"
#include "syntheticrecord.h"

#include <benchmark/benchmark.h>

namespace {

// Six readings a day, two to three hours apart.
void SixReadingsADay(TRecordBuilder &record, const benchmark::State &state)
{
    SyntheticDiary(record, static_cast<int>(state.range(0)), {6, 9, 12, 15, 18, 21});
}

void FullCalculation(benchmark::State &state)
{
    TRecordBuilder record;
    SixReadingsADay(record, state);
    TProcessMessageSupress sink;
    for (auto _ : state) {
        const auto calc = CalculateRecord(record.View(), *record.Settings.Locked(), sink);
        if (!calc->DataValid())
            state.SkipWithError("calculation not valid");
        benchmark::DoNotOptimize(calc->Utilities2());
        state.counters["days"] = calc->DayCount();
    }
}

// The scores alone, on pseudo-days interpreted once.
void ScoresOnly(benchmark::State &state)
{
    TRecordBuilder record;
    SixReadingsADay(record, state);
    TInterpreter interpreter;
    interpreter.setInterpretation(*record.Settings.Locked(), record.View());
    interpreter.Interpret(record.View(), nullptr);
    for (auto _ : state) {
        TCalculateTelvo2bScore calc;
        calc.Calculate(*interpreter.PseudoDays(), nullptr, nullptr);
        benchmark::DoNotOptimize(calc.Utilities2());
    }
}

// An 8-week record whose first waking was typed the given number of years early: the curves from
// waking then hold tens of thousands of two-hour bins.
void WakingTypedYearsEarly(benchmark::State &state)
{
    TRecordBuilder record;
    SyntheticDiary(record, 56, {6, 9, 12, 15, 18, 21});
    const int wakeUp = record.View().Timeline()->NextEvent(EventTypes({oeWakeUp}), -1);
    record.Timeline().getSpirometry(wakeUp)->setDateTime(At(-365 * static_cast<int>(state.range(0)), 6));
    TProcessMessageSupress sink;
    for (auto _ : state) {
        const auto calc = CalculateRecord(record.View(), *record.Settings.Locked(), sink);
        benchmark::DoNotOptimize(calc->Utilities2());
        state.counters["bins"] = calc->AverageHourFromWake()->Rest()->Count();
    }
}

} // namespace

BENCHMARK(FullCalculation)->Arg(56)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScoresOnly)->Arg(56)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(WakingTypedYearsEarly)->Arg(4)->Arg(14)->Unit(benchmark::kMillisecond);
