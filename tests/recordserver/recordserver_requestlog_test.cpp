// The request log, and the golden messages of the protocol read by the server's side of the codec.

#include "recordserver/standinclient.h"

#include "protocol/serverfixtures.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <tuple>

using TStandInRequestLog = TStandInTest;

namespace {

// Matches keep the order of the log, so a caller can tell requests apart by position. An operation
// that was not logged gives an empty list, hence the size check or value(0) at the callers.
QList<QJsonObject> OfOperation(const QList<QJsonObject> &requests, const QString &operation)
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : requests)
        if (request.value(QStringLiteral("operation")).toString() == operation)
            found << request;
    return found;
}

// Byte values stand in the JSON log as base64 text. A missing key reads as an empty string and so
// decodes to an empty array, which a comparison with real content then rejects.
QByteArray Base64(const QJsonValue &value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

} // namespace

TEST_F(TStandInRequestLog, EveryRequestIsLoggedWithItsBodyAndItsDecodedValues)
{
    const QByteArray txf = SampleTxf();
    // SOAP goes first and binary second. The loop over the saves relies on this order: index 0 is
    // the SOAP save, index 1 the binary one.
    for (const bool binary : {false, true}) {
        TStandInClient client(Server, binary);
        ASSERT_TRUE(client.LogOn(QStringLiteral("log@example.org"), QStringLiteral("secret")));
        ASSERT_TRUE(client.Save(txf));
    }
    // Sent last so that requests.last() is this one at the end of the test. It is a POST; a GET of
    // the same path is answered with 200.
    ASSERT_EQ(Post(Server.PageAddress(QStringLiteral("/")), QByteArray(), false).Status, 404);

    const QList<QJsonObject> requests = Server.Requests();
    const QList<QJsonObject> saves =
        OfOperation(requests, QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    // Must stop the test on a mismatch, because the loop below indexes saves[0] and saves[1]
    // directly.
    ASSERT_EQ(saves.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject &save = saves[i];
        EXPECT_EQ(save.value(QStringLiteral("format")).toString(),
                  i == 0 ? QStringLiteral("SOAP") : QStringLiteral("BIN"));
        EXPECT_EQ(save.value(QStringLiteral("path")).toString(),
                  i == 0 ? QStringLiteral("/SOAP") : QStringLiteral("/bin"));
        EXPECT_EQ(save.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        EXPECT_EQ(save.value(QStringLiteral("status")).toInt(), 200);
        EXPECT_EQ(save.value(QStringLiteral("service")).toString(), QStringLiteral("servicetelvo"));
        // fromString gives a null id for text it cannot parse, so a missing client fails here just
        // as a malformed one does.
        EXPECT_FALSE(QUuid::fromString(save.value(QStringLiteral("client")).toString()).isNull());
        EXPECT_EQ(save.value(QStringLiteral("switch")).toString(), QString());
        EXPECT_EQ(Base64(save.value(QStringLiteral("parameters")).toObject().value(QStringLiteral("txf"))),
                  txf);
        // The binary format carries the txf bytes as they are, so they can be found in the raw
        // body. In the SOAP body the check looks for the element that holds them; their content is
        // compared through the decoded parameter above.
        const QByteArray body = Base64(save.value(QStringLiteral("body")));
        EXPECT_TRUE(i == 0 ? body.contains("<txf>") : body.contains(txf));
    }
    // The first login is the one from the SOAP round. With no login logged, value(0) gives an
    // empty object, and the checks below fail without an index out of range.
    const QJsonObject login = OfOperation(requests, QStringLiteral("login")).value(0);
    const QJsonObject values = login.value(QStringLiteral("parameters")).toObject();
    EXPECT_EQ(values.value(QStringLiteral("email")).toString(), QStringLiteral("log@example.org"));
    // The logged password is 71 bytes long, not the six characters handed to LogOn, and only that
    // length is compared.
    EXPECT_EQ(Base64(values.value(QStringLiteral("password"))).size(), 71);
    EXPECT_EQ(values.value(QStringLiteral("telvoversion")).toInt(), 2);
    // Pages and stray requests are logged too.
    EXPECT_EQ(requests.last().value(QStringLiteral("path")).toString(), QStringLiteral("/"));
    EXPECT_EQ(requests.last().value(QStringLiteral("status")).toInt(), 404);
}

TEST_F(TStandInRequestLog, TheGoldenRequestsAreReadAndTheForgottenSessionWrittenByteForByte)
{
    const char *requests[] = {"getspirometryrecord_request", "searchbycurrentuser_request",
                              "searchbyagent_request",       "getauditdata_request",
                              "getauditdata_empty_request",  "saveserialspirometryrecordunencrypted_request"};
    // Posts the six messages over SOAP and then the same six over binary, passing each answer to
    // check. The log therefore gains twelve entries, in the order of the array within each round.
    const auto send = [&](const std::function<void(const TROHttpAnswer &, const char *, bool)> &check) {
        for (const bool binary : {false, true})
            for (const char *name : requests)
                check(Post(binary ? Server.BinaryAddress() : Server.SOAPAddress(),
                           GoldenMessage(name, binary), binary),
                      name, binary);
    };
    // Without a log-on they are refused from their header.
    send([](const TROHttpAnswer &answer, const char *name, bool binary) {
        EXPECT_EQ(answer.Status, 500) << name;
        EXPECT_EQ(answer.Body, GoldenMessage(QStringLiteral("sessionnotfound_answer"), binary))
            << name << binary;
    });

    // Logged on under their identity, the server reads them, as the protocol document writes them.
    TStandInClient golden(Server);
    // The session belongs to the client id, so the id has to be set before LogOn. One log-on then
    // serves both rounds, since the golden messages carry this same id.
    golden.Message->setClientID(GoldenClientID());
    ASSERT_TRUE(golden.LogOn(QStringLiteral("golden@example.org"), QStringLiteral("pw")));
    // Counted after the log-on, so that mid(before) skips the twelve refused requests and the
    // login and starts at the first golden message.
    const qsizetype before = Server.Requests().size();
    send([](const TROHttpAnswer &answer, const char *name, bool) {
        EXPECT_NE(answer.Body, QByteArray()) << name;
    });
    const QList<QJsonObject> logged = Server.Requests().mid(before);
    // Offset 0 is the SOAP round and 6 the binary one. For example, values(5) in the binary round
    // reads logged[11], the save.
    for (const int first : {0, 6}) {
        const auto values = [&](int i) {
            return logged[first + i].value(QStringLiteral("parameters")).toObject();
        };
        EXPECT_EQ(logged[first].value(QStringLiteral("client")).toString(), GoldenClientID().toString());
        EXPECT_EQ(values(0).value(QStringLiteral("recordid")).toInt(), 498);
        EXPECT_TRUE(values(1).isEmpty());
        // The text exercises a non-ASCII letter, the characters XML must escape, and a CR LF pair,
        // which an XML parser reduces to LF unless the CR is written as a character reference.
        EXPECT_EQ(values(2).value(QStringLiteral("agent")).toString(),
                  QStringLiteral("Épices & <flour>\r\nline 2"));
        EXPECT_EQ(values(3).value(QStringLiteral("internetrecordids")).toArray(),
                  (QJsonArray{1320, 1321, -7}));
        EXPECT_EQ(values(3).value(QStringLiteral("internetpatientids")).toArray(), QJsonArray{906});
        EXPECT_EQ(values(4).value(QStringLiteral("internetrecordids")).toArray(), QJsonArray());
        EXPECT_EQ(Base64(values(5).value(QStringLiteral("txf"))), QByteArray("<serialspirometryrecords/>"));
    }
}

TEST_F(TStandInRequestLog, AnUnreadableRequestIsAFaultAndTheServerGoesOn)
{
    // An empty body, plain text, well-formed XML without an operation, and 5000 opening brackets
    // must all end in the same read error.
    const QByteArray garbage[] = {"", "not xml at all",
                                  "<soap:Envelope xmlns:soap=\"x\"><soap:Body/></soap:Envelope>",
                                  QByteArray(5000, '<')};
    for (const QByteArray &body : garbage) {
        const TROHttpAnswer answer = Post(Server.SOAPAddress(), body, false);
        EXPECT_EQ(answer.Status, 500);
        EXPECT_TRUE(answer.Body.contains("<errorclass xmlns=\"telvo\">EROReadError</errorclass>"))
            << answer.Body.constData();
    }
    QByteArray truncated = GoldenMessage(QStringLiteral("getauditdata_request"), true);
    // The start of the message stays intact, so the data runs out only near the end of reading.
    truncated.chop(3);
    // In a run of 0xff bytes, a four-byte length reads as 4294967295 or -1, depending on its sign.
    for (const QByteArray &body : {QByteArray("TVBM"), truncated, QByteArray(100, '\xff')})
        EXPECT_EQ(Post(Server.BinaryAddress(), body, true).Status, 500);
    // An operation the library does not have, in the right envelope.
    QByteArray unknown = GoldenMessage(QStringLiteral("getspirometryrecord_request"), false);
    // Replaces each occurrence, so opening and closing tags still match and the XML stays
    // well-formed; only the operation's name is unknown.
    unknown.replace("getspirometryrecord", "getrecordplease");
    const TROHttpAnswer answer = Post(Server.SOAPAddress(), unknown, false);
    EXPECT_TRUE(answer.Body.contains("EROUnknownOperation")) << answer.Body.constData();

    // A normal call after all the faults shows that the server still answers.
    TStandInClient client(Server);
    EXPECT_EQ(client.Login->responding(), QStringLiteral("Telvo stand-in record server 1.0"));
}

TEST_F(TStandInRequestLog, ARequestTooLargeIsCutOffAsItArrives)
{
    // The body is 67,109,888 bytes, 1 KiB more than 64 MiB.
    const TROHttpAnswer answer = Post(Server.SOAPAddress(), QByteArray(64 * 1024 * 1024 + 1024, 'x'), false);
    // The server reads and drops the rest of the body until the client has the status.
    EXPECT_EQ(answer.Status, 413) << answer.TransportError.toStdString();
    // A request cut off this way leaves no log entry. This has to be checked before the client
    // below sends a request of its own.
    EXPECT_TRUE(Server.Requests().isEmpty());
    TStandInClient client(Server);
    EXPECT_EQ(client.Login->responding(), QStringLiteral("Telvo stand-in record server 1.0"));
}

TEST_F(TStandInRequestLog, ThePagesOfTheConnectionCheckerAndTheHelpMenu)
{
    QNetworkAccessManager manager;
    const auto get = [&](const QString &path) {
        QNetworkRequest request(QUrl(Server.PageAddress(path)));
        // If the redirect were followed, "/moved" would report the 200 of the home page and its
        // 302 and Location would be lost.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = manager.get(request);
        WaitUntil([&] { return reply->isFinished(); });
        // Without an HTTP answer the attribute is invalid and converts to 0, so a failed
        // connection fails the status checks.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return std::make_tuple(status, location, body);
    };
    const auto [homeStatus, homeLocation, homeBody] = get(QStringLiteral("/"));
    EXPECT_EQ(homeStatus, 200);
    EXPECT_TRUE(homeBody.contains("Telvo stand-in record server"));
    const auto [testStatus, testLocation, testBody] = get(QStringLiteral("/telvo_server_test_cgi.aspx"));
    EXPECT_EQ(testStatus, 200);
    EXPECT_TRUE(testBody.contains("The Telvo record server is running."));
    // The Help menu's sections of the web site, which is this server by default.
    for (const char *page : {"/telvo.aspx", "/specialists.aspx"}) {
        const auto [status, location, body] = get(QLatin1String(page));
        EXPECT_EQ(status, 200) << page;
        EXPECT_TRUE(body.contains("This stand-in record server keeps no such pages.")) << page;
        // The page names the path asked for, so the two addresses give different text: the first
        // must contain "that site's /telvo.aspx".
        EXPECT_TRUE(body.contains(QByteArray("that site's ") + page)) << page;
    }
    const auto [movedStatus, movedLocation, movedBody] = get(QStringLiteral("/moved"));
    EXPECT_EQ(movedStatus, 302);
    EXPECT_EQ(movedLocation, QByteArray("/"));
    EXPECT_EQ(std::get<0>(get(QStringLiteral("/nothing-here"))), 404);
}
