#pragma once
// The glue between Qt HTTP Server and the stand-in: every request is handed to the front as it is, and
// its reply written back, now, later, or not at all. Qt 6.4's QAbstractHttpServer hands the socket to
// handleRequest; 6.5 changes that signature, so everything that depends on it stays in this one file.

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <optional>

class QTcpServer;
class TRecordServerFront;

class TRecordServerHttp : public QAbstractHttpServer
{
public:
    // A connection that sends nothing for the idle time, within a request or between requests, is closed;
    // never while it waits for its answer.
    TRecordServerHttp(TRecordServerFront &front, std::chrono::milliseconds idleTimeout,
                      QObject *parent = nullptr);

    // Serves HTTPS with the certificate and key files (PEM) from the next Listen on; false with the reason
    // when they cannot be read.
    bool UseTls(const QString &certificateFile, const QString &keyFile, QString &error);
    bool UsesTls() const { return FTls.has_value(); }
    // Listens on the address and port (0 takes a free one); answers the port, or 0 with the reason.
    quint16 Listen(const QHostAddress &address, quint16 port, QString &error);
    // Stops listening and closes every open connection, as a server that has gone away.
    void Refuse();
    // Listens again on the same address and port.
    bool Resume(QString &error);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    TRecordServerFront &FFront;
    std::chrono::milliseconds FIdleTimeout;
    std::optional<QSslConfiguration> FTls;
    QTcpServer *FTcpServer = nullptr;
    QHostAddress FAddress;
    quint16 FPort = 0;
};
