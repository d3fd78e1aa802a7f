#pragma once
// Throw-away TLS certificates for servers that tests start on this computer, and trust in them for the
// test's own connections.

#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A throw-away self-signed certificate for 127.0.0.1 and localhost and its key, as "<name>.pem" and
// "<name>.key"; an elliptic-curve key, or an RSA key, which static-RSA key exchange needs.
inline bool MakeCertificate(const QTemporaryDir &folder, const QString &name, bool rsa = false)
{
    const QStringList key = rsa ? QStringList{QStringLiteral("rsa:2048")}
                                : QStringList{QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                              QStringLiteral("ec_paramgen_curve:prime256v1")};
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey")}
                      << key
                      << QStringList{QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                                     QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                     QStringLiteral("-addext"),
                                     QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                                     QStringLiteral("-keyout"),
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
