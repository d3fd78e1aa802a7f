// Reading, writing and copying a long record: 2000 days of eight readings and four markers a day.

#include "foundation/uusermessagesuppress.h"
#include "record/uobjects_record.h"
#include "support/recordbuilder.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Days = 2000;

// Wake 06:00, work 08:00 to 16:00, bed 23:00; PEF and FEV1 every two hours from 06:10, lower at work.
std::unique_ptr<TSpirometryRecordContainer> LongRecord()
{
    TRecordBuilder builder;
    builder.Demographic().splitAndSetNames(QStringLiteral("Ann May Lee"));
    builder.Demographic().setID(QStringLiteral("H123456"));
    builder.Demographic().AddWorkExposure(QStringLiteral("Flour dust"), true, 0);
    const TDateTime first = EncodeDate(2015, 1, 5);
    builder.Diary(Days, [&](TRecordBuilder &record, int day) {
        const TDateTime date = first + day;
        record.Event(oeWakeUp, date + 6 * OneHour).StartWork(date + 8 * OneHour, day % 2);
        for (int h = 6; h <= 20; h += 2) {
            const bool work = h > 8 && h < 16;
            const float pef = static_cast<float>((work ? 430 : 500) + day % 17);
            // Six significant digits, as the file keeps them: the record reads back as it was built.
            const float fev1 = QString::number(pef / 140, 'g', 6).toFloat();
            record.Editable().AddReading({pef, fev1}, date + h * OneHour + 10 * OneMinute, {ortPEF, ortFEV1});
        }
        record.Event(oeEndWork, date + 16 * OneHour).Event(oeGoToBed, date + 23 * OneHour);
    });
    builder.Comment(QStringLiteral("Holiday"), first + 100, first + 114, true);
    return builder.Build();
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
