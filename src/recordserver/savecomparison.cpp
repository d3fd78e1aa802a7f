#include "recordserver/savecomparison.h"

TSaveOutcome CompareSave(const TSentSave &sent, int32_t recordPatientId, const THeldSave &held)
{
    if (sent.Keyed && sent.PatientId != -1 && sent.PatientId != recordPatientId)
        return TSaveOutcome::OtherPatient;
    // A save without a time is never taken for another one without.
    if (!sent.SavedToServer.isEmpty() && sent.SavedToServer == held.SavedToServer)
        return TSaveOutcome::AlreadyHeld;
    if (!sent.Base) {
        // An older program says nothing of its saves. Its new record replaces only what its key stored;
        // its save under the ids replaces whatever is there, as it always did.
        return !sent.Keyed || held.ByKey ? TSaveOutcome::Stored : TSaveOutcome::LaterSave;
    }
    if (sent.Keyed) {
        // Its sender never read the record: only its own attempts are its base.
        return !held.SavedToServer.isEmpty() && sent.Base->Own.contains(held.SavedToServer)
                   ? TSaveOutcome::Stored
                   : TSaveOutcome::LaterSave;
    }
    return sent.Base->Holds(held.SavedToServer) ? TSaveOutcome::Stored : TSaveOutcome::LaterSave;
}
