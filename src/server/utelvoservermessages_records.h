#pragma once
// Opening records from the record server and saving them to it. Each call runs through
// TTelvoServerAsyncCall with the proxy factory TServiceTelvoProxy.
//
// The server holds records without their patients: a save refuses a record whose comments or opinions
// name the patient, sends the workplace only as its digest and leaves out every identifying element,
// and keeps the identity on this computer by storing the identifiers the server returns in the
// patient-details file; an opening puts the identity back from that file.
//
// Ownership: the record containers and the patient-details entry are the caller's and must outlive the
// call; the answer's bytes are the call's, from the retrieve until freeRequestVariables.

#include "foundation/helppages.h"
#include "foundation/sysutils.h"
#include "protocol/telvo_intf.h"
#include "server/upersonaldetailsfile.h"
#include "server/utelvoservercallasync.h"

#include <QString>

#include <cstdint>

class TInternetPersonalDetails;
class TSpirometryRecordContainer;
class TSpirometryRecordReadOnly;

namespace pugi {
class xml_node;
}

// Fetches one record by its server id into the caller's empty container and puts back what the server
// does not hold: the patient's identity and the record's workplace from the record's entry of the
// patient-details file (a read-only flag of either the patient or the record entry makes the record read
// only). The record then belongs to the server under that id and is unchanged.
class TCallOpenSpirometryRecord : public TTelvoServerProcessMessage
{
public:
    TCallOpenSpirometryRecord(TInternetPersonalDetails &RecordToOpen,
                              TSpirometryRecordContainer &SpirometryRecord);

    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    // A "txf" that is not XML raises, and the runner shows the error.
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;
    void freeRequestVariables() override;
    QString failureUrlSendRequest() override { return HelpPageUrl(4476); }
    QString failureUrlReceiveRequest() override { return HelpPageUrl(4461); }
    QString failureCaption() override { return QStringLiteral("Failed to open record"); }
    QString successCaption() override { return QStringLiteral("Record opened successfully"); }

private:
    Binary FSpirometryRecordStream;
    TSpirometryRecordContainer &FSpirometryRecord;
    TInternetPersonalDetails &FRecordToOpen;
};

// Fetches a server patient's most recent record, as the template of a new record: it arrives editable,
// as the server holds it (no names, the workplace a digest), and nothing is put back.
class TCallOpenPatientsLatestSpirometryRecord : public TTelvoServerProcessMessage
{
public:
    TCallOpenPatientsLatestSpirometryRecord(int32_t InternetPatientId,
                                            TSpirometryRecordContainer &SpirometryRecord);

    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;
    void freeRequestVariables() override;
    QString failureUrlSendRequest() override { return QString(); }
    QString failureUrlReceiveRequest() override { return QString(); }
    QString failureCaption() override { return QStringLiteral("Could not open patient's last record"); }
    QString successCaption() override { return QStringLiteral("Opened patient's last record successfully"); }

private:
    Binary FSpirometryRecordStream;
    TSpirometryRecordContainer &FSpirometryRecord;
    int32_t FInternetPatientId;
};

// Sends a changed record to the server, anonymously, and stores the identifiers the server gave it in
// the patient-details file. Only once they are stored is the record unchanged and its local backup
// deleted. The record in memory keeps its workplace and every identifying value throughout. A new record
// is given a key before it is first sent, and keeps it until the server gives it its identifiers.
class TCallSaveSpirometryRecord : public TTelvoServerProcessMessage
{
public:
    // The patient-details file is the one the program options name.
    TCallSaveSpirometryRecord(TSpirometryRecordContainer &SpirometryRecord,
                              const QString &PersonalDetailsFile);

    // Refuses, sending nothing, a record whose comments, opinions or reading comments name the patient.
    // A record that may not be saved raises.
    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;
    // A new record refused for a later save takes the ids the server names, as its next save needs them.
    void processFailedRequest(IProcessUserMessage &UserMessageProcessor) override;
    QString failureUrlSendRequest() override { return HelpPageUrl(4457); }
    QString failureUrlReceiveRequest() override { return HelpPageUrl(4459); }
    QString failureCaption() override { return QStringLiteral("Failed to save record"); }
    QString successCaption() override { return QStringLiteral("Record saved successfully"); }

    int32_t ReturnedInternetRecordId() const { return FReturnedInternetRecordId; }
    int32_t ReturnedInternetPatientId() const { return FReturnedInternetPatientId; }
    // The save time written into the record sent.
    TDateTime ServerSave() const { return FServerSave; }
    // The server refused the save, storing nothing, because it holds another save of the record than the
    // one the record started from (the fault LaterServerSaveFault); the save failed with the server's words.
    // The record then has its ids: a new record sent with its key has taken those the server named.
    bool RefusedForLaterSave() const { return FRefusedForLaterSave; }
    // Whether the server may hold the save: it went out, and no answer said that nothing was stored.
    bool MayBeStored() const { return FMayBeStored; }
    // The server, or a proxy in front of it, refused the save as too large: saved again, it is refused
    // again until that limit is raised.
    bool RefusedAsTooLarge() const { return FRefusedAsTooLarge; }

protected:
    // The record takes the ids the server gave or named: stored in the patient-details file with the
    // record's identity, and then in the record, whose key as a new record goes. Where the file has the
    // record already, a record that was not stored keeps the days the file says. Answers how the file's
    // entry went; the record keeps its own ids unless it was stored.
    enum class TIdsOf
    {
        StoredSave,
        LaterSave
    };
    TPersonalDetailsMerge TakeServerIds(int32_t recordId, int32_t patientId, TIdsOf save,
                                        IProcessUserMessage &UserMessageProcessor);

    TSpirometryRecordContainer &FSpirometryRecord;
    QString FPersonalDetailsFile;
    int32_t FReturnedInternetPatientId = -1;
    int32_t FReturnedInternetRecordId = -1;
    TDateTime FServerSave = 0;
    bool FRefusedForLaterSave = false;
    // Whether the save may be on the server: false once the server said it stored nothing, or nothing of it
    // reached the server.
    bool FMayBeStored = false;
    bool FRefusedAsTooLarge = false;
};

// Reads when the server's copy of a record was saved (the save time it holds; 0 for a copy saved by an
// older program), without opening the record.
class TCallReadServerSave : public TTelvoServerProcessMessage
{
public:
    explicit TCallReadServerSave(int32_t InternetRecordId) : FInternetRecordId(InternetRecordId) {}

    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;
    void freeRequestVariables() override;
    QString failureUrlSendRequest() override { return HelpPageUrl(4476); }
    QString failureUrlReceiveRequest() override { return HelpPageUrl(4461); }
    QString failureCaption() override
    {
        return QStringLiteral("Could not read the record on the Telvo Server");
    }
    QString successCaption() override { return QString(); }

    TDateTime ServerSave() const { return FServerSave; }

private:
    Binary FSpirometryRecordStream;
    int32_t FInternetRecordId;
    TDateTime FServerSave = 0;
};

// The save the program's save road uses: when the answer fails in any way and the record is already on
// the server, the whole record is written to its encrypted local backup, the user is told so, and the
// record's details are stored in the patient-details file. The record then counts as saved only when
// both the backup and the details were written; otherwise it stays changed, so that its changes are
// never only in memory while it counts as saved. A new record that was sent gets its backup by its key
// and stays changed: the server may have stored it, under identifiers its next save learns. One that was
// never sent gets no backup.
class TCallSaveSpirometryRecordWithLocalBackup : public TCallSaveSpirometryRecord
{
public:
    using TCallSaveSpirometryRecord::TCallSaveSpirometryRecord;
    void processFailedRequest(IProcessUserMessage &UserMessageProcessor) override;

private:
    // After a new record took its ids: the backup this record wrote by its key, written again under them.
    void MoveBackupToIds(const QString &keyedBackup);
};

// The record as the server may hold it: its XML with the workplace as its digest, without the
// identifying elements and without empty elements, and with the save time when one is given. Raises
// EInvalidXML for a record without a header.
QByteArray AnonymousRecordText(const TSpirometryRecordContainer &record, TDateTime serverSave = 0);
// Writes, under the record's demographic element, what a save of a record on the server is based on: the
// save the record started from and the saves of it tried since ("savebase").
void WriteSaveBase(pugi::xml_node demographic, const TSpirometryRecordReadOnly &record);
// The record server and account of the log-on, as the patient-details file's entries note them: the user's
// id on the server and the server's address; empty while the user is not logged on.
QString CurrentServerAccount();
// Whether the server the user is logged on to refuses a save based on another save than the one it holds
// (its log-on names the role "comparessaves"); one that does not is asked before each save.
bool ServerComparesSaves();

// The class of the server's fault for a save based on another save than the one the record holds.
extern const QString LaterServerSaveFault;

// The text of the refusal of a record whose comments or opinions name the patient.
extern const QString IdentifyingCommentsMessage;
