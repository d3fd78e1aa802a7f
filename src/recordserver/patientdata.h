#pragma once
// Patients' anonymous audit details as the stand-in keeps them, and the audit data it computes.
//
// Details are stored as the document of one patient, without the three lists that the client gathers
// from the patient's records (record workplaces, jobs and agents): the record workplaces it sends are
// local names, which the server must not keep. The answer puts back the jobs and agents of the records
// the server holds; record workplaces never come back, as the server holds only their digests.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

struct TPatientDataCheck
{
    // Empty when the details were accepted.
    QString Refusal;
    // The document to store.
    QByteArray Stored;
};

// Reads the details a client sent for the patient: an "anonymousdetails" document of version 3 or below
// whose first patient reads without error and whose workplace is a digest. The document to store names
// the patient's id and leaves the record lists out. A document nested too deeply raises EROReadError.
TPatientDataCheck PatientDataToStore(const QByteArray &patientData, int32_t patientId);

// The answer for a patient: its stored details completed by the jobs and agents of its records, whose
// texts nextRecordText gives one at a time (nothing after the last), each let go before the next; a patient
// without details answers a document whose one patient holds only "databasepatientid", and reads none.
QByteArray PatientDataAnswer(int32_t patientId, const std::optional<QByteArray> &stored,
                             const std::function<std::optional<QByteArray>()> &nextRecordText);

// The figures of the "Record Details" category, over the distinct ids a client sent.
struct TAuditFigures
{
    int RecordsSent = 0;
    // Of those sent, the records held for the user.
    int RecordsHeld = 0;
    int PatientsSent = 0;
    // Of those sent, the user's patients that have audit details.
    int PatientsWithDetails = 0;
    // Calendar days, first to last, of the held records that have readings or events, and their number.
    int64_t RecordDays = 0;
    int RecordsWithDays = 0;
};

// The audit data document: a category "Record Details" with its figures and a hint.
QByteArray AuditDataDocument(const TAuditFigures &figures);
