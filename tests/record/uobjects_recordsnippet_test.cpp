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
    TSpirometryRecordContainer probe;
    probe.Editable()->getClipboardControlData(document, start, end, Sink);
    EXPECT_EQ(start, At(0, 0));
    EXPECT_EQ(end, At(1, 0));

    TRecordingClient client;
    client.Listen(*Target);
    Target->Editable()->insertXMLRecordsSnippet(document, true, At(10, 0), true, Sink);
    // The merged exposure, then the items in one bracket.
    EXPECT_EQ(client.Changes, QList<TRecordChangeType>({cBatch, cDemographic, cBatch}));

    const TSpirometryListReadOnly &timeline = *Target->Locked()->Timeline();
    ASSERT_EQ(timeline.Count(), 12);
    EXPECT_EQ(timeline.StartDateTime(), At(10, 6));
    EXPECT_EQ(timeline.getReadingReadOnly(3)->DateTime(), At(10, 8, 10));
    EXPECT_EQ(timeline.getReadingReadOnly(3)->getValue(ortPEF), 500);
    // The exposure travels by its description and lands on its merged place.
    EXPECT_EQ(TargetExposures(), QStringList({"Unknown Exposure", "Fumes", "Dust"}));
    EXPECT_EQ(timeline.getStartWorkReadOnly(2)->ExposureIndex(), 2);
    EXPECT_TRUE(Sink.Messages.isEmpty());
}

TEST_F(SnippetTest, TheFlagsChooseWhatIsCopiedAndWhatIsPasted)
{
    Target->Editable()->insertXMLRecordsSnippet(Snippet(), true, At(10, 0), false, Sink);
    EXPECT_EQ(Target->Locked()->Timeline()->Count(), 4);
    Target->Editable()->insertXMLRecordsSnippet(Snippet(false, true), true, At(20, 0), true, Sink);
    EXPECT_EQ(Target->Locked()->Timeline()->Count(), 4 + 8);
}

TEST_F(SnippetTest, AnEmptyPeriodGivesAnEmptyTimelineAndPastesNothing)
{
    pugi::xml_document document;
    Source->Locked()->getXMLRecordsSnippet(document, true, At(5, 0), At(6, 0), true);
    const pugi::xml_node timeline = document.document_element().child("timeline");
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
        std::function<void(pugi::xml_node)> Spoil;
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
             pugi::xml_node smoke = root.child("control").child("workexposures").append_child("workexposure");
             smoke.append_child("name").text().set("Smoke");
             smoke.append_child("included").text().set("maybe");
         },
         "Cannot convert value to bool"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Fault);
        pugi::xml_document document = Snippet();
        c.Spoil(document.document_element());
        const QString message = RaisedMessage(
            [&] { Target->Editable()->insertXMLRecordsSnippet(document, true, At(10, 0), true, Sink); });
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(message, c.Message);
        }
        EXPECT_NE(message, "(nothing raised)");
        EXPECT_EQ(TargetExposures(), QStringList({"Unknown Exposure", "Fumes"}));
        EXPECT_EQ(Target->Locked()->Timeline()->Count(), 0);
        EXPECT_FALSE(Target->Locked()->Updating());
    }
}

} // namespace
