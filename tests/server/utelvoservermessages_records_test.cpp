#include "server/utelvoservermessages_records.h"

#include "foundation/helppages.h"
#include "foundation/sysutils.h"
#include "protocol/gzipcoding.h"
#include "record/uobjects_record.h"
#include "record/xmlvalues.h"
#include "server/ulocalbackups.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "servercallsfixture.h"
#include "support/recordbuilder.h"

#include <QDir>
#include <QTcpServer>

#include <pugixml.hpp>

namespace {

const QString SaveFailure = QStringLiteral("Failed to save record");
// The message after a failed save: where the backup is kept, and how it is saved.
// What the backup message tells the user to do after the save failed for a server out of reach, or for
// one that refused it as too large.
const QString SaveWhenReachable = QStringLiteral("Save the record again when the Telvo Server can be reached "
                                                 "(Save stays available), or log on to the Telvo "
                                                 "Server, which offers the backup for saving.");
const QString SaveWhenLimitRaised = QStringLiteral(
    "The record cannot be saved, nor its backup uploaded, until whoever runs the Telvo Server has raised its "
    "limit on the size of a request: then save the record again (Save stays available), or log on to the "
    "Telvo Server, which offers the backup for saving.");
QString BackupWrittenMessage(int recordId, const QString &saveAgain = SaveWhenReachable)
{
    return QStringLiteral(
               "A backup of the record has been kept on this computer, in \"%1\". %2 If anyone else "
               "opens this record in the meantime they will not see your changes; if they save it, "
               "Telvo asks you before your backup replaces their save. Please tell any colleagues "
               "who work on this record.")
        .arg(LocalRecordBackupFileName(recordId), saveAgain);
}
const QString AcmeWorkplaceDigest = QStringLiteral("2FEDC1EA960F132EF77CF31CDF4E3649");
// Every identifying value of the patient, as the tests look for them in what was sent.
const QStringList Identity = {QStringLiteral("Annabel"), QStringLiteral("Marguerite"),
                              QStringLiteral("Fitzwilliam"), QStringLiteral("QX7731")};

// A changed record of a patient with every identifying value and the workplace "Acme Ltd".
std::unique_ptr<TSpirometryRecordContainer> PatientRecord()
{
    TRecordBuilder builder;
    builder.Patient(Identity[0], Identity[2], Identity[3]).Body(tsFemale, 44, 165).Days(3);
    builder.Comment(QStringLiteral("Coughing at the bakery"), At(0, 9), At(0, 10));
    builder.Demographic().setMiddleNames(Identity[1]);
    builder.Demographic().setDOB(EncodeDate(1980, 5, 17));
    builder.Demographic().setWorkplace(QStringLiteral("Acme Ltd"));
    auto record = builder.Build();
    record->Editable()->setModified(true);
    return record;
}

// Counts what a record tells its clients after registering.
struct TChangeCounter : ISerialSpirometryRecordClient
{
    void RecordChanged(TSpirometryRecordContainer *, TRecordChangeType) override { ++Told; }
    int Told = 0;
};

// Every element of the tree has text, an attribute or a child element.
bool HasEmptyElement(const pugi::xml_node &node)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (!child.first_child() && !child.first_attribute())
            return true;
        if (HasEmptyElement(child))
            return true;
    }
    return false;
}

class TRecordCallsTest : public TServerCallsTest
{
protected:
    // Saves the record with the program's save; its messages go to the sink.
    bool Save(TSpirometryRecordContainer &record, TRecordingSink &sink)
    {
        return Run(std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(record, PersonalDetailsFile()),
                   sink);
    }
    // A record saved to the server once, then changed again.
    std::unique_ptr<TSpirometryRecordContainer> SavedAndChangedRecord()
    {
        auto record = PatientRecord();
        TRecordingSink sink;
        EXPECT_TRUE(Save(*record, sink)) << sink.Messages.join(QLatin1Char('|')).toStdString();
        record->Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("Better on holiday"),
                                       At(1, 9), At(1, 10), false);
        EXPECT_TRUE(record->Locked()->Modified());
        return record;
    }
    QString BackupOf(const TSpirometryRecordContainer &record) const
    {
        return LocalRecordBackupFileName(record.InternetRecordID());
    }
    // A record saved once, changed again, whose next save the server refused: its changes are in its
    // backup.
    std::unique_ptr<TSpirometryRecordContainer> BackedUpRecord()
    {
        auto record = SavedAndChangedRecord();
        EXPECT_EQ(Server.Command(QStringLiteral("resultfalse Refused")),
                  QStringLiteral("ok resultfalse Refused"));
        TRecordingSink failed;
        EXPECT_FALSE(Save(*record, failed));
        EXPECT_TRUE(QFile::exists(BackupOf(*record)));
        return record;
    }
    // Opens the server's copy of the record into the container, with what the patient-details file holds.
    void OpenServerCopy(int recordId, TSpirometryRecordContainer &opened)
    {
        TInternetPersonalDetails entry;
        entry.InternetRecordId = recordId;
        TRecordingSink fileSink;
        ASSERT_TRUE(LoadPersonalDetails(entry, PersonalDetailsFile(), fileSink));
        TRecordingSink openSink;
        ASSERT_TRUE(Run(std::make_shared<TCallOpenSpirometryRecord>(entry, opened), openSink));
    }
};

} // namespace

// The first save of a record: nothing that identifies the patient leaves, the workplace goes as its
// digest, the identifiers the server gave come back into the header and the patient-details file, and
// the record in memory is as it was, unchanged and told once (of the new identifiers).
TEST_F(TRecordCallsTest, SavingANewRecordSendsNothingThatIdentifiesThePatient)
{
    auto record = PatientRecord();
    TChangeCounter counter;
    const TRecordSubscription subscription = record->Locked()->RegisterClient(&counter);
    counter.Told = 0;
    TRecordingSink sink;
    auto call = std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(*record, PersonalDetailsFile());

    ASSERT_TRUE(Run(call, sink)) << sink.Messages.join(QLatin1Char('|')).toStdString();

    const QList<QJsonObject> saves = Requests(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    ASSERT_EQ(saves.size(), 1);
    const QByteArray txf = BinaryParameter(saves[0], "txf");
    for (const QString &value : Identity) {
        EXPECT_FALSE(QString::fromUtf8(Body(saves[0])).contains(value, Qt::CaseInsensitive))
            << value.toStdString();
        EXPECT_FALSE(QString::fromUtf8(txf).contains(value, Qt::CaseInsensitive)) << value.toStdString();
    }
    pugi::xml_document sent;
    XMLDocumentFromBytes(sent, txf);
    const pugi::xml_node demographic =
        NodeByName(NodeByName(sent.document_element(), QStringLiteral("serialspirometryrecord")),
                   QStringLiteral("demographic"));
    ASSERT_TRUE(demographic);
    for (const char *name : {"patientid", "height", "firstname", "familyname", "middlenames", "dob"})
        EXPECT_FALSE(NodeByName(demographic, QLatin1String(name))) << name;
    EXPECT_FALSE(HasEmptyElement(sent));
    EXPECT_EQ(ValueAsString(NodeByName(demographic, QStringLiteral("workplace"))), AcmeWorkplaceDigest);
    EXPECT_TRUE(txf.contains("Coughing at the bakery"));

    // The record as it was, under the server's identifiers, saved.
    const TDemographicReadOnly &header = *record->Locked()->Demographic();
    EXPECT_EQ(header.Workplace(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(header.FamilyName(), Identity[2]);
    EXPECT_EQ(header.InternetRecordID(), call->ReturnedInternetRecordId());
    EXPECT_EQ(header.InternetPatientID(), call->ReturnedInternetPatientId());
    EXPECT_GE(header.InternetRecordID(), 0);
    EXPECT_TRUE(header.InInternetDatabase());
    EXPECT_FALSE(record->Locked()->Modified());
    EXPECT_EQ(counter.Told, 1);

    TInternetPersonalDetails stored;
    stored.InternetRecordId = header.InternetRecordID();
    TRecordingSink fileSink;
    ASSERT_TRUE(LoadPersonalDetails(stored, PersonalDetailsFile(), fileSink));
    EXPECT_EQ(stored.InternetPatientId, header.InternetPatientID());
    EXPECT_EQ(stored.FamilyName, Identity[2]);
    EXPECT_EQ(stored.workplace, QStringLiteral("Acme Ltd"));
    // The file was new: the user is told where it is, and of nothing else.
    EXPECT_EQ(sink.Captions, QStringList{"New patient details file created"});
    EXPECT_TRUE(QDir(DataFolder() + QStringLiteral("/Telvo")).entryList({QStringLiteral("*.teb")}).isEmpty());
}

// The digest is of the workplace's ASCII bytes: an accented letter counts as "?", and an empty workplace
// is digested too.
TEST(WorkplaceDigest, IsOfTheAsciiBytes)
{
    EXPECT_EQ(WorkplaceDigest(QStringLiteral("Acme Ltd")), AcmeWorkplaceDigest);
    EXPECT_EQ(WorkplaceDigest(QStringLiteral("Caf\u00e9 Rouge")),
              WorkplaceDigest(QStringLiteral("Caf? Rouge")));
    EXPECT_EQ(WorkplaceDigest(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
}

// A record without a workplace still sends the digest of nothing, and keeps having no workplace.
TEST_F(TRecordCallsTest, AnEmptyWorkplaceIsSentAsItsDigest)
{
    auto record = PatientRecord();
    record->Editable()->Demographic()->setWorkplace(QString());
    TRecordingSink sink;
    ASSERT_TRUE(Save(*record, sink));
    pugi::xml_document sent;
    XMLDocumentFromBytes(
        sent, BinaryParameter(Requests(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"))[0], "txf"));
    const pugi::xml_node demographic =
        NodeByName(NodeByName(sent.document_element(), QStringLiteral("serialspirometryrecord")),
                   QStringLiteral("demographic"));
    EXPECT_EQ(ValueAsString(NodeByName(demographic, QStringLiteral("workplace"))),
              QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_TRUE(record->Locked()->Demographic()->Workplace().isEmpty());
}

// A comment, opinion or reading comment that names the patient, in any letter case, is refused with one
// message before anything is sent; the record keeps its changes.
TEST_F(TRecordCallsTest, ARecordWhoseCommentsNameThePatientIsNotSent)
{
    const qsizetype logged = Server.Requests().size();
    auto record = PatientRecord();
    record->Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("MRS FITZWILLIAM felt worse"),
                                   At(1, 9), At(1, 10), false);
    TRecordingSink sink;
    EXPECT_FALSE(Save(*record, sink));
    EXPECT_EQ(sink.Captions, QStringList{SaveFailure});
    EXPECT_EQ(sink.Messages, QStringList{IdentifyingCommentsMessage});
    EXPECT_EQ(sink.Urls, QStringList{HelpPageUrl(4456)});
    EXPECT_EQ(Server.Requests().size(), logged);
    EXPECT_TRUE(record->Locked()->Modified());
    EXPECT_EQ(record->InternetRecordID(), -1);
}

// A save of a record already on the server that fails in any way: the runner's message, then the backup's;
// the backup holds the whole changed record; its details are stored, so the record counts as saved.
// The next successful save deletes the backup.
TEST_F(TRecordCallsTest, AFailedSaveOfAServerRecordLeavesABackup)
{
    struct Row
    {
        const char *command;
        QString firstMessage; // a text ending in "..." is matched by its beginning
        // A save refused as too large is refused again until the limit is raised, wherever it is sent from.
        QString saveAgain = SaveWhenReachable;
    };
    const Row rows[] = {
        {"drop", QStringLiteral("Communication with the Telvo Server failed: ...")},
        {"expired", ForgottenLogonMessage},
        {"resultfalse \"The database is full\"", QStringLiteral("The database is full")},
        {"html 200", InterceptedMessage + QStringLiteral("...")},
        // A proxy's refusals, each with its page: the save may or may not have been stored behind a gateway
        // that passed it on.
        {"html 413",
         QStringLiteral("The Telvo Server, or a proxy in front of it, refused the request as too large "
                        "(HTTP 413): it was ..."),
         SaveWhenLimitRaised},
        {"html 502",
         QStringLiteral("A proxy in front of the Telvo Server could not reach the record server ...")},
        {"html 504",
         QStringLiteral("A proxy in front of the Telvo Server gave up waiting for the record server "
                        "behind it, which did not answer in time (HTTP 504). Please try again in a "
                        "while; if it keeps happening, tell whoever runs the Telvo Server. The "
                        "request had gone out: the Telvo Server may or may not have stored it.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        LogOn();
        auto record = SavedAndChangedRecord();
        ASSERT_EQ(Server.Command(QString::fromLatin1(row.command)).left(2), QStringLiteral("ok"));
        TRecordingSink sink;
        EXPECT_FALSE(Save(*record, sink));

        ASSERT_EQ(sink.Captions, (QStringList{SaveFailure, SaveFailure}));
        if (row.firstMessage.endsWith(QLatin1String("...")))
            EXPECT_TRUE(sink.Messages[0].startsWith(row.firstMessage.chopped(3)))
                << sink.Messages[0].toStdString();
        else
            EXPECT_EQ(sink.Messages[0], row.firstMessage);
        EXPECT_EQ(sink.Messages[1], BackupWrittenMessage(record->InternetRecordID(), row.saveAgain));
        EXPECT_EQ(sink.Urls[1], HelpPageUrl(4678));
        EXPECT_FALSE(record->Locked()->Modified());

        TRecordingSink readSink;
        const auto backup = ReadLocalRecordBackup(BackupOf(*record), readSink);
        EXPECT_EQ(backup->Locked()->Comments()->Count(), 2);
        EXPECT_EQ(backup->Locked()->Demographic()->FamilyName(), Identity[2]);
        EXPECT_EQ(backup->Locked()->Demographic()->Workplace(), QStringLiteral("Acme Ltd"));
        EXPECT_EQ(record->Locked()->Demographic()->Workplace(), QStringLiteral("Acme Ltd"));

        LogOn();
        record->Editable()->setModified(true);
        TRecordingSink again;
        EXPECT_TRUE(Save(*record, again)) << again.Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(QFile::exists(BackupOf(*record)));
    }
}

// The backup cannot be written: the record's changes are nowhere but in memory, so it stays changed
// although its details were stored.
TEST_F(TRecordCallsTest, AFailedSaveWithoutABackupKeepsTheRecordChanged)
{
    auto record = SavedAndChangedRecord();
    QFile blocker(DataFolder() + QStringLiteral("/Telvo"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_EQ(Server.Command(QStringLiteral("resultfalse Refused")),
              QStringLiteral("ok resultfalse Refused"));
    TRecordingSink sink;
    EXPECT_FALSE(Save(*record, sink));
    ASSERT_EQ(sink.Captions, (QStringList{SaveFailure, SaveFailure}));
    EXPECT_TRUE(sink.Messages[1].startsWith(
        QStringLiteral("Could not create a backup of the record on your computer. Unexpected error: ")));
    EXPECT_TRUE(record->Locked()->Modified());
}

// A record never saved to the server whose first save went out and failed: the server may hold it, so it
// keeps a backup by its key and stays changed; its details wait for the identifiers of its next save.
TEST_F(TRecordCallsTest, AFailedFirstSaveKeepsABackupByTheRecordsKey)
{
    auto record = PatientRecord();
    ASSERT_EQ(Server.Command(QStringLiteral("drop")), QStringLiteral("ok drop"));
    TRecordingSink sink;
    EXPECT_FALSE(Save(*record, sink));
    ASSERT_EQ(sink.Captions, (QStringList{SaveFailure, SaveFailure}));
    const QString backup = LocalNewRecordBackupFileName(record->Locked()->Demographic()->NewRecordKey());
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_TRUE(sink.Messages[1].contains(QDir::toNativeSeparators(backup)))
        << sink.Messages[1].toStdString();
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_TRUE(record->Locked()->Modified());
    EXPECT_EQ(record->InternetRecordID(), -1);
    EXPECT_FALSE(QFile::exists(PersonalDetailsFile()));
}

// Saved on the server, but the identifiers cannot be stored here: the record stays changed and its
// earlier backup stays too.
TEST_F(TRecordCallsTest, ASaveWhoseDetailsCannotBeStoredKeepsTheRecordChangedAndItsBackup)
{
    auto record = BackedUpRecord();
    ASSERT_TRUE(QFile::exists(BackupOf(*record)));

    record->Editable()->setModified(true);
    TRecordingSink sink;
    EXPECT_FALSE(Run(std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(
                         *record, DataFolder() + QStringLiteral("/missing/folder/details.tpd")),
                     sink));
    EXPECT_EQ(sink.Captions, QStringList{"Cannot save record"});
    EXPECT_TRUE(sink.Messages[0].startsWith(QStringLiteral(
        "The anonymous parts of the record have been saved to the Telvo Server successfully but "
        "the patient details could not be saved")));
    EXPECT_TRUE(record->Locked()->Modified());
    EXPECT_TRUE(QFile::exists(BackupOf(*record)));
}

// Opening puts back what the server does not hold, from the record's entry of the patient-details file;
// a read-only flag of either entry makes the record read only; the record opens unchanged.
TEST_F(TRecordCallsTest, OpeningARecordPutsTheIdentityBack)
{
    auto saved = PatientRecord();
    TRecordingSink saveSink;
    ASSERT_TRUE(Save(*saved, saveSink));
    const int recordId = saved->InternetRecordID();

    struct Row
    {
        const char *name;
        bool readOnlyRecord, readOnlyPatient;
    };
    for (const Row &row : {Row{"editable", false, false}, Row{"record read only", true, false},
                           Row{"patient read only", false, true}}) {
        SCOPED_TRACE(row.name);
        TInternetPersonalDetails entry;
        entry.InternetRecordId = recordId;
        TRecordingSink fileSink;
        ASSERT_TRUE(LoadPersonalDetails(entry, PersonalDetailsFile(), fileSink));
        entry.ReadOnlyRecord = row.readOnlyRecord;
        entry.ReadOnlyPatient = row.readOnlyPatient;

        TSpirometryRecordContainer opened;
        TRecordingSink sink;
        ASSERT_TRUE(Run(std::make_shared<TCallOpenSpirometryRecord>(entry, opened), sink))
            << sink.Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(sink.Messages.isEmpty()) << sink.Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Parameters(Requests(QStringLiteral("getspirometryrecord")).constLast())["recordid"].toInt(),
                  recordId);

        const TDemographicReadOnly &header = *opened.Locked()->Demographic();
        EXPECT_EQ(header.FirstName(), Identity[0]);
        EXPECT_EQ(header.MiddleNames(), Identity[1]);
        EXPECT_EQ(header.FamilyName(), Identity[2]);
        EXPECT_EQ(header.ID(), Identity[3]);
        EXPECT_EQ(header.DOB(), EncodeDate(1980, 5, 17));
        EXPECT_EQ(header.Workplace(), QStringLiteral("Acme Ltd"));
        EXPECT_TRUE(header.InInternetDatabase());
        EXPECT_EQ(header.InternetRecordID(), recordId);
        EXPECT_EQ(header.InternetPatientID(), saved->InternetPatientID());
        EXPECT_EQ(opened.Locked()->Comments()->Count(), 1);
        EXPECT_EQ(opened.Locked()->Timeline()->Count(), saved->Locked()->Timeline()->Count());
        EXPECT_EQ(opened.Locked()->IsReadOnly(), row.readOnlyRecord || row.readOnlyPatient);
        EXPECT_FALSE(opened.Locked()->Modified());
    }
}

// The server never holds the height: opening puts it back from the patient-details file, and a save of a
// record that has none keeps the height stored there.
TEST_F(TRecordCallsTest, TheHeightSurvivesOpeningAndSavingAgain)
{
    auto saved = PatientRecord();
    TRecordingSink saveSink;
    ASSERT_TRUE(Save(*saved, saveSink));
    const float height = saved->Locked()->Demographic()->Height();
    ASSERT_GT(height, 0.0f);
    TInternetPersonalDetails entry;
    entry.InternetRecordId = saved->InternetRecordID();
    TRecordingSink fileSink;
    ASSERT_TRUE(LoadPersonalDetails(entry, PersonalDetailsFile(), fileSink));

    TSpirometryRecordContainer opened;
    TRecordingSink sink;
    ASSERT_TRUE(Run(std::make_shared<TCallOpenSpirometryRecord>(entry, opened), sink));
    EXPECT_FLOAT_EQ(opened.Locked()->Demographic()->Height(), height);
    EXPECT_FALSE(opened.Locked()->Modified());

    // A record that lost its height on the way (as an older program opened it) is saved.
    opened.Editable()->Demographic()->setHeight(0);
    TRecordingSink again;
    ASSERT_TRUE(Save(opened, again)) << again.Messages.join(QLatin1Char('|')).toStdString();
    TInternetPersonalDetails stored;
    stored.InternetRecordId = saved->InternetRecordID();
    ASSERT_TRUE(LoadPersonalDetails(stored, PersonalDetailsFile(), fileSink));
    EXPECT_FLOAT_EQ(stored.RecordHeight, height);
    EXPECT_FLOAT_EQ(stored.PatientHeight, height);
}

// A successful save deletes the record's backup only when the record holds every change of it: it wrote
// the backup itself, or the backup holds what was saved. A backup with other changes stays, the user is
// told, and the record says that changes wait on this computer.
TEST_F(TRecordCallsTest, ASuccessfulSaveDeletesOnlyABackupTheRecordHolds)
{
    enum Road
    {
        ChangedAfterItsOwnBackup,
        TheBackupItself,
        OpenedPastTheBackup
    };
    const struct
    {
        const char *name;
        Road road;
        bool kept;
    } rows[] = {{"changed after its own backup", ChangedAfterItsOwnBackup, false},
                {"the backup itself", TheBackupItself, false},
                {"opened past the backup", OpenedPastTheBackup, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto record = BackedUpRecord();
        EXPECT_EQ(record->Locked()->LocalBackup(), TLocalBackupState::HoldsThisRecord);

        std::unique_ptr<TSpirometryRecordContainer> saved;
        if (row.road == ChangedAfterItsOwnBackup) {
            saved = std::move(record);
        } else if (row.road == TheBackupItself) {
            TRecordingSink readSink;
            saved = ReadLocalRecordBackup(BackupOf(*record), readSink);
        } else {
            saved = std::make_unique<TSpirometryRecordContainer>();
            OpenServerCopy(record->InternetRecordID(), *saved);
            EXPECT_EQ(saved->Locked()->LocalBackup(), TLocalBackupState::HoldsOtherChanges);
            EXPECT_EQ(saved->Locked()->Comments()->Count(), 1) << "the server's older copy";
        }
        if (row.road != TheBackupItself)
            saved->Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("Worse at work"), At(2, 9),
                                          At(2, 10), false);
        saved->Editable()->setModified(true);
        TRecordingSink sink;
        ASSERT_TRUE(Run(std::make_shared<TCallSaveSpirometryRecord>(*saved, PersonalDetailsFile()), sink))
            << sink.Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QFile::exists(BackupOf(*saved)), row.kept);
        EXPECT_EQ(sink.Captions, row.kept ? QStringList{"Local backup kept"} : QStringList());
        EXPECT_EQ(saved->Locked()->LocalBackup(),
                  row.kept ? TLocalBackupState::HoldsOtherChanges : TLocalBackupState::None);
        if (row.kept) {
            TRecordingSink readSink;
            EXPECT_EQ(ReadLocalRecordBackup(BackupOf(*saved), readSink)->Locked()->Comments()->Count(), 2)
                << "the backup still holds its own changes";
            QFile::remove(BackupOf(*saved));
        }
    }
}

// A record opened past a backup with other changes never writes its own backup over it when its save
// fails: it stays changed, and the user is told why.
TEST_F(TRecordCallsTest, AFailedSaveNeverWritesOverABackupWithOtherChanges)
{
    auto record = BackedUpRecord();
    const QByteArray backup = [&] {
        QFile file(BackupOf(*record));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(backup.isEmpty());

    TSpirometryRecordContainer opened;
    OpenServerCopy(record->InternetRecordID(), opened);
    opened.Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("Worse at work"), At(2, 9),
                                  At(2, 10), false);
    ASSERT_EQ(Server.Command(QStringLiteral("resultfalse Refused")),
              QStringLiteral("ok resultfalse Refused"));
    TRecordingSink sink;
    EXPECT_FALSE(Save(opened, sink));
    ASSERT_EQ(sink.Messages.size(), 2);
    EXPECT_TRUE(
        sink.Messages[1].startsWith(QStringLiteral("No backup of the record was made on this computer")));
    EXPECT_TRUE(opened.Locked()->Modified());
    QFile file(BackupOf(opened));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), backup);
}

// The latest record of a patient is a template: editable, without names, its workplace the digest.
TEST_F(TRecordCallsTest, ThePatientsLatestRecordArrivesEditableWithoutNames)
{
    auto saved = PatientRecord();
    TRecordingSink saveSink;
    ASSERT_TRUE(Save(*saved, saveSink));

    TSpirometryRecordContainer latest;
    TRecordingSink sink;
    ASSERT_TRUE(Run(
        std::make_shared<TCallOpenPatientsLatestSpirometryRecord>(saved->InternetPatientID(), latest), sink));
    const TDemographicReadOnly &header = *latest.Locked()->Demographic();
    EXPECT_TRUE(header.FirstName().isEmpty());
    EXPECT_TRUE(header.FamilyName().isEmpty());
    EXPECT_TRUE(header.ID().isEmpty());
    EXPECT_EQ(header.Workplace(), AcmeWorkplaceDigest);
    EXPECT_FALSE(latest.Locked()->IsReadOnly());

    // Stored by a newer program, hence read only: still editable as a template.
    pugi::xml_document newer;
    XMLDocumentFromBytes(
        newer, BinaryParameter(Requests(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"))[0], "txf"));
    NodeByName(NodeByName(newer.document_element(), QStringLiteral("serialspirometryrecord")),
               QStringLiteral("version"))
        .text()
        .set("99");
    TSpirometryRecordContainer fromNewer;
    TRecordingSink newerSink;
    ASSERT_TRUE(RunCanned(
        std::make_shared<TCallOpenPatientsLatestSpirometryRecord>(5, fromNewer), newerSink,
        QStringLiteral("getpatientslastspirometryrecord"),
        {TROValue::Binary(QStringLiteral("txf"), XMLDocumentToBytes(newer, false)), ServerSays({})}));
    EXPECT_FALSE(fromNewer.Locked()->IsReadOnly());
}

// A "txf" that is not XML: the error is shown, the call fails, the container is as it was; a server
// message after a success is shown under the success caption.
TEST_F(TRecordCallsTest, AMalformedRecordFailsWithoutACrash)
{
    TInternetPersonalDetails entry;
    entry.InternetRecordId = 12;
    TSpirometryRecordContainer opened;
    TRecordingSink sink;
    EXPECT_FALSE(RunCanned(std::make_shared<TCallOpenSpirometryRecord>(entry, opened), sink,
                           QStringLiteral("getspirometryrecord"),
                           {TROValue::Binary(QStringLiteral("txf"), "<serialspirometryrecords><serialspiro"),
                            ServerSays(QStringLiteral("Here it is"))}));
    EXPECT_TRUE(sink.Messages.isEmpty());
    ASSERT_EQ(Wait.Errors.size(), 1);
    EXPECT_TRUE(Wait.Errors[0].startsWith(QStringLiteral("Invalid XML"))) << Wait.Errors[0].toStdString();
    EXPECT_EQ(opened.Locked()->Timeline()->Count(), 0);
    EXPECT_EQ(opened.InternetRecordID(), -1);

    TSpirometryRecordContainer missing;
    EXPECT_FALSE(RunCanned(std::make_shared<TCallOpenSpirometryRecord>(entry, missing), sink,
                           QStringLiteral("getspirometryrecord"), {ServerSays({})}));
    EXPECT_EQ(Wait.Errors.size(), 2);
}

// A record answer nested far deeper than any record: refused as it is read, shown, and no crash.
TEST_F(TRecordCallsTest, ARecordNestedTooDeeplyFailsWithoutACrash)
{
    TInternetPersonalDetails entry;
    entry.InternetRecordId = 12;
    TSpirometryRecordContainer opened;
    TRecordingSink sink;
    const QByteArray deep = "<serialspirometryrecords>" + QByteArray("<x>").repeated(100000) +
                            QByteArray("</x>").repeated(100000) + "</serialspirometryrecords>";
    EXPECT_FALSE(RunCanned(std::make_shared<TCallOpenSpirometryRecord>(entry, opened), sink,
                           QStringLiteral("getspirometryrecord"),
                           {TROValue::Binary(QStringLiteral("txf"), deep), ServerSays({})}));
    ASSERT_EQ(Wait.Errors.size(), 1);
    EXPECT_TRUE(Wait.Errors[0].contains(QStringLiteral("nested more than 256 levels deep")))
        << Wait.Errors[0].toStdString();
    EXPECT_EQ(opened.InternetRecordID(), -1);
}

namespace {

// The answer of a save that the server stored as record 41 of patient 7.
QByteArray SavedAsRecord41(const TROSOAPMessage &format)
{
    TROMessageContent answer = ROAnswer(RORequest(format.ClientID(), QStringLiteral("servicetelvo"),
                                                  QStringLiteral("SaveSerialSpirometryRecordUnEncrypted")));
    answer.Parameters.Add(TROValue::Boolean(QStringLiteral("Result"), true));
    answer.Parameters.Add(ttelvosays().ToValue(QStringLiteral("messageforuser")));
    answer.Parameters.Add(TROValue::Integer(QStringLiteral("replacedrecordid"), 41));
    answer.Parameters.Add(TROValue::Integer(QStringLiteral("replacedinternetpatientid"), 7));
    return format.Encode(answer);
}

} // namespace

// A server that reads a save whole and closes its kept connection without a word may have stored it: the
// save is not sent again. It fails saying so, the failed-save road keeps the backup, and the backup knows
// the save it stands for, so that the server's copy of that save is not taken for a later one. After two
// such saves the backup knows both, and the next save names both as its own beside the save it started
// from.
TEST(SaveOverAKeptConnection, ASaveTheServerMayHaveStoredIsSentOnceAndItsBackupKnowsIt)
{
    QTemporaryDir folder;
    TScopedEnvironmentVariable dataHome{"XDG_DATA_HOME", QFile::encodeName(folder.path())};
    const QString details = folder.path() + QStringLiteral("/telvopatientdetails.tpd");
    TErrorKeepingWait wait;
    TScriptedHttpServer server;
    auto channel = std::make_shared<TROHTTPChannel>();
    channel->setTargetURL(server.Url(QStringLiteral("/telvo/SOAP")));
    auto format = std::make_shared<TROSOAPMessage>();

    const QByteArray body = SavedAsRecord41(*format);
    const QByteArray saved =
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    // Any save after the one the server drops is answered.
    server.Script = {{TScriptedHttpServer::TAction::Keep, saved},
                     {TScriptedHttpServer::TAction::Hangup, {}},
                     {TScriptedHttpServer::TAction::Hangup, {}}};
    server.Action = TScriptedHttpServer::TAction::Keep;
    server.Response = saved;

    auto record = PatientRecord();
    const auto save = [&](TRecordingSink &sink) {
        TTelvoServerAsyncCall runner(
            sink, format, channel,
            std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(*record, details),
            std::make_shared<TServiceTelvoProxy>());
        runner.callMessage(nullptr);
        return runner.WasCallSuccessfull();
    };
    TRecordingSink first;
    ASSERT_TRUE(save(first)) << first.Messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(record->InternetRecordID(), 41);
    record->Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("Better on holiday"), At(1, 9),
                                   At(1, 10), false);

    TRecordingSink second;
    EXPECT_FALSE(save(second));
    ASSERT_EQ(server.RequestBodies.size(), 2);
    ASSERT_EQ(second.Captions, (QStringList{SaveFailure, SaveFailure}));
    EXPECT_TRUE(second.Messages[0].startsWith(QStringLiteral("Communication with the Telvo Server failed: ")))
        << second.Messages[0].toStdString();
    EXPECT_TRUE(second.Messages[0].endsWith(
        QStringLiteral("The request had gone out: the Telvo Server may or may not have stored it.")))
        << second.Messages[0].toStdString();
    EXPECT_EQ(second.Messages[1], BackupWrittenMessage(41));
    EXPECT_FALSE(record->Locked()->Modified());

    const QByteArray sent = TROSOAPMessage()
                                .Decode(server.RequestBodies[1], TROMessageKind::mkRequest)
                                .Parameters.Required(QStringLiteral("txf"))
                                .AsBinary();
    const TDateTime sentSave = ServerSaveOfRecordText(sent);
    ASSERT_GT(sentSave, 0);
    const TLocalBackupSaves saves = ReadLocalBackupSaves(LocalRecordBackupFileName(41));
    EXPECT_FALSE(saves.ServerHoldsLaterSave(sentSave));
    EXPECT_FALSE(saves.ServerHoldsLaterSave(
        ServerSaveOfRecordText(TROSOAPMessage()
                                   .Decode(server.RequestBodies[0], TROMessageKind::mkRequest)
                                   .Parameters.Required(QStringLiteral("txf"))
                                   .AsBinary())));
    EXPECT_TRUE(saves.ServerHoldsLaterSave(sentSave + 1));

    const auto sentText = [&server](qsizetype request) {
        return TROSOAPMessage()
            .Decode(server.RequestBodies[request], TROMessageKind::mkRequest)
            .Parameters.Required(QStringLiteral("txf"))
            .AsBinary();
    };
    TRecordingSink third;
    EXPECT_FALSE(save(third));
    ASSERT_EQ(server.RequestBodies.size(), 3);
    const TDateTime thirdSave = ServerSaveOfRecordText(sentText(2));
    const TLocalBackupSaves both = ReadLocalBackupSaves(LocalRecordBackupFileName(41));
    EXPECT_FALSE(both.ServerHoldsLaterSave(sentSave)) << "the first lost save is still its own";
    EXPECT_FALSE(both.ServerHoldsLaterSave(thirdSave));

    TRecordingSink fourth;
    ASSERT_TRUE(save(fourth)) << fourth.Messages.join(QLatin1Char('|')).toStdString();
    pugi::xml_document fourthSent;
    XMLDocumentFromBytes(fourthSent, sentText(3));
    const pugi::xml_node base = NodeByName(
        NodeByName(NodeByName(fourthSent.document_element(), QStringLiteral("serialspirometryrecord")),
                   QStringLiteral("demographic")),
        QStringLiteral("savebase"));
    ASSERT_TRUE(base);
    QStringList named;
    for (pugi::xml_node node = base.first_child(); node; node = node.next_sibling())
        named << NodeName(node) + QLatin1Char('=') + ValueAsString(node);
    EXPECT_EQ(named, (QStringList{QStringLiteral("savedtoserver=") +
                                      DateTimeToXMLText(ServerSaveOfRecordText(sentText(0))),
                                  QStringLiteral("triedsavetoserver=") + DateTimeToXMLText(sentSave),
                                  QStringLiteral("triedsavetoserver=") + DateTimeToXMLText(thirdSave)}));
    EXPECT_TRUE(record->Locked()->TriedServerSaves().isEmpty()) << "answered, the saves before are behind it";
}

// A server that compares saves refuses one based on another save than the one it holds, storing nothing:
// the save fails in the server's words, writes no backup and leaves the record changed, for the caller to
// ask the user.
TEST_F(TRecordCallsTest, ASaveRefusedForALaterSaveWritesNoBackup)
{
    EXPECT_TRUE(ServerComparesSaves());
    auto record = PatientRecord();
    TRecordingSink sink;
    ASSERT_TRUE(Run(std::make_shared<TCallSaveSpirometryRecord>(*record, PersonalDetailsFile()), sink));
    auto elsewhere = std::make_unique<TSpirometryRecordContainer>();
    OpenServerCopy(record->InternetRecordID(), *elsewhere);
    elsewhere->Editable()->setModified(true);
    ASSERT_TRUE(Run(std::make_shared<TCallSaveSpirometryRecord>(*elsewhere, PersonalDetailsFile()), sink));

    record->Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("Better on holiday"), At(1, 9),
                                   At(1, 10), false);
    const auto refused =
        std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(*record, PersonalDetailsFile());
    TRecordingSink refusal;
    EXPECT_FALSE(Run(refused, refusal));
    EXPECT_TRUE(refused->RefusedForLaterSave());
    EXPECT_EQ(refusal.Captions, QStringList{"Failed to save record"});
    EXPECT_TRUE(refusal.Messages[0].startsWith(QStringLiteral("The record server holds another save")))
        << refusal.Messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(LocalRecordBackupFileName(record->InternetRecordID())));
    EXPECT_TRUE(record->Locked()->Modified());
}

// A save stays among the record's tried saves only while the server may hold it: one refused by the server,
// one refused for a later save and one that reached nobody are dropped, one whose answer was lost is kept;
// and the record keeps the latest of them only. Before, every attempt was kept, without end.
TEST_F(TRecordCallsTest, ARecordKeepsOnlyTheTriedSavesTheServerMayHold)
{
    auto record = PatientRecord();
    TRecordingSink sink;
    ASSERT_TRUE(Run(std::make_shared<TCallSaveSpirometryRecord>(*record, PersonalDetailsFile()), sink));
    const auto attempt = [&](const QString &command) {
        if (!command.isEmpty()) {
            EXPECT_TRUE(Server.Command(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted ") + command)
                            .startsWith(QLatin1String("ok")));
        }
        record->Editable()->setModified(true);
        const auto call = std::make_shared<TCallSaveSpirometryRecord>(*record, PersonalDetailsFile());
        EXPECT_FALSE(Run(call, sink));
        return call->ServerSave();
    };
    const QList<TDateTime> &tried = record->Locked()->TriedServerSaves();
    attempt(QStringLiteral("resultfalse \"Not today\""));
    EXPECT_TRUE(tried.isEmpty());
    const TDateTime lost = attempt(QStringLiteral("drop"));
    EXPECT_EQ(tried, QList<TDateTime>{lost});

    auto elsewhere = std::make_unique<TSpirometryRecordContainer>();
    OpenServerCopy(record->InternetRecordID(), *elsewhere);
    elsewhere->Editable()->setModified(true);
    ASSERT_TRUE(Run(std::make_shared<TCallSaveSpirometryRecord>(*elsewhere, PersonalDetailsFile()), sink));
    attempt(QString());
    EXPECT_EQ(tried, QList<TDateTime>{lost}) << "refused for a later save";

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString address = Channel->TargetURL();
    Channel->setTargetURL(QStringLiteral("http://127.0.0.1:%1/SOAP").arg(closed.serverPort()));
    closed.close();
    attempt(QString());
    Channel->setTargetURL(address);
    EXPECT_EQ(tried, QList<TDateTime>{lost}) << "reached nobody";

    QList<TDateTime> latest;
    for (int i = 0; i < MaxTriedServerSaves + 4; ++i)
        latest << attempt(QStringLiteral("drop"));
    EXPECT_EQ(tried, latest.mid(4));
}

// A hostile server that reads a save whole and answers 2xx in a way that cannot be read: cut short, not a
// message at all, or no body. The server may well have stored the save, so it fails as an exchange that
// says so, never as an error of the program; the failed-save road keeps the record's backup, and the backup
// knows the save it stands for, so that the server's copy of it is not taken for a later save. A read
// answered so stays a failed read.
TEST(SaveAnsweredUnreadably, IsASaveThatMayHaveBeenStored)
{
    auto format = std::make_shared<TROSOAPMessage>();
    const QByteArray body = SavedAsRecord41(*format);
    const QByteArray empty = GzipCompress(QByteArray(), 6);
    const struct
    {
        const char *Name;
        QByteArray Answer;
    } rows[] = {
        {"half an answer up to the close", "HTTP/1.1 200 OK\r\n\r\n" + body.left(body.size() / 2)},
        {"an answer cut after its Result",
         "HTTP/1.1 200 OK\r\n\r\n" + body.left(body.indexOf("</Result>") + 9)},
        {"a length and no XML", "HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\nthis is not xml"},
        {"204", "HTTP/1.1 204 No Content\r\n\r\n"},
        {"an empty 200", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"},
        {"a gzip member of an empty document",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + QByteArray::number(empty.size()) +
             "\r\n\r\n" + empty},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        QTemporaryDir folder;
        TScopedEnvironmentVariable dataHome{"XDG_DATA_HOME", QFile::encodeName(folder.path())};
        const QString details = folder.path() + QStringLiteral("/telvopatientdetails.tpd");
        TErrorKeepingWait wait;
        TScriptedHttpServer server;
        server.Script = {
            {TScriptedHttpServer::TAction::Answer,
             "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body},
            {TScriptedHttpServer::TAction::Answer, row.Answer},
            {TScriptedHttpServer::TAction::Answer, row.Answer}};
        auto channel = std::make_shared<TROHTTPChannel>();
        channel->setTargetURL(server.Url(QStringLiteral("/telvo/SOAP")));
        auto record = PatientRecord();
        const auto run = [&](std::shared_ptr<ITelvoServerProcessMessage> call, TRecordingSink &sink) {
            TTelvoServerAsyncCall runner(sink, format, channel, std::move(call),
                                         std::make_shared<TServiceTelvoProxy>());
            runner.callMessage(nullptr);
            return runner.WasCallSuccessfull();
        };
        TRecordingSink first;
        ASSERT_TRUE(run(std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(*record, details), first))
            << first.Messages.join(QLatin1Char('|')).toStdString();
        record->Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("Better on holiday"),
                                       At(1, 9), At(1, 10), false);

        TRecordingSink second;
        EXPECT_FALSE(
            run(std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(*record, details), second));
        ASSERT_EQ(server.RequestBodies.size(), 2);
        ASSERT_EQ(second.Captions, (QStringList{SaveFailure, SaveFailure}));
        EXPECT_TRUE(
            second.Messages[0].startsWith(QStringLiteral("The Telvo Server answered with HTTP status 2")))
            << second.Messages[0].toStdString();
        EXPECT_TRUE(second.Messages[0].endsWith(
            QStringLiteral(". The request had gone out: the Telvo Server may or may not have stored it.")))
            << second.Messages[0].toStdString();
        EXPECT_EQ(second.Urls[0], HelpPageUrl(4459));
        EXPECT_EQ(second.Messages[1], BackupWrittenMessage(41));
        EXPECT_FALSE(record->Locked()->Modified());
        const TDateTime sentSave =
            ServerSaveOfRecordText(TROSOAPMessage()
                                       .Decode(server.RequestBodies[1], TROMessageKind::mkRequest)
                                       .Parameters.Required(QStringLiteral("txf"))
                                       .AsBinary());
        ASSERT_GT(sentSave, 0);
        EXPECT_FALSE(ReadLocalBackupSaves(LocalRecordBackupFileName(41)).ServerHoldsLaterSave(sentSave));

        TRecordingSink read;
        EXPECT_FALSE(run(std::make_shared<TCallReadServerSave>(41), read));
        ASSERT_EQ(read.Messages.size(), 1);
        EXPECT_TRUE(read.Messages[0].startsWith(QStringLiteral("Unexpected Error: ")))
            << read.Messages[0].toStdString();
        EXPECT_FALSE(read.Messages[0].contains(QStringLiteral("may or may not")));
    }
}

// A save answered with a message of its operation that lacks the save's values (its Result), or holds one
// that cannot be read: the server took the save, and may have stored it, so it fails as an exchange that says
// so, its backup kept, never as an error of the program. Before, the user read "Unexpected Error: …". The
// reason is a sentence of its own: it once ran on into the next one ("holds no value "Result" The request
// had gone out").
TEST_F(TRecordCallsTest, ASaveAnsweredWithoutItsValuesMayHaveBeenStored)
{
    auto record = PatientRecord();
    TRecordingSink sink;
    ASSERT_TRUE(Run(std::make_shared<TCallSaveSpirometryRecord>(*record, PersonalDetailsFile()), sink));
    for (const char *kind : {"noresult", "base64"}) {
        SCOPED_TRACE(kind);
        record->Editable()->setModified(true);
        ASSERT_TRUE(Server
                        .Command(QStringLiteral("SaveSerialSpirometryRecordUnEncrypted malformed ") +
                                 QLatin1String(kind))
                        .startsWith(QLatin1String("ok")));
        const auto call =
            std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(*record, PersonalDetailsFile());
        TRecordingSink failed;
        EXPECT_FALSE(Run(call, failed));
        ASSERT_FALSE(failed.Messages.isEmpty());
        EXPECT_TRUE(
            failed.Messages[0].startsWith(QStringLiteral("The Telvo Server's answer could not be read: ")))
            << failed.Messages[0].toStdString();
        EXPECT_TRUE(failed.Messages[0].endsWith(QStringLiteral(". ") + RequestMayHaveBeenStored()))
            << failed.Messages[0].toStdString();
        EXPECT_FALSE(failed.Messages[0].contains(QStringLiteral(".. "))) << failed.Messages[0].toStdString();
        EXPECT_TRUE(call->MayBeStored());
        EXPECT_TRUE(QFile::exists(LocalRecordBackupFileName(record->InternetRecordID())));
        EXPECT_FALSE(record->Locked()->Modified());
    }
}
