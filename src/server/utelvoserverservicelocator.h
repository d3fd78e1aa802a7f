#pragma once
// The process-wide holder of the record server's message formats and channels: the default pair that
// nearly every call uses, the binary pair and the SOAP pair. The locator shares ownership of what it
// holds, so that a call that is running keeps its own pair when the locator is reconfigured. Main thread
// only; until configured, every getter returns nothing.

#include <QString>

#include <memory>

class IROMessage;
class IROTransportChannel;

class TTelvoServerServiceLocator
{
public:
    static void LoadConfiguration(std::shared_ptr<IROTransportChannel> MessageChannel,
                                  std::shared_ptr<IROMessage> MessageFormat,
                                  std::shared_ptr<IROTransportChannel> MessageChannelBin,
                                  std::shared_ptr<IROMessage> MessageFormatBin,
                                  std::shared_ptr<IROTransportChannel> MessageChannelSOAP,
                                  std::shared_ptr<IROMessage> MessageFormatSOAP);

    static std::shared_ptr<IROMessage> MessageFormat();
    static std::shared_ptr<IROTransportChannel> MessageChannel();
    static std::shared_ptr<IROMessage> MessageFormatBin();
    static std::shared_ptr<IROTransportChannel> MessageChannelBin();
    static std::shared_ptr<IROMessage> MessageFormatSOAP();
    static std::shared_ptr<IROTransportChannel> MessageChannelSOAP();

    // The member of the pair named "BIN" or "SOAP", letter case ignored; any other name raises Exception
    // '<name> is not a valid message format, use "BIN" or "SOAP"'.
    static std::shared_ptr<IROMessage> factoryCreateMessageFormat(const QString &format);
    static std::shared_ptr<IROTransportChannel> factoryCreateMessageChannel(const QString &format);
};
