// Laying a report-sized document out: 200 justified paragraphs and a graph 1000 cm wide (a 2000-day daily
// chart), for a 600-dpi landscape printer and for the screen. A graph that wide is ~236,000 pixels at
// 600 dpi: the pages must reference it piece by piece, never rasterise it. Aim: well under 50 ms.
// The counter peak_rss_MB is the process's peak resident memory so far; run one benchmark at a time
// (--benchmark_filter) to read it for that benchmark alone.

#include "benchprinter.h"
#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportengine_screendrawer.h"
#include "document/jarnreportstyles.h"
#include "support/recordingsink.h"

#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// 1000 cm by 10 cm at the dpi, one reading a day for 2000 days.
std::shared_ptr<const TJarnReportGraphic> DailyChart(double dpi)
{
    const QSize size(qRound(1000 / 2.54 * dpi), qRound(10 / 2.54 * dpi));
    QPolygonF line;
    for (int day = 0; day < 2000; ++day)
        line << QPointF(size.width() * (day + 0.5) / 2000,
                        size.height() * (0.3 + 0.4 * ((day * 37) % 100) / 100.0));
    QPicture picture;
    QPainter painter(&picture);
    painter.drawRect(QRect(QPoint(0, 0), size));
    painter.drawPolyline(line);
    painter.end();
    return std::make_shared<TJarnReportPictureGraphic>(picture, size, dpi, dpi);
}

// Paragraphs of 30 to 60 words drawn from a clinical vocabulary, so that words repeat as in real reports
// but no two paragraphs are alike.
QString Paragraph(int index)
{
    static const QStringList words =
        QStringLiteral(
            "the worker recorded peak expiratory flow every two hours from waking to sleeping for four weeks "
            "at work "
            "and on rest days readings fall through each shift recover area between curves of work effect "
            "score "
            "threshold occupational asthma diurnal variation mean maximum minimum litres per minute night "
            "afternoon "
            "early late exposure agent isocyanate flour solder colophony bakery paint spray workplace "
            "employer "
            "medication salbutamol inhaled steroid dose change holiday absence illness infection excluded "
            "day "
            "interpreted complex pseudo-day timepoint analysis variance significant probable possible "
            "definite "
            "unlikely insufficient data quality grade adequate serial record plotted graph chart comparison")
            .split(u' ');
    QString text;
    const int count = 30 + (index * 7) % 31;
    for (int i = 0; i < count; ++i) {
        text += words[(index * 131 + i * 17 + i * i * 3) % words.size()];
        text += i + 1 < count ? u' ' : u'.';
    }
    return text;
}

void BuildReport(TJarnReportDocument &document, std::shared_ptr<const TJarnReportGraphic> chart)
{
    AddSetStyle(document.Footer(), 25);
    AddParagraph(document.Footer(), QStringLiteral("Page {$PG} of {$PGC}"), 100, cmtRmg, crpBelow, {}, true,
                 true);
    AddSetStyle(document, 1);
    AddTitle(document, QStringLiteral("Occupational asthma interpretation"), 21, crpBelow, {});
    AddSetStyle(document, 0);
    for (int i = 0; i < 200; ++i)
        AddParagraph(document, Paragraph(i), 100, cmtRmg, crpBelow, {}, true, true);
    AddMetafile(document, std::move(chart), crpBelow, crpPageDown | crpLeftOfReport, true, true, nullptr);
}

void Report(benchmark::State &state, const TRecordingSink &sink, int pages)
{
    if (!sink.Messages.isEmpty())
        state.SkipWithError(sink.Messages.join(' ').toStdString().c_str());
    state.counters["pages"] = pages;
    state.counters["peak_rss_MB"] = PeakMegabytes();
}

// Argument 1: every run with a new text measurer, as the first report of a session, whose words are not
// measured yet; 0: one measurer for all runs, as the reports after it.
void BM_LayOutForLandscapePrinterAt600Dpi(benchmark::State &state)
{
    EnsureApplication();
    TBenchPrinter printer(QPageLayout::Landscape);
    TRecordingSink sink;
    TJarnReportStyleDefault style;
    TJarnReportDocument document;
    BuildReport(document, DailyChart(600));
    const QPageLayout setUp = printer.SetUp();
    auto measurer = std::make_unique<TJarnReportQtTextMeasurer>();
    int pages = 0;
    for (auto _ : state) {
        if (state.range(0))
            measurer = std::make_unique<TJarnReportQtTextMeasurer>();
        TJarnReportPrinterDrawer drawer(printer.Target(), sink, measurer.get());
        drawer.DrawDocument(document, &style, setUp);
        pages = drawer.SequentialPageCount();
    }
    Report(state, sink, pages);
}
BENCHMARK(BM_LayOutForLandscapePrinterAt600Dpi)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_MeasureAndDrawForScreen(benchmark::State &state)
{
    EnsureApplication();
    TRecordingSink sink;
    TJarnReportStyleDefault style;
    TJarnReportDocument document;
    BuildReport(document, DailyChart(96));
    auto measurer = std::make_unique<TJarnReportQtTextMeasurer>();
    int pages = 0;
    for (auto _ : state) {
        if (state.range(0))
            measurer = std::make_unique<TJarnReportQtTextMeasurer>();
        TJarnReportScreenDrawer drawer(TJarnReportReferenceDevice{96, 96, measurer.get()}, 700, 700, sink);
        drawer.MeasureDocument(document, &style);
        drawer.DrawDocument(document, &style);
        pages = drawer.SequentialPageCount();
    }
    Report(state, sink, pages);
}
BENCHMARK(BM_MeasureAndDrawForScreen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
