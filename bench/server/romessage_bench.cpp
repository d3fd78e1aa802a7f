// What a server spends reading a large request: whole, against its header alone (all it reads before it
// knows whose request it is), and an element of millions of attributes, which is refused before it is
// parsed. Each against junk of the same size, refused at its first byte.
//
// Then each side's share of the two commonest exchanges, in SOAP as the program sends: a search's answer
// of 500 records (the server writes it, the client reads it into its array) and the save of a 56-day
// record of 62 KB (the client writes it, the server reads the record's bytes out of it).

#include "protocol/rochannel.h"
#include "protocol/roexceptions.h"
#include "protocol/romessage.h"
#include "protocol/roproxy.h"
#include "protocol/telvo_intf_types.h"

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

constexpr int SearchRecords = 500;
constexpr qsizetype ShortRecordBytes = 62 * 1024;

TROMessageContent SearchAnswer()
{
    ttelvoopenfiles files;
    for (int i = 0; i < SearchRecords; ++i) {
        ttelvoopenfile *file = files.Add();
        file->recordid = 1000 + i;
        file->startdate = EncodeDateTime(2019, 1, 7, 0, 0, 0, 0) + i;
        file->enddate = file->startdate + 1998 + 0.999;
    }
    TROMessageContent answer = ROAnswer(RORequest(QUuid::createUuid(), QStringLiteral("servicetelvo"),
                                                  QStringLiteral("searchbycurrentuser")));
    answer.Parameters.Add(TROValue::Boolean(QStringLiteral("Result"), true));
    answer.Parameters.Add(files.ToValue(QStringLiteral("records")));
    answer.Parameters.Add(ttelvosays().ToValue(QStringLiteral("messageforuser")));
    return answer;
}

// Record-like text: the base64 coding costs the same whatever the bytes are.
QByteArray ShortRecord()
{
    const QByteArray day = "<day date=\"2024-01-08\"><reading time=\"08:00\" pef=\"512\"/></day>\n";
    return day.repeated(ShortRecordBytes / day.size() + 1).left(ShortRecordBytes);
}

TROMessageContent SaveRequest()
{
    TROMessageContent request = RORequest(QUuid::createUuid(), QStringLiteral("servicetelvo"),
                                          QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    request.Parameters.Add(TROValue::Binary(QStringLiteral("txf"), ShortRecord()));
    return request;
}

void BM_WriteSearchAnswer(benchmark::State &state)
{
    const TROSOAPMessage format;
    const TROMessageContent answer = SearchAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(format.Encode(answer));
}

void BM_ReadSearchAnswer(benchmark::State &state)
{
    const TROSOAPMessage format;
    TROHttpAnswer answer;
    answer.Status = 200;
    answer.Body = format.Encode(SearchAnswer());
    for (auto _ : state) {
        const TROValue values = ROReadAnswer(format, answer, QStringLiteral("searchbycurrentuser"));
        const std::unique_ptr<ttelvoopenfiles> files =
            ttelvoopenfiles::FromValue(values.Optional(QStringLiteral("records")));
        if (files->Count() != SearchRecords)
            state.SkipWithError("Records were lost");
    }
    state.SetBytesProcessed(state.iterations() * answer.Body.size());
}

void BM_WriteSaveRequest(benchmark::State &state)
{
    const TROSOAPMessage format;
    const TROMessageContent request = SaveRequest();
    for (auto _ : state)
        benchmark::DoNotOptimize(format.Encode(request));
    state.SetBytesProcessed(state.iterations() * ShortRecordBytes);
}

void BM_ReadSaveRequest(benchmark::State &state)
{
    const TROSOAPMessage format;
    const QByteArray bytes = format.Encode(SaveRequest());
    for (auto _ : state) {
        format.DecodeRequestHeader(bytes);
        const TROMessageContent request = format.Decode(bytes, TROMessageKind::mkRequest);
        if (request.Parameters.Required(QStringLiteral("txf")).AsBinary().size() != ShortRecordBytes)
            state.SkipWithError("The record was not read whole");
    }
    state.SetBytesProcessed(state.iterations() * ShortRecordBytes);
}

} // namespace

BENCHMARK(BM_ReadJunk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSaveWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSaveHeader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAttributeBomb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSearchAnswer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSearchAnswer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteSaveRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSaveRequest)->Unit(benchmark::kMicrosecond);
