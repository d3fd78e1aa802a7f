#pragma once
// The base of the child windows that show one server patient (the audit patient report). The window
// follows the shared patient-change notifier and tells its descendants whether another patient became
// current (NewPatient, with the new id already stored) or only the same patient's details changed
// (OurPatientChanged). The main window knows it through IInternetPatientWindow.
//
// The window registers with the notifier when it is first shown, or earlier through
// StartFollowingPatient (a base constructor cannot reach the descendants' overrides), and ends its
// subscription when it goes.

#include "shell/serverroads.h"
#include "shell/ui/ujarnmdichild.h"

class TAnonymousPatientDetailsReadOnly;
class TInternetPersonalDetails;
class TPatientChangeNotifier;

class TfCurrentSerialSpirometryInternetPatientMDI : public TJarnMDIChild, public IInternetPatientWindow
{
    Q_OBJECT

public:
    explicit TfCurrentSerialSpirometryInternetPatientMDI(QWidget *parent = nullptr);
    ~TfCurrentSerialSpirometryInternetPatientMDI() override;

    int InternetPatientId() const override { return FInternetPatientId; }
    // Registers InternetPatientChanged with the notifier, once; the notifier calls it at once (or after
    // loading a waiting patient).
    void StartFollowingPatient();
    // The notifier's callback with the current patient id.
    virtual void InternetPatientChanged(int ipid);

    // The notifier's details of the current patient; empty and invalid without a registered notifier.
    const TInternetPersonalDetails &GetPersonalDetails() const;
    const TAnonymousPatientDetailsReadOnly &GetAnonDetails() const;
    bool GetValidDetails() const;

    virtual void NotifyChange() { NotifyChange(FInternetPatientId); }
    virtual void NotifyChange(int /*internetpatientid*/) {}

protected:
    // The same patient's details changed.
    virtual void OurPatientChanged() {}
    // Another patient became current; InternetPatientId is already the new one.
    virtual void NewPatient() {}

    void showEvent(QShowEvent *event) override;

    // nullptr without a registered notifier.
    TPatientChangeNotifier *FPatientChanges;
    int FInternetPatientId = -1;

private:
    bool FFollowing = false;
};
