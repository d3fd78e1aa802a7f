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
                QStringLiteral("Read only because this computer's patient details do not include this "
                               "patient. To change it, import or restore the patient's details (Tools menu), "
                               "then close and reopen the record.")};
    if (header.PatientDetailsReadOnlyRecord() || header.PatientDetailsReadOnlyPatient())
        return {QStringLiteral("read only: its patient's details came read only"),
                QStringLiteral("Read only because this patient's details came to this computer marked read "
                               "only. To change it, import them without \"Read Only\" (Tools menu), then "
                               "close and reopen the record.")};
    return {
        QStringLiteral("read only"),
        QStringLiteral("Read only (opened read only, or saved by a newer version of Telvo): the data sheet "
                       "shows the record but takes no typing.")};
}
