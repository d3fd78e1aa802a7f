#pragma once
// The glue between Qt HTTP Server and the stand-in: every request is handed to its connection
// (httpconnection.h), which hands it to the front in its turn and writes its reply back, now, later, or not
// at all. Qt 6.4's QAbstractHttpServer hands the socket to
// handleRequest; 6.5 changes that signature, so everything that depends on it stays in this one file.

#include "recordserver/httpconnection.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QString>

#include <optional>

class QTcpServer;
class TRecordServerFront;

// Descriptors kept for the process's own files beside its store's: its standard streams and request log,
// its pipes, listening socket and event notifiers, with room to spare.
constexpr qsizetype OwnDescriptors = 32;
// How many connections may be open at once under the open-files limit: the descriptors but those kept for
// the process and for its store's connections (TStorePool::Descriptors).
qsizetype ConnectionBound(qsizetype descriptorLimit, qsizetype storeDescriptors);
// How many connections one client address may have open at once: what the limits allow, at most half of
// the connection bound, so that other addresses always find a place.
qsizetype ConnectionsPerAddress(qsizetype perAddressLimit, qsizetype connectionBound);

class TRecordServerHttp : public QAbstractHttpServer
{
public:
    // Each connection within the limits: see THttpConnection. New connections wait in the listen queue
    // while ConnectionBound are open; one from a client address that has its limit's share open already
    // takes the place of that address's least recently active one, one with a logged-on session last.
    TRecordServerHttp(TRecordServerFront &front, const TConnectionLimits &limits, qsizetype storeDescriptors,
                      QObject *parent = nullptr);

    // Serves HTTPS with the certificate and key files (PEM) from the next Listen on; false with the reason
    // when they cannot be read or the key is not the certificate's.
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
    TConnectionLimits FLimits;
    qsizetype FStoreDescriptors;
    std::optional<QSslConfiguration> FTls;
    QTcpServer *FTcpServer = nullptr;
    QHostAddress FAddress;
    quint16 FPort = 0;
};
