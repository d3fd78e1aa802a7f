// One change committed to a record while record windows show it: the change, the turn of the event loop
// in which the windows recalculate, and their checks. Windows that ask the same settings share one
// calculation, so three windows should cost little more than one. The counter says how many
// calculations each change cost.
//
// The windows stand for the report (the record's own settings) and two windows with settings of their
// own (the data sheet and the serial plot).

#include "analysis/syntheticrecord.h"
#include "foundation/brackets.h"
#include "shell/sharedcalculations.h"
#include "shell/ui/ucurrentpatientkeepsinterpretationmdi.h"

#include <QApplication>
#include <QMdiArea>

#include <benchmark/benchmark.h>

namespace {

bool AnyPending(const std::vector<TfCurrentSerialSpirometryRecordMDI *> &windows)
{
    for (const TfCurrentSerialSpirometryRecordMDI *window : windows)
        if (window->RecalculationPending())
            return true;
    return false;
}

void Settle(const std::vector<TfCurrentSerialSpirometryRecordMDI *> &windows)
{
    while (AnyPending(windows))
        QApplication::processEvents();
}

// Arguments: days of the record, number of record windows (the first with the record's settings).
void OneChangeWithWindowsOpen(benchmark::State &state)
{
    TRecordBuilder builder;
    SyntheticDiary(builder, static_cast<int>(state.range(0)));
    std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    std::vector<TfCurrentSerialSpirometryRecordMDI *> windows;
    for (int i = 0; i < state.range(1); ++i) {
        TfCurrentSerialSpirometryRecordMDI *window =
            i == 0 ? new TfCurrentSerialSpirometryRecordMDI
                   : new TfCurrentSerialSpirometryRecordKeepsInterpretationMDI;
        window->setWidget(new QWidget);
        window->setSupressWarnings(true);
        area.addSubWindow(window);
        window->SetSerialSpirometryRecord(record.get());
        window->show();
        windows.push_back(window);
    }
    Settle(windows);
    // The windows with their own settings take those the interpreter used on the first calculation.
    for (TfCurrentSerialSpirometryRecordMDI *window : windows)
        window->Refresh();

    int reading = 0;
    while (!record->Locked()->Timeline()->getSpirometryReadOnly(reading)->IsReading())
        ++reading;
    TSpirometryRecord &editable = *record->Editable();
    const int before = SharedCalculations().CalculationCount();
    float value = 500;
    for (auto _ : state) {
        {
            TUpdateBracket updates(editable);
            value = value == 500 ? 501 : 500;
            editable.Timeline()->getReading(reading)->setValue(ortPEF, value);
        }
        Settle(windows);
    }
    state.counters["calculations per change"] =
        double(SharedCalculations().CalculationCount() - before) / double(state.iterations());
    state.counters["days"] = windows.front()->Data() ? windows.front()->Data()->PseudoDays()->Count() : 0;
    // The windows go with the area, before the record.
    for (TfCurrentSerialSpirometryRecordMDI *window : windows)
        delete window;
}

} // namespace

BENCHMARK(OneChangeWithWindowsOpen)
    ->Args({56, 1})
    ->Args({56, 3})
    ->Args({2000, 1})
    ->Args({2000, 3})
    ->Unit(benchmark::kMillisecond);
