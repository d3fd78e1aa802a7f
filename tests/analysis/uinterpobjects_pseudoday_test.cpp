/*
 * Builds single pseudo-days from a few markers and readings and checks what is derived from them:
 * the shift, the wakings with their waking readings, the start and end dates, and the description.
 * Items are added first, then the Set methods are called, because those work from the records
 * present at that moment. A waking refers to its marker and its reading by index into the day's
 * records, so the order in which the tests add items fixes the indexes they expect. Copied days
 * have their own records but go on sharing one set of wakings.
 */
#include "pseudodaybuilder.h"

#include <gtest/gtest.h>

#include <tuple>

// Without work markers a day is rest if it has a wake-up and a bed, and blank if it is empty or
// holds just a reading. A discontinuity makes the day blank even when work was marked. A lone end
// of work at 11 gives a night and at 12 a day shift, and a lone start at 19 gives a night.
TEST(PseudoDay, ShiftFromItsMarkers)
{
    const struct
    {
        std::vector<std::pair<TelvoEventType, int>> items; // type and hour of day 0 (hours past 23 roll over)
        TelvoShiftType expected;
    } cases[] = {
        {{}, osBlank},
        {{{oeInterpretedReading, 9}}, osBlank},
        {{{oeWakeUp, 6}, {oeGoToBed, 22}}, osRest},
        {{{oeWakeUp, 6}, {oeStartWork, 8}, {oeEndWork, 16}, {oeDiscontinuity, 18}}, osBlank},
        {{{oeWakeUp, 6}, {oeStartWork, 8}, {oeEndWork, 16}}, osDay},
        {{{oeWakeUp, 6}, {oeStartWork, 7}, {oeInterpretedReading, 7}, {oeEndWork, 16}}, osDay},
        {{{oeWakeUp, 6}, {oeEndWork, 11}}, osNight},
        {{{oeWakeUp, 6}, {oeEndWork, 12}}, osDay},
        {{{oeStartWork, 14}, {oeEndWork, 22}}, osAfternoon},
        {{{oeStartWork, 14}, {oeEndWork, 26}}, osAfternoon},
        {{{oeStartWork, 14}, {oeEndWork, 28}}, osNight},
        {{{oeStartWork, 19}}, osNight},
    };
    for (const auto &c : cases) {
        // Both containers receive the same items. One is worked out by two separate calls and the
        // other by the combined one, so that the results can be compared.
        TPseudoDayContainer container, withWakings;
        TPseudoDay *day = container.Editable();
        for (const auto &[type, hour] : c.items) {
            // Hour 26 becomes 02:00 of day 1 and hour 28 becomes 04:00. For a start at 14 the
            // first end still gives an afternoon shift and the second a night shift.
            AddItem(day, type, At(hour / 24, hour % 24, 0), 400);
            AddItem(withWakings.Editable(), type, At(hour / 24, hour % 24, 0), 400);
        }
        day->SetShiftFromRecords();
        day->SetWakingData();
        EXPECT_EQ(day->Shift(), c.expected) << c.items.size();
        // The one pass finds the same shift and wakings.
        withWakings.Editable()->SetShiftAndWakingData();
        EXPECT_EQ(withWakings.Locked()->Shift(), c.expected) << c.items.size();
        EXPECT_TRUE(withWakings.Locked()->EqualTo(*day)) << c.items.size();
        // Stops the test if the counts differ, as the loop below reads both lists with one index.
        ASSERT_EQ(withWakings.Locked()->Wakings().Count(), day->Wakings().Count());
        for (int w = 0; w < day->Wakings().Count(); ++w) {
            const TWaking &one = *withWakings.Locked()->Wakings().getByIndex(w);
            const TWaking &two = *day->Wakings().getByIndex(w);
            EXPECT_EQ(std::tie(one.WIndex, one.WRIndex, one.WRAtWork),
                      std::tie(two.WIndex, two.WRIndex, two.WRAtWork));
        }
    }
}

// The limit of 90 minutes is exclusive. After waking at 06:00, a reading at 07:29:59 is the waking
// reading and one at 07:30:00 is not. Taking a hair from 07:30:00 changes nothing, since 1e-9 of a
// day is about 0.086 ms and rounds back to the full minute.
TEST(PseudoDay, WakingReadingWithinLessThanAnHourAndAHalf)
{
    // A time a hair (under a tenth of a millisecond) off the clock time counts as the whole
    // millisecond it rounds to.
    const double hair = 1e-9;
    const struct
    {
        int m, s;
        double off;
        bool waking;
    } cases[] = {{29, 0, 0, true}, {29, 59, 0, true}, {30, 0, 0, false}, {30, 0, -hair, false}};
    for (const auto &c : cases) {
        TPseudoDayContainer container;
        TPseudoDay *day = container.Editable();
        AddItem(day, oeWakeUp, At(0, 6, 0));
        AddItem(day, oeInterpretedReading, At(0, 7, c.m, c.s) + c.off, 410);
        day->SetWakingData();
        ASSERT_EQ(day->Wakings().Count(), 1);
        const TWaking &waking = *day->Wakings().getByIndex(0);
        EXPECT_EQ(waking.WRExists, c.waking) << c.m << ":" << c.s << " " << c.off;
        // The wake-up is item 0 and the reading item 1. A waking without a reading holds index -1
        // and value 0, so WRExists has to be looked at before either is used.
        EXPECT_EQ(waking.WRIndex, c.waking ? 1 : -1);
        EXPECT_EQ(waking.WakingReading, c.waking ? 410 : 0);
        EXPECT_EQ(day->AnyMissingWRs(), !c.waking);
    }
    TPseudoDayContainer empty;
    // An empty day and a waking index of -1 give -1, the same answer as for no reading found.
    EXPECT_EQ(empty.Locked()->WakingReadingIndex(-1), -1);
}

// The first waking reading, at 07:00, lies between the start of work at 06:30 and its end at
// 14:00, so it was taken at work. The second, at 20:30, comes after the end.
TEST(PseudoDay, WakingReadingAtWork)
{
    TPseudoDayContainer container;
    TPseudoDay *day = container.Editable();
    AddItem(day, oeWakeUp, At(0, 6, 0));
    AddItem(day, oeStartWork, At(0, 6, 30));
    AddItem(day, oeInterpretedReading, At(0, 7, 0), 400);
    AddItem(day, oeEndWork, At(0, 14, 0));
    AddItem(day, oeWakeUp, At(0, 20, 0));
    AddItem(day, oeInterpretedReading, At(0, 20, 30), 420);
    day->SetWakingData();
    ASSERT_EQ(day->Wakings().Count(), 2);
    EXPECT_EQ(day->Wakings().getByIndex(0)->WRAtWork, tsYes);
    EXPECT_EQ(day->Wakings().getByIndex(1)->WRAtWork, tsNo);
    EXPECT_EQ(day->Wakings().getByIndex(1)->CreatedWR, tsNo);
    // Counting from 0, item 5 is the 20:30 reading and item 3 is the end of work.
    EXPECT_TRUE(day->isWakingReadingIndex(5));
    EXPECT_FALSE(day->isWakingReadingIndex(3));
}

// With no day types set, the description opens with the date alone and gives wakings by time of
// day. The second waking, at 18:00, has no reading before bed and is reported as such.
TEST(PseudoDay, DescribesItsWakings)
{
    TPseudoDayContainer container;
    TPseudoDay *day = container.Editable();
    AddItem(day, oeWakeUp, At(0, 6, 0));
    AddItem(day, oeInterpretedReading, At(0, 6, 10), 432);
    AddItem(day, oeGoToBed, At(0, 13, 0));
    AddItem(day, oeWakeUp, At(0, 18, 0));
    AddItem(day, oeGoToBed, At(0, 23, 0));
    day->SetShiftFromRecords();
    day->SetWakingData();
    // The opening date of the description comes from this start, which is set by hand here.
    day->setStartDT(At(0, 0, 0));
    EXPECT_EQ(day->Describe(TPseudoDayTypes(), ortPEF),
              QStringLiteral(
                  "4 March 2024.\r\rPatient rested.\r\rWake up at 6:00 am, Recorded waking reading of 432 "
                  "taken at 6:10 am.\rWake up at 6:00 pm, No waking reading."));

    TPseudoDayContainer none;
    none.Editable()->setStartDT(At(0, 0, 0));
    none.Editable()->setExcluded(true);
    EXPECT_EQ(none.Locked()->Describe(TPseudoDayTypes(), ortPEF),
              QStringLiteral(
                  "4 March 2024.\r\rPatient recorded no data.\r\rSome / All readings excluded.\r\rPatient "
                  "did not wake up today."));

    // With the day types set, the heading becomes a span and the waking times carry their dates,
    // since the day now crosses midnight. The reading type chooses the number format: 432 as PEF,
    // 432.00 as FEV1.
    TPseudoDayTypes interpreted;
    interpreted.Day = true;
    interpreted.TFT = true;
    day->setEndDT(At(1, 6, 10));
    day->setDaySequence(2);
    day->setTFTPeriodLength(3);
    day->setTFTDaysUsed(2);
    const QString text = day->Describe(interpreted, ortFEV1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("4 March 12:00 am - 5 March 6:10 am.\r\r")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("Wake up at 4 March 6:00 am, Recorded waking reading of 432.00 taken at "
                                     "4 March 6:10 am.")));
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("\r\rDay Interpreted using sequence 2.\r\r252 Manipulated from a 3 day rest "
                       "period by merging 2 days.")));
}

TEST(PseudoDay, CopiesShareTheirWakings)
{
    TPseudoDayContainer source;
    AddItem(source.Editable(), oeWakeUp, At(0, 6, 0));
    AddItem(source.Editable(), oeInterpretedReading, At(0, 6, 10), 400);
    source.Editable()->SetWakingData();
    source.Editable()->setShift(osRest);

    TPseudoDayContainer copy(*source.Locked());
    EXPECT_TRUE(copy.Locked()->EqualTo(*source.Locked()));
    EXPECT_EQ(copy.Locked()->Records()->Count(), 2);
    // Records are deep copies; wakings are shared.
    copy.Editable()->Records()->getInterpretedReading(1)->setReading(450);
    // Reads the value again through the stored index and writes it into the shared waking. The
    // source's waking therefore shows 450 while the source's own reading is still 400, so updating
    // the wakings of a copy also changes those of the day it came from.
    copy.Editable()->UpdateWakingReadingFromIndex();
    EXPECT_EQ(source.Locked()->Wakings().getByIndex(0)->WakingReading, 450);
    EXPECT_EQ(source.Locked()->Records()->getInterpretedReadingReadOnly(1)->Reading(), 400);
}

// The time of day is cut off both ends. A day from 07:00 to 23:00 gets midnight of its date as
// start and the same midnight as end, not the last moment of the day.
TEST(PseudoDay, StartAndEndAreTheDatesOfItsRecords)
{
    TPseudoDayContainer container;
    AddItem(container.Editable(), oeWakeUp, At(2, 7, 0));
    AddItem(container.Editable(), oeGoToBed, At(2, 23, 0));
    container.Editable()->SetStartEndFromRecords();
    EXPECT_EQ(container.Locked()->StartDT(), At(2, 0, 0));
    EXPECT_EQ(container.Locked()->EndDT(), At(2, 0, 0));
}
