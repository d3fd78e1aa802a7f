#pragma once
// One client's connection to the stand-in: it watches what the client sends (idle time, the deadline of
// each request, the size of what is not answered yet) and hands its requests to the front one at a time,
// so that they are carried out and answered in the order they came, as HTTP/1.1 asks of pipelined
// requests; the next only once the client has taken most of the answers before it. A large body is looked
// at from its first bytes: the front may answer it at once, and it is then read and dropped, as is what
// follows any refused request, until the client has the answer and closes.

#include "recordserver/recordserverfront.h"
#include "recordserver/requestframing.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class QHttpServerResponder;
class QTcpSocket;

struct TConnectionLimits
{
    // Nothing received, within a request or between requests, while no answer is owed.
    std::chrono::milliseconds Idle{60000};
    // From the first byte of a request to its last.
    std::chrono::milliseconds Request{60000};
    // From the connection to the end of its TLS handshake.
    std::chrono::milliseconds Handshake{5000};
    // Open at once from one client address, at most half of all that may be open: one address cannot take
    // every place.
    int PerAddress = 128;
};

// The largest body a request may announce or carry.
constexpr qint64 MaxRequestBodyBytes = 64 * 1024 * 1024;
// The next pipelined request is taken only while less than this of the answers before it waits to be sent.
constexpr qint64 MaxUnsentAnswerBytes = 16 * 1024 * 1024;

class THttpConnection : public QObject
{
    Q_OBJECT

public:
    // Becomes the socket's child; made before the HTTP server reads the socket, so that it sees each new
    // byte first.
    THttpConnection(QTcpSocket *socket, TRecordServerFront &front, const TConnectionLimits &limits);
    // The connection of a socket made by the server.
    static THttpConnection *Of(QTcpSocket *socket);

    // A whole request from the HTTP server's parser, with the responder that answers it.
    void Take(const THttpRequestIn &request, const std::shared_ptr<QHttpServerResponder> &responder);
    // A whole request from the parser that is answered with the status alone, in its turn, and ends the
    // connection.
    void Refuse(int status);

private:
    struct TPending
    {
        THttpRequestIn Request;
        std::shared_ptr<QHttpServerResponder> Responder;
        // Answered with this alone, and the connection closes.
        std::optional<THttpReplyOut> Refusal;
        // The bytes received on the connection up to the end of this request.
        qint64 End = 0;
    };

    void Received();
    // A request is with the front, or waits for it and not for the client to take the answers before it.
    bool Owes() const { return FBusy || (!FQueue.empty() && !HeldBack()); }
    // The bytes of the answers written that the system has not taken yet.
    qint64 Unsent() const;
    bool HeldBack() const { return Unsent() >= MaxUnsentAnswerBytes; }
    // What the connection holds of the client's, received and not answered or answered and not sent, is more
    // than it may.
    bool OverLimit() const { return FReceived - FAnswered + Unsent() > MaxUnansweredBytes; }
    // Whether a large body may come, from its head and first bytes: the front's answer otherwise.
    bool MayCome(const QByteArray &head, const QByteArray &bodyStart, qint64 length);
    // After each request the parser hands over: answers where it ends in what was received.
    qint64 Counted();
    void Queue(TPending pending);
    void QueueRefusal(const THttpReplyOut &reply);
    // The refusal of the request that the framing refused.
    THttpReplyOut FramingRefusal() const;
    void Next();
    void Answer(const std::shared_ptr<QHttpServerResponder> &responder, const THttpReplyOut &reply);
    void Sent();
    // Answers the refusal, ends the connection's sending once it is sent, and reads and drops what comes
    // until the client closes or the time of a request has passed: the client sees the answer, which a close
    // with its bytes unread would reset away.
    void Close(const THttpReplyOut &refusal);
    void ShutDownSending();

    // What a connection may have received and not had answered, with its answers not yet sent: a request of
    // the largest body with its head, or pipelined requests as large together.
    static constexpr qint64 MaxUnansweredBytes = MaxRequestBodyBytes + 1024 * 1024;

    QTcpSocket *FSocket;
    TRecordServerFront &FFront;
    TConnectionLimits FLimits;
    QTimer FIdle;
    QTimer FDeadline;
    TRequestFraming FFraming{MaxRequestBodyBytes};
    // Room for the bytes looked at outside the bodies.
    QByteArray FLooked;
    // The front's answer to the large body that it refused before it came.
    std::optional<THttpReplyOut> FBodyRefusal;
    // The bytes that the HTTP server left unread when it took its last request: it reads them at its next
    // turn, and they are not new.
    qint64 FLeftUnread = 0;
    // Every byte received, and those up to the end of the last request answered: the difference is what
    // is owed, whatever the connection carried before.
    qint64 FReceived = 0;
    qint64 FAnswered = 0;
    // The end of the request with the front.
    qint64 FBusyEnd = 0;
    // The requests handed over by the HTTP server, and how many of them come before a refused head.
    qint64 FTaken = 0;
    qint64 FRefuseAfter = -1;
    std::deque<TPending> FQueue;
    // A request is with the front; Next is handing requests over.
    bool FBusy = false;
    bool FInNext = false;
    // Nothing more is read or answered: the connection is closing.
    bool FClosing = false;
    // The refusal is written: the sending ends once it is sent, and what comes is dropped.
    bool FLingering = false;
    bool FSendingEnded = false;
};
