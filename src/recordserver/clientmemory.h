#pragma once
// The one budget of the bytes the stand-in holds for its clients at once: the large bodies being read (each
// counted whole from its first byte past the check, so that a body once begun can always end), the answers
// of stored records, backups and details while they are made, and the answers written and not yet taken by
// the system. Each is charged (TMemoryCharge) to the request it belongs to, which carries its charge wherever
// it waits, until its answer is written or it is dropped; a connection's own charge holds its answers not
// yet taken. One client address, one account (the user of the session its connection's message carries), and
// the whole server hold at most their share; a connection that would hold more stops reading its socket, and
// its client's sending waits in the network, until bytes are given back. What else a connection holds of its
// requests (heads, small bodies, the first bytes of a large one, what it read ahead) is counted apart, in
// what the rest leaves of the budget: a little of it always, beyond that waiting as a body does, and
// strangers' long heads that have taken longest make way.

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TClientMemory
{
public:
    // The user whose session a holder's bytes are for; nothing for a client without one.
    using TAccount = std::optional<int32_t>;
    // Who holds bytes: a charge's identity, never that of another charge made before it (as its place in
    // memory may be); 0 for no one in particular.
    using THolder = quint64;

    // An address's share, and an account's, is a quarter of the budget; a holder that holds nothing at its
    // address and account, or in the whole server, may still take more than the share, so that the largest
    // request is read alone. One such request taken beyond what was left does not count against the others'
    // room: the server then holds at most the budget beside it, and a request larger than the room left
    // keeps nobody else waiting for as long as it is read.
    explicit TClientMemory(qint64 budget);
    // The requests waiting for memory go first: they may hold charges, which tell the budget.
    ~TClientMemory();
    TClientMemory(const TClientMemory &) = delete;
    TClientMemory &operator=(const TClientMemory &) = delete;
    // An eighth of the machine's memory, from 256 MiB to 2 GiB.
    static qint64 DefaultBudget();

    qint64 Budget() const { return FBudget; }
    qint64 Share() const { return FBudget / 4; }
    // What the charges hold: in all, at a client address, for an account.
    qint64 Charged() const { return FCharged; }
    qint64 ChargedTo(const QHostAddress &address) const { return FByAddress.value(address); }
    qint64 ChargedTo(const TAccount &account) const { return account ? FByAccount.value(*account) : 0; }

    // Whether a holder at the address, for the account, may take that many bytes more, besides the others it
    // holds itself for them.
    bool MayTake(const QHostAddress &address, const TAccount &account, qint64 bytes,
                 qint64 ownBytes = 0) const;
    // Whether taking that many bytes more, as MayTake allows, takes the server past its budget.
    bool PastBudget(qint64 bytes) const { return FCharged - FBeyond.Bytes + bytes > FBudget; }
    // The address, the account, or the whole server holds more than its share.
    bool OverShare(const QHostAddress &address, const TAccount &account) const
    {
        return ChargedTo(address) > Share() || ChargedTo(account) > Share() || FCharged > FBudget;
    }
    // Takes (a positive count) or gives back (a negative one); giving back calls the waiting holders soon.
    // The holder's bytes taken beyond the budget, given, are the one request let past it.
    void Change(const QHostAddress &address, const TAccount &account, qint64 bytes, THolder holder = 0,
                bool beyond = false);
    // The bytes of the requests being read outside the large bodies (heads, small bodies, what was read ahead
    // of them), counted apart: a large body never waits for them, so that one holder's head cannot keep
    // another's body waiting while its own body waits; they take what the budget and the address's share
    // have left.
    qint64 Reading() const { return FReading; }
    bool MayRead(const QHostAddress &address, qint64 bytes) const
    {
        return FCharged - FBeyond.Bytes + FReading + bytes <= FBudget &&
               ChargedTo(address) + FReadingAt.value(address) + bytes <= Share();
    }
    void ChangeReading(const QHostAddress &address, qint64 bytes);
    // Calls retry (once, on the event loop) after bytes are given back, while the context lives (always
    // without one).
    void Wait(QObject *context, std::function<void()> retry);
    // Whether the holder's bytes are the one request let past the budget.
    bool LetPastBudget(THolder holder) const { return holder != 0 && FBeyond.Holder == holder; }
    // The thread the budget is kept on: the event loop's.
    QThread *thread() const { return FContext.thread(); }
    // Calls the change on the budget's own thread.
    void ChangeLater(const QHostAddress &address, const TAccount &account, qint64 bytes, THolder holder);

    // A holder whose bytes may be given back by ending it (a connection whose request, long and unfinished,
    // holds more than a small one), the older the sooner; end is called once, and must give its bytes back.
    void Offer(const QObject *holder, qint64 since, std::function<void()> end);
    void Withdraw(const QObject *holder);
    // Ends the holder offered longest ago but the one asking; false when there is none.
    bool EndOldest(const QObject *asking);

private:
    // Whether a holder may take the bytes within a share of which it holds its own, the one request past the
    // budget holds what is beyond, and others hold the rest.
    bool WithinShare(qint64 held, qint64 beyond, qint64 bytes, qint64 ownBytes) const;
    void Wake();

    struct TWaiter
    {
        QPointer<QObject> Context;
        bool Guarded = true;
        std::function<void()> Retry;
    };
    // The one request taken past the budget while it held nothing else.
    struct TBeyond
    {
        THolder Holder = 0;
        QHostAddress Address;
        TAccount Account;
        qint64 Bytes = 0;
    };
    struct TOffer
    {
        qint64 Since = 0;
        std::function<void()> End;
    };

    const qint64 FBudget;
    qint64 FCharged = 0;
    qint64 FReading = 0;
    QHash<QHostAddress, qint64> FReadingAt;
    QHash<QHostAddress, qint64> FByAddress;
    QHash<int32_t, qint64> FByAccount;
    TBeyond FBeyond;
    std::vector<TWaiter> FWaiting;
    QHash<const QObject *, TOffer> FOffered;
    bool FWakeDue = false;
    QObject FContext;
};

// What one request, or one connection's answers not yet taken, hold of the budget: counted against its
// address, its account and the server until it is given back, at the latest when the charge ends, on whatever
// thread it ends (the budget is then told on its own thread). A request's charge goes where the request goes,
// into the front's queues and to the worker threads, so that what a request holds is never out of the budget
// while the server holds it, whether its client is still there or not.
class TMemoryCharge
{
public:
    // What else the charge's holder holds (its connection's other requests and answers, say): its own, when
    // the charge asks for more.
    using TBesides = std::function<qint64(const TMemoryCharge &charge)>;

    TMemoryCharge(TClientMemory &memory, const QHostAddress &address, const TClientMemory::TAccount &account,
                  TBesides besides = {});
    ~TMemoryCharge();
    TMemoryCharge(const TMemoryCharge &) = delete;
    TMemoryCharge &operator=(const TMemoryCharge &) = delete;

    qint64 Bytes() const { return FBytes; }
    TClientMemory &Memory() const { return FMemory; }
    // Holds exactly that many bytes from now on, taken whether they fit or not; on the budget's thread.
    void Set(qint64 bytes);
    // Takes that many bytes more when they fit the shares, its holder's others counted as its own.
    bool TryAdd(qint64 bytes);
    // Counts what it holds against the client address and the account from now on.
    void MoveTo(const QHostAddress &address, const TClientMemory::TAccount &account);

private:
    TClientMemory &FMemory;
    // Told the budget with each change: the budget is told of a charge given back on another thread later,
    // when a new charge may be where this one was.
    const TClientMemory::THolder FIdentity;
    QHostAddress FAddress;
    TClientMemory::TAccount FAccount;
    TBesides FBesides;
    qint64 FBytes = 0;
};
