/*
 * Checks how a patient's details and record are described, anonymised, written to XML with
 * digests, read back, kept in lists and exchanged with a spirometry record. Most cases start from
 * Anna(), change a few fields and either pass copies through WriteDocument or parse a small
 * literal document. Entry and Text then pick values out of the tree, and ChildNames checks which
 * nodes exist and in what order. The tests share no state; each builds its own documents and
 * lists.
 */
#include "server/upersonaldetailsobjects.h"

#include "foundation/jarnlists_strings.h"
#include "foundation/strings_text.h"
#include "protocol/servertesthelpers.h"
#include "protocol/uanonymousdetailsobjects.h"
#include "record/uobjects_record.h"
#include "server/ufixedphrases.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

// A complete entry that the tests alter field by field. The umlauts in the family name and
// workplace exercise the UTF-8 and digest handling, and workplace differs from auditworkplace so
// that a mix-up of the two shows. Both ids are set, since details without them write no entry.
// SaveDateTime and the read-only flags keep their constructed values.
TInternetPersonalDetails Anna()
{
    TInternetPersonalDetails d;
    d.InternetPatientId = 5;
    d.InternetRecordId = 9;
    d.PatientId = QStringLiteral("H1");
    d.FirstName = QStringLiteral("Anna");
    d.MiddleNames = QStringLiteral("Maria");
    d.FamilyName = QStringLiteral("Müller");
    d.workplace = QStringLiteral("Bäckerei");
    d.auditworkplace = QStringLiteral("Bakery");
    d.Race = QStringLiteral("Caucasian");
    d.Sex = QStringLiteral("Female");
    d.RecordHeight = 1.65f;
    d.PatientHeight = 1.65f;
    d.DOB = EncodeDate(1970, 3, 2);
    d.StartDate = EncodeDate(2024, 3, 4);
    d.EndDate = EncodeDate(2024, 4, 1);
    return d;
}

// Makes a heap copy whose ownership can pass to a list. SaveDateTime is assigned after Copy so
// that the copy surely carries the save time, which the round-trip test expects in the document as
// "savedatetime".
std::unique_ptr<TInternetPersonalDetails> Owned(const TInternetPersonalDetails &details)
{
    auto copy = std::make_unique<TInternetPersonalDetails>();
    copy->Copy(details);
    copy->SaveDateTime = details.SaveDateTime;
    return copy;
}

// A document written from the details alone.
void WriteDocument(pugi::xml_document &document, const QList<TInternetPersonalDetails> &items)
{
    // The list owns its copies, so the caller's items stay untouched by whatever writing does to
    // the details, such as filling in a stored audit workplace.
    TInternetPersonalDetailsList list;
    for (const TInternetPersonalDetails &item : items)
        list.Add(Owned(item));
    list.writeToBlankXMLRoot(document);
}

// Finds the first entry with this id in the named list. pugixml gives a null node when the list or
// the entry is missing, and Text then returns an empty string instead of failing. The attribute is
// compared as text, so the id is turned into decimal digits first.
pugi::xml_node Entry(const pugi::xml_document &document, const char *list, const char *attribute, int id)
{
    return document.document_element().child(list).find_child_by_attribute(
        attribute, QByteArray::number(id).constData());
}

// A missing child and an empty one both give an empty string, so a test that cares about presence
// has to use ChildNames or the NodePresent methods.
QString Text(const pugi::xml_node &node, const char *child)
{
    return QString::fromUtf8(node.child(child).text().get());
}

} // namespace

// A freshly constructed date of birth and UnknownDate must both read as "No DOB". Dates are shown
// day first: 2 March 1970 becomes 02/03/1970. The record description is the patient description
// followed by the start and end dates.
TEST(PersonalDetails, DescriptionsNameWhatIsMissing)
{
    TInternetPersonalDetails none;
    EXPECT_EQ(none.DescribePatient(), QStringLiteral("No surname, No first name, No ID, No DOB"));
    none.DOB = UnknownDate;
    EXPECT_EQ(none.DescribePatient(), QStringLiteral("No surname, No first name, No ID, No DOB"));
    const TInternetPersonalDetails anna = Anna();
    EXPECT_EQ(anna.DescribePatient(), QStringLiteral("Müller, Anna, H1, 02/03/1970"));
    EXPECT_EQ(anna.DescribeRecord(), QStringLiteral("Müller, Anna, H1, 02/03/1970, 04/03/2024, 01/04/2024"));
}

// The hospital id "H1" is replaced by the server patient id as text, "5", while names become a
// fixed word and the unknown date and zero heights stand for no value. The two server ids must
// survive, because entries are found by them.
TEST(PersonalDetails, AnonymiseKeepsOnlyTheServerIdentities)
{
    TInternetPersonalDetails d = Anna();
    d.Anonymise();
    EXPECT_EQ(d.PatientId, QStringLiteral("5"));
    EXPECT_EQ(d.FirstName, QStringLiteral("Anonymous"));
    EXPECT_EQ(d.FamilyName, QStringLiteral("Anonymous"));
    EXPECT_TRUE(d.MiddleNames.isEmpty());
    EXPECT_TRUE(d.workplace.isEmpty());
    EXPECT_EQ(d.DOB, UnknownDate);
    EXPECT_EQ(d.RecordHeight, 0.0f);
    EXPECT_EQ(d.PatientHeight, 0.0f);
    EXPECT_EQ(d.InternetPatientId, 5);
    EXPECT_EQ(d.InternetRecordId, 9);
}

// Fixes the stored format, including the order of the nodes. The order matters because the digests
// are taken over the raw XML text, so moving a child changes the digest.
TEST(PersonalDetails, EntriesAreWrittenInOrderWithTheirDigestsAndReadBack)
{
    TInternetPersonalDetails written = Anna();
    written.ReadOnlyPatient = true;
    written.SaveDateTime = EncodeDateTime(2024, 4, 2, 10, 30, 0, 0);
    pugi::xml_document document;
    WriteDocument(document, {written});

    const pugi::xml_node root = document.document_element();
    EXPECT_EQ(ChildNames(root), QStringList({"version", "records", "patients", "hash"}));
    const pugi::xml_node patient = Entry(document, "patients", "internetpatientid", 5);
    const pugi::xml_node record = Entry(document, "records", "internetrecordid", 9);
    EXPECT_EQ(ChildNames(patient),
              QStringList({"patientid", "firstname", "familyname", "middlenames", "dob", "race", "sex",
                           "auditworkplace", "height", "readonlypatient", "hash"}));
    EXPECT_EQ(ChildNames(record), QStringList({"internetpatientid", "workplace", "savedatetime", "height",
                                               "startdate", "enddate", "readonlyrecord", "hash"}));
    // Dates are stored in ISO form, unlike the day-first form of the descriptions, and the float
    // 1.65f must come out as "1.65" without further digits.
    EXPECT_EQ(Text(patient, "dob"), QStringLiteral("1970-03-02"));
    EXPECT_EQ(Text(patient, "height"), QStringLiteral("1.65"));
    EXPECT_EQ(Text(patient, "readonlypatient"), QStringLiteral("true"));
    EXPECT_EQ(Text(record, "savedatetime"), QStringLiteral("2024-04-02T10:30:00.000Z"));

    // The entry digest: the entry without its digest, its server id and the entry salt.
    pugi::xml_document copy;
    // append_copy returns the new node, so the digest is removed from the copy and the document
    // under test keeps its own. The digest cannot cover itself, hence the removal before
    // recomputing.
    copy.append_copy(patient).remove_child("hash");
    EXPECT_EQ(Text(patient, "hash"), PersonalDetailsDigest(RawText(copy.first_child()) + QStringLiteral("5") +
                                                           PersonalDetailsEntrySalt()));
    // An MD5 digest has 16 bytes: 32 hex digits and 15 dashes between the pairs make 47
    // characters.
    EXPECT_EQ(Text(patient, "hash").size(), 47);

    TInternetPersonalDetails read;
    // The record id is the search key and has to be set before reading. The patient id is left
    // unset, as it comes from the record's "internetpatientid" node, which leads on to the patient
    // entry.
    read.InternetRecordId = 9;
    read.readFromXMLRoot(root);
    EXPECT_TRUE(read.samePatientInfo(written));
    EXPECT_TRUE(read.sameRecordInfo(written));
    // The save time is compared on its own, so the test does not depend on whether sameRecordInfo
    // looks at it.
    EXPECT_EQ(read.SaveDateTime, written.SaveDateTime);
    EXPECT_EQ(read.FamilyName, QStringLiteral("Müller"));
    EXPECT_TRUE(read.PatientNodeAvailable() && read.PatientHashCheck());
    EXPECT_TRUE(read.RecordNodeAvailable() && read.RecordHashCheck());
    EXPECT_TRUE(read.ReadOnlyPatientNodePresent() && read.ReadOnlyRecordNodePresent());
}

// Pins the digest to a known value in upper-case hex with dashes, and then to the way characters
// beyond ASCII are replaced before hashing.
TEST(PersonalDetails, DigestsAreMD5OfTheASCIIText)
{
    EXPECT_EQ(PersonalDetailsDigest(QStringLiteral("abc")),
              QStringLiteral("90-01-50-98-3C-D2-4F-B0-D6-96-3F-7D-28-E1-7F-72"));
    // Each character beyond ASCII counts as one question mark. The emoji takes two UTF-16 units in
    // a QString but still gives a single "?", so hashing unit by unit would produce a different
    // digest.
    EXPECT_EQ(PersonalDetailsDigest(QStringLiteral("Müller \U0001F600")), PersonalDetailsDigest("M?ller ?"));
    // A lone surrogate is a character of its own.
    EXPECT_EQ(PersonalDetailsDigest(QString(QChar(0xDC00)) + QStringLiteral("a") + QChar(0xD800)),
              PersonalDetailsDigest("?a?"));

    // The document digest, of a text with and without characters beyond ASCII.
    TInternetPersonalDetails ascii = Anna();
    // With both umlauts replaced, this entry gives a purely ASCII document, while Anna() gives one
    // with characters beyond ASCII. Both must follow the same digest rule.
    ascii.FamilyName = QStringLiteral("Miller");
    ascii.workplace = QStringLiteral("Bakery");
    for (const TInternetPersonalDetails &details : {ascii, Anna()}) {
        pugi::xml_document written;
        WriteDocument(written, {details});
        pugi::xml_document copy;
        // Copies the whole tree, so that removing the root's hash leaves the written document
        // intact for the comparison. The hashes inside the entries stay, as the document digest
        // covers them.
        copy.reset(written);
        copy.document_element().remove_child("hash");
        // Here the salt comes before the text, whereas an entry digest has the text first, then
        // the server id and the salt last. Swapping the order would make existing files fail their
        // check.
        EXPECT_EQ(Text(written.document_element(), "hash"),
                  PersonalDetailsDigest(PersonalDetailsDocumentSalt() + RawText(copy.document_element())))
            << details.FamilyName.toStdString();
    }

    pugi::xml_document document;
    WriteDocument(document, {Anna()});
    const QString stored = Text(document.document_element(), "hash");

    // A hash anywhere under the root is taken out and the new one put last.
    pugi::xml_node root = document.document_element();
    // The root now has two hash nodes, a stale one in front and the valid one at the end. Storing
    // must remove both before computing; if either were hashed along, the result would differ from
    // the digest kept above.
    root.prepend_child("hash").text().set("old");
    StorePersonalDetailsDocumentDigest(document);
    EXPECT_EQ(ChildNames(root).count(QStringLiteral("hash")), 1);
    EXPECT_EQ(ChildNames(root).last(), QStringLiteral("hash"));
    EXPECT_EQ(Text(root, "hash"), stored);
}

TEST(PersonalDetails, FindingAndReadingFailuresRaiseTheirMessages)
{
    // One document with the ids to look for and the message expected. A negative recordId selects
    // reading the patient alone.
    struct TCase
    {
        const char *xml;
        int recordId;
        int patientId;
        // Null where some exception is required but its wording is left open, as for the
        // impossible date 1970-02-30.
        const char *message;
    };
    // In the third case the details ask for patient 5, who exists, yet the read fails: the record
    // says patient 6, and the record's own node decides. In the fourth, "six" is rejected as a
    // number although the document has no patient list at all, so the conversion comes before the
    // patient search.
    const TCase cases[] = {
        {"<personaldetails><records/><patients/></personaldetails>", 9, 5,
         "This record does not exist in the patient details file."},
        {"<personaldetails><records><record internetrecordid=\"9\"/></records></personaldetails>", 9, 5,
         "No \"internetpatientid\" node for this record."},
        {"<personaldetails><records><record internetrecordid=\"9\"><internetpatientid>6</internetpatientid>"
         "</record></records><patients><patient internetpatientid=\"5\"/></patients></personaldetails>",
         9, 5, "This patient does not exist in the patient details file."},
        {"<personaldetails><records><record internetrecordid=\"9\"><internetpatientid>six</internetpatientid>"
         "</record></records></personaldetails>",
         9, 5, "'six' is not a valid integer value"},
        {"<personaldetails><patients><patient internetpatientid=\"5\"><dob>1970-02-30</dob></patient>"
         "</patients></personaldetails>",
         -1, 5, nullptr},
        {"<personaldetails><patients><patient internetpatientid=\"5\"><height>tall</height></patient>"
         "</patients></personaldetails>",
         -1, 5, "Cannot convert value to float"},
        {"<personaldetails><patients><patient "
         "internetpatientid=\"5\"><readonlypatient>maybe</readonlypatient>"
         "</patient></patients></personaldetails>",
         -1, 5, "Cannot convert value to bool"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.xml);
        pugi::xml_document document;
        ParseXML(document, c.xml);
        TInternetPersonalDetails details;
        details.InternetRecordId = c.recordId;
        details.InternetPatientId = c.patientId;
        // The exception is caught inside and its text returned. When none is thrown the result is
        // "(nothing raised)", which the check for a null message relies on.
        const QString message = RaisedMessage([&] {
            if (c.recordId < 0)
                details.readPatientFromXMLRoot(document.document_element());
            else
                details.readFromXMLRoot(document.document_element());
        });
        if (c.message)
            EXPECT_EQ(message, QString::fromUtf8(c.message));
        else
            EXPECT_NE(message, QStringLiteral("(nothing raised)"));
    }
}

// The attributes "x5" and "" give the id -1 without an exception, unlike a non-numeric
// "internetpatientid" node, which raises. Missing dates become UnknownDate, missing heights 0 and
// missing flags false.
TEST(PersonalDetails, MissingValuesReadAsEmptyAndANonNumericIdAsNone)
{
    pugi::xml_document document;
    ParseXML(document, "<personaldetails><patients><patient internetpatientid=\"x5\"/></patients>"
                       "<records><record internetrecordid=\"\"/></records></personaldetails>");
    const pugi::xml_node root = document.document_element();
    // Starts from filled details, so the test also shows that reading clears old values instead of
    // leaving them where the XML has none.
    TInternetPersonalDetails read = Anna();
    read.readFromXML(root.child("patients").first_child(), root.child("records").first_child());
    EXPECT_EQ(read.InternetPatientId, -1);
    EXPECT_EQ(read.InternetRecordId, -1);
    EXPECT_TRUE(read.FirstName.isEmpty() && read.PatientId.isEmpty() && read.auditworkplace.isEmpty());
    EXPECT_EQ(read.DOB, UnknownDate);
    EXPECT_EQ(read.StartDate, UnknownDate);
    EXPECT_EQ(read.PatientHeight, 0.0f);
    EXPECT_FALSE(read.ReadOnlyPatient);
    // Tells a flag that is absent from one stored as false, since ReadOnlyPatient is false in both
    // cases.
    EXPECT_FALSE(read.ReadOnlyPatientNodePresent());
}

// Covers what writing one entry does to others in the document. Patient 5 starts with records 9
// (no height) and 10 (1.6), and patient 6 with record 11 (no height).
TEST(PersonalDetails, WritingKeepsAStoredAuditWorkplaceAndGivesTheHeightToRecordsWithoutOne)
{
    pugi::xml_document document;
    TInternetPersonalDetails first = Anna();
    first.RecordHeight = 0;
    TInternetPersonalDetails second = first;
    second.InternetRecordId = 10;
    second.RecordHeight = 1.6f;
    TInternetPersonalDetails other = first;
    other.InternetPatientId = 6;
    other.InternetRecordId = 11;
    // The record with a height goes first: written later it would give its height to the other.
    WriteDocument(document, {second, first, other});
    const pugi::xml_node root = document.document_element();
    EXPECT_TRUE(Text(Entry(document, "records", "internetrecordid", 9), "height") == QStringLiteral("0"));

    // A new record 12 of patient 5, with a height and without an audit workplace. Writing it gives
    // 1.75 to record 9, which had none; record 10 keeps its 1.6, and record 11 stays at 0 because
    // it belongs to another patient.
    TInternetPersonalDetails update = Anna();
    update.InternetRecordId = 12;
    update.auditworkplace.clear();
    update.RecordHeight = 1.75f;
    update.writeToXMLRoot(root);
    // The stored audit workplace is also copied back into the details, so the call changes the
    // object it is made on and not just the document.
    EXPECT_EQ(update.auditworkplace, QStringLiteral("Bakery"));
    EXPECT_EQ(Text(Entry(document, "patients", "internetpatientid", 5), "auditworkplace"),
              QStringLiteral("Bakery"));
    EXPECT_EQ(Text(Entry(document, "records", "internetrecordid", 9), "height"), QStringLiteral("1.75"));
    EXPECT_EQ(Text(Entry(document, "records", "internetrecordid", 10), "height"), QStringLiteral("1.6"));
    EXPECT_EQ(Text(Entry(document, "records", "internetrecordid", 11), "height"), QStringLiteral("0"));
    EXPECT_EQ(Text(Entry(document, "records", "internetrecordid", 12), "height"), QStringLiteral("1.75"));
    // The record given the height keeps the rest of its entry, with a new digest.
    TInternetPersonalDetails given;
    // The null patient node limits this to the record's values, without a search by id.
    given.readFromXML(pugi::xml_node(), Entry(document, "records", "internetrecordid", 9));
    EXPECT_EQ(given.workplace, QStringLiteral("Bäckerei"));
    EXPECT_EQ(given.StartDate, EncodeDate(2024, 3, 4));

    // An audit workplace that is not empty replaces the stored one; the stored value is kept for
    // an empty one alone.
    update.auditworkplace = QStringLiteral("Mill");
    update.writepatientToXMLRoot(root);
    EXPECT_EQ(Text(Entry(document, "patients", "internetpatientid", 5), "auditworkplace"),
              QStringLiteral("Mill"));
}

// Details without a height (the server never holds one) keep the height that both entries hold; one
// that is not a number counts as none.
TEST(PersonalDetails, WritingWithoutAHeightKeepsTheStoredOne)
{
    // The text put into both stored heights, and what both must hold after a write without a
    // height. "tall" ends as "0" and raises nothing, though reading such an entry does raise.
    const struct
    {
        const char *stored, *kept;
    } rows[] = {{"1.65", "1.65"}, {"tall", "0"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stored);
        pugi::xml_document document;
        WriteDocument(document, {Anna()});
        // The text is changed directly and the digests are not renewed, so the write must also
        // work on an entry whose digest no longer matches.
        Entry(document, "patients", "internetpatientid", 5).child("height").text().set(row.stored);
        Entry(document, "records", "internetrecordid", 9).child("height").text().set(row.stored);
        TInternetPersonalDetails update = Anna();
        update.RecordHeight = 0;
        update.PatientHeight = 0;
        update.writeToXMLRoot(document.document_element());
        EXPECT_EQ(Text(Entry(document, "patients", "internetpatientid", 5), "height"),
                  QString::fromLatin1(row.kept));
        EXPECT_EQ(Text(Entry(document, "records", "internetrecordid", 9), "height"),
                  QString::fromLatin1(row.kept));
    }
}

// Empty lists leave out the "records" and "patients" nodes altogether, so readers must cope with
// their absence.
TEST(PersonalDetails, ADocumentOfAnEmptyListHoldsOnlyItsVersionAndDigest)
{
    pugi::xml_document document;
    WriteDocument(document, {});
    EXPECT_EQ(ChildNames(document.document_element()), QStringList({"version", "hash"}));
    EXPECT_EQ(Text(document.document_element(), "version"), QStringLiteral("2"));

    // Details without server ids write no entry.
    TInternetPersonalDetails none;
    // A name alone is not enough for an entry: the ids are left as constructed, and there would be
    // nothing to find the entry by.
    none.FirstName = QStringLiteral("Nobody");
    WriteDocument(document, {none});
    EXPECT_EQ(ChildNames(document.document_element()), QStringList({"version", "hash"}));
}

// Record lists are joined with the patient entries by id. When an id occurs twice the first entry
// wins, here "First" for patient 5.
TEST(PersonalDetails, ListsOfRecordsTakeTheNamesOfTheFirstPatientEntry)
{
    pugi::xml_document document;
    ParseXML(
        document,
        "<personaldetails><version>2</version><patients>"
        "<patient internetpatientid=\"5\"><firstname>First</firstname></patient>"
        "<patient internetpatientid=\"5\"><firstname>Second</firstname></patient>"
        "<patient internetpatientid=\"0\"><firstname>Zero</firstname></patient>"
        "</patients><records>"
        "<record internetrecordid=\"9\"><internetpatientid>5</internetpatientid></record>"
        "<record internetrecordid=\"10\"><internetpatientid>7</internetpatientid><workplace>Mill</workplace>"
        "</record></records></personaldetails>");
    TInternetPersonalDetailsList records;
    // Reading creates the entries itself, so the list must switch back to owning them; otherwise
    // nobody would delete them.
    records.setFreeObjects(false);
    records.readRecordsFromXMLRoot(document.document_element());
    EXPECT_TRUE(records.FreeObjects());
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records.getByIndex(0)->FirstName, QStringLiteral("First"));
    EXPECT_TRUE(records.getByIndex(0)->PatientNodeAvailable());
    // Patient 7 has no entry. The record is still listed with its own values and an empty name,
    // whereas readFromXMLRoot raises an exception for the same gap.
    EXPECT_TRUE(records.getByIndex(1)->FirstName.isEmpty());
    EXPECT_EQ(records.getByIndex(1)->workplace, QStringLiteral("Mill"));
    EXPECT_FALSE(records.getByIndex(1)->PatientNodeAvailable());

    TInternetPersonalDetailsList patients;
    patients.readPatientsFromXMLRoot(document.document_element());
    // Both entries of patient 5 are kept and the one with id 0 is dropped, so three nodes give two
    // patients.
    ASSERT_EQ(patients.Count(), 2);
    EXPECT_EQ(patients.getByIndex(1)->FirstName, QStringLiteral("Second"));

    // A document without lists reads as empty.
    pugi::xml_document bare;
    ParseXML(bare, "<personaldetails><version>2</version></personaldetails>");
    // The list still holds the two records read before. A count of 0 shows that reading replaces
    // the contents and does not add to them.
    records.readRecordsFromXMLRoot(bare.document_element());
    EXPECT_EQ(records.Count(), 0);
    // A missing list under a root counts as empty, but passing a null node as the list itself is
    // an error.
    EXPECT_THROW(records.readPatientsFromXML(pugi::xml_node()), EPersonalDetails);
}

// Runs through searching, sorting, copying and bulk changes on three entries: patient 5 with
// records 9 and 11, and patient 3 with record 4 between them.
TEST(PersonalDetails, ListOperations)
{
    TInternetPersonalDetailsList list;
    TInternetPersonalDetails anna = Anna();
    TInternetPersonalDetails bob = Anna();
    bob.InternetPatientId = 3;
    bob.InternetRecordId = 4;
    bob.workplace = QStringLiteral("Mill");
    TInternetPersonalDetails annaAgain = Anna();
    annaAgain.InternetRecordId = 11;
    annaAgain.workplace = QStringLiteral("Bäckerei");
    list.Add(Owned(anna));
    list.Add(Owned(bob));
    list.Add(Owned(annaAgain));
    // Patient 5 is at positions 0 and 2, and the search returns the first. An id that is not in
    // the list gives -1, so callers must check before using the index.
    EXPECT_EQ(list.indexOfInternetPatientId(5), 0);
    EXPECT_EQ(list.indexOfInternetRecordId(11), 2);
    EXPECT_EQ(list.indexOfInternetRecordId(12), -1);

    TJarnStringListContainer workplaces;
    // Takes the workplace of both records of patient 5 and keeps the duplicate; "Mill" belongs to
    // patient 3 and is left out.
    list.writeAllRecordsWorkplacesToZozovaAudit(5, *workplaces.Editable());
    EXPECT_EQ(workplaces.Locked()->CommaText(), QStringLiteral("Bäckerei, Bäckerei"));

    // The patient ids 5, 3, 5 become 3, 5, 5, and the two equal ones keep their order, with record
    // 9 before 11.
    list.SortByPatientIdAscending();
    EXPECT_EQ(list.getByIndex(0)->InternetPatientId, 3);
    EXPECT_EQ(list.getByIndex(1)->InternetRecordId, 9);
    EXPECT_EQ(list.getByIndex(2)->InternetRecordId, 11);

    TInternetPersonalDetailsList copies;
    copies.Add(list);
    TInternetPersonalDetailsList borrowed;
    // Ownership has to be chosen before adding: an owning list makes copies of the added entries,
    // while this one stores the same pointers. The original list must therefore outlive it, which
    // the order of declaration ensures.
    borrowed.setFreeObjects(false);
    borrowed.Add(list);
    EXPECT_NE(copies.getByIndex(0), list.getByIndex(0));
    EXPECT_TRUE(copies.getByIndex(0)->samePatientInfo(*list.getByIndex(0)));
    EXPECT_EQ(borrowed.getByIndex(0), list.getByIndex(0));

    // Changes to the copies must not reach the original list, which the check of its
    // ReadOnlyRecord confirms.
    copies.makeReadOnly();
    EXPECT_TRUE(copies.getByIndex(2)->ReadOnlyRecord && copies.getByIndex(2)->ReadOnlyPatient);
    EXPECT_FALSE(list.getByIndex(2)->ReadOnlyRecord);
    copies.Anonymise();
    EXPECT_EQ(copies.getByIndex(0)->FamilyName, QStringLiteral("Anonymous"));

    TAnonymousPatientDetailsContainer audit;
    // The audit gets auditworkplace, "Bakery", and not the record's own workplace, "Bäckerei".
    anna.writeToZozovaAudit(*audit.Editable());
    EXPECT_EQ(audit.Locked()->Workplace(), QStringLiteral("Bakery"));
}

// Race and sex are stored as text and have to match exactly: "Asian" is recognised, but "asian"
// and "Martian" become unknown.
TEST(PersonalDetails, TransfersToAHeaderConvertTheTextsAndKeepARecordReadOnly)
{
    struct TCase
    {
        const char *race;
        const char *sex;
        TPredictedRace expectedRace;
        TSex expectedSex;
        bool readOnlyPatient;
        bool readOnlyRecord;
    };
    // The four rows also cover each combination of the two read-only flags.
    const TCase cases[] = {
        {"Asian", "Male", orAsian, tsMale, false, false},
        {"asian", "male", orUnknown, tsUnknown, false, true},
        {"Martian", "Various", orUnknown, tsVarious, true, false},
        {"", "", orUnknown, tsUnknown, true, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.race);
        TSpirometryRecordContainer record;
        record.Editable()->Demographic()->setAge(40);
        record.Editable()->Demographic()->setHeight(1.7f);
        TInternetPersonalDetails details = Anna();
        details.Race = QString::fromUtf8(c.race);
        details.Sex = QString::fromUtf8(c.sex);
        details.ReadOnlyPatient = c.readOnlyPatient;
        details.ReadOnlyRecord = c.readOnlyRecord;
        details.writeToSpirometryRecord(*record.Editable());

        const TDemographicReadOnly &header = *record.Locked()->Demographic();
        EXPECT_EQ(header.Race(), c.expectedRace);
        EXPECT_EQ(header.Sex(), c.expectedSex);
        EXPECT_EQ(header.InternetPatientID(), 5);
        EXPECT_EQ(header.InternetRecordID(), 9);
        EXPECT_EQ(header.FamilyName(), QStringLiteral("Müller"));
        EXPECT_EQ(header.Workplace(), QStringLiteral("Bäckerei"));
        EXPECT_EQ(header.DOB(), EncodeDate(1970, 3, 2));
        EXPECT_EQ(header.PatientDetailsReadOnlyPatient(), c.readOnlyPatient);
        EXPECT_EQ(header.PatientDetailsReadOnlyRecord(), c.readOnlyRecord);
        // Either flag is enough to make the whole record read-only.
        EXPECT_EQ(record.Locked()->IsReadOnly(), c.readOnlyPatient || c.readOnlyRecord);
        // Predicted values come only with a sex the equations know.
        EXPECT_EQ(header.getPredicteds(ortPEF) > 0, c.expectedSex == tsMale);
    }

    // A record that was read-only stays so.
    TSpirometryRecordContainer record;
    record.Editable()->setIsReadOnly(true);
    // Both flags of Anna() are false, so this shows that a transfer can set the read-only state
    // but does not clear it.
    Anna().writePatientToSpirometryRecord(*static_cast<TSpirometryRecord *>(record.EditableView()));
    EXPECT_TRUE(record.Locked()->IsReadOnly());
}

TEST(PersonalDetails, TakenFromARecordWithEveryFlagSet)
{
    TSpirometryRecordContainer record;
    TDemographic &header = *record.Editable()->Demographic();
    header.setInternetPatientID(5);
    header.setInternetRecordID(9);
    header.setID(QStringLiteral("H1"));
    header.setFamilyName(QStringLiteral("Müller"));
    header.setSex(tsFemale);
    header.setRace(orAsian);
    header.setHeight(1.6f);
    header.setPatientDetailsReadOnlyRecord(true);
    // The period comes from the readings: the first and last, at 08:00 on 4 and 20 March, give the
    // start and end dates with the time of day cut off.
    record.Editable()->AddReading({500}, EncodeDateTime(2024, 3, 4, 8, 0, 0, 0), {ortPEF});
    record.Editable()->AddReading({480}, EncodeDateTime(2024, 3, 20, 8, 0, 0, 0), {ortPEF});

    TInternetPersonalDetails details;
    details.readFromSpirometryRecord(*record.Locked());
    EXPECT_EQ(details.InternetPatientId, 5);
    EXPECT_EQ(details.InternetRecordId, 9);
    EXPECT_EQ(details.FamilyName, QStringLiteral("Müller"));
    EXPECT_EQ(details.Sex, QStringLiteral("Female"));
    EXPECT_EQ(details.Race, QStringLiteral("Asian"));
    // The header has a single height, which fills both the record's and the patient's.
    EXPECT_EQ(details.RecordHeight, 1.6f);
    EXPECT_EQ(details.PatientHeight, 1.6f);
    EXPECT_EQ(details.StartDate, EncodeDate(2024, 3, 4));
    EXPECT_EQ(details.EndDate, EncodeDate(2024, 3, 20));
    EXPECT_TRUE(details.ReadOnlyRecord);
    EXPECT_FALSE(details.ReadOnlyPatient);
    // No XML was read here, yet the node and digest flags must be true, so that details taken from
    // a record do not look like a missing or altered entry.
    EXPECT_TRUE(details.PatientNodeAvailable() && details.PatientHashCheck() &&
                details.RecordNodeAvailable() && details.RecordHashCheck());
    // Details taken from a record have no save time yet, and 0 stands for that.
    EXPECT_EQ(details.SaveDateTime, 0);
}
