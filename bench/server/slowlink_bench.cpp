// Opening a record of 1999 days (2.2 MB of XML) from the stand-in record server through a relay that lets
// 10 Mbit/s through each way, as a clinic's link to its server often is, with the program's open call: the
// bytes that cross the link toward the client in each opening, its time, and the server's processor time and
// fresh pages for it. The relay stands for the link to a computer elsewhere: the stand-in trusts it as a
// proxy, and it names that computer (X-Forwarded-For). With the answer in gzip as the client asks for it, and
// as it went before the client asked (the relay takes the request's Accept-Encoding out). Then the same
// through a link of 1 Gbit/s; and on loopback without a limit, the relay naming no other computer, so that
// the client is the server's own machine and its answers go uncoded. And the coding and decoding of that
// answer alone: what the coding costs where the link is fast.

#include "protocol/gzipcoding.h"
#include "protocol/rochannel.h"
#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservercallasync.h"
#include "server/utelvoservermessages.h"
#include "server/utelvoservermessages_records.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/recordserverprocess.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr qint64 TenMbitPerSecond = 10 * 1000 * 1000 / 8;
constexpr qint64 OneGbitPerSecond = 1000 * 1000 * 1000 / 8;

// A relay on 127.0.0.1 to the server's port that lets a number of bytes a second through each way, and
// counts them.
class TThrottledRelay : public QObject
{
public:
    // No limit at 0. Without gzip the request's Accept-Encoding is taken out, as a client that does not ask.
    // With a client given, each request names it (X-Forwarded-For), as a proxy in front of the server does.
    TThrottledRelay(quint16 serverPort, qint64 bytesPerSecond, bool gzip, const QByteArray &client)
        : FServerPort(serverPort), FRate(bytesPerSecond), FGzip(gzip), FClient(client)
    {
        FListener.listen(QHostAddress::LocalHost, 0);
        connect(&FListener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = FListener.nextPendingConnection())
                Pair(client);
        });
        FClock.start();
        FTick.setTimerType(Qt::PreciseTimer);
        connect(&FTick, &QTimer::timeout, this, &TThrottledRelay::Pass);
        FTick.start(1);
    }

    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FListener.serverPort()).arg(path);
    }

    qint64 BytesToClient = 0;

private:
    struct TPipe
    {
        QPointer<QTcpSocket> To;
        QByteArray Waiting;
        qint64 *Count = nullptr;
    };

    void Pair(QTcpSocket *client)
    {
        client->setParent(this);
        auto *server = new QTcpSocket(this);
        server->connectToHost(QHostAddress::LocalHost, FServerPort);
        for (QTcpSocket *socket : {client, server})
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto up = std::make_shared<TPipe>(TPipe{server, {}, &FBytesToServer});
        auto down = std::make_shared<TPipe>(TPipe{client, {}, &BytesToClient});
        FPipes.push_back(up);
        FPipes.push_back(down);
        connect(client, &QIODevice::readyRead, this, [this, client, up] {
            QByteArray bytes = client->readAll();
            if (!FGzip)
                bytes.replace("Accept-Encoding: gzip\r\n", "");
            if (!FClient.isEmpty())
                bytes.replace("\r\nHost: ", "\r\nX-Forwarded-For: " + FClient + "\r\nHost: ");
            up->Waiting += bytes;
            Pass();
        });
        connect(server, &QIODevice::readyRead, this, [this, server, down] {
            down->Waiting += server->readAll();
            Pass();
        });
        connect(client, &QAbstractSocket::disconnected, server, &QAbstractSocket::disconnectFromHost);
        connect(server, &QAbstractSocket::disconnected, client, &QAbstractSocket::disconnectFromHost);
    }

    // Lets through what the rate allows since the last pass, a little at a time.
    void Pass()
    {
        const qint64 now = FClock.nsecsElapsed();
        const double allowed = FRate > 0 ? static_cast<double>(FRate) * (now - FLast) / 1e9 : 1e18;
        FLast = now;
        // A link holds little: an idle moment gives no burst.
        FBudget = std::min(FBudget + allowed, FRate > 0 ? static_cast<double>(FRate) / 100 : 1e18);
        for (const auto &pipe : FPipes) {
            if (!pipe->To || pipe->Waiting.isEmpty())
                continue;
            const qsizetype bytes =
                std::min<qsizetype>(pipe->Waiting.size(), static_cast<qsizetype>(FBudget));
            if (bytes <= 0)
                continue;
            pipe->To->write(pipe->Waiting.left(bytes));
            pipe->Waiting.remove(0, bytes);
            *pipe->Count += bytes;
            FBudget -= static_cast<double>(bytes);
        }
    }

    QTcpServer FListener;
    const quint16 FServerPort;
    const qint64 FRate;
    const bool FGzip;
    const QByteArray FClient;
    QElapsedTimer FClock;
    QTimer FTick;
    qint64 FLast = 0;
    double FBudget = 0;
    qint64 FBytesToServer = 0;
    std::vector<std::shared_ptr<TPipe>> FPipes;
};

// Runs the call through the program's runner; whether it succeeded.
bool Run(const std::shared_ptr<IROMessage> &format, const std::shared_ptr<IROTransportChannel> &channel,
         std::shared_ptr<ITelvoServerProcessMessage> call, std::shared_ptr<ITelvoServerCreateProxy> proxy)
{
    TRecordingSink sink;
    TTelvoServerAsyncCall runner(sink, format, channel, std::move(call), std::move(proxy));
    runner.callMessage(nullptr);
    return runner.WasCallSuccessfull();
}

// Arguments: 1 when the client asks for gzip; the link's bytes a second, 0 for none.
void OpenOf1999Days(benchmark::State &state)
{
    const bool gzip = state.range(0) != 0;
    const qint64 rate = state.range(1);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    TRecordServerProcess server;
    server.setLogRequests(false);
    QStringList arguments = {QStringLiteral("--register-on-logon")};
    if (rate > 0)
        arguments << QStringLiteral("--trusted-proxy") << QStringLiteral("127.0.0.1");
    if (!server.Start(arguments)) {
        state.SkipWithError(server.Error().toStdString().c_str());
        return;
    }
    auto format = std::make_shared<TROSOAPMessage>();
    auto direct = std::make_shared<TROHTTPChannel>();
    direct->setTargetURL(server.SOAPAddress());
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Long"), QStringLiteral("Record"), QStringLiteral("L1")).Days(1999);
    const auto record = builder.Build();
    std::unique_ptr<ttelvosays> says;
    int32_t recordId = -1;
    int32_t patientId = -1;
    if (!Run(format, direct,
             std::make_shared<TCallLogin>(QStringLiteral("bench@telvo.invalid"), QStringLiteral("Bench 1"),
                                          TelvoClientVersion, nullptr),
             std::make_shared<TServiceAuthenticationProxy>()) ||
        !Tservicetelvo_Proxy(format, direct)
             .SaveSerialSpirometryRecordUnEncrypted(AnonymousRecordText(*record), says, recordId,
                                                    patientId)) {
        state.SkipWithError("the record was not put on the server");
        return;
    }

    TThrottledRelay relay(static_cast<quint16>(QUrl(server.SOAPAddress()).port()), rate, gzip,
                          rate > 0 ? QByteArray("192.0.2.10") : QByteArray());
    auto slow = std::make_shared<TROHTTPChannel>();
    slow->setTargetURL(relay.Url(QStringLiteral("/SOAP")));
    TInternetPersonalDetails entry;
    entry.InternetRecordId = recordId;
    const auto open = [&] {
        TSpirometryRecordContainer opened;
        return Run(format, slow, std::make_shared<TCallOpenSpirometryRecord>(entry, opened),
                   std::make_shared<TServiceTelvoProxy>()) &&
               opened.Locked()->Timeline()->ReadingsOnlyCount() ==
                   record->Locked()->Timeline()->ReadingsOnlyCount();
    };
    // The first opening is not counted: what the server makes once (its threads' first memory, a coder) is
    // not what each opening costs.
    if (!open()) {
        state.SkipWithError("the record was not opened whole");
        return;
    }
    const qint64 firstBytes = relay.BytesToClient;
    qint64 openings = 0;
    const double cpu = server.CpuSeconds();
    const qint64 faults = server.MinorPageFaults();
    for (auto _ : state) {
        if (!open()) {
            state.SkipWithError("the record was not opened whole");
            break;
        }
        ++openings;
    }
    const double per = static_cast<double>(std::max<qint64>(openings, 1));
    state.counters["bytes_to_client"] =
        benchmark::Counter(static_cast<double>(relay.BytesToClient - firstBytes) / per);
    state.counters["server_cpu_ms"] = benchmark::Counter((server.CpuSeconds() - cpu) * 1000 / per);
    state.counters["server_page_faults"] =
        benchmark::Counter(static_cast<double>(server.MinorPageFaults() - faults) / per);
    ClearLoginInfo();
    server.Stop();
}
BENCHMARK(OpenOf1999Days)
    ->ArgNames({"gzip", "link_bytes_per_s"})
    ->Args({0, TenMbitPerSecond})
    ->Args({1, TenMbitPerSecond})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// On loopback, and through a link of a clinic's own network (where what the coding costs the server shows
// beside what it saves), an opening takes a few tens of milliseconds: more of them, for the processor time
// counted in the system's ticks of 10 ms.
BENCHMARK(OpenOf1999Days)
    ->ArgNames({"gzip", "link_bytes_per_s"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, OneGbitPerSecond})
    ->Args({1, OneGbitPerSecond})
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The opening's answer as the stand-in writes it in SOAP.
QByteArray AnswerOf1999Days()
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Long"), QStringLiteral("Record"), QStringLiteral("L1")).Days(1999);
    TROMessageContent answer = ROAnswer(RORequest(QUuid::createUuid(), QStringLiteral("servicetelvo"),
                                                  QStringLiteral("getspirometryrecord")));
    answer.Parameters.Add(TROValue::Boolean(QStringLiteral("Result"), true));
    answer.Parameters.Add(TROValue::Binary(QStringLiteral("txf"), AnonymousRecordText(*builder.Build())));
    return TROSOAPMessage().Encode(answer);
}

// The page faults of the calling thread so far that needed no reading from the disk: one for each page of
// fresh memory it first touches.
qint64 ThreadPageFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Arguments: zlib's level; 1 to code with a coder kept from one answer to the next, as the stand-in does, 0
// with one made for each answer.
void CodingOf1999DaysAnswer(benchmark::State &state)
{
    const QByteArray answer = AnswerOf1999Days();
    const int level = static_cast<int>(state.range(0));
    TGzipDeflater kept(level);
    qsizetype coded = 0;
    const qint64 faults = ThreadPageFaults();
    for (auto _ : state)
        coded = (state.range(1) != 0 ? kept.Code(answer) : GzipCompress(answer, level)).size();
    state.counters["bytes"] = static_cast<double>(answer.size());
    state.counters["coded_bytes"] = static_cast<double>(coded);
    state.counters["page_faults"] = benchmark::Counter(static_cast<double>(ThreadPageFaults() - faults),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(CodingOf1999DaysAnswer)
    ->ArgNames({"level", "kept_coder"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({6, 1})
    ->Unit(benchmark::kMillisecond);

void DecodingOf1999DaysAnswer(benchmark::State &state)
{
    const QByteArray coded = GzipCompress(AnswerOf1999Days(), 1);
    for (auto _ : state) {
        TGzipInflater inflater;
        QByteArray decoded;
        inflater.Take(coded, decoded, 64 * 1024 * 1024);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(DecodingOf1999DaysAnswer)->Unit(benchmark::kMillisecond);

} // namespace
