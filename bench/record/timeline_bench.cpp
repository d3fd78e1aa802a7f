// The timeline's operations on records of 250 to 2000 days of twelve items a day: each must grow
// with the number of items, not with its square.

#include "foundation/brackets.h"
#include "foundation/uusermessagesuppress.h"
#include "record/uobjects_comments.h"
#include "record/uobjects_timeline.h"

#include <pugixml.hpp>

#include <benchmark/benchmark.h>

namespace {

const TDateTime First = EncodeDate(2015, 1, 5);

// Wake 07:10 (the tidy moves it before the 06:50 reading), work 08:00 to 16:00, bed 23:00.
void Fill(TSpirometryList &list, int days)
{
    list.BeginUpdates();
    for (int day = 0; day < days; ++day) {
        const TDateTime date = First + day;
        list.AddEvent(oeWakeUp, date + 7 * OneHour + 10 * OneMinute);
        list.AddStartWorkEvent(0, date + 8 * OneHour);
        for (int h = 6; h <= 20; h += 2)
            list.AddReading(date + h * OneHour + 50 * OneMinute, {450}, 0, {ortPEF}, {});
        list.AddEvent(oeEndWork, date + 16 * OneHour);
        list.AddEvent(oeGoToBed, date + 23 * OneHour);
    }
    list.EndUpdates();
}

int Days(const benchmark::State &state)
{
    return static_cast<int>(state.range(0));
}

// Times the edit, run once an iteration on a timeline of the state's number of days.
template <class F> void EditFilled(benchmark::State &state, F edit)
{
    TSpirometryListContainer timeline;
    Fill(*timeline.Editable(), Days(state));
    int iteration = 0;
    for (auto _ : state)
        edit(*timeline.Editable(), *timeline.Locked(), ++iteration);
    state.SetComplexityN(Days(state));
}

void BuildSortAndTidy(benchmark::State &state)
{
    for (auto _ : state) {
        TSpirometryListContainer timeline;
        Fill(*timeline.Editable(), Days(state));
        benchmark::DoNotOptimize(timeline.Count());
    }
    state.SetComplexityN(Days(state));
}

// Each pair leaves the timeline as it was.
void InsertAndDeleteDay(benchmark::State &state)
{
    EditFilled(state, [](TSpirometryList &list, const TSpirometryListReadOnly &, int) {
        list.InsertDay(First + 1);
        list.DeleteDay(First + 1);
    });
}

void InsertAndDeleteHour(benchmark::State &state)
{
    EditFilled(state, [](TSpirometryList &list, const TSpirometryListReadOnly &, int) {
        list.InsertHour(First + 1);
        list.DeleteHour(First + 1);
    });
}

void InsertAndDeleteYear(benchmark::State &state)
{
    EditFilled(state, [](TSpirometryList &list, const TSpirometryListReadOnly &, int) {
        list.InsertYear(First + 1);
        list.DeleteYear(First + 1);
    });
}

void MoveStartDate(benchmark::State &state)
{
    EditFilled(state, [](TSpirometryList &list, const TSpirometryListReadOnly &, int i) {
        list.MoveStartDate(First + 7 * (i % 2));
    });
}

void DistributeRecords(benchmark::State &state)
{
    EditFilled(state,
               [](TSpirometryList &list, const TSpirometryListReadOnly &, int) { list.DistributeRecords(); });
}

// One keystroke of the data sheet: a single edit outside a bracket sorts and tidies the whole list.
void SingleEdit(benchmark::State &state)
{
    EditFilled(state, [](TSpirometryList &list, const TSpirometryListReadOnly &items, int i) {
        const int first = items.NextEvent(EventTypes({oeReading}), -1);
        list.getReading(first)->setValue(ortPEF, 400.0f + static_cast<float>(i % 2));
    });
}

// One keystroke of the data sheet as the record makes it: a value changed inside an update bracket,
// whose close finds the timeline in order and tidied.
void BracketedEdit(benchmark::State &state)
{
    EditFilled(state, [](TSpirometryList &list, const TSpirometryListReadOnly &items, int i) {
        const int first = items.NextEvent(EventTypes({oeReading}), -1);
        const TUpdateBracket updates(list);
        list.getReading(first)->setValue(ortPEF, 400.0f + static_cast<float>(i % 2));
    });
}

// Every wake-up found in turn and the event order checked.
void EventQueries(benchmark::State &state)
{
    TSpirometryListContainer timeline;
    Fill(*timeline.Editable(), Days(state));
    const TSpirometryListReadOnly &list = *timeline.Locked();
    const TelvoEventTypes wakeUps = EventTypes({oeWakeUp});
    for (auto _ : state) {
        int found = 0;
        for (int w = list.NextEvent(wakeUps, -1); w >= 0; w = list.NextEvent(wakeUps, w))
            ++found;
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(list.ValidEventOrder());
    }
    state.SetComplexityN(Days(state));
}

// Every item's exclusion asked as the interpreter walks them, with an excluding week in every five,
// the comments added latest first so that they are not in start order.
void ExclusionWalk(benchmark::State &state)
{
    TSpirometryListContainer timeline;
    Fill(*timeline.Editable(), Days(state));
    TTelvoCommentListContainer comments;
    for (int day = Days(state) - 7; day >= 0; day -= 35) {
        auto comment = std::make_unique<TTelvoCommentContainer>(First + day, First + day + 7, QString(),
                                                                QString(), false, true);
        comments.Editable()->Add(comment);
    }
    const TSpirometryListReadOnly &list = *timeline.Locked();
    for (auto _ : state) {
        int cursor = 0, excluded = 0;
        for (int i = 0; i < list.Count(); ++i)
            excluded += comments.Locked()->Excluded(cursor, list.getSpirometryReadOnly(i)->DateTime());
        benchmark::DoNotOptimize(excluded);
    }
    state.SetComplexityN(Days(state));
}

void WriteAndReadXML(benchmark::State &state)
{
    TSpirometryListContainer timeline;
    Fill(*timeline.Editable(), Days(state));
    const TTimelineXMLNames names{{QStringLiteral("Bakery")}, {}};
    TProcessMessageSupress sink;
    for (auto _ : state) {
        pugi::xml_document document;
        timeline.Locked()->AddNodes(document.append_child("record"), names);
        TSpirometryListContainer read;
        read.Editable()->ReadFromXML(document.first_child().child("timeline"), names, sink);
        benchmark::DoNotOptimize(read.Count());
    }
    state.SetComplexityN(Days(state));
}

} // namespace

#define TIMELINE_BENCHMARK(name)                                                                             \
    BENCHMARK(name)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity()

TIMELINE_BENCHMARK(BuildSortAndTidy);
TIMELINE_BENCHMARK(InsertAndDeleteDay);
TIMELINE_BENCHMARK(InsertAndDeleteHour);
TIMELINE_BENCHMARK(InsertAndDeleteYear);
TIMELINE_BENCHMARK(MoveStartDate);
TIMELINE_BENCHMARK(DistributeRecords);
TIMELINE_BENCHMARK(SingleEdit);
TIMELINE_BENCHMARK(BracketedEdit);
TIMELINE_BENCHMARK(EventQueries);
TIMELINE_BENCHMARK(ExclusionWalk);
TIMELINE_BENCHMARK(WriteAndReadXML);
