// An eMini-Wright file of 10,000 readings into an empty record, and again into the record that already
// holds them, where every reading is a duplicate found near its date-time.

#include "foundation/brackets.h"
#include "integration/uemw1import.h"
#include "record/uobjects_record.h"
#include "support/recordingsink.h"
#include "support/testdates.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Readings = 10000;

// Readings every 37 minutes from the first day on.
QString WriteFile(const QTemporaryDir &folder)
{
    const QString name = folder.filePath(QStringLiteral("emw1.csv"));
    QFile file(name);
    file.open(QIODevice::WriteOnly);
    file.write("Date,Time,PEF (L/min),Bad Blow,Not Reproducible\r\n");
    for (int i = 0; i < Readings; ++i) {
        const TDateTime dt = At(0, 6) + i * 37.0 / (24 * 60);
        file.write((FormatDateTime(QStringLiteral("dd/mm/yyyy,hh:nn"), dt) + QStringLiteral(",") +
                    QString::number(400 + i % 100) + QStringLiteral(",False,False\r\n"))
                       .toLatin1());
    }
    return name;
}

void Import(const QString &file, TSpirometryRecordContainer &record)
{
    TRecordingSink lines;
    TRecordingSink messages;
    const TUpdateBracket updates(*record.Editable());
    benchmark::DoNotOptimize(ImportEMW1File(file, *record.Editable(), lines, messages));
}

void BM_EMW1IntoEmptyRecord(benchmark::State &state)
{
    const QTemporaryDir folder;
    const QString file = WriteFile(folder);
    for (auto _ : state) {
        TSpirometryRecordContainer record;
        Import(file, record);
    }
}
BENCHMARK(BM_EMW1IntoEmptyRecord)->Unit(benchmark::kMillisecond);

void BM_EMW1AllDuplicates(benchmark::State &state)
{
    const QTemporaryDir folder;
    const QString file = WriteFile(folder);
    TSpirometryRecordContainer record;
    Import(file, record);
    for (auto _ : state)
        Import(file, record);
}
BENCHMARK(BM_EMW1AllDuplicates)->Unit(benchmark::kMillisecond);

} // namespace
