// The data sheet fills and colours one week on every move through a record, however long the record:
// these time one move in the middle of a long diary with readings every hour.
#include "analysis/syntheticrecord.h"
#include "analysis/ucalcobjects.h"
#include "shell/umde_week.h"
#include "support/recordingsink.h"

#include <benchmark/benchmark.h>

#include <numeric>

namespace {

std::vector<int> EveryHour()
{
    std::vector<int> hours(24);
    std::iota(hours.begin(), hours.end(), 0);
    return hours;
}

void BM_FillAndColourAWeek(benchmark::State &state)
{
    const int days = static_cast<int>(state.range(0));
    TRecordBuilder record;
    SyntheticDiary(record, days, EveryHour());
    TInterpretationContainer settings;
    settings.Editable()->Copy(*record.View().Demographic()->SolarInterpretation());
    TRecordingSink sink;
    const auto data = CalculateRecord(record.View(), *settings.Locked(), sink);
    const TPseudoDayListReadOnly *pseudoDays = data->PseudoDays();
    pseudoDays->SyncLinearList();
    TMDEWeek week;
    week.SetList(pseudoDays->Linearlist(), pseudoDays, data->ExtremeValues(), ortPEF);
    week.setFirstDayDate(At(SyntheticFirstDay + days / 2, 0));
    for (auto _ : state) {
        week.Fill();
        week.ColourByWorkExposure(*settings.Locked()->WorkExposures());
        benchmark::DoNotOptimize(week.Cell(12, 3).Colour);
    }
    if (week.Cell(9, 0).Text.isEmpty())
        state.SkipWithError("the week shows no reading");
}
BENCHMARK(BM_FillAndColourAWeek)->Arg(8 * 7)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
