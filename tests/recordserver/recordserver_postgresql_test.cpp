// The PostgreSQL smoke set: the same server on PostgreSQL instead of SQLite. It runs only inside the
// throw-away cluster that tests/recordserver/postgresql-smoke makes (CTest label "postgresql").

#include "recordserver/standinclient.h"

TEST(PostgreSQLSmoke, LogOnSaveSearchOpenBackupsAndARefusal)
{
    if (qEnvironmentVariableIsEmpty("PGPORT"))
        GTEST_SKIP() << "No PostgreSQL cluster: run it through tests/recordserver/postgresql-smoke "
                        "(ctest -L postgresql).";
    TRecordServerProcess server;
    ASSERT_TRUE(
        server.Start({QStringLiteral("--postgresql"), QStringLiteral("--register-on-logon"),
                      QStringLiteral("--seed"), QStringLiteral(TELVO_TEST_DATA "/recordserver/scriptseed")}))
        << server.Error().toStdString();

    TStandInClient seeded(server, true);
    ASSERT_TRUE(seeded.LogOn(QStringLiteral("scripttests@telvo.invalid"), QStringLiteral("TelvoScripts1")));
    EXPECT_FALSE(seeded.LogOn(QStringLiteral("scripttests@telvo.invalid"), QStringLiteral("wrong")));
    TStandInClient client(server);
    ASSERT_TRUE(client.LogOn(QStringLiteral("pg@example.org"), QStringLiteral("secret")));

    // Ids chosen by PostgreSQL follow the seeded ones.
    ASSERT_TRUE(client.Save(SampleTxf(2))) << client.Says->text.toStdString();
    const int32_t recordId = client.RecordId;
    EXPECT_GT(recordId, 1325);
    EXPECT_GT(client.PatientId, 909);
    ASSERT_TRUE(client.Save(SampleTxf(3, recordId, client.PatientId)));
    EXPECT_EQ(client.RecordId, recordId);

    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(client.Telvo->searchbycurrentuser(records, says));
    ASSERT_EQ(TStandInClient::Ids(records.get()), QList<int32_t>{recordId});
    EXPECT_EQ(records->Items(0)->enddate, DateOf(At(20, 0)));
    Binary txf;
    ASSERT_TRUE(client.Telvo->getspirometryrecord(recordId, txf, says));
    EXPECT_TRUE(
        txf->contains(QStringLiteral("<internetrecordid>%1</internetrecordid>").arg(recordId).toLatin1()));

    const QByteArray backup(64, 'z');
    ASSERT_TRUE(client.Telvo->backupPersonalDetailsFile(QStringLiteral("pg"), backup, says));
    std::unique_ptr<ttelvopersonaldetailsfilebackups> backups;
    ASSERT_TRUE(client.Telvo->listPersonalDetailsFileBackupsForUser(backups, says));
    ASSERT_EQ(backups->Count(), 1);
    EXPECT_GT(backups->Items(0)->backupid, 19);
    Binary restored;
    ASSERT_TRUE(client.Telvo->restorePersonalDetailsFile(backups->Items(0)->backupid, restored, says));
    EXPECT_EQ(restored, backup);

    // A refusal rolls back: the other user's record stays theirs, the named record is not stored.
    EXPECT_FALSE(client.Telvo->getspirometryrecord(498, txf, says));
    EXPECT_FALSE(client.Save(SampleTxf().replace("<demographic>", "<demographic><dob>1970-01-01</dob>")));
    ASSERT_TRUE(client.Telvo->searchbycurrentuser(records, says));
    EXPECT_EQ(records->Count(), 1);
    EXPECT_EQ(server.Stop(), 0) << server.ErrorOutput().toStdString();
}

// Saves and searches of several users at once, on the server's several connections to PostgreSQL.
TEST(PostgreSQLSmoke, UsersAtOnceEachFindTheirOwnSavesByteForByte)
{
    if (qEnvironmentVariableIsEmpty("PGPORT"))
        GTEST_SKIP() << "No PostgreSQL cluster: run it through tests/recordserver/postgresql-smoke "
                        "(ctest -L postgresql).";
    TRecordServerProcess server;
    ASSERT_TRUE(server.Start({QStringLiteral("--postgresql"), QStringLiteral("--register-on-logon")}))
        << server.Error().toStdString();
    ExpectUsersAtOnceKeepTheirOwn(server);
    EXPECT_EQ(server.Stop(), 0) << server.ErrorOutput().toStdString();
}
