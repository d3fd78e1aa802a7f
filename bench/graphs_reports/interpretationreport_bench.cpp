// The printed interpretation report, generated and laid out on A4 for a 600-dpi PDF: an 8-week record of
// day shifts at three work exposures, and a record of 1999 days.

#include "analysis/syntheticrecord.h"
#include "analysis/ucalcobjects.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/printtarget.h"
#include "foundation/uusermessagesuppress.h"
#include "graphs_reports/ucreatetelvoreport.h"

#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TReportRecord
{
    std::unique_ptr<TSpirometryRecordContainer> Record;
    std::unique_ptr<TCalculateTelvo2bScore> Calc;
};

TReportRecord ThreeExposures()
{
    TRecordBuilder builder;
    const QString names[] = {QStringLiteral("Bakery"), QStringLiteral("Mill"), QStringLiteral("Office")};
    const TColor colours[] = {0x000000FF, 0x0000FF00, 0x00FF0000};
    builder.Settings.Editable()->WorkExposures()->Add(QStringLiteral("Office"), true, colours[2]);
    for (int i = 0; i < 3; ++i)
        builder.Demographic().Interpretation()->WorkExposures()->Add(names[i], true, colours[i]);
    for (int i = 0; i < 2; ++i)
        builder.Settings.Editable()->WorkExposures()->getWorkExposure(i)->setIncluded(true);
    builder.Predicted(ortPEF, 540);
    builder.Diary(56, [](TRecordBuilder &r, int day) {
        r.Event(oeWakeUp, At(day, 6));
        const bool work = day % 7 < 5;
        if (work)
            r.StartWork(At(day, 8), (day / 7) % 3);
        for (int h = 6; h <= 22; h += 2)
            r.Reading(At(day, h, 10), work && h > 8 ? 440 + 10 * ((day / 7) % 3) : 500);
        if (work)
            r.Event(oeEndWork, At(day, 16));
        r.Event(oeGoToBed, At(day, 23));
    });
    TReportRecord r;
    TProcessMessageSupress sink;
    r.Calc = CalculateRecord(builder.View(), *builder.Settings.Locked(), sink);
    r.Record = builder.Build();
    return r;
}

TReportRecord LongRecord()
{
    TRecordBuilder builder;
    SyntheticDiary(builder, 1999);
    builder.Predicted(ortPEF, 520);
    TReportRecord r;
    TProcessMessageSupress sink;
    r.Calc = CalculateRecord(builder.View(), *builder.Settings.Locked(), sink);
    r.Record = builder.Build();
    return r;
}

void PrintedReport(benchmark::State &state, TReportRecord (*make)())
{
    const TReportRecord r = make();
    QTemporaryDir folder;
    for (auto _ : state) {
        QPdfWriter writer(folder.filePath(QStringLiteral("report.pdf")));
        writer.setResolution(600);
        TPrintTarget target(writer);
        TProcessMessageSupress sink;
        TTelvoPrinterReportGenerator generator;
        generator.UpdateReport(r.Record.get(), r.Calc.get(), false, target, sink);
        generator.PrinterDrawer()->DrawDocument(generator.Document(), &generator.Style(),
                                                QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                            QMarginsF(15, 15, 15, 15),
                                                            QPageLayout::Millimeter));
        state.counters["pages"] = generator.PrinterDrawer()->SequentialPageCount();
    }
}

} // namespace

BENCHMARK_CAPTURE(PrintedReport, EightWeeksThreeExposures, ThreeExposures)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrintedReport, Days1999, LongRecord)->Unit(benchmark::kMillisecond)->Iterations(1);
