#include "recordserver/answercompression.h"

#include "protocol/gzipcoding.h"
#include "recordserver/recordserverfront.h"

#include <algorithm>
#include <optional>

namespace {

// zlib's fastest level: a 2 MB record codes in a few milliseconds to nearly the size the default level
// gives.
constexpr int AnswerLevel = 1;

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

void CodeForClient(THttpReplyOut &reply, bool acceptsGzip)
{
    reply.Vary = "Accept-Encoding";
    if (!acceptsGzip || reply.Body.size() <= LeastCodedAnswerBytes)
        return;
    QByteArray coded = GzipCompress(reply.Body, AnswerLevel);
    if (coded.isEmpty())
        return;
    reply.Body = std::move(coded);
    reply.ContentEncoding = "gzip";
}
