#pragma once
// A patient's anonymous audit details on the record server, and the server's audit statistics. Each call
// runs through TTelvoServerAsyncCall with the proxy factory TServiceTelvoProxy.
//
// The server holds the details without what identifies the patient: the patient's workplace and the
// workplaces of the patient's records travel only as digests, and opening completes the details with
// the real ones from the patient-details file.
//
// Ownership: the details, the patient-details entries and the audit document are the caller's and must
// outlive the call; the answer's bytes are the call's, from the retrieve until freeRequestVariables.

#include "foundation/helppages.h"
#include "protocol/telvo_intf.h"
#include "server/utelvoservercallasync.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace pugi {
class xml_document;
} // namespace pugi

class TAnonymousPatientDetailsContainer;
class TInternetPersonalDetails;
class TInternetPersonalDetailsList;

// Fetches one patient's details: first the defaults, then the workplaces of the patient's records from
// the patient-details list, then (after the checks that the patient entry was read from the file and
// that the answer is of a format this program reads) what the server holds, and last the patient's real
// workplace.
class TCallOpenPatientAnonymousDetails : public TTelvoServerProcessMessage
{
public:
    // The list holds the record entries of the patient-details file; nullptr adds no record workplaces.
    TCallOpenPatientAnonymousDetails(TAnonymousPatientDetailsContainer &AnonymousDetails,
                                     TInternetPersonalDetails &personaldetails,
                                     const TInternetPersonalDetailsList *personaldetailslist);

    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    // An answer that is not XML raises, and the runner shows the error; one without a patient is refused.
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;
    void freeRequestVariables() override;
    QString failureUrlSendRequest() override { return HelpPageUrl(4471); }
    QString failureUrlReceiveRequest() override { return HelpPageUrl(4462); }
    QString failureCaption() override { return QStringLiteral("Failed to load clinical / audit details"); }
    QString successCaption() override
    {
        return QStringLiteral("Loaded Clinical / Audit details successfully");
    }

protected:
    Binary FAnonymousDetailsStream;
    TAnonymousPatientDetailsContainer &FAnonymousDetails;
    TInternetPersonalDetails &FPersonalDetails;
    const TInternetPersonalDetailsList *FPersonalDetailsList;
};

// The same, with the record entries read from the patient-details file when the answer has arrived.
class TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails : public TCallOpenPatientAnonymousDetails
{
public:
    // The patient-details file is the one the program options name.
    TCallOpenPatientAnonymousDetailsAndCreatePersonalDetails(
        TAnonymousPatientDetailsContainer &AnonymousDetails, TInternetPersonalDetails &personaldetails,
        const QString &PersonalDetailsFile);

    // A file that cannot be read ends the opening, after its own message.
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;

private:
    QString FPersonalDetailsFile;
};

// Sends one patient's details with every workplace as its digest (the details in memory keep theirs),
// under the patient's server id (-1 for a patient the server does not know yet), and stores the id the
// server returns in the details, in the patient's entry and in the patient-details file.
class TCallSavePatientAnonymousDetails : public TTelvoServerProcessMessage
{
public:
    // The patient-details file is the one the program options name.
    TCallSavePatientAnonymousDetails(TAnonymousPatientDetailsContainer &AnonymousDetails,
                                     TInternetPersonalDetails &personaldetails,
                                     const QString &PersonalDetailsFile);

    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    // A patient saved on the server whose entry cannot be stored here is reported and counts as a failure.
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;
    QString failureUrlSendRequest() override { return HelpPageUrl(4472); }
    QString failureUrlReceiveRequest() override { return HelpPageUrl(4463); }
    QString failureCaption() override { return QStringLiteral("Failed to save clinical / audit details"); }
    QString successCaption() override
    {
        return QStringLiteral("Saved Clinical / Audit details successfully");
    }

    int32_t ReturnedInternetPatientId() const { return FReturnedInternetPatientId; }

private:
    TAnonymousPatientDetailsContainer &FAnonymousDetails;
    TInternetPersonalDetails &FPersonalDetails;
    QString FPersonalDetailsFile;
    int32_t FReturnedInternetPatientId = -1;
};

// Fetches the server's audit statistics for the records and patients named, into the caller's document
// (read with ReadAuditData of server/uauditdata.h).
class TCallGetAuditDetails : public TTelvoServerProcessMessage
{
public:
    TCallGetAuditDetails(const QList<int32_t> &internetrecordids, const QList<int32_t> &internetpatientids,
                         pugi::xml_document &auditdata);

    // Sends the ids in list order; empty lists go as empty arrays.
    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    // An answer that is not XML raises, and the runner shows the error.
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;
    void freeRequestVariables() override;
    QString failureUrlSendRequest() override { return HelpPageUrl(4793); }
    QString failureUrlReceiveRequest() override { return HelpPageUrl(4794); }
    QString failureCaption() override { return QStringLiteral("Failed to get anonymous audit details"); }
    QString successCaption() override
    {
        return QStringLiteral("Anonymous audit details retrieved successfully");
    }

private:
    QList<int32_t> FInternetRecordIds;
    QList<int32_t> FInternetPatientIds;
    pugi::xml_document &FAuditData;
    Binary FAuditDataStream;
};
