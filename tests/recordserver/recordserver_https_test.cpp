// HTTPS: the server with a certificate and key, and a client that trusts the certificate or does not.

#include "recordserver/standinclient.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace {

// A throw-away self-signed certificate for 127.0.0.1 and its key, as "<name>.pem" and "<name>.key".
bool MakeCertificate(const QTemporaryDir &folder, const QString &name)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   folder.filePath(name + QStringLiteral(".key")), QStringLiteral("-out"),
                   folder.filePath(name + QStringLiteral(".pem"))});
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

// Trusts the certificate for this process's connections while it lives, as a site's trust store would.
class TTrustedCertificate
{
public:
    explicit TTrustedCertificate(const QString &file) : FSaved(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = FSaved;
        trusting.addCaCertificates(QSslCertificate::fromPath(file));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TTrustedCertificate() { QSslConfiguration::setDefaultConfiguration(FSaved); }
    TTrustedCertificate(const TTrustedCertificate &) = delete;
    TTrustedCertificate &operator=(const TTrustedCertificate &) = delete;

private:
    QSslConfiguration FSaved;
};

class TStandInHttps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(MakeCertificate(Folder, QStringLiteral("server")));
        ASSERT_TRUE(Server.Start({QStringLiteral("--register-on-logon"), QStringLiteral("--tls-cert"),
                                  Folder.filePath(QStringLiteral("server.pem")), QStringLiteral("--tls-key"),
                                  Folder.filePath(QStringLiteral("server.key"))}))
            << Server.Error().toStdString();
    }
    void TearDown() override { EXPECT_EQ(Server.Stop(), 0) << Server.ErrorOutput().toStdString(); }

    QTemporaryDir Folder;
    TRecordServerProcess Server;
};

} // namespace

TEST_F(TStandInHttps, TheClientLogsOnSavesAndOpensOverHttps)
{
    ASSERT_TRUE(Server.BinaryAddress().startsWith(QStringLiteral("https://127.0.0.1:")))
        << Server.BinaryAddress().toStdString();
    const TTrustedCertificate trusted(Folder.filePath(QStringLiteral("server.pem")));
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "SOAP");
        TStandInClient client(Server, binary);
        ASSERT_TRUE(client.LogOn(QStringLiteral("tls@example.org"), QStringLiteral("secret")));
        const QByteArray txf = SampleTxf();
        ASSERT_TRUE(client.Save(txf));
        Binary opened;
        std::unique_ptr<ttelvosays> says;
        ASSERT_TRUE(client.Telvo->getspirometryrecord(client.RecordId, opened, says));
        EXPECT_TRUE(opened && opened->contains("serialspirometryrecord"));
    }
}

// A certificate the client does not trust ends the exchange before anything is sent.
TEST_F(TStandInHttps, AnUntrustedCertificateIsRefused)
{
    TStandInClient client(Server, true);
    const QString raised =
        Raised([&] { client.LogOn(QStringLiteral("tls@example.org"), QStringLiteral("secret")); });
    EXPECT_TRUE(
        raised.startsWith(QStringLiteral("EROTransportError: Communication with the Telvo Server failed: ")))
        << raised.toStdString();
    EXPECT_TRUE(Server.Requests().isEmpty());
}

TEST(TStandInHttpsCommandLine, ACertificateWithoutItsKeyIsRefused)
{
    TRecordServerProcess server;
    EXPECT_FALSE(server.Start({QStringLiteral("--tls-cert"), QStringLiteral("/nonexistent.pem")}));
    EXPECT_TRUE(server.ErrorOutput().contains(QStringLiteral("--tls-cert and --tls-key go together.")))
        << server.ErrorOutput().toStdString();
}
