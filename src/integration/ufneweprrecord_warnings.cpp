/*
 * Builds the two warning lists from the entry's data by running independent tests in a fixed
 * order, each adding at most one item. The helpers hold the wording both builders share, so a
 * warning reads the same in either dialog, and headings that differ are passed in. One builder
 * looks at the entry's data alone; the other sets it against the record and mostly notes what that
 * record leaves blank. Nothing is shown or changed here: the texts report what the entry holds,
 * and acting on them is up to the caller.
 */
#include "integration/ufneweprrecord_warnings.h"

#include "record/uobjects_record.h"

namespace {

// Breaks lines inside one item. Each warning must stay a single string in its list, so an item of
// several lines carries its breaks within it.
const QChar CR = u'\r';

QString Quoted(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

// One item: the heading, then each earlier gold standard on a line of its own, cut to 50 characters.
QString GoldStandardLines(const TJarnStringListReadOnly &goldStandards)
{
    QString lines = QStringLiteral("Previous gold standard records, this record will probably be a gold "
                                   "standard as well. Please check.");
    for (int i = 0; i < goldStandards.Count(); ++i) {
        // A text of exactly 50 characters is shown whole without dots; one of 51 becomes its first
        // 50 characters and "...", 53 in all.
        const QString gold = goldStandards.getByIndex(i);
        lines += CR + QStringLiteral(" - ") + gold.left(50) +
                 (gold.size() > 50 ? QStringLiteral("...") : QString());
    }
    return lines;
}

// Each part brings its own leading line break, and the result is empty when neither source has a
// race, so callers append it without a test. A database race of "unknown" in any letter case
// counts as none.
QString HISSAndDatabaseRace(const TNewRecordData &data)
{
    QString details;
    if (!data.HISSEthnicity.isEmpty())
        details += CR + QStringLiteral(" HISS: ") + data.HISSEthnicity;
    if (!data.SRace.isEmpty() && data.SRace.toLower() != QStringLiteral("unknown"))
        details += CR + QStringLiteral(" Database: ") + data.SRace;
    return details;
}

// The fields ending in 2 are the HISS side and those ending in 1 the database side; swapping them
// would credit each name to the wrong source. The heading comes without a trailing blank, as the
// text joined to it starts with one.
QString NamesAgainstHISS(const QString &heading, const TNewRecordData &data)
{
    return heading + QStringLiteral(" \r - HISS: ") + data.Surname2 + QStringLiteral(", ") + data.FirstName2 +
           QStringLiteral("\r - Database: ") + data.Surname1 + QStringLiteral(", ") + data.FirstName1;
}

QString MeterNote(const TNewRecordData &data, const QString &heading)
{
    return heading + Quoted(data.SMeter);
}

QString GenderNote(const TNewRecordData &data)
{
    return QStringLiteral("Please check the patient's gender - could not find a match with ") +
           Quoted(data.SGender);
}

QString WorkplaceNote(const TNewRecordData &data)
{
    return QStringLiteral("Workplace entered as for the previous record (") + Quoted(data.Workplace) +
           QStringLiteral("). Please check.");
}

QString ExposureNote(const TNewRecordData &data)
{
    return QStringLiteral("Please check Exposure Level (") + Quoted(data.ExposureLevel) + QStringLiteral(")");
}

const QString TreatmentsNote = QStringLiteral("Treatments added as for the previous record. Please check.");
const QString JobsNote = QStringLiteral("Jobs added as for the previous record. Please check.");
const QString AgentsNote = QStringLiteral("Agents added as for the previous record. Please check.");
const QString EnterDOB = QStringLiteral("Please enter patient's date of birth");
const QString EnterHeight = QStringLiteral("Please enter patient's height");

// A missing date of birth comes in two forms, 0 and UnknownDate, and both must be tested before a
// record's date is taken as entered.
bool NoDateOfBirth(TDateTime dob)
{
    return dob == 0 || dob == UnknownDate;
}

} // namespace

// The tests do not exclude one another, so one entry can fill both lists, and the items stand in
// the order of the tests. The lists reached through pointers, such as Treatments() and Jobs(), are
// used without a null test and so must exist even when empty.
TEPRWarnings NewEPRRecordWarnings(const TNewRecordData &data, bool researchMode)
{
    TEPRWarnings warnings;
    if (!data.matchingNames())
        warnings.VeryImportant << NamesAgainstHISS(
            QStringLiteral("Patient Name and PID do not match with HISS"), data);
    if (researchMode && data.GoldStandards()->Count() > 0)
        warnings.VeryImportant << GoldStandardLines(*data.GoldStandards());
    if (researchMode && data.Sets()->Count() > 0)
        warnings.VeryImportant << QStringLiteral(
            "Previous development sets which may or may not be appropriate for this record. Please check.");
    // The race texts go along with the note because the coded value is unknown: they are what the
    // user has to choose a race from.
    if (data.Race == orUnknown)
        warnings.Notes << QStringLiteral("Please check the patient's race - could not find a match") +
                              HISSAndDatabaseRace(data);
    if (data.Meter == omUnknown)
        warnings.Notes << MeterNote(data,
                                    QStringLiteral("Please check the meter - could not find a match with "));
    if (data.Sex == tsUnknown)
        warnings.Notes << GenderNote(data);
    // Written as "not above 0" so that zero and negative values both count as not entered, here
    // and in the two tests below.
    if (!(data.StartDate > 0))
        warnings.Notes << QStringLiteral("Please enter start date of the record");
    if (!(data.DOB > 0))
        warnings.Notes << EnterDOB;
    if (!(data.Height > 0))
        warnings.Notes << EnterHeight;
    if (data.Treatments()->Count() > 0)
        warnings.Notes << TreatmentsNote;
    if (data.Jobs()->Count() > 0)
        warnings.Notes << JobsNote;
    if (data.Agents()->Count() > 0)
        warnings.Notes << AgentsNote;
    if (!data.Workplace.isEmpty())
        warnings.Notes << WorkplaceNote(data);
    if (!data.ExposureLevel.isEmpty())
        warnings.Notes << ExposureNote(data);
    return warnings;
}

// Meter, gender and race follow one pattern. A value known in the record that differs from the
// entry's is very important, also when the entry's is unknown. Unknown on both sides gives a note.
// Unknown in the record but known in the entry gives nothing. So a record with a known meter
// against an entry with omUnknown lands in VeryImportant, and the reverse adds no item.
TEPRWarnings SaveIntoEPRWarnings(const TNewRecordData &data, const TSpirometryRecordReadOnly &record,
                                 const TEPRPatientShown &shown)
{
    const TDemographicReadOnly &patient = *record.Demographic();
    // Letter case is ignored, so "SMITH" and "Smith" agree, but blanks are not trimmed and a
    // trailing one counts as a difference.
    const auto same = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    TEPRWarnings warnings;
    if (!same(shown.FirstName, data.FirstName1) || !same(shown.FamilyName, data.Surname1) ||
        !same(shown.PID, data.PID))
        warnings.VeryImportant
            << QStringLiteral("Patient Name and PID for this patient do not match with database \r - This "
                              "Patient: ") +
                   patient.ID() + QStringLiteral(", ") + patient.FamilyName() + QStringLiteral(", ") +
                   patient.FirstName() + QStringLiteral("\r - Database: ") + data.PID + QStringLiteral(", ") +
                   data.Surname1 + QStringLiteral(", ") + data.FirstName1;
    if (!data.matchingNames())
        warnings.VeryImportant << NamesAgainstHISS(
            QStringLiteral("Patient Name and PID on database do not match with HISS"), data);
    // Unlike for a new record, no research mode is asked for here: gold standards and development
    // sets are reported whenever the entry has them.
    if (data.GoldStandards()->Count() > 0)
        warnings.VeryImportant << GoldStandardLines(*data.GoldStandards());
    if (data.Sets()->Count() > 0)
        warnings.VeryImportant << QStringLiteral("Previous development sets added which may or may not be "
                                                 "appropriate for this record. Please check.");
    // An entry without a start date has nothing to compare and is passed over. Otherwise the two
    // values must be exactly equal.
    if (data.StartDate > 0 && data.StartDate != record.Timeline()->StartDate())
        warnings.Notes << QStringLiteral(
            "The start date does not match. Please check that this is the correct record.");

    if (patient.MeterType() != data.Meter && patient.MeterType() != omUnknown)
        warnings.VeryImportant << QStringLiteral("Meter type does not match, please check");
    if (patient.MeterType() == omUnknown && data.Meter == omUnknown)
        warnings.Notes << MeterNote(
            data, QStringLiteral("Please check the type of meter - could not find a match with "));
    if (patient.Sex() != data.Sex && patient.Sex() != tsUnknown)
        warnings.VeryImportant << QStringLiteral("Patient gender does not match with HISS, please check");
    if (patient.Sex() == tsUnknown && data.Sex == tsUnknown)
        warnings.Notes << GenderNote(data);
    // Built once for the two race warnings below, which cannot both apply. The record's own line
    // is left out when its race is unknown, so the note for that case lists at most the HISS and
    // database texts.
    const QString raceDetails =
        (patient.Race() != orUnknown ? CR + QStringLiteral(" This Patient: ") + patient.RaceString()
                                     : QString()) +
        HISSAndDatabaseRace(data);
    if (patient.Race() != data.Race && patient.Race() != orUnknown)
        warnings.VeryImportant << QStringLiteral("Patient race does not match with HISS, please check") +
                                      raceDetails;
    if (patient.Race() == orUnknown && data.Race == orUnknown)
        warnings.Notes << QStringLiteral("Please check the patient's race - could not find a match") +
                              raceDetails;

    // A date of birth already in the record gives no note, whatever the entry holds. Without one,
    // the text depends on whether the entry can supply it; height follows the same rule.
    if (NoDateOfBirth(patient.DOB()))
        warnings.Notes << (data.DOB > 0 ? QStringLiteral("DOB entered as for previous record, please check")
                                        : EnterDOB);
    if (patient.Height() == 0)
        warnings.Notes << (data.Height > 0
                               ? QStringLiteral("Height entered as for previous record, please check")
                               : EnterHeight);
    // From here on a note needs both sides: the entry has something and the record has none of its
    // own. A record with one treatment gives no treatment note, however many the entry lists.
    if (data.Treatments()->Count() > 0 && patient.Treatments()->Count() == 0)
        warnings.Notes << TreatmentsNote;
    if (data.Jobs()->Count() > 0 && patient.Jobs()->Count() == 0)
        warnings.Notes << JobsNote;
    if (data.Agents()->Count() > 0 && patient.Agents()->Count() == 0)
        warnings.Notes << AgentsNote;
    if (!data.Workplace.isEmpty() && patient.Workplace().isEmpty())
        warnings.Notes << WorkplaceNote(data);
    if (!data.ExposureLevel.isEmpty() && patient.Exposure().isEmpty())
        warnings.Notes << ExposureNote(data);
    return warnings;
}
