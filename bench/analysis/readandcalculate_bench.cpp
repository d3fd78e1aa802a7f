// What a record window does when it opens a record and on every edit after: read the record file, then
// interpret it and calculate every score. Records of 8 weeks and of 2000 days, eight readings and four
// markers a day: work Monday to Friday 08:00 to 16:00, and at the week-end medication at 09:00 and
// 21:00 in place of the start and end of work. Aimed at, on one core: the 2000-day file read in 25 ms
// and calculated in 20 ms, the 8-week record calculated in 0.5 ms.

#include "analysis/ucalcobjects.h"
#include "foundation/uusermessagesuppress.h"
#include "support/recordbuilder.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

void Diary(TRecordBuilder &builder, int days)
{
    builder.Demographic().splitAndSetNames(QStringLiteral("Ann May Lee"));
    builder.Demographic().setID(QStringLiteral("H123456"));
    builder.Demographic().setPredicteds(ortPEF, 560);
    builder.Diary(days, [](TRecordBuilder &record, int day) {
        const bool work = day % 7 < 5;
        record.Event(oeWakeUp, At(day, 6));
        if (work)
            record.StartWork(At(day, 8), 0);
        else
            record.Event(oeMedication, At(day, 9));
        for (int h = 6; h <= 20; h += 2) {
            const float base = work && h > 8 ? 440 : 500;
            record.Reading(At(day, h, 10), base + static_cast<float>((day * 7 + h) % 23));
        }
        if (work)
            record.Event(oeEndWork, At(day, 16));
        else
            record.Event(oeMedication, At(day, 21));
        record.Event(oeGoToBed, At(day, 23));
    });
}

// One record file of each length, written once, and the builder whose settings calculate it.
struct TSavedRecord
{
    TRecordBuilder Builder;
    QString Path;
    qint64 Size = 0;
};

const TSavedRecord &Saved(int days)
{
    static QTemporaryDir folder;
    static std::map<int, std::unique_ptr<TSavedRecord>> saved;
    std::unique_ptr<TSavedRecord> &entry = saved[days];
    if (!entry) {
        entry = std::make_unique<TSavedRecord>();
        Diary(entry->Builder, days);
        entry->Path = folder.filePath(QStringLiteral("diary%1.txf").arg(days));
        entry->Builder.Editable().setFilename(entry->Path);
        entry->Builder.Record().Saveable()->SaveToXMLNoOverwriteCheck();
        entry->Size = QFileInfo(entry->Path).size();
    }
    return *entry;
}

std::unique_ptr<TSpirometryRecordContainer> Read(const QString &path)
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    TProcessMessageSupress sink;
    record->Editable()->setFilename(path);
    record->Editable()->ReadFromTXF(sink);
    return record;
}

// One iteration each, freeing included, kept out of line so that a profiler can single them out.
[[gnu::noinline]] int ReadOnce(const QString &path)
{
    return Read(path)->Locked()->Timeline()->Count();
}

[[gnu::noinline]] bool CalculateOnce(const TSpirometryRecordContainer &record, const TSavedRecord &saved,
                                     benchmark::State &state)
{
    TProcessMessageSupress sink;
    const auto calc = CalculateRecord(*record.Locked(), *saved.Builder.Settings.Locked(), sink);
    state.counters["days"] = calc->DayCount();
    state.counters["complexes"] = calc->Complexes()->Count();
    return calc->DataValid() && calc->Interpreter()->ErrorMessage().isEmpty();
}

void ReadRecord(benchmark::State &state)
{
    const TSavedRecord &saved = Saved(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadOnce(saved.Path));
    state.SetBytesProcessed(state.iterations() * saved.Size);
}

void CalculateReadRecord(benchmark::State &state)
{
    const TSavedRecord &saved = Saved(static_cast<int>(state.range(0)));
    const auto record = Read(saved.Path);
    for (auto _ : state)
        if (!CalculateOnce(*record, saved, state))
            state.SkipWithError("the calculation failed");
}

} // namespace

BENCHMARK(ReadRecord)->Arg(56)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(CalculateReadRecord)->Arg(56)->Arg(2000)->Unit(benchmark::kMillisecond);
