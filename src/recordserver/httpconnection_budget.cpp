/*
 * Keeps one connection's share of the memory budget current as its state changes. Unsent answers
 * go into its own charge, set to the new total, while bytes being read are reported to the shared
 * memory as differences. ChargeTo moves the own charge and the given body's to another client and
 * account, and later charges start there.
 */
#include "recordserver/httpconnection_budget.h"

#include <QPointer>

// Members initialise in declaration order, so FAccount must stay declared before FOwn, which is
// built from it.
TConnectionBudget::TConnectionBudget(TClientMemory &memory, const QHostAddress &peer, QObject *connection,
                                     TRequestCharges requests)
    : FMemory(memory), FPeer(peer), FConnection(connection), FRequests(std::move(requests)), FClient(peer),
      FOwn(memory, peer, FAccount)
{
}

TConnectionBudget::~TConnectionBudget()
{
    Withdraw();
    // Cancels exactly what Tell last reported, against the same fixed peer.
    FMemory.ChangeReading(FPeer, -FReadingCharged);
}

std::shared_ptr<TMemoryCharge> TConnectionBudget::NewCharge()
{
    return std::make_shared<TMemoryCharge>(
        FMemory, FClient, FAccount,
        [connection = QPointer<QObject>(FConnection), this](const TMemoryCharge &charge) {
            // A charge can outlive the connection, so the pointer is tested before this is used.
            return connection ? ChargedBesides(&charge) : 0;
        });
}

qint64 TConnectionBudget::ChargedBesides(const TMemoryCharge *besides) const
{
    return FOwn.Bytes() + FRequests(besides);
}

void TConnectionBudget::ChargeTo(const QHostAddress &client, const TClientMemory::TAccount &account,
                                 TMemoryCharge *body)
{
    FClient = client;
    FAccount = account;
    FOwn.MoveTo(client, account);
    if (body)
        body->MoveTo(client, account);
}

void TConnectionBudget::Tell(qint64 unsent, qint64 reading)
{
    FOwn.Set(unsent);
    // Only the change is passed: 3000 then 1000 gives -2000.
    FMemory.ChangeReading(FPeer, reading - FReadingCharged);
    FReadingCharged = reading;
}

bool TConnectionBudget::MayRead(qint64 reading, qint64 bytes) const
{
    // Holding 3000, 1096 more bytes pass unasked; 1097 do not.
    if (reading + bytes <= FreeRoomBytes || FMemory.MayRead(FPeer, bytes))
        return true;
    // A logged-on user's small requests are bounded by the account's share alone: strangers' unfinished heads
    // that fill the budget keep no user of the server waiting.
    return FAccount && FMemory.ChargedTo(FAccount) + bytes <= FMemory.Share();
}

void TConnectionBudget::WaitForMemory(std::function<void()> retry)
{
    if (FWaitingForMemory)
        return;
    // Cleared before retry runs, so retry can wait again.
    FWaitingForMemory = true;
    FMemory.Wait(FConnection, [this, retry = std::move(retry)] {
        FWaitingForMemory = false;
        retry();
    });
}

void TConnectionBudget::OfferEnd(qint64 since, std::function<void()> end)
{
    FMemory.Offer(FConnection, since, std::move(end));
}

void TConnectionBudget::Withdraw()
{
    FMemory.Withdraw(FConnection);
}
