#include "recordserver/passwordchecks.h"

#include <QTimer>

#include <openssl/crypto.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr auto FirstDelay = 250ms;
constexpr auto LongestDelay = 8000ms;
// Failures older than this are forgotten.
constexpr auto ForgetAfter = std::chrono::minutes(15);
// Beyond this many accounts and addresses with failures, the forgotten ones are dropped.
constexpr qsizetype KeptFailures = 1024;
// Two threads leave the rest of the computer to the database and the other clients.
constexpr int CheckThreads = 2;

QString AccountKey(const QString &account)
{
    return QStringLiteral("account ") + account.trimmed().toCaseFolded();
}

QString AddressKey(const QHostAddress &address)
{
    return QStringLiteral("address ") + address.toString();
}

} // namespace

TPasswordChecks::TPasswordChecks()
{
    FPool.setMaxThreadCount(CheckThreads);
}

TPasswordChecks::~TPasswordChecks()
{
    FPool.clear();
    FPool.waitForDone();
}

std::chrono::milliseconds TPasswordChecks::Delay(int failures)
{
    if (failures <= 0)
        return 0ms;
    return std::min<std::chrono::milliseconds>(FirstDelay * (1LL << std::min(failures - 1, 16)),
                                               LongestDelay);
}

void TPasswordChecks::Run(const QString &account, const QHostAddress &address, std::function<void()> check,
                          std::function<void()> done)
{
    const std::chrono::milliseconds wait = std::max(Wait(AccountKey(account)), Wait(AddressKey(address)));
    QTimer::singleShot(wait, &FContext, [this, check = std::move(check), done = std::move(done)] {
        FPool.start([this, check, done] {
            check();
            // The thread's random generator and caches go now: the pool's threads outlive no task.
            OPENSSL_thread_stop();
            QMetaObject::invokeMethod(&FContext, done, Qt::QueuedConnection);
        });
    });
}

void TPasswordChecks::Failed(const QString &account, const QHostAddress &address)
{
    Fail(AccountKey(account));
    Fail(AddressKey(address));
}

void TPasswordChecks::Succeeded(const QString &account)
{
    FFailures.remove(AccountKey(account));
}

std::chrono::milliseconds TPasswordChecks::Wait(const QString &key) const
{
    const auto found = FFailures.constFind(key);
    if (found == FFailures.constEnd())
        return 0ms;
    const auto remaining = found->Last + Delay(found->Count) - TClock::now();
    return std::max(0ms, std::chrono::ceil<std::chrono::milliseconds>(remaining));
}

void TPasswordChecks::Fail(const QString &key)
{
    const TClock::time_point now = TClock::now();
    if (FFailures.size() > KeptFailures)
        FFailures.removeIf([now](const auto &entry) { return now - entry.value().Last > ForgetAfter; });
    TFailures &failures = FFailures[key];
    if (now - failures.Last > ForgetAfter)
        failures.Count = 0;
    ++failures.Count;
    failures.Last = now;
}
