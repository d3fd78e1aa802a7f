#pragma once
// What the record-server tests share: the golden messages, a channel that records requests and hands
// back canned answers, a scripted HTTP server on 127.0.0.1, and a wait that keeps the event loop running.

#include "protocol/rochannel.h"
#include "support/eventdeadline.h"
#include "support/qtprinters.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>

#include <sys/socket.h>

// The client identity of every golden message.
inline QUuid GoldenClientID()
{
    return QUuid(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}"));
}

// The bytes of a golden message: "<name>.soap.xml" as it stands, or "<name>.bin.hex" read as hex with a
// comment after "#" on each line.
inline QByteArray GoldenMessage(const QString &name, bool binary)
{
    QFile file(QStringLiteral(TELVO_TEST_DATA "/server/") + name + (binary ? ".bin.hex" : ".soap.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("missing golden file ") + file.fileName().toUtf8();
    const QByteArray content = file.readAll();
    if (!binary)
        return content;
    QByteArray bytes;
    for (QByteArray line : content.split('\n')) {
        line = line.left(line.indexOf('#') < 0 ? line.size() : line.indexOf('#'));
        for (const QByteArray &token : line.simplified().split(' '))
            if (!token.isEmpty())
                bytes.append(QByteArray::fromHex(token));
    }
    return bytes;
}

// Keeps the event loop running until the condition holds or the time is up; answers the condition.
inline bool WaitUntil(const std::function<bool()> &condition, int milliseconds = EventDeadlineMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

// A channel without a network: it records every request and answers with Next, at once when waited
// for, or when Deliver is called when sent asynchronously.
class TRecordingChannel : public IROTransportChannel
{
public:
    TROHttpAnswer Dispatch(const TROHttpRequest &request) override
    {
        Requests.append(request);
        return Next;
    }
    void DispatchAsync(const TROHttpRequest &request,
                       std::function<void(const TROHttpAnswer &)> done) override
    {
        Requests.append(request);
        Pending = std::move(done);
    }
    void Deliver()
    {
        auto done = std::move(Pending);
        Pending = nullptr;
        if (done)
            done(Next);
    }
    // An HTTP 200 answer with the body.
    void AnswerWith(const QByteArray &body)
    {
        Next = TROHttpAnswer{QString(), 200, QStringLiteral("OK"), QString(), body};
    }

    QList<TROHttpRequest> Requests;
    TROHttpAnswer Next;
    std::function<void(const TROHttpAnswer &)> Pending;
};

// An HTTP server on 127.0.0.1 that reads each request whole and then does what the test asked: the next
// step of Script, or Action with Response once the script has run out.
class TScriptedHttpServer : public QObject
{
public:
    enum class TAction
    {
        Answer,  // writes Response and closes
        Keep,    // writes Response and keeps the connection open for the next request
        Silence, // says nothing and keeps the connection open
        Close,   // closes without a word
        Trickle, // sends headers promising a long body, then one byte every 100 ms
        Hangup,  // closes the connection in order (FIN) without a word
        Reset,   // resets the connection (RST) without a word
        Drip,    // writes Response up to DripFrom, then DripBytes of it one every 100 ms, then the rest, and
                 // keeps the connection open
        Refuse   // writes Response as soon as the request's head is whole, then resets the connection without
                 // reading the rest
    };
    struct TStep
    {
        TAction Action;
        QByteArray Response;
    };

    TScriptedHttpServer()
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                ++Connections;
                Serve(socket);
            }
        });
    }

    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(path);
    }

    // A whole HTTP answer with the status line, the content type and the body.
    static QByteArray HttpAnswer(int status, const QByteArray &reason, const QByteArray &body,
                                 const QByteArray &extraHeaders = QByteArray())
    {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: text/xml\r\n" +
               extraHeaders + "Content-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    // Closes every open connection, as a server does with those idle too long.
    void CloseConnections()
    {
        for (QTcpSocket *socket : FServer.findChildren<QTcpSocket *>())
            socket->disconnectFromHost();
    }

    TAction Action = TAction::Answer;
    QByteArray Response;
    QList<TStep> Script;
    qsizetype DripFrom = 0;
    qsizetype DripBytes = 0;
    // When above 0, a connection idle this long after an answer is closed.
    int IdleTimeout = 0;
    // How many connections clients opened.
    int Connections = 0;
    // Each whole request received: its header lines and body.
    QList<QByteArray> RequestHeads;
    QList<QByteArray> RequestBodies;

private:
    void Serve(QTcpSocket *socket)
    {
        auto *buffer = new QByteArray;
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { socket->disconnectFromHost(); });
        connect(socket, &QTcpSocket::bytesWritten, idle, [this, socket, idle] {
            if (IdleTimeout > 0 && socket->bytesToWrite() == 0)
                idle->start(IdleTimeout);
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, idle] {
            idle->stop();
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = buffer->left(headEnd);
            static const QRegularExpression lengthLine(QStringLiteral("(?i)content-length:\\s*(\\d+)"));
            const qsizetype length = lengthLine.match(QString::fromLatin1(head)).captured(1).toLongLong();
            const bool early = (Script.isEmpty() ? Action : Script.first().Action) == TAction::Refuse;
            if (!early && buffer->size() < headEnd + 4 + length)
                return;
            RequestHeads.append(head);
            RequestBodies.append(buffer->mid(headEnd + 4, length));
            buffer->clear();
            Respond(socket);
        });
    }

    // A linger of no time makes the close a reset.
    static void Reset(QTcpSocket *socket)
    {
        const linger reset{1, 0};
        setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        socket->abort();
    }

    void Respond(QTcpSocket *socket)
    {
        const TStep step = Script.isEmpty() ? TStep{Action, Response} : Script.takeFirst();
        switch (step.Action) {
        case TAction::Answer:
            socket->write(step.Response);
            socket->disconnectFromHost();
            break;
        case TAction::Keep:
            socket->write(step.Response);
            break;
        case TAction::Silence:
            break;
        case TAction::Close:
            socket->abort();
            break;
        case TAction::Trickle: {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100000\r\n\r\n");
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("<"); });
            timer->start(100);
            break;
        }
        case TAction::Hangup:
            socket->disconnectFromHost();
            break;
        case TAction::Reset:
            Reset(socket);
            break;
        case TAction::Refuse:
            socket->write(step.Response);
            socket->flush();
            Reset(socket);
            break;
        case TAction::Drip: {
            socket->write(step.Response.left(DripFrom));
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(DripFrom);
            connect(timer, &QTimer::timeout, socket,
                    [socket, timer, sent, end = DripFrom + DripBytes, response = step.Response] {
                        const qsizetype next = *sent < end ? 1 : response.size() - *sent;
                        socket->write(response.mid(*sent, next));
                        *sent += next;
                        if (*sent >= response.size())
                            timer->stop();
                    });
            timer->start(100);
            break;
        }
        }
    }

    QTcpServer FServer;
};
