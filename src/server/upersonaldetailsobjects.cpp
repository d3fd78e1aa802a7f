/*
 * Moves patient and record details between the XML of the patient-details file, the objects in
 * memory and spirometry records. Entries are looked up by server id and then by account, with
 * IndexOfAccountsEntry deciding between several of one id. Reading starts from a record's entry
 * and follows the patient id it names; writing replaces the children of an entry, adds a digest of
 * them and puts the account after it. The list does this for whole documents and keeps the markup
 * of entries it cannot key, so that a rewrite does not lose them. The document digest comes last,
 * once the content is final.
 */
#include "server/upersonaldetailsobjects.h"

#include "foundation/dates.h"
#include "foundation/jarnlists_strings.h"
#include "foundation/strings_text.h"
#include "foundation/telvoconstants.h"
#include "protocol/uanonymousdetailsobjects.h"
#include "record/uobjects_demographic.h"
#include "record/uobjects_record.h"
#include "record/xmlvalues.h"
#include "server/ufixedphrases.h"

#include <QCryptographicHash>
#include <QHash>

#include <pugixml.hpp>

#include <algorithm>

namespace {

const char PatientName[] = "patient";
const char RecordName[] = "record";
// Used in two ways: as the attribute that keys a patient entry, and as the name of the child
// element by which a record entry points to its patient.
const char PatientIdAttribute[] = "internetpatientid";
const char RecordIdAttribute[] = "internetrecordid";

// Text and comment nodes never match, so the loops over a list's children can hand every node to
// this.
bool NameIs(const pugi::xml_node &node, const char *name)
{
    return node.type() == pugi::node_element &&
           NodeName(node).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The identifier an entry is keyed by; a missing or non-numeric attribute reads -1.
int32_t IdOfEntry(const pugi::xml_node &entry, const char *attribute)
{
    // The conversion error is caught here so that one entry with a damaged id does not stop the
    // search through the others.
    try {
        const pugi::xml_attribute id = entry.attribute(attribute);
        return id ? StrToInt(QString::fromUtf8(id.value())) : -1;
    } catch (const EConvertError &) {
        return -1;
    }
}

const char AccountName[] = "serveraccount";

// The record server and account an entry belongs to; empty for an entry written before they were noted.
QString AccountOfEntry(const pugi::xml_node &entry)
{
    return ValueAsString(NodeByName(entry, QLatin1String(AccountName)));
}

// Whether the account sees the entry: its own and the untagged ones; without an account, every one.
bool SeenBy(const pugi::xml_node &entry, const QString &account)
{
    // Judges an entry by itself: an untagged one counts as seen even where the account has its own
    // entry of the same id, whereas EntryOfAccount would then choose the account's own.
    const QString owner = AccountOfEntry(entry);
    return account.isEmpty() || owner.isEmpty() || owner == account;
}

// Of entries of one id, in document order, the one the account sees (IndexOfAccountsEntry).
pugi::xml_node EntryOfAccount(const std::vector<pugi::xml_node> &entries, const QString &account)
{
    // Keeps the order of the entries, so that the index found among the owners is also the index
    // of the entry.
    QStringList owners;
    for (const pugi::xml_node &entry : entries)
        owners << AccountOfEntry(entry);
    const int index = IndexOfAccountsEntry(owners, account);
    return index < 0 ? pugi::xml_node() : entries[size_t(index)];
}

// The entry of the list keyed by the identifier that the account sees; null when none.
pugi::xml_node FindEntry(const pugi::xml_node &list, const char *name, const char *attribute, int32_t id,
                         const QString &account)
{
    // All entries of the id are gathered before one is chosen, because the first may belong to
    // another account and the account's own may come later.
    std::vector<pugi::xml_node> entries;
    for (const pugi::xml_node &entry : list.children())
        if (NameIs(entry, name) && IdOfEntry(entry, attribute) == id)
            entries.push_back(entry);
    return EntryOfAccount(entries, account);
}

// An entry of another account with the same id is someone else's: the account gets an entry of its own.
pugi::xml_node FindOrAddEntry(pugi::xml_node list, const char *name, const char *attribute, int32_t id,
                              const QString &account)
{
    // The entry found may be an untagged one; writing details that have an account into it then
    // tags it as that account's.
    if (pugi::xml_node entry = FindEntry(list, name, attribute, id, account))
        return entry;
    // A new entry starts with nothing but its id attribute. Its children and account come from
    // writePatient or writeRecord.
    pugi::xml_node entry = list.append_child(name);
    entry.append_attribute(attribute).set_value(IntegerToXMLText(id).toUtf8().constData());
    return entry;
}

// The reading routines go through here too, so reading a document without one of the lists adds an
// empty element to it instead of failing.
pugi::xml_node ChildOrCreate(pugi::xml_node root, const char *name)
{
    if (pugi::xml_node child = NodeByName(root, QLatin1String(name)))
        return child;
    return root.append_child(name);
}

// Child values with what a missing child reads as.
QString TextOr(const pugi::xml_node &parent, const char *name, const QString &missing = QString())
{
    // The replacement value is for an absent child only; a child that is there but empty gives its
    // own empty text.
    const pugi::xml_node child = NodeByName(parent, QLatin1String(name));
    return child ? ValueAsString(child) : missing;
}

TDateTime DateOr(const pugi::xml_node &parent, const char *name)
{
    const pugi::xml_node child = NodeByName(parent, QLatin1String(name));
    return child ? ValueAsDateTime(child) : UnknownDate;
}

float FloatOr(const pugi::xml_node &parent, const char *name)
{
    const pugi::xml_node child = NodeByName(parent, QLatin1String(name));
    return child ? static_cast<float>(ValueAsFloat(child)) : 0.0f;
}

// The height an entry holds; one that is missing or not a number counts as none, so that it never stops
// a save.
float StoredHeight(const pugi::xml_node &entry)
{
    // Parsed here rather than through FloatOr, because text that is no number must give 0: "1.75 "
    // reads as 1.75 and "tall" as 0.
    bool ok = false;
    const float height = TextOr(entry, "height").trimmed().toFloat(&ok);
    return ok ? height : 0.0f;
}

// A Boolean that is false when missing; present tells whether it was there.
bool FlagOr(const pugi::xml_node &parent, const char *name, bool &present)
{
    // An absent flag and a stored false both answer false, so present is the only way to tell them
    // apart.
    const pugi::xml_node child = NodeByName(parent, QLatin1String(name));
    present = !child.empty();
    return present && ValueAsBool(child);
}

class TTextWriter : public pugi::xml_writer
{
public:
    QByteArray Bytes;
    void write(const void *data, size_t size) override
    {
        // The printing can hand over its output in several pieces, so each call appends to what is
        // there.
        Bytes.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }
};

QString ElementMarkup(const pugi::xml_node &element)
{
    // Raw format adds no indentation or line breaks. The entry digests are taken over this text,
    // so another format or encoding here would change every digest written.
    TTextWriter writer;
    element.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromUtf8(writer.Bytes);
}

// The entry's text as it stands (its "hash" not yet added), its server id and the entry salt.
QString EntryDigest(const pugi::xml_node &entry, int32_t id)
{
    // The order of the parts is fixed: for entry 42 the text hashed is the markup, then "42", then
    // the salt.
    return PersonalDetailsDigest(ElementMarkup(entry) + QString::number(id) + PersonalDetailsEntrySalt());
}

TPredictedRace RaceOfText(const QString &text)
{
    // A text the conversion does not know becomes the unknown race instead of stopping the whole
    // transfer to the record.
    try {
        return StringToPredictedRace(text);
    } catch (const Exception &) {
        return orUnknown;
    }
}

TSex SexOfText(const QString &text)
{
    try {
        return StringToSex(text, QStringLiteral("Unknown"), QStringLiteral("Male"), QStringLiteral("Female"),
                           QStringLiteral("Various"));
    } catch (const Exception &) {
        return tsUnknown;
    }
}

QString DateOrPlaceholder(TDateTime date, const QString &placeholder)
{
    // Zero and UnknownDate both count as no date, so comparisons made through this text treat the
    // two as equal.
    return date == 0 || date == UnknownDate ? placeholder : DateToDMY(date);
}

QString TextOrPlaceholder(const QString &text, const QString &placeholder)
{
    return text.isEmpty() ? placeholder : text;
}

// Details name somebody as soon as one name, the patient's ID or a date of birth is there. Race,
// sex and workplace do not count, and text of spaces only counts as empty.
bool NamesNobody(const TInternetPersonalDetails &details)
{
    return details.PatientId.trimmed().isEmpty() && details.FirstName.trimmed().isEmpty() &&
           details.MiddleNames.trimmed().isEmpty() && details.FamilyName.trimmed().isEmpty() &&
           DateOrPlaceholder(details.DOB, QString()).isEmpty();
}

bool SameText(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Puts back the entries that the list readers set aside, parsing each from the UTF-8 markup made
// by ElementMarkup and adding it at the end of the list.
void AppendEntriesAsRead(pugi::xml_node list, const QList<QByteArray> &entries)
{
    for (const QByteArray &entry : entries)
        list.append_buffer(entry.constData(), static_cast<size_t>(entry.size()), XMLParseOptions,
                           pugi::encoding_utf8);
}

} // namespace

namespace {

// The text's ASCII bytes, every character above 127 a "?" (a surrogate pair is one character). Written
// in place, without a copy of the text in UCS-4: whole documents pass through here.
QByteArray AsciiBytes(QStringView text)
{
    QByteArray ascii(text.size(), Qt::Uninitialized);
    char *out = ascii.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        *out++ = c > 127 ? '?' : static_cast<char>(c);
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
    }
    ascii.truncate(out - ascii.constData());
    return ascii;
}

// MD5 of the text's ASCII bytes.
QByteArray AsciiMD5(const QString &text)
{
    return QCryptographicHash::hash(AsciiBytes(text), QCryptographicHash::Md5);
}

} // namespace

// Prefers the account's own entry, then an untagged one; only a caller without an account falls
// back to the first entry of somebody else. With owners "B", "" and "A", account "A" gets 2 and
// "C" gets 1. With owners "B" and "A", "C" gets -1 and an empty account gets 0.
int IndexOfAccountsEntry(const QStringList &owners, const QString &account)
{
    const int own = int(owners.indexOf(account));
    if (own >= 0)
        return own;
    // Qt compares a null and an empty string as equal, so this finds owners of either form.
    const int untagged = int(owners.indexOf(QString()));
    return untagged < 0 && account.isEmpty() && !owners.isEmpty() ? 0 : untagged;
}

QString PersonalDetailsDigest(const QString &text)
{
    return BytesToHex(AsciiMD5(text));
}

// Adds no salt of its own: the text is hashed as the caller gives it, into 32 uppercase hex
// digits.
QString WorkplaceDigest(const QString &text)
{
    return QString::fromLatin1(AsciiMD5(text).toHex().toUpper());
}

void StorePersonalDetailsDocumentDigest(pugi::xml_document &document)
{
    pugi::xml_node root = document.document_element();
    // Taken out while the text is made, and put back as the root's last element.
    while (const pugi::xml_node hash = NodeByName(root, QStringLiteral("hash")))
        root.remove_child(hash);
    // The XML declaration stays out of the text hashed, so the digest does not depend on whether
    // or how one is written.
    TTextWriter writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // The digest of the salt and the text, in parts: the text of a large file is big. Bytes below 128
    // are their own characters, so an ASCII text is hashed as it stands.
    QCryptographicHash md5(QCryptographicHash::Md5);
    // Feeding the salt and then the text gives the same result as hashing the two joined, without
    // building the joined text.
    md5.addData(AsciiBytes(PersonalDetailsDocumentSalt()));
    // Other text has to be decoded first: "é" is two bytes in UTF-8 but must count as a single
    // "?", and hashing the raw bytes would give another digest.
    const bool ascii = std::all_of(writer.Bytes.cbegin(), writer.Bytes.cend(),
                                   [](char c) { return static_cast<unsigned char>(c) < 128; });
    md5.addData(ascii ? writer.Bytes : AsciiBytes(QString::fromUtf8(writer.Bytes)));
    // Any change to the document after this line leaves the stored digest out of step with the
    // content, so callers finish their changes first.
    WriteString(root, "hash", BytesToHex(md5.result()));
}

// TInternetPersonalDetails

QString TInternetPersonalDetails::DescribePatient() const
{
    // Details with family name "Doe", ID "12" and nothing else give "Doe, No first name, 12, No
    // DOB".
    return QStringList({TextOrPlaceholder(FamilyName, QStringLiteral("No surname")),
                        TextOrPlaceholder(FirstName, QStringLiteral("No first name")),
                        TextOrPlaceholder(PatientId, QStringLiteral("No ID")),
                        DateOrPlaceholder(DOB, QStringLiteral("No DOB"))})
        .join(QStringLiteral(", "));
}

QString TInternetPersonalDetails::DescribeRecord() const
{
    return DescribePatient() + QStringLiteral(", ") + DateToDMY(StartDate) + QStringLiteral(", ") +
           DateToDMY(EndDate);
}

bool TInternetPersonalDetails::namesAnotherPatientThan(const TInternetPersonalDetails &other) const
{
    // Details that name nobody cannot contradict anyone, so an entry still without an identity may
    // be filled by any patient's details.
    if (NamesNobody(*this) || NamesNobody(other))
        return false;
    // One differing field is enough. Case and surrounding spaces are ignored, so "Doe " and "doe"
    // are the same, and a birth date of 0 equals UnknownDate.
    return !SameText(PatientId, other.PatientId) || !SameText(FirstName, other.FirstName) ||
           !SameText(MiddleNames, other.MiddleNames) || !SameText(FamilyName, other.FamilyName) ||
           DateOrPlaceholder(DOB, QString()) != DateOrPlaceholder(other.DOB, QString());
}

void TInternetPersonalDetails::Anonymise()
{
    // The server's patient number takes the place of the patient's own ID, so that the entries of
    // different patients can still be told apart.
    PatientId = QString::number(InternetPatientId);
    FirstName = QStringLiteral("Anonymous");
    FamilyName = QStringLiteral("Anonymous");
    MiddleNames.clear();
    workplace.clear();
    DOB = UnknownDate;
    RecordHeight = 0;
    PatientHeight = 0;
}

// InternetRecordId must be set beforehand, and ServerAccount too where several accounts share the
// file; the patient id comes from the record's entry.
void TInternetPersonalDetails::readFromXMLRoot(const pugi::xml_node &root)
{
    readFromXMLRoot(ChildOrCreate(root, "patients"), ChildOrCreate(root, "records"));
}

// The null records node skips the record lookup, so here the caller must have set
// InternetPatientId.
void TInternetPersonalDetails::readPatientFromXMLRoot(const pugi::xml_node &root)
{
    readFromXMLRoot(ChildOrCreate(root, "patients"), pugi::xml_node());
}

// Both entries are found before either is read: when a lookup fails and raises, no field other
// than InternetPatientId has changed.
void TInternetPersonalDetails::readFromXMLRoot(const pugi::xml_node &patients, const pugi::xml_node &records)
{
    // Reading an untagged entry leaves the account as it was: the patient is looked up for the same one.
    const QString account = ServerAccount;
    pugi::xml_node record;
    if (records) {
        record = FindEntry(records, RecordName, RecordIdAttribute, InternetRecordId, account);
        if (!record)
            throw EPersonalDetails(QStringLiteral("This record does not exist in the patient details file."));
        // The record's entry decides which patient is read, replacing whatever patient id the
        // details held before.
        const pugi::xml_node patientId = NodeByName(record, QLatin1String(PatientIdAttribute));
        if (!patientId)
            throw EPersonalDetails(QStringLiteral("No \"internetpatientid\" node for this record."));
        InternetPatientId = ValueAsInteger(patientId);
    }
    pugi::xml_node patient;
    if (patients) {
        patient = FindEntry(patients, PatientName, PatientIdAttribute, InternetPatientId, account);
        if (!patient)
            throw EPersonalDetails(
                QStringLiteral("This patient does not exist in the patient details file."));
    }
    readFromXML(patient, record);
}

void TInternetPersonalDetails::readFromXML(const pugi::xml_node &patient, const pugi::xml_node &record)
{
    // The patient is read first, so that where both entries carry a value, the patient id and the
    // account of the record's entry are the ones that stay.
    if (patient)
        readPatient(patient);
    if (record)
        readRecord(record);
}

void TInternetPersonalDetails::readPatient(const pugi::xml_node &patient)
{
    FPatientNodeAvailable = true;
    PatientId = TextOr(patient, "patientid");
    InternetPatientId = IdOfEntry(patient, PatientIdAttribute);
    FirstName = TextOr(patient, "firstname");
    FamilyName = TextOr(patient, "familyname");
    MiddleNames = TextOr(patient, "middlenames");
    DOB = DateOr(patient, "dob");
    Race = TextOr(patient, "race");
    Sex = TextOr(patient, "sex");
    auditworkplace = TextOr(patient, "auditworkplace");
    PatientHeight = FloatOr(patient, "height");
    ReadOnlyPatient = FlagOr(patient, "readonlypatient", FReadOnlyPatientNodePresent);
    ReadAccount(patient);
    // The digest is not compared: the flag says only that the entry was read.
    FPatientHashCheck = true;
}

void TInternetPersonalDetails::readRecord(const pugi::xml_node &record)
{
    FRecordNodeAvailable = true;
    InternetRecordId = IdOfEntry(record, RecordIdAttribute);
    const pugi::xml_node patientId = NodeByName(record, QLatin1String(PatientIdAttribute));
    // Without the element the id becomes -1, which the writing code treats as a record with no
    // patient.
    InternetPatientId = patientId ? ValueAsInteger(patientId) : -1;
    workplace = TextOr(record, "workplace");
    SaveDateTime = DateOr(record, "savedatetime");
    RecordHeight = FloatOr(record, "height");
    StartDate = DateOr(record, "startdate");
    EndDate = DateOr(record, "enddate");
    ReadOnlyRecord = FlagOr(record, "readonlyrecord", FReadOnlyRecordNodePresent);
    ReadAccount(record);
    // As for the patient, this says that the entry was read through without an error, not that its
    // digest matched.
    FRecordHashCheck = true;
}

void TInternetPersonalDetails::ReadAccount(const pugi::xml_node &entry)
{
    if (const QString owner = AccountOfEntry(entry); !owner.isEmpty())
        ServerAccount = owner;
}

void TInternetPersonalDetails::WriteAccount(pugi::xml_node entry)
{
    // Details that do not say whose they are keep what the entry says.
    if (ServerAccount.isEmpty())
        ServerAccount = AccountOfEntry(entry);
}

void TInternetPersonalDetails::AppendAccount(pugi::xml_node entry) const
{
    // After the digest, which an earlier program writes and checks without it.
    if (!ServerAccount.isEmpty())
        WriteString(entry, AccountName, ServerAccount);
}

void TInternetPersonalDetails::writeToXMLRoot(const pugi::xml_node &root)
{
    writeToXMLRoot(ChildOrCreate(root, "patients"), ChildOrCreate(root, "records"));
}

void TInternetPersonalDetails::writepatientToXMLRoot(const pugi::xml_node &root)
{
    writeToXMLRoot(ChildOrCreate(root, "patients"), pugi::xml_node());
}

void TInternetPersonalDetails::writeToXMLRoot(const pugi::xml_node &patients, const pugi::xml_node &records)
{
    // Done before this record's own entry is added, so only records already in the file are
    // visited; the record itself is written in full below.
    if (records && RecordHeight > 0)
        GiveHeightToRecordsWithout(records);
    // An id below 0 cannot key an entry. The node then stays null and writeToXML passes over it,
    // so details with only one of the two ids write only that part.
    pugi::xml_node patient;
    if (patients && InternetPatientId >= 0)
        patient = FindOrAddEntry(patients, PatientName, PatientIdAttribute, InternetPatientId, ServerAccount);
    pugi::xml_node record;
    if (records && InternetRecordId >= 0)
        record = FindOrAddEntry(records, RecordName, RecordIdAttribute, InternetRecordId, ServerAccount);
    writeToXML(patient, record);
}

void TInternetPersonalDetails::GiveHeightToRecordsWithout(const pugi::xml_node &records) const
{
    for (const pugi::xml_node &entry : records.children())
        GiveHeightToRecordWithout(entry);
}

void TInternetPersonalDetails::GiveHeightToRecordWithout(const pugi::xml_node &entry) const
{
    // Records without a server patient belong to nobody in particular.
    if (InternetPatientId < 0 || !NameIs(entry, RecordName) || !SeenBy(entry, ServerAccount))
        return;
    // Only this patient's entries are read: another patient's damaged entry does not stop the save.
    const pugi::xml_node patientId = NodeByName(entry, QLatin1String(PatientIdAttribute));
    // Compared as text, so an id that is no number simply does not match. For patient 42, " 42 "
    // matches and "042" does not.
    if (!patientId || ValueAsString(patientId).trimmed() != QString::number(InternetPatientId))
        return;
    // The whole entry is read and written again because its digest covers the height; changing
    // that element alone would leave the old digest behind. The entry's account is read along with
    // it and so survives. A height already stored is never replaced.
    TInternetPersonalDetails stored;
    stored.readRecord(entry);
    if (stored.RecordHeight > 0)
        return;
    stored.RecordHeight = RecordHeight;
    stored.writeRecord(entry);
}

void TInternetPersonalDetails::writeToXML(const pugi::xml_node &patient, const pugi::xml_node &record)
{
    if (patient)
        writePatient(patient);
    if (record)
        writeRecord(record);
}

// Writing also changes the details themselves: where they lack an audit workplace, a height or an
// account, they take the one stored in the entry, so that afterwards object and entry agree.
void TInternetPersonalDetails::writePatient(pugi::xml_node patient)
{
    // An empty audit workplace never erases the one stored for the patient.
    if (auditworkplace.isEmpty())
        auditworkplace = TextOr(patient, "auditworkplace");
    // The server never holds the height: details without one have not read it, and keep the stored one.
    if (PatientHeight <= 0)
        PatientHeight = StoredHeight(patient);
    // This and the two fallbacks above read from the old children, so they must run before the
    // children are removed.
    WriteAccount(patient);
    // Removes the old digest and account along with the values, while the id attribute that keys
    // the entry stays.
    patient.remove_children();
    WriteString(patient, "patientid", PatientId);
    WriteString(patient, "firstname", FirstName);
    WriteString(patient, "familyname", FamilyName);
    WriteString(patient, "middlenames", MiddleNames);
    WriteDateTime(patient, "dob", DOB);
    WriteString(patient, "race", Race);
    WriteString(patient, "sex", Sex);
    WriteString(patient, "auditworkplace", auditworkplace);
    WriteFloat(patient, "height", PatientHeight);
    WriteBool(patient, "readonlypatient", ReadOnlyPatient);
    // Must follow every value and come before the account: the digest covers exactly the children
    // present at this moment.
    WriteString(patient, "hash", EntryDigest(patient, InternetPatientId));
    AppendAccount(patient);
    FPatientNodeAvailable = true;
}

// Follows the same order as writePatient: take over stored values, clear, write, digest, account.
// The digest uses the record's id here, not the patient's.
void TInternetPersonalDetails::writeRecord(pugi::xml_node record)
{
    if (RecordHeight <= 0)
        RecordHeight = StoredHeight(record);
    WriteAccount(record);
    record.remove_children();
    WriteInteger(record, "internetpatientid", InternetPatientId);
    WriteString(record, "workplace", workplace);
    WriteDateTime(record, "savedatetime", SaveDateTime);
    WriteFloat(record, "height", RecordHeight);
    WriteDateTime(record, "startdate", StartDate);
    WriteDateTime(record, "enddate", EndDate);
    WriteBool(record, "readonlyrecord", ReadOnlyRecord);
    WriteString(record, "hash", EntryDigest(record, InternetRecordId));
    AppendAccount(record);
    FRecordNodeAvailable = true;
}

// The account and the audit workplace are not touched, as nothing here supplies them. If they are
// empty, a later write keeps those that the file's entries hold.
void TInternetPersonalDetails::readFromSpirometryRecord(const TSpirometryRecordReadOnly &record)
{
    const TDemographicReadOnly &header = *record.Demographic();
    InternetRecordId = header.InternetRecordID();
    InternetPatientId = header.InternetPatientID();
    PatientId = header.ID();
    FirstName = header.FirstName();
    MiddleNames = header.MiddleNames();
    FamilyName = header.FamilyName();
    workplace = header.Workplace();
    Race = header.RaceString();
    Sex = header.SexString();
    // The header has a single height, which serves both as the height at this record and as the
    // patient's.
    RecordHeight = header.Height();
    PatientHeight = header.Height();
    DOB = header.DOB();
    StartDate = record.FirstDay();
    EndDate = record.Timeline()->EndDate();
    ReadOnlyRecord = header.PatientDetailsReadOnlyRecord();
    ReadOnlyPatient = header.PatientDetailsReadOnlyPatient();
    FPatientHashCheck = true;
    FRecordHashCheck = true;
    FPatientNodeAvailable = true;
    FRecordNodeAvailable = true;
}

void TInternetPersonalDetails::writeToSpirometryRecord(TSpirometryRecord &record)
{
    // The server never holds the height: it comes back from here, before the predicted values are made.
    const float height = RecordHeight > 0 ? RecordHeight : PatientHeight;
    // The height of this record goes before the patient's: 0 and 1.8 give 1.8. With neither above
    // 0, the record keeps the height it has.
    if (height > 0)
        record.Demographic()->setHeight(height);
    writePatientToSpirometryRecord(record);
    writeRecordToSpirometryRecord(record);
}

void TInternetPersonalDetails::writePatientToSpirometryRecord(TSpirometryRecord &record)
{
    TDemographic &header = *record.Demographic();
    header.setInternetPatientID(InternetPatientId);
    header.setID(PatientId);
    header.setFirstName(FirstName);
    header.setMiddleNames(MiddleNames);
    header.setFamilyName(FamilyName);
    header.setRace(RaceOfText(Race));
    header.setSex(SexOfText(Sex));
    header.setDOB(DOB);
    header.setPatientDetailsReadOnlyPatient(ReadOnlyPatient);
    // Has to come after the setters above, so that the predicted values are made from the new
    // race, sex and date of birth.
    if (header.checkPredictedData())
        header.CalculatePredicteds();
    header.setPatientDetailsPatientNodeAvailable(FPatientNodeAvailable);
    header.setPatientDetailsPatientHashCheck(FPatientHashCheck);
    // Can only add the restriction: a record that is already read-only stays so, even when the
    // patient's flag is false.
    record.setIsReadOnly(record.IsReadOnly() || ReadOnlyPatient);
}

// True when writing the patient part would change none of the fields compared here. Race and sex
// go through the same conversions as the writing, so a text nobody knows equals the unknown value
// in the header. The height is not part of the comparison.
bool TInternetPersonalDetails::patientHeldBy(const TSpirometryRecordReadOnly &record) const
{
    const TDemographicReadOnly &header = *record.Demographic();
    return header.InternetPatientID() == InternetPatientId && header.ID() == PatientId &&
           header.FirstName() == FirstName && header.MiddleNames() == MiddleNames &&
           header.FamilyName() == FamilyName && header.DOB() == DOB && header.Race() == RaceOfText(Race) &&
           header.Sex() == SexOfText(Sex) && header.PatientDetailsReadOnlyPatient() == ReadOnlyPatient;
}

void TInternetPersonalDetails::writeRecordToSpirometryRecord(TSpirometryRecord &record)
{
    TDemographic &header = *record.Demographic();
    header.setInternetRecordID(InternetRecordId);
    header.setWorkplace(workplace);
    // Race, sex and birth date are set here as well, so that this half can be used without the
    // patient half; the predicted values, however, are made only in the patient half.
    header.setRace(RaceOfText(Race));
    header.setSex(SexOfText(Sex));
    header.setDOB(DOB);
    header.setPatientDetailsReadOnlyRecord(ReadOnlyRecord);
    header.setPatientDetailsRecordNodeAvailable(FRecordNodeAvailable);
    header.setPatientDetailsRecordHashCheck(FRecordHashCheck);
    record.setIsReadOnly(record.IsReadOnly() || ReadOnlyRecord);
}

void TInternetPersonalDetails::writeToZozovaAudit(TAnonymousPatientDetails &details) const
{
    details.setWorkplace(auditworkplace);
}

bool TInternetPersonalDetails::sameRecordInfoExceptReadOnly(const TInternetPersonalDetails &other) const
{
    // The time of saving and the account are left out, so two entries that differ only in these
    // count as the same record.
    return InternetRecordId == other.InternetRecordId && InternetPatientId == other.InternetPatientId &&
           workplace == other.workplace && StartDate == other.StartDate && EndDate == other.EndDate &&
           RecordHeight == other.RecordHeight;
}

bool TInternetPersonalDetails::sameRecordInfo(const TInternetPersonalDetails &other) const
{
    return sameRecordInfoExceptReadOnly(other) && ReadOnlyRecord == other.ReadOnlyRecord;
}

// Compares exactly, unlike namesAnotherPatientThan: "Doe" and "doe" are the same patient there but
// different details here.
bool TInternetPersonalDetails::samePatientInfoExceptReadOnly(const TInternetPersonalDetails &other) const
{
    return InternetPatientId == other.InternetPatientId && PatientId == other.PatientId &&
           FirstName == other.FirstName && FamilyName == other.FamilyName &&
           MiddleNames == other.MiddleNames && DOB == other.DOB && Race == other.Race && Sex == other.Sex &&
           auditworkplace == other.auditworkplace && PatientHeight == other.PatientHeight;
}

bool TInternetPersonalDetails::samePatientInfo(const TInternetPersonalDetails &other) const
{
    return samePatientInfoExceptReadOnly(other) && ReadOnlyPatient == other.ReadOnlyPatient;
}

// Leaves ServerAccount alone. Reading a list of records relies on this: a record named from an
// untagged patient entry must keep its own account.
void TInternetPersonalDetails::copyPatientDetails(const TInternetPersonalDetails &other)
{
    InternetPatientId = other.InternetPatientId;
    PatientId = other.PatientId;
    FirstName = other.FirstName;
    FamilyName = other.FamilyName;
    MiddleNames = other.MiddleNames;
    DOB = other.DOB;
    Race = other.Race;
    Sex = other.Sex;
    FPatientHashCheck = other.FPatientHashCheck;
    FPatientNodeAvailable = other.FPatientNodeAvailable;
    ReadOnlyPatient = other.ReadOnlyPatient;
    FReadOnlyPatientNodePresent = other.FReadOnlyPatientNodePresent;
    auditworkplace = other.auditworkplace;
    PatientHeight = other.PatientHeight;
}

// The account travels with this half. The server patient id does not, so a caller who needs both
// copies both halves.
void TInternetPersonalDetails::copyRecordDetails(const TInternetPersonalDetails &other)
{
    InternetRecordId = other.InternetRecordId;
    workplace = other.workplace;
    Race = other.Race;
    Sex = other.Sex;
    DOB = other.DOB;
    StartDate = other.StartDate;
    EndDate = other.EndDate;
    ReadOnlyRecord = other.ReadOnlyRecord;
    ServerAccount = other.ServerAccount;
    FReadOnlyRecordNodePresent = other.FReadOnlyRecordNodePresent;
    RecordHeight = other.RecordHeight;
    FRecordHashCheck = other.FRecordHashCheck;
    FRecordNodeAvailable = other.FRecordNodeAvailable;
}

void TInternetPersonalDetails::Copy(const TInternetPersonalDetails &other)
{
    copyPatientDetails(other);
    copyRecordDetails(other);
}

// TInternetPersonalDetailsList

void TInternetPersonalDetailsList::Add(const TInternetPersonalDetailsList &other)
{
    for (int i = 0; i < other.Count(); ++i) {
        // A list that does not own its items shares the other list's objects, which must then live
        // as long as they are used here. An owning list takes copies, as otherwise two lists could
        // free one object.
        if (!FreeObjects()) {
            TVerySimpleList::Add(static_cast<TObject *>(other.getByIndex(i)));
            continue;
        }
        auto copy = std::make_unique<TInternetPersonalDetails>();
        copy->Copy(*other.getByIndex(i));
        Add(std::move(copy));
    }
    // What the other list kept as read goes with its items into any file this list is written to.
    FRecordEntriesAsRead += other.FRecordEntriesAsRead;
    FPatientEntriesAsRead += other.FPatientEntriesAsRead;
}

void TInternetPersonalDetailsList::Anonymise()
{
    for (int i = 0; i < Count(); ++i)
        getByIndex(i)->Anonymise();
}

void TInternetPersonalDetailsList::makeReadOnly()
{
    for (int i = 0; i < Count(); ++i) {
        getByIndex(i)->ReadOnlyRecord = true;
        getByIndex(i)->ReadOnlyPatient = true;
    }
}

namespace {

// The entries of one list of a document by their ids, kept up to date as entries are added, so that
// writing a whole list finds each entry at once rather than by a search.
class TEntriesById
{
public:
    TEntriesById(const pugi::xml_node &list, const char *name, const char *attribute)
        : FList(list), FName(name), FAttribute(attribute)
    {
        if (!list)
            return;
        // Entries of one id stay in document order, which matters where the first of them is
        // chosen.
        for (const pugi::xml_node &entry : list.children())
            if (NameIs(entry, name))
                FEntries[IdOfEntry(entry, attribute)].push_back(entry);
    }
    // The entry of the id that the account sees, added at the end when there is none; added tells which.
    pugi::xml_node FindOrAdd(int32_t id, const QString &account, bool &added)
    {
        std::vector<pugi::xml_node> &entries = FEntries[id];
        // The owners are read from the document at each call, so an untagged entry that an earlier
        // item has just written and tagged is matched by its new account.
        const pugi::xml_node found = EntryOfAccount(entries, account);
        added = !found;
        if (!added)
            return found;
        pugi::xml_node entry = FList.append_child(FName);
        entry.append_attribute(FAttribute).set_value(IntegerToXMLText(id).toUtf8().constData());
        // Remembered so that a later item of the same id and account writes over this entry
        // instead of adding a second one.
        entries.push_back(entry);
        return entry;
    }

private:
    // A pugixml node is a handle, so adding children through this copy changes the document
    // itself.
    pugi::xml_node FList;
    const char *FName;
    const char *FAttribute;
    QHash<int32_t, std::vector<pugi::xml_node>> FEntries;
};

// The server patient id a record entry names, or -1.
int32_t PatientOfRecordEntry(const pugi::xml_node &entry)
{
    // An id that cannot be read gives -1 without raising. Entries filed under -1 are never asked
    // for, because items with a negative patient id hand out no height.
    bool ok = false;
    const int32_t id =
        ValueAsString(NodeByName(entry, QLatin1String(PatientIdAttribute))).trimmed().toInt(&ok);
    return ok ? id : -1;
}

} // namespace

void TInternetPersonalDetailsList::writeToXML(const pugi::xml_node &patients, const pugi::xml_node &records)
{
    // Items are written in list order, each over what is there already, so of two items with the
    // same id and account the later one's values stay.
    TEntriesById patientEntries(patients, PatientName, PatientIdAttribute);
    TEntriesById recordEntries(records, RecordName, RecordIdAttribute);
    // The record entries of each patient, for the heights a record gives to its patient's other records.
    QHash<int32_t, std::vector<pugi::xml_node>> recordsOfPatient;
    if (records)
        for (const pugi::xml_node &entry : records.children())
            if (NameIs(entry, RecordName))
                recordsOfPatient[PatientOfRecordEntry(entry)].push_back(entry);
    for (int i = 0; i < Count(); ++i) {
        TInternetPersonalDetails &item = *getByIndex(i);
        // The same step as in writeToXMLRoot, but limited to the patient's own records. The value
        // call answers a copy, so the hash can grow later without disturbing this loop.
        if (records && item.RecordHeight > 0 && item.InternetPatientId >= 0)
            for (const pugi::xml_node &entry : recordsOfPatient.value(item.InternetPatientId))
                item.GiveHeightToRecordWithout(entry);
        // Both lookups set this, but only the record's answer is used, in the block that sets it.
        bool added = false;
        const pugi::xml_node patient =
            patients && item.InternetPatientId >= 0
                ? patientEntries.FindOrAdd(item.InternetPatientId, item.ServerAccount, added)
                : pugi::xml_node();
        pugi::xml_node record;
        if (records && item.InternetRecordId >= 0) {
            record = recordEntries.FindOrAdd(item.InternetRecordId, item.ServerAccount, added);
            // Must be checked before the entry is written, while it still names its old patient.
            // If record 5 moves from patient 3 to 4, it is filed under 4 and also stays under 3,
            // where GiveHeightToRecordWithout passes over it because the entry then names 4.
            if (added || PatientOfRecordEntry(record) != item.InternetPatientId)
                recordsOfPatient[item.InternetPatientId].push_back(record);
        }
        item.writeToXML(patient, record);
    }
}

void TInternetPersonalDetailsList::writeToBlankXMLRoot(pugi::xml_document &document)
{
    // Everything the document held is dropped: the result contains this list and the entries kept
    // as read, nothing else.
    document.reset();
    pugi::xml_node root = document.append_child("personaldetails");
    WriteInteger(root, "version", PersonalDetailsVersion);
    const pugi::xml_node records = NodeNew(root, "records");
    const pugi::xml_node patients = NodeNew(root, "patients");
    // Added before writeToXML, which indexes the entries it finds. Those with a negative id are
    // never written over, because items with such ids get no entry.
    AppendEntriesAsRead(records, FRecordEntriesAsRead);
    AppendEntriesAsRead(patients, FPatientEntriesAsRead);
    writeToXML(patients, records);
    // Has to happen before the digest is stored, since removing elements changes the text that the
    // digest covers.
    RemoveEmptyElements(root);
    StorePersonalDetailsDocumentDigest(document);
}

void TInternetPersonalDetailsList::readRecordsFromXMLRoot(const pugi::xml_node &root)
{
    readRecordsFromXML(ChildOrCreate(root, "patients"), ChildOrCreate(root, "records"));
}

void TInternetPersonalDetailsList::readRecordsFromXML(const pugi::xml_node &patients,
                                                      const pugi::xml_node &records)
{
    // A caller that comes through readRecordsFromXMLRoot has had missing lists added already, so
    // these checks serve mainly those who pass the nodes themselves.
    if (!records)
        throw EPersonalDetails(QStringLiteral("Missing \"records\" node in the patient details file."));
    if (!patients)
        throw EPersonalDetails(QStringLiteral("Missing \"patients\" node in the patient details file."));
    // The old items are dropped under the ownership they were added with; only then does the list
    // become the owner of what is read below.
    Clear();
    ForgetEntriesAsRead();
    setFreeObjects(true);
    // The patient entries of each id, each read once, with their accounts; a record is named by the one its
    // own account sees.
    TInternetPersonalDetailsList patientEntries;
    QHash<int32_t, std::vector<const TInternetPersonalDetails *>> entriesOfPatient;
    QHash<int32_t, QStringList> ownersOfPatient;
    for (const pugi::xml_node &entry : patients.children()) {
        if (!NameIs(entry, PatientName))
            continue;
        auto details = std::make_unique<TInternetPersonalDetails>();
        details->readFromXML(entry, pugi::xml_node());
        // The pointer is taken before the details move into the list. This hash and the one of the
        // owners grow together, so that an index found in one is valid in the other.
        entriesOfPatient[details->InternetPatientId].push_back(details.get());
        ownersOfPatient[details->InternetPatientId] << details->ServerAccount;
        patientEntries.Add(std::move(details));
    }
    for (const pugi::xml_node &entry : records.children()) {
        if (!NameIs(entry, RecordName))
            continue;
        // Such a record still joins the list below, but the writer skips items with a negative
        // record id; the markup kept here is what brings it back into a rewritten file.
        if (IdOfEntry(entry, RecordIdAttribute) < 0)
            FRecordEntriesAsRead << ElementMarkup(entry).toUtf8();
        auto details = std::make_unique<TInternetPersonalDetails>();
        details->readFromXML(pugi::xml_node(), entry);
        // A record whose id is 0 or below stays in the list without its patient's names.
        if (details->RecordHashCheck() && details->RecordNodeAvailable() && details->InternetRecordId > 0) {
            // Without a patient entry the names stay empty.
            const int32_t patientId = details->InternetPatientId;
            // If patient 7 has an entry of "A" and then one of "B", a record of "B" gets index 1
            // and with it the names "B" stored. A patient without entries gives an empty list of
            // owners and so -1.
            const int named = IndexOfAccountsEntry(ownersOfPatient.value(patientId), details->ServerAccount);
            if (named >= 0)
                details->copyPatientDetails(*entriesOfPatient[patientId][size_t(named)]);
        }
        Add(std::move(details));
    }
}

void TInternetPersonalDetailsList::readPatientsFromXMLRoot(const pugi::xml_node &root)
{
    readPatientsFromXML(ChildOrCreate(root, "patients"));
}

void TInternetPersonalDetailsList::readPatientsFromXML(const pugi::xml_node &patients)
{
    if (!patients)
        throw EPersonalDetails(QStringLiteral("Missing \"patients\" node in the patient details file."));
    Clear();
    ForgetEntriesAsRead();
    setFreeObjects(true);
    for (const pugi::xml_node &entry : patients.children()) {
        if (!NameIs(entry, PatientName))
            continue;
        auto details = std::make_unique<TInternetPersonalDetails>();
        details->readFromXML(entry, pugi::xml_node());
        // Unlike records, a patient entry with an id of 0 or below is not listed at all; only its
        // markup is kept for the next write.
        if (details->PatientHashCheck() && details->InternetPatientId > 0)
            Add(std::move(details));
        else
            FPatientEntriesAsRead << ElementMarkup(entry).toUtf8();
    }
}

// Called at each new reading, so that entries set aside from an earlier document do not end up in
// the next file written.
void TInternetPersonalDetailsList::ForgetEntriesAsRead()
{
    FRecordEntriesAsRead.clear();
    FPatientEntriesAsRead.clear();
}

void TInternetPersonalDetailsList::writeAllRecordsWorkplacesToZozovaAudit(int32_t internetPatientId,
                                                                          TJarnStringList &workplaces) const
{
    for (int i = 0; i < Count(); ++i) {
        const TInternetPersonalDetails &details = *getByIndex(i);
        if (details.InternetPatientId == internetPatientId && !details.workplace.isEmpty())
            workplaces.Add(details.workplace);
    }
}

// Answers the first match in list order, whatever its account, or -1 when there is none.
int TInternetPersonalDetailsList::indexOfInternetPatientId(int32_t id) const
{
    for (int i = 0; i < Count(); ++i)
        if (getByIndex(i)->InternetPatientId == id)
            return i;
    return -1;
}

int TInternetPersonalDetailsList::indexOfInternetRecordId(int32_t id) const
{
    for (int i = 0; i < Count(); ++i)
        if (getByIndex(i)->InternetRecordId == id)
            return i;
    return -1;
}

void TInternetPersonalDetailsList::keepAccount(const QString &account)
{
    if (account.isEmpty())
        return;
    // Runs backwards because a deletion moves the later items down, and a forward loop would then
    // skip one. Untagged items stay, so "A", "B" and "" kept for "A" leave the first and the last.
    for (int i = Count() - 1; i >= 0; --i)
        if (const QString &owner = getByIndex(i)->ServerAccount; !owner.isEmpty() && owner != account)
            Delete(i);
}

// The stable sort keeps items of the same patient in the order they had, such as the file's order
// of that patient's records.
void TInternetPersonalDetailsList::SortByPatientIdAscending()
{
    std::stable_sort(FList.begin(), FList.end(), [](const TObject *a, const TObject *b) {
        return static_cast<const TInternetPersonalDetails *>(a)->InternetPatientId <
               static_cast<const TInternetPersonalDetails *>(b)->InternetPatientId;
    });
}

namespace {

// Removes the list's entries whose ids are given that the account sees; answers the number of ids found.
int RemoveListEntries(const pugi::xml_node &list, const char *name, const char *attribute,
                      const QSet<int32_t> &ids, const QString &account)
{
    QSet<int32_t> found;
    for (pugi::xml_node entry = list.first_child(); entry;) {
        // Fetched before the removal, after which the entry can no longer lead to its neighbour.
        const pugi::xml_node next = entry.next_sibling();
        if (NameIs(entry, name) && ids.contains(IdOfEntry(entry, attribute)) && SeenBy(entry, account)) {
            // Collects ids rather than counting removals: an account's own entry and an untagged
            // one, both of id 5, are both removed but answer 1.
            found.insert(IdOfEntry(entry, attribute));
            pugi::xml_node(list).remove_child(entry);
        }
        entry = next;
    }
    return int(found.size());
}

} // namespace

// Looks the lists up without creating them, so a document that lacks one is not given an empty
// one; that part simply removes nothing and counts 0.
TRemovedEntries RemovePersonalDetailsEntries(const pugi::xml_node &root, const QSet<int32_t> &patientIds,
                                             const QSet<int32_t> &recordIds, const QString &account)
{
    TRemovedEntries removed;
    removed.Patients = RemoveListEntries(NodeByName(root, QStringLiteral("patients")), PatientName,
                                         PatientIdAttribute, patientIds, account);
    removed.Records = RemoveListEntries(NodeByName(root, QStringLiteral("records")), RecordName,
                                        RecordIdAttribute, recordIds, account);
    return removed;
}

bool ClaimPersonalDetailsEntries(const pugi::xml_node &root, const QString &account)
{
    // The entries of both lists are gathered before the first is tagged, so the claim is all or
    // nothing: one tagged entry in either list leaves the whole document as it was.
    std::vector<pugi::xml_node> entries;
    for (const pugi::xml_node &entry : NodeByName(root, QStringLiteral("patients")).children())
        if (NameIs(entry, PatientName))
            entries.push_back(entry);
    for (const pugi::xml_node &entry : NodeByName(root, QStringLiteral("records")).children())
        if (NameIs(entry, RecordName))
            entries.push_back(entry);
    if (account.isEmpty() || std::any_of(entries.cbegin(), entries.cend(), [](const pugi::xml_node &entry) {
            return !AccountOfEntry(entry).isEmpty();
        }))
        return false;
    // After the digest, as every save writes it: the entries' digests stay as they are.
    for (const pugi::xml_node &entry : entries)
        WriteString(entry, AccountName, account);
    // False also for a document without entries: nothing was changed, so there is nothing to save.
    return !entries.empty();
}
