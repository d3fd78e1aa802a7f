#pragma once
// Copies of the patient-details file on the record server: sending one encrypted under the user's pass
// phrase, listing the user's copies, and fetching one back and decrypting it. The server stores only the
// encrypted bytes and a description; the pass phrase never leaves this computer. Each call runs through
// TTelvoServerAsyncCall with the proxy factory TServiceTelvoProxy.
//
// Pass phrases are taken to the Windows-1252 code page before they key the encryption, as every copy
// ever made was keyed: a character that code page lacks becomes "?", so the dialog that asks for a new
// pass phrase must refuse one it cannot carry (TextToAnsi tells whether it can).

#include "foundation/helppages.h"
#include "protocol/telvo_intf.h"
#include "server/utelvoservercallasync.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace pugi {
class xml_document;
} // namespace pugi

// Sends the opened patient-details document, as it is in memory, encrypted.
class TCallBackupPersonalDetails : public TTelvoServerProcessMessage
{
public:
    // The document is the caller's and must outlive the call.
    TCallBackupPersonalDetails(const QString &description, const pugi::xml_document &personaldetails,
                               const QString &passphrase);

    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    QString failureUrlSendRequest() override { return HelpPageUrl(4473); }
    QString failureUrlReceiveRequest() override { return HelpPageUrl(4464); }
    QString failureCaption() override { return QStringLiteral("Could not backup patient details"); }
    QString successCaption() override { return QStringLiteral("Patient details backed up successfully"); }

private:
    QString FDescription;
    const pugi::xml_document &FPersonalDetails;
    QString FPassPhrase;
};

// Lists the user's copies; a subclass shows them from processRequest.
class TCallListPersonalDetailsBackups : public TTelvoServerProcessMessage
{
public:
    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    // An answer without "backups" counts as an empty list.
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    void freeRequestVariables() override;
    QString failureUrlSendRequest() override { return HelpPageUrl(4475); }
    QString failureUrlReceiveRequest() override { return HelpPageUrl(4466); }
    QString failureCaption() override { return QStringLiteral("Could not list your backups"); }
    QString successCaption() override { return QStringLiteral("Backups listed successfully"); }

protected:
    // From the retrieve until freeRequestVariables.
    std::unique_ptr<ttelvopersonaldetailsfilebackups> fbackups;
};

// Fetches one copy and decrypts it into a document that lives only while the call runs: a subclass uses
// it from processRequest, after this one's has succeeded.
class TCallRestorePersonalDetails : public TTelvoServerProcessMessage
{
public:
    TCallRestorePersonalDetails(int32_t backupid, const QString &passphrase);
    ~TCallRestorePersonalDetails() override;

    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    // A wrong pass phrase and a damaged copy cannot be told apart: both are reported as a pass phrase
    // that does not decrypt. An answer too short to hold the salt and vector raises.
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;
    void freeRequestVariables() override;
    QString failureUrlSendRequest() override { return HelpPageUrl(4474); }
    QString failureUrlReceiveRequest() override { return HelpPageUrl(4465); }
    QString failureCaption() override { return QStringLiteral("Could not retrieve the backup"); }
    QString successCaption() override { return QStringLiteral("Patient details restored successfully"); }

    // The restored document, from invokeRequest until freeRequestVariables; nullptr otherwise.
    pugi::xml_document *personaldetails() const { return fpersonaldetails.get(); }

private:
    int32_t fbackupid;
    Binary fencryptedpersonaldetails;
    std::unique_ptr<pugi::xml_document> fpersonaldetails;
    QString fpassphrase;
};
