#include "recordserver/recordserverfront.h"

#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"
#include "recordserver/answercompression.h"
#include "recordserver/recordservice.h"
#include "recordserver/recordsessions.h"
#include "recordserver/requestlog.h"
#include "recordserver/testswitches.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <limits>
#include <memory>

struct TRecordServerFront::TExchange
{
    bool SwitchIs(TSwitchKind kind) const { return TestSwitch && TestSwitch->Kind == kind; }

    THttpReplyOut Reply;
    // The message format of the request and its answer.
    std::shared_ptr<IROMessage> Codec;
    bool Binary = false;
    std::optional<TTestSwitch> TestSwitch;
    QString Format;
    QString Service;
    QString Operation;
    QUuid Client;
    QString Switch;
    QJsonObject Parameters;
};

namespace {

const QByteArray HtmlType = "text/html; charset=utf-8";
const QString NoRoomFault = QStringLiteral("EServerBusy");
// Why a large body was not read: it waited for memory as long as a client's sending may stand still.
const QString NoRoomText = QStringLiteral(
    "The record server has no room for this request at the moment: it holds as much as it may "
    "of the requests of this account, of this computer's address or of all its clients. Please "
    "try again shortly.");
// A larger message is read, and a larger answer written, on a worker thread, a save of a record among them:
// the event loop stays free for the other clients' requests.
constexpr qsizetype ReadOnLoopBytes = 16 * 1024;
// The small calls' shares: budgets that hold their threads' reads many times over, the sessionless one's
// a little of the large calls'.
constexpr qsizetype SmallReadingBudget = 8 * 1024 * 1024;
constexpr qsizetype SessionlessReadingBudget = 1024 * 1024;

int ReaderThreads()
{
    return std::max(2, QThread::idealThreadCount() / 2);
}

// The largest body of a message of the operation: a record, a backup or a patient's details travel in the
// calls that store them, the body's own cap their only bound.
qint64 LargestBody(const QString &operation)
{
    const TROOperationInfo *info = FindTelvoOperation(operation);
    switch (info ? info->RequestSize : TRORequestSize::Small) {
    case TRORequestSize::Document:
        return std::numeric_limits<qint64>::max();
    case TRORequestSize::ManyIds:
        return MaxAuditCallBytes;
    case TRORequestSize::Small:
        break;
    }
    return MaxSmallCallBytes;
}

// Whether the value takes, written, more than the bytes left, about: counts them down, and stops as soon as
// they are spent.
bool WrittenBeyond(const TROValue &value, qsizetype &left)
{
    left -= 32 + value.Name().size();
    if (value.Type() == TROValueType::Binary)
        left -= value.AsBinary().size() / 3 * 4;
    else if (value.Type() == TROValueType::AnsiString)
        left -= 3 * value.Text().size();
    for (const TROValue &item : value.Items())
        if (left < 0 || WrittenBeyond(item, left))
            return true;
    return left < 0;
}

THttpReplyOut Reply(int status, const QByteArray &contentType, const QByteArray &body)
{
    THttpReplyOut reply;
    reply.Status = status;
    reply.ContentType = contentType;
    reply.Body = body;
    return reply;
}

THttpReplyOut TooLarge()
{
    return Reply(413, QByteArray(), QByteArray());
}

THttpReplyOut HtmlPage(const QString &title, const QString &text)
{
    return Reply(
        200, HtmlType,
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                       "<body><h1>%1</h1><p>%2</p></body></html>\n")
            .arg(title, text)
            .toUtf8());
}

THttpReplyOut Page(const THttpRequestIn &request)
{
    const auto is = [&](const char *path) {
        return request.Path.compare(QLatin1String(path), Qt::CaseInsensitive) == 0;
    };
    if (is("/"))
        return HtmlPage(
            QStringLiteral("Telvo stand-in record server"),
            QStringLiteral("This server answers Telvo at the address ending in /bin (binary messages) "
                           "and at the one ending in /SOAP."));
    if (is("/telvo_server_test_cgi.aspx"))
        return HtmlPage(QStringLiteral("Telvo Server Test"),
                        QStringLiteral("The Telvo record server is running."));
    // Telvo's Help menu opens these two pages of its web site, this server by default: each says what it
    // is for and where a site's own pages go.
    const auto sectionPage = [](const QString &section, const QString &entry, const char *path) {
        return HtmlPage(
            QStringLiteral("Telvo website: %1").arg(section),
            QStringLiteral(
                "Telvo's Help menu entry \"%1\" opens this page, the web site's section on %2. "
                "This stand-in record server keeps no such pages. A site that has its own names its "
                "web site in Telvo's settings (key websiteurl, section [Options\\Internet] of "
                "Telvo.conf); the entry then opens that site's %3.")
                .arg(entry, section, QLatin1String(path)));
    };
    if (is("/telvo.aspx"))
        return sectionPage(QStringLiteral("the Telvo program"),
                           QStringLiteral("Telvo Website - Telvo program section"), "/telvo.aspx");
    if (is("/specialists.aspx"))
        return sectionPage(QStringLiteral("occupational asthma"),
                           QStringLiteral("Telvo Website - Occupational asthma section"),
                           "/specialists.aspx");
    if (is("/moved")) {
        THttpReplyOut reply =
            Reply(302, HtmlType, "<!DOCTYPE html>\n<html><body><a href=\"/\">/</a></body></html>\n");
        reply.Location = "/";
        return reply;
    }
    return Reply(404, "text/plain; charset=utf-8", "Not found\n");
}

// What a proxy's log-in page or a firewall's notice looks like in the server's place: old ones write
// their tags in capitals.
THttpReplyOut InterceptionPage(int status)
{
    return Reply(status, "text/html",
                 "<HTML><HEAD><TITLE>ACCESS DENIED</TITLE></HEAD><BODY><H1>ACCESS DENIED</H1>"
                 "<P>THE REQUEST WAS STOPPED ON ITS WAY TO THE SERVER.</P></BODY></HTML>");
}

// Whether the request's client has gone: it is dropped, as nothing has been answered yet.
bool Gone(const THttpRequestIn &request)
{
    return request.Awaited && !request.Awaited();
}

// What answering a stored value of that many bytes holds at once: the value read, and its answer written (in
// SOAP as base64).
qint64 AnswerBytes(qint64 stored, bool binary)
{
    constexpr qint64 Envelope = 4096;
    return stored == 0 ? 0 : stored + (binary ? stored : (stored + 2) / 3 * 4) + Envelope;
}

bool PathEndsWith(const QString &path, const char *suffix)
{
    return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// "urn:telvo-<service>#<operation>", quotes included: the service, for a SOAP header that names none.
QString ServiceOfSOAPAction(const QByteArray &action)
{
    QString text = QString::fromUtf8(action).trimmed();
    text.remove(QLatin1Char('"'));
    const QString prefix = QStringLiteral("urn:telvo-");
    if (!text.startsWith(prefix))
        return QString();
    return text.mid(prefix.size()).section(QLatin1Char('#'), 0, 0);
}

// Whether the operation of the request has the parameter: an unknown one is refused before its value
// is read, however many values it holds. An unknown operation is refused from the header before; only
// with test switches waiting are its parameters read, and the operation refused after.
bool HasParameter(const QByteArray &soapAction, bool binary, const QString &service, const QString &operation,
                  const QString &parameter)
{
    const TROOperationInfo *info = FindTelvoOperation(
        service.isEmpty() && !binary ? ServiceOfSOAPAction(soapAction) : service, operation);
    return !info || std::any_of(info->In.begin(), info->In.end(),
                                [&](const TROParameterInfo &known) { return known.Name == parameter; });
}

// The answer's values with one replaced or left out.
TROValue ReplacedValue(const TROValue &parameters, const QString &name,
                       const std::optional<TROValue> &replacement)
{
    TROValue copy = TROValue::Struct(parameters.Name(), parameters.TypeName());
    for (const TROValue &item : parameters.Items()) {
        if (item.Name() != name)
            copy.Add(item);
        else if (replacement)
            copy.Add(*replacement);
    }
    return copy;
}

// Spoils an answer as the switch says: Result left out, or the first Binary (Result when there is none)
// made unreadable: not base64 in SOAP, a text where bytes belong in the binary format.
void Spoil(TROMessageContent &answer, TMalformedKind kind, bool binary)
{
    if (answer.Kind != TROMessageKind::mkAnswer)
        return;
    const QString result = QStringLiteral("Result");
    if (kind == TMalformedKind::NoResult) {
        answer.Parameters = ReplacedValue(answer.Parameters, result, std::nullopt);
        return;
    }
    if (kind != TMalformedKind::Base64)
        return;
    QString target = result;
    for (const TROValue &item : answer.Parameters.Items())
        if (item.Type() == TROValueType::Binary) {
            target = item.Name();
            break;
        }
    const QString junk = QStringLiteral("@@ not base64 @@");
    answer.Parameters =
        ReplacedValue(answer.Parameters, target,
                      binary ? TROValue::AnsiString(target, junk) : TROValue::Untyped(target, junk, false));
}

// Reads the request whole, or only its header; answers why it cannot be read, or nothing.
QString Read(const THttpRequestIn &request, const IROMessage &codec, bool binary, bool whole,
             TROMessageContent &content)
{
    try {
        content = whole ? codec.Decode(request.Body, TROMessageKind::mkRequest)
                        : codec.DecodeRequestHeader(request.Body);
    } catch (const Exception &e) {
        return e.Message();
    }
    if (content.Service.isEmpty() && !binary)
        content.Service = ServiceOfSOAPAction(request.SOAPAction);
    // Sessions are keyed on the identity: a missing one (or one that is not a UUID, which reads as null)
    // would share one session among every client that leaves it out.
    if (content.ClientID.isNull())
        return QStringLiteral("The message names no client identity: every message must carry its "
                              "client's own UUID, and not the null one.");
    return QString();
}

} // namespace

TRecordServerFront::TRecordServerFront(TRecordServerService &service, TRecordServerSessions &sessions,
                                       TTestSwitches *switches, TRequestLog *log, qsizetype readingBudget)
    : FService(service), FSessions(sessions), FSwitches(switches), FLog(log),
      FLarge(readingBudget, ReaderThreads()), FSmall(SmallReadingBudget, 2),
      FSessionless(SessionlessReadingBudget, 1), FWriters(2)
{
}

qsizetype TRecordServerFront::BytesBeingRead() const
{
    return FLarge.BytesBeingRead + FSmall.BytesBeingRead + FSessionless.BytesBeingRead;
}

qsizetype TRecordServerFront::MessagesWaiting() const
{
    return static_cast<qsizetype>(FLarge.Waiting.size() + FSmall.Waiting.size() +
                                  FSessionless.Waiting.size());
}

bool TRecordServerFront::HasSession(const QUuid &client) const
{
    return FSessions.Live(client);
}

std::optional<int32_t> TRecordServerFront::UserOf(const QUuid &client) const
{
    return FSessions.UserOf(client);
}

void TRecordServerFront::Handle(const THttpRequestIn &request, const TReplied &done)
{
    const bool binary = PathEndsWith(request.Path, "/bin");
    if (request.Method == "POST" && (binary || PathEndsWith(request.Path, "/soap")))
        return Message(request, binary, done);
    TExchange exchange;
    if (request.Method == "POST")
        exchange.Reply = Reply(404, "text/plain; charset=utf-8", "Not found\n");
    else if (request.Method == "GET" || request.Method == "HEAD")
        exchange.Reply = Page(request);
    else
        exchange.Reply = Reply(405, "text/plain; charset=utf-8", "Method not allowed\n");
    exchange.Reply.HeadOnly = request.Method == "HEAD";
    Log(request, exchange);
    done(exchange.Reply);
}

std::shared_ptr<TRecordServerFront::TExchange> TRecordServerFront::Exchange(const THttpRequestIn &request,
                                                                            bool binary) const
{
    auto exchange = std::make_shared<TExchange>();
    exchange->Binary = binary;
    if (binary)
        exchange->Codec = std::make_shared<TROBinMessage>();
    else
        exchange->Codec = std::make_shared<TROSOAPMessage>();
    exchange->Format = exchange->Codec->FormatName();
    exchange->Codec->setParameterFilter([soapAction = request.SOAPAction, binary](const QString &service,
                                                                                  const QString &operation,
                                                                                  const QString &parameter) {
        return HasParameter(soapAction, binary, service, operation, parameter);
    });
    return exchange;
}

void TRecordServerFront::Message(const THttpRequestIn &request, bool binary, const TReplied &done)
{
    const std::shared_ptr<TExchange> exchange = Exchange(request, binary);
    // The header first: a request that its header alone refuses (a stranger's, most often) costs no
    // more than junk of its size.
    TROMessageContent header;
    const QString unreadable = Read(request, *exchange->Codec, binary, false, header);
    if (!AnsweredFromHeader(request, exchange, header, unreadable, request.Body.size(), done))
        Decode(request, exchange, header, done);
}

std::optional<THttpReplyOut> TRecordServerFront::AnswerBeforeBody(const THttpRequestIn &start, qint64 length)
{
    const bool binary = PathEndsWith(start.Path, "/bin");
    if (start.Method != "POST" || !(binary || PathEndsWith(start.Path, "/soap")))
        return TooLarge();
    // The test switches serve requests by the operation read whole.
    if (FSwitches && !FSwitches->Empty())
        return std::nullopt;
    const std::shared_ptr<TExchange> exchange = Exchange(start, binary);
    TROMessageContent header;
    const QString unreadable = Read(start, *exchange->Codec, binary, false, header);
    if (start.Identified && unreadable.isEmpty())
        start.Identified(header.ClientID);
    // A header's answer is small, and written at once.
    auto reply = std::make_shared<std::optional<THttpReplyOut>>();
    AnsweredFromHeader(start, exchange, header, unreadable, length,
                       [reply](const THttpReplyOut &answer) { *reply = answer; });
    return *reply;
}

THttpReplyOut TRecordServerFront::AnswerWithoutRoom(const THttpRequestIn &start)
{
    const bool binary = PathEndsWith(start.Path, "/bin");
    const std::shared_ptr<TExchange> exchange = Exchange(start, binary);
    exchange->Reply = Reply(503, "text/plain; charset=utf-8", NoRoomText.toUtf8() + '\n');
    TROMessageContent header;
    if (Read(start, *exchange->Codec, binary, false, header).isEmpty()) {
        exchange->Service = header.Service;
        exchange->Operation = header.Operation;
        exchange->Client = header.ClientID;
        try {
            exchange->Reply = Reply(503, exchange->Codec->ContentType(),
                                    exchange->Codec->Encode(ROFault(header, NoRoomFault, NoRoomText)));
        } catch (const Exception &) {
            // The plain text, then.
        }
    }
    Log(start, *exchange);
    return exchange->Reply;
}

bool TRecordServerFront::AnsweredFromHeader(const THttpRequestIn &request,
                                            const std::shared_ptr<TExchange> &exchange,
                                            const TROMessageContent &header, const QString &unreadable,
                                            qint64 length, const TReplied &done)
{
    if (!unreadable.isEmpty()) {
        Decoded(request, exchange, header, unreadable, done);
        return true;
    }
    // The test switches serve requests by the operation read whole.
    if (FSwitches && !FSwitches->Empty())
        return false;
    const std::optional<TROMessageContent> answer = FService.AnswerFromHeader(header);
    if (!answer && length <= LargestBody(header.Operation))
        return false;
    exchange->Service = header.Service;
    exchange->Operation = header.Operation;
    exchange->Client = header.ClientID;
    if (answer) {
        Answered(request, exchange, *answer, done);
    } else {
        exchange->Reply = TooLarge();
        Log(request, *exchange);
        done(exchange->Reply);
    }
    return true;
}

void TRecordServerFront::Decode(const THttpRequestIn &request, const std::shared_ptr<TExchange> &exchange,
                                const TROMessageContent &header, const TReplied &done)
{
    if (Gone(request))
        return;
    const qsizetype size = request.Body.size();
    if (size <= ReadOnLoopBytes) {
        TROMessageContent content;
        const QString unreadable = Read(request, *exchange->Codec, exchange->Binary, true, content);
        return Decoded(request, exchange, content, unreadable, done);
    }
    TShare &share = !FSessions.Live(header.ClientID)     ? FSessionless
                    : size <= TStorePool::LargeWorkBytes ? FSmall
                                                         : FLarge;
    if (!share.Waiting.empty() || (share.BytesBeingRead > 0 && share.BytesBeingRead + size > share.Budget))
        return share.Waiting.push_back({request, exchange, done});
    ReadOnWorker(share, request, exchange, done);
}

void TRecordServerFront::ReadOnWorker(TShare &share, const THttpRequestIn &request,
                                      const std::shared_ptr<TExchange> &exchange, const TReplied &done)
{
    if (Gone(request))
        return;
    const qsizetype size = request.Body.size();
    share.BytesBeingRead += size;
    auto content = std::make_shared<TROMessageContent>();
    auto unreadable = std::make_shared<QString>();
    auto save = std::make_shared<std::shared_ptr<TPreparedSave>>();
    share.Readers.Run(
        [request, exchange, content, unreadable, save] {
            *unreadable = Read(request, *exchange->Codec, exchange->Binary, true, *content);
            // A save's record is read here too, while the message is at hand: a hop less to and from the
            // event loop.
            if (unreadable->isEmpty())
                *save = TRecordServerService::PrepareSave(*content);
        },
        [this, &share, size, request, exchange, content, unreadable, save, done] {
            share.BytesBeingRead -= size;
            ReadWaiting(share);
            Decoded(request, exchange, *content, *unreadable, done, *save);
        });
}

void TRecordServerFront::ReadWaiting(TShare &share)
{
    while (!share.Waiting.empty() &&
           (share.BytesBeingRead == 0 ||
            share.BytesBeingRead + share.Waiting.front().Request.Body.size() <= share.Budget)) {
        TWaiting next = std::move(share.Waiting.front());
        share.Waiting.pop_front();
        ReadOnWorker(share, next.Request, next.Exchange, next.Done);
    }
}

void TRecordServerFront::Decoded(const THttpRequestIn &request, const std::shared_ptr<TExchange> &exchange,
                                 const TROMessageContent &content, const QString &unreadable,
                                 const TReplied &done, const std::shared_ptr<TPreparedSave> &save)
{
    const TROOperationInfo *operation = FindTelvoOperation(content.Service, content.Operation);
    exchange->Service = content.Service;
    exchange->Operation = content.Operation;
    exchange->Client = content.ClientID;
    if (request.Identified && !content.ClientID.isNull())
        request.Identified(content.ClientID);
    // The log's copy of every value costs as much as reading them: made only for the log.
    if (FLog && unreadable.isEmpty())
        exchange->Parameters = ParametersToJson(content.Parameters, operation);

    if (FSwitches)
        exchange->TestSwitch = FSwitches->Take(unreadable.isEmpty() ? content.Operation : QString());
    const std::optional<TTestSwitch> &testSwitch = exchange->TestSwitch;
    if (testSwitch)
        exchange->Switch = testSwitch->Description;
    if (exchange->SwitchIs(TSwitchKind::Html)) {
        exchange->Reply = InterceptionPage(testSwitch->Status);
        Log(request, *exchange);
        return done(exchange->Reply);
    }

    const auto answered = [this, request, exchange, done](const TROMessageContent &answer) {
        Answered(request, exchange, answer, done);
    };
    if (exchange->SwitchIs(TSwitchKind::Error))
        return answered(ROFault(content, testSwitch->Text, testSwitch->Url));
    if (exchange->SwitchIs(TSwitchKind::Expired)) {
        FSessions.Drop(content.ClientID);
        return answered(TRecordServerService::SessionNotFound(content));
    }
    if (exchange->SwitchIs(TSwitchKind::ResultFalse) && operation && operation->AnswerExpected)
        return answered(
            TRecordServerService::Refusal(content, *operation, testSwitch->Text, testSwitch->Url));
    if (!unreadable.isEmpty())
        return answered(ROFault(content, QStringLiteral("EROReadError"), unreadable));
    const auto handle = [this, request, content, answered, save] {
        FService.Handle(content, request.Peer, request.Awaited, answered, save);
    };
    // A stored record, backup or patient's details is charged as its answer before it is read: the client
    // that takes nothing of it holds no more than its share, however many requests it sends.
    if (!request.Charge ||
        !FService.StoredAnswerBytes(
            content, [this, request, content, binary = exchange->Binary, handle](qint64 stored) {
                request.Charge->MoveTo(request.Peer, FSessions.UserOf(content.ClientID));
                WhenAnswerFits(request, AnswerBytes(stored, binary), handle);
            }))
        handle();
}

void TRecordServerFront::WhenAnswerFits(const THttpRequestIn &request, qint64 bytes,
                                        const std::function<void()> &go)
{
    if (Gone(request))
        return;
    if (bytes == 0 || request.Charge->TryAdd(bytes))
        return go();
    request.Charge->Memory().Wait(nullptr,
                                  [this, request, bytes, go] { WhenAnswerFits(request, bytes, go); });
}

void TRecordServerFront::Answered(const THttpRequestIn &request, const std::shared_ptr<TExchange> &exchange,
                                  TROMessageContent answer, const TReplied &done)
{
    if (exchange->SwitchIs(TSwitchKind::Malformed))
        Spoil(answer, exchange->TestSwitch->Malformed, exchange->Binary);
    // Coded on the thread that writes it: a large answer's coding stays off the event loop too.
    const auto write = [acceptsGzip = AcceptsGzip(request.AcceptEncoding),
                        directPeer = request.ThroughProxy ? QHostAddress() : request.Peer](
                           TExchange &into, const TROMessageContent &content) {
        try {
            into.Reply = Reply(content.Kind == TROMessageKind::mkFault ? 500 : 200, into.Codec->ContentType(),
                               into.Codec->Encode(content));
        } catch (const Exception &e) {
            into.Reply = Reply(500, "text/plain; charset=utf-8", e.Message().toUtf8());
        }
        // An answer cut short is cut before it is coded: the client reads a whole coding of a cut message.
        if (into.SwitchIs(TSwitchKind::Malformed) && into.TestSwitch->Malformed == TMalformedKind::Truncated)
            into.Reply.Body.truncate(into.Reply.Body.size() / 2);
        CodeForClient(into.Reply, acceptsGzip, directPeer);
    };
    qsizetype left = ReadOnLoopBytes - answer.FaultMessage.size();
    if (!WrittenBeyond(answer.Parameters, left)) {
        write(*exchange, answer);
        return Written(request, *exchange, done);
    }
    auto content = std::make_shared<TROMessageContent>(std::move(answer));
    FWriters.Run(
        [write, exchange, content] {
            write(*exchange, *content);
            // Its values go here, not on the event loop.
            *content = TROMessageContent();
        },
        [this, request, exchange, done] { Written(request, *exchange, done); });
}

void TRecordServerFront::Written(const THttpRequestIn &request, TExchange &exchange, const TReplied &done)
{
    const std::optional<TTestSwitch> &testSwitch = exchange.TestSwitch;
    if (exchange.SwitchIs(TSwitchKind::Delay))
        exchange.Reply.DelayMs = testSwitch->DelayMs;
    exchange.Reply.Drop = exchange.SwitchIs(TSwitchKind::Drop);
    Log(request, exchange);
    done(exchange.Reply);
}

void TRecordServerFront::Log(const THttpRequestIn &request, const TExchange &exchange)
{
    if (!FLog)
        return;
    QJsonObject entry;
    entry.insert(QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    entry.insert(QStringLiteral("method"), QString::fromLatin1(request.Method));
    entry.insert(QStringLiteral("path"), request.Path);
    entry.insert(QStringLiteral("status"), exchange.Reply.Status);
    entry.insert(QStringLiteral("format"), exchange.Format);
    entry.insert(QStringLiteral("service"), exchange.Service);
    entry.insert(QStringLiteral("operation"), exchange.Operation);
    entry.insert(QStringLiteral("client"), exchange.Client.isNull() ? QString() : exchange.Client.toString());
    entry.insert(QStringLiteral("switch"), exchange.Switch);
    entry.insert(QStringLiteral("body"), QString::fromLatin1(request.Body.toBase64()));
    entry.insert(QStringLiteral("parameters"), exchange.Parameters);
    FLog->Write(entry);
}
