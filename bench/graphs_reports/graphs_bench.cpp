// The graphs a report renders: the serial plots of a long record, 14 days a plot, for the screen and for
// a 600-dpi printer; and the average workplace of 20 eight-week records, analysed and drawn.

#include "analysis/syntheticrecord.h"
#include "analysis/ucalcobjects.h"
#include "foundation/uusermessagesuppress.h"
#include "graphs_reports/uaverageworkplace.h"
#include "graphs_reports/utelvographs_metafile.h"
#include "graphs_reports/utelvographs_serialplot.h"
#include "support_gui/referenceimage.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Calculates the record once before the timed loop, so each iteration measures only the making,
// drawing and freeing of the plots.
void SerialPlots(benchmark::State &state)
{
    TRecordBuilder record;
    SyntheticDiary(record, 1999);
    record.Settings.Editable()->setDay(false);
    TProcessMessageSupress sink;
    const auto calc = CalculateRecord(record.View(), *record.Settings.Locked(), sink);
    // Returning here leaves the timed loop unentered, so no plot is drawn from an invalid
    // calculation.
    if (!calc->DataValid()) {
        state.SkipWithError("calculation not valid");
        return;
    }
    const QImage reference = ReferenceImage(static_cast<int>(state.range(0)));
    const int days = calc->PseudoDays()->Count();
    for (auto _ : state) {
        // Every plot stays in the list until the iteration ends, so a run holds the whole set in
        // memory at once.
        TMetafileGraphSerialPlotList plots;
        for (int first = 0; first < days; first += 14) {
            auto plot =
                std::make_unique<TMetafileGraphSerialPlot>(std::make_unique<TGraphSerialPlotBlackWhite>());
            // The day argument is the distance from first to last day, not a count: 13 for a full
            // plot. With 1999 pseudo-days the last plot starts at 1988 and gets 1998 - 1988 = 10.
            plot->DrawGraph(reference, &record.View(), calc.get(), first,
                            std::min(first + 13, days - 1) - first, 1.0F, 1.0F, 0, false);
            plots.Add(std::move(plot));
        }
        state.counters["plots"] = plots.Count();
    }
}

void AverageWorkplace(benchmark::State &state)
{
    std::vector<std::unique_ptr<TRecordBuilder>> workers;
    for (int i = 0; i < 20; ++i) {
        workers.push_back(std::make_unique<TRecordBuilder>());
        // Predicted values run from 480 to 499, while the diaries are the same for all workers.
        workers.back()->Predicted(ortPEF, 480 + i);
        SyntheticDiary(*workers.back(), 56);
    }
    const QImage reference = ReferenceImage(96);
    for (auto _ : state) {
        // A new workplace each iteration keeps records from piling up; it is given pointers into
        // workers, which outlives the loop.
        TAverageWorkplace workplace;
        for (const auto &worker : workers)
            workplace.addRecord(&worker->Record());
        workplace.Analyse(nullptr);
        auto graph = std::make_unique<TAverageWorkplaceGraph>();
        // Must come before the move below, which leaves graph null.
        graph->setVariables(&workplace);
        TMetafileGraphAverageWorkplace wrapper(std::move(graph));
        wrapper.DrawGraph(reference);
        state.counters["used"] = workplace.CountRecords();
        benchmark::DoNotOptimize(wrapper.Metafile().Size);
    }
}

} // namespace

BENCHMARK(SerialPlots)->Arg(96)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(AverageWorkplace)->Unit(benchmark::kMillisecond);

int main(int argc, char *argv[])
{
    // Qt picks its platform when the application is constructed, so the default is set first; a
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
