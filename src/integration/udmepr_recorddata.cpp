/*
 * Gathers what the EPR and the hospital system hold on a patient into one TNewRecordData.
 * getRecordData runs the queries one after another and hands each result to a reader that fills
 * its part of the data. ReadPlottedRecords has to run before the treatments and sets are fetched,
 * because these are read for the newest record's id it returns. DeriveValues comes last, as it
 * turns texts stored by the earlier readers into enumerated values. The data is filled in place,
 * so an exception part way leaves it partly filled.
 */
#include "integration/udmepr.h"

#include "foundation/jarntypes.h"

#include <algorithm>

namespace {

// "null" in any letter case is no value, as an empty one is.
bool IsEPRValue(const QString &value)
{
    return !value.isEmpty() && value.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0;
}

// Checks a stored number before casting it, as a cast alone would accept a number that no
// enumerator has. Both ends are allowed: with a last ordinal of 2, the numbers 0 to 2 pass while
// -1 and 3 raise. The enumeration must count up from 0 without gaps.
template <typename TEnum> TEnum EnumOfOrdinal(int ordinal, TEnum last, const char *kind)
{
    if (ordinal < 0 || ordinal > static_cast<int>(last))
        throw ERangeError(QStringLiteral("%1 %2 is out of range").arg(QLatin1String(kind)).arg(ordinal));
    return static_cast<TEnum>(ordinal);
}

void ReadRecordRow(TNewRecordData &data, const TDataRows &rows)
{
    // Without a row the fields keep what they held before.
    if (rows.RowCount() == 0)
        return;
    data.SMeter = FieldAsString(rows.Value(0, QStringLiteral("metername")));
    data.RelFilePath = FieldAsString(rows.Value(0, QStringLiteral("relativepath")));
    data.Filename = FieldAsString(rows.Value(0, QStringLiteral("filename")));
    data.FirstName1 = FieldAsString(rows.Value(0, QStringLiteral("firstname")));
    data.Surname1 = FieldAsString(rows.Value(0, QStringLiteral("surname")));
    data.StartDate = FieldAsDateTime(rows.Value(0, QStringLiteral("startdate")));
    data.Height = static_cast<float>(FieldAsFloat(rows.Value(0, QStringLiteral("height"))));
}

void AddGoldStandard(TNewRecordData &data, const QVariant &value, const char *notOne)
{
    // The text is lower-cased before the comparisons, so notOne must be given in lower case or it
    // would never match.
    const QString reason = FieldAsString(value).toLower();
    if (IsEPRValue(reason) && reason != QLatin1String("unknown") && reason != QLatin1String(notOne))
        data.EditableGoldStandards()->Add(reason);
}

// Answers the id of the newest plotted record, -1 when there is none.
int ReadPlottedRecords(TNewRecordData &data, const TDataRows &rows)
{
    // Stays when no row names an exposure level.
    data.ExposureLevel = QStringLiteral("Original");
    data.Workplace.clear();
    data.SRace.clear();
    // Replaces the height taken from the record's own row; the result is the greatest among the
    // plotted records.
    data.Height = 0;
    data.EditableGoldStandards()->Clear();
    int latest = -1;
    // For race, company and exposure the last row with a value wins, and blank or "null" rows do
    // not erase it. Companies "A", "null" and "" leave "A", while heights 1.70, 0 and 1.72 give
    // 1.72.
    for (int row = 0; row < rows.RowCount(); ++row) {
        data.Height = std::max(data.Height,
                               static_cast<float>(FieldAsFloat(rows.Value(row, QStringLiteral("height")))));
        const QString race = FieldAsString(rows.Value(row, QStringLiteral("racename")));
        if (IsEPRValue(race))
            data.SRace = race;
        const QString company = FieldAsString(rows.Value(row, QStringLiteral("companyname")));
        if (IsEPRValue(company))
            data.Workplace = company;
        const QString exposure = FieldAsString(rows.Value(row, QStringLiteral("exposurename")));
        if (IsEPRValue(exposure))
            data.ExposureLevel = exposure;
        AddGoldStandard(data, rows.Value(row, QStringLiteral("posgsname")), "not a positive gold standard");
        AddGoldStandard(data, rows.Value(row, QStringLiteral("neggsname")), "not a negative gold standard");
        // Overwritten on every row, so the id of the last one is returned; this depends on the
        // statement delivering the newest record last.
        latest = FieldAsInteger(rows.Value(row, QStringLiteral("recordid")));
    }
    return latest;
}

void ReadJobs(TNewRecordData &data, const TDataRows &rows)
{
    TJarnStringList &jobs = *data.EditableJobs();
    jobs.Clear();
    for (int row = 0; row < rows.RowCount(); ++row) {
        const QString name = FieldAsString(rows.Value(row, QStringLiteral("jobname")));
        const bool exposed = FieldAsInteger(rows.Value(row, QStringLiteral("exposed"))) != 0;
        // A job can occur in several rows but is listed once, and the last row decides its flag:
        // "Welder" exposed, then "Welder" not exposed, ends as not exposed. The index comes from
        // the list because sorting may put a new name anywhere.
        int index = jobs.IndexOf(name);
        if (index < 0)
            index = jobs.Add(name);
        jobs.setBoolObject(index, exposed);
    }
}

void ReadAgents(TNewRecordData &data, const TDataRows &rows)
{
    TTelvoAgentList &agents = *data.EditableAgents();
    agents.Clear();
    for (int row = 0; row < rows.RowCount(); ++row) {
        const QString name = FieldAsString(rows.Value(row, QStringLiteral("agentname")));
        // Here the first row of a name wins, unlike for jobs, and the results in later rows of
        // that name are not even checked.
        if (data.Agents()->IndexOfName(name) >= 0)
            continue;
        auto agent = std::make_unique<TTelvoAgentContainer>();
        agent->Editable()->setAgent(name);
        // A result out of range raises ERangeError and ends the whole gathering; the agents added
        // before it stay in the list.
        agent->Editable()->setChallengeResult(
            EnumOfOrdinal(FieldAsInteger(rows.Value(row, QStringLiteral("challengeresult"))), ocrPositive,
                          "Challenge result"));
        agent->Editable()->setIgEResult(
            EnumOfOrdinal(FieldAsInteger(rows.Value(row, QStringLiteral("igeresult"))), tsNo, "IgE result"));
        agents.Add(agent);
    }
}

void ReadNames(TJarnStringList &list, const TDataRows &rows, const QString &column)
{
    // Repeated names need no check here, because the lists passed in ignore duplicates.
    list.Clear();
    for (int row = 0; row < rows.RowCount(); ++row)
        list.Add(FieldAsString(rows.Value(row, column)));
}

void ReadHospitalPatient(TNewRecordData &data, const TDataRows &rows)
{
    // For a patient the hospital system does not return, the date of birth and the second pair of
    // names stay as they were.
    if (rows.RowCount() == 0)
        return;
    data.DOB = FieldAsDateTime(rows.Value(0, QStringLiteral("dob")));
    data.FirstName2 = FieldAsString(rows.Value(0, QStringLiteral("forename1")));
    data.Surname2 = FieldAsString(rows.Value(0, QStringLiteral("surname")));
    data.HISSEthnicity = FieldAsString(rows.Value(0, QStringLiteral("ethnic_group_code")));
    data.SGender = FieldAsString(rows.Value(0, QStringLiteral("sex_code")));
}

void DeriveValues(TNewRecordData &data)
{
    try {
        // A name that is not recognised raises; catching it lets one odd meter name end as unknown
        // instead of stopping the gathering.
        data.Meter = StringToMeterType(data.SMeter);
    } catch (const Exception &) {
        data.Meter = omUnknown;
    }
    const QString sex = data.SGender.toLower();
    // "M" and "m" both give male; an empty code or any other letter gives unknown.
    data.Sex = sex == QLatin1String("m") ? tsMale : sex == QLatin1String("f") ? tsFemale : tsUnknown;
    data.Race = orUnknown;
    if (!data.SRace.isEmpty()) {
        try {
            data.Race = StringToPredictedRace(data.SRace);
        } catch (const Exception &) {
            data.Race = orUnknown;
        }
    }
    // The race name from the EPR takes precedence. The hospital's ethnic group is used only when
    // that name is missing, unrecognised or itself means unknown.
    if (data.Race == orUnknown && !data.HISSEthnicity.isEmpty())
        data.Race = EthnicGroupToPredictedRace(data.HISSEthnicity);
}

void SortedIgnoringDuplicates(TJarnStringList &list)
{
    list.setSorted(true);
    list.setDuplicates(dupIgnore);
}

} // namespace

TNewRecordData::TNewRecordData()
{
    // Set while the lists are empty, and relied on by ReadJobs and ReadNames. The gold standards
    // are left out, so they keep their reading order.
    SortedIgnoringDuplicates(*FJobs.Editable());
    SortedIgnoringDuplicates(*FSets.Editable());
    SortedIgnoringDuplicates(*FTreatments.Editable());
}

TNewRecordData::~TNewRecordData() = default;

bool TNewRecordData::matchingNames() const
{
    // " Smith" and "smith " count as equal, and so do two empty names.
    const auto same = [](const QString &a, const QString &b) {
        return a.trimmed().toLower() == b.trimmed().toLower();
    };
    return same(FirstName1, FirstName2) && same(Surname1, Surname2);
}

void TdmEPR::getRecordData(TNewRecordData &data, int recordID, const QString &pid)
{
    data.PID = pid;
    data.RecordID = recordID;
    ReadRecordRow(data, Query(RecordMainStatement(recordID)));
    // Is -1 for a patient without plotted records, and the calls for treatments and sets are then
    // made with that id. Jobs and agents go by the patient id instead.
    const int latest = ReadPlottedRecords(data, Query(PatientPlottedRecordsStatement(pid)));
    TEPRCall jobs = GetPatientJobsCall(pid);
    ReadJobs(data, FEPR.Call(jobs));
    TEPRCall agents = GetPatientAgentsCall(pid);
    ReadAgents(data, FEPR.Call(agents));
    TEPRCall treatments = GetTreatmentsCall(latest);
    ReadNames(*data.EditableTreatments(), FEPR.Call(treatments), QStringLiteral("treatmentname"));
    TEPRCall sets = GetSetsCall(latest);
    ReadNames(*data.EditableSets(), FEPR.Call(sets), QStringLiteral("setname"));
    TEPRCall patient = GetPatientCall(pid);
    // The only call here on the demographic connection, so that database must have been opened as
    // well as the EPR.
    ReadHospitalPatient(data, FDemographic.Call(patient));
    DeriveValues(data);
}
