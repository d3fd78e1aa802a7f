/*
 * Holds the current patient and tells registered windows its id. An announcement through
 * newPatient stores the id with copies of the given details; a timer then leads through
 * LoadAnnouncedPatient and forceNewPatient to TellClients. Identifying details that were not given
 * are sought in the open records and then in the details file, and the audit details are asked
 * from the server after that, since the call works with the identifying ones. Edits come in
 * through patientChanged and OneRecordChanged, which bring the patient's other open records into
 * line; FAcceptingChanges is false during that writing, so that the notifier does not react to its
 * own changes.
 */
#include "server/upatientchangenotifier.h"

#include "foundation/brackets.h"
#include "foundation/uoptions.h"
#include "foundation/ushowmessageandurl.h"
#include "foundation/uusermessagebase.h"
#include "record/uobjects_record.h"
#include "server/upersonaldetailsfile.h"
#include "server/utelvoservermessages_audit.h"
#include "server/utelvoserverservicelocator.h"
#include "shell/ucontroller.h"

#include <algorithm>

namespace {

// Shows each message in the message-and-link dialog, as a popup would.
class TPatientNotifierPopup : public TProcessUserMessage
{
public:
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override
    {
        ShowMessageAndUrl(caption, messagetext, url, false);
    }
};

} // namespace

TPatientChangeNotifier::TPatientChangeNotifier(TFileController &controller, const TProgramOptions &options)
    : FController(controller), FOptions(options)
{
    // A single-shot timer with interval 0 fires once when control is back in the event loop, and
    // starting it again while it waits still gives one call. That is how several announcements or
    // key strokes become one load or one round of telling.
    FLoadTimer.setSingleShot(true);
    FLoadTimer.setInterval(0);
    connect(&FLoadTimer, &QTimer::timeout, this, &TPatientChangeNotifier::LoadAnnouncedPatient);
    FTellTimer.setSingleShot(true);
    FTellTimer.setInterval(0);
    connect(&FTellTimer, &QTimer::timeout, this, &TPatientChangeNotifier::TellClients);
    // Registered last, when both timers are ready for a call from the controller.
    FController.RegisterClient(this);
}

TPatientChangeNotifier::~TPatientChangeNotifier()
{
    FController.UnregisterClient(this);
    // The handlers on destroyed change FList, so they are cut while it still exists; QObject's own
    // destructor would cut them after the members are gone.
    for (const TPatientNotificationObject &client : FList)
        disconnect(client.Receiver, nullptr, this, nullptr);
}

QString TPatientChangeNotifier::DescribePatient() const
{
    // Details of an earlier patient never name the one announced; the patient's own are shown even when
    // the server could not give the audit details.
    return FInternetPatientID != -1 && FPersonalDetails.InternetPatientId == FInternetPatientID
               ? FPersonalDetails.DescribePatient()
               : QString();
}

void TPatientChangeNotifier::RegisterClient(QObject *receiver, std::function<void(int)> method)
{
    // The client is in the list before its method runs below, so it can already end its
    // subscription from inside that first call.
    FList.push_back({receiver, method});
    // A window that goes without ending its subscription is never called again.
    connect(receiver, &QObject::destroyed, this, [this](QObject *gone) {
        // When destroyed is emitted, the receiver is down to its QObject part, so the pointer is
        // compared and not used further. All entries of the receiver go, however often it
        // registered.
        std::erase_if(FList,
                      [gone](const TPatientNotificationObject &client) { return client.Receiver == gone; });
    });
    // A waiting patient is loaded with the details it was announced with.
    if (FUpdateRequired)
        FLoadTimer.start();
    else
        method(FInternetPatientID);
}

void TPatientChangeNotifier::UnregisterClient(QObject *receiver)
{
    const auto found =
        std::find_if(FList.begin(), FList.end(), [receiver](const TPatientNotificationObject &client) {
            return client.Receiver == receiver;
        });
    if (found == FList.end())
        throw Exception(
            QStringLiteral("TPatientChangeNotifier.UnregisterClient: This client is not in the list"));
    // Removes one entry, the earliest of this receiver; a receiver that registered twice has to
    // unregister twice.
    FList.erase(found);
    // disconnect drops every destroyed handler of this receiver at once, so it waits until the
    // last entry is gone. Otherwise a remaining entry would outlive its window and be called
    // through a dangling pointer.
    if (std::none_of(FList.begin(), FList.end(), [receiver](const TPatientNotificationObject &client) {
            return client.Receiver == receiver;
        }))
        disconnect(receiver, &QObject::destroyed, this, nullptr);
}

void TPatientChangeNotifier::newPatient(int internetPatientId,
                                        const TInternetPersonalDetails *personalDetails,
                                        const TAnonymousPatientDetailsReadOnly *anonDetails)
{
    // -1 stands for no patient; the current patient and a load that is already waiting stay as
    // they are.
    if (internetPatientId == -1)
        return;
    FInternetPatientID = internetPatientId;
    // FPersonalDetails may still hold the earlier patient until the load has run, so the details
    // count as invalid from here on.
    FValidDetails = false;
    // Both are cleared even when nothing new is given, or the details of an earlier announcement
    // would be loaded under this id.
    FAnnouncedPersonalDetails.reset();
    FAnnouncedAnonDetails.reset();
    if (personalDetails) {
        FAnnouncedPersonalDetails = std::make_unique<TInternetPersonalDetails>();
        FAnnouncedPersonalDetails->Copy(*personalDetails);
    }
    if (anonDetails) {
        FAnnouncedAnonDetails = std::make_unique<TAnonymousPatientDetailsContainer>();
        FAnnouncedAnonDetails->Editable()->Copy(*anonDetails);
    }
    // With nobody to tell, the load is put off: the flag makes RegisterClient start the timer for
    // the first client, and the copies made above wait until then.
    if (FList.empty()) {
        FUpdateRequired = true;
        return;
    }
    // Announcing patient 5 and then 7 before the event loop runs gives one load, for 7, since the
    // id and the copies have been replaced by then.
    FLoadTimer.start();
}

void TPatientChangeNotifier::LoadAnnouncedPatient()
{
    // The clients may have gone between the announcement and this turn. The announced details stay
    // in their members for the next client.
    if (FList.empty()) {
        FUpdateRequired = true;
        return;
    }
    // Taken out of the members first: loading can run a modal server call, and an announcement
    // arriving meanwhile resets the members while the pointers passed below are still in use.
    const std::unique_ptr<TInternetPersonalDetails> personalDetails = std::move(FAnnouncedPersonalDetails);
    const std::unique_ptr<TAnonymousPatientDetailsContainer> anonDetails = std::move(FAnnouncedAnonDetails);
    forceNewPatient(FInternetPatientID, personalDetails.get(), anonDetails ? anonDetails->Locked() : nullptr);
    TellClients();
}

void TPatientChangeNotifier::forceNewPatient(int internetPatientId,
                                             const TInternetPersonalDetails *personalDetails,
                                             const TAnonymousPatientDetailsReadOnly *anonDetails)
{
    if (internetPatientId == -1)
        return;
    FInternetPatientID = internetPatientId;
    // Cleared before loading, so a client that registers from now on is called at once instead of
    // starting another load.
    FUpdateRequired = false;
    FValidDetails = false;
    if (personalDetails) {
        FPersonalDetails.Copy(*personalDetails);
        FValidDetails = true;
    } else {
        LoadPatientsPersonalDetails();
    }
    // The server is asked only with valid identifying details. Without them FAnonDetails keeps its
    // earlier content, so ValidDetails() has to be checked before AnonDetails() is used.
    if (anonDetails)
        FAnonDetails.Editable()->Copy(*anonDetails);
    else if (FValidDetails)
        LoadAnonDetails();
}

// Relies on forceNewPatient having set FValidDetails to false: each early return after a failure
// leaves it so. An open record of the patient goes before the file, which is then not read at all.
void TPatientChangeNotifier::LoadPatientsPersonalDetails()
{
    for (const TSpirometryRecordContainer *record : FController.AllRecords())
        if (record->InternetPatientID() == FInternetPatientID) {
            FPersonalDetails.readFromSpirometryRecord(*record->Locked());
            FValidDetails = true;
            return;
        }
    TPatientNotifierPopup popup;
    const QString fileName = PersonalDetailsFilename();
    if (!::PersonalDetailsFileExists(fileName, popup))
        return;
    const std::unique_ptr<TInternetPersonalDetailsList> patients =
        LoadPersonalDetailsPatientList(fileName, popup);
    if (!patients)
        return;
    const int index = patients->indexOfInternetPatientId(FInternetPatientID);
    if (index < 0) {
        ShowMessageAndUrl(QStringLiteral("Could not load details"),
                          QStringLiteral("Could not find this patient in the patient details file."),
                          QString(), false);
        return;
    }
    // Copied, because the list and its entries go at the end of this method.
    FPersonalDetails.Copy(*patients->getByIndex(index));
    FValidDetails = true;
}

void TPatientChangeNotifier::LoadAnonDetails()
{
    TPatientNotifierPopup popup;
    TTelvoServerAsyncCall runner(popup, TTelvoServerServiceLocator::MessageFormat(),
                                 TTelvoServerServiceLocator::MessageChannel(),
                                 std::make_shared<TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails>(
                                     FAnonDetails, FPersonalDetails, PersonalDetailsFilename()),
                                 std::make_shared<TServiceTelvoProxy>());
    runner.callMessage(nullptr);
    // Replaces the flag that the identifying details had set, so a failed call makes the details
    // invalid as a whole. FPersonalDetails is not cleared, which lets DescribePatient go on naming
    // the patient.
    FValidDetails = runner.WasCallSuccessfull();
}

void TPatientChangeNotifier::patientChanged(TInternetPatientChangeType changeType,
                                            const TInternetPersonalDetails *personalDetails,
                                            const TAnonymousPatientDetailsReadOnly *anonDetails)
{
    // True while EnforcePatientDetailsConsistencyInOpenInternetFiles writes into the records; a
    // change reported then comes from that writing.
    if (!FAcceptingChanges)
        return;
    // ipctAllDetailsWithData sets both this and anonGiven, so one call can replace both sets of
    // details.
    const bool personalGiven =
        changeType == ipctPersonalDetailsWithData || changeType == ipctAllDetailsWithData;
    const bool anonGiven = changeType == ipctAnonDetailsWithData || changeType == ipctAllDetailsWithData;
    if (personalGiven && personalDetails)
        FPersonalDetails.Copy(*personalDetails);
    if (anonGiven && anonDetails)
        FAnonDetails.Editable()->Copy(*anonDetails);
    // The reload refreshes the details already held and is tried only while they are valid. A
    // missing file or a failed load leaves them marked invalid.
    if (changeType == ipctpersonalDetails) {
        TPatientNotifierPopup popup;
        const QString fileName = PersonalDetailsFilename();
        if (::PersonalDetailsFileExists(fileName, popup) && FValidDetails)
            FValidDetails = ::LoadPersonalDetails(FPersonalDetails, fileName, popup);
        else
            FValidDetails = false;
    }
    if (changeType == ipctAnonDetails)
        LoadAnonDetails();
    // Comes after the copying and reloading above, so that the records receive the new details. A
    // change of the anonymised details alone writes nothing into them.
    if (personalGiven || changeType == ipctpersonalDetails)
        EnforcePatientDetailsConsistencyInOpenInternetFiles(FPersonalDetails, FChangedRecordID);
    FChangedRecordID = -1;
    // Clients are told after a failed reload as well, and can see from ValidDetails() that the
    // details no longer hold.
    TellClients();
}

void TPatientChangeNotifier::OneRecordChanged(TSpirometryRecordContainer *record)
{
    // While no patient is current, FInternetPatientID is -1, and a record whose own patient id is
    // -1 would pass the comparison; the last test keeps it out.
    if (!FAcceptingChanges || !record || record->InternetPatientID() != FInternetPatientID ||
        FInternetPatientID == -1)
        return;
    FPersonalDetails.readFromSpirometryRecord(*record->Locked());
    // The edited record is the source of the details, so its id is passed to leave it out of the
    // writing.
    EnforcePatientDetailsConsistencyInOpenInternetFiles(FPersonalDetails, record->InternetRecordID());
    // An edit arrives per key stroke: the windows redraw once per turn.
    FTellTimer.start();
}

void TPatientChangeNotifier::TellClients()
{
    // This round covers a telling that is still waiting, so the clients do not hear the same
    // change twice.
    FTellTimer.stop();
    // A client may end its own subscription, or another's, while it is told.
    const std::vector<TPatientNotificationObject> clients = FList;
    // Goes through the copy but checks each receiver against the live list. If A's method
    // unregisters or destroys B, B is still in the copy but no longer in FList and is skipped. A
    // client that registers during the round is not in the copy; RegisterClient sees to it.
    for (const TPatientNotificationObject &client : clients)
        if (std::any_of(FList.begin(), FList.end(), [&client](const TPatientNotificationObject &c) {
                return c.Receiver == client.Receiver;
            }))
            client.FFunction(FInternetPatientID);
}

void TPatientChangeNotifier::EnforcePatientDetailsConsistencyInOpenInternetFiles(
    const TInternetPersonalDetails &details, int changedRecordId)
{
    if (details.InternetPatientId < 0)
        return;
    FAcceptingChanges = false;
    // Opens the gate again on every way out, an exception included. It sets true instead of
    // restoring an earlier value, which works because both callers return early while the flag is
    // false, so calls do not nest.
    struct TAcceptAgain
    {
        bool &Flag;
        ~TAcceptAgain() { Flag = true; }
    } acceptAgain{FAcceptingChanges};
    TInternetPersonalDetails patient;
    patient.Copy(details);
    // The copy is what gets written: writing into a record changes nothing of the details it came from.
    const std::vector<TSpirometryRecordContainer *> records = FController.AllRecords();
    for (TSpirometryRecordContainer *record : records) {
        // With patient 7 open in server records 41, 42 and 43, where 43 is read-only, an edit in
        // 41 is written to 42 alone.
        if (record->InternetPatientID() != details.InternetPatientId || !record->InInternetDatabase() ||
            record->Locked()->IsReadOnly() || record->InternetRecordID() == changedRecordId)
            continue;
        // A record that already agrees is left alone, so that it does not count as changed: a height of its
        // own, or an audit workplace that no record holds, is no disagreement.
        if (patient.patientHeldBy(*record->Locked()))
            continue;
        // The bracket ends with each pass of the loop, while FAcceptingChanges is still false, so
        // a change reported on its closing is ignored by OneRecordChanged.
        const TUpdateBracket updates(*record->Editable());
        patient.writePatientToSpirometryRecord(*record->Editable());
    }
}

QString TPatientChangeNotifier::PersonalDetailsFilename() const
{
    return FOptions.InternetPersonalDetailsFilename();
}

TPatientChangeNotifier *SharedPatientChangeNotifier()
{
    // Casts the address and not the reference: for another kind of notifier a pointer cast gives
    // nullptr, where a reference cast would throw.
    return dynamic_cast<TPatientChangeNotifier *>(&PatientChangeNotifier());
}
