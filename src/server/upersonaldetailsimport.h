#pragma once
// Merging another patient-details file into the user's own: the conflicts (entries of one server id and
// account whose details differ; see TInternetPersonalDetails::ServerAccount) and the merge, which takes what
// the user lacks and, of the conflicts, those the user ticked. Entries are found by their server ids through
// hashes, so a merge of large files stays linear.

#include "server/upersonaldetailsobjects.h"

#include <QSet>

#include <cstdint>
#include <vector>

// One entry of both files: the imported details and the user's.
struct TPersonalDetailsConflict
{
    const TInternetPersonalDetails *Imported;
    const TInternetPersonalDetails *Current;
};

// The imported records whose server record id the user has with other record details, in file order.
std::vector<TPersonalDetailsConflict> FindRecordConflicts(const TInternetPersonalDetailsList &toImport,
                                                          const TInternetPersonalDetailsList &current);
// The imported patients whose server patient id the user has with other patient details, in file order.
std::vector<TPersonalDetailsConflict> FindPatientConflicts(const TInternetPersonalDetailsList &toImport,
                                                           const TInternetPersonalDetailsList &current);

// What an import takes, each list in the imported file's order.
struct TPersonalDetailsTaken
{
    TInternetPersonalDetailsList Patients;
    TInternetPersonalDetailsList Records;
};

// Takes every imported patient and record the user lacks, and those conflicts whose ids are ticked; a
// ticked conflict is read-only only when both files say so. Entries the user has with the same details
// are not taken.
void TakeImportedDetails(const TInternetPersonalDetailsList &patientsToImport,
                         const TInternetPersonalDetailsList &recordsToImport,
                         const TInternetPersonalDetailsList &currentPatients,
                         const TInternetPersonalDetailsList &currentRecords,
                         const QSet<int32_t> &tickedPatients, const QSet<int32_t> &tickedRecords,
                         TPersonalDetailsTaken &taken);

// The one list that is written: the user's records, the taken records, the user's patients and the taken
// patients, in that order, so that a later entry of the same id replaces an earlier one.
void ListToWrite(const TInternetPersonalDetailsList &currentPatients,
                 const TInternetPersonalDetailsList &currentRecords, const TPersonalDetailsTaken &taken,
                 TInternetPersonalDetailsList &list);
