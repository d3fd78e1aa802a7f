#pragma once
// The shared current server patient: the patient whose details the patient windows show, with that
// patient's identifying details (from an open record or the patient-details file) and anonymised audit
// details (from the record server). Registered windows hear the patient id whenever the patient or its
// details change, and the patient's open server records are kept in agreement with each other.
//
// The process makes one notifier and registers it as the shell's IPatientChangeNotifier; it must go after
// every window that registered and before the controller. Main thread only.
//
// The main window announces a patient on every change of its current record, also inside the
// controller's close path, and loading may run a modal server call: so an announcement only remembers
// the patient, and the loading and the telling of the clients follow in the next turn of the event loop
// (the latest announcement wins). forceNewPatient loads at once for callers that need the details now.

#include "protocol/uanonymousdetailsobjects.h"
#include "record/uobjects_record.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/serverroads.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TFileController;
class TProgramOptions;

// What changed of the current patient's details.
enum TInternetPatientChangeType
{
    ipctPersonalDetailsWithData, // new identifying details are given
    ipctAnonDetailsWithData,     // new anonymised details are given
    ipctpersonalDetails,         // the identifying details changed in the file: reload them
    ipctAnonDetails,             // the anonymised details changed on the server: reload them
    ipctAllDetailsWithData       // both are given
};

// One registered client: the receiver and its method.
struct TPatientNotificationObject
{
    QObject *Receiver;
    std::function<void(int)> FFunction;
};

class TPatientChangeNotifier : public QObject, public IPatientChangeNotifier, public IOpenRecordsClient
{
public:
    // Becomes a client of the controller; both must outlive the notifier.
    TPatientChangeNotifier(TFileController &controller, const TProgramOptions &options);
    ~TPatientChangeNotifier() override;
    TPatientChangeNotifier(const TPatientChangeNotifier &) = delete;
    TPatientChangeNotifier &operator=(const TPatientChangeNotifier &) = delete;

    int InternetPatientId() const override { return FInternetPatientID; }
    bool ValidDetails() const { return FValidDetails; }
    bool UpdateRequired() const { return FUpdateRequired; }
    const TInternetPersonalDetails &PersonalDetails() const { return FPersonalDetails; }
    const TAnonymousPatientDetailsReadOnly &AnonDetails() const { return *FAnonDetails.Locked(); }
    bool IsReadOnly() const { return FPersonalDetails.ReadOnlyPatient; }
    // Empty while no details of the current patient are held.
    QString DescribePatient() const override;

    // A new client hears the current patient at once, or, when a patient waits to be loaded, with
    // every client once it is loaded.
    void RegisterClient(QObject *receiver, std::function<void(int)> method) override;
    // Raises when the receiver is not registered.
    void UnregisterClient(QObject *receiver) override;

    // Announces a patient; either details may be absent (nullptr), given ones are copied. -1 does
    // nothing. Without clients the loading waits for the first one.
    void newPatient(int internetPatientId) override { newPatient(internetPatientId, nullptr, nullptr); }
    void newPatient(int internetPatientId, const TInternetPersonalDetails *personalDetails,
                    const TAnonymousPatientDetailsReadOnly *anonDetails);
    // Loads the patient's details now, without telling the clients.
    void forceNewPatient(int internetPatientId, const TInternetPersonalDetails *personalDetails,
                         const TAnonymousPatientDetailsReadOnly *anonDetails);
    // Takes a change of the current patient's details, makes the patient's open records agree and
    // tells the clients.
    void patientChanged(TInternetPatientChangeType changeType,
                        const TInternetPersonalDetails *personalDetails,
                        const TAnonymousPatientDetailsReadOnly *anonDetails);

    // From the controller: an edit of an open record of the current patient reaches the patient's other
    // open records at once and the clients once per turn of the event loop.
    void OpenRecordsChanged() override {}
    void OneRecordChanged(TSpirometryRecordContainer *record) override;

    // The registered clients, in registration order.
    int ClientCount() const { return int(FList.size()); }

private:
    void LoadAnnouncedPatient();
    void LoadPatientsPersonalDetails();
    void LoadAnonDetails();
    void TellClients();
    // Writes the patient part of the details into every open, writable server record of that patient
    // whose details differ, but the changed record.
    void EnforcePatientDetailsConsistencyInOpenInternetFiles(const TInternetPersonalDetails &details,
                                                             int changedRecordId);
    QString PersonalDetailsFilename() const;

    TFileController &FController;
    const TProgramOptions &FOptions;
    std::vector<TPatientNotificationObject> FList;
    TInternetPersonalDetails FPersonalDetails;
    TAnonymousPatientDetailsContainer FAnonDetails;
    bool FValidDetails = false;
    int FInternetPatientID = -1;
    int FChangedRecordID = -1;
    bool FAcceptingChanges = true;
    bool FUpdateRequired = false;
    // The details given with the latest announcement, until it is loaded.
    std::unique_ptr<TInternetPersonalDetails> FAnnouncedPersonalDetails;
    std::unique_ptr<TAnonymousPatientDetailsContainer> FAnnouncedAnonDetails;
    QTimer FLoadTimer;
    QTimer FTellTimer;
};

// The registered notifier, or nullptr while the shell's null notifier stands in.
TPatientChangeNotifier *SharedPatientChangeNotifier();
