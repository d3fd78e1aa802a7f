// The printed interpretation report, generated and laid out on A4 for a 600-dpi PDF: an 8-week record of
// day shifts at three work exposures, and a record of 1999 days; and the 1999-day report printed to a file
// as the report window prints it.

#include "analysis/syntheticrecord.h"
#include "analysis/ucalcobjects.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/printtarget.h"
#include "foundation/uusermessagesuppress.h"
#include "graphs_reports/ucreatetelvoreport.h"

#include <QPdfWriter>
#include <QPrinter>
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

// The report window prints from the calculations its screen report already holds: the solar and the
// per-exposure calculations are kept from the first report, as the window's shared calculations keep them.
class TKeptCalculations
{
public:
    std::shared_ptr<const TCalculateTelvo2bScore> Calculate(const TSpirometryRecordContainer &record,
                                                            const TInterpretationReadOnly &settings,
                                                            IProcessUserMessage &sink)
    {
        for (const auto &[kept, calculation] : FKept)
            if (kept->Locked()->EqualTo(settings))
                return calculation;
        auto kept = std::make_unique<TInterpretationContainer>();
        kept->Editable()->Copy(settings);
        std::shared_ptr<const TCalculateTelvo2bScore> calculation =
            CalculateRecord(*record.Locked(), settings, sink);
        FKept.emplace_back(std::move(kept), calculation);
        return calculation;
    }

private:
    std::vector<
        std::pair<std::unique_ptr<TInterpretationContainer>, std::shared_ptr<const TCalculateTelvo2bScore>>>
        FKept;
};

int PrintOnce(const TReportRecord &r, const QString &file, TKeptCalculations *kept, bool onPaper = false)
{
    QPdfWriter writer(file);
    writer.setResolution(600);
    TPrintTarget target(writer);
    TProcessMessageSupress sink;
    TTelvoPrinterReportGenerator generator;
    if (kept)
        generator.setCalculator(
            [kept](const TSpirometryRecordContainer &record, const TInterpretationReadOnly &settings,
                   IProcessUserMessage &messages) { return kept->Calculate(record, settings, messages); });
    generator.UpdateReport(r.Record.get(), r.Calc.get(), false, target, sink);
    generator.PrinterDrawer()->DrawDocument(generator.Document(), &generator.Style(),
                                            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                        QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    const int pages = generator.PrinterDrawer()->SequentialPageCount();
    if (onPaper)
        generator.PrinterDrawer()->Print(false, 1, pages, 1, false, false);
    return pages;
}

void PrintedReport(benchmark::State &state, TReportRecord (*make)(), bool fromTheWindow, const char *name)
{
    const TReportRecord r = make();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("report.pdf"));
    TKeptCalculations kept;
    TKeptCalculations *calculations = fromTheWindow ? &kept : nullptr;
    // The window's screen report made the calculations before the user asked to print.
    if (fromTheWindow)
        PrintOnce(r, file, calculations);
    for (auto _ : state)
        state.counters["pages"] = PrintOnce(r, file, calculations);
    // Printed where TELVO_BENCH_PDF_FOLDER says, to compare the pages before and after a change.
    const QString keep = qEnvironmentVariable("TELVO_BENCH_PDF_FOLDER");
    if (!keep.isEmpty())
        PrintOnce(r, keep + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".pdf"), calculations,
                  true);
}

// The report window's printing: its page set-up (A4, half-inch margins) on the high-resolution printer
// printing to a file, the report built and laid out when asked to print, kept after a print dialog that
// left the printer as it was, then every page printed.
void PrintedFromTheWindowToFile(benchmark::State &state)
{
    const TReportRecord r = LongRecord();
    QTemporaryDir folder;
    const QString keep = qEnvironmentVariable("TELVO_BENCH_PDF_FOLDER");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0.5, 0.5, 0.5, 0.5),
                             QPageLayout::Inch, QMarginsF());
    printer.setPageSize(layout.pageSize());
    printer.setPageOrientation(layout.orientation());
    TKeptCalculations kept;
    TProcessMessageSupress sink;
    TTelvoPrinterReportGenerator generator;
    generator.setCalculator(
        [&kept](const TSpirometryRecordContainer &record, const TInterpretationReadOnly &settings,
                IProcessUserMessage &messages) { return kept.Calculate(record, settings, messages); });
    const auto print = [&](const QString &file) {
        printer.setOutputFileName(file);
        generator.FreeReport();
        TPrintTarget target(printer);
        generator.setPageLayout(layout);
        generator.UpdateReport(r.Record.get(), r.Calc.get(), false, target, sink);
        generator.PrinterDrawer()->DrawDocument(generator.Document(), &generator.Style(), layout);
        const int pages = generator.PrinterDrawer()->SequentialPageCount();
        generator.PrinterDrawer()->Print(false, 1, -1, 1, false, false);
        generator.FreeReport();
        return pages;
    };
    // The window's screen report made the calculations before the user asked to print.
    print(folder.filePath(QStringLiteral("report.pdf")));
    for (auto _ : state)
        state.counters["pages"] = print(folder.filePath(QStringLiteral("report.pdf")));
    if (!keep.isEmpty())
        print(keep + QStringLiteral("/days1999-window-to-file.pdf"));
}

} // namespace

BENCHMARK_CAPTURE(PrintedReport, EightWeeksThreeExposures, ThreeExposures, false, "eightweeks")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrintedReport, Days1999, LongRecord, false, "days1999")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(PrintedReport, EightWeeksFromTheWindow, ThreeExposures, true, "eightweeks-window")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrintedReport, Days1999FromTheWindow, LongRecord, true, "days1999-window")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PrintedFromTheWindowToFile)->Unit(benchmark::kMillisecond);
