// The client's own HTTP connection, driven through the program's proxies against a server of each test's
// own on 127.0.0.1 that answers from a table of bytes: which calls go again when a kept connection fails
// under them, how strictly an answer's head and framing are read, the bounds on that framing, when a kept
// connection carries the next call, and the silence clock.

#include "protocol/serverfixtures.h"

#include "protocol/gzipcoding.h"
#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace {

using TAction = TScriptedHttpServer::TAction;

const QString Read = QStringLiteral("read");
const QString Unreadable = QStringLiteral(
    "EROTransportError: Communication with the Telvo Server failed: The server's answer could not be read: ");
const QString MayHaveStored =
    QStringLiteral(" The request had gone out: the Telvo Server may or may not have stored it.");

// A client with a server of its own.
class TClient
{
public:
    TClient()
    {
        Channel->setTargetURL(Server.Url(QStringLiteral("/telvo/SOAP")));
        Format->setClientID(GoldenClientID());
    }

    // The SOAP answer to the operation: "Result" and its other values that are always present, every
    // text "answer-1".
    QByteArray Answer(const QString &operation) const
    {
        const TROOperationInfo *info = nullptr;
        for (const TROOperationInfo &each : TelvoOperations())
            if (each.Name == operation)
                info = &each;
        TROMessageContent answer = ROAnswer(RORequest(Format->ClientID(), info->Service, operation));
        for (const TROParameterInfo &value : info->Answer) {
            if (value.Type == QLatin1String("Boolean"))
                answer.Parameters.Add(TROValue::Boolean(value.Name, true));
            else if (value.Type == QLatin1String("Integer"))
                answer.Parameters.Add(TROValue::Integer(value.Name, 7));
            else if (value.Type == QLatin1String("AnsiString"))
                answer.Parameters.Add(TROValue::AnsiString(value.Name, QStringLiteral("answer-1")));
        }
        return Format->Encode(answer);
    }
    // The whole HTTP answer to the operation, with its length, keeping the connection open.
    QByteArray KeptAnswer(const QString &operation) const
    {
        const QByteArray body = Answer(operation);
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    // Runs one call of the operation through the program's asynchronous proxies: "read" (with the text
    // answered by "responding"), or the class and the message of what it raised.
    QString Call(const QString &operation)
    {
        const auto login = Coservicelogin_Async::Create(Format, Channel);
        const auto telvo = Coservicetelvo_Async::Create(Format, Channel);
        std::unique_ptr<ttelvosays> says;
        std::unique_ptr<ttelvoopenfiles> records;
        std::unique_ptr<ttelvologininfo> logOn;
        Binary data;
        int32_t id = 0;
        int32_t otherId = 0;
        QString text;
        struct TRoad
        {
            IROAsyncInterface *Proxy;
            std::function<void()> Invoke;
            std::function<void()> Retrieve;
        };
        const QByteArray &record = Record;
        const std::map<QString, TRoad> roads = {
            {QStringLiteral("responding"),
             {login.get(), [&] { login->Invoke_responding(); },
              [&] { text = login->Retrieve_responding(); }}},
            {QStringLiteral("login"),
             {login.get(), [&] { login->Invoke_login(QStringLiteral("clinic@example.org"), record, 1); },
              [&] { login->Retrieve_login(logOn); }}},
            {QStringLiteral("searchbycurrentuser"),
             {telvo.get(), [&] { telvo->Invoke_searchbycurrentuser(); },
              [&] { telvo->Retrieve_searchbycurrentuser(records, says); }}},
            {QStringLiteral("getspirometryrecord"),
             {telvo.get(), [&] { telvo->Invoke_getspirometryrecord(498); },
              [&] { telvo->Retrieve_getspirometryrecord(data, says); }}},
            {QStringLiteral("SaveSerialSpirometryRecordUnEncrypted"),
             {telvo.get(), [&] { telvo->Invoke_SaveSerialSpirometryRecordUnEncrypted(record); },
              [&] { telvo->Retrieve_SaveSerialSpirometryRecordUnEncrypted(says, id, otherId); }}},
            {QStringLiteral("setPatientDataUnEncrypted"),
             {telvo.get(), [&] { telvo->Invoke_setPatientDataUnEncrypted(-1, record); },
              [&] { telvo->Retrieve_setPatientDataUnEncrypted(says, id); }}},
            {QStringLiteral("backupPersonalDetailsFile"),
             {telvo.get(), [&] { telvo->Invoke_backupPersonalDetailsFile(QStringLiteral("Monday"), record); },
              [&] { telvo->Retrieve_backupPersonalDetailsFile(says); }}},
        };
        const TRoad &road = roads.at(operation);
        road.Invoke();
        if (!WaitUntil([&] { return road.Proxy->AnswerReceived(); }))
            return QStringLiteral("no answer");
        try {
            road.Retrieve();
        } catch (const Exception &e) {
            return ClassNameOf(typeid(e)) + QStringLiteral(": ") + e.Message();
        }
        return text.isEmpty() ? Read : Read + QStringLiteral(": ") + text;
    }

    // Answers "responding" with the HTTP answer given, as bytes, and closes.
    QString Responding(const QByteArray &answer)
    {
        Server.Action = TAction::Answer;
        Server.Response = answer;
        return Call(QStringLiteral("responding"));
    }

    // What the calls that carry a record send.
    QByteArray Record = "<serialspirometryrecords/>";
    TScriptedHttpServer Server;
    std::shared_ptr<TROHTTPChannel> Channel = std::make_shared<TROHTTPChannel>();
    std::shared_ptr<TROSOAPMessage> Format = std::make_shared<TROSOAPMessage>();
};

QByteArray Chunk(const QByteArray &data, const QByteArray &extension = QByteArray())
{
    return QByteArray::number(data.size(), 16) + extension + "\r\n" + data + "\r\n";
}

const QByteArray ChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
const QString Save = QStringLiteral("SaveSerialSpirometryRecordUnEncrypted");

} // namespace

// A kept connection that the server closes (in order or by a reset) after reading a whole request and before
// any byte of its answer: a call that changes nothing goes again on a new connection; one that changes data
// is never sent twice, and fails saying that the server may have stored it.
TEST(ClientConnection, ACallThatChangesDataIsNeverSentTwice)
{
    const struct
    {
        const char *Operation;
        bool ChangesNothing;
    } rows[] = {
        {"responding", true},
        {"searchbycurrentuser", true},
        {"getspirometryrecord", true},
        {"SaveSerialSpirometryRecordUnEncrypted", false},
        {"setPatientDataUnEncrypted", false},
        {"backupPersonalDetailsFile", false},
        {"login", false},
    };
    for (const TAction closing : {TAction::Hangup, TAction::Reset})
        for (const auto &row : rows) {
            const QString operation = QString::fromLatin1(row.Operation);
            SCOPED_TRACE(operation.toStdString() + (closing == TAction::Hangup ? " FIN" : " RST"));
            TClient client;
            client.Server.Script = {{TAction::Keep, client.KeptAnswer(operation)},
                                    {closing, QByteArray()},
                                    {TAction::Keep, client.KeptAnswer(operation)}};
            const QString read =
                operation == QLatin1String("responding") ? Read + QStringLiteral(": answer-1") : Read;
            EXPECT_EQ(client.Call(operation), read);
            const QString second = client.Call(operation);
            if (row.ChangesNothing) {
                EXPECT_EQ(second, read);
                EXPECT_EQ(client.Server.RequestBodies.size(), 3);
                EXPECT_EQ(client.Server.Connections, 2);
            } else {
                EXPECT_TRUE(second.startsWith(
                    QStringLiteral("EROTransportError: Communication with the Telvo Server failed: ")))
                    << second.toStdString();
                EXPECT_TRUE(second.endsWith(MayHaveStored)) << second.toStdString();
                EXPECT_EQ(client.Server.RequestBodies.size(), 2);
            }
        }
}

// A call that changes data goes only over a connection known to be open: a kept one the server closed while
// it was idle, or one idle longer than the channel allows, gives way to a new one. A call that changes
// nothing keeps using it.
TEST(ClientConnection, ACallThatChangesDataGoesOnlyOverAConnectionKnownOpen)
{
    const QString save = QStringLiteral("SaveSerialSpirometryRecordUnEncrypted");
    EXPECT_EQ(TROHTTPChannel().KeptConnectionIdle(), 2000);
    {
        SCOPED_TRACE("closed by the server while idle");
        TClient client;
        client.Server.Action = TAction::Keep;
        client.Server.Response = client.KeptAnswer(save);
        EXPECT_EQ(client.Call(save), Read);
        // The close is on its way before the client's next turn of its event loop.
        client.Server.CloseConnections();
        EXPECT_EQ(client.Call(save), Read);
        EXPECT_EQ(client.Server.RequestBodies.size(), 2);
        EXPECT_EQ(client.Server.Connections, 2);
    }
    {
        SCOPED_TRACE("idle too long");
        TClient client;
        client.Channel->setKeptConnectionIdle(1000);
        client.Server.Action = TAction::Keep;
        client.Server.Response = client.KeptAnswer(save);
        EXPECT_EQ(client.Call(save), Read);
        QElapsedTimer idle;
        idle.start();
        WaitUntil([&] { return idle.elapsed() > 1500; });
        EXPECT_EQ(client.Call(save), Read);
        EXPECT_EQ(client.Server.Connections, 2);
        // Back to back, the new connection carries the next save; a read takes a kept one whatever its idle
        // time.
        EXPECT_EQ(client.Call(save), Read);
        EXPECT_EQ(client.Server.Connections, 2);
        client.Server.Response = client.KeptAnswer(QStringLiteral("searchbycurrentuser"));
        idle.restart();
        WaitUntil([&] { return idle.elapsed() > 1500; });
        EXPECT_EQ(client.Call(QStringLiteral("searchbycurrentuser")), Read);
        EXPECT_EQ(client.Server.Connections, 2);
        EXPECT_EQ(client.Server.RequestBodies.size(), 4);
    }
}

// After a chunk's announced bytes exactly CR LF follows; the size line is hexadecimal digits, then nothing or
// extensions: each ";", a name and optionally "=" and a token or a quoted string, blanks allowed around ";"
// and "=", no control byte anywhere.
TEST(ClientConnection, AChunkedAnswerIsReadOnlyWhenFramedExactly)
{
    const QByteArray answer = TClient().Answer(QStringLiteral("responding"));
    // Up to and including the value "answer-1", and what follows.
    const qsizetype cut = answer.indexOf("answer-1") + 8;
    const QByteArray first = answer.left(cut);
    const QByteArray rest = answer.mid(cut);
    const QByteArray last = "0\r\n\r\n";
    const struct
    {
        const char *Name;
        QByteArray Answer;
        bool Read;
    } rows[] = {
        {"well framed, with extensions and a trailer",
         ChunkedHead + Chunk(first, " ; name=\"value\"") + Chunk(rest, ";x") + "0\r\nX-Checked: yes\r\n\r\n",
         true},
        {"junk after a chunk's bytes",
         ChunkedHead + QByteArray::number(answer.size(), 16) + "\r\n" + answer + "JUNK\r\n" + last, false},
        {"a chunk two bytes longer than announced",
         ChunkedHead + QByteArray::number(first.size() - 2, 16) + "\r\n" + first + "\r\n" + Chunk(rest) +
             last,
         false},
        {"a line feed alone after a chunk",
         ChunkedHead + QByteArray::number(answer.size(), 16) + "\r\n" + answer + "\n" + last, false},
        {"a sign before the size", ChunkedHead + "+" + Chunk(answer) + last, false},
        {"a blank before the size", ChunkedHead + " " + Chunk(answer) + last, false},
        {"hexadecimal with 0x", ChunkedHead + "0x" + Chunk(answer) + last, false},
        {"no size", ChunkedHead + ";x\r\n" + answer + "\r\n" + last, false},
        {"a size beyond 64 bits", ChunkedHead + "10000000000000000\r\n" + answer + "\r\n" + last, false},
        {"extensions with values, blanks and a quoted pair",
         ChunkedHead + Chunk(first, ";a=b;c") + Chunk(rest, "\t; name = token ;q=\"say \\\"hi\\\"\"") + last,
         true},
        {"a blank and no extension", ChunkedHead + Chunk(answer, " ") + last, false},
        {"a semicolon alone", ChunkedHead + Chunk(answer, ";") + last, false},
        {"no value after the equals sign", ChunkedHead + Chunk(answer, ";x=") + last, false},
        {"a quoted string never closed", ChunkedHead + Chunk(answer, ";x=\"open") + last, false},
        {"a blank inside a token", ChunkedHead + Chunk(answer, ";x=a b") + last, false},
        {"a line feed alone in an extension",
         ChunkedHead + QByteArray::number(answer.size(), 16) + ";x\n" + answer + "\r\n" + last, false},
        {"a carriage return in an extension", ChunkedHead + Chunk(answer, ";x\ry") + last, false},
        {"a NUL in a quoted string", ChunkedHead + Chunk(answer, QByteArray(";x=\"a\0b\"", 8)) + last, false},
        {"a control byte in a token", ChunkedHead + Chunk(answer, ";x=a\x01") + last, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TClient client;
        const QString outcome = client.Responding(row.Answer);
        if (row.Read)
            EXPECT_EQ(outcome, Read + QStringLiteral(": answer-1"));
        else
            EXPECT_TRUE(outcome.startsWith(Unreadable)) << outcome.toStdString();
    }
}

// A framing line that never ends is refused as soon as it is longer than any real one, not when the silence
// runs out; framing bytes count toward the answer's size.
TEST(ClientConnection, AnAnswersFramingIsBounded)
{
    const QByteArray endless(100000, 'a');
    const struct
    {
        const char *Name;
        QByteArray Answer;
        const char *Outcome;
    } rows[] = {
        {"a size line", ChunkedHead + QByteArray(100000, '1'),
         "a chunk's size line is longer than 512 bytes."},
        {"an extension", ChunkedHead + "5;" + endless, "a chunk's size line is longer than 512 bytes."},
        {"a trailer line", ChunkedHead + "0\r\nX-Trailer: " + endless,
         "its trailer lines are longer than 65536 bytes."},
        {"many trailer lines", ChunkedHead + "0\r\n" + QByteArray("X-Trailer: 1234567890\r\n").repeated(4000),
         "its trailer lines are longer than 65536 bytes."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TClient client;
        // Longer than a test waits: only the bound ends the call.
        client.Channel->setTimeout(60000);
        client.Server.Action = TAction::Keep;
        client.Server.Response = row.Answer;
        EXPECT_EQ(client.Call(QStringLiteral("responding")), Unreadable + QString::fromLatin1(row.Outcome));
    }

    // A small answer in chunks of one byte, each with a long extension.
    TClient client;
    const QByteArray answer = client.Answer(QStringLiteral("responding"));
    client.Channel->setMaxAnswerSize(answer.size() + 1000);
    QByteArray chunks = ChunkedHead;
    for (const char byte : answer)
        chunks += Chunk(QByteArray(1, byte), ";" + QByteArray(100, 'x'));
    EXPECT_EQ(
        client.Responding(chunks + "0\r\n\r\n"),
        QStringLiteral("EROTransportError: The answer of the Telvo Server is larger than %1 bytes and was "
                       "refused.")
            .arg(answer.size() + 1000));
}

// A length that readers could take differently is an error of the answer's framing, and the connection is
// not used again; lengths that agree are one length.
TEST(ClientConnection, OnlyAPlainLengthIsTaken)
{
    const QByteArray answer = TClient().Answer(QStringLiteral("responding"));
    const QByteArray length = QByteArray::number(answer.size());
    const auto withHeaders = [&](const QByteArray &headers) {
        return "HTTP/1.1 200 OK\r\n" + headers + "\r\n" + answer;
    };
    const struct
    {
        const char *Name;
        QByteArray Headers;
        bool Read;
    } rows[] = {
        {"one length", "Content-Length: " + length + "\r\n", true},
        {"the same length twice", "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n",
         true},
        {"two different lengths", "Content-Length: 5\r\nContent-Length: " + length + "\r\n", false},
        {"a negative length", "Content-Length: -1\r\nConnection: close\r\n", false},
        {"a sign", "Content-Length: +" + length + "\r\n", false},
        {"a list", "Content-Length: " + length + ", " + length + "\r\n", false},
        {"hexadecimal", "Content-Length: 0x" + QByteArray::number(answer.size(), 16) + "\r\n", false},
        {"an empty length", "Content-Length:\r\nConnection: close\r\n", false},
        {"beyond 64 bits", "Content-Length: 99999999999999999999\r\n", false},
        {"a length beside chunks", "Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n", false},
        {"a blank before the colon", "Content-Length : " + length + "\r\n", false},
        {"a coding other than chunked", "Transfer-Encoding: gzip, chunked\r\n", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TClient client;
        client.Channel->setTimeout(5000);
        client.Server.Script = {{TAction::Keep, withHeaders(row.Headers)},
                                {TAction::Keep, client.KeptAnswer(QStringLiteral("responding"))}};
        const QString outcome = client.Call(QStringLiteral("responding"));
        if (row.Read)
            EXPECT_EQ(outcome, Read + QStringLiteral(": answer-1"));
        else
            EXPECT_TRUE(outcome.startsWith(Unreadable)) << outcome.toStdString();
        EXPECT_EQ(client.Call(QStringLiteral("responding")), Read + QStringLiteral(": answer-1"));
        EXPECT_EQ(client.Server.Connections, row.Read ? 1 : 2);
    }
}

// Every byte of an answer restarts the silence clock, its head and its framing too.
TEST(ClientConnection, EveryByteRestartsTheSilenceClock)
{
    // Twenty times the server's gap between bytes, so that a busy machine cannot stretch a gap into a
    // silence; the whole drip takes longer than the silence allowed and far less than the exchange's
    // deadline.
    const int timeout = 2000;
    const qsizetype dripped = 25;
    TClient headClient;
    const QByteArray answer = headClient.KeptAnswer(QStringLiteral("responding"));
    ASSERT_GT(answer.indexOf("\r\n\r\n"), dripped);
    TClient framingClient;
    const QByteArray body = framingClient.Answer(QStringLiteral("responding"));
    const QByteArray extension = ";" + QByteArray(dripped, 'x');
    const QByteArray chunked = ChunkedHead + Chunk(body, extension) + "0\r\n\r\n";
    const struct
    {
        const char *Name;
        TClient &Client;
        QByteArray Answer;
        qsizetype DripFrom;
    } rows[] = {
        {"its head", headClient, answer, 0},
        {"a chunk's size line", framingClient, chunked, ChunkedHead.size()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        row.Client.Channel->setTimeout(timeout);
        row.Client.Server.Action = TAction::Drip;
        row.Client.Server.DripFrom = row.DripFrom;
        row.Client.Server.DripBytes = dripped;
        row.Client.Server.Response = row.Answer;
        EXPECT_EQ(row.Client.Call(QStringLiteral("responding")), Read + QStringLiteral(": answer-1"));
    }
}

// A head's lines end only at CR LF, a trailer's too: a bare LF or CR would split them differently for
// another reader. The status line is "HTTP/1." and a digit, a blank and a status of three digits.
TEST(ClientConnection, AHeadIsReadOnlyWithItsLinesAndStatusExact)
{
    const QByteArray answer = TClient().Answer(QStringLiteral("responding"));
    const QByteArray length = "Content-Length: " + QByteArray::number(answer.size()) + "\r\n";
    const QString notHttp = QStringLiteral(
        "EROTransportError: Communication with the Telvo Server failed: The answer is not HTTP.");
    const QString headLineEnd = Unreadable + QStringLiteral("its head holds a line end other than CR LF.");
    const struct
    {
        const char *Name;
        QByteArray Answer;
        QString Outcome;
    } rows[] = {
        {"a status without a reason", "HTTP/1.1 200\r\n" + length + "\r\n" + answer, Read + ": answer-1"},
        {"HTTP/1.0", "HTTP/1.0 200 OK\r\n" + length + "\r\n" + answer, Read + ": answer-1"},
        {"an empty line of a bare LF before another head",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\n\nAAAAAHTTP/1.1 200 OK\r\n" + length + "\r\n" + answer,
         headLineEnd},
        {"a bare LF after the status line", "HTTP/1.1 200 OK\n" + length + "\r\n" + answer, headLineEnd},
        {"a bare CR in a field", "HTTP/1.1 200 OK\r\nX-Note: a\rb\r\n" + length + "\r\n" + answer,
         headLineEnd},
        {"a bare LF in a trailer", ChunkedHead + Chunk(answer) + "0\r\nX-Checked: yes\nX-Other: no\r\n\r\n",
         Unreadable + QStringLiteral("its trailer holds a line end other than CR LF.")},
        {"a two-digit minor version and a two-digit status", "HTTP/1.01 24 OK\r\n" + length + "\r\n" + answer,
         notHttp},
        {"a sign before the status", "HTTP/1.1 +200 OK\r\n" + length + "\r\n" + answer, notHttp},
        {"a four-digit status", "HTTP/1.1 0200 OK\r\n" + length + "\r\n" + answer, notHttp},
        {"two blanks before the status", "HTTP/1.1  200 OK\r\n" + length + "\r\n" + answer, notHttp},
        {"no blank after the status", "HTTP/1.1 200OK\r\n" + length + "\r\n" + answer, notHttp},
        {"a status beyond 599", "HTTP/1.1 600 OK\r\n" + length + "\r\n" + answer, notHttp},
        {"HTTP/2", "HTTP/2 200 OK\r\n" + length + "\r\n" + answer, notHttp},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TClient client;
        EXPECT_EQ(client.Responding(row.Answer), row.Outcome);
    }
}

// 1xx, 204 and 304 end at their head whatever their fields say: they carry no answer, and bytes after them
// leave the connection unused. Interim answers before the real one are passed over; one that switches
// protocols, which the client never asks for, is not.
TEST(ClientConnection, AStatusWithoutBodyEndsAtItsHead)
{
    TClient client0;
    const QByteArray answer = client0.Answer(Save);
    const QByteArray kept = client0.KeptAnswer(Save);
    // A save that the server took whole and answered without a word may have been stored.
    const QString noBody = QStringLiteral("EROTransportError: The Telvo Server answered with HTTP status 204 "
                                          "(No Content), which holds no answer.") +
                           MayHaveStored;
    const struct
    {
        const char *Name;
        QByteArray Answer;
        QString Outcome;
        bool Kept;
    } rows[] = {
        {"204 with a chunk",
         "HTTP/1.1 204 No Content\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk(answer) + "0\r\n\r\n",
         noBody, false},
        {"304 with a chunk",
         "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk(answer) + "0\r\n\r\n",
         QStringLiteral("EROTransportError: The Telvo Server answered with HTTP status 304 (Not Modified)."),
         false},
        {"204 with a length",
         "HTTP/1.1 204 No Content\r\nContent-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" +
             answer,
         noBody, false},
        {"204 alone", "HTTP/1.1 204 No Content\r\n\r\n", noBody, true},
        {"100 before the answer", "HTTP/1.1 100 Continue\r\n\r\n" + kept, Read, true},
        {"103 with fields before the answer",
         "HTTP/1.1 103 Early Hints\r\nLink: </a>; rel=preload\r\nContent-Length: 3\r\n\r\n" + kept, Read,
         true},
        {"101",
         "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n" + kept,
         Unreadable + QStringLiteral("it switches to another protocol, which was not asked for.") +
             MayHaveStored,
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TClient client;
        client.Server.Script = {{TAction::Keep, row.Answer}, {TAction::Keep, kept}};
        EXPECT_EQ(client.Call(Save), row.Outcome);
        EXPECT_EQ(client.Call(Save), Read);
        EXPECT_EQ(client.Server.Connections, row.Kept ? 1 : 2);
    }
    // A read answered so is a read that failed.
    EXPECT_EQ(
        TClient().Responding("HTTP/1.1 204 No Content\r\n\r\n"),
        QStringLiteral("EROReadError: The Telvo Server answered with HTTP status 204 (No Content), which "
                       "holds no answer."));
}

// Interim answers come one after another in a loop, their heads counted toward the head's bound: thirty
// thousand of them in one write are refused once they pass it.
TEST(ClientConnection, InterimAnswersCountTowardTheHeadsBound)
{
    TClient client;
    EXPECT_EQ(client.Responding(QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(30000) +
                                client.KeptAnswer(QStringLiteral("responding"))),
              QStringLiteral("EROTransportError: Communication with the Telvo Server failed: The answer's "
                             "headers are too long."));
}

// Connection is a list of options: any "close" in any Connection field ends the connection; an HTTP/1.0
// server keeps it only when it says "keep-alive".
TEST(ClientConnection, AnyCloseEndsTheConnection)
{
    const QByteArray answer = TClient().Answer(Save);
    const struct
    {
        const char *Head;
        bool Kept;
    } rows[] = {
        {"HTTP/1.1 200 OK\r\nConnection: close, keep-alive\r\n", false},
        {"HTTP/1.1 200 OK\r\nConnection: keep-alive,close\r\n", false},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\nConnection: keep-alive\r\n", false},
        {"HTTP/1.1 200 OK\r\nConnection: Keep-Alive, CLOSE\r\n", false},
        {"HTTP/1.1 200 OK\r\nConnection: keep-alive\r\n", true},
        {"HTTP/1.1 200 OK\r\nConnection: closed, x-close\r\n", true},
        {"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n", true},
        {"HTTP/1.0 200 OK\r\n", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Head);
        TClient client;
        client.Server.Script = {{TAction::Keep, row.Head + QByteArray("Content-Length: ") +
                                                    QByteArray::number(answer.size()) + "\r\n\r\n" + answer},
                                {TAction::Keep, client.KeptAnswer(Save)}};
        EXPECT_EQ(client.Call(Save), Read);
        EXPECT_EQ(client.Call(Save), Read);
        EXPECT_EQ(client.Server.Connections, row.Kept ? 1 : 2);
    }
}

// A server that refuses a large save from its head and resets the connection without reading the rest: the
// refusal, which arrived before the reset, is the answer, however the write of the rest failed.
TEST(ClientConnection, AnAnswerThatCameBeforeAResetIsRead)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        TClient client;
        client.Record = QByteArray(4 * 1024 * 1024, 'x');
        client.Server.Action = TAction::Refuse;
        client.Server.Response =
            "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        EXPECT_TRUE(client.Call(Save).startsWith(QStringLiteral(
            "ERORequestTooLarge: The Telvo Server, or a proxy in front of it, refused the request "
            "as too large (HTTP 413): it was ")));
    }
}

// A save goes over a kept connection only while it has been idle for less than the server's own idle
// time-out (Keep-Alive: timeout=) less a second, and never when that time-out is a second or less; the
// channel's own limit still holds.
TEST(ClientConnection, AKeptConnectionStaysBelowTheServersIdleTimeout)
{
    const QByteArray answer = TClient().Answer(Save);
    const struct
    {
        const char *KeepAlive;
        int ServerIdle;
        int ClientIdle;
        int Connections;
    } rows[] = {
        {"timeout=1", 1000, 300, 2},
        {"timeout=2", 2000, 1300, 2},
        {"max=100, timeout=3", 3000, 0, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.KeepAlive);
        TClient client;
        client.Server.IdleTimeout = row.ServerIdle;
        client.Server.Action = TAction::Keep;
        client.Server.Response = "HTTP/1.1 200 OK\r\nKeep-Alive: " + QByteArray(row.KeepAlive) +
                                 "\r\nContent-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" +
                                 answer;
        EXPECT_EQ(client.Call(Save), Read);
        QElapsedTimer idle;
        idle.start();
        WaitUntil([&] { return idle.elapsed() >= row.ClientIdle; });
        EXPECT_EQ(client.Call(Save), Read);
        EXPECT_EQ(client.Server.Connections, row.Connections);
    }
}

// The client asks for gzip and reads an answer in it, with its length, in chunks or up to the close, named
// x-gzip, and in members one after another; any other coding, gzip twice, or a gzip coding that is damaged
// or cut short, is an answer it cannot read.
TEST(ClientConnection, AGzipAnswerIsDecodedAndNoOtherCodingIsTaken)
{
    const QByteArray answer = TClient().Answer(QStringLiteral("responding"));
    const QByteArray coded = GzipCompress(answer, 6);
    const qsizetype half = answer.size() / 2;
    const QByteArray members = GzipCompress(answer.left(half), 1) + GzipCompress(answer.mid(half), 9);
    const auto coding = [](const QByteArray &name, const QByteArray &body) {
        return "HTTP/1.1 200 OK\r\nContent-Encoding: " + name +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    const QString read = Read + QStringLiteral(": answer-1");
    const QString otherCoding =
        QStringLiteral("its content coding \"%1\" is not the gzip that was asked for.");
    const QString damaged = QStringLiteral("its gzip coding is damaged.");
    const struct
    {
        const char *Name;
        QByteArray Answer;
        QString Outcome;
    } rows[] = {
        {"with its length", coding("gzip", coded), read},
        {"in chunks",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
             Chunk(coded.left(10)) + Chunk(coded.mid(10)) + "0\r\n\r\n",
         read},
        {"as x-gzip up to the close",
         "HTTP/1.1 200 OK\r\nContent-Encoding: X-Gzip\r\nConnection: close\r\n\r\n" + coded, read},
        {"in two members", coding("gzip", members), read},
        {"identity", coding("identity", answer), read},
        {"deflate", coding("deflate", coded), Unreadable + otherCoding.arg("deflate")},
        {"br", coding("br", coded), Unreadable + otherCoding.arg("br")},
        {"gzip twice", coding("gzip, gzip", GzipCompress(coded, 6)),
         Unreadable + otherCoding.arg("gzip, gzip")},
        {"damaged", coding("gzip", coded.left(12) + QByteArray(16, 'x') + coded.mid(28)),
         Unreadable + damaged},
        {"junk after it", coding("gzip", coded + "junk"), Unreadable + damaged},
        {"plain bytes said to be gzip", coding("gzip", answer), Unreadable + damaged},
        {"cut short", coding("gzip", coded.chopped(4)),
         Unreadable + QStringLiteral("its gzip coding ends before its last member does.")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TClient client;
        EXPECT_EQ(client.Responding(row.Answer), row.Outcome);
        ASSERT_EQ(client.Server.RequestHeads.size(), 1);
        EXPECT_TRUE(client.Server.RequestHeads[0].contains("\r\nAccept-Encoding: gzip\r\n"));
    }
}

// The limit on an answer holds after decoding: a gzip answer of about 64 KB that decodes to more than 64 MB
// is refused as its decoding passes the limit.
TEST(ClientConnection, AGzipAnswerIsBoundedAfterDecoding)
{
    const QByteArray answer = TClient().Answer(QStringLiteral("responding"));
    const QByteArray bomb = GzipCompress(answer + QByteArray(64 * 1024 * 1024, ' '), 9);
    TClient client;
    EXPECT_EQ(client.Responding("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                                QByteArray::number(bomb.size()) + "\r\n\r\n" + bomb),
              QStringLiteral("EROTransportError: The answer of the Telvo Server is larger than 64 MB and was "
                             "refused."));
}

// A proxy's own refusal speaks through its status, whatever page comes with it: a request too large (413),
// a record server behind the proxy that cannot be reached (502, 503) or did not answer in time (504). For a
// call that changes data, a gateway that passed the request on (502, 504) leaves open whether the server
// stored it. A fault that the server sent with such a status is still the server's fault.
TEST(ClientConnection, AProxysRefusalIsToldByItsStatusNotAsAnInterception)
{
    const auto page = [](const QByteArray &status) {
        const QByteArray html = "<html>\r\n<head><title>" + status +
                                "</title></head>\r\n<body>\r\n<center><h1>" + status +
                                "</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
        return "HTTP/1.1 " + status +
               "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(html.size()) +
               "\r\nConnection: close\r\n\r\n" + html;
    };
    const QString again = QStringLiteral(
        " Please try again in a while; if it keeps happening, tell whoever runs the Telvo Server.");
    const QString badGateway = QStringLiteral("EROTransportError: A proxy in front of the Telvo Server could "
                                              "not reach the record server behind it, or "
                                              "got no answer from it that it could pass on (HTTP 502).") +
                               again;
    const QString unavailable =
        QStringLiteral("EROTransportError: The Telvo Server is not available at the moment (HTTP 503): the "
                       "record server "
                       "behind a proxy cannot be reached, or it is too busy or being maintained.") +
        again;
    const QString gatewayTimeout = QStringLiteral("EROTransportError: A proxy in front of the Telvo Server "
                                                  "gave up waiting for the record server behind "
                                                  "it, which did not answer in time (HTTP 504).") +
                                   again;
    const QString search = QStringLiteral("searchbycurrentuser");
    TClient faulty;
    TROMessageContent fault =
        ROFault(RORequest(faulty.Format->ClientID(), QStringLiteral("servicetelvo"), Save),
                QStringLiteral("EServerBusy"), QStringLiteral("Busy: please try again shortly."));
    const QByteArray faultBody = faulty.Format->Encode(fault);
    const struct
    {
        const char *Name;
        QString Operation;
        QByteArray Answer;
        QString Outcome;
    } rows[] = {
        {"502 on a read", search, page("502 Bad Gateway"), badGateway},
        {"502 on a save", Save, page("502 Bad Gateway"), badGateway + MayHaveStored},
        {"503 on a read", search, page("503 Service Temporarily Unavailable"), unavailable},
        {"503 on a save", Save, page("503 Service Temporarily Unavailable"), unavailable},
        {"504 on a read", search, page("504 Gateway Time-out"), gatewayTimeout},
        {"504 on a save", Save, page("504 Gateway Time-out"), gatewayTimeout + MayHaveStored},
        {"a fault with 503", Save,
         "HTTP/1.1 503 Service Unavailable\r\nContent-Length: " + QByteArray::number(faultBody.size()) +
             "\r\n\r\n" + faultBody,
         QStringLiteral("EROServerException: Busy: please try again shortly.")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TClient client;
        client.Server.Action = TAction::Answer;
        client.Server.Response = row.Answer;
        EXPECT_EQ(client.Call(row.Operation), row.Outcome);
    }

    // The size of the request refused is the body's, as a user reads it.
    TClient large;
    large.Record = QByteArray(1500 * 1000, 'x');
    large.Server.Action = TAction::Answer;
    large.Server.Response = page("413 Request Entity Too Large");
    const QString refused = large.Call(Save);
    ASSERT_EQ(large.Server.RequestBodies.size(), 1);
    EXPECT_EQ(refused,
              QStringLiteral("ERORequestTooLarge: The Telvo Server, or a proxy in front of it, refused the "
                             "request as too large (HTTP 413): it was %1 MB. Please tell whoever runs "
                             "the Telvo Server that its limit on the size of a request must allow records "
                             "this large.")
                  .arg(static_cast<double>(large.Server.RequestBodies[0].size()) / 1e6, 0, 'f', 2));
    EXPECT_TRUE(refused.contains(QStringLiteral("it was 2.0"))) << refused.toStdString();
}
