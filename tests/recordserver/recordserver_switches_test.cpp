// The tests' switches: each makes the next request fail as a network or a server would, and the client's
// proxies meet each failure as it would meet the real one.

#include "recordserver/standinclient.h"

#include "protocol/serverfixtures.h"

#include <QElapsedTimer>

using TStandInSwitches = TStandInTest;

namespace {

// The audit data of nothing: an operation that needs the log-on and answers a Binary.
QString AskAuditData(TStandInClient &client)
{
    // One empty list serves as both the records and the patients, since the call is wanted for its
    // answer's form and not for its figures.
    const integers none;
    std::unique_ptr<ttelvosays> says;
    Binary data;
    QString outcome;
    // Raised turns an exception into text and gives "(nothing raised)" when there was none. The
    // outcome is set only if the call returns, so exactly one of the two texts describes what
    // happened.
    const QString raised = Raised([&] {
        const bool result = client.Telvo->getAuditData(&none, &none, says, data);
        // The four values go into a single arg call, which fills all places at once, so a "%1"
        // within the server's own text would stay as it is. A missing says gives empty text: a
        // plain success reads Result true, "" , data.
        outcome =
            QStringLiteral("Result %1, \"%2\" %3, %4")
                .arg(result ? QStringLiteral("true") : QStringLiteral("false"), says ? says->text : QString(),
                     says ? says->url : QString(), data ? QStringLiteral("data") : QStringLiteral("no data"));
    });
    return raised == QLatin1String("(nothing raised)") ? outcome : raised;
}

} // namespace

TEST_F(TStandInSwitches, EachSwitchServesTheNextRequestInBothFormats)
{
    struct TCase
    {
        // The command is also what the server must echo after "ok ", so it has to be written just
        // as the server repeats it.
        const char *Command;
        QString Soap;
        QString Bin;
    };
    // What the call gives when no switch touches it; it is also the expected answer after each
    // case, once the switch is spent.
    const QString nothing = QStringLiteral("Result true, \"\" , data");
    const QString html =
        QStringLiteral("Exception: <html><head><title>access denied</title></head><body><h1>access "
                       "denied</h1><p>the request was stopped on its way to the server.</p></body>"
                       "</html>");
    const TCase cases[] = {
        {"delay 300", nothing, nothing},
        {"html 403", html, html},
        {"html 200", html, html},
        {"resultfalse \"Not today, thank you\" https://help.example/4459",
         QStringLiteral("Result false, \"Not today, thank you\" https://help.example/4459, no data"),
         QStringLiteral("Result false, \"Not today, thank you\" https://help.example/4459, no data")},
        {"error EDatabaseDown \"The database is down\"",
         QStringLiteral("EROServerException(EDatabaseDown): The database is down"),
         QStringLiteral("EROServerException(EDatabaseDown): The database is down")},
        {"error enotauthenticated \"Log on first\"", QStringLiteral("enotauthenticated: Log on first"),
         QStringLiteral("enotauthenticated: Log on first")},
        {"malformed noresult", QStringLiteral("EROReadError: \"getAuditData\" holds no value \"Result\""),
         QStringLiteral("EROReadError: \"getAuditData\" holds no value \"Result\"")},
    };
    for (const bool binary : {false, true}) {
        // The log-on comes before any command is given, as it is a request itself and would use up
        // the first switch.
        auto client =
            LoggedOn(binary ? QStringLiteral("bin@example.org") : QStringLiteral("soap@example.org"), binary);
        for (const TCase &c : cases) {
            // The echo is awaited before the request is sent, so the switch is in place when the
            // request arrives.
            ASSERT_EQ(Server.Command(QString::fromLatin1(c.Command)), QStringLiteral("ok ") + c.Command);
            QElapsedTimer timer;
            timer.start();
            EXPECT_EQ(AskAuditData(*client), binary ? c.Bin : c.Soap)
                << c.Command << (binary ? " BIN" : " SOAP");
            // Only a lower bound is checked; a busy machine may make the answer later still, but
            // nothing may make it earlier than the 300 ms asked for.
            if (QByteArray(c.Command).startsWith("delay")) {
                EXPECT_GE(timer.elapsed(), 300);
            }
            // One request only: the next is answered as ever.
            EXPECT_EQ(AskAuditData(*client), nothing) << c.Command;
        }
    }
}

TEST_F(TStandInSwitches, BrokenAnswersCannotBeRead)
{
    for (const bool binary : {false, true}) {
        auto client =
            LoggedOn(binary ? QStringLiteral("bin@example.org") : QStringLiteral("soap@example.org"), binary);
        for (const char *command : {"malformed truncated", "malformed base64"}) {
            ASSERT_EQ(Server.Command(QString::fromLatin1(command)), QStringLiteral("ok ") + command);
            // Only the class of the error is compared, since the two formats may tell of the
            // damage in different words.
            EXPECT_TRUE(AskAuditData(*client).startsWith(QStringLiteral("EROReadError: ")))
                << command << binary;
        }
        // A dropped connection is the transport's failure; the request was carried out all the same.
        ASSERT_EQ(Server.Command(QStringLiteral("drop")), QStringLiteral("ok drop"));
        // The save raises on the client although the server has stored the record, so a caller
        // cannot take a transport error as proof that nothing was saved.
        EXPECT_TRUE(
            Raised([&] { client->Save(SampleTxf()); }).startsWith(QStringLiteral("EROTransportError: ")));
        std::unique_ptr<ttelvoopenfiles> records;
        std::unique_ptr<ttelvosays> says;
        // This search is a new request after the dropped connection, so it also shows that the
        // client can go on. Each format has its own user, hence one record in both rounds and not
        // two in the second.
        ASSERT_TRUE(client->Telvo->searchbycurrentuser(records, says));
        EXPECT_EQ(records->Count(), 1) << binary;
    }
}

TEST_F(TStandInSwitches, ExpiredAndExpireSessionsForgetTheLogOn)
{
    auto client = LoggedOn(QStringLiteral("e@example.org"));
    ASSERT_EQ(Server.Command(QStringLiteral("expired")), QStringLiteral("ok expired"));
    // The text is built once from the client's id and compared again after the second log-on
    // below, so it relies on LogOn keeping that id.
    const QString forgotten = QStringLiteral("EROSessionNotFound: Session %1 could not be found")
                                  .arg(client->Message->ClientID().toString(QUuid::WithBraces));
    // The switch serves this request alone; the same failure on the next one comes from the
    // session being gone, not from the switch.
    EXPECT_EQ(AskAuditData(*client), forgotten);
    // The session went with it.
    EXPECT_EQ(AskAuditData(*client), forgotten);

    ASSERT_TRUE(client->LogOn(QStringLiteral("e@example.org"), QStringLiteral("secret")));
    auto second = LoggedOn(QStringLiteral("f@example.org"));
    // Unlike "expired", which waits for a request and strikes the session of that one, this ends
    // the sessions of both clients.
    ASSERT_EQ(Server.Command(QStringLiteral("expire-sessions")), QStringLiteral("ok expire-sessions"));
    EXPECT_EQ(AskAuditData(*client), forgotten);
    // The second client has an id of its own, so only the start of the message can be compared.
    EXPECT_TRUE(AskAuditData(*second).startsWith(QStringLiteral("EROSessionNotFound")));
}

TEST_F(TStandInSwitches, ACountAndAnOperationChooseTheRequests)
{
    auto client = LoggedOn(QStringLiteral("c@example.org"));
    // The count and the operation come before the switch itself: this one serves two requests, and
    // only those that call responding.
    ASSERT_EQ(Server.Command(QStringLiteral("2 responding error EBusy \"Try later\"")),
              QStringLiteral("ok 2 responding error EBusy \"Try later\""));
    ASSERT_EQ(Server.Command(QStringLiteral("resultfalse First")), QStringLiteral("ok resultfalse First"));
    ASSERT_EQ(Server.Command(QStringLiteral("drop")), QStringLiteral("ok drop"));
    const QString busy = QStringLiteral("EROServerException(EBusy): Try later");
    // The switches serve in the order given, each request taking the first that fits it.
    EXPECT_EQ(Raised([&] { client->Login->responding(); }), busy);
    // The first switch still has one use left but is for responding, so this request passes it
    // over and takes "resultfalse First". The next responding then takes the second use, and the
    // audit call after it takes "drop".
    EXPECT_EQ(AskAuditData(*client), QStringLiteral("Result false, \"First\" , no data"));
    EXPECT_EQ(Raised([&] { client->Login->responding(); }), busy);
    EXPECT_TRUE(AskAuditData(*client).startsWith(QStringLiteral("EROTransportError: ")));
    EXPECT_EQ(client->Login->responding(), QStringLiteral("Telvo stand-in record server 1.0"));

    const QList<QJsonObject> requests = Server.Requests();
    QStringList switches;
    // The last five logged requests are the five calls above; the log-on lies before them. A
    // request that met no switch has an empty text here, as the fifth does.
    for (const QJsonObject &request : requests.mid(requests.size() - 5))
        switches << request.value(QStringLiteral("switch")).toString();
    EXPECT_EQ(switches, (QStringList{QStringLiteral("2 responding error EBusy \"Try later\""),
                                     QStringLiteral("resultfalse First"),
                                     QStringLiteral("2 responding error EBusy \"Try later\""),
                                     QStringLiteral("drop"), QString()}));
}

TEST_F(TStandInSwitches, RefuseStopsListeningUntilResume)
{
    TStandInClient client(Server);
    ASSERT_EQ(Server.Command(QStringLiteral("refuse")), QStringLiteral("ok refuse"));
    EXPECT_TRUE(
        Raised([&] { client.Login->responding(); }).startsWith(QStringLiteral("EROTransportError: ")));
    // The server still takes commands while it refuses requests; otherwise "resume" could not
    // reach it.
    ASSERT_EQ(Server.Command(QStringLiteral("resume")), QStringLiteral("ok resume"));
    EXPECT_EQ(client.Login->responding(), QStringLiteral("Telvo stand-in record server 1.0"));
}

TEST_F(TStandInSwitches, ACommandThatIsNotOneIsRefusedWithItsReason)
{
    // The cases cover an unknown word, too few arguments, values out of range, and a count or an
    // operation where none fits. In "3 login" both are taken as the choice of requests, which
    // leaves no command.
    const std::pair<const char *, const char *> cases[] = {
        {"frobnicate", "error unknown command \"frobnicate\""},
        {"delay", "error \"delay\" takes 1 argument(s)"},
        {"delay soon", "error not a delay from 0 to 600000 ms: soon"},
        {"html 299",
         "error not one of the statuses 200, 400, 401, 403, 404, 407, 413, 500, 502, 503, 504: 299"},
        {"malformed badly", "error not \"truncated\", \"base64\" or \"noresult\": badly"},
        {"error EOnlyAClass", "error \"error\" takes 2 argument(s)"},
        {"2 refuse", "error \"refuse\" takes no count and no operation"},
        {"3 login", "error no command"},
    };
    for (const auto &[command, answer] : cases)
        EXPECT_EQ(Server.Command(QString::fromLatin1(command)), QString::fromLatin1(answer));
    // None of them stays behind to serve a request.
    TStandInClient client(Server);
    // This call names no operation that a leftover switch could miss: any that was kept despite
    // its error would show in this answer.
    EXPECT_EQ(client.Login->responding(), QStringLiteral("Telvo stand-in record server 1.0"));
}

TEST_F(TStandInSwitches, ADelayedAnswerArrivesLaterThroughTheAsynchronousProxy)
{
    TStandInClient client(Server, true);
    // Long against the look at 300 ms, so that a busy machine cannot make the look come after the answer.
    ASSERT_EQ(Server.Command(QStringLiteral("responding delay 2000")),
              QStringLiteral("ok responding delay 2000"));
    // The asynchronous proxy sends over the same message and channel as the client's own proxies.
    const std::shared_ptr<Iservicelogin_Async> proxy =
        Coservicelogin_Async::Create(client.Message, client.Channel);
    QElapsedTimer timer;
    timer.start();
    // Invoke returns without waiting for the answer, which is why the proxy can be seen busy on
    // the next line.
    proxy->Invoke_responding();
    EXPECT_TRUE(proxy->Busy());
    WaitUntil([&] { return timer.elapsed() >= 300; });
    EXPECT_FALSE(proxy->AnswerReceived());
    // The answer must be there before Retrieve is called, so the test stops here if it never
    // comes.
    ASSERT_TRUE(WaitUntil([&] { return proxy->AnswerReceived(); }));
    // The server's timer may fire up to a twentieth early.
    EXPECT_GE(timer.elapsed(), 1900);
    EXPECT_EQ(proxy->Retrieve_responding(), QStringLiteral("Telvo stand-in record server 1.0"));
    // The proxy is expected to be free again once its answer has been retrieved.
    EXPECT_FALSE(proxy->Busy());
}
