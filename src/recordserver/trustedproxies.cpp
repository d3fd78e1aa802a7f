#include "recordserver/trustedproxies.h"

#include <QByteArrayView>

#include <algorithm>
#include <optional>

namespace {

// An IPv4-mapped IPv6 address is its IPv4 address: one computer is one address, however it came.
QHostAddress Plain(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 ipv4 =
        address.protocol() == QAbstractSocket::IPv6Protocol ? address.toIPv4Address(&mapped) : 0;
    return mapped ? QHostAddress(ipv4) : address;
}

bool IsDigits(QByteArrayView text, qsizetype most)
{
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An IPv4 address as four decimal numbers, or an IPv6 address without a zone; nothing for any other form
// (the shortened IPv4 forms, a name, a port).
std::optional<QHostAddress> StrictAddress(QByteArrayView text)
{
    if (text.contains(':')) {
        if (!std::all_of(text.begin(), text.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                       c == ':' || c == '.';
            }))
            return std::nullopt;
    } else {
        const QList<QByteArray> parts = text.toByteArray().split('.');
        if (parts.size() != 4 || !std::all_of(parts.begin(), parts.end(), [](const QByteArray &part) {
                return IsDigits(part, 3) && part.toInt() <= 255;
            }))
            return std::nullopt;
    }
    QHostAddress address;
    if (!address.setAddress(QString::fromLatin1(text)))
        return std::nullopt;
    return Plain(address);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView Trimmed(QByteArrayView text)
{
    while (!text.empty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.empty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

// The parts of a field's value between the separators, those in quoted strings left alone, trimmed.
QList<QByteArrayView> Split(QByteArrayView text, char separator)
{
    QList<QByteArrayView> parts;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || (text[i] == separator && !quoted)) {
            parts << Trimmed(text.sliced(start, i - start));
            start = i + 1;
        } else if (text[i] == '\\' && quoted) {
            ++i;
        } else if (text[i] == '"') {
            quoted = !quoted;
        }
    }
    return parts;
}

bool IsTokenCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// A token as it is, or a quoted string without its quotes and escapes; nothing for anything else.
std::optional<QByteArray> Value(QByteArrayView text)
{
    if (!text.empty() && text.front() != '"') {
        if (!std::all_of(text.begin(), text.end(), IsTokenCharacter))
            return std::nullopt;
        return text.toByteArray();
    }
    if (text.size() < 2 || text.back() != '"')
        return std::nullopt;
    QByteArray value;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '"')
            return std::nullopt;
        if (text[i] == '\\' && ++i + 1 >= text.size())
            return std::nullopt;
        value += text[i];
    }
    return value;
}

// The address of a Forwarded "for=" node: an IPv4 address or a bracketed IPv6 address, with or without a
// port. "unknown" and the obfuscated names tell no address.
std::optional<QHostAddress> NodeAddress(QByteArrayView node)
{
    qsizetype end = node.size();
    QByteArrayView address = node;
    if (node.startsWith('[')) {
        end = node.indexOf(']');
        if (end < 0)
            return std::nullopt;
        address = node.sliced(1, end - 1);
        ++end;
        if (!address.contains(':'))
            return std::nullopt;
    } else if (const qsizetype colon = node.indexOf(':'); colon >= 0) {
        end = colon;
        address = node.first(colon);
    }
    if (end < node.size() && (node[end] != ':' || !IsDigits(node.sliced(end + 1), 5)))
        return std::nullopt;
    return StrictAddress(address);
}

// The addresses X-Forwarded-For names, the nearest last; nothing when any part is not an address.
std::optional<QList<QHostAddress>> ForwardedForAddresses(const QByteArray &joined)
{
    QList<QHostAddress> addresses;
    for (const QByteArrayView part : Split(joined, ',')) {
        const std::optional<QHostAddress> address = StrictAddress(part);
        if (!address)
            return std::nullopt;
        addresses << *address;
    }
    return addresses;
}

// The "for=" addresses of Forwarded's elements, the nearest last; nothing when an element has none, or
// more than one, or cannot be read.
std::optional<QList<QHostAddress>> ForwardedAddresses(const QByteArray &joined)
{
    QList<QHostAddress> addresses;
    for (const QByteArrayView element : Split(joined, ',')) {
        std::optional<QHostAddress> client;
        for (const QByteArrayView pair : Split(element, ';')) {
            if (pair.empty())
                continue;
            const qsizetype equals = pair.indexOf('=');
            if (equals <= 0 || !std::all_of(pair.begin(), pair.begin() + equals, IsTokenCharacter))
                return std::nullopt;
            const std::optional<QByteArray> value = Value(pair.sliced(equals + 1));
            if (!value)
                return std::nullopt;
            if (pair.first(equals).compare("for", Qt::CaseInsensitive) != 0)
                continue;
            if (client)
                return std::nullopt;
            client = NodeAddress(*value);
            if (!client)
                return std::nullopt;
        }
        if (!client)
            return std::nullopt;
        addresses << *client;
    }
    return addresses;
}

} // namespace

bool TTrustedProxies::Add(const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const std::optional<QHostAddress> address = StrictAddress(text.left(slash).toLatin1());
    if (!address)
        return false;
    const int longest = address->protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
    int prefix = longest;
    if (slash >= 0) {
        const QByteArray length = text.mid(slash + 1).toLatin1();
        if (!IsDigits(length, 3) || length.toInt() > longest)
            return false;
        prefix = length.toInt();
    }
    FNetworks.append({*address, prefix});
    return true;
}

bool TTrustedProxies::Trusts(const QHostAddress &address) const
{
    const QHostAddress plain = Plain(address);
    return std::any_of(FNetworks.begin(), FNetworks.end(), [&](const std::pair<QHostAddress, int> &network) {
        return plain.isInSubnet(network.first, network.second);
    });
}

QHostAddress TTrustedProxies::ClientOf(const QHostAddress &peer, const QList<QByteArray> &forwardedFor,
                                       const QList<QByteArray> &forwarded) const
{
    if (!Trusts(peer) || (forwardedFor.isEmpty() && forwarded.isEmpty()))
        return peer;
    const std::optional<QHostAddress> byForwardedFor =
        forwardedFor.isEmpty() ? std::nullopt : NamedClient(ForwardedForAddresses(forwardedFor.join(',')));
    const std::optional<QHostAddress> byForwarded =
        forwarded.isEmpty() ? std::nullopt : NamedClient(ForwardedAddresses(forwarded.join(',')));
    if (forwarded.isEmpty())
        return byForwardedFor.value_or(peer);
    if (forwardedFor.isEmpty())
        return byForwarded.value_or(peer);
    if (byForwardedFor && byForwarded && *byForwardedFor == *byForwarded)
        return *byForwardedFor;
    TellDisagreement(peer);
    return peer;
}

std::optional<QHostAddress>
TTrustedProxies::NamedClient(const std::optional<QList<QHostAddress>> &addresses) const
{
    if (!addresses || addresses->isEmpty())
        return std::nullopt;
    // Each proxy adds the address it was reached from on the right: the last one that no trusted proxy
    // added is the client's. When every one is a proxy's, the farthest is.
    for (qsizetype i = addresses->size() - 1; i > 0; --i)
        if (!Trusts(addresses->at(i)))
            return addresses->at(i);
    return addresses->first();
}

void TTrustedProxies::setNotice(std::function<void(const QString &text)> notice)
{
    FNotices->Notice = std::move(notice);
}

void TTrustedProxies::TellDisagreement(const QHostAddress &peer) const
{
    const QHostAddress proxy = Plain(peer);
    if (!FNotices->Notice || FNotices->Told.contains(proxy) || FNotices->Told.size() >= MostToldProxies)
        return;
    FNotices->Told.insert(proxy);
    FNotices->Notice(QStringLiteral("The trusted proxy %1 sends requests whose X-Forwarded-For and Forwarded "
                                    "fields do not name the same client: each such request counts as the "
                                    "proxy's own address, not its computer's. Have the proxy set one of the "
                                    "fields, or both to the same client. (Said once for each proxy.)")
                         .arg(proxy.toString()));
}
