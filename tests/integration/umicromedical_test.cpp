/*
 * Checks how a Micro Medical worksheet becomes a spirometry record, from the cells on the sheet to
 * the header, the readings and the messages. Most tests build the sheet's bytes with
 * MicroMedicalSheet, or with the writer itself where a cell has to be odd, and pass them to
 * Convert, which saves them as a file and runs the conversion. The outcome gathers in a
 * TConverted: the records, the sink's messages and the returned pointer. Tests check that a record
 * exists before they look into it, since the accessors read the first one. The last test reads a
 * stored worksheet through the reader function instead.
 */
#include "integration/umicromedical.h"

#include "foundation/uusermessagestoreinmemory.h"
#include "integration/lotusworksheet.h"
#include "integration/tvcom.h"
#include "record/uobjects_record.h"

#include "support/lotusworksheetwriter.h"
#include "support/qtprinters.h"
#include "support/recordingsink.h"
#include "support/recordroundtrip.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <variant>

namespace {

// The worksheet tests put 45356.25 at 06:00 on this day, so DaySerial is 45356. The sheets are
// written with the serial and the readings are compared with the date-time.
const TDateTime Day = EncodeDate(2024, 3, 5);
// Serial days of the worksheet's date system.
const double DaySerial = SerialFromDateTime(Day);

// One row of blows from row 6 on: date and time (0 for empty cells), then D, E and F, each a number or a
// text.
struct TRow
{
    // The defaults make TRow{} a complete blow at 08:00 on Day, so a test names just the fields it
    // cares about.
    double Date = DaySerial;
    double Time = 8.0 / 24;
    // The reading holds 60 times the cell for FEV1 and PEF, and the cell itself for FVC: 0.05
    // becomes 3, 7.0 becomes 420 and 4.0 stays 4.
    std::variant<double, QString> FEV1 = 0.05, FVC = 4.0, PEF = 7.0;
};

// An empty text writes nothing, so the cell is absent from the sheet rather than present with an
// empty label. Cases use QString() for a blow that lacks a value.
void Put(TLotusWorksheetWriter &writer, int row, int column, const std::variant<double, QString> &value)
{
    if (const auto *number = std::get_if<double>(&value))
        writer.Number(row, column, *number);
    else if (!std::get<QString>(value).isEmpty())
        writer.Label(row, column, std::get<QString>(value));
}

// Lays out the cells the conversion looks at: the unit ID in A1, the name in A3 with blanks around
// it to be trimmed, and the blows from row 6. With no rows the sheet ends at its heading in row 5.
QByteArray MicroMedicalSheet(const std::vector<TRow> &rows,
                             const QString &a1 = QStringLiteral("Unit ID: 4471"))
{
    TLotusWorksheetWriter writer;
    writer.Label(1, 1, a1).Label(3, 1, QStringLiteral("  Ann Lee ")).Label(5, 1, QStringLiteral("Date"));
    int row = 6;
    for (const TRow &r : rows) {
        // A zero is skipped here, yet the row number still advances below, so a blow without date
        // or time keeps its own row.
        if (r.Date != 0)
            writer.Number(row, 1, r.Date);
        // The time goes in as a formula cell with its result, so the tests that use this sheet
        // also need the reader to take a formula's value.
        if (r.Time != 0)
            writer.Formula(row, 2, r.Time);
        Put(writer, row, 4, r.FEV1);
        Put(writer, row, 5, r.FVC);
        Put(writer, row, 6, r.PEF);
        ++row;
    }
    return writer.Bytes();
}

// Keeps the sink and the records together for as long as a test inspects them; Answer stays null
// unless the conversion returns a record.
struct TConverted
{
    TReadRecords Records;
    TRecordingSink Sink;
    TSpirometryRecordContainer *Answer = nullptr;
    const TSpirometryReadingReadOnly *Reading(int i) const
    {
        // at() throws std::out_of_range when there is no record, so a missing record fails the
        // test instead of reading past the end.
        return Records.at(0)->Locked()->Timeline()->getReadingReadOnly(i);
    }
    int Readings() const { return Records.at(0)->Locked()->Timeline()->Count(); }
};

// Runs the conversion on a real file, because it takes a file name. Without cells a fresh
// TLotusWorksheetReader does the reading; a caller's object takes its place otherwise. The folder
// is removed on return, so the file no longer exists when the test examines the record.
void Convert(const QByteArray &bytes, TConverted &converted, IWorksheetCells *cells = nullptr)
{
    const QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("ann.wk1"));
    QFile file(fileName);
    // A failed ASSERT leaves just this function, not the calling test; Answer is then still null
    // and Records still empty.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out the buffered bytes before the conversion opens the same file by name.
    file.close();
    TLotusWorksheetReader reader;
    converted.Answer = TMicroMedical().AddFromMicroMedicalWK1(fileName, converted.Records, converted.Sink,
                                                              cells ? *cells : reader);
}

TEST(MicroMedical, TheHeaderComesFromTheTopOfTheSheet)
{
    TConverted converted;
    Convert(MicroMedicalSheet({}), converted);
    ASSERT_EQ(converted.Records.size(), 1u);
    // The returned pointer refers to the record held in Records, not to a second one.
    EXPECT_EQ(converted.Answer, converted.Records[0].get());
    const TSpirometryRecordReadOnly &record = *converted.Records[0]->Locked();
    EXPECT_EQ(record.Demographic()->ID(), QStringLiteral("4471"));
    EXPECT_EQ(record.Demographic()->FirstName(), QStringLiteral("Ann"));
    EXPECT_EQ(record.Demographic()->FamilyName(), QStringLiteral("Lee"));
    EXPECT_EQ(record.Demographic()->MeterType(), omOtherLinear);
    EXPECT_EQ(record.Demographic()->MeterName(), QStringLiteral("Micro Medical"));
    // The record takes the worksheet's folder and base name with its own extension, and the source
    // name is kept apart in the version header.
    EXPECT_TRUE(record.Filename().endsWith(QStringLiteral("/ann.TD1"))) << record.Filename().toStdString();
    EXPECT_TRUE(record.VHeader()->ConvertedFromFilename().endsWith(QStringLiteral("/ann.wk1")));
    EXPECT_EQ(converted.Readings(), 0) << "nothing below row 5";
    EXPECT_TRUE(converted.Sink.Messages.isEmpty());
}

// A unit ID holding a character no XML file may hold went into the record, whose every save was then
// refused: it is left out, the sink is told, and the record saves.
TEST(MicroMedical, AnIDARecordCannotKeepLosesTheCharacterAndSaysSo)
{
    TConverted converted;
    // The literal is split because a hexadecimal escape takes in every hex digit after it:
    // unsplit, the 7 and the 1 would become part of the character's code.
    Convert(MicroMedicalSheet({TRow{}}, QStringLiteral("Unit ID: 44\x02"
                                                       "71")),
            converted);
    ASSERT_EQ(converted.Records.size(), 1u);
    const TSpirometryRecordContainer &record = *converted.Records[0];
    EXPECT_EQ(record.Locked()->Demographic()->ID(), QStringLiteral("4471"));
    EXPECT_EQ(converted.Sink.Messages,
              QStringList{"The text of the patient ID held the character U+0002, which an "
                          "XML file cannot hold. It has been left out."});
    EXPECT_EQ(converted.Readings(), 1);
    EXPECT_EQ(SaveAndReopenProblem(record), QString());
}

TEST(MicroMedical, EachBlowGroupGivesOneReadingOfItsBestValues)
{
    const double eight = 8.0 / 24;
    const double noon = 12.0 / 24;
    const struct
    {
        const char *Name;
        std::vector<TRow> Rows;
        // The order differs from that of TRow, where PEF comes last.
        std::vector<std::tuple<TDateTime, float, float, float, int>> Readings; // time, PEF, FEV1, FVC, blows
    } cases[] = {
        {"three blows at one time",
         {{DaySerial, eight, 0.05, 4.1, 7.0},
          {DaySerial, eight, 0.06, 4.3, 7.5},
          {DaySerial, eight, 0.04, 4.2, 7.2}},
         {{Day + eight, 450, 3.6f, 4.3f, 3}}},
        {"a timed-out blow is no blow",
         {{DaySerial, eight, 0.05, 4.0, 7.0}, {DaySerial, eight, QStringLiteral("Timeout"), 5.0, 9.0}},
         {{Day + eight, 420, 3, 4, 1}}},
        {"a row without date and time joins the group above",
         {{DaySerial, eight, 0.05, 4.0, 7.0}, {0, 0, QString(), QString(), 8.0}},
         {{Day + eight, 480, 3, 4, 2}}},
        {"another text counts 0 and still counts a blow",
         {{DaySerial, eight, 0.05, 4.0, 7.0}, {DaySerial, eight, 0.05, 4.0, QStringLiteral("n/a")}},
         {{Day + eight, 420, 3, 4, 2}}},
        {"a new time starts a group, and the last group is read too",
         {{DaySerial, eight, 0.05, 4.0, 7.0},
          {DaySerial, noon, 0.06, 4.5, 6.5},
          {DaySerial, noon, 0.05, 4.6, 6.0}},
         {{Day + eight, 420, 3, 4, 1}, {Day + noon, 390, 3.6f, 4.6f, 2}}},
        {"blows before any date and time are dropped",
         {{0, 0, 0.05, 4.0, 9.0}, {DaySerial, eight, 0.05, 4.0, 7.0}},
         {{Day + eight, 420, 3, 4, 1}}},
    };
    for (const auto &c : cases) {
        TConverted converted;
        Convert(MicroMedicalSheet(c.Rows), converted);
        ASSERT_EQ(converted.Records.size(), 1u) << c.Name;
        // The counts must agree before the loop below uses an index of the expected list on the
        // timeline.
        ASSERT_EQ(converted.Readings(), int(c.Readings.size())) << c.Name;
        for (size_t i = 0; i < c.Readings.size(); ++i) {
            const auto &[time, pef, fev1, fvc, blows] = c.Readings[i];
            const TSpirometryReadingReadOnly *reading = converted.Reading(int(i));
            // A billionth of a day is less than a tenth of a millisecond, which leaves room for
            // rounding when date and time are added.
            EXPECT_NEAR(reading->DateTime(), time, 1e-9) << c.Name;
            EXPECT_FLOAT_EQ(reading->getValue(ortPEF), pef) << c.Name;
            EXPECT_FLOAT_EQ(reading->getValue(ortFEV1), fev1) << c.Name;
            EXPECT_FLOAT_EQ(reading->getValue(ortFVC), fvc) << c.Name;
            EXPECT_EQ(reading->NBlows(), blows) << c.Name;
        }
        EXPECT_TRUE(converted.Sink.Messages.isEmpty()) << c.Name;
    }
}

TEST(MicroMedical, AGroupOfMoreBlowsThanAReadingHoldsKeepsItsBestValuesAndSaysSo)
{
    // All 300 rows share one date and time and so form a single group.
    std::vector<TRow> rows(300, TRow{});
    // This blow lies beyond the 255th, so a PEF of 9.0 * 60 = 540 shows that values are still
    // compared after the count has reached its limit.
    rows[290].PEF = 9.0;
    TConverted converted;
    Convert(MicroMedicalSheet(rows), converted);
    ASSERT_EQ(converted.Readings(), 1);
    EXPECT_EQ(converted.Reading(0)->NBlows(), 255);
    EXPECT_FLOAT_EQ(converted.Reading(0)->getValue(ortPEF), 540);
    ASSERT_EQ(converted.Sink.Messages.size(), 1);
    EXPECT_EQ(converted.Sink.Messages[0],
              QStringLiteral("The blow group at 05/03/2024 08:00:00 has 300 blows; its reading counts 255."));
    // The capped count is reported as a message, but the conversion does not end in error.
    EXPECT_FALSE(converted.Sink.hasStatus(QStringLiteral("error")));
}

TEST(MicroMedical, ASheetThatCannotBeReadGivesNoRecordAndAnError)
{
    // A1 is valid here, so the conversion gets as far as the text in the date cell of row 6.
    TLotusWorksheetWriter badDateSheet;
    badDateSheet.Label(1, 1, QStringLiteral("Unit ID: 1"))
        .Label(6, 1, QStringLiteral("garbage"))
        .Number(6, 6, 7);
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        // Compared as the beginning of the message, so the last case fixes the prefix and leaves
        // the rest open.
        const char *Message;
    } cases[] = {
        {"another A1", MicroMedicalSheet({TRow{}}, QStringLiteral("Unit:4471")),
         "Cell 'A1' does not contain the text 'Unit ID:'"},
        {"a date that is not one", badDateSheet.Bytes(),
         "Unexpected Error: 'garbage' is not a valid date and time"},
        {"not a worksheet", QByteArray("Unit ID: 4471"), "Unexpected Error: "},
    };
    for (const auto &c : cases) {
        TConverted converted;
        // Failures reach the caller through the sink and a null answer, not as an exception.
        EXPECT_NO_THROW(Convert(c.Bytes, converted)) << c.Name;
        EXPECT_EQ(converted.Answer, nullptr) << c.Name;
        EXPECT_TRUE(converted.Records.empty()) << c.Name;
        ASSERT_EQ(converted.Sink.Messages.size(), 1) << c.Name;
        EXPECT_TRUE(converted.Sink.Messages[0].startsWith(QString::fromUtf8(c.Message)))
            << c.Name << ": " << converted.Sink.Messages[0].toStdString();
        EXPECT_TRUE(converted.Sink.hasStatus(QStringLiteral("error"))) << c.Name;
    }
}

// A blow group dated where a record file cannot keep it (a time with no date, before 1900; serial
// 2958466, 1 January 10000) is left out with a line naming its row; the groups after it are read.
TEST(MicroMedical, ABlowGroupTheRecordCannotKeepIsLeftOutAndTheSheetGoesOn)
{
    // A time alone, serial 0.333, still opens a group of its own; it is not treated as a row that
    // belongs to the group above.
    const double eight = 8.0 / 24;
    const struct
    {
        const char *Name;
        TRow Refused;
        const char *Message;
    } cases[] = {
        {"a time with no date",
         {0, eight},
         "The blow group from row 6 has been left out: Dates before 1900 are not allowed"},
        {"a day after 31/12/9999",
         {2958466, eight},
         "The blow group from row 6 has been left out: Dates after 9999 are not allowed."},
    };
    for (const auto &c : cases) {
        TConverted converted;
        // The good row comes second, so the one reading expected proves that the refusal did not
        // end the loop over the rows.
        Convert(MicroMedicalSheet({c.Refused, TRow{}}), converted);
        ASSERT_EQ(converted.Records.size(), 1u) << c.Name;
        ASSERT_EQ(converted.Readings(), 1) << c.Name;
        EXPECT_NEAR(converted.Reading(0)->DateTime(), Day + eight, 1e-9) << c.Name;
        EXPECT_EQ(converted.Sink.Messages, QStringList(QString::fromUtf8(c.Message))) << c.Name;
        EXPECT_FALSE(converted.Sink.hasStatus(QStringLiteral("error"))) << c.Name;
    }
}

// A time cell holding text is read as the time it writes, as a date cell's text is.
TEST(MicroMedical, ATimeWrittenAsTextIsRead)
{
    // Columns D and E are left empty: a blow with nothing but a PEF still gives a reading, here
    // 7.5 * 60 = 450.
    TLotusWorksheetWriter writer;
    writer.Label(1, 1, QStringLiteral("Unit ID: 4471"))
        .Number(6, 1, DaySerial)
        .Label(6, 2, QStringLiteral("8:05:30"))
        .Number(6, 6, 7.5);
    TConverted converted;
    Convert(writer.Bytes(), converted);
    ASSERT_EQ(converted.Records.size(), 1u) << converted.Sink.Messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(converted.Readings(), 1);
    EXPECT_NEAR(converted.Reading(0)->DateTime(), Day + EncodeTime(8, 5, 30, 0), 1e-9);
    EXPECT_FLOAT_EQ(converted.Reading(0)->getValue(ortPEF), 450);
}

// The conversion sees its cells through IWorksheetCells, so the spreadsheet object can stand in
// for the plain reader and must give the same grouping: two equal rows, one reading of two blows.
TEST(MicroMedical, TheSpreadsheetObjectOffersTheSameCells)
{
    TTVExcel97ComProgram sheet;
    // The object is opened before it is handed over; Convert does not do this for its caller.
    sheet.Open();
    TConverted converted;
    Convert(MicroMedicalSheet({TRow{}, TRow{}}), converted, &sheet);
    ASSERT_EQ(converted.Records.size(), 1u);
    ASSERT_EQ(converted.Readings(), 1);
    EXPECT_EQ(converted.Reading(0)->NBlows(), 2);
}

TEST(MicroMedical, TheOpenRecordSetsReaderReadsTheWorksheetFileItself)
{
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("Results"));
    TReadRecords records;
    // No cell source is passed here, unlike in Convert: the function gets just the file name, the
    // sink and the list to fill.
    ReadMicroMedicalWK1(QStringLiteral(TELVO_TEST_DATA "/integration/micromedical_tiny.wk1"), sink, records);
    ASSERT_EQ(records.size(), 1u);
    const TSpirometryRecordReadOnly &record = *records[0]->Locked();
    EXPECT_EQ(record.Demographic()->ID(), QStringLiteral("4471"));
    ASSERT_EQ(record.Timeline()->Count(), 1);
    const TSpirometryReadingReadOnly *reading = record.Timeline()->getReadingReadOnly(0);
    EXPECT_NEAR(reading->DateTime(), EncodeDateTime(2024, 3, 5, 8, 0, 0, 0), 1e-9);
    EXPECT_FLOAT_EQ(reading->getValue(ortPEF), 450);
    EXPECT_FLOAT_EQ(reading->getValue(ortFEV1), 3);
    EXPECT_FLOAT_EQ(reading->getValue(ortFVC), 4);
    EXPECT_EQ(reading->NBlows(), 2);
}

} // namespace
