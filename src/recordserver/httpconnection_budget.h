#pragma once
// What one client connection holds of the memory budget (clientmemory.h), kept told as it changes: the
// answers it wrote that the system has not taken yet (its own charge), the charges of its requests, whose
// others count as each one's own, and the bytes of its requests outside the large bodies, counted apart. All
// count against the client address and the account of the connection's latest message or large body.

#include "recordserver/clientmemory.h"

#include <QHostAddress>
#include <QObject>

#include <functional>
#include <memory>

class TConnectionBudget
{
public:
    // What a connection may hold of a request being read without asking the budget: a small request's head
    // and body, so that a client is read however many strangers hold the budget.
    static constexpr qint64 FreeRoomBytes = 4 * 1024;

    // What the connection's requests hold, but the charge given: the one being read, those waiting and the
    // one with the front.
    using TRequestCharges = std::function<qint64(const TMemoryCharge *besides)>;

    // The connection is the context of the budget's calls back, which stop once it has gone.
    TConnectionBudget(TClientMemory &memory, const QHostAddress &peer, QObject *connection,
                      TRequestCharges requests);
    // Gives back what the connection holds outside the requests' charges, which go where their requests go.
    ~TConnectionBudget();
    TConnectionBudget(const TConnectionBudget &) = delete;
    TConnectionBudget &operator=(const TConnectionBudget &) = delete;

    TClientMemory &Memory() const { return FMemory; }
    // The client address of the latest request read: the peer's, or behind a trusted proxy the one it names.
    const QHostAddress &Client() const { return FClient; }
    // Whose bytes they are: the user of the session of the latest message, or of the large body being read.
    const TClientMemory::TAccount &Account() const { return FAccount; }

    // A charge for a request of the connection, whose others count as its own.
    std::shared_ptr<TMemoryCharge> NewCharge();
    // Counts what the connection holds, with the charge of the body being read, against the client address
    // and the account from now on.
    void ChargeTo(const QHostAddress &client, const TClientMemory::TAccount &account, TMemoryCharge *body);
    // Tells the budget what the answers not yet taken, and the bytes outside the large bodies, hold now.
    void Tell(qint64 unsent, qint64 reading);
    // Whether, holding that much outside the large bodies, that many bytes more may be held now.
    bool MayRead(qint64 reading, qint64 bytes) const;
    // The client address, the account or the whole server holds more than its share.
    bool OverShare() const { return FMemory.OverShare(FClient, FAccount); }
    // Calls retry once bytes are given back; one wait at a time.
    void WaitForMemory(std::function<void()> retry);

    // What the small bodies of the requests waiting or with the front hold outside the large bodies.
    qint64 QueuedBodies() const { return FQueuedBodies; }
    void ChangeQueuedBodies(qint64 bytes) { FQueuedBodies += bytes; }

    // The budget may end the connection, the older the sooner, to give its bytes back; or no longer.
    void OfferEnd(qint64 since, std::function<void()> end);
    void Withdraw();
    // Ends the connection offered longest ago but this one; false when there is none.
    bool EndOldestOther() { return FMemory.EndOldest(FConnection); }

private:
    // What the connection and its requests hold of the budget, but the charge given.
    qint64 ChargedBesides(const TMemoryCharge *besides) const;

    TClientMemory &FMemory;
    const QHostAddress FPeer;
    QObject *const FConnection;
    const TRequestCharges FRequests;
    QHostAddress FClient;
    TClientMemory::TAccount FAccount;
    // The answers written and not yet taken by the system.
    TMemoryCharge FOwn;
    qint64 FQueuedBodies = 0;
    // What the budget was last told of the bytes outside the large bodies.
    qint64 FReadingCharged = 0;
    bool FWaitingForMemory = false;
};
