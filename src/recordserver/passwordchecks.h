#pragma once
// The password checks of the stand-in, away from its one event loop: a PBKDF2 takes tens of
// milliseconds, and a stranger guessing passwords must not stall every other client. Failures in a row of
// one account, or from one address, make the next check of either wait longer, up to a few seconds;
// nothing is ever locked, so that a stranger cannot lock a clinician out.

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>

class TPasswordChecks
{
public:
    TPasswordChecks();
    // Drops the checks not begun and waits for those running; their continuations never run.
    ~TPasswordChecks();
    TPasswordChecks(const TPasswordChecks &) = delete;
    TPasswordChecks &operator=(const TPasswordChecks &) = delete;

    // After the wait that the account's and the address's failures call for, runs check on a worker
    // thread and then done on this thread's event loop.
    void Run(const QString &account, const QHostAddress &address, std::function<void()> check,
             std::function<void()> done);
    void Failed(const QString &account, const QHostAddress &address);
    // Forgets the account's failures; those of the address wear off with time.
    void Succeeded(const QString &account);

    // The wait before the next check after that many failures in a row.
    static std::chrono::milliseconds Delay(int failures);

private:
    using TClock = std::chrono::steady_clock;
    struct TFailures
    {
        int Count = 0;
        TClock::time_point Last;
    };

    std::chrono::milliseconds Wait(const QString &key) const;
    void Fail(const QString &key);

    QHash<QString, TFailures> FFailures;
    // Receives the continuations on the event loop's thread.
    QObject FContext;
    QThreadPool FPool;
};
