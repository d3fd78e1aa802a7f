#pragma once
// The modal clock hours of the day markers, by shift group: slot 0 collects start-of-work (or
// waking) hours, slot 1 end-of-work (or going-to-bed) hours. A rest day feeds the rest pair; a day,
// afternoon or night shift feeds its own pair and the work pair.

#include "foundation/jarnmath.h"
#include "foundation/telvoconstants.h"

#include <array>

class TModeWorkTimesByShift
{
public:
    virtual ~TModeWorkTimesByShift() = default;
    // Slot i is 0 or 1; any other raises ERangeError.
    TIntegerMaxMinModeTotalReadOnly *getRest(int i) const { return Slot(FRest, i).Locked(); }
    TIntegerMaxMinModeTotalReadOnly *getWork(int i) const { return Slot(FWork, i).Locked(); }
    TIntegerMaxMinModeTotalReadOnly *getDay(int i) const { return Slot(FDay, i).Locked(); }
    TIntegerMaxMinModeTotalReadOnly *getAfternoon(int i) const { return Slot(FAfternoon, i).Locked(); }
    TIntegerMaxMinModeTotalReadOnly *getNight(int i) const { return Slot(FNight, i).Locked(); }
    // Feeds the hour to the groups the shift belongs to; other shifts feed nothing.
    void Update(TelvoShiftType shift, int slot, int32_t hour);
    void Initialise();
    void Finalise();
    void Copy(const TModeWorkTimesByShift &source);

private:
    using TPair = std::array<TIntegerMaxMinModeTotalContainer, 2>;
    static const TIntegerMaxMinModeTotalContainer &Slot(const TPair &pair, int i);
    template <class F> void ForEach(F f);

    TPair FRest;
    TPair FWork;
    TPair FDay;
    TPair FAfternoon;
    TPair FNight;
};

class TModeWakingTimesByShift : public TModeWorkTimesByShift
{
};
