#include "shell/readonlyreason.h"

#include "record/uobjects_record.h"

TReadOnlyReason ReadOnlyReason(const TSpirometryRecordReadOnly &record)
{
    if (!record.IsReadOnly())
        return {};
    const TDemographicReadOnly &header = *record.Demographic();
    // A record opened from the server that this computer's patient-details file does not know: it has no
    // server patient to be saved back to, so it opened read only.
    if (header.InInternetDatabase() && header.InternetPatientID() < 0 &&
        !header.PatientDetailsRecordNodeAvailable())
        return {QStringLiteral("read only: its patient's details are not on this computer"),
                QStringLiteral("This record is read only because the patient details file of this computer "
                               "does not hold its patient. To change it, bring the patient's details to this "
                               "computer (Tools, Import Patient Details, or Restore Patient Details), then "
                               "close the record and open it again.")};
    if (header.PatientDetailsReadOnlyRecord() || header.PatientDetailsReadOnlyPatient())
        return {QStringLiteral("read only: its patient's details came read only"),
                QStringLiteral("This record is read only because its patient's details came to this "
                               "computer marked read only. To change it, import the patient's details "
                               "without \"Read Only\" (Tools, Import Patient Details), then close the record "
                               "and open it again.")};
    return {QStringLiteral("read only"),
            QStringLiteral("This record is read only (it was opened read only, or saved by a newer version "
                           "of Telvo), so the data sheet shows it but takes no typing.")};
}
