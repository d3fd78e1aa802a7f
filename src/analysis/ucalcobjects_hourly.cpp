/*
 * Averages peak flow by time of day in a circle of two-hour bins and compares the area under a
 * work curve with that under a rest curve. Readings and custom values are added bin by bin;
 * Finalise then closes the bins, fills gaps by interpolation, and turns neighbouring means into
 * strip areas and a total. The order matters: Initialise creates the custom accumulators that
 * updates need, and the area comparisons read strips that only Finalise fills. Work curves also
 * hold the outcome of the drop analysis, which is written through their setters.
 */
#include "analysis/ucalcobjects_hourly.h"

#include <algorithm>

namespace {

[[noreturn]] void RaiseHourBinOutOfRange(int32_t bin)
{
    throw ERangeError(QStringLiteral("Hour bin %1 is out of range").arg(bin));
}

// Inline: every reading reaches its bin through it.
inline void CheckBin(int32_t bin, int32_t count)
{
    if (bin < 0 || bin >= count) [[unlikely]]
        RaiseHourBinOutOfRange(bin);
}

// The first and last bin in which the curve has at least minimum readings; -1 when none.
void AdequateSpan(const TAveragePefByHourReadOnly &curve, int32_t firstPosition, int32_t &first,
                  int32_t &last)
{
    // The results are positions, not bins: they run on past the last bin, and the remainder turns
    // them back. Starting at 6 with only bins 11 and 0 adequate gives first 11 and last 12. Gaps
    // inside the span do not end it.
    first = -1;
    last = -1;
    for (int32_t p = firstPosition; p < firstPosition + HourBinCount; ++p) {
        if (!curve.Adequate(p % HourBinCount))
            continue;
        if (first < 0)
            first = p;
        last = p;
    }
}

} // namespace

int32_t HourIndex(TDateTime time)
{
    return HourIndexOfMs(MillisecondOfDay(time));
}

// The bins start at half past the hour: bin 0 at 00:30 and bin 6 at 12:30. The last one, from
// 22:30, runs over midnight.
double HourBinStartHours(int32_t bin)
{
    return 2.0 * bin + 0.5;
}

// ---- Curve ----

TExtendedMaxMinMeanTotalSDReadOnly *TAveragePefByHourReadOnly::getPEF(int32_t bin) const
{
    CheckBin(bin, HourBinCount);
    return FBase->FPef[static_cast<size_t>(bin)].Locked();
}

TExtendedMaxMinMeanTotalSDListReadOnly *TAveragePefByHourReadOnly::getCustoms(int32_t bin) const
{
    CheckBin(bin, HourBinCount);
    return FBase->FCustoms[static_cast<size_t>(bin)].Locked();
}

const QList<int32_t> &TAveragePefByHourReadOnly::getContributingDays(int32_t bin) const
{
    CheckBin(bin, HourBinCount);
    return FBase->FContributingDays[static_cast<size_t>(bin)].Days();
}

float TAveragePefByHourReadOnly::getArea(int32_t index) const
{
    // One index more than there are bins is accepted here and in setArea, although Finalise fills
    // only one strip per bin.
    CheckBin(index, HourBinCount + 1);
    return FBase->FAreas[static_cast<size_t>(index)];
}

TExtendedMaxMinMeanTotalSD *TAveragePefByHourReadOnly::getEditablePEF(int32_t bin) const
{
    CheckBin(bin, HourBinCount);
    return FBase->FPef[static_cast<size_t>(bin)].Editable();
}

TExtendedMaxMinMeanTotalSDList *TAveragePefByHourReadOnly::getEditableCustoms(int32_t bin) const
{
    CheckBin(bin, HourBinCount);
    return FBase->FCustoms[static_cast<size_t>(bin)].Editable();
}

QList<int32_t> &TAveragePefByHourReadOnly::getEditableContributingDays(int32_t bin) const
{
    CheckBin(bin, HourBinCount);
    return FBase->FContributingDays[static_cast<size_t>(bin)].EditableDays();
}

void TAveragePefByHourReadOnly::setArea(int32_t index, float value)
{
    CheckBin(index, HourBinCount + 1);
    FBase->FAreas[static_cast<size_t>(index)] = value;
}

// An adequate bin gives its own mean; any other is interpolated between the nearest adequate bins
// on either side, going round midnight if need be. A result of 0 means no value, and Finalise
// relies on that.
float TAveragePefByHourReadOnly::SmoothedMean(int32_t bin) const
{
    CheckBin(bin, HourBinCount);
    if (Adequate(bin))
        return static_cast<float>(getPEF(bin)->Mean());
    // Adding the bin count before stepping back keeps the remainder from going negative, so bin 0
    // is preceded by bin 11. Both searches stop at the latest when they come round to the bin
    // itself.
    int32_t previous = (bin + HourBinCount - 1) % HourBinCount;
    while (previous != bin && !Adequate(previous))
        previous = (previous + HourBinCount - 1) % HourBinCount;
    int32_t next = (bin + 1) % HourBinCount;
    while (next != bin && !Adequate(next))
        next = (next + 1) % HourBinCount;
    // Either search coming back to the bin means that no other bin is adequate. Both finding the
    // same one means there is a single adequate bin, and no line can be drawn through that.
    if (previous == bin || next == bin || previous == next)
        return 0;
    // Unwrap the circle so that previous < bin < next.
    const int32_t nextPosition = next < previous ? next + HourBinCount : next;
    const int32_t binPosition = bin < previous ? bin + HourBinCount : bin;
    const long double p = getPEF(previous)->Mean();
    const long double n = getPEF(next)->Mean();
    // With means of 450 in bin 10 and 480 in bin 1, bin 11 lies one third of the way from position
    // 10 to 13 and gets 460. The product is formed in floating point before the division, so the
    // fraction is not cut to a whole number.
    return static_cast<float>(p + (n - p) * (binPosition - previous) / (nextPosition - previous));
}

void TAveragePefByHourReadOnly::Initialise(int32_t numberOfCustoms)
{
    for (int32_t bin = 0; bin < HourBinCount; ++bin) {
        getEditablePEF(bin)->Initialise();
        setArea(bin, 0);
        getEditableContributingDays(bin).clear();
        TExtendedMaxMinMeanTotalSDList *customs = getEditableCustoms(bin);
        // The list is rebuilt to the given length, so the custom indexes fed later must lie below
        // numberOfCustoms.
        customs->Clear();
        for (int32_t c = 0; c < numberOfCustoms; ++c) {
            customs->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
            customs->getByIndex(c)->Initialise();
        }
    }
    FBase->FTotalArea = 0;
    FBase->FTotalAreaPerHour = 0;
    FBase->FTotalAreaPoints = 0;
    FBase->FAreaAdequatePoints = 0;
}

void TAveragePefByHourReadOnly::Update(int32_t dayIndex, TDateTime time, long double value)
{
    UpdateBin(dayIndex, HourIndex(time), value);
}

void TAveragePefByHourReadOnly::UpdateCustom(int32_t customIndex, TDateTime time, long double value)
{
    UpdateCustomBin(customIndex, HourIndex(time), value);
}

void TAveragePefByHourReadOnly::UpdateBin(int32_t dayIndex, int32_t bin, long double value)
{
    // This one check covers both direct accesses below.
    CheckBin(bin, HourBinCount);
    FBase->FPef[static_cast<size_t>(bin)].Editable()->Update(value);
    FBase->FContributingDays[static_cast<size_t>(bin)].Add(dayIndex);
}

// Custom values do not add to the contributing days, which come from peak flow readings alone.
void TAveragePefByHourReadOnly::UpdateCustomBin(int32_t customIndex, int32_t bin, long double value)
{
    getEditableCustoms(bin)->getByIndex(customIndex)->Update(value);
}

// Every bin must be closed before the first strip is worked out, because SmoothedMean reads means
// from bins on both sides, round the whole circle.
void TAveragePefByHourReadOnly::Finalise()
{
    for (int32_t bin = 0; bin < HourBinCount; ++bin) {
        getEditablePEF(bin)->Finalise();
        FBase->FContributingDays[static_cast<size_t>(bin)].Settle();
        TExtendedMaxMinMeanTotalSDList *customs = getEditableCustoms(bin);
        for (int32_t c = 0; c < customs->Count(); ++c)
            customs->getByIndex(c)->Finalise();
    }
    for (int32_t bin = 0; bin < HourBinCount; ++bin) {
        const float a = SmoothedMean(bin);
        const float c = SmoothedMean((bin + 1) % HourBinCount);
        // A strip joins a bin to the next, the last one back to bin 0. Over two hours the
        // trapezium is 2 × (a + c) / 2, hence the plain sum: 400 and 420 give 820. A strip with no
        // value at one end counts as 0.
        setArea(bin, a != 0 && c != 0 ? a + c : 0);
    }
    FBase->FStartIndex = -1;
    FBase->FEndIndex = -1;
    FBase->FAreaAdequatePoints = 0;
    for (int32_t bin = 0; bin < HourBinCount; ++bin) {
        if (!Adequate(bin))
            continue;
        FBase->FEndIndex = bin;
        if (FBase->FStartIndex == -1)
            FBase->FStartIndex = bin;
        FBase->FAreaAdequatePoints += 1;
    }
    // When the first and last bins are both adequate the span closes the circle, and the end index
    // moves one past the last bin so that the strip over midnight is counted. The end index is
    // therefore not always a valid bin.
    if (FBase->FStartIndex == 0 && FBase->FEndIndex == HourBinCount - 1)
        FBase->FEndIndex = HourBinCount;
    FBase->FTotalArea = 0;
    FBase->FTotalAreaPoints = 0;
    FBase->FTotalAreaPerHour = 0;
    // A single adequate bin has no strip, so the totals stay 0.
    if (FBase->FStartIndex >= 0 && FBase->FStartIndex != FBase->FEndIndex) {
        for (int32_t strip = FBase->FStartIndex; strip < FBase->FEndIndex; ++strip)
            FBase->FTotalArea += getArea(strip);
        FBase->FTotalAreaPoints = FBase->FEndIndex - FBase->FStartIndex;
        // Each strip is two hours wide, which makes this the average level over the span. A steady
        // 400 from bin 3 to bin 6 gives three strips of 800, and 2400 over 6 hours is 400 again.
        FBase->FTotalAreaPerHour = FBase->FTotalArea / static_cast<float>(2 * FBase->FTotalAreaPoints);
    }
}

// Areas, totals and span are copied, not worked out again, so the copy of a finalised curve can be
// used without calling Finalise.
void TAveragePefByHourReadOnly::AssignFrom(const TAveragePefByHourReadOnly &source)
{
    const TAveragePefByHourBase &from = *source.FBase;
    for (size_t bin = 0; bin < HourBinCount; ++bin) {
        FBase->FPef[bin].Editable()->Copy(*from.FPef[bin].Locked());
        FBase->FCustoms[bin].Editable()->Copy(*from.FCustoms[bin].Locked());
        FBase->FContributingDays[bin] = from.FContributingDays[bin];
    }
    FBase->FAreas = from.FAreas;
    FBase->FTotalArea = from.FTotalArea;
    FBase->FTotalAreaPerHour = from.FTotalAreaPerHour;
    FBase->FTotalAreaPoints = from.FTotalAreaPoints;
    FBase->FAreaAdequatePoints = from.FAreaAdequatePoints;
    FBase->FStartIndex = from.FStartIndex;
    FBase->FEndIndex = from.FEndIndex;
}

// ---- Work curve ----

T3S TAverageWorkPefByHourReadOnly::getSignificantDrop(int32_t bin) const
{
    CheckBin(bin, HourBinCount);
    return FWorkBase->FSignificantDrops[static_cast<size_t>(bin)];
}

T3S TAverageWorkPefByHourReadOnly::getSignificantDropTimepointv2(int32_t bin) const
{
    CheckBin(bin, HourBinCount);
    return FWorkBase->FSignificantDropsTimepointv2[static_cast<size_t>(bin)];
}

float TAverageWorkPefByHourReadOnly::getRequiredDropsTimepointv2(int32_t bin) const
{
    CheckBin(bin, HourBinCount);
    return FWorkBase->FRequiredDropsTimepointv2[static_cast<size_t>(bin)];
}

void TAverageWorkPefByHourReadOnly::AssignFrom(const TAveragePefByHourReadOnly &source)
{
    // The source has to be a work curve too. The cast stands first, ahead of any change to this
    // curve.
    const TAverageWorkPefByHourBase &from = *CheckedCast<TAverageWorkPefByHourReadOnly>(source).FWorkBase;
    // The cast to the summary type limits the assignment to the shared outcome fields; the lists
    // per bin follow one by one.
    static_cast<TTimepointSummary &>(*FWorkBase) = from;
    FWorkBase->FSignificantDrops = from.FSignificantDrops;
    FWorkBase->FSignificantDropsTimepointv2 = from.FSignificantDropsTimepointv2;
    FWorkBase->FRequiredDropsTimepointv2 = from.FRequiredDropsTimepointv2;
    TAveragePefByHourReadOnly::AssignFrom(source);
}

void TAverageWorkPefByHourReadOnly::Initialise(int32_t numberOfCustoms)
{
    // A curve used again must not show the outcome of an earlier analysis that this one stops short of.
    static_cast<TTimepointSummary &>(*FWorkBase) = TTimepointSummary();
    FWorkBase->FSignificantDrops.fill(tsNotSure);
    FWorkBase->FSignificantDropsTimepointv2.fill(tsNotSure);
    // As -1 cannot be a real requirement, it marks a bin for which none was set.
    FWorkBase->FRequiredDropsTimepointv2.fill(-1);
    TAveragePefByHourReadOnly::Initialise(numberOfCustoms);
}

void TAverageWorkPefByHour::setSignificantDrop(int32_t bin, T3S value)
{
    CheckBin(bin, HourBinCount);
    FWorkBase->FSignificantDrops[static_cast<size_t>(bin)] = value;
}

void TAverageWorkPefByHour::setSignificantDropTimepointv2(int32_t bin, T3S value)
{
    CheckBin(bin, HourBinCount);
    FWorkBase->FSignificantDropsTimepointv2[static_cast<size_t>(bin)] = value;
}

void TAverageWorkPefByHour::setRequiredDropsTimespointv2(int32_t bin, float value)
{
    CheckBin(bin, HourBinCount);
    FWorkBase->FRequiredDropsTimepointv2[static_cast<size_t>(bin)] = value;
}

// Both curves must have been finalised. Only the stretch where both spans overlap is compared:
// rest bins 2 to 9 and work bins 3 to 11 give 3 to 9.
void TAverageWorkPefByHour::calcAreaDifferences(const TAveragePefByHourReadOnly &rest,
                                                TAreaDifferences &areaDifs) const
{
    areaDifs.Reset(HourBinCount);
    int32_t restFirst, restLast, workFirst, workLast;
    AdequateSpan(rest, 0, restFirst, restLast);
    AdequateSpan(*this, 0, workFirst, workLast);
    const int32_t s = std::max(restFirst, workFirst);
    int32_t e = std::min(restLast, workLast);
    // Only when both curves reach from the first bin to the last does the strip joining the last
    // bin to bin 0 belong to the comparison.
    if (e == HourBinCount - 1 && s == 0)
        e = HourBinCount;
    areaDifs.Compare(
        s, e, [&rest](int32_t strip) { return rest.getArea(strip); },
        [this](int32_t strip) { return getArea(strip); });
}

// Does the same with the circle cut at 12:30 instead of 00:30, so that a stretch over midnight
// stays in one piece. Adequate bins 10, 11, 0 and 1 span positions 10 to 13 here, whereas
// calcAreaDifferences would see them as 0 to 11, with the empty daytime in between.
void TAverageWorkPefByHour::calcNSAreaDifferences(const TAveragePefByHourReadOnly &rest,
                                                  TAreaDifferences &areaDifs) const
{
    // Positions 6 to 17 read the day from bin 6 (12:30) round to bin 5.
    constexpr int32_t firstPosition = 6;
    areaDifs.Reset(HourBinCount);
    int32_t restFirst, restLast, workFirst, workLast;
    AdequateSpan(rest, firstPosition, restFirst, restLast);
    AdequateSpan(*this, firstPosition, workFirst, workLast);
    // Both spans are counted from the same starting position, which is what lets them be compared
    // directly.
    const int32_t s = std::max(restFirst, workFirst);
    int32_t e = std::min(restLast, workLast);
    // The full circle again, in positions: 6 to 17 becomes 6 to 18, which takes in the strip from
    // bin 5 to bin 6.
    if (e == firstPosition + HourBinCount - 1 && s == firstPosition)
        e = firstPosition + HourBinCount;
    areaDifs.Compare(
        s, e, [&rest](int32_t strip) { return rest.getArea(strip); },
        [this](int32_t strip) { return getArea(strip); });
}
