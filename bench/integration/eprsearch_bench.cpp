// The EPR record search over 2,000 plotted records, alone and followed by the "# Readings" filter (at least
// 75 % of the interpreted days with so many readings), which opens the record file of every listed row
// under the EPR root once. Four weeks of readings per record, as a clinician's records hold.

#include "integration/eprconnection.h"
#include "integration/eprdialogstatements.h"
#include "integration/eprstandin.h"
#include "integration/ufopenepr_filters.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/recordroundtrip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int RecordCount = 2000;

// The stand-in with the records in its table and their files under "r/" of its root: every other record
// has too few readings a day to pass the filter.
class TEPRSearchBench
{
public:
    TEPRSearchBench()
    {
        if (!FFolder.isValid() || !QDir(FFolder.path()).mkpath(QStringLiteral("root/r")))
            throw std::runtime_error("cannot make the benchmark's folder");
        CreateEPRStandIn(FFolder.filePath(QStringLiteral("epr.db")));
        Connection.Open(QStringLiteral("Driver=SQLite;Database=") +
                        FFolder.filePath(QStringLiteral("epr.db")));
        const QByteArray full = SavedBytes(*TRecordBuilder().Patient("Ann", "Lee", "H").Weeks(4).Build());
        const QByteArray sparse = SavedBytes(*TRecordBuilder()
                                                  .Diary(28,
                                                         [](TRecordBuilder &record, int day) {
                                                             record.Reading(At(day, 8), 500);
                                                             record.Reading(At(day, 20), 480);
                                                         })
                                                  .Build());
        Connection.Execute({QStringLiteral("begin"), {}});
        for (int id = 1; id <= RecordCount; ++id) {
            Connection.Execute(
                {QStringLiteral(
                     "insert into tblMain (recordid, pid, firstname, surname, relativepath, filename, "
                     "startdate, enddate, quality, plotted) values (?, ?, 'Ann', ?, 'r\\', ?, "
                     "'2024-03-04 00:00:00', '2024-03-31 00:00:00', 'A', 1)"),
                 {id, QStringLiteral("H%1").arg(id), QStringLiteral("Lee%1").arg(id % 97),
                  QStringLiteral("tdf%1").arg(id)}});
            QFile file(Root() + QStringLiteral("r/tdf%1.TXF").arg(id));
            if (!file.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write the benchmark's record files");
            file.write(id % 2 ? full : sparse);
        }
        Connection.Execute({QStringLiteral("commit"), {}});
    }

    QString Root() const { return FFolder.filePath(QStringLiteral("root")) + QLatin1Char('/'); }

    // The PID search that finds every record, sorted by name as the dialog shows it.
    TEPRSearchList Search()
    {
        const TEPRStatement statement =
            EPRSearchStatement(Connection.Dialect(), EPRSearchByPID(QStringLiteral("H")), EPROrderByPID());
        TEPRSearchList list;
        TRecordingSink sink;
        list.RunQuery([&] { return Connection.Query(statement); }, TEPRListMode::NewList, sink);
        list.Sort(escName);
        return list;
    }

    TEPRConnection Connection;

private:
    QTemporaryDir FFolder;
};

void BM_EPRSearch(benchmark::State &state)
{
    TEPRSearchBench bench;
    for (auto _ : state) {
        const TEPRSearchList list = bench.Search();
        if (list.Count() != RecordCount)
            state.SkipWithError("the search did not find every record");
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_EPRSearch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EPRSearchAndNumReadingsFilter(benchmark::State &state)
{
    TEPRSearchBench bench;
    const TEPRRecordTest test = EPRInterpretedTest(
        [](const TCalculateTelvo2bScore &calculation) { return PassesEPRNumReadings(calculation, 6); });
    for (auto _ : state) {
        TEPRSearchList list = bench.Search();
        TRecordingSink sink;
        FilterEPRList(list, bench.Root(), test, sink);
        if (list.Count() != RecordCount / 2 || !sink.Messages.isEmpty())
            state.SkipWithError("the filter did not keep the records with six readings a day");
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_EPRSearchAndNumReadingsFilter)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
