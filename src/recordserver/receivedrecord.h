#pragma once
// A record as the stand-in receives, keeps and answers it: the checks that keep every identity out, the
// facts that the searches need (read with the record model), and the identifiers it is stored under.

#include "record/uobjects_record.h"
#include "recordserver/recordstore.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

class TAnonymousPatientDetails;

class TReceivedRecord
{
public:
    // Reads and checks a "txf" sent for saving. Answers nothing when the record is accepted, otherwise
    // the refusal in words for the user: a text that is not one readable record, a record that holds
    // any of the patient's identifying elements, or a workplace that is not a digest.
    // A document nested too deeply (record/xmlvalues.h) raises EROReadError: a fault, not a refusal.
    QString Read(const QByteArray &txf);

    // What the record asks to be saved as: -1 for a new one.
    int32_t RequestedRecordId() const { return FRecord.InternetRecordID(); }
    int32_t RequestedPatientId() const { return FRecord.InternetPatientID(); }

    // The record's dates, gold standards, rest days and agents into the row.
    void FillFacts(TRecordRow &row) const;
    // The XML record to store, naming the identifiers the server gave it.
    QByteArray StoredText(int32_t recordId, int32_t patientId);

private:
    pugi::xml_document FDocument;
    TSpirometryRecordContainer FRecord;
};

// The element names under "demographic" that identify a patient; a record that holds any is refused.
const QStringList &IdentifyingDemographicElements();
// An empty text, or 32 hexadecimal digits: what a digested workplace looks like.
bool IsWorkplaceDigest(const QString &workplace);

// Appends the jobs (with their exposed flags) and agents of a stored record that the details' record
// lists lack, by name, letter case ignored.
void AddJobsAndAgentsOfRecord(const QByteArray &txf, TAnonymousPatientDetails &details);
