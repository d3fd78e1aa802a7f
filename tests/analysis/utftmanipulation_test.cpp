#include "analysis/utftmanipulation.h"
#include "calcdays.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_customtimelines.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The input day a date-time falls on; the test days are calendar days from day 0.
int InputDay(TDateTime dt)
{
    return static_cast<int>(Trunc(dt - At(0, 0, 0)));
}

// Each output day as "d3" (a copy of input day 3), "M4-6(2)" (a merged day from input day 4 to input
// day 6 standing for 2 days) or "P" and its shift (a placeholder).
QStringList Pattern(const TPseudoDayListReadOnly &days)
{
    QStringList pattern;
    for (int d = 0; d < days.Count(); ++d) {
        const TPseudoDayReadOnly &day = *days.getPseudoDayReadOnly(d);
        if (day.TFTDaysUsed() == 0)
            pattern << QStringLiteral("P") + day.ShiftDescription();
        else if (day.TFTDaysUsed() == 1)
            pattern << QStringLiteral("d%1").arg(InputDay(day.StartDT()));
        else
            pattern << QStringLiteral("M%1-%2(%3)")
                           .arg(InputDay(day.StartDT()))
                           .arg(InputDay(day.EndDT()))
                           .arg(day.TFTDaysUsed());
    }
    return pattern;
}

std::vector<int> PeriodLengths(const TPseudoDayListReadOnly &days)
{
    std::vector<int> lengths;
    for (int d = 0; d < days.Count(); ++d)
        lengths.push_back(days.getPseudoDayReadOnly(d)->TFTPeriodLength());
    return lengths;
}

// The days reshaped by a calculation of their own.
struct TManipulated
{
    explicit TManipulated(const TCalcDays &input) : calc(input.Calculated())
    {
        TFTManipulation().TFTManipulate(*input.days.Locked(), out, *calc);
    }
    const TPseudoDayListReadOnly &Days() const { return *out.Locked(); }
    std::unique_ptr<TCalculateTelvo2bScore> calc;
    TPseudoDayListContainer out;
};

const std::vector<float> Readings = {500, 520};

} // namespace

// A work period becomes five days, a rest period two, whatever the number n of their days.
TEST(TFTManipulation, EveryPeriodLengthGivesTheStandardPattern)
{
    const struct
    {
        TelvoShiftType shift;
        int n;
        const char *pattern;
    } cases[] = {
        {osDay, 1, "d0 d0 d0 d0 d0"},
        {osDay, 2, "d0 M0-1(2) M0-1(2) M0-1(2) d1"},
        {osDay, 3, "d0 M0-1(2) d1 M1-2(2) d2"},
        {osDay, 4, "d0 d1 M1-2(2) d2 d3"},
        {osDay, 5, "d0 d1 d2 d3 d4"},
        {osDay, 6, "d0 d1 d2 d3 M4-5(2)"},
        {osDay, 7, "d0 d1 d2 d3 M4-6(3)"},
        {osRest, 1, "d0 d0"},
        {osRest, 2, "d0 d1"},
        {osRest, 3, "M0-1(2) d2"},
        {osRest, 4, "M0-2(3) d3"},
        {osRest, 5, "M0-3(4) d4"},
        {osRest, 6, "M0-4(5) d5"},
        {osRest, 8, "M0-4(5) M5-7(3)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 days of shift %2").arg(c.n).arg(c.shift).toStdString());
        TCalcDays input;
        input.Days(c.n, c.shift, Readings);
        const TManipulated manipulated(input);
        EXPECT_EQ(Pattern(manipulated.Days()).join(QLatin1Char(' ')), QString::fromLatin1(c.pattern));
        EXPECT_EQ(PeriodLengths(manipulated.Days()),
                  std::vector<int>(static_cast<size_t>(manipulated.Days().Count()), c.n));
    }
}

// Days without readings do not count; a period without any gives one placeholder, and a period of
// blank days always gives one.
TEST(TFTManipulation, DaysWithoutReadingsAndBlankPeriods)
{
    TCalcDays input;
    input.Days(2, osRest, Readings);
    // Six work days of which days 3 and 5 have no readings: n = 4, the days used are 2, 4, 6, 7.
    input.Day(osDay, Readings).Day(osDay, {}).Day(osDay, Readings).Day(osDay, {}).Days(2, osDay, Readings);
    input.Day(osRest, Readings);
    input.Days(2, osDay, {});
    input.Day(osBlank, Readings);
    input.Day(osRest, Readings);
    input.days.Editable()->setPredicted(600);
    const TManipulated manipulated(input);
    const TPseudoDayListReadOnly &out = manipulated.Days();
    EXPECT_EQ(Pattern(out), QStringList({"d0", "d1", "d2", "d4", "M4-6(2)", "d6", "d7", "d8", "d8", "PWork",
                                         "PNo Data", "d12", "d12"}));
    EXPECT_EQ(PeriodLengths(out), std::vector<int>({2, 2, 4, 4, 4, 4, 4, 1, 1, 0, 1, 1, 1}));
    EXPECT_EQ(out.getPseudoDayReadOnly(9)->Shift(), osGenericWork);
    EXPECT_EQ(out.getPseudoDayReadOnly(9)->Records()->Count(), 0);
    // Placeholders span their periods' days.
    EXPECT_EQ(out.getPseudoDayReadOnly(9)->StartDT(),
              input.days.Locked()->getPseudoDayReadOnly(9)->StartDT());
    EXPECT_EQ(out.getPseudoDayReadOnly(9)->EndDT(), input.days.Locked()->getPseudoDayReadOnly(10)->EndDT());
    EXPECT_EQ(out.getPseudoDayReadOnly(10)->StartDT(),
              input.days.Locked()->getPseudoDayReadOnly(11)->StartDT());
    // The list data come along, marked as 252 days.
    EXPECT_TRUE(out.DayTypes().TFT);
    EXPECT_FALSE(out.DayTypes().Day);
    EXPECT_EQ(out.Predicted(), 600);
}

TEST(TFTManipulation, AMergedDayKeepsACommonShiftOnly)
{
    TCalcDays mixed;
    mixed.Days(5, osDay, Readings).Day(osNight, Readings);
    EXPECT_EQ(TManipulated(mixed).Days().getPseudoDayReadOnly(4)->Shift(), osGenericWork);
    TCalcDays days;
    days.Days(6, osDay, Readings);
    EXPECT_EQ(TManipulated(days).Days().getPseudoDayReadOnly(4)->Shift(), osDay);
}

// Minima 300 and 320, maxima 400 and 420, 3500 over ten readings: lo 310, hi 410 and mid
// 3 x 350 - 410 - 310 = 330, so that the three average to the pooled mean. They are dated at the
// merged day's start, not at the earliest date a timeline takes.
TEST(TFTManipulation, AMergedDayKeepsTheAverageExtremesAndThePooledMean)
{
    TCalcDays input;
    input.Day(osRest, {300, 400, 350, 350, 350});
    input.LastDay()->SetWakingData();
    input.Day(osRest, {320, 420, 340, 330, 340});
    input.LastDay()->SetWakingData();
    input.Day(osRest, Readings);
    const TManipulated manipulated(input);
    ASSERT_EQ(Pattern(manipulated.Days()), QStringList({"M0-1(2)", "d2"}));
    const TPseudoDayReadOnly &merged = *manipulated.Days().getPseudoDayReadOnly(0);
    EXPECT_EQ(merged.StartDT(), At(0, 0, 0));
    EXPECT_EQ(merged.EndDT(), At(1, 23, 59, 59));

    const TSpirometryListReadOnly &records = *merged.Records();
    ASSERT_EQ(records.Count(), 5);
    const float expected[] = {310, 330, 410};
    for (int i = 0; i < 3; ++i) {
        const TSpirometryItemReadOnly &reading = *records.getSpirometryReadOnly(i);
        ASSERT_EQ(reading.ItemType(), oeInterpretedReading);
        EXPECT_FLOAT_EQ(reading.AsInterpretedReading()->Reading(), expected[i]);
        EXPECT_EQ(reading.DateTime(), At(0, 0, 0));
        EXPECT_EQ(reading.AsInterpretedReading()->SolarReading(), nullptr);
    }
    // Both days' wake-ups, and their wakings by time: the merged records are numbered afresh.
    EXPECT_EQ(records.getSpirometryReadOnly(3)->ItemType(), oeWakeUp);
    EXPECT_EQ(records.getSpirometryReadOnly(4)->DateTime(), At(1, 6, 0));
    ASSERT_EQ(merged.Wakings().Count(), 2);
    for (int w = 0; w < 2; ++w) {
        const TWaking &waking = *merged.Wakings().getByIndex(w);
        EXPECT_EQ(waking.WDT, At(w, 6, 0));
        EXPECT_EQ(waking.WRDT, At(w, 7, 0));
        EXPECT_EQ(waking.WIndex, -1);
        EXPECT_EQ(waking.WRIndex, -1);
        EXPECT_TRUE(waking.WRExists);
    }

    // Scored again, the merged day's readings count on its own date.
    const std::unique_ptr<TCalculateTelvo2bScore> rescored = std::make_unique<TCalculateTelvo2bScore>();
    rescored->Calculate(manipulated.Days(), nullptr, nullptr);
    ASSERT_TRUE(rescored->DataValid());
    EXPECT_GE(rescored->XYAnalysis()->MinX(), At(0, 0, 0));
}

// The pooled mean is a single-precision average like the other two: 3517 / 10 is kept as
// 351.70001220703125, so mid = 3 x 351.70001220703125 - 410 - 310 = 335.10003662109375.
TEST(TFTManipulation, TheMiddleReadingComesFromTheSinglePrecisionPooledMean)
{
    TCalcDays input;
    input.Day(osRest, {300, 400, 350, 350, 350}).Day(osRest, {320, 420, 340, 330, 357});
    input.Day(osRest, Readings);
    const TManipulated manipulated(input);
    const TSpirometryListReadOnly &records = *manipulated.Days().getPseudoDayReadOnly(0)->Records();
    EXPECT_EQ(records.getSpirometryReadOnly(1)->AsInterpretedReading()->Reading(), 335.10003662109375f);
}

// A calculation that failed (a custom value of a timeline the days do not have) is not reshaped.
TEST(TFTManipulation, NeedsAValidCalculation)
{
    TCalcDays input;
    input.Day(osRest, Readings);
    AddItem(input.LastDay(), oeCustom, At(0, 12, 0), 3);
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("252"));
    const std::unique_ptr<TCalculateTelvo2bScore> calc = input.Calculated(&messages);
    ASSERT_FALSE(calc->DataValid());
    TPseudoDayListContainer out;
    try {
        TFTManipulation().TFTManipulate(*input.days.Locked(), out, *calc);
        FAIL() << "no error";
    } catch (const EInterpretationError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Must have valid data to perform 252 interpretation"));
    }
    EXPECT_EQ(out.Locked()->Count(), 0);

    // The step scores its input itself and passes it on unchanged.
    T252Interpretation step;
    step.PseudoDaysIn = input.days.Locked();
    step.Manipulate(&messages);
    ASSERT_EQ(step.PseudoDaysOut()->Count(), 1);
    EXPECT_EQ(step.PseudoDaysOut()->getPseudoDayReadOnly(0), input.days.Locked()->getPseudoDayReadOnly(0));
    EXPECT_FALSE(step.PseudoDaysOut()->DayTypes().TFT);
    ASSERT_EQ(messages.UserMessages().size(), 2);
    EXPECT_EQ(messages.UserMessages()[1].Caption(), QStringLiteral("Unexpected Calculation Error"));
}

// A calculation that walked the days but failed while finalising is no more valid than one that
// failed on the way: the step passes its days on rather than reshape them from half the figures.
// (A reading type the system does not know lets the walk of a day without readings through, and
// stops the quality check.)
TEST(TFTManipulation, AHalfFinishedCalculationIsNotReshaped)
{
    TCalcDays input;
    input.Day(osRest, {});
    input.days.Editable()->setReadingType(static_cast<TDFReadingType>(ReadingTypeCount));
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("252"));
    T252Interpretation step;
    step.PseudoDaysIn = input.days.Locked();
    step.Manipulate(&messages);
    ASSERT_EQ(messages.UserMessages().size(), 1);
    EXPECT_EQ(messages.UserMessages()[0].Caption(), QStringLiteral("Unexpected Calculation Error"));
    ASSERT_EQ(step.PseudoDaysOut()->Count(), 1);
    EXPECT_EQ(step.PseudoDaysOut()->getPseudoDayReadOnly(0), input.days.Locked()->getPseudoDayReadOnly(0));
    EXPECT_FALSE(step.PseudoDaysOut()->DayTypes().TFT);
}

// Weeks of six day shifts and a day of rest come out of the interpreter as five work days and two
// rest days a week: the sixth work day merged into the fifth, the rest day repeated.
TEST(TFTManipulation, TheInterpretersLastStep)
{
    TRecordBuilder record;
    for (int day = 0; day < 21; ++day) {
        const bool work = day % 7 < 6;
        record.Event(oeWakeUp, At(day, 6));
        if (work)
            record.StartWork(At(day, 8), 0);
        for (int h = 6; h <= 22; h += 2)
            record.Reading(At(day, h, 10), work && h > 8 ? 430 : 500);
        if (work)
            record.Event(oeEndWork, At(day, 16));
        record.Event(oeGoToBed, At(day, 23));
    }
    record.Settings.Editable()->setTFT(true);
    TRecordingSink sink;
    const auto calc = CalculateRecord(record.View(), *record.Settings.Locked(), sink);
    ASSERT_TRUE(calc->DataValid());
    EXPECT_EQ(calc->Interpreter()->ErrorMessage(), QString());
    const TPseudoDayListReadOnly &days = *calc->PseudoDays();
    EXPECT_TRUE(days.DayTypes().TFT);
    EXPECT_TRUE(days.DayTypes().Day);
    ASSERT_EQ(days.Count(), 21);
    for (int d = 0; d < days.Count(); ++d) {
        SCOPED_TRACE(d);
        const TPseudoDayReadOnly &day = *days.getPseudoDayReadOnly(d);
        const bool work = d % 7 < 5;
        EXPECT_EQ(day.Shift(), work ? osDay : osRest);
        EXPECT_EQ(day.TFTPeriodLength(), work ? 6 : 1);
        EXPECT_EQ(day.TFTDaysUsed(), d % 7 == 4 ? 2 : 1);
    }
}

// The inner calculation of the step knows the record's custom timelines, so a record with custom values
// is reshaped like any other (without them its custom values fall outside every timeline and the
// calculation fails).
TEST(TFTManipulation, TheInterpretersLastStepWithCustomValues)
{
    TRecordBuilder record;
    auto symptoms = std::make_unique<TCustomTimelineContainer>(QStringLiteral("Symptoms"), 0, 10, 0);
    record.Demographic().CustomTimelines()->Add(symptoms);
    record.Diary(21, [](TRecordBuilder &r, int day) {
        const bool work = day % 7 < 6;
        r.Event(oeWakeUp, At(day, 6));
        if (work)
            r.StartWork(At(day, 8), 0);
        for (int h = 6; h <= 22; h += 2)
            r.Reading(At(day, h, 10), work && h > 8 ? 430 : 500);
        r.Custom(0, static_cast<float>(day % 5), At(day, 20));
        if (work)
            r.Event(oeEndWork, At(day, 16));
        r.Event(oeGoToBed, At(day, 23));
    });
    record.Settings.Editable()->setTFT(true);
    TRecordingSink sink;
    const auto calc = CalculateRecord(record.View(), *record.Settings.Locked(), sink);
    ASSERT_TRUE(calc->DataValid());
    EXPECT_EQ(sink.Captions, QStringList());
    EXPECT_EQ(calc->Interpreter()->ErrorMessage(), QString());
    EXPECT_TRUE(calc->Interpreter()->InterpretationReadOnly()->TFT());
    EXPECT_TRUE(calc->PseudoDays()->DayTypes().TFT);
    EXPECT_EQ(calc->PseudoDays()->Count(), 21);
}
