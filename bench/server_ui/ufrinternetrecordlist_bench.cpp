// The record list of a large patient-details file: filling it with 20,000 records and sorting it by each
// column. Both should stay well under a second.

#include "foundation/sysutils.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/upersonaldetailsobjects.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr int RecordCount = 20000;

std::vector<TInternetPersonalDetails> ManyRecords()
{
    QRandomGenerator random(51);
    const QStringList names = {"Smith", "jones", "Brown", "taylor", "Wilson", "Evans", "thomas", "Roberts"};
    std::vector<TInternetPersonalDetails> records(RecordCount);
    for (int i = 0; i < RecordCount; ++i) {
        TInternetPersonalDetails &details = records[i];
        details.InternetRecordId = i;
        // Ten-digit health-service numbers, some with letters.
        details.PatientId = (i % 3 ? QStringLiteral("") : QStringLiteral("P-")) +
                            QString::number(9000000000LL + random.bounded(999999999));
        details.FirstName = names[random.bounded(names.size())] + QString::number(i % 97);
        details.FamilyName = names[random.bounded(names.size())] + QString::number(i % 89);
        details.StartDate = EncodeDate(2000, 1, 1) + random.bounded(8000);
        details.EndDate = details.StartDate + random.bounded(60);
    }
    return records;
}

void FillRecordList(benchmark::State &state)
{
    const std::vector<TInternetPersonalDetails> records = ManyRecords();
    TfrInternetRecordList frame;
    for (auto _ : state) {
        frame.clearRecords();
        for (const TInternetPersonalDetails &details : records)
            frame.AddRecord(details);
        frame.Sort();
    }
}
BENCHMARK(FillRecordList)->Unit(benchmark::kMillisecond);

// Argument: the column.
void SortRecordList(benchmark::State &state)
{
    const std::vector<TInternetPersonalDetails> records = ManyRecords();
    TfrInternetRecordList frame;
    for (const TInternetPersonalDetails &details : records)
        frame.AddRecord(details);
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state)
        frame.ColumnClick(column); // each click sorts, the direction alternating
}
BENCHMARK(SortRecordList)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
