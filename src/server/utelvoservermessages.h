#pragma once
// The call classes of the record server's "servicelogin" service: the log-on and the liveness check.
// Each runs through TTelvoServerAsyncCall with the proxy factory TServiceAuthenticationProxy.

#include "server/utelvoservercallasync.h"

#include <QByteArray>
#include <QString>

class TProgramOptions;

// The protocol version the client sends with its log-on.
constexpr int TelvoClientVersion = 2;

// The password as "login" sends it: the digest text of the password encrypted under the log-on pass
// phrase, 71 bytes, different at every call.
QByteArray EncryptedLogonPassword(const QString &password);

// The log-on: sends the e-mail address, the protected password and the client's protocol version, and
// keeps the server's answer as the log-on state (LoginInfo).
class TCallLoginBase : public TTelvoServerProcessMessage
{
public:
    TCallLoginBase(const QString &email, const QString &password, int clientversion);

    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    // Logs off first, then keeps whatever structure the server sent, also with "Result" false; its text
    // and link become the call's message.
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    QString failureUrlSendRequest() override { return QString(); }
    QString failureUrlReceiveRequest() override { return QString(); }
    QString failureCaption() override { return QStringLiteral("Could not log in"); }
    QString successCaption() override { return QStringLiteral("Log in successful"); }

protected:
    QString FUserEmail;
    QString FPassword;
    int FClientVersion;
};

// The log-on the program uses: it remembers the e-mail address in the options before anything is sent.
class TCallLogin : public TCallLoginBase
{
public:
    // The options, when given, must outlive the call.
    TCallLogin(const QString &email, const QString &password, int clientversion, TProgramOptions *options);

    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    // Claims a patient-details file whose entries are all untagged for the account
    // (ClaimPersonalDetailsFile).
    bool processRequest(IProcessUserMessage &UserMessageProcessor) override;

private:
    TProgramOptions *FOptions;
};

// The liveness check "responding": a server that answers at all succeeds, and its text is the message.
class TCallCheckServerOnline : public TTelvoServerProcessMessage
{
public:
    bool invokeRequest(IProcessUserMessage &UserMessageProcessor, IROAsyncInterface &proxy) override;
    bool retrieveRequest(IROAsyncInterface &proxy) override;
    QString failureUrlSendRequest() override { return QString(); }
    QString failureUrlReceiveRequest() override { return QString(); }
    QString failureCaption() override
    {
        return QStringLiteral("Could not verify that the Telvo Server is working");
    }
    QString successCaption() override { return QStringLiteral("Telvo Server Online"); }
};
