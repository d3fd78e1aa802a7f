/*
 * Gives a client typed C++ calls for the server's operations, so that a caller deals in ids, texts
 * and objects rather than in messages. A proxy is built over a message format and a transport
 * channel. The synchronous one returns the result and fills the out-parameters within one call;
 * the asynchronous one splits a call into an Invoke_ method, which takes the inputs, and a
 * Retrieve_ method, which hands over the outputs and so has to come after it. Beside the classes
 * stands a table that describes the same operations as data, looked up by name.
 */
#pragma once
// The record server's service interface: the library "telvo" with its two services, "servicelogin" (log-on
// and liveness) and "servicetelvo" (records, patient data, backups, searches, audit data). For each
// service a synchronous interface with its proxy, and an asynchronous interface with its proxy and
// factory. Operation and parameter names are the server's, letter for letter; parameters are written in
// the order below and answers read by name.
//
// Binary values: nothing (std::nullopt) differs from an empty byte stream. Out-parameters of structure,
// array or Binary type are set to nothing before the answer is read; what is read belongs to the caller.

#include "protocol/roexceptions.h"
#include "protocol/roproxy.h"
#include "protocol/telvo_intf_types.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A forward declaration is enough, as this header only passes shared pointers to the channel; code
// that uses the channel itself needs the full type.
class IROTransportChannel;

using Binary = std::optional<QByteArray>;

// Constant facts about the library, all static, so no object of it is needed.
class TLibraryAttributes
{
public:
    static QString LibraryName() { return QStringLiteral("telvo"); }
    static QString DefaultNamespace() { return QStringLiteral("telvo"); }
    static QString TargetNamespace() { return QStringLiteral("telvo"); }
    static QString LibraryUID() { return QStringLiteral("{153EEE10-19C9-4540-9152-7BA421EB86A8}"); }
    static QString RodlName() { return QStringLiteral("NewLibrary.rodl"); }
    static QString Documentation() { return QString(); }
    // With a count of zero there is no valid index for the two lookups below; they ignore the
    // index they get and return a null string.
    static int GetAttributeCount() { return 0; }
    static QString GetAttributeName(int) { return QString(); }
    static QString GetAttributeValue(int) { return QString(); }
};

// One parameter of an operation: its name and type ("Integer", "AnsiString", "Boolean", "Binary", or the
// name of a structure or array type).
struct TROParameterInfo
{
    // Has to match the server's spelling, letter case included, because answers are read by name.
    QString Name;
    QString Type;
};

// How large a request of an operation may be: a small call's, one carrying the centre's many ids, or one
// carrying a record, a backup or a patient's details, which only the message's own cap bounds.
enum class TRORequestSize
{
    // The mildest class and the default of TROOperationInfo::RequestSize, so an operation that
    // carries more has to state it in its table entry.
    Small,
    ManyIds,
    Document
};

// One operation of the library as a server sees it: what a request carries and what its answer holds, in
// the order they are written. An operation without an answer expects none.
struct TROOperationInfo
{
    // Together with Name this is the key of the two-argument lookup; the one-argument lookup goes
    // by Name alone.
    QString Service;
    QString Name;
    // The order of the list is part of the contract: moving an entry changes the order in which
    // the request is described as written.
    QList<TROParameterInfo> In;
    // Describes what comes back, which covers out-parameters: for login that includes the
    // structure handed over as logininfo.
    QList<TROParameterInfo> Answer;
    // True unless an entry says otherwise, so an operation that sends nothing back has to clear
    // it.
    bool AnswerExpected = true;
    // The operation only reads (liveness, searches, fetches): a client may send it again when a connection
    // fails under it, which it never does with one that changes what the server holds.
    bool ChangesNothing = false;
    // Left at the default, an entry describes a small call; one that uploads a record or a backup
    // needs Document instead.
    TRORequestSize RequestSize = TRORequestSize::Small;
};

// Every operation of both services, in table order ("servicelogin" first).
const QList<TROOperationInfo> &TelvoOperations();
// The operation of that service and name (exact letter case); nullptr when there is none.
const TROOperationInfo *FindTelvoOperation(const QString &service, const QString &name);
// The operation of that name in either service (no two share a name); nullptr when there is none.
const TROOperationInfo *FindTelvoOperation(const QString &name);

// What a caller needs to log on and to test the connection, free of any message or channel detail.
// Code written against it can take the proxy or another implementation, and the virtual destructor
// lets either be deleted through this type.
class Iservicelogin
{
public:
    virtual ~Iservicelogin() = default;
    // The answer has two parts: the returned bool and the logininfo object, which holds the
    // session id, user id, roles and a text and URL for the user. The caller should test logininfo
    // before using it, since it can be left empty. An absent password (std::nullopt) is not the
    // same input as an empty one.
    virtual bool login(const QString &email, const Binary &password, int32_t telvoversion,
                       std::unique_ptr<ttelvologininfo> &logininfo) = 0;
    // Has neither result nor out-parameter, so a caller learns nothing from the server's side by
    // it.
    virtual void logout() = 0;
    // Takes no input and hands back a text, unlike checkdatabase, which answers with a plain yes
    // or no.
    virtual QString responding() = 0;
    virtual bool checkdatabase() = 0;
};

// Joins the general call machinery of TROProxy to the typed interface, so one object can be handed
// out as an Iservicelogin while the base deals with message and channel.
class Tservicelogin_Proxy : public TROProxy, public Iservicelogin
{
public:
    // Both arguments are shared pointers, so the caller may keep its own references and hand the
    // same channel to a proxy of the other service.
    Tservicelogin_Proxy(std::shared_ptr<IROMessage> message, std::shared_ptr<IROTransportChannel> channel);
    bool login(const QString &email, const Binary &password, int32_t telvoversion,
               std::unique_ptr<ttelvologininfo> &logininfo) override;
    void logout() override;
    QString responding() override;
    bool checkdatabase() override;

protected:
    // Answers, by operation name, whether a request may be sent again after a broken connection. A
    // wrong true for an operation that changes data could make the server carry it out twice; a
    // wrong false only costs the repeat.
    bool ChangesNothing(const QString &operation) const override;
};

// The log-on service with sending and receiving apart. The base is virtual so that a class which
// also reaches IROAsyncInterface through another virtual path holds a single copy of it.
class Iservicelogin_Async : public virtual IROAsyncInterface
{
public:
    // Takes only the inputs of the synchronous login; the bool and logininfo are collected later
    // through Retrieve_login.
    virtual void Invoke_login(const QString &email, const Binary &password, int32_t telvoversion) = 0;
    // There is no Retrieve_ method to pair with this one, as logout has no result to collect.
    virtual void Invoke_logout() = 0;
    virtual void Invoke_responding() = 0;
    virtual void Invoke_checkdatabase() = 0;
    // Returns what the synchronous login would return and passes ownership of the structure to the
    // caller through logininfo. It takes no inputs, so it relies on the Invoke_login made earlier
    // on the same object.
    virtual bool Retrieve_login(std::unique_ptr<ttelvologininfo> &logininfo) = 0;
    virtual QString Retrieve_responding() = 0;
    virtual bool Retrieve_checkdatabase() = 0;
};

// Counterpart of Tservicelogin_Proxy for split calls: TROAsyncProxy supplies the machinery and
// this class the typed pairs of methods.
class Tservicelogin_AsyncProxy : public TROAsyncProxy, public Iservicelogin_Async
{
public:
    Tservicelogin_AsyncProxy(std::shared_ptr<IROMessage> message,
                             std::shared_ptr<IROTransportChannel> channel);
    void Invoke_login(const QString &email, const Binary &password, int32_t telvoversion) override;
    void Invoke_logout() override;
    void Invoke_responding() override;
    void Invoke_checkdatabase() override;
    bool Retrieve_login(std::unique_ptr<ttelvologininfo> &logininfo) override;
    QString Retrieve_responding() override;
    bool Retrieve_checkdatabase() override;

protected:
    // Has to agree with the synchronous proxy's answer for the same operation, since the danger of
    // sending a change twice does not depend on how the call is made.
    bool ChangesNothing(const QString &operation) const override;
};

// Lets a caller obtain the asynchronous service without naming the proxy class: what comes back is
// the interface, held by a shared pointer.
class Coservicelogin_Async
{
public:
    // Raises EROException when the message format or the channel is missing.
    static std::shared_ptr<Iservicelogin_Async> Create(std::shared_ptr<IROMessage> message,
                                                       std::shared_ptr<IROTransportChannel> channel);
};

// The working service for records, patients, backups and searches. Apart from quit, every
// operation returns a bool and also fills messageforuser, a text with a URL, so a caller has two
// things to look at after a call. Ids are plain int32_t throughout, so the compiler does not
// notice a record id given where a patient id belongs.
class Iservicetelvo
{
public:
    virtual ~Iservicetelvo() = default;
    // Has the very same parameters as saveserialspirometryrecord, so calling the wrong one of the
    // two compiles without complaint; the operation name alone tells them apart.
    virtual bool SaveSerialSpirometryRecordUnEncrypted(const Binary &txf,
                                                       std::unique_ptr<ttelvosays> &messageforuser,
                                                       int32_t &replacedrecordid,
                                                       int32_t &replacedinternetpatientid) = 0;
    // The input is one byte stream; the two ids come back as separate out-parameters, record id
    // first and patient id second. Swapping the variables at the call would go unnoticed, both
    // being int32_t.
    virtual bool saveserialspirometryrecord(const Binary &txf, std::unique_ptr<ttelvosays> &messageforuser,
                                            int32_t &replacedrecordid,
                                            int32_t &replacedinternetpatientid) = 0;
    // Takes no user id, in contrast to searchbyuser; the only inputs to the call are the ones the
    // proxy itself supplies.
    virtual bool searchbycurrentuser(std::unique_ptr<ttelvoopenfiles> &records,
                                     std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // Wants a record id, such as the recordid found in the entries of a search result.
    virtual bool getspirometryrecord(int32_t recordid, Binary &txf,
                                     std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // Wants a patient id instead of a record id, though its signature is otherwise that of
    // getspirometryrecord.
    virtual bool getpatientslastspirometryrecord(int32_t internetpatientid, Binary &txf,
                                                 std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // Does not hand back the id of the new backup. To restore it later, a caller finds the id
    // through listPersonalDetailsFileBackupsForUser.
    virtual bool backupPersonalDetailsFile(const QString &description, const Binary &mangledfile,
                                           std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // The backupid is the one carried by a listed backup, next to its date and description. An
    // absent mangledfile and an empty one are different answers, so test the optional before using
    // the bytes.
    virtual bool restorePersonalDetailsFile(int32_t backupid, Binary &mangledfile,
                                            std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // Supplies the ids that restorePersonalDetailsFile needs; the list object belongs to the
    // caller and may be left empty.
    virtual bool
    listPersonalDetailsFileBackupsForUser(std::unique_ptr<ttelvopersonaldetailsfilebackups> &backups,
                                          std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // Reads by patient id what setPatientData writes; the two use the same Binary type for the
    // data.
    virtual bool getPatientData(int32_t internetpatientid, Binary &patientdata,
                                std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // The id goes in by value and comes back in a parameter of its own, so the caller's variable
    // stays as it was. Code that goes on working with the patient should look at
    // returnedinternetpatientid.
    virtual bool setPatientData(int32_t internetpatientid, const Binary &patientdata,
                                std::unique_ptr<ttelvosays> &messageforuser,
                                int32_t &returnedinternetpatientid) = 0;
    // Same parameters as setPatientData, so here too only the name guards against picking the
    // wrong operation.
    virtual bool setPatientDataUnEncrypted(int32_t internetpatientid, const Binary &patientdata,
                                           std::unique_ptr<ttelvosays> &messageforuser,
                                           int32_t &returnedinternetpatientid) = 0;
    // Each activity entry carries a userid, which is the value searchbyuser takes, along with
    // record counts and the dates of the first and last record.
    virtual bool getusers(std::unique_ptr<ttelvouseractivities> &users,
                          std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // Returns the same list type as the other searches, so one piece of code can show the results
    // of them all.
    virtual bool searchbyuser(int32_t userid, std::unique_ptr<ttelvoopenfiles> &records,
                              std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // The only search with a number of days as input; its positive counterpart below takes none.
    virtual bool searchbynegativegoldstandard(int32_t restdaysrequired,
                                              std::unique_ptr<ttelvoopenfiles> &records,
                                              std::unique_ptr<ttelvosays> &messageforuser) = 0;
    virtual bool searchbypositivegoldstandard(std::unique_ptr<ttelvoopenfiles> &records,
                                              std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // The agent is passed as free text, not as an id.
    virtual bool searchbyagent(const QString &agent, std::unique_ptr<ttelvoopenfiles> &records,
                               std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // The one operation here without result or message, so it has no Retrieve_ method in the
    // asynchronous interface either.
    virtual void quit() = 0;
    // Here messageforuser stands before the Binary, the reverse of getspirometryrecord and
    // getPatientData; the order follows the server's and must stay. The two id lists are pointers
    // to const, so the call cannot alter them, and both have the same type: records first,
    // patients second.
    virtual bool getAuditData(const integers *internetrecordids, const integers *internetpatientids,
                              std::unique_ptr<ttelvosays> &messageforuser, Binary &auditdata) = 0;
};

// The synchronous client side of Iservicetelvo, built on TROProxy in the same way as the log-on
// proxy. A new operation has to be added to the interface, here, in the asynchronous pair and in
// the operation table, or the descriptions drift apart.
class Tservicetelvo_Proxy : public TROProxy, public Iservicetelvo
{
public:
    Tservicetelvo_Proxy(std::shared_ptr<IROMessage> message, std::shared_ptr<IROTransportChannel> channel);
    bool SaveSerialSpirometryRecordUnEncrypted(const Binary &txf, std::unique_ptr<ttelvosays> &messageforuser,
                                               int32_t &replacedrecordid,
                                               int32_t &replacedinternetpatientid) override;
    bool saveserialspirometryrecord(const Binary &txf, std::unique_ptr<ttelvosays> &messageforuser,
                                    int32_t &replacedrecordid, int32_t &replacedinternetpatientid) override;
    bool searchbycurrentuser(std::unique_ptr<ttelvoopenfiles> &records,
                             std::unique_ptr<ttelvosays> &messageforuser) override;
    bool getspirometryrecord(int32_t recordid, Binary &txf,
                             std::unique_ptr<ttelvosays> &messageforuser) override;
    bool getpatientslastspirometryrecord(int32_t internetpatientid, Binary &txf,
                                         std::unique_ptr<ttelvosays> &messageforuser) override;
    bool backupPersonalDetailsFile(const QString &description, const Binary &mangledfile,
                                   std::unique_ptr<ttelvosays> &messageforuser) override;
    bool restorePersonalDetailsFile(int32_t backupid, Binary &mangledfile,
                                    std::unique_ptr<ttelvosays> &messageforuser) override;
    bool listPersonalDetailsFileBackupsForUser(std::unique_ptr<ttelvopersonaldetailsfilebackups> &backups,
                                               std::unique_ptr<ttelvosays> &messageforuser) override;
    bool getPatientData(int32_t internetpatientid, Binary &patientdata,
                        std::unique_ptr<ttelvosays> &messageforuser) override;
    bool setPatientData(int32_t internetpatientid, const Binary &patientdata,
                        std::unique_ptr<ttelvosays> &messageforuser,
                        int32_t &returnedinternetpatientid) override;
    bool setPatientDataUnEncrypted(int32_t internetpatientid, const Binary &patientdata,
                                   std::unique_ptr<ttelvosays> &messageforuser,
                                   int32_t &returnedinternetpatientid) override;
    bool getusers(std::unique_ptr<ttelvouseractivities> &users,
                  std::unique_ptr<ttelvosays> &messageforuser) override;
    bool searchbyuser(int32_t userid, std::unique_ptr<ttelvoopenfiles> &records,
                      std::unique_ptr<ttelvosays> &messageforuser) override;
    bool searchbynegativegoldstandard(int32_t restdaysrequired, std::unique_ptr<ttelvoopenfiles> &records,
                                      std::unique_ptr<ttelvosays> &messageforuser) override;
    bool searchbypositivegoldstandard(std::unique_ptr<ttelvoopenfiles> &records,
                                      std::unique_ptr<ttelvosays> &messageforuser) override;
    bool searchbyagent(const QString &agent, std::unique_ptr<ttelvoopenfiles> &records,
                       std::unique_ptr<ttelvosays> &messageforuser) override;
    void quit() override;
    bool getAuditData(const integers *internetrecordids, const integers *internetpatientids,
                      std::unique_ptr<ttelvosays> &messageforuser, Binary &auditdata) override;

protected:
    // Decides per operation name whether a repeat is allowed. Searches and fetches qualify; saving
    // a record, storing a backup or setting patient data must answer false, as a request whose
    // answer was lost may already have been carried out.
    bool ChangesNothing(const QString &operation) const override;
};

// The record service with split calls: each Invoke_ takes the inputs of the synchronous method in
// their order, and its Retrieve_ the out-parameters in theirs. For example
// getspirometryrecord(recordid, txf, messageforuser) becomes Invoke_getspirometryrecord(recordid)
// and Retrieve_getspirometryrecord(txf, messageforuser).
class Iservicetelvo_Async : public virtual IROAsyncInterface
{
public:
    virtual void Invoke_SaveSerialSpirometryRecordUnEncrypted(const Binary &txf) = 0;
    virtual void Invoke_saveserialspirometryrecord(const Binary &txf) = 0;
    virtual void Invoke_searchbycurrentuser() = 0;
    virtual void Invoke_getspirometryrecord(int32_t recordid) = 0;
    virtual void Invoke_getpatientslastspirometryrecord(int32_t internetpatientid) = 0;
    // Only the success flag and a message come back for this one, so the description and file are
    // not returned by its Retrieve_ method.
    virtual void Invoke_backupPersonalDetailsFile(const QString &description, const Binary &mangledfile) = 0;
    virtual void Invoke_restorePersonalDetailsFile(int32_t backupid) = 0;
    virtual void Invoke_listPersonalDetailsFileBackupsForUser() = 0;
    virtual void Invoke_getPatientData(int32_t internetpatientid) = 0;
    // The id given here is not repeated at retrieval; Retrieve_setPatientData reports one of its
    // own.
    virtual void Invoke_setPatientData(int32_t internetpatientid, const Binary &patientdata) = 0;
    virtual void Invoke_setPatientDataUnEncrypted(int32_t internetpatientid, const Binary &patientdata) = 0;
    virtual void Invoke_getusers() = 0;
    virtual void Invoke_searchbyuser(int32_t userid) = 0;
    virtual void Invoke_searchbynegativegoldstandard(int32_t restdaysrequired) = 0;
    virtual void Invoke_searchbypositivegoldstandard() = 0;
    virtual void Invoke_searchbyagent(const QString &agent) = 0;
    // Complete in itself: no Retrieve_quit exists to wait for.
    virtual void Invoke_quit() = 0;
    // Keeps the inputs' order of the synchronous form, record ids before patient ids.
    virtual void Invoke_getAuditData(const integers *internetrecordids,
                                     const integers *internetpatientids) = 0;

    // Must follow the Invoke_ of the same name. The twin below has the same signature, so a
    // mismatched pair would compile.
    virtual bool Retrieve_SaveSerialSpirometryRecordUnEncrypted(std::unique_ptr<ttelvosays> &messageforuser,
                                                                int32_t &replacedrecordid,
                                                                int32_t &replacedinternetpatientid) = 0;
    virtual bool Retrieve_saveserialspirometryrecord(std::unique_ptr<ttelvosays> &messageforuser,
                                                     int32_t &replacedrecordid,
                                                     int32_t &replacedinternetpatientid) = 0;
    virtual bool Retrieve_searchbycurrentuser(std::unique_ptr<ttelvoopenfiles> &records,
                                              std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // The record id is not among the parameters, so a caller with several fetches has to remember
    // which id it asked for.
    virtual bool Retrieve_getspirometryrecord(Binary &txf, std::unique_ptr<ttelvosays> &messageforuser) = 0;
    virtual bool Retrieve_getpatientslastspirometryrecord(Binary &txf,
                                                          std::unique_ptr<ttelvosays> &messageforuser) = 0;
    virtual bool Retrieve_backupPersonalDetailsFile(std::unique_ptr<ttelvosays> &messageforuser) = 0;
    virtual bool Retrieve_restorePersonalDetailsFile(Binary &mangledfile,
                                                     std::unique_ptr<ttelvosays> &messageforuser) = 0;
    virtual bool
    Retrieve_listPersonalDetailsFileBackupsForUser(std::unique_ptr<ttelvopersonaldetailsfilebackups> &backups,
                                                   std::unique_ptr<ttelvosays> &messageforuser) = 0;
    virtual bool Retrieve_getPatientData(Binary &patientdata,
                                         std::unique_ptr<ttelvosays> &messageforuser) = 0;
    virtual bool Retrieve_setPatientData(std::unique_ptr<ttelvosays> &messageforuser,
                                         int32_t &returnedinternetpatientid) = 0;
    virtual bool Retrieve_setPatientDataUnEncrypted(std::unique_ptr<ttelvosays> &messageforuser,
                                                    int32_t &returnedinternetpatientid) = 0;
    virtual bool Retrieve_getusers(std::unique_ptr<ttelvouseractivities> &users,
                                   std::unique_ptr<ttelvosays> &messageforuser) = 0;
    virtual bool Retrieve_searchbyuser(std::unique_ptr<ttelvoopenfiles> &records,
                                       std::unique_ptr<ttelvosays> &messageforuser) = 0;
    virtual bool Retrieve_searchbynegativegoldstandard(std::unique_ptr<ttelvoopenfiles> &records,
                                                       std::unique_ptr<ttelvosays> &messageforuser) = 0;
    virtual bool Retrieve_searchbypositivegoldstandard(std::unique_ptr<ttelvoopenfiles> &records,
                                                       std::unique_ptr<ttelvosays> &messageforuser) = 0;
    virtual bool Retrieve_searchbyagent(std::unique_ptr<ttelvoopenfiles> &records,
                                        std::unique_ptr<ttelvosays> &messageforuser) = 0;
    // Keeps the message before the data, as in the synchronous getAuditData.
    virtual bool Retrieve_getAuditData(std::unique_ptr<ttelvosays> &messageforuser, Binary &auditdata) = 0;
};

// Implements the split calls over TROAsyncProxy. Its public methods mirror Iservicetelvo_Async one
// for one, and override makes the compiler reject a signature that no longer matches.
class Tservicetelvo_AsyncProxy : public TROAsyncProxy, public Iservicetelvo_Async
{
public:
    Tservicetelvo_AsyncProxy(std::shared_ptr<IROMessage> message,
                             std::shared_ptr<IROTransportChannel> channel);

    void Invoke_SaveSerialSpirometryRecordUnEncrypted(const Binary &txf) override;
    void Invoke_saveserialspirometryrecord(const Binary &txf) override;
    void Invoke_searchbycurrentuser() override;
    void Invoke_getspirometryrecord(int32_t recordid) override;
    void Invoke_getpatientslastspirometryrecord(int32_t internetpatientid) override;
    void Invoke_backupPersonalDetailsFile(const QString &description, const Binary &mangledfile) override;
    void Invoke_restorePersonalDetailsFile(int32_t backupid) override;
    void Invoke_listPersonalDetailsFileBackupsForUser() override;
    void Invoke_getPatientData(int32_t internetpatientid) override;
    void Invoke_setPatientData(int32_t internetpatientid, const Binary &patientdata) override;
    void Invoke_setPatientDataUnEncrypted(int32_t internetpatientid, const Binary &patientdata) override;
    void Invoke_getusers() override;
    void Invoke_searchbyuser(int32_t userid) override;
    void Invoke_searchbynegativegoldstandard(int32_t restdaysrequired) override;
    void Invoke_searchbypositivegoldstandard() override;
    void Invoke_searchbyagent(const QString &agent) override;
    void Invoke_quit() override;
    void Invoke_getAuditData(const integers *internetrecordids, const integers *internetpatientids) override;

    bool Retrieve_SaveSerialSpirometryRecordUnEncrypted(std::unique_ptr<ttelvosays> &messageforuser,
                                                        int32_t &replacedrecordid,
                                                        int32_t &replacedinternetpatientid) override;
    bool Retrieve_saveserialspirometryrecord(std::unique_ptr<ttelvosays> &messageforuser,
                                             int32_t &replacedrecordid,
                                             int32_t &replacedinternetpatientid) override;
    bool Retrieve_searchbycurrentuser(std::unique_ptr<ttelvoopenfiles> &records,
                                      std::unique_ptr<ttelvosays> &messageforuser) override;
    bool Retrieve_getspirometryrecord(Binary &txf, std::unique_ptr<ttelvosays> &messageforuser) override;
    bool Retrieve_getpatientslastspirometryrecord(Binary &txf,
                                                  std::unique_ptr<ttelvosays> &messageforuser) override;
    bool Retrieve_backupPersonalDetailsFile(std::unique_ptr<ttelvosays> &messageforuser) override;
    bool Retrieve_restorePersonalDetailsFile(Binary &mangledfile,
                                             std::unique_ptr<ttelvosays> &messageforuser) override;
    bool
    Retrieve_listPersonalDetailsFileBackupsForUser(std::unique_ptr<ttelvopersonaldetailsfilebackups> &backups,
                                                   std::unique_ptr<ttelvosays> &messageforuser) override;
    bool Retrieve_getPatientData(Binary &patientdata, std::unique_ptr<ttelvosays> &messageforuser) override;
    bool Retrieve_setPatientData(std::unique_ptr<ttelvosays> &messageforuser,
                                 int32_t &returnedinternetpatientid) override;
    bool Retrieve_setPatientDataUnEncrypted(std::unique_ptr<ttelvosays> &messageforuser,
                                            int32_t &returnedinternetpatientid) override;
    bool Retrieve_getusers(std::unique_ptr<ttelvouseractivities> &users,
                           std::unique_ptr<ttelvosays> &messageforuser) override;
    bool Retrieve_searchbyuser(std::unique_ptr<ttelvoopenfiles> &records,
                               std::unique_ptr<ttelvosays> &messageforuser) override;
    bool Retrieve_searchbynegativegoldstandard(std::unique_ptr<ttelvoopenfiles> &records,
                                               std::unique_ptr<ttelvosays> &messageforuser) override;
    bool Retrieve_searchbypositivegoldstandard(std::unique_ptr<ttelvoopenfiles> &records,
                                               std::unique_ptr<ttelvosays> &messageforuser) override;
    bool Retrieve_searchbyagent(std::unique_ptr<ttelvoopenfiles> &records,
                                std::unique_ptr<ttelvosays> &messageforuser) override;
    bool Retrieve_getAuditData(std::unique_ptr<ttelvosays> &messageforuser, Binary &auditdata) override;

protected:
    // Must give the same answers as Tservicetelvo_Proxy, so that a change is not repeated merely
    // because it was sent asynchronously.
    bool ChangesNothing(const QString &operation) const override;
};

// Factory for the record service, shaped like Coservicelogin_Async, so that callers depend on the
// interface and not on the proxy.
class Coservicetelvo_Async
{
public:
    // Raises EROException when the message format or the channel is missing.
    static std::shared_ptr<Iservicetelvo_Async> Create(std::shared_ptr<IROMessage> message,
                                                       std::shared_ptr<IROTransportChannel> channel);
};
