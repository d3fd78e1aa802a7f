/*
 * Turns the named values of a record into ids of the EPR's lookup tables. LookupIDs handles the
 * lists and then the single values, and both go through LookupValue, which searches the kept rows,
 * asks the user about a missing name and may insert it. The ids collect in FRaveVuriData while the
 * answers are written back into the record. A cancel stops the work at once, leaving the changes
 * already made to the record for the caller to deal with.
 */
#include "integration/udmepr.h"

#include "integration/eprquestions.h"
#include "record/uobjects_record.h"

#include <functional>

int TdmEPR::LocateWithRefresh(const QString &value, TEPRTable table)
{
    // The first pass searches the rows in memory and the second a fresh read, so only a missing
    // name costs a query. The row number returned holds only until the table is read again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            RefreshTable(table);
        const TDataRows &rows = FTables[table];
        const int name = rows.FieldIndex(QStringLiteral("name"));
        for (int row = 0; row < rows.RowCount(); ++row)
            if (FieldAsString(rows.Value(row, name)).compare(value, Qt::CaseInsensitive) == 0)
                return row;
    }
    return -1;
}

int TdmEPR::LookupValue(const QString &value, QString &answer, bool allowRemove, bool &ok, int id,
                        TEPRTable table, const QString &valueDescription)
{
    // A name found keeps the record's spelling: "welder" matches a row "Welder", gives its id and
    // stays "welder".
    answer = value;
    const int found = LocateWithRefresh(value, table);
    if (found >= 0)
        return FieldAsInteger(FTables[table].Value(found, QStringLiteral("id")));
    QStringList names;
    // The failed search has just read the table again, so the user chooses from current names.
    LoadStringsFromDataSetField(names, FTables[table], QStringLiteral("name"), false);
    const TConfirmedValue confirmed =
        EPRQuestions().ConfirmValue(value, valueDescription, names, allowRemove);
    if (confirmed.Quit) {
        // The answer still holds the original value here, and the id passed in is handed back
        // unchanged.
        ok = false;
        return id;
    }
    if (confirmed.Removed) {
        // The empty answer is what tells LookupListIDs to delete the entry.
        answer.clear();
        return id;
    }
    answer = confirmed.Answer;
    // A different answer means the user picked another name, which must exist already; the same
    // answer means the name is new. For "Weldr", the answer "Welder" takes that row's id, while
    // "Weldr" goes on to be inserted.
    if (answer != value) {
        const int existing = LocateWithRefresh(answer, table);
        if (existing < 0)
            throw EEPR(QStringLiteral("\"%1\" is not a %2 of the EPR").arg(answer, valueDescription));
        return FieldAsInteger(FTables[table].Value(existing, QStringLiteral("id")));
    }
    // The insert statement answers the new id in its first row and column. Reading the table again
    // lets the next lookup of this name find it instead of asking the user once more.
    const TDataRows inserted = FEPR.Query(InsertLookupValueStatement(FEPR.Dialect(), table, value));
    RefreshTable(table);
    return FieldAsInteger(inserted.Value(0, 0));
}

namespace {

// A string list of the record, looked up from its last entry to its first: each entry is renamed to the
// answer or removed. flags, when given, gets 1 or 0 from each entry's object beside its id.
struct TListLookup
{
    TJarnStringList *list;
    TEPRTable table;
    const char *description;
    QList<int> *ids;
    // Null for a list whose entries carry no flag, so it is tested before each use.
    QList<int> *flags;
};

} // namespace

bool TdmEPR::LookupListIDs(TSpirometryRecordContainer &record)
{
    TDemographic &demographic = *record.Editable()->Demographic();
    // The module keeps these lists between operations; without clearing, ids of an earlier record
    // would remain in front of the new ones.
    FRaveVuriData.FAgentIDs.clear();
    FRaveVuriData.FAgentConfirmedIDs.clear();
    TTelvoAgentList &agents = *demographic.Agents();
    // Going backwards keeps the remaining indexes right after a deletion. It also means the ids
    // come out in reverse: agents A, B, C give the ids of C, B, A.
    for (int i = agents.Count() - 1; i >= 0; --i) {
        bool ok = true;
        QString answer;
        const int id = LookupValue(agents.getAgent(i)->Locked()->Agent(), answer, true, ok, 0,
                                   etAgentsConstrain, QStringLiteral("agent"));
        if (!ok)
            return false;
        if (answer.isEmpty()) {
            agents.Delete(i);
            continue;
        }
        // Id and confirmed flag are added together and only for entries that stay, so the same
        // index in both lists means the same agent.
        FRaveVuriData.FAgentIDs << id;
        FRaveVuriData.FAgentConfirmedIDs << (agents.getAgent(i)->Locked()->Confirmed() ? 1 : 0);
        agents.getAgent(i)->Editable()->setAgent(answer);
    }
    // Only jobs carry a flag, the exposure held in each entry's object. Agents are handled apart
    // because their names sit inside agent objects.
    const TListLookup lists[] = {
        {demographic.Jobs(), etJobsConstrain, "job", &FRaveVuriData.FJobIDs, &FRaveVuriData.FJobExposedIDs},
        {demographic.Treatments(), etTreatmentsConstrain, "treatment", &FRaveVuriData.FTreatmentIDs, nullptr},
        {demographic.DevSets(), etSetsConstrain, "development set", &FRaveVuriData.FSetIDs, nullptr},
    };
    for (const TListLookup &lookup : lists) {
        lookup.ids->clear();
        if (lookup.flags)
            lookup.flags->clear();
        for (int i = lookup.list->Count() - 1; i >= 0; --i) {
            bool ok = true;
            QString answer;
            const int id = LookupValue(lookup.list->getByIndex(i), answer, true, ok, 0, lookup.table,
                                       QLatin1String(lookup.description));
            // Entries nearer the end of the list have already been renamed or removed by now.
            if (!ok)
                return false;
            if (answer.isEmpty()) {
                lookup.list->Delete(i);
                continue;
            }
            *lookup.ids << id;
            if (lookup.flags)
                *lookup.flags << (lookup.list->getBoolObject(i) ? 1 : 0);
            lookup.list->setByIndex(i, answer);
        }
    }
    return true;
}

bool TdmEPR::LookupSingleIDs(TSpirometryRecordContainer &record)
{
    TDemographic &demographic = *record.Editable()->Demographic();
    struct TSingleLookup
    {
        QString value;
        TEPRTable table;
        const char *description;
        // Refers to the field in FRaveVuriData, so assigning to it stores the id there.
        int &id;
        std::function<void(const QString &)> writeBack;
    };
    // All the values are read while this array is built, before the first one is written back.
    const TSingleLookup singles[] = {
        {demographic.RaceString(), etRace, "race", FRaveVuriData.FRaceID,
         [&](const QString &v) { demographic.setRaceString(v); }},
        {demographic.Workplace(), etCompanies, "company", FRaveVuriData.FCompanyID,
         [&](const QString &v) { demographic.setWorkplace(v); }},
        {demographic.ConfoundingFactorsString(), etConfound, "confounding factor", FRaveVuriData.FConfoundID,
         [&](const QString &v) { demographic.setConfoundingFactorsString(v); }},
        {demographic.PosGSReasonString(), etPosGS, "positive gold standard reason", FRaveVuriData.FPosGSID,
         [&](const QString &v) { demographic.setPosGSReasonString(v); }},
        {demographic.NegGSReasonString(), etNegGS, "negative gold standard reason", FRaveVuriData.FNegGSID,
         [&](const QString &v) { demographic.setNegGSReasonString(v); }},
        {demographic.MeterTypeName(), etMeters, "meter", FRaveVuriData.FMeterID,
         [&](const QString &v) { demographic.setMeterTypeString(v); }},
        {demographic.Exposure(), etExposureLevels, "exposure level", FRaveVuriData.FExposureLevelID,
         [&](const QString &v) { demographic.setExposure(v); }},
    };
    for (const TSingleLookup &single : singles) {
        bool ok = true;
        QString answer;
        // Removal is not offered for single values, and the id held so far is passed in so that a
        // cancel gives it back.
        single.id = LookupValue(single.value, answer, false, ok, single.id, single.table,
                                QLatin1String(single.description));
        // After a cancel this writes the original text back, since the answer was not changed.
        single.writeBack(answer);
        if (!ok)
            return false;
    }
    return true;
}

bool TdmEPR::LookupIDs(TSpirometryRecordContainer &record)
{
    // When the lists are cancelled, the single values are not asked about.
    return LookupListIDs(record) && LookupSingleIDs(record);
}
