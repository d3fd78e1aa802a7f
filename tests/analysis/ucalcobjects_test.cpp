#include "calcdays.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Four weeks of day shifts, Monday to Friday 08:00 to 16:00, waking at 06:00 and in bed at 23:00,
// with readings every two hours from 06:10 to 22:10. Rest-day readings are 500; at work the
// readings after 08:10 are lower by the fall. The 10:10 reading swings 10 up on even days and 10
// down on odd days, the 14:10 reading the other way, so every day keeps its mean and the rest bins
// have some spread.
void ShiftWeeks(TRecordBuilder &record, float fall)
{
    record.Demographic().setPredicteds(ortPEF, 600);
    for (int day = 0; day < 28; ++day) {
        const bool work = day % 7 < 5;
        const float swing = day % 2 == 0 ? 10 : -10;
        record.Event(oeWakeUp, At(day, 6));
        if (work)
            record.StartWork(At(day, 8), 0);
        for (int h = 6; h <= 22; h += 2) {
            float value = work && h > 8 ? 500 - fall : 500;
            if (h == 10)
                value += swing;
            if (h == 14)
                value -= swing;
            record.Reading(At(day, h, 10), value);
        }
        if (work)
            record.Event(oeEndWork, At(day, 16));
        record.Event(oeGoToBed, At(day, 23));
    }
}

std::unique_ptr<TCalculateTelvo2bScore> Calculated(const TRecordBuilder &record,
                                                   IProcessUserMessage *messages = nullptr)
{
    TRecordingSink unread;
    return CalculateRecord(record.View(), *record.Settings.Locked(), messages ? *messages : unread);
}

QString Shifts(const TPseudoDayListReadOnly &days)
{
    QString text;
    for (int d = 0; d < days.Count(); ++d)
        text += days.getPseudoDayReadOnly(d)->ShiftDescription().left(1);
    return text;
}

std::vector<float> ComplexScores(const TComplexListReadOnly &complexes)
{
    std::vector<float> scores;
    for (int i = 0; i < complexes.Count(); ++i)
        scores.push_back(complexes.getByIndex(i)->Utilities2());
    return scores;
}

const std::vector<float> Rest6 = {500, 510, 490, 500, 505, 495};
const std::vector<float> Work6 = {450, 460, 440, 450, 455, 445};

} // namespace

// Work days: 08:10 500, 10:10 430 +-10, 12:10 430, 14:10 430 -+10, 16:10 to 22:10 430, and the next
// morning's 06:10 500: nine readings, mean 4010 / 9 = 445.56, minimum 420, maximum 500. Rest days:
// nine readings of mean 500, minimum 490, maximum 510 (the last Sunday is closed by a created waking
// reading of 500, the first Monday's 06:10 reading belongs to no day).
TEST(CalculateTelvo2bScore, AClearFallOnWorkDays)
{
    TRecordBuilder record;
    ShiftWeeks(record, 70);
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("test"));
    const auto calc = Calculated(record, &messages);
    ASSERT_TRUE(calc->DataValid());
    EXPECT_TRUE(messages.UserMessages().isEmpty());
    EXPECT_EQ(Shifts(*calc->PseudoDays()), QStringLiteral("DDDDDRRDDDDDRRDDDDDRRDDDDDRR"));
    ASSERT_EQ(calc->DayCount(), 28);
    for (int d = 0; d < 28; ++d)
        EXPECT_EQ(calc->AverageDay()->getByIndex(d)->PEF()->Count(), 9) << d;

    // Periods of 5 work and 2 rest days; complexes WRW, RWR, ... on every window of three.
    ASSERT_EQ(calc->Periods()->Count(), 8);
    ASSERT_EQ(calc->Complexes()->Count(), 6);
    // RWR: amb = ame = fmg = 54.44, cmd 0, hmd 10: totals -5.175, -2.124, 0.281, 0.900.
    // WRW: amb = amc = amd = 54.44, emf -10, amg 80, emh 44.44, imj 10: totals -2.211, 0.150,
    // -0.511, 3.285. Every complex scores 4.
    EXPECT_EQ(calc->Complexes()->getByIndex(0)->ComplexType(), 1);
    EXPECT_NEAR(static_cast<double>(calc->Complexes()->getByIndex(0)->getTotal(3)), 3.285, 1e-3);
    EXPECT_NEAR(static_cast<double>(calc->Complexes()->getByIndex(1)->getTotal(3)), 0.9001, 1e-3);
    EXPECT_EQ(ComplexScores(*calc->Complexes()), std::vector<float>(6, 4));
    EXPECT_FLOAT_EQ(calc->Utilities2(), 4);
    EXPECT_FLOAT_EQ(calc->Utilities2QualityComplexesOnly(), 4);
    EXPECT_FLOAT_EQ(calc->Utilities2Max3Complex(), 4);
    EXPECT_FLOAT_EQ(calc->Utilities2Max3QualityComplex(), 4);

    // Ostik: 500 - 445.56 = 54.44, 9.07% of the predicted 600; the day shifts are all the work.
    EXPECT_NEAR(calc->OstikWR(), 54.444, 1e-3);
    EXPECT_NEAR(calc->OstikPredicted(), 9.0741, 1e-3);
    EXPECT_NEAR(calc->OstikDayWR(), 54.444, 1e-3);
    EXPECT_FLOAT_EQ(calc->OstikNightWR(), 0);

    // Diurnal variation of a work day: range 80 over the record's mean reading 461.11.
    EXPECT_NEAR(calc->GetPefsDV(0).WR, 17.349, 1e-3);
    EXPECT_NEAR(calc->GetPefsDV(0).P, 13.333, 1e-3);

    // Rest smoothed means are 500 all round (strips 1000); work bins 2 and 3 are 500, 4 to 10 are
    // 430: strips 2 to 9 differ by 0, 70, then 140 six times: 910 over 16 hours.
    const TAreaDifferences &areas = *calc->AverageHour()->DayRestAreas();
    EXPECT_FLOAT_EQ(areas.TotalArea(), 910);
    EXPECT_FLOAT_EQ(areas.TotalAreaPoints(), 8);
    EXPECT_FLOAT_EQ(areas.TotalAreaPerHour(), 56.875);
    EXPECT_TRUE(areas.ABCPositive());

    // Nine bins compared; the least significant difference is a few l/min, so bins 4 to 10 (70
    // below rest) are drops and bins 2 and 3 (level with rest) are not.
    const TAverageWorkPefByHourReadOnly &day = *calc->AverageHour()->Day();
    EXPECT_EQ(day.NumDropComparisons(), 9);
    EXPECT_EQ(day.NumDrops(), 7);
    EXPECT_EQ(day.TimepointPositive(), tsYes);
    for (int bin = 2; bin <= 10; ++bin)
        EXPECT_EQ(day.getSignificantDrop(bin), bin >= 4 ? tsYes : tsNo) << bin;

    const TTelvoQuality &quality = *calc->Quality();
    EXPECT_TRUE(quality.Telvo2Quality());
    EXPECT_EQ(quality.Telvo2QualityStatement(),
              QStringLiteral("The data is of optimal quality for Telvo2 analysis."));
    EXPECT_EQ(quality.TimepointDay()->Statement(), QStringLiteral("Positive (7)"));
    EXPECT_EQ(quality.TimepointDay()->QualityStatement(),
              QStringLiteral("The data is of optimal quality for timepoint analysis"));
    EXPECT_EQ(quality.ABCDay()->QualityStatement(),
              QStringLiteral("The data is of optimal quality for the ABC score"));
    EXPECT_EQ(
        quality.ABCNight()->QualityStatement(),
        QStringLiteral("The record is of suboptimal quality for the ABC score because there are less than 3 "
                       "rest days or less than 8 day shift days."));
    EXPECT_EQ(quality.TimepointNight()->Statement(),
              QStringLiteral(
                  "Timepoint analysis not available due to number of readings and waking time differences."));
    // The line rises by 0.61 l/min a day (work first, rest last), which shows as 1.
    EXPECT_NEAR(static_cast<double>(quality.Slope()), 0.6119, 1e-3);
    EXPECT_EQ(quality.SlopeStatement(), QStringLiteral("The record is sloping at 1 l/min per day."));
    EXPECT_EQ(quality.NumPrefStatement(), QString());

    EXPECT_EQ(calc->WorkShiftToReport()->ShiftType(), osDay);
    EXPECT_EQ(calc->WorkShiftToReport()->AreaDifferences(), calc->AverageHour()->DayRestAreas());

    // The 95% band is 392 to 530: nothing lies outside it; the 4-day means dip by at most 55, far
    // less than the tolerance of 1.96 x 25.05 + 54.44.
    EXPECT_EQ(calc->ExtremeValues()->Count(), 0);
    EXPECT_EQ(calc->ExtremeValues()->ConciseStatement(), QString());
    EXPECT_EQ(calc->SuspectPatterns()->Count(), 0);
}

// Work days as rest days: every day has mean 500, minimum 490 and maximum 510.
TEST(CalculateTelvo2bScore, NoFallOnWorkDays)
{
    TRecordBuilder record;
    ShiftWeeks(record, 0);
    const auto calc = Calculated(record);
    ASSERT_TRUE(calc->DataValid());
    EXPECT_EQ(Shifts(*calc->PseudoDays()), QStringLiteral("DDDDDRRDDDDDRRDDDDDRRDDDDDRR"));
    // RWR: cmd -10, the rest 0: totals -2.413, -2.307, -2.525, -5.221. WRW: emf -20, amg 10,
    // emh -10: totals -2.145, -1.859, -3.059, -5.735. Every complex scores 2.
    EXPECT_EQ(ComplexScores(*calc->Complexes()), std::vector<float>(6, 2));
    EXPECT_FLOAT_EQ(calc->Utilities2(), 2);
    EXPECT_FLOAT_EQ(calc->Utilities2QualityComplexesOnly(), 2);
    EXPECT_FLOAT_EQ(calc->Utilities2Max3Complex(), 2);
    EXPECT_FLOAT_EQ(calc->Utilities2Max3QualityComplex(), 2);
    // Rest and work means are both 500: the difference is 0, also as a share of the predicted 600.
    EXPECT_FLOAT_EQ(calc->OstikWR(), 0);
    EXPECT_FLOAT_EQ(calc->OstikPredicted(), 0);
    EXPECT_FLOAT_EQ(calc->OstikDayWR(), 0);
    // Range 20 over the record's mean 500 and over the predicted 600.
    EXPECT_FLOAT_EQ(calc->GetPefsDV(0).WR, 4);
    EXPECT_NEAR(calc->GetPefsDV(0).P, 3.3333, 1e-3);
    EXPECT_FLOAT_EQ(calc->AverageHour()->DayRestAreas()->TotalAreaPerHour(), 0);
    EXPECT_FALSE(calc->AverageHour()->DayRestAreas()->ABCPositive());

    const TAverageWorkPefByHourReadOnly &day = *calc->AverageHour()->Day();
    EXPECT_EQ(day.NumDropComparisons(), 9);
    EXPECT_EQ(day.NumDrops(), 0);
    const TTelvoQuality &quality = *calc->Quality();
    EXPECT_EQ(quality.TimepointDay()->Statement(), QStringLiteral("Negative"));
    EXPECT_EQ(quality.TimepointDay()->QualityStatement(),
              QStringLiteral("The data is of optimal quality for timepoint analysis"));
    // Nine readings every day, work periods of five days and six complexes in a row; 20 day-shift
    // days, 8 rest days and 9 readings a day pass the first ABC row.
    EXPECT_EQ(quality.Telvo2QualityStatement(),
              QStringLiteral("The data is of optimal quality for Telvo2 analysis."));
    EXPECT_EQ(quality.ABCDay()->QualityStatement(),
              QStringLiteral("The data is of optimal quality for the ABC score"));
    EXPECT_EQ(quality.SlopeStatement(), QString());
    // Readings all end in 0, but only 196 of 252 have tens digit 0 (500): not rounded.
    EXPECT_EQ(quality.NumPrefStatement(), QString());
    // Day scores 0 + 180 / 180, the other shifts 0.
    EXPECT_EQ(calc->WorkShiftToReport()->ShiftType(), osDay);
    EXPECT_EQ(calc->WorkShiftToReport()->TimepointQuality(), quality.TimepointDay());

    // Mean 500, SD 4.72: the band 490.74 to 509.26 leaves out each day's 490 and 510.
    EXPECT_EQ(calc->ExtremeValues()->Count(), 56);
    EXPECT_EQ(calc->ExtremeValues()->ConciseStatement(), QStringLiteral("There are 56 outlying readings."));
    EXPECT_EQ(calc->ExtremeValueRangeExplanation(),
              QStringLiteral(
                  "Outlying readings are lower than 491 l/min or higher than 509 l/min, which is the 95% "
                  "confidence interval for the readings."));
    // A flat line of 4-day means with no tolerance has no troughs.
    EXPECT_GT(calc->SuspectPatterns()->MeanDaysLine()->Count(), 0);
    EXPECT_EQ(calc->SuspectPatterns()->SimplifiedLine()->Count(), 0);
    EXPECT_EQ(calc->SuspectPatterns()->Count(), 0);
}

TEST(CalculateTelvo2bScore, ASecondCalculateGivesTheSameFigures)
{
    TRecordBuilder record;
    ShiftWeeks(record, 70);
    // Calculated again on the same pseudo-days, the object starts afresh.
    const auto interpreted = Calculated(record);
    TCalculateTelvo2bScore calc;
    calc.Calculate(*interpreted->PseudoDays(), nullptr, nullptr);
    const float utilities2 = calc.Utilities2();
    const float ostik = calc.OstikWR();
    const int drops = calc.AverageHour()->Day()->NumDrops();
    const float area = calc.AverageHour()->DayRestAreas()->TotalArea();
    const int32_t restReadings = calc.AverageShift()->RestPef()->Count();
    const int32_t modeCount = calc.AverageHour()->ModeWakingTimes()->getRest(0)->Count();
    calc.Calculate(*interpreted->PseudoDays(), nullptr, nullptr);
    EXPECT_TRUE(calc.DataValid());
    EXPECT_EQ(calc.Complexes()->Count(), 6);
    EXPECT_EQ(calc.Periods()->Count(), 8);
    EXPECT_EQ(calc.DayCount(), 28);
    EXPECT_EQ(calc.Utilities2(), utilities2);
    EXPECT_EQ(calc.OstikWR(), ostik);
    EXPECT_EQ(calc.AverageHour()->Day()->NumDrops(), drops);
    EXPECT_EQ(calc.AverageHour()->DayRestAreas()->TotalArea(), area);
    EXPECT_EQ(calc.AverageShift()->RestPef()->Count(), restReadings);
    EXPECT_EQ(calc.AverageHour()->ModeWakingTimes()->getRest(0)->Count(), modeCount);
    EXPECT_EQ(calc.AverageShift()->PeriodLengths()->Work()->Count(), 4);
}

TEST(CalculateTelvo2bScore, TheHeadersCustomTimelinesCarryTheirValuesIntoTheDays)
{
    TRecordBuilder record;
    ShiftWeeks(record, 70);
    auto timeline = std::make_unique<TCustomTimelineContainer>(QStringLiteral("Symptoms"), 0, 10, 0);
    record.Demographic().CustomTimelines()->Add(timeline);
    record.Timeline().AddCustom(0, 3, At(2, 12));
    record.Timeline().AddCustom(0, 5, At(2, 20));
    const auto calc = Calculated(record);
    ASSERT_TRUE(calc->DataValid());
    const TExtendedMaxMinMeanTotalSDListReadOnly &customs = *calc->AverageDay()->getByIndex(2)->Customs();
    ASSERT_EQ(customs.Count(), 1);
    EXPECT_EQ(customs.getByIndex(0)->Count(), 2);
    EXPECT_EQ(customs.getByIndex(0)->Mean(), 4);
}

TEST(CalculateTelvo2bScore, ARecordWithoutDaysIsValidAndEmpty)
{
    TCalcDays none;
    const auto calc = none.Calculated();
    EXPECT_TRUE(calc->DataValid());
    EXPECT_EQ(calc->DayCount(), 0);
    EXPECT_FLOAT_EQ(calc->Utilities2(), 0);
    EXPECT_FLOAT_EQ(calc->OstikWR(), 0);
    EXPECT_FALSE(calc->Quality()->Telvo2Quality());
    EXPECT_EQ(
        calc->Quality()->Telvo2QualityStatement(),
        QStringLiteral("The data is of suboptimal quality for Telvo 2 analysis because there are less than 3 "
                       "consecutive complexes with work periods 3 days long or more. This reduces the "
                       "sensitivity and specificty to 64% and 83% respectively."));
    EXPECT_EQ(calc->WorkShiftToReport()->ShiftType(), osDay);
}

// A calculation that did not finish never reports its figures as valid, and says why once.
TEST(CalculateTelvo2bScore, AFailedCalculationIsNotValid)
{
    // The walk fails: a custom value of a timeline the record does not have.
    TCalcDays walkFails;
    walkFails.Day(osRest, {500, 500, 500, 500});
    AddItem(walkFails.LastDay(), oeCustom, At(0, 12, 0), 3);
    TProcessUserMessagesStoreInMemory walkMessages(QStringLiteral("walk"));
    EXPECT_FALSE(walkFails.Calculated(&walkMessages)->DataValid());
    ASSERT_EQ(walkMessages.UserMessages().size(), 1);
    EXPECT_EQ(walkMessages.UserMessages()[0].Caption(), QStringLiteral("Unexpected Calculation Error"));
    EXPECT_TRUE(walkMessages.UserMessages()[0].MessageText().startsWith(QStringLiteral(
        "An unexpected error has occurred while analysing the spirometry data. The message returned "
        "is: ")));

    // Finalising fails after a walk that went through: a day without readings lets a reading type
    // the system does not know pass the walk, and the slope sentence cannot be written.
    TCalcDays finaliseFails;
    finaliseFails.Day(osRest, {});
    finaliseFails.days.Editable()->setReadingType(static_cast<TDFReadingType>(ReadingTypeCount));
    TProcessUserMessagesStoreInMemory finaliseMessages(QStringLiteral("finalise"));
    const auto calc = finaliseFails.Calculated(&finaliseMessages);
    EXPECT_FALSE(calc->DataValid());
    EXPECT_EQ(finaliseMessages.UserMessages().size(), 1);
    // The half-finished quality check leaves no grades to read.
    EXPECT_THROW(calc->Quality()->Telvo2Quality(), EQualityNotCalculated);
}

// An interpretation that raises leaves the caller with the error, and with no calculation whose
// figures could be passed off as this run's.
// The data sheet's extent: the same pseudo-days, line and outlying readings as the whole calculation,
// no scores; a walk that could fail on what it skips is walked whole, so that it fails as the whole one.
TEST(CalculateTelvo2bScore, ItemsAndOutliersAloneAreThoseOfTheWholeCalculation)
{
    TRecordBuilder record;
    ShiftWeeks(record, 80);
    record.Reading(At(9, 13, 30), 950);
    record.Reading(At(11, 13, 30), 0);
    TRecordingSink sink;
    const auto whole = CalculateRecord(record.View(), *record.Settings.Locked(), sink);
    const auto part =
        CalculateRecord(record.View(), *record.Settings.Locked(), sink, TCalculationExtent::ItemsAndOutliers);
    ASSERT_TRUE(whole->DataValid() && part->DataValid());
    EXPECT_EQ(whole->Extent(), TCalculationExtent::Everything);
    EXPECT_EQ(part->Extent(), TCalculationExtent::ItemsAndOutliers);
    EXPECT_EQ(Shifts(*part->PseudoDays()), Shifts(*whole->PseudoDays()));
    EXPECT_EQ(part->PseudoDays()->Linearlist().size(), whole->PseudoDays()->Linearlist().size());
    // The same line to the last bit, through the same readings: the reading of 0 is in none.
    const TXYAnalysisReadOnly &wholeLine = *whole->XYAnalysis();
    const TXYAnalysisReadOnly &partLine = *part->XYAnalysis();
    EXPECT_EQ(partLine.Count(), wholeLine.Count());
    for (const auto figure :
         {&TXYAnalysisReadOnly::MinX, &TXYAnalysisReadOnly::MaxX, &TXYAnalysisReadOnly::MinY,
          &TXYAnalysisReadOnly::MaxY, &TXYAnalysisReadOnly::SumXY, &TXYAnalysisReadOnly::SDX,
          &TXYAnalysisReadOnly::SDY, &TXYAnalysisReadOnly::MeanY})
        EXPECT_EQ((partLine.*figure)(), (wholeLine.*figure)());
    EXPECT_EQ(part->ExtremeValues()->LowerReadingLimit(), whole->ExtremeValues()->LowerReadingLimit());
    EXPECT_EQ(part->ExtremeValues()->UpperReadingLimit(), whole->ExtremeValues()->UpperReadingLimit());
    ASSERT_GT(whole->ExtremeValues()->Count(), 0);
    ASSERT_EQ(part->ExtremeValues()->Count(), whole->ExtremeValues()->Count());
    for (int i = 0; i < whole->ExtremeValues()->Count(); ++i)
        EXPECT_EQ(part->ExtremeValues()->getByIndex(i)->SolarReading(),
                  whole->ExtremeValues()->getByIndex(i)->SolarReading());
    EXPECT_NE(whole->Utilities2(), 0);
    EXPECT_EQ(part->Utilities2(), 0);
    EXPECT_EQ(part->Complexes()->Count(), 0);

    // A custom value of a timeline the record lacks fails the walk.
    record.Custom(3, 4, At(2, 12, 5));
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("part"));
    const auto failed = CalculateRecord(record.View(), *record.Settings.Locked(), messages,
                                        TCalculationExtent::ItemsAndOutliers);
    EXPECT_FALSE(failed->DataValid());
    EXPECT_EQ(failed->Extent(), TCalculationExtent::Everything);
    ASSERT_EQ(messages.UserMessages().size(), 1);
    EXPECT_EQ(messages.UserMessages()[0].Caption(), QStringLiteral("Unexpected Calculation Error"));
}

TEST(CalculateTelvo2bScore, AnInterpretationThatRaisesLeavesNoValidFigures)
{
    TRecordBuilder record;
    ShiftWeeks(record, 70);
    ASSERT_TRUE(Calculated(record)->DataValid());
    // Readings hold no value of a reading type beyond their slots.
    record.Settings.Editable()->setReadingType(static_cast<TDFReadingType>(ReadingTypeCount + 1));
    std::unique_ptr<TCalculateTelvo2bScore> calc;
    EXPECT_ANY_THROW(calc = Calculated(record));
    EXPECT_EQ(calc, nullptr);
}

// Readings of 0 were not measured: they count nowhere.
TEST(CalculateTelvo2bScore, ZeroReadingsAreIgnored)
{
    TCalcDays days;
    days.Day(osRest, {400, 0, 420});
    const auto calc = days.Calculated();
    ASSERT_TRUE(calc->DataValid());
    EXPECT_EQ(calc->XYAnalysis()->Count(), 2);
    EXPECT_EQ(calc->AverageDay()->getByIndex(0)->PEF()->Count(), 2);
    EXPECT_EQ(calc->AverageShift()->RestPef()->Count(), 2);
    EXPECT_EQ(calc->NumberFrequencies()->Ones()->Count(), 2);
    EXPECT_EQ(calc->AverageHour()->Rest()->getPEF(HourIndex(At(0, 9, 0)))->Count(), 0);
    EXPECT_EQ(calc->ExtremeValues()->Count(), 0);
}

// Wake at 05:00: a reading at 06:30 (90 minutes on, bin 2) counts only with the waking readings, one
// at 06:31 (bin 3) in both.
TEST(CalculateTelvo2bScore, NinetyMinutesAfterWakingIsStillAWakingReading)
{
    TCalcDays days;
    days.Day(osRest, {}, -1);
    TPseudoDay *day = days.LastDay();
    AddItem(day, oeWakeUp, At(0, 5, 0));
    AddItem(day, oeInterpretedReading, At(0, 6, 30), 400);
    AddItem(day, oeInterpretedReading, At(0, 6, 31), 410);
    const auto calc = days.Calculated();
    ASSERT_TRUE(calc->DataValid());
    EXPECT_EQ(calc->AverageHour()->Rest()->getPEF(2)->Count(), 1);
    EXPECT_EQ(calc->AverageHour()->Rest()->getPEF(3)->Count(), 1);
    EXPECT_EQ(calc->AverageHourNoWakeReadings()->Rest()->getPEF(2)->Count(), 0);
    EXPECT_EQ(calc->AverageHourNoWakeReadings()->Rest()->getPEF(3)->Count(), 1);
}

namespace {

// Eight rest days and ten day shifts waking at 06:00 and reading at the close of bins 3 to 6
// (08:30, 10:30, 12:30, 14:30), or one second before; the rest days read 400, 410 or 420, the
// work days the same but 60 lower at 10:30.
void ReadAtBinEnds(TCalcDays &days, int secondsBefore)
{
    for (int d = 0; d < 18; ++d) {
        const bool rest = d < 8;
        days.Day(rest ? osRest : osDay, {}, 6);
        for (int hour = 8; hour <= 14; hour += 2)
            AddItem(days.LastDay(), oeInterpretedReading, At(d, hour, 30) - secondsBefore * OneSecond,
                    400 + 10 * (d % 3) - (!rest && hour == 10 ? 60 : 0));
    }
}

} // namespace

TEST(CalculateTelvo2bScore, ReadingsOnTheHalfHourCountInTheBinTheyClose)
{
    TCalcDays onTheHalfHour, secondBefore;
    ReadAtBinEnds(onTheHalfHour, 0);
    ReadAtBinEnds(secondBefore, 1);
    const auto a = onTheHalfHour.Calculated();
    const auto b = secondBefore.Calculated();
    for (const auto &[hoursA, hoursB] :
         {std::pair{a->AverageHour(), b->AverageHour()},
          std::pair{a->AverageHourNoWakeReadings(), b->AverageHourNoWakeReadings()}}) {
        const TOneWayAnovaReadOnly &anova = *hoursA->RestOneWayAnova();
        EXPECT_EQ(anova.groups()->Count(), 4);
        EXPECT_EQ(anova.withindf(), b->AverageHour()->RestOneWayAnova()->withindf());
        EXPECT_EQ(anova.withinms(), hoursB->RestOneWayAnova()->withinms());
        for (int bin = 0; bin < HourBinCount; ++bin) {
            EXPECT_EQ(hoursA->Rest()->getPEF(bin)->Count(), hoursB->Rest()->getPEF(bin)->Count()) << bin;
            EXPECT_EQ(hoursA->Day()->getSignificantDrop(bin), hoursB->Day()->getSignificantDrop(bin)) << bin;
            EXPECT_EQ(hoursA->Day()->getSignificantDropTimepointv2(bin),
                      hoursB->Day()->getSignificantDropTimepointv2(bin))
                << bin;
        }
        EXPECT_EQ(hoursA->DayRestAreas()->TotalArea(), hoursB->DayRestAreas()->TotalArea());
    }
    const TAverageWorkPefByHourReadOnly &day = *a->AverageHour()->Day();
    EXPECT_EQ(day.getSignificantDrop(4), tsYes);
    EXPECT_EQ(day.TimepointPositive(), tsYes);
    EXPECT_EQ(day.TimepointPositive(), b->AverageHour()->Day()->TimepointPositive());
    EXPECT_EQ(day.Drop(), b->AverageHour()->Day()->Drop());
    EXPECT_EQ(a->AverageHourNoWakeReadings()->Day()->TimepointPositivev2(), tsYes);
    EXPECT_EQ(a->AverageHourNoWakeReadings()->Day()->TimepointPositivev2(),
              b->AverageHourNoWakeReadings()->Day()->TimepointPositivev2());
}

TEST(CalculateTelvo2bScore, OstikNeedsRestAndWorkReadings)
{
    // No rest readings: nothing is set.
    TCalcDays workOnly;
    workOnly.Days(3, osDay, Work6);
    workOnly.days.Editable()->setPredicted(600);
    const auto noRest = workOnly.Calculated();
    EXPECT_FLOAT_EQ(noRest->OstikWR(), 0);
    EXPECT_FLOAT_EQ(noRest->OstikPredicted(), 0);

    // Predicted 0: the differences are set, the shares of the predicted value are not. Rest mean
    // 500, day-shift mean 450, night-shift mean 425, work mean (12 x 450 + 3 x 425) / 15 = 445.
    TCalcDays both;
    both.Days(2, osRest, Rest6).Days(2, osDay, Work6).Day(osNight, {425, 425, 425});
    const auto calc = both.Calculated();
    EXPECT_FLOAT_EQ(calc->OstikWR(), 55);
    EXPECT_FLOAT_EQ(calc->OstikDayWR(), 50);
    EXPECT_FLOAT_EQ(calc->OstikNightWR(), 75);
    EXPECT_FLOAT_EQ(calc->OstikAfternoonWR(), 0);
    EXPECT_FLOAT_EQ(calc->OstikPredicted(), 0);
    EXPECT_FLOAT_EQ(calc->OstikDayPredicted(), 0);
}

// The share of the predicted value is worked out in extended and rounded to single once: 99.9 (as a
// single, 99.8999939) of 300 is 33.2999992, where rounding the product to single first gives 33.2999954.
TEST(CalculateTelvo2bScore, OstikShareOfThePredictedIsRoundedOnce)
{
    TCalcDays days;
    days.Days(2, osRest, {500, 500, 500}).Days(2, osDay, {400.1f, 400.1f, 400.1f});
    days.days.Editable()->setPredicted(300);
    const auto calc = days.Calculated();
    EXPECT_EQ(calc->OstikWR(), 99.8999939f);
    EXPECT_EQ(calc->OstikPredicted(), 33.2999992f);
    EXPECT_EQ(calc->OstikDayPredicted(), 33.2999992f);
}

// Rest, rest, work, work, work, rest: three periods; with the work on day shifts the rest before it
// is 2 days long.
TEST(CalculateTelvo2bScore, RunsOfDaysFeedThePeriodLengths)
{
    TCalcDays days;
    days.Days(2, osRest, Rest6).Days(3, osDay, Work6).Day(osRest, Rest6);
    const auto calc = days.Calculated();
    const TPeriodListReadOnly &periods = *calc->Periods();
    ASSERT_EQ(periods.Count(), 3);
    EXPECT_EQ(periods.getByIndex(1)->FirstDay(), 2);
    EXPECT_EQ(periods.getByIndex(1)->Length(), 3);
    const TPeriodLengthsByShift &lengths = *calc->AverageShift()->PeriodLengths();
    EXPECT_EQ(lengths.Rest()->Count(), 2);
    EXPECT_EQ(lengths.Rest()->Total(), 3);
    EXPECT_EQ(lengths.Work()->Total(), 3);
    EXPECT_EQ(lengths.Day()->Total(), 3);
    EXPECT_EQ(lengths.DayPreceding()->Total(), 2);
    // The third work day is item 2 of the work list of the day-of-period averages.
    EXPECT_EQ(calc->AverageDayOfPeriod()->Work()->Count(), 3);
    EXPECT_EQ(calc->AverageDayOfPeriod()->Rest()->getByIndex(1)->NumDays(), 1);
}

// Rest, work, rest, work: two complexes, never three in a row.
TEST(CalculateTelvo2bScore, FewerThanThreeComplexesLeaveTheBestThreeAtZero)
{
    TCalcDays days;
    days.Days(3, osRest, Rest6).Days(3, osDay, Work6).Days(3, osRest, Rest6).Days(3, osDay, Work6);
    const auto calc = days.Calculated();
    ASSERT_EQ(calc->Complexes()->Count(), 2);
    EXPECT_GT(calc->Utilities2(), 0);
    EXPECT_FLOAT_EQ(calc->Utilities2Max3Complex(), 0);
    EXPECT_FLOAT_EQ(calc->Utilities2Max3QualityComplex(), 0);
}

namespace {

// A complex with a given score over given periods.
class TScoredComplex : public TOneComplex
{
public:
    TScoredComplex(float score, int32_t firstPeriod, bool quality, const TPeriodListReadOnly &periods)
    {
        FUtilities2 = score;
        for (int32_t i = 0; i < 3; ++i)
            setPeriod(i, periods, firstPeriod + i);
        setQuality(quality);
    }
    void Calculate() override {}
    float getCoeff(int32_t, int32_t) const override { return 0; }
    int32_t ComplexType() const override { return 0; }
    void DumpEverything(TTextFile &) const override {}
};

struct TScore
{
    float score;
    int32_t firstPeriod;
    bool quality;
};

struct TScoredComplexes
{
    explicit TScoredComplexes(const std::vector<TScore> &scores)
    {
        for (const TScore &s : scores)
            complexes.Editable()->Add(
                std::make_unique<TScoredComplex>(s.score, s.firstPeriod, s.quality, *periods.Locked()));
    }
    TPeriodListContainer periods;
    TComplexListContainer complexes;
};

} // namespace

TEST(CalculateTelvo2bScore, ComplexScoresOfOneAndFourCountTwice)
{
    // (2 + 3 + 2 x 4) / 4 = 3.25.
    TScoredComplexes three({{2, 0, true}, {3, 1, true}, {4, 2, true}});
    EXPECT_FLOAT_EQ(WeightedComplexScore(*three.complexes.Locked(), 0, 2, false), 3.25f);
    EXPECT_FLOAT_EQ(BestThreeComplexScore(*three.complexes.Locked(), false), 3.25f);
    // (2 x 1 + 2) / 3, and nothing at all.
    TScoredComplexes ones({{1, 0, true}, {2, 1, false}});
    EXPECT_FLOAT_EQ(WeightedComplexScore(*ones.complexes.Locked(), 0, 1, false), 4.0f / 3);
    EXPECT_FLOAT_EQ(WeightedComplexScore(*ones.complexes.Locked(), 0, 1, true), 1);
    EXPECT_FLOAT_EQ(WeightedComplexScore(*ones.complexes.Locked(), 1, 0, false), 0);
}

TEST(CalculateTelvo2bScore, TheBestThreeFollowOnFromEachOther)
{
    // Complexes on periods 0, 1, 3, 4, 5: only the last three follow on; the first three do not.
    TScoredComplexes gap({{4, 0, true}, {4, 1, true}, {2, 3, true}, {3, 4, false}, {2, 5, true}});
    EXPECT_FLOAT_EQ(BestThreeComplexScore(*gap.complexes.Locked(), false), 7.0f / 3);
    // The run includes a complex not of adequate quality.
    EXPECT_FLOAT_EQ(BestThreeComplexScore(*gap.complexes.Locked(), true), 0);
}

TEST(CalculateTelvo2bScoreList, HoldsScoreObjects)
{
    TCalculateTelvo2bScoreListContainer owning;
    owning.Editable()->Add(std::make_unique<TCalculateTelvo2bScore>());
    owning.Editable()->Insert(0, std::make_unique<TCalculateTelvo2bScore>());
    EXPECT_EQ(owning.Locked()->Count(), 2);
    EXPECT_FALSE(owning.Locked()->getByIndex(1)->DataValid());

    TCalculateTelvo2bScore held;
    TCalculateTelvo2bScoreListContainer referring;
    referring.Editable()->setFreeObjects(false);
    referring.Editable()->Add(&held);
    EXPECT_EQ(referring.Locked()->getByIndex(0), &held);
}
