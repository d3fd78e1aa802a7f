// The interpreter runs on every edit of a record: these time one whole run over a synthetic diary.
#include "analysis/uinterpreter.h"
#include "syntheticrecord.h"

#include <benchmark/benchmark.h>

namespace {

void Interpret(benchmark::State &state, const TRecordBuilder &record, const TInterpretationReadOnly &settings)
{
    TInterpreter interpreter;
    for (auto _ : state) {
        interpreter.setInterpretation(settings, record.View());
        interpreter.Interpret(record.View(), nullptr);
        benchmark::DoNotOptimize(interpreter.PseudoDays()->Count());
    }
    // A step that failed would have been timed on another path.
    if (!interpreter.ErrorMessage().isEmpty())
        state.SkipWithError(interpreter.ErrorMessage().toStdString().c_str());
    else if (!interpreter.InterpretationReadOnly()->Day())
        state.SkipWithError("the day interpretation found no waking reading to create one from");
    state.counters["days"] = interpreter.PseudoDays()->Count();
}

// The day interpretation alone, as the basic user-interface mode runs it.
void BM_InterpretDays(benchmark::State &state)
{
    TRecordBuilder record;
    SyntheticDiary(record, static_cast<int>(state.range(0)));
    Interpret(state, record, *record.Settings.Locked());
}
BENCHMARK(BM_InterpretDays)->Arg(8 * 7)->Arg(2000)->Unit(benchmark::kMillisecond);

// Every step that can run on the diary: wake-bed days, the curbs of days and readings, then the day
// interpretation.
void BM_InterpretAllSteps(benchmark::State &state)
{
    TRecordBuilder record;
    SyntheticDiary(record, static_cast<int>(state.range(0)));
    TInterpretationContainer settings;
    TInterpretation *s = settings.Editable();
    s->Copy(*record.Settings.Locked());
    s->setWakeBed(true);
    s->setMustHaveMeasures(TDFReadingTypes().set(ortPEF));
    s->setExcludeDaysWithFewReadings(true);
    s->setExcludeDaysWithFewReadingsAt(2);
    s->setLeftTrimLongOffs(true);
    s->setLeftTrimLongOffsAt(1);
    s->setLongOffLength(3);
    s->setCurbLongRest(true);
    s->setCurbLongRestAt(2);
    s->setCurbLongWork(true);
    s->setCurbLongWorkAt(5);
    s->setLeftCurbLongRest(true);
    s->setLeftCurbLongRestAt(2);
    s->setCurbReadings(true);
    s->setCurbReadingsAt(6);
    s->setCurbReadingsRandomly(true);
    s->setCurbReadingsRandomlyAt(5);
    Interpret(state, record, *settings.Locked());
}
BENCHMARK(BM_InterpretAllSteps)->Arg(8 * 7)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
