#include "integration/udmniosh.h"

#include "databasefolder.h"
#include "foundation/sysutils.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "integration/udatarows.h"
#include "record/uobjects_record.h"

#include "support/qtprinters.h"
#include "support/recordroundtrip.h"

#include <gtest/gtest.h>

namespace {

const QString TestDescrHeading = QStringLiteral(
    "Name,birthdate,height,weight,gender,smoker,ethnic,asthma,Date,PatientID,SerNr,RecNum,AutoQCOn");
const QString TrialHeading = QStringLiteral("SerNr,RecNum,PrePost,Date,PEF,FEV1,FEV6,FVC,FEF25,FEF50,FEF75,"
                                            "FEF2575,FEV3,PIF,Accept,CuFVLen,CurveFV,CuVTLen,CurveVT");
const QString PrePostHeading = QStringLiteral("recnum,sernr,qcgrade");
const QString Demographics = QStringLiteral("\"1960-05-01 00:00:00\",172,80,1,0,1,0");

// One test of TestDescr: serial number 1, the demographics as given.
QString TestRow(const QString &name, const QString &date, const QString &codes, int recNum, int autoQC = 0,
                const QString &demographics = Demographics)
{
    return QStringLiteral("\"%1\",%2,\"%3\",\"%4\",1,%5,%6")
        .arg(name, demographics, date, codes)
        .arg(recNum)
        .arg(autoQC);
}

// One ordinary blow of a test.
QString TrialRow(int recNum, const QString &date, const QString &pef, int accept = 1,
                 const QString &curves = ",,,", int prePost = 0)
{
    return QStringLiteral("1,%1,%2,\"%3\",%4,-3.1,-3.5,-3.6,-5,-4,-2,-3,-3.4,-6,%5,%6")
        .arg(recNum)
        .arg(prePost)
        .arg(date, pef)
        .arg(accept)
        .arg(curves);
}

class EasyOneTest : public ::testing::Test
{
protected:
    // Writes the three tables, with no blows or grades unless given.
    void Tables(const QStringList &tests, const QStringList &trials = {}, const QStringList &grades = {})
    {
        Database.Table("TestDescr", QStringList{TestDescrHeading} + tests);
        Database.Table("Trial", QStringList{TrialHeading} + trials);
        Database.Table("prepost", QStringList{PrePostHeading} + grades);
    }
    void Convert()
    {
        TCSVFolderTableSource source = Database.Source();
        TdmNIOSH::Convert(source, Sink, Records);
    }
    // The record's events, each as its kind's letter and its date-time.
    QStringList Events(int record) const
    {
        const TSpirometryListReadOnly &timeline =
            *Records.at(static_cast<size_t>(record))->Locked()->Timeline();
        QStringList events;
        for (int i = 0; i < timeline.Count(); ++i) {
            const TSpirometryItemReadOnly &item = *timeline.getSpirometryReadOnly(i);
            const char *kinds[] = {"?", "W", "S", "E", "B"};
            if (item.ItemType() != oeReading)
                events << QLatin1String(kinds[item.ItemType() <= oeGoToBed ? item.ItemType() : 0]) +
                              QLatin1Char(' ') + FormatDateTime(QStringLiteral("dd hh:nn"), item.DateTime());
        }
        return events;
    }
    QStringList Messages() const
    {
        QStringList texts;
        for (const TStoreUserMessage &message : Sink.UserMessages())
            texts << message.MessageText();
        if (Sink.hasStatus(QStringLiteral("error")))
            texts << QStringLiteral("(error)");
        return texts;
    }

    TDatabaseFolder Database;
    TAnsweringChooser Chooser;
    TProcessUserMessagesStoreInMemory Sink{QStringLiteral("db.mdb")};
    TReadRecords Records;
};

} // namespace

// The codes of wake-up, start and end of work: a time met again within a minute adds nothing, the same
// time on a later day counts once the test is past it, and no time ("____", "0000", not two numbers)
// forgets the remembered one.
TEST_F(EasyOneTest, EventsFromTheTestsCodes)
{
    struct Case
    {
        const char *What;
        QStringList Tests; // date and codes of each test of one patient
        QStringList Events;
    };
    const Case cases[] = {
        {"the same wake-up on one day, then the next day only after its time",
         {"2024-03-04 08:00:00|0715", "2024-03-04 12:00:00|0716", "2024-03-05 07:00:00|0715",
          "2024-03-05 09:00:00|0715", "2024-03-05 10:00:00|0715"},
         {"W 04 07:15", "W 05 07:15"}},
        {"no time forgets the wake-up",
         {"2024-03-04 08:00:00|0715", "2024-03-04 09:00:00|____", "2024-03-04 10:00:00|0715",
          "2024-03-04 11:00:00|0000", "2024-03-04 12:00:00|0715", "2024-03-04 13:00:00|ab15",
          "2024-03-04 14:00:00|0715", "2024-03-04 15:00:00|2575", "2024-03-04 16:00:00|0715"},
         {"W 04 07:15", "W 04 07:15", "W 04 07:15", "W 04 07:15", "W 04 07:15"}},
        {"a start later than its test and a day after the wake-up belongs to the day before",
         {"2024-03-05 06:00:00|____2200____"},
         {"S 04 22:00"}},
        {"a start later than its test within a day of the wake-up stays",
         {"2024-03-05 06:00:00|05302200____"},
         {"W 05 05:30", "S 05 22:00"}},
        {"a morning start before the wake-up moves 12 hours on; an afternoon one stays",
         {"2024-03-04 16:00:00|14000500____", "2024-03-05 16:00:00|14001300____"},
         {"W 04 14:00", "S 04 17:00", "S 05 13:00", "W 05 14:00"}},
        {"an end is placed against the placed start",
         {"2024-03-04 23:00:00|130014000300", "2024-03-05 23:00:00|130014001500"},
         {"W 04 13:00", "S 04 14:00", "E 04 15:00", "W 05 13:00", "S 05 14:00", "E 05 15:00"}},
        {"an end later than its test and a day after the start belongs to the day before",
         {"2024-03-04 08:00:00|07000800____", "2024-03-06 06:00:00|________1700"},
         {"W 04 07:00", "S 04 08:00", "E 05 17:00"}},
    };
    for (const Case &c : cases) {
        QStringList tests;
        for (int i = 0; i < c.Tests.size(); ++i)
            tests << TestRow("Ann Smith", c.Tests[i].section('|', 0, 0), c.Tests[i].section('|', 1), i + 1);
        Tables(tests);
        Records.clear();
        Convert();
        ASSERT_EQ(Records.size(), 1u) << c.What;
        EXPECT_EQ(Events(0), c.Events) << c.What;
    }
}

// Each patient's times start afresh: the second patient's wake-up at the time of day the first one last
// woke is not lost. A patient's rows are taken by name (letter case ignored) and date, whatever the
// table's order; a patient not chosen gets nothing and takes nothing.
TEST_F(EasyOneTest, EventsOfEachPatientStartAfresh)
{
    Tables({TestRow("Bob Brown", "2024-03-04 09:00:00", "0715", 1),
            TestRow("Ann Smith", "2024-03-05 07:00:00", "0715", 2),
            TestRow("ann smith", "2024-03-04 08:00:00", "0715", 3),
            TestRow("Cy Young", "2024-03-04 08:00:00", "0600", 4)});
    Chooser.Untick = QStringList{"Cy Young"};
    Convert();
    EXPECT_EQ(Chooser.Names, (QStringList{"Ann Smith", "Bob Brown", "Cy Young"}));
    ASSERT_EQ(Records.size(), 2u);
    EXPECT_EQ(Records[0]->PatientName(), "Ann Smith");
    EXPECT_EQ(Events(0), QStringList{"W 04 07:15"}) << "the 5th's test was taken before 07:15";
    EXPECT_EQ(Records[1]->PatientName(), "Bob Brown");
    EXPECT_EQ(Events(1), QStringList{"W 04 07:15"});
}

// Go-to-bed at each test graded 3 or 11, once per name, date and grade.
TEST_F(EasyOneTest, GoToBedFromTheQualityGrades)
{
    Tables({TestRow("Ann Smith", "2024-03-04 22:00:00", "", 1),
            TestRow("Ann Smith", "2024-03-05 22:30:00", "", 2),
            TestRow("Ann Smith", "2024-03-06 23:00:00", "", 3)},
           {}, {"1,1,3", "1,1,3", "2,1,11", "3,1,5", "3,2,3"});
    Convert();
    ASSERT_EQ(Records.size(), 1u);
    EXPECT_EQ(Events(0), (QStringList{"B 04 22:00", "B 05 22:30"}));
}

// A reading per test at its blows' date, its status from the automatic quality check; each blow with its
// values (signs reversed, flows in L/min) and its curves of 16-bit little-endian points; the reading's
// values from its good blows. Blows before or after a drug (PrePost not 0) are left out.
TEST_F(EasyOneTest, ReadingsWithTheirBlowsAndCurves)
{
    Tables({TestRow("Ann Smith", "2024-03-04 08:00:00", "", 1, 1),
            TestRow("Ann Smith", "2024-03-04 20:00:00", "", 2)},
           {TrialRow(1, "2024-03-04 08:01:00", "-7.5", 1, "2,0A00F6FF,3,64000000C8FF"),
            TrialRow(1, "2024-03-04 08:02:00", "-8", 0),
            TrialRow(1, "2024-03-04 08:03:00", "-9", 1, ",,,", 1),
            TrialRow(2, "2024-03-04 20:01:00", "-7", 1, "5,0A00F6FF,0,")});
    Convert();
    ASSERT_EQ(Records.size(), 1u);
    const TSpirometryListReadOnly &timeline = *Records[0]->Locked()->Timeline();
    ASSERT_EQ(timeline.Count(), 2);

    const TSpirometryReadingReadOnly &morning = *timeline.getReadingReadOnly(0);
    EXPECT_DOUBLE_EQ(morning.DateTime(), EncodeDateTime(2024, 3, 4, 8, 1, 0, 0));
    EXPECT_EQ(morning.Status(), rcsNotOK);
    ASSERT_EQ(morning.Blows()->Count(), 2);
    EXPECT_FLOAT_EQ(morning.getValue(ortPEF), 450) << "from the good blow alone";
    const TSpirometryBlowReadOnly &blow = *morning.Blows()->getReadOnly(0);
    EXPECT_EQ(blow.Good(), tsYes);
    EXPECT_EQ(morning.Blows()->getReadOnly(1)->Good(), tsNo);
    const float expected[] = {450, 3.1f, 3.4f, 3.5f, 3.6f, 300, 240, 120, 180, 360};
    for (int i = 0; i < ReadingTypeCount; ++i)
        EXPECT_FLOAT_EQ(blow.getValue(AllReadingTypes[i]), expected[i]) << i;
    ASSERT_EQ(blow.FVLoop()->NumDataPoints(), 2);
    EXPECT_FLOAT_EQ(blow.FVLoop()->getDataPointX(1), 0.03f);
    EXPECT_FLOAT_EQ(blow.FVLoop()->getDataPointY(0), -6);
    EXPECT_FLOAT_EQ(blow.FVLoop()->getDataPointY(1), 6);
    ASSERT_EQ(blow.VTGraph()->NumDataPoints(), 3);
    EXPECT_FLOAT_EQ(blow.VTGraph()->getDataPointX(2), 0.002f);
    EXPECT_FLOAT_EQ(blow.VTGraph()->getDataPointY(0), -1);
    EXPECT_FLOAT_EQ(blow.VTGraph()->getDataPointY(2), 0.56f);

    const TSpirometryReadingReadOnly &evening = *timeline.getReadingReadOnly(1);
    EXPECT_EQ(evening.Status(), rcsOK);
    EXPECT_FLOAT_EQ(evening.getValue(ortPEF), 420);
    EXPECT_EQ(evening.Blows()->getReadOnly(0)->FVLoop()->NumDataPoints(), 2)
        << "a short curve keeps its points";
    EXPECT_EQ(evening.Blows()->getReadOnly(0)->VTGraph()->NumDataPoints(), 0);
}

// The header from the patient's first test in table order: names, meter, date of birth, height in
// metres, weight, sex, race and smoking; predicted values once age, sex and height allow. A value the
// database leaves empty stays unset.
TEST_F(EasyOneTest, HeaderFromTheFirstTest)
{
    struct Case
    {
        QString Demographics;
        TSex Sex;
        TPredictedRace Race;
        bool Smoker;
    };
    const Case cases[] = {
        {"\"1960-05-01 00:00:00\",172,80,1,1,0,0", tsFemale, orBlackAfrican, true},
        {"\"1960-05-01 00:00:00\",172,80,0,0,1,0", tsMale, orWhite, false},
        {"\"1960-05-01 00:00:00\",172,80,0,0,2,0", tsMale, orHispanic, false},
        {"\"1960-05-01 00:00:00\",172,80,0,0,3,0", tsMale, orAsian, false},
        {"\"1960-05-01 00:00:00\",172,80,0,0,4,0", tsMale, orOther, false},
        {"\"1960-05-01 00:00:00\",172,80,0,0,5,0", tsMale, orUnknown, false},
        {"\"1960-05-01 00:00:00\",172,80,,,,", tsUnknown, orUnknown, false},
    };
    for (const Case &c : cases) {
        Tables({TestRow("Ann Mary Smith", "2024-03-04 08:00:00", "", 1, 0, c.Demographics),
                TestRow("Ann Mary Smith", "2024-03-05 08:00:00", "", 2, 0,
                        "\"1970-01-01 00:00:00\",150,60,1,1,1,0")});
        Records.clear();
        Convert();
        ASSERT_EQ(Records.size(), 1u);
        const TSpirometryRecordReadOnly &record = *Records[0]->Locked();
        const TDemographicReadOnly &header = *record.Demographic();
        EXPECT_EQ(header.FirstName(), "Ann");
        EXPECT_EQ(header.MiddleNames(), "Mary");
        EXPECT_EQ(header.FamilyName(), "Smith");
        EXPECT_EQ(header.MeterType(), omEasyOne);
        EXPECT_DOUBLE_EQ(header.DOB(), EncodeDate(1960, 5, 1));
        EXPECT_FLOAT_EQ(header.Height(), 1.72f);
        EXPECT_FLOAT_EQ(record.VHeader()->Weight(), 80);
        EXPECT_EQ(header.Sex(), c.Sex) << c.Demographics.toStdString();
        EXPECT_EQ(header.Race(), c.Race) << c.Demographics.toStdString();
        EXPECT_EQ(record.VHeader()->Smoker(), c.Smoker) << c.Demographics.toStdString();
        EXPECT_TRUE(Records[0]->Locked()->Modified());
    }
}

// The age is the whole years from the date of birth to the earliest reading, whatever the order of the
// tests, with the predicted values of that age; without a date of birth there is neither.
TEST_F(EasyOneTest, AgeAndPredictedValuesAtTheEarliestReading)
{
    TSpirometryRecordContainer expected;
    TDemographic &woman = *expected.Editable()->Demographic();
    woman.setSex(tsFemale);
    woman.setHeight(1.72f);
    woman.setRace(orWhite);
    woman.setAge(43);
    woman.CalculatePredicteds();
    ASSERT_GT(woman.getPredicteds(ortPEF), 0);
    const struct
    {
        QString Birthdate;
        int Age;
        float PredictedPEF;
    } cases[] = {{"\"1970-05-12 00:00:00\"", 43, woman.getPredicteds(ortPEF)}, {"", 0, 0}};
    for (const auto &c : cases) {
        const QString demographics = c.Birthdate + ",172,80,1,0,1,0";
        Tables({TestRow("Ann Smith", "2015-03-01 08:00:00", "", 1, 0, demographics),
                TestRow("Ann Smith", "2014-03-01 08:00:00", "", 2, 0, demographics)},
               {TrialRow(1, "2015-03-01 08:01:00", "-7.5"), TrialRow(2, "2014-03-01 08:01:00", "-7")});
        Records.clear();
        Convert();
        ASSERT_EQ(Records.size(), 1u);
        const TDemographicReadOnly &header = *Records[0]->Locked()->Demographic();
        EXPECT_EQ(header.Age(), c.Age) << c.Birthdate.toStdString();
        EXPECT_FLOAT_EQ(std::max(header.getPredicteds(ortPEF), 0.0f), c.PredictedPEF)
            << c.Birthdate.toStdString();
        // The computed predicted values are saved with every digit they have.
        EXPECT_EQ(SaveAndReopenProblem(*Records[0]), QString()) << c.Birthdate.toStdString();
    }
}

// The chooser's captions; Cancel reports and converts nothing; no name ticked converts nothing silently;
// the records come in the chooser's order, each with its child of the sink, while the wait bar counts
// every chosen patient in each of the three passes.
TEST_F(EasyOneTest, ChoosingThePatients)
{
    Tables({TestRow("Bob Brown", "2024-03-04 08:00:00", "0700", 1),
            TestRow("Ann Smith", "2024-03-04 08:00:00", "0700", 2)},
           {TrialRow(1, "2024-03-04 08:00:00", "-7"), TrialRow(2, "2024-03-04 08:00:00", "-7")},
           {"1,1,3", "2,1,3"});
    Chooser.Cancel = true;
    Convert();
    EXPECT_EQ(Chooser.Caption, "EasyOne database conversion");
    EXPECT_EQ(Chooser.Title, "Please choose the patients to open from this database");
    EXPECT_TRUE(Records.empty());
    EXPECT_EQ(Messages(), (QStringList{"Cancelled by user", "(error)"}));

    TProcessUserMessagesStoreInMemory quiet(QStringLiteral("db.mdb"));
    Chooser.Cancel = false;
    Chooser.Untick = QStringList{"Ann Smith", "Bob Brown"};
    TCSVFolderTableSource source = Database.Source();
    TdmNIOSH::Convert(source, quiet, Records);
    EXPECT_TRUE(Records.empty());
    EXPECT_TRUE(quiet.UserMessages().isEmpty());
    EXPECT_EQ(quiet.childProcessorCount(), 0);

    TCountingWaitBar bar;
    Chooser.Untick.clear();
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("db.mdb"));
    TdmNIOSH::Convert(source, sink, Records);
    ASSERT_EQ(Records.size(), 2u);
    EXPECT_EQ(Records[0]->PatientName(), "Ann Smith");
    EXPECT_EQ(sink.getChildProcessor(1)->GetTitle(), "Bob Brown");
    EXPECT_EQ(bar.Max, 6);
    EXPECT_EQ(bar.Steps, 6);
    EXPECT_FALSE(bar.Running);
}

// A database without EasyOne's tables is of another kind; missing tables or columns, a value that does
// not convert and a curve that is no list of points raise before any record is handed over.
TEST_F(EasyOneTest, FailuresRaiseAndHandNothingOver)
{
    Database.Table("patient_details", {"id", "1"});
    TCSVFolderTableSource source = Database.Source();
    EXPECT_THROW(TdmNIOSH::Convert(source, Sink, Records), EFileOfAnotherKind);

    const QString ann = TestRow("Ann Smith", "2024-03-04 08:00:00", "", 1);
    struct Case
    {
        const char *What;
        QStringList Tests, Trials;
        const char *Message;
        bool Chosen;
    };
    const Case cases[] = {
        {"a missing column", {}, {}, "Field 'CurveVT' not found", false},
        {"a date that does not convert",
         {TestRow("Ann Smith", "04/03/2024", "", 1)},
         {},
         "'04/03/2024' is not a valid date and time",
         true},
        {"a value that does not convert",
         {ann},
         {TrialRow(1, "2024-03-04 08:00:00", "fast")},
         "'fast' is not a valid floating point value",
         true},
        {"a curve of an odd number of bytes",
         {ann},
         {TrialRow(1, "2024-03-04 08:00:00", "-7", 1, "2,0A00F6,0,")},
         "The flow-volume curve of the blow at 04/03/2024 08:00:00 is not a list of 2-byte points",
         true},
    };
    for (const Case &c : cases) {
        Tables(c.Tests, c.Trials);
        if (QString::fromLatin1(c.What) == "a missing column")
            Database.Table("Trial",
                           {"SerNr,RecNum,PrePost,Date,PEF,FEV1,FEV6,FVC,FEF25,FEF50,FEF75,FEF2575,FEV3,PIF,"
                            "Accept,CuFVLen,CurveFV,CuVTLen"});
        Chooser.Asked = 0;
        try {
            Convert();
            ADD_FAILURE() << c.What;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message)) << c.What;
        }
        EXPECT_TRUE(Records.empty()) << c.What;
        EXPECT_EQ(Chooser.Asked, c.Chosen ? 1 : 0) << c.What;
    }
}
