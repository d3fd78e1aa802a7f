/*
 * Feeds the readings, custom values and day markers of a record into the hourly curves, the modal
 * and mean marker times and the rest analysis of variance that one holder keeps together. A timed
 * value is first turned into a bin, and the bin then goes to the curve of its shift and, on a
 * working day, to the work curve too. The expected order is Initialise, the updates, then
 * Finalise. RestAnovaGroups reads the rest curve after that, and its result steers the feeding of
 * the analysis of variance. The container's read-only and editable views share one base, so what
 * is written through one is seen through the other.
 */
#include "analysis/ucalcobjects_hourlybyshift.h"

#include "analysis/ucalcobjects_drops.h"

#include <algorithm>

// Without wholeDay the rest curve must be finalised first, since its start and end index come from
// there. Groups are numbered without gaps: if bins 3, 4 and 6 have enough readings and bin 5 has
// not, they get 0, 1 and 2 and bin 5 stays at -1.
std::array<int32_t, HourBinCount> TAveragePefByHourByShiftReadOnly::RestAnovaGroups(bool wholeDay) const
{
    std::array<int32_t, HourBinCount> groups;
    groups.fill(-1);
    // With no adequate bin both indexes are -1, so first becomes 0 and last -1 and the loop does
    // not run. An end index of 12, for a span round the whole day, is cut to bin 11 to stay inside
    // the array.
    const int32_t first = wholeDay ? 0 : std::max(Rest()->StartIndex(), 0);
    const int32_t last = wholeDay ? HourBinCount - 1 : std::min(Rest()->EndIndex(), HourBinCount - 1);
    int32_t group = 0;
    for (int32_t bin = first; bin <= last; ++bin)
        if (Rest()->getPEF(bin)->Count() >= MinimumDropReadings)
            groups[static_cast<size_t>(bin)] = group++;
    return groups;
}

namespace {

// Calls f with the curve of the shift, if it has one, and then with the work curve on a working day.
template <class F> void ForCurvesOf(TAveragePefByHourByShift &hours, TelvoShiftType shift, T3S working, F f)
{
    switch (shift) {
    case osRest:
        f(*hours.Rest());
        break;
    case osDay:
        f(*hours.Day());
        break;
    case osAfternoon:
        f(*hours.Afternoon());
        break;
    case osNight:
        f(*hours.Night());
        break;
    default:
        break;
    }
    // This test stands outside the switch, so a working day's value reaches the work curve even
    // when its shift has no curve of its own.
    if (working == tsYes)
        f(*hours.Work());
}

} // namespace

void TAveragePefByHourByShift::Update(int32_t DayIndex, TelvoShiftType shift, T3S working, TDateTime cDate,
                                      float Value)
{
    if (cDate == 0)
        return;
    UpdateBin(DayIndex, shift, working, HourIndex(cDate), Value);
}

void TAveragePefByHourByShift::UpdateCustom(int32_t CustomIndex, int32_t /*DayIndex*/, T3S working,
                                            TelvoShiftType shift, TDateTime cDate, float Value)
{
    if (cDate == 0)
        return;
    UpdateCustomBin(CustomIndex, working, shift, HourIndex(cDate), Value);
}

void TAveragePefByHourByShift::UpdateBin(int32_t dayIndex, TelvoShiftType shift, T3S working, int32_t bin,
                                         float value)
{
    // The lambda is generic because the rest curve and the work curves are of different types.
    ForCurvesOf(*this, shift, working, [&](auto &curve) { curve.UpdateBin(dayIndex, bin, value); });
}

void TAveragePefByHourByShift::UpdateCustomBin(int32_t customIndex, T3S working, TelvoShiftType shift,
                                               int32_t bin, float value)
{
    ForCurvesOf(*this, shift, working, [&](auto &curve) { curve.UpdateCustomBin(customIndex, bin, value); });
}

void TAveragePefByHourByShift::UpdateModeTimes(TelvoShiftType shift, TelvoEventType eType, TDateTime date)
{
    // A zero date is passed on, not dropped here, because FeedModeTimes still has to record it as
    // the last waking.
    FeedModeTimes(shift, eType, date, date == 0 ? 0 : MillisecondOfDay(date));
}

void TAveragePefByHourByShift::UpdateMeanTimes(TelvoShiftType shift, TelvoEventType eType, TDateTime date)
{
    if (eType != oeWakeUp || date == 0)
        return;
    FeedMeanTimes(shift, MillisecondOfDay(date));
}

void TAveragePefByHourByShift::UpdateMarkerTimes(TelvoShiftType shift, TelvoEventType eType, TDateTime date,
                                                 int32_t msOfDay)
{
    FeedModeTimes(shift, eType, date, msOfDay);
    if (eType == oeWakeUp && date != 0)
        FeedMeanTimes(shift, msOfDay);
}

void TAveragePefByHourByShift::FeedModeTimes(TelvoShiftType shift, TelvoEventType eType, TDateTime date,
                                             int32_t msOfDay)
{
    // Set before the zero test, so a waking without a time puts the last waking back to 0 instead
    // of leaving the earlier one standing.
    if (eType == oeWakeUp)
        FBase->FLastWake = date;
    if (date == 0)
        return;
    TModeWorkTimesByShift *table = nullptr;
    // Slot 0 takes the start of work or the waking, slot 1 the end of work or going to bed.
    int slot = 0;
    switch (eType) {
    case oeStartWork:
        table = &FBase->FModeWorkTimes;
        break;
    case oeEndWork:
        table = &FBase->FModeWorkTimes;
        slot = 1;
        break;
    case oeWakeUp:
        table = &FBase->FModeWakingTimes;
        break;
    case oeGoToBed:
        table = &FBase->FModeWakingTimes;
        slot = 1;
        break;
    default:
        return;
    }
    // 06:30 counts as hour 7 and 06:29 as hour 6; 23:45 is passed on as 24, not 0.
    const int hour = msOfDay / 3600000;
    const int minute = msOfDay / 60000 % 60;
    table->Update(shift, slot, minute >= 30 ? hour + 1 : hour);
}

void TAveragePefByHourByShift::FeedMeanTimes(TelvoShiftType shift, int32_t msOfDay)
{
    const long double timeOfDay = msOfDay / MSecsPerDay;
    TMeanExtendedByShift *means = FBase->FMeanWakingTimes.Editable();
    means->WholeRecord()->Update(timeOfDay);
    // Here the shift alone decides what counts as work, not a working flag as in the curves. A
    // waking of any other shift counts only in the whole record.
    switch (shift) {
    case osRest:
        means->Rest()->Update(timeOfDay);
        break;
    case osDay:
    case osAfternoon:
    case osNight:
        (shift == osDay         ? means->Day()
         : shift == osAfternoon ? means->Afternoon()
                                : means->Night())
            ->Update(timeOfDay);
        means->Work()->Update(timeOfDay);
        break;
    default:
        break;
    }
}

void TAveragePefByHourByShift::UpdateRestAnova(const std::array<int32_t, HourBinCount> &groups,
                                               TDateTime time, long double value)
{
    UpdateRestAnovaBin(groups, HourIndex(time), value);
}

// The bin is used as an index unchecked, so it must lie in 0 to 11. Bins without a group are
// skipped.
void TAveragePefByHourByShift::UpdateRestAnovaBin(const std::array<int32_t, HourBinCount> &groups,
                                                  int32_t bin, long double value)
{
    const int32_t group = groups[static_cast<size_t>(bin)];
    if (group < 0 || value == 0)
        return;
    // Keeps the group fed last, and must follow the test above so that -1 is never stored.
    setRestOneWayAnovaGroup(group);
    RestOneWayAnova()->Update(group, value);
}

void TAveragePefByHourByShift::Initialise(int32_t numberOfCustoms)
{
    Rest()->Initialise(numberOfCustoms);
    Work()->Initialise(numberOfCustoms);
    Day()->Initialise(numberOfCustoms);
    Afternoon()->Initialise(numberOfCustoms);
    Night()->Initialise(numberOfCustoms);
    // The area calculations of the work curves count on finding these empty.
    for (TAreaDifferences *areas : {WorkRestAreas(), DayRestAreas(), AfternoonRestAreas(), NightRestAreas()})
        areas->Clear();
    FBase->FModeWorkTimes.Initialise();
    FBase->FModeWakingTimes.Initialise();
    FBase->FMeanWakingTimes.Editable()->Initialise();
    // An earlier run's last waking would keep this run's readings before its first waking out of
    // the curves without the waking readings.
    FBase->FLastWake = 0;
}

void TAveragePefByHourByShift::Finalise()
{
    Rest()->Finalise();
    Work()->Finalise();
    Day()->Finalise();
    Afternoon()->Finalise();
    Night()->Finalise();
    FBase->FModeWorkTimes.Finalise();
    FBase->FModeWakingTimes.Finalise();
    FBase->FMeanWakingTimes.Editable()->Finalise();
}

// Copies contents into this holder's own objects, so pointers already handed out by its views stay
// valid.
void TAveragePefByHourByShift::Copy(const TAveragePefByHourByShiftReadOnly &source)
{
    Rest()->Copy(*source.Rest());
    Work()->Copy(*source.Work());
    Day()->Copy(*source.Day());
    Afternoon()->Copy(*source.Afternoon());
    Night()->Copy(*source.Night());
    RestOneWayAnova()->Copy(*source.RestOneWayAnova());
    setRestOneWayAnovaGroup(source.RestOneWayAnovaGroup());
    WorkRestAreas()->CopyFrom(*source.WorkRestAreas());
    DayRestAreas()->CopyFrom(*source.DayRestAreas());
    AfternoonRestAreas()->CopyFrom(*source.AfternoonRestAreas());
    NightRestAreas()->CopyFrom(*source.NightRestAreas());
    FBase->FModeWorkTimes.Copy(*source.ModeWorkTimes());
    FBase->FModeWakingTimes.Copy(*source.ModeWakingTimes());
    FBase->FMeanWakingTimes.Editable()->Copy(*source.MeanWakingTimes());
}

// Replaces this holder's marker times and does not add to them; the curves, areas and analysis of
// variance stay as they are.
void TAveragePefByHourByShift::CopyMarkerTimes(const TAveragePefByHourByShiftReadOnly &source)
{
    FBase->FModeWorkTimes.Copy(*source.ModeWorkTimes());
    FBase->FModeWakingTimes.Copy(*source.ModeWakingTimes());
    FBase->FMeanWakingTimes.Editable()->Copy(*source.MeanWakingTimes());
    FBase->FLastWake = source.LastWake();
}

// Both views keep a plain pointer to the base, so the base must be declared before them: it is
// then built first and destroyed last.
TAveragePefByHourByShiftContainer::TAveragePefByHourByShiftContainer(int32_t numberOfCustoms)
    : FBase(std::make_unique<TAveragePefByHourByShiftBase>(numberOfCustoms)),
      FReadOnly(std::make_unique<TAveragePefByHourByShiftReadOnly>(FBase.get())),
      FEditable(std::make_unique<TAveragePefByHourByShift>(FBase.get()))
{
    FEditable->Initialise(numberOfCustoms);
}
