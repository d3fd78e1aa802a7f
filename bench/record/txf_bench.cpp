// Reading, writing and copying a long record: 2000 days of eight readings and four markers a day.

#include "record/uobjects_record.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Days = 2000;

// Wake 06:00, work 08:00 to 16:00, bed 23:00; PEF and FEV1 every two hours from 06:10, lower at work.
std::unique_ptr<TSpirometryRecordContainer> LongRecord()
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord &editable = *record->Editable();
    TDemographic &header = *editable.Demographic();
    header.splitAndSetNames(QStringLiteral("Ann May Lee"));
    header.setID(QStringLiteral("H123456"));
    header.AddWorkExposure(QStringLiteral("Flour dust"), true, 0);
    editable.BeginUpdates();
    const TDateTime first = EncodeDate(2015, 1, 5);
    for (int day = 0; day < Days; ++day) {
        const TDateTime date = first + day;
        editable.AddEvent(oeWakeUp, date + 6 * OneHour);
        editable.AddEvent(oeStartWork, date + 8 * OneHour)
            ->AsStartWork()
            ->Editable()
            ->setExposureIndex(day % 2);
        for (int h = 6; h <= 20; h += 2) {
            const bool work = h > 8 && h < 16;
            const float pef = static_cast<float>((work ? 430 : 500) + day % 17);
            editable.AddReading({pef, pef / 140}, date + h * OneHour + 10 * OneMinute, {ortPEF, ortFEV1});
        }
        editable.AddEvent(oeEndWork, date + 16 * OneHour);
        editable.AddEvent(oeGoToBed, date + 23 * OneHour);
    }
    editable.AddComment(QStringLiteral("dr who"), QStringLiteral("Holiday"), first + 100, first + 114, true);
    editable.EndUpdates();
    return record;
}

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

// Saves the long record where the reading benchmark finds it; answers the file's size.
qint64 SaveSource()
{
    TSpirometryRecordContainer record;
    record.Editable()->Copy(*Source().Locked(), false);
    record.Editable()->setFilename(Folder().Path());
    record.Saveable()->SaveToXMLNoOverwriteCheck();
    return QFileInfo(Folder().Path()).size();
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
    for (auto _ : state) {
        TSpirometryRecordContainer record;
        record.Editable()->setFilename(Folder().Path());
        record.Editable()->ReadFromTXF(nullptr);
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
