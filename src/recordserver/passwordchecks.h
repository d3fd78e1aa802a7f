#pragma once
// The password checks of the stand-in, away from its one event loop: a PBKDF2 takes tens of
// milliseconds, and a stranger guessing passwords must not stall every other client. Failures in a row of
// one account from one address make the next check of that account from that address wait longer, up to
// a few seconds. One check of an account from an address is under way at a time: another one meanwhile
// is refused at once, so that guesses kept queued cannot hold the account's owner behind the same address
// for more than one wait. The checks due wait in a queue of their client address, and the queues are
// served by turns, so that one address's burst of log-ons holds nobody else up; an address's queue is
// bounded, and a log-on that would wait longer than its client waits for an answer is refused at once. A
// check whose client has gone is dropped, neither made nor counted. Nothing is ever locked, so that a
// stranger cannot lock a clinician out, and a stranger's guesses do not slow the other users behind the
// same address.
//
// A client identity that has logged on to an account before (the program keeps one in its settings, and the
// server its latest in its database) is that account's known computer: its log-ons of the account take turns
// of their own, with their own failures, delays and one check under way, apart from the other clients behind
// its address, so that a stranger there cannot keep it out. The known computers behind one address take their
// turns within one place beside the address's own among all addresses' turns, so that a stranger with many
// accounts, each with its known computers, holds nobody at another address up by more than an address would.
// A stranger who copies a known identity gains one more turn of guesses beside its own, slowed by the
// failures of that identity alone.

#include "recordserver/workerthreads.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <utility>

// The longest e-mail address there can be; a longer one is refused before any check.
constexpr qsizetype MaxAccountLength = 254;

class TPasswordChecks
{
public:
    TPasswordChecks();
    TPasswordChecks(const TPasswordChecks &) = delete;
    TPasswordChecks &operator=(const TPasswordChecks &) = delete;

    // Whether a check was taken, or why it was refused at once.
    enum class TAdmission
    {
        Taken,
        // A check of the same account from the same address (and the same known client) is under way.
        AccountBusy,
        // The queue of its turn is full, or its client would give up before its check could end.
        AddressBusy
    };
    // After the wait that the failures of the account from the address call for, runs check on a worker
    // thread in the turn of the address (or of the client, when the account knows it), and then done on
    // this thread's event loop; done is where the check's outcome is told (Failed or Succeeded). A check
    // whose client no longer waits when its wait ends or when a worker is free for it (awaited, when given,
    // answers false) is dropped: it would cost a worker for nobody. Checks not begun when this object goes
    // are dropped, and the continuations of those running never run. When refused, nothing is kept and
    // neither function runs.
    TAdmission Run(const QString &account, const QHostAddress &address, const QUuid &client,
                   std::function<bool()> awaited, std::function<void()> check, std::function<void()> done);
    void Failed(const QString &account, const QHostAddress &address, const QUuid &client);
    // Forgets the failures of the account from the address (the client's own, when the account knows it),
    // and knows the client as the account's from now on.
    void Succeeded(const QString &account, const QHostAddress &address, const QUuid &client);
    // Whether the client has logged on to the account.
    bool Known(const QString &account, const QUuid &client) const;
    // Knows the client as the account's from now on, as its latest: the known computers a restarted server
    // read from its database, the oldest first.
    void Remember(const QString &account, const QUuid &client);

    // The wait before the next check of the account from the address and client, as its failures stand now.
    std::chrono::milliseconds Wait(const QString &account, const QHostAddress &address,
                                   const QUuid &client) const;
    // The wait before the next check after that many failures in a row.
    static std::chrono::milliseconds Delay(int failures);
    // The most accounts and addresses whose failures are kept: beyond it the oldest are dropped.
    static constexpr qsizetype MaxKept = 4096;
    qsizetype Kept() const { return FFailures.size(); }
    // The most log-ons of one client address that may wait for their checks (their delays over) or be
    // checked at once: a clinic's whole staff behind one address logging on together.
    static constexpr int MaxQueuedPerAddress = 128;
    // The longest a log-on may be expected to wait for the end of its check: the program gives up on an
    // answer after 30 seconds without a byte, and the account may still have to be made.
    static constexpr std::chrono::milliseconds LongestQueueWait{25000};
    // The latest client identities of an account that are known, and the accounts that have any; beyond
    // them the oldest are forgotten.
    static constexpr int MaxKnownPerAccount = 8;
    static constexpr qsizetype MaxKnownAccounts = 4096;

private:
    using TClock = std::chrono::steady_clock;
    // Whose turn a check waits for: its address, and its client when the account knows that one.
    using TTurn = std::pair<QHostAddress, QUuid>;
    // The turns of an address take two places among all addresses' turns: its unknown clients', and its
    // known clients' together, who take turns within it; a stranger who makes accounts, and so known
    // clients, gains no more places by it.
    using TPlace = std::pair<QHostAddress, bool>;
    struct TFailures
    {
        int Count = 0;
        TClock::time_point Last;
    };
    struct TKnownClients
    {
        QList<QUuid> Clients;
        TClock::time_point Last;
    };
    struct TCheck
    {
        // Tells the check from a later one of the same account and address.
        quint64 Id = 0;
        // Its wait is over: it is due or running.
        bool Due = false;
        TTurn Turn;
        std::function<bool()> Awaited;
        std::function<void()> Check;
        std::function<void()> Done;
    };

    TTurn TurnOf(const QString &account, const QHostAddress &address, const QUuid &client) const;
    std::chrono::milliseconds Wait(const QByteArray &key) const;
    bool Awaited(const QByteArray &key) const;
    // Whether one more check of the turn may wait for its turn now; drops those whose clients have gone
    // before it refuses.
    bool Admits(const TTurn &turn);
    std::chrono::milliseconds ExpectedWait(const TTurn &turn) const;
    static TPlace PlaceOf(const TTurn &turn) { return {turn.first, !turn.second.isNull()}; }
    void DropGone(const TTurn &turn);
    // The turn has no check due any more: it leaves its place's order, and the place the order of places
    // when it was its last.
    void EndTurn(const TTurn &turn);
    void Due(const QByteArray &key);
    // Hands the due checks to the free workers, one turn after another.
    void Dispatch();
    // Forgets the check once it was due: it no longer counts against its turn.
    void EndDue(const QByteArray &key);
    void Measured(std::chrono::nanoseconds took);
    void MakeRoom(TClock::time_point now);

    // By a digest of the account and the address: an address sent as a megabyte of text is not kept.
    QHash<QByteArray, TFailures> FFailures;
    // By a digest of the account.
    QHash<QByteArray, TKnownClients> FKnown;
    // The one check under way of each account and address, whether it waits, is due or runs.
    QHash<QByteArray, TCheck> FChecks;
    // The checks due of each turn, oldest first; the turns of each place that have any, in their order;
    // the places that have any, in their order; and how many of each turn are due or running.
    QHash<TTurn, QList<QByteArray>> FDue;
    QHash<TPlace, QList<TTurn>> FPlaceTurns;
    QList<TPlace> FPlaces;
    QHash<TTurn, int> FDueOrRunning;
    int FRunning = 0;
    quint64 FLastId = 0;
    // What a check has taken lately, for the waits to expect.
    std::chrono::nanoseconds FCheckTime;
    // Holds the waits' timers.
    QObject FTimers;
    TWorkerThreads FWorkers;
};
