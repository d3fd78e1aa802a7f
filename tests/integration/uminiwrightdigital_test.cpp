#include "integration/uminiwrightdigital.h"

#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_record.h"

#include "scriptedchooser.h"
#include "support/qtprinters.h"
#include "support/recordroundtrip.h"
#include "support/testdates.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Demographic = QStringLiteral(TELVO_TEST_DATA "/integration/mwd Demographic.csv");
const QString Sessions = QStringLiteral(TELVO_TEST_DATA "/integration/mwd Sessions.csv");
const QStringList AllNames{"Ann Lee", "Bob Khan", "Cy Ode"};

QStringList Texts(const IStoreUserMessages &store)
{
    QStringList texts;
    for (const TStoreUserMessage &message : store.UserMessages())
        texts << message.MessageText();
    return texts;
}

QStringList ReadingTexts(const TSpirometryRecordContainer &record)
{
    QStringList texts;
    const TSpirometryListReadOnly &timeline = *record.Locked()->Timeline();
    for (int i = 0; i < timeline.Count(); ++i) {
        const auto *reading = timeline.getSpirometryReadOnly(i)->AsReading();
        texts << FormatDateTime("dd/mm/yyyy hh:nn", reading->DateTime()) + " " +
                     QString::number(reading->getValue(ortPEF)) + " " +
                     QString::number(reading->getValue(ortFEV1));
    }
    return texts;
}

struct TConversion
{
    TProcessUserMessagesStoreInMemory Sink{QStringLiteral("file")};
    TReadRecords Records;

    explicit TConversion(std::optional<QStringList> answer, const QString &sessions = Sessions,
                         const QString &demographic = Demographic)
    {
        TScriptedChooser chooser(std::move(answer));
        TfMiniWrightDigital::Convert(demographic, sessions, Sink, Records);
        Asked = chooser.Asked;
    }
    QStringList Asked;
};

} // namespace

// Every patient chosen: one record each in the order of "Demographic.csv", each with its child sink; the
// header from the patient's line (sex 1 female, 0 male, else unknown; height in metres; a date that does
// not convert left alone), the readings of its lines; a line of an unknown ID at the top of the sink, a
// bad line in the patient's own.
TEST(MiniWrightDigitalPair, ThreePatientsInOrder)
{
    TConversion run(AllNames);
    EXPECT_EQ(run.Asked, QStringList({"Convert from Mini Wright Digital",
                                      "Please choose the patients to open from this File"}) +
                             AllNames);
    ASSERT_EQ(run.Records.size(), 3u);
    ASSERT_EQ(run.Sink.childProcessorCount(), 3);
    const struct
    {
        const char *id;
        TSex sex;
        float height;
        TDateTime dob;
        QStringList readings;
        QStringList messages;
    } expected[] = {
        {"P1",
         tsFemale,
         1.72f,
         EncodeDate(1970, 2, 1),
         {"04/03/2024 09:00 410 2.8", "05/03/2024 07:15 420 2.9"},
         {"Invalid reading found: P1,05/03/2024,25:00,2.8,410"}},
        {"P2",
         tsMale,
         1.8f,
         EncodeDate(1980, 6, 15),
         {"04/03/2024 08:30 500 3.5"},
         {"Invalid reading found: P2,05/03/2024,07:00,3.6"}},
        {"P3",
         tsUnknown,
         TSpirometryRecordContainer().Locked()->Demographic()->Height(),
         TSpirometryRecordContainer().Locked()->Demographic()->DOB(),
         {"04/03/2024 10:00 300 2"},
         {}},
    };
    for (int i = 0; i < 3; ++i) {
        const TSpirometryRecordContainer &record = *run.Records[size_t(i)];
        const TDemographicReadOnly &header = *record.Locked()->Demographic();
        EXPECT_EQ(header.ID(), expected[i].id);
        EXPECT_EQ(record.PatientName(), AllNames[i]);
        EXPECT_EQ(run.Sink.getChildProcessor(i)->GetTitle(), AllNames[i]);
        EXPECT_EQ(header.MeterType(), omMiniWrightDigital);
        EXPECT_EQ(header.Sex(), expected[i].sex) << i;
        EXPECT_FLOAT_EQ(header.Height(), expected[i].height) << i;
        EXPECT_EQ(header.DOB(), expected[i].dob) << i;
        EXPECT_EQ(ReadingTexts(record), expected[i].readings) << i;
        EXPECT_EQ(Texts(*run.Sink.getChildProcessor(i)), expected[i].messages) << i;
        EXPECT_TRUE(record.Locked()->Modified());
    }
    EXPECT_EQ(run.Records[0]->Locked()->Demographic()->Age(), 54);
    EXPECT_EQ(Texts(run.Sink), QStringList{"Reading found for unknown patient with ID: P9"});
    EXPECT_FALSE(run.Sink.anyChildHasStatus("error"));
}

// Lines of patients not chosen add nothing and say nothing; an unknown ID is still reported.
TEST(MiniWrightDigitalPair, OnlyTheChosen)
{
    TConversion run(QStringList{"Bob Khan"});
    ASSERT_EQ(run.Records.size(), 1u);
    EXPECT_EQ(run.Records[0]->Locked()->Demographic()->ID(), "P2");
    ASSERT_EQ(run.Sink.childProcessorCount(), 1);
    EXPECT_EQ(Texts(*run.Sink.getChildProcessor(0)),
              QStringList{"Invalid reading found: P2,05/03/2024,07:00,3.6"});
    EXPECT_EQ(Texts(run.Sink), QStringList{"Reading found for unknown patient with ID: P9"});
}

// Cancel: "Cancelled by user" with the status "error" and no record; a file that cannot be read: the
// error in the sink, raised again, no record.
TEST(MiniWrightDigitalPair, CancelAndUnreadableFiles)
{
    {
        TConversion run(std::nullopt);
        EXPECT_TRUE(run.Records.empty());
        EXPECT_EQ(Texts(run.Sink), QStringList{"Cancelled by user"});
        EXPECT_TRUE(run.Sink.hasStatus("error"));
        EXPECT_EQ(run.Sink.childProcessorCount(), 0);
    }
    const QString missing = QStringLiteral(TELVO_TEST_DATA "/integration/no Sessions.csv");
    TScriptedChooser chooser(AllNames);
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("file"));
    TReadRecords records;
    EXPECT_THROW(TfMiniWrightDigital::Convert(Demographic, missing, sink, records), Exception);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(Texts(sink), QStringList{"Unexpected Error: Unable to open file \"" + missing + "\""});
}

namespace {

void WritePairFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The predicted PEF of a woman of 1.72 m at the age.
float PredictedPEFAt(int age)
{
    TSpirometryRecordContainer record;
    TDemographic &header = *record.Editable()->Demographic();
    header.setSex(tsFemale);
    header.setHeight(1.72f);
    header.setAge(age);
    header.CalculatePredicteds();
    return header.getPredicteds(ortPEF);
}

} // namespace

// The age is the whole years from the date of birth to the earliest reading, not to the first line of
// "Sessions.csv", and the predicted values are those of that age, as a reopened record computes them.
// Fields written with ", " between them are read as the same fields without blanks.
TEST(MiniWrightDigitalPair, TheAgeIsAtTheEarliestReadingAndFieldsLoseTheirBlanks)
{
    const struct
    {
        const char *What;
        QByteArray Demographic, Sessions;
    } cases[] = {
        {"fields between commas", "ID,Surname,Forename,DOB,Sex,Height\r\nP1,Lee,Ann,12/05/1970,1,172\r\n",
         "ID,Date,Time,FEV1,PEF\r\nP1,01/03/2015,08:00,3.1,450\r\nP1,01/03/2014,08:30,3.0,440\r\n"},
        {"fields after \", \"",
         "ID, Surname, Forename, DOB, Sex, Height\r\nP1, Lee, Ann, 12/05/1970, 1, 172\r\n",
         "ID, Date, Time, FEV1, PEF\r\nP1, 01/03/2015, 08:00, 3.1, 450\r\nP1, 01/03/2014, 08:30, 3.0, "
         "440\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const QTemporaryDir folder;
        const QString demographic = folder.filePath(QStringLiteral("mwd Demographic.csv"));
        const QString sessions = folder.filePath(QStringLiteral("mwd Sessions.csv"));
        WritePairFile(demographic, c.Demographic);
        WritePairFile(sessions, c.Sessions);
        TScriptedChooser chooser(QStringList{"Ann Lee"});
        TProcessUserMessagesStoreInMemory sink(QStringLiteral("file"));
        TReadRecords records;
        TfMiniWrightDigital::Convert(demographic, sessions, sink, records);
        ASSERT_EQ(records.size(), 1u);
        const TSpirometryRecordContainer &record = *records[0];
        const TDemographicReadOnly &header = *record.Locked()->Demographic();
        EXPECT_EQ(header.FamilyName(), QStringLiteral("Lee"));
        EXPECT_EQ(header.Sex(), tsFemale);
        EXPECT_FLOAT_EQ(header.Height(), 1.72f);
        EXPECT_EQ(ReadingTexts(record), (QStringList{"01/03/2014 08:30 440 3", "01/03/2015 08:00 450 3.1"}));
        EXPECT_EQ(header.Age(), 43);
        EXPECT_FLOAT_EQ(header.getPredicteds(ortPEF), PredictedPEFAt(43));
        EXPECT_NE(PredictedPEFAt(43), PredictedPEFAt(44));
        EXPECT_EQ(Texts(*sink.getChildProcessor(0)), QStringList());
    }
}

// A name holding a character no XML file may hold went into the record, whose every save was then
// refused: it is left out, the patient's entry says so, and the record saves.
TEST(MiniWrightDigitalPair, ANameARecordCannotKeepLosesTheCharacterAndSaysSo)
{
    const QTemporaryDir folder;
    const QString demographic = folder.filePath(QStringLiteral("Demographic.csv"));
    QFile file(demographic);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID,Surname,Forename,DOB,Sex,Height\r\nP1,Le\x01"
               "e,A\x1f"
               "nn,01/02/1970,1,172\r\n");
    file.close();
    TConversion run(QStringList{QStringLiteral("A\x1f"
                                               "nn Le\x01"
                                               "e")},
                    Sessions, demographic);
    ASSERT_EQ(run.Records.size(), 1u);
    const TSpirometryRecordContainer &record = *run.Records[0];
    EXPECT_EQ(record.PatientName(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(
        Texts(*run.Sink.getChildProcessor(0)),
        QStringList({"Invalid reading found: P1,05/03/2024,25:00,2.8,410",
                     "The text of the first name held the character U+001F, which an XML file cannot hold. "
                     "It has been left out.",
                     "The text of the family name held the character U+0001, which an XML file cannot "
                     "hold. It has been left out."}));
    EXPECT_TRUE(SavedBytes(record).contains("<firstname>Ann</firstname><familyname>Lee</familyname>"));
    // Its predicted values, computed to every digit of a single, come back from the file as they were.
    EXPECT_EQ(SaveAndReopenProblem(record), QString());
}
