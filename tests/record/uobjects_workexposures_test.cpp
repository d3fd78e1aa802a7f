/*
 * Checks the list of work exposures, each with a description, an included flag and a colour, first
 * in memory and then through XML. Containers give out an Editable side for changes and a Locked
 * side for reading, and both act on the same list. AddNodes writes the list under a parent node,
 * and ReadFromXML adds what it finds to the exposures already there. Faults that reading can get
 * past go to a message sink, while values that cannot be converted raise.
 */
#include "foundation/uusermessagestoreinmemory.h"
#include "record/readproblems.h"
#include "record/tdfexceptions.h"
#include "record/uobjects_workexposures.h"
#include "record/xmlvalues.h"
#include "recordtesthelpers.h"
#include "support/qtprinters.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

void Read(TWorkExposureListContainer &list, const char *xml, bool merge, IProcessUserMessage &sink)
{
    // The document lives only for this call, so the list has to hold its own values by the time a
    // test looks at them.
    pugi::xml_document document;
    XMLDocumentFromBytes(document, QByteArray(xml));
    // pugixml answers a null node, not an error, when the text has no such root element.
    list.Editable()->ReadFromXML(document.child("workexposures"), merge, sink);
}

QStringList Descriptions(const TWorkExposureListReadOnly &list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.getWorkExposureReadOnly(i)->Description();
    return result;
}

} // namespace

// The palette repeats after its six entries: position 6 gives 8421631 again, as position 0 does.
TEST(WorkExposures, DefaultColoursAreTheSixPaletteEntries)
{
    const TColor expected[] = {8421631, 16744448, 255, 6728226, 65535, 13595293};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(DefaultColour(i), expected[i]);
        EXPECT_EQ(DefaultColour(i + 6), expected[i]);
    }
}

TEST(WorkExposures, ComparisonIgnoresCaseOfDescriptions)
{
    TWorkExposureContainer a(QStringLiteral("Solvent"), 255, true);
    TWorkExposureContainer b(QStringLiteral("SOLVENT"), 255, true);
    EXPECT_TRUE(a.Locked()->EqualTo(*b.Locked(), wecDescription));
    EXPECT_TRUE(a.Locked()->EqualTo(*b.Locked(), wecAll));
    // A colour of 256 against 255 is the only difference between the two now, so it separates the
    // modes: wecDescription still finds them equal and wecAll does not.
    b.Editable()->setColour(256);
    EXPECT_TRUE(a.Locked()->EqualTo(*b.Locked(), wecDescription));
    EXPECT_FALSE(a.Locked()->EqualTo(*b.Locked(), wecAll));
    // The cast makes a mode that is neither of the two used above. EqualTo raises for it instead
    // of answering false, so a new mode has to be handled there as well.
    EXPECT_EQ(
        RaisedMessage([&] { a.Locked()->EqualTo(*b.Locked(), static_cast<TWorkExposureComparisonMode>(7)); }),
        QStringLiteral("Unsupported comparison mode in TWorkExposureReadOnly.EqualTo"));
}

TEST(WorkExposures, ListLookupsAndFlags)
{
    TWorkExposureListContainer container;
    TWorkExposureList *list = container.Editable();
    list->Add(QStringLiteral("Flour"), true, 255);
    list->Add(QStringLiteral("Dust"), false, 65535);
    const TWorkExposureListReadOnly *locked = container.Locked();

    list->setComparisonMode(wecAll);
    // The lookup goes by description and ignores case even while the list is set to wecAll, and it
    // leaves that mode as it was.
    EXPECT_EQ(locked->IndexOfDescription(QStringLiteral("DUST")), 1);
    EXPECT_EQ(locked->ComparisonMode(), wecAll);
    // The second argument is the index to start from: Dust stands at 1, so a search from 2 finds
    // nothing.
    EXPECT_EQ(locked->IndexOfDescription(QStringLiteral("Dust"), 2), -1);
    EXPECT_EQ(locked->IndexOfDescription(QStringLiteral("Wood")), -1);

    EXPECT_TRUE(list->Included(0));
    EXPECT_FALSE(list->Included(1));
    // Indexes outside the list, here -1 and 2 for two items, answer false and do not raise.
    EXPECT_FALSE(list->Included(-1));
    EXPECT_FALSE(list->Included(2));

    // Flour was added first, so the order below comes from sorting by description.
    list->Sort();
    EXPECT_EQ(Descriptions(*locked), (QStringList{QStringLiteral("Dust"), QStringLiteral("Flour")}));
}

TEST(WorkExposures, CopiesAreIndependentAndEqual)
{
    TWorkExposureListContainer source;
    source.Editable()->Add(QStringLiteral("Flour"), true, 255);
    TWorkExposureListContainer copy;
    copy.Editable()->Copy(*source.Locked());
    EXPECT_TRUE(copy.Locked()->Equal(*source.Locked()));
    // The flag is changed in the copy only. Were the exposure shared between the lists, the source
    // would lose its flag too.
    copy.Editable()->getWorkExposure(0)->setIncluded(false);
    EXPECT_TRUE(source.Locked()->getWorkExposureReadOnly(0)->Included());
}

TEST(WorkExposures, AListThatDoesNotOwnItsItemsRefusesNewOnes)
{
    TWorkExposureListContainer container;
    container.Editable()->setFreeObjects(false);
    EXPECT_EQ(RaisedMessage([&] { container.Editable()->Add(QStringLiteral("Flour"), true, 0); }),
              QStringLiteral("Cannot add new items to work exposure list if its objects will not be freed."));
    // The refusal comes before anything is stored, so the list is still empty after the exception.
    EXPECT_EQ(container.Count(), 0);
}

TEST(WorkExposuresXML, WrittenAndReadBackEqual)
{
    TWorkExposureListContainer source;
    source.Editable()->Add(QStringLiteral("Flour & bread"), true, 255);
    source.Editable()->Add(QStringLiteral("Dust"), false, 6728226);
    pugi::xml_document document;
    pugi::xml_node interpretation = document.append_child("interpretation");
    // AddNodes takes the parent and creates the workexposures element itself, while ReadFromXML
    // further down is given that element directly.
    source.Locked()->AddNodes(interpretation);
    EXPECT_EQ(
        XMLDocumentToBytes(document, false).toStdString(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><interpretation><workexposures><workexposure><name>Flour "
        "&amp; bread</name><included>true</included><colour>255</colour></workexposure><workexposure><name>"
        "Dust</name><included>false</included><colour>6728226</colour></workexposure></workexposures>"
        "</interpretation>");

    TWorkExposureListContainer read;
    read.Editable()->ReadFromXML(interpretation.child("workexposures"), false, RaisingSink());
    read.Editable()->setComparisonMode(wecAll);
    EXPECT_TRUE(read.Locked()->Equal(*source.Locked()));

    // An empty list writes no workexposures element at all, not an empty one.
    pugi::xml_document empty;
    TWorkExposureListContainer none;
    none.Locked()->AddNodes(empty.append_child("interpretation"));
    EXPECT_FALSE(empty.child("interpretation").first_child());
}

TEST(WorkExposuresXML, MissingColoursTakeTheDefaultOfTheirPosition)
{
    TWorkExposureListContainer list;
    Read(list,
         "<workexposures><workexposure><name>A</name></workexposure><workexposure><name>B</name></"
         "workexposure>"
         "<workexposure><NAME>C</NAME><Included>no</Included></workexposure></workexposures>",
         false, RaisingSink());
    // Exposures without a name are given one: start-work markers find theirs by its name.
    TRecordingSink sink;
    // Reading without merging adds to the list and does not replace it: these four follow the
    // three read above, giving seven.
    Read(list,
         "<workexposures><workexposure/><workexposure/><workexposure/><workexposure><colour>7</colour>"
         "</workexposure></workexposures>",
         false, sink);
    ASSERT_EQ(list.Count(), 7);
    EXPECT_EQ(Descriptions(*list.Locked()).mid(3), QStringList({"Unknown Exposure", "Unknown Exposure 2",
                                                                "Unknown Exposure 3", "Unknown Exposure 4"}));
    EXPECT_EQ(sink.Messages.size(), 4);
    // The message quotes the name after its number was added. The first nameless exposure gets
    // none, so the second message speaks of "Unknown Exposure 2".
    EXPECT_EQ(
        sink.Messages.value(1),
        "Invalid XML: Work exposure without a name in txf file. It has been named \"Unknown Exposure 2\".");
    // A missing colour comes from the position in the whole list, not in the text read: the first
    // nameless exposure stands at 3 and gets 6728226. The last one brings its own colour, 7, so
    // the default for position 6 is not used.
    const TColor expected[] = {8421631, 16744448, 255, 6728226, 65535, 13595293, 7};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(list.Locked()->getWorkExposureReadOnly(i)->Colour(), expected[i]) << i;
    // An exposure without an included element counts as included. The third has "no" under
    // Included, and its NAME and Included elements are found despite their capitals.
    EXPECT_TRUE(list.Locked()->getWorkExposureReadOnly(0)->Included());
    EXPECT_FALSE(list.Locked()->getWorkExposureReadOnly(2)->Included());
    EXPECT_EQ(list.Locked()->getWorkExposureReadOnly(2)->Description(), QStringLiteral("C"));
}

TEST(WorkExposuresXML, MergingAddsOnlyNewDescriptionsWithDefaultColours)
{
    TWorkExposureListContainer list;
    list.Editable()->Add(QStringLiteral("Solvent"), true, 12345);
    // SOLVENT matches the Solvent already present, so it is skipped and the stored spelling and
    // colour 12345 stay. Dust is new and lands at index 1, so it takes 16744448, the default for
    // that position, in place of the 1 in the text. Its included flag is still taken from the
    // text.
    Read(list,
         "<workexposures><workexposure><name>SOLVENT</name><colour>1</colour></"
         "workexposure><workexposure><name>"
         "Dust</name><included>false</included><colour>1</colour></workexposure></workexposures>",
         true, RaisingSink());
    EXPECT_EQ(Descriptions(*list.Locked()), (QStringList{QStringLiteral("Solvent"), QStringLiteral("Dust")}));
    EXPECT_EQ(list.Locked()->getWorkExposureReadOnly(0)->Colour(), 12345);
    EXPECT_EQ(list.Locked()->getWorkExposureReadOnly(1)->Colour(), 16744448);
    EXPECT_FALSE(list.Locked()->getWorkExposureReadOnly(1)->Included());
}

TEST(WorkExposuresXML, BadChildrenAreReportedAndBadValuesRaise)
{
    TWorkExposureListContainer list;
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("read"));
    // Unlike the elements inside an exposure, the workexposure name itself must match in case.
    // WorkExposure is reported and passed over, and reading goes on to Y.
    Read(list,
         "<workexposures><WorkExposure><name>X</name></WorkExposure><workexposure><name>Y</name></"
         "workexposure>"
         "</workexposures>",
         false, sink);
    EXPECT_EQ(Descriptions(*list.Locked()), QStringList{QStringLiteral("Y")});
    // An ASSERT stops the test here if the message is missing, before the next line indexes into
    // the messages.
    ASSERT_EQ(sink.UserMessages().size(), 1);
    EXPECT_EQ(sink.UserMessages()[0].MessageText(),
              QStringLiteral("Invalid XML: Only \"workexposure\" nodes allowed under \"workexposures\""));

    EXPECT_EQ(RaisedMessage([&] {
                  Read(list,
                       "<workexposures><workexposure><colour>red</colour></workexposure></workexposures>",
                       false, sink);
              }),
              QStringLiteral("'red' is not a valid integer value"));
    EXPECT_EQ(
        RaisedMessage([&] {
            Read(list,
                 "<workexposures><workexposure><included>maybe</included></workexposure></workexposures>",
                 false, sink);
        }),
        QStringLiteral("Cannot convert value to bool"));
    // Only Y from the first read is left: neither exposure with a bad value stayed in the list
    // after its exception.
    EXPECT_EQ(list.Count(), 1);
}
