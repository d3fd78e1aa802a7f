/*
 * Moves a patient's anonymous details between the server and memory, and fetches audit data for
 * lists of ids. An answer passes through the call's own fields: retrieveRequest stores it there
 * and processRequest works on it, so the steps must run in that order. Opening parses the answer
 * and fills the details from it, and one variant lends the base call a list loaded from file for
 * the length of processRequest. Saving goes the other way: it refuses free texts that name the
 * patient, writes the details into a new document, and swaps workplaces for digests in that
 * document before sending it.
 */
#include "server/utelvoservermessages_audit.h"

#include "foundation/brackets.h"
#include "protocol/uanonymousdetailsobjects.h"
#include "record/identifyingtext.h"
#include "record/xmlvalues.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_telvo.h"

#include <pugixml.hpp>

namespace {

const QString InvalidFormatMessage = QStringLiteral("Invalid XML Format for anonymous patient details.");
const QString IdentifyingDetailsMessage = QStringLiteral(
    "The clinical / audit details contain details that could be used to identify the patient (the "
    "patient's name or ID). The Telvo database is anonymous. Please remove these details and save again.");

// The texts typed freely into the details; everything else is chosen from lists or sent as a digest.
QStringList FreeTexts(const TAnonymousPatientDetailsReadOnly &details)
{
    // The check in FreeTextsNamePatient sees just what is listed here, so a new free-text field
    // must be added to this list or it would be sent unchecked.
    QStringList texts{details.SubsequentHistory(), details.PD20AtWork(), details.PD20AwayFromWork(),
                      details.NotificationRegion()};
    for (int i = 0; i < details.Jobs()->Count(); ++i)
        texts << details.Jobs()->getByIndex(i);
    return texts;
}

bool FreeTextsNamePatient(const TAnonymousPatientDetailsReadOnly &details,
                          const TInternetPersonalDetails &patient)
{
    // Each free text is tested against all four values together, and the first text that fails the
    // test ends the search.
    const QStringList identity{patient.PatientId, patient.FirstName, patient.MiddleNames, patient.FamilyName};
    for (const QString &text : FreeTexts(details))
        if (!TextFreeOfPersonalDetails(text, identity))
            return true;
    return false;
}

void SetText(pugi::xml_node node, const QString &text)
{
    // The UTF-8 bytes are a temporary that lives until the end of this statement. That is long
    // enough, because pugixml copies the string into the node.
    node.text().set(text.toUtf8().constData());
}

// Replaces every workplace of the written patient by its digest: the patient's own (written even when
// empty, as the digest of nothing) and the name of each record workplace.
void DigestWorkplaces(pugi::xml_node patient, const TAnonymousPatientDetailsReadOnly &details)
{
    const QString digest = WorkplaceDigest(details.Workplace());
    if (pugi::xml_node workplace = NodeByName(patient, QStringLiteral("workplace")))
        SetText(workplace, digest);
    else
        WriteString(patient, "workplace", digest);
    // If the patient has no such node, the handle is null, its first_child is null too, and the
    // loop does not run.
    const pugi::xml_node records = NodeByName(patient, QStringLiteral("recordworkplaces"));
    for (pugi::xml_node entry = records.first_child(); entry; entry = entry.next_sibling())
        if (pugi::xml_node name = NodeByName(entry, QStringLiteral("name")))
            SetText(name, WorkplaceDigest(ValueAsString(name)));
}

integers IntegersOf(const QList<int32_t> &ids)
{
    // Order and duplicates are kept: 7, 3, 7 is added as 7, 3, 7.
    integers array;
    for (const int32_t id : ids)
        array.Add(id);
    return array;
}

} // namespace

// TCallOpenPatientAnonymousDetails

TCallOpenPatientAnonymousDetails::TCallOpenPatientAnonymousDetails(
    TAnonymousPatientDetailsContainer &AnonymousDetails, TInternetPersonalDetails &personaldetails,
    const TInternetPersonalDetailsList *personaldetailslist)
    : FAnonymousDetails(AnonymousDetails), FPersonalDetails(personaldetails),
      FPersonalDetailsList(personaldetailslist)
{
}

bool TCallOpenPatientAnonymousDetails::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    TelvoService(proxy).Invoke_getPatientData(FPersonalDetails.InternetPatientId);
    return true;
}

bool TCallOpenPatientAnonymousDetails::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_getPatientData(FAnonymousDetailsStream, FUserMessage);
}

bool TCallOpenPatientAnonymousDetails::processRequest(IProcessUserMessage &UserMessageProcessor)
{
    // The details are edited in place. The refusals further down come after the reset to defaults,
    // so an opening that returns false does not bring back what the details held before.
    TAnonymousPatientDetails &details = *FAnonymousDetails.Editable();
    // The details' clients hear of the opening once, at its end.
    const TEditBracket edit(details);
    details.setDefaults();
    pugi::xml_document document;
    // A missing stream is parsed as empty bytes and so takes the same path as an empty answer. The
    // returned nodes point into the document and are handed on with it to RemoveNonXMLCharacters
    // below, so the document must stay alive until then.
    const QList<pugi::xml_node> nulsLeftOut =
        XMLDocumentFromBytes(document, FAnonymousDetailsStream.value_or(QByteArray()));
    // What no later save could send back is left out as it comes in, and the user is told where.
    for (const TNonXMLText &text : RemoveNonXMLCharacters(document, nulsLeftOut))
        UserMessageProcessor.processUserMessage(
            QStringLiteral("Characters left out of the clinical / audit details"),
            NonXMLCharactersLeftOutMessage(ElementPath(text.Element), text.Characters),
            failureUrlReceiveRequest());

    // What only this computer knows comes first: the server's record workplaces are appended after it.
    try {
        // A null list skips this step. An exception from it is shown to the user but does not end
        // the opening, since the server's details can still be read without these workplaces.
        if (FPersonalDetailsList)
            FPersonalDetailsList->writeAllRecordsWorkplacesToZozovaAudit(FPersonalDetails.InternetPatientId,
                                                                         *details.RecordWorkplaces());
    } catch (const std::exception &e) {
        // The success caption is used because this is a notice within an opening that goes on, not
        // the report of a failed one.
        UserMessageProcessor.processUserMessage(
            successCaption(),
            QStringLiteral("Could not update the patient details for this record. Telvo does not expect to "
                           "show this message outside of testing. Error returned: ") +
                ExceptionMessage(e),
            QString());
    }
    // Both checks answer true when they have found a reason to stop, so true here means that the
    // opening ends with false.
    if (CheckPersonalDetailsHash(FPersonalDetails, failureCaption(), failureUrlReceiveRequest(),
                                 UserMessageProcessor))
        return false;
    if (CheckAnonymousDetailsVersion(document, failureCaption(), failureUrlReceiveRequest(),
                                     UserMessageProcessor))
        return false;
    const pugi::xml_node patient = NodeByName(
        NodeByName(document.document_element(), QStringLiteral("patients")), QStringLiteral("patient"));
    if (!patient) {
        UserMessageProcessor.processUserMessage(failureCaption(), InvalidFormatMessage,
                                                failureUrlReceiveRequest());
        return false;
    }
    // The order of these last steps matters. The answer is read first, then the id is set from the
    // patient's entry, which is the id that was asked for, and the real workplace is written last,
    // so that the digest read from the answer cannot replace it.
    details.ReadFromXML(patient);
    details.setDatabasePatientID(FPersonalDetails.InternetPatientId);
    // The server holds only the workplace's digest.
    FPersonalDetails.writeToZozovaAudit(details);
    return true;
}

void TCallOpenPatientAnonymousDetails::freeRequestVariables()
{
    TTelvoServerProcessMessage::freeRequestVariables();
    // The bytes are needed only by processRequest, so this must not run before it.
    FAnonymousDetailsStream.reset();
}

// TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails

TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails::
    TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails(
        TAnonymousPatientDetailsContainer &AnonymousDetails, TInternetPersonalDetails &personaldetails,
        const QString &PersonalDetailsFile)
    : TCallOpenPatientAnonymousDetails(AnonymousDetails, personaldetails, nullptr),
      FPersonalDetailsFile(PersonalDetailsFile)
{
}

bool TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails::processRequest(
    IProcessUserMessage &UserMessageProcessor)
{
    // The list is loaded before the base class's processRequest runs, because that is where
    // FPersonalDetailsList is read. Until then the pointer is null, as the constructor passed it.
    const std::unique_ptr<TInternetPersonalDetailsList> list =
        LoadPersonalDetailsList(FPersonalDetailsFile, UserMessageProcessor);
    if (!list)
        return false;
    // The pointer is only borrowed: the list belongs to this function and is destroyed when it
    // returns.
    FPersonalDetailsList = list.get();
    bool result = false;
    // The pointer is set back to null on the normal path and on the path of an exception.
    // Otherwise it would still point to the destroyed list after this function is left.
    try {
        result = TCallOpenPatientAnonymousDetails::processRequest(UserMessageProcessor);
    } catch (...) {
        FPersonalDetailsList = nullptr;
        throw;
    }
    FPersonalDetailsList = nullptr;
    return result;
}

// TCallSavePatientAnonymousDetails

TCallSavePatientAnonymousDetails::TCallSavePatientAnonymousDetails(
    TAnonymousPatientDetailsContainer &AnonymousDetails, TInternetPersonalDetails &personaldetails,
    const QString &PersonalDetailsFile)
    : FAnonymousDetails(AnonymousDetails), FPersonalDetails(personaldetails),
      FPersonalDetailsFile(PersonalDetailsFile)
{
}

bool TCallSavePatientAnonymousDetails::invokeRequest(IProcessUserMessage &UserMessageProcessor,
                                                     IROAsyncInterface &proxy)
{
    const TAnonymousPatientDetailsReadOnly &details = *FAnonymousDetails.Locked();
    // The check stands before the document is built, so a refused save sends nothing. It uses the
    // names in the patient's entry as they are at this moment.
    if (FreeTextsNamePatient(details, FPersonalDetails)) {
        UserMessageProcessor.processUserMessage(failureCaption(), IdentifyingDetailsMessage,
                                                failureUrlSendRequest());
        return false;
    }
    pugi::xml_document document;
    NewAnonymousDetailsDocument(document);
    pugi::xml_node patient =
        NodeNew(NodeByName(document.document_element(), QStringLiteral("patients")), "patient");
    // The nodes must be written before DigestWorkplaces runs, because that function replaces texts
    // in nodes that already exist. Until it has run, the document still holds the real workplaces
    // and must not be sent.
    details.AddNodes(patient);
    // The digests go into the document, never into the details: they are not changed, and their
    // clients are told nothing.
    DigestWorkplaces(patient, details);
    TelvoService(proxy).Invoke_setPatientDataUnEncrypted(details.DatabasePatientId(),
                                                         XMLDocumentToBytes(document, false));
    return true;
}

bool TCallSavePatientAnonymousDetails::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_setPatientDataUnEncrypted(FUserMessage, FReturnedInternetPatientId);
}

bool TCallSavePatientAnonymousDetails::processRequest(IProcessUserMessage &UserMessageProcessor)
{
    // The old id is kept before it is overwritten, because the merge needs both. If the entry held
    // -1 and the server returned 57, enteredFor stays -1 while the entry and the details now hold
    // 57.
    const int32_t enteredFor = FPersonalDetails.InternetPatientId;
    FPersonalDetails.InternetPatientId = FReturnedInternetPatientId;
    FAnonymousDetails.Editable()->setDatabasePatientID(FReturnedInternetPatientId);
    // Any outcome other than Stored makes the call fail, though the server has already saved the
    // details. The new id stays in the entry and in the details in that case too.
    return MergeAnsweredPersonalDetails(
               FPersonalDetails, enteredFor, FPersonalDetailsFile, UserMessageProcessor,
               QStringLiteral(
                   "The anonymous details have been successfully saved to the Telvo Server, but the patient "
                   "details could not be saved"),
               QStringLiteral("Cannot save audit / clinical details")) == TPersonalDetailsMerge::Stored;
}

// TCallGetAuditDetails

TCallGetAuditDetails::TCallGetAuditDetails(const QList<int32_t> &internetrecordids,
                                           const QList<int32_t> &internetpatientids,
                                           pugi::xml_document &auditdata)
    : FInternetRecordIds(internetrecordids), FInternetPatientIds(internetpatientids), FAuditData(auditdata)
{
}

bool TCallGetAuditDetails::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    // Both arrays are passed by address, so they are named locals that live until the request has
    // been built.
    const integers recordIds = IntegersOf(FInternetRecordIds);
    const integers patientIds = IntegersOf(FInternetPatientIds);
    TelvoService(proxy).Invoke_getAuditData(&recordIds, &patientIds);
    return true;
}

bool TCallGetAuditDetails::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_getAuditData(FUserMessage, FAuditDataStream);
}

bool TCallGetAuditDetails::processRequest(IProcessUserMessage &)
{
    // The parsed data goes straight into the caller's document. A missing stream is parsed as
    // empty bytes.
    XMLDocumentFromBytes(FAuditData, FAuditDataStream.value_or(QByteArray()));
    return true;
}

void TCallGetAuditDetails::freeRequestVariables()
{
    TTelvoServerProcessMessage::freeRequestVariables();
    // Only the raw bytes are dropped here; the parsed document is the caller's and is left alone.
    FAuditDataStream.reset();
}
