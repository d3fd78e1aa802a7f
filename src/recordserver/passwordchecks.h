#pragma once
// The password checks of the stand-in, away from its one event loop: a PBKDF2 takes tens of
// milliseconds, and a stranger guessing passwords must not stall every other client. Failures in a row of
// one account from one address make the next check of that account from that address wait longer, up to
// a few seconds; the checks of one account from one address run one after another, so that guesses sent
// all at once wait as they would one by one. Nothing is ever locked, so that a stranger cannot lock a
// clinician out, and a stranger's guesses do not slow the other users behind the same address.

#include "recordserver/workerthreads.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

// The longest e-mail address there can be; a longer one is refused before any check.
constexpr qsizetype MaxAccountLength = 254;

class TPasswordChecks
{
public:
    TPasswordChecks();
    TPasswordChecks(const TPasswordChecks &) = delete;
    TPasswordChecks &operator=(const TPasswordChecks &) = delete;

    // Once every earlier check of the account from the address has ended, and after the wait that their
    // failures call for, runs check on a worker thread and then done on this thread's event loop; done
    // is where the check's outcome is told (Failed or Succeeded). A check whose client no longer waits
    // when its turn comes (awaited, when given, answers false) is dropped: it would hold the account's
    // own user behind the same address for nobody. Checks not begun when this object goes are dropped,
    // and the continuations of those running never run.
    void Run(const QString &account, const QHostAddress &address, std::function<bool()> awaited,
             std::function<void()> check, std::function<void()> done);
    void Failed(const QString &account, const QHostAddress &address);
    // Forgets the failures of the account from the address.
    void Succeeded(const QString &account, const QHostAddress &address);

    // The wait before the next check of the account from the address, as its failures stand now.
    std::chrono::milliseconds Wait(const QString &account, const QHostAddress &address) const;
    // The wait before the next check after that many failures in a row.
    static std::chrono::milliseconds Delay(int failures);
    // The most accounts and addresses whose failures are kept: beyond it the oldest are dropped.
    static constexpr qsizetype MaxKept = 4096;
    qsizetype Kept() const { return FFailures.size(); }

private:
    using TClock = std::chrono::steady_clock;
    struct TFailures
    {
        int Count = 0;
        TClock::time_point Last;
    };
    struct TCheck
    {
        std::function<bool()> Awaited;
        std::function<void()> Check;
        std::function<void()> Done;
    };

    std::chrono::milliseconds Wait(const QByteArray &key) const;
    void Start(const QByteArray &key);
    // Drops the checks at the front whose clients no longer wait; false when none is left.
    bool DropUnawaited(const QByteArray &key);
    void Ended(const QByteArray &key);
    void MakeRoom(TClock::time_point now);

    // By a digest of the account and the address: an address sent as a megabyte of text is not kept.
    QHash<QByteArray, TFailures> FFailures;
    // The checks of each account and address not yet ended, the running one first.
    QHash<QByteArray, QList<TCheck>> FChecks;
    // Holds the waits' timers.
    QObject FTimers;
    TWorkerThreads FWorkers;
};
