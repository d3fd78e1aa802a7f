#include "server/utelvoservermessages.h"

#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "protocol/jarnencryption.h"
#include "protocol/rochannel.h"
#include "protocol/romessage.h"
#include "protocol/serverfixtures.h"
#include "protocol/telvo_intf.h"
#include "protocol/telvologonpassphrase.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_records.h"
#include "server/utelvoserverservicelocator.h"
#include "support/recordingsink.h"
#include "support/recordserverprocess.h"
#include "support/settingsfolder.h"

#include <QBuffer>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

const QString AnnEmail = QStringLiteral("ann@example.org");
const QString AnnPassword = QStringLiteral("Secret 1");

QByteArray Decrypted(const QByteArray &sent)
{
    QByteArray encrypted = sent;
    QBuffer in(&encrypted);
    in.open(QIODevice::ReadOnly);
    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    DecryptStream(in, plain, TelvoLogonPassPhrase());
    return plain.data();
}

class TLogOnTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        ASSERT_TRUE(Server.Start({QStringLiteral("--register-on-logon")})) << Server.Error().toStdString();
        ASSERT_TRUE(Server.AddUser(AnnEmail, AnnPassword));
        Channel->setTargetURL(Server.SOAPAddress());
        Format->setClientID(QUuid::createUuid());
    }
    void TearDown() override
    {
        ClearLoginInfo();
        SetOnLoginInfoChanged(nullptr);
        TTelvoServerServiceLocator::LoadConfiguration(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(0, Server.Stop()) << Server.ErrorOutput().toStdString();
        TSettingsFolderTest::TearDown();
    }

    // Runs a log-on and answers whether it was successful; its messages go to Sink.
    bool LogOn(const QString &email, const QString &password, TProgramOptions *options = nullptr)
    {
        TTelvoServerAsyncCall runner(
            Sink, Format, Channel, std::make_shared<TCallLogin>(email, password, TelvoClientVersion, options),
            std::make_shared<TServiceAuthenticationProxy>());
        runner.callMessage(nullptr);
        return runner.WasCallSuccessfull();
    }

    // The password bytes of the last request logged.
    QByteArray LastPassword() const
    {
        return QByteArray::fromBase64(
            Server.Requests().constLast()["parameters"].toObject()["password"].toString().toLatin1());
    }

    TRecordServerProcess Server;
    std::shared_ptr<TROHTTPChannel> Channel = std::make_shared<TROHTTPChannel>();
    std::shared_ptr<TROSOAPMessage> Format = std::make_shared<TROSOAPMessage>();
    TRecordingSink Sink;
};

} // namespace

// A log-on sends the address, version 2 and the password's digest text encrypted (71 bytes, different
// each time); the answer becomes the log-on state, and the address is remembered before anything is
// sent.
TEST_F(TLogOnTest, ASuccessfulLogOnKeepsTheAnswerAndRemembersTheAddress)
{
    TProgramInformation store;
    TProgramOptions options(store);
    int changes = 0;
    SetOnLoginInfoChanged([&] { ++changes; });

    ASSERT_TRUE(LogOn(AnnEmail, AnnPassword, &options));
    EXPECT_TRUE(Sink.Messages.isEmpty()) << Sink.Messages.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(LoginInfo(), nullptr);
    EXPECT_FALSE(LoginInfo()->sessionid.isEmpty());
    EXPECT_EQ(options.UserEmail, AnnEmail);
    EXPECT_EQ(changes, 1);

    const QJsonObject request = Server.Requests().constLast();
    EXPECT_EQ(request["operation"].toString(), QStringLiteral("login"));
    EXPECT_EQ(request["parameters"].toObject()["email"].toString(), AnnEmail);
    EXPECT_EQ(request["parameters"].toObject()["telvoversion"].toInt(), 2);
    const QByteArray first = LastPassword();
    EXPECT_EQ(first.size(), 71);
    EXPECT_EQ(Decrypted(first), TelvoLogonPasswordDigest(AnnPassword));

    // The same password again: other bytes, the same digest; the new answer replaces the old.
    const QString firstSession = LoginInfo()->sessionid;
    ASSERT_TRUE(LogOn(AnnEmail, AnnPassword, &options));
    EXPECT_NE(LastPassword(), first);
    EXPECT_EQ(Decrypted(LastPassword()), TelvoLogonPasswordDigest(AnnPassword));
    ASSERT_NE(LoginInfo(), nullptr);
    EXPECT_NE(LoginInfo()->sessionid, firstSession);
}

// The digest covers the password's UTF-16 bytes: an empty password is the digest of no bytes, and one
// beyond Latin-1 is not narrowed first.
TEST_F(TLogOnTest, PasswordsAreDigestedFromTheirUtf16Bytes)
{
    ASSERT_TRUE(LogOn(QStringLiteral("empty@example.org"), QString()));
    EXPECT_EQ(Decrypted(LastPassword()), QByteArray("D4-1D-8C-D9-8F-00-B2-04-E9-80-09-98-EC-F8-42-7E"));
    const QString wide = QStringLiteral("\u0141\u00f3d\u017a \u20ac5");
    ASSERT_TRUE(LogOn(QStringLiteral("wide@example.org"), wide));
    EXPECT_EQ(Decrypted(LastPassword()), TelvoLogonPasswordDigest(wide));
    EXPECT_NE(TelvoLogonPasswordDigest(wide), TelvoLogonPasswordDigest(QString::fromLatin1(wide.toLatin1())));
}

// A refused log-on reports the server's text under "Could not log in", and leaves the structure the
// server sent with it in the log-on state (the dialog clears it); a later failure on the wire logs off
// as soon as the answer is read.
TEST_F(TLogOnTest, ARefusedLogOnAndALostAnswerLogOff)
{
    ASSERT_TRUE(LogOn(AnnEmail, AnnPassword));
    ASSERT_NE(LoginInfo(), nullptr);

    TProgramInformation store;
    TProgramOptions options(store);
    EXPECT_FALSE(LogOn(AnnEmail, QStringLiteral("wrong"), &options));
    EXPECT_EQ(Sink.Captions, QStringList{"Could not log in"});
    ASSERT_EQ(Sink.Messages.size(), 1);
    EXPECT_FALSE(Sink.Messages[0].isEmpty());
    ASSERT_NE(LoginInfo(), nullptr);
    EXPECT_EQ(LoginInfo()->messageforuser, Sink.Messages[0]);
    EXPECT_TRUE(LoginInfo()->sessionid.isEmpty());
    EXPECT_EQ(options.UserEmail, AnnEmail);

    ASSERT_TRUE(LogOn(AnnEmail, AnnPassword));
    ASSERT_EQ(Server.Command(QStringLiteral("drop")), QStringLiteral("ok drop"));
    EXPECT_FALSE(LogOn(AnnEmail, AnnPassword));
    EXPECT_EQ(LoginInfo(), nullptr);
    EXPECT_TRUE(
        Sink.Messages.constLast().startsWith(QStringLiteral("Communication with the Telvo Server failed: ")))
        << Sink.Messages.constLast().toStdString();
    EXPECT_EQ(Sink.Urls.constLast(), QString());
}

// A patient-details file of an earlier version, whose entries do not say whose they are, becomes the
// account's at its first successful log-on; a refused log-on leaves it as it was.
TEST_F(TLogOnTest, ALogOnClaimsAPatientDetailsFileWhoseEntriesAreAllUntagged)
{
    TTelvoServerServiceLocator::LoadConfiguration(Channel, Format, Channel, Format, Channel, Format);
    TProgramInformation store;
    TProgramOptions options(store);
    options.setInternetPersonalDetailsFilename(ConfigFolder() + QStringLiteral("/telvopatientdetails.tpd"));
    TInternetPersonalDetails untagged;
    untagged.InternetPatientId = 3;
    untagged.InternetRecordId = 7;
    untagged.FamilyName = QStringLiteral("Ames");
    ASSERT_TRUE(SavePersonalDetailsFile(untagged, options.InternetPersonalDetailsFilename(), Sink, QString(),
                                        QString()));
    const auto accountOfRecord7 = [&options] {
        TProcessUserMessagesStoreInMemory quiet(QStringLiteral("Results of reading"));
        const auto records = LoadPersonalDetailsList(options.InternetPersonalDetailsFilename(), quiet);
        return records && records->Count() == 1 ? records->getByIndex(0)->ServerAccount : QStringLiteral("?");
    };

    EXPECT_FALSE(LogOn(AnnEmail, QStringLiteral("wrong"), &options));
    EXPECT_EQ(accountOfRecord7(), QString());
    ASSERT_TRUE(LogOn(AnnEmail, AnnPassword, &options));
    EXPECT_FALSE(CurrentServerAccount().isEmpty());
    EXPECT_EQ(accountOfRecord7(), CurrentServerAccount());
}

// The liveness check: the server's text is reported as "Telvo Server Online"; an empty text is a
// success all the same, reported by nobody.
TEST_F(TLogOnTest, TheLivenessCheckPassesOnAnyAnswer)
{
    TTelvoServerAsyncCall runner(Sink, Format, Channel, std::make_shared<TCallCheckServerOnline>(),
                                 std::make_shared<TServiceAuthenticationProxy>());
    runner.callMessage(nullptr);
    EXPECT_TRUE(runner.WasCallSuccessfull());
    EXPECT_TRUE(runner.SuccessMessageProcessed());
    EXPECT_EQ(Sink.Captions, QStringList{"Telvo Server Online"});
    EXPECT_EQ(Sink.Messages, QStringList{"Telvo stand-in record server 1.0"});

    auto canned = std::make_shared<TRecordingChannel>();
    TROMessageContent answer =
        ROAnswer(RORequest(Format->ClientID(), QStringLiteral("servicelogin"), QStringLiteral("responding")));
    answer.Parameters.Add(TROValue::AnsiString(QStringLiteral("Result"), QString()));
    canned->AnswerWith(Format->Encode(answer));
    TRecordingSink quiet;
    TTelvoServerAsyncCall silent(quiet, Format, canned, std::make_shared<TCallCheckServerOnline>(),
                                 std::make_shared<TServiceAuthenticationProxy>());
    QTimer::singleShot(0, [&] { canned->Deliver(); });
    silent.callMessage(nullptr);
    EXPECT_TRUE(silent.WasCallSuccessfull());
    EXPECT_FALSE(silent.SuccessMessageProcessed());
    EXPECT_TRUE(quiet.Messages.isEmpty());
}
