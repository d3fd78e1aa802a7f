// Every operation of both services against the operation table: each proxy writes exactly the table's
// parameters, names letter for letter and in order, and reads every value of the table's answer.

#include "serverfixtures.h"

#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The table's name of a written value's type.
QString TypeOf(const TROValue &value)
{
    // Structures and arrays are told apart by the type name they carry. A value without one takes
    // the name of its value type, so both kinds yield one string that can be compared with the
    // table.
    return value.TypeName().isEmpty() ? ROValueTypeName(value.Type()) : value.TypeName();
}

// A value of the table's type with something in it.
TROValue SampleValue(const TROParameterInfo &parameter)
{
    // The values are picked to be recognised on arrival: the retrieving cases look for the integer
    // 1, the text "text" and a true result, none of which a default-initialised variable would
    // hold.
    const QString &type = parameter.Type;
    if (type == QLatin1String("Integer"))
        return TROValue::Integer(parameter.Name, 1);
    if (type == QLatin1String("Boolean"))
        return TROValue::Boolean(parameter.Name, true);
    if (type == QLatin1String("AnsiString"))
        return TROValue::AnsiString(parameter.Name, QStringLiteral("text"));
    // The length is passed because the first byte is zero. Read as a C string, the literal would
    // end there and give an empty value.
    if (type == QLatin1String("Binary"))
        return TROValue::Binary(parameter.Name, QByteArray("\x00\x01", 2));
    // A default structure will do, since the cases ask whether the object arrived and not what its
    // fields hold.
    if (type == QLatin1String("ttelvologininfo"))
        return ttelvologininfo().ToValue(parameter.Name);
    if (type == QLatin1String("ttelvosays"))
        return ttelvosays().ToValue(parameter.Name);
    // A type name not matched above is taken for an array type and answered with an array without
    // elements. A new scalar or structure type in the table therefore needs its own branch above.
    return TROValue::Array(parameter.Name, type);
}

// The answer's out-parameters that are objects (structures, arrays, Binary): a retrieve must hand each over.
int ObjectCount(const QList<TROParameterInfo> &answer)
{
    int count = 0;
    // Result is left out because it comes back as the function's return value, and integers
    // because they are checked by value. An answer of Result, one ttelvosays and two Integers
    // counts 1.
    for (const TROParameterInfo &p : answer)
        count += p.Name != QLatin1String("Result") && p.Type != QLatin1String("Integer") ? 1 : 0;
    return count;
}

// Counts the arguments that hold something, whether they are smart pointers or a Binary, as both
// can be tested as a condition. The fold starts from 0, so an r that arrived and an s that did not
// give 0 + 1 + 0 = 1.
template <class... T> int Present(const T &...objects)
{
    return (0 + ... + (objects ? 1 : 0));
}

// How one operation is sent and how its answer is fetched. Both functions take both proxies, so
// that operations of either service fit one map; a case leaves the proxy it does not need unnamed.
struct TOperationCase
{
    // The arguments passed here are arbitrary: the table test compares the names and types of what
    // was written, not the values.
    std::function<void(Iservicelogin_Async &, Iservicetelvo_Async &)> Invoke;
    // Retrieves the answer; the number of object out-parameters it received.
    std::function<int(Iservicelogin_Async &, Iservicetelvo_Async &)> Retrieve;
};

using L = Iservicelogin_Async;
using T = Iservicetelvo_Async;

// The keys must match the table's operation names letter for letter, because the test looks each
// case up by that name.
std::map<QString, TOperationCase> OperationCases()
{
    // Static because the getAuditData case takes its address inside a lambda that runs after this
    // function has returned.
    static integers ids;
    std::map<QString, TOperationCase> cases;
    // Operations whose retrieve functions have the same signature share one helper, which takes
    // the member function to call. The bool it returns is dropped; the count of objects received
    // is what the test judges.
    const auto records =
        [](bool (T::*retrieve)(std::unique_ptr<ttelvoopenfiles> &, std::unique_ptr<ttelvosays> &)) {
            // The member pointer is captured by copy, as the helper's parameter is gone by the
            // time the returned lambda runs.
            return [retrieve](L &, T &t) {
                std::unique_ptr<ttelvoopenfiles> r;
                std::unique_ptr<ttelvosays> s;
                (t.*retrieve)(r, s);
                return Present(r, s);
            };
        };
    const auto binary = [](bool (T::*retrieve)(Binary &, std::unique_ptr<ttelvosays> &)) {
        return [retrieve](L &, T &t) {
            Binary b;
            std::unique_ptr<ttelvosays> s;
            (t.*retrieve)(b, s);
            return Present(b, s);
        };
    };
    const auto saved = [](bool (T::*retrieve)(std::unique_ptr<ttelvosays> &, int32_t &, int32_t &)) {
        return [retrieve](L &, T &t) {
            std::unique_ptr<ttelvosays> s;
            int32_t a = 0, b = 0;
            (t.*retrieve)(s, a, b);
            // Both integers start at 0 and the sample answer carries 1 for each. If either is not
            // read, the result is 1 + 100 = 101 instead of 1, which cannot match the expected
            // number of objects.
            return Present(s) + (a == 1 && b == 1 ? 0 : 100);
        };
    };
    const auto patientSet = [](bool (T::*retrieve)(std::unique_ptr<ttelvosays> &, int32_t &)) {
        return [retrieve](L &, T &t) {
            std::unique_ptr<ttelvosays> s;
            int32_t id = 0;
            (t.*retrieve)(s, id);
            // The same check with a single integer: an id left at 0 turns the expected 1 into 101.
            return Present(s) + (id == 1 ? 0 : 100);
        };
    };
    // For operations with nothing to fetch. No retrieve is called, so the test's final check that
    // the proxy is no longer busy must then hold after delivery alone.
    const auto none = [](L &, T &) { return 0; };

    cases["login"] = {[](L &l, T &) { l.Invoke_login(QStringLiteral("a@b"), QByteArray("p"), 2); },
                      [](L &l, T &) {
                          std::unique_ptr<ttelvologininfo> info;
                          // A false result gives -1, which no count of objects can equal, so the
                          // flag is checked together with the structure.
                          return l.Retrieve_login(info) ? Present(info) : -1;
                      }};
    cases["logout"] = {[](L &l, T &) { l.Invoke_logout(); }, none};
    // The answer here is the return value itself, so the text is compared with the sample and 0
    // objects are reported.
    cases["responding"] = {
        [](L &l, T &) { l.Invoke_responding(); },
        [](L &l, T &) { return l.Retrieve_responding() == QLatin1String("text") ? 0 : -1; }};
    cases["checkdatabase"] = {[](L &l, T &) { l.Invoke_checkdatabase(); },
                              [](L &l, T &) { return l.Retrieve_checkdatabase() ? 0 : -1; }};
    cases["SaveSerialSpirometryRecordUnEncrypted"] = {
        [](L &, T &t) { t.Invoke_SaveSerialSpirometryRecordUnEncrypted(QByteArray("txf")); },
        saved(&T::Retrieve_SaveSerialSpirometryRecordUnEncrypted)};
    cases["saveserialspirometryrecord"] = {
        [](L &, T &t) { t.Invoke_saveserialspirometryrecord(QByteArray("txf")); },
        saved(&T::Retrieve_saveserialspirometryrecord)};
    cases["searchbycurrentuser"] = {[](L &, T &t) { t.Invoke_searchbycurrentuser(); },
                                    records(&T::Retrieve_searchbycurrentuser)};
    cases["getspirometryrecord"] = {[](L &, T &t) { t.Invoke_getspirometryrecord(1); },
                                    binary(&T::Retrieve_getspirometryrecord)};
    cases["getpatientslastspirometryrecord"] = {
        [](L &, T &t) { t.Invoke_getpatientslastspirometryrecord(1); },
        binary(&T::Retrieve_getpatientslastspirometryrecord)};
    cases["backupPersonalDetailsFile"] = {
        [](L &, T &t) { t.Invoke_backupPersonalDetailsFile(QStringLiteral("d"), QByteArray("m")); },
        [](L &, T &t) {
            std::unique_ptr<ttelvosays> s;
            t.Retrieve_backupPersonalDetailsFile(s);
            return Present(s);
        }};
    cases["restorePersonalDetailsFile"] = {[](L &, T &t) { t.Invoke_restorePersonalDetailsFile(1); },
                                           binary(&T::Retrieve_restorePersonalDetailsFile)};
    cases["listPersonalDetailsFileBackupsForUser"] = {
        [](L &, T &t) { t.Invoke_listPersonalDetailsFileBackupsForUser(); },
        [](L &, T &t) {
            std::unique_ptr<ttelvopersonaldetailsfilebackups> b;
            std::unique_ptr<ttelvosays> s;
            t.Retrieve_listPersonalDetailsFileBackupsForUser(b, s);
            return Present(b, s);
        }};
    cases["getPatientData"] = {[](L &, T &t) { t.Invoke_getPatientData(1); },
                               binary(&T::Retrieve_getPatientData)};
    cases["setPatientData"] = {[](L &, T &t) { t.Invoke_setPatientData(1, QByteArray("p")); },
                               patientSet(&T::Retrieve_setPatientData)};
    cases["setPatientDataUnEncrypted"] = {
        [](L &, T &t) { t.Invoke_setPatientDataUnEncrypted(1, QByteArray("p")); },
        patientSet(&T::Retrieve_setPatientDataUnEncrypted)};
    cases["getusers"] = {[](L &, T &t) { t.Invoke_getusers(); },
                         [](L &, T &t) {
                             std::unique_ptr<ttelvouseractivities> u;
                             std::unique_ptr<ttelvosays> s;
                             t.Retrieve_getusers(u, s);
                             return Present(u, s);
                         }};
    cases["searchbyuser"] = {[](L &, T &t) { t.Invoke_searchbyuser(1); }, records(&T::Retrieve_searchbyuser)};
    cases["searchbynegativegoldstandard"] = {[](L &, T &t) { t.Invoke_searchbynegativegoldstandard(1); },
                                             records(&T::Retrieve_searchbynegativegoldstandard)};
    cases["searchbypositivegoldstandard"] = {[](L &, T &t) { t.Invoke_searchbypositivegoldstandard(); },
                                             records(&T::Retrieve_searchbypositivegoldstandard)};
    cases["searchbyagent"] = {[](L &, T &t) { t.Invoke_searchbyagent(QStringLiteral("flour")); },
                              records(&T::Retrieve_searchbyagent)};
    cases["quit"] = {[](L &, T &t) { t.Invoke_quit(); }, none};
    // This retrieve takes the ttelvosays before the Binary, the reverse of what the binary helper
    // expects, so it needs a lambda of its own.
    cases["getAuditData"] = {[](L &, T &t) { t.Invoke_getAuditData(&ids, &ids); },
                             [](L &, T &t) {
                                 Binary b;
                                 std::unique_ptr<ttelvosays> s;
                                 t.Retrieve_getAuditData(s, b);
                                 return Present(b, s);
                             }};
    return cases;
}

} // namespace

TEST(ServiceInterface, EveryProxyWritesAndReadsWhatTheOperationTableSays)
{
    const auto cases = OperationCases();
    // Equal sizes, together with the lookup of each table name below, keep the two in step: with
    // distinct names in the table, neither side can hold an operation the other lacks.
    ASSERT_EQ(TelvoOperations().size(), 22);
    ASSERT_EQ(cases.size(), 22u);
    const auto format = std::make_shared<TROBinMessage>();
    for (const TROOperationInfo &operation : TelvoOperations()) {
        SCOPED_TRACE(operation.Name.toStdString());
        const auto found = cases.find(operation.Name);
        ASSERT_NE(found, cases.end());
        // A new channel for each operation starts with no recorded requests, so the count of 1
        // below belongs to this operation. Both proxies share it, so a request is seen whichever
        // of them sends it.
        auto channel = std::make_shared<TRecordingChannel>();
        auto login = Coservicelogin_Async::Create(format, channel);
        auto telvo = Coservicetelvo_Async::Create(format, channel);

        found->second.Invoke(*login, *telvo);
        ASSERT_EQ(channel->Requests.size(), 1);
        // The same format object that encoded the request decodes it, so this checks the content
        // and not the layout of the bytes.
        const TROMessageContent request =
            format->Decode(channel->Requests[0].Body, TROMessageKind::mkRequest);
        EXPECT_EQ(request.Service, operation.Service);
        EXPECT_EQ(request.Operation, operation.Name);
        // Each parameter becomes "name:type", as in "id:Integer". Comparing whole lists also
        // catches a wrong order, a missing parameter or an extra one.
        QStringList written;
        QStringList expected;
        for (const TROValue &value : request.Parameters.Items())
            written << value.Name() + QLatin1Char(':') + TypeOf(value);
        for (const TROParameterInfo &parameter : operation.In)
            expected << parameter.Name + QLatin1Char(':') + parameter.Type;
        EXPECT_EQ(written, expected);

        // The answer is built from the decoded request and then filled with one sample for each
        // out-parameter, in the table's order.
        TROMessageContent answer = ROAnswer(request);
        for (const TROParameterInfo &parameter : operation.Answer)
            answer.Parameters.Add(SampleValue(parameter));
        // The answer has to be set before Deliver, which passes on whatever the channel holds at
        // that moment.
        channel->AnswerWith(format->Encode(answer));
        // The proxy that sent the request is viewed through the common base. Both branches are
        // cast because the conditional operator needs one type for the two.
        IROAsyncInterface &proxy = operation.Service == QLatin1String("servicelogin")
                                       ? static_cast<IROAsyncInterface &>(*login)
                                       : static_cast<IROAsyncInterface &>(*telvo);
        EXPECT_TRUE(proxy.Busy());
        channel->Deliver();
        EXPECT_EQ(proxy.AnswerReceived(), operation.AnswerExpected);
        // One comparison covers several failures: a missing object lowers the count, a wrong
        // integer adds 100 and a false result gives -1.
        EXPECT_EQ(found->second.Retrieve(*login, *telvo), ObjectCount(operation.Answer));
        EXPECT_FALSE(proxy.Busy());
    }
    EXPECT_EQ(FindTelvoOperation(QStringLiteral("servicetelvo"), QStringLiteral("backupPersonalDetailsFile"))
                  ->In.size(),
              2);
    // The lookup is case-sensitive: a capital B is enough to find nothing.
    EXPECT_EQ(FindTelvoOperation(QStringLiteral("servicetelvo"), QStringLiteral("BackupPersonalDetailsFile")),
              nullptr);
    // The service has to match as well, since quit belongs to servicetelvo.
    EXPECT_EQ(FindTelvoOperation(QStringLiteral("servicelogin"), QStringLiteral("quit")), nullptr);
}

// Each operation says whether it may go again and how large its request may be: a call that stores a
// record, a backup or a patient's details is admitted whole and never resent, and the name alone finds an
// operation in either service.
TEST(ServiceInterface, EachOperationSaysWhetherItChangesDataAndHowLargeItsRequestMayBe)
{
    const struct
    {
        const char *Name;
        bool ChangesNothing;
        TRORequestSize Size;
    } rows[] = {
        {"login", false, TRORequestSize::Small},
        {"logout", false, TRORequestSize::Small},
        {"responding", true, TRORequestSize::Small},
        {"saveserialspirometryrecord", false, TRORequestSize::Document},
        {"backupPersonalDetailsFile", false, TRORequestSize::Document},
        {"setPatientDataUnEncrypted", false, TRORequestSize::Document},
        {"restorePersonalDetailsFile", true, TRORequestSize::Small},
        {"getAuditData", true, TRORequestSize::ManyIds},
        {"quit", false, TRORequestSize::Small},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        const TROOperationInfo *operation = FindTelvoOperation(QString::fromLatin1(row.Name));
        ASSERT_NE(operation, nullptr);
        EXPECT_EQ(operation->ChangesNothing, row.ChangesNothing);
        EXPECT_EQ(operation->RequestSize, row.Size);
    }
    // The rows above are a selection, while this loop holds the whole table to one rule: an
    // operation with a document-sized request must not be marked as changing nothing, or it could
    // be sent twice.
    for (const TROOperationInfo &operation : TelvoOperations())
        EXPECT_FALSE(operation.RequestSize == TRORequestSize::Document && operation.ChangesNothing)
            << operation.Name.toStdString();
    EXPECT_EQ(FindTelvoOperation(QStringLiteral("getrecordplease")), nullptr);
}

TEST(ServiceInterface, TheSynchronousProxiesShareTheRequestsAndAnswers)
{
    auto format = std::make_shared<TROSOAPMessage>();
    // The golden request was written with this client identity, and the last check compares the
    // whole body, so any other identity would make it fail.
    format->setClientID(GoldenClientID());
    auto channel = std::make_shared<TRecordingChannel>();

    Tservicelogin_Proxy login(format, channel);
    channel->AnswerWith(GoldenMessage(QStringLiteral("login_answer"), false));
    std::unique_ptr<ttelvologininfo> info;
    EXPECT_TRUE(login.login(QStringLiteral("a@b"), QByteArray("p"), 2, info));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->userid, QStringLiteral("2121"));
    // The channel still holds the login answer at this point. What is checked is that logout sent
    // a request, the second after login.
    login.logout();
    EXPECT_EQ(channel->Requests.size(), 2);

    Tservicetelvo_Proxy telvo(format, channel);
    channel->AnswerWith(GoldenMessage(QStringLiteral("sessionnotfound_answer"), false));
    // The variable starts with old content so that finding it empty afterwards proves the
    // out-parameter was cleared even though the call raised an exception.
    Binary txf = QByteArray("old");
    std::unique_ptr<ttelvosays> says;
    EXPECT_THROW(telvo.getspirometryrecord(498, txf, says), EROSessionNotFound);
    EXPECT_FALSE(txf.has_value());
    // The channel records a request before it answers, so the body can be compared although the
    // call failed.
    EXPECT_EQ(channel->Requests.last().Body,
              GoldenMessage(QStringLiteral("getspirometryrecord_request"), false));
}

TEST(ServiceInterface, AnAsynchronousProxyServesOneRequestAtATime)
{
    auto channel = std::make_shared<TRecordingChannel>();
    auto proxy = Coservicetelvo_Async::Create(std::make_shared<TROSOAPMessage>(), channel);
    int told = 0;
    // Counts the notifications, to show one for a delivered answer and none once the proxy is
    // gone.
    proxy->setOnAnswerReceived([&] { ++told; });
    EXPECT_FALSE(proxy->Busy());

    proxy->Invoke_getspirometryrecord(498);
    EXPECT_TRUE(proxy->Busy());
    EXPECT_FALSE(proxy->AnswerReceived());
    // While a request runs, both a second invoke and an early retrieve are refused. Neither
    // disturbs the running request, whose answer is still delivered and retrieved below.
    EXPECT_THROW(proxy->Invoke_searchbycurrentuser(), EROException);
    Binary txf;
    std::unique_ptr<ttelvosays> says;
    EXPECT_THROW(proxy->Retrieve_getspirometryrecord(txf, says), EROException);

    channel->AnswerWith(GoldenMessage(QStringLiteral("getspirometryrecord_answer"), false));
    channel->Deliver();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(proxy->AnswerReceived());
    std::unique_ptr<ttelvoopenfiles> records;
    // Retrieving with another operation's function raises but does not use up the answer: the
    // proxy stays busy and the matching retrieve still succeeds.
    EXPECT_THROW(proxy->Retrieve_searchbycurrentuser(records, says), EROException);
    EXPECT_TRUE(proxy->Busy());
    EXPECT_TRUE(proxy->Retrieve_getspirometryrecord(txf, says));
    EXPECT_FALSE(proxy->Busy());
    // An answer can be retrieved once; after that the proxy is free and holds nothing to hand
    // over.
    EXPECT_THROW(proxy->Retrieve_getspirometryrecord(txf, says), EROException);

    // A proxy dropped while its request runs is not told afterwards.
    proxy->Invoke_searchbycurrentuser();
    // The channel still keeps the callback of the running request, so Deliver calls it with the
    // proxy already gone. It must cope with that and leave the count at 1.
    proxy.reset();
    channel->Deliver();
    EXPECT_EQ(told, 1);

    // A missing format or channel is refused on creation, before any request is made.
    EXPECT_THROW(Coservicetelvo_Async::Create(nullptr, channel), EROException);
    EXPECT_THROW(Coservicelogin_Async::Create(std::make_shared<TROBinMessage>(), nullptr), EROException);
}
