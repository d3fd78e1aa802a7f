#pragma once
// The stand-in's HTTP server: it accepts connections, with TLS when it has a certificate, and each
// connection (httpconnection.h) reads its requests, hands them to the front in their turn and writes their
// replies back, now, later, or not at all, all within one budget of the memory held for the clients.

#include "recordserver/clientmemory.h"
#include "recordserver/httpconnection.h"

#include <QHostAddress>
#include <QObject>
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
// How many connections may be open at once within the memory budget: what they hold without asking it, all
// together, is no more than the budget.
qsizetype ConnectionsWithin(qint64 budget, bool tls);
// How many connections one client address may have open at once: what the limits allow, at most half of
// the connection bound, so that other addresses always find a place.
qsizetype ConnectionsPerAddress(qsizetype perAddressLimit, qsizetype connectionBound);

class TRecordServerHttp : public QObject
{
public:
    // Each connection within the limits: see THttpConnection. New connections wait in the listen queue
    // while ConnectionBound, or ConnectionsWithin the budget, are open; one from a client address that has
    // its limit's share open already takes the place of that address's least recently active one, one with a
    // logged-on session last.
    TRecordServerHttp(TRecordServerFront &front, const TConnectionLimits &limits, qsizetype storeDescriptors,
                      TClientMemory &memory, QObject *parent = nullptr);
    // The connections go first: they give their memory back to the budget.
    ~TRecordServerHttp() override;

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

private:
    TRecordServerFront &FFront;
    TConnectionLimits FLimits;
    TClientMemory &FMemory;
    // Shared by the connections of every listening, which it outlives.
    TDropTurns FDropTurns;
    qsizetype FStoreDescriptors;
    std::optional<QSslConfiguration> FTls;
    QTcpServer *FTcpServer = nullptr;
    QHostAddress FAddress;
    quint16 FPort = 0;
};
