#include "protocol/proxysettings.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

// curl's port for a proxy that names none.
constexpr int DefaultProxyPort = 1080;

TProxySettings::TVariable Read(const char *small, const char *capital)
{
    for (const char *name : {small, capital}) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return {QString::fromLatin1(name), value};
    }
    return {QString::fromLatin1(small), QString()};
}

TProxyChoice Proxy(const TProxySettings::TVariable &variable)
{
    TProxyChoice choice;
    choice.Variable = variable.Name;
    const QString written = variable.Value.contains(QLatin1String("://"))
                                ? variable.Value
                                : QStringLiteral("http://") + variable.Value;
    QUrl proxy(written);
    if (!proxy.isValid() || proxy.host().isEmpty()) {
        choice.Error = QStringLiteral("The proxy set in %1 cannot be read: give it as http://host:port.")
                           .arg(variable.Name);
    } else if (proxy.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) {
        choice.Error = QStringLiteral("The proxy set in %1 (%2) cannot be used: Telvo goes through HTTP "
                                      "proxies only, given as http://host:port.")
                           .arg(variable.Name, proxy.toString(QUrl::RemoveUserInfo));
    } else {
        if (proxy.port() == -1)
            proxy.setPort(DefaultProxyPort);
        choice.Proxy = proxy;
    }
    return choice;
}

int PortOf(const QUrl &address)
{
    return address.port(address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                                   : 80);
}

// One entry of no_proxy split into its host and its port (-1 when it names none).
struct TNoProxyEntry
{
    QString Host;
    int Port = -1;
};

// A port as no_proxy writes it; 0, which no address has, when it is none.
int PortNumber(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 0;
}

// A host name in its ACE form ("xn--bcher-kva.de"), as DNS has it: Qt shows some hosts in Unicode and others
// in ACE, and a user may write either, so the two forms are one name. Unchanged when it is no name.
QString AceForm(const QString &name)
{
    const QByteArray ace = QUrl::toAce(name);
    return ace.isEmpty() ? name : QString::fromLatin1(ace).toLower();
}

TNoProxyEntry Entry(const QString &written)
{
    const QString entry = written.toLower();
    // "[v6]" or "[v6]:port"; a bare IPv6 address has more than one colon and no port.
    if (entry.startsWith(QLatin1Char('['))) {
        const qsizetype close = entry.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = entry.mid(close + 1);
            return {entry.mid(1, close - 1),
                    rest.startsWith(QLatin1Char(':')) ? PortNumber(rest.mid(1)) : -1};
        }
    }
    if (entry.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        return {entry.left(colon), PortNumber(entry.mid(colon + 1))};
    }
    return {entry, -1};
}

} // namespace

TProxySettings TProxySettings::FromEnvironment()
{
    return TProxySettings(Read("http_proxy", "HTTP_PROXY"), Read("https_proxy", "HTTPS_PROXY"),
                          Read("no_proxy", "NO_PROXY"));
}

TProxySettings::TProxySettings(TVariable httpProxy, TVariable httpsProxy, TVariable noProxy)
    : FHttpProxy(std::move(httpProxy)), FHttpsProxy(std::move(httpsProxy)), FNoProxy(std::move(noProxy))
{
}

TProxyChoice TProxySettings::For(const QUrl &address) const
{
    const bool tls = address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const TVariable &variable = tls ? FHttpsProxy : FHttpProxy;
    if (variable.Value.isEmpty() || Bypasses(address))
        return {};
    return Proxy(variable);
}

bool TProxySettings::Bypasses(const QUrl &address) const
{
    QString host = address.host().toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    const QHostAddress ip(host);
    if (ip.isNull())
        host = AceForm(host);
    const int port = PortOf(address);
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString &written : FNoProxy.Value.split(separators, Qt::SkipEmptyParts)) {
        if (written == QLatin1String("*"))
            return true;
        TNoProxyEntry entry = Entry(written);
        if (entry.Port != -1 && entry.Port != port)
            continue;
        if (entry.Host.contains(QLatin1Char('/'))) {
            const std::pair<QHostAddress, int> range = QHostAddress::parseSubnet(entry.Host);
            if (!ip.isNull() && !range.first.isNull() && ip.isInSubnet(range))
                return true;
            continue;
        }
        // An address matches only itself; a name covers its subdomains.
        if (!ip.isNull() || !QHostAddress(entry.Host).isNull()) {
            if (!ip.isNull() && ip.isEqual(QHostAddress(entry.Host)))
                return true;
            continue;
        }
        if (entry.Host.startsWith(QLatin1String("*.")))
            entry.Host.remove(0, 1);
        if (entry.Host.startsWith(QLatin1Char('.')))
            entry.Host.remove(0, 1);
        if (entry.Host.endsWith(QLatin1Char('.')))
            entry.Host.chop(1);
        entry.Host = AceForm(entry.Host);
        if (!entry.Host.isEmpty() && (host == entry.Host || host.endsWith(QLatin1Char('.') + entry.Host)))
            return true;
    }
    return false;
}
