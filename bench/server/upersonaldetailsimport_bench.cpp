// Importing one patient-details file into another of the same size (5,000 patients and 20,000 records
// each, and half that), half of the other file's entries the user's own (a tenth of those changed), half new.
// Reading both files, finding the conflicts, merging and writing the user's file again; the merge must stay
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

constexpr int RecordsPerPatient = 4;

// The patients firstId.. with four records each; every tenth patient's surname carries the mark.
void AddPatients(TInternetPersonalDetailsList &list, int firstId, int patients, const QString &mark)
{
    const TDateTime start = EncodeDate(2020, 1, 6);
    for (int p = firstId; p < firstId + patients; ++p) {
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

// The argument is the number of patients of each file.
void BM_ImportPatientDetails(benchmark::State &state)
{
    const int patients = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("original.tpd"));
    const QString mine = folder.filePath(QStringLiteral("mine.tpd"));
    const QString other = folder.filePath(QStringLiteral("other.tpd"));
    {
        TInternetPersonalDetailsList list;
        AddPatients(list, 1, patients, QString());
        Write(list, original);
    }
    {
        TInternetPersonalDetailsList list;
        AddPatients(list, 1 + patients / 2, patients, QStringLiteral("-Smith"));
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
            const auto ownPatients = ReadPersonalDetailsPatientList(own, sink);
            const auto ownRecords = ReadPersonalDetailsRecordList(own, sink);
            for (const TPersonalDetailsConflict &conflict :
                 FindPatientConflicts(*patientsToImport, *ownPatients))
                ticked.insert(conflict.Imported->InternetPatientId);
            FindRecordConflicts(*recordsToImport, *ownRecords);
            TPersonalDetailsTaken taken;
            TakeImportedDetails(*patientsToImport, *recordsToImport, *ownPatients, *ownRecords, ticked, {},
                                taken);
            TInternetPersonalDetailsList merged;
            ListToWrite(*ownPatients, *ownRecords, taken, merged);
            own.reset();
            merged.writeToBlankXMLRoot(own);
            return true;
        });
        benchmark::DoNotOptimize(ticked.size());
    }
}
// 5,000 patients and 20,000 records is the size to report; half of it shows whether the time grows
// linearly.
BENCHMARK(BM_ImportPatientDetails)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
