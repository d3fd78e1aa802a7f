/*
 * Turns typed calls on the record server's two services, servicelogin and servicetelvo, into
 * request messages, and the answers back into results and out-parameters. A table describes the
 * operations, and the proxies ask it whether an operation changes nothing. A synchronous method
 * with out-parameters hands a reader a function that makes the call. The asynchronous proxies
 * split the work into Invoke_, which hands over the request, and Retrieve_, where the same readers
 * take the answer. Operation and parameter names are spelt both in the table and in the methods,
 * and have to agree letter for letter.
 */
#include "protocol/telvo_intf.h"

#include <functional>
#include <initializer_list>

namespace {

// Both names serve twice: as the service of the table's entries and as the service the proxies'
// constructors give their base. They are globals set up at program start, so the table must not
// first be asked for from another file's static initialiser, which may run before them.
const QString ServiceLogin = QStringLiteral("servicelogin");
const QString ServiceTelvo = QStringLiteral("servicetelvo");

// What an operation does on the server and how large its request may be, written beside its parameters so
// that a new operation says both: whether a client may send it again, and which body the server admits.
struct TROCallKind
{
    // This is also what the proxies' ChangesNothing reports. Marking an operation that stores
    // something as true would let it be sent, and carried out, twice.
    bool ChangesNothing;
    // A class of size, not a number of bytes. It follows what the request is expected to hold, not
    // its types: login stays Small although its password is a Binary.
    TRORequestSize RequestSize;
};
// Size and repeatability are chosen separately: Changes and Stores both rule out a repeat and
// differ only in size, just as Reads and ReadsManyIds both allow one.
constexpr TROCallKind Reads{true, TRORequestSize::Small};
constexpr TROCallKind ReadsManyIds{true, TRORequestSize::ManyIds};
constexpr TROCallKind Changes{false, TRORequestSize::Small};
constexpr TROCallKind Stores{false, TRORequestSize::Document};

// The braces fill TROOperationInfo by position, so the order here must follow the order of its
// fields. answerExpected and ChangesNothing are neighbours of the same type, and swapping them
// would still compile. The lists are taken by value and moved on, and an operation has an answer
// unless its entry says false.
TROOperationInfo Operation(const QString &service, const QString &name, TROCallKind kind,
                           QList<TROParameterInfo> in, QList<TROParameterInfo> answer,
                           bool answerExpected = true)
{
    return TROOperationInfo{service,           name,           std::move(in),
                            std::move(answer), answerExpected, kind.ChangesNothing,
                            kind.RequestSize};
}

// Builds the table from small pieces: makers for single parameters, answers shared by several
// operations, and one entry maker per service. For example, searchbyuser becomes an entry of
// servicetelvo with one Integer going in, three values coming back (Result, records,
// messageforuser), an answer expected, ChangesNothing true and the size Small.
QList<TROOperationInfo> MakeTelvoOperations()
{
    const TROParameterInfo result{QStringLiteral("Result"), QStringLiteral("Boolean")};
    const TROParameterInfo says{QStringLiteral("messageforuser"), QStringLiteral("ttelvosays")};
    const TROParameterInfo records{QStringLiteral("records"), QStringLiteral("ttelvoopenfiles")};
    const auto integer = [](const char *name) {
        return TROParameterInfo{QString::fromLatin1(name), QStringLiteral("Integer")};
    };
    const auto binary = [](const char *name) {
        return TROParameterInfo{QString::fromLatin1(name), QStringLiteral("Binary")};
    };
    const auto text = [](const char *name) {
        return TROParameterInfo{QString::fromLatin1(name), QStringLiteral("AnsiString")};
    };
    // The shared answers pair with the readers further down: saved with ReadSavedAnswer, found
    // with ReadRecordsAnswer, patientSet with ReadPatientSetAnswer and fetched with
    // ReadBinaryAnswer. A change to one of these lists reaches every operation that uses it and
    // needs the same change in its reader.
    const QList<TROParameterInfo> saved{result, says, integer("replacedrecordid"),
                                        integer("replacedinternetpatientid")};
    const QList<TROParameterInfo> found{result, records, says};
    const QList<TROParameterInfo> patientSet{result, says, integer("returnedinternetpatientid")};
    // A function and not a list, because the Binary's name varies by operation: fetched("txf")
    // gives Result, txf and messageforuser.
    const auto fetched = [&](const char *name) {
        return QList<TROParameterInfo>{result, binary(name), says};
    };
    const auto login = [&](const char *name, TROCallKind kind, QList<TROParameterInfo> in,
                           QList<TROParameterInfo> answer, bool answerExpected = true) {
        return Operation(ServiceLogin, QString::fromLatin1(name), kind, std::move(in), std::move(answer),
                         answerExpected);
    };
    const auto telvo = [&](const char *name, TROCallKind kind, QList<TROParameterInfo> in,
                           QList<TROParameterInfo> answer, bool answerExpected = true) {
        return Operation(ServiceTelvo, QString::fromLatin1(name), kind, std::move(in), std::move(answer),
                         answerExpected);
    };
    // The closing false of logout and quit says that no answer comes back, and their methods must
    // match it by using Send or by passing false to Invoke. responding declares its own Result
    // because it is text, not a Boolean. getAuditData writes its answer out in full because
    // messageforuser stands before the Binary there, unlike in fetched.
    return {
        login("login", Changes, {text("email"), binary("password"), integer("telvoversion")},
              {result, {QStringLiteral("logininfo"), QStringLiteral("ttelvologininfo")}}),
        login("logout", Changes, {}, {}, false),
        login("responding", Reads, {}, {text("Result")}),
        login("checkdatabase", Reads, {}, {result}),
        telvo("SaveSerialSpirometryRecordUnEncrypted", Stores, {binary("txf")}, saved),
        telvo("saveserialspirometryrecord", Stores, {binary("txf")}, saved),
        telvo("searchbycurrentuser", Reads, {}, found),
        telvo("getspirometryrecord", Reads, {integer("recordid")}, fetched("txf")),
        telvo("getpatientslastspirometryrecord", Reads, {integer("internetpatientid")}, fetched("txf")),
        telvo("backupPersonalDetailsFile", Stores, {text("description"), binary("mangledfile")},
              {result, says}),
        telvo("restorePersonalDetailsFile", Reads, {integer("backupid")}, fetched("mangledfile")),
        telvo(
            "listPersonalDetailsFileBackupsForUser", Reads, {},
            {result, {QStringLiteral("backups"), QStringLiteral("ttelvopersonaldetailsfilebackups")}, says}),
        telvo("getPatientData", Reads, {integer("internetpatientid")}, fetched("patientdata")),
        telvo("setPatientData", Stores, {integer("internetpatientid"), binary("patientdata")}, patientSet),
        telvo("setPatientDataUnEncrypted", Stores, {integer("internetpatientid"), binary("patientdata")},
              patientSet),
        telvo("getusers", Reads, {},
              {result, {QStringLiteral("users"), QStringLiteral("ttelvouseractivities")}, says}),
        telvo("searchbyuser", Reads, {integer("userid")}, found),
        telvo("searchbynegativegoldstandard", Reads, {integer("restdaysrequired")}, found),
        telvo("searchbypositivegoldstandard", Reads, {}, found),
        telvo("searchbyagent", Reads, {text("agent")}, found),
        telvo("quit", Changes, {}, {}, false),
        telvo("getAuditData", ReadsManyIds,
              {{QStringLiteral("internetrecordids"), QStringLiteral("integers")},
               {QStringLiteral("internetpatientids"), QStringLiteral("integers")}},
              {result, says, binary("auditdata")}),
    };
}

// Requests. A Binary or an array that is nothing is left out of the request.

std::optional<TROValue> BinaryParameter(const char *name, const Binary &value)
{
    // Only a Binary without a value is left out. One that holds zero bytes is still sent, so
    // nothing and empty stay distinct in the request.
    return value ? std::optional<TROValue>(TROValue::Binary(QString::fromLatin1(name), *value))
                 : std::nullopt;
}

// Only nullptr counts as no array; an array without elements is still turned into a value and
// sent. The pointer is used during this call alone.
std::optional<TROValue> ArrayParameter(const char *name, const integers *value)
{
    return value ? std::optional<TROValue>(value->ToValue(QString::fromLatin1(name))) : std::nullopt;
}

// The result is never empty. It is an optional only so that integers can stand in one list with
// parameters that may be left out, and zero is sent like any other number.
std::optional<TROValue> IntegerParameter(const char *name, int32_t value)
{
    return TROValue::Integer(QString::fromLatin1(name), value);
}

// Present in every case, as an integer is: an empty text goes out as an empty AnsiString and is
// not dropped.
std::optional<TROValue> TextParameter(const char *name, const QString &value)
{
    return TROValue::AnsiString(QString::fromLatin1(name), value);
}

// Appends the parameters in the order they are written and skips the empty ones. For
// backupPersonalDetailsFile with a description but no file, only description is added. The request
// is taken by value, filled and handed back, so a fresh NewRequest can be passed straight in.
TROMessageContent WithParameters(TROMessageContent request,
                                 std::initializer_list<std::optional<TROValue>> parameters)
{
    // The elements of an initializer_list are const, so each value is copied into the request and
    // cannot be moved. A QByteArray shares its bytes between copies, so a large document is not
    // duplicated by this.
    for (const std::optional<TROValue> &parameter : parameters)
        if (parameter)
            request.Parameters.Add(*parameter);
    return request;
}

// Answers. Each reader first sets its structure, array and Binary out-parameters to nothing, then takes
// the answer and reads its values by name.

using TFetch = std::function<TROValue()>;

// Result has to be there and has to read as a Boolean; anything else is an error and not a false.
// A false returned from here is therefore the server's own answer.
bool Result(const TROValue &answer)
{
    return answer.Required(QStringLiteral("Result")).AsBoolean();
}

// The message may be missing, unlike Result: Optional gives nullptr when it is absent or nil, and
// that is passed on. Otherwise the pointer leads into the answer, so the answer must stay alive
// until the structure has been made. The readers keep it in a local for that reason.
std::unique_ptr<ttelvosays> Says(const TROValue &answer)
{
    return ROStructFromValue<ttelvosays>(answer.Optional(QStringLiteral("messageforuser")));
}

// Keeps nothing apart from empty: an absent or nil value gives a Binary without a value, while one
// that is present gives a Binary even if it has no bytes.
Binary BinaryOut(const TROValue &answer, const QString &name)
{
    const TROValue *value = answer.Optional(name);
    return value ? Binary(value->AsBinary()) : std::nullopt;
}

// An int32_t cannot be nothing, so the value is required; its absence is an error and is not
// turned into 0.
int32_t IntegerOut(const TROValue &answer, const char *name)
{
    return answer.Required(QString::fromLatin1(name)).AsInteger();
}

// Takes the answer through a function, not as a value, so that the out-parameter is cleared before
// the call is made. If fetch raises, the caller is not left with the message of an earlier call.
// fetch runs before this returns, which lets callers capture their locals by reference.
bool ReadSaysAnswer(const TFetch &fetch, std::unique_ptr<ttelvosays> &messageforuser)
{
    messageforuser.reset();
    const TROValue answer = fetch();
    // The message is taken before Result here, so it is kept even when reading Result raises. The
    // readers below take Result first and leave their cleared out-parameters as nothing in that
    // case.
    messageforuser = Says(answer);
    return Result(answer);
}

// The two integers are not cleared beforehand, so after an exception they may still hold what the
// caller had in them. They are also set one by one: if the answer has replacedrecordid 7 but no
// replacedinternetpatientid, the first is already 7 when the exception leaves. Use them only after
// a normal return.
bool ReadSavedAnswer(const TFetch &fetch, std::unique_ptr<ttelvosays> &messageforuser,
                     int32_t &replacedrecordid, int32_t &replacedinternetpatientid)
{
    messageforuser.reset();
    const TROValue answer = fetch();
    const bool result = Result(answer);
    messageforuser = Says(answer);
    replacedrecordid = IntegerOut(answer, "replacedrecordid");
    replacedinternetpatientid = IntegerOut(answer, "replacedinternetpatientid");
    return result;
}

// returnedinternetpatientid is read last and is not cleared first, so it keeps the caller's value
// if anything before it raises.
bool ReadPatientSetAnswer(const TFetch &fetch, std::unique_ptr<ttelvosays> &messageforuser,
                          int32_t &returnedinternetpatientid)
{
    messageforuser.reset();
    const TROValue answer = fetch();
    const bool result = Result(answer);
    messageforuser = Says(answer);
    returnedinternetpatientid = IntegerOut(answer, "returnedinternetpatientid");
    return result;
}

// Serves the operations whose answer holds a single Binary, under the name passed in. As values
// are found by name, the order in the answer does not matter, and getAuditData with its message
// before the Binary fits as well as the others.
bool ReadBinaryAnswer(const TFetch &fetch, const QString &name, Binary &data,
                      std::unique_ptr<ttelvosays> &messageforuser)
{
    data.reset();
    messageforuser.reset();
    const TROValue answer = fetch();
    const bool result = Result(answer);
    // A Result of false does not stop the reading: the Binary and the message are filled from
    // whatever the answer carries, so a message that comes with a refusal still reaches the
    // caller.
    data = BinaryOut(answer, name);
    messageforuser = Says(answer);
    return result;
}

// TArray is deduced from the out-parameter, so callers never name it. The type must have a static
// FromValue that accepts a pointer to the value, which is nullptr when the array is absent or nil.
template <class TArray>
bool ReadArrayAnswer(const TFetch &fetch, const QString &name, std::unique_ptr<TArray> &array,
                     std::unique_ptr<ttelvosays> &messageforuser)
{
    array.reset();
    messageforuser.reset();
    const TROValue answer = fetch();
    const bool result = Result(answer);
    array = TArray::FromValue(answer.Optional(name));
    messageforuser = Says(answer);
    return result;
}

// Fixes the value's name and the array type for the searches, which all share the answer called
// found in the table.
bool ReadRecordsAnswer(const TFetch &fetch, std::unique_ptr<ttelvoopenfiles> &records,
                       std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadArrayAnswer(fetch, QStringLiteral("records"), records, messageforuser);
}

// A login answer carries no messageforuser, so a refusal shows only in the false result and in
// whatever logininfo holds.
bool ReadLoginAnswer(const TFetch &fetch, std::unique_ptr<ttelvologininfo> &logininfo)
{
    logininfo.reset();
    const TROValue answer = fetch();
    const bool result = Result(answer);
    logininfo = ROStructFromValue<ttelvologininfo>(answer.Optional(QStringLiteral("logininfo")));
    return result;
}

// The names ReadBinaryAnswer looks for, shared by the synchronous and asynchronous methods. The
// table and the requests spell the same names as literals, so renaming one means changing those
// places too.
const QString Txf = QStringLiteral("txf");
const QString MangledFile = QStringLiteral("mangledfile");
const QString PatientData = QStringLiteral("patientdata");
const QString AuditData = QStringLiteral("auditdata");

} // namespace

// The table is built on the first call; C++ makes other threads wait while that happens. It is
// const and never rebuilt, so references and pointers to its entries stay valid while the program
// runs.
const QList<TROOperationInfo> &TelvoOperations()
{
    static const QList<TROOperationInfo> operations = MakeTelvoOperations();
    return operations;
}

// Both names are compared exactly, letter case included: "getpatientdata" does not find
// getPatientData. The result points into the table, so the caller must not delete it, and it is
// nullptr for an unknown pair.
const TROOperationInfo *FindTelvoOperation(const QString &service, const QString &name)
{
    // The loop variable has to stay a reference, because its address is what is returned; a copy
    // would be gone once the loop is left.
    for (const TROOperationInfo &operation : TelvoOperations())
        if (operation.Service == service && operation.Name == name)
            return &operation;
    return nullptr;
}

// Searches by name alone, for a caller that has no service at hand. The answer is unambiguous
// because no name in the table occurs under both services. If one did, the servicelogin entry
// would be found, as those come first.
const TROOperationInfo *FindTelvoOperation(const QString &name)
{
    for (const TROOperationInfo &operation : TelvoOperations())
        if (operation.Name == name)
            return &operation;
    return nullptr;
}

namespace {

// An operation that is not in the table counts as one that changes something, which is the
// cautious side. So getusers gives true, setPatientData gives false, and a misspelt name also
// gives false.
bool TelvoOperationChangesNothing(const QString &service, const QString &name)
{
    const TROOperationInfo *operation = FindTelvoOperation(service, name);
    return operation && operation->ChangesNothing;
}

} // namespace

// servicelogin, synchronous.

Tservicelogin_Proxy::Tservicelogin_Proxy(std::shared_ptr<IROMessage> message,
                                         std::shared_ptr<IROTransportChannel> channel)
    : TROProxy(std::move(message), std::move(channel), ServiceLogin)
{
}

// Only servicelogin's entries are considered, so the name of a servicetelvo operation gives false
// here even if it merely reads.
bool Tservicelogin_Proxy::ChangesNothing(const QString &operation) const
{
    return TelvoOperationChangesNothing(ServiceLogin, operation);
}

// The parameters are written in the order of the table's entry. A password without a value is left
// out of the request, while an empty email is still sent.
bool Tservicelogin_Proxy::login(const QString &email, const Binary &password, int32_t telvoversion,
                                std::unique_ptr<ttelvologininfo> &logininfo)
{
    const TROMessageContent request =
        WithParameters(NewRequest(QStringLiteral("login")),
                       {TextParameter("email", email), BinaryParameter("password", password),
                        IntegerParameter("telvoversion", telvoversion)});
    // The lambda refers to the local request, which is sound because ReadLoginAnswer runs it
    // before returning. The call itself thus happens inside the reader, after logininfo has been
    // cleared.
    return ReadLoginAnswer([&] { return Call(request); }, logininfo);
}

// Uses Send and not Call, because the table declares no answer for logout. There is no Result, so
// the caller learns nothing of how the server took it.
void Tservicelogin_Proxy::logout()
{
    Send(NewRequest(QStringLiteral("logout")));
}

QString Tservicelogin_Proxy::responding()
{
    // Result is text here, so the Boolean helper does not fit. Required returns a reference into
    // the temporary answer, which lives to the end of the statement, and AsAnsiString hands back a
    // QString of its own.
    return Call(NewRequest(QStringLiteral("responding"))).Required(QStringLiteral("Result")).AsAnsiString();
}

// There are no out-parameters to clear first, so the answer goes straight to Result without a
// reader.
bool Tservicelogin_Proxy::checkdatabase()
{
    return Result(Call(NewRequest(QStringLiteral("checkdatabase"))));
}

// servicelogin, asynchronous.

Tservicelogin_AsyncProxy::Tservicelogin_AsyncProxy(std::shared_ptr<IROMessage> message,
                                                   std::shared_ptr<IROTransportChannel> channel)
    : TROAsyncProxy(std::move(message), std::move(channel), ServiceLogin)
{
}

// Asks the same table as the synchronous proxy, so an operation is judged alike whichever way it
// is called.
bool Tservicelogin_AsyncProxy::ChangesNothing(const QString &operation) const
{
    return TelvoOperationChangesNothing(ServiceLogin, operation);
}

// The first half of login, with the same request as the synchronous method. The closing true says
// that an answer is expected; Retrieve_login takes it later, and logininfo is not touched before
// then.
void Tservicelogin_AsyncProxy::Invoke_login(const QString &email, const Binary &password,
                                            int32_t telvoversion)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("login")),
                          {TextParameter("email", email), BinaryParameter("password", password),
                           IntegerParameter("telvoversion", telvoversion)}),
           true);
}

void Tservicelogin_AsyncProxy::Invoke_logout()
{
    // The false matches the table's entry: no answer is expected, and so there is no method here
    // to retrieve one.
    Invoke(NewRequest(QStringLiteral("logout")), false);
}

void Tservicelogin_AsyncProxy::Invoke_responding()
{
    Invoke(NewRequest(QStringLiteral("responding")), true);
}

void Tservicelogin_AsyncProxy::Invoke_checkdatabase()
{
    Invoke(NewRequest(QStringLiteral("checkdatabase")), true);
}

// The second half of login. The name given to Retrieve must be the one Invoke_login used. The
// reader is shared with the synchronous method, so clearing, results and errors come out the same.
bool Tservicelogin_AsyncProxy::Retrieve_login(std::unique_ptr<ttelvologininfo> &logininfo)
{
    return ReadLoginAnswer([&] { return Retrieve(QStringLiteral("login")); }, logininfo);
}

// Read without a shared reader for the same reason as in the synchronous proxy: this Result is
// text.
QString Tservicelogin_AsyncProxy::Retrieve_responding()
{
    return Retrieve(QStringLiteral("responding")).Required(QStringLiteral("Result")).AsAnsiString();
}

bool Tservicelogin_AsyncProxy::Retrieve_checkdatabase()
{
    return Result(Retrieve(QStringLiteral("checkdatabase")));
}

// The caller gets the interface and not the proxy class. The two pointers passed in are moved on
// to the proxy, so whoever else holds the message or the channel goes on sharing it.
std::shared_ptr<Iservicelogin_Async>
Coservicelogin_Async::Create(std::shared_ptr<IROMessage> message,
                             std::shared_ptr<IROTransportChannel> channel)
{
    return std::make_shared<Tservicelogin_AsyncProxy>(std::move(message), std::move(channel));
}

// servicetelvo, synchronous.

Tservicetelvo_Proxy::Tservicetelvo_Proxy(std::shared_ptr<IROMessage> message,
                                         std::shared_ptr<IROTransportChannel> channel)
    : TROProxy(std::move(message), std::move(channel), ServiceTelvo)
{
}

// Considers servicetelvo's entries only; login or checkdatabase would give false here.
bool Tservicetelvo_Proxy::ChangesNothing(const QString &operation) const
{
    return TelvoOperationChangesNothing(ServiceTelvo, operation);
}

// Differs from saveserialspirometryrecord only in the operation's name. Both methods put the bytes
// of txf into the request as given, so any encrypting has to be done before the call.
bool Tservicetelvo_Proxy::SaveSerialSpirometryRecordUnEncrypted(const Binary &txf,
                                                                std::unique_ptr<ttelvosays> &messageforuser,
                                                                int32_t &replacedrecordid,
                                                                int32_t &replacedinternetpatientid)
{
    const TROMessageContent request = WithParameters(
        NewRequest(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted")), {BinaryParameter("txf", txf)});
    return ReadSavedAnswer([&] { return Call(request); }, messageforuser, replacedrecordid,
                           replacedinternetpatientid);
}

bool Tservicetelvo_Proxy::saveserialspirometryrecord(const Binary &txf,
                                                     std::unique_ptr<ttelvosays> &messageforuser,
                                                     int32_t &replacedrecordid,
                                                     int32_t &replacedinternetpatientid)
{
    const TROMessageContent request = WithParameters(NewRequest(QStringLiteral("saveserialspirometryrecord")),
                                                     {BinaryParameter("txf", txf)});
    return ReadSavedAnswer([&] { return Call(request); }, messageforuser, replacedrecordid,
                           replacedinternetpatientid);
}

bool Tservicetelvo_Proxy::searchbycurrentuser(std::unique_ptr<ttelvoopenfiles> &records,
                                              std::unique_ptr<ttelvosays> &messageforuser)
{
    // Without parameters the request is simply built inside the lambda, and so after the
    // out-parameters have been cleared. Methods with parameters build theirs beforehand.
    return ReadRecordsAnswer([&] { return Call(NewRequest(QStringLiteral("searchbycurrentuser"))); }, records,
                             messageforuser);
}

bool Tservicetelvo_Proxy::getspirometryrecord(int32_t recordid, Binary &txf,
                                              std::unique_ptr<ttelvosays> &messageforuser)
{
    const TROMessageContent request = WithParameters(NewRequest(QStringLiteral("getspirometryrecord")),
                                                     {IntegerParameter("recordid", recordid)});
    // The two differ only in case: Txf is the name to look for in the answer, txf the
    // out-parameter that receives the bytes.
    return ReadBinaryAnswer([&] { return Call(request); }, Txf, txf, messageforuser);
}

bool Tservicetelvo_Proxy::getpatientslastspirometryrecord(int32_t internetpatientid, Binary &txf,
                                                          std::unique_ptr<ttelvosays> &messageforuser)
{
    const TROMessageContent request =
        WithParameters(NewRequest(QStringLiteral("getpatientslastspirometryrecord")),
                       {IntegerParameter("internetpatientid", internetpatientid)});
    return ReadBinaryAnswer([&] { return Call(request); }, Txf, txf, messageforuser);
}

// The answer holds just Result and messageforuser, hence ReadSaysAnswer. The description is sent
// even when empty, the file only when it has a value.
bool Tservicetelvo_Proxy::backupPersonalDetailsFile(const QString &description, const Binary &mangledfile,
                                                    std::unique_ptr<ttelvosays> &messageforuser)
{
    const TROMessageContent request = WithParameters(
        NewRequest(QStringLiteral("backupPersonalDetailsFile")),
        {TextParameter("description", description), BinaryParameter("mangledfile", mangledfile)});
    return ReadSaysAnswer([&] { return Call(request); }, messageforuser);
}

bool Tservicetelvo_Proxy::restorePersonalDetailsFile(int32_t backupid, Binary &mangledfile,
                                                     std::unique_ptr<ttelvosays> &messageforuser)
{
    const TROMessageContent request = WithParameters(NewRequest(QStringLiteral("restorePersonalDetailsFile")),
                                                     {IntegerParameter("backupid", backupid)});
    // The bytes are returned as the answer holds them, under the same name they have in
    // backupPersonalDetailsFile; no conversion of their content takes place here.
    return ReadBinaryAnswer([&] { return Call(request); }, MangledFile, mangledfile, messageforuser);
}

bool Tservicetelvo_Proxy::listPersonalDetailsFileBackupsForUser(
    std::unique_ptr<ttelvopersonaldetailsfilebackups> &backups, std::unique_ptr<ttelvosays> &messageforuser)
{
    // The type of backups selects the array class, so the name and the out-parameter passed here
    // must belong together.
    return ReadArrayAnswer(
        [&] { return Call(NewRequest(QStringLiteral("listPersonalDetailsFileBackupsForUser"))); },
        QStringLiteral("backups"), backups, messageforuser);
}

bool Tservicetelvo_Proxy::getPatientData(int32_t internetpatientid, Binary &patientdata,
                                         std::unique_ptr<ttelvosays> &messageforuser)
{
    const TROMessageContent request =
        WithParameters(NewRequest(QStringLiteral("getPatientData")),
                       {IntegerParameter("internetpatientid", internetpatientid)});
    return ReadBinaryAnswer([&] { return Call(request); }, PatientData, patientdata, messageforuser);
}

// The id sent and the id received are separate: internetpatientid is passed by value and stays as
// it is, and the server's id has to be taken from returnedinternetpatientid.
bool Tservicetelvo_Proxy::setPatientData(int32_t internetpatientid, const Binary &patientdata,
                                         std::unique_ptr<ttelvosays> &messageforuser,
                                         int32_t &returnedinternetpatientid)
{
    const TROMessageContent request =
        WithParameters(NewRequest(QStringLiteral("setPatientData")),
                       {IntegerParameter("internetpatientid", internetpatientid),
                        BinaryParameter("patientdata", patientdata)});
    return ReadPatientSetAnswer([&] { return Call(request); }, messageforuser, returnedinternetpatientid);
}

// The same request and answer as setPatientData under another operation name; the patient data
// goes in as given in both.
bool Tservicetelvo_Proxy::setPatientDataUnEncrypted(int32_t internetpatientid, const Binary &patientdata,
                                                    std::unique_ptr<ttelvosays> &messageforuser,
                                                    int32_t &returnedinternetpatientid)
{
    const TROMessageContent request =
        WithParameters(NewRequest(QStringLiteral("setPatientDataUnEncrypted")),
                       {IntegerParameter("internetpatientid", internetpatientid),
                        BinaryParameter("patientdata", patientdata)});
    return ReadPatientSetAnswer([&] { return Call(request); }, messageforuser, returnedinternetpatientid);
}

bool Tservicetelvo_Proxy::getusers(std::unique_ptr<ttelvouseractivities> &users,
                                   std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadArrayAnswer([&] { return Call(NewRequest(QStringLiteral("getusers"))); },
                           QStringLiteral("users"), users, messageforuser);
}

bool Tservicetelvo_Proxy::searchbyuser(int32_t userid, std::unique_ptr<ttelvoopenfiles> &records,
                                       std::unique_ptr<ttelvosays> &messageforuser)
{
    const TROMessageContent request =
        WithParameters(NewRequest(QStringLiteral("searchbyuser")), {IntegerParameter("userid", userid)});
    return ReadRecordsAnswer([&] { return Call(request); }, records, messageforuser);
}

// restdaysrequired is passed on as given, so zero and negative numbers reach the request too.
bool Tservicetelvo_Proxy::searchbynegativegoldstandard(int32_t restdaysrequired,
                                                       std::unique_ptr<ttelvoopenfiles> &records,
                                                       std::unique_ptr<ttelvosays> &messageforuser)
{
    const TROMessageContent request =
        WithParameters(NewRequest(QStringLiteral("searchbynegativegoldstandard")),
                       {IntegerParameter("restdaysrequired", restdaysrequired)});
    return ReadRecordsAnswer([&] { return Call(request); }, records, messageforuser);
}

bool Tservicetelvo_Proxy::searchbypositivegoldstandard(std::unique_ptr<ttelvoopenfiles> &records,
                                                       std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadRecordsAnswer([&] { return Call(NewRequest(QStringLiteral("searchbypositivegoldstandard"))); },
                             records, messageforuser);
}

// An empty agent is still sent as a parameter, so it is not the same as a request without one.
bool Tservicetelvo_Proxy::searchbyagent(const QString &agent, std::unique_ptr<ttelvoopenfiles> &records,
                                        std::unique_ptr<ttelvosays> &messageforuser)
{
    const TROMessageContent request =
        WithParameters(NewRequest(QStringLiteral("searchbyagent")), {TextParameter("agent", agent)});
    return ReadRecordsAnswer([&] { return Call(request); }, records, messageforuser);
}

// The one servicetelvo operation without an answer, so it goes through Send and reports nothing
// back.
void Tservicetelvo_Proxy::quit()
{
    Send(NewRequest(QStringLiteral("quit")));
}

// Either pointer may be nullptr, and that array is then left out: with record ids given and
// nullptr for the patient ids, the request holds internetrecordids alone. The arrays remain the
// caller's.
bool Tservicetelvo_Proxy::getAuditData(const integers *internetrecordids, const integers *internetpatientids,
                                       std::unique_ptr<ttelvosays> &messageforuser, Binary &auditdata)
{
    const TROMessageContent request =
        WithParameters(NewRequest(QStringLiteral("getAuditData")),
                       {ArrayParameter("internetrecordids", internetrecordids),
                        ArrayParameter("internetpatientids", internetpatientids)});
    // ReadBinaryAnswer takes the Binary before the message, the reverse of this method's own
    // out-parameters. Their types differ, so mixing them up would not compile.
    return ReadBinaryAnswer([&] { return Call(request); }, AuditData, auditdata, messageforuser);
}

// servicetelvo, asynchronous.

Tservicetelvo_AsyncProxy::Tservicetelvo_AsyncProxy(std::shared_ptr<IROMessage> message,
                                                   std::shared_ptr<IROTransportChannel> channel)
    : TROAsyncProxy(std::move(message), std::move(channel), ServiceTelvo)
{
}

bool Tservicetelvo_AsyncProxy::ChangesNothing(const QString &operation) const
{
    return TelvoOperationChangesNothing(ServiceTelvo, operation);
}

// Like the other Invoke_ methods with an answer, this one builds the same request as its
// synchronous counterpart and passes true. The out-parameters belong to the matching Retrieve_
// method.
void Tservicetelvo_AsyncProxy::Invoke_SaveSerialSpirometryRecordUnEncrypted(const Binary &txf)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted")),
                          {BinaryParameter("txf", txf)}),
           true);
}

void Tservicetelvo_AsyncProxy::Invoke_saveserialspirometryrecord(const Binary &txf)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("saveserialspirometryrecord")),
                          {BinaryParameter("txf", txf)}),
           true);
}

void Tservicetelvo_AsyncProxy::Invoke_searchbycurrentuser()
{
    Invoke(NewRequest(QStringLiteral("searchbycurrentuser")), true);
}

void Tservicetelvo_AsyncProxy::Invoke_getspirometryrecord(int32_t recordid)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("getspirometryrecord")),
                          {IntegerParameter("recordid", recordid)}),
           true);
}

void Tservicetelvo_AsyncProxy::Invoke_getpatientslastspirometryrecord(int32_t internetpatientid)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("getpatientslastspirometryrecord")),
                          {IntegerParameter("internetpatientid", internetpatientid)}),
           true);
}

void Tservicetelvo_AsyncProxy::Invoke_backupPersonalDetailsFile(const QString &description,
                                                                const Binary &mangledfile)
{
    Invoke(WithParameters(
               NewRequest(QStringLiteral("backupPersonalDetailsFile")),
               {TextParameter("description", description), BinaryParameter("mangledfile", mangledfile)}),
           true);
}

void Tservicetelvo_AsyncProxy::Invoke_restorePersonalDetailsFile(int32_t backupid)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("restorePersonalDetailsFile")),
                          {IntegerParameter("backupid", backupid)}),
           true);
}

void Tservicetelvo_AsyncProxy::Invoke_listPersonalDetailsFileBackupsForUser()
{
    Invoke(NewRequest(QStringLiteral("listPersonalDetailsFileBackupsForUser")), true);
}

void Tservicetelvo_AsyncProxy::Invoke_getPatientData(int32_t internetpatientid)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("getPatientData")),
                          {IntegerParameter("internetpatientid", internetpatientid)}),
           true);
}

// Only the in-parameters are taken here; the id the server returns arrives through
// Retrieve_setPatientData.
void Tservicetelvo_AsyncProxy::Invoke_setPatientData(int32_t internetpatientid, const Binary &patientdata)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("setPatientData")),
                          {IntegerParameter("internetpatientid", internetpatientid),
                           BinaryParameter("patientdata", patientdata)}),
           true);
}

void Tservicetelvo_AsyncProxy::Invoke_setPatientDataUnEncrypted(int32_t internetpatientid,
                                                                const Binary &patientdata)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("setPatientDataUnEncrypted")),
                          {IntegerParameter("internetpatientid", internetpatientid),
                           BinaryParameter("patientdata", patientdata)}),
           true);
}

void Tservicetelvo_AsyncProxy::Invoke_getusers()
{
    Invoke(NewRequest(QStringLiteral("getusers")), true);
}

void Tservicetelvo_AsyncProxy::Invoke_searchbyuser(int32_t userid)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("searchbyuser")), {IntegerParameter("userid", userid)}),
           true);
}

void Tservicetelvo_AsyncProxy::Invoke_searchbynegativegoldstandard(int32_t restdaysrequired)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("searchbynegativegoldstandard")),
                          {IntegerParameter("restdaysrequired", restdaysrequired)}),
           true);
}

void Tservicetelvo_AsyncProxy::Invoke_searchbypositivegoldstandard()
{
    Invoke(NewRequest(QStringLiteral("searchbypositivegoldstandard")), true);
}

void Tservicetelvo_AsyncProxy::Invoke_searchbyagent(const QString &agent)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("searchbyagent")), {TextParameter("agent", agent)}),
           true);
}

void Tservicetelvo_AsyncProxy::Invoke_quit()
{
    // false, as the table's entry for quit has it; passing true would announce an answer that the
    // operation does not have.
    Invoke(NewRequest(QStringLiteral("quit")), false);
}

// Both arrays are turned into values while the request is built, and a TROValue holds its own
// items. The caller may therefore release the arrays once this returns, although the answer comes
// later.
void Tservicetelvo_AsyncProxy::Invoke_getAuditData(const integers *internetrecordids,
                                                   const integers *internetpatientids)
{
    Invoke(WithParameters(NewRequest(QStringLiteral("getAuditData")),
                          {ArrayParameter("internetrecordids", internetrecordids),
                           ArrayParameter("internetpatientids", internetpatientids)}),
           true);
}

// The two save operations have answers of the same shape but different names, so the Retrieve_
// method has to match the Invoke_ method that was used; the reader could not tell them apart.
bool Tservicetelvo_AsyncProxy::Retrieve_SaveSerialSpirometryRecordUnEncrypted(
    std::unique_ptr<ttelvosays> &messageforuser, int32_t &replacedrecordid,
    int32_t &replacedinternetpatientid)
{
    return ReadSavedAnswer([&] { return Retrieve(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted")); },
                           messageforuser, replacedrecordid, replacedinternetpatientid);
}

bool Tservicetelvo_AsyncProxy::Retrieve_saveserialspirometryrecord(
    std::unique_ptr<ttelvosays> &messageforuser, int32_t &replacedrecordid,
    int32_t &replacedinternetpatientid)
{
    return ReadSavedAnswer([&] { return Retrieve(QStringLiteral("saveserialspirometryrecord")); },
                           messageforuser, replacedrecordid, replacedinternetpatientid);
}

bool Tservicetelvo_AsyncProxy::Retrieve_searchbycurrentuser(std::unique_ptr<ttelvoopenfiles> &records,
                                                            std::unique_ptr<ttelvosays> &messageforuser)
{
    // Retrieve runs inside the reader, after records and messageforuser have been cleared. If it
    // raises, both are therefore nothing and do not keep an earlier search's content.
    return ReadRecordsAnswer([&] { return Retrieve(QStringLiteral("searchbycurrentuser")); }, records,
                             messageforuser);
}

bool Tservicetelvo_AsyncProxy::Retrieve_getspirometryrecord(Binary &txf,
                                                            std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadBinaryAnswer([&] { return Retrieve(QStringLiteral("getspirometryrecord")); }, Txf, txf,
                            messageforuser);
}

bool Tservicetelvo_AsyncProxy::Retrieve_getpatientslastspirometryrecord(
    Binary &txf, std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadBinaryAnswer([&] { return Retrieve(QStringLiteral("getpatientslastspirometryrecord")); }, Txf,
                            txf, messageforuser);
}

bool Tservicetelvo_AsyncProxy::Retrieve_backupPersonalDetailsFile(std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadSaysAnswer([&] { return Retrieve(QStringLiteral("backupPersonalDetailsFile")); },
                          messageforuser);
}

bool Tservicetelvo_AsyncProxy::Retrieve_restorePersonalDetailsFile(
    Binary &mangledfile, std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadBinaryAnswer([&] { return Retrieve(QStringLiteral("restorePersonalDetailsFile")); },
                            MangledFile, mangledfile, messageforuser);
}

// Backups is deduced as the array type just as in the synchronous method; an absent or nil array
// is handled by the reader and not treated as an error by the lookup.
bool Tservicetelvo_AsyncProxy::Retrieve_listPersonalDetailsFileBackupsForUser(
    std::unique_ptr<ttelvopersonaldetailsfilebackups> &backups, std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadArrayAnswer([&] { return Retrieve(QStringLiteral("listPersonalDetailsFileBackupsForUser")); },
                           QStringLiteral("backups"), backups, messageforuser);
}

bool Tservicetelvo_AsyncProxy::Retrieve_getPatientData(Binary &patientdata,
                                                       std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadBinaryAnswer([&] { return Retrieve(QStringLiteral("getPatientData")); }, PatientData,
                            patientdata, messageforuser);
}

// Unlike messageforuser, returnedinternetpatientid is not cleared, so it is meaningful only once
// this has returned normally.
bool Tservicetelvo_AsyncProxy::Retrieve_setPatientData(std::unique_ptr<ttelvosays> &messageforuser,
                                                       int32_t &returnedinternetpatientid)
{
    return ReadPatientSetAnswer([&] { return Retrieve(QStringLiteral("setPatientData")); }, messageforuser,
                                returnedinternetpatientid);
}

bool Tservicetelvo_AsyncProxy::Retrieve_setPatientDataUnEncrypted(std::unique_ptr<ttelvosays> &messageforuser,
                                                                  int32_t &returnedinternetpatientid)
{
    return ReadPatientSetAnswer([&] { return Retrieve(QStringLiteral("setPatientDataUnEncrypted")); },
                                messageforuser, returnedinternetpatientid);
}

bool Tservicetelvo_AsyncProxy::Retrieve_getusers(std::unique_ptr<ttelvouseractivities> &users,
                                                 std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadArrayAnswer([&] { return Retrieve(QStringLiteral("getusers")); }, QStringLiteral("users"),
                           users, messageforuser);
}

bool Tservicetelvo_AsyncProxy::Retrieve_searchbyuser(std::unique_ptr<ttelvoopenfiles> &records,
                                                     std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadRecordsAnswer([&] { return Retrieve(QStringLiteral("searchbyuser")); }, records,
                             messageforuser);
}

bool Tservicetelvo_AsyncProxy::Retrieve_searchbynegativegoldstandard(
    std::unique_ptr<ttelvoopenfiles> &records, std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadRecordsAnswer([&] { return Retrieve(QStringLiteral("searchbynegativegoldstandard")); },
                             records, messageforuser);
}

bool Tservicetelvo_AsyncProxy::Retrieve_searchbypositivegoldstandard(
    std::unique_ptr<ttelvoopenfiles> &records, std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadRecordsAnswer([&] { return Retrieve(QStringLiteral("searchbypositivegoldstandard")); },
                             records, messageforuser);
}

bool Tservicetelvo_AsyncProxy::Retrieve_searchbyagent(std::unique_ptr<ttelvoopenfiles> &records,
                                                      std::unique_ptr<ttelvosays> &messageforuser)
{
    return ReadRecordsAnswer([&] { return Retrieve(QStringLiteral("searchbyagent")); }, records,
                             messageforuser);
}

// The message comes first in this signature but second in the reader's, as in the synchronous
// getAuditData.
bool Tservicetelvo_AsyncProxy::Retrieve_getAuditData(std::unique_ptr<ttelvosays> &messageforuser,
                                                     Binary &auditdata)
{
    return ReadBinaryAnswer([&] { return Retrieve(QStringLiteral("getAuditData")); }, AuditData, auditdata,
                            messageforuser);
}

// Works as Coservicelogin_Async::Create does. Given the same message and channel, proxies of both
// services share them.
std::shared_ptr<Iservicetelvo_Async>
Coservicetelvo_Async::Create(std::shared_ptr<IROMessage> message,
                             std::shared_ptr<IROTransportChannel> channel)
{
    return std::make_shared<Tservicetelvo_AsyncProxy>(std::move(message), std::move(channel));
}
