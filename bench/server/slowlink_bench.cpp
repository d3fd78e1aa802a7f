// Opening a record of 1999 days (2.2 MB of XML) from the stand-in record server through a relay that lets
// 10 Mbit/s through each way, as a clinic's link to its server often is, with the program's open call: the
// bytes that cross the link toward the client in each opening, and its time. With the answer in gzip as the
// client asks for it, and as it went before the client asked (the relay takes the request's Accept-Encoding
// out). Then the same on loopback without a limit, and the coding and decoding of that answer alone: what the
// coding costs where the link is fast.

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

namespace {

constexpr qint64 TenMbitPerSecond = 10 * 1000 * 1000 / 8;

// A relay on 127.0.0.1 to the server's port that lets a number of bytes a second through each way, and
// counts them.
class TThrottledRelay : public QObject
{
public:
    // No limit at 0. Without gzip the request's Accept-Encoding is taken out, as a client that does not ask.
    TThrottledRelay(quint16 serverPort, qint64 bytesPerSecond, bool gzip)
        : FServerPort(serverPort), FRate(bytesPerSecond), FGzip(gzip)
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
    if (!server.Start({QStringLiteral("--register-on-logon")})) {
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

    TThrottledRelay relay(static_cast<quint16>(QUrl(server.SOAPAddress()).port()), rate, gzip);
    auto slow = std::make_shared<TROHTTPChannel>();
    slow->setTargetURL(relay.Url(QStringLiteral("/SOAP")));
    TInternetPersonalDetails entry;
    entry.InternetRecordId = recordId;
    qint64 openings = 0;
    for (auto _ : state) {
        TSpirometryRecordContainer opened;
        if (!Run(format, slow, std::make_shared<TCallOpenSpirometryRecord>(entry, opened),
                 std::make_shared<TServiceTelvoProxy>()) ||
            opened.Locked()->Timeline()->ReadingsOnlyCount() !=
                record->Locked()->Timeline()->ReadingsOnlyCount()) {
            state.SkipWithError("the record was not opened whole");
            break;
        }
        ++openings;
    }
    state.counters["bytes_to_client"] =
        benchmark::Counter(static_cast<double>(relay.BytesToClient) / std::max<qint64>(openings, 1));
    ClearLoginInfo();
    server.Stop();
}
BENCHMARK(OpenOf1999Days)
    ->ArgNames({"gzip", "link_bytes_per_s"})
    ->Args({0, TenMbitPerSecond})
    ->Args({1, TenMbitPerSecond})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(5)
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

// Argument: zlib's level.
void CodingOf1999DaysAnswer(benchmark::State &state)
{
    const QByteArray answer = AnswerOf1999Days();
    qsizetype coded = 0;
    for (auto _ : state)
        coded = GzipCompress(answer, static_cast<int>(state.range(0))).size();
    state.counters["bytes"] = static_cast<double>(answer.size());
    state.counters["coded_bytes"] = static_cast<double>(coded);
}
BENCHMARK(CodingOf1999DaysAnswer)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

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
