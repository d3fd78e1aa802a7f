// Importing one patient-details file into another of the same size: 5,000 patients and 20,000 records
// each, half of the other file's entries the user's own (a tenth of those changed), half new. Reading
// both files, finding the conflicts, merging and writing the user's file again; the merge must stay
// linear in the number of entries.

#include "foundation/dates.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsimport.h"
#include "server/upersonaldetailsobjects.h"
#include "support/recordingsink.h"

#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <benchmark/benchmark.h>

namespace {

constexpr int Patients = 5000;
constexpr int RecordsPerPatient = 4;

// Patients firstId.. with four records each; every tenth patient's surname carries the mark.
void AddPatients(TInternetPersonalDetailsList &list, int firstId, const QString &mark)
{
    const TDateTime start = EncodeDate(2020, 1, 6);
    for (int p = firstId; p < firstId + Patients; ++p) {
        auto patient = std::make_unique<TInternetPersonalDetails>();
        patient->InternetPatientId = p;
        patient->PatientId = QStringLiteral("H%1").arg(p);
        patient->FirstName = QStringLiteral("Anna");
        patient->FamilyName = QStringLiteral("Lee%1").arg(p) + (p % 10 == 0 ? mark : QString());
        patient->DOB = EncodeDate(1970, 1, 1) + p % 9000;
        for (int r = 0; r < RecordsPerPatient; ++r) {
            auto record = std::make_unique<TInternetPersonalDetails>();
            record->Copy(*patient);
            record->InternetRecordId = p * RecordsPerPatient + r;
            record->workplace = QStringLiteral("Bakery %1").arg(p % 50);
            record->StartDate = start + 28 * r;
            record->EndDate = record->StartDate + 27;
            list.Add(std::move(record));
        }
        list.Add(std::move(patient));
    }
}

void Write(TInternetPersonalDetailsList &list, const QString &fileName)
{
    TRecordingSink sink;
    SavePersonalDetailsListToFile(list, fileName, sink, QString(), QString(), QString(), QString());
}

void BM_ImportPatientDetails(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("original.tpd"));
    const QString mine = folder.filePath(QStringLiteral("mine.tpd"));
    const QString other = folder.filePath(QStringLiteral("other.tpd"));
    {
        TInternetPersonalDetailsList list;
        AddPatients(list, 1, QString());
        Write(list, original);
    }
    {
        TInternetPersonalDetailsList list;
        AddPatients(list, 1 + Patients / 2, QStringLiteral("-Smith"));
        Write(list, other);
    }
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(mine);
        QFile::copy(original, mine);
        state.ResumeTiming();
        TRecordingSink sink;
        const auto document = OpenPersonalDetailsFile(other, sink);
        const auto patientsToImport = ReadPersonalDetailsPatientList(*document, sink);
        const auto recordsToImport = ReadPersonalDetailsRecordList(*document, sink);
        QSet<int32_t> ticked;
        ChangePersonalDetailsFile(mine, sink, QString(), QString(), [&](pugi::xml_document &own) {
            const auto patients = ReadPersonalDetailsPatientList(own, sink);
            const auto records = ReadPersonalDetailsRecordList(own, sink);
            for (const TPersonalDetailsConflict &conflict :
                 FindPatientConflicts(*patientsToImport, *patients))
                ticked.insert(conflict.Imported->InternetPatientId);
            FindRecordConflicts(*recordsToImport, *records);
            TPersonalDetailsTaken taken;
            TakeImportedDetails(*patientsToImport, *recordsToImport, *patients, *records, ticked, {}, taken);
            TInternetPersonalDetailsList merged;
            ListToWrite(*patients, *records, taken, merged);
            own.reset();
            merged.writeToBlankXMLRoot(own);
            return true;
        });
        benchmark::DoNotOptimize(ticked.size());
    }
}
BENCHMARK(BM_ImportPatientDetails)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
