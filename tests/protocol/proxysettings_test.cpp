// Which proxy a request goes through: the variable of its scheme, how a proxy setting is read, which
// spelling wins, and the hosts no_proxy sends directly.

#include "protocol/proxysettings.h"

#include "support/qtprinters.h"
#include "support/scopedenvironment.h"

#include <gtest/gtest.h>

namespace {

TProxySettings Settings(const QString &httpProxy, const QString &httpsProxy, const QString &noProxy = {})
{
    return TProxySettings({QStringLiteral("http_proxy"), httpProxy},
                          {QStringLiteral("https_proxy"), httpsProxy}, {QStringLiteral("no_proxy"), noProxy});
}

// The proxy of the address as text ("direct" when none), or the error.
QString Road(const TProxySettings &settings, const QString &address)
{
    const TProxyChoice choice = settings.For(QUrl(address));
    if (!choice.Error.isEmpty())
        return choice.Error;
    return choice.Proxy.isEmpty() ? QStringLiteral("direct")
                                  : choice.Variable + QLatin1Char(' ') + choice.Proxy.toString();
}

} // namespace

// https addresses go through https_proxy alone, plain ones through http_proxy alone; a proxy without a
// scheme is an HTTP one, without a port it is on 1080; one of another kind is refused, never gone around.
TEST(ProxySettings, EachSchemeHasItsVariable)
{
    const struct
    {
        const char *HttpProxy;
        const char *HttpsProxy;
        const char *Address;
        const char *Road;
    } rows[] = {
        {"", "http://proxy.example:3128", "https://telvo.example/bin",
         "https_proxy http://proxy.example:3128"},
        {"", "http://proxy.example:3128", "http://telvo.example/bin", "direct"},
        {"http://proxy.example:8080", "", "http://telvo.example/bin", "http_proxy http://proxy.example:8080"},
        {"http://proxy.example:8080", "", "https://telvo.example/bin", "direct"},
        {"proxy.example:3128", "", "http://telvo.example/bin", "http_proxy http://proxy.example:3128"},
        {"", "http://proxy.example/", "https://telvo.example/bin", "https_proxy http://proxy.example:1080/"},
        {"", "HTTP://[::1]:3128", "https://telvo.example/bin", "https_proxy http://[::1]:3128"},
        {"", "socks5://proxy.example:1080", "https://telvo.example/bin",
         "The proxy set in https_proxy (socks5://proxy.example:1080) cannot be used: Telvo goes through HTTP "
         "proxies only, given as http://host:port."},
        {"", "https://user:secret@proxy.example:443", "https://telvo.example/bin",
         "The proxy set in https_proxy (https://proxy.example:443) cannot be used: Telvo goes through HTTP "
         "proxies only, given as http://host:port."},
        {"http://:3128", "", "http://telvo.example/bin",
         "The proxy set in http_proxy cannot be read: give it as http://host:port."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.HttpProxy) + " | " + row.HttpsProxy + " | " + row.Address);
        EXPECT_EQ(Road(Settings(QString::fromUtf8(row.HttpProxy), QString::fromUtf8(row.HttpsProxy)),
                       QString::fromUtf8(row.Address)),
                  QString::fromUtf8(row.Road));
    }
}

// The user and password are percent-decoded, so that an "@" or ":" in them can be written.
TEST(ProxySettings, TheUserAndPasswordArePercentDecoded)
{
    const TProxyChoice choice =
        Settings(QString(), QStringLiteral("http://ward%404:p%3As%20s%25@proxy.example:3128"))
            .For(QUrl(QStringLiteral("https://telvo.example/bin")));
    EXPECT_EQ(choice.Proxy.host(), QStringLiteral("proxy.example"));
    EXPECT_EQ(choice.Proxy.userName(QUrl::FullyDecoded), QStringLiteral("ward@4"));
    EXPECT_EQ(choice.Proxy.password(QUrl::FullyDecoded), QStringLiteral("p:s s%"));
}

// Either spelling is read; the small one wins when both are set, as in curl.
TEST(ProxySettings, TheSmallSpellingWins)
{
    const auto road = [](const char *address) {
        const TProxyChoice choice = TProxySettings::FromEnvironment().For(QUrl(QString::fromLatin1(address)));
        return choice.Proxy.isEmpty() ? QStringLiteral("direct")
                                      : choice.Variable + QLatin1Char(' ') + choice.Proxy.host();
    };
    TScopedEnvironmentVariable httpsSmall("https_proxy", "");
    TScopedEnvironmentVariable httpsCapital("HTTPS_PROXY", "http://capital.example:3128");
    TScopedEnvironmentVariable httpSmall("http_proxy", "");
    TScopedEnvironmentVariable httpCapital("HTTP_PROXY", "http://capital.example:3128");
    TScopedEnvironmentVariable noSmall("no_proxy", "");
    TScopedEnvironmentVariable noCapital("NO_PROXY", "");
    EXPECT_EQ(road("https://telvo.example/bin"), QStringLiteral("HTTPS_PROXY capital.example"));
    EXPECT_EQ(road("http://telvo.example/bin"), QStringLiteral("HTTP_PROXY capital.example"));
    {
        TScopedEnvironmentVariable set("https_proxy", "http://small.example:3128");
        TScopedEnvironmentVariable setHttp("http_proxy", "http://small.example:3128");
        EXPECT_EQ(road("https://telvo.example/bin"), QStringLiteral("https_proxy small.example"));
        EXPECT_EQ(road("http://telvo.example/bin"), QStringLiteral("http_proxy small.example"));
    }
    TScopedEnvironmentVariable capitalList("NO_PROXY", "telvo.example");
    EXPECT_EQ(road("https://telvo.example/bin"), QStringLiteral("direct"));
    TScopedEnvironmentVariable smallList("no_proxy", "other.example");
    EXPECT_EQ(road("https://telvo.example/bin"), QStringLiteral("HTTPS_PROXY capital.example"));
}

// Where the choices differ from curl's on purpose: blanks around a value are trimmed, and all_proxy is not
// read (HTTP_PROXY in capitals is, above).
TEST(ProxySettings, BlanksAreTrimmedAndAllProxyIsNotRead)
{
    const TScopedProxyEnvironment proxies({}, " \thttp://proxy.example:3128 ", " telvo.example ");
    TScopedEnvironmentVariable all("all_proxy", "http://all.example:3128");
    TScopedEnvironmentVariable allCapital("ALL_PROXY", "http://all.example:3128");
    const TProxySettings settings = TProxySettings::FromEnvironment();
    EXPECT_EQ(settings.For(QUrl(QStringLiteral("https://records.example/bin"))).Proxy,
              QUrl(QStringLiteral("http://proxy.example:3128")));
    EXPECT_TRUE(settings.For(QUrl(QStringLiteral("https://telvo.example/bin"))).Proxy.isEmpty());
    EXPECT_TRUE(settings.For(QUrl(QStringLiteral("http://records.example/bin"))).Proxy.isEmpty());
}

// no_proxy: "*", names with their subdomains (a leading "." or "*." the same), addresses only themselves,
// ranges, ":port" for one port, separated by commas or blanks, in any letter case. A name written in
// Unicode and its ACE form (xn--) are one name on either side, whichever form Qt shows the address's host in.
TEST(ProxySettings, NoProxyNamesTheHostsReachedDirectly)
{
    const struct
    {
        const char *NoProxy;
        const char *Address;
        bool Direct;
    } rows[] = {
        {"*", "https://telvo.example/bin", true},
        {"telvo.example", "https://telvo.example/bin", true},
        {"telvo.example", "https://records.telvo.example/bin", true},
        {"telvo.example", "https://nottelvo.example/bin", false},
        {"telvo.example", "https://telvo.example.org/bin", false},
        {".telvo.example", "https://records.telvo.example/bin", true},
        {".telvo.example", "https://telvo.example/bin", true},
        {"*.telvo.example", "https://records.telvo.example/bin", true},
        {"TELVO.Example.", "https://Records.telvo.example./bin", true},
        {"intranet, telvo.example", "https://telvo.example/bin", true},
        {"intranet telvo.example", "https://telvo.example/bin", true},
        {"intranet,,", "https://telvo.example/bin", false},
        {"telvo.example:443", "https://telvo.example/bin", true},
        {"telvo.example:8443", "https://telvo.example/bin", false},
        {"telvo.example:8443", "https://telvo.example:8443/bin", true},
        {"telvo.example:80", "http://telvo.example/bin", true},
        {"10.1.2.3", "https://10.1.2.3/bin", true},
        {"10.1.2.3", "https://10.1.2.30/bin", false},
        {"1.2.3", "https://10.1.2.3/bin", false},
        {"10.1.0.0/16", "https://10.1.200.3/bin", true},
        {"10.1.0.0/16", "https://10.2.0.3/bin", false},
        {"10.1.0.0/16", "https://telvo.example/bin", false},
        {"10.1.2.3:8443", "https://10.1.2.3:8443/bin", true},
        {"10.1.2.3:8443", "https://10.1.2.3/bin", false},
        {"::1", "https://[::1]/bin", true},
        {"[::1]:8443", "https://[::1]:8443/bin", true},
        {"[::1]:8443", "https://[::1]/bin", false},
        {"fd00::/8", "https://[fd12::5]/bin", true},
        {"localhost", "https://127.0.0.1/bin", false},
        {"", "https://telvo.example/bin", false},
        {"xn--bcher-kva.de", "http://bücher.de/bin", true},
        {"xn--bcher-kva.de", "http://xn--bcher-kva.de/bin", true},
        {"bücher.de", "http://bücher.de/bin", true},
        {"bücher.de", "http://xn--bcher-kva.de/bin", true},
        {"Bücher.DE", "http://records.xn--bcher-kva.de/bin", true},
        {".xn--bcher-kva.de", "http://records.bücher.de/bin", true},
        {"xn--bcher-kva.example", "http://bücher.example/bin", true},
        {"bücher.example", "http://xn--bcher-kva.example/bin", true},
        {"bücher.de", "http://bucher.de/bin", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.NoProxy) + " | " + row.Address);
        EXPECT_EQ(Road(Settings(QStringLiteral("http://proxy.example:3128"),
                                QStringLiteral("http://proxy.example:3128"), QString::fromUtf8(row.NoProxy)),
                       QString::fromUtf8(row.Address)) == QLatin1String("direct"),
                  row.Direct);
    }
}
