// Combining two long records of 1000 days each, a fortnight apart, and finding the periods between
// their discontinuities: each must grow with the number of items, not with its square.

#include "analysis/ucombineandsplit.h"
#include "support/recordingsink.h"
#include "syntheticrecord.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<TSpirometryRecordContainer> Half(int firstDay)
{
    TRecordBuilder record;
    SyntheticDiary(record, 1000);
    record.Timeline().MoveStartDate(At(firstDay, 0));
    return record.Build();
}

void CombineTwoHalves(benchmark::State &state)
{
    const auto first = Half(0), second = Half(1014);
    TRecordingSink sink;
    for (auto _ : state) {
        TCombineAndSplitRecords combiner(sink);
        combiner.addRecordToCombine(second->Locked());
        combiner.addRecordToCombine(first->Locked());
        combiner.Combine();
        combiner.splitAtDiscontinuities();
        benchmark::DoNotOptimize(combiner.SplitPoints()->Count());
    }
}

} // namespace

BENCHMARK(CombineTwoHalves)->Unit(benchmark::kMillisecond);
