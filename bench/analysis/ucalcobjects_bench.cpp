// A full calculation of a record, as every record window runs it on each edit: the interpreter and
// every score. An 8-week record should take under 5 ms, a 2000-day one under 100 ms.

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

} // namespace

BENCHMARK(FullCalculation)->Arg(56)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScoresOnly)->Arg(56)->Arg(2000)->Unit(benchmark::kMillisecond);
