#include "recordserver/clientmemory.h"

#include <QTimer>

#include <algorithm>

#include <unistd.h>

TClientMemory::TClientMemory(qint64 budget) : FBudget(budget) {}

qint64 TClientMemory::DefaultBudget()
{
    constexpr qint64 Least = 256LL * 1024 * 1024;
    constexpr qint64 Most = 2048LL * 1024 * 1024;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return Least;
    return std::clamp(static_cast<qint64>(pages) * pageSize / 8, Least, Most);
}

bool TClientMemory::MayTake(const QHostAddress &address, const TAccount &account, qint64 bytes,
                            qint64 ownBytes) const
{
    if (!WithinShare(HeldFor(address), bytes, ownBytes) || !WithinShare(HeldFor(account), bytes, ownBytes))
        return false;
    return FHeld - ownBytes == 0 || FHeld + bytes <= FBudget;
}

bool TClientMemory::WithinShare(qint64 held, qint64 bytes, qint64 ownBytes) const
{
    const qint64 others = held - ownBytes;
    return others <= 0 || held + bytes <= Share();
}

void TClientMemory::Change(const QHostAddress &address, const TAccount &account, qint64 bytes)
{
    if (bytes == 0)
        return;
    FHeld += bytes;
    qint64 &held = FByAddress[address];
    held += bytes;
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

void TClientMemory::ChangeLooked(const QHostAddress &address, qint64 bytes)
{
    if (bytes == 0)
        return;
    FLooked += bytes;
    qint64 &looked = FLookedBy[address];
    looked += bytes;
    if (looked == 0)
        FLookedBy.remove(address);
    if (bytes < 0)
        Wake();
}

void TClientMemory::Wait(QObject *context, std::function<void()> retry)
{
    FWaiting.push_back({context, std::move(retry)});
}

void TClientMemory::Wake()
{
    if (FWakeDue || FWaiting.empty())
        return;
    FWakeDue = true;
    // Later, not now: the holder that gave back may be in the middle of its own work.
    QTimer::singleShot(0, &FContext, [this] {
        FWakeDue = false;
        std::vector<TWaiter> waiting;
        waiting.swap(FWaiting);
        for (const TWaiter &waiter : waiting)
            if (waiter.Context)
                waiter.Retry();
    });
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
    const std::function<void()> end = oldest->End;
    FOffered.erase(oldest);
    end();
    return true;
}
