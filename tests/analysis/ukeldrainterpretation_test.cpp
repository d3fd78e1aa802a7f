/*
 * Runs small diaries of markers and readings through the interpretation and checks the periods,
 * explanations and waking readings that come out. TDiary appends items in call order, Interpret
 * processes them, and PeriodOf and TypesOf pick results by Sequence, the number of the rule behind
 * a period or note. Event indexes count markers and not readings, so a rest day takes two and a
 * work day with one shift four. Several tests put a time just on either side of a limit. The last
 * test leaves diaries aside and compares two list searches with std::lower_bound.
 */
#include "analysis/ukeldrainterpretation.h"

#include "analysis/uinterpobjects_times.h"
#include "foundation/dates.h"
#include "support/testdates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Working items written as a diary: days count from Monday 4 March 2024.
class TDiary
{
public:
    // The calls chain, and items stand in the order of the calls: nothing here sorts them by time,
    // so a diary has to be written in the order its events happened.
    TDiary &Wake(int day, int h, int m = 0) { return Add(oeWakeUp, day, h, m); }
    TDiary &Start(int day, int h, int m = 0) { return Add(oeStartWork, day, h, m); }
    TDiary &End(int day, int h, int m = 0) { return Add(oeEndWork, day, h, m); }
    TDiary &Bed(int day, int h, int m = 0) { return Add(oeGoToBed, day, h, m); }
    TDiary &Break(int day, int h, int m = 0) { return Add(oeDiscontinuity, day, h, m); }
    TDiary &Read(int day, int h, int m, float value)
    {
        // Add has to run first, because the value goes to the item it has just put at the back.
        Add(oeInterpretedReading, day, h, m);
        Items.back().Reading = value;
        return *this;
    }
    // Wake 06:00 with a waking reading at 06:10, readings at 12:00 and 18:00, bed 22:00.
    TDiary &RestDay(int day, float waking = 500)
    {
        // The reading at 06:10 lies within 90 minutes of waking and so can be the waking reading,
        // while the one at 12:00 is six hours late. Tests that need a day without a waking reading
        // write the day out and omit the early one.
        return Wake(day, 6).Read(day, 6, 10, waking).Read(day, 12, 0, 480).Read(day, 18, 0, 470).Bed(day, 22);
    }
    // As a rest day with work from 08:00 to 16:00.
    TDiary &WorkDay(int day, float waking = 450)
    {
        return Wake(day, 6)
            .Read(day, 6, 10, waking)
            .Start(day, 8)
            .Read(day, 12, 0, 430)
            .End(day, 16)
            .Read(day, 18, 0, 420)
            .Bed(day, 22);
    }

    std::vector<TWorkingItem> Items;

private:
    TDiary &Add(TelvoEventType type, int day, int h, int m)
    {
        TWorkingItem item;
        item.Type = type;
        item.DT = At(day, h, m);
        // The position in the diary, taken before the item is added, so the first item gets 0. An
        // item the interpretation creates itself has -1 here instead.
        item.Source = static_cast<int>(Items.size());
        Items.push_back(item);
        return *this;
    }
};

TKeldraInterpretation Interpret(const TDiary &diary)
{
    TKeldraInterpretation keldra;
    keldra.InterpretItems(diary.Items);
    return keldra;
}

// The explanations as "sequence type" pairs, in list order.
std::vector<std::pair<int, int>> Notes(const TKeldraInterpretation &keldra)
{
    std::vector<std::pair<int, int>> notes;
    for (int i = 0; i < keldra.Explanations().Count(); ++i)
        notes.push_back(
            {keldra.Explanations().getByIndex(i)->Sequence, keldra.Explanations().getByIndex(i)->ExpType});
    return notes;
}

} // namespace

TEST(DayInterpretation, ClosingMarkersFollowTheLastMarker)
{
    TDiary diary;
    diary.Wake(0, 7).Read(0, 7, 10, 400).Bed(0, 23);
    const TKeldraInterpretation keldra = Interpret(diary);
    // The diary has one W and one B; the second pair is added by the interpretation. The closing
    // wake-up comes 8 hours after the bed marker, 23:00 to 07:00, and the closing bed marker
    // another 8 hours later, at 15:00.
    EXPECT_EQ(EventString(keldra.EventData()), QStringLiteral("RWBWB"));
    const auto &list = keldra.WorkingList();
    ASSERT_EQ(list.size(), 4u); // the first waking reading is gone
    EXPECT_TRUE(list[2].Closing);
    EXPECT_EQ(DateTimeToDMYHMS(list[2].DT), DateTimeToDMYHMS(At(1, 7, 0)));
    EXPECT_EQ(DateTimeToDMYHMS(list[3].DT), DateTimeToDMYHMS(At(1, 15, 0)));
}

TEST(DayInterpretation, FirstWakingReadingIsAlwaysLost)
{
    TDiary diary;
    diary.RestDay(0).RestDay(1, 510);
    const TKeldraInterpretation keldra = Interpret(diary);
    // Nothing comes before the first wake-up, so whether it followed work stays tsNotSure, and its
    // 06:10 reading is dropped, leaving -1 as the value. Day 0 takes events 0 and 1, which makes
    // event 2 the wake-up of day 1; it follows a day without work, hence tsNo.
    const TEventData &first = *keldra.EventData().getByIndex(0);
    EXPECT_EQ(first.WakingFromWork, tsNotSure);
    EXPECT_FALSE(first.WakingReadingExists);
    EXPECT_EQ(first.WakingReading, -1);
    const TEventData &second = *keldra.EventData().getByIndex(2);
    EXPECT_EQ(second.WakingFromWork, tsNo);
    EXPECT_TRUE(second.WakingReadingExists);
    EXPECT_FALSE(second.WakingReadingCreated);
    EXPECT_EQ(second.WakingReading, 510);
}

TEST(DayInterpretation, MissingWakingReadingBorrowsFromTheNearestDonor)
{
    // Rest days 0 to 4; day 2 has no waking reading. Its donors are days 1 and 3 (or 4).
    const struct
    {
        int nextDonorDay; // the next rest day with a waking reading
        float expected;
    } cases[] = {{3, 530}, {4, 510}};
    // With day 3 available, days 1 and 3 are equally far from day 2 and the later one wins, giving
    // 530. When day 3 lacks a reading too, day 1 is one day away and day 4 two, so 510 is taken.
    // Day 0 is no donor, as the first waking reading is lost.
    for (const auto &c : cases) {
        TDiary diary;
        diary.RestDay(0).RestDay(1, 510);
        diary.Wake(2, 6).Read(2, 12, 0, 480).Bed(2, 22);
        if (c.nextDonorDay == 3)
            diary.RestDay(3, 530).RestDay(4, 540);
        else
            diary.Wake(3, 6).Read(3, 12, 0, 480).Bed(3, 22).RestDay(4, 540);
        const TKeldraInterpretation keldra = Interpret(diary);
        const TEventData &wake = *keldra.EventData().getByIndex(4);
        EXPECT_TRUE(wake.WakingReadingCreated) << c.nextDonorDay;
        EXPECT_EQ(wake.WakingReading, c.expected) << c.nextDonorDay;
        // WakingReadingIndex points into the working list, which holds readings as well as
        // markers. The created item stands one second after the wake-up, at 06:00:01, so it sorts
        // behind its marker.
        const TWorkingItem &created = keldra.WorkingList()[wake.WakingReadingIndex];
        EXPECT_TRUE(created.Created);
        EXPECT_EQ(created.Source, -1);
        EXPECT_EQ(DateTimeToDMYHMS(created.DT), DateTimeToDMYHMS(At(2, 6, 0, 1)));
        EXPECT_FALSE(keldra.WakingReadingProblem());
    }
}

TEST(DayInterpretation, WithoutADonorTheWakingReadingIsAProblem)
{
    TDiary diary;
    diary.RestDay(0).WorkDay(1).Wake(2, 6).Read(2, 12, 0, 400).Bed(2, 22);
    const TKeldraInterpretation keldra = Interpret(diary);
    // Day 2 wakes from work; no other day after work has a recorded waking reading.
    EXPECT_TRUE(keldra.WakingReadingProblem());
    // Wakings after work and after rest are judged apart. Day 1 woke from a rest day with a
    // reading of 450, so the rest side has a donor, but that value may not fill day 2, which
    // follows work.
    EXPECT_TRUE(keldra.NoWorkWakingReadings());
    EXPECT_FALSE(keldra.NoRestWakingReadings());
}

TEST(DayInterpretation, RestBeforeWorkAfterARestDay)
{
    TDiary diary;
    diary.RestDay(0).Wake(1, 6).Read(1, 6, 15, 500).Start(1, 14).Read(1, 15, 0, 480).End(1, 20).Bed(1, 23);
    diary.RestDay(2); // a donor for the work day's closing waking
    const TKeldraInterpretation keldra = Interpret(diary);
    const TDayPeriod *rest = nullptr;
    for (const TDayPeriod &p : keldra.Periods())
        if (p.Sequence == 1)
            rest = &p;
    ASSERT_NE(rest, nullptr);
    // The rest starts at the wake-up itself and stops one millisecond before work at 14:00, so the
    // two do not share an instant. At 8 hours it falls in the band that is built with a note.
    // ClosingWake 2 is day 1's own wake-up.
    EXPECT_EQ(rest->Shift, osRest);
    EXPECT_NEAR(rest->StartDT, At(1, 6, 0), 1e-9);
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), rest->EndDT), QStringLiteral("13:59:59.999"));
    EXPECT_EQ(rest->ClosingWake, 2);
    const auto notes = Notes(keldra);
    EXPECT_NE(std::find(notes.begin(), notes.end(), std::make_pair(1, static_cast<int>(etKeptIn))),
              notes.end());
}

TEST(DayInterpretation, RestBeforeWorkAfterARestDayAtItsLengthBands)
{
    // start of work after waking at 06:00: the gap decides.
    const struct
    {
        // Counted from 06:00, a gap under 6 h 30 min gives nothing, and one from 6 h 30 min to 7 h
        // 30 min inclusive gives only a note that the rest is left out. Above that and up to 8 h
        // 30 min inclusive the period is built with a note, and a longer one is built without.
        int h, m;
        bool built;
        std::vector<int> types;
    } cases[] = {
        {12, 29, false, {}},        {12, 30, false, {etLeftOut}}, {13, 30, false, {etLeftOut}},
        {13, 31, true, {etKeptIn}}, {14, 30, true, {etKeptIn}},   {14, 31, true, {}},
    };
    for (const auto &c : cases) {
        TDiary diary;
        diary.RestDay(0)
            .Wake(1, 6)
            .Read(1, 6, 15, 500)
            .Start(1, c.h, c.m)
            .Read(1, 15, 0, 480)
            .End(1, 21)
            .Bed(1, 23);
        const TKeldraInterpretation keldra = Interpret(diary);
        int built = 0;
        // The comparison adds 0 or 1, so a period built twice would give 2 and fail as well.
        for (const TDayPeriod &p : keldra.Periods())
            built += p.Sequence == 1;
        EXPECT_EQ(built, c.built ? 1 : 0) << c.h << ":" << c.m;
        std::vector<int> types;
        for (const auto &note : Notes(keldra))
            if (note.first == 1)
                types.push_back(note.second);
        EXPECT_EQ(types, c.types) << c.h << ":" << c.m;
    }
}

TEST(DayInterpretation, RestBeforeWorkAfterAWorkDayStartsAtTheCutOff)
{
    // W S E B W S: work 08:00-17:00, next day waking 06:00 (reading 06:10) and work from 15:00.
    TDiary diary;
    diary.RestDay(0, 520).RestDay(1, 530);
    // Work starting at 08:00 on day 2 puts the cut-off 24 hours later, at 08:00 on day 3. The rest
    // before the next work then runs from 08:00 and not from the wake-up at 06:00: 7 hours up to
    // 15:00, short of the 9 h 30 min asked for.
    diary.Wake(2, 6).Read(2, 6, 10, 500).Start(2, 8).Read(2, 12, 0, 480).End(2, 17).Bed(2, 23);
    diary.Wake(3, 6).Read(3, 6, 10, 470).Read(3, 12, 0, 470).Start(3, 15).End(3, 23).Bed(3, 23, 30);
    const TKeldraInterpretation keldra = Interpret(diary);
    std::vector<const TExplanationObject *> rule5;
    for (int i = 0; i < keldra.Explanations().Count(); ++i)
        if (keldra.Explanations().getByIndex(i)->Sequence == 5)
            rule5.push_back(keldra.Explanations().getByIndex(i));
    // Two notes are due, in this order: why the rest is missing, then which marker could be moved
    // to get it. The size is asserted first because the lines below index both.
    ASSERT_EQ(rule5.size(), 2u);
    EXPECT_EQ(rule5[0]->ExpType, etLeftOut);
    EXPECT_NEAR(rule5[0]->StartDate, At(3, 8, 0), 1e-9);
    EXPECT_TRUE(
        rule5[0]->Explanation.contains(QStringLiteral("To be included it must be 9 hours and 30 minutes")));
    EXPECT_EQ(rule5[1]->ExpType, etComplexExcluded);
    // Day 3 is 7 March. The suggested 18:00 lies ten hours after the 08:00 cut-off, past the 9 h
    // 30 min limit.
    EXPECT_TRUE(rule5[1]->Explanation.endsWith(QStringLiteral("at 07/03/2024 14:59 to 07/03/2024 18:00")));
    // Rule 4 built the work period of day 2, ending before the cut-off of day 3.
    bool work = false;
    for (const TDayPeriod &p : keldra.Periods())
        if (p.Sequence == 4) {
            work = true;
            EXPECT_EQ(p.Shift, osDay);
            EXPECT_NEAR(p.StartDT, At(2, 8, 0), 1e-9);
            // The work period stops one second before the cut-off, which leaves 08:00:00 itself to
            // whatever follows. The tolerance of 1e-9 day is under a tenth of a millisecond, so a
            // slip of one second would be caught.
            EXPECT_NEAR(p.EndDT, At(3, 7, 59, 59), 1e-9);
        }
    EXPECT_TRUE(work);
}

TEST(DayInterpretation, AFourWeekDiaryAlternatesRestAndWork)
{
    // Rest Saturday and Sunday, work Monday to Friday 08:00-16:00.
    TDiary diary;
    // Day 0 is a Monday, so the record opens with a work day and ends on a Sunday. The waking
    // readings differ by weekday: 440 to 444 on work days, 525 and 526 at the weekend.
    for (int day = 0; day < 28; ++day) {
        const int weekday = day % 7; // 0 Monday
        if (weekday < 5)
            diary.WorkDay(day, 440 + weekday);
        else
            diary.RestDay(day, 520 + weekday);
    }
    const TKeldraInterpretation keldra = Interpret(diary);
    EXPECT_FALSE(keldra.WakingReadingProblem());
    int rest = 0, work = 0;
    for (const TDayPeriod &p : keldra.Periods()) {
        if (p.Shift == osRest)
            ++rest;
        if (p.Shift == osDay)
            ++work;
    }
    // Four weeks of five work days must give exactly 20 work periods, the first day included even
    // though its waking reading is lost. For the eight weekend days only a lower bound is set.
    EXPECT_EQ(work, 20);
    EXPECT_GE(rest, 7);
    // Periods never overlap once sorted.
    const auto &periods = keldra.Periods();
    // Neighbouring starts are compared in whole milliseconds and must rise strictly, so two
    // periods with the same start fail. Beginning at 1 keeps i - 1 valid, and an empty list runs
    // no step.
    for (size_t i = 1; i < periods.size(); ++i)
        EXPECT_LT(DateTimeToMs(periods[i - 1].StartDT), DateTimeToMs(periods[i].StartDT)) << i;
}

TEST(DayInterpretation, TwoShiftsInOneWakingDay)
{
    TDiary diary;
    diary.RestDay(0, 520).RestDay(1, 530);
    diary.Wake(2, 6)
        .Read(2, 6, 10, 500)
        .Start(2, 8)
        .End(2, 11)
        .Start(2, 13)
        .Read(2, 14, 0, 480)
        .End(2, 17)
        .Bed(2, 22);
    diary.RestDay(3, 525).RestDay(4, 535);
    const TKeldraInterpretation keldra = Interpret(diary);
    // Day 2 has S, E, S and E between waking and bed, which makes 4 the largest count and lets the
    // search try two pairs. The whole waking day becomes one work period starting with the first
    // shift at 08:00, not the second at 13:00.
    EXPECT_EQ(keldra.MaxEventsBetweenWB(), 4);
    bool work = false;
    for (const TDayPeriod &p : keldra.Periods())
        if (p.Sequence == 7) {
            work = true;
            EXPECT_EQ(p.Shift, osDay);
            EXPECT_NEAR(p.StartDT, At(2, 8, 0), 1e-9);
        }
    EXPECT_TRUE(work);
}

TEST(DayInterpretation, DiscontinuityMakesABlankPeriod)
{
    TDiary diary;
    // The break at 12:00 on day 2 spoils the whole waking day, although its waking reading is
    // there. The blank period runs from that wake-up to the next one, 06:00 to 06:00, and is
    // marked Empty.
    diary.RestDay(0).RestDay(1, 510).Wake(2, 6).Read(2, 6, 10, 500).Break(2, 12).Bed(2, 22).RestDay(3, 520);
    const TKeldraInterpretation keldra = Interpret(diary);
    bool blank = false;
    for (const TDayPeriod &p : keldra.Periods())
        if (p.Sequence == 9) {
            blank = true;
            EXPECT_EQ(p.Shift, osBlank);
            EXPECT_TRUE(p.Empty);
            EXPECT_NEAR(p.StartDT, At(2, 6, 0), 1e-9);
            EXPECT_NEAR(p.EndDT, At(3, 6, 0), 1e-9);
        }
    EXPECT_TRUE(blank);
}

namespace {

const TDayPeriod *PeriodOf(const TKeldraInterpretation &keldra, int sequence)
{
    // Gives the first match in list order, or nullptr if the rule built nothing. The pointer leads
    // into the interpretation's own list, so keldra has to outlive it. Where a rule can build
    // several periods, a test that needs a later one collects them itself.
    for (const TDayPeriod &p : keldra.Periods())
        if (p.Sequence == sequence)
            return &p;
    return nullptr;
}

std::vector<int> TypesOf(const TKeldraInterpretation &keldra, int sequence)
{
    // List order is kept, so the vectors expected below fix the order of a rule's notes as well as
    // their kinds. An empty vector means that the rule stayed silent.
    std::vector<int> types;
    for (const auto &note : Notes(keldra))
        if (note.first == sequence)
            types.push_back(note.second);
    return types;
}

} // namespace

TEST(DayInterpretation, RestDaysAtTheStartAndInTheMiddle)
{
    TDiary diary;
    diary.RestDay(0).RestDay(1, 510).RestDay(2, 520);
    const TKeldraInterpretation keldra = Interpret(diary);
    const TDayPeriod *first = PeriodOf(keldra, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Shift, osRest);
    // The first waking reading is gone, so the day starts a second after the wake-up.
    EXPECT_NEAR(first->StartDT, At(0, 6, 0, 1), 1e-9);
    EXPECT_NEAR(first->EndDT, At(1, 6, 10), 1e-9);
    const TDayPeriod *middle = PeriodOf(keldra, 2);
    ASSERT_NE(middle, nullptr);
    // The day before ended at the reading of 06:10:00, so this one starts a second later and that
    // reading belongs to one period only. ClosingWake 4 is the wake-up of day 2, whose reading
    // ends the period.
    EXPECT_NEAR(middle->StartDT, At(1, 6, 10, 1), 1e-9);
    EXPECT_NEAR(middle->EndDT, At(2, 6, 10), 1e-9);
    EXPECT_EQ(middle->ClosingWake, 4);
}

TEST(DayInterpretation, WakingReadingWindowIsInclusive)
{
    // A hair (under a tenth of a millisecond) off the clock time counts as the millisecond it rounds to.
    const double hair = 1e-9;
    const struct
    {
        // Waking is at 06:00, so the 90 minutes end at 07:30:00. That moment still counts and
        // 07:30:01 does not, while a time that rounds to 07:30:00.000 is treated as equal to it.
        int m, s;
        double off;
        bool waking;
    } cases[] = {{29, 59, 0, true}, {30, 0, 0, true}, {30, 1, 0, false}, {30, 0, hair, true}};
    for (const auto &c : cases) {
        TDiary diary;
        diary.RestDay(0);
        diary.Wake(1, 6).Read(1, 7, c.m, 505).Bed(1, 22);
        // Read takes no seconds, so the time is set afterwards. The reading is the last item but
        // one, because the bed marker was added behind it.
        diary.Items[diary.Items.size() - 2].DT = At(1, 7, c.m, c.s) + c.off;
        const TKeldraInterpretation keldra = Interpret(diary);
        EXPECT_EQ(keldra.EventData().getByIndex(2)->WakingReadingExists, c.waking)
            << c.m << ":" << c.s << " " << c.off;
    }
}

TEST(DayInterpretation, RestBeforeWorkAtTheStartGetsACreatedRestWakingReading)
{
    TDiary diary;
    diary.Wake(0, 6).Read(0, 6, 10, 470).Read(0, 12, 0, 460).Start(0, 15).Read(0, 18, 0, 450).End(0, 23);
    diary.Bed(0, 23, 30).RestDay(1, 480).RestDay(2, 530);
    const TKeldraInterpretation keldra = Interpret(diary);
    const TDayPeriod *rest = PeriodOf(keldra, 6);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->Shift, osRest);
    EXPECT_TRUE(rest->HasCreatedValue);
    EXPECT_EQ(rest->CreatedValue, 530); // day 2 is the only waking after a rest day
    EXPECT_NEAR(rest->StartDT, At(0, 6, 0, 1), 1e-9);
    // From 06:00:01 to 15:00 is almost nine hours, long enough to need no note about length. The
    // single note tells that the waking reading was created; day 1's 480 was no candidate, since
    // that waking followed work.
    EXPECT_EQ(TypesOf(keldra, 6), (std::vector<int>{etComplexCreated}));
}

TEST(DayInterpretation, RestBeforeWorkWithoutARestWakingReadingIsLeftOut)
{
    TDiary diary;
    diary.Wake(0, 6).Read(0, 6, 10, 470).Start(0, 15).Read(0, 18, 0, 450).End(0, 23).Bed(0, 23, 30);
    // Every later wake-up follows a work day, so there is no rest waking reading to borrow. The
    // rest of nearly nine hours is left out for that reason and not for its length.
    diary.WorkDay(1).WorkDay(2);
    const TKeldraInterpretation keldra = Interpret(diary);
    EXPECT_EQ(PeriodOf(keldra, 6), nullptr);
    ASSERT_EQ(TypesOf(keldra, 6), (std::vector<int>{etLeftOut}));
    for (int i = 0; i < keldra.Explanations().Count(); ++i) {
        const TExplanationObject *note = keldra.Explanations().getByIndex(i);
        if (note->Sequence == 6) {
            EXPECT_TRUE(note->Explanation.contains(QStringLiteral("Created. Make")));
        }
    }
}

TEST(DayInterpretation, EveningRestAfterWorkAtTheBedBands)
{
    // Work day 2 ends at 16:00, so the evening rest of day 3 starts at the cut-off, 08:00.
    const struct
    {
        // Measured from 08:00 to bed, under 2 h 30 min gives no note from this rule, under 3 h 30
        // min a left-out note, under 4 h 30 min a period with a note, and anything longer a period
        // alone. Here a limit belongs to the band above it: 11:30:00.000 is already built, whereas
        // for the rest before work exactly 7 h 30 min is still left out.
        int h, m, s, ms;
        bool built;
        std::vector<int> types;
    } cases[] = {
        {10, 29, 59, 999, false, {}},          {10, 30, 0, 0, false, {etLeftOut}},
        {11, 29, 59, 999, false, {etLeftOut}}, {11, 30, 0, 0, true, {etKeptIn}},
        {12, 29, 59, 999, true, {etKeptIn}},   {12, 30, 0, 0, true, {}},
    };
    for (const auto &c : cases) {
        TDiary diary;
        diary.RestDay(0, 500).RestDay(1, 510).WorkDay(2);
        diary.Wake(3, 6).Read(3, 6, 10, 440).Bed(3, c.h, c.m);
        // Bed takes hours and minutes only, so seconds and milliseconds are set on the last item
        // before the next day is added behind it.
        diary.Items.back().DT = At(3, c.h, c.m, c.s, c.ms);
        diary.RestDay(4, 520).RestDay(5, 530);
        const TKeldraInterpretation keldra = Interpret(diary);
        const TDayPeriod *rest = PeriodOf(keldra, 8);
        EXPECT_EQ(rest != nullptr, c.built) << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
        if (rest) {
            EXPECT_NEAR(rest->StartDT, At(3, 8, 0), 1e-9);
            EXPECT_NEAR(rest->EndDT, At(4, 6, 10), 1e-9);
        }
        EXPECT_EQ(TypesOf(keldra, 8), c.types) << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
    }
}

TEST(DayInterpretation, WorkFollowedByRestEndsAtTheCutOff)
{
    TDiary diary;
    diary.RestDay(0, 500).RestDay(1, 510).WorkDay(2).RestDay(3, 440).RestDay(4, 520);
    const TKeldraInterpretation keldra = Interpret(diary);
    const TDayPeriod *work = PeriodOf(keldra, 7);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->Shift, osDay);
    EXPECT_NEAR(work->StartDT, At(2, 8, 0), 1e-9);
    // The waking reading of day 3, at 06:10, comes before the cut-off at 08:00, so it lies inside
    // the work period, which runs on to a second before the cut-off. Event 8 is that day's
    // wake-up: two rest days take 0 to 3 and the work day 4 to 7.
    EXPECT_NEAR(work->EndDT, At(3, 7, 59, 59), 1e-9);
    EXPECT_EQ(work->ClosingWake, 8);
}

TEST(DayInterpretation, LostRestDayIsExplainedOnly)
{
    TDiary diary;
    diary.RestDay(0, 500).RestDay(1, 510).WorkDay(2);
    // Bed at 10:00 is two hours after the cut-off, below the 2 h 30 min at which the evening rest
    // rule begins to leave notes. The lost day is reported under Sequence 0 instead, from the
    // cut-off to the start of work on day 4.
    diary.Wake(3, 6).Read(3, 6, 10, 440).Bed(3, 10);
    diary.WorkDay(4).RestDay(5, 520).RestDay(6, 530);
    const TKeldraInterpretation keldra = Interpret(diary);
    for (const TDayPeriod &p : keldra.Periods())
        EXPECT_FALSE(p.Sequence == 8 && DateOf(p.StartDT) == DateOf(At(3, 0, 0)));
    const TExplanationObject *lost = nullptr;
    for (int i = 0; i < keldra.Explanations().Count(); ++i)
        if (keldra.Explanations().getByIndex(i)->Sequence == 0)
            lost = keldra.Explanations().getByIndex(i);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->ExpType, etComplexExcluded);
    EXPECT_NEAR(lost->StartDate, At(3, 8, 0), 1e-9);
    EXPECT_NEAR(lost->EndDate, At(4, 8, 0), 1e-9);
    // Moving bed to 12:00 would make four hours after the cut-off, enough for the evening rest to
    // be built. The other way is to move the next wake-up back by six hours, from 06:00 to
    // midnight.
    EXPECT_TRUE(lost->Explanation.endsWith(QStringLiteral(
        "bed marker at 07/03/2024 10:00 to 07/03/2024 12:00 or move the wake marker and associated waking "
        "reading at 08/03/2024 06:00 to 08/03/2024 00:00")));
}

TEST(DayInterpretation, RestBeforeWorkAfterAWorkDayAtItsLengthBands)
{
    // Work 08:00-17:00 on day 2, so the rest of day 3 starts at the cut-off, 08:00; the next start of
    // work decides the gap. A rest waking reading (day 1's) is at hand.
    const struct
    {
        // From the cut-off at 08:00 the limits are 4 h 30 min, 9 h 30 min and 10 h 30 min: 17:30
        // is still left out and 17:31 is built. Every built case also has the created note,
        // because day 3 woke from work and its own 470 cannot open a rest period.
        int h, m;
        bool built;
        std::vector<int> types;
    } cases[] = {
        {12, 29, false, {}},
        {12, 30, false, {etLeftOut, etComplexExcluded}},
        {17, 30, false, {etLeftOut, etComplexExcluded}},
        {17, 31, true, {etKeptIn, etComplexCreated}},
        {18, 30, true, {etKeptIn, etComplexCreated}},
        {18, 31, true, {etComplexCreated}},
    };
    for (const auto &c : cases) {
        TDiary diary;
        diary.RestDay(0, 520).RestDay(1, 530);
        diary.Wake(2, 6).Read(2, 6, 10, 500).Start(2, 8).Read(2, 12, 0, 480).End(2, 17).Bed(2, 23);
        diary.Wake(3, 6).Read(3, 6, 10, 470).Read(3, 12, 0, 470).Start(3, c.h, c.m).End(3, 23).Bed(3, 23, 30);
        const TKeldraInterpretation keldra = Interpret(diary);
        const TDayPeriod *rest = PeriodOf(keldra, 5);
        EXPECT_EQ(rest != nullptr, c.built) << c.h << ":" << c.m;
        if (rest) {
            EXPECT_EQ(rest->Shift, osRest);
            EXPECT_NEAR(rest->StartDT, At(3, 8, 0), 1e-9);
            EXPECT_TRUE(rest->HasCreatedValue);
            EXPECT_EQ(rest->CreatedValue, 500); // day 2 woke from a rest day
        }
        EXPECT_EQ(TypesOf(keldra, 5), c.types) << c.h << ":" << c.m;
    }
}

TEST(DayInterpretation, RestBeforeWorkAtTheStartOrAfterABreakAtItsLengthBands)
{
    // The first waking reading is lost, so the rest runs from a second after waking at 06:00 to the
    // start of work; after a discontinuity the waking day's reading is as doubtful.
    const struct
    {
        // The rest starts at 06:00:01, so the seconds matter: 12:30:00 is one second short of 6 h
        // 30 min and gives nothing, while 12:30:01 reaches it. Likewise 13:30:01 is exactly 7 h 30
        // min and left out, and 13:30:02 is built.
        bool afterBreak;
        int h, m, s;
        bool built;
        std::vector<int> types;
    } cases[] = {
        {false, 12, 30, 0, false, {}},
        {false, 12, 30, 1, false, {etLeftOut, etComplexExcluded}},
        {false, 13, 30, 1, false, {etLeftOut, etComplexExcluded}},
        {false, 13, 30, 2, true, {etKeptIn, etComplexCreated}},
        {false, 14, 30, 1, true, {etKeptIn, etComplexCreated}},
        {false, 14, 30, 2, true, {etComplexCreated}},
        {true, 13, 30, 1, false, {etLeftOut, etComplexExcluded}},
        {true, 14, 30, 2, true, {etComplexCreated}},
    };
    for (const auto &c : cases) {
        TDiary diary;
        const int day = c.afterBreak ? 2 : 0;
        if (c.afterBreak)
            diary.RestDay(0, 500).Wake(1, 6).Read(1, 6, 10, 505).Break(1, 12).Bed(1, 22);
        diary.Wake(day, 6).Read(day, 6, 10, 470).Read(day, 9, 0, 460).Start(day, c.h, c.m);
        // The start of work is still the last item here. The line has to stay ahead of the Read
        // below, or it would change the time of the wrong item.
        diary.Items.back().DT = At(day, c.h, c.m, c.s);
        diary.Read(day, 18, 0, 450).End(day, 23).Bed(day, 23, 30);
        diary.RestDay(day + 1, 480).RestDay(day + 2, 530);
        const TKeldraInterpretation keldra = Interpret(diary);
        const TDayPeriod *rest = PeriodOf(keldra, 6);
        EXPECT_EQ(rest != nullptr, c.built) << c.afterBreak << " " << c.h << ":" << c.m << ":" << c.s;
        if (rest) {
            EXPECT_NEAR(rest->StartDT, At(day, 6, 0, 1), 1e-9);
            EXPECT_TRUE(rest->HasCreatedValue);
            // The nearest waking after a rest day: day 1's before the break, else day 2's.
            EXPECT_EQ(rest->CreatedValue, c.afterBreak ? 505 : 530);
        }
        EXPECT_EQ(TypesOf(keldra, 6), c.types) << c.afterBreak << " " << c.h << ":" << c.m << ":" << c.s;
    }
}

TEST(DayInterpretation, RestDayAfterABreak)
{
    TDiary diary;
    diary.RestDay(0).Wake(1, 6).Read(1, 6, 10, 505).Break(1, 12).Bed(1, 22).RestDay(2, 510).RestDay(3, 520);
    const TKeldraInterpretation keldra = Interpret(diary);
    // D B W B W: the rest day of day 2, whose waking reading is as doubtful as the break.
    std::vector<const TDayPeriod *> rests;
    for (const TDayPeriod &p : keldra.Periods())
        if (p.Sequence == 3)
            rests.push_back(&p);
    ASSERT_EQ(rests.size(), 2u); // the first at the start of the record
    // Day 2 does have a reading at 06:10, yet the period starts a second after waking, as at the
    // start of the record. It still closes in the normal way, at the waking reading of day 3.
    EXPECT_NEAR(rests[1]->StartDT, At(2, 6, 0, 1), 1e-9);
    EXPECT_NEAR(rests[1]->EndDT, At(3, 6, 10), 1e-9);
    EXPECT_EQ(rests[1]->Shift, osRest);
}

TEST(DayInterpretation, UnusualLengthIsNotedOnTheBuiltPeriod)
{
    // A rest day from 06:10 to a waking reading at 13:10 the next day; a work period cut short by the
    // next start of work at 13:00 the same day.
    TDiary longRest;
    // The period runs from 06:10:01 on day 1 to 13:10 on day 2, about 31 hours. It is built all
    // the same and only gets a note.
    longRest.RestDay(0).RestDay(1, 510).Wake(2, 13).Read(2, 13, 10, 520).Bed(2, 23).RestDay(3, 515);
    const TKeldraInterpretation rest = Interpret(longRest);
    ASSERT_NE(PeriodOf(rest, 2), nullptr);
    EXPECT_NEAR(PeriodOf(rest, 2)->EndDT, At(2, 13, 10), 1e-9);
    EXPECT_EQ(TypesOf(rest, 2), (std::vector<int>{etUnusuallyLong}));

    TDiary shortWork;
    shortWork.RestDay(0, 500).RestDay(1, 510);
    // The cut-off for work begun at 08:00 would be 08:00 the next day, but work starts again at
    // 13:00 the same day. The earlier of the two ends the period, one second before it, which
    // leaves about five hours.
    shortWork.Wake(2, 6).Read(2, 6, 10, 450).Start(2, 8).End(2, 10).Bed(2, 11);
    shortWork.Wake(2, 12)
        .Read(2, 12, 10, 440)
        .Start(2, 13)
        .End(2, 20)
        .Bed(2, 22)
        .RestDay(3, 520)
        .RestDay(4, 525);
    const TKeldraInterpretation work = Interpret(shortWork);
    const TDayPeriod *period = PeriodOf(work, 4);
    ASSERT_NE(period, nullptr);
    EXPECT_NEAR(period->StartDT, At(2, 8, 0), 1e-9);
    EXPECT_NEAR(period->EndDT, At(2, 12, 59, 59), 1e-9);
    EXPECT_EQ(TypesOf(work, 4), (std::vector<int>{etUnusuallyShort}));
}

TEST(DayInterpretation, WorkFollowedByADiscontinuityClosesAtTheWakingReading)
{
    // W S E B W D: work from 14:00 to 03:00 the next day (a night shift, as it ends at 03:00), and a
    // waking reading after the cut-off at 14:00, which closes the period.
    TDiary diary;
    diary.RestDay(0, 500).RestDay(1, 510);
    // Work from 14:00 puts the cut-off at 14:00 on day 3. Waking is at 15:00, so the reading at
    // 15:20 is later than the cut-off, and the period stretches to that reading instead of
    // stopping at 13:59:59.
    diary.Wake(2, 6).Read(2, 6, 10, 450).Start(2, 14).Read(2, 18, 0, 430).End(3, 3).Bed(3, 4);
    diary.Wake(3, 15).Read(3, 15, 20, 440).Break(3, 18).Bed(3, 23).RestDay(4, 520);
    const TKeldraInterpretation keldra = Interpret(diary);
    const TDayPeriod *work = PeriodOf(keldra, 7);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->Shift, osNight);
    EXPECT_NEAR(work->StartDT, At(2, 14, 0), 1e-9);
    EXPECT_NEAR(work->EndDT, At(3, 15, 20), 1e-9);
    EXPECT_EQ(work->ClosingWake, 8);
    ASSERT_NE(PeriodOf(keldra, 9), nullptr); // and the broken day is blank
}

TEST(DayInterpretation, PeriodsThatCannotCloseExplainTheMissingWakingReading)
{
    // No waking day after a rest day has a waking reading, so none can be created: the rest days and the
    // last work period are left out, each saying where a reading would have to be.
    TDiary diary;
    // The first reading comes at 12:00, six hours after waking and far outside the 90 minutes, so
    // none of these days has a waking reading to lend.
    for (int day = 0; day < 3; ++day)
        diary.Wake(day, 6).Read(day, 12, 0, 480).Bed(day, 22);
    diary.Wake(3, 6).Start(3, 8).Read(3, 12, 0, 430).End(3, 16).Bed(3, 22);
    const TKeldraInterpretation keldra = Interpret(diary);
    EXPECT_TRUE(keldra.WakingReadingProblem());
    EXPECT_TRUE(keldra.NoRestWakingReadings());
    EXPECT_TRUE(keldra.Periods().empty());
    const QString base = QStringLiteral(
        "This period has not been included because there is no waking reading and it was not possible to "
        "Create one. To include this period please add a reading within 90 minutes of ");
    // Each note spans from one wake-up, or from the start of work, to the wake-up that should have
    // closed the period. The third has an extra sentence because day 3 starts work at 08:00, and a
    // reading taken after that would not do.
    const struct
    {
        int sequence;
        TDateTime start, end;
        QString text;
    } expected[] = {
        {3, At(0, 6, 0), At(1, 6, 0), base + QStringLiteral("05/03/2024 06:00.")},
        {2, At(1, 6, 0), At(2, 6, 0), base + QStringLiteral("06/03/2024 06:00.")},
        {2, At(2, 6, 0), At(3, 6, 0),
         base + QStringLiteral(
                    "07/03/2024 06:00. This reading must be before starting work at 07/03/2024 08:00.")},
        // Closed by the wake-up placed 8 h after the last marker.
        {7, At(3, 8, 0), At(4, 6, 0), base + QStringLiteral("08/03/2024 06:00.")},
    };
    // The count must be exactly four, so an additional note fails too, and the loop below may then
    // index the list freely.
    ASSERT_EQ(keldra.Explanations().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const TExplanationObject &note = *keldra.Explanations().getByIndex(i);
        EXPECT_EQ(note.Sequence, expected[i].sequence) << i;
        EXPECT_EQ(note.ExpType, etLeftOut) << i;
        EXPECT_NEAR(note.StartDate, expected[i].start, 1e-9) << i;
        EXPECT_NEAR(note.EndDate, expected[i].end, 1e-9) << i;
        EXPECT_EQ(note.Explanation, expected[i].text) << i;
    }
}

TEST(DayInterpretation, AWakingReadingTakenAsWorkStartsIsInOnePeriodOnly)
{
    // Work days waking at 06:26 with the waking reading at 07:20:00, the moment work starts: the reading
    // closes the work period before (rule 4) and the next work period (rules 4 and 7) starts a second
    // after it. The first work day's waking reading, after a rest day and taken at work, is dropped, so
    // that day starts with its work.
    TDiary diary;
    diary.RestDay(0, 520).RestDay(1, 530);
    // The reading at 07:20 is 54 minutes after waking and so inside the window, yet it shares its
    // time with the start of work. The diary puts the start first and the reading behind it.
    for (int day = 2; day < 5; ++day)
        diary.Wake(day, 6, 26)
            .Start(day, 7, 20)
            .Read(day, 7, 20, 450)
            .Read(day, 12, 0, 430)
            .End(day, 16)
            .Bed(day, 22);
    diary.RestDay(5, 525).RestDay(6, 535);
    const TKeldraInterpretation keldra = Interpret(diary);
    const auto &list = keldra.WorkingList();
    // Counts for each place in the working list how many periods cover it. First and Last are both
    // inclusive, and empty periods are passed over. Markers may be covered more than once; a
    // reading may not, or it would be counted in two periods.
    std::vector<int> uses(list.size(), 0);
    for (const TDayPeriod &p : keldra.Periods())
        if (!p.Empty)
            for (int i = p.First; i <= p.Last; ++i)
                ++uses[i];
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_TRUE(!list[i].IsReading() || uses[i] <= 1) << DateTimeToDMYHMS(list[i].DT).toStdString();
    std::vector<TDateTime> workStarts;
    for (const TDayPeriod &p : keldra.Periods())
        if (p.Shift == osDay)
            workStarts.push_back(p.StartDT);
    ASSERT_EQ(workStarts.size(), 3u);
    EXPECT_EQ(DateTimeToMs(workStarts[0]), DateTimeToMs(At(2, 7, 20)));
    // Day 3 and day 4 begin at 07:20:01, since 07:20:00 went to the period before. Index w stands
    // for day 2 + w, which relies on the periods being in time order.
    for (int w = 1; w < 3; ++w)
        EXPECT_EQ(DateTimeToMs(workStarts[w]), DateTimeToMs(At(2 + w, 7, 20, 1))) << w;
}

TEST(DayInterpretation, SearchesFromAPlaceFindWhatASearchOfTheWholeListFinds)
{
    // Random lists in time order, with runs of equal times, searched from every place for times
    // before, among and after the items'.
    std::mt19937 random(56);
    for (int round = 0; round < 200; ++round) {
        // Steps of 0 to 2 ms give runs of equal times, where it matters which of the equal items
        // is returned. Lists of length 0 occur as well.
        std::vector<TWorkingItem> items(std::uniform_int_distribution<size_t>(0, 40)(random));
        int64_t ms = 0;
        for (TWorkingItem &item : items)
            item.Ms = ms += std::uniform_int_distribution<int64_t>(0, 2)(random);
        const auto notBefore = [](const TWorkingItem &item, int64_t at) { return item.Ms < at; };
        const int size = static_cast<int>(items.size());
        for (int64_t at = -1; at <= ms + 1; ++at)
            for (int from = -1; from <= size + 1; ++from) {
                // A starting place outside the list counts as its nearest end, which is why from
                // runs from -1 to size + 1. The forward search then covers from up to the end and
                // answers size when nothing is late enough.
                const int clamped = std::clamp(from, 0, size);
                const int first = static_cast<int>(
                    std::lower_bound(items.begin() + clamped, items.end(), at, notBefore) - items.begin());
                EXPECT_EQ(FirstItemAtOrAfter(items, at, from), first) << round << " " << at << " " << from;
                // The backward search looks only at items in front of from and answers -1 when
                // none is earlier than the time. With times 1, 1, 3 and a search for 3, from 3
                // gives index 1 and from 1 gives index 0.
                const int last =
                    static_cast<int>(std::lower_bound(items.begin(), items.begin() + clamped, at, notBefore) -
                                     items.begin() - 1);
                EXPECT_EQ(LastItemBefore(items, at, from), last) << round << " " << at << " " << from;
            }
    }
}
