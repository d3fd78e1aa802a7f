/*
 * Checks a set of interpretation settings on its own, without a header: the recommended and solar
 * presets, the long and short descriptions, equality, the two ways of copying, the announcements
 * and the XML form. Most tests build a container, change the set through the editable view and
 * read it through the locked one. A listener registered after the preparation records the
 * announcements in order, so whole sequences can be compared. The XML tests go through text, not
 * through a shared document tree.
 */
#include "foundation/uusermessagestoreinmemory.h"
#include "record/readproblems.h"
#include "record/uobjects_interpretation.h"
#include "record/xmlvalues.h"
#include "recordtesthelpers.h"

#include <gtest/gtest.h>

namespace {

// Records what a set announces to its clients.
class TListener
{
public:
    // Needs a notifier that outlives the listener, because only a reference is kept and the
    // destructor uses it again.
    explicit TListener(INotifier &notifier) : FNotifier(notifier)
    {
        FNotifier.RegisterClient(TListNotificationFunction::Of<&TListener::Changed>(this));
    }
    // Locals are destroyed in reverse order, so a listener declared after its container
    // unregisters while the set still exists.
    ~TListener() { FNotifier.UnRegisterClient(TListNotificationFunction::Of<&TListener::Changed>(this)); }
    // Keeps type and order, so a test can tell a single batch from a run of edits.
    void Changed(TListNotificationType type) { Heard.push_back(type); }

    std::vector<TListNotificationType> Heard;

private:
    INotifier &FNotifier;
};

// Recommended settings with the one exposure a record read without exposures gets.
void Recommended(TInterpretation &settings)
{
    settings.setAsReccomended();
    // The preset adds no exposure to an empty list, so the exposure has to be added separately.
    settings.WorkExposures()->Add(UnknownExposure, true, DefaultColour(0));
}

// Gives the whole document as text, with the settings below a "demographic" element and the empty
// elements removed.
std::string Text(const TInterpretationReadOnly &settings)
{
    pugi::xml_document document;
    settings.AddNodes(document.append_child("demographic"));
    RemoveEmptyElements(document);
    return XMLDocumentToBytes(document, false).toStdString();
}

// Expects "interpretation" as the root element, unlike the text written above, where it lies below
// "demographic". With the default sink a test expects no reported problems; one that does expect
// them passes its own.
void Read(TInterpretation &settings, const char *xml, IProcessUserMessage &sink = RaisingSink())
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, QByteArray(xml));
    settings.ReadFromXML(document.child("interpretation"), sink);
}

} // namespace

// A bare set has no exposure at all, whereas the set of a new header has one. With nothing
// switched on, the linearity is the only part of the descriptions.
TEST(Interpretation, ANewSetIsAllZeros)
{
    TInterpretationContainer container;
    const TInterpretationReadOnly *settings = container.Locked();
    EXPECT_EQ(settings->Linear(), tsNotSure);
    EXPECT_EQ(settings->ReadingType(), ortPEF);
    EXPECT_FALSE(settings->Day());
    EXPECT_EQ(settings->LongOffLength(), 0);
    EXPECT_EQ(settings->WorkExposures()->Count(), 0);
    EXPECT_EQ(settings->Description(), QStringLiteral("Unknown Lineararity"));
    EXPECT_EQ(settings->VShortDescription(), QStringLiteral("L?"));
    EXPECT_FALSE(settings->AsBasicReccomended());
}

// The long and the short description are built from the same settings, so both have to change when
// a setting joins the text.
TEST(Interpretation, RecommendedSettingsAndTheirDescriptions)
{
    TInterpretationContainer container;
    Recommended(*container.Editable());
    const TInterpretationReadOnly *settings = container.Locked();
    EXPECT_EQ(settings->Description(),
              QStringLiteral("Linear, Unknown Exposure, Pseudo Day, Days Excluded, Readings Excluded"));
    EXPECT_EQ(settings->VShortDescription(), QStringLiteral("L1DDERE"));
    EXPECT_EQ(settings->LongOffLength(), 7);
    EXPECT_TRUE(settings->AsReccomended());
    EXPECT_TRUE(settings->AsBasicReccomended());
    EXPECT_FALSE(settings->ResearchOnly());
    container.Editable()->setLinear(tsNo);
    EXPECT_FALSE(settings->AsReccomended());
    // The basic check ignores the linearity while the full check demands it: turning it to "no"
    // fails the second and not the first.
    EXPECT_TRUE(settings->AsBasicReccomended());
}

// Each switch alone has to make a recommended set research only and so end both recommended
// states. The preset then has to undo it, with one exception.
TEST(Interpretation, EveryResearchSwitchMakesASetResearchOnly)
{
    // The order matters: the last entry is the one the preset does not undo. A new switch that the
    // preset clears belongs before it.
    const std::function<void(TInterpretation &)> switches[] = {
        [](TInterpretation &s) { s.setWakeBed(true); },
        [](TInterpretation &s) { s.setExcludeDaysWithFewReadings(true); },
        [](TInterpretation &s) { s.setCurbLongRest(true); },
        [](TInterpretation &s) { s.setCurbLongWork(true); },
        [](TInterpretation &s) { s.setCurbLongDayShifts(true); },
        [](TInterpretation &s) { s.setCurbLongAfternoonShifts(true); },
        [](TInterpretation &s) { s.setCurbLongNightShifts(true); },
        [](TInterpretation &s) { s.setLeftCurbLongRest(true); },
        [](TInterpretation &s) { s.setLeftCurbLongWork(true); },
        [](TInterpretation &s) { s.setCurbWorkDays(true); },
        [](TInterpretation &s) { s.setCurbRestDays(true); },
        [](TInterpretation &s) { s.setCurbReadings(true); },
        [](TInterpretation &s) { s.setCurbReadingsRandomly(true); },
        [](TInterpretation &s) { s.setLeftTrimLongOffs(true); },
        [](TInterpretation &s) { s.setRandomErrorAbsolute(true); },
        [](TInterpretation &s) { s.setMustHaveMeasures(TDFReadingTypes().set(ortPEF).set(ortFVC)); },
    };
    // A fresh container in each round keeps one switch from hiding the effect of another.
    for (size_t i = 0; i < std::size(switches); ++i) {
        TInterpretationContainer container;
        Recommended(*container.Editable());
        switches[i](*container.Editable());
        EXPECT_TRUE(container.Locked()->ResearchOnly()) << i;
        EXPECT_FALSE(container.Locked()->AsReccomended()) << i;
        EXPECT_FALSE(container.Locked()->AsBasicReccomended()) << i;
        container.Editable()->setAsReccomended();
        // True for index 15 alone: the required measures survive the preset, so that set stays
        // research only, while the fifteen switches before it are cleared.
        EXPECT_EQ(container.Locked()->ResearchOnly(), i == std::size(switches) - 1) << i;
    }
}

// Every changed value announces itself, and the preset adds one edit at the end even if nothing
// changed.
TEST(Interpretation, PresetsAnnounceEachChangeAndOneMore)
{
    TInterpretationContainer container;
    TListener listener(*container.Editable());
    // Linear, Day, both exclusions and the length of a long time off change.
    container.Editable()->setAsReccomended();
    // Five changed values and the closing edit make six. The parentheses build six equal elements;
    // the braces further down build a list of one.
    EXPECT_EQ(listener.Heard, std::vector<TListNotificationType>(6, lntEdit));
    listener.Heard.clear();
    container.Editable()->setAsReccomended();
    // The second call finds its values already in place, so only the closing edit is left.
    EXPECT_EQ(listener.Heard, std::vector<TListNotificationType>{lntEdit});
}

// The expected texts show that the order of the parts is fixed by the description and does not
// follow the order in which the values were set.
TEST(Interpretation, DescriptionsOfResearchFilters)
{
    struct Case
    {
        std::function<void(TInterpretation &)> set;
        const char *description;
        const char *shortDescription;
    };
    const Case cases[] = {
        {[](TInterpretation &s) {
             // The wake-bed part is followed by a space only, while the other parts are joined
             // with a comma and a space.
             s.setWakeBed(true);
             s.setCurbLongRest(true);
             s.setCurbLongRestAt(5);
         },
         "Wake - Bed Curb long off at 5 days", "WBCLO5"},
        {[](TInterpretation &s) {
             // The length of a long time off is shown here because left trimming is on. The
             // recommended set has a length of 7 too, but does not mention it.
             s.setLeftTrimLongOffs(true);
             s.setLeftTrimLongOffsAt(3);
             s.setLongOffLength(7);
         },
         "Left trim long offs at 3 days, long offs are 7days long", "LTLO 3 7"},
        {[](TInterpretation &s) {
             // The two forms order the parts differently: the long one names the work days (6)
             // before the rest days (4), the short one has CRD4 before CWD6.
             s.setCurbRestDays(true);
             s.setCurbRestDaysAt(4);
             s.setCurbWorkDays(true);
             s.setCurbWorkDaysAt(6);
             s.setExcludeDaysWithFewReadings(true);
             s.setExcludeDaysWithFewReadingsAt(2);
         },
         "Exclude days with few readings at 2 days, Curb work days at 6 days, Curb rest days at 4 days",
         "EDWFR2CRD4CWD6"},
        {[](TInterpretation &s) {
             // Curbing readings and curbing them randomly share the code CR, so in "CR4CR3" only
             // the position tells them apart: first the plain limit of 4, then the random limit of
             // 3.
             s.setCurbReadings(true);
             s.setCurbReadingsAt(4);
             s.setCurbReadingsRandomly(true);
             s.setCurbReadingsRandomlyAt(3);
             s.setLeftCurbLongWork(true);
             s.setLeftCurbLongWorkAt(2);
         },
         "Left curb long work at 2 days, Curb readings at 4 readings, Curb readings randomly at 3 readings",
         "RCLW2CR4CR3"},
        {[](TInterpretation &s) {
             // The lower range is given as a positive 10 and gets its minus sign in the text, so
             // the error runs from -10 to +20.
             s.setRandomErrorAbsolute(true);
             s.setRandomErrorAbsoluteLowerRange(10);
             s.setRandomErrorAbsoluteUpperRange(20);
             s.setRandomErrorAbsoluteStep(5);
         },
         "Adding Random Absolute Error between -10 and +20 in steps of 5", "ARAE-10+20step5"},
        {[](TInterpretation &s) {
             // The flag appears as "252" in both forms. The required measures follow, separated by
             // spaces and not by commas.
             s.setTFT(true);
             s.setMustHaveMeasures(TDFReadingTypes().set(ortPEF).set(ortFVC));
         },
         "252, Readings must have: PEF FVC", "252- PEF FVC"},
    };
    for (const Case &c : cases) {
        TInterpretationContainer container;
        // A linearity of "no" adds nothing to either text, so the expected strings hold only the
        // parts under test.
        container.Editable()->setLinear(tsNo);
        c.set(*container.Editable());
        EXPECT_EQ(container.Locked()->Description(), QLatin1String(c.description));
        EXPECT_EQ(container.Locked()->VShortDescription(), QLatin1String(c.shortDescription));
    }
}

// A limit counts even while its switch is off: the random curb is not in use here, yet 3 against 0
// makes the sets unequal.
TEST(Interpretation, EqualityLooksAtEveryValueAndExposure)
{
    TInterpretationContainer a;
    TInterpretationContainer b;
    Recommended(*a.Editable());
    Recommended(*b.Editable());
    EXPECT_TRUE(a.Locked()->EqualTo(*b.Locked()));
    b.Editable()->setCurbReadingsRandomlyAt(3);
    EXPECT_FALSE(a.Locked()->EqualTo(*b.Locked()));
    // Puts back the original value, so that the next inequality can only come from the exposure's
    // description, which is compared with regard to case.
    b.Editable()->setCurbReadingsRandomlyAt(0);
    b.Editable()->WorkExposures()->getWorkExposure(0)->setDescription(QStringLiteral("UNKNOWN EXPOSURE"));
    EXPECT_FALSE(a.Locked()->EqualTo(*b.Locked()));
}

// The settings are taken over, but the target keeps its own list of exposures. Only the included
// flag crosses over, for descriptions that match without regard to case.
TEST(Interpretation, CopyKeepWorkExposuresTakesOnlyTheFlags)
{
    TInterpretationContainer source;
    source.Editable()->setDay(true);
    source.Editable()->setCurbLongWork(true);
    source.Editable()->WorkExposures()->Add(QStringLiteral("FLOUR"), false, 1);
    source.Editable()->WorkExposures()->Add(QStringLiteral("Wood"), true, 2);

    TInterpretationContainer target;
    target.Editable()->WorkExposures()->Add(QStringLiteral("Dust"), true, 3);
    target.Editable()->WorkExposures()->Add(QStringLiteral("Flour"), true, 4);
    TListener listener(*target.Editable());
    target.Editable()->CopyKeepWorkExposures(*source.Locked());

    // The whole copy is announced as one batch, not as an edit for each value.
    EXPECT_EQ(listener.Heard, std::vector<TListNotificationType>{lntBatch});
    EXPECT_TRUE(target.Locked()->Day());
    EXPECT_TRUE(target.Locked()->CurbLongWork());
    const TWorkExposureListReadOnly *exposures = target.Locked()->WorkExposures();
    // Wood exists only in the source and is not added. Dust has no partner there and keeps its
    // flag. Flour matches FLOUR and becomes not included, but keeps its spelling and its colour 4.
    ASSERT_EQ(exposures->Count(), 2);
    EXPECT_TRUE(exposures->getWorkExposureReadOnly(0)->Included());
    EXPECT_FALSE(exposures->getWorkExposureReadOnly(1)->Included());
    EXPECT_EQ(exposures->getWorkExposureReadOnly(1)->Description(), QStringLiteral("Flour"));
    EXPECT_EQ(exposures->getWorkExposureReadOnly(1)->Colour(), 4);
}

// Unlike the copy that keeps the exposures, this one takes over the source's list as well, again
// with a single batch announcement.
TEST(Interpretation, CopyTakesEverythingAndAnnouncesOneBatch)
{
    TInterpretationContainer source;
    Recommended(*source.Editable());
    source.Editable()->setReadingType(ortFEV1);
    source.Editable()->setRandomErrorAbsoluteStep(0.5f);
    TInterpretationContainer target;
    TListener listener(*target.Editable());
    target.Editable()->Copy(*source.Locked());
    EXPECT_TRUE(target.Locked()->EqualTo(*source.Locked()));
    EXPECT_EQ(listener.Heard, std::vector<TListNotificationType>{lntBatch});

    // The target must own its exposures: a later change in the source may not show through.
    source.Editable()->WorkExposures()->getWorkExposure(0)->setIncluded(false);
    EXPECT_TRUE(target.Locked()->WorkExposures()->getWorkExposureReadOnly(0)->Included());
}

TEST(Interpretation, WritersAnnounceOnlyChanges)
{
    TInterpretationContainer container;
    TInterpretation *settings = container.Editable();
    TListener listener(*settings);
    settings->setDay(false);
    settings->setDay(true);
    settings->WorkExposures()->Add(QStringLiteral("Dust"), true, 0);
    // The first write repeats the value already held and is silent. The added exposure reaches the
    // set's client with the list's own type, lntAdd. The outer parentheses keep the macro from
    // splitting its arguments at the comma inside the braces.
    EXPECT_EQ(listener.Heard, (std::vector<TListNotificationType>{lntEdit, lntAdd}));
}

// The solar preset switches off the day and the exclusion of readings but leaves the linearity as
// it is. Dust, added as not included, ends up included.
TEST(Interpretation, SolarSettingsIncludeEveryExposure)
{
    TInterpretationContainer container;
    TInterpretation *settings = container.Editable();
    Recommended(*settings);
    settings->setLinear(tsNo);
    settings->WorkExposures()->Add(QStringLiteral("Dust"), false, 0);
    settings->setAsSolar();
    EXPECT_EQ(settings->Linear(), tsNo);
    EXPECT_FALSE(settings->Day());
    EXPECT_FALSE(settings->ExcludeReadings());
    EXPECT_TRUE(settings->WorkExposures()->Included(0));
    EXPECT_TRUE(settings->WorkExposures()->Included(1));
}

// The wake-bed switch and the required measures are set, yet neither appears in the text, and so a
// file does not keep them. A linearity of "yes" and the reading type PEF leave no element either.
TEST(InterpretationXML, OnlyTheStoredSettingsAreWritten)
{
    TInterpretationContainer container;
    Recommended(*container.Editable());
    container.Editable()->setWakeBed(true);
    container.Editable()->setMustHaveMeasures(TDFReadingTypes().set(ortPEF));
    // The colour is written as a decimal number: 8421631 is 0x8080FF, the value DefaultColour(0)
    // gives.
    EXPECT_EQ(
        Text(*container.Locked()),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><demographic><interpretation><dayinterpretation>true"
        "</dayinterpretation><excludemarkedranges>true</excludemarkedranges><excludemarkedreadings>true"
        "</excludemarkedreadings><twofivetwo>false</twofivetwo><workexposures><workexposure><name>Unknown "
        "Exposure</name><included>true</included><colour>8421631</colour></workexposure></workexposures>"
        "</interpretation></demographic>");
}

// The source differs from the recommended set in linearity, day, the TFT flag, reading type and
// exposures, so equality afterwards depends on those values having been read.
TEST(InterpretationXML, StoredSettingsReadBackEqual)
{
    TInterpretationContainer source;
    TInterpretation *settings = source.Editable();
    settings->setAsReccomended();
    settings->setLinear(tsNo);
    settings->setDay(false);
    settings->setExcludeRanges(true);
    settings->setTFT(true);
    settings->setReadingType(ortFEF2575);
    settings->WorkExposures()->Add(QStringLiteral("Flour"), false, 255);
    settings->WorkExposures()->Add(QStringLiteral("Dust"), true, 65535);

    pugi::xml_document document;
    source.Locked()->AddNodes(document.append_child("demographic"));
    RemoveEmptyElements(document);
    pugi::xml_document read;
    // Passing through bytes tests the written text and its parsing too, which handing over the
    // first document would skip.
    XMLDocumentFromBytes(read, XMLDocumentToBytes(document, false));
    TInterpretationContainer target;
    // Gives the target the same long time off of 7 as the source, a value the written text does
    // not contain. It also puts in an exposure that reading has to replace.
    Recommended(*target.Editable());
    target.Editable()->ReadFromXML(read.child("demographic").child("interpretation"), RaisingSink());
    EXPECT_TRUE(target.Locked()->EqualTo(*source.Locked()));
    // Reading types are stored in lower case. Reading depends on this: "FEV1" in capitals is
    // refused as an invalid type.
    EXPECT_NE(std::string(XMLDocumentToBytes(document, false).constData())
                  .find("<readingtype>fef2575</readingtype>"),
              std::string::npos);
}

// Reading replaces the list, so "Old" disappears even though the file names no exposures, and the
// included unknown exposure takes its place. The capital in "Linear" shows that element names are
// matched without regard to case.
TEST(InterpretationXML, ReadingWithoutExposuresGivesTheUnknownExposure)
{
    TInterpretationContainer container;
    container.Editable()->WorkExposures()->Add(QStringLiteral("Old"), false, 1);
    Read(*container.Editable(), "<interpretation><Linear>Not Sure</Linear></interpretation>");
    EXPECT_EQ(container.Locked()->Linear(), tsNotSure);
    const TWorkExposureListReadOnly *exposures = container.Locked()->WorkExposures();
    ASSERT_EQ(exposures->Count(), 1);
    EXPECT_EQ(exposures->getWorkExposureReadOnly(0)->Description(), QStringLiteral("Unknown Exposure"));
    EXPECT_TRUE(exposures->getWorkExposureReadOnly(0)->Included());
    EXPECT_EQ(exposures->getWorkExposureReadOnly(0)->Colour(), 8421631);
}

// A bad value ends the reading with an exception and nothing is rolled back: what came before it
// in the file stays in the set.
TEST(InterpretationXML, MalformedValuesRaiseAndKeepWhatWasRead)
{
    // The entry at index 2 is used again below and has to keep a valid day element before its bad
    // value.
    const TMalformedCase cases[] = {
        {"<interpretation><linear>yes</linear></interpretation>", "Error in T3S value"},
        {"<interpretation><dayinterpretation>true</dayinterpretation><readingtype>FEV1</readingtype>"
         "</interpretation>",
         "Invalid type in LowerCaseStringToReadingType: FEV1"},
        {"<interpretation><dayinterpretation>true</dayinterpretation><twofivetwo>x</twofivetwo></"
         "interpretation>",
         "Cannot convert value to bool"},
    };
    for (const TMalformedCase &c : cases) {
        TInterpretationContainer container;
        EXPECT_EQ(RaisedMessage([&] { Read(*container.Editable(), c.xml); }), QLatin1String(c.message))
            << c.xml;
    }
    TInterpretationContainer container;
    EXPECT_THROW(Read(*container.Editable(), cases[2].xml), Exception);
    // The day was read as true before "x" raised, and a new set starts with false, so this value
    // comes from the interrupted reading.
    EXPECT_TRUE(container.Locked()->Day());

    TProcessUserMessagesStoreInMemory sink(QStringLiteral("read"));
    Read(*container.Editable(), "<interpretation><workexposures><exposure/></workexposures></interpretation>",
         sink);
    EXPECT_EQ(sink.UserMessages().size(), 1);
    EXPECT_EQ(container.Locked()->WorkExposures()->Count(), 1);
}
