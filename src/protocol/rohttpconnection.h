#pragma once
// One HTTP/1.1 connection of a channel to its server, kept open between exchanges. Each request goes out
// in one write with Nagle's algorithm off: sent as a head and a body in two writes, a small request waited
// for the server's delayed acknowledgement of the head, 40 ms on every save.
//
// It carries one exchange at a time and tells the caller of each step; the caller owns the time-outs and
// the answer's size limit, and ends an exchange early with Abort. TLS errors are never ignored.
//
// Its answers, and a proxy's answer to a tunnel request, are read as answerframing.h has it: any doubt where
// one ends fails the exchange and ends the connection. The caller decodes the body's content coding, of
// which only gzip, the one it asks for, is taken.
//
// Through a proxy (proxysettings.h), a plain address's requests go to the proxy in the absolute form
// ("POST http://host:port/path"), an https address's through a tunnel that the connection asks the proxy for
// (CONNECT) before its TLS handshake with the server; both carry the proxy's user and password as basic
// Proxy-Authorization. Otherwise the connection goes directly, whatever proxy Qt would choose by default.

#include "protocol/answerframing.h"
#include "protocol/proxysettings.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpSocket;

class TROHttpConnection : public QObject
{
    Q_OBJECT

public:
    struct TEvents
    {
        // Bytes of the body sent so far, of the body's size.
        std::function<void(qint64 sent, qint64 total)> Sent;
        std::function<void(const TROHttpHead &head)> Head;
        // The next bytes of the answer's body.
        std::function<void(const QByteArray &bytes)> Received;
        // Bytes of the answer's framing after its head (chunk sizes, chunk ends, trailers), which count
        // toward the answer's size as its body does.
        std::function<void(qint64 bytes)> Framing;
        // Any byte of the exchange went out or came in.
        std::function<void()> Moved;
        // The whole answer arrived, or the exchange failed (error not empty) with the socket's error.
        std::function<void(const QString &error, QAbstractSocket::SocketError code)> Ended;
    };

    // Connects to the server of the address (http or https), through the proxy when one is given, when it
    // sends its first request.
    TROHttpConnection(const QUrl &server, const TProxyChoice &proxy, QObject *parent);
    ~TROHttpConnection() override;

    // Whether the address names this connection's server, reached through the proxy given (or directly).
    bool Serves(const QUrl &address, const QUrl &proxy) const;
    // Open, with no exchange under way, and the server did not ask for it to close.
    bool Idle() const;
    // It carried an exchange before the current one: a failure before any answer byte may be the server
    // closing it while it was idle.
    bool Reused() const { return FExchanges > 1; }
    // Whether the failing exchange had received any byte of its answer.
    bool AnswerStarted() const { return FAnswerStarted; }
    // Whether any byte of the exchange's request had gone out to the server.
    bool RequestStarted() const { return FWritten > 0; }
    // Idle for at most the time given and, when the server gave its idle time-out, for a second less than
    // that (none at all when it is a second or less), and nothing from the server waits on it, neither bytes
    // nor its close, as it is looked at now: a request written next will reach an open connection, short of a
    // close that crosses it on the way.
    bool KnownOpen(int maxIdleMilliseconds) const;

    // Sends a POST of the body to the address's path with the head lines given (each ending in CRLF).
    void Send(const QUrl &address, const QByteArray &headLines, const QByteArray &body, TEvents events);
    // Ends the exchange under way without another event; the connection is not used again.
    void Abort();

private:
    void Connect();
    // Asks the proxy for a tunnel to the server, and reads its answer.
    void OpenTunnel();
    void ReadTunnelAnswer();
    // The proxy's answer to a request (407): it wants a user name and password, or refused those given.
    void FailProxyLogOn();
    // The proxy failed before it answered the tunnel request, or could not be reached at all.
    void FailTunnel(const QString &error, QAbstractSocket::SocketError code);
    void Write();
    void Read();
    // Reads what arrived before a close or a reset, from the system too: the socket is about to lose it.
    void ReadWhatArrived();
    void CloseDuplicate();
    // Reads the bytes of the answer as far as they go.
    void Take(const QByteArray &bytes);
    // The framing's events, passed on to the caller's while the exchange lasts.
    TAnswerFraming::TEvents AnswerEvents();
    // Ends the exchange as the framing's outcome has it, when it has ended.
    void Followed(TAnswerFraming::TOutcome outcome);
    void Finish();
    void Fail(const QString &error, QAbstractSocket::SocketError code);
    void Closed();

    QUrl FServer;
    TProxyChoice FProxy;
    QTcpSocket *FSocket = nullptr;
    TEvents FEvents;
    QByteArray FRequest;
    qint64 FHeadSize = 0;
    qint64 FBodySize = 0;
    qint64 FWritten = 0;
    bool FBusy = false;
    bool FConnected = false;
    // The proxy's answer to the tunnel request, while it is awaited.
    bool FTunnelling = false;
    std::unique_ptr<TAnswerFraming> FTunnelAnswer;
    TROHttpHead FTunnelHead;
    bool FKeepAlive = true;
    bool FBroken = false;
    bool FAnswerStarted = false;
    int FExchanges = 0;
    QElapsedTimer FIdleSince;
    // The idle time-out the server gave (Keep-Alive: timeout=), in seconds; -1 when it gave none.
    qint64 FServerIdleSeconds = -1;
    // A second descriptor of a plain connection's socket, or -1.
    int FDuplicate = -1;

    // The answer under way.
    std::unique_ptr<TAnswerFraming> FAnswer;
};
