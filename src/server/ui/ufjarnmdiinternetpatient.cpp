/*
 * Keeps a child window in step with the shared notifier. Registration hands over a callback, which
 * sorts an incoming id into a change of the same patient or a move to another. The getters read
 * through to the notifier and keep no copy.
 */
#include "server/ui/ufjarnmdiinternetpatient.h"

#include "server/upatientchangenotifier.h"

TfCurrentSerialSpirometryInternetPatientMDI::TfCurrentSerialSpirometryInternetPatientMDI(QWidget *parent)
    : TJarnMDIChild(parent), FPatientChanges(SharedPatientChangeNotifier())
{
}

TfCurrentSerialSpirometryInternetPatientMDI::~TfCurrentSerialSpirometryInternetPatientMDI()
{
    if (FFollowing && FPatientChanges)
        FPatientChanges->UnregisterClient(this);
}

void TfCurrentSerialSpirometryInternetPatientMDI::StartFollowingPatient()
{
    if (FFollowing || !FPatientChanges)
        return;
    // Set before RegisterClient, which may call back at once: an override that came here again
    // would otherwise register twice.
    FFollowing = true;
    FPatientChanges->RegisterClient(this, [this](int ipid) { InternetPatientChanged(ipid); });
}

void TfCurrentSerialSpirometryInternetPatientMDI::InternetPatientChanged(int ipid)
{
    // From the initial -1, a first id of 7 is stored and goes to NewPatient; a second 7 goes to
    // OurPatientChanged.
    if (ipid == FInternetPatientId) {
        OurPatientChanged();
        return;
    }
    FInternetPatientId = ipid;
    NewPatient();
}

const TInternetPersonalDetails &TfCurrentSerialSpirometryInternetPatientMDI::GetPersonalDetails() const
{
    static const TInternetPersonalDetails none;
    return FPatientChanges ? FPatientChanges->PersonalDetails() : none;
}

const TAnonymousPatientDetailsReadOnly &TfCurrentSerialSpirometryInternetPatientMDI::GetAnonDetails() const
{
    // Static, so the returned reference outlives the call.
    static const TAnonymousPatientDetailsContainer none;
    return FPatientChanges ? FPatientChanges->AnonDetails() : *none.Locked();
}

bool TfCurrentSerialSpirometryInternetPatientMDI::GetValidDetails() const
{
    return FPatientChanges && FPatientChanges->ValidDetails();
}

void TfCurrentSerialSpirometryInternetPatientMDI::showEvent(QShowEvent *event)
{
    TJarnMDIChild::showEvent(event);
    StartFollowingPatient();
}
