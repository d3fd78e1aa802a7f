/*
 * Logs a user on to the server and checks that the server answers. A call first sends its request
 * in invokeRequest and later takes the answer in retrieveRequest; the program's log-on then has a
 * step in processRequest that works on the patient-details file. The log-on's answer is not a
 * field of the call: it goes into the shared log-on state through SetLoginInfo, and the later
 * steps read it back through LoginInfo, which may give null.
 */
#include "server/utelvoservermessages.h"

#include "foundation/uoptions.h"
#include "protocol/jarnencryption.h"
#include "protocol/telvo_intf.h"
#include "protocol/telvologonpassphrase.h"
#include "server/upersonaldetailsfile.h"
#include "server/utelvoservermessages_records.h"

#include <QBuffer>

QByteArray EncryptedLogonPassword(const QString &password)
{
    // The digest needs a name of its own, because QBuffer works on the array it is pointed to and
    // does not copy it.
    QByteArray digest = TelvoLogonPasswordDigest(password);
    QBuffer plain(&digest);
    plain.open(QIODevice::ReadOnly);
    QBuffer encrypted;
    encrypted.open(QIODevice::ReadWrite);
    EncryptStream(plain, encrypted, TelvoLogonPassPhrase());
    // QBuffer::data gives the whole array whatever the current position, so the buffer need not be
    // rewound after the writing.
    return encrypted.data();
}

TCallLoginBase::TCallLoginBase(const QString &email, const QString &password, int clientversion)
    : FUserEmail(email), FPassword(password), FClientVersion(clientversion)
{
}

bool TCallLoginBase::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    ServiceProxy<Iservicelogin_Async>(proxy, "servicelogin")
        .Invoke_login(FUserEmail, EncryptedLogonPassword(FPassword), FClientVersion);
    return true;
}

bool TCallLoginBase::retrieveRequest(IROAsyncInterface &proxy)
{
    FUserMessage = std::make_unique<ttelvosays>();
    // From here the user counts as logged off, whatever the answer turns out to be.
    ClearLoginInfo();
    std::unique_ptr<ttelvologininfo> info;
    const bool result = ServiceProxy<Iservicelogin_Async>(proxy, "servicelogin").Retrieve_login(info);
    // The move leaves info empty, so the text and link below are read from the kept state. If that
    // is null, the message stays as it was constructed above, and a caller still finds a message
    // object.
    SetLoginInfo(std::move(info));
    if (const ttelvologininfo *kept = LoginInfo()) {
        FUserMessage->text = kept->messageforuser;
        FUserMessage->url = kept->urlforuser;
    }
    return result;
}

TCallLogin::TCallLogin(const QString &email, const QString &password, int clientversion,
                       TProgramOptions *options)
    : TCallLoginBase(email, password, clientversion), FOptions(options)
{
}

bool TCallLogin::invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy)
{
    // This comes before the sending, so the address is remembered even if the log-on then fails.
    // Without options the step is skipped.
    if (FOptions)
        FOptions->UserEmail = FUserEmail;
    return TCallLoginBase::invokeRequest(UserMessageProcessor, proxy);
}

bool TCallLogin::processRequest(IProcessUserMessage &UserMessageProcessor)
{
    // A file of an earlier version, whose entries do not say whose they are, becomes the account's at its
    // first log-on, so that another server's or account's patients of the same ids never take its names.
    if (FOptions && LoginInfo())
        ClaimPersonalDetailsFile(FOptions->InternetPersonalDetailsFilename(), CurrentServerAccount(),
                                 UserMessageProcessor);
    return TCallLoginBase::processRequest(UserMessageProcessor);
}

bool TCallCheckServerOnline::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    ServiceProxy<Iservicelogin_Async>(proxy, "servicelogin").Invoke_responding();
    return true;
}

bool TCallCheckServerOnline::retrieveRequest(IROAsyncInterface &proxy)
{
    FUserMessage = std::make_unique<ttelvosays>();
    FUserMessage->text = ServiceProxy<Iservicelogin_Async>(proxy, "servicelogin").Retrieve_responding();
    return true;
}
