/*
 * Pins the text of the CSV files: an export of blows in three layouts and an export of whole
 * records. The fixture builds a small record in memory, writes it to a file in a temporary folder
 * and reads the lines back, checking the byte order mark and the closing line break on the way.
 * Real writes an expected figure as it stands in a file, so that it can be compared as text. Lines
 * of the record export hold quoted texts with commas in them, so CSVFieldsOf cuts them into
 * columns before a column is looked up by its index.
 */
#include "shell/csvexports.h"

#include "analysis/ucalcobjects.h"
#include "analysis/uinterpreter.h"
#include "foundation/realtext.h"
#include "record/uobjects_blows.h"
#include "record/uobjects_timeline.h"
#include "shelltesting.h"
#include "support/scriptedshellquestions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Ann Lee's readings at noon on days 0, 1 and 2 with the numbers of blows given; blow b of a reading
// has a PEF of 400 + 10 b and an FEV1 of 3 + b / 10.
std::unique_ptr<TSpirometryRecordContainer> BlowRecord(const QString &file,
                                                       const std::vector<int> &counts = {7, 2, 1})
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1"));
    builder.File(file);
    for (int day = 0; day < 3; ++day)
        builder.Reading(At(day, 12), 450);
    for (int day = 0; day < 3; ++day) {
        // Every day got one reading, in order, so the day is also the index of its reading. counts
        // needs at least three entries, one for each day.
        TSpirometryReading &reading = *builder.Timeline().getSpirometry(day)->AsReading()->Editable();
        for (int b = 0; b < counts[day]; ++b) {
            auto blow = std::make_unique<TSpirometryBlowContainer>();
            blow->Editable()->setValue(ortPEF, 400.0F + 10 * b);
            blow->Editable()->setValue(ortFEV1, 3.0F + b / 10.0F);
            reading.Blows()->Add(blow);
        }
    }
    return builder.Build();
}

// Reads a written file back as lines without their line breaks. The three bytes of the UTF-8 byte
// order mark are checked and cut off. As the text ends in a line break, the split leaves an empty
// last piece, which is dropped. The checks are EXPECTs because an ASSERT cannot stand in a
// function that returns a value.
QStringList FileLines(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

QString Real(double value)
{
    return ExtendedText(value);
}

class CSVExportTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return Folder.filePath(name); }
    // Writes whatever Record holds now to the same out.csv, so a test may replace Record and
    // export again.
    QStringList Export(TBlowExport kind)
    {
        ExportBlowData(kind, Path(QStringLiteral("out.csv")), {Record.get()});
        return FileLines(Path(QStringLiteral("out.csv")));
    }

    // Has to stay above Record, whose initializer asks it for a path: members are initialized in
    // the order of their declaration.
    QTemporaryDir Folder;
    TScriptedShellQuestions Questions;
    std::unique_ptr<TSpirometryRecordContainer> Record =
        BlowRecord(Folder.filePath(QStringLiteral("ann.txf")));
};

} // namespace

// Inner double quotes become single ones, so a double quote in a line can only open or close a
// field. Day 0 of At is 4 March 2024, written day first. A real takes 23 characters: a minus or a
// blank, one digit, the point, 14 decimals, the E, a sign and four digits of exponent.
TEST(CSVFields, QuotesDatesAndTimes)
{
    EXPECT_EQ(CSVQuoted(QStringLiteral("Say \"hi\", Bob")), QStringLiteral("\"Say 'hi', Bob\""));
    EXPECT_EQ(CSVQuoted(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(CSVDate(At(0, 12)), QStringLiteral("04/03/2024"));
    EXPECT_EQ(CSVTime(At(0, 7, 5)), QStringLiteral("07:05:00"));
    for (const auto &[value, text] :
         std::vector<std::pair<double, const char *>>{{0, " 0.00000000000000E+0000"},
                                                      {1, " 1.00000000000000E+0000"},
                                                      {-1.5, "-1.50000000000000E+0000"},
                                                      {1E-300, " 1.00000000000000E-0300"},
                                                      {12345.678, " 1.23456780000000E+0004"}})
        EXPECT_EQ(Real(value), QString::fromLatin1(text));
}

TEST_F(CSVExportTest, OneLinePerReadingFillsFiveSlotsOfEachGroup)
{
    const QStringList lines = Export(beOneLinePerReading);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], BlowExportHeader(beOneLinePerReading));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("FEV11,FEV12, FEV13, FEV14, FEV15")));
    const QString patient = QStringLiteral("H1, Lee, Ann, 04/03/2024, 06/03/2024, ann,");
    QString seven = patient + QStringLiteral("04/03/2024,12:00:00,1,1,");
    // Only blows 0 to 4 of the seven have a slot: PEF 400 to 440, then FEV1 3.0 to 3.4. The sixth
    // and the seventh appear nowhere in the line.
    for (int b = 0; b < 5; ++b)
        seven += Real(400 + 10 * b) + ',';
    // Repeats the float arithmetic of BlowRecord: 3.1F widened to a double differs from 3.1 well
    // within the 14 decimals written.
    for (int b = 0; b < 5; ++b)
        seven += Real(3.0F + b / 10.0F) + ',';
    EXPECT_EQ(lines[1], seven);
    // Of the four commas after the second value of a group, the first closes that value and the
    // other three stand for the empty slots 3 to 5.
    const QString two = patient + QStringLiteral("05/03/2024,12:00:00,2,2,") + Real(400) + ',' + Real(410) +
                        QStringLiteral(",,,,") + Real(3) + ',' + Real(3.1F) + QStringLiteral(",,,,");
    EXPECT_EQ(lines[2], two);
    EXPECT_TRUE(lines[3].startsWith(patient + QStringLiteral("06/03/2024,12:00:00,3,3,")));
}

TEST_F(CSVExportTest, OneLinePerBlowCountsSingleBlowReadingsWithoutALine)
{
    // The single-blow reading comes first: it gives no line but is counted.
    Record = BlowRecord(Path(QStringLiteral("ann.txf")), {1, 2, 0});
    const QStringList lines = Export(beOneLinePerBlow);
    // The header and the two blows of day 1. The reading of day 2 has no blows and gives no line
    // either.
    ASSERT_EQ(lines.size(), 1 + 2) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], BlowExportHeader(beOneLinePerBlow));
    // The reading has number 2 because the single-blow reading of day 0 took number 1; the blow
    // number after it starts at 0.
    EXPECT_EQ(lines[1], QStringLiteral("H1, Lee, Ann, 04/03/2024, 06/03/2024, ann,05/03/2024,12:00:00,2,0,") +
                            Real(400) + ',' + Real(3));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",2,1,") + Real(410) + ',' + Real(3.1F)));
}

TEST_F(CSVExportTest, BlowSummaryUsesReadingsOfTwoBlowsOrMore)
{
    const QStringList lines = Export(beBlowSummary);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], BlowExportHeader(beBlowSummary));
    const QString prefix = QStringLiteral("ann,Lee,Ann,H1,04/03/2024,06/03/2024,,");
    ASSERT_TRUE(lines[1].startsWith(prefix)) << lines[1].toStdString();
    // A positive real begins with a blank of its own, which stays in its field, as the split takes
    // only the comma and one blank. The separator after the twelfth figure leaves an empty
    // thirteenth field.
    const QStringList fields = lines[1].mid(prefix.size()).split(QStringLiteral(", "));
    ASSERT_EQ(fields.size(), 13) << "twelve figures, each followed by a comma and a blank";
    // Two readings count; the seven blows vary more than the two.
    EXPECT_LT(fields[0].toDouble(), fields[1].toDouble());
    // With two readings that count, the third figure lies halfway between the first two.
    EXPECT_NEAR(fields[2].toDouble(), (fields[0].toDouble() + fields[1].toDouble()) / 2, 1E-12);
    // The last of seven blows has 400 + 60 = 460 and the last of two has 400 + 10 = 410, so the
    // mean is 870 / 2 = 435.
    EXPECT_EQ(fields[3], Real(435)) << "the mean of the largest blows, 460 and 410";

    // A record without a reading of two blows has no figures: the fields stay empty.
    Record = BlowRecord(Path(QStringLiteral("ann.txf")), {1, 0, 1});
    EXPECT_EQ(Export(beBlowSummary)[1], prefix + QStringLiteral(", ").repeated(12));
}

TEST_F(CSVExportTest, AFailingWriteLeavesTheOldFileAndNoHalfFile)
{
    const QString old = Path(QStringLiteral("out.csv"));
    SaveCSVLines(old, {QStringLiteral("old")});
    QDir(Folder.path()).mkdir(QStringLiteral("folder"));
    // The target is the name of an existing directory, so no file can take its place: the export
    // has to throw and leave the directory empty.
    EXPECT_THROW(ExportBlowData(beBlowSummary, Path(QStringLiteral("folder")), {Record.get()}), Exception);
    EXPECT_TRUE(QDir(Path(QStringLiteral("folder"))).isEmpty());
    EXPECT_THROW(SaveCSVLines(Path(QStringLiteral("missing/out.csv")), {}), Exception);
    EXPECT_EQ(FileLines(old), QStringList{QStringLiteral("old")});
    // A temporary file left behind by the failed exports would show here beside out.csv. The
    // ann.txf of the record is only a name it carries and is not on disk.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.csv")});
}

namespace {

// The fields of a line, double-quoted ones kept whole with their quotes.
QStringList CSVFieldsOf(const QString &line)
{
    // Starts with one empty field so that last() is valid from the first character on. A line that
    // ends in a comma gives an empty field at its end, which is why 155 columns are counted as 155
    // + 1.
    QStringList fields{QString()};
    bool quoted = false;
    for (const QChar c : line) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted)
            fields << QString();
        else
            fields.last() += c;
    }
    return fields;
}

} // namespace

TEST(RecordExport, TheHeaderListsEveryColumnOnceAndTheSupplementalNamesSorted)
{
    const QStringList plain = CSVFieldsOf(RecordExportHeader({}));
    ASSERT_EQ(plain.size(), 155 + 1) << "every name followed by a comma";
    EXPECT_EQ(plain.first(), QStringLiteral("TXF"));
    // Indexes count from 0, so this is column 52.
    EXPECT_EQ(plain[51], QStringLiteral("Most Positive Opinion"));
    EXPECT_EQ(plain[62], QStringLiteral("Rest One Way Anova Within MS (2 hourly Pooled Variance)"));
    EXPECT_TRUE(RecordExportHeader({}).endsWith(QStringLiteral(",Mode Night Wake,Interpretation,")));

    TRecordSpec spec;
    auto first = MakeRecord(spec);
    auto second = MakeRecord(spec);
    // The names are set out of order, and one differs between the two records only in its case.
    // The result is sorted, and Batch and batch make one column in the spelling of the first
    // record.
    first->Editable()->Demographic()->SupplementalInformation()->setValueByName("p051 Other", "x");
    first->Editable()->Demographic()->SupplementalInformation()->setValueByName("Batch", "1");
    second->Editable()->Demographic()->SupplementalInformation()->setValueByName("batch", "2");
    const QStringList names = SupplementalNames({first.get(), second.get()});
    EXPECT_EQ(names, (QStringList{"Batch", "p051 Other"}));
    EXPECT_TRUE(RecordExportHeader(names).endsWith(",Interpretation,\"Batch\",\"p051 Other\","));
}

TEST_F(CSVExportTest, TheRecordLineKeepsQuotedTextsInTheirColumnsAndEndsWithTheInterpretation)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1")).Weeks(4);
    builder.File(Path(QStringLiteral("ann.txf")));
    // Holds both a double quote and a comma: the quote has to come out as a single one and the
    // comma must not start a new column.
    builder.Demographic().setWorkplace(QStringLiteral("Acme \"Paints\", Ltd"));
    builder.Demographic().setExposure(QStringLiteral("Isocyanates, MDI"));
    builder.Opinion(QStringLiteral("Likely"), esProbable);
    Record = builder.Build();
    ExportRecords(Path(QStringLiteral("out.csv")), {Record.get()}, nullptr);
    const QStringList lines = FileLines(Path(QStringLiteral("out.csv")));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], RecordExportHeader({}));
    const QStringList fields = CSVFieldsOf(lines[1]);
    ASSERT_EQ(fields.size(), 155 + 1) << lines[1].toStdString();
    EXPECT_EQ(fields.mid(0, 4), (QStringList{"ann", "\"Lee\"", "\"Ann\"", "\"H1\""}));
    EXPECT_EQ(fields[14], QStringLiteral("\"Acme 'Paints', Ltd\""));
    EXPECT_EQ(fields[15], QStringLiteral("\"Isocyanates, MDI\""));
    EXPECT_EQ(fields[16], QStringLiteral("8")) << "rest days: four weekends";
    EXPECT_EQ(fields[18], QStringLiteral("20")) << "work days";
    EXPECT_EQ(fields[51], QStringLiteral("Probable occupational asthma"));
    EXPECT_EQ(fields[52].size(), 24) << "a real follows the opinion's comma and blank";
    // Only the width of 23 characters is checked. A comma that escaped its quotes would shift the
    // columns and bring other texts to these indexes. The message counts columns from 1.
    for (const int real : {9, 17, 54, 121, 123, 124})
        EXPECT_EQ(fields[real].size(), 23) << "column " << real + 1 << ": " << fields[real].toStdString();
    EXPECT_EQ(fields[144].size(), 8) << "a waking time hh:nn:ss";
    // The interpretation is calculated a second time here and has to read the same as the one in
    // the file.
    EXPECT_TRUE(lines[1].endsWith(
        CSVQuoted(CalculateForExport(*Record)->Interpreter()->Interpretation()->Description()) + ','));
    EXPECT_TRUE(fields.last().isEmpty()) << lines[1].toStdString();
}
