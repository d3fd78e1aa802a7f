// The client address of a request behind a trusted reverse proxy: read strictly from X-Forwarded-For or
// Forwarded, walking from the right past the trusted proxies; the peer's own whenever the fields cannot be
// trusted or read.

#include "recordserver/recordserveroptions.h"
#include "recordserver/standinclient.h"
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
        // Both, naming the same client past the trusted proxies: a proxy that sets both, as nginx with
        // $proxy_add_x_forwarded_for and "for=$remote_addr".
        {proxy, {"198.51.100.7"}, {"for=198.51.100.7"}, "198.51.100.7"},
        {proxy, {"203.0.113.9, 198.51.100.7"}, {"for=198.51.100.7"}, "198.51.100.7"},
        {proxy, {"198.51.100.7, 10.1.2.3"}, {"for=198.51.100.7", "for=10.1.2.3"}, "198.51.100.7"},
        {proxy, {"2001:db8::17"}, {"for=\"[2001:db8::17]:4711\""}, "2001:db8::17"},
        {"198.51.100.1", {"203.0.113.9"}, {"for=203.0.113.9"}, "198.51.100.1"},
        // Neither, both naming different clients, or one that cannot be read strictly: the proxy's own.
        {proxy, {}, {}, proxy},
        {proxy, {"198.51.100.7"}, {"for=203.0.113.9"}, proxy},
        {proxy, {"198.51.100.7"}, {"for=198.51.100.7", "for=203.0.113.9"}, proxy},
        {proxy, {"198.51.100.7"}, {"for=unknown"}, proxy},
        {proxy, {"unknown"}, {"for=198.51.100.7"}, proxy},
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

// A proxy whose requests carry both fields naming different clients is told of once, in the words the
// server's log gives; its copies (one for each connection) share what was told.
TEST(TTrustedProxiesTest, AProxyWhoseTwoFieldsDisagreeIsToldOfOnce)
{
    TTrustedProxies proxies = Proxies({QStringLiteral("127.0.0.1"), QStringLiteral("10.1.0.0/16")});
    QStringList told;
    proxies.setNotice([&told](const QString &text) { told << text; });
    const TTrustedProxies copy = proxies;
    const auto peer = [](const char *address) { return QHostAddress(QString::fromLatin1(address)); };
    for (int i = 0; i < 3; ++i) {
        copy.ClientOf(peer("127.0.0.1"), {"198.51.100.7"}, {"for=203.0.113.9"});
        proxies.ClientOf(peer("10.1.2.3"), {"198.51.100.7"}, {"for=unknown"});
        proxies.ClientOf(peer("10.1.2.4"), {"198.51.100.7"}, {"for=198.51.100.7"});
        proxies.ClientOf(peer("10.1.2.5"), {"198.51.100.7"}, {});
        proxies.ClientOf(peer("198.51.100.1"), {"198.51.100.7"}, {"for=203.0.113.9"});
    }
    ASSERT_EQ(told.size(), 2) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told[0].contains(QLatin1String("127.0.0.1"))) << told[0].toStdString();
    EXPECT_TRUE(told[1].contains(QLatin1String("10.1.2.3"))) << told[1].toStdString();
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

class TStandInBehindAProxy : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")};
    }
};

// The stand-in's log says once that a trusted proxy's requests carry both fields naming different clients,
// and so count as the proxy's own: the site sees why its computers share one address. It said nothing.
TEST_F(TStandInBehindAProxy, ItsLogSaysOnceWhenAProxysTwoFieldsDisagree)
{
    TRawConnection proxy(Server);
    ASSERT_TRUE(proxy.Connected);
    const QByteArray request =
        "GET / HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 198.51.100.7\r\nForwarded: for=203.0.113.9\r\n\r\n";
    proxy.Send(request + request + request);
    const QByteArray answers = proxy.ReadUntil(
        [](const QByteArray &received) { return received.count("HTTP/1.1 200 ") == 3; }, EventDeadlineMs);
    ASSERT_EQ(answers.count("HTTP/1.1 200 "), 3) << answers.toStdString();
    ASSERT_EQ(Server.Stop(), 0);
    const QString log = Server.ErrorOutput();
    EXPECT_EQ(log.count(QLatin1String("X-Forwarded-For")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("127.0.0.1 "))) << log.toStdString();
}
