// The Squid smoke set: the program's own calls (log-on, save, open) to the stand-in record server through a
// Squid forward proxy of the test's own, as a hospital that lets traffic out only through its proxy has it.
// It runs only in the set that tests/server/squid-smoke starts (CTest label "squid").

#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_records.h"
#include "servercallsfixture.h"
#include "squidproxy.h"
#include "support/recordbuilder.h"
#include "support/throwawaycertificate.h"

namespace {

// The proxy's one user, written in the proxy setting percent-encoded.
const QByteArray ProxyUserInfo = "ward%404:Secret%201@";
// "ward@4" with the password "Secret 1", as htpasswd -m writes it.
const QByteArray ProxyPasswordLine = "ward@4:$apr1$telvo1$yLtHJKgcLFxRKBgeZMbDj/";

class TSquidSmoke : public TServerCallsTest
{
protected:
    void SetUp() override
    {
        if (TSquidProxy::Executable().isEmpty())
            GTEST_SKIP() << "No Squid: run it through tests/server/squid-smoke (ctest -L squid).";
        ASSERT_TRUE(FCertificates.isValid());
        ASSERT_TRUE(Server.Start({QStringLiteral("--register-on-logon")})) << Server.Error().toStdString();
        ASSERT_TRUE(MakeCertificate(FCertificates, QStringLiteral("server")));
        ASSERT_TRUE(SecureServer.Start({QStringLiteral("--register-on-logon"), QStringLiteral("--tls-cert"),
                                        CertificateFile(), QStringLiteral("--tls-key"),
                                        FCertificates.filePath(QStringLiteral("server.key"))}))
            << SecureServer.Error().toStdString();
        ASSERT_TRUE(Squid.Start(QUrl(SecureServer.BinaryAddress()).port(), ProxyPasswordLine))
            << Squid.Error().toStdString();
        Format->setClientID(QUuid::createUuid());
    }
    void TearDown() override
    {
        ClearLoginInfo();
        Squid.Stop();
        for (TRecordServerProcess *server : {&Server, &SecureServer})
            if (server->Running()) {
                EXPECT_EQ(0, server->Stop()) << server->ErrorOutput().toStdString();
            }
    }

    // The server's SOAP address under the name localhost: the proxy resolves it (through its own hosts file,
    // to 127.0.0.1 alone), and the client checks the certificate under it, not under the proxy's address.
    static QString AddressOf(const TRecordServerProcess &server)
    {
        QUrl address(server.SOAPAddress());
        address.setHost(QStringLiteral("localhost"));
        return address.toString();
    }
    // The proxy on the port given, with the proxy's user when asked.
    static QByteArray ProxyAt(int port, const QByteArray &userInfo = {})
    {
        return "http://" + userInfo + "127.0.0.1:" + QByteArray::number(port);
    }

    // Sets every proxy variable of this process, and a new channel to the address, whose connections go the
    // new road.
    void Road(const QString &address, const QByteArray &httpProxy, const QByteArray &httpsProxy)
    {
        FEnvironment.reset();
        FEnvironment = std::make_unique<TScopedProxyEnvironment>(httpProxy, httpsProxy);
        Channel = std::make_shared<TROHTTPChannel>();
        Channel->setTargetURL(address);
    }

    // Logs on, saves a new record of a patient and opens it again: the patient's name comes back from the
    // patient-details file, its readings from the server.
    void LogOnSaveAndOpen()
    {
        ASSERT_EQ(LogOnMessages(), QString());
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Annabel"), QStringLiteral("Fitzwilliam"), QStringLiteral("QX7731"))
            .Days(3);
        auto record = builder.Build();
        record->Editable()->setModified(true);
        TRecordingSink saved;
        ASSERT_TRUE(
            Run(std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(*record, PersonalDetailsFile()),
                saved))
            << saved.Messages.join(QLatin1Char('|')).toStdString();

        TInternetPersonalDetails entry;
        entry.InternetRecordId = record->InternetRecordID();
        TRecordingSink fileSink;
        ASSERT_TRUE(LoadPersonalDetails(entry, PersonalDetailsFile(), fileSink));
        TSpirometryRecordContainer opened;
        TRecordingSink openSink;
        ASSERT_TRUE(Run(std::make_shared<TCallOpenSpirometryRecord>(entry, opened), openSink))
            << openSink.Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(opened.InternetRecordID(), record->InternetRecordID());
        EXPECT_EQ(opened.Locked()->Demographic()->FamilyName(), QStringLiteral("Fitzwilliam"));
        EXPECT_EQ(opened.Locked()->Timeline()->ReadingsOnlyCount(),
                  record->Locked()->Timeline()->ReadingsOnlyCount());
    }

    QString CertificateFile() const { return FCertificates.filePath(QStringLiteral("server.pem")); }

    TRecordServerProcess SecureServer;
    TSquidProxy Squid;

private:
    QTemporaryDir FCertificates;
    std::unique_ptr<TScopedProxyEnvironment> FEnvironment;
};

} // namespace

// A plain address's calls go to http_proxy in the absolute form; an https address's through a tunnel that
// https_proxy opens, with the server's certificate checked under the server's name.
TEST_F(TSquidSmoke, TheProgramsCallsGoThroughSquid)
{
    const QByteArray proxy = ProxyAt(Squid.Port());
    const QString plain = AddressOf(Server);
    Road(plain, proxy, QByteArray());
    LogOnSaveAndOpen();
    EXPECT_EQ(Server.Requests(QStringLiteral("login")).size(), 1);
    EXPECT_TRUE(Squid.AccessLog().contains(QStringLiteral("POST ") + plain))
        << Squid.AccessLog().toStdString();

    const TTrustedCertificate trusted(CertificateFile());
    const QString secure = AddressOf(SecureServer);
    Road(secure, QByteArray(), proxy);
    LogOnSaveAndOpen();
    EXPECT_EQ(SecureServer.Requests(QStringLiteral("login")).size(), 1);
    // A tunnel is logged when it closes.
    Channel.reset();
    const QString tunnel = QStringLiteral("CONNECT localhost:%1").arg(QUrl(secure).port());
    EXPECT_TRUE(WaitUntil([&] { return Squid.AccessLog().contains(tunnel); }))
        << Squid.AccessLog().toStdString();
}

// A proxy that asks for a log-on gets the user and password of the proxy setting; without them, or with a
// wrong password, the user reads that the proxy asks for a log-on, not that the answer was intercepted
// (Squid's refusal is an HTML page). Nothing reaches the server then.
TEST_F(TSquidSmoke, TheProxysLogOnIsSentAndItsRefusalSaidAsSuch)
{
    const TTrustedCertificate trusted(CertificateFile());
    const QString proxy = QStringLiteral("127.0.0.1:%1").arg(Squid.LogOnPort());
    const QString asked =
        QStringLiteral("The proxy server %1 asks for a log-on (HTTP status 407). Give its user "
                       "name and password in %2, as http://user:password@%1, or ask your IT "
                       "department.");
    const QString refused =
        QStringLiteral("The proxy server %1 did not accept the user name and password given "
                       "in %2 (HTTP status 407). Check them, or ask your IT department.");
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        const QString address = AddressOf(tls ? SecureServer : Server);
        const QString variable = tls ? QStringLiteral("https_proxy") : QStringLiteral("http_proxy");
        const auto road = [&](const QByteArray &userInfo) {
            const QByteArray setting = ProxyAt(Squid.LogOnPort(), userInfo);
            Road(address, tls ? QByteArray() : setting, tls ? setting : QByteArray());
        };
        road(QByteArray());
        EXPECT_EQ(LogOnMessages(), QStringLiteral("Communication with the Telvo Server failed: ") +
                                       asked.arg(proxy, variable));
        road("ward%404:wrong@");
        EXPECT_EQ(LogOnMessages(), QStringLiteral("Communication with the Telvo Server failed: ") +
                                       refused.arg(proxy, variable));
        EXPECT_TRUE((tls ? SecureServer : Server).Requests().isEmpty());
        road(ProxyUserInfo);
        LogOnSaveAndOpen();
    }
}

// A stock Squid opens tunnels only to the SSL ports: a tunnel to another port is refused, in the proxy's
// words, before anything reaches the server.
TEST_F(TSquidSmoke, ATunnelToAPortOutsideTheSSLPortsIsRefused)
{
    QUrl address(AddressOf(Server));
    address.setScheme(QStringLiteral("https"));
    Road(address.toString(), QByteArray(), ProxyAt(Squid.Port()));
    EXPECT_EQ(LogOnMessages(),
              QStringLiteral("Communication with the Telvo Server failed: The proxy server "
                             "127.0.0.1:%1 did not open a connection to localhost:%2: it gave "
                             "HTTP status 403 (Forbidden).")
                  .arg(Squid.Port())
                  .arg(address.port()));
    EXPECT_TRUE(Server.Requests().isEmpty());
}
