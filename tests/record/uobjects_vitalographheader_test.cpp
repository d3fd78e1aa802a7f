/*
 * Checks a header that a spirometry record carries in memory but leaves out of its saved XML. The
 * header's own Copy and AddNodes are called directly first. The last test goes through the record
 * container: the header is reached by VHeader, follows the record's Copy, and has its starting
 * values again once the record has been written to XML and read into a new container.
 */
#include "record/uobjects_vitalographheader.h"
#include "record/xmlvalues.h"
#include "support/recordbuilder.h"
#include "support/recordingclient.h"
#include "support/recordingsink.h"
#include "support/scriptedanswers.h"

#include <gtest/gtest.h>

TEST(VitalographHeader, NewHeaderIsEmptyAndCopyTakesEveryValue)
{
    TVitalographHeader source;
    EXPECT_TRUE(source.ConvertedFromFilename().isEmpty());
    EXPECT_EQ(source.Weight(), 0.0f);
    EXPECT_FALSE(source.Smoker());

    // Filename, weight and smoker now differ from the starting values checked above, so a Copy
    // that missed one of them would show.
    source.setConvertedFromFilename(QStringLiteral("C:/meter/export.mdb"));
    source.setExposure(QStringLiteral("Flour"));
    source.setComments(QStringLiteral("Night shifts"));
    source.setPhysician(QStringLiteral("Dr Moore"));
    source.setWeight(72.5f);
    source.setRace(3);
    source.setSmoker(true);
    source.setFagsPerDay(10);
    source.setSmokingYears(12);
    source.setNonSmokingYears(4);

    TVitalographHeader copy;
    copy.Copy(source);
    EXPECT_EQ(copy.ConvertedFromFilename(), QStringLiteral("C:/meter/export.mdb"));
    EXPECT_EQ(copy.Exposure(), QStringLiteral("Flour"));
    EXPECT_EQ(copy.Comments(), QStringLiteral("Night shifts"));
    EXPECT_EQ(copy.Physician(), QStringLiteral("Dr Moore"));
    EXPECT_EQ(copy.Weight(), 72.5f);
    EXPECT_EQ(copy.Race(), 3);
    EXPECT_TRUE(copy.Smoker());
    EXPECT_EQ(copy.FagsPerDay(), 10);
    EXPECT_EQ(copy.SmokingYears(), 12);
    EXPECT_EQ(copy.NonSmokingYears(), 4);
}

TEST(VitalographHeader, WritesNothingToAFile)
{
    TVitalographHeader header;
    // Two values are set before writing, so a node without children means AddNodes leaves them
    // out, not that there was nothing to write.
    header.setConvertedFromFilename(QStringLiteral("export.mdb"));
    header.setWeight(80);
    pugi::xml_document document;
    pugi::xml_node demographic = document.append_child("demographic");
    header.AddNodes(demographic);
    EXPECT_FALSE(demographic.first_child());
}

TEST(VitalographHeader, TravelsWithCopiesOfTheRecordButNeverThroughAFile)
{
    auto record =
        TRecordBuilder().Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1")).Build();
    // The reference reaches the record's own header, so the setters below act on the record
    // itself.
    TVitalographHeader &header = *record->Editable()->VHeader();
    header.setConvertedFromFilename(QStringLiteral("export.mdb"));
    header.setWeight(72.5f);
    header.setSmoker(true);
    // Changing the header does not mark the record as modified, even though it was reached through
    // Editable.
    EXPECT_FALSE(record->Locked()->Modified());

    TSpirometryRecordContainer copy;
    copy.Editable()->Copy(*record->Locked(), false);
    EXPECT_EQ(copy.Locked()->VHeader()->ConvertedFromFilename(), QStringLiteral("export.mdb"));
    EXPECT_EQ(copy.Locked()->VHeader()->Weight(), 72.5f);
    EXPECT_TRUE(copy.Locked()->VHeader()->Smoker());

    pugi::xml_document document;
    record->Saveable()->AddNodes(document.append_child("serialspirometryrecords"));
    RemoveEmptyElements(document);
    TSpirometryRecordContainer read;
    TRecordingSink sink;
    read.Editable()->ReadFromTXFString(QString::fromUtf8(XMLDocumentToBytes(document, false)), sink, false);
    EXPECT_TRUE(sink.Messages.isEmpty());
    // The ID shows that the text was really read, so the starting values below mean the header was
    // not in it.
    EXPECT_EQ(read.Locked()->Demographic()->ID(), QStringLiteral("H1"));
    EXPECT_TRUE(read.Locked()->VHeader()->ConvertedFromFilename().isEmpty());
    EXPECT_EQ(read.Locked()->VHeader()->Weight(), 0.0f);
    EXPECT_FALSE(read.Locked()->VHeader()->Smoker());
}
