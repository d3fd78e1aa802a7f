// Finding each row's record in an import of supplemental information: 5,000 rows against 500 open
// records and a folder of 5,000 files, which must be listed once rather than once per row.

#include "foundation/uusermessagestoreinmemory.h"
#include "integration/importsuppinfo.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the benchmark's files");
    file.write(content);
}

void BM_ImportRowsAgainstOpenRecordsAndAFolder(benchmark::State &state)
{
    QTemporaryDir folder;
    TPatients patients;
    TFileController controller(patients);
    for (int i = 0; i < 500; ++i) {
        auto record =
            TRecordBuilder().Patient(QStringLiteral("P%1").arg(i), QStringLiteral("Lee"), QString()).Build();
        record->Editable()->setFilename(QStringLiteral("/records/R%1.txf").arg(i));
        controller.AddToDst(std::move(record));
    }
    controller.NotifyClientsOpenRecordsChanged();
    // Files of other names: every row that is not open looks in the folder and finds nothing there.
    for (int i = 0; i < 5000; ++i)
        WriteFile(folder.filePath(QStringLiteral("Other%1.TXF").arg(i)), QByteArray());
    QByteArray csv = "File,Smoker\n";
    for (int i = 0; i < 5000; ++i)
        csv +=
            (i % 10 == 0 ? QStringLiteral("R%1.txf,Yes\n").arg(i / 10) : QStringLiteral("M%1,Yes\n").arg(i))
                .toLatin1();
    const QString csvFile = folder.filePath(QStringLiteral("rows.csv"));
    WriteFile(csvFile, csv);

    for (auto _ : state) {
        TSupplementalInfoImport import(controller, patients);
        import.Columns = {{ QStringLiteral("Smoker"), true }};
        import.Folders = {folder.path()};
        TRecordingSink results;
        TProcessUserMessagesStoreInMemory files(QStringLiteral("Results of loading"));
        import.Run(csvFile, results, files);
        benchmark::DoNotOptimize(results.Messages.size());
    }
}
BENCHMARK(BM_ImportRowsAgainstOpenRecordsAndAFolder)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
