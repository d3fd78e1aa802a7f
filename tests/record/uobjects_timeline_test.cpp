/*
 * Checks the timeline of a spirometry record: its sort order, the validity of its events,
 * searches, bulk edits, notifications, copies and XML. Tests edit through List() or the meters'
 * view and read through Locked(), and after Listen() the fixture keeps each notification in order.
 * An edit outside a bracket is sorted and tidied at once, while edits between BeginUpdates and
 * EndUpdates wait for the close. Dates are doubles that count days, and At(0, ...) is Monday 4
 * March 2024. Several tests compare a remembered answer or a shortcut with a full check of the
 * same items.
 */
#include "foundation/objectarena.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/readproblems.h"
#include "record/tdfexceptions.h"
#include "record/uobjects_comments.h"
#include "record/uobjects_timeline.h"
#include "record/xmlvalues.h"
#include "recordtesthelpers.h"
#include "support/recordbuilder.h"
#include "support/testdates.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

// A date-time in March 2024 (the 1st is a Friday).
int HourOfTime(TDateTime dt)
{
    // Integer division drops the part of the hour: 07:30 is 27,000,000 ms, which gives 7.
    return MillisecondOfDay(dt) / 3600000;
}

// An item's kind and date-time, held by value so that a snapshot stays as it was when the timeline
// changes. The defaulted comparison is exact on the double, so tests whose shifts leave rounding
// compare with EXPECT_NEAR instead.
struct TItem
{
    TelvoEventType type;
    TDateTime dt;
    bool operator==(const TItem &) const = default;
};

// Lets GoogleTest print an item in a failure message. Milliseconds are left out, so two items that
// differ by less than a second can print alike and still compare unequal.
std::ostream &operator<<(std::ostream &out, const TItem &item)
{
    return out << item.type << " at "
               << FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), item.dt).toStdString();
}

class Timeline : public ::testing::Test
{
public:
    // Keeps the notifications in the order they come, so a test can compare the whole run, such as
    // a single lntBatch for a bulk edit.
    void Record(TListNotificationType type) { FNotifications.push_back(type); }

protected:
    TSpirometryList &List() { return *FTimeline.Editable(); }
    const TSpirometryListReadOnly &Locked() { return *FTimeline.Locked(); }

    // Adds the items in one update bracket, so that they are sorted and tidied once.
    void Build(const std::vector<TItem> &items)
    {
        List().BeginUpdates();
        for (const TItem &item : items)
            Add(item);
        List().EndUpdates();
    }
    // A day at work with one reading, then a day off: a valid event order.
    void BuildTwoValidDays()
    {
        // The positions are 0 wake-up, 1 reading, 2 start of work, 3 end of work, 4 go-to-bed, 5
        // wake-up and 6 go-to-bed. Tests that turn this into an invalid order rely on the work
        // lying inside the first day.
        Build({{oeWakeUp, At(0, 7, 0)},
               {oeReading, At(0, 8, 0)},
               {oeStartWork, At(0, 9, 0)},
               {oeEndWork, At(0, 17, 0)},
               {oeGoToBed, At(0, 22, 0)},
               {oeWakeUp, At(1, 7, 0)},
               {oeGoToBed, At(1, 22, 0)}});
    }
    void Add(const TItem &item)
    {
        // Values and types run in parallel, so 400 is the PEF. The 0 is the number of blows, and
        // the last list, the meter qualities, may be shorter than the types or empty.
        if (item.type == oeReading)
            List().AddReading(item.dt, {400}, 0, {ortPEF}, {});
        else
            List().AddEvent(item.type, item.dt);
    }
    std::vector<TItem> Items()
    {
        std::vector<TItem> items;
        for (int i = 0; i < Locked().Count(); ++i)
            items.push_back({Locked().getSpirometryReadOnly(i)->ItemType(),
                             Locked().getSpirometryReadOnly(i)->DateTime()});
        return items;
    }
    // Registering announces nothing by itself, so a test that listens after building can expect
    // exactly the notifications of its own edit.
    void Listen() { List().RegisterClient(TListNotificationFunction::Of<&Timeline::Record>(this)); }

    // Members are destroyed in reverse order of declaration, so this must stay declared above
    // FTimeline.
    std::vector<TListNotificationType> FNotifications; // outlives the timeline, which announces its end
    TSpirometryListContainer FTimeline;
};

} // namespace

TEST_F(Timeline, SortsByDateTimeThenByKindRank)
{
    // The eight items at 08:00 are handed over in the exact reverse of their rank, so an order
    // that merely kept the insertion sequence would fail. The reading an hour earlier comes last
    // and must still be first, because time counts before kind.
    const TDateTime t = At(0, 8, 0);
    Build({{oeCustom, t},
           {oeDiscontinuity, t},
           {oeGoToBed, t},
           {oeEndWork, t},
           {oeMedication, t},
           {oeReading, t},
           {oeStartWork, t},
           {oeWakeUp, t},
           {oeReading, t - OneHour}});
    EXPECT_EQ(Items(), (std::vector<TItem>{{oeReading, t - OneHour},
                                           {oeWakeUp, t},
                                           {oeStartWork, t},
                                           {oeReading, t},
                                           {oeMedication, t},
                                           {oeEndWork, t},
                                           {oeGoToBed, t},
                                           {oeDiscontinuity, t},
                                           {oeCustom, t}}));
}

TEST_F(Timeline, ReadingAndWorkMarkersAtOneInstant)
{
    const TDateTime t = At(0, 12, 0);
    // The three items go in without a bracket, so each addition sorts the list again. A reading at
    // the very start or end of work falls inside the work, whatever the order of entry.
    List().AddEvent(oeEndWork, t);
    List().AddReading(t, {400}, 0, {ortPEF}, {});
    List().AddEvent(oeStartWork, t);
    EXPECT_EQ(Items(), (std::vector<TItem>{{oeStartWork, t}, {oeReading, t}, {oeEndWork, t}}));
}

TEST_F(Timeline, EmptyTimelineAnswersNothing)
{
    EXPECT_EQ(Locked().DayCount(), 0);
    EXPECT_EQ(Locked().StartDateTime(), 0);
    EXPECT_EQ(Locked().EndDateTime(), 0);
    // An empty timeline has no valid event order, yet there is no offending event to name, so the
    // next call gives 0. A date of 0 therefore doesn't prove that the order is valid.
    EXPECT_FALSE(Locked().ValidEventOrder());
    EXPECT_EQ(Locked().InValidEventDT(0), 0);
    EXPECT_TRUE(Locked().ReadingTypesAvailable().none());
    // Index -1 asks for a search over the whole list: forwards from before the first item,
    // backwards from after the last. The same number is the answer for nothing found.
    EXPECT_EQ(Locked().NextEvent(-1), -1);
    EXPECT_EQ(Locked().PreviousEvent(DayMarkerEvents(), -1), -1);
    EXPECT_EQ(Locked().IndexBeforeDateTime(At(-3, 0, 0)), -1);
    EXPECT_EQ(Locked().IndexAfterDateTime(At(-3, 0, 0)), -1);
    EXPECT_FALSE(Locked().anyBlowData());
}

TEST_F(Timeline, EventOrderValidity)
{
    // One run of events with the answer expected for it. Validity and the offending date are
    // separate fields because an order can be invalid with no event to blame.
    struct Case
    {
        std::vector<TelvoEventType> markers; // one an hour from 06:00 on the 4th
        bool valid;
        int offender; // index of the marker whose date-time InValidEventDT(0) gives; -1 for 0
    };
    // The offender is the event that can't stand where it is. After wake-up, start, go-to-bed it
    // is the go-to-bed at index 2, because the work was not ended. A last wake-up with no bedtime
    // after it is its own offender. Medications are passed over, so a timeline with nothing else
    // is invalid but has no offender.
    const Case cases[] = {
        {{oeWakeUp, oeStartWork, oeEndWork, oeGoToBed, oeWakeUp, oeGoToBed}, true, -1},
        {{oeWakeUp, oeEndWork, oeGoToBed}, false, 1},
        {{oeWakeUp, oeGoToBed, oeWakeUp}, false, 2},
        {{oeMedication, oeWakeUp, oeMedication, oeGoToBed, oeMedication}, true, -1},
        {{oeWakeUp, oeDiscontinuity, oeGoToBed}, true, -1},
        {{oeWakeUp, oeStartWork, oeGoToBed}, false, 2},
        {{oeGoToBed}, false, 0},
        {{oeMedication}, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.markers));
        TSpirometryListContainer timeline;
        // The markers stand three hours apart, at 06:00, 09:00, 12:00 and so on. They are added in
        // time order, so a marker's index in the case is also its position in the timeline.
        for (size_t i = 0; i < c.markers.size(); ++i)
            timeline.Editable()->AddEvent(c.markers[i], At(0, 6, 0) + static_cast<double>(i) * OneHour * 3);
        EXPECT_EQ(timeline.Locked()->ValidEventOrder(), c.valid);
        const TDateTime expected =
            c.offender < 0 ? 0 : timeline.Locked()->getSpirometryReadOnly(c.offender)->DateTime();
        EXPECT_EQ(timeline.Locked()->InValidEventDT(0), expected);
    }
}

// The timeline remembers whether its order is valid: every kind of change, through either editable
// view, must make it answer afresh.
TEST_F(Timeline, EveryChangeOfTheTimelineRenewsItsEventOrder)
{
    // Makes an item outside any list, for the calls that take an item over from the caller.
    const auto marker = [](TelvoEventType type, TDateTime dt) {
        std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(type);
        item->setDateTime(dt);
        return item;
    };
    // Index 2 is the start of work, 3 the end of work, 6 the last go-to-bed.
    const auto indexOf = [this](TelvoEventType type) { return Locked().NextEvent(EventTypes({type}), -1); };
    struct Case
    {
        const char *change; // each makes the valid timeline invalid
        std::function<void()> apply;
    };
    // Each edit breaks the order in its own way. A go-to-bed at 12:00 falls between the start of
    // work at 09:00 and its end at 17:00. An end of work at 08:30 comes before its start. Deleting
    // the first wake-up leaves a record that begins with work, and deleting from noon of day 1
    // takes the last bedtime. A cleared timeline is invalid as well.
    const Case cases[] = {
        {"add", [&] { List().AddEvent(oeGoToBed, At(0, 12, 0)); }},
        {"add through the meters' view", [&] { FTimeline.ForMeters()->AddEvent(oeGoToBed, At(0, 12, 0)); }},
        {"insert",
         [&] {
             // Position 0 is no more than a request: the item is dated 12:00, so the sort after
             // the insertion moves it behind the start of work.
             auto item = marker(oeGoToBed, At(0, 12, 0));
             List().Insert(0, item);
         }},
        {"replace",
         [&] {
             auto item = marker(oeGoToBed, At(0, 9, 0));
             List().setSpirometry(indexOf(oeStartWork), item);
         }},
        {"delete", [&] { List().Delete(indexOf(oeWakeUp)); }},
        {"edit a date-time", [&] { List().getSpirometry(indexOf(oeEndWork))->setDateTime(At(0, 8, 30)); }},
        {"edit within a bracket",
         [&] {
             const TUpdateBracket updates(List());
             List().getSpirometry(indexOf(oeEndWork))->setDateTime(At(0, 8, 30));
         }},
        {"delete a time range", [&] { List().DeleteTimeRange(true, false, At(1, 12, 0), At(2, 0, 0)); }},
        {"clear", [&] { List().Clear(); }},
        {"copy another timeline",
         [&] {
             TSpirometryListContainer other;
             other.Editable()->AddEvent(oeGoToBed, At(0, 12, 0));
             List().Copy(*other.Locked());
         }},
        {"read",
         [&] {
             TSpirometryListContainer other;
             other.Editable()->AddEvent(oeGoToBed, At(0, 12, 0));
             pugi::xml_document document;
             // AddNodes puts a "timeline" element below the node it is given, and that child is
             // what the reader expects.
             other.Locked()->AddNodes(document.append_child("record"), {});
             List().ReadFromXML(document.first_child().child("timeline"), {}, RaisingSink());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        List().Clear();
        BuildTwoValidDays();
        // Asked twice so that the second answer comes from memory. The edit then has to displace a
        // remembered true, which is the state a missed reset would leave behind.
        ASSERT_TRUE(Locked().ValidEventOrder());
        ASSERT_TRUE(Locked().ValidEventOrder());
        c.apply();
        EXPECT_FALSE(Locked().ValidEventOrder());
        // The explanation is empty exactly when the order is valid, so the two answers check each
        // other.
        EXPECT_EQ(Locked().ValidEventOrder(), Locked().EventOrderProblem().isEmpty());
    }

    // Asked within a bracket, the answer is that of the items as they stand then, and it is not kept.
    List().Clear();
    {
        // The answer goes false, true, false as a wake-up, its bedtime and another wake-up are
        // added. An answer kept from one question to the next inside the bracket would be wrong at
        // the following step.
        const TUpdateBracket updates(List());
        List().AddEvent(oeWakeUp, At(0, 7, 0));
        EXPECT_FALSE(Locked().ValidEventOrder());
        List().AddEvent(oeGoToBed, At(0, 22, 0));
        EXPECT_TRUE(Locked().ValidEventOrder());
        List().AddEvent(oeWakeUp, At(1, 7, 0));
        EXPECT_FALSE(Locked().ValidEventOrder());
    }
    // The close happens after the last question, and the timeline still ends with a wake-up
    // without a bedtime.
    EXPECT_FALSE(Locked().ValidEventOrder());
    // A remembered invalid order is forgotten too.
    List().AddEvent(oeGoToBed, At(1, 22, 0));
    EXPECT_TRUE(Locked().ValidEventOrder());
}

// The event order is kept across the edits that move no item (a reading's values), and answered afresh
// after anything that moves, adds or removes an item; either way the answer is that of a fresh check.
TEST_F(Timeline, TheEventOrderIsKeptOnlyWhileNoItemMoves)
{
    const auto indexOf = [this](TelvoEventType type) { return Locked().NextEvent(EventTypes({type}), -1); };
    const auto reading = [&] { return List().getReading(indexOf(oeReading)); };
    const auto marker = [&](TelvoEventType type) { return List().getSpirometry(indexOf(type)); };
    // "kept" says whether the answer is still remembered after the bracket, and "valid" what that
    // answer must be. They are independent, as a start of work moved within its day is forgotten
    // although the order stays valid.
    struct Case
    {
        const char *change; // each made within one bracket, as the windows make theirs
        std::function<void()> apply;
        bool kept;
        bool valid;
    };
    // What counts is whether an item moved, came or went. Values and status leave times alone, so
    // the answer stays. Adding a reading can't break the event order but still drops the answer.
    // Swapping the start and end of work keeps the same set of kinds and times, yet gives an end
    // at 09:00 before a start at 17:00.
    const Case cases[] = {
        {"a reading's value", [&] { reading()->setValue(ortPEF, 410); }, true, true},
        {"a reading's status", [&] { reading()->setStatus(rcsNotOK); }, true, true},
        {"a reading's value twice",
         [&] {
             reading()->setValue(ortPEF, 410);
             reading()->setValue(ortPEF, 420);
         },
         true, true},
        {"an end of work moved before its start", [&] { marker(oeEndWork)->setDateTime(At(0, 8, 30)); },
         false, false},
        {"a start of work moved within its day", [&] { marker(oeStartWork)->setDateTime(At(0, 10, 0)); },
         false, true},
        {"a reading's value and an end of work moved",
         [&] {
             reading()->setValue(ortPEF, 410);
             marker(oeEndWork)->setDateTime(At(0, 8, 30));
         },
         false, false},
        {"start and end of work swapped",
         [&] {
             marker(oeStartWork)->setDateTime(At(0, 17, 0));
             marker(oeEndWork)->setDateTime(At(0, 9, 0));
         },
         false, false},
        {"a go-to-bed added", [&] { List().AddEvent(oeGoToBed, At(0, 12, 0)); }, false, false},
        {"a reading added", [&] { List().AddReading(At(0, 12, 0), {400}, 0, {ortPEF}, {}); }, false, true},
        {"a wake-up removed", [&] { List().Delete(indexOf(oeWakeUp)); }, false, false},
        {"the last go-to-bed removed", [&] { List().Delete(Locked().Count() - 1); }, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        List().Clear();
        BuildTwoValidDays();
        // These questions fill the memory before the edit. Without them KnowsEventOrder() would be
        // false from the start and the cases that expect false would prove nothing.
        ASSERT_TRUE(Locked().ValidEventOrder());
        ASSERT_FALSE(Locked().AnyReadingNotOK());
        ASSERT_TRUE(Locked().KnowsEventOrder());
        {
            const TUpdateBracket updates(List());
            c.apply();
        }
        EXPECT_EQ(Locked().KnowsEventOrder(), c.kept);
        // This overload goes through the items and writes the validity into the flag, so it serves
        // as the fresh check that the remembered answer is compared with.
        bool fresh = false;
        Locked().InValidEventDT(fresh, 0);
        EXPECT_EQ(fresh, c.valid);
        EXPECT_EQ(Locked().ValidEventOrder(), fresh);
        EXPECT_EQ(Locked().ValidEventOrder(), Locked().EventOrderProblem().isEmpty());
        // What a reading's status changes is never kept.
        EXPECT_EQ(Locked().AnyReadingNotOK(),
                  indexOf(oeReading) >= 0 &&
                      Locked().getReadingReadOnly(indexOf(oeReading))->Status() == rcsNotOK);
    }

    // A remembered invalid order is kept as well.
    List().Clear();
    // The first day has no bedtime, so a wake-up follows a wake-up.
    Build({{oeWakeUp, At(0, 7, 0)},
           {oeReading, At(0, 8, 0)},
           {oeWakeUp, At(1, 7, 0)},
           {oeGoToBed, At(1, 22, 0)}});
    ASSERT_FALSE(Locked().ValidEventOrder());
    {
        const TUpdateBracket updates(List());
        reading()->setValue(ortPEF, 410);
    }
    // A remembered "invalid" is a known answer, not the same state as "not yet asked", and so a
    // value edit must not drop it either.
    EXPECT_TRUE(Locked().KnowsEventOrder());
    EXPECT_FALSE(Locked().ValidEventOrder());
}

// A copy knows what the timeline it copies knows of its event order, and only that.
TEST_F(Timeline, ACopyTakesOverTheEventOrderOfTheTimelineItCopies)
{
    TSpirometryListContainer copy;
    // The one container takes both copies, so the second must replace a remembered valid order
    // with an invalid one. The fourth item decides: a second go-to-bed at 07:00 follows the first
    // with no wake-up between them.
    for (const bool valid : {true, false}) {
        SCOPED_TRACE(valid ? "valid" : "invalid");
        List().Clear();
        Build({{oeWakeUp, At(0, 7, 0)},
               {oeReading, At(0, 8, 0)},
               {oeGoToBed, At(0, 22, 0)},
               {valid ? oeWakeUp : oeGoToBed, At(1, 7, 0)},
               {oeGoToBed, At(1, 22, 0)}});
        // Asked for its effect alone: the source must know its order before there is anything for
        // the copy to take over.
        Locked().ValidEventOrder();
        copy.Editable()->Copy(Locked());
        EXPECT_TRUE(copy.Locked()->KnowsEventOrder());
        // Starts as the opposite of what is expected, so the check passes only if the call really
        // writes the flag.
        bool fresh = !valid;
        copy.Locked()->InValidEventDT(fresh, 0);
        EXPECT_EQ(fresh, valid);
        EXPECT_EQ(copy.Locked()->ValidEventOrder(), fresh);
    }

    // Copied within a bracket, as a record's copy is: kept while nothing else changes before the close.
    for (const bool more : {false, true}) {
        SCOPED_TRACE(more ? "an event added after the copy" : "the copy alone");
        {
            // The source is still the invalid timeline of the last round above. The added wake-up
            // at day 2 leaves it invalid, so the two rounds differ in whether the answer is
            // remembered and not in the answer itself.
            const TUpdateBracket updates(*copy.Editable());
            copy.Editable()->Copy(Locked());
            if (more)
                copy.Editable()->AddEvent(oeWakeUp, At(2, 7, 0));
        }
        EXPECT_EQ(copy.Locked()->KnowsEventOrder(), !more);
        bool fresh = true;
        copy.Locked()->InValidEventDT(fresh, 0);
        EXPECT_EQ(copy.Locked()->ValidEventOrder(), fresh);
        EXPECT_FALSE(fresh);
    }

    // A copy of a timeline that does not know its order forgets what the copy knew of its former items.
    copy.Editable()->Clear();
    // The copy now remembers a valid order, while the new source has not been asked for its own.
    // If the copy kept its old answer, it would call two wake-ups in a row valid.
    copy.Editable()->AddEvent(oeWakeUp, At(0, 7, 0));
    copy.Editable()->AddEvent(oeGoToBed, At(0, 22, 0));
    ASSERT_TRUE(copy.Locked()->ValidEventOrder());
    List().Clear();
    Build({{oeWakeUp, At(0, 7, 0)}, {oeWakeUp, At(1, 7, 0)}, {oeGoToBed, At(1, 22, 0)}});
    copy.Editable()->Copy(Locked());
    EXPECT_FALSE(copy.Locked()->KnowsEventOrder());
    EXPECT_FALSE(copy.Locked()->ValidEventOrder());
}

TEST_F(Timeline, TheEventOrderProblemNamesTheEventsAndTheirDay)
{
    struct Case
    {
        std::vector<TelvoEventType> markers; // one every three hours from 06:00 on Monday the 4th
        const char *problem;
    };
    // The messages come in four forms: an event with the wrong successor, a wrong first event, a
    // wrong last event, and no events at all. The successor form also lists what may follow, which
    // is one event after a start of work and three after a wake-up.
    const Case cases[] = {
        {{oeWakeUp, oeStartWork, oeEndWork, oeGoToBed}, ""},
        {{oeWakeUp, oeStartWork, oeGoToBed},
         "The \"Start Work\" on Monday 04/03/2024 at 09:00 is followed by a \"Go To Bed\" on Monday "
         "04/03/2024 at 12:00: after a \"Start Work\" comes an \"End Work\"."},
        {{oeWakeUp, oeWakeUp, oeGoToBed},
         "The \"Wake Up\" on Monday 04/03/2024 at 06:00 is followed by a \"Wake Up\" on Monday 04/03/2024 "
         "at 09:00: after a \"Wake Up\" comes a \"Start Work\", a \"Go To Bed\" or a \"Discontinuity in "
         "Record\"."},
        {{oeEndWork, oeGoToBed},
         "The record starts with an \"End Work\" on Monday 04/03/2024 at 06:00: it must start with a \"Wake "
         "Up\"."},
        {{oeWakeUp, oeStartWork, oeEndWork, oeGoToBed, oeWakeUp, oeStartWork, oeEndWork},
         "The record ends with an \"End Work\" on Tuesday 05/03/2024 at 00:00: it must end with a \"Go To "
         "Bed\"."},
        {{}, "The record has no \"Wake Up\" or \"Go To Bed\" events."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.markers));
        TSpirometryListContainer timeline;
        // The step runs past midnight in the longest case: its seventh marker is 18 hours after
        // 06:00, which is Tuesday at 00:00, and the message must name that day.
        for (size_t i = 0; i < c.markers.size(); ++i)
            timeline.Editable()->AddEvent(c.markers[i], At(0, 6, 0) + static_cast<double>(i) * OneHour * 3);
        EXPECT_EQ(timeline.Locked()->EventOrderProblem(), QString::fromUtf8(c.problem));
        EXPECT_EQ(timeline.Locked()->EventOrderProblem().isEmpty(), timeline.Locked()->ValidEventOrder());
    }
}

TEST_F(Timeline, InvalidEventDateTimeLooksAfterTheGivenTime)
{
    Build({{oeWakeUp, At(0, 7, 0)},
           {oeEndWork, At(0, 9, 0)},
           {oeGoToBed, At(0, 22, 0)},
           {oeEndWork, At(1, 9, 0)}});
    // The end of work at 09:00 has no start before it. Asked again from that very time, the search
    // goes on to the one at 09:00 the next day, so the given time itself is left out. A caller can
    // therefore walk from fault to fault by passing the last answer back.
    EXPECT_EQ(Locked().InValidEventDT(0), At(0, 9, 0));
    EXPECT_EQ(Locked().InValidEventDT(At(0, 9, 0)), At(1, 9, 0));
}

TEST_F(Timeline, MarkerTidyMovesWakeUpsAndBedtimesPastReadingsInTheirHour)
{
    // A marker and a reading as they are added, and both as the tidy must leave them. The reading
    // has an expected time too, because it can move as well.
    struct Case
    {
        TelvoEventType marker;
        TDateTime markerAt, readingAt;
        TDateTime expectedMarker, expectedReading;
    };
    // A wake-up goes a minute before the reading and a bedtime a minute after it: 07:50 with a
    // reading at 07:35 becomes 07:34. The shared hour runs from half past to half past, so 07:10
    // and 06:50 share one, while 07:40 and 07:20 do not. With a reading at exactly half past, both
    // move to the same side of it: 07:30 gives 07:31 and 07:32, and 22:30 gives 22:29 and 22:28.
    const Case cases[] = {
        {oeWakeUp, At(0, 7, 50), At(0, 7, 35), At(0, 7, 34), At(0, 7, 35)},
        {oeWakeUp, At(0, 7, 40), At(0, 7, 20), At(0, 7, 40), At(0, 7, 20)},
        {oeWakeUp, At(0, 7, 45), At(0, 7, 30), At(0, 7, 31), At(0, 7, 32)},
        {oeWakeUp, At(0, 7, 10), At(0, 6, 50), At(0, 6, 49), At(0, 6, 50)},
        {oeGoToBed, At(0, 22, 5), At(0, 22, 20), At(0, 22, 21), At(0, 22, 20)},
        {oeGoToBed, At(0, 22, 5), At(0, 22, 30), At(0, 22, 29), At(0, 22, 28)},
        // Another day is never the same hour.
        {oeGoToBed, At(0, 23, 50), At(1, 0, 5), At(0, 23, 50), At(1, 0, 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(TItem{c.marker, c.markerAt}));
        TSpirometryListContainer timeline;
        // The marker is alone at first and stays put. Adding the reading closes a second change,
        // and that is when the tidy finds the pair.
        timeline.Editable()->AddEvent(c.marker, c.markerAt);
        timeline.Editable()->AddReading(c.readingAt, {400}, 0, {ortPEF}, {});
        const TSpirometryListReadOnly &list = *timeline.Locked();
        // Both are looked up by kind, because the move can swap their positions.
        const int m = list.NextEvent(EventTypes({c.marker}), -1);
        const int r = list.NextEvent(EventTypes({oeReading}), -1);
        EXPECT_EQ(list.getSpirometryReadOnly(m)->DateTime(), c.expectedMarker);
        EXPECT_EQ(list.getSpirometryReadOnly(r)->DateTime(), c.expectedReading);
        // The marker is on the waking (or sleeping) side of the reading after the tidy.
        const bool wakeFirst = c.expectedMarker < c.expectedReading;
        // Comparing positions as well as times shows that the list was sorted again after the
        // marker moved.
        EXPECT_EQ(m < r, wakeFirst);
    }
}

// The tidy moves a marker to whole milliseconds, exactly the date-time a file's reader makes of the
// written text: a moved marker was a double that no file gives back, so a record was not EqualTo itself
// after a save and reopen.
TEST_F(Timeline, MarkersMoveToDateTimesAFileHoldsExactly)
{
    // The eleven days from 0 to 370 give the whole part of the double different values, and so
    // different rounding in the fraction.
    for (int day = 0; day < 400; day += 37) {
        TSpirometryListContainer timeline;
        timeline.Editable()->AddEvent(oeWakeUp, At(day, 7, 50));
        timeline.Editable()->AddReading(At(day, 7, 30, 0, 7), {400}, 0, {ortPEF}, {});
        timeline.Editable()->AddEvent(oeGoToBed, At(day, 22, 5));
        timeline.Editable()->AddReading(At(day, 22, 20, 13), {400}, 0, {ortPEF}, {});
        for (int i = 0; i < 4; ++i) {
            const TDateTime dt = timeline.Locked()->getSpirometryReadOnly(i)->DateTime();
            // The comparison is exact on purpose: a date-time that is off by the last bit of the
            // double would pass a tolerance and still make a reopened record unequal.
            EXPECT_EQ(dt, XMLTextToDateTime(DateTimeToXMLText(dt))) << DateTimeToXMLText(dt).toStdString();
        }
        // The move counts from the reading and keeps its seconds and milliseconds. The reading at
        // 07:30:00.007 puts the wake-up at 07:31:00.007, and the one at 22:20:13 puts the bedtime
        // at 22:21:13.
        EXPECT_EQ(timeline.Locked()->getSpirometryReadOnly(0)->DateTime(), At(day, 7, 31, 0, 7));
        EXPECT_EQ(timeline.Locked()->getSpirometryReadOnly(3)->DateTime(), At(day, 22, 21, 13));
    }
}

// With two readings in the hour before a wake-up, the tidy moved the wake-up past one of them at every
// load (07:55, then 07:44, then 07:34): it now applies the rule until nothing moves.
TEST_F(Timeline, OneTidyMovesAMarkerPastEveryReadingOfItsHour)
{
    // The evening mirrors the morning: the bedtime at 22:05 has to pass the reading at 22:10 and
    // then the one at 22:20, and ends at 22:21. Stopping after one reading would leave it between
    // the two.
    Build({{oeReading, At(0, 7, 35)},
           {oeReading, At(0, 7, 45)},
           {oeWakeUp, At(0, 7, 55)},
           {oeGoToBed, At(0, 22, 5)},
           {oeReading, At(0, 22, 10)},
           {oeReading, At(0, 22, 20)}});
    EXPECT_EQ(Items(), std::vector<TItem>({{oeWakeUp, At(0, 7, 34)},
                                           {oeReading, At(0, 7, 35)},
                                           {oeReading, At(0, 7, 45)},
                                           {oeReading, At(0, 22, 10)},
                                           {oeReading, At(0, 22, 20)},
                                           {oeGoToBed, At(0, 22, 21)}}));

    // Read back from its own node, nothing moves.
    pugi::xml_document document;
    Locked().AddNodes(document.append_child("serialspirometryrecord"), {});
    TSpirometryListContainer read;
    read.Editable()->ReadFromXML(document.first_child().child("timeline"), {}, RaisingSink());
    // Reading a timeline tidies it again, so equality here shows that a tidied timeline is left
    // alone by a second tidy.
    EXPECT_TRUE(read.Locked()->Equal(Locked()));
}

TEST_F(Timeline, EventSearches)
{
    Build({{oeWakeUp, At(0, 7, 0)},
           {oeReading, At(0, 8, 0)},
           {oeStartWork, At(0, 9, 0)},
           {oeReading, At(0, 12, 0)},
           {oeEndWork, At(0, 17, 0)},
           {oeGoToBed, At(0, 22, 0)}});
    // Without a set of kinds the search stops at events and passes over readings: from the wake-up
    // at 0 it goes to the start of work at 2. The given index is not examined itself, so a caller
    // can feed each answer back in to go on.
    EXPECT_EQ(Locked().NextEvent(-1), 0);
    EXPECT_EQ(Locked().NextEvent(0), 2);
    EXPECT_EQ(Locked().NextEvent(EventTypes({oeReading}), 1), 3);
    EXPECT_EQ(Locked().NextEvent(5), -1);
    EXPECT_EQ(Locked().PreviousEvent(-1), 5);
    EXPECT_EQ(Locked().PreviousEvent(EventTypes({oeReading}), -1), 3);
    EXPECT_EQ(Locked().PreviousEvent(2), 0);
    EXPECT_EQ(Locked().PreviousEvent(0), -1);
    // Both searches by time leave out the given time. After 08:00 the reading at 08:00 does not
    // count and index 3 is found, and before 12:00 the answer is index 1.
    EXPECT_EQ(Locked().NextEventAfterDT(EventTypes({oeReading}), -1, At(0, 8, 0)), 3);
    EXPECT_EQ(Locked().NextEventAfterDT(EventTypes({oeReading}), -1, At(0, 12, 0)), -1);
    EXPECT_EQ(Locked().PreviousEventBeforeDT(EventTypes({oeReading}), -1, At(0, 12, 0)), 1);
    EXPECT_EQ(Locked().DayCount(), 1);
    EXPECT_EQ(Locked().ReadingsOnlyCount(), 2);
    EXPECT_EQ(Locked().EventsOnlyCount(), 4);
}

TEST_F(Timeline, IndexSearches)
{
    // The two readings at 10:00 tell the searches apart, since each has a choice between indexes 1
    // and 2.
    Build({{oeReading, At(0, 8, 0)},
           {oeReading, At(0, 10, 0)},
           {oeReading, At(0, 10, 0)},
           {oeReading, At(0, 12, 0)}});
    EXPECT_EQ(Locked().IndexBeforeDateTime(At(0, 7, 0)), -1);
    // "Before" includes the given time and takes the last match, so 10:00 gives 2. "After" also
    // includes it but takes the first match, so 10:00 gives 1.
    EXPECT_EQ(Locked().IndexBeforeDateTime(At(0, 10, 0)), 2);
    EXPECT_EQ(Locked().IndexBeforeDateTime(At(0, 13, 0)), 3);
    EXPECT_EQ(Locked().IndexAfterDateTime(At(0, 10, 0)), 1);
    EXPECT_EQ(Locked().IndexAfterDateTime(At(0, 7, 0)), 0);
    EXPECT_EQ(Locked().IndexAfterDateTime(At(0, 13, 0)), -1);
    // An item is found from less than a second away, here 0.9 seconds, but not from a full second.
    EXPECT_EQ(Locked().IndexAtDateTime(At(0, 12, 0) - 0.9 * OneSecond), 3);
    EXPECT_EQ(Locked().IndexAtDateTime(At(0, 12, 0) + OneSecond), -1);
    EXPECT_EQ(Locked().IndexAtDateTime(At(0, 9, 0)), -1);
}

TEST_F(Timeline, InsertAndDeleteMoveOnlyItemsFromTheGivenTime)
{
    struct Case
    {
        const char *name;
        std::function<void(TSpirometryList &)> edit;
        std::vector<TItem> expected;
    };
    // One reading lies exactly on this time, so every case also shows that the given moment
    // belongs to what is moved or deleted.
    const TDateTime from = At(1, 0, 0);
    // The reading at 20:00 on day 0 lies before the given time, and no shift touches it.
    // Insertions push the rest later. DeleteHour and DeleteDay remove what lies in the span and
    // pull the rest back to close the gap. DeleteTimeRange removes items and leaves the others
    // where they are: the reading of day 2 stays at 08:00.
    const Case cases[] = {
        {"InsertHour",
         [&](TSpirometryList &l) { l.InsertHour(from); },
         {{oeReading, At(0, 20, 0)},
          {oeReading, At(1, 1, 0)},
          {oeCustom, At(1, 11, 0)},
          {oeWakeUp, At(1, 13, 0)},
          {oeReading, At(2, 9, 0)}}},
        {"InsertDay",
         [&](TSpirometryList &l) { l.InsertDay(from); },
         {{oeReading, At(0, 20, 0)},
          {oeReading, At(2, 0, 0)},
          {oeCustom, At(2, 10, 0)},
          {oeWakeUp, At(2, 12, 0)},
          {oeReading, At(3, 8, 0)}}},
        {"DeleteHour",
         [&](TSpirometryList &l) { l.DeleteHour(from); },
         {{oeReading, At(0, 20, 0)},
          {oeCustom, At(1, 9, 0)},
          {oeWakeUp, At(1, 11, 0)},
          {oeReading, At(2, 7, 0)}}},
        // The custom value of the deleted day goes with it.
        {"DeleteDay",
         [&](TSpirometryList &l) { l.DeleteDay(from); },
         {{oeReading, At(0, 20, 0)}, {oeReading, At(1, 8, 0)}}},
        {"DeleteTimeRange markers",
         [&](TSpirometryList &l) { l.DeleteTimeRange(true, false, from, At(2, 0, 0)); },
         {{oeReading, At(0, 20, 0)},
          {oeReading, At(1, 0, 0)},
          {oeCustom, At(1, 10, 0)},
          {oeReading, At(2, 8, 0)}}},
        {"DeleteTimeRange set",
         [&](TSpirometryList &l) {
             // Selects by a set of kinds, so the wake-up in the same period stays.
             l.DeleteTimeRange(EventTypes({oeCustom, oeReading}), At(0, 0, 0), At(2, 0, 0));
         },
         {{oeWakeUp, At(1, 12, 0)}, {oeReading, At(2, 8, 0)}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSpirometryListContainer timeline;
        TSpirometryList &list = *timeline.Editable();
        list.BeginUpdates();
        list.AddReading(At(0, 20, 0), {400}, 0, {ortPEF}, {});
        list.AddReading(from, {400}, 0, {ortPEF}, {});
        list.AddCustom(0, 5, At(1, 10, 0));
        list.AddEvent(oeWakeUp, At(1, 12, 0));
        list.AddReading(At(2, 8, 0), {400}, 0, {ortPEF}, {});
        list.EndUpdates();
        c.edit(list);
        std::vector<TItem> items;
        for (int i = 0; i < list.Count(); ++i)
            items.push_back({list.getSpirometry(i)->ItemType(), list.getSpirometry(i)->DateTime()});
        ASSERT_EQ(items.size(), c.expected.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].type, c.expected[i].type) << i;
            // Adding fractions of a day to a double can leave rounding in the last bits. The
            // tolerance of 1e-9 day is about 0.09 ms, far below a step that matters here.
            EXPECT_NEAR(items[i].dt, c.expected[i].dt, 1e-9) << i;
        }
    }
}

TEST_F(Timeline, DeletedSpansTakeTheirCustomValuesWithThem)
{
    // A custom value and a reading share the time inSpan and must both go. The custom value at
    // "after" lies past the span and must arrive at afterMoved.
    struct Case
    {
        const char *name;
        std::function<void(TSpirometryList &, TDateTime)> edit;
        TDateTime inSpan, after, afterMoved;
    };
    // The deletion starts at 06:00 rather than midnight, so the deleted day runs from 06:00 on day
    // 1 to 06:00 on day 2. The item at 20:00 is inside it, and the one at 09:00 on day 2 comes
    // back to 09:00 on day 1.
    const TDateTime from = At(1, 6, 0);
    const Case cases[] = {
        {"DeleteHour", [](TSpirometryList &l, TDateTime dt) { l.DeleteHour(dt); }, At(1, 6, 30), At(1, 9, 0),
         At(1, 8, 0)},
        {"DeleteDay", [](TSpirometryList &l, TDateTime dt) { l.DeleteDay(dt); }, At(1, 20, 0), At(2, 9, 0),
         At(1, 9, 0)},
        {"DeleteYear", [](TSpirometryList &l, TDateTime dt) { l.DeleteYear(dt); },
         EncodeDateTime(2024, 11, 5, 8, 0, 0, 0), EncodeDateTime(2025, 4, 1, 8, 0, 0, 0),
         EncodeDateTime(2024, 4, 1, 8, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSpirometryListContainer timeline;
        TSpirometryList &list = *timeline.Editable();
        list.BeginUpdates();
        list.AddCustom(0, 1, At(0, 12, 0));
        list.AddCustom(0, 2, c.inSpan);
        list.AddReading(c.inSpan, {400}, 0, {ortPEF}, {});
        list.AddCustom(0, 3, c.after);
        list.EndUpdates();
        c.edit(list, from);
        // Left in place, the value of the deleted span would now lie before the deletion point.
        ASSERT_EQ(list.Count(), 2);
        // The custom value at noon of day 0 lies before the span and must neither move nor go.
        EXPECT_EQ(list.getSpirometry(0)->DateTime(), At(0, 12, 0));
        EXPECT_NEAR(list.getSpirometry(1)->DateTime(), c.afterMoved, 1e-9);
        EXPECT_EQ(timeline.Locked()->getSpirometryReadOnly(1)->ItemType(), oeCustom);
    }
}

TEST_F(Timeline, YearsShiftByCalendarMonths)
{
    // There is no 29 February in 2025, so InsertYear brings this reading to the 28th. The other
    // goes from 1 January 2026 to 2027. DeleteYear from 1 February 2025 then removes the first and
    // brings the second back to 2026.
    List().AddReading(EncodeDateTime(2024, 2, 29, 8, 0, 0, 0), {400}, 0, {ortPEF}, {});
    List().AddReading(EncodeDateTime(2026, 1, 1, 8, 0, 0, 0), {400}, 0, {ortPEF}, {});
    List().InsertYear(EncodeDate(2024, 1, 1));
    EXPECT_EQ(Locked().StartDateTime(), EncodeDateTime(2025, 2, 28, 8, 0, 0, 0));
    List().DeleteYear(EncodeDate(2025, 2, 1));
    EXPECT_EQ(Items(), (std::vector<TItem>{{oeReading, EncodeDateTime(2026, 1, 1, 8, 0, 0, 0)}}));
}

TEST_F(Timeline, MoveStartDateKeepsTimesAndGaps)
{
    Build({{oeWakeUp, At(0, 6, 15)}, {oeReading, At(0, 8, 0)}, {oeGoToBed, At(2, 22, 45)}});
    // The 17:00 in the argument has no effect: the date alone is used, and all items move by whole
    // days. The first item stays at 06:15, and the two days between it and the bedtime are kept.
    List().MoveStartDate(At(16, 17, 0));
    EXPECT_EQ(Items(),
              (std::vector<TItem>{
                  {oeWakeUp, At(16, 6, 15)}, {oeReading, At(16, 8, 0)}, {oeGoToBed, At(18, 22, 45)}}));
}

TEST_F(Timeline, DistributeRecordsSpreadsCloseItems)
{
    // Each reading is measured against the one before it as already moved, and put an hour and a
    // second behind it if too close. So 08:30 becomes 09:00:01, and the 09:00 reading, now
    // overtaken, becomes 10:00:02.
    Build({{oeReading, At(0, 8, 0)}, {oeReading, At(0, 8, 30)}, {oeReading, At(0, 9, 0)}});
    List().DistributeRecords();
    EXPECT_EQ(Items(),
              (std::vector<TItem>{
                  {oeReading, At(0, 8, 0)}, {oeReading, At(0, 9, 0, 1)}, {oeReading, At(0, 10, 0, 2)}}));

    TSpirometryListContainer mixed;
    // The bracket ends before the spreading, so the three items are sorted by then: start of work
    // at index 0, the reading of the same minute at 1, and the end of work at 2.
    mixed.Editable()->BeginUpdates();
    mixed.Editable()->AddEvent(oeStartWork, At(0, 9, 0));
    mixed.Editable()->AddReading(At(0, 9, 0), {400}, 0, {ortPEF}, {});
    mixed.Editable()->AddEvent(oeEndWork, At(0, 9, 30));
    mixed.Editable()->EndUpdates();
    mixed.Editable()->DistributeRecords();
    // The reading is an hour from no other reading but must follow the marker; the end of work is
    // more than an hour after the start.
    EXPECT_NEAR(mixed.Locked()->getSpirometryReadOnly(1)->DateTime(), At(0, 9, 1), 1e-9);
    EXPECT_NEAR(mixed.Locked()->getSpirometryReadOnly(2)->DateTime(), At(0, 10, 0, 1), 1e-9);
}

TEST_F(Timeline, ProcessValuesInTimeRangeVisitsInterpretedReadingsByTimeOfDay)
{
    for (int hour : {3, 6, 7, 12, 13}) {
        auto item = std::make_unique<TSpirometryInterpretedReadingContainer>();
        item->Editable()->setDateTime(At(0, hour, 0));
        // The visitor goes to interpreted readings, so the plain reading at 08:00 added below must
        // never turn up in the results.
        List().Add(item);
    }
    List().AddReading(At(0, 8, 0), {400}, 0, {ortPEF}, {});
    // The bounds are fractions of a day, so 0.25 is 06:00 and 0.5 is noon. The hours come out in
    // timeline order, not in the order of the range.
    auto hoursVisited = [&](TDateTime start, TDateTime end) {
        std::vector<int> hours;
        Locked().ProcessValuesInTimeRange(start, end, [&](const TSpirometryItemReadOnly *item) {
            hours.push_back(HourOfTime(item->DateTime()));
        });
        return hours;
    };
    // The start is left out and the end is included: 06:00 is not visited, 12:00 is.
    EXPECT_EQ(hoursVisited(0.25, 0.5), (std::vector<int>{7, 12}));
    // An end above 1 carries the range past midnight to 06:00. The reading at 03:00 then belongs
    // to it although its time of day is below the start, and 12:00, now the start, is left out.
    EXPECT_EQ(hoursVisited(0.5, 1.25), (std::vector<int>{3, 13}));
}

// A date-time that a record file cannot hold (before 1900, or past 31/12/9999, which would be written
// with a five-digit year) is refused at both ends.
TEST_F(Timeline, AddRefusesDatesOutsideTheFilesAndTooManyValues)
{
    // Midnight after the last day allowed is the first moment that must be refused.
    const TDateTime afterLast = EncodeDate(9999, 12, 31) + 1;
    const struct
    {
        TDateTime dt;
        const char *message;
    } refused[] = {{1.5, "Dates before 1900 are not allowed."},
                   {afterLast, "Dates after 9999 are not allowed."},
                   {afterLast + 400, "Dates after 9999 are not allowed."}};
    for (const auto &c : refused) {
        auto reading = std::make_unique<TSpirometryReadingContainer>();
        // StoreDateTime takes the date as it is, so the refusal tested here comes from the list's
        // Add.
        reading->StoreDateTime(c.dt);
        EXPECT_EQ(RaisedMessage([&] { List().Add(reading); }), QString::fromLatin1(c.message));
        // A refused item is not taken over: the caller's pointer must still hold it.
        EXPECT_NE(reading, nullptr);
    }
    EXPECT_EQ(RaisedMessage([&] { List().AddReading(afterLast, {400}, 0, {ortPEF}, {}); }),
              QStringLiteral("Dates after 9999 are not allowed."));
    TRecordBuilder record;
    // The same limit is checked on the way through a whole record, and the count below shows that
    // nothing got in.
    EXPECT_EQ(RaisedMessage([&] { record.Editable().AddReading({400}, afterLast + 0.25, {ortPEF}); }),
              QStringLiteral("Dates after 9999 are not allowed."));
    EXPECT_EQ(record.View().Timeline()->Count(), 0);
    EXPECT_EQ(RaisedMessage([&] { List().AddReading(1.5, {400}, 0, {ortPEF}, {}); }),
              QStringLiteral("Dates before 1900 are not allowed"));
    // Two values for one type are refused, and so are two qualities for one type in the next line.
    // Fewer qualities than types are fine, as the accepted reading further down has one for two
    // types.
    EXPECT_THROW(List().AddReading(At(0, 8, 0), {400, 3}, 0, {ortPEF}, {}), ERangeError);
    EXPECT_THROW(List().AddReading(At(0, 8, 0), {400}, 0, {ortPEF}, {tsYes, tsNo}), ERangeError);
    EXPECT_EQ(Locked().Count(), 0);

    List().AddReading(At(0, 8, 0), {400, 3.5f}, 2, {ortPEF, ortFEV1}, {tsYes});
    // The single quality given belongs to the first type, PEF, as the lists are matched by
    // position.
    const TSpirometryReadingReadOnly *added = Locked().getReadingReadOnly(0);
    EXPECT_EQ(added->getValue(ortFEV1), 3.5f);
    EXPECT_EQ(added->getMeterQuality(ortPEF), tsYes);
    EXPECT_EQ(added->NBlows(), 2);
    EXPECT_EQ(Locked().ReadingTypesAvailable(), TDFReadingTypes().set(ortPEF).set(ortFEV1));
    // The typed getters raise when the item at that index is of another kind, so a wrong index
    // can't pass a reading off as an event.
    EXPECT_THROW(Locked().getEventReadOnly(0), EInvalidCast);
    EXPECT_THROW(Locked().getStartWorkReadOnly(0), EInvalidCast);
}

TEST_F(Timeline, FailedShiftClosesItsBracketAndKeepsEarlierMoves)
{
    // Held in the caller's bracket, the later item comes first and moves before the earlier one fails.
    List().BeginUpdates();
    // In an open bracket the items stay in the order they were added, so the one of 10 January is
    // shifted first. Five days back it is 5 January, while 1 January would become 27 December 1899
    // and is refused.
    Add({oeReading, EncodeDate(1900, 1, 10) + 0.5});
    Add({oeReading, EncodeDate(1900, 1, 1) + 0.5});
    Listen();
    EXPECT_EQ(RaisedMessage([&] { List().IncrementDateTime(-5, 0); }),
              QStringLiteral("Dates before 1900 are not allowed"));
    // The count of 1 is the test's own bracket. The one that the failed shift opened inside it has
    // been closed by the exception.
    EXPECT_EQ(List().Notifier()->UpdateCount(), 1);
    List().EndUpdates();
    // The close sorts the items, so the one that could not move comes first. The earlier move is
    // not undone.
    EXPECT_EQ(Items(), (std::vector<TItem>{{oeReading, EncodeDate(1900, 1, 1) + 0.5},
                                           {oeReading, EncodeDate(1900, 1, 5) + 0.5}}));
    EXPECT_FALSE(FNotifications.empty());
}

TEST_F(Timeline, EditsReachClientsAfterTheListIsSortedAndBulkEditsAsOneBatch)
{
    Build({{oeReading, At(0, 8, 0)}, {oeReading, At(0, 10, 0)}});
    Listen();
    // Index 0 moves from 08:00 to 11:00 and so past the other reading. After the edit it is at
    // index 1, and an index held from before means another item.
    List().getSpirometry(0)->setDateTime(At(0, 11, 0));
    ASSERT_FALSE(FNotifications.empty());
    EXPECT_EQ(FNotifications.back(), lntEdit);
    EXPECT_EQ(Items(), (std::vector<TItem>{{oeReading, At(0, 10, 0)}, {oeReading, At(0, 11, 0)}}));

    FNotifications.clear();
    // Both readings move, yet the clients hear of it once, because the whole shift is one bracket.
    List().InsertDay(At(0, 0, 0));
    EXPECT_EQ(FNotifications, std::vector<TListNotificationType>{lntBatch});

    // A blow added to a reading in the timeline is an edit of the timeline.
    FNotifications.clear();
    // The blow sits two levels down, and its arrival has to pass through the reading to reach the
    // timeline's clients.
    List().getReading(0)->AddBlow(tsYes, {400}, {ortPEF}, nullptr, nullptr);
    EXPECT_FALSE(FNotifications.empty());
    EXPECT_TRUE(Locked().anyBlowData());
}

TEST_F(Timeline, ItemSettersAnnounceOnlyChangesButACommentAlways)
{
    Build({{oeReading, At(0, 8, 0)}});
    List().AddStartWorkEvent(0, At(0, 7, 0));
    List().AddCustom(0, 1.5f, At(0, 9, 0));
    Listen();
    // The start of work at 07:00 is now at index 0 and the custom value at index 2. The pointer
    // stays good through the cases, which edit items and remove none.
    TSpirometryReading *reading = List().getReading(1);
    // The "same" cases rest on how a reading starts out when nothing else is given: quality
    // tsNotSure, status rcsUnassigned and 0 blows. Setting the date-time to its present value is
    // announced, unlike the other unchanged settings apart from the comment.
    const struct
    {
        const char *name;
        std::function<void()> edit;
        bool announced;
    } cases[] = {
        {"same value", [&] { reading->setValue(ortPEF, 400); }, false},
        {"new value", [&] { reading->setValue(ortPEF, 410); }, true},
        {"same quality", [&] { reading->setMeterQuality(ortPEF, tsNotSure); }, false},
        {"same status", [&] { reading->setStatus(rcsUnassigned); }, false},
        {"same blow count", [&] { reading->setNBlows(0); }, false},
        {"same comment", [&] { reading->SetComment(rcsUnassigned, QString(), QString()); }, true},
        {"same exposure", [&] { List().getStartWork(0)->setExposureIndex(0); }, false},
        {"new exposure", [&] { List().getStartWork(0)->setExposureIndex(1); }, true},
        {"same custom value",
         [&] {
             static_cast<TSpirometryCustomContainer *>(List().getSpirometry(2))->Editable()->setValue(1.5f);
         },
         false},
        {"same date-time", [&] { List().getSpirometry(1)->setDateTime(At(0, 8, 0)); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FNotifications.clear();
        c.edit();
        EXPECT_EQ(!FNotifications.empty(), c.announced);
    }
}

TEST_F(Timeline, ChangesThroughTheMeterViewReachNoRecordClient)
{
    Listen();
    FTimeline.ForMeters()->AddEvent(oeWakeUp, At(0, 7, 0));
    // The second wake-up is a day earlier than the first, so the start date below also shows that
    // the list is sorted when edited through this view, even though the record's clients hear
    // nothing.
    FTimeline.ForMeters()->AddEvent(oeWakeUp, At(-1, 7, 0));
    EXPECT_TRUE(FNotifications.empty());
    EXPECT_EQ(Locked().StartDateTime(), At(-1, 7, 0));
}

TEST_F(Timeline, BulkEditsMoveItemsAddedThroughTheMeterViewOnce)
{
    // Such items tell the meter view of their edits; a re-sort of that view in the middle of a bulk
    // edit would move some of them several times and others not at all.
    const TDateTime day = At(0, 0, 0);
    // Five medications at 02:00, 04:00 and so on to 10:00 go in through the meters' view, and one
    // reading through the other, so the bulk edits meet items of both.
    for (int i = 0; i < 5; ++i)
        FTimeline.ForMeters()->AddEvent(oeMedication, day + (i + 1) * 2 * OneHour);
    List().AddReading(day + 3 * OneHour, {400}, 0, {ortPEF}, {});
    // Gives each medication's distance from the first midnight, in days and in timeline order. A
    // shift that hit an item twice would show as 2 in place of 1.
    auto medications = [&] {
        std::vector<TDateTime> times;
        for (int i = 0; i < Locked().Count(); ++i)
            if (Locked().getSpirometryReadOnly(i)->ItemType() == oeMedication)
                times.push_back(Locked().getSpirometryReadOnly(i)->DateTime() - day);
        return times;
    };
    auto expected = [](TDateTime shift) {
        std::vector<TDateTime> times;
        for (int i = 0; i < 5; ++i)
            times.push_back((i + 1) * 2 * OneHour + shift);
        return times;
    };
    Listen();
    // A batch for the record's clients must come once, though most of the items moved belong to
    // the meters' view.
    List().InsertDay(day);
    EXPECT_EQ(FNotifications, std::vector<TListNotificationType>{lntBatch});
    const std::vector<TDateTime> afterInsert = medications();
    ASSERT_EQ(afterInsert.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(afterInsert[i], expected(1)[i], 1e-9) << i;

    // The medications are two hours apart and have no reason to spread. The day deleted next is
    // the one just inserted, which is empty, so the five must be back at their first times.
    List().DistributeRecords();
    List().DeleteDay(day);
    const std::vector<TDateTime> afterDelete = medications();
    ASSERT_EQ(afterDelete.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(afterDelete[i], expected(0)[i], 1e-9) << i;

    // The tidy moves a wake-up of the meter view before a reading of its hour.
    FTimeline.ForMeters()->AddEvent(oeWakeUp, day + 5 * OneHour + 20 * OneMinute);
    // The reading at 05:05 shares its hour with the wake-up at 05:20, which therefore moves to
    // 05:04. The wake-up was added through one view and the tidy is set off through the other.
    List().AddReading(day + 5 * OneHour + 5 * OneMinute, {400}, 0, {ortPEF}, {});
    const int wakeUp = Locked().NextEvent(EventTypes({oeWakeUp}), -1);
    EXPECT_NEAR(Locked().getSpirometryReadOnly(wakeUp)->DateTime(), day + 5 * OneHour + 4 * OneMinute, 1e-9);
    EXPECT_EQ(Locked().getSpirometryReadOnly(wakeUp + 1)->ItemType(), oeReading);
    // Both views must be out of their brackets, since a count left above 0 would hold back all
    // later announcements of that view.
    EXPECT_EQ(List().Notifier()->UpdateCount(), 0);
    EXPECT_EQ(FTimeline.ForMeters()->Notifier()->UpdateCount(), 0);
}

TEST_F(Timeline, CopyMakesIndependentItems)
{
    Build({{oeWakeUp, At(0, 7, 0)}, {oeReading, At(0, 8, 0)}, {oeGoToBed, At(0, 22, 0)}});
    TSpirometryListContainer copy;
    copy.Editable()->Copy(Locked());
    EXPECT_TRUE(copy.Locked()->Equal(Locked()));
    // The edit must stay in the copy, so the timelines become unequal while the original still
    // reads 400.
    copy.Editable()->getReading(1)->setValue(ortPEF, 300);
    EXPECT_FALSE(copy.Locked()->Equal(Locked()));
    EXPECT_EQ(Locked().getReadingReadOnly(1)->getValue(ortPEF), 400);
    // The item passed in belongs to the original, so the copy finds it by content and not by
    // address.
    EXPECT_EQ(copy.Locked()->IndexOf(Locked().getSpirometryReadOnly(2)), 2);
}

TEST_F(Timeline, CopyOfEveryKindTakesEveryFieldAndEditsOnlyItself)
{
    Build({{oeWakeUp, At(0, 7, 0)},
           {oeReading, At(0, 8, 0)},
           {oeMedication, At(0, 8, 5)},
           {oeDiscontinuity, At(0, 12, 0)},
           {oeEndWork, At(0, 17, 0)},
           {oeGoToBed, At(0, 22, 0)}});
    // The six items above, this start of work, the custom value and the interpreted reading make
    // the nine counted below.
    List().AddStartWorkEvent(1, At(0, 9, 0));
    List().AddCustom(2, 2.5f, At(0, 10, 0));
    // The reading is still at index 1, as the items added since come after 08:00. Each field is
    // set to something other than its starting value, so a field left out of the copy would show.
    TSpirometryReading &reading = *List().getReading(1);
    reading.setValue(ortFEV1, 3.25f);
    reading.setMeterQuality(ortFEV1, tsYes);
    reading.setNBlows(3);
    reading.SetComment(rcsSuspect, QStringLiteral("dr"), QStringLiteral("late"));
    reading.AddBlow(tsYes, {410, 3.5f}, {ortPEF, ortFEV1}, nullptr, nullptr);
    std::unique_ptr<TSpirometryContainer> interpreted =
        TSpirometryContainer::FactoryCreate(oeInterpretedReading);
    interpreted->StoreDateTime(At(0, 11, 0));
    interpreted->AsInterpretedReading()->Editable()->setReading(405);
    interpreted->AsInterpretedReading()->Editable()->setSolarReading(Locked().getReadingReadOnly(1));
    List().Add(interpreted);

    TSpirometryListContainer copy;
    copy.Editable()->Copy(Locked());
    ASSERT_EQ(copy.Locked()->Count(), 9);
    EXPECT_TRUE(copy.Locked()->Equal(Locked()));
    for (int i = 0; i < Locked().Count(); ++i) {
        // Every item must be an object of its own; sharing one would free it twice or let an edit
        // of one timeline change the other.
        EXPECT_NE(copy.Locked()->getSpirometryReadOnly(i), Locked().getSpirometryReadOnly(i)) << i;
        EXPECT_EQ(copy.Locked()->getSpirometryReadOnly(i)->DateTime(),
                  Locked().getSpirometryReadOnly(i)->DateTime());
    }
    const int at = Locked().NextEvent(EventTypes({oeInterpretedReading}), -1);
    const TSpirometryInterpretedReadingReadOnly &copied = *copy.Locked()->getInterpretedReadingReadOnly(at);
    EXPECT_EQ(copied.Reading(), 405);
    // The link is copied as it is: the copy's interpreted reading points to the reading in the
    // original timeline, not to the copied one. It must not be followed once the original item is
    // gone.
    EXPECT_EQ(copied.SolarReading(), Locked().getReadingReadOnly(1));
    const int startWork = Locked().NextEvent(EventTypes({oeStartWork}), -1);
    EXPECT_EQ(copy.Locked()->getStartWorkReadOnly(startWork)->ExposureIndex(), 1);

    // The copy's blows are its own, and editing them is an edit of the copy's timeline alone.
    const uint64_t originalChanges = Locked().ChangeCount();
    const uint64_t copyChanges = copy.Locked()->ChangeCount();
    copy.Editable()->getReading(1)->Blows()->getSpirometryBlow(0)->Editable()->setValue(ortPEF, 300);
    EXPECT_GT(copy.Locked()->ChangeCount(), copyChanges);
    EXPECT_EQ(Locked().ChangeCount(), originalChanges);
    EXPECT_EQ(Locked().getReadingReadOnly(1)->Blows()->getReadOnly(0)->getValue(ortPEF), 410);
    EXPECT_FALSE(copy.Locked()->Equal(Locked()));
}

// A long timeline is copied in pieces side by side: the copy holds what one made item by item holds, in
// its order, and knows the event order. Made inside an arena, its items outlive the arena's owner and
// may be freed on another thread.
TEST_F(Timeline, ALongTimelineCopiedInPiecesEqualsOneCopiedItemByItem)
{
    constexpr int Days = 2000;
    const TDateTime first = EncodeDate(2015, 1, 1);
    List().BeginUpdates();
    for (int day = 0; day < Days; ++day) {
        const auto at = [&](int hour, int minute) { return first + day + EncodeTime(hour, minute, 0, 0); };
        List().AddEvent(oeWakeUp, at(6, 0));
        List().AddStartWorkEvent(day % 3, at(8, 0));
        // Values run from 300 to 550 and the exposure index changes by day, so a piece put in the
        // wrong place would not compare equal.
        for (int reading = 0; reading < 8; ++reading)
            List().AddReading(at(7 + 2 * reading, 15), {float(300 + (day * 8 + reading) % 251)}, 0, {ortPEF},
                              {});
        List().AddEvent(oeMedication, at(12, 30));
        List().AddEvent(oeEndWork, at(16, 0));
        List().AddEvent(oeGoToBed, at(23, 0));
    }
    List().EndUpdates();
    // Also makes the source remember its order, which the copies are then expected to know without
    // asking.
    ASSERT_TRUE(Locked().ValidEventOrder());
    TSpirometryListContainer oneByOne;
    // The reference copy is made through the meters' view and not through the call under test. It
    // holds 13 items a day, 26,000 in all.
    oneByOne.ForMeters()->CopyFrom(Locked());
    ASSERT_EQ(oneByOne.Locked()->Count(), Days * 13);

    for (const bool inArena : {false, true}) {
        SCOPED_TRACE(inArena ? "in an arena" : "from the heap");
        auto copy = std::make_unique<TSpirometryListContainer>();
        {
            TObjectArenaOwner owner;
            // The scope is optional so that one body serves both rounds. It is declared after the
            // owner and so ends before it. Both are gone before the copied items are read below.
            std::optional<TObjectArenaScope> arena;
            if (inArena)
                arena.emplace(owner);
            copy->Editable()->Copy(Locked());
        }
        const TSpirometryListReadOnly &copied = *copy->Locked();
        ASSERT_EQ(copied.Count(), Locked().Count());
        EXPECT_TRUE(copied.Equal(*oneByOne.Locked()));
        for (int i = 0; i < copied.Count(); ++i) {
            const TSpirometryItemReadOnly &item = *copied.getSpirometryReadOnly(i);
            const TSpirometryItemReadOnly &original = *Locked().getSpirometryReadOnly(i);
            ASSERT_NE(&item, &original) << i;
            ASSERT_EQ(item.ItemType(), original.ItemType()) << i;
            ASSERT_EQ(item.DateTime(), original.DateTime()) << i;
            if (item.IsReading()) {
                ASSERT_EQ(item.AsReading()->getValue(ortPEF), original.AsReading()->getValue(ortPEF)) << i;
            }
        }
        EXPECT_TRUE(copied.KnowsEventOrder());
        EXPECT_TRUE(copied.ValidEventOrder());
        // The last reference to the items is dropped on another thread. The join makes that finish
        // before the captured variable goes out of scope.
        std::thread([&copy] { copy.reset(); }).join();
    }
}

TEST_F(Timeline, XMLRoundTripKeepsEveryItem)
{
    // The start of work and the custom value hold index 0 into these lists. Writer and reader get
    // the same lists, so the same positions come back.
    const TTimelineXMLNames names{{QStringLiteral("Bakery")}, {QStringLiteral("Symptoms")}};
    Build({{oeWakeUp, At(0, 7, 0)},
           {oeReading, At(0, 8, 0)},
           {oeMedication, At(0, 8, 5)},
           {oeDiscontinuity, At(0, 12, 0)},
           {oeGoToBed, At(0, 22, 0)}});
    List().AddStartWorkEvent(0, At(0, 9, 0));
    List().AddCustom(0, 2.5f, At(0, 10, 0));
    List().AddEvent(oeEndWork, At(0, 11, 0));
    pugi::xml_document document;
    Locked().AddNodes(document.append_child("record"), names);
    // The sink collects messages and does not raise, so the check below that it is empty proves
    // that no item was reported.
    TSpirometryListContainer copy;
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("read"));
    copy.Editable()->ReadFromXML(document.first_child().child("timeline"), names, sink);
    EXPECT_TRUE(sink.UserMessages().isEmpty());
    EXPECT_TRUE(copy.Locked()->Equal(Locked()));

    pugi::xml_document empty;
    TSpirometryListContainer none;
    none.Locked()->AddNodes(empty.append_child("record"), names);
    // A timeline without items still writes its element, so a reader can tell an empty timeline
    // from a missing one.
    EXPECT_TRUE(empty.first_child().child("timeline"));
    EXPECT_FALSE(empty.first_child().child("timeline").first_child());
}

TEST_F(Timeline, ReaderReportsBadItemsAndKeepsTheRest)
{
    pugi::xml_document document;
    XMLDocumentFromBytes(document,
                         QByteArray("<timeline>"
                                    "<reading><datetime>1899-12-31T08:00:00.000Z</datetime>"
                                    "<values><pef>400</pef></values></reading>"
                                    "<wakeup><datetime>2024-03-04T07:00:00.000Z</datetime></wakeup>"
                                    "<nap><datetime>2024-03-04T13:00:00.000Z</datetime></nap>"
                                    "<reading><datetime>2024-03-04T08:00:00.000Z</datetime></reading>"
                                    "<gotobed><datetime>2024-03-04T22:00:00.000Z</datetime></gotobed>"
                                    "</timeline>"));
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("read"));
    List().ReadFromXML(document.first_child(), {}, sink);
    // Records are numbered from 0 over all children, good and bad. The early date is record 0, the
    // unknown "nap" record 2 and the reading without values record 3. The wake-up at 1 is read
    // without a message.
    ASSERT_EQ(sink.UserMessages().size(), 3);
    EXPECT_EQ(sink.UserMessages()[0].MessageText(), QStringLiteral("Invalid date (before 1900) in record 0"));
    EXPECT_EQ(
        sink.UserMessages()[1].MessageText(),
        QStringLiteral("Unknown error when reading record 2: Unknown Event Type nap in FactoryCreate."));
    EXPECT_EQ(sink.UserMessages()[2].MessageText(),
              QStringLiteral(
                  "Unknown error when reading record 3: TTDFReading.ReadDescendantFromXML: no values node"));
    // A sink that returns lets the read go on, so the bedtime after the third fault still gets in.
    EXPECT_EQ(Items(), (std::vector<TItem>{{oeWakeUp, At(0, 7, 0)}, {oeGoToBed, At(0, 22, 0)}}));
}

TEST_F(Timeline, AReadStoppedByARaisingSinkKeepsEveryItemReadBeforeTheFault)
{
    // Items are added to the list in batches as they are read: the fault comes well after the first.
    constexpr int Fault = 140;
    QByteArray xml("<timeline>");
    for (int day = 0; day < 150; ++day) {
        // One day in the middle gets a date before 1900. The ten days after it are good and must
        // not be read.
        const QString date = day == Fault ? QStringLiteral("1899-12-31")
                                          : FormatDateTime(QStringLiteral("yyyy-mm-dd"), At(day, 0));
        xml += "<wakeup><datetime>" + date.toLatin1() + "T07:00:00.000Z</datetime></wakeup>";
    }
    pugi::xml_document document;
    XMLDocumentFromBytes(document, xml + "</timeline>");
    QString message;
    try {
        // RaisingSink turns the first report into an exception, which ends the read at once.
        List().ReadFromXML(document.first_child(), {}, RaisingSink());
    } catch (const EInvalidXML &e) {
        message = e.Message();
    }
    EXPECT_EQ(message, QStringLiteral("Invalid date (before 1900) in record %1").arg(Fault));
    // Days 0 to 139 were read before the fault, so the count equals its index. Items still waiting
    // to be added when the exception comes must go in as well.
    ASSERT_EQ(Locked().Count(), Fault);
    EXPECT_EQ(Items().back(), (TItem{oeWakeUp, At(Fault - 1, 7, 0)}));
}

TEST_F(Timeline, ReadingAWholeTimelineSortsOnceAndAnnouncesOneBatch)
{
    pugi::xml_document document;
    // The items stand in the file in the wrong order, and the wake-up shares its hour with the
    // reading, so both the sort and the tidy have work to do.
    XMLDocumentFromBytes(document,
                         QByteArray("<timeline>"
                                    "<gotobed><datetime>2024-03-04T22:00:00.000Z</datetime></gotobed>"
                                    "<reading><datetime>2024-03-04T07:35:00.000Z</datetime>"
                                    "<values><pef>400</pef></values></reading>"
                                    "<wakeup><datetime>2024-03-04T07:50:00.000Z</datetime></wakeup>"
                                    "</timeline>"));
    Listen();
    List().ReadFromXML(document.first_child(), {}, RaisingSink());
    // A batch per item, or a second one for the tidy, would make clients rebuild their views more
    // than once for one file.
    EXPECT_EQ(FNotifications, std::vector<TListNotificationType>{lntBatch});
    // Sorted and tidied: the wake-up moved before the reading of its hour.
    ASSERT_EQ(Locked().Count(), 3);
    EXPECT_EQ(Locked().getSpirometryReadOnly(0)->ItemType(), oeWakeUp);
    EXPECT_NEAR(Locked().getSpirometryReadOnly(0)->DateTime(), At(0, 7, 34), 1e-9);
    EXPECT_EQ(Locked().getSpirometryReadOnly(2)->ItemType(), oeGoToBed);
}

TEST_F(Timeline, LongRecordsAreEditedInOnePass)
{
    // 2000 days of twelve items: wake up, start work, eight readings, end work, go to bed.
    constexpr int Days = 2000;
    const TDateTime first = EncodeDate(2015, 1, 1);
    List().BeginUpdates();
    for (int day = 0; day < Days; ++day) {
        // Composed as the XML reader composes them, so that a written timeline reads back equal.
        const auto at = [&](int hour, int minute) { return first + day + EncodeTime(hour, minute, 0, 0); };
        List().AddEvent(oeWakeUp, at(6, 0));
        List().AddStartWorkEvent(0, at(8, 0));
        for (int reading = 0; reading < 8; ++reading)
            List().AddReading(at(7 + 2 * reading, 15), {400}, 0, {ortPEF}, {});
        List().AddEvent(oeEndWork, at(16, 0));
        List().AddEvent(oeGoToBed, at(23, 0));
    }
    List().EndUpdates();
    ASSERT_EQ(Locked().Count(), Days * 12);
    EXPECT_TRUE(Locked().ValidEventOrder());

    const TTimelineXMLNames names{{QStringLiteral("Bakery")}, {}};
    pugi::xml_document document;
    Locked().AddNodes(document.append_child("record"), names);
    TSpirometryListContainer read;
    read.Editable()->ReadFromXML(document.first_child().child("timeline"), names, RaisingSink());
    EXPECT_TRUE(read.Locked()->Equal(Locked()));

    // The inserted day is empty, so deleting it loses nothing, and the shift there and back must
    // restore every date-time.
    List().InsertDay(first);
    List().DeleteDay(first);
    EXPECT_TRUE(Locked().Equal(*read.Locked()));

    // The flags are markers first and readings second, so this removes the readings from the
    // second day on. The first day keeps its 12 items and the other 1999 days keep 4 events each,
    // 8008 in all.
    List().DeleteTimeRange(false, true, first + 1, first + Days);
    EXPECT_EQ(Locked().Count(), 12 + (Days - 1) * 4);
    EXPECT_EQ(Locked().ReadingsOnlyCount(), 8);
    // Readings play no part in the event order, so removing them can't make it invalid.
    EXPECT_TRUE(Locked().ValidEventOrder());
}

TEST_F(Timeline, SelectionsReferToItemsAndAnswerEveryQuery)
{
    Build({{oeWakeUp, At(0, 7, 0)},
           {oeReading, At(0, 8, 0)},
           {oeStartWork, At(0, 9, 0)},
           {oeEndWork, At(0, 17, 0)},
           {oeGoToBed, At(0, 22, 0)},
           {oeReading, At(1, 8, 0)}});
    TSpirometryItemReadOnlyObjectListContainer selection;
    TSpirometryItemReadOnlyObjectList &items = *selection.Editable();
    // The selection takes the addresses of the items, as the pointer comparison below shows. It
    // can be used only while the timeline holds them.
    items.Copy(Locked());
    EXPECT_TRUE(selection.Locked()->Equal(Locked()));
    EXPECT_EQ(selection.getByIndex(5), Locked().getSpirometryReadOnly(5));

    // The day of the 4th alone, put together out of order and then sorted.
    items.Clear();
    for (int i : {4, 1, 3, 0, 2})
        items.Add(Locked().getSpirometryReadOnly(i));
    // Adding leaves the items in the order given, here 4, 1, 3, 0, 2. Sort must be called before
    // any search by time or check of the event order, since those depend on sorted items.
    items.Sort();
    const TSpirometryListReadOnly &day = *selection.Locked();
    ASSERT_EQ(day.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(day.getSpirometryReadOnly(i), Locked().getSpirometryReadOnly(i)) << i;
    EXPECT_TRUE(day.ValidEventOrder());
    EXPECT_EQ(day.NextEvent(EventTypes({oeReading}), -1), 1);
    EXPECT_EQ(day.getReadingReadOnly(1)->getValue(ortPEF), 400);
    EXPECT_EQ(day.IndexBeforeDateTime(At(0, 12, 0)), 2);
    EXPECT_EQ(day.DayCount(), 1);

    // The bedtime at index 4 gives way to a reading of the next day, so the events now end with an
    // end of work.
    items.setByIndex(4, Locked().getSpirometryReadOnly(5));
    EXPECT_FALSE(day.ValidEventOrder());
    // The same item may stand in a selection twice: it is now at index 0 and at the end.
    items.Insert(0, Locked().getSpirometryReadOnly(5));
    EXPECT_EQ(day.Count(), 6);
    // Clearing the selection leaves the timeline's items alone.
    items.Clear();
    EXPECT_EQ(Locked().Count(), 6);
    EXPECT_EQ(Locked().getReadingReadOnly(5)->getValue(ortPEF), 400);
}

TEST_F(Timeline, AReadingWithEmptyBlowsAndCurvesSurvivesAFile)
{
    // A blow with every value 0 and a curve without points leave empty elements, which are not
    // written; the reading that holds them must still read back.
    List().AddReading(At(0, 8, 0), {400}, 0, {ortPEF}, {});
    // The graph has a start but no points, so after the empty elements are removed its
    // <fixedspace> is still there and is all that tells of the curve.
    auto noPoints = std::make_unique<TSpirometryGraphFixedSpacing>();
    noPoints->setFirstX(0.5f);
    List().getReading(0)->AddBlow(tsNo, {}, {}, nullptr,
                                  std::make_unique<TSpirometryGraphContainer>(std::move(noPoints)));
    pugi::xml_document document;
    pugi::xml_node record = document.append_child("record");
    Locked().AddNodes(record, {});
    // Done by hand here, on the node and before reading back, so that the text compared and the
    // tree read are the same.
    RemoveEmptyElements(record);
    // The blow keeps its quality and its curve but has no element for its values. A zero spacing
    // is still written, and 0.5 appears without its leading zero.
    EXPECT_EQ(XMLDocumentToBytes(document, false).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><record><timeline><reading><datetime>"
              "2024-03-04T08:00:00.000Z</datetime><values><pef>400</pef></values><blows><blow><quality>No"
              "</quality><fvloop><fixedspace><firstx>.5</firstx><spacingx>0</spacingx></fixedspace></fvloop>"
              "</blow></blows></reading></timeline></record>");

    TSpirometryListContainer read;
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("read"));
    read.Editable()->ReadFromXML(record.child("timeline"), {}, sink);
    EXPECT_TRUE(sink.UserMessages().isEmpty());
    EXPECT_TRUE(read.Locked()->Equal(Locked()));
}

TEST_F(Timeline, OnlyTimelineItemsEnterThroughEitherEditableView)
{
    Build({{oeWakeUp, At(0, 7, 0)}, {oeReading, At(0, 7, 10)}});
    FTimeline.CheckClasses();
    // Seen as the base class, a view accepts any list object at compile time. The class must
    // therefore be checked when the item is added.
    for (TJarnList *view :
         {static_cast<TJarnList *>(FTimeline.Editable()), static_cast<TJarnList *>(FTimeline.ForMeters())}) {
        std::unique_ptr<TJarnContainerListObject> comment = std::make_unique<TTelvoCommentContainer>();
        try {
            view->AddItem(comment);
            // ADD_FAILURE records the failure without throwing, so it does not land in the handler
            // below.
            ADD_FAILURE() << "a comment entered the timeline";
        } catch (const Exception &e) {
            // Position 2 is the place the comment would have taken behind the two items.
            EXPECT_EQ(e.Message(), "The object at position 2 is of class TTelvoCommentContainer, but should "
                                   "be of TSpirometryContainer");
        }
        EXPECT_NE(comment, nullptr); // refused, so it stays with the caller
        EXPECT_EQ(Locked().Count(), 2);
    }
    FTimeline.CheckClasses();
}

TEST_F(Timeline, ATidyThatFailsClosesItsBracket)
{
    // The tidy would move the wake-up a minute before the reading, which is before 1900.
    const TDateTime firstDay = EncodeDateTime(1900, 1, 1, 0, 0, 0, 0);
    // The reading is at 00:00:30 and the wake-up at 00:10 in the same hour, so the tidy aims at
    // 23:59:30 on 31 December 1899.
    List().BeginUpdates();
    List().AddReading(firstDay + 30 * OneSecond, {400}, 0, {ortPEF}, {});
    List().AddEvent(oeWakeUp, firstDay + 10 * OneMinute);
    // Listening starts inside the bracket, after both items are in, so what is recorded below
    // comes from the close.
    Listen();
    FNotifications.clear();
    EXPECT_THROW(List().EndUpdates(), Exception);
    // The bracket is closed: the clients hear of the batch, and later edits are announced again.
    EXPECT_EQ(List().Notifier()->UpdateCount(), 0);
    EXPECT_EQ(FNotifications, std::vector<TListNotificationType>{lntBatch});
}

// The close of a bracket whose edits moved no item skips the pass over the items: after every run of
// edits the timeline must stand as one whose close checked every item (a fresh copy of it), whichever
// view the edited items tell, and AnyReadingNotOK must follow the readings' status.
TEST_F(Timeline, ClosesThatSkipThePassLeaveTheTimelineAsAFullCheckWould)
{
    // Each day has seven items, added partly through one view and partly through the other,
    // because an item tells the view it was added through. Its readings are at 07:10, 09:00 and
    // 18:30, so numbers 0 to 2 are day 0, 3 to 5 day 1 and 6 to 8 day 2.
    for (int day = 0; day < 3; ++day) {
        FTimeline.ForMeters()->AddEvent(oeWakeUp, At(day, 7, 0));
        List().AddReading(At(day, 7, 10), {400}, 0, {ortPEF}, {});
        FTimeline.ForMeters()->AddEvent(oeReading, At(day, 9, 0));
        List().AddEvent(oeStartWork, At(day, 10, 0));
        List().AddEvent(oeEndWork, At(day, 17, 0));
        List().AddReading(At(day, 18, 30), {420}, 0, {ortPEF}, {});
        FTimeline.ForMeters()->AddEvent(oeGoToBed, At(day, 22, 0));
    }
    // Finds the reading numbered n, counting from 0 in the present order. It searches anew at each
    // call, because a move or a deletion gives the numbers to other items.
    const auto reading = [&](int n) {
        int i = -1;
        for (int k = 0; k <= n; ++k)
            i = Locked().NextEvent(EventTypes({oeReading}), i);
        return FTimeline.Editable()->getSpirometry(i);
    };
    const auto status = [&](int n, TDFReadingCommentStatus value) {
        reading(n)->AsReading()->Editable()->setStatus(value);
    };
    struct TCase
    {
        const char *name;
        std::function<void()> edits;
    };
    const std::vector<TCase> cases = {
        {"a value", [&] { reading(0)->AsReading()->Editable()->setValue(ortPEF, 300); }},
        {"values of items of both views",
         [&] {
             reading(1)->AsReading()->Editable()->setValue(ortPEF, 301);
             reading(2)->AsReading()->Editable()->setValue(ortPEF, 302);
         }},
        {"a reading moved past another", [&] { reading(0)->setDateTime(At(0, 9, 30)); }},
        {"a value, then a wake-up moved after the reading of its hour",
         [&] {
             reading(3)->AsReading()->Editable()->setValue(ortPEF, 303);
             // Looks for the wake-up after midnight of day 1. Set to 07:20 it lies behind the
             // reading of 07:10, which the tidy must put right although the edit before it was a
             // mere value.
             const int wakeUp = Locked().NextEventAfterDT(EventTypes({oeWakeUp}), -1, At(1, 0, 0));
             List().getSpirometry(wakeUp)->setDateTime(At(1, 7, 20));
         }},
        {"a reading moved to where it is", [&] { reading(5)->setDateTime(reading(5)->DateTime()); }},
        {"a value after a move",
         [&] {
             reading(6)->setDateTime(At(2, 12, 0));
             reading(6)->AsReading()->Editable()->setValue(ortPEF, 304);
         }},
        {"a reading added and a value",
         [&] {
             List().AddReading(At(2, 6, 45), {430}, 0, {ortPEF}, {});
             reading(1)->AsReading()->Editable()->setValue(ortPEF, 305);
         }},
        {"a reading deleted", [&] { List().Delete(Locked().NextEvent(EventTypes({oeReading}), -1)); }},
        {"a reading not OK", [&] { status(2, rcsNotOK); }},
        {"a value only", [&] { reading(0)->AsReading()->Editable()->setValue(ortPEF, 306); }},
        {"the reading OK again", [&] { status(2, rcsOK); }},
    };
    // Copied through the meters' view, which never takes a copy for settled: its close checks every
    // item. A copy through the editable view may skip the pass when its source is settled.
    const auto checkedCopy = [](const TSpirometryListReadOnly &source, TSpirometryListContainer &copy) {
        copy.ForMeters()->CopyFrom(source);
    };
    // Compares the timeline with two copies, one checked in full and one that may use the
    // shortcut. If the close had skipped work that was needed, the full check would sort or tidy
    // something and the copy would differ.
    const auto expectAsAFullCheckLeavesIt = [&] {
        TSpirometryListContainer fresh, copy;
        checkedCopy(Locked(), fresh);
        EXPECT_TRUE(fresh.Locked()->Equal(Locked()));
        copy.Editable()->Copy(Locked());
        EXPECT_TRUE(copy.Locked()->Equal(Locked()));
        EXPECT_TRUE(Locked().ValidEventOrder());
        // Worked out from the readings themselves, to hold the timeline's own answer against. A
        // value edit after a status was set must not lose the rcsNotOK.
        bool anyNotOK = false;
        for (int i = 0; i < Locked().Count(); ++i)
            anyNotOK |= Locked().getSpirometryReadOnly(i)->IsReading() &&
                        Locked().getReadingReadOnly(i)->Status() == rcsNotOK;
        // Asked twice: the second answer is the one remembered.
        EXPECT_EQ(Locked().AnyReadingNotOK(), anyNotOK);
        EXPECT_EQ(Locked().AnyReadingNotOK(), anyNotOK);
    };
    // The cases build on each other and none resets the timeline. The second run of a case can
    // meet other items than the first: once the 07:10 reading is at 09:30, reading 0 is the one of
    // 09:00.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        {
            const TUpdateBracket updates(List());
            c.edits();
        }
        expectAsAFullCheckLeavesIt();
        // The same edits without a bracket close at once, each through the same call.
        c.edits();
        expectAsAFullCheckLeavesIt();
    }
    // A copy taken inside a bracket whose edits moved an item is sorted and tidied at its own close.
    {
        // The moved reading still stands at its old position while the bracket is open, so the
        // source is out of order when it is copied. The copy closes by itself, must then be
        // sorted, and so differs from the source.
        const TUpdateBracket updates(List());
        reading(0)->setDateTime(At(2, 21, 30));
        TSpirometryListContainer copy, fresh;
        copy.Editable()->Copy(Locked());
        checkedCopy(*copy.Locked(), fresh);
        EXPECT_TRUE(fresh.Locked()->Equal(*copy.Locked()));
        EXPECT_FALSE(copy.Locked()->Equal(Locked()));
    }
    // The moves were made: the tidy put the wake-up of the second day back before the reading of its
    // hour.
    const int wakeUp = Locked().NextEventAfterDT(EventTypes({oeWakeUp}), -1, At(1, 0, 0));
    // The wake-up was set to 07:20 behind the reading at 07:10, so the tidy puts it a minute
    // before that reading.
    EXPECT_EQ(Locked().getSpirometryReadOnly(wakeUp)->DateTime(), At(1, 7, 9));
}

// Items a caller has in order go in without a pass of their own: the list stands as adding them with
// the check leaves it, announces one batch and later additions still sort it. A list that holds items
// takes them as AddItems does.
TEST_F(Timeline, ItemsAddedInOrderStandAsCheckedItemsDo)
{
    // Owns every item, because the lists below are told not to free theirs. The vector may grow
    // later, which moves its pointers but not the items, so addresses already handed out stay
    // good.
    std::vector<std::unique_ptr<TSpirometryContainer>> owned;
    const auto item = [&](TelvoEventType type, TDateTime dt) {
        owned.push_back(TSpirometryContainer::FactoryCreate(type));
        owned.back()->setDateTime(dt);
        return owned.back().get();
    };
    // At 07:00 a wake-up, a start of work and a reading tie on time and stand by their kinds.
    const std::vector<TSpirometryContainer *> inOrder = {item(oeWakeUp, At(0, 7)),
                                                         item(oeStartWork, At(0, 7)),
                                                         item(oeInterpretedReading, At(0, 7)),
                                                         item(oeMedication, At(0, 9)),
                                                         item(oeInterpretedReading, At(0, 12)),
                                                         item(oeEndWork, At(0, 17)),
                                                         item(oeGoToBed, At(0, 22)),
                                                         item(oeCustom, At(0, 22))};
    // Gives the addresses in list order, so comparing two lists shows the very same objects at the
    // same places, not just equal ones.
    const auto itemsOf = [](const TSpirometryListReadOnly &list) {
        std::vector<const TSpirometryItemReadOnly *> items;
        for (int i = 0; i < list.Count(); ++i)
            items.push_back(list.getSpirometryReadOnly(i));
        return items;
    };
    // Handed in reverse, the checked add sorts them into the same order.
    TSpirometryListContainer checked;
    // Both lists hold the same objects at once, so neither may free them. This list is declared
    // after the owner of the items and is destroyed before it.
    checked.Editable()->setFreeObjects(false);
    checked.Editable()->AddItems(std::vector<TJarnContainerListObject *>(inOrder.rbegin(), inOrder.rend()));

    List().setFreeObjects(false);
    Listen();
    List().AddInOrder(inOrder);
    // The items were given to one list in order and to the other reversed, and both must end up
    // alike, ties at 07:00 and 22:00 included.
    EXPECT_EQ(itemsOf(Locked()), itemsOf(*checked.Locked()));
    EXPECT_EQ(FNotifications, std::vector<TListNotificationType>{lntBatch});
    // Settled means that no sorting or tidying is outstanding, though the shortcut made no pass
    // over the items.
    EXPECT_TRUE(List().Settled());
    EXPECT_TRUE(Locked().ValidEventOrder());

    // An ordinary addition after the shortcut must still sort: 06:00 is earlier than everything
    // present and goes to the front.
    List().AddItem(item(oeInterpretedReading, At(0, 6)));
    EXPECT_EQ(Locked().getSpirometryReadOnly(0)->DateTime(), At(0, 6));
    // Handed over out of order, 23:00 before 08:00, and into a list that is not empty. The
    // shortcut can't apply here, so the items have to be sorted in among the others.
    List().AddInOrder({item(oeInterpretedReading, At(0, 23)), item(oeInterpretedReading, At(0, 8))});
    std::vector<TDateTime> times;
    for (const TSpirometryItemReadOnly *added : itemsOf(Locked()))
        times.push_back(added->DateTime());
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    // The eight items given first, the one at 06:00 and these two make eleven.
    EXPECT_EQ(times.size(), inOrder.size() + 3);
    // The items go before the list that refers to them.
    List().Clear();
}
