/*
 * Checks that a stretch of one record can be copied to an XML snippet and put into another record.
 * The snippet's control part carries the period and the work exposures, and its timeline part
 * carries the items. SnippetTest writes from a two-day source into a target without items, while
 * PasteTest swaps in a target with two days of its own. Inserting shifts the items to a new start
 * and merges exposures by description. A refused snippet must leave times, exposures and the
 * update state as they were.
 */
#include "record/uobjects_record.h"

#include "record/tdfexceptions.h"
#include "record/xmlvalues.h"
#include "recordtesthelpers.h"
#include "support/recordbuilder.h"
#include "support/recordingclient.h"
#include "support/recordingsink.h"
#include "support/scriptedanswers.h"

#include <gtest/gtest.h>

namespace {

class SnippetTest : public ::testing::Test
{
protected:
    SnippetTest()
    {
        // The source's second exposure is new to the target, which has one of its own.
        Source->Editable()->Demographic()->AddWorkExposure(QStringLiteral("Dust"), true, 0);
        // Index 1 is the Dust just added, since index 0 is the "Unknown Exposure" a record starts
        // with. The item at position 2 of the source must be a start of work for this call to
        // work.
        Source->Editable()->Timeline()->getStartWork(2)->setExposureIndex(1);
        Target->Editable()->Demographic()->AddWorkExposure(QStringLiteral("Fumes"), true, 0);
    }

    // The first day of the source, 00:00 to 24:00.
    pugi::xml_document Snippet(bool events = true, bool readings = true)
    {
        pugi::xml_document document;
        Source->Locked()->getXMLRecordsSnippet(document, events, At(0, 0), At(1, 0), readings);
        return document;
    }

    QStringList TargetExposures() const
    {
        QStringList names;
        const TWorkExposureListReadOnly &list =
            *Target->Locked()->Demographic()->Interpretation()->WorkExposures();
        for (int i = 0; i < list.Count(); ++i)
            names << list.getWorkExposureReadOnly(i)->Description();
        return names;
    }

    std::unique_ptr<TSpirometryRecordContainer> Source = TRecordBuilder().Days(2).Build();
    std::unique_ptr<TSpirometryRecordContainer> Target = TRecordBuilder().Build();
    TRecordingSink Sink;
};

TEST_F(SnippetTest, PastedItemsKeepTheirPlaceAfterTheSnippetStart)
{
    const pugi::xml_document document = Snippet();
    EXPECT_EQ(NodeName(document.document_element()), "serialspirometryrecordsnippet");
    TDateTime start = 0, end = 0;
    // The probe is an empty record that serves only to read the control data back, so neither
    // source nor target is touched.
    TSpirometryRecordContainer probe;
    probe.Editable()->getClipboardControlData(document, start, end, Sink);
    EXPECT_EQ(start, At(0, 0));
    EXPECT_EQ(end, At(1, 0));

    TRecordingClient client;
    // Listening itself brings one cBatch, which is the first entry expected below. The insertion
    // accounts for the other two.
    client.Listen(*Target);
    Target->Editable()->insertXMLRecordsSnippet(document, true, At(10, 0), true, Sink);
    // The merged exposure, then the items in one bracket.
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cDemographic, cBatch}));

    const TSpirometryListReadOnly &timeline = *Target->Locked()->Timeline();
    ASSERT_EQ(timeline.Count(), 12);
    // The period starts at 00:00 and is placed at day 10, so an item at 06:00 lands on day 10 at
    // 06:00. Had the first item been taken as the start, it would land at 00:00.
    EXPECT_EQ(timeline.StartDateTime(), At(10, 6));
    EXPECT_EQ(timeline.getReadingReadOnly(3)->DateTime(), At(10, 8, 10));
    EXPECT_EQ(timeline.getReadingReadOnly(3)->getValue(ortPEF), 500);
    // The exposure travels by its description and lands on its merged place.
    EXPECT_EQ(TargetExposures(), QStringList({"Unknown Exposure", "Fumes", "Dust"}));
    // Dust has index 1 in the source, but Fumes holds that place in the target. The merged Dust
    // comes third, so the pasted index must be 2.
    EXPECT_EQ(timeline.getStartWorkReadOnly(2)->ExposureIndex(), 2);
    EXPECT_TRUE(Sink.Messages.isEmpty());
}

TEST_F(SnippetTest, TheFlagsChooseWhatIsCopiedAndWhatIsPasted)
{
    // The first flag lets events in and the last one readings. With readings off, the day's twelve
    // items come down to four events.
    Target->Editable()->insertXMLRecordsSnippet(Snippet(), true, At(10, 0), false, Sink);
    EXPECT_EQ(Target->Locked()->Timeline()->Count(), 4);
    // This snippet was written without events, so allowing both kinds on insertion still adds just
    // the eight readings.
    Target->Editable()->insertXMLRecordsSnippet(Snippet(false, true), true, At(20, 0), true, Sink);
    EXPECT_EQ(Target->Locked()->Timeline()->Count(), 4 + 8);
}

TEST_F(SnippetTest, AnEmptyPeriodGivesAnEmptyTimelineAndPastesNothing)
{
    pugi::xml_document document;
    // The source covers days 0 and 1, so day 5 holds nothing.
    Source->Locked()->getXMLRecordsSnippet(document, true, At(5, 0), At(6, 0), true);
    const pugi::xml_node timeline = document.document_element().child("timeline");
    // The element must be there even when it has no children, because a snippet without a timeline
    // node is refused as faulty.
    ASSERT_TRUE(timeline);
    EXPECT_FALSE(timeline.first_child());
    Target->Editable()->insertXMLRecordsSnippet(document, true, At(10, 0), true, Sink);
    EXPECT_EQ(Target->Locked()->Timeline()->Count(), 0);
}

TEST_F(SnippetTest, AFaultySnippetChangesNothing)
{
    const struct
    {
        const char *Fault;
        // A pugi node is a handle, so changes made through this by-value parameter reach the
        // document itself.
        std::function<void(pugi::xml_node)> Spoil;
        // An empty message means that any exception will do, and the text is then not compared.
        QString Message;
    } cases[] = {
        {"root in another case", [](pugi::xml_node root) { root.set_name("SerialSpirometryRecordSnippet"); },
         "TRaveVuriPatient.insertXMLRecordsSnippet: Invalid root node name - SerialSpirometryRecordSnippet"},
        {"no timeline", [](pugi::xml_node root) { root.remove_child("timeline"); },
         "TSpirometryRecord.insertXMLRecordsSnippet: No records node"},
        {"no control", [](pugi::xml_node root) { root.remove_child("control"); },
         "TRaveVuriPatient.insertXMLRecordsSnippet: No control node"},
        {"no start", [](pugi::xml_node root) { root.child("control").remove_child("clipboardstartdate"); },
         "TRaveVuriPatient.insertXMLRecordsSnippet: No clipboardstartdate node"},
        {"no end", [](pugi::xml_node root) { root.child("control").remove_child("clipboardenddate"); },
         "TRaveVuriPatient.insertXMLRecordsSnippet: No clipboardenddate node"},
        {"no exposures", [](pugi::xml_node root) { root.child("control").remove_child("workexposures"); },
         "TRaveVuriPatient.insertXMLRecordsSnippet: No workexposures node"},
        {"bad end",
         [](pugi::xml_node root) { root.child("control").child("clipboardenddate").text().set("tomorrow"); },
         QString()},
        // Dust would merge before the bad flag of the exposure after it is read.
        {"bad exposure after a new one",
         [](pugi::xml_node root) {
             // The new exposure is appended after Dust, and its "maybe" is no boolean. A reader
             // that merged each exposure as it read it would have added Dust before failing here.
             pugi::xml_node smoke = root.child("control").child("workexposures").append_child("workexposure");
             smoke.append_child("name").text().set("Smoke");
             smoke.append_child("included").text().set("maybe");
         },
         "Cannot convert value to bool"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Fault);
        // Every case spoils a new document, so faults do not add up. The target is shared by the
        // cases, so anything left behind by one shows in the next.
        pugi::xml_document document = Snippet();
        c.Spoil(document.document_element());
        const QString message = RaisedMessage(
            [&] { Target->Editable()->insertXMLRecordsSnippet(document, true, At(10, 0), true, Sink); });
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(message, c.Message);
        }
        // RaisedMessage gives this text when the call returns normally, so the check covers the
        // case that has no message to compare.
        EXPECT_NE(message, "(nothing raised)");
        EXPECT_EQ(TargetExposures(), QStringList({"Unknown Exposure", "Fumes"}));
        EXPECT_EQ(Target->Locked()->Timeline()->Count(), 0);
        // A bracket left open by the exception would hold back later announcements, so the record
        // must not be updating any more.
        EXPECT_FALSE(Target->Locked()->Updating());
    }
}

// A record of two days with the target's own items, to paste into.
class PasteTest : public SnippetTest
{
protected:
    // The base constructor has already run, so the Fumes it added go away with the target replaced
    // here.
    PasteTest() { Target = TRecordBuilder().Days(2).Build(); }
    QList<TDateTime> TargetTimes() const
    {
        QList<TDateTime> times;
        const TSpirometryListReadOnly &timeline = *Target->Locked()->Timeline();
        for (int i = 0; i < timeline.Count(); ++i)
            times << timeline.getSpirometryReadOnly(i)->DateTime();
        return times;
    }
};

TEST_F(PasteTest, PastingAtTheStretchsOwnStartWithMovingDoublesIt)
{
    const QList<TDateTime> before = TargetTimes();
    pugi::xml_document document;
    // The snippet is taken from the target itself, so its exposures are already known there and
    // the paste announces no demographic change.
    Target->Locked()->getXMLRecordsSnippet(document, true, At(0, 0), At(1, 0), true);
    TRecordingClient client;
    client.Listen(*Target);
    Target->Editable()->pasteXMLRecordsSnippet(document, true, true, At(0, 0), true, Sink);
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cBatch})) << "on listening, then one change";
    const QList<TDateTime> after = TargetTimes();
    ASSERT_EQ(after.size(), before.size() + 12);
    // The first day twice, then the second day a day later.
    for (int i = 0; i < 12; ++i) {
        // Dates count in days, so adding 1 moves an item one day. With twelve items a day, places
        // 0 to 11 are the old first day, 12 to 23 its copy on day 1, and 24 to 35 the old second
        // day, now on day 2.
        EXPECT_EQ(after[i], before[i]);
        EXPECT_EQ(after[12 + i], before[i] + 1);
        EXPECT_EQ(after[24 + i], before[12 + i] + 1);
    }
}

TEST_F(PasteTest, ARefusedSnippetLeavesNoGap)
{
    const QList<TDateTime> before = TargetTimes();
    const QStringList exposures = TargetExposures();
    {
        SCOPED_TRACE("a root of another name, found after the items would have moved");
        pugi::xml_document document = Snippet();
        document.document_element().set_name("serialspirometryrecord");
        EXPECT_NE(RaisedMessage([&] {
                      Target->Editable()->pasteXMLRecordsSnippet(document, true, true, At(0, 12), true, Sink);
                  }),
                  "(nothing raised)");
        EXPECT_EQ(TargetTimes(), before);
    }
    {
        SCOPED_TRACE("items that would land before 1900, after the move and the merge of Dust");
        EXPECT_EQ(RaisedMessage([&] {
                      // Day 1.0 is 31 December 1899, so the items of the snippet's single day
                      // would fall in 1899.
                      Target->Editable()->pasteXMLRecordsSnippet(Snippet(), true, true, 1.0, true, Sink);
                  }),
                  "Dates before 1900 are not allowed.");
        EXPECT_EQ(TargetTimes(), before);
        // Dust was new to this target, so an unchanged list shows that the merge was taken back
        // along with the move.
        EXPECT_EQ(TargetExposures(), exposures);
    }
    EXPECT_FALSE(Target->Locked()->Updating());
}

} // namespace
