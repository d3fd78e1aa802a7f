/*
 * Checks the patient header of a record: its defaults, its writers and the edits they announce,
 * its name and exposure lists, the predicted values, copying and the XML form. The fixture owns
 * one container, changes the header through the editable view and reads results through the locked
 * view of the same object. A counter registered with the header's notifier shows which calls were
 * announced as edits and which stayed silent. The copy and round-trip tests fill the header with
 * non-default values first, so that a value lost on the way shows up as a difference.
 */
#include "record/uobjects_demographic.h"

#include "record/readproblems.h"
#include "record/xmlvalues.h"
#include "recordtesthelpers.h"
#include "support/recordbuilder.h"
#include "support/recordingclient.h"
#include "support/recordingsink.h"
#include "support/scriptedanswers.h"

#include <gtest/gtest.h>

namespace {

// Counts lntEdit alone. An announcement of another type, such as a batch or an add, leaves the
// count as it was, so a count of zero means no edits, not silence.
struct TEditCounter
{
    int Count = 0;
    void Changed(TListNotificationType type)
    {
        if (type == lntEdit)
            ++Count;
    }
};

class DemographicTest : public ::testing::Test
{
protected:
    // Registration waits for the constructor body because the counter and the container are both
    // members and must exist before one is handed to the other.
    DemographicTest()
    {
        Header().Notifier()->RegisterClient(TListNotificationFunction::Of<&TEditCounter::Changed>(&Edits));
    }

    // Both accessors reach the same container, so a write through Header() is visible in the next
    // read through Locked().
    TDemographic &Header() { return *Container.Editable(); }
    const TDemographicReadOnly &Locked() { return *Container.Locked(); }

    // A header with every written value set to something other than its default.
    static void Fill(TDemographic &h)
    {
        h.setID(QStringLiteral("H123456"));
        // The accented letters here and in the family name make the round trip depend on the text
        // encoding as well.
        h.setFirstName(QStringLiteral("Zoë"));
        h.setMiddleNames(QStringLiteral("Ann Marie"));
        h.setFamilyName(QStringLiteral("Ó Briain"));
        h.setDOB(EncodeDate(1961, 5, 17));
        h.setAge(52);
        h.setSex(tsFemale);
        h.setRace(orAfroCaribbean);
        h.setHeight(1.62f);
        // The type has to be one of the "other" meters: for a known meter the name set on the next
        // line would read as empty, and losing it would go unnoticed.
        h.setMeterType(omOtherLinear);
        h.setMeterName(QStringLiteral("Home-made meter"));
        h.setMeterSerialNumber(QStringLiteral("SN-77"));
        // The ampersand and angle brackets only survive the XML round trip if they are escaped on
        // writing.
        h.setExposure(QStringLiteral("Isocyanates & <flour>"));
        h.setWorkplace(QStringLiteral("Bakery"));
        h.setInstruction(itNurse);
        h.setConfoundingFactors(cfPresentExcluded);
        h.setPosGSReason(pgsChallenge);
        h.setNegGSReason(ngsRelocated);
        h.setHalfScale(tsNotSure);
        h.setInEPRDatabase(true);
        h.setEPRRecordID(42);
        h.setInInternetDatabase(true);
        h.setInternetRecordID(9001);
        h.setInternetPatientID(77);
        h.setPredicteds(ortPEF, 451.5f);
        h.setPredicteds(ortFEV1, 3.25f);
        h.AddJob(QStringLiteral("Baker"));
        // Only the first job gets its flag. The second keeps false, so the round trip can tell a
        // flag that was read from one that is the same for every job.
        h.Jobs()->setBoolObject(0, true);
        h.AddJob(QStringLiteral("Cleaner"));
        h.AddTreatment(QStringLiteral("Salbutamol"));
        h.AddDevSet(QStringLiteral("Set A"));
        h.AddAgent(QStringLiteral("Flour"));
        h.Agents()->getAgent(0)->Editable()->setConfirmed(true);
        h.SupplementalInformation()->AddnameValuePair(QStringLiteral("Smoker"), QStringLiteral("Yes"));
        // Both name and value contain an equals sign, the character that joins them in the list's
        // text form, as in "Pets=". The round trip then expects the name back whole.
        h.SupplementalInformation()->AddnameValuePair(QStringLiteral("a=b & c"), QStringLiteral("x=y"));
        auto timeline = std::make_unique<TCustomTimelineContainer>(QStringLiteral("Cough"), 0, 10, 255);
        h.CustomTimelines()->Add(timeline);
        h.AddWorkExposure(QStringLiteral("Flour dust"), false, 0x00FF00);
    }

    // Writes the header under a "demographic" element and strips the empty elements, so values
    // written without text leave no trace. Callers reach the element through first_child().
    pugi::xml_document WrittenDocument(const TDemographicReadOnly &header)
    {
        pugi::xml_document document;
        header.AddNodes(document.append_child("demographic"));
        RemoveEmptyElements(document);
        return document;
    }

    TDemographicContainer Container;
    TEditCounter Edits;
};

// Unset identities read as -1, not 0, and the linearity of an unset meter is "not sure", which the
// solar set repeats.
TEST_F(DemographicTest, NewHeaderHoldsTheDefaults)
{
    EXPECT_EQ(Locked().DOB(), UnknownDate);
    EXPECT_FALSE(Locked().DOBEntered());
    EXPECT_EQ(Locked().InternetRecordID(), -1);
    EXPECT_EQ(Locked().InternetPatientID(), -1);
    EXPECT_EQ(Locked().HalfScale(), tsNo);
    EXPECT_EQ(Locked().IsMeterLinear(), tsNotSure);
    EXPECT_EQ(Locked().DIFFileVersion(), 2);
    EXPECT_EQ(Locked().Predicted(), 0);
    EXPECT_TRUE(Locked().PatientDetailsRecordHashCheck());

    const TInterpretationReadOnly &settings = *Locked().Interpretation();
    EXPECT_TRUE(settings.AsReccomended());
    // The settings of a new header already hold one included exposure, which is why exposures
    // added by later tests start at index 1.
    ASSERT_EQ(settings.WorkExposures()->Count(), 1);
    EXPECT_EQ(settings.WorkExposures()->getWorkExposureReadOnly(0)->Description(), "Unknown Exposure");
    EXPECT_TRUE(settings.WorkExposures()->getWorkExposureReadOnly(0)->Included());
    const TInterpretationReadOnly &solar = *Locked().SolarInterpretation();
    EXPECT_FALSE(solar.Day() || solar.ExcludeRanges() || solar.ExcludeReadings() || solar.TFT());
    EXPECT_EQ(solar.Linear(), tsNotSure);
    // The overload with an argument recognises the header's own solar set; the one without an
    // argument answers false for a new header.
    EXPECT_TRUE(Locked().IsSolarInterpretation(solar));
    EXPECT_FALSE(Locked().IsSolarInterpretation());
}

// Nothing here writes to the solar set. Its linearity comes from the meter type, and its exposures
// from the main set.
TEST_F(DemographicTest, TheSolarSetFollowsTheMeterAndTheMainSet)
{
    Header().setMeterType(omMiniWrightNonLinear);
    EXPECT_EQ(Locked().SolarInterpretation()->Linear(), tsNo);
    Header().setMeterType(omEasyOne);
    EXPECT_EQ(Locked().SolarInterpretation()->Linear(), tsYes);
    // The exposure goes into the main set as not included, yet the solar set shows it as included.
    // It lands at index 1, behind the unknown exposure.
    Header().AddWorkExposure(QStringLiteral("Dust"), false, 0);
    const TWorkExposureListReadOnly &solar = *Locked().SolarInterpretation()->WorkExposures();
    ASSERT_EQ(solar.Count(), 2);
    EXPECT_TRUE(solar.getWorkExposureReadOnly(1)->Included());
}

// The locked getter returns the settings basic mode allows, whatever was stored: FEV1 reads as
// PEF, the TFT flag as false and the linearity as yes.
TEST_F(DemographicTest, BasicModeForcesTheSettingsWithoutAnnouncingIt)
{
    // Stored behind the getter's back, as a file of an advanced mode would hold them.
    TInterpretation &stored = *Header().Interpretation();
    stored.setReadingType(ortFEV1);
    stored.setTFT(true);
    stored.setLinear(tsNo);
    // The three writes above may have been counted, so the count restarts here and the last check
    // covers the read alone.
    Edits.Count = 0;
    const TInterpretationReadOnly &settings = *Locked().Interpretation();
    EXPECT_EQ(settings.ReadingType(), ortPEF);
    EXPECT_FALSE(settings.TFT());
    EXPECT_EQ(settings.Linear(), tsYes);
    EXPECT_TRUE(settings.ExcludeReadings());
    EXPECT_EQ(Edits.Count, 0);
}

// The header's clients hear of changes made directly in its job list and its settings, not just of
// calls to the header itself.
TEST_F(DemographicTest, ListChangesAreEditsOfTheHeader)
{
    Header().Jobs()->Add(QStringLiteral("Baker"));
    Header().AddAgent(QStringLiteral("Flour"));
    Header().Interpretation()->setDay(false);
    // A lower bound, so a change that announces more than one edit passes too.
    EXPECT_GE(Edits.Count, 3);
    Header().DeleteJobs();
    // Taken after the first deletion, which had a job to remove, so that only the deletion from
    // the empty list is measured.
    const int before = Edits.Count;
    Header().DeleteJobs(); // empty: nothing
    EXPECT_EQ(Edits.Count, before);
}

// Job names are compared with regard to case, exposure descriptions without. A refused call leaves
// the list as it was and raises nothing; the user is told through a notice.
TEST_F(DemographicTest, DuplicateNamesAreRefusedWithANotice)
{
    TScriptedQuestions questions;
    Header().AddJob(QStringLiteral("Baker"));
    Header().AddJob(QStringLiteral("baker")); // differs in case: added
    Header().AddJob(QStringLiteral("Baker"));
    // Index 1 holds "baker". Its new name would equal the entry at index 0, so the rename is
    // refused and the old name stays.
    Header().RenameJob(1, QStringLiteral("Baker"));
    EXPECT_EQ(Locked().Jobs()->Count(), 2);
    EXPECT_EQ(Locked().Jobs()->getByIndex(1), "baker");
    Header().AddAgent(QStringLiteral("Flour"));
    Header().AddAgent(QStringLiteral("Flour"));
    EXPECT_EQ(Locked().Agents()->Count(), 1);

    Header().AddWorkExposure(QStringLiteral("Solvent"), true, 1);
    Header().AddWorkExposure(QStringLiteral("SOLVENT"), true, 2);
    // The only entry that matches is the one being renamed, and that still counts as a duplicate.
    // With the description exactly unchanged, as in the next call, the colour goes from 1 to 7.
    Header().RenameWorkExposure(1, QStringLiteral("solvent"), 1); // only the case: refused
    Header().RenameWorkExposure(1, QStringLiteral("Solvent"), 7); // only the colour: taken
    const TWorkExposureReadOnly &solvent =
        *Locked().Interpretation()->WorkExposures()->getWorkExposureReadOnly(1);
    EXPECT_EQ(solvent.Description(), "Solvent");
    EXPECT_EQ(solvent.Colour(), 7u);
    EXPECT_EQ(Locked().Interpretation()->WorkExposures()->Count(), 2);
    // Five refusals in call order: the third AddJob, the RenameJob, the second AddAgent, the
    // second AddWorkExposure and the first RenameWorkExposure. Each notice quotes the text that
    // was offered, so "SOLVENT" appears and not the stored "Solvent".
    EXPECT_EQ(questions.Notices,
              QStringList({"\"Baker\" is already entered.", "\"Baker\" is already entered.",
                           "\"Flour\" is already entered.", "\"SOLVENT\" is already entered.",
                           "\"solvent\" is already entered."}));
}

// Covers both directions: pushing another list's choices into the header, which needs matching
// lists, and bringing a caller's list in line with the header, which does not.
TEST_F(DemographicTest, ExposureListsAreMatchedByDescription)
{
    Header().AddWorkExposure(QStringLiteral("Dust"), false, 1);
    TWorkExposureListContainer other;
    other.Editable()->Add(QStringLiteral("Unknown Exposure"), false, 5);
    other.Editable()->Add(QStringLiteral("Dust"), true, 6);
    // Both lists hold the same two descriptions, so the header's Dust takes the other list's
    // values: included turns from false to true and the colour from 1 to 6.
    Header().UpdateYourExposureList(*other.Locked());
    const TWorkExposureReadOnly &dust =
        *Locked().Interpretation()->WorkExposures()->getWorkExposureReadOnly(1);
    EXPECT_TRUE(dust.Included());
    EXPECT_EQ(dust.Colour(), 6u);
    // Both lists still have two entries, so the failure comes from the description without a
    // partner. Deleting the entry afterwards leaves one against two and gives the message about
    // counts.
    other.Editable()->getWorkExposure(1)->setDescription(QStringLiteral("Fumes"));
    EXPECT_EQ(RaisedMessage([&] { Header().UpdateYourExposureList(*other.Locked()); }),
              "Incompatible Work Exposure lists - Different Exposures");
    other.Editable()->Delete(1);
    EXPECT_EQ(RaisedMessage([&] { Header().UpdateYourExposureList(*other.Locked()); }),
              "Incompatible Work Exposure lists - Different Counts");

    // The caller's list takes this header's exposures and keeps its own choices for DUST.
    TWorkExposureListContainer mine;
    mine.Editable()->Add(QStringLiteral("DUST"), false, 9);
    mine.Editable()->Add(QStringLiteral("Fumes"), true, 8);
    // Afterwards the list has the header's two entries in the header's order. Fumes is dropped,
    // the unknown exposure is added, and DUST takes the header's spelling while keeping not
    // included and colour 9.
    Locked().UpdateMyExposurelist(mine);
    ASSERT_EQ(mine.Count(), 2);
    EXPECT_EQ(mine.Locked()->getWorkExposureReadOnly(0)->Description(), "Unknown Exposure");
    EXPECT_EQ(mine.Locked()->getWorkExposureReadOnly(1)->Description(), "Dust");
    EXPECT_FALSE(mine.Locked()->getWorkExposureReadOnly(1)->Included());
    EXPECT_EQ(mine.Locked()->getWorkExposureReadOnly(1)->Colour(), 9u);
}

// A writer given the value already held stays silent. A null string counts as equal to the empty
// first name of a new header.
TEST_F(DemographicTest, WritersAnnounceOnlyChangedValues)
{
    Header().setDOB(UnknownDate);
    EXPECT_FALSE(Locked().DOBEntered());
    Header().setFirstName(QString());
    EXPECT_EQ(Edits.Count, 0);

    Header().setDOB(EncodeDate(1970, 1, 2));
    EXPECT_TRUE(Locked().DOBEntered());
    Header().setFirstName(QStringLiteral("Ann"));
    Header().setFirstName(QStringLiteral("Ann"));
    // One edit for the date and one for the first "Ann"; the repeated name adds none.
    EXPECT_EQ(Edits.Count, 2);
}

// The text has to be converted before anything is stored: after the exception the race is still
// unknown and no edit was announced.
TEST_F(DemographicTest, UnknownEnumerationTextRaisesAndChangesNothing)
{
    EXPECT_THROW(Header().setRaceString(QStringLiteral("Martian")), Exception);
    EXPECT_EQ(Locked().Race(), orUnknown);
    EXPECT_EQ(Edits.Count, 0);
}

TEST_F(DemographicTest, PatientNameJoinsTrimmedNames)
{
    Header().setFirstName(QStringLiteral(" Ann "));
    Header().setFamilyName(QStringLiteral("Lee "));
    EXPECT_EQ(Locked().PatientName(), "Ann Lee");
    Header().setMiddleNames(QStringLiteral("   "));
    // With no middle name there is one space between the names. A middle name of blanks is trimmed
    // to nothing but still brings its own separator, hence two spaces.
    EXPECT_EQ(Locked().PatientName(), "Ann  Lee");
}

// The first word becomes the first name, the last word the family name, and what lies between them
// the middle names. Splitting the same text again changes no value and so announces nothing.
TEST_F(DemographicTest, SplitAndSetNamesTakesFirstAndLastWord)
{
    Header().splitAndSetNames(QStringLiteral("Mary Ann Jones Smith"));
    EXPECT_EQ(Locked().FirstName(), "Mary");
    EXPECT_EQ(Locked().MiddleNames(), "Ann Jones");
    EXPECT_EQ(Locked().FamilyName(), "Smith");
    const int edits = Edits.Count;
    Header().splitAndSetNames(QStringLiteral("Mary Ann Jones Smith"));
    EXPECT_EQ(Edits.Count, edits);
}

// A meter name can be set for any type used here but only reads back for an "other" meter.
// Equality follows what is read, not what was set.
TEST_F(DemographicTest, MeterNameBelongsOnlyToOtherMeters)
{
    Header().setMeterType(omEasyOne);
    Header().setMeterName(QStringLiteral("Mine"));
    EXPECT_EQ(Locked().MeterName(), "");
    EXPECT_EQ(Locked().IsMeterLinear(), tsYes);

    TDemographicContainer other;
    other.Editable()->setMeterType(omEasyOne);
    other.Editable()->setMeterName(QStringLiteral("Theirs"));
    // The headers were given "Mine" and "Theirs", yet both read an empty name with the same meter
    // type, so they are equal.
    EXPECT_TRUE(Locked().EqualTo(*other.Locked()));

    Header().setMeterType(omOtherNonLinear);
    // The name set while the meter was an omEasyOne was kept, and it appears once the type allows
    // it.
    EXPECT_EQ(Locked().MeterName(), "Mine");
    EXPECT_EQ(Locked().IsMeterLinear(), tsNo);
    EXPECT_FALSE(Locked().EqualTo(*other.Locked()));
}

// Writing 250 is announced as an edit although the getter goes on returning 0. Writing 0
// afterwards is no edit, which agrees with the value as read and not with the 250.
TEST_F(DemographicTest, LimitsReadZeroInBasicMode)
{
    Header().setLowerLimits(ortPEF, 250);
    EXPECT_EQ(Edits.Count, 1);
    EXPECT_EQ(Locked().getLowerLimits(ortPEF), 0);
    Header().setLowerLimits(ortPEF, 0);
    EXPECT_EQ(Edits.Count, 1);
    // The value 10 lies outside the range of reading types, and both the getter and the setter
    // reject it with ERangeError.
    EXPECT_THROW(Locked().getUpperLimits(static_cast<TDFReadingType>(10)), ERangeError);
    EXPECT_THROW(Header().setPredicteds(static_cast<TDFReadingType>(10), 1), ERangeError);
}

TEST_F(DemographicTest, CalculatePredictedsFillsSevenTypes)
{
    // FEV6 and PIF are not calculated. Setting them first shows that the calculation leaves them
    // alone instead of clearing them.
    Header().setPredicteds(ortFEV6, 4.1f);
    Header().setPredicteds(ortPIF, 300);
    Header().setSex(tsMale);
    Header().setAge(40);
    Header().setHeight(1.75f);
    Header().CalculatePredicteds();
    EXPECT_FLOAT_EQ(Locked().Predicted(), 550.5f);
    EXPECT_FLOAT_EQ(Locked().getPredicteds(ortFEV1), 3.875f);
    EXPECT_FLOAT_EQ(Locked().getPredicteds(ortFEF2575), 249.78f);
    EXPECT_EQ(Locked().getPredicteds(ortFEV6), 4.1f);
    EXPECT_EQ(Locked().getPredicteds(ortPIF), 300);
    EXPECT_EQ(Locked().getPredicteds(ortFEF25), 0);
    // The text is the whole number nearest to 550.5, with the half rounded up; rounding halves to
    // the even number would give 550.
    EXPECT_EQ(Locked().PredictedText(), "551");
}

// Height is the one input left out. The calculation raises before it stores anything, so the
// earlier 400 survives; checkPredictedData() tells beforehand that the data is incomplete.
TEST_F(DemographicTest, CalculatePredictedsWithoutHeightStoresNothing)
{
    Header().setPredicteds(ortPEF, 400);
    Header().setSex(tsMale);
    Header().setAge(40);
    EXPECT_FALSE(Locked().checkPredictedData());
    EXPECT_THROW(Header().CalculatePredicteds(), Exception);
    EXPECT_EQ(Locked().Predicted(), 400);
}

TEST_F(DemographicTest, CopyMakesAnEqualHeader)
{
    Fill(Header());
    TDemographicContainer copy;
    copy.Editable()->Copy(Locked());
    EXPECT_TRUE(copy.Locked()->EqualTo(Locked()));
    // Fill() sets no upper limit, so this is a new difference, and one changed limit is enough to
    // break equality.
    copy.Editable()->setUpperLimits(ortFEV1, 4);
    EXPECT_FALSE(copy.Locked()->EqualTo(Locked()));
}

// Unset identities, dates and names leave no element behind. The two database flags remain even
// when false, because "false" is text and not an empty element.
TEST_F(DemographicTest, NewHeaderWritesOnlyTheDatabaseFlagsAndTheSettings)
{
    pugi::xml_document document = WrittenDocument(Locked());
    QStringList names;
    for (pugi::xml_node node : document.first_child().children())
        names << NodeName(node);
    EXPECT_EQ(names, QStringList({"ineprdatabase", "ininternetdatabase", "interpretation"}));
}

TEST_F(DemographicTest, XMLRoundTripKeepsEveryWrittenValue)
{
    Fill(Header());
    pugi::xml_document document = WrittenDocument(Locked());
    EXPECT_EQ(ValueAsString(document.first_child().child("halfscale")), "Not Sure");
    EXPECT_EQ(ValueAsString(document.first_child().child("dob")), "1961-05-17");
    TDemographicContainer read;
    read.Editable()->ReadFromXML(document.first_child(), RaisingSink());
    EXPECT_TRUE(read.Locked()->EqualTo(Locked()));
    // Equality leaves the custom timelines out; they are read all the same.
    EXPECT_TRUE(read.Locked()->CustomTimelines()->Equal(*Locked().CustomTimelines()));
    EXPECT_EQ(read.Locked()->SupplementalInformation()->getName(1), "a=b & c");
    EXPECT_TRUE(read.Locked()->Jobs()->getBoolObject(0));
    EXPECT_FALSE(read.Locked()->Jobs()->getBoolObject(1));
}

// A wrong item costs one message and is left out, while the reading goes on. Item names are
// matched with regard to case: "Job" is refused where "job" is accepted.
TEST_F(DemographicTest, ListItemsOfAnotherNameAreReportedAndSkipped)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, "<demographic><jobs><Job><name>Baker</name></Job><job><name>Nurse</name>"
                                   "</job><job/></jobs><treatments><drug/></treatments>"
                                   "<supplementalinformations><supplementalinformation><name>Pets</name>"
                                   "</supplementalinformation></supplementalinformations></demographic>");
    TRecordingSink sink;
    Header().ReadFromXML(document.first_child(), sink);
    EXPECT_EQ(sink.Messages,
              QStringList({"Invalid XML: Only \"job\" nodes allowed under \"jobs\"",
                           "InvalidXML: Only \"treatment\" nodes allowed under \"treatments\""}));
    // A job without its name reads as an empty text; an entry without its value as an empty value.
    EXPECT_EQ(Locked().Jobs()->CommaText(), "Nurse, ");
    EXPECT_EQ(Locked().SupplementalInformation()->getByIndex(0), "Pets=");
}

TEST_F(DemographicTest, ReaderMendsZeroIdentitiesAndIgnoresCaseOfNames)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document,
                         "<demographic><internetrecordid>0</internetrecordid>"
                         "<PosGS>Positive Bronchial Challenge</PosGS><SEX>Male</SEX></demographic>");
    // A new header already holds -1, so the identity is set to 5 first. The -1 found afterwards
    // can then only come from reading the 0.
    Header().setInternetRecordID(5);
    Header().ReadFromXML(document.first_child(), RaisingSink());
    EXPECT_EQ(Locked().InternetRecordID(), -1);
    EXPECT_EQ(Locked().PosGSReason(), pgsChallenge);
    EXPECT_EQ(Locked().Sex(), tsMale);
}

// One bad value each for sex, half scale, age and height. All four raise an exception instead of
// going to the sink or falling back to a default.
TEST_F(DemographicTest, ReaderRaisesOnBadValues)
{
    const char *bad[] = {"<demographic><sex>Man</sex></demographic>",
                         "<demographic><halfscale>Maybe</halfscale></demographic>",
                         "<demographic><age>forty</age></demographic>",
                         "<demographic><height>tall</height></demographic>"};
    for (const char *text : bad) {
        // Adds the XML text to a failure message, which would otherwise not tell which round of
        // the loop failed.
        SCOPED_TRACE(text);
        pugi::xml_document document;
        XMLDocumentFromBytes(document, text);
        EXPECT_THROW(Header().ReadFromXML(document.first_child(), RaisingSink()), Exception);
    }
}

} // namespace
