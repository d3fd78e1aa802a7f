#include "recordserver/passwordchecks.h"

#include <QCryptographicHash>
#include <QTimer>

#include <openssl/crypto.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr auto FirstDelay = 250ms;
constexpr auto LongestDelay = 8000ms;
// Failures older than this are forgotten.
constexpr auto ForgetAfter = std::chrono::minutes(15);
// Two threads leave the rest of the computer to the database and the other clients.
constexpr int CheckThreads = 2;

QByteArray Key(const QString &account, const QHostAddress &address)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(account.trimmed().left(MaxAccountLength).toCaseFolded().toUtf8());
    hash.addData("\n");
    hash.addData(address.toString().toUtf8());
    return hash.result();
}

} // namespace

TPasswordChecks::TPasswordChecks() : FWorkers(CheckThreads) {}

std::chrono::milliseconds TPasswordChecks::Delay(int failures)
{
    if (failures <= 0)
        return 0ms;
    return std::min<std::chrono::milliseconds>(FirstDelay * (1LL << std::min(failures - 1, 16)),
                                               LongestDelay);
}

void TPasswordChecks::Run(const QString &account, const QHostAddress &address, std::function<bool()> awaited,
                          std::function<void()> check, std::function<void()> done)
{
    const QByteArray key = Key(account, address);
    const bool idle = !FChecks.contains(key);
    FChecks[key].append(TCheck{std::move(awaited), std::move(check), std::move(done)});
    if (idle)
        Start(key);
}

void TPasswordChecks::Start(const QByteArray &key)
{
    QTimer::singleShot(Wait(key), &FTimers, [this, key] {
        if (!DropUnawaited(key))
            return;
        const TCheck next = FChecks.value(key).constFirst();
        FWorkers.Run(
            [check = next.Check] {
                check();
                // The thread's random generator and caches go now: the pool's threads outlive no task.
                OPENSSL_thread_stop();
            },
            [this, key, done = next.Done] {
                done();
                Ended(key);
            });
    });
}

bool TPasswordChecks::DropUnawaited(const QByteArray &key)
{
    QList<TCheck> &checks = FChecks[key];
    while (!checks.isEmpty() && checks.constFirst().Awaited && !checks.constFirst().Awaited())
        checks.removeFirst();
    if (!checks.isEmpty())
        return true;
    FChecks.remove(key);
    return false;
}

void TPasswordChecks::Ended(const QByteArray &key)
{
    QList<TCheck> &checks = FChecks[key];
    checks.removeFirst();
    if (checks.isEmpty())
        FChecks.remove(key);
    else
        Start(key);
}

void TPasswordChecks::Failed(const QString &account, const QHostAddress &address)
{
    const TClock::time_point now = TClock::now();
    const QByteArray key = Key(account, address);
    if (!FFailures.contains(key))
        MakeRoom(now);
    TFailures &failures = FFailures[key];
    if (now - failures.Last > ForgetAfter)
        failures.Count = 0;
    ++failures.Count;
    failures.Last = now;
}

void TPasswordChecks::Succeeded(const QString &account, const QHostAddress &address)
{
    FFailures.remove(Key(account, address));
}

std::chrono::milliseconds TPasswordChecks::Wait(const QString &account, const QHostAddress &address) const
{
    return Wait(Key(account, address));
}

std::chrono::milliseconds TPasswordChecks::Wait(const QByteArray &key) const
{
    const auto found = FFailures.constFind(key);
    if (found == FFailures.constEnd())
        return 0ms;
    const auto remaining = found->Last + Delay(found->Count) - TClock::now();
    return std::max(0ms, std::chrono::ceil<std::chrono::milliseconds>(remaining));
}

// Drops the forgotten failures, and when the table is still full, the oldest.
void TPasswordChecks::MakeRoom(TClock::time_point now)
{
    if (FFailures.size() < MaxKept)
        return;
    FFailures.removeIf([now](const auto &entry) { return now - entry.value().Last > ForgetAfter; });
    if (FFailures.size() < MaxKept)
        return;
    const auto oldest =
        std::min_element(FFailures.cbegin(), FFailures.cend(),
                         [](const TFailures &a, const TFailures &b) { return a.Last < b.Last; });
    FFailures.erase(oldest);
}
