/*
 * Checks the list of custom timelines, each with a description, a range and a colour: comparison,
 * lookup, writing to XML and reading with or without merging. Helpers turn a list into text and
 * text into a list, so the tests work on whole documents. Reading sorts problems into two groups:
 * a wrong child or a missing name goes to the message sink and reading continues, while a value
 * that cannot be converted raises.
 */
#include "foundation/uusermessagestoreinmemory.h"
#include "record/readproblems.h"
#include "record/uobjects_customtimelines.h"
#include "record/xmlvalues.h"
#include "recordtesthelpers.h"
#include "support/qtprinters.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

void Add(TCustomTimelineListContainer &list, const char *description, float min, float max, TColor colour)
{
    auto container = std::make_unique<TCustomTimelineContainer>(QLatin1String(description), min, max, colour);
    list.Editable()->Add(container);
}

std::string Text(const TCustomTimelineListReadOnly &list)
{
    pugi::xml_document document;
    pugi::xml_node demographic = document.append_child("demographic");
    list.AddNodes(demographic);
    // Removing empty elements can take away a "name" that has no text, which is why a timeline
    // needs a description to be found again after reading.
    RemoveEmptyElements(demographic);
    return XMLDocumentToBytes(document, false).toStdString();
}

void Read(TCustomTimelineListContainer &list, const std::string &xml, bool merge, IProcessUserMessage &sink)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, QByteArray::fromStdString(xml));
    pugi::xml_node node = document.child("demographic").child("customtimelines");
    // Takes both shapes of text used here: the list under "demographic", as Text writes it, or as
    // the root element. A missing node tests as false, which selects the second.
    list.Editable()->ReadFromXML(node ? node : document.child("customtimelines"), merge, sink);
}

const std::string XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

} // namespace

// Two rules apply to case: EqualTo ignores it, while IndexOfDescription wants an exact match. The
// optional second argument is the index at which the search starts, so from 1 on the single
// timeline at 0 is not found.
TEST(CustomTimelines, EqualityIgnoresTheCaseOfDescriptions)
{
    TCustomTimelineContainer a(QStringLiteral("Symptoms"), 0, 10, 255);
    TCustomTimelineContainer b(QStringLiteral("SYMPTOMS"), 0, 10, 255);
    EXPECT_TRUE(a.Locked()->EqualTo(*b.Locked()));
    b.Editable()->setMax(11);
    EXPECT_FALSE(a.Locked()->EqualTo(*b.Locked()));

    TCustomTimelineListContainer list;
    Add(list, "Symptoms", 0, 10, 255);
    EXPECT_EQ(list.Locked()->IndexOfDescription(QStringLiteral("Symptoms")), 0);
    EXPECT_EQ(list.Locked()->IndexOfDescription(QStringLiteral("symptoms")), -1);
    EXPECT_EQ(list.Locked()->IndexOfDescription(QStringLiteral("Symptoms"), 1), -1);
}

TEST(CustomTimelinesXML, RangesAreWrittenWithAPointWhateverTheLocale)
{
    TCustomTimelineListContainer list;
    Add(list, "Cough", 0.1f, 2.5f, 65535);
    std::string text;
    {
        const TScopedForeignNumberSettings foreign;
        text = Text(*list.Locked());
    }
    // The float 0.1 is written with 15 significant digits, enough to give exactly the same float
    // when read, so the check of Min below needs no tolerance.
    EXPECT_EQ(text, XmlDeclaration +
                        "<demographic><customtimelines><customtimeline><name>Cough</name><min>"
                        "0.100000001490116</min><max>2.5</max><colour>65535</colour></customtimeline>"
                        "</customtimelines></demographic>");
    TCustomTimelineListContainer read;
    Read(read, text, false, RaisingSink());
    EXPECT_TRUE(read.Locked()->Equal(*list.Locked()));
    EXPECT_EQ(read.Locked()->getCustomTimelineReadOnly(0)->Min(), 0.1f);
}

TEST(CustomTimelinesXML, AnEmptyListWritesNothing)
{
    TCustomTimelineListContainer list;
    EXPECT_EQ(Text(*list.Locked()), XmlDeclaration + "<demographic/>");
}

// A timeline without a name is given one: its values find it by its name, and an empty name would
// not be written.
TEST(CustomTimelinesXML, MissingValuesTakeDefaults)
{
    TCustomTimelineListContainer list;
    TRecordingSink sink;
    // A default name is built from the position, counting from 1, and moves on when the name is
    // taken. The second timeline becomes "Custom timeline 2"; the fourth finds number 4 used by
    // the third and becomes "Custom timeline 5".
    Read(list,
         "<customtimelines><customtimeline><name>A</name></customtimeline><customtimeline><min>1,5</min>"
         "</customtimeline><customtimeline><name>Custom timeline 4</name></customtimeline><customtimeline>"
         "<colour>7</colour></customtimeline></customtimelines>",
         false, sink);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(sink.Messages,
              QStringList({"Invalid XML: Custom timeline without a name in txf file. It has been "
                           "named \"Custom timeline 2\".",
                           "Invalid XML: Custom timeline without a name in txf file. It has been "
                           "named \"Custom timeline 5\"."}));
    EXPECT_EQ(list.Locked()->getCustomTimelineReadOnly(3)->Description(), "Custom timeline 5");
    // The default colour is not the same for each timeline: those at index 0 and 2 both lack a
    // colour and receive different ones.
    EXPECT_EQ(list.Locked()->getCustomTimelineReadOnly(0)->Colour(), 8421631);
    EXPECT_EQ(list.Locked()->getCustomTimelineReadOnly(1)->Min(), 1.5f);
    // A missing maximum becomes 0 even though the minimum is 1.5, so code that uses the range
    // cannot rely on the minimum being the smaller.
    EXPECT_EQ(list.Locked()->getCustomTimelineReadOnly(1)->Max(), 0.0f);
    EXPECT_EQ(list.Locked()->getCustomTimelineReadOnly(2)->Colour(), 255);
    EXPECT_EQ(list.Locked()->getCustomTimelineReadOnly(3)->Colour(), 7);
}

// When merging, a description already in the list keeps its present timeline and the one read is
// dropped. The match is exact, so "COUGH" is added beside "Cough" although EqualTo would treat the
// two descriptions as the same.
TEST(CustomTimelinesXML, MergingSkipsDescriptionsPresentExactly)
{
    TCustomTimelineListContainer list;
    Add(list, "Cough", 0, 5, 1);
    Read(list,
         "<customtimelines><customtimeline><name>Cough</name></customtimeline><customtimeline><name>COUGH</"
         "name>"
         "</customtimeline></customtimelines>",
         true, RaisingSink());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Locked()->getCustomTimelineReadOnly(1)->Description(), QStringLiteral("COUGH"));
}

TEST(CustomTimelinesXML, BadChildrenAreReportedAndBadValuesRaise)
{
    TCustomTimelineListContainer list;
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("read"));
    Read(
        list,
        "<customtimelines><CustomTimeline/><customtimeline><name>B</name></customtimeline></customtimelines>",
        false, sink);
    // The wrongly cased child is reported and left out, unlike in the comment list, where such a
    // child is still read.
    ASSERT_EQ(list.Count(), 1);
    ASSERT_EQ(sink.UserMessages().size(), 1);
    EXPECT_EQ(sink.UserMessages()[0].MessageText(),
              QStringLiteral("Invalid XML: Only \"CustomTimeline\" nodes allowed under \"CustomTimelines\""));
    EXPECT_EQ(RaisedMessage([&] {
                  Read(list,
                       "<customtimelines><customtimeline><min>low</min></customtimeline></customtimelines>",
                       false, sink);
              }),
              QStringLiteral("Cannot convert value to float"));
    // The timeline with the bad minimum was not added, and the one read earlier is still there.
    EXPECT_EQ(list.Count(), 1);
}
