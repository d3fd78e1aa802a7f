// A full calculation of a record, as every record window runs it on each edit: the interpreter and
// every score. An 8-week record should take under 5 ms, a 2000-day one under 100 ms.

#include "ucalcobjects.h"

#include <benchmark/benchmark.h>

namespace {

// Waking at 06:00, six readings two to three hours apart, bed at 23:00; day shifts 08:00 to 16:00
// Monday to Friday, with lower readings at work.
struct TBenchRecord
{
    explicit TBenchRecord(int days)
    {
        Demographic.Editable()->setMeterType(omMiniWrightLinear);
        Demographic.Editable()->setPredicteds(ortPEF, 600);
        Settings.Editable()->WorkExposures()->Add(QStringLiteral("Work"), true, 0);
        Settings.Editable()->setDay(true);
        TSpirometryList &timeline = *Timeline.Editable();
        // One sort and tidy for the whole record rather than one per item.
        timeline.BeginUpdates();
        for (int day = 0; day < days; ++day) {
            const TDateTime date = EncodeDate(2020, 1, 6) + day;
            const bool work = day % 7 < 5;
            timeline.AddEvent(oeWakeUp, date + EncodeTime(6, 0, 0, 0));
            if (work)
                timeline.AddStartWorkEvent(0, date + EncodeTime(8, 0, 0, 0));
            for (int h : {6, 9, 12, 15, 18, 21}) {
                const float pef = (work && h > 8 ? 440.0f : 500.0f) + static_cast<float>((day * 7 + h) % 11);
                timeline.AddReading(date + EncodeTime(h, 10, 0, 0), {pef}, 1, {ortPEF}, {tsYes});
            }
            if (work)
                timeline.AddEvent(oeEndWork, date + EncodeTime(16, 0, 0, 0));
            timeline.AddEvent(oeGoToBed, date + EncodeTime(23, 0, 0, 0));
        }
        timeline.EndUpdates();
    }
    TInterpreterRecord View() const { return {Timeline.Locked(), Comments.Locked(), Demographic.Locked()}; }

    TSpirometryListContainer Timeline;
    TTelvoCommentListContainer Comments;
    TDemographicContainer Demographic;
    TInterpretationContainer Settings;
};

void FullCalculation(benchmark::State &state)
{
    const TBenchRecord record(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TCalculateTelvo2bScore calc;
        calc.Interpreter()->setInterpretation(*record.Settings.Locked(), record.View());
        calc.Calculate(record.View(), nullptr);
        if (!calc.DataValid())
            state.SkipWithError("calculation not valid");
        benchmark::DoNotOptimize(calc.Utilities2());
        state.counters["days"] = calc.DayCount();
    }
}

// The scores alone, on pseudo-days interpreted once.
void ScoresOnly(benchmark::State &state)
{
    const TBenchRecord record(static_cast<int>(state.range(0)));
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
