// Log-on, sessions, liveness and the operations the stand-in does not answer.

#include "recordserver/standinclient.h"

#include <QThread>

using TStandInLogon = TStandInTest;

// Two clients use one account here, and the steps build on each other: the first log-on registers
// the address, the second must match its password, and the third replaces a good session with a
// refusal.
TEST_F(TStandInLogon, FirstLogOnMakesTheAccountThenOnlyItsPasswordLogsOn)
{
    TStandInClient client(Server);
    ASSERT_TRUE(client.LogOn(QStringLiteral("Ann.Lee@Example.org"), QStringLiteral("correct horse")));
    ASSERT_TRUE(client.Info);
    EXPECT_EQ(client.Info->messageforuser,
              QStringLiteral("This record server has made a new account for Ann.Lee@Example.org."));
    EXPECT_FALSE(client.Info->sessionid.isEmpty());
    // toInt() gives 0 for text that is not a number, so this checks both that the id is numeric
    // and that it is positive.
    EXPECT_GT(client.Info->userid.toInt(), 0);

    // The address is the account whatever its letter case; the second log-on is a silent success.
    TStandInClient again(Server);
    ASSERT_TRUE(again.LogOn(QStringLiteral("ann.lee@example.org"), QStringLiteral("correct horse")));
    EXPECT_EQ(again.Info->messageforuser, QString());
    EXPECT_EQ(again.Info->userid, client.Info->userid);
    // The user id belongs to the account, the session id to one client's log-on: two clients on
    // one account share the first and differ in the second.
    EXPECT_NE(again.Info->sessionid, client.Info->sessionid);

    // A wrong password is refused in the structure, and the refused client is logged off.
    EXPECT_FALSE(again.LogOn(QStringLiteral("ann.lee@example.org"), QStringLiteral("Correct horse")));
    ASSERT_TRUE(again.Info);
    // Just the first letter's case differs from the registered password: letter case is ignored in
    // the address but counts in the password.
    EXPECT_EQ(again.Info->messageforuser,
              QStringLiteral("The e-mail address or the password is not correct."));
    EXPECT_EQ(again.Info->sessionid, QString());
    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    EXPECT_TRUE(
        Raised([&] { again.Telvo->searchbycurrentuser(records, says); }).startsWith("EROSessionNotFound"));
    // The other client's session is its own and lives on.
    EXPECT_TRUE(client.Telvo->searchbycurrentuser(records, says));
}

// These attempts call login directly instead of LogOn, so that each can send a blank address, an
// unreadable password or none. The reply structure is reused, so it has to be checked before the
// next call replaces it.
TEST_F(TStandInLogon, TheRefusalsOfALogOn)
{
    TStandInClient client(Server);
    std::unique_ptr<ttelvologininfo> info;
    // No address; a password under another pass phrase; no password at all.
    EXPECT_FALSE(client.Login->login(QStringLiteral("  "), EncryptedPassword(QStringLiteral("x")), 2, info));
    EXPECT_EQ(info->messageforuser, QStringLiteral("Please give your e-mail address."));
    EXPECT_FALSE(client.Login->login(QStringLiteral("a@b.org"),
                                     EncryptedPassword(QStringLiteral("x"), "12345"), 2, info));
    EXPECT_TRUE(info->messageforuser.startsWith(QStringLiteral("The password could not be read")));
    EXPECT_FALSE(client.Login->login(QStringLiteral("a@b.org"), std::nullopt, 2, info));
    EXPECT_TRUE(info->messageforuser.startsWith(QStringLiteral("The password could not be read")));
    // No e-mail address is longer than 254 characters: a longer one is refused before any check.
    const QString longest = QString(248, QLatin1Char('a')) + QStringLiteral("@b.org");
    // The longest address has 248 + 6 = 254 characters; the added x makes 255, the first length
    // that is refused.
    EXPECT_FALSE(
        client.Login->login(longest + QLatin1Char('x'), EncryptedPassword(QStringLiteral("x")), 2, info));
    EXPECT_EQ(
        info->messageforuser,
        QStringLiteral("This e-mail address is too long: an e-mail address has at most 254 characters."));
    EXPECT_TRUE(client.Login->login(longest, EncryptedPassword(QStringLiteral("x")), 2, info));
    // None of them made an account: the first real log-on does.
    ASSERT_TRUE(client.LogOn(QStringLiteral("a@b.org"), QStringLiteral("x")));
    EXPECT_FALSE(client.Info->messageforuser.isEmpty());
}

TEST_F(TStandInLogon, AnEmptyPasswordIsAPasswordToo)
{
    TStandInClient client(Server);
    // The first log-on registers the empty password, the second is checked against it. The single
    // space must then fail, which shows that passwords are compared untrimmed.
    ASSERT_TRUE(client.LogOn(QStringLiteral("empty@example.org"), QString()));
    EXPECT_TRUE(client.LogOn(QStringLiteral("empty@example.org"), QString()));
    EXPECT_FALSE(client.LogOn(QStringLiteral("empty@example.org"), QStringLiteral(" ")));
}

TEST_F(TStandInLogon, RespondingGreetsInBothFormats)
{
    for (const bool binary : {false, true}) {
        // No log-on comes first: responding needs no session, in either format.
        TStandInClient client(Server, binary);
        EXPECT_EQ(client.Login->responding(), QStringLiteral("Telvo stand-in record server 1.0")) << binary;
    }
}

TEST_F(TStandInLogon, EveryRecordOperationNeedsALogOn)
{
    TStandInClient client(Server, true);
    std::unique_ptr<ttelvosays> says;
    Binary data;
    int32_t id = 0;
    // The error names the client's own identity, braces included, because sessions are looked up
    // by it.
    const QString expected = QStringLiteral("EROSessionNotFound: Session %1 could not be found")
                                 .arg(client.Message->ClientID().toString(QUuid::WithBraces));
    // The arguments of these calls are arbitrary, down to null lists, yet each call gives the same
    // error: the session is checked before the arguments matter.
    EXPECT_EQ(Raised([&] { client.Telvo->getspirometryrecord(498, data, says); }), expected);
    EXPECT_EQ(Raised([&] { client.Telvo->backupPersonalDetailsFile("d", QByteArray(30, 'x'), says); }),
              expected);
    EXPECT_EQ(Raised([&] { client.Telvo->setPatientDataUnEncrypted(-1, QByteArray("<a/>"), says, id); }),
              expected);
    EXPECT_EQ(Raised([&] { client.Telvo->getAuditData(nullptr, nullptr, says, data); }), expected);
}

TEST_F(TStandInLogon, TheOperationsTheProgramNeverCallsAreNotSupported)
{
    // The client is logged on, so that the refusals below cannot come from a missing session.
    auto client = LoggedOn(QStringLiteral("n@example.org"));
    std::unique_ptr<ttelvosays> says;
    std::unique_ptr<ttelvouseractivities> users;
    int32_t id = 0;
    const QString expected =
        QStringLiteral("EROServerException(ENotSupported): Operation not supported by this server");
    EXPECT_EQ(Raised([&] { client->Login->checkdatabase(); }), expected);
    EXPECT_EQ(Raised([&] { client->Telvo->getusers(users, says); }), expected);
    EXPECT_EQ(Raised([&] { client->Telvo->setPatientData(-1, QByteArray("<a/>"), says, id); }), expected);
    // Those without an answer are sent and not read; the server still stands.
    client->Login->logout();
    client->Telvo->quit();
    // After the logout this has to be a call that needs no session; its answer shows that the
    // server outlived the two unanswered calls.
    EXPECT_EQ(client->Login->responding(), QStringLiteral("Telvo stand-in record server 1.0"));
}

class TStandInWithoutRegistration : public TStandInTest
{
protected:
    // This list replaces the inherited arguments, so the server runs without --register-on-logon
    // and an unknown address is refused instead of registered.
    QStringList Arguments() const override { return {}; }
};

TEST_F(TStandInWithoutRegistration, AccountsComeFromTheCommandLineOnly)
{
    TRecordServerProcess &server = Server;
    TStandInClient client(server);
    EXPECT_FALSE(client.LogOn(QStringLiteral("clinic@example.org"), QStringLiteral("pw")));
    ASSERT_TRUE(server.AddUser(QStringLiteral("clinic@example.org"), QStringLiteral("pw")));
    EXPECT_TRUE(client.LogOn(QStringLiteral("clinic@example.org"), QStringLiteral("pw")));
    EXPECT_EQ(client.Info->messageforuser, QString());
    // A second --add-user replaces the password.
    ASSERT_TRUE(server.AddUser(QStringLiteral("clinic@example.org"), QStringLiteral("new")));
    // Both passwords are tried, because accepting the new one alone would not show that the old
    // one had stopped working.
    EXPECT_FALSE(client.LogOn(QStringLiteral("clinic@example.org"), QStringLiteral("pw")));
    EXPECT_TRUE(client.LogOn(QStringLiteral("clinic@example.org"), QStringLiteral("new")));
}

TEST(TStandInCommandLine, RegisterOnLogonIsRefusedOffLoopback)
{
    TRecordServerProcess server;
    EXPECT_FALSE(server.Start(
        {QStringLiteral("--register-on-logon"), QStringLiteral("--listen"), QStringLiteral("0.0.0.0")}));
    // The text is checked too, since a start can also fail for unrelated reasons.
    EXPECT_TRUE(server.ErrorOutput().contains(QStringLiteral("loopback only")))
        << server.ErrorOutput().toStdString();
}

class TStandInShortSessions : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        // Registration has to be named again, as this list replaces the inherited one and the test
        // logs on with a new address.
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--session-timeout"),
                QStringLiteral("2")};
    }
};

TEST_F(TStandInShortSessions, ASessionLapsesAfterItsTimeWithoutRequests)
{
    auto client = LoggedOn(QStringLiteral("s@example.org"));
    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    // Each request starts the time again: four gaps outlast one time-out. A gap leaves well over a second
    // of the time-out for the request, however busy the machine.
    for (int i = 0; i < 4; ++i) {
        // Four gaps of 600 ms make 2400 ms, beyond the 2000 ms time-out: if requests did not renew
        // the session, the last one would fail.
        QThread::msleep(600);
        EXPECT_TRUE(client->Telvo->searchbycurrentuser(records, says)) << i;
    }
    // Counted from the last request in the loop, 2600 ms is 600 ms past the time-out.
    QThread::msleep(2600);
    EXPECT_TRUE(
        Raised([&] { client->Telvo->searchbycurrentuser(records, says); }).startsWith("EROSessionNotFound"));
    // Forgotten for good: a log-on is needed again.
    EXPECT_TRUE(
        Raised([&] { client->Telvo->searchbycurrentuser(records, says); }).startsWith("EROSessionNotFound"));
    // The account outlives its session, so this must be the password it was registered with.
    ASSERT_TRUE(client->LogOn(QStringLiteral("s@example.org"), QStringLiteral("secret")));
    EXPECT_TRUE(client->Telvo->searchbycurrentuser(records, says));
}
