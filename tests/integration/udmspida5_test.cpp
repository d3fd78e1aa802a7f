#include "integration/udmspida5.h"

#include "databasefolder.h"
#include "foundation/sysutils.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_record.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

const QString PatientHeading =
    QStringLiteral("id,first_name,last_name,dob,medication,height,sex,weight,race,smoker,occupation");
const QString TestHeading =
    QStringLiteral("INDEX,FEV1,FEV3,FEV6,FVC,PEF,FEF25,FEF50,FEF75,FEF25-75,PIF,GRAPH_TYPE,"
                   "FVL_COUNT,VTL_COUNT,FVL_XSCALE,FVL_YSCALE,VTL_XSCALE,VTL_YSCALE,FVL,VTL");

QString ExamHeading()
{
    QString heading = QStringLiteral("ID,DATE");
    for (int n = 1; n <= 30; ++n)
        heading += QStringLiteral(",TEST%1").arg(n);
    return heading;
}

// An exam of the patient with the test results at its first places.
QString Exam(int id, const QString &date, const QList<int> &tests)
{
    QString line = QStringLiteral("%1,\"%2\"").arg(id).arg(date);
    for (int n = 0; n < 30; ++n)
        line += n < tests.size() && tests[n] ? QStringLiteral(",%1").arg(tests[n]) : QStringLiteral(",");
    return line;
}

// A test result with FEV1 345 and PEF 750, or the values and curves given.
QString Result(int index, const QString &values = QStringLiteral("345,360,370,380,750,500,400,200,300,600"),
               const QString &curves = QStringLiteral("0,0,\"\",\"\""))
{
    return QStringLiteral("%1,%2,1,%3")
        .arg(index)
        .arg(values)
        .arg(curves.section(',', 0, 1) + ",10,10,10,10," + curves.section(',', 2));
}

const QString Ann =
    QStringLiteral("1,\"Ann\",\"Smith\",\"1960-05-01 00:00:00\",\"salbutamol\",172,1,8050,1,1,\"baker\"");

class Spida5Test : public ::testing::Test
{
protected:
    void Tables(const QStringList &patients, const QStringList &exams = {}, const QStringList &results = {})
    {
        Database.Table("patient_details", QStringList{PatientHeading} + patients);
        Database.Table("EXAM_RESULTS", QStringList{ExamHeading()} + exams);
        Database.Table("TEST_RESULTS", QStringList{TestHeading} + results);
    }
    void Convert()
    {
        TCSVFolderTableSource source = Database.Source();
        TdmSpida5::Convert(source, QStringLiteral("/clinic/spida.mdb"), Sink, Records);
    }
    static QStringList Messages(const IStoreUserMessages &sink)
    {
        QStringList texts;
        for (const TStoreUserMessage &message : sink.UserMessages())
            texts << message.MessageText();
        if (sink.hasStatus(QStringLiteral("error")))
            texts << QStringLiteral("(error)");
        return texts;
    }
    const TSpirometryReadingReadOnly &Reading(int record, int i) const
    {
        return *Records.at(static_cast<size_t>(record))->Locked()->Timeline()->getReadingReadOnly(i);
    }

    TDatabaseFolder Database;
    TAnsweringChooser Chooser;
    TProcessUserMessagesStoreInMemory Sink{QStringLiteral("spida.mdb")};
    TReadRecords Records;
};

QStringList Points(const TSpirometryGraphReadOnly &curve)
{
    QStringList points;
    for (int i = 0; i < curve.NumDataPoints(); ++i)
        points << QStringLiteral("%1 %2").arg(curve.getDataPointX(i)).arg(curve.getDataPointY(i));
    return points;
}

} // namespace

// The header from the patient's details: names, id, job, treatment, meter, date of birth, height in
// metres, weight in hundredths, sex, smoking, the database's file name, and the age at the first reading.
TEST_F(Spida5Test, HeaderFromThePatientsDetails)
{
    Tables({Ann}, {Exam(1, "2024-03-04 08:00:00", {7})}, {Result(7)});
    Convert();
    EXPECT_EQ(Chooser.Names, QStringList{"Smith, Ann, 01/05/1960"});
    ASSERT_EQ(Records.size(), 1u);
    const TSpirometryRecordReadOnly &record = *Records[0]->Locked();
    const TDemographicReadOnly &header = *record.Demographic();
    EXPECT_EQ(header.FirstName(), "Ann");
    EXPECT_EQ(header.FamilyName(), "Smith");
    EXPECT_EQ(header.ID(), "1");
    EXPECT_EQ(header.Jobs()->getByIndex(0), "baker");
    EXPECT_EQ(header.Treatments()->getByIndex(0), "salbutamol");
    EXPECT_EQ(header.MeterType(), omSpida5);
    EXPECT_DOUBLE_EQ(header.DOB(), EncodeDate(1960, 5, 1));
    EXPECT_FLOAT_EQ(header.Height(), 1.72f);
    EXPECT_FLOAT_EQ(record.VHeader()->Weight(), 80.5f);
    EXPECT_EQ(header.Sex(), tsFemale);
    EXPECT_EQ(header.Race(), orUnknown) << "race 1 is none of Spida 5's codes";
    EXPECT_TRUE(record.VHeader()->Smoker());
    EXPECT_EQ(record.VHeader()->ConvertedFromFilename(), "/clinic/spida.mdb");
    EXPECT_EQ(header.Age(), 63);
    EXPECT_TRUE(record.Modified());

    const struct
    {
        const char *Race;
        TPredictedRace Expected;
    } races[] = {{"0", orWhite}, {"2", orBlackAfrican}, {"3", orHispanic}, {"4", orAsian},
                 {"5", orOther}, {"6", orUnknown},      {"", orUnknown}};
    for (const auto &c : races) {
        Tables({QStringLiteral("1,\"Ann\",\"Smith\",,,172,0,8050,%1,0,").arg(QLatin1String(c.Race))});
        Records.clear();
        Convert();
        ASSERT_EQ(Records.size(), 1u);
        EXPECT_EQ(Records[0]->Locked()->Demographic()->Race(), c.Expected) << c.Race;
        EXPECT_EQ(Records[0]->Locked()->Demographic()->Sex(), tsMale);
    }
}

// A reading per test result at its exam's date: litres from hundredths, flows in L/min; each exam's
// results in the order of their places, one row for a result named twice; exams of other patients and
// results not there add nothing.
TEST_F(Spida5Test, ReadingsFromTheExamsTestResults)
{
    Tables({Ann, "2,\"Bob\",\"Brown\",,,,,,,,"},
           {Exam(1, "2024-03-05 08:00:00", {11, 10, 11, 99}), Exam(2, "2024-03-04 08:00:00", {12}),
            Exam(1, "2024-03-04 20:00:00", {0, 0, 0, 0, 12})},
           {Result(10), Result(11, "100,0,0,0,500,0,0,0,0,0"), Result(12, "200,0,0,0,600,0,0,0,0,0")});
    Chooser.Untick = QStringList{"Brown, Bob, "};
    Convert();
    ASSERT_EQ(Records.size(), 1u);
    const TSpirometryListReadOnly &timeline = *Records[0]->Locked()->Timeline();
    ASSERT_EQ(timeline.Count(), 3);
    EXPECT_DOUBLE_EQ(Reading(0, 0).DateTime(), EncodeDateTime(2024, 3, 4, 20, 0, 0, 0));
    EXPECT_FLOAT_EQ(Reading(0, 0).getValue(ortFEV1), 2);
    int blows = 0;
    QList<float> fev1;
    for (int i = 1; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(Reading(0, i).DateTime(), EncodeDateTime(2024, 3, 5, 8, 0, 0, 0));
        blows += Reading(0, i).Blows()->Count();
        fev1 << Reading(0, i).getValue(ortFEV1);
    }
    EXPECT_EQ(blows, 2);
    EXPECT_TRUE(fev1.contains(1.0f) && fev1.contains(3.45f));

    const TSpirometryReadingReadOnly &full = Reading(0, fev1.indexOf(3.45f) + 1);
    const TSpirometryBlowReadOnly &blow = *full.Blows()->getReadOnly(0);
    EXPECT_EQ(blow.Good(), tsNotSure);
    const float expected[] = {450, 3.45f, 3.6f, 3.7f, 3.8f, 300, 240, 120, 180, 360};
    for (int i = 0; i < ReadingTypeCount; ++i)
        EXPECT_FLOAT_EQ(blow.getValue(AllReadingTypes[i]), expected[i]) << i;
}

// Curves from pairs after (0, 0), scaled; a negative y is left out and the patient is told once. A
// count beyond the pairs, or a number that is not one, leaves that curve out with a message, and a value
// that does not read keeps those read before it; the conversion goes on.
TEST_F(Spida5Test, CurvesAndValuesThatDoNotRead)
{
    Tables({Ann},
           {Exam(1, "2024-03-04 08:00:00", {7}), Exam(1, "2024-03-04 09:00:00", {8}),
            Exam(1, "2024-03-04 10:00:00", {9}), Exam(1, "2024-03-04 11:00:00", {10}),
            Exam(1, "2024-03-04 12:00:00", {11})},
           {Result(7, "345,360,370,380,750,500,400,200,300,600",
                   "3,2,\"5, 10, 7, -3, 9, 20\",\"600\r\n10,1200 20\""),
            Result(8, "345,360,370,380,750,500,400,200,300,600", "4,1,\"5, 10, 7, 3, 9, 20\",\"1,x\""),
            Result(9, "345,abc,370,380,750,500,400,200,300,600", "0,0,,"),
            // A value past the readings' limit is that blow's problem; the conversion goes on.
            Result(10, "345,360,370,380,1e12,500,400,200,300,600", "0,0,,"), Result(11)});
    Convert();
    ASSERT_EQ(Records.size(), 1u);
    ASSERT_EQ(Sink.childProcessorCount(), 1);
    const QString invalid =
        QStringLiteral("Invalid graph data found. Some graphs will be missing some data points. This is a "
                       "Spida5 problem with "
                       "high peak flow readings. This problem only affects the graphs and not the readings.");
    EXPECT_EQ(
        Messages(*Sink.getChildProcessor(0)),
        (QStringList{"Could not read flow volume graph at index: 8. the curve holds 3 points where its count "
                     "says 4",
                     "Could not read volume time graph at index: 8. 'x' is not a valid integer value",
                     "Could not read blow at index: 9. 'abc' is not a valid floating point value",
                     "Could not read blow at index: 10. Readings over 2147483647are not allowed", invalid}));
    EXPECT_TRUE(Messages(Sink).isEmpty());

    QList<const TSpirometryBlowReadOnly *> blows;
    for (int i = 0; i < 3; ++i)
        blows << Reading(0, i).Blows()->getReadOnly(0);
    EXPECT_EQ(Points(*blows[0]->FVLoop()), (QStringList{"0 0", "0.5 60", "0.9 120"}));
    EXPECT_EQ(Points(*blows[0]->VTGraph()), (QStringList{"0 0", "1 1", "2 2"}));
    EXPECT_FALSE(blows[1]->FVLoopAvailable());
    EXPECT_FALSE(blows[1]->VTGraphAvailable());
    EXPECT_EQ(Points(*blows[2]->FVLoop()), QStringList{"0 0"});
    EXPECT_FLOAT_EQ(blows[2]->getValue(ortPEF), 450);
    EXPECT_FLOAT_EQ(blows[2]->getValue(ortFEV1), 3.45f);
    EXPECT_FLOAT_EQ(blows[2]->getValue(ortFEV3), 0);
    EXPECT_FLOAT_EQ(blows[2]->getValue(ortPIF), 0);
    ASSERT_EQ(Records[0]->Locked()->Timeline()->Count(), 5);
    EXPECT_FLOAT_EQ(Reading(0, 3).Blows()->getReadOnly(0)->getValue(ortPEF), 0);
    EXPECT_FLOAT_EQ(Reading(0, 4).getValue(ortPEF), 450);
}

// The display name: a missing part stays empty, and the time of birth shows when it is not midnight.
// Patients sharing a display name are one choice but keep a record each, with their own tests and a
// child of the sink each; the wait bar counts the records.
TEST_F(Spida5Test, DisplayNamesAndPatientsWhoShareOne)
{
    Tables({"3,\"Ann\",\"Smith\",\"1960-05-01 00:00:00\",,,,,,,", "5,,\"Jones\",,,,,,,,",
            "4,\"ANN\",\"SMITH\",\"1960-05-01 00:00:00\",,,,,,,",
            "6,\"Cy\",\"Adams\",\"1950-01-02 10:30:00\",,,,,,,"},
           {Exam(3, "2024-03-04 08:00:00", {7}), Exam(4, "2024-03-05 08:00:00", {8}),
            Exam(4, "2024-03-06 08:00:00", {9})},
           {Result(7), Result(8), Result(9)});
    Chooser.Untick = QStringList{"Adams, Cy, 02/01/1950 10:30:00"};
    TCountingWaitBar bar;
    Convert();
    EXPECT_EQ(Chooser.Names,
              (QStringList{"Adams, Cy, 02/01/1950 10:30:00", "Jones, , ", "Smith, Ann, 01/05/1960"}));
    ASSERT_EQ(Records.size(), 3u);
    EXPECT_EQ(Records[0]->Locked()->Demographic()->FamilyName(), "Jones");
    EXPECT_EQ(Records[1]->Locked()->Demographic()->ID(), "3");
    EXPECT_EQ(Records[1]->Locked()->Timeline()->Count(), 1);
    EXPECT_EQ(Records[2]->Locked()->Demographic()->ID(), "4");
    EXPECT_EQ(Records[2]->Locked()->Timeline()->Count(), 2);
    ASSERT_EQ(Sink.childProcessorCount(), 3);
    EXPECT_EQ(Sink.getChildProcessor(1)->GetTitle(), "Smith, Ann, 01/05/1960");
    EXPECT_EQ(Sink.getChildProcessor(2)->GetTitle(), "Smith, Ann, 01/05/1960");
    EXPECT_EQ(bar.Max, 3);
    EXPECT_EQ(bar.Steps, 2);
    EXPECT_FALSE(bar.Running);
}

// A database without Spida 5's tables is of another kind; a missing column raises before the choice;
// details that do not read are reported, then raised, with no record; Cancel converts nothing.
TEST_F(Spida5Test, FailuresAndCancel)
{
    Database.Table("TestDescr", {"Name", "\"Ann\""});
    TCSVFolderTableSource source = Database.Source();
    EXPECT_THROW(TdmSpida5::Convert(source, "db", Sink, Records), EFileOfAnotherKind);

    Tables({Ann});
    Database.Table("EXAM_RESULTS", {"ID,DATE,TEST1"});
    EXPECT_THROW(Convert(), EDatabaseError);
    EXPECT_EQ(Chooser.Asked, 0);

    Tables({"1,\"Ann\",\"Smith\",,,tall,0,8050,0,0,"});
    try {
        Convert();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "'tall' is not a valid floating point value");
    }
    EXPECT_EQ(Messages(Sink), QStringList{"Could not read demographic information from this Spida 5 database "
                                          "file: 'tall' is not a valid floating point value"});
    EXPECT_TRUE(Records.empty());

    Tables({Ann});
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("spida.mdb"));
    Chooser.Cancel = true;
    TdmSpida5::Convert(source, "db", sink, Records);
    EXPECT_EQ(Chooser.Caption, "Spida 5 database conversion");
    EXPECT_EQ(Chooser.Title, "Please choose the patients to open from this database");
    EXPECT_EQ(Messages(sink), (QStringList{"Cancelled by user", "(error)"}));
    EXPECT_TRUE(Records.empty());
}
