// What a server spends reading a large request: whole, against its header alone (all it reads before it
// knows whose request it is), and an element of millions of attributes, which is refused before it is
// parsed. Each against junk of the same size, refused at its first byte.

#include "server/roexceptions.h"
#include "server/romessage.h"

#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype LargeBytes = 58 * 1024 * 1024;

QByteArray SOAPAround(const QString &service, const QString &operation, const QByteArray &inside)
{
    const QByteArray body = TROSOAPMessage().Encode(RORequest(QUuid::createUuid(), service, operation));
    const QByteArray end = "</" + operation.toLatin1() + ">";
    return QByteArray(body).replace(end, inside + end);
}

const QByteArray &LargeSave()
{
    static const QByteArray bytes =
        SOAPAround(QStringLiteral("servicetelvo"), QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"),
                   "<txf>" + QByteArray(LargeBytes, 'A') + "</txf>");
    return bytes;
}

const QByteArray &AttributeBomb()
{
    static const QByteArray bytes = SOAPAround(QStringLiteral("servicelogin"), QStringLiteral("responding"),
                                               "<x" + QByteArray(" a=\"\"").repeated(LargeBytes / 5) + "/>");
    return bytes;
}

void Read(benchmark::State &state, const QByteArray &bytes, bool headerOnly)
{
    const TROSOAPMessage format;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(headerOnly ? format.DecodeRequestHeader(bytes)
                                                : format.Decode(bytes, TROMessageKind::mkRequest));
        } catch (const EROReadError &) {
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadJunk(benchmark::State &state)
{
    static const QByteArray junk(LargeBytes, 'x');
    Read(state, junk, false);
}

void BM_ReadSaveWhole(benchmark::State &state)
{
    Read(state, LargeSave(), false);
}

void BM_ReadSaveHeader(benchmark::State &state)
{
    Read(state, LargeSave(), true);
}

void BM_ReadAttributeBomb(benchmark::State &state)
{
    Read(state, AttributeBomb(), false);
}

} // namespace

BENCHMARK(BM_ReadJunk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSaveWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSaveHeader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAttributeBomb)->Unit(benchmark::kMillisecond);
