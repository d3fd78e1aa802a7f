// Damaged and unusual record files: what the reader refuses, mends and reports, and that whatever it
// accepts saves and opens again unchanged, so that no edit of such a record is ever lost.

#include "record/txf.h"
#include "record/xmlvalues.h"

#include "recordtesthelpers.h"
#include "support/qtprinters.h"
#include "support/recordingsink.h"
#include "support/recordroundtrip.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

class DamagedTXF : public ::testing::Test
{
protected:
    // Opens a file holding the record element's demographic and timeline children.
    std::unique_ptr<TSpirometryRecordContainer> Open(const QByteArray &demographic,
                                                     const QByteArray &timeline)
    {
        return OpenBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><serialspirometryrecords>"
                         "<serialspirometryrecord><version>2</version><demographic>" +
                         demographic + "</demographic><timeline>" + timeline +
                         "</timeline></serialspirometryrecord></serialspirometryrecords>");
    }
    std::unique_ptr<TSpirometryRecordContainer> OpenBytes(const QByteArray &bytes)
    {
        const QString path = Folder.filePath("damaged.txf");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        auto record = std::make_unique<TSpirometryRecordContainer>();
        record->Editable()->setFilename(path);
        record->Editable()->ReadFromTXF(Sink);
        return record;
    }

    // The bytes read as a file, from the server's stream and as a text.
    std::vector<std::function<std::unique_ptr<TSpirometryRecordContainer>()>>
    EveryReader(const QByteArray &bytes)
    {
        return {
            [this, bytes] { return OpenBytes(bytes); },
            [this, bytes] {
                QByteArray copy = bytes;
                QBuffer stream(&copy);
                stream.open(QIODevice::ReadOnly);
                auto record = std::make_unique<TSpirometryRecordContainer>();
                record->Editable()->ReadFromTXFStream(stream, Sink, false);
                return record;
            },
            [this, bytes] {
                auto record = std::make_unique<TSpirometryRecordContainer>();
                record->Editable()->ReadFromTXFString(QString::fromUtf8(bytes), Sink, false);
                return record;
            },
        };
    }

    QTemporaryDir Folder;
    TRecordingSink Sink;
};

// "<reading>" at 1 February 2003, the given hour, holding the given children after its date.
QByteArray Reading(int hour, const QByteArray &children)
{
    return "<reading><datetime>2003-02-01T" + QByteArray::number(hour).rightJustified(2, '0') +
           ":00:00.000Z</datetime>" + children + "</reading>";
}

} // namespace

// Numbers beyond single precision became infinities that the writer then refused ("Invalid floating
// point operation"), so that the record could never be saved again.
TEST_F(DamagedTXF, NumbersBeyondSinglePrecisionAreRefusedAsTheyAreRead)
{
    const auto record = Open(
        "<height>1e39</height><predicteds><pef>-1e308</pef><fev1>3.25</fev1></predicteds>"
        "<customtimelines><customtimeline><name>Cough</name><min>-1E39</min><max>10</max></customtimeline>"
        "</customtimelines>",
        Reading(8, "<values><pef>1e39</pef></values>") +
            Reading(9, "<values><pef>450</pef><fev1>-1e39</fev1></values>") +
            Reading(
                10,
                "<values><pef>460</pef></values><blows><blow><quality>Yes</quality><values><pef>1e308</pef>"
                "<fev1>3.5</fev1></values></blow></blows>") +
            Reading(11, "<values><pef>470</pef></values><blows><blow><values><pef>470</pef></values><fvloop>"
                        "<fixedspace><firstx>0</firstx><spacingx>.05</spacingx><yvalues><y>1e39</y></yvalues>"
                        "</fixedspace></fvloop></blow></blows>") +
            "<custom><datetime>2003-02-01T12:00:00.000Z</datetime><name>Cough</name><value>-1e308</value></"
            "custom>");
    EXPECT_EQ(
        Sink.Messages,
        QStringList({
            "Invalid XML: The number 1e39 in \"height\" is out of range and has been left out.",
            "Invalid XML: The number -1e308 in \"predicteds/pef\" is out of range and has been left out.",
            "Invalid XML: The number -1E39 in \"customtimelines/customtimeline/min\" is out of range and "
            "has been left out.",
            "Unknown error when reading record 0: Number out of range: 1e39",
            "Unknown error when reading record 1: Number out of range: -1e39",
            "Cannot convert Pef reading (1e308) for blow 0 at 01/02/2003 10:00",
            "Unknown error when reading record 3: Number out of range: 1e39",
            "InvalidXML: Cannot convert \"value\" to a number undercustom at 01/02/2003 12:00 in txf file. A "
            "value of zero will be used.",
        }));
    const TSpirometryRecordReadOnly &read = *record->Locked();
    EXPECT_EQ(read.Demographic()->Height(), 0);
    EXPECT_EQ(read.Demographic()->getPredicteds(ortPEF), 0);
    EXPECT_EQ(read.Demographic()->getPredicteds(ortFEV1), 3.25f);
    EXPECT_EQ(read.Demographic()->CustomTimelinesReadOnly()->getCustomTimelineReadOnly(0)->Min(), 0);
    ASSERT_EQ(read.Timeline()->Count(), 2);
    const TSpirometryBlowReadOnly &blow = *read.Timeline()->getReadingReadOnly(0)->Blows()->getReadOnly(0);
    EXPECT_EQ(blow.getValue(ortPEF), 0);
    EXPECT_EQ(blow.getValue(ortFEV1), 3.5f);
    EXPECT_EQ(SaveAndReopenProblem(*record), QString());

    // Nor can an edit put such a number where a file could not hold it.
    TDemographic &header = *record->Editable()->Demographic();
    EXPECT_THROW(header.setHeight(std::numeric_limits<float>::infinity()), ENumberOutOfRange);
    EXPECT_THROW(header.setPredicteds(ortPEF, -std::numeric_limits<float>::infinity()), ENumberOutOfRange);
    EXPECT_THROW(header.CustomTimelines()->getCustomTimeline(0)->setMax(std::nanf("")), ENumberOutOfRange);
    EXPECT_THROW(record->Editable()->Timeline()->getReading(0)->setValue(
                     ortFEV1, -std::numeric_limits<float>::infinity()),
                 Exception);
    EXPECT_EQ(SaveAndReopenProblem(*record), QString());
}

// A custom value in a record without custom timelines went "with the first type of custom data", which
// does not exist: saving raised "List index out of bounds (0)".
TEST_F(DamagedTXF, ACustomValueWithoutAnyCustomTimelineIsLeftOut)
{
    const auto record =
        Open("<firstname>Ann</firstname>",
             Reading(8, "<values><pef>450</pef></values>") +
                 "<custom><datetime>2003-02-01T12:00:00.000Z</datetime><name>Cough</name>"
                 "<value>2</value></custom><custom><datetime>2003-02-01T13:00:00.000Z</datetime>"
                 "<value>3</value></custom>");
    EXPECT_EQ(Sink.Messages,
              QStringList({"Invalid XML: No custom timeline for the custom value at 01/02/2003 "
                           "12:00 in txf file. The value has been left out.",
                           "Invalid XML: No custom timeline for the custom value at 01/02/2003 "
                           "13:00 in txf file. The value has been left out."}));
    EXPECT_EQ(record->Locked()->Timeline()->Count(), 1);
    EXPECT_EQ(SaveAndReopenProblem(*record), QString());
}

// A custom timeline without a name was written without one, and its values without theirs, so that at
// the next open every value was skipped as having no name.
TEST_F(DamagedTXF, ACustomTimelineWithoutANameIsGivenOne)
{
    const auto record = Open(
        "<customtimelines><customtimeline><min>0</min><max>10</max></customtimeline><customtimeline>"
        "<name>Itch</name></customtimeline></customtimelines>",
        "<custom><datetime>2003-02-01T12:00:00.000Z</datetime><value>4</value></custom>"
        "<custom><datetime>2003-02-01T13:00:00.000Z</datetime><name>Itch</name><value>2</value></custom>");
    EXPECT_EQ(Sink.Messages.first(),
              "Invalid XML: Custom timeline without a name in txf file. It has been named "
              "\"Custom timeline 1\".");
    const TCustomTimelineListReadOnly &timelines =
        *record->Locked()->Demographic()->CustomTimelinesReadOnly();
    EXPECT_EQ(timelines.getCustomTimelineReadOnly(0)->Description(), "Custom timeline 1");
    EXPECT_EQ(SaveAndReopenProblem(*record), QString());

    // Nor can an edit take a timeline's name away or add one without.
    TCustomTimelineList &editable = *record->Editable()->Demographic()->CustomTimelines();
    EXPECT_EQ(RaisedMessage([&] { editable.getCustomTimeline(1)->setDescription(QString()); }),
              "A custom timeline needs a name.");
    auto unnamed = std::make_unique<TCustomTimelineContainer>(QString(), 0, 5, 0);
    EXPECT_THROW(editable.Add(unnamed), Exception);
    EXPECT_EQ(timelines.Count(), 2);
    EXPECT_EQ(SaveAndReopenProblem(*record), QString());
}

// A start-work marker on an exposure without a name was written without its exposure and came back on
// exposure 0, moving the work period to another exposure.
TEST_F(DamagedTXF, AWorkExposureWithoutANameIsGivenOne)
{
    const auto record =
        Open("<interpretation><workexposures><workexposure><name>Office</name></workexposure><workexposure>"
             "<included>true</included></workexposure></workexposures></interpretation>",
             "<startwork><datetime>2003-02-01T08:00:00.000Z</datetime><exposure></exposure></startwork>"
             "<endwork><datetime>2003-02-01T16:00:00.000Z</datetime></endwork>");
    EXPECT_EQ(
        Sink.Messages,
        QStringList({"Invalid XML: Work exposure without a name in txf file. It has been named \"Unknown "
                     "Exposure\".",
                     "Invalid XML: Invalid Exposure Node  in txf file at 01/02/2003 08:00. The first work "
                     "exposure will be used"}));
    EXPECT_EQ(SaveAndReopenProblem(*record), QString());

    TDemographic &header = *record->Editable()->Demographic();
    EXPECT_EQ(RaisedMessage([&] { header.AddWorkExposure(QString(), true, 0); }),
              "A work exposure needs a name.");
    EXPECT_THROW(header.RenameWorkExposure(1, QString(), 0), Exception);
    EXPECT_THROW(header.Interpretation()->WorkExposures()->getWorkExposure(0)->setDescription(QString()),
                 Exception);
    EXPECT_EQ(header.Interpretation()->WorkExposuresReadOnly()->getWorkExposureReadOnly(1)->Description(),
              "Unknown Exposure");
    EXPECT_EQ(SaveAndReopenProblem(*record), QString());
}

// Bytes that were not UTF-8 became replacement characters without a word, made for good by the next
// save, and a declared single-byte encoding was ignored.
TEST_F(DamagedTXF, TextsInASingleByteEncodingReadAsTheyWereWritten)
{
    const QByteArray body =
        "<serialspirometryrecords><serialspirometryrecord><version>2</version><demographic>"
        "<firstname>Zo\xeb</firstname><workplace>\x80 caf\xe9</workplace></demographic>"
        "</serialspirometryrecord></serialspirometryrecords>";
    for (const char *encoding : {"windows-1252", "ISO-8859-1", "Latin1", "CP1252"}) {
        SCOPED_TRACE(encoding);
        Sink.Messages.clear();
        const auto record =
            OpenBytes("<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\"?>" + body);
        EXPECT_EQ(Sink.Messages, QStringList());
        EXPECT_EQ(record->Locked()->Demographic()->FirstName(), QStringLiteral("Zoë"));
        EXPECT_EQ(record->Locked()->Demographic()->Workplace(), QStringLiteral("€ café"));
        EXPECT_EQ(SaveAndReopenProblem(*record), QString());
    }
}

TEST_F(DamagedTXF, TextsThatAreNotUTF8AreReadAndReported)
{
    const auto record =
        Open("<firstname>Zo\xeb</firstname><familyname>\xc5\x81ukasz</familyname>",
             Reading(8, "<values><pef>450</pef></values><comment><comment>tr\xe8s \xe2\x82\xac "
                        "bien</comment></comment>"));
    EXPECT_EQ(Sink.Messages,
              QStringList(
                  {"Invalid text: The text of \"demographic/firstname\" is not valid UTF-8. Its unreadable "
                   "bytes were read as Windows-1252 characters, giving \"Zoë\". Please check it.",
                   "Invalid text: The text of \"comment/comment\" of the reading at 01/02/2003 08:00 is not "
                   "valid UTF-8. Its unreadable bytes were read as Windows-1252 characters, giving \"très € "
                   "bien\". Please check it."}));
    EXPECT_EQ(record->Locked()->Demographic()->FamilyName(), QStringLiteral("Łukasz"));
    EXPECT_EQ(record->Locked()->Timeline()->getReadingReadOnly(0)->Comment(), QStringLiteral("très € bien"));
    EXPECT_EQ(SaveAndReopenProblem(*record), QString());
}

// A character XML 1.0 forbids, raw or as a reference, was read into the record, whose every save was
// then refused: from a file, from the server's stream and from a text alike it is left out and reported.
TEST_F(DamagedTXF, CharactersAnXMLFileCannotHoldAreLeftOutAndReported)
{
    const QByteArray bytes =
        "<serialspirometryrecords><serialspirometryrecord><version>2</version><demographic>"
        "<firstname>A\x02nn</firstname><familyname>Lee&#x1F;&#xFFFE;</familyname></demographic><timeline>" +
        Reading(8,
                "<values><pef>450</pef></values><comment><comment>Cold&#1;, cough\x1f</comment></comment>") +
        "</timeline></serialspirometryrecord></serialspirometryrecords>";
    const QStringList reported = {
        "Invalid text: The text of \"demographic/firstname\" held the character U+0002, which an XML file "
        "cannot hold. It has been left out.",
        "Invalid text: The text of \"demographic/familyname\" held the characters U+001F, U+FFFE, which an "
        "XML file cannot hold. They have been left out.",
        "Invalid text: The text of \"comment/comment\" of the reading at 01/02/2003 08:00 held the "
        "characters "
        "U+0001, U+001F, which an XML file cannot hold. They have been left out."};
    for (const auto &read : EveryReader(bytes)) {
        Sink.Messages.clear();
        const auto record = read();
        EXPECT_EQ(Sink.Messages, reported);
        EXPECT_EQ(record->Locked()->Demographic()->FirstName(), QStringLiteral("Ann"));
        EXPECT_EQ(record->Locked()->Demographic()->FamilyName(), QStringLiteral("Lee"));
        EXPECT_EQ(record->Locked()->Timeline()->getReadingReadOnly(0)->Comment(),
                  QStringLiteral("Cold, cough"));
        record->Editable()->setFilename(Folder.filePath("saved.txf"));
        EXPECT_EQ(SaveAndReopenProblem(*record), QString());
    }
}

// A reference to NUL ended the text in the parser: "Ann&#0;Marie" read as "Ann" without a word, and
// "Marie" was lost at the next save. Every reader leaves out only the NUL and says so.
TEST_F(DamagedTXF, ANULReferenceIsLeftOutAndTheRestOfTheTextKept)
{
    const QByteArray bytes =
        "<serialspirometryrecords><serialspirometryrecord><version>2</version><demographic>"
        "<firstname>Ann&#0;Marie</firstname><familyname>Lee&#x0;&#1;-Ray</familyname></demographic>"
        "</serialspirometryrecord></serialspirometryrecords>";
    const QStringList reported = {
        "Invalid text: The text of \"demographic/firstname\" held the character U+0000, which an XML file "
        "cannot hold. It has been left out.",
        "Invalid text: The text of \"demographic/familyname\" held the characters U+0000, U+0001, which an "
        "XML file cannot hold. They have been left out."};
    auto readers = EveryReader(bytes);
    // The same document in UTF-16, as a file or the server's stream may hold it; the text reader is given
    // text, not bytes.
    const QString text = QString::fromLatin1(bytes);
    auto wideReaders =
        EveryReader("\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    wideReaders.pop_back();
    readers.insert(readers.end(), wideReaders.begin(), wideReaders.end());
    for (const auto &read : readers) {
        Sink.Messages.clear();
        const auto record = read();
        EXPECT_EQ(Sink.Messages, reported);
        EXPECT_EQ(record->Locked()->Demographic()->FirstName(), QStringLiteral("AnnMarie"));
        EXPECT_EQ(record->Locked()->Demographic()->FamilyName(), QStringLiteral("Lee-Ray"));
        record->Editable()->setFilename(Folder.filePath("saved.txf"));
        EXPECT_EQ(SaveAndReopenProblem(*record), QString());
    }
}

// A surrogate or a code beyond Unicode became U+FFFD without a word in the text reader, while the file
// reader mends the same input and says so: the text reader now reads and reports it as the file reader.
TEST_F(DamagedTXF, TheTextReaderMendsWhatTheFileReaderMends)
{
    const auto document = [](const QString &name) {
        return QStringLiteral("<serialspirometryrecords><serialspirometryrecord><version>2</version>"
                              "<demographic><firstname>%1</firstname></demographic></serialspirometryrecord>"
                              "</serialspirometryrecords>")
            .arg(name);
    };
    const struct
    {
        const char *What;
        QString Text;      // as the text reader is given it
        QByteArray InFile; // the same in a file
    } cases[] = {
        {"a surrogate's reference", "A&#xD800;B", "A&#xD800;B"},
        {"a surrogate alone", QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B"),
         "A\xED\xA0\x80"
         "B"},
        {"beyond Unicode", "A&#x110000;B", "A&#x110000;B"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        Sink.Messages.clear();
        const auto fromFile = OpenBytes(document(QStringLiteral("%1")).toUtf8().replace("%1", c.InFile));
        const QStringList fileMessages = Sink.Messages;
        ASSERT_EQ(fileMessages.size(), 1);
        EXPECT_TRUE(fileMessages.first().contains("is not valid UTF-8"))
            << fileMessages.first().toStdString();

        Sink.Messages.clear();
        TSpirometryRecordContainer fromText;
        fromText.Editable()->ReadFromTXFString(document(c.Text), Sink, false);
        EXPECT_EQ(Sink.Messages, fileMessages);
        EXPECT_EQ(fromText.Locked()->Demographic()->FirstName(),
                  fromFile->Locked()->Demographic()->FirstName());
        EXPECT_FALSE(fromText.Locked()->Demographic()->FirstName().contains(QChar::ReplacementCharacter));
    }
}
