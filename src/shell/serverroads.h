#pragma once
// The record-server client as the shell sees it, and the shared patient-change notifier. The server
// client registers them at start-up. Each road is a plug point of its own, so that an action takes the
// server's road only once that road has arrived: with the log-on alone registered, opening, creating and
// saving records stay on the local roads. With an empty server address in the options no road is taken.

#include "foundation/plugpoint.h"
#include "foundation/sysutils.h"

#include <QList>
#include <QString>

#include <functional>

class IProcessUserMessage;
class QObject;
class TSpirometryRecordContainer;

// The log-on to the record server.
class ITelvoServerLogOn
{
public:
    virtual ~ITelvoServerLogOn() = default;

    // Log-on details of a successful log-on are held.
    virtual bool LoggedOn() const = 0;
    // The log-on dialog, then the offer to upload local backups after a successful log-on.
    virtual void LogOn() = 0;
};

// Not owned; nullptr removes it, which hides the log-on.
extern TPlugPoint<ITelvoServerLogOn> TelvoServerLogOnPoint;
// nullptr without a registered log-on, or with registered options that name no server address.
ITelvoServerLogOn *TelvoServerLogOn();

// The roads of the record server that arrive one by one: an action of a road not yet offered stays
// disabled.
enum class TServerRoad
{
    // Opening, creating and saving records.
    Records,
    // Uploading the local backups of records whose save failed.
    LocalBackups,
    // The patient-details tools: backup and restore, import, export, deleting entries.
    PatientDetails,
    // The audit windows of the surveillance scheme.
    Audit
};

// Opening, creating and saving server records, the patient-details file, the backups and the audit
// windows.
class ITelvoServerRoads
{
public:
    virtual ~ITelvoServerRoads() = default;

    virtual bool Offers(TServerRoad /*road*/) const { return true; }

    // The options' patient-details file can be opened, and it exists (or the user agrees to create it);
    // problems are reported to the sink (the question is the client's own).
    virtual bool CanOpenPersonalDetailsFile(IProcessUserMessage &sink) = 0;
    virtual bool PersonalDetailsFileExists(IProcessUserMessage &sink) = 0;
    virtual bool ConfirmCreatePersonalDetailsFile() = 0;

    // The open-from-server dialog and the batch that opens the chosen records into the controller's
    // records in use: answers the server record ids chosen (none when cancelled or when none opened).
    virtual QList<int> OpenRecords() = 0;
    // The start date the user gave in the new-record wizard during the last first save.
    virtual TDateTime NewRecordStartDate() const = 0;

    // The patient-details file and the backups of records whose save failed.
    virtual void BackupPersonalDetails() = 0;
    virtual void RestorePersonalDetails() = 0;
    virtual void SaveLocalBackups() = 0;
    virtual void ImportPatientDetails() = 0;
    virtual void ExportPatientDetails() = 0;
    virtual void ExportPatientDetailsOfOpenRecords() = 0;
    virtual void DeletePatientsAndRecords() = 0;

    // Writes the personal details of one server record into another of the same patient; the client's
    // own fields, so without a client nothing is copied.
    virtual void CopyPersonalDetails(const TSpirometryRecordContainer & /*from*/,
                                     TSpirometryRecordContainer & /*to*/)
    {
    }

    // The audit windows of the surveillance scheme.
    virtual void ShowAuditPatientData(int internetPatientId) = 0;
    virtual void ShowAuditPatientReport() = 0;
    virtual void ShowAuditCentreReport() = 0;
};

// Not owned; nullptr removes the client, which puts the program in local mode.
extern TPlugPoint<ITelvoServerRoads> TelvoServerRoadsPoint;
// nullptr in local mode.
ITelvoServerRoads *TelvoServerRoads();
// Without a server client, or with registered options that name no server address, records are local
// only.
bool LocalMode();

// The shared current server patient (-1: none), which the patient windows follow. The server client
// registers its notifier; until then a null one stands in whose patient is always -1.
class IPatientChangeNotifier
{
public:
    virtual ~IPatientChangeNotifier() = default;
    virtual int InternetPatientId() const = 0;
    // Announces the server patient to follow; -1 does nothing.
    virtual void newPatient(int internetPatientId) = 0;
    // The current patient's identifying details in words, for the patient panel; empty while they are
    // not loaded.
    virtual QString DescribePatient() const = 0;
    // The receiver's method hears the current patient id whenever the patient or its details change;
    // one subscription per receiver, which the receiver ends before it goes.
    virtual void RegisterClient(QObject *receiver, std::function<void(int internetPatientId)> method) = 0;
    // Raises when the receiver holds no subscription.
    virtual void UnregisterClient(QObject *receiver) = 0;
};

// Not owned; nullptr puts the null notifier back.
extern TPlugPoint<IPatientChangeNotifier> PatientChangeNotifierPoint;
IPatientChangeNotifier &PatientChangeNotifier();

// A child window of the main window that shows one server patient rather than a record.
class IInternetPatientWindow
{
public:
    virtual int InternetPatientId() const = 0;

protected:
    ~IInternetPatientWindow() = default;
};
