#pragma once
// A progress bar that an operation borrows while it runs; the windows implement it.

class TJarnThread;

class IWaitBar
{
public:
    virtual ~IWaitBar() = default;

    // Shows the bar with the range min..max at 0. A thread, when given, can be ended at once by the
    // user; showTimeLeft adds an estimate of the time left and showCancel a Cancel link.
    virtual void StartWait(int min, int max, TJarnThread *thread, bool showTimeLeft, bool showCancel) = 0;
    // One step on; past the maximum the bar starts again from 0.
    virtual void StepIt() = 0;
    // Hides the bar and enables again what it disabled.
    virtual void EndWait() = 0;
    // The user confirmed Cancel; the operation stops at its next opportunity.
    virtual bool Cancelled() const = 0;
};

// Borrows the bar for a scope and ends it however the scope ends; a missing bar (nullptr) does nothing.
class TWaitBarInUse
{
public:
    TWaitBarInUse(IWaitBar *bar, int count, bool showTimeLeft = true, bool showCancel = true) : FBar(bar)
    {
        if (FBar)
            FBar->StartWait(0, count, nullptr, showTimeLeft, showCancel);
    }
    ~TWaitBarInUse()
    {
        if (FBar)
            FBar->EndWait();
    }
    TWaitBarInUse(const TWaitBarInUse &) = delete;
    TWaitBarInUse &operator=(const TWaitBarInUse &) = delete;
    bool Cancelled() const { return FBar && FBar->Cancelled(); }
    void StepIt()
    {
        if (FBar)
            FBar->StepIt();
    }

private:
    IWaitBar *FBar;
};
