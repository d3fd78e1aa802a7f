#include "recordserver/passwordchecks.h"

#include "foundation/clientidentities.h"

#include <QCryptographicHash>
#include <QTimer>

#include <openssl/crypto.h>

#include <algorithm>
#include <memory>

namespace {

using namespace std::chrono_literals;

constexpr auto FirstDelay = 250ms;
constexpr auto LongestDelay = 8000ms;
// Failures older than this are forgotten.
constexpr auto ForgetAfter = std::chrono::minutes(15);
// Two threads leave the rest of the computer to the database and the other clients.
constexpr int CheckThreads = 2;
// What a check is taken to cost until some have been timed: more than a PBKDF2 of ours takes on an idle
// computer.
constexpr std::chrono::nanoseconds UntimedCheck = 100ms;

QByteArray Folded(const QString &account)
{
    return account.trimmed().left(MaxAccountLength).toCaseFolded().toUtf8();
}

QByteArray AccountKey(const QString &account)
{
    return QCryptographicHash::hash(Folded(account), QCryptographicHash::Sha256);
}

// An unknown client's failures count with those of every other unknown client behind the address.
QByteArray Key(const QString &account, const QHostAddress &address, const QUuid &knownClient)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(Folded(account));
    hash.addData("\n");
    hash.addData(address.toString().toUtf8());
    if (!knownClient.isNull()) {
        hash.addData("\n");
        hash.addData(knownClient.toRfc4122());
    }
    return hash.result();
}

} // namespace

TPasswordChecks::TPasswordChecks() : FCheckTime(UntimedCheck), FWorkers(CheckThreads) {}

std::chrono::milliseconds TPasswordChecks::Delay(int failures)
{
    if (failures <= 0)
        return 0ms;
    return std::min<std::chrono::milliseconds>(FirstDelay * (1LL << std::min(failures - 1, 16)),
                                               LongestDelay);
}

TPasswordChecks::TTurn TPasswordChecks::TurnOf(const QString &account, const QHostAddress &address,
                                               const QUuid &client) const
{
    return {address, Known(account, client) ? client : QUuid()};
}

TPasswordChecks::TAdmission TPasswordChecks::Run(const QString &account, const QHostAddress &address,
                                                 const QUuid &client, std::function<bool()> awaited,
                                                 std::function<void()> check, std::function<void()> done)
{
    const TTurn turn = TurnOf(account, address, client);
    const QByteArray key = Key(account, turn.first, turn.second);
    if (const auto under = FChecks.constFind(key); under != FChecks.constEnd()) {
        // One still waiting for a client that has gone holds nobody back.
        if (under->Due || Awaited(key))
            return TAdmission::AccountBusy;
        FChecks.remove(key);
    }
    const std::chrono::milliseconds wait = Wait(key);
    if (wait == 0ms && !Admits(turn))
        return TAdmission::AddressBusy;
    const quint64 id = ++FLastId;
    FChecks.insert(key, TCheck{id, false, turn, std::move(awaited), std::move(check), std::move(done)});
    if (wait == 0ms) {
        Due(key);
        return TAdmission::Taken;
    }
    QTimer::singleShot(wait, &FTimers, [this, key, id] {
        const auto waiting = FChecks.constFind(key);
        if (waiting == FChecks.constEnd() || waiting->Id != id)
            return;
        if (Awaited(key))
            Due(key);
        else
            FChecks.remove(key);
    });
    return TAdmission::Taken;
}

bool TPasswordChecks::Awaited(const QByteArray &key) const
{
    const auto check = FChecks.constFind(key);
    return !check->Awaited || check->Awaited();
}

bool TPasswordChecks::Admits(const TTurn &turn)
{
    const auto admits = [&] {
        return FDueOrRunning.value(turn) < MaxQueuedPerAddress && ExpectedWait(turn) <= LongestQueueWait;
    };
    if (admits())
        return true;
    DropGone(turn);
    return admits();
}

// Before one more check of the turn ends: the checks running, those of the turn before it, as many of each
// other turn of its place as come before it by turns, and as many of each other place's as come before that,
// run on the check threads at the time a check takes lately.
std::chrono::milliseconds TPasswordChecks::ExpectedWait(const TTurn &turn) const
{
    const auto own = FDue.constFind(turn);
    const qsizetype place = (own == FDue.constEnd() ? 0 : own->size()) + 1;
    const auto dueOf = [this, place](const TTurn &other) {
        return std::min(FDue.value(other).size(), place);
    };
    const TPlace ownPlace = PlaceOf(turn);
    qsizetype inPlace = place;
    for (const TTurn &other : FPlaceTurns.value(ownPlace))
        if (other != turn)
            inPlace += dueOf(other);
    qsizetype ahead = FRunning + inPlace - 1;
    for (auto turns = FPlaceTurns.cbegin(); turns != FPlaceTurns.cend(); ++turns) {
        if (turns.key() == ownPlace)
            continue;
        qsizetype due = 0;
        for (const TTurn &other : *turns)
            due += FDue.value(other).size();
        ahead += std::min(due, inPlace);
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(FCheckTime *
                                                                 ((ahead + CheckThreads) / CheckThreads));
}

void TPasswordChecks::DropGone(const TTurn &turn)
{
    const auto due = FDue.find(turn);
    if (due == FDue.end())
        return;
    QList<QByteArray> waiting;
    for (const QByteArray &key : std::as_const(*due)) {
        if (Awaited(key))
            waiting.append(key);
        else
            EndDue(key);
    }
    if (!waiting.isEmpty()) {
        *due = waiting;
        return;
    }
    FDue.erase(due);
    EndTurn(turn);
}

void TPasswordChecks::EndTurn(const TTurn &turn)
{
    const TPlace place = PlaceOf(turn);
    const auto turns = FPlaceTurns.find(place);
    if (turns == FPlaceTurns.end())
        return;
    turns->removeOne(turn);
    if (turns->isEmpty()) {
        FPlaceTurns.erase(turns);
        FPlaces.removeOne(place);
    }
}

void TPasswordChecks::Due(const QByteArray &key)
{
    TCheck &check = FChecks[key];
    check.Due = true;
    const TTurn turn = check.Turn;
    ++FDueOrRunning[turn];
    QList<QByteArray> &due = FDue[turn];
    if (due.isEmpty()) {
        QList<TTurn> &turns = FPlaceTurns[PlaceOf(turn)];
        if (turns.isEmpty())
            FPlaces.append(PlaceOf(turn));
        turns.append(turn);
    }
    due.append(key);
    Dispatch();
}

void TPasswordChecks::Dispatch()
{
    while (FRunning < CheckThreads && !FPlaces.isEmpty()) {
        const TPlace place = FPlaces.takeFirst();
        QList<TTurn> &turns = FPlaceTurns[place];
        const TTurn turn = turns.takeFirst();
        QList<QByteArray> &due = FDue[turn];
        const QByteArray key = due.takeFirst();
        if (due.isEmpty())
            FDue.remove(turn);
        else
            turns.append(turn);
        if (turns.isEmpty())
            FPlaceTurns.remove(place);
        else
            FPlaces.append(place);
        // Tested again here: the client may have gone while the check waited for a worker.
        if (!Awaited(key)) {
            EndDue(key);
            continue;
        }
        ++FRunning;
        auto took = std::make_shared<std::chrono::nanoseconds>(0);
        FWorkers.Run(
            [check = FChecks[key].Check, took] {
                const TClock::time_point start = TClock::now();
                check();
                *took = TClock::now() - start;
                // The thread's random generator and caches go now: the pool's threads outlive no task.
                OPENSSL_thread_stop();
            },
            [this, key, took] {
                --FRunning;
                Measured(*took);
                const std::function<void()> done = FChecks[key].Done;
                // Ended before its outcome is told: the answer may bring the next log-on of the same
                // connection at once.
                EndDue(key);
                done();
                Dispatch();
            });
    }
}

void TPasswordChecks::EndDue(const QByteArray &key)
{
    const TTurn turn = FChecks.take(key).Turn;
    if (--FDueOrRunning[turn] <= 0)
        FDueOrRunning.remove(turn);
}

// Each check's time counts an eighth: a machine that stays busy soon counts, while the few slow checks at
// the start of a burst, when the server is busiest reading it, do not turn most of it away.
void TPasswordChecks::Measured(std::chrono::nanoseconds took)
{
    FCheckTime = (7 * FCheckTime + took) / 8;
}

void TPasswordChecks::Failed(const QString &account, const QHostAddress &address, const QUuid &client)
{
    const TClock::time_point now = TClock::now();
    const TTurn turn = TurnOf(account, address, client);
    const QByteArray key = Key(account, turn.first, turn.second);
    if (!FFailures.contains(key))
        MakeRoom(now);
    TFailures &failures = FFailures[key];
    if (now - failures.Last > ForgetAfter)
        failures.Count = 0;
    ++failures.Count;
    failures.Last = now;
}

void TPasswordChecks::Succeeded(const QString &account, const QHostAddress &address, const QUuid &client)
{
    const TTurn turn = TurnOf(account, address, client);
    FFailures.remove(Key(account, turn.first, turn.second));
    Remember(account, client);
}

bool TPasswordChecks::Known(const QString &account, const QUuid &client) const
{
    if (client.isNull())
        return false;
    const auto known = FKnown.constFind(AccountKey(account));
    return known != FKnown.constEnd() && known->Clients.contains(client);
}

// The latest client last: the account's oldest known client goes first, and when too many accounts have
// known clients, the account whose last log-on is the oldest.
void TPasswordChecks::Remember(const QString &account, const QUuid &client)
{
    // A run's throw-away identity is never a computer of the account: kept, it would push one out.
    if (client.isNull() || IsThrowAwayClientIdentity(client))
        return;
    const QByteArray key = AccountKey(account);
    auto known = FKnown.find(key);
    if (known == FKnown.end()) {
        if (FKnown.size() >= MaxKnownAccounts)
            FKnown.erase(std::min_element(
                FKnown.cbegin(), FKnown.cend(),
                [](const TKnownClients &a, const TKnownClients &b) { return a.Last < b.Last; }));
        known = FKnown.insert(key, TKnownClients());
    }
    known->Clients.removeOne(client);
    known->Clients.append(client);
    if (known->Clients.size() > MaxKnownPerAccount)
        known->Clients.removeFirst();
    known->Last = TClock::now();
}

std::chrono::milliseconds TPasswordChecks::Wait(const QString &account, const QHostAddress &address,
                                                const QUuid &client) const
{
    const TTurn turn = TurnOf(account, address, client);
    return Wait(Key(account, turn.first, turn.second));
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
