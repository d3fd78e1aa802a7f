// Patients' audit details, the audit data and the backups of the patient-details file.

#include "recordserver/standinclient.h"

#include "foundation/dates.h"
#include "protocol/uanonymousdetailsobjects.h"

using TStandInPatients = TStandInTest;

namespace {

// Builds the bytes a client would upload. The callback sets fields through the container's
// editable object, and the locked view of the same container then writes them under a new
// "patient" element. A callback that does nothing still gives a document with one patient in it,
// which is how the tests below make a patient with bare details.
QByteArray DetailsDocument(const std::function<void(TAnonymousPatientDetails &)> &fill)
{
    TAnonymousPatientDetailsContainer details;
    fill(*details.Editable());
    pugi::xml_document document;
    NewAnonymousDetailsDocument(document);
    pugi::xml_node patient =
        NodeNew(NodeByName(document.document_element(), QStringLiteral("patients")), "patient");
    details.Locked()->AddNodes(patient);
    return XMLDocumentToBytes(document, false);
}

pugi::xml_node FirstPatient(const pugi::xml_document &document)
{
    return NodeByName(NodeByName(document.document_element(), QStringLiteral("patients")),
                      QStringLiteral("patient"));
}

// Reads only the first patient of an answer. Absent data is turned into empty bytes first, so a
// missing answer is not dereferenced here. The caller owns the container and looks at its content
// through Locked().
std::unique_ptr<TAnonymousPatientDetailsContainer> ReadDetails(const Binary &data)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, data.value_or(QByteArray()));
    auto details = std::make_unique<TAnonymousPatientDetailsContainer>();
    details->Editable()->ReadFromXML(FirstPatient(document));
    return details;
}

// Folds each entry's flag into its text, so that one list comparison checks names, order and flags
// together: "Baker" with its flag set becomes "Baker (exposed)".
QStringList Strings(const TJarnStringListReadOnly &list)
{
    QStringList strings;
    for (int i = 0; i < list.Count(); ++i)
        strings << list.getByIndex(i) + (list.getBoolObject(i) ? QStringLiteral(" (exposed)") : QString());
    return strings;
}

QStringList AgentNames(const TTelvoAgentListReadOnly &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.getAgentReadOnly(i)->Agent();
    return names;
}

// One "data" element of the audit answer. The defaulted comparison covers all four fields, so a
// figure with the right numerator but another denominator does not match.
struct TFigure
{
    QString Title, Datatype;
    int Numerator = 0, Denominator = 0;
    bool operator==(const TFigure &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// TFigure. A failed comparison then shows a figure as "Records count 3/5" instead of its raw
// bytes.
void PrintTo(const TFigure &figure, std::ostream *out)
{
    *out << figure.Title.toStdString() << " " << figure.Datatype.toStdString() << " " << figure.Numerator
         << "/" << figure.Denominator;
}

// Returns the figures in document order, which the comparison of whole lists in the audit test
// depends on.
QList<TFigure> Figures(const Binary &auditData)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document, auditData.value_or(QByteArray()));
    QList<TFigure> figures;
    const pugi::xml_node category = document.document_element().child("category");
    // This also catches an answer that is empty or did not parse: pugixml gives "" for an
    // attribute of a missing node, so the check fails even where the caller would merely loop over
    // no figures.
    EXPECT_STREQ(category.attribute("name").value(), "Record Details");
    for (pugi::xml_node data : category.child("datas").children("data"))
        figures << TFigure{QString::fromUtf8(data.attribute("title").value()),
                           QString::fromUtf8(data.attribute("datatype").value()),
                           data.attribute("numerator").as_int(), data.attribute("denominator").as_int()};
    return figures;
}

} // namespace

// Follows one patient through four steps that build on each other: stored as new, read back, read
// again after two records were saved under its id, and stored again under that id.
TEST_F(TStandInPatients, DetailsAreKeptWithoutTheRecordListsAndComeBackWithTheRecordsJobsAndAgents)
{
    auto client = LoggedOn(QStringLiteral("audit@example.org"));
    const QString workplace = WorkplaceDigest(QStringLiteral("Acme Ltd"));
    const QByteArray sent = DetailsDocument([&](TAnonymousPatientDetails &d) {
        d.setSmoking(smkEx);
        d.setWorkplace(workplace);
        d.Jobs()->Add(QStringLiteral("Painter"));
        // What the program adds from the patient-details file on the user's computer: never kept.
        d.RecordWorkplaces()->Add(QStringLiteral("Acme Ltd"));
        d.RecordJobs()->Add(QStringLiteral("Local job"));
    });
    std::unique_ptr<ttelvosays> says;
    int32_t patientId = 0;
    // The id -1 asks for a new patient, whose id comes back in patientId. The test stops here on
    // failure, since all later calls use that id.
    ASSERT_TRUE(client->Telvo->setPatientDataUnEncrypted(-1, sent, says, patientId))
        << says->text.toStdString();
    EXPECT_GT(patientId, 0);

    Binary data;
    ASSERT_TRUE(client->Telvo->getPatientData(patientId, data, says));
    auto details = ReadDetails(data);
    // The callback above set no id, so the value read here was filled in by the server.
    EXPECT_EQ(details->Locked()->DatabasePatientId(), patientId);
    EXPECT_EQ(details->Locked()->Smoking(), smkEx);
    EXPECT_EQ(details->Locked()->Workplace(), workplace);
    EXPECT_EQ(Strings(*details->Locked()->Jobs()), QStringList{QStringLiteral("Painter")});
    EXPECT_EQ(details->Locked()->RecordWorkplaces()->Count(), 0);
    EXPECT_EQ(details->Locked()->RecordJobs()->Count(), 0);
    // Searches the raw bytes, so the plain workplace name would be found under whatever element it
    // was written. The workplace that was kept is only the digest of that name.
    EXPECT_FALSE(data->contains("Acme Ltd"));

    // The patient's records bring their jobs and agents, each name once.
    ASSERT_TRUE(client->Save(SampleTxf(1, -1, patientId, [](TDemographic &h) {
        h.AddJob(QStringLiteral("Baker"));
        h.Jobs()->setBoolObject(0, true);
        h.AddAgent(QStringLiteral("Flour"));
    })));
    // Repeats both names of the first record in another case and adds one new name to each list.
    // Names are matched without regard to case and the first spelling stays, so Baker and BAKER
    // give one entry, "Baker", still flagged from the first record, followed by "Cleaner".
    ASSERT_TRUE(client->Save(SampleTxf(1, -1, patientId, [](TDemographic &h) {
        h.AddJob(QStringLiteral("BAKER"));
        h.AddJob(QStringLiteral("Cleaner"));
        h.AddAgent(QStringLiteral("flour"));
        h.AddAgent(QStringLiteral("Latex"));
    })));
    ASSERT_TRUE(client->Telvo->getPatientData(patientId, data, says));
    details = ReadDetails(data);
    EXPECT_EQ(Strings(*details->Locked()->RecordJobs()),
              (QStringList{QStringLiteral("Baker (exposed)"), QStringLiteral("Cleaner")}));
    EXPECT_EQ(AgentNames(*details->Locked()->RecordAgents()),
              (QStringList{QStringLiteral("Flour"), QStringLiteral("Latex")}));
    EXPECT_EQ(details->Locked()->RecordWorkplaces()->Count(), 0);

    // Saved again under its id, the same patient.
    int32_t again = 0;
    ASSERT_TRUE(client->Telvo->setPatientDataUnEncrypted(patientId, sent, says, again));
    EXPECT_EQ(again, patientId);
}

// The patient comes into being only through a saved record, without a call that stores details.
// Its record has the job "Baker", yet the answer has no job list: the jobs and agents of records
// are added only where details are held.
TEST_F(TStandInPatients, APatientWithoutDetailsAnswersOnlyItsId)
{
    auto client = LoggedOn(QStringLiteral("bare@example.org"), true);
    ASSERT_TRUE(
        client->Save(SampleTxf(1, -1, -1, [](TDemographic &h) { h.AddJob(QStringLiteral("Baker")); })));
    Binary data;
    std::unique_ptr<ttelvosays> says;
    ASSERT_TRUE(client->Telvo->getPatientData(client->PatientId, data, says));
    pugi::xml_document document;
    XMLDocumentFromBytes(document, *data);
    // The version is written even in this bare answer. The upload side refuses a document without
    // one, as the next test shows.
    EXPECT_EQ(ValueAsInteger(NodeByName(document.document_element(), QStringLiteral("version"))), 3);
    const pugi::xml_node patient = FirstPatient(document);
    ASSERT_TRUE(patient);
    EXPECT_EQ(std::distance(patient.children().begin(), patient.children().end()), 1);
    EXPECT_EQ(ValueAsInteger(NodeByName(patient, QStringLiteral("databasepatientid"))), client->PatientId);
}

TEST_F(TStandInPatients, DetailsThatCannotBeKeptAreRefused)
{
    auto client = LoggedOn(QStringLiteral("refuse@example.org"));
    const QString prefix = QStringLiteral("The patient's audit details could not be stored: ");
    // Each document breaks one rule: version above 3, no version, no patient, an unknown smoking
    // value, another root element, and a workplace in plain text. The first five messages share
    // the prefix; the workplace has a message of its own.
    const std::pair<QByteArray, QString> cases[] = {
        {"<anonymousdetails><version>4</version><patients><patient/></patients></anonymousdetails>",
         prefix + QStringLiteral(
                      "These patient details are for a newer version of Telvo than the one you are using. "
                      "Please upgrade your Telvo software if you wish to open them.")},
        {"<anonymousdetails><patients><patient/></patients></anonymousdetails>",
         prefix + QStringLiteral("Invalid XML Format for anonymous patient details.")},
        {"<anonymousdetails><version>3</version><patients/></anonymousdetails>",
         prefix + QStringLiteral("the document holds no patient.")},
        {"<anonymousdetails><version>3</version><patients><patient><smoking>unknown</smoking></patient></"
         "patients>"
         "</anonymousdetails>",
         prefix + QStringLiteral("Cannot convert to a Smoking Type: unknown")},
        {"<auditdetails/>", prefix + QStringLiteral("it is not an \"anonymousdetails\" document.")},
        {DetailsDocument([](TAnonymousPatientDetails &d) { d.setWorkplace(QStringLiteral("Acme Ltd")); }),
         QStringLiteral(
             "The patient's workplace is not a digest of 32 hexadecimal digits. This record server keeps "
             "anonymous details only.")},
    };
    std::unique_ptr<ttelvosays> says;
    int32_t patientId = 0;
    for (const auto &[document, message] : cases) {
        EXPECT_FALSE(client->Telvo->setPatientDataUnEncrypted(-1, document, says, patientId))
            << document.constData();
        EXPECT_EQ(says->text, message);
        // A refusal sets the id to -1; before the first case it was 0.
        EXPECT_EQ(patientId, -1);
    }
    // Absent bytes are told apart from a document that cannot be read and get their own message.
    EXPECT_FALSE(client->Telvo->setPatientDataUnEncrypted(-1, std::nullopt, says, patientId));
    EXPECT_EQ(says->text, QStringLiteral("No patient details were sent."));
    // A refused new patient was not made: the next one takes the first id.
    ASSERT_TRUE(client->Telvo->setPatientDataUnEncrypted(
        -1, DetailsDocument([](TAnonymousPatientDetails &) {}), says, patientId));
    EXPECT_EQ(patientId, 1);
}

TEST_F(TStandInPatients, AuditDataCountsWhatTheServerHoldsOfTheIdsSent)
{
    auto client = LoggedOn(QStringLiteral("centre@example.org"));
    auto other = LoggedOn(QStringLiteral("elsewhere@example.org"));
    std::unique_ptr<ttelvosays> says;
    int32_t withDetails = 0;
    ASSERT_TRUE(client->Telvo->setPatientDataUnEncrypted(
        -1, DetailsDocument([](TAnonymousPatientDetails &) {}), says, withDetails));
    ASSERT_TRUE(client->Save(SampleTxf(1, -1, withDetails)));
    const int32_t week = client->RecordId;
    ASSERT_TRUE(client->Save(SampleTxf(2)));
    const int32_t fortnight = client->RecordId;
    // RecordId and PatientId hold the result of the latest save, so they have to be copied before
    // the next one.
    const int32_t withoutDetails = client->PatientId;
    ASSERT_TRUE(other->Save(SampleTxf(3)));
    // A record without readings has no length, though it starts on a chosen day.
    ASSERT_TRUE(client->Save(SampleTxf(
        0, -1, -1, [](TDemographic &header) { header.setChosenStartDate(EncodeDate(2023, 2, 6)); })));
    const int32_t empty = client->RecordId;

    // Six ids are sent but the week's record is there twice, so five are counted. The user holds
    // three of them: week, fortnight and empty. The other user's record and 99999 add to the
    // denominator only, which gives 3/5.
    integers records;
    for (const int32_t id : {week, fortnight, week, other->RecordId, 99999, empty})
        records.Add(id);
    // Of these four only withDetails has stored details, giving 1/4. The second patient exists but
    // has none, the third belongs to the other user and 5555 is unknown.
    integers patients;
    for (const int32_t id : {withDetails, withoutDetails, other->PatientId, 5555})
        patients.Add(id);
    Binary data;
    ASSERT_TRUE(client->Telvo->getAuditData(&records, &patients, says, data));
    // The average is sent undivided, as total days over the number of records with a length: 7 +
    // 14 = 21 over 2. The record without readings counts among the three above but not here.
    EXPECT_EQ(
        Figures(data),
        (QList<TFigure>{{QStringLiteral("Records"), QStringLiteral("count"), 3, 5},
                        {QStringLiteral("Patients with audit details"), QStringLiteral("count"), 1, 4},
                        {QStringLiteral("Average record length (days)"), QStringLiteral("average"), 21, 2}}));

    // Nothing asked, nothing counted; the report shows "No data entered" for a denominator of 0.
    const integers none;
    // An empty list and a null pointer must give the same answer. The cast is needed because both
    // items of the braced list must have one type.
    for (const integers *list : {&none, static_cast<const integers *>(nullptr)}) {
        ASSERT_TRUE(client->Telvo->getAuditData(list, list, says, data));
        for (const TFigure &figure : Figures(data))
            EXPECT_EQ(figure.Denominator, 0) << figure.Title.toStdString();
    }
}

TEST_F(TStandInPatients, BackupsAreKeptAsSentListedAndRestored)
{
    auto client = LoggedOn(QStringLiteral("backup@example.org"), true);
    // The two backups differ in content and size, so a restore that mixed them up would show. The
    // second is 24 bytes long, the shortest that is accepted, as 23 bytes are refused below.
    const QByteArray first(100, 'a');
    const QByteArray second(24, 'b');
    std::unique_ptr<ttelvosays> says;
    const TDateTime before = Now();
    ASSERT_TRUE(client->Telvo->backupPersonalDetailsFile(QStringLiteral("Monday's"), first, says));
    ASSERT_TRUE(client->Telvo->backupPersonalDetailsFile(QString(), second, says));
    const TDateTime after = Now();

    std::unique_ptr<ttelvopersonaldetailsfilebackups> backups;
    ASSERT_TRUE(client->Telvo->listPersonalDetailsFileBackupsForUser(backups, says));
    ASSERT_EQ(backups->Count(), 2);
    // The list runs from the oldest backup to the newest, with rising ids; the checks by index
    // below rely on this order.
    EXPECT_LT(backups->Items(0)->backupid, backups->Items(1)->backupid);
    EXPECT_EQ(backups->Items(0)->backupdescription, QStringLiteral("Monday's"));
    EXPECT_EQ(backups->Items(1)->backupdescription, QString());
    // The margin of one second lets through a stored date that was rounded to whole seconds.
    EXPECT_GE(backups->Items(0)->backupdate, before - OneSecond);
    EXPECT_LE(backups->Items(1)->backupdate, after + OneSecond);

    Binary restored;
    ASSERT_TRUE(client->Telvo->restorePersonalDetailsFile(backups->Items(0)->backupid, restored, says));
    EXPECT_EQ(restored, first);
    ASSERT_TRUE(client->Telvo->restorePersonalDetailsFile(backups->Items(1)->backupid, restored, says));
    EXPECT_EQ(restored, second);

    // Nothing, or fewer bytes than salt and vector take, is no encrypted file.
    for (const Binary &bad : {Binary(), Binary(QByteArray(23, 'c'))}) {
        EXPECT_FALSE(client->Telvo->backupPersonalDetailsFile(QStringLiteral("bad"), bad, says));
        EXPECT_EQ(says->text, QStringLiteral("The backup is not an encrypted patient-details file."));
    }
    // One past the highest listed id belongs to no backup, as the two refused uploads made none.
    // The variable still holds the second backup from before, so the check after this shows that a
    // failed restore clears it.
    EXPECT_FALSE(client->Telvo->restorePersonalDetailsFile(backups->Items(1)->backupid + 1, restored, says));
    EXPECT_FALSE(restored);
}
