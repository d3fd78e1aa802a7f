#pragma once
// A patient-details entry of patient Anna (the family name given) and one record, as the file tests store it.

#include "foundation/dates.h"
#include "server/upersonaldetailsobjects.h"

inline TInternetPersonalDetails PatientEntry(int patientId, int recordId, const QString &family)
{
    TInternetPersonalDetails d;
    d.InternetPatientId = patientId;
    d.InternetRecordId = recordId;
    d.PatientId = QStringLiteral("H%1").arg(patientId);
    d.FirstName = QStringLiteral("Anna");
    d.FamilyName = family;
    d.DOB = EncodeDate(1970, 3, 2);
    d.StartDate = EncodeDate(2024, 3, 4);
    d.EndDate = EncodeDate(2024, 4, 1);
    return d;
}
