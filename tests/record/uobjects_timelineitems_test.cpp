/*
 * Exercises the timeline item containers: making them by event type, node name or TDF code, the
 * checks on their setters, equality, copying, aggregates over blows, and their XML and day file
 * forms. Items are built with the Item and Reading helpers, changed through Editable() and
 * inspected through Locked(). In the XML tests a node's name picks the kind of the new item, and
 * ReadFromXML then fills it. Exposures and custom names are held as indexes but stand in the XML
 * as names, so reading depends on the lists from Names(). Recoverable problems go to a message
 * sink, others raise, and both are checked by their exact text.
 */
#include "foundation/fileio.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/readproblems.h"
#include "record/tdfexceptions.h"
#include "record/uobjects_timelineitems.h"
#include "record/xmlvalues.h"
#include "recordtesthelpers.h"

#include <cmath>
#include <limits>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Day and month differ, so a swap of the two would show in the expected texts, which print this
// moment as 01/02/2003 08:30 and as 2003-02-01T08:30:00.000Z.
const TDateTime Feb1At0830 = EncodeDateTime(2003, 2, 1, 8, 30, 0, 0);

// The first list holds the work exposures, the second the custom data names. Each has two entries
// so that index 1, a real match, can be told from index 0, which the reader also uses as its
// fallback.
TTimelineXMLNames Names()
{
    return {{QStringLiteral("Bakery"), QStringLiteral("Flour Store")},
            {QStringLiteral("Inhaler"), QStringLiteral("Symptoms")}};
}

// dt must be at least 2.0, because setDateTime raises for anything earlier.
std::unique_ptr<TSpirometryContainer> Item(TelvoEventType type, TDateTime dt)
{
    std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(type);
    item->setDateTime(dt);
    return item;
}

// Returns the concrete container, so callers reach the reading's own setters without a cast. The
// PEF is set on the reading itself with no blow behind it, so calculateAggregates would replace
// it.
std::unique_ptr<TSpirometryReadingContainer> Reading(TDateTime dt, float pef)
{
    auto reading = std::make_unique<TSpirometryReadingContainer>();
    reading->Editable()->setDateTime(dt);
    reading->Editable()->setValue(ortPEF, pef);
    return reading;
}

// Writes the item's node under a root and reads it back into a new item of the node's kind.
std::unique_ptr<TSpirometryContainer> RoundTrip(const TSpirometryItemReadOnly &item,
                                                IProcessUserMessage &sink, pugi::xml_document &document)
{
    // The caller supplies an empty document and keeps it, because pugi nodes are mere handles into
    // it and some tests look at the written node afterwards. The copy is read straight from the
    // nodes in memory; no XML text is produced or parsed on the way.
    pugi::xml_node root = document.append_child("timeline");
    item.AddNode(root, Names());
    pugi::xml_node node = root.first_child();
    std::unique_ptr<TSpirometryContainer> copy = TSpirometryContainer::FactoryCreate(NodeName(node));
    copy->ReadFromXML(node, Names(), sink);
    return copy;
}

// Here the item is the document's root element, with no timeline element around it. The returned
// node is a handle, so the document must outlive it.
pugi::xml_node ParseItem(pugi::xml_document &document, const char *xml)
{
    XMLDocumentFromBytes(document, QByteArray(xml));
    return document.first_child();
}

} // namespace

// Walks a table of kinds and checks that type, node name and descriptions agree, whichever of the
// two factories makes the item.
TEST(TimelineItems, FactoryMakesEveryKindWithItsNodeNameAndDescriptions)
{
    struct Case
    {
        TelvoEventType type;
        const char *node;
        // Null when VShortEventDesc must raise. The two reading kinds have a short text although
        // they are not event markers, so this column can't be derived from the marker flag.
        const char *shortDesc;
        const char *desc; // null: not an event marker
        bool marker;
        bool reading;
    };
    const Case cases[] = {
        {oeWakeUp, "wakeup", "w", "Wake Up", true, false},
        {oeStartWork, "startwork", "s", "Start Work", true, false},
        {oeEndWork, "endwork", "e", "End Work", true, false},
        {oeGoToBed, "gotobed", "b", "Go To Bed", true, false},
        {oeMedication, "medication", "i", "Taken Medication", true, false},
        {oeReading, "reading", "r", nullptr, false, true},
        {oeInterpretedReading, "interpretedreading", "ir", nullptr, false, true},
        {oeDiscontinuity, "discontinuity", "d", "Discontinuity in Record", true, false},
        {oeCustom, "custom", nullptr, nullptr, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(c.type);
        EXPECT_EQ(item->ItemType(), c.type);
        EXPECT_EQ(item->Locked()->XMLNodeName(), QString::fromLatin1(c.node));
        EXPECT_EQ(TSpirometryContainer::FactoryCreate(QString::fromLatin1(c.node))->ItemType(), c.type);
        EXPECT_EQ(item->Locked()->IsEventMarker(), c.marker);
        EXPECT_EQ(item->Locked()->IsReading(), c.reading);
        // A new item holds 0, a value that setDateTime itself refuses, so a date must be set
        // before the item holds an allowed one.
        EXPECT_EQ(item->DateTime(), 0);
        // Both description functions raise this same text, which ends in the numeric value of the
        // event type.
        const QString notMarker = QStringLiteral("Not an event marker: ") + QString::number(c.type);
        EXPECT_EQ(RaisedMessage([&] { VShortEventDesc(c.type); }),
                  c.shortDesc ? QStringLiteral("(nothing raised)") : notMarker);
        // The description is fetched again outside RaisedMessage, so the call has to be skipped
        // for kinds where it raises; otherwise the exception would end the test before the
        // remaining rows.
        if (c.shortDesc) {
            EXPECT_EQ(VShortEventDesc(c.type), QString::fromLatin1(c.shortDesc));
        }
        EXPECT_EQ(RaisedMessage([&] { EventDesc(c.type); }),
                  c.desc ? QStringLiteral("(nothing raised)") : notMarker);
        if (c.desc) {
            EXPECT_EQ(EventDesc(c.type), QString::fromLatin1(c.desc));
        }
    }
    // oeNothing has a short text even though the factory refuses to make an item of it, so it
    // can't be a row of the table.
    EXPECT_EQ(VShortEventDesc(oeNothing), QStringLiteral("n"));
}

TEST(TimelineItems, FactoryRefusesWhatIsNoKind)
{
    EXPECT_EQ(RaisedMessage([] { TSpirometryContainer::FactoryCreate(oeNothing); }),
              QStringLiteral("Unknown Event Type 0 in FactoryCreate."));
    EXPECT_EQ(RaisedMessage([] { TSpirometryContainer::FactoryCreate(static_cast<TelvoEventType>(10)); }),
              QStringLiteral("Unknown Event Type 10 in FactoryCreate."));
    // Node names compare exactly.
    EXPECT_EQ(RaisedMessage([] { TSpirometryContainer::FactoryCreate(QStringLiteral("WakeUp")); }),
              QStringLiteral("Unknown Event Type WakeUp in FactoryCreate."));
    EXPECT_THROW(TSpirometryContainer::FactoryCreate(QStringLiteral("WakeUp")), ETDFException);
    // A TDF code is not the number of the event type: code 0 gives oeStartWork, while type 0 is
    // oeNothing. Code 8 maps to type 0, so it fails with the factory's ordinary message, and code
    // 9 lies outside the accepted codes and raises ERangeError instead.
    EXPECT_EQ(TSpirometryContainer::FactoryCreateByTDFCode(0)->ItemType(), oeStartWork);
    EXPECT_EQ(TSpirometryContainer::FactoryCreateByTDFCode(2)->ItemType(), oeGoToBed);
    EXPECT_EQ(RaisedMessage([] { TSpirometryContainer::FactoryCreateByTDFCode(8); }),
              QStringLiteral("Unknown Event Type 0 in FactoryCreate."));
    EXPECT_THROW(TSpirometryContainer::FactoryCreateByTDFCode(9), ERangeError);
}

TEST(TimelineItems, ContainerRefusesDatesBefore1900)
{
    std::unique_ptr<TSpirometryContainer> item = Item(oeWakeUp, Feb1At0830);
    // NaN is in the list because every ordering comparison with it is false, so a plain "less than
    // 2" test would let it through.
    for (TDateTime bad : {1.999, 0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(RaisedMessage([&] { item->setDateTime(bad); }),
                  QStringLiteral("Dates before 1900 are not allowed"));
        // A refused date must leave the earlier one in place.
        EXPECT_EQ(item->DateTime(), Feb1At0830);
    }
    // The limit itself is allowed. TDateTime counts days from 30 December 1899, so 2.0 is midnight
    // at the start of 1 January 1900, and 1.999 is still in the last minutes of 1899.
    item->setDateTime(2.0);
    EXPECT_EQ(item->DateTime(), 2.0);
}

TEST(TimelineItems, ReadingValuesAreCheckedAndHaveAnEleventhSlot)
{
    auto reading = Reading(Feb1At0830, 450);
    TSpirometryReading *view = reading->Editable();
    // A float can't hold 2147483647 and rounds it to 2147483648, so the value passed really is
    // over the limit.
    EXPECT_EQ(RaisedMessage([&] { view->setValue(ortFEV1, 2147483647.0f); }),
              QStringLiteral("Readings over 2147483647are not allowed"));
    EXPECT_THROW(view->setValue(ortFEV1, std::nanf("")), Exception);
    // Neither refused call may have stored anything, and a value that was never set reads as 0.
    EXPECT_EQ(view->getValue(ortFEV1), 0);
    // There is no lower limit at zero: negative values are stored as given.
    view->setValue(ortFEV1, -1.5f);
    EXPECT_EQ(view->getValue(ortFEV1), -1.5f);
    // Slots count from 0, so index 10 is the eleventh. It must be readable and writable without
    // raising.
    const auto spare = static_cast<TDFReadingType>(10);
    EXPECT_EQ(view->getValue(spare), 0);
    view->setValue(spare, 0);
    EXPECT_EQ(view->getMeterQuality(ortPIF), tsNotSure);
}

TEST(TimelineItems, EqualityComparesKindDateTimeAndFields)
{
    // One millisecond, the finest step that the datetime text in the XML shows. Equality has to
    // tell even this apart.
    const TDateTime later = Feb1At0830 + OneSecond / 1000;
    auto startWork = [](TDateTime dt, int exposure) {
        auto item = std::make_unique<TSpirometryStartWorkContainer>();
        item->Editable()->setDateTime(dt);
        item->Editable()->setExposureIndex(exposure);
        return item;
    };
    auto interpreted = [](float value) {
        auto item = std::make_unique<TSpirometryInterpretedReadingContainer>();
        item->Editable()->setDateTime(Feb1At0830);
        item->Editable()->setReading(value);
        return item;
    };
    // The temporary containers live until the end of the whole expression, so the views from
    // Locked() stay valid during the comparison.
    EXPECT_TRUE(Item(oeWakeUp, Feb1At0830)->Locked()->EqualTo(*Item(oeWakeUp, Feb1At0830)->Locked()));
    EXPECT_FALSE(Item(oeWakeUp, Feb1At0830)->Locked()->EqualTo(*Item(oeWakeUp, later)->Locked()));
    EXPECT_FALSE(Item(oeWakeUp, Feb1At0830)->Locked()->EqualTo(*Item(oeGoToBed, Feb1At0830)->Locked()));
    EXPECT_TRUE(startWork(Feb1At0830, 1)->Locked()->EqualTo(*startWork(Feb1At0830, 1)->Locked()));
    EXPECT_FALSE(startWork(Feb1At0830, 1)->Locked()->EqualTo(*startWork(Feb1At0830, 0)->Locked()));
    // An interpreted reading compares its time only.
    EXPECT_TRUE(interpreted(300)->Locked()->EqualTo(*interpreted(500)->Locked()));

    auto a = Reading(Feb1At0830, 450);
    auto b = Reading(Feb1At0830, 450);
    EXPECT_TRUE(a->Locked()->EqualTo(*b->Locked()));
    b->Editable()->SetComment(rcsUnassigned, QString(), QStringLiteral("Cold"));
    EXPECT_FALSE(a->Locked()->EqualTo(*b->Locked()));
    // Each difference is undone before the next is made, so every inequality below has a single
    // cause: first the comment, then a meter quality, then a blow.
    b->Editable()->SetComment(rcsUnassigned, QString(), QString());
    b->Editable()->setMeterQuality(ortFEV1, tsYes);
    EXPECT_FALSE(a->Locked()->EqualTo(*b->Locked()));
    b->Editable()->setMeterQuality(ortFEV1, tsNotSure);
    b->Editable()->AddBlow(tsYes, {450}, {ortPEF}, nullptr, nullptr);
    EXPECT_FALSE(a->Locked()->EqualTo(*b->Locked()));
}

TEST(TimelineItems, FactoryCopyOfAReadingIsDeep)
{
    auto reading = Reading(Feb1At0830, 450);
    reading->Editable()->AddBlow(tsYes, {450, 3.2f}, {ortPEF, ortFEV1}, nullptr, nullptr);
    reading->Editable()->SetComment(rcsSuspect, QStringLiteral("dr"), QStringLiteral("late"));
    reading->Editable()->setNBlows(3);
    // This overload makes a new container of the same kind and fills it from the given item,
    // including blows, comment and blow count.
    std::unique_ptr<TSpirometryContainer> copy = TSpirometryContainer::FactoryCreate(*reading->Locked());
    ASSERT_EQ(copy->ItemType(), oeReading);
    EXPECT_TRUE(copy->Locked()->EqualTo(*reading->Locked()));
    // Changes the blow inside the copy from 450 to 400. If the two readings shared their blows,
    // the source would show 400 as well and the readings would still be equal.
    copy->AsReading()->Editable()->Blows()->getSpirometryBlow(0)->Editable()->setValue(ortPEF, 400);
    EXPECT_EQ(reading->Locked()->Blows()->getReadOnly(0)->getValue(ortPEF), 450);
    EXPECT_FALSE(copy->Locked()->EqualTo(*reading->Locked()));
    // Copy needs an item of its own kind.
    EXPECT_THROW(reading->Editable()->Copy(*Item(oeWakeUp, Feb1At0830)->Locked()), EInvalidCast);
}

TEST(TimelineItems, AggregatesTakeTheLargestValueOfBlowsNotMarkedBad)
{
    // The 999 is set directly and no blow supports it, so the first calculateAggregates must
    // replace it with 0 rather than keep it.
    auto reading = Reading(Feb1At0830, 999);
    TSpirometryReading *view = reading->Editable();
    view->calculateAggregates();
    EXPECT_EQ(view->getValue(ortPEF), 0);
    view->AddBlow(tsYes, {400, 3.0f}, {ortPEF, ortFEV1}, nullptr, nullptr);
    view->AddBlow(tsNotSure, {420, 2.5f}, {ortPEF, ortFEV1}, nullptr, nullptr);
    view->AddBlow(tsNo, {600, 4.0f}, {ortPEF, ortFEV1}, nullptr, nullptr);
    view->calculateAggregates();
    // Each type is taken on its own, possibly from different blows. For PEF the candidates are 400
    // and 420, giving 420; for FEV1 they are 3.0 and 2.5, giving 3.0. The tsNo blow would win both
    // with 600 and 4.0 but is left out, while tsNotSure counts.
    EXPECT_EQ(view->getValue(ortPEF), 420);
    EXPECT_EQ(view->getValue(ortFEV1), 3.0f);
    EXPECT_EQ(view->getValue(ortFVC), 0);
    // Two values with one type don't pair up. The call must raise before the list changes, so the
    // count stays at 3.
    EXPECT_THROW(view->AddBlow(tsYes, {1, 2}, {ortPEF}, nullptr, nullptr), ERangeError);
    EXPECT_EQ(view->Blows()->Count(), 3);
}

// Covers the kinds that keep their fields in XML. An interpreted reading loses all but its time
// and has a test of its own.
TEST(TimelineItems, EveryKindSurvivesAnXMLRoundTrip)
{
    std::vector<std::unique_ptr<TSpirometryContainer>> items;
    for (TelvoEventType type : {oeWakeUp, oeEndWork, oeGoToBed, oeMedication, oeDiscontinuity})
        items.push_back(Item(type, Feb1At0830));
    auto startWork = std::make_unique<TSpirometryStartWorkContainer>();
    startWork->Editable()->setDateTime(Feb1At0830);
    // Index 1 rather than 0, because 0 is also what the reader falls back to and would hide a name
    // that failed to match.
    startWork->Editable()->setExposureIndex(1);
    items.push_back(std::move(startWork));
    auto custom = std::make_unique<TSpirometryCustomContainer>();
    custom->Editable()->setDateTime(Feb1At0830);
    custom->Editable()->setCustomIndex(1);
    // 2.5 here and 2.75 below are exact in binary, so the comparison after going through decimal
    // text doesn't depend on rounding.
    custom->Editable()->setValue(2.5f);
    items.push_back(std::move(custom));
    auto reading = Reading(Feb1At0830, 450);
    reading->Editable()->setValue(ortFEV3, 2.75f);
    reading->Editable()->setMeterQuality(ortPEF, tsYes);
    reading->Editable()->setMeterQuality(ortPIF, tsNo);
    reading->Editable()->setNBlows(2);
    reading->Editable()->SetComment(rcsNotOK, QStringLiteral("Dr Who"), QStringLiteral("Two\r\nlines"));
    reading->Editable()->AddBlow(tsYes, {450}, {ortPEF}, nullptr, nullptr);
    items.push_back(std::move(reading));

    for (const auto &item : items) {
        SCOPED_TRACE(item->Locked()->XMLNodeName().toStdString());
        TProcessUserMessagesStoreInMemory sink(QStringLiteral("read"));
        pugi::xml_document document;
        std::unique_ptr<TSpirometryContainer> copy = RoundTrip(*item->Locked(), sink, document);
        EXPECT_TRUE(copy->Locked()->EqualTo(*item->Locked()));
        // No message means that the names were found and the values converted, not replaced by
        // fallbacks.
        EXPECT_TRUE(sink.UserMessages().isEmpty());
    }
}

TEST(TimelineItems, ReadingNodeHoldsPEFAlwaysAndOtherValuesOnlyWhenSet)
{
    auto reading = Reading(Feb1At0830, 0);
    // Setting a value to 0 counts as not set: fev1 is missing from the expected text, whereas pef
    // is written even as 0.
    reading->Editable()->setValue(ortFEV1, 0);
    reading->Editable()->SetComment(rcsUnassigned, QString(), QStringLiteral("   "));
    pugi::xml_document document;
    reading->Locked()->AddNode(document.append_child("timeline"), Names());
    // Elements without content are stripped first, so the expected text holds just those that
    // carry something. The comment made of blanks leaves no element behind.
    RemoveEmptyElements(document);
    EXPECT_EQ(
        XMLDocumentToBytes(document, false).toStdString(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><timeline><reading><datetime>2003-02-01T08:30:00.000Z"
        "</datetime><values><pef>0</pef></values></reading></timeline>");

    // A status alone is worth a comment node, with "status" always in it.
    reading->Editable()->SetComment(rcsSuspect, QString(), QString());
    // A fresh document is needed, since the lookup below takes the first reading under the first
    // root.
    pugi::xml_document withStatus;
    reading->Locked()->AddNode(withStatus.append_child("timeline"), Names());
    const pugi::xml_node comment = withStatus.first_child().first_child().child("comment");
    ASSERT_TRUE(comment);
    EXPECT_STREQ(comment.first_child().name(), "status");
    EXPECT_STREQ(comment.child_value("status"), "Checked and Suspect");
}

TEST(TimelineItems, InterpretedReadingKeepsOnlyItsDateTime)
{
    auto source = Reading(Feb1At0830, 450);
    TSpirometryInterpretedReadingContainer item;
    item.Editable()->setDateTime(Feb1At0830);
    item.Editable()->setReading(450);
    item.Editable()->setSolarReading(source->Locked());
    pugi::xml_document document;
    std::unique_ptr<TSpirometryContainer> copy = RoundTrip(*item.Locked(), RaisingSink(), document);
    // Counts the children of the interpretedreading node. The single one is its datetime, so
    // neither the value 450 nor the solar reading is written.
    EXPECT_EQ(std::distance(document.first_child().first_child().begin(),
                            document.first_child().first_child().end()),
              1);
    EXPECT_EQ(copy->AsInterpretedReading()->Locked()->Reading(), 0);
    EXPECT_EQ(copy->AsInterpretedReading()->Locked()->SolarReading(), nullptr);
}

// These problems don't stop the reading: the item stays usable with index 0 or value 0, and the
// sink receives exactly one message.
TEST(TimelineItems, ReaderReportsUnknownNamesAndFallsBackToTheFirst)
{
    struct Case
    {
        const char *xml;
        // Null when the node must be read without any message.
        const char *message;
        int index;
        float value;
    };
    // Exposure names match regardless of case, so "flour store" finds index 1, but custom names
    // must match exactly, so "symptoms" is reported. With an unknown name the value 3 is still
    // read; with no name node at all the value stays 0. A bad or missing value leaves the matched
    // index 1 alone.
    const Case cases[] = {
        {"<startwork><datetime>2003-02-01T08:30:00.000Z</datetime><exposure>flour "
         "store</exposure></startwork>",
         nullptr, 1, 0},
        {"<startwork><datetime>2003-02-01T08:30:00.000Z</datetime><exposure>Mill</exposure></startwork>",
         "Invalid XML: Invalid Exposure Node Mill in txf file at 01/02/2003 08:30. The first work exposure "
         "will be "
         "used",
         0, 0},
        {"<startwork><datetime>2003-02-01T08:30:00.000Z</datetime></startwork>",
         "InvalidXML: Exposure node missing under startwork at 01/02/2003 08:30 in txf file. The first work "
         "exposure will be used",
         0, 0},
        {"<custom><datetime>2003-02-01T08:30:00.000Z</datetime><name>symptoms</name><value>3</value></"
         "custom>",
         "Invalid XML: Invalid Name Node symptoms in txf file at 01/02/2003 08:30.  This will be put with "
         "the "
         "first type of custom data",
         0, 3},
        {"<custom><datetime>2003-02-01T08:30:00.000Z</datetime><value>3</value></custom>",
         "InvalidXML: Name node missing under custom at 01/02/2003 08:30 in txf file. This will be put with "
         "the "
         "first type of custom data",
         0, 0},
        {"<custom><datetime>2003-02-01T08:30:00.000Z</datetime><name>Symptoms</name><value>x</value></"
         "custom>",
         "InvalidXML: Cannot convert \"value\" to a number undercustom at 01/02/2003 08:30 in txf file. A "
         "value "
         "of zero will be used.",
         1, 0},
        {"<custom><datetime>2003-02-01T08:30:00.000Z</datetime><name>Symptoms</name></custom>",
         "InvalidXML: Value node missing under custom at 01/02/2003 08:30 in txf file. A value of zero will "
         "be "
         "used.",
         1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        pugi::xml_document document;
        const pugi::xml_node node = ParseItem(document, c.xml);
        std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(NodeName(node));
        TProcessUserMessagesStoreInMemory sink(QStringLiteral("read"));
        item->ReadFromXML(node, Names(), sink);
        // An ASSERT, because the lines below index the first message and must not run on an empty
        // list.
        ASSERT_EQ(sink.UserMessages().size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(sink.UserMessages()[0].MessageText(), QString::fromUtf8(c.message));
            EXPECT_TRUE(sink.UserMessages()[0].Caption().isEmpty());
        }
        if (item->ItemType() == oeStartWork) {
            EXPECT_EQ(item->AsStartWork()->Locked()->ExposureIndex(), c.index);
        } else {
            // The cast is valid because the table holds just startwork and custom nodes, and the
            // factory picked the kind from the node name.
            auto *custom = static_cast<TSpirometryCustomContainer *>(item.get());
            EXPECT_EQ(custom->Locked()->CustomIndex(), c.index);
            EXPECT_EQ(custom->Locked()->Value(), c.value);
        }
    }
}

// Unlike a missing exposure or name, these faults have no fallback and end the reading with an
// exception.
TEST(TimelineItems, MalformedItemNodesRaise)
{
    struct Case
    {
        const char *xml;
        const char *message;
    };
    // Each row is correct up to the part under test, so the message shows which check stopped it.
    // The later rows also show that a datetime without a time part is accepted, since they get
    // past it. The quality row fails on lower-case "yes"; "No" with a capital is read without
    // trouble in the next test.
    const Case cases[] = {
        {"<wakeup/>", "TReadOnlyTDFRecord.ReadFromXML: No datetime node"},
        {"<reading><datetime>2003-02-01</datetime></reading>",
         "TTDFReading.ReadDescendantFromXML: no values node"},
        {"<reading><datetime>2003-02-01</datetime><qualitycriteria><pef>yes</pef></qualitycriteria>"
         "<values/></reading>",
         "Error in T3S value"},
        {"<reading><datetime>2003-02-01</datetime><values/><comment><status>Fine</status></comment></"
         "reading>",
         "Cannot convert to a Reading Status: Fine"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        pugi::xml_document document;
        const pugi::xml_node node = ParseItem(document, c.xml);
        std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(NodeName(node));
        EXPECT_EQ(RaisedMessage([&] { item->ReadFromXML(node, Names(), RaisingSink()); }),
                  QString::fromUtf8(c.message));
    }
}

TEST(TimelineItems, ReaderAcceptsTheOlderMeterQualityName)
{
    pugi::xml_document document;
    // Qualities may stand under meterquality as well as qualitycriteria. The node lists no blows,
    // yet nblows must still come back as 4, so that count is kept apart from the list of blows.
    const pugi::xml_node node = ParseItem(
        document, "<reading><datetime>2003-02-01</datetime><meterquality><fev1>No</fev1></meterquality>"
                  "<values><pef>400</pef></values><nblows>4</nblows></reading>");
    TSpirometryReadingContainer reading;
    reading.ReadFromXML(node, Names(), RaisingSink());
    EXPECT_EQ(reading.Locked()->getMeterQuality(ortFEV1), tsNo);
    EXPECT_EQ(reading.Locked()->getValue(ortPEF), 400);
    EXPECT_EQ(reading.Locked()->NBlows(), 4);
}

TEST(TimelineItems, ReadingReviewBlockOfTheDayFile)
{
    QTemporaryDir folder;
    // Writes the reading's comment block to a file and returns its raw bytes. Every call uses the
    // same file name, so each write has to start from an empty file for the comparisons to hold.
    auto written = [&](const TSpirometryReadingReadOnly &reading) {
        const QString name = folder.filePath(QStringLiteral("record.dif"));
        TTextFile out;
        OpenTextForWrite(out, name);
        reading.SaveCommentToDIF(out, 7);
        // Closed before the file is read back, so that buffered text has reached it.
        out.Close();
        QFile file(name);
        // Opened without the text flag, so the \r\n line ends are not translated and can be
        // compared.
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    };
    auto reading = Reading(Feb1At0830, 450);
    // A user name with a comment of blanks is not enough to produce a block.
    reading->Editable()->SetComment(rcsUnassigned, QStringLiteral("dr"), QStringLiteral("   "));
    EXPECT_EQ(written(*reading->Locked()), "");
    // A status alone is enough. It is written as a number, 2 for rcsSuspect, and the 7 passed to
    // SaveCommentToDIF appears as INDEX. The user name and comment lines are written even when
    // empty.
    reading->Editable()->SetComment(rcsSuspect, QString(), QString());
    EXPECT_EQ(written(*reading->Locked()),
              "RECORDCOMMENT:\r\nSTATUS:2\r\nINDEX:7\r\nUSERNAME:\r\nCOMMENTS:\r\n"
              ":ENDCOMMENTS:\r\nENDRECORDCOMMENT:\r\n");
    // With status, name and text all cleared, a single blow is enough to make the block appear.
    reading->Editable()->SetComment(rcsUnassigned, QString(), QString());
    reading->Editable()->AddBlow(tsYes, {450}, {ortPEF}, nullptr, nullptr);
    EXPECT_NE(written(*reading->Locked()), "");
}
