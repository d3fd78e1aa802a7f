// The service locator, the pairs chosen by name, and the endpoint configuration that the shell's address
// rule drives.

#include "protocol/serverfixtures.h"

#include "foundation/helppages.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "protocol/htmlanswerguard.h"
#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"
#include "server/telvoserverendpoints.h"
#include "server/utelvoserverservicelocator.h"
#include "support/settingsfolder.h"

#include "foundation/clientidentities.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void ClearLocator()
{
    TTelvoServerServiceLocator::LoadConfiguration(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

TEST(ServiceLocator, HandsOutTheConfiguredPairsAndChoosesThemByName)
{
    ClearLocator();
    EXPECT_EQ(TTelvoServerServiceLocator::MessageFormat(), nullptr);
    EXPECT_EQ(TTelvoServerServiceLocator::MessageChannelSOAP(), nullptr);

    TTelvoServerEndpoints endpoints;
    endpoints.setEndpoints(QStringLiteral("http://host.example/x/bin"),
                           QStringLiteral("http://host.example/x/SOAP"));
    EXPECT_EQ(TTelvoServerServiceLocator::MessageFormat(), endpoints.ROSOAPMessage());
    EXPECT_EQ(TTelvoServerServiceLocator::MessageFormatSOAP(), endpoints.ROSOAPMessage());
    EXPECT_EQ(TTelvoServerServiceLocator::MessageFormatBin(), endpoints.ROMessage());
    EXPECT_EQ(TTelvoServerServiceLocator::MessageChannel(), endpoints.ROSOAPChannel());
    EXPECT_EQ(TTelvoServerServiceLocator::MessageChannelBin(), endpoints.ROChannel());
    EXPECT_EQ(endpoints.ROMessage()->FormatName(), QStringLiteral("BIN"));
    EXPECT_EQ(endpoints.ROSOAPMessage()->FormatName(), QStringLiteral("SOAP"));

    struct Case
    {
        const char *Name;
        const char *Format; // nullptr: refused
    };
    const Case cases[] = {{"BIN", "BIN"},   {"bin", "BIN"},    {"Bin", "BIN"},
                          {"SOAP", "SOAP"}, {"soap", "SOAP"},  {"xml", nullptr},
                          {"", nullptr},    {" BIN", nullptr}, {"BINARY", nullptr}};
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.Name);
        if (!c.Format) {
            try {
                TTelvoServerServiceLocator::factoryCreateMessageFormat(name);
                ADD_FAILURE() << c.Name;
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(),
                          name + QStringLiteral(" is not a valid message format, use \"BIN\" or \"SOAP\""));
            }
            EXPECT_THROW(TTelvoServerServiceLocator::factoryCreateMessageChannel(name), Exception);
            continue;
        }
        const bool binary = QLatin1String(c.Format) == QLatin1String("BIN");
        EXPECT_EQ(TTelvoServerServiceLocator::factoryCreateMessageFormat(name),
                  binary ? endpoints.ROMessage() : endpoints.ROSOAPMessage())
            << c.Name;
        EXPECT_EQ(TTelvoServerServiceLocator::factoryCreateMessageChannel(name),
                  binary ? std::shared_ptr<IROTransportChannel>(endpoints.ROChannel())
                         : std::shared_ptr<IROTransportChannel>(endpoints.ROSOAPChannel()))
            << c.Name;
    }
    ClearLocator();
}

TEST(ServiceLocator, TheAddressRuleConfiguresTheEndpointsOrLeavesEverythingAsItWas)
{
    ClearLocator();
    TTelvoServerEndpoints endpoints;
    EXPECT_EQ(endpoints.ROChannel()->TargetURL(), QStringLiteral("http://localhost:8099/BIN"));
    TelvoServerEndpointsPoint.Plug(&endpoints);
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("test"));

    // Refused before any configuration: the locator stays empty.
    EXPECT_FALSE(setInternetWebServiceUrl(QStringLiteral("https://host.example/cgi-bin/telvoserver.exe/bin/"),
                                          messages));
    EXPECT_EQ(TTelvoServerServiceLocator::MessageFormat(), nullptr);

    EXPECT_TRUE(setInternetWebServiceUrl(QStringLiteral("https://host.example/cgi-bin/telvoserver.exe/bIn"),
                                         messages));
    EXPECT_EQ(endpoints.ROChannel()->TargetURL(),
              QStringLiteral("https://host.example/cgi-bin/telvoserver.exe/bIn"));
    EXPECT_EQ(endpoints.ROSOAPChannel()->TargetURL(),
              QStringLiteral("https://host.example/cgi-bin/telvoserver.exe/SOAP"));
    EXPECT_EQ(TTelvoServerServiceLocator::MessageFormat(), endpoints.ROSOAPMessage());

    // Refused after one: the old addresses and the locator's pairs stay.
    EXPECT_FALSE(setInternetWebServiceUrl(QStringLiteral("https://other.example/SOAP"), messages));
    EXPECT_EQ(endpoints.ROChannel()->TargetURL(),
              QStringLiteral("https://host.example/cgi-bin/telvoserver.exe/bIn"));
    EXPECT_EQ(endpoints.ROSOAPChannel()->TargetURL(),
              QStringLiteral("https://host.example/cgi-bin/telvoserver.exe/SOAP"));
    EXPECT_EQ(TTelvoServerServiceLocator::MessageChannelBin(), endpoints.ROChannel());
    ASSERT_EQ(messages.UserMessages().size(), 2);
    EXPECT_EQ(messages.UserMessages()[1].Caption(), QStringLiteral("Invalid \"URL of the Telvo Server\""));
    EXPECT_EQ(messages.UserMessages()[1].Url(), HelpPageUrl(4647));

    // Both messages screen their answers for an HTML page.
    for (const auto &message : {endpoints.ROMessage(), endpoints.ROSOAPMessage()}) {
        ASSERT_TRUE(message->OnReadFromStream());
        EXPECT_THROW(message->OnReadFromStream()("<HTML>Proxy log-in</HTML>"), ETelvoServerCallReturnsHTML);
    }
    TelvoServerEndpointsPoint.Plug(nullptr);
    ClearLocator();
}

// Endpoints that go take their pairs out of the locator, so that no channel outlives the application;
// endpoints that were replaced leave the new pairs alone.
TEST(ServiceLocator, EndpointsThatGoEmptyTheLocator)
{
    const QString binary = QStringLiteral("http://host.example/bin");
    const QString soap = QStringLiteral("http://host.example/SOAP");
    auto current = std::make_unique<TTelvoServerEndpoints>();
    {
        TTelvoServerEndpoints replaced;
        replaced.setEndpoints(binary, soap);
        current->setEndpoints(binary, soap);
    }
    EXPECT_EQ(TTelvoServerServiceLocator::MessageChannelBin(), current->ROChannel());
    current.reset();
    EXPECT_EQ(TTelvoServerServiceLocator::MessageChannelBin(), nullptr);
    EXPECT_EQ(TTelvoServerServiceLocator::MessageFormat(), nullptr);
}

TEST(ServiceLocator, ACallThatIsRunningKeepsItsPairWhenTheLocatorIsReconfigured)
{
    auto channel = std::make_shared<TRecordingChannel>();
    TTelvoServerServiceLocator::LoadConfiguration(channel, std::make_shared<TROSOAPMessage>(), nullptr,
                                                  nullptr, nullptr, nullptr);
    auto proxy = Coservicetelvo_Async::Create(TTelvoServerServiceLocator::MessageFormat(),
                                              TTelvoServerServiceLocator::MessageChannel());
    ClearLocator();
    TRecordingChannel *running = channel.get();
    channel.reset();

    proxy->Invoke_getspirometryrecord(498);
    running->AnswerWith(GoldenMessage(QStringLiteral("getspirometryrecord_answer"), false));
    running->Deliver();
    Binary txf;
    std::unique_ptr<ttelvosays> says;
    EXPECT_TRUE(proxy->Retrieve_getspirometryrecord(txf, says));

    // Before any configuration a call has no pair and fails at once.
    EXPECT_THROW(Coservicetelvo_Async::Create(TTelvoServerServiceLocator::MessageFormat(),
                                              TTelvoServerServiceLocator::MessageChannel()),
                 EROException);
}

using TKeptClientIdentity = TSettingsFolderTest;

// The messages to a server carry the identity the settings keep for it, the same at every start of the
// program, so that the server knows the computer; another server gets one of its own. Before, each start
// made a new one.
TEST_F(TKeptClientIdentity, TheMessagesCarryTheIdentityKeptForTheServer)
{
    const QString address = QStringLiteral("https://records.example/cgi-bin/telvoserver.exe/BIN");
    QUuid first;
    for (int start = 0; start < 2; ++start) {
        TProgramInformation store;
        TProgramOptions options(store);
        ProgramOptionsPoint.Plug(&options);
        TTelvoServerEndpoints endpoints;
        endpoints.setEndpoints(address,
                               QStringLiteral("https://records.example/cgi-bin/telvoserver.exe/SOAP"));
        ProgramOptionsPoint.Plug(nullptr);
        const QUuid identity = endpoints.ROMessage()->ClientID();
        EXPECT_FALSE(identity.isNull());
        EXPECT_EQ(endpoints.ROSOAPMessage()->ClientID(), identity);
        EXPECT_NE(identity, ROProcessClientID());
        if (start == 0)
            first = identity;
        EXPECT_EQ(identity, first);
        EXPECT_NE(options.ClientIdentity(QStringLiteral("https://other.example/BIN")), identity);
    }
    ClearLocator();
}

// The server keeps one log-on per identity: a second program of the user, run while the first holds the
// kept identity, carries one of its own, so that neither's log-on or log-off ends the other's; the next
// run after the first has ended carries the kept one again.
TEST_F(TKeptClientIdentity, ASecondProgramRunAtOnceCarriesAnIdentityOfItsOwn)
{
    const QString address = QStringLiteral("https://records.example/cgi-bin/telvoserver.exe/BIN");
    TProgramInformation store;
    QUuid kept;
    {
        TProgramOptions first(store);
        kept = first.ClientIdentity(address);
        TProgramOptions second(store);
        const QUuid own = second.ClientIdentity(address);
        EXPECT_FALSE(own.isNull());
        EXPECT_NE(own, kept);
        // Told apart by a server, which need not remember it as a computer of the user.
        EXPECT_TRUE(IsThrowAwayClientIdentity(own));
        EXPECT_FALSE(IsThrowAwayClientIdentity(kept));
        EXPECT_EQ(second.ClientIdentity(address), own);
        EXPECT_EQ(first.ClientIdentity(address), kept);
    }
    TProgramOptions next(store);
    EXPECT_EQ(next.ClientIdentity(address), kept);
}

// Qt tells a lock left by an ended run by its process only on the computer that made it: a run on another
// computer sharing the folder leaves one that goes stale with its age. A young one is respected (its run
// keeps it young); once older than the stale time the next run takes it and the kept identity. Before, a
// lock of another computer was never stale, and that computer ran with a throw-away identity every time.
TEST_F(TKeptClientIdentity, ALockLeftByARunOnAnotherComputerGoesStale)
{
    const QString address = QStringLiteral("https://records.example/cgi-bin/telvoserver.exe/BIN");
    TProgramInformation store;
    QUuid kept;
    {
        TProgramOptions first(store);
        kept = first.ClientIdentity(address);
    }
    const QDir running(DataFolder() + QStringLiteral("/Telvo/Running"));
    const QString lock = running.filePath(
        QStringLiteral("client-%1.lock")
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(address.toLower().toUtf8(), QCryptographicHash::Sha1).toHex())));
    // What a run of another computer leaves: its process, its program and its computer.
    const auto leaveLock = [&lock](int minutesOld) {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("4242\ntelvo\nanother-computer\n");
        file.flush();
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60LL * minutesOld),
                                     QFileDevice::FileModificationTime));
    };
    leaveLock(5);
    {
        TProgramOptions young(store);
        EXPECT_TRUE(IsThrowAwayClientIdentity(young.ClientIdentity(address)));
    }
    leaveLock(TProgramOptions::ClientLockStaleAfterMinutes + 5);
    TProgramOptions next(store);
    EXPECT_EQ(next.ClientIdentity(address), kept);
}
