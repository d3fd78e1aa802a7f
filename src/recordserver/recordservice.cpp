/*
 * Answers the calls of the record server's clients: log-on, saving and finding records, patient
 * details, backups and audit figures. Handle first refuses what a message's header alone rules
 * out, then sends a log-on through Login, a save through Save and Store, and other operations
 * through Dispatch. Slow work (password hashing, reading a sent record, the store) runs on other
 * threads, and its callbacks carry the request on; sessions are looked up outside the functions
 * handed to the store. An operation reports a TOutcome, which AnswerOf turns into the parameters
 * of an answer or into a fault. The functions working on the store are static: they get the store
 * and the user's number and share no state of the service.
 */
#include "recordserver/recordservice.h"

#include "foundation/clientidentities.h"
#include "protocol/jarnencryption.h"
#include "protocol/roexceptions.h"
#include "protocol/telvologonpassphrase.h"
#include "recordserver/patientdata.h"
#include "recordserver/receivedrecord.h"
#include "recordserver/recordsessions.h"
#include "recordserver/recordstore.h"
#include "recordserver/savecomparison.h"

#include <QBuffer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

// Part of the text that the operation "responding" answers.
const char RecordServerVersion[] = "1.0";

namespace {

// Larger records, backups and details are refused: whatever is stored must still fit an answer that the
// client accepts (64 MiB), also as base64 in a SOAP message.
constexpr qsizetype MaxStoredBytes = 32 * 1024 * 1024;

// One wording for a missing record and for another user's, so that the answer does not tell which
// of the two it was. The patient and backup messages below do the same.
const QString NotOnServerRecord =
    QStringLiteral("This record is not on the server, or it belongs to another user.");
const QString NotOnServerPatient =
    QStringLiteral("This patient is not on the server, or belongs to another user.");
const QString NotOnServerBackup =
    QStringLiteral("This backup is not on the server, or it belongs to another user.");
const QString NewRecordOfOtherPatient =
    QStringLiteral("This new record was first saved under another patient: it is not saved under this one.");
// A save based on another save than the one the record holds: nothing stored.
const QString LaterSaveErrorClass = QStringLiteral("ELaterServerSave");

// The held save's time goes into the brackets after "saved"; an empty one makes them read "saved
// without a time", so that the sentence stays whole.
QString LaterSaveMessage(const QString &held)
{
    return QStringLiteral("The record server holds another save of this record (%1) than the one this save "
                          "is based on: nothing was stored.")
        .arg(held.isEmpty() ? QStringLiteral("saved without a time") : QStringLiteral("saved ") + held);
}
// Used for an unknown address as well as for a wrong password: FinishLogon does not tell the
// client which it was.
const QString WrongLogon = QStringLiteral("The e-mail address or the password is not correct.");
const QString BusyFault = QStringLiteral("EServerBusy");

// Why a log-on was not checked; the program shows a fault's message as it is.
QString Busy(TPasswordChecks::TAdmission admission)
{
    // AccountBusy is the one case with its own words; any other admission gets the message about
    // the address. CheckPassword asks for a text only when the log-on was not taken.
    if (admission == TPasswordChecks::TAdmission::AccountBusy)
        return QStringLiteral("The record server is already checking a log-on of this account from this "
                              "computer's address: please try again shortly.");
    return QStringLiteral("The record server is checking many log-ons from this computer's address: please "
                          "try again shortly.");
}

// True for sixteen pairs of upper-case hexadecimal digits joined by hyphens, beginning for example
// "0A-1B-"; lower-case digits are refused. The expression is compiled at the first call and kept.
bool IsLogonDigestText(const QByteArray &text)
{
    static const QRegularExpression digest(QStringLiteral("^([0-9A-F]{2}-){15}[0-9A-F]{2}$"));
    return digest.match(QString::fromLatin1(text)).hasMatch();
}

// The digest text that the password travels as, or nothing when it cannot be read.
std::optional<QByteArray> LogonDigest(const TROValue *password)
{
    if (!password)
        return std::nullopt;
    const QByteArray encrypted = password->AsBinary();
    // Lengths of 24 and 4096 bytes are still accepted. The upper bound keeps a huge parameter from
    // being decrypted when the text expected from it has sixteen pairs of digits.
    if (encrypted.size() < 24 || encrypted.size() > 4096)
        return std::nullopt;
    QBuffer in;
    in.setData(encrypted);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    DecryptStream(in, out, TelvoLogonPassPhrase());
    // The form of the decrypted text is the test of the pass phrase: bytes decrypted with another
    // one do not look like a digest. ReadLogon turns the empty result into a message about the
    // pass phrase, not about a wrong password.
    if (!IsLogonDigestText(out.data()))
        return std::nullopt;
    return out.data();
}

// Nothing when the parameter was not sent, which callers keep apart from a value that was sent but
// is empty: the first is "no record was sent", the second goes on to the checks of its content.
std::optional<QByteArray> BinaryParameter(const TROValue &parameters, const char *name)
{
    const TROValue *value = parameters.Optional(QString::fromLatin1(name));
    if (!value)
        return std::nullopt;
    return value->AsBinary();
}

// For a number that the operation cannot do without. A failure to read it leaves as an exception,
// which becomes a fault further up.
int32_t IntegerParameter(const TROValue &parameters, const char *name)
{
    return parameters.Required(QString::fromLatin1(name)).AsInteger();
}

// The sent size is shown with one decimal and the limit as a whole number: 34603008 bytes read
// "33.0 MB; at most 32 MB".
QString TooLarge(const char *what, qsizetype size)
{
    return QStringLiteral("The %1 is too large for this server (%2 MB; at most %3 MB).")
        .arg(QLatin1String(what))
        .arg(size / (1024.0 * 1024.0), 0, 'f', 1)
        .arg(MaxStoredBytes / (1024 * 1024));
}

// The list carries the id and the two dates of each row and no record text; a client fetches the
// text by its id with getspirometryrecord.
TROValue OpenFiles(const QList<TRecordRow> &rows)
{
    ttelvoopenfiles files;
    for (const TRecordRow &row : rows) {
        ttelvoopenfile *file = files.Add();
        file->recordid = row.Id;
        file->startdate = row.StartDate;
        file->enddate = row.EndDate;
    }
    return files.ToValue(QStringLiteral("records"));
}

// An id sent twice counts once: 5, 5, 7 gives two ids. When no array can be had from the value,
// the set is empty and no error is raised.
QSet<int32_t> DistinctIds(const TROValue *array)
{
    QSet<int32_t> ids;
    if (const std::unique_ptr<integers> values = integers::FromValue(array))
        for (int i = 0; i < values->Count(); ++i)
            ids.insert(values->Items(i));
    return ids;
}

// Both names take the same path through ReadSave and StoreRecord. Handle and PrepareSave both ask
// here, so that a record is read ahead for just those operations that Handle sends to Save.
bool IsSave(const QString &operation)
{
    return operation == QLatin1String("SaveSerialSpirometryRecordUnEncrypted") ||
           operation == QLatin1String("saveserialspirometryrecord");
}

// The whole days of a date whose fraction is the time of day: 45000.25 and 45000.75 both give
// 45000. Days counted from two such numbers do not depend on the hours.
int DayNumber(TDateTime dt)
{
    return static_cast<int>(std::floor(dt));
}

// The store's lane of a request's work: the large one when it carries a record, a backup or a patient's
// details too large for the small lane.
TStorePool::TLane LaneOf(const TROValue &parameters)
{
    // Looks at the request's own parameters, not at values nested inside them. A value of exactly
    // LargeWorkBytes still goes to the small lane.
    for (const TROValue &value : parameters.Items())
        if (value.Type() == TROValueType::Binary && value.AsBinary().size() > TStorePool::LargeWorkBytes)
            return TStorePool::TLane::Large;
    return TStorePool::TLane::Small;
}

} // namespace

// What an operation decided, apart from the form of the message. Left as constructed it is a plain
// success: Result is true, and the answer's other parameters are empty. A FaultClass outweighs the
// rest, since AnswerOf looks at it first; Values then become the fault's details.
struct TRecordServerService::TOutcome
{
    bool Result = true;
    // The message for the user and its link ("messageforuser", or the log-on's own fields).
    QString Text;
    QString Url;
    // The text of an operation whose Result is text.
    QString ResultText;
    // The other values of the answer, by name; those left out take their empty values. A fault carries
    // them as its own values.
    std::vector<TROValue> Values;
    // A fault in place of an answer, when a class is set.
    QString FaultClass;
    QString FaultMessage;

    // A refusal is an ordinary answer and no fault: Result is false, the text travels in the
    // parameter meant for the user, and the remaining parameters take their empty values.
    static TOutcome Refused(const QString &text)
    {
        TOutcome outcome;
        outcome.Result = false;
        outcome.Text = text;
        return outcome;
    }
    // Result stays true but is not read for a fault. Values may still be added afterwards, as
    // StoreRecord does to name the record and patient concerned.
    static TOutcome Fault(const QString &errorClass, const QString &message)
    {
        TOutcome outcome;
        outcome.FaultClass = errorClass;
        outcome.FaultMessage = message;
        return outcome;
    }
    // A success that answers the value.
    static TOutcome Answer(TROValue value)
    {
        // The value's own name decides where it goes: BuildAnswer looks for it under the names of
        // the operation's answer parameters, and a value whose name is not among them is silently
        // left out.
        TOutcome outcome;
        outcome.Values.push_back(std::move(value));
        return outcome;
    }
};

namespace {

// Fills an answer parameter that the outcome gave no value for. The two message types carry the
// text and link, which is how a refusal reaches the user. A type not named here ends up as an
// empty array, so a new simple type in an operation's answer needs a case of its own.
TROValue EmptyValue(const TROParameterInfo &parameter, const QString &text, const QString &url)
{
    if (parameter.Type == QLatin1String("ttelvosays")) {
        ttelvosays says;
        says.text = text;
        says.url = url;
        return says.ToValue(parameter.Name);
    }
    if (parameter.Type == QLatin1String("ttelvologininfo")) {
        ttelvologininfo info;
        info.messageforuser = text;
        info.urlforuser = url;
        return info.ToValue(parameter.Name);
    }
    // -1 is the id that means "none" in requests too, so a refused save answers no number that
    // could pass for a stored record or patient.
    if (parameter.Type == QLatin1String("Integer"))
        return TROValue::Integer(parameter.Name, -1);
    if (parameter.Type == QLatin1String("Boolean"))
        return TROValue::Boolean(parameter.Name, false);
    if (parameter.Type == QLatin1String("AnsiString"))
        return TROValue::AnsiString(parameter.Name, QString());
    // The arrays travel empty.
    return TROValue::Array(parameter.Name, parameter.Type);
}

TROMessageContent BuildAnswer(const TROMessageContent &request, const TROOperationInfo &operation,
                              const TRecordServerService::TOutcome &outcome);

// The answer of the outcome, or the fault it names.
TROMessageContent AnswerOf(const TROMessageContent &request, const TROOperationInfo &operation,
                           const TRecordServerService::TOutcome &outcome)
{
    // This class has one wording, built from the request's client id; a message in the outcome is
    // not used.
    if (outcome.FaultClass == QLatin1String("EROSessionNotFound"))
        return TRecordServerService::SessionNotFound(request);
    if (!outcome.FaultClass.isEmpty()) {
        TROMessageContent fault = ROFault(request, outcome.FaultClass, outcome.FaultMessage);
        // The values take the place of the fault's own parameters, inside a struct named "detail".
        // A fault without values stays as ROFault made it.
        if (!outcome.Values.empty()) {
            fault.Parameters = TROValue::Struct(QStringLiteral("detail"), QString());
            for (const TROValue &value : outcome.Values)
                fault.Parameters.Add(value);
        }
        return fault;
    }
    return BuildAnswer(request, operation, outcome);
}

// The fault of the exception being handled.
TROMessageContent FaultOfCurrentException(const TROMessageContent &request)
{
    // Call this only from within a catch block: rethrowing with no exception in hand ends the
    // program. The first handler that fits is taken, so the classes with a fault name of their own
    // must stand before the general ones. Something thrown that fits none of them leaves this
    // function again.
    try {
        throw;
    } catch (const EROReadError &e) {
        return ROFault(request, QStringLiteral("EROReadError"), e.Message());
    } catch (const ERecordStoreError &e) {
        return ROFault(request, QStringLiteral("ERecordStoreError"), e.Message());
    } catch (const Exception &e) {
        return ROFault(request, QStringLiteral("Exception"), e.Message());
    } catch (const std::exception &e) {
        return ROFault(request, QStringLiteral("Exception"), QString::fromLocal8Bit(e.what()));
    }
}

// The fault of what was raised.
TROMessageContent FaultOf(const TROMessageContent &request, const std::exception_ptr &error)
{
    // For an exception kept from another thread: raising it again makes it the current one, which
    // FaultOfCurrentException then sorts. The pointer must not be null; the callers test it first.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &) {
        return FaultOfCurrentException(request);
    }
}

// The operation's declared parameters decide what is in the answer and in which order. Each is
// taken from Result, else from the outcome's value of the same name, else from EmptyValue, so that
// the client finds the parameters it expects after a refusal as well.
TROMessageContent BuildAnswer(const TROMessageContent &request, const TROOperationInfo &operation,
                              const TRecordServerService::TOutcome &outcome)
{
    TROMessageContent answer = ROAnswer(request);
    for (const TROParameterInfo &parameter : operation.Answer) {
        if (parameter.Name == QLatin1String("Result")) {
            // A Result is either a Boolean or a text. An operation with a text Result must set
            // ResultText, as "responding" does, because its Boolean is not sent.
            answer.Parameters.Add(parameter.Type == QLatin1String("Boolean")
                                      ? TROValue::Boolean(parameter.Name, outcome.Result)
                                      : TROValue::AnsiString(parameter.Name, outcome.ResultText));
            continue;
        }
        const auto given =
            std::find_if(outcome.Values.begin(), outcome.Values.end(),
                         [&](const TROValue &value) { return value.Name() == parameter.Name; });
        if (given != outcome.Values.end())
            answer.Parameters.Add(*given);
        // A Binary without a value is nothing, and is left out.
        else if (parameter.Type != QLatin1String("Binary"))
            answer.Parameters.Add(EmptyValue(parameter, outcome.Text, outcome.Url));
    }
    return answer;
}

} // namespace

// Half of the machine's threads read records, but at least two: 12 threads give 6 readers, 2
// threads still give 2, so that one large record does not hold up the next on a small machine.
TRecordServerService::TRecordServerService(const TRecordStore &store, TRecordServerSessions &sessions,
                                           bool registerOnLogon)
    : FSessions(sessions), FRegisterOnLogon(registerOnLogon),
      FRecordReaders(std::max(2, QThread::idealThreadCount() / 2)), FStores(store)
{
    // A restarted server knows the computers that logged on before, so that a stranger behind a clinic's
    // address cannot keep out its first log-on of the day.
    try {
        // A failure of the store here does not keep the server from starting: it then runs with
        // those computers it had remembered so far. Other exceptions are not caught and end the
        // construction.
        for (const auto &[email, client] : store.Connect()->KnownClients())
            FPasswordChecks.Remember(email, client);
    } catch (const ERecordStoreError &) {
        // Known again at their next log-on.
    }
}

// A refusal made without running the operation. The text is set twice, as the message for the user
// and as ResultText, so that it also arrives when the operation's Result is a text.
TROMessageContent TRecordServerService::Refusal(const TROMessageContent &request,
                                                const TROOperationInfo &operation, const QString &text,
                                                const QString &url)
{
    TOutcome outcome = TOutcome::Refused(text);
    outcome.Url = url;
    outcome.ResultText = text;
    return BuildAnswer(request, operation, outcome);
}

TROMessageContent TRecordServerService::SessionNotFound(const TROMessageContent &request)
{
    return ROFault(
        request, QStringLiteral("EROSessionNotFound"),
        QStringLiteral("Session %1 could not be found").arg(request.ClientID.toString(QUuid::WithBraces)));
}

// Needs the service, the operation and the client id, not the parameters, so a request can be
// turned away before its body counts. Nothing returned means that the request may go on; Handle
// asks again for each request it gets.
std::optional<TROMessageContent> TRecordServerService::AnswerFromHeader(const TROMessageContent &header) const
{
    const TROOperationInfo *operation = FindTelvoOperation(header.Service, header.Operation);
    if (!operation)
        return ROFault(header, QStringLiteral("EROUnknownOperation"),
                       QStringLiteral("The service \"%1\" has no operation \"%2\"")
                           .arg(header.Service, header.Operation));
    // The session is tested for operations in the table alone. One that the protocol knows but the
    // table lacks passes here, and Dispatch answers that it is not supported, with or without a
    // session. The session can still end after this test, so Dispatch and Store look it up again.
    if (operation->Service == QLatin1String("servicetelvo") && TelvoOperations().contains(operation->Name) &&
        !FSessions.Live(header.ClientID))
        return SessionNotFound(header);
    return std::nullopt;
}

// Done gets the answer, either before this returns or later from a callback. It may never be
// called when awaited says that the client has gone. Prepared is the result of PrepareSave, or
// null when the record has yet to be read.
void TRecordServerService::Handle(const TROMessageContent &request, const QHostAddress &peer,
                                  const std::function<bool()> &awaited, const TAnswered &done,
                                  const std::shared_ptr<TPreparedSave> &prepared)
{
    if (const std::optional<TROMessageContent> answer = AnswerFromHeader(request))
        return done(*answer);
    // Not null, because AnswerFromHeader has refused unknown operations. The later steps keep a
    // reference to it in their callbacks, after this function has returned, so it has to be an
    // entry that outlives the request.
    const TROOperationInfo *operation = FindTelvoOperation(request.Service, request.Operation);
    if (operation->Service == QLatin1String("servicelogin") && operation->Name == QLatin1String("login"))
        return Login(request, *operation, peer, awaited, done);
    if (operation->Service == QLatin1String("servicetelvo") && IsSave(operation->Name))
        return Save(request, *operation, prepared, awaited, done);
    // Catches what is raised before the work is handed over, such as by the session lookup. What
    // the work itself raises on the store's thread cannot arrive here; OnStore turns that into a
    // fault.
    try {
        Dispatch(request, *operation, awaited, done);
    } catch (const std::exception &) {
        done(FaultOfCurrentException(request));
    }
}

// Finds how many bytes of stored data the answer will carry, before the operation runs. False
// means that the operation is not listed with a stored value, that the client has no session or
// that the id cannot be read; done is then not called. After true, done gets the size.
bool TRecordServerService::StoredAnswerBytes(const TROMessageContent &request,
                                             std::function<void(qint64 bytes)> done)
{
    const TROOperationInfo *operation = FindTelvoOperation(request.Service, request.Operation);
    if (!operation || operation->Service != QLatin1String("servicetelvo"))
        return false;
    const auto found = TelvoOperations().find(operation->Name);
    const std::optional<int32_t> user = FSessions.UserOf(request.ClientID);
    if (found == TelvoOperations().end() || !found->second.Stored || !user)
        return false;
    const TStoredAnswer stored = *found->second.Stored;
    int32_t id = -1;
    try {
        id = IntegerParameter(request.Parameters, stored.IdParameter);
    } catch (const Exception &) {
        // The operation refuses it itself.
        return false;
    }
    // Carries the size from the store's thread to the callback. It starts at 0 and stays so when
    // the store raises, so done is called in that case too.
    auto bytes = std::make_shared<qint64>(0);
    FStores.Run(
        TStorePool::TAccess::Read,
        [kind = stored.Value, id, userId = *user, bytes](TRecordStore &store) {
            try {
                *bytes = store.StoredBytes(kind, id, userId);
            } catch (const std::exception &) {
                // The operation meets the same failure, and answers it.
            }
        },
        [bytes, done = std::move(done)] { done(*bytes); });
    return true;
}

// Handles what is neither a log-on nor a save. An operation is first looked up in the table, then
// the session is found, and then the work goes to the store.
void TRecordServerService::Dispatch(const TROMessageContent &request, const TROOperationInfo &operation,
                                    const std::function<bool()> &awaited, const TAnswered &done)
{
    const QString &name = operation.Name;
    // Handle has already taken "login" out. "responding" is answered at once, without a session or
    // the store, so a client can ask whether the server is there before it logs on.
    if (operation.Service == QLatin1String("servicelogin")) {
        if (name == QLatin1String("responding")) {
            TOutcome outcome;
            outcome.ResultText =
                QStringLiteral("Telvo stand-in record server %1").arg(QLatin1String(RecordServerVersion));
            return done(AnswerOf(request, operation, outcome));
        }
        return done(AnswerOf(request, operation,
                             TOutcome::Fault(QStringLiteral("ENotSupported"),
                                             QStringLiteral("Operation not supported by this server"))));
    }
    const auto found = TelvoOperations().find(name);
    // The two saves have an entry without an Answer. They do not come this way, as Handle sends
    // them to Save; here they would count as not supported.
    if (found == TelvoOperations().end() || !found->second.Answer)
        return done(AnswerOf(request, operation,
                             TOutcome::Fault(QStringLiteral("ENotSupported"),
                                             QStringLiteral("Operation not supported by this server"))));
    // The sessions live on the event loop: the user is known before the work leaves it.
    const std::optional<int32_t> user = FSessions.Use(request.ClientID);
    if (!user)
        return done(SessionNotFound(request));
    // ChangesNothing chooses the kind of access, so an operation that writes must not carry that
    // mark. The request and the user's number are captured by value, because the work runs after
    // this function has returned.
    OnStore(
        operation.ChangesNothing ? TStorePool::TAccess::Read : TStorePool::TAccess::Write, request, operation,
        [answer = found->second.Answer, userId = *user, request](TRecordStore &store) {
            return answer(store, userId, request);
        },
        awaited, done);
}

// Runs the work on one of the store's connections and answers with its outcome. Work must not
// touch the service or its sessions, since it runs on the store's thread; whatever it needs of
// them is found beforehand and captured.
void TRecordServerService::OnStore(TStorePool::TAccess access, const TROMessageContent &request,
                                   const TROOperationInfo &operation,
                                   std::function<TOutcome(TRecordStore &store)> work,
                                   const std::function<bool()> &awaited, const TAnswered &done)
{
    // Filled by the work and read by the callback that follows it. It stays empty when the client
    // had gone before the work began, and then done is not called at all.
    auto answer = std::make_shared<std::optional<TROMessageContent>>();
    FStores.Run(
        access,
        [request, &operation, work = std::move(work), awaited, answer](TRecordStore &store) {
            // Nothing is answered yet: a request whose client has gone is neither read nor stored.
            if (awaited && !awaited())
                return;
            // The message is built here as well, so a failure while building it is answered as a
            // fault just like a failure of the work.
            try {
                *answer = AnswerOf(request, operation, work(store));
            } catch (const std::exception &) {
                *answer = FaultOfCurrentException(request);
            }
        },
        [answer, done] {
            if (*answer)
                done(**answer);
        },
        LaneOf(request.Parameters));
}

namespace {

// An operation answered from its parameters alone.
template <TRecordServerService::TOutcome (*Answer)(TRecordStore &store, int32_t userId,
                                                   const TROValue &parameters)>
TRecordServerService::TOutcome FromParameters(TRecordStore &store, int32_t userId,
                                              const TROMessageContent &request)
{
    return Answer(store, userId, request.Parameters);
}

} // namespace

// The operations that need a session, by their exact names, upper and lower case included. An
// entry gives the function that answers and, where the answer carries stored data, what kind it is
// and which parameter holds its id; StoredAnswerBytes depends on that second part. The table is
// built at the first call and not changed afterwards.
const std::map<QString, TRecordServerService::TOperation> &TRecordServerService::TelvoOperations()
{
    // Search takes the whole request because it tells its five operations apart by their name.
    // Functions that need the parameters alone are fitted to the same signature by FromParameters.
    const TAnswer search = &TRecordServerService::Search;
    static const std::map<QString, TOperation> operations = {
        // Answered through Save, off the event loop; listed here as operations the server has.
        {QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"), {}},
        {QStringLiteral("saveserialspirometryrecord"), {}},
        {QStringLiteral("searchbycurrentuser"), {search}},
        {QStringLiteral("searchbyuser"), {search}},
        {QStringLiteral("searchbynegativegoldstandard"), {search}},
        {QStringLiteral("searchbypositivegoldstandard"), {search}},
        {QStringLiteral("searchbyagent"), {search}},
        {QStringLiteral("getspirometryrecord"),
         {FromParameters<&TRecordServerService::GetRecord>, TStoredAnswer{TStoredValue::Record, "recordid"}}},
        {QStringLiteral("getpatientslastspirometryrecord"),
         {FromParameters<&TRecordServerService::GetPatientsLastRecord>,
          TStoredAnswer{TStoredValue::PatientsRecord, "internetpatientid"}}},
        {QStringLiteral("backupPersonalDetailsFile"),
         {FromParameters<&TRecordServerService::BackupPersonalDetails>}},
        {QStringLiteral("restorePersonalDetailsFile"),
         {FromParameters<&TRecordServerService::RestorePersonalDetails>,
          TStoredAnswer{TStoredValue::Backup, "backupid"}}},
        {QStringLiteral("listPersonalDetailsFileBackupsForUser"),
         {[](TRecordStore &store, int32_t userId, const TROMessageContent &) {
             return ListBackups(store, userId);
         }}},
        {QStringLiteral("getPatientData"),
         {FromParameters<&TRecordServerService::GetPatientData>,
          TStoredAnswer{TStoredValue::PatientDetails, "internetpatientid"}}},
        {QStringLiteral("setPatientDataUnEncrypted"),
         {FromParameters<&TRecordServerService::SetPatientData>}},
        {QStringLiteral("getAuditData"), {FromParameters<&TRecordServerService::GetAuditData>}},
    };
    return operations;
}

// The state of one log-on, shared by its steps. They run on different threads but one after
// another, each starting when the one before has ended, so the fields need no lock. A new step
// must keep to that order.
struct TRecordServerService::TLogon
{
    QString Email;
    QByteArray Digest;
    // The account, when there is one.
    std::optional<TUserRow> User;
    // Worked out on a worker thread: whether the password is the account's, or the new account's hash;
    // or why neither could be.
    bool Matches = false;
    std::optional<TPasswordHash> NewPassword;
    QString Error;
    // This log-on made the account.
    bool Made = false;
    // What the store raised.
    std::exception_ptr StoreError;
};

// The chain of a log-on: ReadLogon checks the message, the store looks for the account,
// CheckPassword works on the digest, MakeAccount adds an account where that is allowed, and
// AnswerChecked opens the session or refuses.
void TRecordServerService::Login(const TROMessageContent &request, const TROOperationInfo &operation,
                                 const QHostAddress &peer, const std::function<bool()> &awaited,
                                 const TAnswered &done)
{
    auto logon = std::make_shared<TLogon>();
    try {
        // A log-on refused for its form ends here, without costing a query or a password check.
        if (const std::optional<TOutcome> refused = ReadLogon(request, *logon))
            return done(AnswerOf(request, operation, *refused));
    } catch (const std::exception &) {
        return done(FaultOfCurrentException(request));
    }
    FStores.Run(
        TStorePool::TAccess::Read,
        [logon](TRecordStore &store) {
            // An exception may not leave the store's thread, so it is kept whatever its type, and
            // the callback below turns it into a fault.
            try {
                logon->User = store.FindUser(logon->Email);
            } catch (...) {
                logon->StoreError = std::current_exception();
            }
        },
        [this, request, &operation, peer, awaited, logon, done] {
            if (logon->StoreError)
                return done(FaultOf(request, logon->StoreError));
            CheckPassword(request, operation, peer, awaited, logon, done);
        });
}

// Hands the hashing to the password checks, which may turn it down depending on the account, the
// address and the client.
void TRecordServerService::CheckPassword(const TROMessageContent &request, const TROOperationInfo &operation,
                                         const QHostAddress &peer, const std::function<bool()> &awaited,
                                         const std::shared_ptr<TLogon> &logon, const TAnswered &done)
{
    // Decided from the lookup in Login. Another log-on may make the same account while this one is
    // hashing, which StoreAccount allows for.
    const bool makeAccount = !logon->User && FRegisterOnLogon;
    const TPasswordChecks::TAdmission admission = FPasswordChecks.Run(
        logon->Email, peer, request.ClientID, awaited,
        [logon, makeAccount] {
            // Three cases: compare with the account's password, hash the digest for a new account,
            // or, for an unknown address, make a call of which nothing is kept. Matches stays
            // false in the last, so it is refused in the words of a wrong password.
            try {
                if (logon->User)
                    logon->Matches = LogonDigestMatches(logon->Digest, logon->User->Password);
                else if (makeAccount)
                    logon->NewPassword = HashLogonDigest(logon->Digest);
                else
                    SpendLogonCheck(logon->Digest);
            } catch (const Exception &e) {
                logon->Error = e.Message();
            }
        },
        [this, request, &operation, peer, logon, done] {
            // An account is made only from a hash that was worked out without an error; everything
            // else goes straight to the answer.
            if (logon->Error.isEmpty() && logon->NewPassword)
                return MakeAccount(request, operation, peer, logon, done);
            AnswerChecked(request, operation, peer, *logon, done);
        });
    // A log-on that was not taken gets its busy fault at once. One that was taken is answered
    // through the callback above, so done is not called twice.
    if (admission != TPasswordChecks::TAdmission::Taken)
        done(ROFault(request, BusyFault, Busy(admission)));
}

// Adds the account with the hash from CheckPassword, in a write of its own, so that the slow
// hashing does not hold the store's write access.
void TRecordServerService::MakeAccount(const TROMessageContent &request, const TROOperationInfo &operation,
                                       const QHostAddress &peer, const std::shared_ptr<TLogon> &logon,
                                       const TAnswered &done)
{
    FStores.Run(
        TStorePool::TAccess::Write,
        [logon](TRecordStore &store) {
            try {
                StoreAccount(store, *logon);
            } catch (...) {
                logon->StoreError = std::current_exception();
            }
        },
        [this, request, &operation, peer, logon, done] {
            if (logon->StoreError)
                return done(FaultOf(request, logon->StoreError));
            if (logon->Made)
                return AnswerChecked(request, operation, peer, *logon, done);
            // Another first log-on of the address made the account meanwhile, a rare race: the password is
            // checked against that account's.
            FRecordReaders.Run(
                [logon] {
                    try {
                        // User is set here: StoreAccount either finds the account or raises, and a
                        // raised error has been answered above. Its password may differ from the
                        // one sent now, so the log-on can still be refused.
                        logon->Matches = LogonDigestMatches(logon->Digest, logon->User->Password);
                    } catch (const Exception &e) {
                        logon->Error = e.Message();
                    }
                },
                [this, request, &operation, peer, logon, done] {
                    AnswerChecked(request, operation, peer, *logon, done);
                });
        });
}

// An error while hashing is a fault and no wrong password: FinishLogon is not reached, so it does
// not count as a failed log-on.
void TRecordServerService::AnswerChecked(const TROMessageContent &request, const TROOperationInfo &operation,
                                         const QHostAddress &peer, TLogon &logon, const TAnswered &done)
{
    if (!logon.Error.isEmpty())
        return done(ROFault(request, QStringLiteral("Exception"), logon.Error));
    done(AnswerOf(request, operation, FinishLogon(request, peer, logon)));
}

// Looks for the account again before adding it, since hashing took time after the first look. If
// two first log-ons of one address meet, the first adds the account and sets Made; the second
// finds it and leaves Made false, which tells MakeAccount to check the password.
void TRecordServerService::StoreAccount(TRecordStore &store, TLogon &logon)
{
    logon.User = store.FindUser(logon.Email);
    if (logon.User)
        return;
    try {
        // The row gets its id alone; the steps after a new account read nothing else of it.
        TUserRow user;
        user.Id = store.AddUser(logon.Email, *logon.NewPassword);
        logon.User = user;
    } catch (const ERecordStoreError &) {
        // Made on another of the store's connections since it was looked for.
        logon.User = store.FindUser(logon.Email);
        // Still no account means that adding failed for another reason than a duplicate, so the
        // store's error goes on to the caller.
        if (!logon.User)
            throw;
        return;
    }
    // No comparison is needed: the stored hash was made from this very digest.
    logon.Matches = true;
    logon.Made = true;
}

// Fills in the address and the digest. Nothing returned means that the log-on may go on; an
// outcome is a refusal to be sent as it is. A missing required parameter raises instead.
std::optional<TRecordServerService::TOutcome>
TRecordServerService::ReadLogon(const TROMessageContent &request, TLogon &logon)
{
    const TROValue &parameters = request.Parameters;
    logon.Email = parameters.Required(QStringLiteral("email")).AsAnsiString().trimmed();
    // The number is not used: it is read so that a message without it raises. This stands before
    // the session is dropped, so a message that lacks a required parameter does not log the client
    // off.
    IntegerParameter(parameters, "telvoversion");
    // A log-on first logs the client off, so a refused one leaves it logged off.
    FSessions.Drop(request.ClientID);
    if (logon.Email.isEmpty())
        return TOutcome::Refused(QStringLiteral("Please give your e-mail address."));
    if (logon.Email.size() > MaxAccountLength)
        return TOutcome::Refused(QStringLiteral("This e-mail address is too long: an e-mail address has at "
                                                "most %1 characters.")
                                     .arg(MaxAccountLength));
    const std::optional<QByteArray> digest = LogonDigest(parameters.Optional(QStringLiteral("password")));
    if (!digest)
        return TOutcome::Refused(
            QStringLiteral("The password could not be read: this program and the record server "
                           "do not share the log-on pass phrase."));
    logon.Digest = *digest;
    return std::nullopt;
}

// The last step, run in a callback and not on the store's thread, since it opens the session. It
// tells the password checks how the log-on went, and they use that when they admit later ones.
TRecordServerService::TOutcome TRecordServerService::FinishLogon(const TROMessageContent &request,
                                                                 const QHostAddress &peer, TLogon &logon)
{
    if (!logon.User || !logon.Matches) {
        FPasswordChecks.Failed(logon.Email, peer, request.ClientID);
        return TOutcome::Refused(WrongLogon);
    }
    FPasswordChecks.Succeeded(logon.Email, peer, request.ClientID);
    // Kept beside the answer: a log-on does not wait for it, and one that fails is kept at the next. A run's
    // throw-away identity is no computer of the account, and would push one out of the few kept.
    if (!IsThrowAwayClientIdentity(request.ClientID))
        FStores.Run(
            TStorePool::TAccess::Write,
            [userId = logon.User->Id, client = request.ClientID](TRecordStore &store) {
                try {
                    store.RememberClient(userId, client, TPasswordChecks::MaxKnownPerAccount,
                                         TPasswordChecks::MaxKnownAccounts);
                } catch (const ERecordStoreError &) {
                }
            },
            [] {});

    ttelvologininfo info;
    // The session is opened only after the password has matched. It belongs to the client id of
    // the message, by which Dispatch and Store find the user again.
    info.sessionid = FSessions.Open(request.ClientID, logon.User->Id);
    info.userid = QString::number(logon.User->Id);
    // The word "comparessaves" tells the program that a save based on another save is refused.
    info.roles = QStringLiteral("user comparessaves");
    if (logon.Made)
        info.messageforuser =
            QStringLiteral("This record server has made a new account for %1.").arg(logon.Email);
    return TOutcome::Answer(info.ToValue(QStringLiteral("logininfo")));
}

// A sent record, read but not yet stored. Either Error is set, or Refusal has a text, or Received,
// Form and Row are ready; Store tests them in that order. StoreRecord writes the ids and the time
// into Row, so one of these serves for a single save.
struct TPreparedSave
{
    // A refusal in words for the user, or the reading error that is a fault.
    QString Refusal;
    std::exception_ptr Error;
    TReceivedRecord Received;
    // The stored text, written while the record is read: the store's one writer only fills in its ids.
    TStoredTextForm Form;
    TRecordRow Row;
};

// Reads a save's record ahead of Handle, which takes the result as prepared and then does not read
// it again. Null for anything but a save. The session is not looked at here; Handle and Store do
// that.
std::shared_ptr<TPreparedSave> TRecordServerService::PrepareSave(const TROMessageContent &request)
{
    const TROOperationInfo *operation = FindTelvoOperation(request.Service, request.Operation);
    if (!operation || operation->Service != QLatin1String("servicetelvo") || !IsSave(operation->Name))
        return nullptr;
    return ReadSave(request);
}

// Uses neither the store nor the sessions, so it can run on a reader's thread. What goes wrong is
// kept in the result rather than raised there.
std::shared_ptr<TPreparedSave> TRecordServerService::ReadSave(const TROMessageContent &request)
{
    auto save = std::make_shared<TPreparedSave>();
    try {
        std::optional<QByteArray> txf = BinaryParameter(request.Parameters, "txf");
        // The size is tested before the bytes are parsed. Read answers an empty text when it has
        // understood the record, so an empty Refusal afterwards means that there is something to
        // store.
        if (!txf)
            save->Refusal = QStringLiteral("No record was sent.");
        else if (txf->size() > MaxStoredBytes)
            save->Refusal = TooLarge("record", txf->size());
        else
            save->Refusal = save->Received.Read(std::move(*txf));
        if (save->Refusal.isEmpty()) {
            // Row and Form are worked out here, before the record is handed to the store's writer.
            save->Received.FillFacts(save->Row);
            save->Form = save->Received.StoredTextForm();
        }
    } catch (...) {
        save->Error = std::current_exception();
    }
    return save;
}

// Goes to Store directly when the record was read ahead; otherwise one of the record readers reads
// it first.
void TRecordServerService::Save(const TROMessageContent &request, const TROOperationInfo &operation,
                                const std::shared_ptr<TPreparedSave> &prepared,
                                const std::function<bool()> &awaited, const TAnswered &done)
{
    if (prepared)
        return Store(request, operation, prepared, awaited, done);
    // The outer pointer is the place where the reader's thread leaves its result for the callback.
    auto save = std::make_shared<std::shared_ptr<TPreparedSave>>();
    FRecordReaders.Run([request, save] { *save = ReadSave(request); },
                       [this, request, &operation, save, awaited, done] {
                           Store(request, operation, *save, awaited, done);
                       });
}

// Comes between reading a record and writing it. The session is found here, before the work goes
// to the store.
void TRecordServerService::Store(const TROMessageContent &request, const TROOperationInfo &operation,
                                 const std::shared_ptr<TPreparedSave> &save,
                                 const std::function<bool()> &awaited, const TAnswered &done)
{
    std::optional<int32_t> user;
    try {
        // The order decides what the client hears: a record that raised while being read is a
        // fault even without a session, while a refusal in words is given only to a client that is
        // logged on.
        if (save->Error)
            std::rethrow_exception(save->Error);
        // The session is looked up when the record is to be stored: it may have ended meanwhile.
        user = FSessions.Use(request.ClientID);
        if (!user)
            return done(SessionNotFound(request));
        if (!save->Refusal.isEmpty())
            return done(AnswerOf(request, operation, TOutcome::Refused(save->Refusal)));
    } catch (const std::exception &) {
        return done(FaultOfCurrentException(request));
    }
    // The shared pointer keeps the read record alive until the writer has come to it, after this
    // function has returned.
    OnStore(
        TStorePool::TAccess::Write, request, operation,
        [userId = *user, save](TRecordStore &store) { return StoreRecord(store, userId, *save); }, awaited,
        done);
}

// Stores a read record as a new one or in place of the one it names. An id of -1 means that the
// client has none yet. The ids that are given must belong to the user, and this is tested before
// anything is written.
TRecordServerService::TOutcome TRecordServerService::StoreRecord(TRecordStore &store, int32_t userId,
                                                                 TPreparedSave &save)
{
    TReceivedRecord &received = save.Received;
    int32_t recordId = received.RequestedRecordId();
    int32_t patientId = received.RequestedPatientId();
    if (recordId != -1 && store.RecordOwner(recordId) != userId)
        return TOutcome::Refused(NotOnServerRecord);
    if (patientId != -1 && !OwnsPatient(store, userId, patientId))
        return TOutcome::Refused(NotOnServerPatient);

    // The facts of the record itself were filled in by ReadSave; what depends on the user, the ids
    // and the clock is added now.
    TRecordRow &row = save.Row;
    row.UserId = userId;
    row.PatientId = patientId;
    row.Id = recordId;
    row.Saved = Now();
    row.NewRecordKey = received.NewRecordKey();
    // Keeps what the client asked for, including a patient id of -1, because SaveRecord puts the
    // ids finally used into the row. The third value is true for a new record that was sent with a
    // key, by which a repeated first save can be recognised.
    const TSentSave sent{row.SavedToServer, received.Base(), recordId == -1 && !row.NewRecordKey.isEmpty(),
                         patientId};
    THeldSave held;
    // The stored text names the ids, which the database chooses for a new record and patient.
    const TSaveOutcome outcome = store.SaveRecord(
        row,
        [&save, &received](int32_t newRecordId, int32_t newPatientId) {
            // With a usable form just the two ids are filled in. Otherwise the whole text is made
            // here, during the write, which takes longer but gives the record the same ids.
            return save.Form.Usable() ? save.Form.With(newRecordId, newPatientId)
                                      : received.StoredText(newRecordId, newPatientId);
        },
        [&sent, &held](const TRecordRow &found, const THeldSave &holds) {
            // Copied out because the message about a later save is made after SaveRecord has
            // returned. CompareSave decides, from what was sent and what is held, whether the save
            // may replace the other.
            held = holds;
            return CompareSave(sent, found.PatientId, holds);
        });
    if (outcome == TSaveOutcome::OtherPatient)
        return TOutcome::Refused(NewRecordOfOtherPatient);
    // The row now names the ids used: a new record sent with -1 and -1 and stored as record 12 of
    // patient 5 answers 12 and 5. After a later save they name the held record, under the names
    // internetrecordid and internetpatientid, as the details of a fault.
    TOutcome answer = outcome == TSaveOutcome::LaterSave
                          ? TOutcome::Fault(LaterSaveErrorClass, LaterSaveMessage(held.SavedToServer))
                          : TOutcome::Answer(TROValue::Integer(QStringLiteral("replacedrecordid"), row.Id));
    if (outcome == TSaveOutcome::LaterSave) {
        // A new record sent with its key learns which record that is, and asks its user about the save it
        // holds as for any record.
        answer.Values.push_back(TROValue::Integer(QStringLiteral("internetrecordid"), row.Id));
        answer.Values.push_back(TROValue::Integer(QStringLiteral("internetpatientid"), row.PatientId));
    } else {
        answer.Values.push_back(
            TROValue::Integer(QStringLiteral("replacedinternetpatientid"), row.PatientId));
    }
    return answer;
}

// Serves the five searches. Each goes through the user's own records and keeps those that match;
// searchbycurrentuser sets no condition and so lists them all.
TRecordServerService::TOutcome TRecordServerService::Search(TRecordStore &store, int32_t userId,
                                                            const TROMessageContent &request)
{
    const QString &name = request.Operation;
    const TROValue &parameters = request.Parameters;
    std::function<bool(const TRecordRow &)> matches = [](const TRecordRow &) { return true; };
    if (name == QLatin1String("searchbyuser")) {
        // The id in the request grants nothing: it must be the user's own, and the list is then
        // the same as that of searchbycurrentuser.
        if (IntegerParameter(parameters, "userid") != userId)
            return TOutcome::Refused(QStringLiteral("You can list your own records only."));
    } else if (name == QLatin1String("searchbypositivegoldstandard")) {
        matches = [](const TRecordRow &row) { return row.PositiveGoldStandard; };
    } else if (name == QLatin1String("searchbynegativegoldstandard")) {
        const int32_t restDays = IntegerParameter(parameters, "restdaysrequired");
        if (restDays < 0)
            return TOutcome::Refused(QStringLiteral("The number of rest days required cannot be negative."));
        // At least the days asked for: with 3 required, a record with 3 or 5 rest days is listed
        // and one with 2 is not. With 0 the gold standard mark is still needed.
        matches = [restDays](const TRecordRow &row) {
            return row.NegativeGoldStandard && row.RestDays >= restDays;
        };
    } else if (name == QLatin1String("searchbyagent")) {
        // Trimmed and case-folded, so " Codeine " is looked for as "codeine". It can match only if
        // the agents in the row are kept in the same folded form.
        const QString agent =
            parameters.Required(QStringLiteral("agent")).AsAnsiString().trimmed().toCaseFolded();
        matches = [agent](const TRecordRow &row) { return row.Agents.contains(agent); };
    }
    QList<TRecordRow> found;
    for (const TRecordRow &row : store.RecordsOfUser(userId))
        if (matches(row))
            found << row;
    return TOutcome::Answer(OpenFiles(found));
}

TRecordServerService::TOutcome TRecordServerService::GetRecord(TRecordStore &store, int32_t userId,
                                                               const TROValue &parameters)
{
    // The store finds a record by its id alone, whoever owns it, so the owner is compared here
    // before any of it is answered.
    const std::optional<TRecordRow> row = store.Record(IntegerParameter(parameters, "recordid"));
    if (!row || row->UserId != userId)
        return TOutcome::Refused(NotOnServerRecord);
    return TOutcome::Answer(TROValue::Binary(QStringLiteral("txf"), row->Txf));
}

TRecordServerService::TOutcome
TRecordServerService::GetPatientsLastRecord(TRecordStore &store, int32_t userId, const TROValue &parameters)
{
    const int32_t patientId = IntegerParameter(parameters, "internetpatientid");
    if (!OwnsPatient(store, userId, patientId))
        return TOutcome::Refused(NotOnServerPatient);
    // These rows serve to choose the latest record; its text is read afterwards, for that one
    // record.
    const QList<TRecordRow> rows = store.RecordsOfPatient(patientId, false);
    if (rows.isEmpty())
        // The new-record wizard knows these words and stays quiet on them.
        return TOutcome::Refused(QStringLiteral("This patient has no records."));
    // The latest: by its last day, then its first, then the later save.
    const auto latest =
        std::max_element(rows.begin(), rows.end(), [](const TRecordRow &a, const TRecordRow &b) {
            // For example, of two records that end on day 100 the one that began on day 98 wins
            // over the one from day 95; if both dates are equal, the higher id wins.
            return std::tie(a.EndDate, a.StartDate, a.Id) < std::tie(b.EndDate, b.StartDate, b.Id);
        });
    // Read again by its id for the text. Should the record have gone since it was listed, the
    // answer carries empty bytes.
    const std::optional<TRecordRow> row = store.Record(latest->Id);
    return TOutcome::Answer(TROValue::Binary(QStringLiteral("txf"), row ? row->Txf : QByteArray()));
}

// Keeps an encrypted patient-details file for its user. The server tests the length and stores the
// bytes as they came; it neither decrypts nor changes them.
TRecordServerService::TOutcome
TRecordServerService::BackupPersonalDetails(TRecordStore &store, int32_t userId, const TROValue &parameters)
{
    const QString description = parameters.Required(QStringLiteral("description")).AsAnsiString();
    const std::optional<QByteArray> data = BinaryParameter(parameters, "mangledfile");
    // Salt and vector alone take 24 bytes: anything shorter is no encrypted file.
    if (!data || data->size() < 24)
        return TOutcome::Refused(QStringLiteral("The backup is not an encrypted patient-details file."));
    if (data->size() > MaxStoredBytes)
        return TOutcome::Refused(TooLarge("backup", data->size()));
    TBackupRow row;
    row.UserId = userId;
    row.Date = Now();
    row.Description = description;
    row.Data = *data;
    store.AddBackup(row);
    // A bare success: Result is true, and no value is given for the other parameters.
    return TOutcome();
}

TRecordServerService::TOutcome
TRecordServerService::RestorePersonalDetails(TRecordStore &store, int32_t userId, const TROValue &parameters)
{
    // The backup is found by its id alone, so its owner is tested here, as for a record.
    const std::optional<TBackupRow> row = store.Backup(IntegerParameter(parameters, "backupid"));
    if (!row || row->UserId != userId)
        return TOutcome::Refused(NotOnServerBackup);
    return TOutcome::Answer(TROValue::Binary(QStringLiteral("mangledfile"), row->Data));
}

// Lists id, date and description, without the files; the id is what restorePersonalDetailsFile
// asks for.
TRecordServerService::TOutcome TRecordServerService::ListBackups(TRecordStore &store, int32_t userId)
{
    ttelvopersonaldetailsfilebackups backups;
    for (const TBackupRow &row : store.BackupsOfUser(userId)) {
        ttelvopersonaldetailsfilebackup *backup = backups.Add();
        backup->backupid = row.Id;
        backup->backupdate = row.Date;
        backup->backupdescription = row.Description;
    }
    return TOutcome::Answer(backups.ToValue(QStringLiteral("backups")));
}

// Answers a patient's stored details together with what the texts of the patient's records add.
// The records are handed over through a function that loads the next text when it is asked for.
TRecordServerService::TOutcome TRecordServerService::GetPatientData(TRecordStore &store, int32_t userId,
                                                                    const TROValue &parameters)
{
    const int32_t patientId = IntegerParameter(parameters, "internetpatientid");
    if (!OwnsPatient(store, userId, patientId))
        return TOutcome::Refused(NotOnServerPatient);
    const std::optional<QByteArray> details = store.PatientDetails(patientId);
    // The records' texts one at a time, as the answer's charge counts them; none for a patient without
    // details, whose answer names none of its records.
    const QList<TRecordRow> records =
        details ? store.RecordsOfPatient(patientId, false) : QList<TRecordRow>();
    qsizetype next = 0;
    // Each call gives one more text, and nothing once the list is used up. The position moves on
    // before the record is tested, so one that is skipped is not tried again: of records 4, 7 and
    // 9, with 7 now under another patient, the calls give 4, 9 and then nothing. The function
    // refers to local variables, so it must not be kept beyond this call.
    const auto nextRecordText = [&]() -> std::optional<QByteArray> {
        while (next < records.size()) {
            std::optional<TRecordRow> row = store.Record(records[next++].Id);
            // One saved under another patient since it was listed is that patient's.
            if (row && row->PatientId == patientId)
                return std::move(row->Txf);
        }
        return std::nullopt;
    };
    return TOutcome::Answer(TROValue::Binary(QStringLiteral("patientdata"),
                                             PatientDataAnswer(patientId, details, nextRecordText)));
}

// Stores a patient's details, and first makes the patient when the id is -1. Missing or too large
// data and another user's patient are refused before the transaction begins.
TRecordServerService::TOutcome TRecordServerService::SetPatientData(TRecordStore &store, int32_t userId,
                                                                    const TROValue &parameters)
{
    int32_t patientId = IntegerParameter(parameters, "internetpatientid");
    const std::optional<QByteArray> data = BinaryParameter(parameters, "patientdata");
    if (!data)
        return TOutcome::Refused(QStringLiteral("No patient details were sent."));
    if (data->size() > MaxStoredBytes)
        return TOutcome::Refused(TooLarge("patient's audit details", data->size()));
    if (patientId != -1 && !OwnsPatient(store, userId, patientId))
        return TOutcome::Refused(NotOnServerPatient);

    // A refusal rolls back the new patient with the rest.
    TRecordStore::TTransaction transaction(store);
    // The patient is added before the data is checked because the check needs the final id.
    if (patientId == -1)
        patientId = store.AddPatient(userId);
    const TPatientDataCheck check = PatientDataToStore(*data, patientId);
    if (!check.Refusal.isEmpty())
        return TOutcome::Refused(check.Refusal);
    store.SetPatientDetails(patientId, check.Stored);
    // Both the new patient and the details become lasting here. A return or an exception before
    // this line leaves neither.
    transaction.Commit();
    // The id goes back in any case; for a new patient this is how the client learns it.
    return TOutcome::Answer(TROValue::Integer(QStringLiteral("returnedinternetpatientid"), patientId));
}

// Compares the ids that the client names with what the user has on the server, and answers figures
// only. Ids of other users or of nothing raise no error; they count as sent but not as held.
TRecordServerService::TOutcome TRecordServerService::GetAuditData(TRecordStore &store, int32_t userId,
                                                                  const TROValue &parameters)
{
    const QSet<int32_t> recordIds = DistinctIds(parameters.Optional(QStringLiteral("internetrecordids")));
    const QSet<int32_t> patientIds = DistinctIds(parameters.Optional(QStringLiteral("internetpatientids")));
    TAuditFigures figures;
    // Counted without duplicates: of the ids 3, 3 and 8, with only 3 held, two were sent and one
    // is held.
    figures.RecordsSent = static_cast<int>(recordIds.size());
    figures.PatientsSent = static_cast<int>(patientIds.size());
    for (const TRecordRow &row : store.RecordsOfUser(userId)) {
        if (!recordIds.contains(row.Id))
            continue;
        ++figures.RecordsHeld;
        // A record without readings or events has no last day and no length, though it may have the start
        // date chosen for it.
        if (row.EndDate > 0) {
            // Both the first and the last day count: from 100.9 to 102.1 is 102 - 100 + 1 = 3
            // days, whatever the hours. RecordsWithDays counts the records that this sum is made
            // of.
            figures.RecordDays += DayNumber(row.EndDate) - DayNumber(row.StartDate) + 1;
            ++figures.RecordsWithDays;
        }
    }
    // A query per named patient let one request of many ids hold the server for a minute.
    const QSet<int32_t> withDetails = store.PatientsWithDetailsOfUser(userId);
    // The set holds the user's own patients, so another user's patient in the request does not
    // count.
    for (const int32_t patientId : patientIds)
        if (withDetails.contains(patientId))
            ++figures.PatientsWithDetails;
    return TOutcome::Answer(TROValue::Binary(QStringLiteral("auditdata"), AuditDataDocument(figures)));
}

// False for a patient that does not exist as well as for another user's, so callers need no
// separate test. SetPatientData must treat -1, a patient yet to be made, before it asks.
bool TRecordServerService::OwnsPatient(TRecordStore &store, int32_t userId, int32_t patientId)
{
    return store.PatientOwner(patientId) == userId;
}
