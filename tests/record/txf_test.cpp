/*
 * Exercises saving a spirometry record to its XML file and reading it back through files, strings,
 * streams and parsed documents. The fixture tests build a record, save it in a temporary folder
 * and compare what comes back, or check how faulty, newer or unwritable files are answered. The
 * later tests hand the same bytes to two roads of reading, one that can take a plainly written
 * timeline straight from the bytes and one that parses the whole text, and demand the same saved
 * file and the same messages from both. What a read merely reports lands in a recording sink; what
 * stops it is raised as an exception.
 */
#include "record/txf.h"

#include "record/readproblems.h"
#include "record/tdfexceptions.h"
#include "record/writtentimeline.h"
#include "record/xmlvalues.h"
#include "recordtesthelpers.h"
#include "support/fulldisk.h"
#include "support/heapbytes.h"
#include "support/recordbuilder.h"
#include "support/recordingclient.h"
#include "support/recordingsink.h"
#include "support/scriptedanswers.h"

#include "foundation/brackets.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Same element names, texts and children, in order.
bool SameTree(const pugi::xml_node &a, const pugi::xml_node &b)
{
    // An element's text is compared through child_value, which gives its first text, so a text
    // node visited by the recursion compares as an empty name with an empty value. Attributes take
    // no part: two trees that differ in attributes alone count as the same.
    if (std::string_view(a.name()) != b.name() || std::string_view(a.child_value()) != b.child_value())
        return false;
    // Both child lists are walked in step, so the order of siblings matters: children a, b against
    // b, a fail at the first pair.
    pugi::xml_node x = a.first_child(), y = b.first_child();
    for (; x && y; x = x.next_sibling(), y = y.next_sibling())
        if (!SameTree(x, y))
            return false;
    // The loop ends as soon as either list runs out. Both must be at their end, or one node has
    // children the other lacks.
    return !x && !y;
}

// GoogleTest builds a fresh fixture for each test, so files and messages never pass from one test
// to the next, but they do pile up within one test.
class TXFTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return Folder.filePath(name); }

    void WriteFile(const QString &name, const QByteArray &bytes) const
    {
        // The file is closed, and its buffered bytes flushed, when this local goes out of scope; a
        // read after WriteFile returns therefore sees the whole content.
        QFile file(Path(name));
        // ASSERT needs a function returning void, and on failure it leaves this helper alone: the
        // calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    std::unique_ptr<TSpirometryRecordContainer> Read(const QString &name)
    {
        auto record = std::make_unique<TSpirometryRecordContainer>();
        // The file name has to be set first, since ReadFromTXF with a sink alone takes its path
        // from the record.
        record->Editable()->setFilename(Path(name));
        // Messages are appended to the fixture's Sink, so a test that reads several files and
        // checks the messages must clear it in between.
        record->Editable()->ReadFromTXF(Sink);
        return record;
    }

    static QByteArray Document(const QByteArray &recordChildren)
    {
        // The version and demographic elements are left to the caller, which lets a test leave
        // either out or give it a bad value.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><serialspirometryrecords><serialspirometryrecord>" +
               recordChildren + "</serialspirometryrecord></serialspirometryrecords>";
    }

    // Removes itself and its files when the fixture is destroyed.
    QTemporaryDir Folder;
    TRecordingSink Sink;
};

TEST_F(TXFTest, SavedRecordReadsBackEqualWithTheSameTree)
{
    auto record = TRecordBuilder()
                      .Patient(QStringLiteral("Zoë"), QStringLiteral("Łukasiewicz"), QStringLiteral("李-7"))
                      .Body(tsMale, 40, 1.75f)
                      .Predicted(ortPEF, 550.5f)
                      .Predicted(ortFEF75, 121.338f)
                      .File(Path("ann.txf"))
                      .Days(3)
                      .Event(oeMedication, At(1, 12))
                      .Event(oeDiscontinuity, At(2, 22))
                      .Comment(QStringLiteral("Cold\r\nall week"), At(0, 0), At(1, 0), true)
                      .Opinion(QStringLiteral("Probable"), esProbable)
                      .Build();
    TSpirometryRecord &editable = *record->Editable();
    TDemographic &header = *editable.Demographic();
    header.setWorkplace(QStringLiteral("Paint & <body> shop"));
    header.AddWorkExposure(QStringLiteral("Flour dust"), false, 0x00FF00);
    header.AddJob(QStringLiteral("Baker"));
    auto cough = std::make_unique<TCustomTimelineContainer>(QStringLiteral("Cough"), 0, 10, 255);
    header.CustomTimelines()->Add(cough);
    // The builder lays down 12 items a day, so with zero-based indexes 14 is the third item of the
    // second day.
    editable.Timeline()->getStartWork(14)->setExposureIndex(1);
    // This item falls on day 0, ahead of the start of work fetched by index 14 above. Swapping the
    // two lines would shift that index in the sorted timeline.
    editable.Timeline()->AddCustom(0, 2.5f, At(0, 21));
    TSpirometryReading &reading = *editable.Timeline()->getReading(3);
    reading.SetComment(rcsSuspect, QStringLiteral("dr who"), QStringLiteral("Looks low"));
    reading.setValue(ortFEV1, 3.25f);
    // The two qualities are set to opposite values, so that a read which mixed up the types or
    // dropped one would show; the FEV1 one is checked by itself below.
    reading.setMeterQuality(ortPEF, tsYes);
    reading.setMeterQuality(ortFEV1, tsNo);
    // Values and types are paired by position: 500 goes with ortPEF and 3.3 with ortFEV1.
    reading.AddBlow(tsYes, {500, 3.3f}, {ortPEF, ortFEV1}, nullptr, nullptr);
    EXPECT_TRUE(record->Saveable()->SaveToXMLNoOverwriteCheck());
    // A successful save clears the modified flag, which the edits above had set.
    EXPECT_FALSE(record->Locked()->Modified());

    auto read = Read("ann.txf");
    EXPECT_TRUE(Sink.Messages.isEmpty()) << Sink.Messages.join('\n').toStdString();
    // Equality of the records alone would miss a value that EqualTo does not compare, so the XML
    // trees are compared as well further down.
    EXPECT_TRUE(read->Locked()->EqualTo(*record->Locked()));
    EXPECT_FALSE(read->Locked()->Modified());
    EXPECT_FALSE(read->Locked()->CheckOverwrite());
    EXPECT_EQ(read->Locked()->Timeline()->getReadingReadOnly(3)->getMeterQuality(ortFEV1), tsNo);

    pugi::xml_document saved, rewritten;
    // The lambda is called on the spot, so the file is closed again before the parsed tree is
    // used.
    XMLDocumentFromBytes(saved, [&] {
        QFile file(Path("ann.txf"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }());
    read->Saveable()->AddNodes(rewritten.append_child("serialspirometryrecords"));
    // The nodes are built here without going through a file. Empty elements are taken out first,
    // because SameTree counts an element with no counterpart in the saved file as a difference.
    RemoveEmptyElements(rewritten);
    EXPECT_TRUE(SameTree(saved.document_element(), rewritten.document_element()));
}

TEST_F(TXFTest, DeletedCommentsAreNotWritten)
{
    auto record = TRecordBuilder()
                      .File(Path("c.txf"))
                      .Comment(QStringLiteral("Gone"), 0, 0)
                      .Comment(QStringLiteral("Kept"), 0, 0)
                      .Opinion(QStringLiteral("Gone too"), esNo)
                      .Build();
    // Deleting here only marks the entry; it is the save that leaves it out. Of the comments
    // "Gone" and "Kept", the second comes back at index 0.
    record->Editable()->AllComments()->getComment(0)->Editable()->setDeleted(true);
    record->Editable()->AllOpinions()->getOpinion(0)->Editable()->setDeleted(true);
    record->Saveable()->SaveToXMLNoOverwriteCheck();
    auto read = Read("c.txf");
    ASSERT_EQ(read->Locked()->AllComments()->Count(), 1);
    EXPECT_EQ(read->Locked()->AllComments()->getCommentReadOnly(0)->Comment(), "Kept");
    EXPECT_EQ(read->Locked()->AllOpinions()->Count(), 0);
}

// A new record that went to the server without an answer keeps the key its saves go with: its file, a copy
// of it and the records read from either are other records, which a save would otherwise send as that
// record and so replace it on the server. The key leaves only with the record's saves and its backup, and
// copying another record's values into it (a dialog's edited copy) keeps it. Before, the file held the key
// and read it back, and a copy took it.
TEST_F(TXFTest, ANewRecordsKeyStaysWithTheOpenRecord)
{
    const QString key = QStringLiteral("6f1c2a4e-93b0-4d55-8f1e-2b7c0a9d4e31");
    auto record = TRecordBuilder().File(Path("keyed.txf")).Days(2).Build();
    record->Editable()->Demographic()->setNewRecordKey(key);

    record->Saveable()->SaveToXMLNoOverwriteCheck();
    QFile written(Path("keyed.txf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The raw bytes are searched rather than the parsed record, so the key is caught wherever in
    // the file it might stand.
    EXPECT_FALSE(written.readAll().contains(key.toLatin1()));
    EXPECT_EQ(Read("keyed.txf")->Locked()->Demographic()->NewRecordKey(), QString());
    // A file that an earlier program wrote with the key opens without it all the same.
    WriteFile("earlier.txf", Document("<version>1</version><demographic><newrecordkey>" + key.toLatin1() +
                                      "</newrecordkey></demographic>"));
    EXPECT_EQ(Read("earlier.txf")->Locked()->Demographic()->NewRecordKey(), QString());

    TSpirometryRecordContainer copy;
    // The copy must come out without the key, although every other value of the record may go
    // across.
    copy.Editable()->Copy(*record->Locked(), false);
    EXPECT_EQ(copy.Locked()->Demographic()->NewRecordKey(), QString());
    copy.Editable()->Demographic()->setFirstName(QStringLiteral("Edited"));
    // The edited copy has an empty key at this point. Copying it back must bring the new first
    // name and yet not blank the key the open record holds, which the next two checks tell apart.
    record->Editable()->Copy(*copy.Locked(), false);
    EXPECT_EQ(record->Locked()->Demographic()->FirstName(), QStringLiteral("Edited"));
    EXPECT_EQ(record->Locked()->Demographic()->NewRecordKey(), key);

    // Gives the key that a receiver would find in the nodes meant for sending: they are built with
    // the key and read back from the document. This road does take the key from the XML, unlike
    // the read from a file checked above.
    const auto keyOf = [](const TSpirometryRecordContainer &sent) {
        pugi::xml_document document;
        sent.Saveable()->AddNodesWithNewRecordKey(document.append_child("serialspirometryrecords"));
        auto read = std::make_unique<TSpirometryRecordContainer>();
        TRecordingSink sink;
        read->Editable()->ReadFromTXF(document, sink, false);
        return read->Locked()->Demographic()->NewRecordKey();
    };
    EXPECT_EQ(keyOf(*record), key);
    // Once the record has a server ID it is no longer new, so the same call that gave the key a
    // line earlier must now write none.
    record->Editable()->Demographic()->setInternetRecordID(7);
    EXPECT_EQ(keyOf(*record), QString()) << "a record of the server is not new";
}

TEST_F(TXFTest, ReadingAFileTellsTheClientsOneBatch)
{
    TRecordBuilder().File(Path("r.txf")).Days(2).Build()->Saveable()->SaveToXMLNoOverwriteCheck();
    TSpirometryRecordContainer record;
    record.Editable()->setFilename(Path("r.txf"));
    TRecordingClient client;
    // Listening starts after the file name is set and before the read, so that the list below
    // holds just the notices of the read.
    client.Listen(record);
    record.Editable()->ReadFromTXF(Sink);
    // Two days bring 24 items, yet the client hears two batch notices and nothing per item. An
    // addition made outside the read's update bracket would show up as a further entry.
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cBatch}));
    EXPECT_EQ(record.Locked()->Timeline()->Count(), 2 * 12);
}

TEST_F(TXFTest, SavingReplacesTheFileOnlyWhenTheWriteSucceeds)
{
    // The folder "missing" is never created, so the file cannot be opened for writing.
    auto record = TRecordBuilder().Patient("Ann", "Lee", "H1").File(Path("missing/ann.txf")).Build();
    // Set by hand so that the check after the failed save means something: the flag must survive
    // the exception, or the user's changes would look saved.
    record->Editable()->setModified(true);
    EXPECT_THROW(record->Saveable()->SaveToXMLNoOverwriteCheck(), EInOutError);
    EXPECT_TRUE(record->Locked()->Modified());

    // The target already exists with other content, which takes the save down the path of
    // replacing a file rather than creating one.
    WriteFile("old.txf", "old content");
    record->Editable()->setFilename(Path("old.txf"));
    record->Saveable()->SaveToXMLNoOverwriteCheck();
    EXPECT_FALSE(record->Locked()->CheckOverwrite());
    QDir folder(Folder.path());
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList({"old.txf"})); // no temporary file left behind
    EXPECT_TRUE(Read("old.txf")->Locked()->EqualNameIDTo(*record->Locked()));
}

namespace {

// A record saved at the path and then changed: a patient's name, and readings on the days after.
struct TSavedAndChanged
{
    // Leaves the record in the state the refusal checks need: a good file on disk, its bytes kept,
    // and changes in memory that are not yet saved. The first save has to succeed, so the disk
    // must have room when this runs.
    TSavedAndChanged(const QString &path, int daysAdded)
        : Path(path), Record(TRecordBuilder().Patient("Ann", "Lee", "H1").File(path).Days(1).Build())
    {
        Record->Saveable()->SaveToXMLNoOverwriteCheck();
        // Taken from the disk between the save and the changes; later it would still be the same
        // file, but the record would no longer match it.
        Saved = Content();
        // Marks the record as modified even when daysAdded is 0, which ExpectSaveRefused relies
        // on.
        Record->Editable()->Demographic()->setFirstName(QStringLiteral("Anne"));
        // Starts at 1 because the builder has already filled day 0. Each pass adds one PEF reading
        // at 8 o'clock, so daysAdded sets how large the next save will be.
        for (int day = 1; day <= daysAdded; ++day)
            Record->Editable()->AddReading({450}, At(day, 8), {ortPEF});
    }
    // Opens the file anew on each call, so a comparison sees what is on disk now and not an
    // earlier state.
    QByteArray Content() const
    {
        QFile file(Path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Saving raises with the system's reason and changes nothing.
    void ExpectSaveRefused(const char *reason) const
    {
        const QString message = RaisedMessage([&] { Record->Saveable()->SaveToXMLNoOverwriteCheck(); });
        // The start names the file and the end gives the system's reason; what stands between them
        // is left open.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write file \"%1\".").arg(Path)) &&
                    message.endsWith(QLatin1String(reason)))
            << message.toStdString();
        // The change must still count as unsaved after the refusal, so that a later save can be
        // tried.
        EXPECT_TRUE(Record->Locked()->Modified());
        EXPECT_EQ(Content(), Saved);
        const QFileInfo file(Path);
        // The pattern is the file's name with a star, which also matches a temporary file named
        // after it. The listing must therefore hold the record's file and nothing more.
        EXPECT_EQ(file.dir().entryList({file.fileName() + '*'}, QDir::Files), QStringList({file.fileName()}))
            << "no temporary file left behind";
    }

    // Kept apart from the record so that the checks look at the path the first save used.
    QString Path;
    std::unique_ptr<TSpirometryRecordContainer> Record;
    QByteArray Saved;
};

} // namespace

// A save that cannot be written whole raises with the system's reason and leaves the old file byte for
// byte, with the record still modified: Qt's own commit would answer success and put a short or empty
// file in the record's place.
TEST_F(TXFTest, AFailedSaveSaysWhyAndLeavesTheOldFile)
{
    {
        SCOPED_TRACE("file size limit");
        // One plain reading takes about 95 bytes in the file, so 400 of them come to some 38,000
        // bytes, far over the limit of 8192 set next.
        const TSavedAndChanged record(Path("ann.txf"), 400);
        // Declared after the record because the record's constructor saves a file itself, and the
        // limit must not be there to stop that. It goes at the end of the block, before the next
        // case.
        const TFileSizeLimit limit(8192);
        record.ExpectSaveRefused("File too large");
    }

    const TSmallDisk disk(Path("disk"), 128);
    // The skip leaves the whole test, but the file size case above has run by then and its result
    // stands.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    {
        SCOPED_TRACE("full disk, a record larger than the room left");
        const TSavedAndChanged record(disk.Folder() + "/big.txf", 400);
        // The record's roughly 38,000 bytes do not fit in the 8192 left, so the write breaks off
        // part of the way through.
        disk.FillLeaving(8192);
        record.ExpectSaveRefused("No space left on device");
    }
    // Frees the room taken by the filling, without which the first save of the next case would
    // already fail in the constructor.
    QFile::remove(disk.Folder() + "/fill");
    {
        SCOPED_TRACE("full disk, a record Qt would hold in its buffer until the commit");
        // With no days added, the pending change is the name alone and the file stays short, so
        // the lack of room may come to light only when the buffered bytes are flushed.
        const TSavedAndChanged record(disk.Folder() + "/small.txf", 0);
        disk.FillLeaving(0);
        record.ExpectSaveRefused("No space left on device");
    }
}

// A text holding a character that XML 1.0 forbids (a NUL would cut it, a control character makes a file
// no XML reader takes) is refused before anything is written, naming where it stands; tabs, line breaks
// and characters beyond the basic plane are written and read back as they are.
TEST_F(TXFTest, ATextXMLCannotHoldRefusesTheSaveAndNamesIt)
{
    const QString path = Path("ann.txf");
    const auto record = TRecordBuilder().Patient("Ann", "Lee", "H1").File(path).Days(1).Build();
    TDemographic &header = *record->Editable()->Demographic();
    header.AddJob(QStringLiteral("Baker"));
    record->Saveable()->SaveToXMLNoOverwriteCheck();
    // One file object serves the whole test. It is closed after each reading because it has to be
    // opened again, from the start, for the next comparison.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The yardstick for the refused saves below: each must leave exactly these bytes.
    const QByteArray saved = file.readAll();
    file.close();

    const QString where =
        QStringLiteral("The text of serialspirometryrecords/serialspirometryrecord/demographic/");
    // Name goes into the second supplemental information and Job into the second job. The places
    // in the messages count from 1, hence the [2]. An empty Message marks a text that must be
    // accepted; that case has to stay last, because its save rewrites the file while the bytes
    // kept for comparison are those of the first save.
    const struct
    {
        QString Name, Job;
        QString Message;
    } cases[] = {
        {QStringLiteral("Sm") + QChar(0) + QStringLiteral("ker"), QString(),
         where + "supplementalinformations/supplementalinformation[2]/name holds the character U+0000"},
        {QStringLiteral("Smoker"), QStringLiteral("Ba\x01ker"),
         where + "jobs/job[2]/name holds the character U+0001"},
        {QStringLiteral("Smoker"), QStringLiteral("Baker") + QChar(0xFFFE),
         where + "jobs/job[2]/name holds the character U+FFFE"},
        {QStringLiteral("Smoker"), QStringLiteral("Baker") + QChar(0xD800),
         where + "jobs/job[2]/name holds the character U+D800"},
        {QStringLiteral("Smoker"), QStringLiteral("Ba\tker\r\n") + QString::fromUtf8("\U0001F35E"),
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        // Overwrites the list with an empty one, so that a bad text from the case before cannot be
        // the one that is refused.
        header.setSupplementalInformation(*TJarnStringListContainer().Locked());
        // A good entry goes in ahead of the tested one, which proves that the message counts
        // siblings and does not simply name the first.
        header.SupplementalInformation()->AddnameValuePair(QStringLiteral("Diet"), QStringLiteral("Any"));
        header.SupplementalInformation()->AddnameValuePair(c.Name, QStringLiteral("Yes"));
        header.DeleteJobs();
        header.AddJob(QStringLiteral("Cook"));
        // The first case tests the other list and leaves Job empty; "Cook" is then the single job.
        if (!c.Job.isEmpty())
            header.AddJob(c.Job);
        if (c.Message.isEmpty()) {
            record->Saveable()->SaveToXMLNoOverwriteCheck();
            const auto read = Read("ann.txf");
            // The job is looked up by its exact text, so a tab, line break or character lost on
            // the way gives no match and an index below 0.
            EXPECT_GE(read->Locked()->Demographic()->JobsReadOnly()->IndexOf(c.Job), 0);
            continue;
        }
        const QString message = RaisedMessage([&] { record->Saveable()->SaveToXMLNoOverwriteCheck(); });
        EXPECT_EQ(message, c.Message + ", which an XML file cannot hold. Nothing has been saved.");
        // A refused save must not have touched the file, which is read again from disk for each
        // case.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), saved);
        file.close();
    }
}

TEST_F(TXFTest, NewerVersionOpensFullyButReadOnly)
{
    // Elsewhere in these tests version 2 opens as an editable record, so 3 is the first version
    // that counts as newer.
    WriteFile("new.txf",
              Document("<version>3</version><demographic><firstname>Ann</firstname></demographic>"));
    auto record = Read("new.txf");
    EXPECT_EQ(Sink.Messages, QStringList({TXFNewerVersionMessage()}));
    EXPECT_EQ(Sink.Captions, QStringList({QString()}));
    EXPECT_EQ(record->Locked()->Demographic()->FirstName(), "Ann");
    EXPECT_TRUE(record->Locked()->IsReadOnly());
    // Being read only is enforced at Editable() itself: no part of the record can be changed after
    // such a read, not even its file name.
    EXPECT_THROW(record->Editable(), Exception);

    // With no sink to tell, the notice is dropped but the record still opens read only.
    TSpirometryRecordContainer silent;
    silent.Editable()->setFilename(Path("new.txf"));
    silent.Editable()->ReadFromTXF(RaisingSink());
    EXPECT_EQ(silent.Locked()->Demographic()->FirstName(), "Ann");
    EXPECT_TRUE(silent.Locked()->IsReadOnly());
}

TEST_F(TXFTest, ForceEditableAnswersWhetherTheRecordWasReadOnly)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, Document("<version>3</version><demographic/>"));
    TSpirometryRecordContainer record;
    // The last argument forces the record to stay editable. The document's version would have made
    // it read only, so the answer is true while IsReadOnly stays false.
    EXPECT_TRUE(record.Editable()->ReadFromTXF(document, Sink, true));
    EXPECT_FALSE(record.Locked()->IsReadOnly());
    // Without forcing, the answer is false and the record does become read only. This read must
    // come second, since Editable() raises from then on.
    EXPECT_FALSE(record.Editable()->ReadFromTXF(document, Sink, false));
    EXPECT_TRUE(record.Locked()->IsReadOnly());
}

TEST_F(TXFTest, StructuralProblemsAreReported)
{
    // These faults are reported to the sink and the read goes on or ends without an exception. In
    // the last case the reading from 1899 is the first timeline item, hence "record 0", and the
    // sound wake-up after it draws no message of its own.
    const struct
    {
        QByteArray Bytes;
        QString Message;
    } cases[] = {
        {Document("<demographic><firstname>Ann</firstname></demographic>"),
         "Invalid XML: version node missing."},
        {Document("<version>2</version>"), "Invalid XML: demographic node missing."},
        {"<serialspirometryrecords/>", "Invalid XML: serialspirometryrecord node missing."},
        {Document("<version>2</version><demographic/><timeline><reading><datetime>1899-12-31</datetime>"
                  "<values><pef>450</pef></values></reading><wakeup><datetime>2003-02-01T06:00:00.000Z"
                  "</datetime></wakeup></timeline>"),
         "Invalid date (before 1900) in record 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        // The sink belongs to the fixture and would still hold the messages of the previous case,
        // while the check asks for exactly one.
        Sink.Messages.clear();
        WriteFile("bad.txf", c.Bytes);
        auto record = Read("bad.txf");
        EXPECT_EQ(Sink.Messages, QStringList({c.Message}));
        EXPECT_FALSE(record->Locked()->IsReadOnly());
    }
}

TEST_F(TXFTest, UnreadableFilesRaiseAndLeaveTheRecordAlone)
{
    // Unlike the structural problems, these raise. The truncated case is cut after 120 bytes: 38
    // for the declaration, 25 and 24 for the two record tags, 20 for the version and 13 for the
    // opening demographic tag, so three elements are left open.
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        QString Message; // how it begins
    } cases[] = {
        {"truncated", Document("<version>2</version><demographic><firstname>Ann").left(120),
         Path("bad.txf") + ": Invalid XML: "},
        {"not XML", "PEF 450 460 470\r\n", Path("bad.txf") + ": Invalid XML: "},
        {"empty", "", Path("bad.txf") + ": Invalid XML: "},
        {"bad enumeration", Document("<version>2</version><demographic><sex>Man</sex></demographic>"),
         "Error in TSex value"},
        {"bad version", Document("<version>two</version><demographic/>"), "'two' is not a valid integer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile("bad.txf", c.Bytes);
        // A new record for each case, so that the empty first name checked below cannot be owed to
        // an earlier read.
        TSpirometryRecordContainer record;
        record.Editable()->setFilename(Path("bad.txf"));
        const QString message = RaisedMessage([&] { record.Editable()->ReadFromTXF(Sink); });
        EXPECT_TRUE(message.startsWith(c.Message)) << message.toStdString();
        EXPECT_EQ(record.Locked()->Demographic()->FirstName(), "");
        // The read opens an update bracket, and the exception must close it on its way out;
        // otherwise the record would hold back its notices for good.
        EXPECT_FALSE(record.Locked()->Updating());
    }
    TSpirometryRecordContainer record;
    record.Editable()->setFilename(Path("absent.txf"));
    // A missing file raises the same class as a failed save, and so can be told from a file whose
    // content is wrong.
    EXPECT_THROW(record.Editable()->ReadFromTXF(Sink), EInOutError);
}

TEST_F(TXFTest, AnyRootNameIsAccepted)
{
    // The outer element may have another name, but the record inside still goes by
    // serialspirometryrecord.
    WriteFile("other.txf",
              "<backup><serialspirometryrecord><version>2</version>"
              "<demographic><patientid>H9</patientid></demographic></serialspirometryrecord></backup>");
    EXPECT_EQ(Read("other.txf")->Locked()->Demographic()->ID(), "H9");
}

TEST_F(TXFTest, StringAndStreamKeepNamesOutsideAnyCodePage)
{
    // The letters come from different code pages, so no single one could hold the whole name;
    // passing the text through such a page anywhere would lose at least one of them.
    const QString text =
        QStringLiteral("<serialspirometryrecords><serialspirometryrecord><version>2</version>"
                       "<demographic><firstname>Zoë</firstname><familyname>Łukasz 李</familyname>"
                       "</demographic></serialspirometryrecord></serialspirometryrecords>");
    TSpirometryRecordContainer fromString;
    EXPECT_FALSE(fromString.Editable()->ReadFromTXFString(text, Sink, false));
    EXPECT_EQ(fromString.Locked()->Demographic()->PatientName(), QStringLiteral("Zoë Łukasz 李"));

    QByteArray bytes = text.toUtf8();
    // The buffer works on the byte array it is pointed at and does not own it, so the array has to
    // outlive the stream.
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TSpirometryRecordContainer fromStream;
    fromStream.Editable()->ReadFromTXFStream(stream, Sink, false);
    EXPECT_TRUE(fromStream.Locked()->EqualTo(*fromString.Locked()));
    // An element that is never closed raises EInvalidXML even on a record that has been filled by
    // an earlier read.
    EXPECT_THROW(fromStream.Editable()->ReadFromTXFString(QStringLiteral("<a>"), Sink, false), EInvalidXML);
}

TEST_F(TXFTest, RemoveIdentifiableNodesLeavesNoneInAnyCase)
{
    // Holds the same detail twice under names differing in case, and height as well. Age is the
    // one element here that may stay.
    const QByteArray identified =
        "<patientid>H1</patientid><FirstName>Ann</FirstName><firstname>Ann</firstname>"
        "<height>1.6</height><familyname>Lee</familyname><middlenames>May</middlenames>"
        "<DOB>1970-01-01</DOB><age>40</age>";
    pugi::xml_document document;
    // Places the details in three demographic elements: two in the first record, one of them
    // capitalised, and one in a record whose own name is capitalised. One age from each gives the
    // three expected below.
    XMLDocumentFromBytes(document, "<serialspirometryrecords><serialspirometryrecord><version>2</version>"
                                   "<demographic>" +
                                       identified + "</demographic><Demographic>" + identified +
                                       "</Demographic></serialspirometryrecord><SerialSpirometryRecord>"
                                       "<demographic>" +
                                       identified +
                                       "</demographic></SerialSpirometryRecord>"
                                       "</serialspirometryrecords>");
    TSpirometryRecordReadOnly::RemoveIdentifiableNodes(document);
    QStringList left;
    // Walks the tree without regard to the names of the records, so details left in an oddly
    // spelled record are found too.
    for (pugi::xml_node record : document.document_element().children())
        for (pugi::xml_node demographic : record.children())
            if (NodeName(demographic).toLower() == "demographic")
                for (pugi::xml_node node : demographic.children())
                    left << NodeName(node);
    EXPECT_EQ(left, QStringList({"age", "age", "age"}));

    // The document a record writes keeps nothing of the patient once stripped.
    auto record = TRecordBuilder().Patient("Ann", "Lee", "H1").Body(tsFemale, 30, 1.65f).Build();
    // The builder's Patient takes just the first name, family name and ID, so the other two
    // details are added by hand.
    record->Editable()->Demographic()->setMiddleNames(QStringLiteral("May"));
    record->Editable()->Demographic()->setDOB(EncodeDate(1990, 1, 2));
    pugi::xml_document written;
    record->Saveable()->AddNodes(written.append_child("serialspirometryrecords"));
    TSpirometryRecordReadOnly::RemoveIdentifiableNodes(written);
    const QByteArray bytes = XMLDocumentToBytes(written, false);
    // 1990 is the year of birth set above and 1.65 the height. The age of 30 is not in the list,
    // as age is allowed to remain.
    for (const char *detail : {"Ann", "Lee", "H1", "May", "1990", "1.65"})
        EXPECT_FALSE(bytes.contains(detail)) << detail;

    pugi::xml_document empty;
    XMLDocumentFromBytes(empty, Document("<version>2</version>"));
    // The two messages are those a read reports for the same faults, but here they are raised. The
    // document is loaded again for the second, which replaces its first content.
    EXPECT_EQ(RaisedMessage([&] { TSpirometryRecordReadOnly::RemoveIdentifiableNodes(empty); }),
              "Invalid XML: demographic node missing.");
    XMLDocumentFromBytes(empty, "<serialspirometryrecords/>");
    EXPECT_EQ(RaisedMessage([&] { TSpirometryRecordReadOnly::RemoveIdentifiableNodes(empty); }),
              "Invalid XML: serialspirometryrecord node missing.");
}

// A timeline item as the writer lays it out.
QByteArray Item(const char *kind, const char *dateTime, const QByteArray &rest = {})
{
    // Starts from a QByteArray because two plain character pointers cannot be joined with a plus
    // sign. The rest follows the date, as in the order written.
    return QByteArray("<") + kind + "><datetime>" + dateTime + "</datetime>" + rest + "</" + kind + ">";
}

QByteArray Reading(const char *dateTime, const char *pef, const QByteArray &rest = {})
{
    // Each such reading carries an FEV1 of 3.5 beside the given PEF, so a value read into the
    // wrong type would be seen.
    return Item("reading", dateTime,
                QByteArray("<values><pef>") + pef + "</pef><fev1>3.5</fev1></values>" + rest);
}

// A day of every kind of item, in the order written: the time of day is added to the day's date.
QByteArrayList Day(const QByteArray &date)
{
    // Returns a byte array by value; where a character pointer is wanted it points into that
    // temporary, which lives until the whole list has been built.
    const auto at = [&](const char *time) { return QByteArray(date + "T" + time + ".000Z"); };
    // There are 11 items. The test that moves one day to the end counts on this number, so adding
    // an item here means changing it there.
    return {Item("wakeup", at("06:00:00")),
            Reading(at("06:10:00"), "500",
                    "<comment><username>ann</username><comment>cold</comment><status>Checked and "
                    "Suspect</status></comment>"),
            Item("startwork", at("08:00:00"), "<exposure>Flour dust</exposure>"),
            Reading(at("10:00:00"), "430", "<nblows>3</nblows>"),
            Item("medication", at("12:00:00")),
            Item("interpretedreading", at("13:00:00")),
            Item("endwork", at("16:00:00")),
            Item("custom", at("17:00:00"), "<name>Peak dose</name><value>2.5</value>"),
            Item("discontinuity", at("18:00:00")),
            Reading(at("20:10:00"), "505"),
            Item("gotobed", at("23:00:00"))};
}

QByteArray Record(const QByteArrayList &items)
{
    // The exposure "Flour dust" and the custom timeline "Peak dose" are declared here because the
    // items of Day refer to them by name. Several tests change this text by search and replace, so
    // its wording is part of what they rely on.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><serialspirometryrecords><serialspirometryrecord>"
           "<version>2</version><demographic><firstname>Ann</firstname><interpretation><workexposures>"
           "<workexposure><name>Unknown Exposure</name><included>true</included><colour>8421631</colour>"
           "</workexposure><workexposure><name>Flour dust</name><included>true</included><colour>0</colour>"
           "</workexposure></workexposures></interpretation><customtimelines><customtimeline><name>Peak dose"
           "</name><min>0</min><max>10</max><colour>255</colour></customtimeline></customtimelines>"
           "</demographic><timeline>" +
           items.join() + "</timeline></serialspirometryrecord></serialspirometryrecords>";
}

// What a record read from the file says when saved again, and what the read reported.
struct TReadResult
{
    QByteArray Saved;
    QStringList Messages;
};

TReadResult Saved(TSpirometryRecordContainer &record, const QString &path, const TRecordingSink &sink)
{
    // The record gets a new file name first, so the file it was read from stays as it was.
    record.Editable()->setFilename(path);
    record.Saveable()->SaveToXMLNoOverwriteCheck();
    QFile file(path);
    // EXPECT stands where ASSERT could not, since this function returns a value. On failure the
    // result holds empty bytes, and the comparison of the two reads is left to show it.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return {file.readAll(), sink.Messages};
}

// The record file read as a file is: with the texts of a plain file embedded in their elements and the
// items' order seen as they are added.
TReadResult ReadAsFile(const QByteArray &bytes, const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("read.txf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closed explicitly, because the record opens the same path a few lines on and must find the
    // bytes written out.
    file.close();
    TRecordingSink sink;
    TSpirometryRecordContainer record;
    record.Editable()->setFilename(path);
    record.Editable()->ReadFromTXF(sink);
    return Saved(record, folder.filePath(QStringLiteral("file.txf")), sink);
}

// The same read the general way: parsed with a node for every text, and into a timeline that already
// holds an item (a medication long after every other, taken out after the read), so that the close of
// the read's bracket sorts and tidies by its own pass over the whole list.
TReadResult ReadTheGeneralWay(const QByteArray &bytes, const QTemporaryDir &folder)
{
    TRecordingSink sink;
    TSpirometryRecordContainer record;
    TSpirometryList &timeline = *record.Editable()->Timeline();
    // Must be later than any item of the tests, or it would not end up last. The latest date they
    // use is 8999-12-31T23:59:59.999Z, one millisecond before this one.
    timeline.AddEvent(oeMedication, EncodeDate(9000, 1, 1));
    record.Editable()->ReadFromTXFString(QString::fromUtf8(bytes), sink, false);
    // Confirms that the sort has left the extra item at the end; otherwise the next line would
    // delete an item of the file instead.
    EXPECT_EQ(timeline.getSpirometry(timeline.Count() - 1)->DateTime(), EncodeDate(9000, 1, 1));
    timeline.Delete(timeline.Count() - 1);
    // Runs the end of a load again now that the extra item is gone, with the same sink, so that
    // the markers are settled by the file's own items alone.
    record.Editable()->FinishLoad(sink);
    return Saved(record, folder.filePath(QStringLiteral("general.txf")), sink);
}

// A reading in the hour before waking (one at half past), one in the hour after bed: the tidy moves the
// markers.
QByteArrayList TidiedItems()
{
    // The first reading is 15 minutes before the waking at 05:45 and the third 35 minutes after
    // the bedtime at 22:05, both within the hour in which the tidy acts.
    return {Reading("2003-02-03T05:30:00.000Z", "480"), Item("wakeup", "2003-02-03T05:45:00.000Z"),
            Reading("2003-02-03T07:00:00.000Z", "490"), Item("gotobed", "2003-02-03T22:05:00.000Z"),
            Reading("2003-02-03T22:40:00.000Z", "470"), Item("wakeup", "2003-02-04T06:00:00.000Z")};
}

// A file, named for a trace, that must read as the general read reads it.
struct TReadCase
{
    const char *Name;
    QByteArray Bytes;
};

void ExpectReadsAsTheGeneralRead(const TReadCase &c, const QTemporaryDir &folder)
{
    SCOPED_TRACE(c.Name);
    const TReadResult file = ReadAsFile(c.Bytes, folder);
    const TReadResult general = ReadTheGeneralWay(c.Bytes, folder);
    // The messages are compared as well as the bytes: two reads could save the same file while one
    // of them had said nothing about a faulty item.
    EXPECT_EQ(file.Messages, general.Messages);
    EXPECT_EQ(file.Saved, general.Saved);
}

// 300 days of the day's items, from 1 January 2004.
QByteArrayList LongDiary(const std::function<QByteArrayList(const QByteArray &)> &day)
{
    QByteArrayList items;
    // Each month is given 28 days so that no date needs checking against the calendar. The last
    // pass, 299, gives month 299 / 28 + 1 = 11 and day 299 % 28 + 1 = 20, that is 2004-11-20.
    for (int i = 0; i < 300; ++i)
        items += day(QString::asprintf("2004-%02d-%02d", i / 28 + 1, i % 28 + 1).toLatin1());
    return items;
}

TEST(TXFReadTest, AFileReadsAsTheGeneralReadReadsIt)
{
    // Two full days, 22 items in order, serve as the sound part of most cases; the special items
    // are put before or after them.
    QByteArrayList days = Day("2003-02-01") + Day("2003-02-02");
    QByteArrayList reversed = days;
    std::reverse(reversed.begin(), reversed.end());
    const QByteArrayList tidied = TidiedItems();
    // Items of one instant in the wrong order of kinds, and the same item twice.
    const QByteArrayList sameInstant = {
        Item("gotobed", "2003-02-05T22:00:00.000Z"), Item("endwork", "2003-02-05T22:00:00.000Z"),
        Reading("2003-02-05T22:00:00.000Z", "450"),  Item("wakeup", "2003-02-05T22:00:00.000Z"),
        Reading("2003-02-05T22:00:00.000Z", "450"),  Item("startwork", "2003-02-05T22:00:00.000Z")};
    // Texts in every form the format allows, plain and not.
    const QByteArrayList texts = {
        Reading("2003-02-06T09:00:00.000Z", "455",
                "<comment><comment>a &amp; b &lt;c&gt; &quot;d&apos;</comment></comment>"),
        Reading("2003-02-06T10:00:00.000Z", "45<!-- split -->6",
                "<comment><comment>x<![CDATA[<y>]]>z</comment><username>  </username></comment>"),
        "<reading>stray text<datetime>2003-02-06T11:00:00.000Z</datetime><values><pef>457</pef></values>"
        "</reading>",
        "<reading><values><pef>458</pef></values><datetime>2003-02-06T12:00:00.000Z</datetime></reading>",
        Item("startwork", "2003-02-06T13:00:00.000Z", "<exposure>FLOUR DUST</exposure>"),
        Item("startwork", "2003-02-06T14:00:00.000Z", "<exposure>Sawdust</exposure>"),
        Item("endwork", "2003-02-06T15:00:00.000Z")};
    // In turn: a date before 1900, an element of unknown name, a value that is no number, a
    // reading without values, and a date without a time. What becomes of each is not stated here,
    // only that both roads treat it alike.
    const QByteArrayList faults = {Reading("1899-12-30T09:00:00.000Z", "455"),
                                   "<bogus><datetime>2003-02-07</datetime></bogus>",
                                   Reading("2003-02-07T09:00:00.000Z", "abc"),
                                   Item("reading", "2003-02-07T10:00:00.000Z"), Item("wakeup", "2003-02-07")};
    const QByteArrayList longRecord = LongDiary(Day);
    // One day's items at the end, after the days that follow it.
    QByteArrayList dayOutOfPlace = longRecord.mid(11);
    dayOutOfPlace += longRecord.mid(0, 11);

    const TReadCase cases[] = {
        {"as written", Record(days)},
        {"reversed", Record(reversed)},
        {"tidied", Record(days + tidied)},
        {"one instant, twice", Record(sameInstant + days)},
        {"texts", Record(texts + days)},
        {"not ASCII", Record(texts + days).replace("cold", "Zoë &#233; &#0; &#1;")},
        {"faults", Record(days + faults)},
        {"empty timeline", Record({})},
        {"long", Record(longRecord)},
        {"long, a day out of place", Record(dayOutOfPlace)},
    };
    // Shared by the cases, each of which overwrites the files of the one before.
    const QTemporaryDir folder;
    for (const TReadCase &c : cases)
        ExpectReadsAsTheGeneralRead(c, folder);
}

// A reading with values alone, the plainest form of one.
QByteArray ValuesReading(const char *dateTime, const QByteArray &values)
{
    // Unlike Reading, this adds no FEV1, so the values element holds just what the caller passes.
    return Item("reading", dateTime, "<values>" + values + "</values>");
}

// A day of the items a file holds in the writer's plainest form, which are read from the bytes.
QByteArrayList PlainDay(const QByteArray &date)
{
    const auto at = [&](const char *time) { return QByteArray(date + "T" + time + ".000Z"); };
    // Nine items, without the comments, blow counts, custom items and interpreted readings that
    // Day has. As there, the number is used when one day is moved to the end.
    return {Item("wakeup", at("06:00:00")),
            Reading(at("06:10:00"), "500"),
            Item("startwork", at("08:00:00"), "<exposure>Flour dust</exposure>"),
            ValuesReading(at("10:00:00"), "<pef>430</pef>"),
            Item("medication", at("12:00:00")),
            Item("endwork", at("16:00:00")),
            Item("discontinuity", at("18:00:00")),
            Reading(at("20:10:00"), "505"),
            Item("gotobed", at("23:00:00"))};
}

// The message of a file that fails to read; empty when it reads.
QString ReadFailure(const std::function<void()> &read)
{
    try {
        // Just the library's own Exception is turned into a message; another kind of exception
        // passes through and fails the test.
        read();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

TEST(TXFReadTest, ATimelineAsWrittenReadsAsTheGeneralReadReadsIt)
{
    const QByteArrayList days = PlainDay("2003-02-01") + PlainDay("2003-02-02");
    QByteArrayList reversed = days;
    std::reverse(reversed.begin(), reversed.end());
    const QByteArrayList tidied = TidiedItems();
    // Dates that do not exist, such as 30 February or hour 25, stand beside dates with blanks,
    // line ends, short digits or no time. Each goes into an otherwise sound reading, so the date
    // alone decides how the two roads treat it.
    QByteArrayList dates;
    for (const char *text :
         {"2003-02-30T10:00:00.000Z", "2003-02-07", "", " ", "abc", "1899-12-30T09:00:00.000Z", "1900-01-01",
          "2003-2-7T9:05", "2003-02-07T25:00:00.000Z", " 2003-02-07T10:00:00.000Z",
          "2003-02-07T10:00:00.000Z\r\n", "2003-02-07T10:00:61.000Z", "2003-02-07T10:00",
          "8999-12-31T23:59:59.999Z", "2003-02-07x10:00:00.000Z", "20030207T100000"})
        dates += Reading(text, "450");
    // The large values lie around limits of a float: 3.403E38 is just over its maximum of about
    // 3.4028E38, and 2147483520 is the last float below 2 to the power 31, to which 2147483647
    // rounds up. All these readings share one instant, so the order of equal items has to agree as
    // well.
    QByteArrayList numbers;
    for (const char *text : {"abc",
                             "",
                             " ",
                             "1e39",
                             "-5",
                             "4,5",
                             "+450",
                             "0",
                             "-0",
                             "3.4030E38",
                             "3.403E38",
                             ".5",
                             "450 ",
                             " 450",
                             "1E-50",
                             "2147483647",
                             "2147483520",
                             "nan",
                             "inf",
                             "0x10",
                             "1.",
                             ".",
                             "5e",
                             "12345678901234567890",
                             "0.1234567890123456789",
                             "3.57\r\n",
                             "4>5"})
        numbers += ValuesReading("2003-02-08T09:00:00.000Z", QByteArray("<pef>") + text + "</pef>");
    // Each type gets its own number, the type's index plus 1, so two types exchanged on reading
    // would change the saved file.
    QByteArray everyType;
    for (TDFReadingType type : AllReadingTypes)
        everyType += "<" + ReadingTypeInfo(type).Name.toLower().toUtf8() + ">" +
                     QByteArray::number(type + 1) + "</" + ReadingTypeInfo(type).Name.toLower().toUtf8() +
                     ">";
    // Besides one value of each type, these cover no values at all, FEV1 ahead of PEF, a reading
    // without PEF, and a bad number after a good one.
    const QByteArrayList values = {
        ValuesReading("2003-02-09T09:00:00.000Z", everyType), ValuesReading("2003-02-09T10:00:00.000Z", ""),
        ValuesReading("2003-02-09T11:00:00.000Z", "<fev1>2.5</fev1><pef>300</pef>"),
        ValuesReading("2003-02-09T12:00:00.000Z", "<fvc>4.1</fvc>"),
        ValuesReading("2003-02-09T13:00:00.000Z", "<pef>300</pef><fev1>x</fev1>")};
    // The record declares "Unknown Exposure" and "Flour dust". The texts differ from these by
    // case, by a blank at either end, by being a mere beginning or by being unknown, where a match
    // made on the bytes could stray from one made on the parsed text.
    QByteArrayList exposures;
    for (const char *text :
         {"FLOUR DUST", "Sawdust", "", " Flour dust", "Unknown Exposure", "flour dust ", "Flour"})
        exposures +=
            Item("startwork", "2003-02-10T08:00:00.000Z", QByteArray("<exposure>") + text + "</exposure>");
    // Items the bytes are not read for: the general read reads the whole file.
    const QByteArrayList notPlain = {
        Item("Reading", "2003-02-11T09:00:00.000Z", "<values><pef>400</pef></values>"),
        ValuesReading("2003-02-11T10:00:00.000Z", "<pef>400</pef><pef>410</pef>"),
        ValuesReading("2003-02-11T11:00:00.000Z", "<PEF>400</PEF>"),
        Item("startwork", "2003-02-11T12:00:00.000Z"),
        Item("reading", "2003-02-11T13:00:00.000Z"),
        Item("wakeup", "2003-02-11T14:00:00.000Z", "<exposure>Flour dust</exposure>"),
        "<wakeup><datetime>2003-02-11T15:00:00.000Z</datetime> </wakeup>",
        "<wakeup> <datetime>2003-02-11T16:00:00.000Z</datetime></wakeup>",
        "<wakeup><datetime>2003-02-11T<!-- a -->17:00:00.000Z</datetime></wakeup>",
        "<wakeup/>",
        "<wakeup><datetime/></wakeup>",
        Item("bogus", "2003-02-11T18:00:00.000Z"),
        Item("custom", "2003-02-11T19:00:00.000Z", "<name>Peak dose</name><value>2.5</value>")};
    const QByteArrayList longRecord = LongDiary(PlainDay);
    // Nine is the length of PlainDay; the first day is cut off here and added at the end.
    QByteArrayList dayOutOfPlace = longRecord.mid(9);
    dayOutOfPlace += longRecord.mid(0, 9);
    // Dated 2001, before the other items, so that a read which takes this timeline for the
    // record's own gives a plainly different file.
    const QByteArray decoyItems = "<wakeup><datetime>2001-01-01T06:00:00.000Z</datetime></wakeup>";
    const QByteArray inDemographic = "<firstname>Ann</firstname>";

    // Many cases are made by replacing a piece of Record's text. A replacement that finds nothing
    // changes nothing and raises nothing, so after an edit of Record such a case could quietly
    // become the same as "as written". The line-end case also puts blanks inside elements that
    // were empty, since their two tags touch.
    const TReadCase cases[] = {
        {"as written", Record(days)},
        {"reversed", Record(reversed)},
        {"tidied", Record(days + tidied)},
        {"dates", Record(days + dates)},
        {"numbers", Record(days + numbers)},
        {"values", Record(days + values)},
        {"exposures", Record(days + exposures)},
        {"long", Record(longRecord)},
        {"long, a day out of place", Record(dayOutOfPlace)},
        {"empty timeline", Record({})},
        {"no timeline", Record({}).replace("<timeline></timeline>", "")},
        {"one timeline after another",
         Record(days).replace("</timeline>", "</timeline><timeline>" + decoyItems + "</timeline>")},
        {"one in another letter case first",
         Record(days).replace("<timeline>", "<TimeLine>" + decoyItems + "</TimeLine><timeline>")},
        {"one in a character data section first",
         Record(days).replace(inDemographic, inDemographic + "<note><![CDATA[<timeline>" + decoyItems +
                                                 "</timeline>]]></note>")},
        {"one in the demographic first",
         Record(days).replace(inDemographic, inDemographic + "<timeline>" + decoyItems + "</timeline>")},
        {"one in a comment first", Record(days).replace(inDemographic, inDemographic + "<!--<timeline>" +
                                                                           decoyItems + "</timeline>-->")},
        {"one in an attribute first",
         Record(days).replace("<version>", "<a b=\"<timeline>" + decoyItems + "</timeline>\"/><version>")},
        {"declared in Windows-1252", Record(days).replace("encoding=\"UTF-8\"", "encoding=\"windows-1252\"")},
        {"with a byte-order mark", "\xEF\xBB\xBF" + Record(days)},
        {"an entity in an exposure", Record(days + exposures).replace("FLOUR DUST", "FLOUR &amp; DUST")},
        {"laid out with line ends", Record(days + numbers).replace("><", ">\r\n  <")},
        {"the version after the timeline", Record(days)
                                               .replace("<version>2</version>", "")
                                               .replace("</timeline>", "</timeline><version>2</version>")},
    };
    const QTemporaryDir folder;
    for (const TReadCase &c : cases)
        ExpectReadsAsTheGeneralRead(c, folder);
    // Each item that is not in the plainest form, amid plain ones.
    for (const QByteArray &item : notPlain)
        ExpectReadsAsTheGeneralRead({item.constData(), Record(days + QByteArrayList{item} + days)}, folder);
}

// The record's timeline element in a document parsed from the rest of the bytes.
pugi::xml_node TimelineIn(const pugi::xml_document &document)
{
    return NodeByName(NodeByName(document.document_element(), QByteArrayLiteral("serialspirometryrecord")),
                      QByteArrayLiteral("timeline"));
}

TEST(TXFReadTest, OnlyTheWritersPlainestTimelineIsReadFromTheBytes)
{
    const QByteArrayList day = PlainDay("2003-02-01");
    const QByteArray decoy = "<timeline><wakeup><datetime>2001-01-01</datetime></wakeup></timeline>";
    // A decoy is scanned successfully but not recognised as the record's element: the scan looks
    // at bytes and cannot tell a timeline in a comment or in the demographic from the real one.
    // The check against the parsed rest is what settles it, so a caller needs both answers.
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        bool Scanned;
        bool Read; // its own element found in the rest
    } cases[] = {
        {"plain", Record(day), true, true},
        {"empty", Record({}), true, true},
        {"an entity elsewhere", Record(day).replace("<firstname>Ann", "<firstname>Ann &amp; Bo"), false,
         false},
        {"a reading with a comment", Record(day + Day("2003-02-02")), false, false},
        {"a blank between items", Record(day).replace("</wakeup>", "</wakeup> "), false, false},
        {"no end", Record(day).replace("</timeline>", ""), false, false},
        {"a decoy in a comment", Record(day).replace("<firstname>", "<!--" + decoy + "--><firstname>"), true,
         false},
        {"a decoy in the demographic", Record(day).replace("<firstname>", decoy + "<firstname>"), true,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes = c.Bytes;
        TWrittenTimeline timeline;
        ASSERT_EQ(timeline.Scan(bytes), c.Scanned);
        // Whether it succeeds or gives up, the scan must leave the bytes as they were, since the
        // general read may still have to parse them.
        EXPECT_EQ(bytes, c.Bytes);
        if (!c.Scanned)
            continue;
        // Declared ahead of the document, so that these bytes are still there for as long as the
        // tree parsed from them is in use.
        QByteArray rest = timeline.Rest();
        pugi::xml_document document;
        XMLDocumentInBytes(document, rest, true);
        EXPECT_EQ(timeline.IsElementIn(TimelineIn(document), rest), c.Read);
    }
    // The items' texts, each ended where the parser ends it.
    QByteArray bytes = Record(day);
    TWrittenTimeline timeline;
    ASSERT_TRUE(timeline.Scan(bytes));
    TWrittenItem item;
    // Next moves the cursor forward and fills the same item again, so each item's texts are copied
    // into a line before the next call.
    size_t cursor = 0;
    QStringList read;
    while (timeline.Next(cursor, item)) {
        QString line = XMLNodeNameOf(item.Kind) + u' ' + QString::fromUtf8(item.DateTime);
        // The pointer is null for an item without an exposure, which here is each one but the
        // start of work.
        if (item.Exposure)
            line += u' ' + QString::fromUtf8(item.Exposure);
        for (TDFReadingType type : AllReadingTypes)
            if ((item.ValueTypes & (1U << type)) != 0)
                line += u' ' + QString::number(type) + u'=' + QString::fromUtf8(item.ValueTexts.at(type));
        read << line;
    }
    EXPECT_EQ(
        read,
        QStringList({"wakeup 2003-02-01T06:00:00.000Z", "reading 2003-02-01T06:10:00.000Z 0=500 1=3.5",
                     "startwork 2003-02-01T08:00:00.000Z Flour dust",
                     "reading 2003-02-01T10:00:00.000Z 0=430", "medication 2003-02-01T12:00:00.000Z",
                     "endwork 2003-02-01T16:00:00.000Z", "discontinuity 2003-02-01T18:00:00.000Z",
                     "reading 2003-02-01T20:10:00.000Z 0=505 1=3.5", "gotobed 2003-02-01T23:00:00.000Z"}));
}

// A record read and then closed leaves none of its items' memory behind, by either road of the read.
TEST(TXFReadTest, AClosedRecordLeavesNoMemoryOfItsItems)
{
    // A thousand days of 9 items make 9000, enough for a small loss per item to stand out from the
    // noise of the heap.
    QByteArrayList items;
    for (int i = 0; i < 1000; ++i)
        items += PlainDay(QDate(2004, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1());
    const QByteArray bytes = Record(items);
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.txf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Both roads take the same bytes, one from the file and one as a string, so the same memory
    // check runs on each.
    const std::pair<const char *, std::function<void(TSpirometryRecord &, TRecordingSink &)>> roads[] = {
        {"as a file",
         [&](TSpirometryRecord &record, TRecordingSink &sink) {
             record.setFilename(path);
             record.ReadFromTXF(sink);
         }},
        {"the general way", [&](TSpirometryRecord &record, TRecordingSink &sink) {
             record.ReadFromTXFString(QString::fromUtf8(bytes), sink, false);
         }}};
    for (const auto &[name, read] : roads) {
        SCOPED_TRACE(name);
        // A small read first, so that nothing an earlier read here may have kept is freed below.
        TRecordingSink sink;
        {
            TSpirometryRecordContainer small;
            small.Editable()->ReadFromTXFString(QString::fromUtf8(Record(Day("2003-02-01"))), sink, false);
        }
        // Measured after the small record is gone and before the large one exists; the sink is
        // outside the block and counts on both sides.
        const std::size_t before = HeapBytesInUse();
        {
            TSpirometryRecordContainer record;
            read(*record.Editable(), sink);
            // Guards the check below: a read that brought in few items would leave little memory
            // behind whatever it did.
            ASSERT_GT(record.Locked()->Timeline()->Count(), 5000);
        }
        // The allowance is 65,536 bytes, about 7 for each of the 9000 items. Losing as little as 8
        // bytes per item would come to 72,000 and fail.
        EXPECT_LT(HeapBytesInUse(), before + 64 * 1024);
    }
}

TEST(TXFReadTest, AFileThatIsNotXMLFailsAsBeforeWhateverItsTimeline)
{
    const QByteArray plain = Record(PlainDay("2003-02-01"));
    // In most of these the fault lies outside the timeline, whose items could still be read from
    // the bytes. The cut case keeps 20 bytes from the bedtime item: its tag of 9, the date's tag
    // of 10 and one digit.
    const QByteArray cases[] = {
        QByteArray(plain).replace("</demographic>", ""),
        QByteArray(plain).replace("</serialspirometryrecords>", ""),
        QByteArray(plain).replace("</endwork>", "</endwork2>"),
        plain.left(plain.indexOf("<gotobed>") + 20),
        QByteArray(plain).replace("</timeline>", "</timeline></timeline>"),
    };
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("broken.txf"));
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        pugi::xml_document document;
        // Parsing the untouched bytes as a whole gives the failure to expect. Reading the file
        // must report the very same one after the path, even if part of the text was first taken
        // by the other road.
        const QString parseFailure = ReadFailure([&] { XMLDocumentFromBytes(document, bytes); });
        TRecordingSink sink;
        TSpirometryRecordContainer record;
        record.Editable()->setFilename(path);
        const QString readFailure = ReadFailure([&] { record.Editable()->ReadFromTXF(sink); });
        // Makes sure that the case really is broken; a text the parser accepts would prove nothing
        // here.
        EXPECT_FALSE(parseFailure.isEmpty());
        EXPECT_EQ(readFailure, path + QStringLiteral(": ") + parseFailure);
    }
}

TEST(TXFReadTest, AChangeAfterTheReadIsSortedAsAnyOther)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, Record(Day("2003-02-01")));
    // Day has 11 items, so moving one leaves 11 and adding one makes 12.
    const struct
    {
        std::function<void(TSpirometryList &)> Change;
        int Count;
    } changes[] = {
        // The first item moved after the last, through its own edit.
        {[](TSpirometryList &timeline) { timeline.getSpirometry(0)->setDateTime(EncodeDate(2003, 2, 2)); },
         11},
        // An item added before the first.
        {[](TSpirometryList &timeline) { timeline.AddEvent(oeMedication, EncodeDate(2003, 1, 31)); }, 12},
    };
    for (const auto &change : changes) {
        TRecordingSink sink;
        TSpirometryRecordContainer record;
        {
            // The read's own bracket closes inside this one, before the change.
            const TUpdateBracket updates(*record.Editable());
            record.Editable()->ReadFromTXF(document, sink, false);
            change.Change(*record.Editable()->Timeline());
        }
        // Looked at after the outer bracket has closed, because the sorting that the change calls
        // for may wait until then.
        const TSpirometryListReadOnly &timeline = *record.Locked()->Timeline();
        ASSERT_EQ(timeline.Count(), change.Count);
        EXPECT_EQ(sink.Messages, QStringList());
        // Comparing each item with the one before is enough to prove the order of the whole list;
        // a result of 0 is allowed, since equal items may stand side by side.
        for (int i = 1; i < timeline.Count(); ++i)
            EXPECT_LE(
                CompareTDFRecords(*timeline.getSpirometryReadOnly(i - 1), *timeline.getSpirometryReadOnly(i)),
                0)
                << i;
    }
}

} // namespace
