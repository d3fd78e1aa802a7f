#include "recordbuilder.h"
#include "uinterpobjects_times.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TInterpreter> Interpreted(const TTestRecord &record)
{
    auto interpreter = std::make_unique<TInterpreter>();
    interpreter->setInterpretation(*record.Settings.Locked(), record.View());
    interpreter->Interpret(record.View(), nullptr);
    return interpreter;
}

QString Shifts(const TPseudoDayListReadOnly &days)
{
    QString text;
    for (int d = 0; d < days.Count(); ++d)
        text += days.getPseudoDayReadOnly(d)->ShiftDescription().left(1);
    return text;
}

} // namespace

TEST(Interpreter, CalendarSplitMakesEmptyDaysForDatesWithoutItems)
{
    TTestRecord record;
    record.Settings.Editable()->setDay(false);
    record.Event(oeWakeUp, 0, 23, 30).Event(oeGoToBed, 2, 0, 10);
    const auto interpreter = Interpreted(record);
    const TPseudoDayListReadOnly &days = *interpreter->PseudoDays();
    ASSERT_EQ(days.Count(), 3);
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(days.getPseudoDayReadOnly(d)->StartDT(), TTestRecord::At(d, 0));
        EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), days.getPseudoDayReadOnly(d)->EndDT()),
                  QStringLiteral("23:59:59.999"));
    }
    EXPECT_EQ(days.getPseudoDayReadOnly(1)->Records()->Count(), 0);
    EXPECT_TRUE(days.CurrentDayConformity());
    EXPECT_EQ(interpreter->ErrorMessage(), QString());
}

TEST(Interpreter, ExcludedReadingsAndLeftOutExposures)
{
    for (bool excludeReadings : {false, true}) {
        TTestRecord record;
        record.Settings.Editable()->setDay(false);
        record.Settings.Editable()->setExcludeReadings(excludeReadings);
        record.Event(oeWakeUp, 0, 6).Reading(0, 7, 0, 400).Start(0, 9, 1).Event(oeEndWork, 0, 17);
        record.Event(oeGoToBed, 0, 23);
        record.Timeline.Editable()->getReading(1)->SetComment(rcsNotOK, QStringLiteral("me"),
                                                              QStringLiteral("bad"));
        const auto interpreter = Interpreted(record);
        const TPseudoDayReadOnly *day = interpreter->PseudoDays()->getPseudoDayReadOnly(0);
        EXPECT_EQ(day->Excluded(), excludeReadings);
        EXPECT_EQ(day->Records()->ReadingsOnlyCount(), excludeReadings ? 0 : 1);
        // The start of work at home is dropped with its end, but both count for the original shift.
        EXPECT_EQ(day->Shift(), osRest);
        EXPECT_EQ(day->OriginalShift(), osDay);
        EXPECT_EQ(day->AllExposures().size(), 4u);
    }
}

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
        TTestRecord record;
        record.Weeks(1);
        record.Demographic.Editable()->setMeterType(c.meter);
        record.Settings.Editable()->setReadingType(c.reading);
        record.Settings.Editable()->setLinear(c.linear);
        TInterpreter interpreter;
        interpreter.setInterpretation(*record.Settings.Locked(), record.View());
        EXPECT_EQ(interpreter.InterpretationReadOnly()->Linear(), c.expected) << c.meter;
    }

    TTestRecord outOfOrder;
    outOfOrder.Event(oeWakeUp, 0, 6).Event(oeEndWork, 0, 9).Event(oeGoToBed, 0, 23);
    outOfOrder.Settings.Editable()->setWakeBed(true);
    TInterpreter interpreter;
    interpreter.setInterpretation(*outOfOrder.Settings.Locked(), outOfOrder.View());
    EXPECT_FALSE(interpreter.InterpretationReadOnly()->Day());
    EXPECT_FALSE(interpreter.InterpretationReadOnly()->WakeBed());
}

TEST(Interpreter, FourWeeksOfDayShiftsAlternateRestAndWork)
{
    TTestRecord record;
    record.Weeks(4);
    const auto interpreter = Interpreted(record);
    EXPECT_EQ(interpreter->ErrorMessage(), QString());
    const TPseudoDayListReadOnly &days = *interpreter->PseudoDays();
    EXPECT_TRUE(days.DayTypes().Day);
    EXPECT_EQ(Shifts(days), QStringLiteral("DDDDDRRDDDDDRRDDDDDRRDDDDDRR"));
    // Every day has its waking reading; no day wakes or goes to bed after the record ends.
    for (int d = 0; d < days.Count(); ++d) {
        const TPseudoDayReadOnly *day = days.getPseudoDayReadOnly(d);
        EXPECT_FALSE(day->AnyMissingWRs()) << d;
        EXPECT_LE(DateTimeToMs(day->StartDT()), DateTimeToMs(day->EndDT())) << d;
        for (int i = 0; i < day->Records()->Count(); ++i)
            if (day->Records()->getSpirometryReadOnly(i)->IsEventMarker()) {
                EXPECT_LE(day->Records()->getSpirometryReadOnly(i)->DateTime(), TTestRecord::At(27, 23, 30))
                    << d;
            }
    }
    EXPECT_FALSE(interpreter->DayInterpreter()->WakingReadingProblem());
}

TEST(Interpreter, AFailingStepIsSwitchedOffAndTheChainRunsOn)
{
    TTestRecord record;
    record.Weeks(2);
    // Out of order on the last day: the day step refuses the record.
    record.Event(oeEndWork, 13, 12);
    TInterpreter interpreter;
    interpreter.setInterpretation(*record.Settings.Locked(), record.View());
    interpreter.Interpretation()->setDay(true);
    interpreter.Interpretation()->setWakeBed(true);
    interpreter.Interpret(record.View(), nullptr);
    EXPECT_EQ(interpreter.ErrorMessage(),
              QStringLiteral("Events must be in the correct order to perform wake-bed interpretation\r\n"
                             "Events must be in the correct order to perform day interpretation\r\n"));
    EXPECT_FALSE(interpreter.InterpretationReadOnly()->WakeBed());
    EXPECT_FALSE(interpreter.InterpretationReadOnly()->Day());
    // The wake-bed step failed with nothing; the day step copied that on.
    EXPECT_EQ(interpreter.PseudoDays()->Count(), 0);
}

TEST(Interpreter, SettingsThatCanOnlyFailAreReportedOnce)
{
    TTestRecord record;
    record.Weeks(1);
    record.Settings.Editable()->setDay(false);
    record.Settings.Editable()->setCurbReadings(true);
    record.Settings.Editable()->setCurbReadingsAt(0);
    record.Settings.Editable()->setRandomErrorAbsolute(true);
    record.Settings.Editable()->setRandomErrorAbsoluteStep(0);
    const auto interpreter = Interpreted(record);
    EXPECT_EQ(
        interpreter->ErrorMessage(),
        QStringLiteral("Error while adding a random absolute error to the readings: the step must be greater "
                       "than 0\r\nReadings can only be curbed to 1 or more a day\r\n"));
    EXPECT_FALSE(interpreter->InterpretationReadOnly()->CurbReadings());
    EXPECT_FALSE(interpreter->InterpretationReadOnly()->RandomErrorAbsolute());
    EXPECT_EQ(interpreter->PseudoDays()->getPseudoDayReadOnly(0)->Records()->ReadingsOnlyCount(), 9);
    // The next run of the same interpreter says nothing more.
    TInterpreter &again = *interpreter;
    again.Interpret(record.View(), nullptr);
    EXPECT_EQ(again.ErrorMessage(), QString());
}

TEST(Interpreter, FilterStepsChangeOnlyWhatTheyAreFor)
{
    const struct
    {
        const char *name;
        std::function<void(TInterpretation *)> set;
        QString shifts;
        int readingsOfFirstDay;
    } cases[] = {
        {"none", [](TInterpretation *) {}, QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"curb rest", [](TInterpretation *s) { s->setCurbLongRest(true), s->setCurbLongRestAt(1); },
         QStringLiteral("DDDDDRDDDDDR"), 9},
        {"left curb work",
         [](TInterpretation *s) { s->setLeftCurbLongWork(true), s->setLeftCurbLongWorkAt(2); },
         QStringLiteral("DDRRDDRR"), 9},
        {"curb work days", [](TInterpretation *s) { s->setCurbWorkDays(true), s->setCurbWorkDaysAt(3); },
         QStringLiteral("DDDRRRR"), 9},
        {"curb rest days", [](TInterpretation *s) { s->setCurbRestDays(true), s->setCurbRestDaysAt(1); },
         QStringLiteral("DDDDDRDDDDD"), 9},
        {"trim long offs",
         [](TInterpretation *s) {
             s->setLeftTrimLongOffs(true), s->setLeftTrimLongOffsAt(1), s->setLongOffLength(3);
         },
         QStringLiteral("DDDDDRRDDDDDRR"), 9},
        {"few readings",
         [](TInterpretation *s) {
             s->setExcludeDaysWithFewReadings(true), s->setExcludeDaysWithFewReadingsAt(10);
         },
         QString(), 0},
        {"curb readings", [](TInterpretation *s) { s->setCurbReadings(true), s->setCurbReadingsAt(3); },
         QStringLiteral("DDDDDRRDDDDDRR"), 3},
        {"curb randomly",
         [](TInterpretation *s) { s->setCurbReadingsRandomly(true), s->setCurbReadingsRandomlyAt(4); },
         QStringLiteral("DDDDDRRDDDDDRR"), 4},
    };
    for (const auto &c : cases) {
        TTestRecord record;
        record.Weeks(2);
        record.Settings.Editable()->setDay(false);
        c.set(record.Settings.Editable());
        const auto interpreter = Interpreted(record);
        EXPECT_EQ(interpreter->ErrorMessage(), QString()) << c.name;
        EXPECT_EQ(Shifts(*interpreter->PseudoDays()), c.shifts) << c.name;
        if (interpreter->PseudoDays()->Count() > 0) {
            EXPECT_EQ(interpreter->PseudoDays()->getPseudoDayReadOnly(0)->Records()->ReadingsOnlyCount(),
                      c.readingsOfFirstDay)
                << c.name;
        }
    }
}
