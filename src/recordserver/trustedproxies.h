#pragma once
// The reverse proxies in front of the stand-in whose word on a request's client is taken. A request that
// comes from one of them names its client in X-Forwarded-For (the last address that is not a trusted proxy,
// walking from the right) or in Forwarded ("for="), and every rule that goes by the client's address sees
// that computer, not the proxy. From any other peer the fields are ignored: anyone may write them.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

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
    // when neither field is there, when a field cannot be read strictly, and when both are there: a proxy
    // writes one of them, so the other came from a client, and which is whose cannot be told.
    QHostAddress ClientOf(const QHostAddress &peer, const QList<QByteArray> &forwardedFor,
                          const QList<QByteArray> &forwarded) const;

private:
    QList<std::pair<QHostAddress, int>> FNetworks;
};
