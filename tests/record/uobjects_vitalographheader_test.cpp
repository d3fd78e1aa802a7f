#include "uobjects_vitalographheader.h"

#include <gtest/gtest.h>

TEST(VitalographHeader, NewHeaderIsEmptyAndCopyTakesEveryValue)
{
    TVitalographHeader source;
    EXPECT_TRUE(source.ConvertedFromFilename().isEmpty());
    EXPECT_EQ(source.Weight(), 0.0f);
    EXPECT_FALSE(source.Smoker());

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
    header.setConvertedFromFilename(QStringLiteral("export.mdb"));
    header.setWeight(80);
    pugi::xml_document document;
    pugi::xml_node demographic = document.append_child("demographic");
    header.AddNodes(demographic);
    EXPECT_FALSE(demographic.first_child());
}
