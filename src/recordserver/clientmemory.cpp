/*
 * Keeps account of the bytes held for clients, by address, by account and in total, and decides
 * whether more may be taken. A TMemoryCharge is one holder's entry: TryAdd asks MayTake before
 * booking through Change, Set books without asking, and the destructor gives back. One holder at a
 * time may stand past the budget; its bytes, kept in FBeyond, are left out when others are
 * measured. Giving back wakes the waiting retries later, from the event loop. The tables have no
 * lock, so a charge that ends on another thread queues its change.
 */
#include "recordserver/clientmemory.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

#include <unistd.h>

namespace {

// A charge may be made on any thread.
TClientMemory::THolder NewIdentity()
{
    // The first identity is 1, which leaves 0 to mean no holder.
    static std::atomic<TClientMemory::THolder> last{0};
    return ++last;
}

} // namespace

TClientMemory::TClientMemory(qint64 budget) : FBudget(budget) {}

TClientMemory::~TClientMemory()
{
    // Swapped out first: if destroying a retry gives back a charge, Wake finds the list empty and
    // schedules nothing.
    std::vector<TWaiter> waiting;
    waiting.swap(FWaiting);
    waiting.clear();
}

qint64 TClientMemory::DefaultBudget()
{
    constexpr qint64 Least = 256LL * 1024 * 1024;
    constexpr qint64 Most = 2048LL * 1024 * 1024;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return Least;
    // An eighth of the physical memory within the limits: 8 GB gives 1 GB, while 1 GB would give
    // 128 MB and is raised to 256 MB.
    return std::clamp(static_cast<qint64>(pages) * pageSize / 8, Least, Most);
}

bool TClientMemory::MayTake(const QHostAddress &address, const TAccount &account, qint64 bytes,
                            qint64 ownBytes) const
{
    const bool beyond = FBeyond.Holder != 0;
    const qint64 beyondAtAddress = beyond && FBeyond.Address == address ? FBeyond.Bytes : 0;
    const qint64 beyondOfAccount = beyond && account && FBeyond.Account == account ? FBeyond.Bytes : 0;
    if (!WithinShare(ChargedTo(address), beyondAtAddress, bytes, ownBytes) ||
        !WithinShare(ChargedTo(account), beyondOfAccount, bytes, ownBytes))
        return false;
    // With nothing charged to others, any size passes here. Otherwise, with a budget of 1000 and
    // 700 charged, 300 of it in FBeyond, 600 more just fit.
    return FCharged - ownBytes <= 0 || FCharged - FBeyond.Bytes + bytes <= FBudget;
}

bool TClientMemory::WithinShare(qint64 held, qint64 beyond, qint64 bytes, qint64 ownBytes) const
{
    const qint64 others = held - ownBytes;
    return others <= 0 || held - beyond + bytes <= Share();
}

void TClientMemory::Change(const QHostAddress &address, const TAccount &account, qint64 bytes, THolder holder,
                           bool beyond)
{
    if (bytes == 0)
        return;
    // The holder already in FBeyond grows and shrinks there; at zero the place is free for
    // another.
    if (holder != 0 && FBeyond.Holder == holder) {
        FBeyond.Bytes += bytes;
        if (FBeyond.Bytes <= 0)
            FBeyond = TBeyond();
    } else if (beyond && holder != 0 && FBeyond.Holder == 0 && bytes > 0) {
        FBeyond = TBeyond{holder, address, account, bytes};
    }
    FCharged += bytes;
    qint64 &held = FByAddress[address];
    held += bytes;
    // Entries at zero go, so the table does not grow with every address ever seen.
    if (held == 0)
        FByAddress.remove(address);
    if (account) {
        qint64 &accountHeld = FByAccount[*account];
        accountHeld += bytes;
        if (accountHeld == 0)
            FByAccount.remove(*account);
    }
    if (bytes < 0)
        Wake();
}

void TClientMemory::ChangeReading(const QHostAddress &address, qint64 bytes)
{
    if (bytes == 0)
        return;
    FReading += bytes;
    qint64 &reading = FReadingAt[address];
    reading += bytes;
    if (reading == 0)
        FReadingAt.remove(address);
    if (bytes < 0)
        Wake();
}

void TClientMemory::Wait(QObject *context, std::function<void()> retry)
{
    // Whether a context was given is kept apart, so that Wake drops a waiter whose context has
    // become null but still runs one that never had any.
    FWaiting.push_back({context, context != nullptr, std::move(retry)});
}

void TClientMemory::ChangeLater(const QHostAddress &address, const TAccount &account, qint64 bytes,
                                THolder holder)
{
    QMetaObject::invokeMethod(
        &FContext, [this, address, account, bytes, holder] { Change(address, account, bytes, holder); },
        Qt::QueuedConnection);
}

void TClientMemory::Wake()
{
    if (FWakeDue || FWaiting.empty())
        return;
    FWakeDue = true;
    // Later, not now: the holder that gave back may be in the middle of its own work.
    QTimer::singleShot(0, &FContext, [this] {
        // Cleared before the retries run, so that a give-back during one can schedule another
        // wake. The swap puts a retry that waits again into the next round.
        FWakeDue = false;
        std::vector<TWaiter> waiting;
        waiting.swap(FWaiting);
        for (const TWaiter &waiter : waiting)
            if (waiter.Context || !waiter.Guarded)
                waiter.Retry();
    });
}

TMemoryCharge::TMemoryCharge(TClientMemory &memory, const QHostAddress &address,
                             const TClientMemory::TAccount &account, TBesides besides)
    : FMemory(memory), FIdentity(NewIdentity()), FAddress(address), FAccount(account),
      FBesides(std::move(besides))
{
}

TMemoryCharge::~TMemoryCharge()
{
    if (FBytes == 0)
        return;
    // The last copy of a request may go on a worker thread.
    if (QThread::currentThread() == FMemory.thread())
        FMemory.Change(FAddress, FAccount, -FBytes, FIdentity);
    else
        FMemory.ChangeLater(FAddress, FAccount, -FBytes, FIdentity);
}

void TMemoryCharge::Set(qint64 bytes)
{
    FMemory.Change(FAddress, FAccount, bytes - FBytes, FIdentity);
    FBytes = bytes;
}

bool TMemoryCharge::TryAdd(qint64 bytes)
{
    // What FBesides reports counts as the holder's own, so its other bytes do not stand against it
    // as somebody else's would.
    const qint64 own = FBytes + (FBesides ? FBesides(*this) : 0);
    if (!FMemory.MayTake(FAddress, FAccount, bytes, own))
        return false;
    FMemory.Change(FAddress, FAccount, bytes, FIdentity, FMemory.PastBudget(bytes));
    FBytes += bytes;
    return true;
}

void TMemoryCharge::MoveTo(const QHostAddress &address, const TClientMemory::TAccount &account)
{
    if (address == FAddress && account == FAccount)
        return;
    // Asked before giving back, because a change to zero resets FBeyond; the answer lets the
    // holder take that place again under the new address and account. Waiters run only later, so
    // none gets in between.
    const bool beyond = FMemory.LetPastBudget(FIdentity);
    FMemory.Change(FAddress, FAccount, -FBytes, FIdentity);
    FAddress = address;
    FAccount = account;
    FMemory.Change(FAddress, FAccount, FBytes, FIdentity, beyond);
}

void TClientMemory::Offer(const QObject *holder, qint64 since, std::function<void()> end)
{
    FOffered.insert(holder, TOffer{since, std::move(end)});
}

void TClientMemory::Withdraw(const QObject *holder)
{
    FOffered.remove(holder);
}

bool TClientMemory::EndOldest(const QObject *asking)
{
    auto oldest = FOffered.cend();
    for (auto offer = FOffered.cbegin(); offer != FOffered.cend(); ++offer)
        if (offer.key() != asking && (oldest == FOffered.cend() || offer->Since < oldest->Since))
            oldest = offer;
    if (oldest == FOffered.cend())
        return false;
    // Copied and erased before the call, since the callback may itself offer or withdraw and so
    // change the table.
    const std::function<void()> end = oldest->End;
    FOffered.erase(oldest);
    end();
    return true;
}
