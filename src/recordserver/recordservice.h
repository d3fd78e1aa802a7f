#pragma once
// The operations of the stand-in record server: one decoded request in, its answer or fault out. Every
// operation that the program calls is answered as the program reads it; the others answer the fault
// "Operation not supported by this server". Every "servicetelvo" operation needs a live log-on session
// of the request's client identity, and a user sees only their own records, patients and backups.
//
// A refusal that the user should read (a wrong password, a record that is not theirs, a record that
// names the patient) is an answer with Result false and the server's message; a fault is for what the
// program cannot go on from (a forgotten session, an unreadable request, a database failure).

#include "server/romessage.h"
#include "server/telvo_intf.h"

#include <QString>

#include <cstdint>
#include <optional>

class TRecordStore;
class TRecordServerSessions;

// The version that "responding" names.
extern const char RecordServerVersion[];

class TRecordServerService
{
public:
    TRecordServerService(TRecordStore &store, TRecordServerSessions &sessions, bool registerOnLogon);

    // Never raises.
    TROMessageContent Handle(const TROMessageContent &request);

    // What a refusal of the operation looks like: Result false (or the text, where Result is one) with
    // the message and link, every other value empty or -1.
    static TROMessageContent Refusal(const TROMessageContent &request, const TROOperationInfo &operation,
                                     const QString &text, const QString &url);
    // The fault of a forgotten log-on for the request's client.
    static TROMessageContent SessionNotFound(const TROMessageContent &request);

    struct TOutcome;

private:
    TOutcome Dispatch(const TROMessageContent &request, const TROOperationInfo &operation);
    TOutcome Login(const TROMessageContent &request);
    TOutcome SaveRecord(int32_t userId, const TROValue &parameters);
    TOutcome Search(int32_t userId, const TROMessageContent &request);
    TOutcome GetRecord(int32_t userId, const TROValue &parameters);
    TOutcome GetPatientsLastRecord(int32_t userId, const TROValue &parameters);
    TOutcome BackupPersonalDetails(int32_t userId, const TROValue &parameters);
    TOutcome RestorePersonalDetails(int32_t userId, const TROValue &parameters);
    TOutcome ListBackups(int32_t userId);
    TOutcome GetPatientData(int32_t userId, const TROValue &parameters);
    TOutcome SetPatientData(int32_t userId, const TROValue &parameters);
    TOutcome GetAuditData(int32_t userId, const TROValue &parameters);
    bool OwnsPatient(int32_t userId, int32_t patientId);

    TRecordStore &FStore;
    TRecordServerSessions &FSessions;
    bool FRegisterOnLogon;
};
