// Reading, writing and copying a long record: 2000 days of eight readings and four markers a day.

#include "foundation/uusermessagesuppress.h"
#include "longrecord.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const TSpirometryRecordContainer &Source()
{
    static const std::unique_ptr<TSpirometryRecordContainer> record = LongRecord();
    return *record;
}

struct TFolder
{
    QTemporaryDir Dir;
    QString Path() const { return Dir.filePath(QStringLiteral("long.txf")); }
};

const TFolder &Folder()
{
    static const TFolder folder;
    return folder;
}

// Saves the long record where the reading benchmark finds it, once a run (a profile of the reading then
// holds no writing); answers the file's size.
qint64 SaveSource()
{
    static const qint64 size = [] {
        TSpirometryRecordContainer record;
        record.Editable()->Copy(*Source().Locked(), false);
        record.Editable()->setFilename(Folder().Path());
        record.Saveable()->SaveToXMLNoOverwriteCheck();
        return QFileInfo(Folder().Path()).size();
    }();
    return size;
}

void WriteTXF(benchmark::State &state)
{
    TSpirometryRecordContainer record;
    record.Editable()->Copy(*Source().Locked(), false);
    record.Editable()->setFilename(Folder().Path());
    for (auto _ : state)
        record.Saveable()->SaveToXMLNoOverwriteCheck();
    state.SetBytesProcessed(state.iterations() * QFileInfo(Folder().Path()).size());
}

void ReadTXF(benchmark::State &state)
{
    const qint64 size = SaveSource();
    TProcessMessageSupress sink;
    for (auto _ : state) {
        TSpirometryRecordContainer record;
        record.Editable()->setFilename(Folder().Path());
        record.Editable()->ReadFromTXF(sink);
        benchmark::DoNotOptimize(record.Locked()->Timeline()->Count());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void CopyRecord(benchmark::State &state)
{
    for (auto _ : state) {
        TSpirometryRecordContainer record;
        record.Editable()->Copy(*Source().Locked(), false);
        benchmark::DoNotOptimize(record.Locked()->Timeline()->Count());
    }
}

} // namespace

BENCHMARK(WriteTXF)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTXF)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyRecord)->Unit(benchmark::kMillisecond);
