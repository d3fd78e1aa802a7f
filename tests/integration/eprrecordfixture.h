#pragma once
// What the tests of the EPR's saves share: the lookup tables seeded with a record's single values, so
// that none of them is asked about, and report pictures made of short texts.

#include "integration/eprpictures.h"
#include "integration/udmepr.h"
#include "record/uobjects_demographic.h"
#include "support/eprstandindatabase.h"
#include "support/recordbuilder.h"
#include "support/scriptedeprquestions.h"
#include "support/scriptedshellquestions.h"

inline void SeedSingleLookups(TEPRStandInDatabase &epr, const TDemographicReadOnly &demographic)
{
    epr.Names("tblRace", {demographic.RaceString()});
    epr.Names("tblCompanies", {demographic.Workplace()});
    epr.Names("tblConfound", {demographic.ConfoundingFactorsString()});
    epr.Names("tblPosGS", {demographic.PosGSReasonString()});
    epr.Names("tblNegGS", {demographic.NegGSReasonString()});
    epr.Names("tblMeters", {demographic.MeterTypeName()});
    epr.Names("tblExposureLevels", {demographic.Exposure()});
}

// While it lives, the report has these sections, each picture the section's name ("daily", ...).
class TFakeEPRPictures
{
public:
    explicit TFakeEPRPictures(std::initializer_list<TEPRPicture> sections)
    {
        TEPRPictures pictures;
        static const char *const names[EPRPictureCount] = {"daily", "hourly", "hourlyfw", "shift",
                                                           "conclusions"};
        for (const TEPRPicture section : sections)
            pictures[section] = names[section];
        RegisterEPRPictureMaker(
            [pictures](TSpirometryRecordContainer &, const TCalculateTelvo2bScore &) { return pictures; });
    }
    ~TFakeEPRPictures() { RegisterEPRPictureMaker({}); }
    TFakeEPRPictures(const TFakeEPRPictures &) = delete;
    TFakeEPRPictures &operator=(const TFakeEPRPictures &) = delete;
};

// A stand-in, a module, a record and the user's scripted answers.
struct TEPRSaveParts
{
    TEPRStandInDatabase Epr;
    TdmEPR Module;
    TRecordBuilder Builder;
    std::unique_ptr<TSpirometryRecordContainer> Record;
    TScriptedShellQuestions Shell;
    TScriptedEPRQuestions Questions;
};
