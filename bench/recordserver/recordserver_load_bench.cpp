// The stand-in record server under a site's load: clients on threads of their own, each with its own
// log-on, saving and searching through the program's own proxies (SOAP, as the program sends) over
// loopback, against a fresh server and database for each run. Every save is fetched again after the run
// and compared byte for byte with what the server stores for it.
//
// SQLite always; PostgreSQL too when the PG* variables name a cluster: bench/recordserver/load runs the
// program under pg_virtualenv with fsync on. The mix, per 10 operations: 4 saves of a 56-day record, 1 of
// a 1999-day record and 5 "searchbycurrentuser".

#include "foundation/sysutils.h"
#include "protocol/rochannel.h"
#include "protocol/roexceptions.h"
#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"
#include "record/uobjects_record.h"
#include "record/xmlvalues.h"
#include "recordserver/receivedrecord.h"
#include "recordserver/recordservice.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages.h"
#include "support/recordbuilder.h"
#include "support/recordserverprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int MixOperations = 960;

// A record of the weeks given as the program sends it: without the patient's identity, the workplace as
// its digest.
QByteArray RecordTxf(int weeks)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H123"));
    builder.Weeks(weeks);
    builder.Demographic().setWorkplace(WorkplaceDigest(QStringLiteral("Acme Ltd")));
    const std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("serialspirometryrecords");
    record->Saveable()->AddNodes(root);
    TSpirometryRecordReadOnly::RemoveIdentifiableNodes(document);
    RemoveEmptyElements(root);
    return XMLDocumentToBytes(document, false);
}

// 56 and 1999 days (8 and 286 weeks).
const QByteArray &ShortRecord()
{
    static const QByteArray txf = RecordTxf(8);
    return txf;
}

const QByteArray &LongRecord()
{
    static const QByteArray txf = RecordTxf(286);
    return txf;
}

// What the server stores for a record saved under the ids.
QByteArray StoredText(const QByteArray &txf, int32_t recordId, int32_t patientId)
{
    TReceivedRecord received;
    received.Read(txf);
    return received.StoredText(recordId, patientId);
}

// A stand-in of its own with a database of its own: a new SQLite file, or a new PostgreSQL database in the
// cluster that the PG* variables name.
class TLoadServer
{
public:
    explicit TLoadServer(bool postgresql)
    {
        QStringList arguments{QStringLiteral("--register-on-logon")};
        if (postgresql) {
            const QString database = NewPostgreSQLDatabase();
            if (database.isEmpty())
                return;
            FProcess.setEnvironmentValue(QStringLiteral("PGDATABASE"), database);
            arguments << QStringLiteral("--postgresql");
        }
        FProcess.setLogRequests(false);
        if (!FProcess.Start(arguments))
            FError = FProcess.Error();
    }
    ~TLoadServer() { FProcess.Stop(); }

    const QString &Error() const { return FError; }
    QString Address() const { return FProcess.SOAPAddress(); }
    double CpuSeconds() const { return FProcess.CpuSeconds(); }
    double EventLoopCpuSeconds() const { return FProcess.EventLoopCpuSeconds(); }
    double ThreadsCpuSeconds(const QString &name) const { return FProcess.ThreadsCpuSeconds(name); }
    qint64 PeakMemoryBytes() const { return FProcess.PeakMemoryBytes(); }

private:
    QString NewPostgreSQLDatabase()
    {
        if (qEnvironmentVariableIsEmpty("PGPORT")) {
            FError = QStringLiteral("No PostgreSQL cluster: run bench/recordserver/load.");
            return QString();
        }
        static int made = 0;
        const QString name =
            QStringLiteral("telvobench%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        const QString connection = QUuid::createUuid().toString();
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            if (!database.open() || !QSqlQuery(database).exec(QStringLiteral("CREATE DATABASE ") + name))
                FError = QStringLiteral("Cannot make a PostgreSQL database: ") + database.lastError().text();
        }
        QSqlDatabase::removeDatabase(connection);
        return FError.isEmpty() ? name : QString();
    }

    TRecordServerProcess FProcess;
    QString FError;
};

// One clinician's program: its own identity and log-on; made and used on one thread.
class TLoadClient
{
public:
    explicit TLoadClient(const QString &address)
        : FChannel(std::make_shared<TROHTTPChannel>()), FMessage(std::make_shared<TROSOAPMessage>()),
          FLogin(FMessage, FChannel), FTelvo(FMessage, FChannel)
    {
        FMessage->setClientID(QUuid::createUuid());
        FChannel->setTargetURL(address);
    }

    // The users all log on at once from one address, as behind a clinic's NAT: a log-on that the server
    // refuses as busy ends the run, which would otherwise measure fewer users than it names.
    bool LogOn(const QString &email)
    {
        std::unique_ptr<ttelvologininfo> info;
        return FLogin.login(email, EncryptedLogonPassword(QStringLiteral("secret")), 2, info);
    }

    struct TSaved
    {
        QByteArray Txf;
        int32_t RecordId = -1;
        int32_t PatientId = -1;
    };
    TSaved Save(const QByteArray &txf)
    {
        std::unique_ptr<ttelvosays> says;
        TSaved saved{txf};
        if (!FTelvo.SaveSerialSpirometryRecordUnEncrypted(txf, says, saved.RecordId, saved.PatientId))
            throw Exception(QStringLiteral("The save was refused: ") + (says ? says->text : QString()));
        return saved;
    }

    int Search()
    {
        std::unique_ptr<ttelvoopenfiles> records;
        std::unique_ptr<ttelvosays> says;
        if (!FTelvo.searchbycurrentuser(records, says))
            throw Exception(QStringLiteral("The search was refused"));
        return records ? records->Count() : 0;
    }

    QByteArray Open(int32_t recordId)
    {
        Binary txf;
        std::unique_ptr<ttelvosays> says;
        FTelvo.getspirometryrecord(recordId, txf, says);
        return txf.value_or(QByteArray());
    }

private:
    std::shared_ptr<TROHTTPChannel> FChannel;
    std::shared_ptr<IROMessage> FMessage;
    Tservicelogin_Proxy FLogin;
    Tservicetelvo_Proxy FTelvo;
};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

struct TMixFigures
{
    // From the users' start until every one has logged on.
    double LogOnSeconds = 0;
    double Seconds = 0;
    // The server's processor time over the measured part, and its peak memory at its end.
    double ServerCpuSeconds = 0;
    // Of which its event loop's, its store's connections' and SQLite's one writer's.
    double LoopCpuSeconds = 0;
    double StoreCpuSeconds = 0;
    double WriterCpuSeconds = 0;
    qint64 ServerPeakBytes = 0;
    std::vector<double> All;
    std::vector<double> ShortSaves;
    std::vector<double> Searches;
    std::vector<double> LongSaves;
    QString Error;
};

// The users log on, then carry out the mix together; afterwards each fetches its saves again.
TMixFigures RunMix(const TLoadServer &server, int users)
{
    const QString address = server.Address();
    TMixFigures figures;
    std::mutex lock;
    std::latch loggedOn(users);
    std::latch start(1);
    std::latch measured(users);
    std::vector<std::thread> threads;
    QElapsedTimer logOns;
    logOns.start();
    for (int user = 0; user < users; ++user)
        threads.emplace_back([&, user] {
            std::vector<double> all, shortSaves, searches, longSaves;
            std::vector<TLoadClient::TSaved> saves;
            QString error;
            // 0 before the log-on was counted, 1 until the measured part was, 2 after.
            int stage = 0;
            try {
                TLoadClient client(address);
                if (!client.LogOn(QStringLiteral("user%1@example.org").arg(user)))
                    error = QStringLiteral("A log-on was refused");
                loggedOn.count_down();
                stage = 1;
                start.wait();
                for (int i = 0; error.isEmpty() && i < MixOperations / users; ++i) {
                    const int step = (i + user) % 10;
                    QElapsedTimer timer;
                    timer.start();
                    if (step % 2 == 1)
                        client.Search();
                    else
                        saves.push_back(client.Save(step == 8 ? LongRecord() : ShortRecord()));
                    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
                    all.push_back(ms);
                    (step % 2 == 1 ? searches : shortSaves).push_back(ms);
                    if (step == 8) {
                        shortSaves.pop_back();
                        longSaves.push_back(ms);
                    }
                }
                measured.count_down();
                stage = 2;
                for (const TLoadClient::TSaved &saved : saves)
                    if (error.isEmpty() &&
                        client.Open(saved.RecordId) != StoredText(saved.Txf, saved.RecordId, saved.PatientId))
                        error =
                            QStringLiteral("Record %1 did not come back as it was saved").arg(saved.RecordId);
            } catch (const std::exception &e) {
                error = ExceptionMessage(e);
                // The other threads and the clock wait on this one.
                if (stage == 0)
                    loggedOn.count_down();
                if (stage <= 1)
                    measured.count_down();
            }
            const std::lock_guard<std::mutex> guard(lock);
            figures.All.insert(figures.All.end(), all.begin(), all.end());
            figures.ShortSaves.insert(figures.ShortSaves.end(), shortSaves.begin(), shortSaves.end());
            figures.Searches.insert(figures.Searches.end(), searches.begin(), searches.end());
            figures.LongSaves.insert(figures.LongSaves.end(), longSaves.begin(), longSaves.end());
            if (!error.isEmpty())
                figures.Error = error;
        });
    loggedOn.wait();
    figures.LogOnSeconds = static_cast<double>(logOns.nsecsElapsed()) / 1e9;
    QElapsedTimer wall;
    const double cpu = server.CpuSeconds();
    const double loop = server.EventLoopCpuSeconds();
    const double store = server.ThreadsCpuSeconds(QStringLiteral("store"));
    const double writer = server.ThreadsCpuSeconds(QStringLiteral("store writer"));
    wall.start();
    start.count_down();
    measured.wait();
    figures.Seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    figures.ServerCpuSeconds = server.CpuSeconds() - cpu;
    figures.LoopCpuSeconds = server.EventLoopCpuSeconds() - loop;
    figures.StoreCpuSeconds = server.ThreadsCpuSeconds(QStringLiteral("store")) - store;
    figures.WriterCpuSeconds = server.ThreadsCpuSeconds(QStringLiteral("store writer")) - writer;
    figures.ServerPeakBytes = server.PeakMemoryBytes();
    for (std::thread &thread : threads)
        thread.join();
    return figures;
}

void Mix(benchmark::State &state)
{
    const bool postgresql = state.range(0) != 0;
    const int users = static_cast<int>(state.range(1));
    // Made before the clock starts: the clients send these, and making them is no part of a save.
    ShortRecord();
    LongRecord();
    for (auto _ : state) {
        TLoadServer server(postgresql);
        if (!server.Error().isEmpty()) {
            state.SkipWithError(server.Error().toStdString().c_str());
            return;
        }
        const TMixFigures figures = RunMix(server, users);
        if (!figures.Error.isEmpty()) {
            state.SkipWithError(figures.Error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(figures.Seconds);
        state.counters["logon_s"] = figures.LogOnSeconds;
        state.counters["ops_per_s"] = static_cast<double>(figures.All.size()) / figures.Seconds;
        state.counters["p50_ms"] = Percentile(figures.All, 0.50);
        state.counters["p95_ms"] = Percentile(figures.All, 0.95);
        state.counters["p99_ms"] = Percentile(figures.All, 0.99);
        state.counters["save56_p50_ms"] = Percentile(figures.ShortSaves, 0.50);
        state.counters["search_p50_ms"] = Percentile(figures.Searches, 0.50);
        state.counters["save1999_p50_ms"] = Percentile(figures.LongSaves, 0.50);
        state.counters["save1999_p90_ms"] = Percentile(figures.LongSaves, 0.90);
        // What the server spends, whatever else the machine runs meanwhile.
        const auto perOperation = [&](double seconds) {
            return seconds * 1e3 / static_cast<double>(figures.All.size());
        };
        state.counters["server_cpu_ms_per_op"] = perOperation(figures.ServerCpuSeconds);
        state.counters["loop_cpu_ms_per_op"] = perOperation(figures.LoopCpuSeconds);
        state.counters["store_cpu_ms_per_op"] = perOperation(figures.StoreCpuSeconds);
        if (!postgresql)
            state.counters["writer_cpu_ms_per_op"] = perOperation(figures.WriterCpuSeconds);
        state.counters["server_peak_mb"] = static_cast<double>(figures.ServerPeakBytes) / (1 << 20);
    }
}

// One user's saves of a 56-day record, each a round trip timed by hand: their times in milliseconds.
std::vector<double> TimedSaves(benchmark::State &state, TLoadClient &client)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        client.Save(ShortRecord());
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1e3);
    }
    return times;
}

// One user's save of a 56-day record, a round trip.
void Save56Days(benchmark::State &state)
{
    TLoadServer server(state.range(0) != 0);
    if (!server.Error().isEmpty())
        return state.SkipWithError(server.Error().toStdString().c_str());
    TLoadClient client(server.Address());
    client.LogOn(QStringLiteral("one@example.org"));
    const std::vector<double> times = TimedSaves(state, client);
    state.counters["bytes"] = static_cast<double>(ShortRecord().size());
    state.counters["p50_ms"] = Percentile(times, 0.50);
}

// A search over the records of one user who has stored many 1999-day records.
void SearchOverLongRecords(benchmark::State &state)
{
    TLoadServer server(state.range(0) != 0);
    if (!server.Error().isEmpty())
        return state.SkipWithError(server.Error().toStdString().c_str());
    TLoadClient client(server.Address());
    client.LogOn(QStringLiteral("many@example.org"));
    for (int i = 0; i < state.range(1); ++i)
        client.Save(LongRecord());
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (client.Search() != state.range(1))
            return state.SkipWithError("The search did not find every record");
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1e3);
    }
    state.counters["bytes_each"] = static_cast<double>(LongRecord().size());
    state.counters["p50_ms"] = Percentile(times, 0.50);
}

// A stranger that sends heads of 64 KiB one after another on a connection of its own, each read and answered
// ("GET /"), until told to stop: its heads are of 13000 one-byte fields, or of one long field.
class THeadSender
{
public:
    THeadSender(const QString &address, bool manyFields)
    {
        const QUrl url(address);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<quint16>(url.port()));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        QByteArray head = "GET / HTTP/1.1\r\nHost: x\r\n";
        head +=
            manyFields ? QByteArray("a:b\r\n").repeated(13000) : "X-Long: " + QByteArray(64990, 'b') + "\r\n";
        FHead = head + "\r\n";
        FThread = std::thread([this, to] {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            if (::connect(socket, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
                return;
            std::vector<char> buffer(1 << 16);
            while (!FStop) {
                if (::send(socket, FHead.constData(), static_cast<size_t>(FHead.size()), MSG_NOSIGNAL) !=
                    FHead.size())
                    break;
                // Each answer is a page whose end is its "</html>".
                QByteArray answer;
                for (ssize_t got = 1; got > 0 && !answer.contains("</html>");) {
                    got = ::recv(socket, buffer.data(), buffer.size(), 0);
                    answer.append(buffer.data(), std::max<ssize_t>(got, 0));
                }
                if (!answer.contains("</html>"))
                    break;
                ++Answered;
            }
            ::close(socket);
        });
    }
    ~THeadSender()
    {
        FStop = true;
        FThread.join();
    }
    THeadSender(const THeadSender &) = delete;
    THeadSender &operator=(const THeadSender &) = delete;

    std::atomic<int> Answered{0};

private:
    QByteArray FHead;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// One clinician's saves of a 56-day record (62 KB) beside strangers who send heads of 64 KiB without end,
// each of 13000 one-byte fields or of one long field: the save's round trip, and what a head costs the
// server's event loop, which every client waits on. The arguments: how many strangers, and 1 for heads of
// many fields.
void SaveBesideStrangersHeads(benchmark::State &state)
{
    TLoadServer server(false);
    if (!server.Error().isEmpty())
        return state.SkipWithError(server.Error().toStdString().c_str());
    TLoadClient client(server.Address());
    client.LogOn(QStringLiteral("clinician@example.org"));
    std::vector<std::unique_ptr<THeadSender>> strangers;
    for (int i = 0; i < state.range(0); ++i)
        strangers.push_back(std::make_unique<THeadSender>(server.Address(), state.range(1) != 0));
    const double loop = server.EventLoopCpuSeconds();
    const std::vector<double> times = TimedSaves(state, client);
    const double loopSeconds = server.EventLoopCpuSeconds() - loop;
    int heads = 0;
    for (const auto &stranger : strangers)
        heads += stranger->Answered;
    strangers.clear();
    state.counters["p50_ms"] = Percentile(times, 0.50);
    state.counters["p95_ms"] = Percentile(times, 0.95);
    state.counters["max_ms"] = Percentile(times, 1.0);
    state.counters["heads"] = heads;
    state.counters["loop_ms_per_head"] = heads > 0 ? loopSeconds * 1e3 / heads : NAN;
}

// The SOAP request that saves the record, as the program sends it, from the client.
QByteArray SaveRequestBytes(const QByteArray &txf, const QUuid &client = QUuid::createUuid())
{
    TROMessageContent request = RORequest(client, QStringLiteral("servicetelvo"),
                                          QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"));
    request.Parameters.Add(TROValue::Binary(QStringLiteral("txf"), txf));
    return TROSOAPMessage().Encode(request);
}

// The message with its HTTP head, as the program posts it to the SOAP address.
QByteArray SOAPPost(const QByteArray &body)
{
    return "POST /SOAP HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Another user's computer that saves one large record over and over, on a thread and a loopback address of
// its own (127.0.0.N: each its own share of the memory budget, as twenty computers of a site have), until
// told to stop; logged on, or a stranger whose saves are refused from their header and who connects again
// for each. The record is a 56-day one padded to about the body's bytes.
class TLargeSaver
{
public:
    TLargeSaver(const QString &address, int number, qint64 bodyBytes, bool logsOn)
    {
        const QUrl url(address);
        FTo.sin_family = AF_INET;
        FTo.sin_port = htons(static_cast<quint16>(url.port()));
        ::inet_pton(AF_INET, "127.0.0.1", &FTo.sin_addr);
        FFrom.sin_family = AF_INET;
        FFrom.sin_addr.s_addr = htonl(0x7f000000u + 2 + static_cast<uint32_t>(number));
        const QUuid client = QUuid::createUuid();
        QByteArray txf = ShortRecord();
        txf.replace("</serialspirometryrecord>",
                    "<pad>" + QByteArray(bodyBytes * 3 / 4, 'A') + "</pad></serialspirometryrecord>");
        FSave = SOAPPost(SaveRequestBytes(txf, client));
        if (logsOn) {
            TROMessageContent logOn =
                RORequest(client, QStringLiteral("servicelogin"), QStringLiteral("login"));
            logOn.Parameters
                .Add(TROValue::AnsiString(QStringLiteral("email"),
                                          QStringLiteral("saver%1@example.org").arg(number)))
                .Add(TROValue::Binary(QStringLiteral("password"),
                                      EncryptedLogonPassword(QStringLiteral("secret"))))
                .Add(TROValue::Integer(QStringLiteral("telvoversion"), 2));
            FLogOn = SOAPPost(TROSOAPMessage().Encode(logOn));
        }
    }
    ~TLargeSaver() { Stop(); }
    TLargeSaver(const TLargeSaver &) = delete;
    TLargeSaver &operator=(const TLargeSaver &) = delete;

    // Logs on (a stranger does not); false when the log-on was refused.
    bool LogOn()
    {
        if (FLogOn.isEmpty())
            return true;
        FSocket = Connect();
        return FSocket >= 0 && Exchange(FLogOn).contains("<Result>true</Result>");
    }
    void Start()
    {
        FThread = std::thread([this] {
            while (!FStop) {
                if (FSocket < 0 && (FSocket = Connect()) < 0)
                    return;
                const QByteArray answer = Exchange(FSave);
                if (answer.isEmpty() || FLogOn.isEmpty()) {
                    ::close(FSocket);
                    FSocket = -1;
                }
                if (!answer.isEmpty())
                    ++Answered;
            }
        });
    }
    void Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FSocket >= 0)
            ::close(FSocket);
        FSocket = -1;
    }

    std::atomic<int> Answered{0};

private:
    int Connect() const
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::bind(socket, reinterpret_cast<const sockaddr *>(&FFrom), sizeof FFrom) != 0 ||
            ::connect(socket, reinterpret_cast<const sockaddr *>(&FTo), sizeof FTo) != 0) {
            ::close(socket);
            return -1;
        }
        return socket;
    }
    // Sends the request and reads its answer (empty when the connection ended first).
    QByteArray Exchange(const QByteArray &request) const
    {
        for (qsizetype sent = 0; sent < request.size();) {
            const ssize_t done = ::send(FSocket, request.constData() + sent,
                                        static_cast<size_t>(request.size() - sent), MSG_NOSIGNAL);
            if (done <= 0)
                break;
            sent += done;
        }
        QByteArray answer;
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const qsizetype headEnd = answer.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                const qsizetype at = answer.indexOf("Content-Length: ");
                const qsizetype length =
                    at >= 0 ? answer.mid(at + 16, answer.indexOf("\r\n", at) - at - 16).toLongLong() : 0;
                if (answer.size() >= headEnd + 4 + length)
                    return answer;
            }
            const ssize_t got = ::recv(FSocket, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                return QByteArray();
            answer.append(buffer.data(), got);
        }
    }

    sockaddr_in FTo{};
    sockaddr_in FFrom{};
    QByteArray FLogOn;
    QByteArray FSave;
    int FSocket = -1;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// A clinician's 56-day saves and searches, one every 0.1 s, beside other users' large saves of 1.2 to 60 MiB
// sent over and over at once: each round trip of the clinician's, and how many large saves were answered
// meanwhile. The arguments: 0 SQLite or 1 PostgreSQL; how many large savers; 1 when they are logged on, 0
// for strangers whose saves are refused.
void BesideLargeSaves(benchmark::State &state)
{
    const bool postgresql = state.range(0) != 0;
    const int count = static_cast<int>(state.range(1));
    TLoadServer server(postgresql);
    if (!server.Error().isEmpty())
        return state.SkipWithError(server.Error().toStdString().c_str());
    TLoadClient clinician(server.Address());
    if (!clinician.LogOn(QStringLiteral("clinician@example.org")))
        return state.SkipWithError("The clinician's log-on was refused");
    std::vector<std::unique_ptr<TLargeSaver>> savers;
    for (int i = 0; i < count; ++i) {
        constexpr qint64 Least = 1229 * 1024;
        constexpr qint64 Most = 60 * 1024 * 1024;
        const qint64 bytes = count == 1 ? Most : Least + (Most - Least) * i / (count - 1);
        savers.push_back(std::make_unique<TLargeSaver>(server.Address(), i, bytes, state.range(2) != 0));
        if (!savers.back()->LogOn())
            return state.SkipWithError("A large saver's log-on was refused");
    }
    for (const auto &saver : savers)
        saver->Start();
    std::vector<double> saves, searches;
    const double cpu = server.CpuSeconds();
    bool search = false;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        search = !search;
        if (search)
            clinician.Search();
        else
            clinician.Save(ShortRecord());
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        (search ? searches : saves).push_back(ms);
        state.SetIterationTime(ms / 1e3);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double cpuSeconds = server.CpuSeconds() - cpu;
    int answered = 0;
    for (const auto &saver : savers) {
        saver->Stop();
        answered += saver->Answered;
    }
    state.counters["save56_p50_ms"] = Percentile(saves, 0.50);
    state.counters["save56_p95_ms"] = Percentile(saves, 0.95);
    state.counters["search_p50_ms"] = Percentile(searches, 0.50);
    state.counters["search_p95_ms"] = Percentile(searches, 0.95);
    state.counters["max_ms"] = std::max(Percentile(saves, 1.0), Percentile(searches, 1.0));
    state.counters["large_answered"] = answered;
    state.counters["server_cpu_s"] = cpuSeconds;
}

// The server's work on a 1999-day save before it reaches the store, on each of the threads at once: the
// SOAP read (its header, then whole), the record read and checked, and its stored text written.
void ReadLongSave(benchmark::State &state)
{
    static const QByteArray bytes = SaveRequestBytes(LongRecord());
    const TROSOAPMessage format;
    for (auto _ : state) {
        format.DecodeRequestHeader(bytes);
        const TROMessageContent request = format.Decode(bytes, TROMessageKind::mkRequest);
        const std::shared_ptr<TPreparedSave> save = TRecordServerService::PrepareSave(request);
        benchmark::DoNotOptimize(save.get());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

// The first argument: 0 SQLite, 1 PostgreSQL.
BENCHMARK(Save56Days)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SearchOverLongRecords)
    ->Args({0, 500})
    ->Args({1, 500})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SaveBesideStrangersHeads)
    ->ArgNames({"strangers", "many_fields"})
    ->Args({0, 1})
    ->Args({16, 1})
    ->Args({16, 0})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BesideLargeSaves)
    ->ArgNames({"postgresql", "savers", "logged_on"})
    ->Args({0, 0, 1})
    ->Args({0, 20, 1})
    ->Args({0, 20, 0})
    ->Args({1, 0, 1})
    ->Args({1, 20, 1})
    ->Args({1, 20, 0})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLongSave)->Threads(1)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Mix)
    ->ArgNames({"postgresql", "users"})
    ->ArgsProduct({{0, 1}, {1, 8, 32}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
