// Pictures of every graph of a fixture record, with real fonts, for people to look at: written to look/
// beside the test executable, never compared.

#include "document/reportpainting.h"
#include "graphs_reports/uaverageworkplace.h"
#include "graphs_reports/utelvographs_lungfunction.h"
#include "graphs_reports/utelvographs_metafile.h"
#include "graphs_reports/utelvographs_serialplot.h"
#include "lookpictures.h"
#include "record/uobjects_blows.h"
#include "record/uobjects_curves.h"
#include "support_gui/referenceimage.h"
#include "workplacefixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Samples the function at evenly spaced t from 0 to 1, both ends included: 40 points give steps of
// 1/39. At least two points are needed, as one would divide zero by zero. The point count is set
// before the points are filled in.
std::unique_ptr<TSpirometryGraphContainer> Curve(int points, const std::function<QPointF(double)> &at)
{
    auto curve = std::make_unique<TSpirometryGraphXY>();
    curve->SetNumDataPoints(points);
    for (int i = 0; i < points; ++i) {
        const QPointF p = at(double(i) / (points - 1));
        curve->SetDataPointX(i, float(p.x()));
        curve->SetDataPointY(i, float(p.y()));
    }
    return std::make_unique<TSpirometryGraphContainer>(std::move(curve));
}

TEST(Look, EveryGraphOfAFixtureRecord)
{
    // Four weeks of work on weekdays, readings every two hours falling through each working day.
    const TCalculatedRecord r(
        [](TRecordBuilder &record) {
            ReadingDays(record, 28, {6, 8, 10, 12, 14, 16, 18, 20, 22}, [](int day, int hour) {
                // Day 0 counts as the first of five working days. The 08:00 reading is not yet at
                // work, while the 18:00 one still is.
                const bool work = day % 7 < 5 && hour > 8 && hour <= 18;
                // The working fall is 6 per hour after 08:00. On day 0 at 18:00 that is 480 - 60 +
                // 6 = 426, the last 6 coming from 18 % 4 = 2; by 20:00 the value is back at 480.
                return 480.0F + 20 * std::sin(day * 0.7F) + (work ? -(hour - 8) * 6.0F : 0) + (hour % 4) * 3;
            });
        },
        [](TInterpretation &settings) { settings.setDay(false); });
    ASSERT_TRUE(r.Calc->DataValid());
    for (const int dpi : {96, 300}) {
        const QImage reference = ReferenceImage(dpi);
        // Runs for days 0 and 14, so the 28 days make two pictures in each style, and the first
        // day in the name keeps them from overwriting each other.
        for (int first = 0; first < 28; first += 14) {
            TMetafileGraphSerialPlot colour(std::make_unique<TGraphSerialPlot>());
            colour.DrawGraph(reference, &r.Record.View(), r.Calc.get(), first, 13, 1.0F, 0.5F, 0, false);
            Save(colour, reference, QStringLiteral("serialplot_days%1_%2dpi").arg(first).arg(dpi));
            TMetafileGraphSerialPlot paper(std::make_unique<TGraphSerialPlotBlackWhite>());
            // The size argument follows the resolution, 288 at 96 dpi and 900 at 300 dpi, so it is
            // three inches in both pictures.
            paper.DrawGraph(reference, &r.Record.View(), r.Calc.get(), first, 13, 1.0F, 0.5F,
                            RoundInt(dpi * 3.0L), true);
            Save(paper, reference, QStringLiteral("serialplot_blackwhite_days%1_%2dpi").arg(first).arg(dpi));
        }

        // Three blows of one reading.
        TSpirometryBlowListContainer blows;
        // Volume and peak both grow with each blow (4.1, 4.3, 4.5 and 480, 505, 530), so the three
        // curves can be told apart.
        for (int b = 0; b < 3; ++b) {
            const double volume = 4.1 + 0.2 * b;
            const double peak = 480 + 25 * b;
            auto blow = std::make_unique<TSpirometryBlowContainer>();
            blow->Editable()->setFVLoop(Curve(40, [=](double t) {
                const double v = volume * t;
                // The flow climbs over the first eighth of the volume, then decays to zero at the
                // full volume. The decay already acts during the climb, so the curve tops out
                // below peak: about 404 for the first blow.
                return QPointF(v, peak * std::pow(1 - t, 1.3) * std::min(1.0, t * 8));
            }));
            // Volume rises steeply and levels off just short of the total, since 1 - exp(-6) is
            // about 0.998: the first blow ends near 4.09.
            blow->Editable()->setVTGraph(
                Curve(40, [=](double t) { return QPointF(0.1 * t, volume * (1 - std::exp(-6 * t))); }));
            blows.Editable()->Add(blow);
        }
        auto loops = std::make_unique<TGraphFlowVolumeLoops>();
        // The size is four by three inches at either resolution, 384 by 288 or 1200 by 900 pixels.
        // Both blow graphs read the same list, which stays alive until they have been drawn.
        loops->setVariables(blows.Locked(), dpi * 4, dpi * 3);
        TMetafileFlowVolumeLoops loopsWrapper(std::move(loops));
        loopsWrapper.DrawGraph(reference);
        Save(loopsWrapper, reference, QStringLiteral("flowvolume_%1dpi").arg(dpi));
        auto times = std::make_unique<TGraphVolumeTimes>();
        times->setVariables(blows.Locked(), dpi * 4, dpi * 3);
        TMetafileVolumeTimes timesWrapper(std::move(times));
        timesWrapper.DrawGraph(reference);
        Save(timesWrapper, reference, QStringLiteral("volumetime_%1dpi").arg(dpi));

        // The fixture is declared before the workplace that is given its records, so it is
        // destroyed after it.
        TWorkplaceFixture workers;
        TAverageWorkplace workplace;
        for (TSpirometryRecordContainer *record : workers.Records())
            workplace.addRecord(record);
        // Runs once, after every record has been added; both measures below are drawn from this
        // one analysis.
        workplace.Analyse(nullptr);
        for (const TAverageWorkplaceMeasureType type : {awmAbsolute, awmChangePcntBaseline}) {
            // The measure is chosen on the shared workplace before the graph is given it, and each
            // picture is saved before the next choice. The file name carries the measure's enum
            // number.
            workplace.selectMeasure(type);
            auto graph = std::make_unique<TAverageWorkplaceGraph>();
            graph->setVariables(&workplace);
            TMetafileGraphAverageWorkplace wrapper(std::move(graph));
            wrapper.DrawGraph(reference);
            Save(wrapper, reference, QStringLiteral("averageworkplace_%1_%2dpi").arg(int(type)).arg(dpi));
        }
    }
}

} // namespace
