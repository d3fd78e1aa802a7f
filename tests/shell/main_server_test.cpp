/*
 * Checks how a configured server address is turned into a pair of addresses and who hears of it.
 * The rule is first tried alone on a table of addresses. The setter is then run against endpoints
 * that write down what they are given and a message store in memory: an accepted address reaches
 * the endpoints and leaves no message, a refused one leaves a message and does not reach them.
 */
#include "shell/main_server.h"

#include "foundation/helppages.h"
#include "foundation/uusermessagestoreinmemory.h"

#include <gtest/gtest.h>

namespace {

class TRecordingEndpoints : public ITelvoServerEndpoints
{
public:
    void setEndpoints(const QString &binaryAddress, const QString &soapAddress) override
    {
        Binary = binaryAddress;
        SOAP = soapAddress;
        ++Calls;
    }
    QString Binary;
    QString SOAP;
    int Calls = 0;
};

} // namespace

// The address has to end in a slash and bin, in upper or lower case, and only that last part is
// replaced. A slash or a blank after it is refused, and so is cabin, which has no slash before
// bin. A refused address leaves the output argument alone, which the preset text shows.
TEST(TelvoServerAddressRule, DerivesTheSOAPAddressFromAnAddressEndingInBin)
{
    struct Case
    {
        const char *Configured;
        const char *SOAP; // nullptr: refused
    };
    const Case cases[] = {
        {"https://host.example/cgi-bin/telvoserver.exe/BIN",
         "https://host.example/cgi-bin/telvoserver.exe/SOAP"},
        {"http://127.0.0.1:8099/bin", "http://127.0.0.1:8099/SOAP"},
        {"http://127.0.0.1:8099/bIn", "http://127.0.0.1:8099/SOAP"},
        {"/bin", "/SOAP"},
        {"http://127.0.0.1:8099/bin/", nullptr},
        {"http://127.0.0.1:8099/SOAP", nullptr},
        {"http://127.0.0.1:8099/cabin", nullptr},
        {"http://127.0.0.1:8099/bin ", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        QString soap = QStringLiteral("untouched");
        const bool accepted = TelvoServerSOAPAddress(QString::fromLatin1(c.Configured), soap);
        EXPECT_EQ(accepted, c.SOAP != nullptr) << c.Configured;
        EXPECT_EQ(soap, c.SOAP ? QString::fromLatin1(c.SOAP) : QStringLiteral("untouched")) << c.Configured;
    }
}

TEST(TelvoServerAddressRule, HandsValidAddressesToTheEndpointsAndReportsInvalidOnes)
{
    TRecordingEndpoints endpoints;
    TelvoServerEndpointsPoint.Plug(&endpoints);
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("test"));

    EXPECT_TRUE(setInternetWebServiceUrl(QStringLiteral("http://server.example/x/Bin"), messages));
    EXPECT_EQ(endpoints.Calls, 1);
    EXPECT_EQ(endpoints.Binary, QStringLiteral("http://server.example/x/Bin"));
    EXPECT_EQ(endpoints.SOAP, QStringLiteral("http://server.example/x/SOAP"));
    EXPECT_TRUE(messages.UserMessages().isEmpty());

    EXPECT_FALSE(setInternetWebServiceUrl(QStringLiteral("http://server.example/x/bin/"), messages));
    EXPECT_EQ(endpoints.Calls, 1);
    EXPECT_EQ(endpoints.Binary, QStringLiteral("http://server.example/x/Bin"));
    ASSERT_EQ(messages.UserMessages().size(), 1);
    EXPECT_EQ(messages.UserMessages()[0].Caption(), QStringLiteral("Invalid \"URL of the Telvo Server\""));
    EXPECT_EQ(
        messages.UserMessages()[0].MessageText(),
        QStringLiteral("Please type in a valid url, click on the link below to see what this should be."));
    EXPECT_EQ(messages.UserMessages()[0].Url(), HelpPageUrl(4647));

    // Unplugged because endpoints is a local object. A valid address is still accepted with
    // nothing plugged in, and the count of calls stays at 1.
    TelvoServerEndpointsPoint.Plug(nullptr);
    EXPECT_TRUE(setInternetWebServiceUrl(QStringLiteral("http://server.example/bin"), messages));
    EXPECT_EQ(endpoints.Calls, 1);
}
