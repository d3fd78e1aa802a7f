#pragma once
// The patients' identities, which the record server never holds: the link from each server patient
// and each server record to the names, dates and workplaces that identify them, in memory and in the
// XML form of the patient-details file.
//
// The document: root "personaldetails" with "version" (2), "records" (one "record" per server record,
// keyed by its attribute "internetrecordid"), "patients" (one "patient" per server patient, keyed by
// "internetpatientid") and "hash". Every entry and the whole document carry an MD5 digest, written at
// every save and never checked on reading (a name edited by hand reads as edited). An entry's
// "serveraccount", after its digest, says whose server ids it holds
// (TInternetPersonalDetails::ServerAccount): each server and account numbers its patients and records from
// the start.

#include "foundation/jarnlists_lighter.h"
#include "foundation/sysutils.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class TAnonymousPatientDetails;
class TJarnStringList;
class TSpirometryRecord;
class TSpirometryRecordReadOnly;

// A patient-details document that lacks what a reader needs.
TELVO_DECLARE_EXCEPTION(EPersonalDetails, Exception)

// The version of the patient-details document this program writes.
constexpr int PersonalDetailsVersion = 2;

// The identifying details of one server patient and, optionally, of one of its records, with the
// server identifiers of both.
class TInternetPersonalDetails : public TObject
{
public:
    TInternetPersonalDetails() = default;

    // "Family, First, ID, dd/mm/yyyy", each missing part named ("No surname", "No first name", "No ID",
    // "No DOB").
    QString DescribePatient() const;
    // DescribePatient, then the record's first and last day.
    QString DescribeRecord() const;
    // Keeps the server identifiers and nothing that identifies the patient.
    void Anonymise();

    // Find these details' entries in a document by the server identifiers and read them. The record
    // entry, when "records" is given, is found by InternetRecordId and names the patient; the patient
    // entry, when "patients" is given, is found by InternetPatientId. Either may be absent; the root
    // forms create the missing ones. A missing entry raises EPersonalDetails.
    void readFromXMLRoot(const pugi::xml_node &root);
    void readPatientFromXMLRoot(const pugi::xml_node &root);
    void readFromXMLRoot(const pugi::xml_node &patients, const pugi::xml_node &records);
    // Reads the given entries; either may be absent. A non-numeric identifier attribute reads -1; any
    // other malformed value raises EConvertError.
    void readFromXML(const pugi::xml_node &patient, const pugi::xml_node &record);

    // Write these details into a document, adding the entries that are missing: the patient entry
    // when InternetPatientId is 0 or more, the record entry when InternetRecordId is. An empty audit
    // workplace keeps the one stored for the patient, and a record height above 0 is given to the
    // patient's records that have none.
    void writeToXMLRoot(const pugi::xml_node &root);
    void writepatientToXMLRoot(const pugi::xml_node &root);
    void writeToXMLRoot(const pugi::xml_node &patients, const pugi::xml_node &records);
    // Rewrites the given entries (either may be absent) with their digests.
    void writeToXML(const pugi::xml_node &patient, const pugi::xml_node &record);

    // Takes the details from a record's header and timeline; every node and check flag becomes true.
    void readFromSpirometryRecord(const TSpirometryRecordReadOnly &record);
    // Put the details into the record's header. A race or sex text that is not one of the values
    // gives unknown; a read-only flag makes the record read-only, and a record that was stays so.
    virtual void writeToSpirometryRecord(TSpirometryRecord &record);
    virtual void writePatientToSpirometryRecord(TSpirometryRecord &record);
    // Whether the record already holds the identity that writePatientToSpirometryRecord would write: the
    // server patient, patient ID, names, date of birth, race, sex and read-only mark. The heights and the
    // audit workplace, which that leaves alone, are not compared.
    bool patientHeldBy(const TSpirometryRecordReadOnly &record) const;
    virtual void writeRecordToSpirometryRecord(TSpirometryRecord &record);
    // The audit details' workplace becomes the audit workplace.
    void writeToZozovaAudit(TAnonymousPatientDetails &details) const;

    // Same server ids, workplace (letter case included), first and last day and record height.
    bool sameRecordInfoExceptReadOnly(const TInternetPersonalDetails &other) const;
    bool sameRecordInfo(const TInternetPersonalDetails &other) const;
    // Whether the two name other people: their patient ids, names or dates of birth differ, letter case
    // aside. Details without any of these name nobody, and so nobody else.
    bool namesAnotherPatientThan(const TInternetPersonalDetails &other) const;
    // Same patient id, server patient id, names, date of birth, race, sex, audit workplace and height.
    bool samePatientInfoExceptReadOnly(const TInternetPersonalDetails &other) const;
    bool samePatientInfo(const TInternetPersonalDetails &other) const;
    void copyPatientDetails(const TInternetPersonalDetails &other);
    // Everything of the record but its save time.
    void copyRecordDetails(const TInternetPersonalDetails &other);
    void Copy(const TInternetPersonalDetails &other);

    bool ReadOnlyRecordNodePresent() const { return FReadOnlyRecordNodePresent; }
    bool ReadOnlyPatientNodePresent() const { return FReadOnlyPatientNodePresent; }
    bool PatientHashCheck() const { return FPatientHashCheck; }
    bool RecordHashCheck() const { return FRecordHashCheck; }
    bool PatientNodeAvailable() const { return FPatientNodeAvailable; }
    bool RecordNodeAvailable() const { return FRecordNodeAvailable; }

    int32_t InternetRecordId = -1;
    int32_t InternetPatientId = -1;
    QString PatientId; // the patient's identifier as the user keeps it
    QString FirstName;
    QString MiddleNames;
    QString FamilyName;
    QString workplace;      // the record's; the server receives only its digest
    QString auditworkplace; // the patient's, for the audit details
    QString Race;           // the text of a predicted race
    QString Sex;            // "Unknown", "Male", "Female" or "Various"
    float RecordHeight = 0;
    float PatientHeight = 0;
    TDateTime DOB = 0; // the unknown date when the entry has none
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;
    // Only carried from the file back into it.
    TDateTime SaveDateTime = 0;
    // The record server and account whose patient and record the entries name (CurrentServerAccount);
    // empty in an entry written before they were noted, which every account sees and any server's answers
    // may change. Server ids are each server's and account's own: the entries are found by id among those
    // of this account and the untagged ones (any entry when this is empty), a missing entry is added
    // beside another account's of the same id, and an untagged one read or written gets this account.
    // Kept out of the entry's digest.
    QString ServerAccount;
    bool ReadOnlyRecord = false;
    bool ReadOnlyPatient = false;

protected:
    bool FReadOnlyRecordNodePresent = false;
    bool FReadOnlyPatientNodePresent = false;
    bool FPatientHashCheck = false;
    bool FRecordHashCheck = false;
    bool FPatientNodeAvailable = false;
    bool FRecordNodeAvailable = false;

private:
    void readPatient(const pugi::xml_node &patient);
    void readRecord(const pugi::xml_node &record);
    void writePatient(pugi::xml_node patient);
    void writeRecord(pugi::xml_node record);
    void GiveHeightToRecordsWithout(const pugi::xml_node &records) const;
    void GiveHeightToRecordWithout(const pugi::xml_node &entry) const;
    void ReadAccount(const pugi::xml_node &entry);
    void WriteAccount(pugi::xml_node entry);
    void AppendAccount(pugi::xml_node entry) const;

    // Writes whole lists through its own index of the entries.
    friend class TInternetPersonalDetailsList;
};

// Lets the test scripts set the flags that only reading sets otherwise.
class TInternetPersonalDetailsForTesting : public TInternetPersonalDetails
{
public:
    void setReadOnlyRecordNodePresent(bool value) { FReadOnlyRecordNodePresent = value; }
    void setReadOnlyPatientNodePresent(bool value) { FReadOnlyPatientNodePresent = value; }
    void setPatientHashCheck(bool value) { FPatientHashCheck = value; }
    void setRecordHashCheck(bool value) { FRecordHashCheck = value; }
    void setPatientNodeAvailable(bool value) { FPatientNodeAvailable = value; }
    void setRecordNodeAvailable(bool value) { FRecordNodeAvailable = value; }
};

// A list of details; it owns them unless told otherwise.
class TInternetPersonalDetailsList : public TVerySimpleListOf<TInternetPersonalDetails>
{
public:
    using TVerySimpleListOf::Add;
    // An owning list appends copies of the other's items, one that does not own its items the items;
    // the entries the other kept as read are kept too.
    void Add(const TInternetPersonalDetailsList &other);

    void Anonymise();
    // Every item read-only, record and patient.
    void makeReadOnly();

    // Writes every item into the document, in list order: a later entry of the same id wins.
    void writeToXML(const pugi::xml_node &patients, const pugi::xml_node &records);
    // Makes the document a whole patient-details document of the list, with its digest: the entries
    // kept as read first, then the items.
    void writeToBlankXMLRoot(pugi::xml_document &document);

    // Fill the list, which then owns its items, from a document; the root forms create the missing
    // "patients" and "records". One item per record entry, named by the first patient entry of its
    // server patient (empty names when there is none). A record entry without a usable server id is
    // also kept as read.
    void readRecordsFromXMLRoot(const pugi::xml_node &root);
    void readRecordsFromXML(const pugi::xml_node &patients, const pugi::xml_node &records);
    // One item per patient entry whose server patient id is above 0; the other entries are kept as read.
    void readPatientsFromXMLRoot(const pugi::xml_node &root);
    void readPatientsFromXML(const pugi::xml_node &patients);

    // Appends the non-empty workplace of every item of the patient, in list order, duplicates kept.
    void writeAllRecordsWorkplacesToZozovaAudit(int32_t internetPatientId, TJarnStringList &workplaces) const;
    // The first index with that id, or -1.
    int indexOfInternetPatientId(int32_t id) const;
    int indexOfInternetRecordId(int32_t id) const;
    // Leaves out the items of other accounts than the one given; the untagged ones stay. An empty account
    // keeps every item.
    void keepAccount(const QString &account);
    // Stable: items of one patient keep their order.
    void SortByPatientIdAscending();

private:
    void ForgetEntriesAsRead();

    // The entries that no item can write back (no usable server id), as the file held them, so that
    // rewriting the whole list does not lose what the program cannot use.
    QList<QByteArray> FRecordEntriesAsRead;
    QList<QByteArray> FPatientEntriesAsRead;
};

// Of the accounts of the entries of one server id, in file order, the index of the entry the account
// sees: its own, else the first untagged one; without an account the first untagged one, else the first.
// -1 when there is none.
int IndexOfAccountsEntry(const QStringList &owners, const QString &account);
// The digest of a text: MD5 of its ASCII bytes (every character above 127 a "?"), as 47 characters of
// upper-case hexadecimal byte pairs joined by "-".
QString PersonalDetailsDigest(const QString &text);
// The only form in which a workplace reaches the record server: MD5 of its ASCII bytes (every character
// above 127 a "?") as 32 upper-case hexadecimal digits. An empty workplace has a digest too.
QString WorkplaceDigest(const QString &text);
// Removes from a patient-details document every patient entry of the server patient ids and every record
// entry of the server record ids given that the account sees (its own and the untagged ones; every one
// when the account is empty); answers how many of the ids had entries.
struct TRemovedEntries
{
    int Patients = 0;
    int Records = 0;
};
TRemovedEntries RemovePersonalDetailsEntries(const pugi::xml_node &root, const QSet<int32_t> &patientIds,
                                             const QSet<int32_t> &recordIds, const QString &account);
// Gives every entry of a document whose entries are all untagged the account, so that a file used with
// one server and account before they were noted stays that account's; answers whether any changed. A
// document with tagged entries is left alone: its untagged entries stay every account's.
bool ClaimPersonalDetailsEntries(const pugi::xml_node &root, const QString &account);
// Stores the digest of the whole document in the root's "hash", the root's last element.
void StorePersonalDetailsDocumentDigest(pugi::xml_document &document);
