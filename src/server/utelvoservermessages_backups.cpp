/*
 * Sends an encrypted copy of the patient-details document to the server, lists the copies held
 * there, and fetches one back. Encryption happens while the request is built and decryption in
 * processRequest, after the answer has arrived. Both turn the pass phrase into key bytes with
 * TextToAnsi, and the two sides must stay alike or existing copies could no longer be opened. The
 * answers to listing and restoring are kept in fields until freeRequestVariables clears them.
 */
#include "server/utelvoservermessages_backups.h"

#include "foundation/strings_text.h"
#include "foundation/uusermessagesuppress.h"
#include "protocol/jarnencryption.h"
#include "record/xmlvalues.h"
#include "server/upersonaldetailsfile.h"
#include "server/utelvoservermessages_telvo.h"

#include <QBuffer>

#include <pugixml.hpp>

// TCallBackupPersonalDetails

TCallBackupPersonalDetails::TCallBackupPersonalDetails(const QString &description,
                                                       const pugi::xml_document &personaldetails,
                                                       const QString &passphrase)
    : FDescription(description), FPersonalDetails(personaldetails), FPassPhrase(passphrase)
{
}

bool TCallBackupPersonalDetails::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    // The document is turned into bytes here, so changes made to it between the construction of
    // the call and this point are in the copy. The array must outlive the buffer that reads it.
    QByteArray document = XMLDocumentToBytes(FPersonalDetails, false);
    QBuffer plain(&document);
    plain.open(QIODevice::ReadOnly);
    QBuffer encrypted;
    encrypted.open(QIODevice::ReadWrite);
    EncryptStream(plain, encrypted, TextToAnsi(FPassPhrase));
    TelvoService(proxy).Invoke_backupPersonalDetailsFile(FDescription, encrypted.data());
    return true;
}

bool TCallBackupPersonalDetails::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_backupPersonalDetailsFile(FUserMessage);
}

// TCallListPersonalDetailsBackups

bool TCallListPersonalDetailsBackups::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    TelvoService(proxy).Invoke_listPersonalDetailsFileBackupsForUser();
    return true;
}

bool TCallListPersonalDetailsBackups::retrieveRequest(IROAsyncInterface &proxy)
{
    const bool result =
        TelvoService(proxy).Retrieve_listPersonalDetailsFileBackupsForUser(fbackups, FUserMessage);
    // After this step the pointer is not null, so a subclass can go through the list without a
    // test of its own.
    if (!fbackups)
        fbackups = std::make_unique<ttelvopersonaldetailsfilebackups>();
    return result;
}

void TCallListPersonalDetailsBackups::freeRequestVariables()
{
    TTelvoServerProcessMessage::freeRequestVariables();
    fbackups.reset();
}

// TCallRestorePersonalDetails

TCallRestorePersonalDetails::TCallRestorePersonalDetails(int32_t backupid, const QString &passphrase)
    : fbackupid(backupid), fpassphrase(passphrase)
{
}

// The destructor is defined here because the header only declares pugi::xml_document, and
// unique_ptr needs the complete type to delete it.
TCallRestorePersonalDetails::~TCallRestorePersonalDetails() = default;

bool TCallRestorePersonalDetails::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    // Each run starts with a new document. processRequest dereferences this pointer without a
    // test, so invokeRequest must have run first.
    fpersonaldetails = std::make_unique<pugi::xml_document>();
    TelvoService(proxy).Invoke_restorePersonalDetailsFile(fbackupid);
    return true;
}

bool TCallRestorePersonalDetails::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_restorePersonalDetailsFile(fencryptedpersonaldetails, FUserMessage);
}

bool TCallRestorePersonalDetails::processRequest(IProcessUserMessage &UserMessageProcessor)
{
    // QBuffer needs an array it can point to, hence the local copy. A missing answer becomes an
    // empty array, which is too short to decrypt.
    QByteArray encryptedBytes = fencryptedpersonaldetails.value_or(QByteArray());
    QBuffer encrypted(&encryptedBytes);
    encrypted.open(QIODevice::ReadOnly);
    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    // Too short to be an encrypted file at all: raised, and shown by the runner.
    DecryptStream(encrypted, plain, TextToAnsi(fpassphrase));

    // Whether the pass phrase was right is judged from the result: the bytes must parse as XML,
    // and the document must then pass the corruption check.
    bool decrypted = false;
    try {
        ParsePersonalDetailsDocument(*fpersonaldetails, plain.data());
        // This object receives the check's messages in place of UserMessageProcessor, so that a
        // wrong pass phrase gives the user just the one message below.
        TProcessMessageSupress dropped;
        decrypted = !IsPersonalDetailsDocumentCorrupted(*fpersonaldetails, dropped);
    } catch (const std::exception &) {
        // Bytes that are not XML: the same wrong pass phrase.
        decrypted = false;
    }
    if (!decrypted)
        UserMessageProcessor.processUserMessage(
            failureCaption(), QStringLiteral("Could not decrypt the file with this passphrase."),
            failureUrlReceiveRequest());
    // After false the document may hold unusable content, so a subclass must look at this result
    // before it uses personaldetails().
    return decrypted;
}

void TCallRestorePersonalDetails::freeRequestVariables()
{
    TTelvoServerProcessMessage::freeRequestVariables();
    fencryptedpersonaldetails.reset();
    // Pointers obtained earlier from personaldetails() are invalid from here on.
    fpersonaldetails.reset();
}
