// HTTPS: the server with a certificate and key, a client that trusts the certificate or does not, and
// clients that give up or stall in their handshakes.

#include "recordserver/standinclient.h"
#include "support/throwawaycertificate.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <vector>

namespace {

class TStandInHttps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(MakeCertificate(Folder, QStringLiteral("server"), Rsa()));
        ASSERT_TRUE(Server.Start(
            QStringList{QStringLiteral("--register-on-logon"), QStringLiteral("--tls-cert"),
                        Folder.filePath(QStringLiteral("server.pem")), QStringLiteral("--tls-key"),
                        Folder.filePath(QStringLiteral("server.key"))}
            << MoreArguments()))
            << Server.Error().toStdString();
    }
    void TearDown() override { EXPECT_EQ(Server.Stop(), 0) << Server.ErrorOutput().toStdString(); }
    virtual QStringList MoreArguments() const { return {}; }
    virtual bool Rsa() const { return false; }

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

// Connections that end, with a FIN or a reset, before their handshake has begun each free their place: the
// server goes on accepting.
TEST_F(TStandInHttps, AbandonedHandshakesLeaveTheServerAccepting)
{
    // From other computers than the client's, which the server may not have seen gone yet.
    for (int i = 0; i < 200; ++i) {
        TRawConnection abandoned(Server, OtherComputer(i % 8));
        ASSERT_TRUE(abandoned.Connected) << i;
        if (i % 2 == 0)
            abandoned.Socket.abort();
        else
            abandoned.Socket.disconnectFromHost();
    }
    const TTrustedCertificate trusted(Folder.filePath(QStringLiteral("server.pem")));
    TStandInClient client(Server, true);
    EXPECT_TRUE(client.LogOn(QStringLiteral("after@example.org"), QStringLiteral("secret")));
}

// Here a handshake may take a minute: far longer than any answer takes, however busy the machine.
class TStandInSlowHandshakes : public TStandInHttps
{
protected:
    QStringList MoreArguments() const override
    {
        return {QStringLiteral("--handshake-timeout"), QStringLiteral("60")};
    }
};

// Clients that never finish their handshake, silent or stopped within their first message, hold up no
// other client: its log-on is answered while they all still wait. They come from several computers, none
// beyond its share of connections.
TEST_F(TStandInSlowHandshakes, StalledHandshakesHoldUpNoOtherClient)
{
    std::vector<std::unique_ptr<TRawConnection>> stalled;
    for (int i = 0; i < 150; ++i) {
        stalled.push_back(std::make_unique<TRawConnection>(Server, OtherComputer(i % 8)));
        ASSERT_TRUE(stalled.back()->Connected) << i;
        if (i % 2 == 0)
            stalled.back()->Send(QByteArray::fromHex("160301"));
    }
    const TTrustedCertificate trusted(Folder.filePath(QStringLiteral("server.pem")));
    TStandInClient client(Server, true);
    EXPECT_TRUE(client.LogOn(QStringLiteral("patient@example.org"), QStringLiteral("secret")));
    int open = 0;
    for (const std::unique_ptr<TRawConnection> &connection : stalled)
        open += connection->ClosedByServer() ? 0 : 1;
    EXPECT_EQ(open, 150) << "stalled handshakes still open when the log-on was answered";
}

class TStandInHandshakeTimeout : public TStandInHttps
{
protected:
    QStringList MoreArguments() const override
    {
        return {QStringLiteral("--handshake-timeout"), QStringLiteral("1")};
    }
};

// A handshake is ended at its time-out, even while its client goes on sending bytes now and then.
TEST_F(TStandInHandshakeTimeout, AHandshakeThatDoesNotFinishIsEnded)
{
    TRawConnection silent(Server);
    TRawConnection trickling(Server);
    ASSERT_TRUE(silent.Connected && trickling.Connected);
    QElapsedTimer timer;
    timer.start();
    const QByteArray hello = QByteArray::fromHex("1603010200010001fc0303") + QByteArray(200, '\1');
    for (qsizetype sent = 0; sent < hello.size() && !trickling.ClosedByServer() && timer.elapsed() < 30000;
         ++sent) {
        trickling.Send(hello.mid(sent, 1));
        trickling.ReadUntilClosed(200);
    }
    EXPECT_TRUE(trickling.ClosedByServer());
    EXPECT_GE(timer.elapsed(), 800);
    silent.ReadUntilClosed(30000);
    EXPECT_TRUE(silent.ClosedByServer());
}

// A key that is not the certificate's would fail every handshake: the server does not start.
TEST(TStandInHttpsCommandLine, AKeyOfAnotherCertificateIsRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(MakeCertificate(folder, QStringLiteral("one")));
    ASSERT_TRUE(MakeCertificate(folder, QStringLiteral("two")));
    TRecordServerProcess server;
    EXPECT_FALSE(server.Start({QStringLiteral("--tls-cert"), folder.filePath(QStringLiteral("one.pem")),
                               QStringLiteral("--tls-key"), folder.filePath(QStringLiteral("two.key"))}));
    EXPECT_TRUE(server.ErrorOutput().contains(QStringLiteral("does not belong to the certificate")))
        << server.ErrorOutput().toStdString();
}

namespace {

// What a handshake of "openssl s_client" with the options ended in: the suite agreed on, "ServerHello" when
// the server answered the hello and the handshake then failed, the alert the server sent, or "" when the
// server closed the connection without a word.
QString Handshake(const TRecordServerProcess &server, const QStringList &options)
{
    const QUrl address(server.BinaryAddress());
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  QStringList{QStringLiteral("s_client"), QStringLiteral("-connect"),
                              QStringLiteral("127.0.0.1:%1").arg(address.port()), QStringLiteral("-brief"),
                              QStringLiteral("-msg")}
                      << options);
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(EventDeadlineMs))
        return QStringLiteral("(s_client did not end)");
    const QString output =
        QString::fromLocal8Bit(openssl.readAllStandardOutput() + openssl.readAllStandardError());
    static const QRegularExpression suite(QStringLiteral("Ciphersuite: (\\S+)"));
    static const QRegularExpression alert(QStringLiteral("alert (protocol version|handshake failure)"));
    if (const QRegularExpressionMatch agreed = suite.match(output); agreed.hasMatch())
        return agreed.captured(1);
    if (const QRegularExpressionMatch sent = alert.match(output); sent.hasMatch())
        return sent.captured(0);
    return output.contains(QStringLiteral("ServerHello")) ? QStringLiteral("ServerHello") : QString();
}

} // namespace

// With an RSA certificate, which static-RSA key exchange needs.
class TStandInHttpsRsa : public TStandInHttps
{
protected:
    bool Rsa() const override { return true; }
};

// TLS 1.2 only with ECDHE and authenticated encryption, and never a pre-shared key; TLS 1.3 as the library
// has it; below TLS 1.2 the alert protocol_version.
TEST_F(TStandInHttpsRsa, OnlyForwardSecretAuthenticatedSuitesAreAgreed)
{
    const QString old = QStringLiteral("DEFAULT@SECLEVEL=0");
    const struct
    {
        QStringList Options;
        QString Outcome;
    } cases[] = {
        {{"-tls1_2", "-cipher", "ECDHE-RSA-AES128-GCM-SHA256"}, "ECDHE-RSA-AES128-GCM-SHA256"},
        {{"-tls1_2", "-cipher", "ECDHE-RSA-CHACHA20-POLY1305"}, "ECDHE-RSA-CHACHA20-POLY1305"},
        {{"-tls1_3", "-ciphersuites", "TLS_AES_128_GCM_SHA256"}, "TLS_AES_128_GCM_SHA256"},
        // Static RSA, without forward secrecy; and CBC.
        {{"-tls1_2", "-cipher", "AES128-GCM-SHA256"}, ""},
        {{"-tls1_2", "-cipher", "AES256-SHA"}, ""},
        {{"-tls1_2", "-cipher", "ECDHE-RSA-AES128-SHA"}, ""},
        {{"-tls1_2", "-cipher", "PSK", "-psk", "6b6579"}, ""},
        {{"-tls1_1", "-cipher", old}, "alert protocol version"},
        {{"-tls1", "-cipher", old}, "alert protocol version"},
    };
    for (const auto &handshake : cases) {
        SCOPED_TRACE(handshake.Options.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(Handshake(Server, handshake.Options), handshake.Outcome);
    }
}
