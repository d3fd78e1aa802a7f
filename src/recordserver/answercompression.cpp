#include "recordserver/answercompression.h"

#include "protocol/gzipcoding.h"
#include "recordserver/recordserverfront.h"

#include <QNetworkInterface>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// zlib's fastest level: a 2 MB record codes in a few milliseconds to nearly the size the default level
// gives.
constexpr int AnswerLevel = 1;

// The coders of the answers, kept while the server runs, as many as code at once: each coding takes one and
// gives it back, whichever thread it runs on, so that a worker thread that ends (the pool's idle ones do)
// leaves its coder, zlib's state and its room, to the next answer.
class TKeptDeflaters
{
public:
    std::unique_ptr<TGzipDeflater> Take()
    {
        const std::lock_guard lock(FMutex);
        if (FFree.empty())
            return std::make_unique<TGzipDeflater>(AnswerLevel);
        std::unique_ptr<TGzipDeflater> deflater = std::move(FFree.back());
        FFree.pop_back();
        return deflater;
    }

    void GiveBack(std::unique_ptr<TGzipDeflater> deflater)
    {
        const std::lock_guard lock(FMutex);
        FFree.push_back(std::move(deflater));
    }

private:
    std::mutex FMutex;
    std::vector<std::unique_ptr<TGzipDeflater>> FFree;
};

QByteArray Coded(const QByteArray &bytes)
{
    static TKeptDeflaters kept;
    std::unique_ptr<TGzipDeflater> deflater = kept.Take();
    QByteArray coded = deflater->Code(bytes);
    kept.GiveBack(std::move(deflater));
    return coded;
}

// The weight of a coding's element ("gzip;q=0.5"): 1 without one, 0 for a weight that is not a number.
double Weight(const QByteArray &parameters)
{
    for (const QByteArray &parameter : parameters.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.size() < 2 || trimmed.left(2).compare("q=", Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const double weight = trimmed.mid(2).trimmed().toDouble(&ok);
        return ok ? weight : 0;
    }
    return 1;
}

} // namespace

bool AcceptsGzip(const QByteArray &acceptEncoding)
{
    std::optional<double> gzip;
    std::optional<double> any;
    for (const QByteArray &element : acceptEncoding.split(',')) {
        const qsizetype semicolon = element.indexOf(';');
        const QByteArray coding = (semicolon < 0 ? element : element.left(semicolon)).trimmed();
        const double weight = semicolon < 0 ? 1 : Weight(element.mid(semicolon + 1));
        if (coding.compare("gzip", Qt::CaseInsensitive) == 0 ||
            coding.compare("x-gzip", Qt::CaseInsensitive) == 0)
            gzip = std::max(gzip.value_or(0), weight);
        else if (coding == "*")
            any = std::max(any.value_or(0), weight);
    }
    return gzip.value_or(any.value_or(0)) > 0;
}

bool IsThisMachine(const QHostAddress &address)
{
    // An IPv4 address written as an IPv6 one is that IPv4 address.
    bool ipv4 = false;
    const QHostAddress plain(address.toIPv4Address(&ipv4));
    const QHostAddress &own = ipv4 ? plain : address;
    return own.isLoopback() || QNetworkInterface::allAddresses().contains(own);
}

void CodeForClient(THttpReplyOut &reply, bool acceptsGzip, const QHostAddress &directPeer)
{
    reply.Vary = "Accept-Encoding";
    if (!acceptsGzip || reply.Body.size() <= LeastCodedAnswerBytes ||
        (!directPeer.isNull() && IsThisMachine(directPeer)))
        return;
    QByteArray coded = Coded(reply.Body);
    if (coded.isEmpty())
        return;
    reply.Body = std::move(coded);
    reply.ContentEncoding = "gzip";
}
