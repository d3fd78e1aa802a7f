/*
 * Checks the audit details a client sends for a patient and rewrites them for storage, turns
 * stored details back into an answer, and writes audit figures as XML. PatientDataToStore parses,
 * checks and reads the sent text into a details object, then writes a new document from that
 * object, so the client's own markup is not what gets kept. PatientDataAnswer reads such a
 * document again and gathers the jobs and agents anew from the patient's records. The functions
 * share no state between calls.
 */
#include "recordserver/patientdata.h"

#include "foundation/uusermessagebase.h"
#include "protocol/roexceptions.h"
#include "protocol/uanonymousdetailsobjects.h"
#include "record/tdfexceptions.h"
#include "record/xmlvalues.h"
#include "recordserver/receivedrecord.h"

#include <pugixml.hpp>

namespace {

// Keeps the text of the last message, for a refusal in the server's answer.
class TLastMessage : public TProcessUserMessage
{
public:
    // A later message replaces an earlier one, and Text stays empty when none came.
    void processUserMessage(const QString &, const QString &messagetext, const QString &) override
    {
        Text = messagetext;
    }
    QString Text;
};

pugi::xml_node FirstPatient(const pugi::xml_document &document)
{
    return NodeByName(NodeByName(document.document_element(), QStringLiteral("patients")),
                      QStringLiteral("patient"));
}

pugi::xml_node NewPatientElement(pugi::xml_document &document)
{
    NewAnonymousDetailsDocument(document);
    return NodeNew(NodeByName(document.document_element(), QStringLiteral("patients")), "patient");
}

void ClearRecordLists(TAnonymousPatientDetails &details)
{
    details.RecordWorkplaces()->Clear();
    details.RecordJobs()->Clear();
    details.RecordAgents()->Clear();
}

QString Refused(const QString &reason)
{
    return QStringLiteral("The patient's audit details could not be stored: %1").arg(reason);
}

// Numerator and denominator are written apart and nothing is divided here, so a denominator of
// zero needs no special case.
void AddFigure(pugi::xml_node datas, const char *title, const char *datatype, int64_t numerator,
               int64_t denominator)
{
    pugi::xml_node data = datas.append_child("data");
    data.append_attribute("title") = title;
    data.append_attribute("datatype") = datatype;
    data.append_attribute("numerator") = static_cast<long long>(numerator);
    data.append_attribute("denominator") = static_cast<long long>(denominator);
}

} // namespace

TPatientDataCheck PatientDataToStore(const QByteArray &patientData, int32_t patientId)
{
    pugi::xml_document document;
    try {
        XMLDocumentFromBytes(document, patientData);
    } catch (const EXMLTooDeep &e) {
        // Nesting that is too deep leaves as an exception, while other unreadable text comes back
        // as a refusal. Handlers are tried in order, so this one stands before the general one.
        throw EROReadError(QStringLiteral("The patient's audit details cannot be read: %1").arg(e.Message()));
    } catch (const Exception &e) {
        return {Refused(e.Message()), {}};
    }
    if (NodeName(document.document_element())
            .compare(QLatin1String("anonymousdetails"), Qt::CaseInsensitive) != 0)
        return {Refused(QStringLiteral("it is not an \"anonymousdetails\" document.")), {}};
    TLastMessage versionProblem;
    // True means that the version is not accepted; the reason arrives only through the message
    // handler.
    if (CheckAnonymousDetailsVersion(document, QString(), QString(), versionProblem))
        return {Refused(versionProblem.Text), {}};
    const pugi::xml_node patient = FirstPatient(document);
    if (!patient)
        return {Refused(QStringLiteral("the document holds no patient.")), {}};

    TAnonymousPatientDetailsContainer details;
    TAnonymousPatientDetails &editable = *details.Editable();
    try {
        editable.ReadFromXML(patient);
    } catch (const Exception &e) {
        return {Refused(e.Message()), {}};
    }
    // Tested on the value as read, since that is what gets written below. An empty workplace
    // passes too.
    if (!IsWorkplaceDigest(details.Locked()->Workplace()))
        return {QStringLiteral(
                    "The patient's workplace is not a digest of 32 hexadecimal digits. This record server "
                    "keeps anonymous details only."),
                {}};
    // The caller's id replaces whatever id the client's document named.
    editable.setDatabasePatientID(patientId);
    ClearRecordLists(editable);

    pugi::xml_document stored;
    details.Locked()->AddNodes(NewPatientElement(stored));
    return {QString(), XMLDocumentToBytes(stored, false)};
}

QByteArray PatientDataAnswer(int32_t patientId, const std::optional<QByteArray> &stored,
                             const std::function<std::optional<QByteArray>()> &nextRecordText)
{
    pugi::xml_document answer;
    pugi::xml_node patient = NewPatientElement(answer);
    if (!stored) {
        WriteInteger(patient, "databasepatientid", patientId);
        return XMLDocumentToBytes(answer, false);
    }
    pugi::xml_document document;
    // Nothing is caught here: stored text that cannot be read raises to the caller.
    XMLDocumentFromBytes(document, *stored);
    TAnonymousPatientDetailsContainer details;
    TAnonymousPatientDetails &editable = *details.Editable();
    editable.ReadFromXML(FirstPatient(document));
    ClearRecordLists(editable);
    // Ends at an absent value, not at an empty text. Names are compared without letter case, so
    // "Welder" in one record and "welder" in the next give one job, in the first spelling.
    while (std::optional<QByteArray> txf = nextRecordText())
        AddJobsAndAgentsOfRecord(std::move(*txf), editable);
    details.Locked()->AddNodes(patient);
    return XMLDocumentToBytes(answer, false);
}

QByteArray AuditDataDocument(const TAuditFigures &figures)
{
    pugi::xml_document document;
    pugi::xml_node category = document.append_child("auditdata").append_child("category");
    category.append_attribute("name") = "Record Details";
    pugi::xml_node datas = category.append_child("datas");
    AddFigure(datas, "Records", "count", figures.RecordsHeld, figures.RecordsSent);
    AddFigure(datas, "Patients with audit details", "count", figures.PatientsWithDetails,
              figures.PatientsSent);
    // Two records of 10 and 20 days give 30 over 2, an average of 15.
    AddFigure(datas, "Average record length (days)", "average", figures.RecordDays, figures.RecordsWithDays);
    pugi::xml_node hints = category.append_child("hints");
    hints.append_child("hint").text().set("The figures count the records and patients asked about that this "
                                          "server holds for you.");
    return XMLDocumentToBytes(document, false);
}
