/*
 * Runs the whole interpreter on small built records and checks the pseudo-days, settings and
 * messages that come out. A record is first passed to setInterpretation, which weakens settings
 * the record cannot support, and then to Interpret, which splits it into calendar days and sends
 * them through the chain of steps that are switched on. A step that fails adds a message and is
 * switched off, and the chain goes on. Many tests switch the day interpretation off so that the
 * calendar days, changed just by the step under test, can be read directly. Others run a step by
 * hand and expect the same days from the chain.
 */
#include "analysis/ucalcobjects.h"
#include "analysis/uinterpobjects_times.h"
#include "analysis/uinterpreter_steps.h"
#include "foundation/dates.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <tuple>

namespace {

// The order matters: setInterpretation fixes the settings that Interpret then follows. The
// pseudo-days refer to markers of the record, so a caller keeps the record as long as it reads the
// days.
std::unique_ptr<TInterpreter> Interpreted(const TRecordBuilder &record)
{
    auto interpreter = std::make_unique<TInterpreter>();
    interpreter->setInterpretation(*record.Settings.Locked(), record.View());
    interpreter->Interpret(record.View(), nullptr);
    return interpreter;
}

// The days alike item by item, with their shifts, their wakings and their flags.
void ExpectSameDays(const TPseudoDayListReadOnly &days, const TPseudoDayListReadOnly &expected)
{
    // A failed ASSERT leaves this helper but not the test that called it. It guards the loop,
    // which uses one index for both lists.
    ASSERT_EQ(days.Count(), expected.Count());
    EXPECT_TRUE(days.DayTypes() == expected.DayTypes());
    for (int d = 0; d < days.Count(); ++d) {
        SCOPED_TRACE(d);
        const TPseudoDayReadOnly &day = *days.getPseudoDayReadOnly(d);
        const TPseudoDayReadOnly &other = *expected.getPseudoDayReadOnly(d);
        EXPECT_TRUE(day.EqualTo(other));
        ASSERT_EQ(day.Wakings().Count(), other.Wakings().Count());
        for (int w = 0; w < day.Wakings().Count(); ++w) {
            const TWaking &a = *day.Wakings().getByIndex(w);
            const TWaking &b = *other.Wakings().getByIndex(w);
            // Compares the wakings field by field, including the indexes into the records, so a
            // waking that points at another item is found even if its value agrees.
            EXPECT_EQ(std::tie(a.WRExists, a.WIndex, a.WDT, a.WRIndex, a.WRDT, a.WakingReading, a.CreatedWR,
                               a.WRAtWork),
                      std::tie(b.WRExists, b.WIndex, b.WDT, b.WRIndex, b.WRDT, b.WakingReading, b.CreatedWR,
                               b.WRAtWork));
        }
    }
}

// Writes one letter per day, the first of its shift description, so that a sequence of weeks can
// be compared as a string such as DDDDDRR.
QString ShiftsOf(const TPseudoDayListReadOnly &days)
{
    QString text;
    for (int d = 0; d < days.Count(); ++d)
        text += days.getPseudoDayReadOnly(d)->ShiftDescription().left(1);
    return text;
}

// Each day's items: their kinds, times and interpreted values.
std::vector<std::vector<std::tuple<TelvoEventType, TDateTime, float>>>
ItemsOf(const TPseudoDayListReadOnly &days)
{
    // One inner list per day, so a day without items shows up as an empty list and still counts.
    std::vector<std::vector<std::tuple<TelvoEventType, TDateTime, float>>> items(days.Count());
    for (int d = 0; d < days.Count(); ++d) {
        const TSpirometryListReadOnly &records = *days.getPseudoDayReadOnly(d)->Records();
        for (int i = 0; i < records.Count(); ++i) {
            const TSpirometryItemReadOnly *item = records.getSpirometryReadOnly(i);
            // Only an interpreted reading has a value to read; the other kinds are entered with 0.
            const bool reading = item->ItemType() == oeInterpretedReading;
            items[d].emplace_back(item->ItemType(), item->DateTime(),
                                  reading ? item->AsInterpretedReading()->Reading() : 0);
        }
    }
    return items;
}

} // namespace

TEST(Interpreter, CalendarSplitMakesEmptyDaysForDatesWithoutItems)
{
    TRecordBuilder record;
    record.Settings.Editable()->setDay(false);
    // The two events lie at 23:30 on day 0 and 00:10 on day 2. Day 1 has no item but must still be
    // made, otherwise the days would not follow the calendar.
    record.Event(oeWakeUp, At(0, 23, 30)).Event(oeGoToBed, At(2, 0, 10));
    const auto interpreter = Interpreted(record);
    const TPseudoDayListReadOnly &days = *interpreter->PseudoDays();
    ASSERT_EQ(days.Count(), 3);
    for (int d = 0; d < 3; ++d) {
        // A calendar day runs from midnight to the last millisecond before the next one, whatever
        // the times of its first and last items.
        EXPECT_EQ(days.getPseudoDayReadOnly(d)->StartDT(), At(d, 0));
        EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), days.getPseudoDayReadOnly(d)->EndDT()),
                  QStringLiteral("23:59:59.999"));
    }
    EXPECT_EQ(days.getPseudoDayReadOnly(1)->Records()->Count(), 0);
    EXPECT_TRUE(days.CurrentDayConformity());
    EXPECT_EQ(interpreter->ErrorMessage(), QString());
}

// An item belongs to the date its time rounds to in whole milliseconds. A hair before midnight is
// already the next day, while one millisecond before is not. Half a millisecond before midnight is
// the turning point: a hair earlier rounds down to 23:59:59.999, a hair later rounds up to
// midnight.
TEST(Interpreter, CalendarSplitAtMidnight)
{
    // Times as offsets from midnight of day 0, in milliseconds; a hair is under a tenth of one.
    const double hair = 1e-9;
    const TDateTime midnight = At(0, 0);
    const TDateTime day = 1;
    const TDateTime ms = OneMillisecond;
    const struct
    {
        std::vector<TDateTime> times;
        std::vector<int> itemsPerDay;
    } cases[] = {
        {{6 * OneHour, 22 * OneHour}, {2}},           {{day - ms, day}, {1, 1}},
        {{6 * OneHour, day - hair}, {1, 1}},          {{6 * OneHour, day - ms + hair}, {2}},
        {{6 * OneHour, day - ms - hair}, {2}},        {{6 * OneHour, day - ms / 2 - hair}, {2}},
        {{6 * OneHour, day - ms / 2 + hair}, {1, 1}}, {{23 * OneHour, 2 * day + OneHour}, {1, 0, 1}},
    };
    for (const auto &c : cases) {
        TRecordBuilder record;
        record.Settings.Editable()->setDay(false);
        // Wakings and beds take turns, which keeps the events in a valid order whatever the times
        // are.
        for (size_t i = 0; i < c.times.size(); ++i)
            record.Timeline().AddEvent(i % 2 ? oeGoToBed : oeWakeUp, midnight + c.times[i]);
        const auto interpreter = Interpreted(record);
        const TPseudoDayListReadOnly &days = *interpreter->PseudoDays();
        std::vector<int> itemsPerDay;
        for (int d = 0; d < days.Count(); ++d)
            itemsPerDay.push_back(days.getPseudoDayReadOnly(d)->Records()->Count());
        EXPECT_EQ(itemsPerDay, c.itemsPerDay) << c.times.back();
        EXPECT_TRUE(days.CurrentDayConformity());
    }
}

// The calendar days take the timeline's items in its order: while a bracket holds the timeline out of
// order, each day sorts its own.
TEST(Interpreter, CalendarDaysSortItemsOfATimelineOutOfOrder)
{
    TRecordBuilder record;
    record.Settings.Editable()->setDay(false);
    // Has to live until the interpretation has run, because the timeline is held out of order just
    // while the bracket is open.
    const TUpdateBracket updates(record.Timeline());
    // The start of work goes in before the wake-up of the same minute. The expected list has the
    // wake-up first, so equal times are ordered by kind and not by when they were added.
    record.Event(oeGoToBed, At(0, 22)).Reading(At(0, 12), 400).Event(oeStartWork, At(0, 7));
    record.Event(oeWakeUp, At(0, 7)).Reading(At(1, 8), 410).Event(oeWakeUp, At(1, 6));
    const auto interpreter = Interpreted(record);
    const TPseudoDayListReadOnly &days = *interpreter->PseudoDays();
    std::vector<std::vector<std::pair<TelvoEventType, TDateTime>>> items(days.Count());
    for (int d = 0; d < days.Count(); ++d)
        for (int i = 0; i < days.getPseudoDayReadOnly(d)->Records()->Count(); ++i) {
            const TSpirometryItemReadOnly *item =
                days.getPseudoDayReadOnly(d)->Records()->getSpirometryReadOnly(i);
            items[d].push_back({item->ItemType(), item->DateTime()});
        }
    const std::vector<std::vector<std::pair<TelvoEventType, TDateTime>>> expected = {
        {{oeWakeUp, At(0, 7)},
         {oeStartWork, At(0, 7)},
         {oeInterpretedReading, At(0, 12)},
         {oeGoToBed, At(0, 22)}},
        {{oeWakeUp, At(1, 6)}, {oeInterpretedReading, At(1, 8)}}};
    EXPECT_EQ(items, expected);
}

TEST(Interpreter, ExcludedReadingsAndLeftOutExposures)
{
    for (bool excludeReadings : {false, true}) {
        TRecordBuilder record;
        record.Settings.Editable()->setDay(false);
        record.Settings.Editable()->setExcludeReadings(excludeReadings);
        // The second argument of StartWork marks the exposure as one at home, which the
        // interpretation leaves out.
        record.Event(oeWakeUp, At(0, 6))
            .Reading(At(0, 7, 0), 400)
            .StartWork(At(0, 9), 1)
            .Event(oeEndWork, At(0, 17));
        record.Event(oeGoToBed, At(0, 23));
        // Item 1 is the reading, after the wake-up at index 0. The comment calls it not OK, but
        // that removes it only when the setting to exclude readings is on.
        record.Timeline().getReading(1)->SetComment(rcsNotOK, QStringLiteral("me"), QStringLiteral("bad"));
        const auto interpreter = Interpreted(record);
        const TPseudoDayReadOnly *day = interpreter->PseudoDays()->getPseudoDayReadOnly(0);
        EXPECT_EQ(day->Excluded(), excludeReadings);
        EXPECT_EQ(day->Records()->ReadingsOnlyCount(), excludeReadings ? 0 : 1);
        // The start of work at home is dropped with its end, but both count for the original shift.
        EXPECT_EQ(day->Shift(), osRest);
        EXPECT_EQ(day->OriginalShift(), osDay);
        // The wake-up, the start and end of work and the bed are counted, including the two that
        // were taken out of the records.
        EXPECT_EQ(day->AllExposures().size(), 4u);
    }
}

// Two days each have one reading and one comment over their range. With ranges excluded, the
// reading of day 1 goes, and that of day 0 stays because its comment has been deleted.
TEST(Interpreter, AWholeRecordIsReadThroughItsCommentsThatAreNotDeleted)
{
    TRecordBuilder parts;
    parts.Event(oeWakeUp, At(0, 6)).Reading(At(0, 7, 0), 400).Event(oeGoToBed, At(0, 23));
    parts.Event(oeWakeUp, At(1, 6)).Reading(At(1, 7, 0), 410).Event(oeGoToBed, At(1, 23));
    TSpirometryRecordContainer record;
    TSpirometryRecord &editable = *record.Editable();
    editable.Demographic()->setMeterType(omMiniWrightLinear);
    // The builder supplies just the events and the settings; the interpretation runs on a full
    // record with comments of its own.
    editable.Timeline()->Copy(*parts.View().Timeline());
    editable.AddComment(QStringLiteral("me"), QStringLiteral("deleted"), At(0, 0), At(0, 23), true);
    editable.AddComment(QStringLiteral("me"), QStringLiteral("kept"), At(1, 0), At(1, 23), true);
    // Comment 0 is the first one added, the one over day 0. Deleting it leaves it in the list, so
    // the interpreter has to look at the mark.
    editable.AllComments()->getComment(0)->Editable()->setDeleted(true);
    parts.Settings.Editable()->setDay(false);
    parts.Settings.Editable()->setExcludeRanges(true);

    TInterpreter interpreter;
    interpreter.setInterpretation(*parts.Settings.Locked(), *record.Locked());
    interpreter.Interpret(*record.Locked(), nullptr);
    const TPseudoDayListReadOnly &days = *interpreter.PseudoDays();
    ASSERT_EQ(days.Count(), 2);
    EXPECT_EQ(days.getPseudoDayReadOnly(0)->Records()->ReadingsOnlyCount(), 1);
    EXPECT_EQ(days.getPseudoDayReadOnly(1)->Records()->ReadingsOnlyCount(), 0);
}

// Asking for linear readings is refused for FEV1 on a non-linear Mini-Wright and allowed for its
// PEF. Asking for non-linear ones on a linear meter turns into linear, the one scale it has. A mix
// of meters leaves the answer at not sure.
TEST(Interpreter, SetInterpretationWeakensWhatTheRecordCannotSupport)
{
    const struct
    {
        TelvoMeterType meter;
        TDFReadingType reading;
        T3S linear;
        T3S expected;
    } cases[] = {
        {omMiniWrightNonLinear, ortFEV1, tsYes, tsNo},
        {omMiniWrightNonLinear, ortPEF, tsYes, tsYes},
        {omMiniWrightLinear, ortPEF, tsNo, tsYes},
        {omVarious, ortPEF, tsYes, tsNotSure},
    };
    for (const auto &c : cases) {
        TRecordBuilder record;
        record.Weeks(1);
        record.Demographic().setMeterType(c.meter);
        record.Settings.Editable()->setReadingType(c.reading);
        record.Settings.Editable()->setLinear(c.linear);
        TInterpreter interpreter;
        interpreter.setInterpretation(*record.Settings.Locked(), record.View());
        EXPECT_EQ(interpreter.InterpretationReadOnly()->Linear(), c.expected) << c.meter;
    }

    TRecordBuilder outOfOrder;
    // An end of work without a start breaks the order of events, and both the day and the wake-bed
    // interpretation depend on that order.
    outOfOrder.Event(oeWakeUp, At(0, 6)).Event(oeEndWork, At(0, 9)).Event(oeGoToBed, At(0, 23));
    outOfOrder.Settings.Editable()->setWakeBed(true);
    TInterpreter interpreter;
    interpreter.setInterpretation(*outOfOrder.Settings.Locked(), outOfOrder.View());
    EXPECT_FALSE(interpreter.InterpretationReadOnly()->Day());
    EXPECT_FALSE(interpreter.InterpretationReadOnly()->WakeBed());
}

// A report warns when the settings in force are not those asked for: each weakening says why.
TEST(Interpreter, WhatSetInterpretationWeakensIsExplained)
{
    // The two sentences keep apart a meter whose scale is unknown, which includes a mix of meters,
    // and one that is known to be non-linear but has no conversion.
    const QString unknownMeter =
        QStringLiteral("The type of meter is not known, so its readings cannot be made linear.");
    const QString nonLinearMeter =
        QStringLiteral("The readings of this type of meter cannot be made linear.");
    const struct
    {
        const char *name;
        TelvoMeterType meter;
        bool outOfOrder;
        QStringList expected;
    } cases[] = {
        {"a linear meter", omMiniWrightLinear, false, {}},
        {"a Mini-Wright's peak flows", omMiniWrightNonLinear, false, {}},
        {"an unknown meter", omUnknown, false, {unknownMeter}},
        {"various meters", omVarious, false, {unknownMeter}},
        {"another non-linear meter", omOtherNonLinear, false, {nonLinearMeter}},
        {"events out of order", omMiniWrightLinear, true, {}},
    };
    for (const auto &c : cases) {
        TRecordBuilder record;
        if (c.outOfOrder)
            record.Event(oeWakeUp, At(0, 6)).Event(oeEndWork, At(0, 9)).Event(oeGoToBed, At(0, 23));
        else
            record.Weeks(1);
        record.Demographic().setMeterType(c.meter);
        // Starts from the recommended settings, so that a difference found afterwards comes from
        // the weakening.
        record.Settings.Editable()->setAsReccomended();
        TInterpreter interpreter;
        interpreter.setInterpretation(*record.Settings.Locked(), record.View());
        // Events out of order: the problem as the timeline words it, naming the day.
        const QStringList expected =
            c.outOfOrder ? QStringList{record.View().Timeline()->EventOrderProblem()} : c.expected;
        EXPECT_EQ(interpreter.Weakenings().join(u'\n').toStdString(), expected.join(u'\n').toStdString())
            << c.name;
        // The settings count as recommended for as long as nothing had to be weakened, so the flag
        // and the list of reasons have to agree.
        EXPECT_EQ(interpreter.InterpretationReadOnly()->AsReccomended(), expected.isEmpty()) << c.name;
    }
}

// The record starts on a Monday and has work on weekdays, so a week reads as five D and two R. The
// day interpretation builds periods of its own, and this checks that a regular record comes back
// with one period per date.
TEST(Interpreter, FourWeeksOfDayShiftsAlternateRestAndWork)
{
    TRecordBuilder record;
    record.Weeks(4);
    const auto interpreter = Interpreted(record);
    EXPECT_EQ(interpreter->ErrorMessage(), QString());
    const TPseudoDayListReadOnly &days = *interpreter->PseudoDays();
    EXPECT_TRUE(days.DayTypes().Day);
    EXPECT_EQ(ShiftsOf(days), QStringLiteral("DDDDDRRDDDDDRRDDDDDRRDDDDDRR"));
    // Every day has its waking reading; no day wakes or goes to bed after the record ends.
    for (int d = 0; d < days.Count(); ++d) {
        const TPseudoDayReadOnly *day = days.getPseudoDayReadOnly(d);
        EXPECT_FALSE(day->AnyMissingWRs()) << d;
        // Compared in whole milliseconds, since the starts and ends are computed and may carry a
        // rounding error.
        EXPECT_LE(DateTimeToMs(day->StartDT()), DateTimeToMs(day->EndDT())) << d;
        for (int i = 0; i < day->Records()->Count(); ++i)
            if (day->Records()->getSpirometryReadOnly(i)->IsEventMarker()) {
                // The interpretation closes the last period with markers it makes up after the
                // last real one. A marker later than the end of day 27 would be one of those.
                EXPECT_LE(day->Records()->getSpirometryReadOnly(i)->DateTime(), At(27, 23, 30)) << d;
            }
    }
    EXPECT_FALSE(interpreter->DayInterpreter()->WakingReadingProblem());
}

TEST(Interpreter, AFailingStepIsSwitchedOffAndTheChainRunsOn)
{
    TRecordBuilder record;
    record.Weeks(2);
    // Out of order on the last day: the day step refuses the record.
    record.Event(oeEndWork, At(13, 12));
    TInterpreter interpreter;
    interpreter.setInterpretation(*record.Settings.Locked(), record.View());
    // setInterpretation has just switched both steps off because of the order. Switching them on
    // again afterwards is what lets them run and fail.
    interpreter.Interpretation()->setDay(true);
    interpreter.Interpretation()->setWakeBed(true);
    interpreter.Interpret(record.View(), nullptr);
    // One line per failed step, in the order of the chain: wake-bed comes before the day
    // interpretation.
    EXPECT_EQ(interpreter.ErrorMessage(),
              QStringLiteral("Events must be in the correct order to perform wake-bed interpretation\r\n"
                             "Events must be in the correct order to perform day interpretation\r\n"));
    EXPECT_FALSE(interpreter.InterpretationReadOnly()->WakeBed());
    EXPECT_FALSE(interpreter.InterpretationReadOnly()->Day());
    // The wake-bed step failed with nothing; the day step copied that on.
    EXPECT_EQ(interpreter.PseudoDays()->Count(), 0);
}

// Each case holds a setting that cannot work, the message it must give and a way to ask whether
// the step is still on. The message must come once, the step must go off and the readings must
// pass through unchanged.
TEST(Interpreter, SettingsThatCanOnlyFailAreReportedOnce)
{
    const QString random = QStringLiteral("Error while adding a random absolute error to the readings: ");
    const struct
    {
        const char *name;
        std::function<void(TInterpretation *)> set;
        QString message;
        std::function<bool(const TInterpretationReadOnly &)> stillOn;
    } cases[] = {
        {"random step 0",
         [](TInterpretation *s) { s->setRandomErrorAbsolute(true), s->setRandomErrorAbsoluteStep(0); },
         random + QStringLiteral("the step must be greater than 0"),
         [](const TInterpretationReadOnly &s) { return s.RandomErrorAbsolute(); }},
        // From +10 down to +5: a range turned inside out.
        {"random range inverted",
         [](TInterpretation *s) {
             // The lower range is a distance below the reading, so -10 means ten above it. With an
             // upper range of 5 the highest error would lie under the lowest.
             s->setRandomErrorAbsolute(true), s->setRandomErrorAbsoluteStep(1);
             s->setRandomErrorAbsoluteLowerRange(-10), s->setRandomErrorAbsoluteUpperRange(5);
         },
         random + QStringLiteral("the upper range must not be below minus the lower range"),
         [](const TInterpretationReadOnly &s) { return s.RandomErrorAbsolute(); }},
        // Not a number, or one too large for a single, would turn every reading into NaN or infinity.
        {"random step infinite",
         [](TInterpretation *s) {
             // An infinite step passes a plain test for being greater than 0, so it needs a check
             // of its own.
             s->setRandomErrorAbsolute(true),
                 s->setRandomErrorAbsoluteStep(std::numeric_limits<float>::infinity());
         },
         random + QStringLiteral("the step and the ranges must be finite numbers"),
         [](const TInterpretationReadOnly &s) { return s.RandomErrorAbsolute(); }},
        {"random upper range infinite",
         [](TInterpretation *s) {
             s->setRandomErrorAbsolute(true), s->setRandomErrorAbsoluteStep(1);
             s->setRandomErrorAbsoluteUpperRange(std::numeric_limits<float>::infinity());
         },
         random + QStringLiteral("the step and the ranges must be finite numbers"),
         [](const TInterpretationReadOnly &s) { return s.RandomErrorAbsolute(); }},
        {"random lower range not a number",
         [](TInterpretation *s) {
             s->setRandomErrorAbsolute(true), s->setRandomErrorAbsoluteStep(1);
             // Comparisons with a NaN are false, so a test of the order of the two ranges alone
             // could not be relied on to catch it.
             s->setRandomErrorAbsoluteLowerRange(std::numeric_limits<float>::quiet_NaN());
         },
         random + QStringLiteral("the step and the ranges must be finite numbers"),
         [](const TInterpretationReadOnly &s) { return s.RandomErrorAbsolute(); }},
        {"random range too wide",
         [](TInterpretation *s) {
             s->setRandomErrorAbsolute(true), s->setRandomErrorAbsoluteStep(1e38f);
             // Each range is finite, but together they span 6e38, above the largest single of
             // about 3.4e38.
             s->setRandomErrorAbsoluteLowerRange(3e38f), s->setRandomErrorAbsoluteUpperRange(3e38f);
         },
         random + QStringLiteral("the step and the ranges must be finite numbers"),
         [](const TInterpretationReadOnly &s) { return s.RandomErrorAbsolute(); }},
        {"curb readings to 0", [](TInterpretation *s) { s->setCurbReadings(true), s->setCurbReadingsAt(0); },
         QStringLiteral("Readings can only be curbed to 1 or more a day"),
         [](const TInterpretationReadOnly &s) { return s.CurbReadings(); }},
        {"curb readings randomly below 0",
         [](TInterpretation *s) { s->setCurbReadingsRandomly(true), s->setCurbReadingsRandomlyAt(-1); },
         QStringLiteral("Readings can only be curbed randomly to 0 or more a day"),
         [](const TInterpretationReadOnly &s) { return s.CurbReadingsRandomly(); }},
    };
    for (const auto &c : cases) {
        TRecordBuilder record;
        record.Weeks(1);
        record.Settings.Editable()->setDay(false);
        c.set(record.Settings.Editable());
        const auto interpreter = Interpreted(record);
        EXPECT_EQ(interpreter->ErrorMessage(), c.message + QStringLiteral("\r\n")) << c.name;
        EXPECT_FALSE(c.stillOn(*interpreter->InterpretationReadOnly())) << c.name;
        // The readings pass on as read.
        const TPseudoDayReadOnly &first = *interpreter->PseudoDays()->getPseudoDayReadOnly(0);
        // The builder gives a day nine readings. Item 0 is the wake-up, so the first reading is
        // item 1, with the value 500 it was recorded with.
        EXPECT_EQ(first.Records()->ReadingsOnlyCount(), 9) << c.name;
        EXPECT_EQ(first.Records()->getInterpretedReadingReadOnly(1)->Reading(), 500) << c.name;
        // The next run of the same interpreter says nothing more.
        interpreter->Interpret(record.View(), nullptr);
        EXPECT_EQ(interpreter->ErrorMessage(), QString()) << c.name;
    }

    // Two at once: one line each, in the order of the chain.
    TRecordBuilder record;
    record.Weeks(1);
    record.Settings.Editable()->setDay(false);
    // Neither step is given its number, and the defaults are ones that both refuse. The curb is
    // switched on first here, yet the random error is reported first.
    record.Settings.Editable()->setCurbReadings(true);
    record.Settings.Editable()->setRandomErrorAbsolute(true);
    EXPECT_EQ(Interpreted(record)->ErrorMessage(),
              random +
                  QStringLiteral("the step must be greater than 0\r\nReadings can only be curbed to 1 or "
                                 "more a day\r\n"));
}

// The cases come in pairs, one limit that bites and one that just does not, so that both the
// effect and the exact edge of each step are held.
TEST(Interpreter, FilterStepsChangeOnlyWhatTheyAreFor)
{
    // Two weeks of calendar days, work on weekdays: 08:00-16:00 (D), 14:00-22:00 (A) or 19:00-23:00
    // (N). Each step runs once on a record it changes and once on one it leaves alone.
    const struct
    {
        const char *name;
        char shift;
        std::function<void(TInterpretation *)> set;
        // The shifts of the days left, one letter each. An empty string means that no day is left.
        QString shifts;
        // Counted on the first day left. Days that lose their readings are still days: a PEF
        // record that must have FEV1 keeps its 14 days with 0 readings on the first.
        int readingsOfFirstDay;
    } cases[] = {
        {"none", 'D', [](TInterpretation *) {}, QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"must have FEV1", 'D',
         [](TInterpretation *s) { s->setMustHaveMeasures(TDFReadingTypes().set(ortFEV1)); },
         QStringLiteral("DDDDDRRDDDDDRR"), 0},
        {"must have PEF", 'D',
         [](TInterpretation *s) { s->setMustHaveMeasures(TDFReadingTypes().set(ortPEF)); },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"few readings", 'D',
         [](TInterpretation *s) {
             // With nine readings a day, a limit of 10 drops every day, while the limit of 9 in
             // the next case drops none: a day needs at least as many readings as the limit.
             s->setExcludeDaysWithFewReadings(true), s->setExcludeDaysWithFewReadingsAt(10);
         },
         QString(), 0},
        {"enough readings", 'D',
         [](TInterpretation *s) {
             s->setExcludeDaysWithFewReadings(true), s->setExcludeDaysWithFewReadingsAt(9);
         },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"trim long offs", 'D',
         [](TInterpretation *s) {
             // A week-end is a run of two rest days, so it counts as long at a length of 2 and
             // loses one day.
             s->setLeftTrimLongOffs(true), s->setLeftTrimLongOffsAt(1), s->setLongOffLength(2);
         },
         QStringLiteral("DDDDDRDDDDDR"), 9},
        {"no long offs", 'D',
         [](TInterpretation *s) {
             // At a length of 3 the week-ends are too short to count as long, and nothing is
             // trimmed although trimming is on.
             s->setLeftTrimLongOffs(true), s->setLeftTrimLongOffsAt(1), s->setLongOffLength(3);
         },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"curb rest", 'D', [](TInterpretation *s) { s->setCurbLongRest(true), s->setCurbLongRestAt(1); },
         QStringLiteral("DDDDDRDDDDDR"), 9},
        {"short rests", 'D', [](TInterpretation *s) { s->setCurbLongRest(true), s->setCurbLongRestAt(2); },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"curb work", 'A', [](TInterpretation *s) { s->setCurbLongWork(true), s->setCurbLongWorkAt(3); },
         QStringLiteral("AAARRAAARR"), 9},
        {"short work", 'A', [](TInterpretation *s) { s->setCurbLongWork(true), s->setCurbLongWorkAt(5); },
         QStringLiteral("AAAAARRAAAAARR"), 9},
        {"curb day shifts", 'D',
         [](TInterpretation *s) { s->setCurbLongDayShifts(true), s->setCurbLongDayShiftsAt(3); },
         QStringLiteral("DDDRRDDDRR"), 9},
        {"no day shifts", 'N',
         [](TInterpretation *s) { s->setCurbLongDayShifts(true), s->setCurbLongDayShiftsAt(3); },
         QStringLiteral("NNNNNRRNNNNNRR"), 9},
        {"curb afternoon shifts", 'A',
         [](TInterpretation *s) { s->setCurbLongAfternoonShifts(true), s->setCurbLongAfternoonShiftsAt(2); },
         QStringLiteral("AARRAARR"), 9},
        {"no afternoon shifts", 'D',
         [](TInterpretation *s) { s->setCurbLongAfternoonShifts(true), s->setCurbLongAfternoonShiftsAt(2); },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"curb night shifts", 'N',
         [](TInterpretation *s) { s->setCurbLongNightShifts(true), s->setCurbLongNightShiftsAt(4); },
         QStringLiteral("NNNNRRNNNNRR"), 9},
        {"no night shifts", 'A',
         [](TInterpretation *s) { s->setCurbLongNightShifts(true), s->setCurbLongNightShiftsAt(4); },
         QStringLiteral("AAAAARRAAAAARR"), 9},
        {"left curb rest", 'D',
         [](TInterpretation *s) { s->setLeftCurbLongRest(true), s->setLeftCurbLongRestAt(1); },
         QStringLiteral("DDDDDRDDDDDR"), 9},
        {"left curb rest at 2", 'D',
         [](TInterpretation *s) { s->setLeftCurbLongRest(true), s->setLeftCurbLongRestAt(2); },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"left curb work", 'D',
         [](TInterpretation *s) { s->setLeftCurbLongWork(true), s->setLeftCurbLongWorkAt(2); },
         QStringLiteral("DDRRDDRR"), 9},
        {"left curb work at 5", 'D',
         [](TInterpretation *s) { s->setLeftCurbLongWork(true), s->setLeftCurbLongWorkAt(5); },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"curb work days", 'D', [](TInterpretation *s) { s->setCurbWorkDays(true), s->setCurbWorkDaysAt(3); },
         QStringLiteral("DDDRRRR"), 9},
        {"all work days", 'D', [](TInterpretation *s) { s->setCurbWorkDays(true), s->setCurbWorkDaysAt(10); },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"curb rest days", 'D', [](TInterpretation *s) { s->setCurbRestDays(true), s->setCurbRestDaysAt(1); },
         QStringLiteral("DDDDDRDDDDD"), 9},
        {"all rest days", 'D', [](TInterpretation *s) { s->setCurbRestDays(true), s->setCurbRestDaysAt(4); },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"curb readings", 'D', [](TInterpretation *s) { s->setCurbReadings(true), s->setCurbReadingsAt(3); },
         QStringLiteral("DDDDDRRDDDDDRR"), 3},
        {"few enough readings", 'D',
         [](TInterpretation *s) { s->setCurbReadings(true), s->setCurbReadingsAt(9); },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"curb randomly", 'D',
         [](TInterpretation *s) { s->setCurbReadingsRandomly(true), s->setCurbReadingsRandomlyAt(4); },
         QStringLiteral("DDDDDRRDDDDDRR"), 4},
        {"few enough to draw", 'D',
         [](TInterpretation *s) { s->setCurbReadingsRandomly(true), s->setCurbReadingsRandomlyAt(9); },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
    };
    for (const auto &c : cases) {
        TRecordBuilder record;
        // Weeks takes the number of weeks and, if needed, the hours at which work starts and ends.
        // The hours decide which shift the weekdays get.
        if (c.shift == 'D')
            record.Weeks(2);
        else if (c.shift == 'A')
            record.Weeks(2, 14, 22);
        else
            record.Weeks(2, 19, 23);
        record.Settings.Editable()->setDay(false);
        // The switches are set before the record is interpreted, so they pass through
        // setInterpretation like settings a user has chosen.
        c.set(record.Settings.Editable());
        const auto interpreter = Interpreted(record);
        EXPECT_EQ(interpreter->ErrorMessage(), QString()) << c.name;
        EXPECT_EQ(ShiftsOf(*interpreter->PseudoDays()), c.shifts) << c.name;
        // The case that drops every day has no first day to look at.
        if (interpreter->PseudoDays()->Count() > 0) {
            EXPECT_EQ(interpreter->PseudoDays()->getPseudoDayReadOnly(0)->Records()->ReadingsOnlyCount(),
                      c.readingsOfFirstDay)
                << c.name;
        }
    }
}

// The shift letters cannot show which day of a week-end was kept. After five work days, position 5
// holds the rest day that is left, and its date tells Saturday from Sunday.
TEST(Interpreter, CurbsOfRunsKeepTheFirstOrTheLastDaysOfEachRun)
{
    const struct
    {
        const char *name;
        std::function<void(TInterpretation *)> set;
        int restDay; // the day of the first week-end that stays: 5 Saturday, 6 Sunday
    } cases[] = {
        {"curb rest", [](TInterpretation *s) { s->setCurbLongRest(true), s->setCurbLongRestAt(1); }, 5},
        {"left curb rest",
         [](TInterpretation *s) { s->setLeftCurbLongRest(true), s->setLeftCurbLongRestAt(1); }, 6},
        {"trim long offs",
         [](TInterpretation *s) {
             // Trimming takes days from the front of the run, so the Sunday stays, as with the
             // left curb.
             s->setLeftTrimLongOffs(true), s->setLeftTrimLongOffsAt(1), s->setLongOffLength(2);
         },
         6},
    };
    for (const auto &c : cases) {
        TRecordBuilder record;
        record.Weeks(2);
        record.Settings.Editable()->setDay(false);
        c.set(record.Settings.Editable());
        const auto interpreter = Interpreted(record);
        EXPECT_EQ(interpreter->PseudoDays()->getPseudoDayReadOnly(5)->StartDT(), At(c.restDay, 0)) << c.name;
    }
}

namespace {

// The values of the interpreted readings of one pseudo-day, in order.
std::vector<float> ReadingValues(const TPseudoDayReadOnly &day)
{
    std::vector<float> values;
    for (int i = 0; i < day.Records()->Count(); ++i)
        if (day.Records()->getSpirometryReadOnly(i)->ItemType() == oeInterpretedReading)
            values.push_back(day.Records()->getInterpretedReadingReadOnly(i)->Reading());
    return values;
}

} // namespace

// An error lies between minus the lower range and plus the upper range, in whole steps from the
// bottom. With 10, 10 and a step of 10 that allows -10, 0 and 10; with 10 and -10 both ends are
// -10, and one value is left.
TEST(Interpreter, RandomErrorStaysWithinItsRangeInSteps)
{
    const struct
    {
        float lower, upper, step;
        std::vector<float> possible; // errors a reading of the first day may get
    } cases[] = {
        {0, 0, 1, {0}},      // no range: the readings stay
        {10, -10, 5, {-10}}, // a range of 0 wide: every reading moves down by the lower range
        {10, 10, 10, {-10, 0, 10}},
    };
    for (const auto &c : cases) {
        TRecordBuilder record;
        record.Weeks(1);
        record.Settings.Editable()->setDay(false);
        record.Settings.Editable()->setRandomErrorAbsolute(true);
        record.Settings.Editable()->setRandomErrorAbsoluteLowerRange(c.lower);
        record.Settings.Editable()->setRandomErrorAbsoluteUpperRange(c.upper);
        record.Settings.Editable()->setRandomErrorAbsoluteStep(c.step);
        const auto interpreter = Interpreted(record);
        EXPECT_EQ(interpreter->ErrorMessage(), QString());
        // Day 5 is a Saturday, whose nine readings are all recorded as 500, so subtracting 500
        // leaves the error by itself.
        const std::vector<float> values = ReadingValues(*interpreter->PseudoDays()->getPseudoDayReadOnly(5));
        ASSERT_EQ(values.size(), 9u);
        for (float value : values) {
            const float error = value - 500;
            EXPECT_NE(std::find(c.possible.begin(), c.possible.end(), error), c.possible.end())
                << c.lower << " " << c.upper << " " << c.step << ": " << error;
        }
    }
}

TEST(Interpreter, LinearisesTheReadingsOfANonLinearMeter)
{
    // The same reading and the same request on two meters: the conversion must apply to the
    // non-linear one and leave the other alone.
    for (TelvoMeterType meter : {omMiniWrightNonLinear, omMiniWrightLinear}) {
        TRecordBuilder record;
        record.Demographic().setMeterType(meter);
        record.Settings.Editable()->setDay(false);
        record.Settings.Editable()->setLinear(tsYes);
        record.Event(oeWakeUp, At(0, 6)).Reading(At(0, 6, 10), 400).Event(oeGoToBed, At(0, 23));
        const auto interpreter = Interpreted(record);
        EXPECT_EQ(interpreter->ErrorMessage(), QString());
        const TPseudoDayReadOnly &day = *interpreter->PseudoDays()->getPseudoDayReadOnly(0);
        // 0.000859 x 400² + 160.3568 + 31.2 on the non-linear Mini-Wright; a linear meter reads as read.
        const float expected = meter == omMiniWrightNonLinear ? 328.9968f : 400;
        EXPECT_FLOAT_EQ(ReadingValues(day).at(0), expected) << meter;
        // The waking keeps its own copy of the value, which has to follow the converted reading.
        // For the non-linear meter both must be 328.9968 and not the 400 that was recorded.
        EXPECT_FLOAT_EQ(day.Wakings().getByIndex(0)->WakingReading, expected) << meter;
    }
}

// The step refuses for two different reasons, a meter it has no conversion for and a reading type
// it cannot convert, and the message names the one that applies.
TEST(Interpreter, LinearisationRefusedNamesTheMeterOrTheReadingType)
{
    const struct
    {
        TelvoMeterType meter;
        TDFReadingType readingType;
        QString message;
    } cases[] = {
        {omOtherNonLinear, ortPEF,
         QStringLiteral(
             "TLineariseInterpretation.Manipulate: could not linearise meter type: Other Non Linear")},
        {omMiniWrightNonLinear, ortFEV1,
         QStringLiteral("TLineariseInterpretation.Manipulate: can not linearise for Reading Type: FEV1")},
    };
    for (const auto &c : cases) {
        TRecordBuilder record;
        record.Weeks(1);
        record.Demographic().setMeterType(c.meter);
        record.Settings.Editable()->setDay(false);
        record.Settings.Editable()->setReadingType(c.readingType);
        TInterpreter interpreter;
        interpreter.setInterpretation(*record.Settings.Locked(), record.View());
        // As the advanced settings could ask, past what the record supports.
        interpreter.Interpretation()->setLinear(tsYes);
        interpreter.Interpret(record.View(), nullptr);
        EXPECT_EQ(interpreter.ErrorMessage(), c.message + QStringLiteral("\r\n"));
        // The refusal also changes the setting, so the settings show that the readings were not
        // converted.
        EXPECT_EQ(interpreter.InterpretationReadOnly()->Linear(), tsNo);
        // The readings pass on as read.
        EXPECT_EQ(interpreter.PseudoDays()->Count(), 7);
    }
}

TEST(Interpreter, WakeBedDaysRunFromWakingToBed)
{
    TRecordBuilder record;
    record.Settings.Editable()->setDay(false);
    record.Settings.Editable()->setWakeBed(true);
    // Two days with work on the first. The reading at 23:50 comes after the bed at 23:00 and
    // before the next waking, so it lies outside both wake-bed days.
    record.Event(oeWakeUp, At(0, 7))
        .Reading(At(0, 7, 10), 500)
        .StartWork(At(0, 9), 0)
        .Event(oeEndWork, At(0, 17));
    record.Event(oeGoToBed, At(0, 23)).Reading(At(0, 23, 50), 480);
    record.Event(oeWakeUp, At(1, 8)).Reading(At(1, 12, 0), 490).Event(oeGoToBed, At(1, 22));
    const auto interpreter = Interpreted(record);
    EXPECT_EQ(interpreter->ErrorMessage(), QString());
    const TPseudoDayListReadOnly &days = *interpreter->PseudoDays();
    ASSERT_EQ(days.Count(), 2);
    EXPECT_FALSE(days.CurrentDayConformity());
    const TPseudoDayReadOnly &work = *days.getPseudoDayReadOnly(0);
    // The five items of this day are the wake-up, the 07:10 reading, the start and end of work and
    // the bed.
    EXPECT_EQ(work.Shift(), osDay);
    // The reading after bed belongs to no day; the days hold no exposures of their own.
    EXPECT_EQ(work.Records()->Count(), 5);
    EXPECT_EQ(work.OriginalShift(), osBlank);
    // The start is the date of the day and not the time of waking at 07:00.
    EXPECT_EQ(work.StartDT(), At(0, 0));
    EXPECT_EQ(days.getPseudoDayReadOnly(1)->Shift(), osRest);
    // The first reading of day 1 is at 12:00, four hours after waking at 08:00, too late to be a
    // waking reading.
    EXPECT_EQ(days.getPseudoDayReadOnly(1)->Wakings().getByIndex(0)->WRExists, false);

    // Without the step the calendar days stay.
    record.Settings.Editable()->setWakeBed(false);
    // The calendar day takes in the reading at 23:50 too, which makes six items in place of five.
    EXPECT_EQ(Interpreted(record)->PseudoDays()->getPseudoDayReadOnly(0)->Records()->Count(), 6);
}

TEST(Interpreter, DayStepWithAWakingReadingProblemPassesTheDaysOnAndGoesOff)
{
    // Every waking reading after a work day is missing: no work waking reading can be created.
    TRecordBuilder record;
    record.Weeks(2);
    // Walks backwards, because a deletion moves the later items down and would make a forward loop
    // skip one.
    for (int i = record.View().Timeline()->Count() - 1; i >= 0; --i) {
        const TSpirometryItemReadOnly *item = record.View().Timeline()->getSpirometryReadOnly(i);
        const int day = static_cast<int>(DateOf(item->DateTime()) - At(0, 0));
        // Day numbers modulo 7 start from Monday at 0, so 1 to 5 are Tuesday to Saturday, the
        // mornings that follow a work day.
        const bool afterWork = day % 7 >= 1 && day % 7 <= 5;
        // The waking readings are those at 06:10, here as milliseconds of the day. The timeline
        // holds them as plain readings; the interpreted kind appears in the pseudo-days.
        if (item->ItemType() == oeReading && afterWork &&
            MillisecondOfDay(item->DateTime()) == 6 * 3600000 + 600000)
            record.Timeline().Delete(i);
    }
    const auto interpreter = Interpreted(record);
    EXPECT_TRUE(interpreter->DayInterpreter()->WakingReadingProblem());
    EXPECT_TRUE(interpreter->DayInterpreter()->NoWorkWakingReadings());
    // A waking reading problem is reported through the day interpreter's flags and not as an error
    // message, though the step goes off just as it does after a failure.
    EXPECT_EQ(interpreter->ErrorMessage(), QString());
    EXPECT_FALSE(interpreter->InterpretationReadOnly()->Day());
    EXPECT_FALSE(interpreter->PseudoDays()->DayTypes().Day);
    // What comes out is the 14 calendar days that went in, which still follow the calendar.
    EXPECT_EQ(interpreter->PseudoDays()->Count(), 14);
    EXPECT_TRUE(interpreter->PseudoDays()->CurrentDayConformity());
}

// With the day interpretation on, the calendar days get their shifts and wakings only when something
// else reads them: a day interpretation that passes them on, or a step before it. Each result is that
// of the steps run one by one on the days the day interpretation would have had.
TEST(Interpreter, CalendarDaysAreWholeWhereverTheyAreRead)
{
    // Each case is either a day interpretation that succeeds or one that meets a waking reading
    // problem, and some have another step before it that reads the days first. The curb that keeps
    // every day matters because a step can run and still pass its input on unchanged.
    const struct
    {
        const char *name;
        bool wakingProblem;
        std::function<void(TInterpretation *)> set;
    } cases[] = {
        {"day interpretation alone", false, [](TInterpretation *) {}},
        {"waking reading problem", true, [](TInterpretation *) {}},
        {"curb rest before", false,
         [](TInterpretation *s) { s->setCurbLongRest(true), s->setCurbLongRestAt(1); }},
        {"curb rest that keeps every day", false,
         [](TInterpretation *s) { s->setCurbLongRest(true), s->setCurbLongRestAt(2); }},
        {"curb readings before", false,
         [](TInterpretation *s) { s->setCurbReadings(true), s->setCurbReadingsAt(4); }},
        {"must have FEV1, which leaves no reading", true,
         [](TInterpretation *s) { s->setMustHaveMeasures(TDFReadingTypes().set(ortFEV1)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TRecordBuilder record;
        record.Weeks(3);
        if (c.wakingProblem)
            // No waking reading after a work day: none can be created for one.
            for (int i = record.View().Timeline()->Count() - 1; i >= 0; --i) {
                // Deletes the 06:10 readings of Tuesday to Saturday, from the back so that the
                // indexes still to be visited stay valid.
                const TSpirometryItemReadOnly *item = record.View().Timeline()->getSpirometryReadOnly(i);
                const int day = static_cast<int>(DateOf(item->DateTime()) - At(0, 0));
                if (item->ItemType() == oeReading && day % 7 >= 1 && day % 7 <= 5 &&
                    MillisecondOfDay(item->DateTime()) == 6 * 3600000 + 600000)
                    record.Timeline().Delete(i);
            }
        c.set(record.Settings.Editable());
        // The run without the day interpretation gives the days that the step would have received,
        // with their shifts and wakings filled in.
        record.Settings.Editable()->setDay(false);
        const auto withoutDays = Interpreted(record);
        record.Settings.Editable()->setDay(true);
        const auto interpreter = Interpreted(record);
        EXPECT_EQ(interpreter->InterpretationReadOnly()->Day(), !c.wakingProblem);
        // The day step passed its input on, so its result has to equal that input, wakings
        // included.
        if (c.wakingProblem) {
            ExpectSameDays(*interpreter->PseudoDays(), *withoutDays->PseudoDays());
            continue;
        }
        TDayInterpretation days;
        // Runs the step by hand on the days of the other interpreter, which stay in that
        // interpreter's hands and outlive this object.
        days.PseudoDaysIn = withoutDays->PseudoDays();
        // The flat list of items is brought up to date before the step runs on it.
        days.PseudoDaysIn->SyncLinearList();
        days.Manipulate(nullptr);
        ExpectSameDays(*interpreter->PseudoDays(), *days.PseudoDaysOut());
        // Comes after the comparison, which still reads the step's output.
        days.ForgetOwnDays();
    }
}

// With no days, from an empty record or left by the steps before, there is nothing to curb and no start
// date to seed from: the step passes the no days on and stays on.
TEST(Interpreter, CurbingAtRandomWithNoDaysPassesThrough)
{
    // Two ways to reach the step without a day: a record with no items, and one whose days were
    // taken out by an earlier step.
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty record" : "every day excluded");
        TRecordBuilder record;
        if (!empty) {
            record.Weeks(1);
            record.Settings.Editable()->setExcludeDaysWithFewReadings(true);
            // No day of the builder's weeks comes near 100 readings, so the step before leaves
            // nothing.
            record.Settings.Editable()->setExcludeDaysWithFewReadingsAt(100);
        }
        record.Settings.Editable()->setDay(false);
        record.Settings.Editable()->setCurbReadingsRandomly(true);
        record.Settings.Editable()->setCurbReadingsRandomlyAt(2);
        const auto interpreter = Interpreted(record);
        EXPECT_TRUE(interpreter->InterpretationReadOnly()->CurbReadingsRandomly());
        EXPECT_EQ(interpreter->ErrorMessage(), QString());
        EXPECT_EQ(interpreter->PseudoDays()->Count(), 0);
    }
}

TEST(Interpreter, TheLastDayKeepsNoInventedWakeUpOrBed)
{
    // The day interpretation closes the last period with a wake-up 8 h and a bed 16 h after the last
    // marker; neither is the patient's, so no day may hold them.
    TRecordBuilder record;
    // The last marker is the bed at 23:00 on day 6. The made-up wake-up would fall at 07:00 on day
    // 7 and the made-up bed at 15:00, and either would raise a count below above seven.
    record.Weeks(1);
    const auto interpreter = Interpreted(record);
    const TPseudoDayListReadOnly &days = *interpreter->PseudoDays();
    int wakeUps = 0, beds = 0;
    for (int d = 0; d < days.Count(); ++d)
        for (int i = 0; i < days.getPseudoDayReadOnly(d)->Records()->Count(); ++i) {
            const TelvoEventType type =
                days.getPseudoDayReadOnly(d)->Records()->getSpirometryReadOnly(i)->ItemType();
            wakeUps += type == oeWakeUp;
            beds += type == oeGoToBed;
        }
    EXPECT_EQ(wakeUps, 7);
    EXPECT_EQ(beds, 7);
    const TSpirometryListReadOnly &last = *days.getPseudoDayReadOnly(days.Count() - 1)->Records();
    // Starting from -1, PreviousEvent gives the last event marker of the list. It has to be the
    // recorded bed.
    EXPECT_EQ(last.getSpirometryReadOnly(last.PreviousEvent(-1))->DateTime(), At(6, 23));

    // So no day sleeps a negative time, and only the patient's wake-ups make the modal waking hours.
    TRecordingSink sink;
    // Goes through the whole calculation, because a made-up marker would do its harm in the
    // averages worked out from the days.
    const auto calc = CalculateRecord(record.View(), *record.Settings.Locked(), sink);
    for (int d = 0; d < calc->AverageDay()->Count(); ++d)
        EXPECT_GE(calc->AverageDay()->getByIndex(d)->Sleeps().TotalTimeSlept(), 0) << d;
    const TModeWakingTimesByShift &wakings = *calc->AverageHour()->ModeWakingTimes();
    // The seven wakings are divided between rest and work days, so it is their sum that must match
    // the number of days in the record.
    EXPECT_EQ(wakings.getRest(0)->Count() + wakings.getWork(0)->Count(), 7);
    EXPECT_EQ(wakings.getRest(1)->Count() + wakings.getWork(1)->Count(), 7);
}

TEST(Interpreter, CurbingAtRandomDrawsFromTheRecordsStartDate)
{
    // The generator starts from the date 4 March 2024 (45355): seed × 134775813 + 1 gives draws of
    // 2, 5 and 0 among nine readings for the first three days.
    TRecordBuilder record;
    record.Weeks(1);
    record.Settings.Editable()->setDay(false);
    record.Settings.Editable()->setCurbReadingsRandomly(true);
    // One reading fewer than the nine of a day, so each day needs exactly one draw, which is the
    // position of the reading it loses.
    record.Settings.Editable()->setCurbReadingsRandomlyAt(8);
    const auto interpreter = Interpreted(record);
    // The readings of a day are at 06:10, 08:10, 10:10 and so on. Draw 2 is therefore the one at
    // 10:10, draw 5 the one at 16:10 and draw 0 the one at 06:10.
    const int lost[] = {10, 16, 6};
    for (int d = 0; d < 3; ++d) {
        const TSpirometryListReadOnly &records =
            *interpreter->PseudoDays()->getPseudoDayReadOnly(d)->Records();
        EXPECT_EQ(records.ReadingsOnlyCount(), 8);
        for (int i = 0; i < records.Count(); ++i)
            EXPECT_NE(records.getSpirometryReadOnly(i)->DateTime(), At(d, lost[d], 10)) << d;
    }
}

TEST(Interpreter, DayInterpretationPeriodsBecomePseudoDays)
{
    // Mon: work 15:00-23:00 after a morning at home (the record starts with W S); Tue and Wed rest;
    // Thu work 08:00-16:00 without a waking reading; Fri broken by a discontinuity; Sat and Sun rest.
    TRecordBuilder record;
    record.Event(oeWakeUp, At(0, 6))
        .Reading(At(0, 6, 10), 500)
        .Reading(At(0, 12, 10), 490)
        .StartWork(At(0, 15), 0);
    record.Reading(At(0, 18, 10), 450).Event(oeEndWork, At(0, 23)).Event(oeGoToBed, At(0, 23, 30));
    // The waking readings differ from day to day, 510, 520, 550 and 560, so a value found in a
    // period shows which day it came from.
    for (int day : {1, 2, 5, 6})
        record.Event(oeWakeUp, At(day, 7))
            .Reading(At(day, 7, 10), 500 + 10 * day)
            .Reading(At(day, 12, 10), 480)
            .Event(oeGoToBed, At(day, 22));
    // With no reading within 90 minutes of waking at 06:00, a waking reading has to be created for
    // this day.
    record.Event(oeWakeUp, At(3, 6))
        .StartWork(At(3, 8), 0)
        .Reading(At(3, 9, 10), 440)
        .Reading(At(3, 12, 10), 430);
    record.Event(oeEndWork, At(3, 16)).Reading(At(3, 18, 10), 450).Event(oeGoToBed, At(3, 23));
    record.Event(oeWakeUp, At(4, 6))
        .Reading(At(4, 6, 10), 455)
        .Event(oeDiscontinuity, At(4, 12))
        .Event(oeGoToBed, At(4, 22));
    const auto interpreter = Interpreted(record);
    ASSERT_EQ(interpreter->ErrorMessage(), QString());
    ASSERT_TRUE(interpreter->InterpretationReadOnly()->Day());

    // Some periods start or end on a given second, which At with an hour and a minute alone would
    // not express.
    const auto at = [](int day, int h, int m, int s = 0) { return At(day, h, m) + s * OneSecond; };
    const struct
    {
        // One row per period in order of time. A period of work runs from one start of work up to
        // the time at which the next would begin, so Thursday's lasts from 08:00 to 07:59:59 on
        // Friday.
        TelvoShiftType shift;
        int sequence;
        TDateTime start, end;
        // Includes readings that were created. Thursday's work period has four recorded ones:
        // 09:10, 12:10 and 18:10, and 06:10 on Friday morning.
        int readings;
        // W is a wake-up, S and E are the start and end of work, B is bed and D a discontinuity.
        std::string markers; // the day's event markers, as letters
        bool wakingReading;  // the day's one waking has a reading
        T3S created;         // and it was recorded or created
        // A work period takes the reading after the following night: 455 from Friday morning for
        // Thursday's work. The first rest shows 520, Wednesday's value, although 500 was recorded
        // that morning.
        float wakingValue;
    } expected[] = {
        // Rest before work at the start: the rest waking reading of Wed is put in.
        {osRest, 6, at(0, 6, 0, 1), at(0, 14, 59) + 59.999 * OneSecond, 2, "W", true, tsYes, 520},
        {osAfternoon, 7, at(0, 15, 0), at(1, 14, 59, 59), 3, "SEBW", true, tsNo, 510},
        {osRest, 8, at(1, 15, 0), at(2, 7, 10), 1, "BW", true, tsNo, 520},
        // Closed by Thu's waking reading, created from Wed's.
        {osRest, 2, at(2, 7, 10, 1), at(3, 6, 0, 1), 2, "BW", true, tsYes, 520},
        {osDay, 7, at(3, 8, 0), at(4, 7, 59, 59), 4, "SEBW", true, tsNo, 455},
        {osBlank, 9, at(4, 6, 0), at(5, 7, 0), 0, "DBW", false, tsNotSure, 0},
        {osRest, 3, at(5, 7, 0, 1), at(6, 7, 10), 2, "BW", true, tsNo, 560},
        // The last period closes at a waking 8 h after the last marker, which no day holds.
        {osRest, 2, at(6, 7, 10, 1), at(7, 6, 0, 1), 2, "B", true, tsYes, 560},
    };
    const TPseudoDayListReadOnly &days = *interpreter->PseudoDays();
    // Eight periods from seven dates, since the Monday is split into the rest before work and the
    // afternoon shift. The loop below depends on this count.
    ASSERT_EQ(days.Count(), 8);
    for (int d = 0; d < 8; ++d) {
        SCOPED_TRACE(d);
        const auto &e = expected[d];
        const TPseudoDayReadOnly &day = *days.getPseudoDayReadOnly(d);
        EXPECT_EQ(day.Shift(), e.shift);
        EXPECT_EQ(day.DaySequence(), e.sequence);
        // Starts and ends are compared in milliseconds because they come from adding seconds and
        // fractions to date-times.
        EXPECT_EQ(DateTimeToMs(day.StartDT()), DateTimeToMs(e.start));
        EXPECT_EQ(DateTimeToMs(day.EndDT()), DateTimeToMs(e.end));
        EXPECT_EQ(day.Records()->ReadingsOnlyCount(), e.readings);
        QString markers;
        for (int i = 0; i < day.Records()->Count(); ++i)
            if (day.Records()->getSpirometryReadOnly(i)->IsEventMarker())
                markers += EventLetter(day.Records()->getSpirometryReadOnly(i)->ItemType());
        EXPECT_EQ(markers.toStdString(), e.markers);
        // Every marker of the record, exposures included, is in one day's exposures.
        EXPECT_EQ(day.AllExposures().size(), e.markers.size());
        ASSERT_EQ(day.Wakings().Count(), 1);
        const TWaking &waking = *day.Wakings().getByIndex(0);
        EXPECT_EQ(waking.WRExists, e.wakingReading);
        // The period broken by the discontinuity has a waking but no reading, so there is nothing
        // further to compare for it.
        if (!waking.WRExists)
            continue;
        EXPECT_EQ(waking.CreatedWR, e.created);
        EXPECT_EQ(waking.WakingReading, e.wakingValue);
        // The waking points at its reading among the day's records.
        const TSpirometryItemReadOnly *reading = day.Records()->getSpirometryReadOnly(waking.WRIndex);
        ASSERT_EQ(reading->ItemType(), oeInterpretedReading);
        EXPECT_EQ(reading->AsInterpretedReading()->Reading(), e.wakingValue);
        // A created reading has no recorded reading behind it, and SolarReading is null for it.
        // For a recorded one the link must be there.
        EXPECT_EQ(reading->AsInterpretedReading()->SolarReading() == nullptr, e.created == tsYes);
    }
    // One explanation: the rest before work at the start was included.
    ASSERT_EQ(interpreter->DayInterpreter()->Explanations().Count(), 1);
    // The explanation carries the sequence of the period it is about, 6, the same as in the first
    // row above.
    EXPECT_EQ(interpreter->DayInterpreter()->Explanations().getByIndex(0)->Sequence, 6);
    EXPECT_EQ(interpreter->DayInterpreter()->Explanations().getByIndex(0)->ExpType, etComplexCreated);
}

// The order of the markers is judged as a timeline would hold them: by time, then by kind, whatever
// order the pseudo-days handed them in; readings and medication take no part.
TEST(Interpreter, EventOrderIsJudgedInTimelineOrder)
{
    std::vector<std::unique_ptr<TSpirometryContainer>> owned;
    // The containers own the items and the plain pointers handed out refer to them. Growth of the
    // vector moves the unique pointers but not the items, so earlier pointers stay good.
    auto item = [&](TelvoEventType type, TDateTime dt) {
        owned.push_back(TSpirometryContainer::FactoryCreate(type));
        owned.back()->setDateTime(dt);
        return static_cast<const TSpirometryItemReadOnly *>(owned.back()->Locked());
    };
    const TSpirometryItemReadOnly *wake = item(oeWakeUp, At(0, 7));
    const TSpirometryItemReadOnly *start = item(oeStartWork, At(0, 7)); // same minute: after the wake-up
    const TSpirometryItemReadOnly *reading = item(oeInterpretedReading, At(0, 8));
    const TSpirometryItemReadOnly *end = item(oeEndWork, At(0, 16));
    const TSpirometryItemReadOnly *bed = item(oeGoToBed, At(0, 23));
    const TSpirometryItemReadOnly *medication = item(oeMedication, At(0, 23, 30));
    EXPECT_TRUE(EventOrderValid({wake, start, reading, end, bed, medication}));
    // The same markers handed over back to front are still valid, since they are sorted before
    // they are judged.
    EXPECT_TRUE(EventOrderValid({bed, end, reading, start, wake}));
    // Without the end of work and the bed, the start of work is left open. The reading and the
    // medication after it cannot close it. An empty list is not a valid order either.
    EXPECT_FALSE(EventOrderValid({wake, start, reading, medication}));
    EXPECT_FALSE(EventOrderValid({}));
    const TSpirometryItemReadOnly *lateEnd = item(oeEndWork, At(0, 23, 45));
    // Sorted by time, this end of work at 23:45 comes after the bed at 23:00.
    EXPECT_FALSE(EventOrderValid({wake, start, bed, lateEnd}));
}

// The day step takes the timeline's own knowledge of its event order where the calendar days hold the
// timeline's markers as it orders them: it must come to what the step finds when it judges the days'
// markers itself.
TEST(Interpreter, DayStepTakesTheTimelinesKnownOrderAsItsOwnCheckWouldFindIt)
{
    // With the day interpretation on whatever the timeline's own walk finds, or off.
    const auto interpreted = [](const TRecordBuilder &record, bool day) {
        auto interpreter = std::make_unique<TInterpreter>();
        interpreter->setInterpretation(*record.Settings.Locked(), record.View());
        // Set after setInterpretation, so that the step runs even on a record whose order would
        // have switched it off. TFT goes off so that the days compared are those of the day step
        // alone.
        interpreter->Interpretation()->setDay(day);
        interpreter->Interpretation()->setTFT(false);
        interpreter->Interpret(record.View(), nullptr);
        return interpreter;
    };
    const struct
    {
        const char *name;
        std::function<void(TRecordBuilder &)> build;
        // Whether the day step should accept the record. Exposures at home are left out before the
        // order is judged, so even a start without an end is harmless there.
        bool valid;
    } cases[] = {
        {"in order", [](TRecordBuilder &) {}, true},
        {"an end of work out of order", [](TRecordBuilder &r) { r.Event(oeEndWork, At(13, 12)); }, false},
        {"a start of work at home left out with its end",
         [](TRecordBuilder &r) { r.StartWork(At(3, 17), 1).Event(oeEndWork, At(3, 18)); }, true},
        {"a start of work at home without its end, left out",
         [](TRecordBuilder &r) { r.StartWork(At(3, 17), 1); }, true},
        {"readings curbed", [](TRecordBuilder &r) { r.Settings.Editable()->setCurbReadings(true); }, true},
        {"work days curbed", [](TRecordBuilder &r) { r.Settings.Editable()->setCurbWorkDays(true); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TRecordBuilder record;
        // Both limits are given to all the cases, but they take effect just in those that switch
        // the matching curb on.
        record.Settings.Editable()->setCurbReadingsAt(4);
        record.Settings.Editable()->setCurbWorkDaysAt(3);
        record.Weeks(2);
        c.build(record);
        const auto known = interpreted(record, true);
        // Makes sure that the timeline has an answer to offer. Otherwise both sides might judge
        // the markers themselves and the comparison would show nothing.
        ASSERT_TRUE(record.View().Timeline()->KnowsEventOrder());
        // The step on the days it was given, judging their markers itself.
        const auto given = interpreted(record, false);
        TDayInterpretation judged;
        judged.PseudoDaysIn = given->PseudoDays();
        bool refused = false;
        try {
            // Called directly, the step reports a bad order by throwing. Within the interpreter
            // the same refusal shows as the day setting being switched off.
            judged.Manipulate(nullptr);
        } catch (const EInterpretationError &) {
            refused = true;
        }
        EXPECT_EQ(refused, !c.valid);
        EXPECT_EQ(known->InterpretationReadOnly()->Day(), !refused);
        // A step that refused has no days to compare.
        if (!refused)
            ExpectSameDays(*known->PseudoDays(), *judged.PseudoDaysOut());
    }

    // A record whose days hold their items out of order inside an open bracket: the step sorts their
    // markers and interprets them as it does the same record in order.
    TRecordBuilder inOrder;
    inOrder.Weeks(2);
    TRecordBuilder outOfOrder;
    {
        const TUpdateBracket updates(outOfOrder.Timeline());
        const TSpirometryListReadOnly &items = *inOrder.View().Timeline();
        // Takes the items one date at a time: next runs to the first item of another date, and the
        // items between first and next are then added in reverse. The dates stay in order while
        // the items within each are back to front.
        for (int first = 0, next = 0; first < items.Count(); first = next) {
            while (next < items.Count() && DateOf(items.getSpirometryReadOnly(next)->DateTime()) ==
                                               DateOf(items.getSpirometryReadOnly(first)->DateTime()))
                ++next;
            for (int i = next - 1; i >= first; --i) {
                std::unique_ptr<TSpirometryContainer> copy =
                    TSpirometryContainer::FactoryCreate(*items.getSpirometryReadOnly(i));
                outOfOrder.Timeline().Add(copy);
            }
        }
        // Confirms that the bracket is still holding the timeline unsorted, without which the run
        // below would test nothing new. The interpretation is therefore made inside this block.
        ASSERT_FALSE(outOfOrder.View().Timeline()->InOrderAndTidied());
        const auto judged = interpreted(outOfOrder, true);
        EXPECT_EQ(judged->ErrorMessage(), QString());
        const auto expected = interpreted(inOrder, true);
        // The items are copies, so the two results are compared by content: shifts first, then the
        // kind, time and value of the items of each day.
        EXPECT_EQ(ShiftsOf(*judged->PseudoDays()), ShiftsOf(*expected->PseudoDays()));
        EXPECT_EQ(ItemsOf(*judged->PseudoDays()), ItemsOf(*expected->PseudoDays()));
    }
}

// The pseudo-days refer to the record's markers, and a window lets go of its calculation only after the
// record has changed: freeing the calculation must not reach the record's items, which may be gone.
TEST(Interpreter, ACalculationIsFreedSafelyAfterItsRecordsItemsHaveGone)
{
    // Both forms of the days are tried, the calendar days and the periods of the day
    // interpretation, as each is built in its own way.
    for (const bool day : {false, true}) {
        TRecordBuilder record;
        record.Weeks(2);
        record.Settings.Editable()->setDay(day);
        TRecordingSink sink;
        std::unique_ptr<TCalculateTelvo2bScore> calculation =
            CalculateRecord(record.View(), *record.Settings.Locked(), sink);
        ASSERT_TRUE(calculation->DataValid());
        const TPseudoDayListReadOnly &days = *calculation->PseudoDays();
        ASSERT_GT(days.Count(), 0);
        // Without event markers in the days there would be no references to the record to put to
        // the test.
        EXPECT_GT(days.getPseudoDayReadOnly(0)->Records()->EventsOnlyCount(), 0);
        // The items go first and the calculation after them. In the usual order of destruction the
        // calculation would go while the items were still there, and the case would not arise.
        record.Timeline().Clear();
        calculation.reset();
    }
}
