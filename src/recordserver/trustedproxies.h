#pragma once
// The reverse proxies in front of the stand-in whose word on a request's client is taken. A request that
// comes from one of them names its client in X-Forwarded-For (the last address that is not a trusted proxy,
// walking from the right) or in Forwarded ("for="), or in both alike, and every rule that goes by the
// client's address sees that computer, not the proxy. From any other peer the fields are ignored: anyone may
// write them.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class TTrustedProxies
{
public:
    // An address, or an address with the length of its prefix ("10.1.0.0/16", "::1/128"); false, keeping
    // nothing, for anything else.
    bool Add(const QString &text);
    bool Empty() const { return FNetworks.isEmpty(); }
    bool Trusts(const QHostAddress &address) const;

    // The client address of a request from the peer, given the values of its X-Forwarded-For and Forwarded
    // fields (each field's lines in the order they came). The peer's own address when it is not trusted,
    // when neither field is there, when a field cannot be read strictly, and when both are there and do not
    // name the same client: a proxy may write one of them and pass on the other as a client wrote it, and
    // which is whose cannot be told. A client that writes one to agree with what its proxy writes can only
    // name itself.
    QHostAddress ClientOf(const QHostAddress &peer, const QList<QByteArray> &forwardedFor,
                          const QList<QByteArray> &forwarded) const;

    // Where the site is told of a trusted proxy whose requests carry both fields naming different clients,
    // once for each proxy, it and its copies together: the server's log. Nowhere until it is set.
    void setNotice(std::function<void(const QString &text)> notice);

private:
    // The proxies told of, the first few hundred: a site has a handful.
    struct TNotices
    {
        std::function<void(const QString &text)> Notice;
        QSet<QHostAddress> Told;
    };
    static constexpr qsizetype MostToldProxies = 256;

    // The client the addresses of one field name, read as ClientOf says; nothing when they cannot be read.
    std::optional<QHostAddress> NamedClient(const std::optional<QList<QHostAddress>> &addresses) const;
    void TellDisagreement(const QHostAddress &peer) const;

    QList<std::pair<QHostAddress, int>> FNetworks;
    std::shared_ptr<TNotices> FNotices = std::make_shared<TNotices>();
};
