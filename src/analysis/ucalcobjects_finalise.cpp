/*
 * Turns the readings gathered for a record into its finished figures. Finalise closes the digit
 * counts, clock curves, days, periods, complexes and shift averages, then compares work with rest
 * by clock time and by time since waking, and scores last, because the scoring is handed the
 * curves and averages finished before it. The analyses of variance walk the gathered days again
 * through FWalkDays, taking the rest days' readings. The remaining functions weigh the complexes'
 * scores and put the outlier limits into words.
 */
#include "analysis/ucalcobjects.h"

#include "record/uobjects_timelineitems.h"

#include <algorithm>

namespace {

// Finalises an analysis of variance whose groups may be too few or too thin: what it could not work
// out stays empty and is not reported.
void FinaliseQuietly(TOneWayAnova &anova)
{
    // Both exception families are swallowed, so groups that cannot be analysed do not stop the
    // steps after this one, such as marking the drops and scoring.
    try {
        anova.Finalise();
    } catch (const Exception &) {
    } catch (const std::exception &) {
    }
}

// The groups of an analysis of variance among the bins, -1 marking a bin without one.
template <class TGroups> int32_t GroupCount(const TGroups &groups)
{
    // Counts bins, not distinct numbers, so it relies on no two bins sharing a group: -1, 0, 1,
    // -1, 2 gives 3 groups.
    return static_cast<int32_t>(
        std::count_if(groups.begin(), groups.end(), [](int32_t g) { return g >= 0; }));
}

} // namespace

void TCalculateTelvo2bScore::Finalise()
{
    FinaliseDigits();
    FinaliseClockCurves();
    FinaliseDayFigures();
    CompareClockCurves();
    FinaliseFromWaking();
    FinaliseScores();
}

void TCalculateTelvo2bScore::FinaliseDigits()
{
    FNumberFrequencies->Ones()->Finalise();
    FNumberFrequencies->Tens()->Finalise();
}

void TCalculateTelvo2bScore::FinaliseClockCurves()
{
    // The walk feeds the day markers to the first holder alone: the second has the same ones.
    FAverageHourNoWakeReadings.Editable()->CopyMarkerTimes(*FAverageHour.Locked());
    FinaliseHourly(*FAverageHour.Editable());
    FinaliseHourly(*FAverageHourNoWakeReadings.Editable());
}

void TCalculateTelvo2bScore::FinaliseDayFigures()
{
    FAverageDayOfPeriod->Finalise();
    FAverageDay->Finalise();
    // The complexes and the shift averages are both handed the periods, so the periods are
    // finalised first. The Ostik scores read the shift means and therefore come after all of
    // these.
    FPeriods.Editable()->Finalise();
    FComplexes.Editable()->Finalise(*Periods());
    FAverageShift->Finalise(*Periods(), *PseudoDays());
    CalculateOstikScores();
}

void TCalculateTelvo2bScore::CompareClockCurves()
{
    // Each holder's analysis of variance is finished before its drops are marked. The first holder
    // is analysed over the rest curve's adequate span, the one without waking readings over the
    // whole day.
    RestAnovaByClockTime(*FAverageHour.Editable(), false);
    FAverageHour.Editable()->MarkSignificantHourlyDrops();
    RestAnovaByClockTime(*FAverageHourNoWakeReadings.Editable(), true);
    FAverageHourNoWakeReadings.Editable()->MarkSignificantHourlyDropsTimepointv2();
}

void TCalculateTelvo2bScore::FinaliseFromWaking()
{
    TAveragePefByHourFromWakingByShift &fromWake = *FAverageHourFromWake.Editable();
    // Finalising sets the strips and the start and end bins that the area comparisons below read,
    // so it has to come first.
    fromWake.Finalise();
    RestAnovasFromWaking();
    fromWake.Work()->calcAreaDifferences(*fromWake.Rest(), *fromWake.WorkRestAreas());
    fromWake.Day()->calcAreaDifferences(*fromWake.Rest(), *fromWake.DayRestAreas());
    fromWake.Afternoon()->calcAreaDifferences(*fromWake.Rest(), *fromWake.AfternoonRestAreas());
    // Unlike the clock curves, the night curve needs no special reading here: bins counted from
    // waking do not wrap at midnight.
    fromWake.Night()->calcAreaDifferences(*fromWake.Rest(), *fromWake.NightRestAreas());
    fromWake.MarkSignificantHourlyDrops();
    fromWake.MarkSignificantHourlyDropsTimepointv2();
}

void TCalculateTelvo2bScore::FinaliseScores()
{
    FSuspectPatterns->Analyse(*this);
    // The quality check runs before the choice of shift to report, which takes its result as an
    // argument.
    FQuality->CheckQuality(*this);
    FWorkShiftToReport->Calculate(*AverageHour(), *AverageHourFromWake(), *FQuality, *FAverageShift);
    // The 2b variants read the complexes' quality, which the quality check sets.
    Calculate2bScores();
}

void TCalculateTelvo2bScore::FinaliseHourly(TAveragePefByHourByShift &hours)
{
    hours.Finalise();
    hours.Work()->calcAreaDifferences(*hours.Rest(), *hours.WorkRestAreas());
    hours.Day()->calcAreaDifferences(*hours.Rest(), *hours.DayRestAreas());
    hours.Afternoon()->calcAreaDifferences(*hours.Rest(), *hours.AfternoonRestAreas());
    // Night shifts run over midnight: their span is read from midday.
    hours.Night()->calcNSAreaDifferences(*hours.Rest(), *hours.NightRestAreas());
}

void TCalculateTelvo2bScore::CalculateOstikScores()
{
    const TShiftData &shifts = *FAverageShift;
    const long double rest = shifts.RestPef()->Mean();
    const float predicted = PseudoDays()->Predicted();
    // Fills in the fall from the rest mean to a work mean, and that fall as a percentage of
    // predicted. Rest 500, work 470 and predicted 600 give 30 and 5%. Without a positive mean on
    // both sides neither output is touched, and without a positive predicted value only the
    // percentage is left alone.
    const auto ostik = [&](const TExtendedMaxMinMeanTotalSDReadOnly &work, float &wr, float &ofPredicted) {
        if (!(rest > 0 && work.Mean() > 0))
            return;
        wr = static_cast<float>(rest - work.Mean());
        // In extended and rounded once, as every other figure.
        if (predicted > 0)
            ofPredicted = static_cast<float>(static_cast<long double>(wr) * 100 / predicted);
    };
    ostik(*shifts.WorkPef(), FOstikWR, FOstikPredicted);
    ostik(*shifts.DayPef(), FOstikDayWR, FOstikDayPredicted);
    ostik(*shifts.AfternoonPef(), FOstikAfternoonWR, FOstikAfternoonPredicted);
    ostik(*shifts.NightPef(), FOstikNightWR, FOstikNightPredicted);
}

// The rest days' readings grouped by clock bin: the bins of the rest curve's adequate span, or of
// the whole day.
void TCalculateTelvo2bScore::RestAnovaByClockTime(TAveragePefByHourByShift &hours, bool wholeDay)
{
    const std::array<int32_t, HourBinCount> groups = hours.RestAnovaGroups(wholeDay);
    TOneWayAnova &anova = *hours.RestOneWayAnova();
    // The number of groups has to be known before any reading is added, hence the separate pass
    // over the bins.
    anova.Initialise(GroupCount(groups));
    for (int32_t i = 0; i < GatheredDays(); ++i)
        if (FWalkDays[static_cast<size_t>(i)].Shift == osRest)
            ForEachItemOfDay(i, [&](int32_t, const TWalkItem &item) {
                if (item.Type == oeInterpretedReading)
                    hours.UpdateRestAnovaBin(groups, HourIndexOfMs(item.MsOfDay), item.Value);
            });
    FinaliseQuietly(anova);
}

// The rest days' readings grouped by two-hour bin after the last waking, which carries over from
// one day to the next: with the waking bin and without it, both in one pass.
void TCalculateTelvo2bScore::RestAnovasFromWaking()
{
    TAveragePefByHourFromWakingByShift &fromWake = *FAverageHourFromWake.Editable();
    const QList<int32_t> groups = fromWake.RestAnovaGroups(false);
    const QList<int32_t> groupsAfterWaking = fromWake.RestAnovaGroups(true);
    fromWake.RestOneWayAnova()->Initialise(GroupCount(groups));
    fromWake.RestOneWayAnovaExcludingWakingReading()->Initialise(GroupCount(groupsAfterWaking));
    // Kept outside the loop over days, so a reading after midnight is still placed by the waking
    // of the day before: waking at 22:00 and blowing at 03:00 is 5 hours, bin 2. Zero means no
    // waking has been met yet.
    TDateTime lastWake = 0;
    for (int32_t i = 0; i < GatheredDays(); ++i) {
        // Work days are walked too, because their wakings may place the first readings of a
        // following rest day; only their readings are passed over.
        const bool rest = FWalkDays[static_cast<size_t>(i)].Shift == osRest;
        ForEachItemOfDay(i, [&](int32_t, const TWalkItem &item) {
            if (item.Type == oeWakeUp) {
                lastWake = item.Time;
            } else if (item.Type == oeInterpretedReading && rest && lastWake != 0 && item.Value != 0) {
                const int32_t bin = FromWakingIndex(lastWake, item.Time);
                fromWake.UpdateRestAnovaBin(false, groups, bin, item.Value);
                fromWake.UpdateRestAnovaBin(true, groupsAfterWaking, bin, item.Value);
            }
        });
    }
    FinaliseQuietly(*fromWake.RestOneWayAnova());
    FinaliseQuietly(*fromWake.RestOneWayAnovaExcludingWakingReading());
}

// Weighted mean of the scores from first to last inclusive, where the extreme scores 1 and 4 count
// double. Scores 1, 2 and 4 give (2 + 2 + 8) / 5 = 2.4.
float WeightedComplexScore(const TComplexListReadOnly &complexes, int32_t first, int32_t last,
                           bool qualityOnly)
{
    long double sum = 0;
    int32_t count = 0;
    for (int32_t i = first; i <= last; ++i) {
        const TOneComplex &complex = *complexes.getByIndex(i);
        if (qualityOnly && !complex.Quality())
            continue;
        const float score = complex.Utilities2();
        const int32_t weight = score == 1 || score == 4 ? 2 : 1;
        sum += weight * score;
        count += weight;
    }
    // No complexes, or none that pass the quality test, give 0 instead of a division by zero.
    return count == 0 ? 0 : static_cast<float>(sum / count);
}

// Highest weighted score of three neighbouring complexes that follow on from one another. Scores
// 2, 3, 4, 1 in an unbroken run give 13 / 4 = 3.25 and 13 / 5 = 2.6, so 3.25 is returned. Fewer
// than three complexes, or no unbroken three, give 0.
float BestThreeComplexScore(const TComplexListReadOnly &complexes, bool qualityOnly)
{
    float best = 0;
    for (int32_t i = 0; i + 2 < complexes.Count(); ++i) {
        const TOneComplex &a = *complexes.getByIndex(i);
        const TOneComplex &b = *complexes.getByIndex(i + 1);
        const TOneComplex &c = *complexes.getByIndex(i + 2);
        if (!FollowsOn(a, b) || !FollowsOn(b, c))
            continue;
        if (qualityOnly && !(a.Quality() && b.Quality() && c.Quality()))
            continue;
        // The quality test is switched off here because all three have already passed it when it
        // was asked for.
        best = std::max(best, WeightedComplexScore(complexes, i, i + 2, false));
    }
    return best;
}

void TCalculateTelvo2bScore::Calculate2bScores()
{
    const TComplexListReadOnly &complexes = *Complexes();
    // With no complexes the last index is -1, the range is empty and the score is 0.
    FUtilities2 = WeightedComplexScore(complexes, 0, complexes.Count() - 1, false);
    FUtilities2QualityComplexesOnly = WeightedComplexScore(complexes, 0, complexes.Count() - 1, true);
    FUtilities2Max3Complex = BestThreeComplexScore(complexes, false);
    FUtilities2Max3QualityComplex = BestThreeComplexScore(complexes, true);
}

QString TCalculateTelvo2bScore::ExtremeValueRangeExplanation() const
{
    // A calculation that shows another one's figures lets that one explain them, so the text
    // matches the limits actually used.
    if (FFiguresOf)
        return FFiguresOf->ExtremeValueRangeExplanation();
    const TPseudoDayListReadOnly &days = *PseudoDays();
    const TDFReadingType type = days.ReadingType();
    const QString units = QLatin1Char(' ') + ReadingTypeInfo(type).Units;
    const auto F = [type, &units](long double value) { return FormatReadingValue(type, value) + units; };
    const TXYAnalysisReadOnly &line = *XYAnalysis();
    // A limit of 0 stands for one that was not entered by hand.
    const bool lowerByHand = days.LowerReadingLimit() != 0;
    const bool upperByHand = days.UpperReadingLimit() != 0;
    // These are the limits in force. The 95% limits quoted further down come from the XY analysis,
    // so that a hand-entered limit can be judged against the calculated one.
    QString text = QStringLiteral("Outlying readings are lower than ") +
                   F(FExtremeValues->LowerReadingLimit()) + QStringLiteral(" or higher than ") +
                   F(FExtremeValues->UpperReadingLimit());
    if (!lowerByHand && !upperByHand)
        return text + QStringLiteral(", which is the 95% confidence interval for the readings.");
    if (lowerByHand && upperByHand)
        return text +
               QStringLiteral(
                   ", which have been hand entered. The 95% confidence interval for the readings is from ") +
               F(line.Lower95SDNormalY()) + QStringLiteral(" to ") + F(line.Upper95SDNormalY()) +
               QLatin1Char('.');
    if (upperByHand)
        return text +
               QStringLiteral(
                   ", the lower bound is the 95% confidence limit for the readings. The upper bound is hand "
                   "entered against the 95% confidence limit of ") +
               F(line.Upper95SDNormalY()) + QLatin1Char('.');
    // Only the case of a lower limit entered by hand is left at this point.
    return text + QStringLiteral(", the lower bound is hand entered against the 95% confidence limit of ") +
           F(line.Lower95SDNormalY()) +
           QStringLiteral(". The upper bound is the 95% confidence limit for the readings.");
}
