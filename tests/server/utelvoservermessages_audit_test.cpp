/*
 * Runs the calls that save, open and audit anonymous patient details, and checks the request that
 * went out, the objects the caller passed in and the patient-details file on disk. The fixture
 * prepares one unsaved patient with identifying values and two workplaces; a save gives that
 * patient an id, and the opening test starts from the entry the save left in the file. Tests of
 * normal traffic use Run, while answers that have to be odd, refused or damaged are built by hand
 * and fed in through RunCanned. The last two tests need no server: they parse an audit document
 * and format its figures.
 */
#include "server/utelvoservermessages_audit.h"

#include "foundation/helppages.h"
#include "protocol/servertesthelpers.h"
#include "protocol/uanonymousdetailsobjects.h"
#include "record/xmlvalues.h"
#include "server/uauditdata.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "servercallsfixture.h"

#include <pugixml.hpp>

#include <functional>

namespace {

const QString LoadFailure = QStringLiteral("Failed to load clinical / audit details");
// The digest expected for "Acme Ltd", written out instead of computed, so a change in how digests
// are made fails the test that compares with it.
const QString AcmeDigest = QStringLiteral("2FEDC1EA960F132EF77CF31CDF4E3649");

// Copies the list into a QStringList so that one comparison covers its length, content and order.
QStringList Entries(const TJarnStringListReadOnly &list)
{
    QStringList entries;
    for (int i = 0; i < list.Count(); ++i)
        entries << list.getByIndex(i);
    return entries;
}

// An answer of "getPatientData": an anonymous-details document of the version, holding the patient
// element's content as given (no "patients" at all when it is null).
TROValue PatientData(int version, const char *patient)
{
    // The patient text goes in unescaped, so callers can pass child elements, character references
    // or raw control characters. The tests use version 3 for details that open and 4 for details
    // that are refused as newer.
    QByteArray xml = "<anonymousdetails><version>" + QByteArray::number(version) + "</version>";
    // An empty string is not the same as null: it gives a patient element without content, which
    // is still a patient.
    if (patient)
        xml += QByteArray("<patients><patient>") + patient + "</patient></patients>";
    xml += "</anonymousdetails>";
    return TROValue::Binary(QStringLiteral("patientdata"), xml);
}

// Details and Patient are handed to the calls, which write to them: a successful save puts the
// server's id into both. Googletest builds a new fixture for each test, so these changes do not
// reach the next one.
class TAuditCallsTest : public TServerCallsTest
{
protected:
    void SetUp() override
    {
        // This override hides the base fixture's set-up from googletest, so it has to be called
        // here.
        TServerCallsTest::SetUp();
        TAnonymousPatientDetails &details = *Details.Editable();
        details.setWorkplace(QStringLiteral("Acme Ltd"));
        details.setSubsequentHistory(QStringLiteral("Left the bakery"));
        details.RecordWorkplaces()->Add(QStringLiteral("Acme Ltd"));
        details.RecordWorkplaces()->Add(QStringLiteral("B\u00e4ckerei S\u00fcd"));
        Patient.FirstName = QStringLiteral("Annabel");
        Patient.FamilyName = QStringLiteral("Fitzwilliam");
        Patient.PatientId = QStringLiteral("QX7731");
        Patient.auditworkplace = QStringLiteral("Acme Ltd");
    }

    // Saves the details of the new patient and answers the patient's entry as the file now holds it.
    TInternetPersonalDetails SaveNewPatient()
    {
        TRecordingSink sink;
        // EXPECT and not ASSERT, because googletest's fatal assertions return without a value and
        // do not compile in a function that returns one. After a failed save the method therefore
        // carries on.
        EXPECT_TRUE(
            Run(std::make_shared<TCallSavePatientAnonymousDetails>(Details, Patient, PersonalDetailsFile()),
                sink))
            << sink.Messages.join(QLatin1Char('|')).toStdString();
        TRecordingSink fileSink;
        // The entry is read back from the file and not copied from Patient, because the opening
        // refuses an entry that was not read from a patient entry of the file.
        const auto patients = LoadPersonalDetailsPatientList(PersonalDetailsFile(), fileSink);
        EXPECT_TRUE(patients && patients->Count() == 1);
        // Stays a default entry when the file does not hold exactly one patient. Otherwise Copy
        // has to carry over the marks of an entry read from the file, or the opening that uses the
        // result would be refused.
        TInternetPersonalDetails entry;
        if (patients && patients->Count() == 1)
            entry.Copy(*patients->getByIndex(0));
        return entry;
    }

    TAnonymousPatientDetailsContainer Details;
    TInternetPersonalDetails Patient;
};

} // namespace

// A new patient goes as -1 with every workplace a digest; the id the server returns becomes the
// patient's in the details, the entry and the file; the details in memory keep their workplaces and
// hear only of their new id.
TEST_F(TAuditCallsTest, SavingANewPatientStoresTheReturnedId)
{
    TListRecorder heard;
    // Registered after SetUp has made its edits, so the recorder hears the save alone. The single
    // lntEdit expected below also shows that putting digests in place of the workplaces is not
    // announced to clients.
    Details.Editable()->Notifier()->RegisterClient(heard.Client());
    // Kept in a variable because the id the server returned is read from the call after it has
    // run.
    auto call = std::make_shared<TCallSavePatientAnonymousDetails>(Details, Patient, PersonalDetailsFile());
    TRecordingSink sink;
    ASSERT_TRUE(Run(call, sink)) << sink.Messages.join(QLatin1Char('|')).toStdString();

    const QList<QJsonObject> sent = Requests(QStringLiteral("setPatientDataUnEncrypted"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(Parameters(sent[0])["internetpatientid"].toInt(), -1);
    const QByteArray data = BinaryParameter(sent[0], "patientdata");
    // "ckerei" leaves out the accented letter before it, so the search does not depend on how that
    // letter is encoded in the bytes sent.
    for (const char *name : {"Acme", "ckerei", "Annabel", "Fitzwilliam", "QX7731"})
        EXPECT_FALSE(data.contains(name)) << name;
    pugi::xml_document document;
    XMLDocumentFromBytes(document, data);
    const pugi::xml_node patient = NodeByName(
        NodeByName(document.document_element(), QStringLiteral("patients")), QStringLiteral("patient"));
    EXPECT_EQ(ValueAsString(NodeByName(patient, QStringLiteral("workplace"))), AcmeDigest);
    TAnonymousPatientDetailsContainer asSent;
    asSent.Editable()->ReadFromXML(patient);
    // The second workplace is compared with the digest of "B?ckerei S?d": the digest is taken over
    // ASCII bytes, where an accented letter counts as "?".
    EXPECT_EQ(Entries(*asSent.Locked()->RecordWorkplaces()),
              (QStringList{AcmeDigest, WorkplaceDigest(QStringLiteral("B?ckerei S?d"))}));

    const int32_t id = call->ReturnedInternetPatientId();
    // An unsaved patient has -1, so 0 already counts as an id from the server.
    EXPECT_GE(id, 0);
    EXPECT_EQ(Patient.InternetPatientId, id);
    EXPECT_EQ(Details.Locked()->DatabasePatientId(), id);
    EXPECT_EQ(Details.Locked()->Workplace(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(Entries(*Details.Locked()->RecordWorkplaces()),
              (QStringList{"Acme Ltd", QStringLiteral("B\u00e4ckerei S\u00fcd")}));
    EXPECT_EQ(heard.Heard, std::vector<TListNotificationType>{lntEdit});

    TRecordingSink fileSink;
    const auto patients = LoadPersonalDetailsPatientList(PersonalDetailsFile(), fileSink);
    // These two have to be ASSERTs: the lines after them dereference the pointer and read element
    // 0.
    ASSERT_TRUE(patients);
    ASSERT_EQ(patients->Count(), 1);
    EXPECT_EQ(patients->getByIndex(0)->InternetPatientId, id);
    EXPECT_EQ(patients->getByIndex(0)->FamilyName, QStringLiteral("Fitzwilliam"));
}

// A free text that names the patient (any letter case) refuses the save before anything is sent.
TEST_F(TAuditCallsTest, SavingRefusesFreeTextsThatNameThePatient)
{
    // The fixture leaves the middle name empty; the row with "Rose's clinic" needs one to match.
    Patient.MiddleNames = QStringLiteral("Rose");
    struct Row
    {
        const char *name;
        // Puts one identifying value into one free text. "ANNABEL's" has to match the first name
        // Annabel and "qx7731" the patient id QX7731, so the check must ignore case and find a
        // value inside a longer text.
        std::function<void(TAnonymousPatientDetails &)> edit;
    };
    const Row rows[] = {
        {"subsequent history",
         [](TAnonymousPatientDetails &d) { d.setSubsequentHistory("Seen by ANNABEL's GP"); }},
        {"PD20 at work", [](TAnonymousPatientDetails &d) { d.setPD20AtWork("qx7731: 0.4 mg"); }},
        {"PD20 away", [](TAnonymousPatientDetails &d) { d.setPD20AwayFromWork("fitzwilliam 2.0"); }},
        {"region", [](TAnonymousPatientDetails &d) { d.setNotificationRegion("Rose's clinic"); }},
        {"jobs", [](TAnonymousPatientDetails &d) { d.Jobs()->Add("Baker for Fitzwilliam & Sons"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TAnonymousPatientDetailsContainer details;
        // Each row edits its own copy, so its forbidden text reaches neither the next row nor
        // Details, which is saved at the end.
        details.Editable()->Copy(*Details.Locked());
        row.edit(*details.Editable());
        TRecordingSink sink;
        EXPECT_FALSE(
            Run(std::make_shared<TCallSavePatientAnonymousDetails>(details, Patient, PersonalDetailsFile()),
                sink));
        EXPECT_EQ(sink.Captions, QStringList{"Failed to save clinical / audit details"});
        ASSERT_EQ(sink.Messages.size(), 1);
        EXPECT_TRUE(sink.Messages[0].contains(QStringLiteral("identify the patient")));
        EXPECT_TRUE(Requests(QStringLiteral("setPatientDataUnEncrypted")).isEmpty());
        // The patient must still be new here, since the next rows and the final save start from
        // the same Patient.
        EXPECT_EQ(Patient.InternetPatientId, -1);
    }
    // Texts free of the patient's details go; an empty middle name matches nothing.
    Patient.MiddleNames.clear();
    // An empty string is contained in every text, so a check that did not pass over empty values
    // would refuse this save.
    Details.Editable()->setNotificationRegion(QStringLiteral("Midlands"));
    SaveNewPatient();
    // The list of requests grows over the whole test, so one entry means the last save was sent
    // and none of the refused rows was.
    EXPECT_EQ(Requests(QStringLiteral("setPatientDataUnEncrypted")).size(), 1);
}

// Opening completes what the server holds with what only this computer knows: the workplaces of the
// patient's records first, and the patient's real workplace in place of its digest.
TEST_F(TAuditCallsTest, OpeningPutsTheWorkplacesBack)
{
    TInternetPersonalDetails entry = SaveNewPatient();
    TInternetPersonalDetails record;
    record.copyPatientDetails(entry);
    // Makes the copied patient details an entry for a record of that patient. The entry is written
    // to the local file alone, so the opening can learn "Plant 7" from nowhere else.
    record.InternetRecordId = 70;
    record.workplace = QStringLiteral("Plant 7");
    TRecordingSink fileSink;
    ASSERT_TRUE(SavePersonalDetailsFile(record, PersonalDetailsFile(), fileSink, QString(), QString()));

    // Starts empty, so whatever it holds after the call came from the server's answer or the local
    // file.
    TAnonymousPatientDetailsContainer opened;
    TRecordingSink sink;
    ASSERT_TRUE(Run(std::make_shared<TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails>(
                        opened, entry, PersonalDetailsFile()),
                    sink))
        << sink.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Parameters(Requests(QStringLiteral("getPatientData"))[0])["internetpatientid"].toInt(),
              entry.InternetPatientId);
    EXPECT_EQ(opened.Locked()->Workplace(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(opened.Locked()->SubsequentHistory(), QStringLiteral("Left the bakery"));
    EXPECT_EQ(opened.Locked()->DatabasePatientId(), entry.InternetPatientId);
    EXPECT_EQ(Entries(*opened.Locked()->RecordWorkplaces()), QStringList{"Plant 7"});

    // What the server sends comes after the local record workplaces.
    TInternetPersonalDetailsList records;
    // The list owns this copy, but the call gets only the list's address, so the list has to live
    // until RunCanned has returned.
    records.Add(std::make_unique<TInternetPersonalDetails>(record));
    TAnonymousPatientDetailsContainer fromCanned;
    ASSERT_TRUE(RunCanned(
        std::make_shared<TCallOpenPatientAnonymousDetails>(fromCanned, entry, &records), sink,
        QStringLiteral("getPatientData"),
        {PatientData(3,
                     "<recordworkplaces><workplace><name>0123456789ABCDEF0123456789ABCDEF</name></workplace>"
                     "</recordworkplaces>"),
         ServerSays({})}));
    // The digest in the answer matches no workplace known here, so it stays in the list as it
    // came.
    EXPECT_EQ(Entries(*fromCanned.Locked()->RecordWorkplaces()),
              (QStringList{"Plant 7", "0123456789ABCDEF0123456789ABCDEF"}));
}

// Details from the server holding a character no XML file may hold were opened with it, and every
// later save of them was refused: it is left out, the user is told, and the details save again.
TEST_F(TAuditCallsTest, OpeningLeavesOutCharactersAnXMLFileCannotHold)
{
    TInternetPersonalDetailsForTesting entry;
    entry.InternetPatientId = 9;
    // The opening refuses an entry without these two marks. No file is read in this test, so they
    // are set by hand.
    entry.setPatientNodeAvailable(true);
    entry.setPatientHashCheck(true);
    TAnonymousPatientDetailsContainer opened;
    TRecordingSink sink;
    // The answer holds one forbidden character as the reference &#1; and one as a raw byte, so
    // both ways in are covered. The space after \x1f belongs to the text and also ends the escape,
    // which would otherwise take the "ba" of "bakery" as hex digits.
    ASSERT_TRUE(RunCanned(
        std::make_shared<TCallOpenPatientAnonymousDetails>(opened, entry, nullptr), sink,
        QStringLiteral("getPatientData"),
        {PatientData(3, "<subsequenthistory>Left&#1; the\x1f bakery</subsequenthistory>"), ServerSays({})}));
    EXPECT_EQ(sink.Captions, QStringList{"Characters left out of the clinical / audit details"});
    EXPECT_EQ(
        sink.Messages,
        QStringList{"The text of anonymousdetails/patients/patient/subsequenthistory held the characters "
                    "U+0001, U+001F, which an XML file cannot hold. They have been left out."});
    EXPECT_EQ(opened.Locked()->SubsequentHistory(), QStringLiteral("Left the bakery"));

    pugi::xml_document document;
    opened.Locked()->AddNodes(document.append_child("patient"));
    TAnonymousPatientDetailsContainer reread;
    reread.Editable()->ReadFromXML(document.document_element());
    EXPECT_EQ(reread.Locked()->SubsequentHistory(), QStringLiteral("Left the bakery"));
}

// Refusals of the opening, each with one message under the failure caption and the receive link, the
// details left at their defaults.
TEST_F(TAuditCallsTest, OpeningRefusesWhatItCannotTrust)
{
    // Has the same id as the second entry but not its two marks, so the marks alone decide between
    // the tampering message and an opening that goes on to read the answer.
    TInternetPersonalDetails fromFile;
    fromFile.InternetPatientId = 9;
    TInternetPersonalDetailsForTesting readFromFile;
    readFromFile.InternetPatientId = 9;
    readFromFile.setPatientNodeAvailable(true);
    readFromFile.setPatientHashCheck(true);
    struct Row
    {
        const char *name;
        // A pointer to the base type, so that a plain entry and the testing type fit the same row
        // without a copy that would slice the latter.
        TInternetPersonalDetails *entry;
        TROValue answer;
        QString message;
    };
    const Row rows[] = {
        {"not from a patient entry", &fromFile, PatientData(3, "<smoking>Current</smoking>"),
         QStringLiteral("The patient details file has been tampered with. Telvo will not open the record for "
                        "security reasons")},
        {"newer format", &readFromFile, PatientData(4, "<smoking>Current</smoking>"),
         QStringLiteral("These patient details are for a newer version of Telvo than the one you are using. "
                        "Please upgrade your Telvo software if you wish to open them.")},
        {"no patient", &readFromFile, PatientData(3, nullptr),
         QStringLiteral("Invalid XML Format for anonymous patient details.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TAnonymousPatientDetailsContainer opened;
        // Gives the details a value other than the default. The comparison at the end then shows
        // that a refused opening resets them, and does not merely leave them alone or take over
        // "Current" from the answer.
        opened.Editable()->setSmoking(SmkNever);
        TRecordingSink sink;
        EXPECT_FALSE(
            RunCanned(std::make_shared<TCallOpenPatientAnonymousDetails>(opened, *row.entry, nullptr), sink,
                      QStringLiteral("getPatientData"), {row.answer, ServerSays({})}));
        EXPECT_EQ(sink.Captions, QStringList{LoadFailure});
        EXPECT_EQ(sink.Messages, QStringList{row.message});
        EXPECT_EQ(sink.Urls, QStringList{HelpPageUrl(4462)});
        EXPECT_TRUE(opened.Locked()->Values() == TAnonymousDetailsValues());
    }

    // A patient-details file that cannot be read ends the opening after its own message.
    TAnonymousPatientDetailsContainer opened;
    TRecordingSink sink;
    // The entry carries its marks and the answer is of version 3 with a patient, so the file
    // none.tpd is the one thing left that can fail the call.
    EXPECT_FALSE(RunCanned(std::make_shared<TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails>(
                               opened, readFromFile, DataFolder() + QStringLiteral("/none.tpd")),
                           sink, QStringLiteral("getPatientData"), {PatientData(3, ""), ServerSays({})}));
    // One caption in all: the general load failure is not added after the file's own message.
    EXPECT_EQ(sink.Captions, QStringList{"Cannot open patient details file"});
}

// Details nested far deeper than any details: refused as they are read, and no crash.
TEST_F(TAuditCallsTest, OpeningDetailsNestedTooDeeplyFailsWithoutACrash)
{
    TInternetPersonalDetailsForTesting entry;
    entry.InternetPatientId = 9;
    entry.setPatientNodeAvailable(true);
    entry.setPatientHashCheck(true);
    // Every opening tag has its closing tag, so the XML is well formed and its depth is the one
    // reason to refuse it: 100000 levels against a limit of 256.
    const QByteArray levels = QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000);
    TAnonymousPatientDetailsContainer opened;
    TRecordingSink sink;
    EXPECT_FALSE(RunCanned(std::make_shared<TCallOpenPatientAnonymousDetails>(opened, entry, nullptr), sink,
                           QStringLiteral("getPatientData"),
                           {PatientData(3, levels.constData()), ServerSays({})}));
    // The refusal may be shown by the wait object or by the sink, so both are searched.
    const QString shown = (Wait.Errors + sink.Messages).join(QLatin1Char('|'));
    EXPECT_TRUE(shown.contains(QStringLiteral("nested more than 256 levels deep"))) << shown.toStdString();
    EXPECT_TRUE(opened.Locked()->Values() == TAnonymousDetailsValues());
}

// The ids go in list order, and empty lists as empty arrays; the answer fills the caller's document.
TEST_F(TAuditCallsTest, AuditDataAsksForTheIdsInOrder)
{
    // Both calls get a reference to this document, so it has to outlive them.
    pugi::xml_document auditData;
    TRecordingSink sink;
    ASSERT_TRUE(Run(
        std::make_shared<TCallGetAuditDetails>(QList<int32_t>{7, 3, 5}, QList<int32_t>{2}, auditData), sink));
    ASSERT_TRUE(
        Run(std::make_shared<TCallGetAuditDetails>(QList<int32_t>{}, QList<int32_t>{}, auditData), sink));
    const QList<QJsonObject> sent = Requests(QStringLiteral("getAuditData"));
    ASSERT_EQ(sent.size(), 2);
    // 7, 3, 5 is neither rising nor falling, so sorting in either direction on the way would show.
    EXPECT_EQ(Parameters(sent[0])["internetrecordids"].toArray(), (QJsonArray{7, 3, 5}));
    EXPECT_EQ(Parameters(sent[0])["internetpatientids"].toArray(), QJsonArray{2});
    EXPECT_EQ(Parameters(sent[1])["internetrecordids"].toArray(), QJsonArray());
    EXPECT_EQ(Parameters(sent[1])["internetpatientids"].toArray(), QJsonArray());
    // toArray() also gives an empty array for a missing value or one of another type, so the
    // comparisons above cannot tell these from an empty list; this check can.
    ASSERT_TRUE(Parameters(sent[1])["internetrecordids"].isArray());

    const QList<TAuditDataCategory> categories = ReadAuditData(auditData);
    ASSERT_EQ(categories.size(), 1);
    EXPECT_TRUE(categories[0].IsRecordDetails());
    ASSERT_FALSE(categories[0].Figures.isEmpty());
    EXPECT_EQ(FormatAuditValue(categories[0].Figures[0]), QStringLiteral("No data entered"));
}

// The audit document as the centre report reads it: categories in order, their figures and hints.
TEST(AuditData, ReadsCategoriesFiguresAndHints)
{
    pugi::xml_document document;
    ParseXML(document, R"(<auditdata>
        <category name="Record Details"><datas>
          <data title="Records" datatype="count" numerator="3" denominator="4" hint="Of those asked about"/>
        </datas><hints><hint>First hint</hint></hints></category>
        <category name="Guidelines"><hints><hint>Only hints</hint><hint>Second</hint></hints></category>
        <scheme name="Record Details"/>
      </auditdata>)");
    const QList<TAuditDataCategory> categories = ReadAuditData(document);
    // The scheme element counts as well: the list takes in children of the root that are not named
    // category.
    ASSERT_EQ(categories.size(), 3);
    EXPECT_TRUE(categories[0].IsRecordDetails());
    ASSERT_EQ(categories[0].Figures.size(), 1);
    EXPECT_EQ(categories[0].Figures[0].Title, QStringLiteral("Records"));
    EXPECT_EQ(categories[0].Figures[0].Hint, QStringLiteral("Of those asked about"));
    EXPECT_EQ(categories[0].Hints, QStringList{"First hint"});
    EXPECT_TRUE(categories[1].Figures.isEmpty());
    EXPECT_EQ(categories[1].Hints, (QStringList{"Only hints", "Second"}));
    // Tells a category with hints alone, which has no figures, from an element without any
    // content.
    EXPECT_TRUE(categories[1].HasChildren);
    // The scheme bears the name "Record Details" too, so the name attribute alone does not make an
    // element the record details.
    EXPECT_FALSE(categories[2].IsRecordDetails());
    EXPECT_FALSE(categories[2].HasChildren);

    // A document without a root element gives an empty list and not an error.
    pugi::xml_document empty;
    EXPECT_TRUE(ReadAuditData(empty).isEmpty());
}

// A count is shown as both numbers with a whole percentage, an average as the quotient with one
// decimal.
TEST(AuditData, FormatsEachFigure)
{
    struct Row
    {
        const char *datatype, *numerator, *denominator, *shown;
    };
    // 1 of 3 is 33.3 percent and shows as 33%; 47 / 3 is 15.67 and shows as 15.7; 6 / 3 keeps its
    // decimal as 2.0. A numerator of 0 is still data, but a denominator of 0, or a number that is
    // empty or unreadable, gives "No data entered".
    const Row rows[] = {
        {"count", "3", "4", "3 of 4 (75%)"},
        {"count", "1", "3", "1 of 3 (33%)"},
        {"count", "0", "5", "0 of 5 (0%)"},
        {"average", "47", "3", "15.7"},
        {"average", "6", "3", "2.0"},
        {"count", "3", "0", "No data entered"},
        {"average", "3", "x", "No data entered"},
        {"count", "", "4", "No data entered"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(FormatAuditValue({QStringLiteral("t"), QLatin1String(row.datatype),
                                    QLatin1String(row.numerator), QLatin1String(row.denominator), QString()}),
                  QLatin1String(row.shown))
            << row.datatype << " " << row.numerator << "/" << row.denominator;
}
