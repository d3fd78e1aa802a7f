/*
 * Checks the two functions that warn the user about an EPR entry: NewEPRRecordWarnings judges the
 * entry by itself, while SaveIntoEPRWarnings holds it against a record and the patient shown. Both
 * return a VeryImportant and a Notes list, and the tests mostly compare whole lists, so wording,
 * order and number all count. Each test starts from a matching entry that gives two empty lists
 * and then alters that same entry, so later expectations rest on the earlier assignments.
 */
#include "integration/ufneweprrecord_warnings.h"

#include "support/qtprinters.h"
#include "support/recordbuilder.h"

#include <gtest/gtest.h>

namespace {

// An entry that matches the record of WarningsRecord in every respect.
void FillMatchingEntry(TNewRecordData &data)
{
    // The name warning sets the first pair against the second: the 1 fields are printed as
    // Database, the 2 fields as HISS.
    data.FirstName1 = data.FirstName2 = "Ann";
    data.Surname1 = data.Surname2 = "Lee";
    data.PID = "H1";
    data.DOB = EncodeDate(1970, 5, 4);
    data.StartDate = At(0, 0);
    data.Height = 1.7f;
    // Sex, meter and race must stay equal to those in WarningsRecord, because SaveIntoEPR expects
    // empty lists before it changes them.
    data.Sex = tsFemale;
    data.Meter = omMiniWrightLinear;
    data.Race = orWhite;
}

// The record has a job and a workplace but no agents, which lets SaveIntoEPR show both a
// suppressed note and a given one.
std::unique_ptr<TSpirometryRecordContainer> WarningsRecord()
{
    TRecordBuilder builder;
    builder.Patient("Ann", "Lee", "H1").Body(tsFemale, 50, 1.7f).Meter(omMiniWrightLinear).Days(2);
    TDemographic &header = builder.Demographic();
    header.setDOB(EncodeDate(1970, 5, 4));
    header.setRace(orWhite);
    header.setWorkplace("Mill");
    header.Jobs()->Add("Cook");
    return builder.Build();
}

// The case differs from the record's on purpose: an exact comparison would bring the name warning
// into the empty list.
const TEPRPatientShown AnnLee{"ann", "LEE", "h1"};

} // namespace

// An entry whose names, meter, sex, race, start, birth and height all match warns of nothing; each
// difference gives its warning in its list, in order.
TEST(EPRWarnings, NewRecord)
{
    TNewRecordData data;
    FillMatchingEntry(data);
    EXPECT_EQ(NewEPRRecordWarnings(data, true).VeryImportant, QStringList());
    EXPECT_EQ(NewEPRRecordWarnings(data, true).Notes, QStringList());

    data.FirstName2 = "Anne";
    data.Surname2 = "Leigh";
    data.Race = orUnknown;
    data.HISSEthnicity = "A1";
    // With "UNKNOWN" the race note names the HISS code only; "Asian" further down adds the
    // Database line.
    data.SRace = "UNKNOWN";
    data.Meter = omUnknown;
    data.SMeter = "Wright's";
    data.Sex = tsUnknown;
    data.SGender = "x";
    // Zero counts as not entered for start, birth and height, so each gives a "Please enter" note.
    data.StartDate = 0;
    data.DOB = 0;
    data.Height = 0;
    data.Workplace = "Bakery";
    data.ExposureLevel = "High";
    // Jobs are added before treatments, yet the treatments note comes first: the order is the
    // function's, not that of filling.
    data.EditableJobs()->Add("Baker");
    data.EditableTreatments()->Add("Oral Steroids");
    data.EditableSets()->Add("Set A");
    // Texts are cut after 50 characters: 60 become 50 and "...", while the next one, exactly 50
    // long, stays whole.
    data.EditableGoldStandards()->Add(QString(60, u'g'));
    data.EditableGoldStandards()->Add(QString(50, u'h'));
    const TEPRWarnings research = NewEPRRecordWarnings(data, true);
    EXPECT_EQ(research.VeryImportant,
              (QStringList{
                  "Patient Name and PID do not match with HISS \r - HISS: Leigh, Anne\r - Database: Lee, Ann",
                  "Previous gold standard records, this record will probably be a gold standard as well. "
                  "Please check.\r - " +
                      QString(50, u'g') + "...\r - " + QString(50, u'h'),
                  "Previous development sets which may or may not be appropriate for this record. Please "
                  "check."}));
    EXPECT_EQ(research.Notes,
              (QStringList{"Please check the patient's race - could not find a match\r HISS: A1",
                           "Please check the meter - could not find a match with \"Wright's\"",
                           "Please check the patient's gender - could not find a match with \"x\"",
                           "Please enter start date of the record", "Please enter patient's date of birth",
                           "Please enter patient's height",
                           "Treatments added as for the previous record. Please check.",
                           "Jobs added as for the previous record. Please check.",
                           "Workplace entered as for the previous record (\"Bakery\"). Please check.",
                           "Please check Exposure Level (\"High\")"}));
    // The basic mode lists no gold standards and no sets.
    EXPECT_EQ(NewEPRRecordWarnings(data, false).VeryImportant, research.VeryImportant.mid(0, 1));
    data.SRace = "Asian";
    EXPECT_EQ(NewEPRRecordWarnings(data, false).Notes.first(),
              "Please check the patient's race - could not find a match\r HISS: A1\r Database: Asian");
}

// Saving into the EPR compares the record with the entry: names and id ignoring case, the disagreements
// that must be confirmed, and notes only for what the record leaves empty.
TEST(EPRWarnings, SaveIntoEPR)
{
    const auto record = WarningsRecord();
    TNewRecordData data;
    FillMatchingEntry(data);
    EXPECT_EQ(SaveIntoEPRWarnings(data, *record->Locked(), AnnLee).VeryImportant, QStringList());
    EXPECT_EQ(SaveIntoEPRWarnings(data, *record->Locked(), AnnLee).Notes, QStringList());

    // "Baker" differs from the record's "Cook" but gives no note, since the record's job list is
    // not empty.
    data.EditableJobs()->Add("Baker");
    auto agent = std::make_unique<TTelvoAgentContainer>();
    data.EditableAgents()->Add(agent);
    data.Workplace = "Bakery";
    // An unknown meter is a VeryImportant mismatch here, whereas for a new record it is only a
    // note.
    data.Meter = omUnknown;
    data.Sex = tsMale;
    data.Race = orAsian;
    data.HISSEthnicity = "A1";
    data.StartDate = At(1, 0);
    // Only the id differs from the record, H2 against H1, and that alone brings the name and PID
    // warning.
    const TEPRWarnings warnings = SaveIntoEPRWarnings(data, *record->Locked(), {"Ann", "Lee", "H2"});
    EXPECT_EQ(warnings.VeryImportant,
              (QStringList{
                  "Patient Name and PID for this patient do not match with database \r - This Patient: H1, "
                  "Lee, Ann\r - Database: H1, Lee, Ann",
                  "Meter type does not match, please check",
                  "Patient gender does not match with HISS, please check",
                  "Patient race does not match with HISS, please check\r This Patient: " +
                      record->Locked()->Demographic()->RaceString() + "\r HISS: A1"}));
    // The record has jobs and a workplace of its own: no note of them; it has no agents.
    EXPECT_EQ(warnings.Notes,
              (QStringList{"The start date does not match. Please check that this is the correct record.",
                           "Agents added as for the previous record. Please check."}));
}
