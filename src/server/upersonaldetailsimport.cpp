/*
 * Compares an imported patient-details list with the user's own and picks out what to take over.
 * FindConflicts and TakeEntries serve patients and records alike: the caller passes the function
 * that gives the id, the comparison and, for the taking, the read-only flag to combine. Both index
 * the current list by id and then look for each imported entry's counterpart under the same server
 * account. Conflicts point into the two lists compared, which must therefore outlive them, while
 * taken entries are copies. ListToWrite joins the result into one list whose order decides which
 * of several entries of an id wins.
 */
#include "server/upersonaldetailsimport.h"

#include <QHash>

namespace {

using TIdOf = int32_t (*)(const TInternetPersonalDetails &);

int32_t RecordIdOf(const TInternetPersonalDetails &details)
{
    return details.InternetRecordId;
}

int32_t PatientIdOf(const TInternetPersonalDetails &details)
{
    return details.InternetPatientId;
}

// The entries of each id, in list order.
using TIndexById = QHash<int32_t, std::vector<const TInternetPersonalDetails *>>;

// The index holds plain pointers into the list, so the list must not change while the index is in
// use. An id maps to several entries because different accounts can use the same number.
TIndexById IndexById(const TInternetPersonalDetailsList &list, TIdOf idOf)
{
    TIndexById index;
    index.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        index[idOf(*list.getByIndex(i))].push_back(list.getByIndex(i));
    return index;
}

// The user's entry of the imported one's id and account: another server's or account's entry of the id
// names someone else.
const TInternetPersonalDetails *Mine(const TIndexById &index, const TInternetPersonalDetails &imported,
                                     TIdOf idOf)
{
    const auto found = index.constFind(idOf(imported));
    if (found == index.constEnd())
        return nullptr;
    // Built in the order of the found entries, so that the index answered below fits both. With
    // owners "A" and "" an import of account "B" gets the untagged entry at 1; with "A" alone it
    // gets -1 and counts as lacking.
    QStringList owners;
    for (const TInternetPersonalDetails *entry : *found)
        owners << entry->ServerAccount;
    const int mine = IndexOfAccountsEntry(owners, imported.ServerAccount);
    return mine < 0 ? nullptr : (*found)[size_t(mine)];
}

// A difference in the read-only flag alone is no conflict, so such an entry is neither shown nor
// taken.
bool SameRecord(const TInternetPersonalDetails &a, const TInternetPersonalDetails &b)
{
    return a.sameRecordInfoExceptReadOnly(b);
}

bool SamePatient(const TInternetPersonalDetails &a, const TInternetPersonalDetails &b)
{
    return a.samePatientInfoExceptReadOnly(b);
}

std::vector<TPersonalDetailsConflict>
FindConflicts(const TInternetPersonalDetailsList &toImport, const TInternetPersonalDetailsList &current,
              TIdOf idOf, bool (*same)(const TInternetPersonalDetails &, const TInternetPersonalDetails &))
{
    const TIndexById index = IndexById(current, idOf);
    std::vector<TPersonalDetailsConflict> conflicts;
    for (int i = 0; i < toImport.Count(); ++i) {
        const TInternetPersonalDetails &imported = *toImport.getByIndex(i);
        const TInternetPersonalDetails *mine = Mine(index, imported, idOf);
        if (mine && !same(imported, *mine))
            conflicts.push_back({&imported, mine});
    }
    return conflicts;
}

void TakeEntries(const TInternetPersonalDetailsList &toImport, const TInternetPersonalDetailsList &current,
                 const QSet<int32_t> &ticked, TIdOf idOf,
                 bool (*same)(const TInternetPersonalDetails &, const TInternetPersonalDetails &),
                 bool TInternetPersonalDetails::*readOnly, TInternetPersonalDetailsList &taken)
{
    const TIndexById index = IndexById(current, idOf);
    for (int i = 0; i < toImport.Count(); ++i) {
        const TInternetPersonalDetails &imported = *toImport.getByIndex(i);
        const TInternetPersonalDetails *mine = Mine(index, imported, idOf);
        // A tick matters only for a conflict: an id the user lacks is taken unasked, an equal
        // entry is never taken, and a differing one stays the user's until its id is ticked.
        if (mine && (same(imported, *mine) || !ticked.contains(idOf(imported))))
            continue;
        auto copy = std::make_unique<TInternetPersonalDetails>();
        copy->Copy(imported);
        // Only the flag of the kind being taken is combined; the copy's other flag stays as
        // imported.
        if (mine)
            (*copy).*readOnly = imported.*readOnly && (*mine).*readOnly;
        taken.Add(std::move(copy));
    }
}

} // namespace

std::vector<TPersonalDetailsConflict> FindRecordConflicts(const TInternetPersonalDetailsList &toImport,
                                                          const TInternetPersonalDetailsList &current)
{
    return FindConflicts(toImport, current, RecordIdOf, SameRecord);
}

std::vector<TPersonalDetailsConflict> FindPatientConflicts(const TInternetPersonalDetailsList &toImport,
                                                           const TInternetPersonalDetailsList &current)
{
    return FindConflicts(toImport, current, PatientIdOf, SamePatient);
}

void TakeImportedDetails(const TInternetPersonalDetailsList &patientsToImport,
                         const TInternetPersonalDetailsList &recordsToImport,
                         const TInternetPersonalDetailsList &currentPatients,
                         const TInternetPersonalDetailsList &currentRecords,
                         const QSet<int32_t> &tickedPatients, const QSet<int32_t> &tickedRecords,
                         TPersonalDetailsTaken &taken)
{
    // Patients and records are judged apart, so a record can be taken while its patient's conflict
    // stays unticked.
    TakeEntries(patientsToImport, currentPatients, tickedPatients, PatientIdOf, SamePatient,
                &TInternetPersonalDetails::ReadOnlyPatient, taken.Patients);
    TakeEntries(recordsToImport, currentRecords, tickedRecords, RecordIdOf, SameRecord,
                &TInternetPersonalDetails::ReadOnlyRecord, taken.Records);
}

void ListToWrite(const TInternetPersonalDetailsList &currentPatients,
                 const TInternetPersonalDetailsList &currentRecords, const TPersonalDetailsTaken &taken,
                 TInternetPersonalDetailsList &list)
{
    // Records go before patients because a record's item also writes its patient's entry, with
    // empty names when none were found; the patient lists that follow then put the full details in
    // place.
    list.Add(currentRecords);
    list.Add(taken.Records);
    list.Add(currentPatients);
    list.Add(taken.Patients);
}
