#include "integration/uemw1import.h"
#include "integration/umobilephoneimport.h"
#include "integration/usmartravevuriimport.h"

#include "foundation/brackets.h"
#include "foundation/sysutils.h"
#include "record/uobjects_record.h"

#include "support/qtprinters.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TImportFunction = std::function<TDateTime(const QString &, TSpirometryRecord &, IProcessUserMessage &,
                                                IProcessUserMessage &)>;

QString Fixture(const char *name)
{
    return QStringLiteral(TELVO_TEST_DATA "/integration/") + QString::fromLatin1(name);
}

// One reading of the timeline as a test compares it.
struct TReadingSeen
{
    TDateTime DateTime;
    float PEF;
    float FEV1;
    T3S Acceptable;
    QString Comment;
    QString CommentUser;
    bool operator==(const TReadingSeen &) const = default;
};

void PrintTo(const TReadingSeen &r, std::ostream *out)
{
    *out << FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss.zzz"), r.DateTime).toStdString() << " PEF "
         << r.PEF << " FEV1 " << r.FEV1 << " quality " << r.Acceptable << " \"" << r.Comment.toStdString()
         << "\" by \"" << r.CommentUser.toStdString() << '"';
}

std::vector<TReadingSeen> Readings(const TSpirometryRecordReadOnly &record)
{
    std::vector<TReadingSeen> seen;
    const TSpirometryListReadOnly &timeline = *record.Timeline();
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryItemReadOnly *item = timeline.getSpirometryReadOnly(i);
        if (item->ItemType() != oeReading)
            continue;
        const auto *reading = item->AsReading();
        seen.push_back({reading->DateTime(), reading->getValue(ortPEF), reading->getValue(ortFEV1),
                        reading->getMeterQuality(ortPEF), reading->Comment(), reading->UserName()});
    }
    return seen;
}

// One import into a record, with what both sinks were told.
struct TImportRun
{
    TRecordBuilder Record;
    TRecordingSink Lines;
    TRecordingSink Messages;
    TDateTime Earliest = -1;

    TImportRun &Run(const TImportFunction &import, const QString &file)
    {
        const TUpdateBracket updates(Record.Editable());
        Earliest = import(file, Record.Editable(), Lines, Messages);
        return *this;
    }
    std::vector<TReadingSeen> Added() const { return Readings(Record.View()); }
};

TReadingSeen PEF(TDateTime dt, float pef, T3S acceptable = tsNotSure)
{
    return {dt, pef, 0, acceptable, QString(), QString()};
}

// A file imported into an empty record: the readings, the memo's lines, the summary, the earliest.
struct TFileCase
{
    const char *file;
    std::vector<TReadingSeen> readings;
    QStringList lines;
    QString summary;
    TDateTime earliest;
};

void ExpectImport(const TImportFunction &import, const QString &path, const TFileCase &c)
{
    TImportRun run;
    run.Run(import, path);
    EXPECT_EQ(run.Added(), c.readings) << c.file;
    EXPECT_EQ(run.Lines.Messages, c.lines) << c.file;
    EXPECT_EQ(run.Messages.Messages, QStringList{c.summary}) << c.file;
    EXPECT_EQ(run.Earliest, c.earliest) << c.file;
}

template <size_t N> void ExpectFileCases(const TImportFunction &import, const TFileCase (&cases)[N])
{
    for (const TFileCase &c : cases)
        ExpectImport(import, Fixture(c.file), c);
}

// A file of the content, named as the case, imported by the import.
struct TContentCase
{
    TImportFunction import;
    QByteArray content;
    TFileCase expected;
};

template <size_t N> void ExpectContentCases(const TContentCase (&cases)[N])
{
    const QTemporaryDir folder;
    for (const TContentCase &c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.expected.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        ExpectImport(c.import, path, c.expected);
    }
}

} // namespace

// The eMini-Wright file, line by line: the demographics are passed over, the columns found by name in
// any order and letter case (a line naming "Time" is a header again), a bad blow stored as a value the
// meter did not accept, and every problem a line of the memo.
TEST(EMW1Import, FilesLineByLine)
{
    const TFileCase cases[] = {
        {"emw1_full.csv",
         {PEF(At(0, 8, 30), 450, tsYes), PEF(At(0, 20, 15, 30), 400, tsNo), PEF(At(1, 7, 5), 480.5f, tsYes)},
         {"Loaded Spirometry Reading: 1", "Loaded Spirometry Reading: 2", "Loaded Spirometry Reading: 3"},
         "3 records converted out of 3",
         At(0, 8, 30)},
        {"emw1_header_again.csv",
         {PEF(At(0, 8, 30), 450, tsYes), PEF(At(0, 9, 0), 470, tsNo)},
         {"Loaded Spirometry Reading: 1", "Loaded Spirometry Reading: 2"},
         "2 records converted out of 2",
         At(0, 8, 30)},
        {"emw1_without_bad_blow.csv",
         {PEF(At(0, 8, 30), 450)},
         {"\"Bad Blow\" Column not found", "\"Not Reproducible\" Column not found",
          "Loaded Spirometry Reading: 1"},
         "1 records converted out of 1",
         At(0, 8, 30)},
        {"emw1_without_pef.csv",
         {},
         {"\"PEF (L/min)\" Column not found", "\"Bad Blow\" Column not found",
          "\"Not Reproducible\" Column not found"},
         "0 records converted out of 0",
         0},
        {"emw1_bad_lines.csv",
         {PEF(At(0, 10, 0), 450)},
         {"Could not convert value in to a date: 31/02/2024", "Could not convert value in to a time: 25:00",
          "Could not convert value in to a peak flow: lots", "Could not convert value in to a boolean: Maybe",
          "Could not convert value in to a boolean: no", "Loaded Spirometry Reading: 4",
          "No PEF column found in the following line: 04/03/2024,11:00",
          "No Bad Blow column found in the following line: 04/03/2024,11:00",
          "No Not Reproducible column found in the following line: 04/03/2024,11:00",
          "Could not convert value in to a peak flow: 1e999"},
         "1 records converted out of 6",
         At(0, 10, 0)},
        {"emw1_byte_order_mark.csv",
         {PEF(At(0, 8, 30), 450, tsYes)},
         {"Loaded Spirometry Reading: 1"},
         "1 records converted out of 1",
         At(0, 8, 30)},
        {"not_text.bin", {}, {}, "0 records converted out of 0", 0},
        {"empty.csv", {}, {}, "0 records converted out of 0", 0},
    };
    ExpectFileCases(ImportEMW1File, cases);
}

// A reading less than a second from an item of the timeline is not added twice, and still counts for the
// earliest date-time; a second apart is another reading.
TEST(EMW1Import, ReadingsAlreadyThere)
{
    struct Case
    {
        TDateTime existing;
        bool skipped;
    };
    const Case cases[] = {{At(0, 8, 30), true},
                          {At(0, 8, 30, 0, 999), true},
                          {At(0, 8, 29, 59, 1), true},
                          {At(0, 8, 30, 1), false},
                          {At(0, 8, 29, 59), false}};
    for (const Case &c : cases) {
        TImportRun run;
        run.Record.Event(oeWakeUp, c.existing);
        run.Run(ImportEMW1File, Fixture("emw1_full.csv"));
        const QString at = FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), c.existing);
        EXPECT_EQ(run.Lines.Messages.first(), c.skipped
                                                  ? QStringLiteral("Reading 1 already exists at 04/03/2024 "
                                                                   "08:30:00, skipping this reading.")
                                                  : QStringLiteral("Loaded Spirometry Reading: 1"))
            << at.toStdString();
        EXPECT_EQ(run.Added().size(), c.skipped ? 2u : 3u) << at.toStdString();
        EXPECT_EQ(run.Messages.Messages.first(), c.skipped ? QStringLiteral("2 records converted out of 3")
                                                           : QStringLiteral("3 records converted out of 3"));
        EXPECT_EQ(run.Earliest, At(0, 8, 30)) << at.toStdString();
    }
}

// The timeline sorts only when the import's bracket closes: a file out of time order still meets both the
// record's items and its own earlier lines.
TEST(EMW1Import, ReadingsAlreadyThereOutOfTimeOrder)
{
    TImportRun run;
    run.Record.Event(oeWakeUp, At(0, 9, 0));
    run.Run(ImportEMW1File, Fixture("emw1_out_of_time_order.csv"));
    EXPECT_EQ(run.Lines.Messages,
              (QStringList{"Loaded Spirometry Reading: 1",
                           "Reading 2 already exists at 04/03/2024 09:00:00, skipping this reading.",
                           "Loaded Spirometry Reading: 3",
                           "Reading 4 already exists at 04/03/2024 08:30:00, skipping this reading."}));
    EXPECT_EQ(run.Added(),
              (std::vector<TReadingSeen>{PEF(At(0, 7, 0), 430, tsYes), PEF(At(0, 8, 30), 450, tsYes)}));
    EXPECT_EQ(run.Messages.Messages, QStringList{"2 records converted out of 4"});
    EXPECT_EQ(run.Earliest, At(0, 7, 0));
}

// A file that cannot be opened changes nothing and is said once, with no summary.
TEST(MeterFileImports, UnreadableFiles)
{
    const QString missing = Fixture("no_such_file.csv");
    const struct
    {
        TImportFunction import;
        QString message;
        QStringList more;
    } cases[] = {
        {ImportEMW1File, "Unable to open file \"" + missing + "\"", {}},
        {ImportSmartRaveVuriFile,
         "Unable to open file \"" + missing + "\"",
         {"0 records converted out of 0"}},
        {ImportMobilePhoneFile, "Unable to read file \"" + missing + "\"", {}},
        {ImportMiniWrightDigitalReply,
         "Cannot communiate with Mini Wright Digital: Unable to read file \"" + missing + "\"",
         {}},
    };
    for (const auto &c : cases) {
        TImportRun run;
        run.Run(c.import, missing);
        EXPECT_EQ(run.Messages.Messages, QStringList{c.message} + c.more);
        EXPECT_TRUE(run.Lines.Messages.isEmpty());
        EXPECT_TRUE(run.Added().empty());
        EXPECT_EQ(run.Earliest, 0);
    }
}

// The Smart Peak Flow file: each reading at the wall-clock time written, whatever the offset, with its
// comment (also an empty one) by "Smart Peak Flow Import", location first.
TEST(SmartRaveVuriImport, FilesLineByLine)
{
    const QString user = QStringLiteral("Smart Peak Flow Import");
    const TFileCase cases[] = {
        {"smart_readings.csv",
         {{At(0, 8, 30), 450, 0, tsNotSure, "Location: Work, Comments: Cough", user},
          {At(0, 20, 15), 400, 0, tsNotSure, "", user},
          {At(1, 7, 5), 480, 0, tsNotSure, "Comments: Before inhaler", user},
          {At(1, 9, 0), 470, 0, tsNotSure, "Location: Home", user}},
         {"Loaded Spirometry Reading: 1", "Loaded Spirometry Reading: 2", "Loaded Spirometry Reading: 3",
          "Loaded Spirometry Reading: 4"},
         "4 records converted out of 4",
         At(0, 8, 30)},
        // Summer time: the hour of the diary, not of UTC.
        {"smart_offset_without_colon.csv",
         {{EncodeDateTime(2024, 7, 1, 8, 30, 0, 0), 450, 0, tsNotSure, QString::fromUtf8("Comments: Café"),
           user}},
         {"Loaded Spirometry Reading: 1"},
         "1 records converted out of 1",
         EncodeDateTime(2024, 7, 1, 8, 30, 0, 0)},
        {"smart_bad_lines.csv",
         {{At(0, 10, 0), 450, 0, tsNotSure, "", user}},
         {"Could not convert value to a date: 04/03/2024 08:30",
          "Could not convert value in to a peak flow: lots", "Loaded Spirometry Reading: 3",
          "Reading 4 already exists at 04/03/2024 10:00:00, skipping this reading."},
         "1 records converted out of 4",
         At(0, 10, 0)},
        {"smart_header_only.csv", {}, {}, "0 records converted out of 0", 0},
        {"empty.csv", {}, {}, "0 records converted out of 0", 0},
        {"not_text.bin", {}, {}, "0 records converted out of 0", 0},
    };
    ExpectFileCases(ImportSmartRaveVuriFile, cases);
}

// A reading already there is skipped and, unlike the other imports, leaves the earliest date-time alone.
TEST(SmartRaveVuriImport, ReadingAlreadyThereIsNotTheEarliest)
{
    TImportRun run;
    run.Record.Event(oeWakeUp, At(0, 8, 30));
    run.Run(ImportSmartRaveVuriFile, Fixture("smart_readings.csv"));
    EXPECT_EQ(run.Lines.Messages.first(),
              QStringLiteral("Reading 1 already exists at 04/03/2024 08:30:00, skipping this reading."));
    EXPECT_EQ(run.Earliest, At(0, 20, 15));
}

// ISO 8601 texts as the service writes them: the offset with or without its colon, Z, none, fractions of
// a second; the wall-clock time is kept.
TEST(SmartRaveVuriImport, DateTimes)
{
    const struct
    {
        const char *text;
        bool read;
        TDateTime dt;
    } cases[] = {
        {"2015-03-01 08:30:00+0100", true, EncodeDateTime(2015, 3, 1, 8, 30, 0, 0)},
        {"2015-03-01T08:30:00+01:00", true, EncodeDateTime(2015, 3, 1, 8, 30, 0, 0)},
        {"2015-03-01T08:30:00-0530", true, EncodeDateTime(2015, 3, 1, 8, 30, 0, 0)},
        {"2015-03-01T23:30:00Z", true, EncodeDateTime(2015, 3, 1, 23, 30, 0, 0)},
        {"2015-03-01T08:30:15.250", true, EncodeDateTime(2015, 3, 1, 8, 30, 15, 250)},
        {"2015-03-01T08:30", true, EncodeDateTime(2015, 3, 1, 8, 30, 0, 0)},
        {"2015-03-01", true, EncodeDate(2015, 3, 1)},
        {"2015-02-29T08:30:00", false, 0},
        {"2015-03-01T24:00:00", false, 0},
        {"01/03/2015 08:30", false, 0},
        {"", false, 0},
        {"2015-03-01T08:30:00+01:00 and more", false, 0},
    };
    for (const auto &c : cases) {
        TDateTime dt = 0;
        EXPECT_EQ(ReadSmartDateTime(QString::fromLatin1(c.text), dt), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(dt, c.dt) << c.text;
        }
    }
}

// The PEF Logger file: every "Reading" is seen, refused ones too; a value missing or no number is 0,
// both 0 refuse the reading; the note is a comment "From Mobile".
TEST(MobilePhoneImport, ReadingsOfTheFile)
{
    TImportRun run;
    run.Run(ImportMobilePhoneFile, Fixture("pef_logger_readings.xml"));
    EXPECT_EQ(run.Added(), (std::vector<TReadingSeen>{
                               {At(0, 8, 30), 450, 3.2f, tsNotSure, "Before inhaler", "From Mobile"},
                               {At(1, 7, 5, 30), 0, 2.9f, tsNotSure, "", ""}}));
    EXPECT_EQ(run.Lines.Messages,
              (QStringList{"Loaded Spirometry Reading: 1", "No values found, cannot not import reading",
                           "Invalid date time found, cannot import reading: 4/3/2024 25:00",
                           "Loaded Spirometry Reading: 4"}));
    EXPECT_EQ(run.Messages.Messages, QStringList{"2 records converted out of 4"});
    EXPECT_EQ(run.Earliest, At(0, 8, 30));

    // The reply of the download program: the same readings without the note.
    TImportRun reply;
    reply.Record.Event(oeWakeUp, At(0, 8, 30));
    reply.Run(ImportMiniWrightDigitalReply, Fixture("pef_logger_readings.xml"));
    EXPECT_EQ(reply.Added(), (std::vector<TReadingSeen>{{At(1, 7, 5, 30), 0, 2.9f, tsNotSure, "", ""}}));
    EXPECT_EQ(reply.Lines.Messages.first(),
              QStringLiteral("Reading 1 already exists at 04/03/2024 08:30:00, skipping this reading."));
    EXPECT_EQ(reply.Messages.Messages, QStringList{"1 records converted out of 4"});
    EXPECT_EQ(reply.Earliest, At(0, 8, 30));
}

// An "Error" root is shown and imports nothing; a file that is no XML is unreadable; an error while adding
// ends the import with its message, keeping the readings added before.
TEST(MobilePhoneImport, ErrorsOfTheFile)
{
    const struct
    {
        const char *file;
        QStringList messages;
        size_t added;
        TDateTime earliest;
    } cases[] = {
        {"pef_logger_error_root.xml", {"Bluetooth is switched off"}, 0, 0},
        {"pef_logger_not_xml.xml",
         {"Unable to read file \"" + Fixture("pef_logger_not_xml.xml") + "\""},
         0,
         0},
        {"not_text.bin", {"Unable to read file \"" + Fixture("not_text.bin") + "\""}, 0, 0},
        {"pef_logger_too_large.xml", {"Readings over 2147483647are not allowed"}, 1, At(0, 8, 30)},
    };
    for (const auto &c : cases) {
        TImportRun run;
        run.Run(ImportMobilePhoneFile, Fixture(c.file));
        EXPECT_EQ(run.Messages.Messages, c.messages) << c.file;
        EXPECT_EQ(run.Added().size(), c.added) << c.file;
        EXPECT_EQ(run.Earliest, c.earliest) << c.file;
    }
}

// A value no meter measures (negative) or a value of 0, which a reading takes for none, refuses its line
// with the line's message and the import goes on; in the PEF Logger file a negative value refuses the
// reading, and only both values 0 (or missing) are "No values found". A date before 1900, which a record
// cannot keep, is the PEF Logger's invalid date.
TEST(MeterFileImports, ValuesAndDatesARecordCannotKeepAreRefusedLineByLine)
{
    const QString smart = QStringLiteral("Smart Peak Flow Import");
    const TContentCase cases[] = {
        {ImportEMW1File,
         "Date,Time,PEF (L/min),Bad Blow,Not Reproducible\n04/03/2024,08:30,-400,False,False\n"
         "04/03/2024,09:00,0,False,False\n04/03/2024,10:00,450,False,False\n",
         {"emw1.csv",
          {PEF(At(0, 10, 0), 450, tsYes)},
          {"Could not convert value in to a peak flow: -400", "Could not convert value in to a peak flow: 0",
           "Loaded Spirometry Reading: 3"},
          "1 records converted out of 3",
          At(0, 10, 0)}},
        {ImportSmartRaveVuriFile,
         "Date,PEF\n2024-03-04T08:30:00,-400\n2024-03-04T09:00:00,0\n2024-03-04T10:00:00,450\n",
         {"smart.csv",
          {{At(0, 10, 0), 450, 0, tsNotSure, "", smart}},
          {"Could not convert value in to a peak flow: -400", "Could not convert value in to a peak flow: 0",
           "Loaded Spirometry Reading: 3"},
          "1 records converted out of 3",
          At(0, 10, 0)}},
        {ImportMobilePhoneFile,
         "<Readings><Reading><pef>-400</pef><fev1>3</fev1><dateandtime>04/03/2024 "
         "08:30</dateandtime></Reading>"
         "<Reading><pef>450</pef><fev1>-2</fev1><dateandtime>04/03/2024 09:00</dateandtime></Reading>"
         "<Reading><pef>450</pef><fev1>0</fev1><dateandtime>04/03/2024 10:00</dateandtime></Reading>"
         "<Reading><pef>0</pef><fev1>0</fev1><dateandtime>04/03/2024 11:00</dateandtime></Reading>"
         "<Reading><pef>440</pef><dateandtime>01/01/1899 08:30</dateandtime></Reading></Readings>",
         {"pef_logger.xml",
          {PEF(At(0, 10, 0), 450)},
          {"Negative value found, cannot import reading", "Negative value found, cannot import reading",
           "Loaded Spirometry Reading: 3", "No values found, cannot not import reading",
           "Invalid date time found, cannot import reading: 01/01/1899 08:30"},
          "1 records converted out of 5",
          At(0, 10, 0)}},
    };
    ExpectContentCases(cases);
}

// A note or comment holding a character no XML file may hold (raw or as "&#1;") went into the reading's
// comment, and every save of the record was then refused: that line is refused with its message.
TEST(MeterFileImports, TextsARecordCannotKeepAreRefusedLineByLine)
{
    const QString smart = QStringLiteral("Smart Peak Flow Import");
    const TContentCase cases[] = {
        {ImportSmartRaveVuriFile,
         "Date,PEF,Other,Other,Comments,Location\n2024-03-04T08:30:00,420,,,Co\x01ugh,Work\n"
         "2024-03-04T09:00:00,430,,,Cough,W\x1f"
         "ork\n2024-03-04T10:00:00,450,,,Tab\tbed,Work\n",
         {"smart.csv",
          {{At(0, 10, 0), 450, 0, tsNotSure, "Location: Work, Comments: Tab\tbed", smart}},
          {"The comment or location holds characters that are not text, cannot import reading",
           "The comment or location holds characters that are not text, cannot import reading",
           "Loaded Spirometry Reading: 3"},
          "1 records converted out of 3",
          At(0, 10, 0)}},
        {ImportMobilePhoneFile,
         "<Readings><Reading><pef>400</pef><dateandtime>04/03/2024 08:30</dateandtime><note>Co&#1;ugh</note>"
         "</Reading><Reading><pef>410</pef><dateandtime>04/03/2024 09:00</dateandtime><note>Cough\x02</note>"
         "</Reading><Reading><pef>450</pef><dateandtime>04/03/2024 10:00</dateandtime><note>Cold</note>"
         "</Reading></Readings>",
         {"pef_logger.xml",
          {{At(0, 10, 0), 450, 0, tsNotSure, "Cold", "From Mobile"}},
          {"The note holds characters that are not text, cannot import reading",
           "The note holds characters that are not text, cannot import reading",
           "Loaded Spirometry Reading: 3"},
          "1 records converted out of 3",
          At(0, 10, 0)}},
    };
    ExpectContentCases(cases);
}

// Blanks around the fields of a comma-separated meter file (", " between them) are not part of them.
TEST(MeterFileImports, FieldsAreReadWithoutTheirBlanks)
{
    const TContentCase cases[] = {
        {ImportEMW1File,
         "Date, Time, PEF (L/min), Bad Blow, Not Reproducible\r\n04/03/2024, 08:30, 420, True, False\r\n",
         {"emw1.csv",
          {PEF(At(0, 8, 30), 420, tsNo)},
          {"Loaded Spirometry Reading: 1"},
          "1 records converted out of 1",
          At(0, 8, 30)}},
        {ImportSmartRaveVuriFile,
         "Date, PEF, Other, Other, Comments, Location\r\n2024-03-04T08:30:00, 420, , , Cough , Work\r\n",
         {"smart.csv",
          {{At(0, 8, 30), 420, 0, tsNotSure, "Location: Work, Comments: Cough", "Smart Peak Flow Import"}},
          {"Loaded Spirometry Reading: 1"},
          "1 records converted out of 1",
          At(0, 8, 30)}},
    };
    ExpectContentCases(cases);
}
