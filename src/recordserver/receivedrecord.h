#pragma once
// A record as the stand-in receives, keeps and answers it: the checks that keep every identity out, the
// facts that the searches need (read with the record model), and the identifiers it is stored under.

#include "record/uobjects_record.h"
#include "recordserver/savecomparison.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <pugixml.hpp>

class TAnonymousPatientDetails;

// A stored text written before its identifiers are known, with a place kept for each: the store's thread
// fills them in at the cost of one copy, and no longer writes the whole document itself.
class TStoredTextForm
{
public:
    // Whether the places were found: a record whose own text holds a place's mark has none.
    bool Usable() const { return FRecordIdAt >= 0; }
    // The text that TReceivedRecord::StoredText answers for the same identifiers.
    QByteArray With(int32_t recordId, int32_t patientId) const;

private:
    friend class TReceivedRecord;
    QByteArray FText;
    // Where each mark begins in the text.
    qsizetype FRecordIdAt = -1;
    qsizetype FPatientIdAt = -1;
};

class TReceivedRecord
{
public:
    // Reads and checks a "txf" sent for saving. Answers nothing when the record is accepted, otherwise
    // the refusal in words for the user: a text that is not one readable record (one without its
    // demographic element among them), a record that holds any of the patient's identifying elements under
    // any spelling the record reader takes for them, a workplace that is not a digest, or a new record's
    // key longer than MaxNewRecordKeyLength.
    // A document nested too deeply (record/xmlvalues.h) raises EROReadError: a fault, not a refusal.
    // The record is parsed in the bytes themselves, kept with it: a caller that hands over its own bytes
    // (std::move) saves a copy of megabytes.
    QString Read(QByteArray txf);

    // What the record asks to be saved as: -1 for a new one.
    int32_t RequestedRecordId() const { return FRecord.InternetRecordID(); }
    int32_t RequestedPatientId() const { return FRecord.InternetPatientID(); }
    // The key the program gave a record it sends as new; empty for none.
    const QString &NewRecordKey() const { return FRecord.Locked()->Demographic()->NewRecordKey(); }

    // What a save of a record on the server says it is based on; nothing from a program that does not say.
    const std::optional<TSaveBase> &Base() const { return FBase; }

    // The record's dates, gold standards, rest days, agents and save time into the row.
    void FillFacts(TRecordRow &row) const;
    // The XML record to store, naming the identifiers the server gave it.
    QByteArray StoredText(int32_t recordId, int32_t patientId);
    // The same text with places for the identifiers.
    TStoredTextForm StoredTextForm();

private:
    // The save time and what the save is based on; the base is left out of the document.
    void ReadSaveBase();
    // The document as stored, with these texts for its identifiers.
    QByteArray WrittenWith(const QString &recordId, const QString &patientId);

    // The bytes the document was parsed in: they hold its texts, and go after it.
    QByteArray FBytes;
    pugi::xml_document FDocument;
    TSpirometryRecordContainer FRecord;
    QString FSavedToServer;
    std::optional<TSaveBase> FBase;
};

// The save time a record's demographic element holds ("savedtoserver"), as the store compares it: in the
// record's XML form, to the millisecond; empty for none.
QString SaveTimeOfRecord(const pugi::xml_node &demographic);
// A save time element's text in that form.
QString SaveTimeText(const pugi::xml_node &node);

// The program's keys are 36 characters long.
constexpr qsizetype MaxNewRecordKeyLength = 64;

// The element names under "demographic" that identify a patient; a record that holds any is refused.
const QStringList &IdentifyingDemographicElements();
// An empty text, or 32 hexadecimal digits: what a digested workplace looks like.
bool IsWorkplaceDigest(const QString &workplace);

// Appends the jobs (with their exposed flags) and agents of a stored record that the details' record
// lists lack, by name, letter case ignored. The text is parsed in place.
void AddJobsAndAgentsOfRecord(QByteArray txf, TAnonymousPatientDetails &details);
