// What a clinician waits for with the real windows open on a record: one reading changed while the
// report, the data sheet and the daily chart show it (the windows recalculate, rebuild and paint), the
// longest the GUI thread is held at a time meanwhile (what the next keystroke may wait), and the record
// opened in those three windows. The windows refuse records of 2000 days or more, so the long
// record has 1999. The last benchmark keeps the peak memory of a 1999-day record shown in seven record
// windows, reached while it runs, and beside it what the process held when it started: the process keeps
// part of what the benchmarks before it used, so run it alone (--benchmark_filter=PeakMemory) for figures
// of its own.

#include "analysis/syntheticrecord.h"
#include "foundation/brackets.h"
#include "graphs_reports/ui/ufviewcomments.h"
#include "graphs_reports/ui/umarginaldecisions.h"
#include "graphs_reports/ui/umaxminmeangraph.h"
#include "graphs_reports/ui/userialplot.h"
#include "graphs_reports/ui/utelvoreport.h"
#include "shell/sharedcalculations.h"
#include "shell/ui/umde.h"

#include <QApplication>
#include <QMdiArea>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace {

using TWindowMaker = std::function<TfCurrentSerialSpirometryRecordMDI *()>;

const std::vector<TWindowMaker> &ThreeWindows()
{
    static const std::vector<TWindowMaker> makers = {
        [] { return new TfTelvoReport; }, [] { return new TfMDE; }, [] { return new TMaxMinMeanGraph; }};
    return makers;
}

const std::vector<TWindowMaker> &ReportAndChart()
{
    static const std::vector<TWindowMaker> makers = {[] { return new TfTelvoReport; },
                                                     [] { return new TMaxMinMeanGraph; }};
    return makers;
}

std::unique_ptr<TSpirometryRecordContainer> Diary(int days)
{
    TRecordBuilder builder;
    SyntheticDiary(builder, days);
    builder.Predicted(ortPEF, 520);
    return builder.Build();
}

// The windows of a record on an MDI area; they go with the area, which goes before the record.
class TOpenWindows
{
public:
    TOpenWindows(TSpirometryRecordContainer &record, const std::vector<TWindowMaker> &makers)
    {
        FArea.resize(1200, 800);
        FArea.show();
        for (const TWindowMaker &make : makers) {
            TfCurrentSerialSpirometryRecordMDI *window = make();
            window->setSupressWarnings(true);
            FArea.addSubWindow(window);
            window->SetSerialSpirometryRecord(&record);
            window->show();
            FWindows.push_back(window);
        }
        Settle();
    }

    // Until every window has recalculated, drawn again and painted.
    void Settle() const
    {
        do
            QApplication::processEvents();
        while (AnyPending());
        QApplication::processEvents();
    }

    // The same, answering the longest time one turn of the event loop took.
    double SettleTimingTurns() const
    {
        double longest = 0;
        const auto turn = [&longest] {
            const auto start = std::chrono::steady_clock::now();
            QApplication::processEvents();
            longest = std::max(
                longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        };
        do
            turn();
        while (AnyPending());
        turn();
        return longest;
    }

private:
    bool AnyPending() const
    {
        for (const TfCurrentSerialSpirometryRecordMDI *window : FWindows)
            if (window->RecalculationPending())
                return true;
        return false;
    }

    QMdiArea FArea;
    std::vector<TfCurrentSerialSpirometryRecordMDI *> FWindows;
};

int FirstReading(const TSpirometryRecordContainer &record)
{
    int reading = 0;
    while (!record.Locked()->Timeline()->getSpirometryReadOnly(reading)->IsReading())
        ++reading;
    return reading;
}

// The data sheet alone, and the data sheet opened before the report and the chart, as the main window
// opens it on a record: the first calculation asked for after a change is then the sheet's.
const std::vector<TWindowMaker> &SheetAlone()
{
    static const std::vector<TWindowMaker> makers = {[] { return new TfMDE; }};
    return makers;
}

const std::vector<TWindowMaker> &SheetFirst()
{
    static const std::vector<TWindowMaker> makers = {
        [] { return new TfMDE; }, [] { return new TfTelvoReport; }, [] { return new TMaxMinMeanGraph; }};
    return makers;
}

// One change and the windows settled after it. Kept out of line so that a profiler can count one edit
// alone (callgrind --toggle-collect=*CommitOneChange*).
[[gnu::noinline]] void CommitOneChange(TSpirometryRecord &editable, int reading, float value,
                                       const TOpenWindows &windows)
{
    {
        TUpdateBracket updates(editable);
        editable.Timeline()->getReading(reading)->setValue(ortPEF, value);
    }
    windows.Settle();
}

// Argument: days of the record.
void OneChangeWithWindows(benchmark::State &state, const std::vector<TWindowMaker> &makers)
{
    const std::unique_ptr<TSpirometryRecordContainer> record = Diary(static_cast<int>(state.range(0)));
    const TOpenWindows windows(*record, makers);
    const int reading = FirstReading(*record);
    TSpirometryRecord &editable = *record->Editable();
    // One change before the count, outside CommitOneChange: each timed change then follows another, as
    // typing does, and a profile of CommitOneChange alone holds no first change after the windows opened.
    float value = 500;
    {
        TUpdateBracket updates(editable);
        editable.Timeline()->getReading(reading)->setValue(ortPEF, value);
    }
    windows.Settle();
    const int before = SharedCalculations().CalculationCount();
    for (auto _ : state) {
        value = value == 500 ? 501 : 500;
        CommitOneChange(editable, reading, value, windows);
    }
    state.counters["shared calculations per change"] =
        double(SharedCalculations().CalculationCount() - before) / double(state.iterations());
}

// The longest the GUI thread is held at a time by one change: the change itself with the turn that
// follows it, or any later turn (a calculation's figures arriving, the painting). Arguments: days of the
// record, and whether the data sheet is open beside the report and the chart.
void KeystrokeHeldReportSheetAndChart(benchmark::State &state)
{
    const std::unique_ptr<TSpirometryRecordContainer> record = Diary(static_cast<int>(state.range(0)));
    const TOpenWindows windows(*record, state.range(1) ? ThreeWindows() : ReportAndChart());
    const int reading = FirstReading(*record);
    TSpirometryRecord &editable = *record->Editable();
    float value = 500;
    double changeTurns = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            TUpdateBracket updates(editable);
            value = value == 500 ? 501 : 500;
            editable.Timeline()->getReading(reading)->setValue(ortPEF, value);
        }
        QApplication::processEvents();
        const double change = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        changeTurns += change;
        state.SetIterationTime(std::max(change, windows.SettleTimingTurns()));
    }
    state.counters["change and its turn ms"] = 1000 * changeTurns / double(state.iterations());
}

// The copy of the record that the report's and the chart's background calculations run on, made on the
// GUI thread at a change, and freed there when figures of a later change replace its own. Argument: days
// of the record.
void CopyAndFreeTheRecord(benchmark::State &state)
{
    const std::unique_ptr<TSpirometryRecordContainer> record = Diary(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TSpirometryRecordContainer copy;
        copy.Editable()->Copy(*record->Locked(), false);
        benchmark::DoNotOptimize(copy.Locked());
    }
}

void OneChangeReportSheetAndChart(benchmark::State &state)
{
    OneChangeWithWindows(state, ThreeWindows());
}

void OneChangeSheetReportAndChart(benchmark::State &state)
{
    OneChangeWithWindows(state, SheetFirst());
}

void OneChangeSheetAlone(benchmark::State &state)
{
    OneChangeWithWindows(state, SheetAlone());
}

// Argument: days of the record.
void OpenReportSheetAndChart(benchmark::State &state)
{
    const std::unique_ptr<TSpirometryRecordContainer> record = Diary(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const TOpenWindows windows(*record, ThreeWindows());
        benchmark::ClobberMemory();
    }
}

// The process's peak memory so far is that of the benchmarks before: what they freed goes back to the
// system, and the peak starts again from what the process holds now.
void RestartPeakMemory()
{
    // Windows of the benchmarks before that were closed go first.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A figure of /proc/self/status: "VmHWM" the peak, "VmRSS" what the process holds now.
double StatusMB(const std::string &name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name + ':'))
            return std::stod(line.substr(name.size() + 1)) / 1024.0;
    return 0;
}

void PeakMemorySevenWindows(benchmark::State &state)
{
    RestartPeakMemory();
    state.counters["held before MB"] = StatusMB("VmRSS");
    const std::unique_ptr<TSpirometryRecordContainer> record = Diary(1999);
    const std::vector<TWindowMaker> makers = {
        [] { return new TfMDE; }, [] { return new TfTelvoReport; }, [] { return new TMaxMinMeanGraph; },
        [] { return new TfMarginalInterpretationDecisions; }, [] { return new TfSerialPlot; },
        [] { return new TfViewComments; },
        // The combined report is the report again over every open record: a second report stands for it.
        [] { return new TfTelvoReport; }};
    for (auto _ : state) {
        const TOpenWindows windows(*record, makers);
        benchmark::ClobberMemory();
    }
    state.counters["peak MB"] = StatusMB("VmHWM");
}

} // namespace

BENCHMARK(OneChangeReportSheetAndChart)->Arg(56)->Arg(1999)->Unit(benchmark::kMillisecond);
BENCHMARK(KeystrokeHeldReportSheetAndChart)
    ->Args({56, 1})
    ->Args({1999, 1})
    ->Args({1999, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CopyAndFreeTheRecord)->Arg(56)->Arg(1999)->Unit(benchmark::kMillisecond);
BENCHMARK(OneChangeSheetReportAndChart)->Arg(1999)->Unit(benchmark::kMillisecond);
BENCHMARK(OneChangeSheetAlone)->Arg(56)->Arg(1999)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenReportSheetAndChart)->Arg(56)->Arg(1999)->Unit(benchmark::kMillisecond);
BENCHMARK(PeakMemorySevenWindows)->Unit(benchmark::kMillisecond)->Iterations(1);
