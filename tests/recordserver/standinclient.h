#pragma once
// What the stand-in record server's tests share: a fixture that starts a server for each test and asks
// it to end cleanly, a client with an identity (and so a log-on) of its own talking through the
// protocol library's synchronous proxies, and records as the program sends them.

#include "protocol/jarnencryption.h"
#include "protocol/rochannel.h"
#include "protocol/roexceptions.h"
#include "protocol/telvo_intf.h"
#include "protocol/telvologonpassphrase.h"
#include "record/uobjects_record.h"
#include "record/xmlvalues.h"
#include "recordserver/receivedrecord.h"
#include "server/upersonaldetailsobjects.h"
#include "support/eventdeadline.h"
#include "support/qtprinters.h"
#include "support/recordbuilder.h"
#include "support/recordserverprocess.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QtEndian>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <sys/socket.h>

// The password as "login" sends it: its digest text encrypted under the pass phrase.
inline QByteArray EncryptedPassword(const QString &password,
                                    const QByteArray &passPhrase = TelvoLogonPassPhrase())
{
    QByteArray digest = TelvoLogonPasswordDigest(password);
    QBuffer plain(&digest);
    plain.open(QIODevice::ReadOnly);
    QBuffer encrypted;
    encrypted.open(QIODevice::ReadWrite);
    EncryptStream(plain, encrypted, passPhrase);
    return encrypted.data();
}

// The "txf" of a record as the program saves it to the server: the workplace as its digest, without the
// identifying elements and without empty elements.
inline QByteArray AnonymousTxf(const TSpirometryRecordContainer &record)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("serialspirometryrecords");
    record.Saveable()->AddNodesWithNewRecordKey(root);
    TSpirometryRecordReadOnly::RemoveIdentifiableNodes(document);
    RemoveEmptyElements(root);
    if (pugi::xml_node workplace =
            NodeByName(NodeByName(NodeByName(root, QStringLiteral("serialspirometryrecord")),
                                  QStringLiteral("demographic")),
                       QStringLiteral("workplace")))
        workplace.text().set(WorkplaceDigest(ValueAsString(workplace)).toUtf8().constData());
    return XMLDocumentToBytes(document, false);
}

// A record of the days given (work on weekdays), named and placed at a workplace, with the server ids
// it is saved under (-1: new).
inline std::unique_ptr<TSpirometryRecordContainer> SampleRecord(int weeks = 1, int recordId = -1,
                                                                int patientId = -1)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H123"));
    builder.Weeks(weeks);
    TDemographic &header = builder.Demographic();
    header.setWorkplace(QStringLiteral("Acme Ltd"));
    header.setInternetRecordID(recordId);
    header.setInternetPatientID(patientId);
    return builder.Build();
}

inline QByteArray SampleTxf(int weeks = 1, int recordId = -1, int patientId = -1,
                            const std::function<void(TDemographic &)> &change = {})
{
    const std::unique_ptr<TSpirometryRecordContainer> record = SampleRecord(weeks, recordId, patientId);
    if (change)
        change(*record->Editable()->Demographic());
    return AnonymousTxf(*record);
}

// A record padded to about that many bytes.
inline QByteArray PaddedTxf(qint64 bytes)
{
    QByteArray txf = SampleTxf();
    txf.replace("</serialspirometryrecord>",
                "<pad>" + QByteArray(bytes, 'A') + "</pad></serialspirometryrecord>");
    return txf;
}

// A message of the client's as the program sends it in SOAP, with its HTTP head.
inline QByteArray SOAPRequest(const TROMessageContent &request, const QByteArray &headers = QByteArray())
{
    TROSOAPMessage format;
    const QByteArray body = format.Encode(request);
    return "POST /SOAP HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + format.ContentType() +
           "\r\nSOAPAction: " + format.SOAPAction(request) +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body;
}

// Seeds the folder (for --seed) with the account large@example.org, password "secret", whose patient 6 has
// the records 7, 8, … each padded to about that many bytes, and audit details when asked: stored before the
// server starts, as saving a record that large through the client takes longer than the client waits on a
// busy machine.
inline bool SeedLargePatient(const QString &folder, qint64 bytes, int records, bool details)
{
    const QByteArray txf = PaddedTxf(bytes);
    QFile record(QDir(folder).filePath(QStringLiteral("large.txf")));
    if (!record.open(QIODevice::WriteOnly) || record.write(txf) != txf.size())
        return false;
    QFile detailsFile(QDir(folder).filePath(QStringLiteral("details.xml")));
    if (details && (!detailsFile.open(QIODevice::WriteOnly) ||
                    detailsFile.write("<anonymousdetails><version>3</version><patients><patient><smoking>"
                                      "Ex-Smoker</smoking></patient></patients></anonymousdetails>") <= 0))
        return false;
    QByteArrayList rows;
    for (int i = 0; i < records; ++i)
        rows << R"({"id": )" + QByteArray::number(7 + i) +
                    R"(, "user": 5, "patient": 6, "file": "large.txf"})";
    QFile seed(QDir(folder).filePath(QStringLiteral("seed.json")));
    return seed.open(QIODevice::WriteOnly) &&
           seed.write(R"({"users": [{"id": 5, "email": "large@example.org", "password": "secret"}],
                          "patients": [{"id": 6, "user": 5)" +
                      QByteArray(details ? R"(, "details": "details.xml")" : "") + R"(}], "records": [)" +
                      rows.join(", ") + "]}") > 0;
}

// The same with the one record 7.
inline bool SeedLargeRecord(const QString &folder, qint64 bytes)
{
    return SeedLargePatient(folder, bytes, 1, false);
}

// The HTTP request that opens the seeded large record.
inline QByteArray LargeRecordOpening(const QUuid &client)
{
    TROMessageContent request =
        RORequest(client, QStringLiteral("servicetelvo"), QStringLiteral("getspirometryrecord"));
    request.Parameters.Add(TROValue::Integer(QStringLiteral("recordid"), 7));
    return SOAPRequest(request);
}

// The HTTP request that asks for the seeded large patient's audit details.
inline QByteArray LargePatientDataRequest(const QUuid &client)
{
    TROMessageContent request =
        RORequest(client, QStringLiteral("servicetelvo"), QStringLiteral("getPatientData"));
    request.Parameters.Add(TROValue::Integer(QStringLiteral("internetpatientid"), 6));
    return SOAPRequest(request);
}

// A binary message's u32, for messages written byte by byte.
inline QByteArray U32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Posts the body as it is, with the content type of its format; the answer whatever its status.
inline TROHttpAnswer Post(const QString &address, const QByteArray &body, bool binary)
{
    TROHTTPChannel channel;
    channel.setTargetURL(address);
    const QByteArray type = binary ? "application/octet-stream" : "text/xml; charset=utf-8";
    return channel.Dispatch(TROHttpRequest{body, type, QByteArray()});
}

// A client of the stand-in: its own identity, so its own log-on session, in the format asked for.
class TStandInClient
{
public:
    TStandInClient(const TRecordServerProcess &server, bool binary = false)
        : TStandInClient(server.BinaryAddress(), server.SOAPAddress(), binary)
    {
    }
    // One that reaches the server at the addresses given, through a proxy say.
    TStandInClient(const QString &binaryAddress, const QString &soapAddress, bool binary)
    {
        if (binary)
            Message = std::make_shared<TROBinMessage>();
        else
            Message = std::make_shared<TROSOAPMessage>();
        Message->setClientID(QUuid::createUuid());
        auto channel = std::make_shared<TROHTTPChannel>();
        channel->setTargetURL(binary ? binaryAddress : soapAddress);
        Channel = channel;
        Login = std::make_unique<Tservicelogin_Proxy>(Message, Channel);
        Telvo = std::make_unique<Tservicetelvo_Proxy>(Message, Channel);
    }

    // Answers Result; the log-on's structure stays in Info.
    bool LogOn(const QString &email, const QString &password)
    {
        return Login->login(email, EncryptedPassword(password), 2, Info);
    }

    // Saves the "txf"; answers Result, with the ids and message in the fields below.
    bool Save(const QByteArray &txf)
    {
        return Telvo->SaveSerialSpirometryRecordUnEncrypted(txf, Says, RecordId, PatientId);
    }

    // The ids of the records found by a search.
    static QList<int32_t> Ids(const ttelvoopenfiles *records)
    {
        QList<int32_t> ids;
        for (int i = 0; records && i < records->Count(); ++i)
            ids << records->Items(i)->recordid;
        return ids;
    }

    std::shared_ptr<IROMessage> Message;
    std::shared_ptr<TROHTTPChannel> Channel;
    std::unique_ptr<Tservicelogin_Proxy> Login;
    std::unique_ptr<Tservicetelvo_Proxy> Telvo;
    std::unique_ptr<ttelvologininfo> Info;
    std::unique_ptr<ttelvosays> Says;
    int32_t RecordId = 0;
    int32_t PatientId = 0;
};

// A log-on of the account with the password, from a client identity of its own.
inline TROMessageContent LogOnMessage(const QString &account, const QString &password)
{
    TROMessageContent request =
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("login"));
    request.Parameters.Add(TROValue::AnsiString(QStringLiteral("email"), account))
        .Add(TROValue::Binary(QStringLiteral("password"), EncryptedPassword(password)))
        .Add(TROValue::Integer(QStringLiteral("telvoversion"), 2));
    return request;
}

// The same as the HTTP request the client sends in SOAP, with the header lines given.
inline QByteArray LogOnHttpRequest(const QString &account, const QString &password,
                                   const QByteArray &headers = QByteArray())
{
    const TROMessageContent request = LogOnMessage(account, password);
    TROSOAPMessage format;
    const QByteArray body = format.Encode(request);
    return "POST /SOAP HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + format.ContentType() +
           "\r\nSOAPAction: " + format.SOAPAction(request) +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body;
}

// What a log-on's answer holds: refused, refused at once for now, logged on.
inline const QByteArray WrongLogOnText = "The e-mail address or the password is not correct.";
inline const QByteArray TryAgainText = "please try again shortly.";
inline const QByteArray LoggedOnText = "<Result>true</Result>";

// The message of the exception the action raises, with its class in front.
inline QString Raised(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EROServerException &e) {
        return QStringLiteral("EROServerException(%1): %2").arg(e.ErrorClass(), e.Message());
    } catch (const EROSessionNotFound &e) {
        return QStringLiteral("EROSessionNotFound: ") + e.Message();
    } catch (const enotauthenticated &e) {
        return QStringLiteral("enotauthenticated: ") + e.Message();
    } catch (const EROTransportError &e) {
        return QStringLiteral("EROTransportError: ") + e.Message();
    } catch (const EROReadError &e) {
        return QStringLiteral("EROReadError: ") + e.Message();
    } catch (const Exception &e) {
        return QStringLiteral("Exception: ") + e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

// The loopback address of another computer than the tests', the nth: the server sees each as an address of
// its own.
inline QHostAddress OtherComputer(int n)
{
    return QHostAddress(QHostAddress(QStringLiteral("127.0.0.2")).toIPv4Address() + static_cast<quint32>(n));
}

// A connection of its own to the server, written to byte by byte as a test wants; from another loopback
// address when one is given, as another computer's.
class TRawConnection
{
public:
    explicit TRawConnection(const TRecordServerProcess &server, const QHostAddress &from = QHostAddress())
    {
        const QUrl address(server.BinaryAddress());
        if (!from.isNull())
            Socket.bind(from);
        Socket.connectToHost(address.host(), static_cast<quint16>(address.port()));
        Connected = Socket.waitForConnected(EventDeadlineMs);
    }

    void Send(const QByteArray &bytes)
    {
        Socket.write(bytes);
        Socket.waitForBytesWritten(EventDeadlineMs);
    }

    // Everything the server sends until what came so far satisfies enough, the server closes the
    // connection, or the time is up.
    QByteArray ReadUntil(const std::function<bool(const QByteArray &)> &enough, int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        QByteArray received;
        while (Socket.state() == QAbstractSocket::ConnectedState && !enough(received) &&
               timer.elapsed() < milliseconds) {
            Socket.waitForReadyRead(50);
            received += Socket.readAll();
        }
        return received + Socket.readAll();
    }

    QByteArray ReadUntilClosed(int milliseconds)
    {
        return ReadUntil([](const QByteArray &) { return false; }, milliseconds);
    }

    // Whether the server has closed the connection, looked at without waiting or reading.
    bool ClosedByServer()
    {
        char byte = 0;
        const ssize_t peeked =
            ::recv(static_cast<int>(Socket.socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    QTcpSocket Socket;
    bool Connected = false;
};

// A connection of the test's own to the server's SQLite database, for breaking it under the server.
class TDatabaseBreaker
{
public:
    explicit TDatabaseBreaker(const QString &file)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        database.setDatabaseName(file);
        Opened = database.open();
    }
    ~TDatabaseBreaker() { QSqlDatabase::removeDatabase(FName); }

    // Answers the driver's error, empty when the statement ran.
    QString Run(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(FName, false));
        return query.exec(sql) ? QString() : query.lastError().text();
    }
    int Count(const char *table)
    {
        QSqlQuery query(QSqlDatabase::database(FName, false));
        return query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) && query.next()
                   ? query.value(0).toInt()
                   : -1;
    }

    bool Opened = false;

private:
    const QString FName = QUuid::createUuid().toString();
};

// Until the server's processor time stands still: it has done what it does without the client.
inline void WaitUntilQuiet(const TRecordServerProcess &server)
{
    QElapsedTimer timer;
    timer.start();
    double last = server.CpuSeconds();
    for (int still = 0; still < 3 && timer.elapsed() < EventDeadlineMs;) {
        QThread::msleep(200);
        const double now = server.CpuSeconds();
        still = now - last < 0.02 ? still + 1 : 0;
        last = now;
    }
}

// Until the server has no more sockets open than that.
inline bool WaitForSockets(const TRecordServerProcess &server, int most)
{
    QElapsedTimer timer;
    timer.start();
    while (server.OpenSockets() > most && timer.elapsed() < EventDeadlineMs)
        QThread::msleep(50);
    return server.OpenSockets() <= most;
}

// Starts a server for each test with the arguments given, and expects a clean end.
class TStandInTest : public ::testing::Test
{
protected:
    virtual QStringList Arguments() const { return {QStringLiteral("--register-on-logon")}; }

    void SetUp() override { ASSERT_TRUE(Server.Start(Arguments())) << Server.Error().toStdString(); }
    void TearDown() override
    {
        if (Server.Running()) {
            EXPECT_EQ(Server.Stop(), 0) << Server.ErrorOutput().toStdString();
        }
    }

    // A client logged on as a new account.
    std::unique_ptr<TStandInClient> LoggedOn(const QString &email, bool binary = false)
    {
        auto client = std::make_unique<TStandInClient>(Server, binary);
        EXPECT_TRUE(client->LogOn(email, QStringLiteral("secret"))) << email.toStdString();
        return client;
    }

    TRecordServerProcess Server;
};

// What the server stores for a record saved under the ids: the text as sent, with the ids written in.
inline QByteArray StoredText(const QByteArray &txf, int32_t recordId, int32_t patientId)
{
    TReceivedRecord received;
    received.Read(txf);
    return received.StoredText(recordId, patientId);
}

// Several users at once, each saving, searching and opening in turn, new records and replaced ones: each
// search finds the user's own saves so far, each save is opened again byte for byte as stored, and no user
// opens another's record.
inline void ExpectUsersAtOnceKeepTheirOwn(const TRecordServerProcess &server)
{
    constexpr int Users = 6;
    constexpr int Rounds = 4;
    const auto email = [](int u) { return QStringLiteral("atonce%1@example.org").arg(u); };
    struct TUser
    {
        QList<int32_t> Saved;
        QStringList Faults;
    };
    std::vector<TUser> users(Users);
    std::vector<std::thread> threads;
    for (int u = 0; u < Users; ++u)
        threads.emplace_back([&, u] {
            TUser &user = users[u];
            const auto fault = [&](const QString &what) { user.Faults << what; };
            try {
                TStandInClient client(server, u % 2 == 0);
                if (!client.LogOn(email(u), QStringLiteral("secret")))
                    return fault(QStringLiteral("not logged on"));
                std::unique_ptr<ttelvoopenfiles> records;
                std::unique_ptr<ttelvosays> says;
                Binary opened;
                for (int round = 0; round < Rounds; ++round) {
                    // A new record, then on odd rounds the one before replaced by a longer one.
                    const bool replaces = round % 2 == 1;
                    const int32_t replaced = replaces ? user.Saved.last() : -1;
                    const QByteArray txf =
                        SampleTxf(1 + u + round, replaced, replaces ? client.PatientId : -1);
                    if (!client.Save(txf))
                        return fault(client.Says->text);
                    if (replaces && client.RecordId != replaced)
                        fault(QStringLiteral("replaced under a new id"));
                    if (!replaces)
                        user.Saved << client.RecordId;
                    if (!client.Telvo->searchbycurrentuser(records, says) ||
                        TStandInClient::Ids(records.get()) != user.Saved)
                        fault(QStringLiteral("round %1: the search found other records").arg(round));
                    if (!client.Telvo->getspirometryrecord(client.RecordId, opened, says) ||
                        opened.value_or(QByteArray()) != StoredText(txf, client.RecordId, client.PatientId))
                        fault(QStringLiteral("round %1: record %2 opened otherwise than stored")
                                  .arg(round)
                                  .arg(client.RecordId));
                }
            } catch (const Exception &e) {
                fault(e.Message());
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    QSet<int32_t> ids;
    for (int u = 0; u < Users; ++u) {
        SCOPED_TRACE(u);
        EXPECT_EQ(users[u].Faults, QStringList());
        ASSERT_EQ(users[u].Saved.size(), (Rounds + 1) / 2);
        for (const int32_t id : users[u].Saved)
            EXPECT_FALSE(ids.contains(id)) << id;
        ids.unite(QSet<int32_t>(users[u].Saved.begin(), users[u].Saved.end()));
    }
    TStandInClient other(server);
    ASSERT_TRUE(other.LogOn(email(0), QStringLiteral("secret")));
    std::unique_ptr<ttelvosays> says;
    Binary opened;
    for (int u = 1; u < Users; ++u)
        EXPECT_FALSE(other.Telvo->getspirometryrecord(users[u].Saved.first(), opened, says)) << u;
}
