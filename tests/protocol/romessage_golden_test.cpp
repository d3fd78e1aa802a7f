// The golden messages of docs/record-server-protocol.md, in both formats: the proxies must write every
// request as its file and read every answer from its file, and a server side must read the requests and
// write the answers byte for byte.

#include "serverfixtures.h"

#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// The save request sends these bytes and the getspirometryrecord answer returns them, so a change
// here no longer matches either golden file.
const QByteArray Txf = QByteArrayLiteral("<serialspirometryrecords/>");

// Picks the wire format behind the common interface: false gives SOAP, true gives binary. Each
// call makes a new message object, so two proxies made in one test share the channel but not the
// message.
std::shared_ptr<IROMessage> GoldenFormat(bool binary)
{
    std::shared_ptr<IROMessage> message;
    if (binary)
        message = std::make_shared<TROBinMessage>();
    else
        message = std::make_shared<TROSOAPMessage>();
    // The client ID is part of the encoded message, so it has to be the one the golden files were
    // written with, or the byte comparisons fail.
    message->setClientID(GoldenClientID());
    return message;
}

// Runs each test once per format, with the parameter choosing both the message class and the
// golden file. A reading test keeps to a fixed order: set the answer on the channel, invoke,
// Deliver, then Retrieve. GoogleTest builds a new fixture for each test, so recorded requests do
// not carry over from one test to the next, but proxies within one test share FChannel.
class GoldenMessages : public testing::TestWithParam<bool>
{
protected:
    bool IsBinary() const { return GetParam(); }
    QByteArray Golden(const char *name) const { return GoldenMessage(QString::fromLatin1(name), IsBinary()); }

    // A proxy of servicetelvo on a recording channel that answers with the golden answer.
    std::shared_ptr<Iservicetelvo_Async> Telvo(const char *answer = nullptr)
    {
        // The answer is set before the proxy is used and is read only after Deliver. Without a
        // name nothing is set, which is enough for tests that look only at the request.
        if (answer)
            FChannel->AnswerWith(Golden(answer));
        return Coservicetelvo_Async::Create(GoldenFormat(IsBinary()), FChannel);
    }

    QByteArray SentBody() const
    {
        // Gives the body of the newest request only. The check for an empty list turns a call that
        // sent nothing into a failed comparison, as last() must not be called on an empty list.
        return FChannel->Requests.isEmpty() ? QByteArray() : FChannel->Requests.last().Body;
    }

    // Shared between the fixture and the proxies, so the test can still read the requests after a
    // proxy has gone.
    std::shared_ptr<TRecordingChannel> FChannel = std::make_shared<TRecordingChannel>();
};

} // namespace

TEST_P(GoldenMessages, RequestsAreWrittenAsTheirFiles)
{
    integers recordIds;
    // The negative ID makes sure that both formats write signed values.
    for (int32_t id : {1320, 1321, -7})
        recordIds.Add(id);
    integers patientIds;
    patientIds.Add(906);
    // Passed by address like the filled arrays, so the request carries an array of count 0, not a
    // null pointer.
    const integers none;

    struct Case
    {
        const char *Golden;
        // A std::function lets plain lambdas and those that capture the arrays above stand in one
        // table. The captures are by reference, so the arrays must outlive the loop.
        std::function<void(Iservicetelvo_Async &)> Invoke;
    };
    const Case cases[] = {
        {"searchbycurrentuser_request", [](Iservicetelvo_Async &p) { p.Invoke_searchbycurrentuser(); }},
        {"getspirometryrecord_request", [](Iservicetelvo_Async &p) { p.Invoke_getspirometryrecord(498); }},
        {"searchbyagent_request",
         [](Iservicetelvo_Async &p) {
             // The accented letter tests the character encoding, the ampersand and angle brackets
             // test the XML escaping, and the CR LF pair tests line ends.
             p.Invoke_searchbyagent(QStringLiteral("\u00c9pices & <flour>\r\nline 2"));
         }},
        {"saveserialspirometryrecordunencrypted_request",
         [](Iservicetelvo_Async &p) { p.Invoke_SaveSerialSpirometryRecordUnEncrypted(Txf); }},
        {"getauditdata_request",
         [&](Iservicetelvo_Async &p) { p.Invoke_getAuditData(&recordIds, &patientIds); }},
        {"getauditdata_empty_request", [&](Iservicetelvo_Async &p) { p.Invoke_getAuditData(&none, &none); }},
    };
    for (const Case &c : cases) {
        // The calls in this loop are never delivered or retrieved, so each case gets its own proxy
        // instead of one with a call still pending.
        auto proxy = Telvo();
        c.Invoke(*proxy);
        EXPECT_EQ(SentBody(), Golden(c.Golden)) << c.Golden;
    }
    // Only the headers of the last case are checked. A case added at the end of the table changes
    // the SOAPAction expected below.
    const TROHttpRequest &sent = FChannel->Requests.last();
    EXPECT_EQ(sent.ContentType,
              IsBinary() ? QByteArray("application/octet-stream") : QByteArray("text/xml; charset=utf-8"));
    // The quotes are part of the header value, and the method name keeps its mixed case, unlike
    // the lower-case file name. Binary requests carry no action.
    EXPECT_EQ(sent.SOAPAction,
              IsBinary() ? QByteArray() : QByteArray("\"urn:telvo-servicetelvo#getAuditData\""));
}

// The file holds the structure's fields in a different order per format, yet the same values must
// land in the same fields. Reading therefore has to go by field name, not by position.
TEST_P(GoldenMessages, AStructureAnswerReadsTheSameInBothOrders)
{
    FChannel->AnswerWith(Golden("login_answer"));
    auto proxy = Coservicelogin_Async::Create(GoldenFormat(IsBinary()), FChannel);
    // The arguments are filler: this test does not compare the request, only the answer.
    proxy->Invoke_login(QStringLiteral("someone@example.org"), QByteArray(71, 'x'), 2);
    FChannel->Deliver();
    std::unique_ptr<ttelvologininfo> info;
    ASSERT_TRUE(proxy->Retrieve_login(info));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sessionid, QStringLiteral("7c1f0e2a"));
    EXPECT_EQ(info->userid, QStringLiteral("2121"));
    EXPECT_EQ(info->roles, QStringLiteral("clinician,admin"));
    EXPECT_EQ(info->messageforuser, QStringLiteral("Welcome back \u2013 2 records wait for you"));
    EXPECT_EQ(info->urlforuser, QStringLiteral("https://www.telvo.example/news"));
}

// Each block is one call with its own proxy and results on the shared channel. A failed ASSERT
// leaves the whole test, so the blocks after it do not run.
TEST_P(GoldenMessages, AnswersAreReadFromTheirFiles)
{
    {
        auto proxy = Telvo("searchbycurrentuser_answer");
        proxy->Invoke_searchbycurrentuser();
        FChannel->Deliver();
        std::unique_ptr<ttelvoopenfiles> records;
        std::unique_ptr<ttelvosays> says;
        ASSERT_TRUE(proxy->Retrieve_searchbycurrentuser(records, says));
        ASSERT_TRUE(records && says);
        ASSERT_EQ(records->Count(), 2);
        EXPECT_EQ(records->Items(0)->recordid, 1320);
        EXPECT_EQ(records->Items(0)->startdate, EncodeDateTime(2024, 1, 8, 0, 0, 0, 0));
        // The end of a day to the last millisecond: a format that dropped or rounded the fraction
        // would give another value.
        EXPECT_EQ(records->Items(0)->enddate, EncodeDateTime(2024, 2, 4, 23, 59, 59, 999));
        EXPECT_EQ(records->Items(1)->recordid, 1321);
        EXPECT_EQ(records->Items(1)->startdate, EncodeDateTime(2024, 3, 1, 6, 30, 0, 0));
        EXPECT_EQ(records->Items(1)->enddate, EncodeDateTime(2024, 3, 28, 21, 15, 0, 500));
        // QString treats a null and an empty string as equal, so this shows only that the
        // structure is there and has no text.
        EXPECT_EQ(says->text, QString());
    }
    {
        auto proxy = Telvo("saveserialspirometryrecordunencrypted_answer");
        proxy->Invoke_SaveSerialSpirometryRecordUnEncrypted(Txf);
        FChannel->Deliver();
        std::unique_ptr<ttelvosays> says;
        // Start at 0, so that 1325 and 909 can only have come from the answer.
        int32_t recordId = 0;
        int32_t patientId = 0;
        ASSERT_TRUE(proxy->Retrieve_SaveSerialSpirometryRecordUnEncrypted(says, recordId, patientId));
        ASSERT_TRUE(says);
        EXPECT_EQ(says->text, QStringLiteral("Record saved"));
        EXPECT_EQ(recordId, 1325);
        EXPECT_EQ(patientId, 909);
    }
    {
        auto proxy = Telvo("getspirometryrecord_answer");
        proxy->Invoke_getspirometryrecord(498);
        FChannel->Deliver();
        Binary txf;
        std::unique_ptr<ttelvosays> says;
        ASSERT_TRUE(proxy->Retrieve_getspirometryrecord(txf, says));
        // Binary can also be absent, so wrapping the expected bytes checks presence and content in
        // one comparison.
        EXPECT_EQ(txf, Binary(Txf));
        ASSERT_TRUE(says);
    }
    {
        // Present and empty: an array of count 0.
        auto proxy = Telvo("searchbyuser_empty_answer");
        proxy->Invoke_searchbyuser(2121);
        FChannel->Deliver();
        std::unique_ptr<ttelvoopenfiles> records;
        std::unique_ptr<ttelvosays> says;
        ASSERT_TRUE(proxy->Retrieve_searchbyuser(records, says));
        ASSERT_TRUE(records);
        EXPECT_EQ(records->Count(), 0);
    }
    {
        // Absent: nothing, also where the caller held something before.
        auto proxy = Telvo("getspirometryrecord_absent_answer");
        proxy->Invoke_getspirometryrecord(498);
        FChannel->Deliver();
        Binary txf = QByteArray("old");
        auto says = std::make_unique<ttelvosays>();
        // An absent record is an ordinary false result, not an exception. Retrieve must also clear
        // what the caller passed in, so that old data is not taken for the answer.
        EXPECT_FALSE(proxy->Retrieve_getspirometryrecord(txf, says));
        EXPECT_FALSE(txf.has_value());
        EXPECT_FALSE(says);
    }
}

// A fault does not surface in Invoke or Deliver: it is raised by Retrieve, in the caller's hands.
// A session fault becomes its own exception type, while EDatabaseError arrives as an
// EROServerException that carries the class name and the message.
TEST_P(GoldenMessages, FaultsRaiseTheErrorTheyName)
{
    auto proxy = Telvo("sessionnotfound_answer");
    proxy->Invoke_searchbycurrentuser();
    FChannel->Deliver();
    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    EXPECT_THROW(proxy->Retrieve_searchbycurrentuser(records, says), EROSessionNotFound);
    // The call counts as finished although Retrieve threw.
    EXPECT_FALSE(proxy->Busy());

    proxy = Telvo("fault_answer");
    proxy->Invoke_searchbycurrentuser();
    FChannel->Deliver();
    try {
        proxy->Retrieve_searchbycurrentuser(records, says);
        // Without this line a Retrieve that returned normally would let the test pass.
        ADD_FAILURE() << "no error";
    } catch (const EROServerException &e) {
        EXPECT_EQ(e.ErrorClass(), QStringLiteral("EDatabaseError"));
        EXPECT_EQ(e.Message(), QStringLiteral("The record database is not available"));
    }
}

TEST_P(GoldenMessages, AServerReadsRequestsAndWritesAnswersAsTheFiles)
{
    const std::shared_ptr<IROMessage> format = GoldenFormat(IsBinary());
    const TROMessageContent request =
        format->Decode(Golden("getspirometryrecord_request"), TROMessageKind::mkRequest);
    EXPECT_EQ(request.ClientID, GoldenClientID());
    EXPECT_EQ(request.Service, QStringLiteral("servicetelvo"));
    EXPECT_EQ(request.Operation, QStringLiteral("getspirometryrecord"));
    EXPECT_EQ(request.Parameters.Required(QStringLiteral("recordid")).AsInteger(), 498);

    TROMessageContent answer = ROAnswer(request);
    // The text stays unset, as in the golden answers, and the same object serves both answers that
    // carry messageforuser.
    ttelvosays says;
    // The method's return value travels as an ordinary parameter named Result, placed ahead of the
    // out parameters.
    answer.Parameters.Add(TROValue::Boolean(QStringLiteral("Result"), true))
        .Add(TROValue::Binary(QStringLiteral("txf"), Txf))
        .Add(says.ToValue(QStringLiteral("messageforuser")));
    EXPECT_EQ(format->Encode(answer), Golden("getspirometryrecord_answer"));
    EXPECT_EQ(format->Encode(ROFault(
                  request, QStringLiteral("EROSessionNotFound"),
                  QStringLiteral("Session {6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b} could not be found"))),
              Golden("sessionnotfound_answer"));

    // Structures written as a server writes them: declared order in SOAP, alphabetical in binary.
    TROMessageContent login =
        RORequest(GoldenClientID(), QStringLiteral("servicelogin"), QStringLiteral("login"));
    // The values are those the login reading test expects, so one file fixes both the writing and
    // the reading side.
    ttelvologininfo info;
    info.sessionid = QStringLiteral("7c1f0e2a");
    info.userid = QStringLiteral("2121");
    info.roles = QStringLiteral("clinician,admin");
    info.messageforuser = QStringLiteral("Welcome back \u2013 2 records wait for you");
    info.urlforuser = QStringLiteral("https://www.telvo.example/news");
    TROMessageContent loginAnswer = ROAnswer(login);
    loginAnswer.Parameters.Add(TROValue::Boolean(QStringLiteral("Result"), true))
        .Add(info.ToValue(QStringLiteral("logininfo")));
    EXPECT_EQ(format->Encode(loginAnswer), Golden("login_answer"));

    ttelvoopenfiles records;
    for (const auto &[id, start, end] : {std::tuple{1320, EncodeDateTime(2024, 1, 8, 0, 0, 0, 0),
                                                    EncodeDateTime(2024, 2, 4, 23, 59, 59, 999)},
                                         std::tuple{1321, EncodeDateTime(2024, 3, 1, 6, 30, 0, 0),
                                                    EncodeDateTime(2024, 3, 28, 21, 15, 0, 500)}}) {
        // The array keeps the new item; the pointer serves only to fill it in.
        ttelvoopenfile *record = records.Add();
        record->recordid = id;
        record->startdate = start;
        record->enddate = end;
    }
    TROMessageContent found = ROAnswer(
        RORequest(GoldenClientID(), QStringLiteral("servicetelvo"), QStringLiteral("searchbycurrentuser")));
    found.Parameters.Add(TROValue::Boolean(QStringLiteral("Result"), true))
        .Add(records.ToValue(QStringLiteral("records")))
        .Add(says.ToValue(QStringLiteral("messageforuser")));
    EXPECT_EQ(format->Encode(found), Golden("searchbycurrentuser_answer"));

    // A carriage return survives the trip through XML.
    const TROMessageContent agent =
        format->Decode(Golden("searchbyagent_request"), TROMessageKind::mkRequest);
    // An XML parser turns a literal CR LF into a single LF, so the SOAP text has to carry the
    // carriage return as a character reference to arrive here intact.
    EXPECT_EQ(agent.Parameters.Required(QStringLiteral("agent")).AsAnsiString(),
              QStringLiteral("\u00c9pices & <flour>\r\nline 2"));
    const TROMessageContent audit = format->Decode(Golden("getauditdata_request"), TROMessageKind::mkRequest);
    const auto ids = integers::FromValue(audit.Parameters.Optional(QStringLiteral("internetrecordids")));
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->Count(), 3);
    EXPECT_EQ(ids->Items(2), -7);
}

// Decoding and encoding again must give the same bytes, which shows up anything lost on the way,
// even in fields no other test looks at. It cannot show a mistake that reading and writing make
// alike; the tests with explicit values cover that.
TEST_P(GoldenMessages, EveryFileReadsAndWritesBackUnchanged)
{
    const char *requests[] = {"searchbycurrentuser_request", "getspirometryrecord_request",
                              "searchbyagent_request",       "saveserialspirometryrecordunencrypted_request",
                              "getauditdata_request",        "getauditdata_empty_request"};
    // The two faults are in the list as well, so Decode has to return a fault as content instead
    // of throwing it.
    const char *answers[] = {"login_answer",
                             "searchbycurrentuser_answer",
                             "saveserialspirometryrecordunencrypted_answer",
                             "getspirometryrecord_answer",
                             "searchbyuser_empty_answer",
                             "getspirometryrecord_absent_answer",
                             "fault_answer",
                             "sessionnotfound_answer"};
    const std::shared_ptr<IROMessage> format = GoldenFormat(IsBinary());
    for (const char *name : requests)
        EXPECT_EQ(format->Encode(format->Decode(Golden(name), TROMessageKind::mkRequest)), Golden(name))
            << name;
    for (const char *name : answers)
        EXPECT_EQ(format->Encode(format->Decode(Golden(name), TROMessageKind::mkAnswer)), Golden(name))
            << name;
}

// Runs the suite once per format and ends the test names in SOAP or Binary instead of an index.
INSTANTIATE_TEST_SUITE_P(BothFormats, GoldenMessages, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "Binary" : "SOAP";
                         });

// Needs no golden file: it encodes one structure in each format, decodes it and looks at the order
// in which the fields arrive. Both formats are compared in one test, so it does not use the
// fixture.
TEST(MessageFormats, StructuresTravelDeclaredInSOAPAndAlphabeticalInBinary)
{
    ttelvouseractivity activity;
    activity.username = QStringLiteral("Dr Example");
    activity.userid = 2121;
    activity.useremail = QStringLiteral("dr@example.org");
    activity.numspirometryrecords = 40;
    activity.numauditrecords = 12;
    activity.dateoffirstrecord = EncodeDateTime(2019, 5, 1, 8, 0, 0, 0);
    activity.dateoflastrecord = EncodeDateTime(2024, 6, 30, 17, 45, 30, 250);

    TROMessageContent answer =
        RORequest(GoldenClientID(), QStringLiteral("servicetelvo"), QStringLiteral("getusers"));
    // Setting the kind turns the request into an answer with the same client, service and
    // operation.
    answer.Kind = TROMessageKind::mkAnswer;
    answer.Parameters.Add(activity.ToValue(QStringLiteral("user")));

    const QStringList declared{
        "username",          "userid",          "useremail", "numspirometryrecords", "numauditrecords",
        "dateoffirstrecord", "dateoflastrecord"};
    QStringList alphabetical = declared;
    // Sorting moves dateoffirstrecord to the front and username from first place to last, so the
    // two orders cannot be confused.
    alphabetical.sort();
    for (const bool binary : {false, true}) {
        const std::shared_ptr<IROMessage> format = GoldenFormat(binary);
        const TROMessageContent decoded = format->Decode(format->Encode(answer), TROMessageKind::mkAnswer);
        const TROValue &read = decoded.Parameters.Required(QStringLiteral("user"));
        QStringList order;
        for (const TROValue &field : read.Items())
            order << field.Name();
        EXPECT_EQ(order, binary ? alphabetical : declared);
        ttelvouseractivity back;
        // The same ReadFrom has to restore all the fields from either order.
        back.ReadFrom(read);
        EXPECT_EQ(back, activity);
    }
}
