// Seeding: the fixed ids that the test scripts name, and a seed that breaks the rules.

#include "recordserver/standinclient.h"

#include "foundation/strings_text.h"
#include "protocol/uanonymousdetailsobjects.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// TELVO_TEST_DATA has to be a quoted string literal from the build: the compiler joins it to the
// path that follows before QStringLiteral sees either.
const QString ScriptSeed = QStringLiteral(TELVO_TEST_DATA "/recordserver/scriptseed");

// Both ends are included, so Range(1320, 1325) gives six ids. A first above last gives an empty
// list, and last must stay below the greatest int32_t, or the loop's increment overflows.
QList<int32_t> Range(int32_t first, int32_t last)
{
    QList<int32_t> ids;
    for (int32_t id = first; id <= last; ++id)
        ids << id;
    return ids;
}

} // namespace

class TStandInSeeded : public TStandInTest
{
protected:
    QStringList Arguments() const override { return {QStringLiteral("--seed"), ScriptSeed}; }
};

TEST_F(TStandInSeeded, TheScriptsFixedIdsExist)
{
    TStandInClient client(Server);
    ASSERT_TRUE(client.LogOn(QStringLiteral("scripttests@telvo.invalid"), QStringLiteral("TelvoScripts1")));
    EXPECT_EQ(client.Info->userid, QStringLiteral("2121"));

    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(client.Telvo->searchbyuser(2121, records, says));
    // Comparing lists compares their order too: 498 has to come before 1320 to 1325.
    EXPECT_EQ(TStandInClient::Ids(records.get()), QList<int32_t>{498} + Range(1320, 1325));
    ASSERT_TRUE(client.Telvo->searchbypositivegoldstandard(records, says));
    EXPECT_EQ(TStandInClient::Ids(records.get()), QList<int32_t>{498});
    ASSERT_TRUE(client.Telvo->searchbynegativegoldstandard(14, records, says));
    EXPECT_EQ(TStandInClient::Ids(records.get()), QList<int32_t>{1321});
    ASSERT_TRUE(client.Telvo->searchbyagent(QStringLiteral("isocyanates"), records, says));
    EXPECT_EQ(TStandInClient::Ids(records.get()), QList<int32_t>{498});

    Binary data;
    ASSERT_TRUE(client.Telvo->getspirometryrecord(498, data, says));
    ASSERT_TRUE(client.Telvo->getpatientslastspirometryrecord(318, data, says));
    // Both calls above answer into data, so this looks at the second one: the last record of
    // patient 318 is record 498.
    EXPECT_TRUE(data->contains("<internetrecordid>498</internetrecordid>"));
    ASSERT_TRUE(client.Telvo->getPatientData(318, data, says));
    EXPECT_TRUE(data->contains("<recordjobs>")) << data->constData();

    std::unique_ptr<ttelvopersonaldetailsfilebackups> backups;
    ASSERT_TRUE(client.Telvo->listPersonalDetailsFileBackupsForUser(backups, says));
    ASSERT_EQ(backups->Count(), 1);
    EXPECT_EQ(backups->Items(0)->backupid, 19);
    EXPECT_EQ(backups->Items(0)->backupdate, EncodeDateTime(2024, 3, 4, 9, 0, 0, 0));
    ASSERT_TRUE(client.Telvo->restorePersonalDetailsFile(19, data, says));
    // The buffer reads the byte array inside data in place, so data must not be filled again until
    // the decryption below is done.
    QBuffer encrypted(&*data);
    encrypted.open(QIODevice::ReadOnly);
    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    // The seeded backup opens with a password of its own, not with the one that logged the client
    // on.
    DecryptStream(encrypted, plain, TextToAnsi(QStringLiteral("TelvoTests1")));
    EXPECT_TRUE(plain.data().contains("<personaldetails>"));

    // Record 498 is left out of the request, so the denominators below count what was asked for:
    // six records and four patients, two of whom have audit details.
    integers recordIds;
    for (const int32_t id : Range(1320, 1325))
        recordIds.Add(id);
    integers patientIds;
    for (const int32_t id : Range(906, 909))
        patientIds.Add(id);
    ASSERT_TRUE(client.Telvo->getAuditData(&recordIds, &patientIds, says, data));
    EXPECT_TRUE(data->contains("title=\"Records\" datatype=\"count\" numerator=\"6\" denominator=\"6\""));
    EXPECT_TRUE(data->contains("title=\"Patients with audit details\" datatype=\"count\" numerator=\"2\" "
                               "denominator=\"4\""));
    EXPECT_TRUE(data->contains("numerator=\"75\" denominator=\"6\"")) << data->constData();

    // What is made afterwards takes ids after the given ones.
    ASSERT_TRUE(client.Save(SampleTxf()));
    // Only "greater than" is asked, so the test holds however far the server's next id lies beyond
    // the seeded ones.
    EXPECT_GT(client.RecordId, 1325);
    EXPECT_GT(client.PatientId, 909);
    ASSERT_TRUE(client.Telvo->backupPersonalDetailsFile(QString(), QByteArray(30, 'x'), says));
    ASSERT_TRUE(client.Telvo->listPersonalDetailsFileBackupsForUser(backups, says));
    // The new backup is expected second, after the seeded 19.
    EXPECT_GT(backups->Items(1)->backupid, 19);
}

TEST(TStandInSeed, ASeedThatBreaksTheRulesStopsTheStart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile record(folder.filePath(QStringLiteral("named.txf")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // The empty function leaves the sample's demographic as it is; the first name is put into the
    // finished text instead.
    record.write(SampleTxf(1, -1, -1, [](TDemographic &) {
                 }).replace("<demographic>", "<demographic><firstname>Ann</firstname>"));
    // Closing writes out what is still buffered; the server is another process and reads the file
    // by its path.
    record.close();
    QFile seed(folder.filePath(QStringLiteral("seed.json")));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    // Record 9 names a user and a patient that the seed does define, so that the first name in its
    // file is left as the reason for the refusal.
    seed.write(R"({"users": [{"id": 7, "email": "a@b.org", "password": "p"}],
                  "patients": [{"id": 8, "user": 7}],
                  "records": [{"id": 9, "user": 7, "patient": 8, "file": "named.txf"}]})");
    seed.close();

    TRecordServerProcess server;
    EXPECT_FALSE(server.Start({QStringLiteral("--seed"), folder.path()}));
    // A failed start alone could have another cause, so the error output must name both the seed
    // record and the field that broke the rule.
    EXPECT_TRUE(server.ErrorOutput().contains(QStringLiteral("Seed record {")));
    EXPECT_TRUE(server.ErrorOutput().contains(QStringLiteral("identify the patient (firstname)")))
        << server.ErrorOutput().toStdString();
}
