#pragma once
// The guards that open and close the model's brackets, in the spirit of QSignalBlocker: a guard opens
// its bracket as it is made and closes it as it goes out of scope, however the scope ends. A bracket
// left open keeps every client of its object silent for good, so brackets are never opened by hand.
//
// - TUpdateBracket: BeginUpdates/EndUpdates of whatever has them (a list, a notifier, a record, a
//   string list, the recent-files list). Announcements are held back; the outermost close sends one
//   batch.
// - TEditBracket: StartEdit/EndEdit of a view, so that a change reaches the list or the object that
//   owns it as one edit. A null view brackets nothing.
// - TFreezeBracket: FreezeUpdates/UnFreezeUpdates of a notifier. Announcements are held back and none
//   is sent at the end. A null notifier holds nothing.
//
// On a normal exit a failing close raises, and that failure goes on (a refused duplicate, an
// unbalanced close). While an exception leaves the scope the close runs too, but its own failure is
// dropped: the first failure is the one that goes on. A guard must not outlive what it brackets.

#include <exception>

class TJarnAccessListObject;
class TNotifier;

// Makes a guard take over a bracket that is already open, to close it.
struct TAdoptBracket
{
};
inline constexpr TAdoptBracket AdoptBracket{};

// What every guard shares: no copies, and a close that raises only on a normal exit. Whether the scope
// is ending by an exception is asked only once the close has failed, so that a guard costs no more than
// the calls it brackets: every setter of the model opens one.
class TBracketGuard
{
public:
    TBracketGuard(const TBracketGuard &) = delete;
    TBracketGuard &operator=(const TBracketGuard &) = delete;

protected:
    TBracketGuard() = default;
    ~TBracketGuard() = default;
    template <class F> static void Close(F close)
    {
        try {
            close();
        } catch (...) {
            // Caught, the close's failure no longer counts: an exception still uncaught is ending the
            // scope, and that one goes on.
            if (std::uncaught_exceptions() == 0)
                throw;
        }
    }
};

template <class T> class TUpdateBracket : private TBracketGuard
{
public:
    explicit TUpdateBracket(T &target) : FTarget(target) { target.BeginUpdates(); }
    TUpdateBracket(T &target, TAdoptBracket) : FTarget(target) {}
    ~TUpdateBracket() noexcept(false)
    {
        Close([this] { FTarget.EndUpdates(); });
    }

private:
    T &FTarget;
};

class TEditBracket : private TBracketGuard
{
public:
    explicit TEditBracket(TJarnAccessListObject &view) : TEditBracket(&view) {}
    explicit TEditBracket(TJarnAccessListObject *view);
    ~TEditBracket() noexcept(false);

private:
    TJarnAccessListObject *FView;
};

class TFreezeBracket : private TBracketGuard
{
public:
    explicit TFreezeBracket(TNotifier *notifier);
    TFreezeBracket(TNotifier *notifier, TAdoptBracket) : FNotifier(notifier) {}
    ~TFreezeBracket() noexcept(false);

private:
    TNotifier *FNotifier;
};
