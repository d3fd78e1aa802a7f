#include "server/telvoserverendpoints.h"

#include "foundation/uoptions.h"
#include "protocol/rochannel.h"
#include "protocol/romessage.h"
#include "server/utelvoserverservicelocator.h"

namespace {

const QString DesignTimeAddress = QStringLiteral("http://localhost:8099/BIN");

} // namespace

TTelvoServerEndpoints::TTelvoServerEndpoints()
    : FROChannel(std::make_shared<TROHTTPChannel>()), FROMessage(std::make_shared<TROBinMessage>()),
      FROSOAPChannel(std::make_shared<TROHTTPChannel>()), FROSOAPMessage(std::make_shared<TROSOAPMessage>())
{
    FROChannel->setTargetURL(DesignTimeAddress);
    FROSOAPChannel->setTargetURL(DesignTimeAddress);
}

TTelvoServerEndpoints::~TTelvoServerEndpoints()
{
    // The channels' network managers must go with the endpoints, before the application object: the
    // locator lets go of them when they are still its pairs.
    if (TTelvoServerServiceLocator::MessageChannelBin() == FROChannel)
        TTelvoServerServiceLocator::LoadConfiguration(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void TTelvoServerEndpoints::setEndpoints(const QString &binaryAddress, const QString &soapAddress)
{
    FROChannel->setTargetURL(binaryAddress);
    FROSOAPChannel->setTargetURL(soapAddress);
    // The server knows a computer by the identity it logged on with: the same one at every start.
    if (TProgramOptions *options = RegisteredProgramOptions()) {
        const QUuid identity = options->ClientIdentity(binaryAddress);
        FROMessage->setClientID(identity);
        FROSOAPMessage->setClientID(identity);
    }
    TTelvoServerServiceLocator::LoadConfiguration(FROSOAPChannel, FROSOAPMessage, FROChannel, FROMessage,
                                                  FROSOAPChannel, FROSOAPMessage);
}
