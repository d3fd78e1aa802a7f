/*
 * Six shared pointers sit in one static struct. LoadConfiguration replaces them together, and the
 * getters hand out copies that share ownership. The factory functions turn a format name into the
 * binary or the SOAP half by way of IsBinary, so formats and channels follow the same rule.
 */
#include "server/utelvoserverservicelocator.h"

#include "foundation/sysutils.h"

namespace {

struct TLocatorFields
{
    // The default pair. The factory functions do not read these two fields; they choose among the
    // four below.
    std::shared_ptr<IROTransportChannel> FMessageChannel;
    std::shared_ptr<IROMessage> FMessageFormat;
    std::shared_ptr<IROTransportChannel> FMessageChannelBin;
    std::shared_ptr<IROMessage> FMessageFormatBin;
    std::shared_ptr<IROTransportChannel> FMessageChannelSOAP;
    std::shared_ptr<IROMessage> FMessageFormatSOAP;
};

TLocatorFields &Locator()
{
    // Built on the first call, so the holder does not depend on the order in which static objects
    // of different files are constructed. It starts with six null pointers.
    static TLocatorFields fields;
    return fields;
}

// True for "BIN", false for "SOAP"; raises for any other name.
bool IsBinary(const QString &format)
{
    // The whole name must match: "bin" is accepted, but "BIN" with a space after it goes on to the
    // exception, and so does an empty name.
    if (format.compare(QLatin1String("BIN"), Qt::CaseInsensitive) == 0)
        return true;
    if (format.compare(QLatin1String("SOAP"), Qt::CaseInsensitive) == 0)
        return false;
    throw Exception(format + QStringLiteral(" is not a valid message format, use \"BIN\" or \"SOAP\""));
}

} // namespace

void TTelvoServerServiceLocator::LoadConfiguration(std::shared_ptr<IROTransportChannel> MessageChannel,
                                                   std::shared_ptr<IROMessage> MessageFormat,
                                                   std::shared_ptr<IROTransportChannel> MessageChannelBin,
                                                   std::shared_ptr<IROMessage> MessageFormatBin,
                                                   std::shared_ptr<IROTransportChannel> MessageChannelSOAP,
                                                   std::shared_ptr<IROMessage> MessageFormatSOAP)
{
    // The values are matched to the fields by position, so this order must follow TLocatorFields.
    // Exchanging two channels would still compile. A null argument clears its field, since nothing
    // of the earlier configuration is kept.
    Locator() = TLocatorFields{std::move(MessageChannel),     std::move(MessageFormat),
                               std::move(MessageChannelBin),  std::move(MessageFormatBin),
                               std::move(MessageChannelSOAP), std::move(MessageFormatSOAP)};
}

std::shared_ptr<IROMessage> TTelvoServerServiceLocator::MessageFormat()
{
    return Locator().FMessageFormat;
}

std::shared_ptr<IROTransportChannel> TTelvoServerServiceLocator::MessageChannel()
{
    return Locator().FMessageChannel;
}

std::shared_ptr<IROMessage> TTelvoServerServiceLocator::MessageFormatBin()
{
    return Locator().FMessageFormatBin;
}

std::shared_ptr<IROTransportChannel> TTelvoServerServiceLocator::MessageChannelBin()
{
    return Locator().FMessageChannelBin;
}

std::shared_ptr<IROMessage> TTelvoServerServiceLocator::MessageFormatSOAP()
{
    return Locator().FMessageFormatSOAP;
}

std::shared_ptr<IROTransportChannel> TTelvoServerServiceLocator::MessageChannelSOAP()
{
    return Locator().FMessageChannelSOAP;
}

std::shared_ptr<IROMessage> TTelvoServerServiceLocator::factoryCreateMessageFormat(const QString &format)
{
    // "soap" gives FMessageFormatSOAP. The answer is null when that field was not configured; just
    // an unknown name raises.
    return IsBinary(format) ? MessageFormatBin() : MessageFormatSOAP();
}

std::shared_ptr<IROTransportChannel>
TTelvoServerServiceLocator::factoryCreateMessageChannel(const QString &format)
{
    // Pass the name that was given to factoryCreateMessageFormat, or the channel and the format
    // come from different pairs.
    return IsBinary(format) ? MessageChannelBin() : MessageChannelSOAP();
}
