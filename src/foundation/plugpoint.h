#pragma once
// The one way a lower layer reaches a single implementation that a higher layer supplies (a window, a
// dialog, a road to the server): the lower layer owns a TPlugPoint of its interface, the higher layer (or
// a test) plugs its implementation in with a TPlugIn for as long as that implementation lives. Until one
// is plugged in, and after it is unplugged, a point with a fallback answers the fallback (a null object
// that shows nothing or cancels), and a point without one answers nullptr, with which its callers cope.
// Several implementations told apart by a key are a keyed registry instead (the record windows, the
// main window's commands, the meter imports).

template <class TInterface> class TPlugPoint
{
public:
    constexpr TPlugPoint() = default;
    constexpr explicit TPlugPoint(TInterface &fallback) : FFallback(&fallback) {}
    TPlugPoint(const TPlugPoint &) = delete;
    TPlugPoint &operator=(const TPlugPoint &) = delete;

    // The implementation stays the caller's; nullptr unplugs it.
    void Plug(TInterface *implementation) { FPlugged = implementation; }
    // The plugged implementation, or nullptr.
    TInterface *Plugged() const { return FPlugged; }
    // The plugged implementation, or the fallback: only for a point made with one.
    TInterface &Get() const { return FPlugged ? *FPlugged : *FFallback; }

private:
    TInterface *FFallback = nullptr;
    TInterface *FPlugged = nullptr;
};

// Plugs an implementation into a point for the plug-in's lifetime; the point is empty again when it ends.
template <class TInterface> class TPlugIn
{
public:
    TPlugIn(TPlugPoint<TInterface> &point, TInterface *implementation) : FPoint(point)
    {
        FPoint.Plug(implementation);
    }
    ~TPlugIn() { FPoint.Plug(nullptr); }
    TPlugIn(const TPlugIn &) = delete;
    TPlugIn &operator=(const TPlugIn &) = delete;

private:
    TPlugPoint<TInterface> &FPoint;
};
