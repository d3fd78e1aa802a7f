// Saving, fetching and searching records: the ids, the identity refusal, ownership, the searches.

#include "recordserver/standinclient.h"

#include "support/recordingsink.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using TStandInRecords = TStandInTest;

namespace {

std::unique_ptr<TSpirometryRecordContainer> ReadTxf(const Binary &txf)
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    QByteArray bytes = txf.value_or(QByteArray());
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TRecordingSink notices;
    record->Editable()->ReadFromTXFStream(stream, notices, true);
    return record;
}

// The txf with an element added under the node the path names (each step by name, any letter case).
QByteArray WithElement(const QByteArray &txf, const QStringList &path, const char *name, const char *text)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, txf);
    pugi::xml_node node = document.document_element();
    for (const QString &step : path)
        node = NodeByName(node, step);
    node.append_child(name).text().set(text);
    return XMLDocumentToBytes(document, false);
}

const QStringList Demographic = {QStringLiteral("serialspirometryrecord"), QStringLiteral("demographic")};

} // namespace

TEST_F(TStandInRecords, ANewRecordGetsItsIdsAndIsStoredUnderThem)
{
    auto client = LoggedOn(QStringLiteral("r@example.org"));
    ASSERT_TRUE(client->Save(SampleTxf(2))) << client->Says->text.toStdString();
    EXPECT_EQ(client->Says->text, QString());
    const int32_t recordId = client->RecordId;
    const int32_t patientId = client->PatientId;
    EXPECT_GT(recordId, 0);
    EXPECT_GT(patientId, 0);

    Binary txf;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(client->Telvo->getspirometryrecord(recordId, txf, says));
    const auto stored = ReadTxf(txf);
    EXPECT_EQ(stored->InternetRecordID(), recordId);
    EXPECT_EQ(stored->InternetPatientID(), patientId);
    EXPECT_TRUE(stored->InInternetDatabase());
    EXPECT_EQ(stored->Locked()->Demographic()->Workplace(), WorkplaceDigest(QStringLiteral("Acme Ltd")));
    EXPECT_EQ(stored->Locked()->Timeline()->Count(), SampleRecord(2)->Locked()->Timeline()->Count());

    // Listed with its first and last day.
    std::unique_ptr<ttelvoopenfiles> records;
    ASSERT_TRUE(client->Telvo->searchbycurrentuser(records, says));
    ASSERT_EQ(TStandInClient::Ids(records.get()), QList<int32_t>{recordId});
    EXPECT_EQ(records->Items(0)->startdate, DateOf(At(0, 0)));
    EXPECT_EQ(records->Items(0)->enddate, DateOf(At(13, 0)));

    // Saved again under its ids, it replaces itself; a new record of the patient joins it.
    ASSERT_TRUE(client->Save(SampleTxf(3, recordId, patientId))) << client->Says->text.toStdString();
    EXPECT_EQ(client->RecordId, recordId);
    EXPECT_EQ(client->PatientId, patientId);
    // The load test's save name does the same.
    ASSERT_TRUE(client->Telvo->saveserialspirometryrecord(SampleTxf(1, -1, patientId), client->Says,
                                                          client->RecordId, client->PatientId))
        << client->Says->text.toStdString();
    EXPECT_NE(client->RecordId, recordId);
    EXPECT_EQ(client->PatientId, patientId);
    ASSERT_TRUE(client->Telvo->searchbycurrentuser(records, says));
    EXPECT_EQ(TStandInClient::Ids(records.get()), (QList<int32_t>{recordId, client->RecordId}));
    EXPECT_EQ(records->Items(0)->enddate, DateOf(At(20, 0)));
}

TEST_F(TStandInRecords, ARecordThatCouldIdentifyThePatientIsRefusedAndNothingIsStored)
{
    auto client = LoggedOn(QStringLiteral("id@example.org"), true);
    const QByteArray txf = SampleTxf();
    const QString identifies =
        QStringLiteral("The record holds details that identify the patient (%1). This record "
                       "server keeps anonymous records only.");
    struct TCase
    {
        const char *What;
        QByteArray Txf;
        QString Message;
    };
    const TCase cases[] = {
        {"patient id", WithElement(txf, Demographic, "patientid", "H123"), identifies.arg("patientid")},
        {"height", WithElement(txf, Demographic, "height", "1.7"), identifies.arg("height")},
        {"first name in capitals", WithElement(txf, Demographic, "FirstName", "Ann"),
         identifies.arg("firstname")},
        {"family name", WithElement(txf, Demographic, "familyname", "Lee"), identifies.arg("familyname")},
        {"middle names", WithElement(txf, Demographic, "middlenames", "Jo"), identifies.arg("middlenames")},
        {"date of birth", WithElement(txf, Demographic, "dob", "1970-01-01"), identifies.arg("dob")},
        // Spelt with a long s, which the record reader folds to an s as it matches names.
        {"first name with a long s", WithElement(txf, Demographic, "fir\u017Ftname", "Ann"),
         identifies.arg("firstname")},
        {"middle names with a long s", WithElement(txf, Demographic, "MIDDLENAME\u017F", "Jo"),
         identifies.arg("middlenames")},
        {"a demographic hidden deeper",
         WithElement(WithElement(txf, {"serialspirometryrecord", "timeline"}, "demographic", ""),
                     {"serialspirometryrecord", "timeline", "demographic"}, "dob", "1970"),
         identifies.arg("dob")},
        {"workplace in clear",
         QByteArray(txf).replace(WorkplaceDigest(QStringLiteral("Acme Ltd")).toLatin1(), "Acme Ltd"),
         QStringLiteral(
             "The record's workplace is not a digest of 32 hexadecimal digits. This record server keeps "
             "anonymous records only.")},
        {"two records", WithElement(txf, {}, "serialspirometryrecord", ""),
         QStringLiteral("A save holds one record; this one holds 2.")},
        {"another document", "<serialspirometryrecord/>",
         QStringLiteral("The record could not be read: it is not a \"serialspirometryrecords\" document.")},
        // The reader stops where the demographic is missing, and the ids would have no place.
        {"no demographic",
         QByteArray(txf)
             .replace("<demographic>", "<x:demographic>")
             .replace("</demographic>", "</x:demographic>"),
         QStringLiteral("The record could not be read: it has no \"demographic\" element.")},
    };
    // The look-alike names are ones the record reader reads.
    EXPECT_EQ(ReadTxf(cases[6].Txf)->Locked()->Demographic()->FirstName(), QStringLiteral("Ann"));
    EXPECT_EQ(ReadTxf(cases[7].Txf)->Locked()->Demographic()->MiddleNames(), QStringLiteral("Jo"));
    for (const TCase &c : cases) {
        EXPECT_FALSE(client->Save(c.Txf)) << c.What;
        ASSERT_TRUE(client->Says) << c.What;
        EXPECT_EQ(client->Says->text, c.Message) << c.What;
        EXPECT_EQ(client->RecordId, -1) << c.What;
    }
    EXPECT_FALSE(client->Save(QByteArray("<serialspirometryrecords><")));
    EXPECT_TRUE(client->Says->text.startsWith(QStringLiteral("The record could not be read: ")))
        << client->Says->text.toStdString();
    EXPECT_FALSE(client->Telvo->SaveSerialSpirometryRecordUnEncrypted(std::nullopt, client->Says,
                                                                      client->RecordId, client->PatientId));
    EXPECT_EQ(client->Says->text, QStringLiteral("No record was sent."));

    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(client->Telvo->searchbycurrentuser(records, says));
    EXPECT_EQ(records->Count(), 0);
}

// A reference to what XML has no character for would be stored as another text (left out, cut short, or as
// bytes that are no UTF-8): the record is refused and nothing stored; any other reference is kept as sent.
TEST_F(TStandInRecords, ARecordWithAReferenceToNoXMLCharacterIsRefusedAndNothingIsStored)
{
    auto client = LoggedOn(QStringLiteral("refs@example.org"), true);
    const QByteArray txf = WithElement(SampleTxf(), Demographic, "comment", "keepREFthis");
    for (const char *reference : {"&#0;", "&#4294967296;", "&#x110000;", "&#xD800;", "&#xFFFE;", "&#1;"}) {
        SCOPED_TRACE(reference);
        EXPECT_FALSE(client->Save(QByteArray(txf).replace("REF", reference)));
        ASSERT_TRUE(client->Says);
        EXPECT_EQ(client->Says->text,
                  QStringLiteral("The record could not be read: it is not well-formed XML: %1 refers to no "
                                 "character XML allows.")
                      .arg(QLatin1String(reference)));
    }
    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(client->Telvo->searchbycurrentuser(records, says));
    EXPECT_EQ(records->Count(), 0);

    ASSERT_TRUE(client->Save(QByteArray(txf).replace("REF", "&#x10FFFF;&#xE9;")))
        << client->Says->text.toStdString();
    Binary stored;
    ASSERT_TRUE(client->Telvo->getspirometryrecord(client->RecordId, stored, says));
    EXPECT_TRUE(stored->contains("keep\xF4\x8F\xBF\xBF\xC3\xA9this")) << stored->toStdString();
}

TEST_F(TStandInRecords, AUserSeesOnlyTheirOwnRecordsPatientsAndBackups)
{
    auto owner = LoggedOn(QStringLiteral("owner@example.org"));
    auto other = LoggedOn(QStringLiteral("other@example.org"), true);
    ASSERT_TRUE(owner->Save(SampleTxf()));
    const int32_t recordId = owner->RecordId;
    const int32_t patientId = owner->PatientId;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(owner->Telvo->backupPersonalDetailsFile(QStringLiteral("mine"), QByteArray(40, 'e'), says));
    std::unique_ptr<ttelvopersonaldetailsfilebackups> backups;
    ASSERT_TRUE(owner->Telvo->listPersonalDetailsFileBackupsForUser(backups, says));
    const int32_t backupId = backups->Items(0)->backupid;
    Binary before;
    ASSERT_TRUE(owner->Telvo->getspirometryrecord(recordId, before, says));

    const QString notRecord =
        QStringLiteral("This record is not on the server, or it belongs to another user.");
    const QString notPatient =
        QStringLiteral("This patient is not on the server, or belongs to another user.");
    Binary data;
    int32_t id = 0;
    EXPECT_FALSE(other->Telvo->getspirometryrecord(recordId, data, says));
    EXPECT_EQ(says->text, notRecord);
    EXPECT_FALSE(data);
    EXPECT_FALSE(other->Save(SampleTxf(1, recordId, patientId)));
    EXPECT_EQ(other->Says->text, notRecord);
    EXPECT_FALSE(other->Save(SampleTxf(1, -1, patientId)));
    EXPECT_EQ(other->Says->text, notPatient);
    EXPECT_FALSE(other->Telvo->getpatientslastspirometryrecord(patientId, data, says));
    EXPECT_EQ(says->text, notPatient);
    EXPECT_FALSE(other->Telvo->getPatientData(patientId, data, says));
    EXPECT_EQ(says->text, notPatient);
    EXPECT_FALSE(
        other->Telvo->setPatientDataUnEncrypted(patientId, QByteArray("<anonymousdetails/>"), says, id));
    EXPECT_EQ(says->text, notPatient);
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(other->Telvo->restorePersonalDetailsFile(backupId, data, says));
    EXPECT_EQ(says->text, QStringLiteral("This backup is not on the server, or it belongs to another user."));
    ASSERT_TRUE(other->Telvo->listPersonalDetailsFileBackupsForUser(backups, says));
    EXPECT_EQ(backups->Count(), 0);

    std::unique_ptr<ttelvoopenfiles> records;
    ASSERT_TRUE(other->Telvo->searchbycurrentuser(records, says));
    EXPECT_EQ(records->Count(), 0);
    EXPECT_FALSE(other->Telvo->searchbyuser(owner->Info->userid.toInt(), records, says));
    EXPECT_EQ(says->text, QStringLiteral("You can list your own records only."));
    EXPECT_TRUE(other->Telvo->searchbyuser(other->Info->userid.toInt(), records, says));
    ASSERT_TRUE(owner->Telvo->searchbyuser(owner->Info->userid.toInt(), records, says));
    EXPECT_EQ(TStandInClient::Ids(records.get()), QList<int32_t>{recordId});

    // What the owner holds is untouched.
    Binary after;
    ASSERT_TRUE(owner->Telvo->getspirometryrecord(recordId, after, says));
    EXPECT_EQ(after, before);
}

TEST_F(TStandInRecords, ThePatientsLatestRecordIsTheOneThatEndsLast)
{
    auto client = LoggedOn(QStringLiteral("latest@example.org"));
    ASSERT_TRUE(client->Save(SampleTxf(3)));
    const int32_t longest = client->RecordId;
    const int32_t patientId = client->PatientId;
    ASSERT_TRUE(client->Save(SampleTxf(1, -1, patientId)));
    Binary txf;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(client->Telvo->getpatientslastspirometryrecord(patientId, txf, says));
    EXPECT_EQ(ReadTxf(txf)->InternetRecordID(), longest);

    // A patient with details and no record: the wizard knows the words and stays quiet on them.
    int32_t detailsOnly = 0;
    ASSERT_TRUE(client->Telvo->setPatientDataUnEncrypted(
        -1,
        QByteArray(
            "<anonymousdetails><version>3</version><patients><patient/></patients></anonymousdetails>"),
        says, detailsOnly));
    EXPECT_FALSE(client->Telvo->getpatientslastspirometryrecord(detailsOnly, txf, says));
    EXPECT_EQ(says->text, QStringLiteral("This patient has no records."));
    EXPECT_FALSE(txf);
}

TEST_F(TStandInRecords, TheSearchesByGoldStandardAndAgent)
{
    auto client = LoggedOn(QStringLiteral("search@example.org"), true);
    const auto save = [&](int weeks, const std::function<void(TDemographic &)> &change) {
        EXPECT_TRUE(client->Save(SampleTxf(weeks, -1, -1, change))) << client->Says->text.toStdString();
        return client->RecordId;
    };
    const int32_t positive = save(1, [](TDemographic &h) {
        h.setPosGSReason(pgsChallenge);
        h.AddAgent(QStringLiteral("Isocyanates"));
    });
    // Two weeks have four weekend days with readings and no work; one week two.
    const int32_t negativeFour = save(2, [](TDemographic &h) { h.setNegGSReason(ngsRelocated); });
    const int32_t negativeTwo = save(1, [](TDemographic &h) { h.setNegGSReason(ngsNegUnknown); });
    const int32_t flour = save(2, [](TDemographic &h) { h.AddAgent(QStringLiteral("Flour")); });

    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(client->Telvo->searchbypositivegoldstandard(records, says));
    EXPECT_EQ(TStandInClient::Ids(records.get()), QList<int32_t>{positive});
    const std::pair<int, QList<int32_t>> negatives[] = {{0, {negativeFour, negativeTwo}},
                                                        {2, {negativeFour, negativeTwo}},
                                                        {3, {negativeFour}},
                                                        {4, {negativeFour}},
                                                        {5, {}}};
    for (const auto &[restDays, expected] : negatives) {
        ASSERT_TRUE(client->Telvo->searchbynegativegoldstandard(restDays, records, says)) << restDays;
        EXPECT_EQ(TStandInClient::Ids(records.get()), expected) << restDays;
    }
    EXPECT_FALSE(client->Telvo->searchbynegativegoldstandard(-1, records, says));
    EXPECT_EQ(says->text, QStringLiteral("The number of rest days required cannot be negative."));
    const std::pair<QString, QList<int32_t>> agents[] = {{QStringLiteral("isocyanates"), {positive}},
                                                         {QStringLiteral(" ISOCYANATES"), {positive}},
                                                         {QStringLiteral("Flour"), {flour}},
                                                         {QStringLiteral("Latex"), {}},
                                                         {QString(), {}}};
    for (const auto &[agent, expected] : agents) {
        ASSERT_TRUE(client->Telvo->searchbyagent(agent, records, says)) << agent.toStdString();
        EXPECT_EQ(TStandInClient::Ids(records.get()), expected) << agent.toStdString();
    }
}

// Saves of several users at once, read and checked on the server's worker threads: each user finds their
// own records alone, in id order, each as it was stored.
TEST_F(TStandInRecords, SavesOfSeveralUsersAtOnceStayApart)
{
    constexpr int Users = 4;
    constexpr int Saves = 3;
    struct TUser
    {
        QList<int32_t> Saved;
        QList<int32_t> Found;
        QList<QByteArray> Texts;
        QString Error;
    };
    std::vector<TUser> users(Users);
    std::vector<std::thread> threads;
    for (int u = 0; u < Users; ++u)
        threads.emplace_back([&, u] {
            TUser &user = users[u];
            try {
                TStandInClient client(Server, u % 2 == 0);
                if (!client.LogOn(QStringLiteral("user%1@example.org").arg(u), QStringLiteral("secret")))
                    return void(user.Error = QStringLiteral("not logged on"));
                for (int i = 0; i < Saves; ++i) {
                    if (!client.Save(SampleTxf(1 + u)))
                        return void(user.Error = client.Says->text);
                    user.Saved << client.RecordId;
                }
                std::unique_ptr<ttelvoopenfiles> records;
                std::unique_ptr<ttelvosays> says;
                client.Telvo->searchbycurrentuser(records, says);
                user.Found = TStandInClient::Ids(records.get());
                for (const int32_t id : user.Saved) {
                    Binary txf;
                    client.Telvo->getspirometryrecord(id, txf, says);
                    user.Texts << txf.value_or(QByteArray());
                }
            } catch (const Exception &e) {
                user.Error = e.Message();
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    for (int u = 0; u < Users; ++u) {
        const TUser &user = users[u];
        SCOPED_TRACE(u);
        ASSERT_EQ(user.Error, QString());
        EXPECT_EQ(user.Found, user.Saved);
        EXPECT_TRUE(std::is_sorted(user.Saved.begin(), user.Saved.end()));
        for (int i = 0; i < Saves; ++i) {
            const std::unique_ptr<TSpirometryRecordContainer> record = ReadTxf(user.Texts[i]);
            EXPECT_EQ(record->Locked()->Demographic()->InternetRecordID(), user.Saved[i]);
            // Each user sent a record of a length of their own.
            if (u > 0) {
                EXPECT_GT(user.Texts[i].size(), users[u - 1].Texts[i].size());
            }
        }
    }
}

// Saves and searches of several users at once, on the server's several connections to the database.
TEST_F(TStandInRecords, UsersAtOnceEachFindTheirOwnSavesByteForByte)
{
    ExpectUsersAtOnceKeepTheirOwn(Server);
}

// A database failure on the store's threads answers a fault, never a success: a failed save leaves nothing
// behind (not even its new patient), and the requests after it are served as before.
TEST_F(TStandInRecords, ADatabaseFailureAnswersAFaultAndStoresNothing)
{
    const std::unique_ptr<TStandInClient> client = LoggedOn(QStringLiteral("failure@example.org"));
    ASSERT_TRUE(client->Save(SampleTxf()));
    const int32_t kept = client->RecordId;
    TDatabaseBreaker breaker(Server.DatabaseFile());
    ASSERT_TRUE(breaker.Opened);
    ASSERT_EQ(breaker.Run(QStringLiteral("CREATE TRIGGER refusedbythetest BEFORE INSERT ON records "
                                         "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")),
              QString());
    ASSERT_EQ(breaker.Run(QStringLiteral("ALTER TABLE backups RENAME TO backupsaside")), QString());

    const QString saved = Raised([&] { client->Save(SampleTxf(2)); });
    EXPECT_TRUE(saved.startsWith(QStringLiteral("EROServerException(ERecordStoreError)")))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("refused by the test"))) << saved.toStdString();
    std::unique_ptr<ttelvopersonaldetailsfilebackups> backups;
    std::unique_ptr<ttelvosays> says;
    const QString listed =
        Raised([&] { client->Telvo->listPersonalDetailsFileBackupsForUser(backups, says); });
    EXPECT_TRUE(listed.startsWith(QStringLiteral("EROServerException(ERecordStoreError)")))
        << listed.toStdString();
    EXPECT_EQ(breaker.Count("patients"), 1);

    ASSERT_EQ(breaker.Run(QStringLiteral("DROP TRIGGER refusedbythetest")), QString());
    ASSERT_EQ(breaker.Run(QStringLiteral("ALTER TABLE backupsaside RENAME TO backups")), QString());
    ASSERT_TRUE(client->Save(SampleTxf(3))) << client->Says->text.toStdString();
    std::unique_ptr<ttelvoopenfiles> records;
    ASSERT_TRUE(client->Telvo->searchbycurrentuser(records, says));
    EXPECT_EQ(TStandInClient::Ids(records.get()), (QList<int32_t>{kept, client->RecordId}));
    EXPECT_TRUE(client->Telvo->listPersonalDetailsFileBackupsForUser(backups, says));
}

namespace {

// The server waits for the database as long as the test holds it, however slow the machine: what the test
// shows must not depend on the default wait outlasting a busy machine's log-ons.
class TStandInWaitingForTheDatabase : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--database-wait"),
                QStringLiteral("600")};
    }
};

class TStandInWithAShortDatabaseWait : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--database-wait"),
                QStringLiteral("1")};
    }
};

} // namespace

// A first log-on waits for the database's writer on a store's thread, not on the event loop: while another
// connection holds the writer, log-ons of an account made already and searches are answered, and the new
// account is made once the writer is free.
TEST_F(TStandInWaitingForTheDatabase, AFirstLogOnWaitingForTheWriterHoldsUpNoOtherClient)
{
    const std::unique_ptr<TStandInClient> reader = LoggedOn(QStringLiteral("reader@example.org"));
    ASSERT_TRUE(reader->Save(SampleTxf()));
    TDatabaseBreaker breaker(Server.DatabaseFile());
    ASSERT_TRUE(breaker.Opened);
    ASSERT_EQ(breaker.Run(QStringLiteral("BEGIN IMMEDIATE")), QString());

    std::atomic<bool> answered = false;
    QString made;
    std::thread first([&] {
        try {
            TStandInClient client(Server);
            made = client.LogOn(QStringLiteral("waits@example.org"), QStringLiteral("secret"))
                       ? client.Info->messageforuser
                       : QStringLiteral("refused");
        } catch (const Exception &e) {
            made = e.Message();
        }
        answered = true;
    });
    // Each check as long as the first log-on's, one after another: by the second, the first log-on's check
    // is over and it waits for the writer.
    for (int i = 0; i < 3; ++i) {
        TStandInClient again(Server);
        EXPECT_TRUE(again.LogOn(QStringLiteral("reader@example.org"), QStringLiteral("secret"))) << i;
    }
    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    EXPECT_TRUE(reader->Telvo->searchbycurrentuser(records, says));
    EXPECT_EQ(TStandInClient::Ids(records.get()), QList<int32_t>{reader->RecordId});
    EXPECT_FALSE(answered);
    EXPECT_EQ(breaker.Run(QStringLiteral("COMMIT")), QString());
    first.join();
    EXPECT_EQ(made, QStringLiteral("This record server has made a new account for waits@example.org."));
}

// A save that finds the database held by another program longer than the server waits for it answers the
// store's fault, and goes through once the database is free.
TEST_F(TStandInWithAShortDatabaseWait, ASaveThatFindsTheDatabaseHeldPastTheWaitAnswersTheStoresFault)
{
    const std::unique_ptr<TStandInClient> client = LoggedOn(QStringLiteral("held@example.org"));
    TDatabaseBreaker breaker(Server.DatabaseFile());
    ASSERT_TRUE(breaker.Opened);
    ASSERT_EQ(breaker.Run(QStringLiteral("BEGIN IMMEDIATE")), QString());
    const QString saved = Raised([&] { client->Save(SampleTxf()); });
    EXPECT_TRUE(saved.startsWith(QStringLiteral("EROServerException(ERecordStoreError)")))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("locked"))) << saved.toStdString();
    EXPECT_EQ(breaker.Run(QStringLiteral("COMMIT")), QString());
    EXPECT_TRUE(client->Save(SampleTxf())) << client->Says->text.toStdString();
}

// A database failure in a log-on, looking the account up or making it, answers the store's fault and makes
// no session; once the database is mended, the same log-ons go through.
TEST_F(TStandInRecords, ADatabaseFailureInALogOnAnswersAFault)
{
    const std::unique_ptr<TStandInClient> kept = LoggedOn(QStringLiteral("kept@example.org"));
    TDatabaseBreaker breaker(Server.DatabaseFile());
    ASSERT_TRUE(breaker.Opened);
    ASSERT_EQ(breaker.Run(QStringLiteral("CREATE TRIGGER refusedbythetest BEFORE INSERT ON users "
                                         "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")),
              QString());
    TStandInClient client(Server);
    const QString making =
        Raised([&] { client.LogOn(QStringLiteral("new@example.org"), QStringLiteral("x")); });
    EXPECT_TRUE(making.startsWith(QStringLiteral("EROServerException(ERecordStoreError)")))
        << making.toStdString();
    EXPECT_TRUE(making.contains(QStringLiteral("refused by the test"))) << making.toStdString();
    ASSERT_EQ(breaker.Run(QStringLiteral("ALTER TABLE users RENAME TO usersaside")), QString());
    const QString looking =
        Raised([&] { kept->LogOn(QStringLiteral("kept@example.org"), QStringLiteral("secret")); });
    EXPECT_TRUE(looking.startsWith(QStringLiteral("EROServerException(ERecordStoreError)")))
        << looking.toStdString();
    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    EXPECT_TRUE(
        Raised([&] { kept->Telvo->searchbycurrentuser(records, says); }).startsWith("EROSessionNotFound"));

    ASSERT_EQ(breaker.Run(QStringLiteral("ALTER TABLE usersaside RENAME TO users")), QString());
    ASSERT_EQ(breaker.Run(QStringLiteral("DROP TRIGGER refusedbythetest")), QString());
    ASSERT_TRUE(client.LogOn(QStringLiteral("new@example.org"), QStringLiteral("x")));
    EXPECT_FALSE(client.Info->messageforuser.isEmpty());
    ASSERT_TRUE(kept->LogOn(QStringLiteral("kept@example.org"), QStringLiteral("secret")));
    EXPECT_TRUE(kept->Telvo->searchbycurrentuser(records, says));
}

namespace {

// The txf with its demographic changed.
QByteArray WithDemographic(const QByteArray &txf,
                           const std::function<void(pugi::xml_node demographic)> &change)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, txf);
    pugi::xml_node demographic = document.document_element();
    for (const QString &step : Demographic)
        demographic = NodeByName(demographic, step);
    change(demographic);
    return XMLDocumentToBytes(document, false);
}

} // namespace

// The stored text is written while the record is read, before the database gives its ids, and they are
// filled in afterwards: the text is the one written with them, whatever the order of the id elements. A
// record that itself holds the place's mark is written again with them.
TEST(TStoredTextForm, FillsInTheIdsAsTheTextWrittenWithThemHasThem)
{
    struct TCase
    {
        const char *Name;
        QByteArray Txf;
        bool Usable;
    };
    const QByteArray sample = SampleTxf(2);
    const TCase cases[] = {
        {"a new record", sample, true},
        {"a replaced record", SampleTxf(3, 41, 7), true},
        {"the patient's id first",
         WithDemographic(SampleTxf(1, 41, 7),
                         [](pugi::xml_node demographic) {
                             demographic.append_move(
                                 NodeByName(demographic, QStringLiteral("internetrecordid")));
                         }),
         true},
        {"without the id elements",
         WithDemographic(
             sample,
             [](pugi::xml_node demographic) {
                 for (const char *name : {"ininternetdatabase", "internetrecordid", "internetpatientid"})
                     demographic.remove_child(NodeByName(demographic, QLatin1String(name)));
             }),
         true},
        {"the mark in its text", WithElement(sample, Demographic, "note", "#internetrecordid#"), false},
    };
    const std::pair<int32_t, int32_t> ids[] = {{1, 1}, {41, 7}, {123456, 2147483647}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TReceivedRecord received;
        ASSERT_EQ(received.Read(c.Txf), QString());
        const TStoredTextForm form = received.StoredTextForm();
        ASSERT_EQ(form.Usable(), c.Usable);
        if (!form.Usable())
            continue;
        for (const auto &[recordId, patientId] : ids)
            EXPECT_EQ(form.With(recordId, patientId), StoredText(c.Txf, recordId, patientId));
    }
}

// The log of the SQLite database is copied into the database itself as records are stored, by another of
// the server's connections than the one that writes them: the database file comes to hold them, and the
// log does not keep growing.
TEST_F(TStandInRecords, TheStoredRecordsReachTheDatabaseFileFromItsLog)
{
    const std::unique_ptr<TStandInClient> client = LoggedOn(QStringLiteral("log@example.org"));
    const QByteArray txf = SampleTxf(52);
    qint64 saved = 0;
    while (saved < 8 * 1024 * 1024) {
        ASSERT_TRUE(client->Save(txf)) << client->Says->text.toStdString();
        saved += txf.size();
    }
    QElapsedTimer timer;
    timer.start();
    const QFileInfo database(Server.DatabaseFile());
    while (QFileInfo(database.filePath()).size() < saved / 2 && timer.elapsed() < EventDeadlineMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(QFileInfo(database.filePath()).size(), saved / 2);
    EXPECT_LT(QFileInfo(database.filePath() + QStringLiteral("-wal")).size(), saved);
}

// A new record whose answer was lost comes again with the key the program gave it: it replaces the record
// its first save stored and is answered with the same ids, also after a restart of the server. The key is
// each user's own, a record without one is new at each save, and a key longer than a program makes is
// refused.
TEST_F(TStandInRecords, ANewRecordSentAgainWithItsKeyIsStoredOnceUnderItsFirstIds)
{
    const auto keyed = [](int weeks,
                          const QString &key = QStringLiteral("6f1c2a4e-93b0-4d55-8f1e-2b7c0a9d4e31")) {
        return SampleTxf(weeks, -1, -1, [&key](TDemographic &header) { header.setNewRecordKey(key); });
    };
    const QString email = QStringLiteral("again@example.org");
    auto client = LoggedOn(email);
    ASSERT_EQ(Server.Command(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted drop")).left(2),
              QStringLiteral("ok"));
    EXPECT_TRUE(Raised([&] { client->Save(keyed(1)); }).startsWith(QStringLiteral("EROTransportError: ")));
    ASSERT_TRUE(client->Save(keyed(1))) << client->Says->text.toStdString();
    const int32_t recordId = client->RecordId;
    const int32_t patientId = client->PatientId;

    ASSERT_EQ(Server.Stop(), 0) << Server.ErrorOutput().toStdString();
    ASSERT_TRUE(Server.Start(Arguments())) << Server.Error().toStdString();
    client = LoggedOn(email);
    ASSERT_TRUE(client->Save(keyed(2))) << client->Says->text.toStdString();
    EXPECT_EQ(client->RecordId, recordId);
    EXPECT_EQ(client->PatientId, patientId);
    Binary txf;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(client->Telvo->getspirometryrecord(recordId, txf, says));
    EXPECT_EQ(ReadTxf(txf)->EndDate(), SampleRecord(2)->EndDate()) << "the later save replaced the first";
    // The stored text keeps the key as it came; read, the record with its ids is no longer new.
    EXPECT_TRUE(txf.value_or(QByteArray()).contains("6f1c2a4e-93b0-4d55-8f1e-2b7c0a9d4e31"));
    EXPECT_EQ(ReadTxf(txf)->Locked()->Demographic()->NewRecordKey(), QString());
    EXPECT_EQ(Server.Rows(QStringLiteral("records")), 1);
    EXPECT_EQ(Server.Rows(QStringLiteral("patients")), 1);

    auto other = LoggedOn(QStringLiteral("other@example.org"));
    ASSERT_TRUE(other->Save(keyed(1))) << other->Says->text.toStdString();
    EXPECT_NE(other->RecordId, recordId);
    for (int save = 0; save < 2; ++save)
        ASSERT_TRUE(client->Save(SampleTxf())) << client->Says->text.toStdString();
    EXPECT_FALSE(client->Save(keyed(1, QString(65, QLatin1Char('a')))));
    EXPECT_EQ(client->Says->text,
              QStringLiteral("The record's key as a new record is longer than 64 characters."));
    EXPECT_EQ(Server.Rows(QStringLiteral("records")), 4);
    EXPECT_EQ(Server.Rows(QStringLiteral("patients")), 4);
}

namespace {

// The txf of a save made at the time given, based on the save given and the sender's own earlier attempts,
// as the program sends it.
QByteArray SavedAt(QByteArray txf, const char *saved, const char *base, const QList<const char *> &own = {})
{
    txf = WithElement(txf, Demographic, "savedtoserver", saved);
    pugi::xml_document document;
    XMLDocumentFromBytes(document, txf);
    pugi::xml_node demographic =
        NodeByName(NodeByName(document.document_element(), Demographic[0]), Demographic[1]);
    pugi::xml_node baseNode = demographic.append_child("savebase");
    if (base)
        baseNode.append_child("savedtoserver").text().set(base);
    for (const char *attempt : own)
        baseNode.append_child("triedsavetoserver").text().set(attempt);
    return XMLDocumentToBytes(document, false);
}

} // namespace

// Two computers have record 1 open, read from the save of 09:00. The second saves at 09:05; the first's save,
// based on 09:00, arrives after it: refused with the fault ELaterServerSave, which names the save held, and
// nothing is stored. Based on 09:05 (Save Anyway), or with its own lost attempt among its earlier ones, it is
// stored. A save that says nothing of its base (an older program) is stored as before. The log-on says that
// this server compares, and the base is not kept in the stored text.
TEST_F(TStandInRecords, ASaveBasedOnAnotherSaveThanTheRecordHoldsIsRefusedAndStoresNothing)
{
    const QString email = QStringLiteral("overlap@example.org");
    auto first = LoggedOn(email);
    EXPECT_TRUE(first->Info->roles.split(QLatin1Char(' ')).contains(QStringLiteral("comparessaves")));
    ASSERT_TRUE(first->Save(SavedAt(SampleTxf(1), "2026-12-16T09:00:00.000", nullptr)));
    const int32_t id = first->RecordId;
    const int32_t patient = first->PatientId;
    auto second = LoggedOn(email);
    ASSERT_TRUE(second->Save(
        SavedAt(SampleTxf(2, id, patient), "2026-12-16T09:05:00.000", "2026-12-16T09:00:00.000")))
        << second->Says->text.toStdString();
    const auto stored = [&] {
        Binary txf;
        std::unique_ptr<ttelvosays> says;
        EXPECT_TRUE(first->Telvo->getspirometryrecord(id, txf, says));
        return txf.value_or(QByteArray());
    };
    const QByteArray theirs = stored();
    EXPECT_FALSE(theirs.contains("savebase"));

    EXPECT_EQ(
        Raised([&] {
            first->Save(
                SavedAt(SampleTxf(3, id, patient), "2026-12-16T09:07:00.000", "2026-12-16T09:00:00.000"));
        }),
        QStringLiteral("EROServerException(ELaterServerSave): The record server holds another save of this "
                       "record (saved 2026-12-16T09:05:00.000Z) than the one this save is based on: nothing "
                       "was stored."));
    EXPECT_EQ(stored(), theirs);
    ASSERT_TRUE(first->Save(
        SavedAt(SampleTxf(3, id, patient), "2026-12-16T09:08:00.000", "2026-12-16T09:05:00.000")));
    EXPECT_EQ(ReadTxf(stored())->EndDate(), SampleRecord(3)->EndDate());
    // The first's own save of 09:08 is held: its next save, still based on 09:05, names it as its own.
    ASSERT_TRUE(first->Save(SavedAt(SampleTxf(4, id, patient), "2026-12-16T09:09:00.000",
                                    "2026-12-16T09:05:00.000", {"2026-12-16T09:08:00.000"})));
    EXPECT_EQ(ReadTxf(stored())->EndDate(), SampleRecord(4)->EndDate());
    ASSERT_TRUE(second->Save(SampleTxf(2, id, patient)))
        << "an older program's save says nothing of its base";
    EXPECT_EQ(ReadTxf(stored())->EndDate(), SampleRecord(2)->EndDate());
    EXPECT_EQ(Server.Rows(QStringLiteral("records")), 1);
}

namespace {

// The ids that the fault ELaterServerSave of a save names, or (-1, -1) and the failure when it raised none.
std::pair<int32_t, int32_t> LaterSaveIds(TStandInClient &client, const QByteArray &txf)
{
    try {
        const bool saved = client.Save(txf);
        ADD_FAILURE() << "answered " << saved << " where ELaterServerSave belongs";
    } catch (const EROServerException &e) {
        EXPECT_EQ(e.ErrorClass(), QStringLiteral("ELaterServerSave")) << e.Message().toStdString();
        const TROValue *record = e.Details().Find(QStringLiteral("internetrecordid"));
        const TROValue *patient = e.Details().Find(QStringLiteral("internetpatientid"));
        if (record && patient)
            return {record->AsInteger(), patient->AsInteger()};
        ADD_FAILURE() << "the fault names no ids";
    }
    return {-1, -1};
}

} // namespace

// A new record sent with its key at 09:00 lost its answer. Sent again at once (a relay sending it twice), the
// server holds what it sent: answered with its ids, storing nothing. Its next save of 09:02 names 09:00 among
// its own attempts and replaces it. Then another session saves the record under its ids (09:05): from now on
// the key's saves are later saves like any other, refused with ELaterServerSave, which names the ids, and
// nothing is stored: the window's save of 09:07, the relay's copy of 09:02, and an older program's save that
// says nothing of its attempts. The ids save of 09:05 sent twice is answered as stored.
TEST_F(TStandInRecords, ANewRecordSentAgainWithItsKeyIsStoredOnlyOverItsOwnSaves)
{
    const QString key = QStringLiteral("3e8d1b7a-0c52-4f96-a2e4-5b9c7d1f0a63");
    const auto keyed = [&key](int weeks) {
        return SampleTxf(weeks, -1, -1, [&key](TDemographic &header) { header.setNewRecordKey(key); });
    };
    auto client = LoggedOn(QStringLiteral("late@example.org"));
    const QByteArray first = SavedAt(keyed(1), "2026-12-16T09:00:00.000", nullptr);
    ASSERT_TRUE(client->Save(first)) << client->Says->text.toStdString();
    const int32_t id = client->RecordId;
    const int32_t patient = client->PatientId;
    const auto stored = [&] {
        Binary txf;
        std::unique_ptr<ttelvosays> says;
        EXPECT_TRUE(client->Telvo->getspirometryrecord(id, txf, says));
        return ReadTxf(txf)->EndDate();
    };
    client->RecordId = client->PatientId = -1;
    ASSERT_TRUE(client->Save(first)) << client->Says->text.toStdString();
    EXPECT_EQ(std::pair(client->RecordId, client->PatientId), std::pair(id, patient));
    const QByteArray again =
        SavedAt(keyed(2), "2026-12-16T09:02:00.000", nullptr, {"2026-12-16T09:00:00.000"});
    ASSERT_TRUE(client->Save(again)) << client->Says->text.toStdString();
    EXPECT_EQ(std::pair(client->RecordId, client->PatientId), std::pair(id, patient));
    EXPECT_EQ(stored(), SampleRecord(2)->EndDate());

    auto other = LoggedOn(QStringLiteral("late@example.org"));
    const QByteArray theirs =
        SavedAt(SampleTxf(4, id, patient), "2026-12-16T09:05:00.000", "2026-12-16T09:02:00.000");
    ASSERT_TRUE(other->Save(theirs)) << other->Says->text.toStdString();
    for (const QByteArray &later : {SavedAt(keyed(3), "2026-12-16T09:07:00.000", nullptr,
                                            {"2026-12-16T09:00:00.000", "2026-12-16T09:02:00.000"}),
                                    again, keyed(3)})
        EXPECT_EQ(LaterSaveIds(*client, later), std::pair(id, patient));
    EXPECT_EQ(stored(), SampleRecord(4)->EndDate()) << "the later save stays";
    other->RecordId = -1;
    ASSERT_TRUE(other->Save(theirs)) << other->Says->text.toStdString();
    EXPECT_EQ(other->RecordId, id);
    EXPECT_EQ(stored(), SampleRecord(4)->EndDate());
    EXPECT_EQ(Server.Rows(QStringLiteral("records")), 1);

    ASSERT_TRUE(client->Save(SampleTxf(1))) << client->Says->text.toStdString();
    const int32_t otherPatient = client->PatientId;
    const QString otherKey = QStringLiteral("c1f2a3b4-d5e6-4f70-8a9b-0c1d2e3f4a5b");
    const auto keyedOf = [&otherKey](int weeks, int32_t patientId) {
        return SampleTxf(weeks, -1, patientId,
                         [&otherKey](TDemographic &header) { header.setNewRecordKey(otherKey); });
    };
    ASSERT_TRUE(client->Save(keyedOf(1, patient)));
    const int32_t keyedId = client->RecordId;
    EXPECT_FALSE(client->Save(keyedOf(3, otherPatient)));
    EXPECT_EQ(client->Says->text,
              QStringLiteral(
                  "This new record was first saved under another patient: it is not saved under this one."));
    Binary txf;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(client->Telvo->getspirometryrecord(keyedId, txf, says));
    EXPECT_EQ(ReadTxf(txf)->EndDate(), SampleRecord(1)->EndDate());
    EXPECT_EQ(ReadTxf(txf)->InternetPatientID(), patient);
}
