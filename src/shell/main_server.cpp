/*
 * Derives the SOAP address from the configured one by its ending alone, and passes both on only
 * when that works.
 */
#include "shell/main_server.h"

#include "foundation/helppages.h"
#include "foundation/uiusermessageprocessor.h"

namespace {

const QString BinarySuffix = QStringLiteral("/bin");
constexpr int InvalidAddressHelpPage = 4647;

} // namespace

constinit TPlugPoint<ITelvoServerEndpoints> TelvoServerEndpointsPoint;

bool TelvoServerSOAPAddress(const QString &configuredAddress, QString &soapAddress)
{
    if (!configuredAddress.endsWith(BinarySuffix, Qt::CaseInsensitive))
        return false;
    // Cuts the three letters and keeps the slash, so "host/BIN" becomes "host/SOAP".
    soapAddress = configuredAddress.left(configuredAddress.size() - 3) + QStringLiteral("SOAP");
    return true;
}

bool setInternetWebServiceUrl(const QString &configuredAddress, IProcessUserMessage &messages)
{
    QString soapAddress;
    if (!TelvoServerSOAPAddress(configuredAddress, soapAddress)) {
        messages.processUserMessage(
            QStringLiteral("Invalid \"URL of the Telvo Server\""),
            QStringLiteral("Please type in a valid url, click on the link below to see what this should be."),
            HelpPageUrl(InvalidAddressHelpPage));
        return false;
    }
    // With no endpoints plugged in a valid address still gives true: the result tells of the
    // address, not of its delivery.
    if (ITelvoServerEndpoints *endpoints = TelvoServerEndpointsPoint.Plugged())
        endpoints->setEndpoints(configuredAddress, soapAddress);
    return true;
}
