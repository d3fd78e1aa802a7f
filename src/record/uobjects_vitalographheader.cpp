/*
 * Copies one header's values into another, field by field through the source's getters; a field
 * added to the class must be added here too.
 */
#include "record/uobjects_vitalographheader.h"

void TVitalographHeader::Copy(const TReadOnlyVitalographHeader &source)
{
    FConvertedFromFilename = source.ConvertedFromFilename();
    FExposure = source.Exposure();
    FComments = source.Comments();
    FPhysician = source.Physician();
    FWeight = source.Weight();
    FRace = source.Race();
    FSmoker = source.Smoker();
    FFagsPerDay = source.FagsPerDay();
    FSmokingYears = source.SmokingYears();
    FNonSmokingYears = source.NonSmokingYears();
}
