// The client address of a request behind a trusted reverse proxy: read strictly from X-Forwarded-For or
// Forwarded, walking from the right past the trusted proxies; the peer's own whenever the fields cannot be
// trusted or read.

#include "recordserver/recordserveroptions.h"
#include "recordserver/trustedproxies.h"

#include <gtest/gtest.h>

namespace {

TTrustedProxies Proxies(const QStringList &trusted)
{
    TTrustedProxies proxies;
    for (const QString &proxy : trusted)
        EXPECT_TRUE(proxies.Add(proxy)) << proxy.toStdString();
    return proxies;
}

} // namespace

TEST(TTrustedProxiesTest, TheClientIsTheLastAddressNoTrustedProxyAdded)
{
    const TTrustedProxies proxies =
        Proxies({QStringLiteral("127.0.0.1"), QStringLiteral("10.1.0.0/16"), QStringLiteral("fd00::/8")});
    const QByteArray proxy = "127.0.0.1";
    const struct
    {
        QByteArray Peer;
        QList<QByteArray> ForwardedFor;
        QList<QByteArray> Forwarded;
        QByteArray Client;
    } cases[] = {
        {proxy, {"198.51.100.7"}, {}, "198.51.100.7"},
        // What the client wrote itself stands left of what the proxies added.
        {proxy, {"203.0.113.9, 198.51.100.7"}, {}, "198.51.100.7"},
        {proxy, {"198.51.100.7,10.1.2.3"}, {}, "198.51.100.7"},
        {proxy, {" 198.51.100.7 ,\t10.1.2.3 , 127.0.0.1"}, {}, "198.51.100.7"},
        // Each line of the field in its order, as a proxy that adds a line of its own sends them.
        {proxy, {"203.0.113.9", "198.51.100.7"}, {}, "198.51.100.7"},
        {proxy, {"2001:db8::17"}, {}, "2001:db8::17"},
        {proxy, {"::ffff:198.51.100.7"}, {}, "198.51.100.7"},
        // Every address a proxy's: the farthest.
        {proxy, {"10.1.0.5, 10.1.2.3"}, {}, "10.1.0.5"},
        {"10.1.9.9", {"198.51.100.7"}, {}, "198.51.100.7"},
        {"::ffff:127.0.0.1", {"198.51.100.7"}, {}, "198.51.100.7"},
        {"fd00::1", {"198.51.100.7"}, {}, "198.51.100.7"},
        {proxy, {}, {"for=198.51.100.7"}, "198.51.100.7"},
        {proxy, {}, {"For=\"198.51.100.7:4711\";proto=https;by=127.0.0.1"}, "198.51.100.7"},
        {proxy, {}, {"for=\"[2001:db8:cafe::17]:4711\""}, "2001:db8:cafe::17"},
        {proxy, {}, {"for=\"[2001:db8::1]\", for=198.51.100.7;proto=http"}, "198.51.100.7"},
        {proxy, {}, {"for=198.51.100.7", "for=10.1.2.3"}, "198.51.100.7"},
        {proxy, {}, {"host=\"a,b;c\";for=198.51.100.7"}, "198.51.100.7"},
        // Another peer's fields are anyone's.
        {"198.51.100.1", {"203.0.113.9"}, {}, "198.51.100.1"},
        {"198.51.100.1", {}, {"for=203.0.113.9"}, "198.51.100.1"},
        {"10.2.0.1", {"203.0.113.9"}, {}, "10.2.0.1"},
        // Neither, both, or one that cannot be read strictly: the proxy's own.
        {proxy, {}, {}, proxy},
        {proxy, {"198.51.100.7"}, {"for=203.0.113.9"}, proxy},
        {proxy, {""}, {}, proxy},
        {proxy, {"198.51.100.7,"}, {}, proxy},
        {proxy, {"198.51.100.7,,10.1.2.3"}, {}, proxy},
        {proxy, {"unknown"}, {}, proxy},
        {proxy, {"clinic.example.org"}, {}, proxy},
        {proxy, {"198.51.100.7:4711"}, {}, proxy},
        {proxy, {"[2001:db8::17]"}, {}, proxy},
        {proxy, {"198.51.100"}, {}, proxy},
        {proxy, {"198.51.100.256"}, {}, proxy},
        {proxy, {"0x7f.0.0.1"}, {}, proxy},
        {proxy, {"fe80::1%eth0"}, {}, proxy},
        {proxy, {"198.51.100.7 203.0.113.9"}, {}, proxy},
        {proxy, {}, {"for=unknown"}, proxy},
        {proxy, {}, {"for=_hidden"}, proxy},
        {proxy, {}, {"proto=https"}, proxy},
        {proxy, {}, {"for=198.51.100.7;for=203.0.113.9"}, proxy},
        {proxy, {}, {"for=[2001:db8::1]"}, proxy},
        {proxy, {}, {"for=\"2001:db8::1\""}, proxy},
        {proxy, {}, {"for=\"[2001:db8::1]:x\""}, proxy},
        {proxy, {}, {"for=\"198.51.100.7"}, proxy},
        {proxy, {}, {"for=198.51.100.7, "}, proxy},
        {proxy, {}, {"for 198.51.100.7"}, proxy},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.Peer + " | " + c.ForwardedFor.join(" / ") + " | " +
                                                 c.Forwarded.join(" / "));
        EXPECT_EQ(proxies.ClientOf(QHostAddress(QString::fromLatin1(c.Peer)), c.ForwardedFor, c.Forwarded),
                  QHostAddress(QString::fromLatin1(c.Client)))
            << name.toStdString();
    }
}

TEST(TTrustedProxiesTest, TheOptionTakesAddressesAndNetworksOnly)
{
    for (const char *good : {"127.0.0.1", "10.0.0.0/8", "0.0.0.0/0", "::1", "2001:db8::/32", "::/0"}) {
        TRecordServerOptions options;
        QString message;
        EXPECT_EQ(ParseRecordServerOptions({QStringLiteral("telvo-record-server"),
                                            QStringLiteral("--trusted-proxy"), QLatin1String(good),
                                            QStringLiteral("--trusted-proxy"), QStringLiteral("192.0.2.1")},
                                           options, message),
                  TRecordServerCommandLine::Run)
            << good << ": " << message.toStdString();
        EXPECT_TRUE(options.TrustedProxies.Trusts(QHostAddress(QStringLiteral("192.0.2.1")))) << good;
    }
    for (const char *bad : {"", "proxy.example.org", "10.0.0.0/33", "::1/129", "10.0.0.0/", "10.0.0.0/-1",
                            "10.0.0.0/8/8", "10.0.0", "127.1", "fe80::1%eth0"}) {
        TRecordServerOptions options;
        QString message;
        EXPECT_EQ(ParseRecordServerOptions({QStringLiteral("telvo-record-server"),
                                            QStringLiteral("--trusted-proxy"), QLatin1String(bad)},
                                           options, message),
                  TRecordServerCommandLine::Error)
            << bad;
    }
    EXPECT_FALSE(TTrustedProxies().Trusts(QHostAddress(QStringLiteral("127.0.0.1"))));
}
