// The older record format where the Windows program lost or misplaced data: each case a small pair.

#include "record/tdf.h"

#include "record/txf.h"
#include "recordtesthelpers.h"
#include "support/recordbuilder.h"
#include "support/recordroundtrip.h"
#include "support/scriptedanswers.h"
#include "tdftesting.h"

#include <QDir>

namespace {

const QString DayDataError =
    QStringLiteral("Unknown error when reading day data from .DIF file. Error reported was: ");
const QString ItemLineSuffix = QStringLiteral(". This occurred while reading an TDF/TD1 record.");

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Takes the deleted comments and opinions out of the record; how many there were.
int RemoveDeletedCommentsAndOpinions(TSpirometryRecord &record)
{
    int removed = 0;
    for (int i = record.AllComments()->Count() - 1; i >= 0; --i)
        if (record.AllComments()->getComment(i)->Locked()->Deleted()) {
            record.AllComments()->Delete(i);
            ++removed;
        }
    for (int i = record.AllOpinions()->Count() - 1; i >= 0; --i)
        if (record.AllOpinions()->getOpinion(i)->Locked()->Deleted()) {
            record.AllOpinions()->Delete(i);
            ++removed;
        }
    return removed;
}

} // namespace

// Linux tells letter cases apart where Windows did not: the day file is found whatever its case (".DIF"
// first), a save writes the files that are there, and only a ".td1" extension changes, in its case.
TEST_F(TDFTest, FileNamesIgnoreLetterCase)
{
    CopyData(QStringLiteral("full.tdf"), QStringLiteral("Ann.TDF"));
    CopyData(QStringLiteral("full.dif"), QStringLiteral("ann.dif"));
    const auto ann = Read(Path(QStringLiteral("Ann.TDF")));
    EXPECT_EQ(ann->Locked()->Timeline()->getReadingReadOnly(3)->Status(), rcsSuspect);
    EXPECT_EQ(ann->Locked()->Filename(), Path(QStringLiteral("Ann.TDF")));
    ann->Editable()->Demographic()->setWorkplace(QStringLiteral("Mill"));
    ann->Saveable()->SaveToTDFNoOverwriteCheck();
    EXPECT_EQ(FilesIn(Folder.path()), (QStringList{QStringLiteral("Ann.TDF"), QStringLiteral("ann.dif")}));
    EXPECT_TRUE(FileBytes(Path(QStringLiteral("ann.dif"))).contains("WORKPLACE:Mill"));

    // Of two day files, the one in capitals is read.
    CopyData(QStringLiteral("oldest.tdf"), QStringLiteral("bob.tdf"));
    CopyData(QStringLiteral("oldest.dif"), QStringLiteral("bob.dif"));
    CopyData(QStringLiteral("full.dif"), QStringLiteral("bob.DIF"));
    EXPECT_EQ(Read(Path(QStringLiteral("bob.tdf")))->Locked()->Demographic()->FamilyName(),
              QStringLiteral("Lee"));
    EXPECT_EQ(DayFileNameFor(Path(QStringLiteral("bob.tdf"))), Path(QStringLiteral("bob.DIF")));
    EXPECT_EQ(DayFileNameFor(Path(QStringLiteral("none.TDF"))), Path(QStringLiteral("none.dif")));

    // A record read from a ".TD1" file is saved as a ".TDF" beside it, with the day file that is there.
    QDir(Folder.path()).removeRecursively();
    QDir().mkpath(Folder.path());
    CopyData(QStringLiteral("oldest.tdf"), QStringLiteral("old.TD1"));
    CopyData(QStringLiteral("oldest.dif"), QStringLiteral("old.DIF"));
    const auto old = Read(Path(QStringLiteral("old.TD1")));
    old->Saveable()->SaveToTDFNoOverwriteCheck();
    EXPECT_EQ(FilesIn(Folder.path()),
              (QStringList{QStringLiteral("old.DIF"), QStringLiteral("old.TD1"), QStringLiteral("old.TDF")}));
}

// Everything that stops a save is found before any file is touched, and a day file that cannot be
// written leaves the old readings file too.
TEST_F(TDFTest, ASaveThatCannotBeDoneLeavesTheOldPair)
{
    TRecordingSink sink;
    const struct
    {
        const char *name;
        std::function<void(TSpirometryRecord &)> change;
        QString message;
    } cases[] = {
        {"a day file of a newer version", [](TSpirometryRecord &r) { r.Demographic()->setDIFFileVersion(3); },
         QStringLiteral(
             "This file is from a newer version of Telvo and may only be saved by a version of Telvo "
             "that supports DIF version 3 or higher.")},
        {"values of a custom timeline",
         [](TSpirometryRecord &r) {
             auto dust = std::make_unique<TCustomTimelineContainer>(QStringLiteral("Dust"), 0, 10, 0);
             r.Demographic()->CustomTimelines()->Add(dust);
             r.Timeline()->AddCustom(0, 5, At(0, 9));
         },
         QStringLiteral("This record holds values of custom timelines, which an old format Telvo file cannot "
                        "hold. Nothing has been saved.")},
        {"a text the files cannot hold",
         [](TSpirometryRecord &r) {
             r.AddComment(QStringLiteral("dr who"), QStringLiteral("Łukasz"), At(0, 0), At(0, 1), false);
         },
         QStringLiteral(
             "Cannot write \"COMMENT:Łukasz\" to \"%1\": the character \"Ł\" cannot be kept in this "
             "kind of file. Please change the text.")},
        {"an ID longer than its field",
         [](TSpirometryRecord &r) { r.Demographic()->setID(QStringLiteral("0123456789ABCDEF")); },
         QStringLiteral(
             "The ID \"0123456789ABCDEF\" is longer than the 15 characters that an old format Telvo "
             "file can hold. Nothing has been saved.")},
        {"a day file that cannot be written",
         [this](TSpirometryRecord &) {
             QFile::remove(Path(QStringLiteral("ann.dif")));
             QDir().mkdir(Path(QStringLiteral("ann.dif")));
         },
         QStringLiteral("Cannot write file")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1"))
            .File(Path(QStringLiteral("ann.tdf")))
            .Days(1);
        TSpirometryRecordContainer &record = builder.Record();
        record.Saveable()->SaveToTDFNoOverwriteCheck();
        const QByteArray readings = FileBytes(Path(QStringLiteral("ann.tdf")));
        const QByteArray day = FileBytes(Path(QStringLiteral("ann.dif")));
        builder.Editable().AddReading({300}, At(0, 21), {ortPEF});
        c.change(builder.Editable());
        const QString raised = RaisedMessage([&] { record.Saveable()->SaveToTDFNoOverwriteCheck(); });
        const QString message = c.message.contains(QLatin1String("%1"))
                                    ? c.message.arg(Path(QStringLiteral("ann.dif")))
                                    : c.message;
        EXPECT_TRUE(raised.startsWith(message)) << raised.toStdString();
        EXPECT_EQ(FileBytes(Path(QStringLiteral("ann.tdf"))), readings);
        EXPECT_TRUE(record.Locked()->Modified());
        if (QFileInfo(Path(QStringLiteral("ann.dif"))).isDir())
            QDir(Path(QStringLiteral("ann.dif"))).removeRecursively();
        else
            EXPECT_EQ(FileBytes(Path(QStringLiteral("ann.dif"))), day);
    }
}

// A record read from an XML file keeps its ".txf" name, which the batch save in the older format would
// overwrite: only a readings file's name is written.
TEST_F(TDFTest, OnlyAnOldFormatNameIsSaved)
{
    for (const char *name : {"ann.txf", "ann.TXF", "ann", "ann.tdf.bak"}) {
        TRecordBuilder builder;
        builder.File(Path(QLatin1String(name))).Days(1);
        EXPECT_EQ(
            RaisedMessage([&] { builder.Record().Saveable()->SaveToTDFNoOverwriteCheck(); }),
            QStringLiteral("\"%1\" cannot be saved as an old format Telvo file: its name must end in .tdf or "
                           ".td1. Nothing has been saved.")
                .arg(Path(QLatin1String(name))));
        EXPECT_EQ(FilesIn(Folder.path()), QStringList());
    }
    for (const char *name : {"a.TDF", "b.Td1"}) {
        TRecordBuilder builder;
        builder.File(Path(QLatin1String(name))).Days(1);
        EXPECT_TRUE(builder.Record().Saveable()->SaveToTDFNoOverwriteCheck());
    }
}

// The ID's whole field of fifteen characters is read, and the predicted PEF after it.
TEST_F(TDFTest, AnIDOfFifteenCharactersIsReadWhole)
{
    const auto record = Read(TDFData("long_id.tdf"));
    EXPECT_EQ(record->Locked()->Demographic()->ID(), QStringLiteral("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(record->Locked()->Demographic()->getPredicteds(ortPEF), 452.0f);
    EXPECT_EQ(record->Locked()->Demographic()->PatientName(), QStringLiteral("Ann Lee"));
}

// Lines the reader cannot take (item code 8, 9 or negative, a date out of range or before 1900, a line
// that is no item) are each reported and left out; the rest of the file is read, and the day file's
// sections still reach the readings of the lines they name.
TEST_F(TDFTest, LinesLeftOutAreReportedAndMisplaceNothing)
{
    const auto record = Read(TDFData("dropped_line.tdf"));
    const QString unreadable =
        QStringLiteral(
            "Line %1 (\"%2\") does not begin with a valid date, time and item code and has been left out") +
        ItemLineSuffix;
    EXPECT_EQ(Sink.Messages,
              (QStringList{QStringLiteral("Unknown Event Type 0 in FactoryCreate.") + ItemLineSuffix,
                           unreadable.arg(4).arg(QStringLiteral("00 00 0000 07 00 00 05  400.00000") +
                                                 QStringLiteral("  0.00000").repeated(9)),
                           QStringLiteral("Range check error") + ItemLineSuffix,
                           QStringLiteral("Range check error") + ItemLineSuffix,
                           unreadable.arg(8).arg(QStringLiteral("not a reading at all")),
                           unreadable.arg(9).arg(QStringLiteral("01 13 2003 08 30 00 05  410.00000") +
                                                 QStringLiteral("  0.00000").repeated(9)),
                           QStringLiteral("Dates before 1900 are not allowed") + ItemLineSuffix,
                           QStringLiteral("Invalid record status / comment in DIF file")}));
    const TSpirometryListReadOnly &timeline = *record->Locked()->Timeline();
    ASSERT_EQ(timeline.Count(), 4);
    const TSpirometryReadingReadOnly &ten = *timeline.getReadingReadOnly(1);
    const TSpirometryReadingReadOnly &noon = *timeline.getReadingReadOnly(2);
    EXPECT_EQ(ten.getValue(ortPEF), 430.0f);
    ASSERT_EQ(ten.Blows()->Count(), 1);
    EXPECT_EQ(ten.Blows()->getReadOnly(0)->getValue(ortPEF), 432.0f);
    EXPECT_TRUE(ten.Comment().isEmpty());
    EXPECT_EQ(noon.Comment(), QStringLiteral("On the noon reading"));
    EXPECT_EQ(noon.Status(), rcsOK);
    EXPECT_EQ(noon.Blows()->Count(), 0);
}

// A value of the day file that cannot be read costs that value, or its section, alone: the exclusions,
// comments and opinions after it are read, so that a save does not lose them.
TEST_F(TDFTest, ABadDayFileValueCostsItselfAlone)
{
    const auto record = Read(TDFData("bad_values.tdf"));
    const QString file = TDFData("bad_values.dif");
    EXPECT_EQ(Sink.Messages,
              (QStringList{DayDataError + QStringLiteral("Range check error"),
                           DayDataError + QStringLiteral("\"Yes\" or \"No\" expected, \"MAYBE\" found"),
                           DayDataError + QStringLiteral("Value missing: ") + file,
                           DayDataError + QStringLiteral("\"Yes\" or \"No\" expected, \"MAYBE\" found")}));
    const TSpirometryRecordReadOnly &r = *record->Locked();
    EXPECT_EQ(r.Demographic()->MeterType(), omUnknown);
    EXPECT_EQ(r.Demographic()->FirstName(), QStringLiteral("Ann"));
    EXPECT_EQ(r.Demographic()->Interpretation()->WorkExposures()->getWorkExposureReadOnly(0)->Description(),
              QStringLiteral("Work"));
    ASSERT_EQ(r.AllComments()->Count(), 1);
    EXPECT_EQ(r.AllComments()->getCommentReadOnly(0)->Comment(), QStringLiteral("Exposed at home"));
    EXPECT_EQ(r.Timeline()->getReadingReadOnly(1)->Comment(), QStringLiteral("Poor effort"));
    ASSERT_EQ(r.Opinions()->Count(), 1);
    EXPECT_EQ(r.Opinions()->getOpinionReadOnly(0)->Opinion(), QStringLiteral("Possible"));
}

// A repeated agent is reported to the sink, never in a message box, and its confirmation is not put on
// the first; repeated work exposures are kept, so that start-work markers keep theirs.
TEST_F(TDFTest, RepeatedAgentsAndWorkExposures)
{
    TScriptedQuestions questions;
    const auto record = Read(TDFData("duplicate_agent.tdf"));
    EXPECT_EQ(Sink.Messages, QStringList{QStringLiteral("\"Flour\" is already entered.")});
    EXPECT_EQ(questions.Notices, QStringList());
    const TDemographicReadOnly &header = *record->Locked()->Demographic();
    ASSERT_EQ(header.Agents()->Count(), 1);
    EXPECT_TRUE(header.Agents()->getAgentReadOnly(0)->Confirmed());
    const TWorkExposureListReadOnly &exposures = *header.Interpretation()->WorkExposures();
    ASSERT_EQ(exposures.Count(), 3);
    EXPECT_EQ(exposures.getWorkExposureReadOnly(2)->Description(), QStringLiteral("Baking"));
    EXPECT_EQ(record->Locked()->Timeline()->getStartWorkReadOnly(1)->ExposureIndex(), 2);
}

// Numbers of files written where the decimal separator is a comma read as they were meant; numbers
// written here have a point whatever the user's settings.
TEST_F(TDFTest, DecimalCommasAreReadAndPointsWritten)
{
    const auto record = Read(TDFData("comma_numbers.tdf"));
    EXPECT_EQ(Sink.Messages, QStringList());
    const TSpirometryRecordReadOnly &r = *record->Locked();
    EXPECT_FLOAT_EQ(r.Demographic()->Height(), 1.62f);
    EXPECT_EQ(r.Demographic()->getPredicteds(ortFEV1), 3.25f);
    const TSpirometryReadingReadOnly &reading = *r.Timeline()->getReadingReadOnly(1);
    EXPECT_EQ(reading.getValue(ortPEF), 450.5f);
    EXPECT_EQ(reading.getValue(ortFEV1), 3.25f);
    ASSERT_EQ(reading.Blows()->Count(), 1);
    const TSpirometryBlowReadOnly &blow = *reading.Blows()->getReadOnly(0);
    EXPECT_EQ(blow.getValue(ortPEF), 450.5f);
    EXPECT_EQ(blow.getValue(ortFEV1), 3.25f);
    ASSERT_TRUE(blow.FVLoopAvailable());
    EXPECT_FLOAT_EQ(blow.FVLoop()->getDataPointX(1), 0.01f);
    EXPECT_EQ(blow.FVLoop()->getDataPointY(1), 2.25f);

    const TScopedForeignNumberSettings foreign;
    record->Editable()->setFilename(Path(QStringLiteral("point.tdf")));
    record->Saveable()->SaveToTDFNoOverwriteCheck();
    const QByteArray readings = FileBytes(Path(QStringLiteral("point.tdf")));
    const QByteArray day = FileBytes(Path(QStringLiteral("point.dif")));
    EXPECT_TRUE(readings.contains("  450.50000  3.25000")) << readings.constData();
    EXPECT_TRUE(day.contains("PREDICTEDFEV1: 3.25000\r\n")) << day.constData();
    EXPECT_TRUE(day.contains("BDFEV1:3.25\r\n")) << day.constData();
    EXPECT_FALSE(readings.contains(',') || day.contains(','));
}

// A line that ends early, with a blank after its last field, does not take its numbers from the next.
TEST_F(TDFTest, AShortLineKeepsToItself)
{
    const auto record = Read(TDFData("short_line.tdf"));
    EXPECT_EQ(Sink.Messages, QStringList());
    const TSpirometryListReadOnly &timeline = *record->Locked()->Timeline();
    ASSERT_EQ(timeline.Count(), 6);
    EXPECT_EQ(timeline.getReadingReadOnly(1)->getValue(ortPEF), 450.0f);
    EXPECT_EQ(timeline.getReadingReadOnly(1)->getValue(ortFEV1), 0.0f);
    EXPECT_EQ(timeline.getStartWorkReadOnly(2)->ExposureIndex(), 0);
    EXPECT_EQ(timeline.getReadingReadOnly(3)->getValue(ortPEF), 430.0f);
    EXPECT_EQ(timeline.getReadingReadOnly(3)->getValue(ortFEV1), 3.25f);
}

// Texts are in the Windows ANSI code page both ways.
TEST_F(TDFTest, TextsAreInTheWindowsCodePage)
{
    const auto record = Read(TDFData("windows1252.tdf"));
    const TSpirometryRecordReadOnly &r = *record->Locked();
    EXPECT_EQ(r.Demographic()->PatientName(), QStringLiteral("Zoë Øster"));
    EXPECT_EQ(r.Demographic()->Workplace(), QStringLiteral("Café “Brot”"));
    EXPECT_EQ(r.Timeline()->getReadingReadOnly(1)->Comment(), QStringLiteral("Paid €5 bonus"));
    record->Editable()->setFilename(Path(QStringLiteral("copy.tdf")));
    record->Saveable()->SaveToTDFNoOverwriteCheck();
    EXPECT_TRUE(FileBytes(Path(QStringLiteral("copy.dif")))
                    .contains("COMMENTS:Paid \x80"
                              "5 bonus\r\n"));
    EXPECT_TRUE(FileBytes(Path(QStringLiteral("copy.dif")))
                    .contains("WORKPLACE:Caf\xe9 \x93"
                              "Brot\x94\r\n"));
}

// A control character in either file went into the record's texts, and every save of the record as a
// record file was then refused. It is left out, each line that held one is reported, and the record
// saves and reads back.
TEST_F(TDFTest, CharactersAnXMLFileCannotHoldAreLeftOutAndReported)
{
    QByteArray readings = FileBytes(TDFData("full.tdf"));
    QByteArray day = FileBytes(TDFData("full.dif"));
    ASSERT_TRUE(readings.contains(" Ann May Lee\r\n"));
    readings.replace(" Ann May Lee\r\n", " Ann\x01 May Lee\r\n");
    day.replace("EXPOSURE:Isocyanates", "EXPOSURE:Iso\x1f\x02"
                                        "cyanates");
    day.replace("OPINION:Probable", "OPINION:Prob\x1f"
                                    "able");
    WriteFile("ann.tdf", readings);
    WriteFile("ann.dif", day);
    const auto record = Read(Path("ann.tdf"));
    EXPECT_EQ(Sink.Messages,
              (QStringList{"The text of line 1 of \"ann.tdf\" held the character U+0001, which an XML file "
                           "cannot hold. It has been left out.",
                           "The text of line 21 of \"ann.dif\" held the characters U+001F, U+0002, which an "
                           "XML file cannot hold. They have been left out.",
                           "The text of line 144 of \"ann.dif\" held the character U+001F, which an XML file "
                           "cannot hold. It has been left out."}));
    const TSpirometryRecordReadOnly &r = *record->Locked();
    EXPECT_EQ(r.Demographic()->PatientName(), QStringLiteral("Ann May Lee"));
    EXPECT_EQ(r.Demographic()->Exposure(), QStringLiteral("Isocyanates"));
    EXPECT_EQ(r.Opinions()->getOpinionReadOnly(0)->Opinion(), QStringLiteral("Probable occupational asthma"));
    // A record file keeps only the comments and opinions that are not deleted (the day file keeps them
    // all): the pair's one deleted comment is left out of the comparison, everything else must read back.
    ASSERT_EQ(RemoveDeletedCommentsAndOpinions(*record->Editable()), 1);
    EXPECT_EQ(SaveAndReopenProblem(*record), QString());
}
