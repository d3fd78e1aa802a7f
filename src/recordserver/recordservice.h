#pragma once
// The operations of the stand-in record server: one decoded request in, its answer or fault out. Every
// operation that the program calls is answered as the program reads it; the others answer the fault
// "Operation not supported by this server". Every "servicetelvo" operation needs a live log-on session
// of the request's client identity, and a user sees only their own records, patients and backups.
//
// A refusal that the user should read (a wrong password, a record that is not theirs, a record that
// names the patient) is an answer with Result false and the server's message; a fault is for what the
// program cannot go on from (a forgotten session, an unreadable request, a database failure).
//
// A log-on's account is looked up, and a new one made, on the store's threads and its password checked on a
// worker thread (recordserver/passwordchecks.h); a saved record is read and checked on another, and every
// operation's store work done on the store's threads (recordserver/storepool.h), its session looked up first
// on the event loop: those answers come later, from the event loop, unless the checks refuse a log-on once
// its account is looked up (the fault EServerBusy, "… please try again shortly."). The answers that need no
// store come at once.

#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"
#include "recordserver/passwordchecks.h"
#include "recordserver/storepool.h"
#include "recordserver/workerthreads.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QHostAddress;
// A save's record read and checked, with its text written for storing.
struct TPreparedSave;
class TRecordStore;
class TRecordServerSessions;
enum class TStoredValue;

// The version that "responding" names.
extern const char RecordServerVersion[];

class TRecordServerService
{
public:
    // Opens its own connections to the store's database (TStorePool).
    TRecordServerService(const TRecordStore &store, TRecordServerSessions &sessions, bool registerOnLogon);

    // Answers the request from the address through done, now or later; never raises. A log-on whose
    // client no longer waits (awaited, when given, answers false) when its check's turn comes is dropped
    // unanswered.
    using TAnswered = std::function<void(const TROMessageContent &answer)>;
    // A save's record read, checked and written for storing, on any thread (the one that decoded the
    // request, say): Handle then only stores it. Nothing for a request that is no save.
    static std::shared_ptr<TPreparedSave> PrepareSave(const TROMessageContent &request);
    // A save without its preparation is prepared on a worker thread.
    void Handle(const TROMessageContent &request, const QHostAddress &peer,
                const std::function<bool()> &awaited, const TAnswered &done,
                const std::shared_ptr<TPreparedSave> &prepared = nullptr);

    // Looks up on a reading connection the size of the stored record, backup or patient's details that the
    // request's answer would carry (for a patient's details, with the largest of the records read beside
    // them), without reading it, and tells done on the event loop (0 when there is none). False, and done
    // is never called, for a request whose answer carries none.
    bool StoredAnswerBytes(const TROMessageContent &request, std::function<void(qint64 bytes)> done);

    // The answer that the request's header alone decides, before its values are read: an operation the
    // service does not have, or one that needs a log-on that the client does not have. Nothing when the
    // values must be read.
    std::optional<TROMessageContent> AnswerFromHeader(const TROMessageContent &header) const;

    // What a refusal of the operation looks like: Result false (or the text, where Result is one) with
    // the message and link, every other value empty or -1.
    static TROMessageContent Refusal(const TROMessageContent &request, const TROOperationInfo &operation,
                                     const QString &text, const QString &url);
    // The fault of a forgotten log-on for the request's client.
    static TROMessageContent SessionNotFound(const TROMessageContent &request);

    struct TOutcome;
    struct TLogon;

private:
    // What answers one "servicetelvo" operation for the logged-on user, on a store's thread.
    using TAnswer = TOutcome (*)(TRecordStore &store, int32_t userId, const TROMessageContent &request);
    // The stored value that an operation's answer carries, and the parameter that names it: its size is known
    // before the answer is made (StoredAnswerBytes).
    struct TStoredAnswer
    {
        TStoredValue Value;
        const char *IdParameter;
    };
    struct TOperation
    {
        // Nothing for the saves, which are answered through Save.
        TAnswer Answer = nullptr;
        std::optional<TStoredAnswer> Stored{};
    };
    // The "servicetelvo" operations that the server answers; every other one answers "Operation not
    // supported by this server".
    static const std::map<QString, TOperation> &TelvoOperations();

    void Dispatch(const TROMessageContent &request, const TROOperationInfo &operation,
                  const std::function<bool()> &awaited, const TAnswered &done);
    // Runs the work on a store's thread and answers its outcome, or the fault of what it raised; drops it
    // unanswered when its client no longer waits once its turn comes.
    void OnStore(TStorePool::TAccess access, const TROMessageContent &request,
                 const TROOperationInfo &operation, std::function<TOutcome(TRecordStore &store)> work,
                 const std::function<bool()> &awaited, const TAnswered &done);
    // A log-on: its account looked up on a store's thread, its password checked, a new account made on the
    // store's writer, and its session opened on the event loop.
    void Login(const TROMessageContent &request, const TROOperationInfo &operation, const QHostAddress &peer,
               const std::function<bool()> &awaited, const TAnswered &done);
    std::optional<TOutcome> ReadLogon(const TROMessageContent &request, TLogon &logon);
    void CheckPassword(const TROMessageContent &request, const TROOperationInfo &operation,
                       const QHostAddress &peer, const std::function<bool()> &awaited,
                       const std::shared_ptr<TLogon> &logon, const TAnswered &done);
    void MakeAccount(const TROMessageContent &request, const TROOperationInfo &operation,
                     const QHostAddress &peer, const std::shared_ptr<TLogon> &logon, const TAnswered &done);
    // Makes the account, or finds the one made meanwhile.
    static void StoreAccount(TRecordStore &store, TLogon &logon);
    // Answers a log-on whose password was checked: its fault, or the session it opens.
    void AnswerChecked(const TROMessageContent &request, const TROOperationInfo &operation,
                       const QHostAddress &peer, TLogon &logon, const TAnswered &done);
    TOutcome FinishLogon(const TROMessageContent &request, const QHostAddress &peer, TLogon &logon);
    // Prepares the save on a worker thread unless it was, then stores it from the event loop.
    void Save(const TROMessageContent &request, const TROOperationInfo &operation,
              const std::shared_ptr<TPreparedSave> &prepared, const std::function<bool()> &awaited,
              const TAnswered &done);
    static std::shared_ptr<TPreparedSave> ReadSave(const TROMessageContent &request);
    void Store(const TROMessageContent &request, const TROOperationInfo &operation,
               const std::shared_ptr<TPreparedSave> &save, const std::function<bool()> &awaited,
               const TAnswered &done);
    static TOutcome StoreRecord(TRecordStore &store, int32_t userId, TPreparedSave &save);
    static TOutcome Search(TRecordStore &store, int32_t userId, const TROMessageContent &request);
    static TOutcome GetRecord(TRecordStore &store, int32_t userId, const TROValue &parameters);
    static TOutcome GetPatientsLastRecord(TRecordStore &store, int32_t userId, const TROValue &parameters);
    static TOutcome BackupPersonalDetails(TRecordStore &store, int32_t userId, const TROValue &parameters);
    static TOutcome RestorePersonalDetails(TRecordStore &store, int32_t userId, const TROValue &parameters);
    static TOutcome ListBackups(TRecordStore &store, int32_t userId);
    static TOutcome GetPatientData(TRecordStore &store, int32_t userId, const TROValue &parameters);
    static TOutcome SetPatientData(TRecordStore &store, int32_t userId, const TROValue &parameters);
    static TOutcome GetAuditData(TRecordStore &store, int32_t userId, const TROValue &parameters);
    static bool OwnsPatient(TRecordStore &store, int32_t userId, int32_t patientId);

    TRecordServerSessions &FSessions;
    bool FRegisterOnLogon;
    TPasswordChecks FPasswordChecks;
    TWorkerThreads FRecordReaders;
    TStorePool FStores;
};
