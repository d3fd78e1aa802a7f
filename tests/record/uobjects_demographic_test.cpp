#include "uobjects_demographic.h"

#include "xmlvalues.h"

#include <gtest/gtest.h>

namespace {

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
    DemographicTest()
    {
        Header().Notifier()->RegisterClient(TListNotificationFunction::Of<&TEditCounter::Changed>(&Edits));
    }

    TDemographic &Header() { return *Container.Editable(); }
    const TDemographicReadOnly &Locked() { return *Container.Locked(); }

    // A header with every written value set to something other than its default.
    static void Fill(TDemographic &h)
    {
        h.setID(QStringLiteral("H123456"));
        h.setFirstName(QStringLiteral("Zoë"));
        h.setMiddleNames(QStringLiteral("Ann Marie"));
        h.setFamilyName(QStringLiteral("Ó Briain"));
        h.setDOB(EncodeDate(1961, 5, 17));
        h.setAge(52);
        h.setSex(tsFemale);
        h.setRace(orAfroCaribbean);
        h.setHeight(1.62f);
        h.setMeterType(omOtherLinear);
        h.setMeterName(QStringLiteral("Home-made meter"));
        h.setMeterSerialNumber(QStringLiteral("SN-77"));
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
    }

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
}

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
    EXPECT_EQ(Edits.Count, 2);
}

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
    EXPECT_EQ(Locked().PatientName(), "Ann  Lee");
}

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

TEST_F(DemographicTest, MeterNameBelongsOnlyToOtherMeters)
{
    Header().setMeterType(omEasyOne);
    Header().setMeterName(QStringLiteral("Mine"));
    EXPECT_EQ(Locked().MeterName(), "");
    EXPECT_EQ(Locked().IsMeterLinear(), tsYes);

    TDemographicContainer other;
    other.Editable()->setMeterType(omEasyOne);
    other.Editable()->setMeterName(QStringLiteral("Theirs"));
    EXPECT_TRUE(Locked().EqualTo(*other.Locked()));

    Header().setMeterType(omOtherNonLinear);
    EXPECT_EQ(Locked().MeterName(), "Mine");
    EXPECT_EQ(Locked().IsMeterLinear(), tsNo);
    EXPECT_FALSE(Locked().EqualTo(*other.Locked()));
}

TEST_F(DemographicTest, LimitsReadZeroInBasicMode)
{
    Header().setLowerLimits(ortPEF, 250);
    EXPECT_EQ(Edits.Count, 1);
    EXPECT_EQ(Locked().getLowerLimits(ortPEF), 0);
    Header().setLowerLimits(ortPEF, 0);
    EXPECT_EQ(Edits.Count, 1);
    EXPECT_THROW(Locked().getUpperLimits(static_cast<TDFReadingType>(10)), ERangeError);
    EXPECT_THROW(Header().setPredicteds(static_cast<TDFReadingType>(10), 1), ERangeError);
}

TEST_F(DemographicTest, CalculatePredictedsFillsSevenTypes)
{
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
    EXPECT_EQ(Locked().PredictedText(), "551");
}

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
    copy.Editable()->setUpperLimits(ortFEV1, 4);
    EXPECT_FALSE(copy.Locked()->EqualTo(Locked()));
}

TEST_F(DemographicTest, NewHeaderWritesOnlyTheDatabaseFlags)
{
    pugi::xml_document document = WrittenDocument(Locked());
    QStringList names;
    for (pugi::xml_node node : document.first_child().children())
        names << NodeName(node);
    EXPECT_EQ(names, QStringList({"ineprdatabase", "ininternetdatabase"}));
}

TEST_F(DemographicTest, XMLRoundTripKeepsEveryWrittenValue)
{
    Fill(Header());
    pugi::xml_document document = WrittenDocument(Locked());
    EXPECT_EQ(ValueAsString(document.first_child().child("halfscale")), "Not Sure");
    EXPECT_EQ(ValueAsString(document.first_child().child("dob")), "1961-05-17");
    TDemographicContainer read;
    read.Editable()->ReadFromXML(document.first_child(), nullptr);
    EXPECT_TRUE(read.Locked()->EqualTo(Locked()));
}

TEST_F(DemographicTest, ReaderMendsZeroIdentitiesAndIgnoresCaseOfNames)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document,
                         "<demographic><internetrecordid>0</internetrecordid>"
                         "<PosGS>Positive Bronchial Challenge</PosGS><SEX>Male</SEX></demographic>");
    Header().setInternetRecordID(5);
    Header().ReadFromXML(document.first_child(), nullptr);
    EXPECT_EQ(Locked().InternetRecordID(), -1);
    EXPECT_EQ(Locked().PosGSReason(), pgsChallenge);
    EXPECT_EQ(Locked().Sex(), tsMale);
}

TEST_F(DemographicTest, ReaderRaisesOnBadValues)
{
    const char *bad[] = {"<demographic><sex>Man</sex></demographic>",
                         "<demographic><halfscale>Maybe</halfscale></demographic>",
                         "<demographic><age>forty</age></demographic>",
                         "<demographic><height>tall</height></demographic>"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        pugi::xml_document document;
        XMLDocumentFromBytes(document, text);
        EXPECT_THROW(Header().ReadFromXML(document.first_child(), nullptr), Exception);
    }
}

} // namespace
