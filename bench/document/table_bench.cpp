// Laying out a 100-row table for a 600-dpi A4 printer: a title kept with the column headings, a day
// label spanning the two readings of each day, a grey rule column down the table, a week heading and a
// comment paragraph as wide as the table (cmtTblRmg, which takes extra measuring passes) every ten rows,
// and rows that may not be cut, so that rows move at the page breaks.

#include "benchprinter.h"
#include "document/jarnreportcommands.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportengine_tableobject.h"
#include "document/jarnreportstyles.h"
#include "support/recordingsink.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<TJarnReportTableFormerCell> Text(const QString &text, int style, int colSpan = 1,
                                                 int rowSpan = 1)
{
    return CreateTextTableCell(text, style, colSpan, rowSpan, false, false, nullptr, {});
}

void BuildTable(TJarnReportDocument &document)
{
    AddSetStyle(document, 1);
    TJarnReportTableFormer former;
    former.setColumns(5);
    former.AddRow(TableFormerCells(
        Text(QStringLiteral("Day"), 19), CreateVerticalSpacerTableFormerCell(21, 1, true, false),
        Text(QStringLiteral("Time"), 19), Text(QStringLiteral("PEF"), 19), Text(QStringLiteral("FEV1"), 19)));
    former.AddBorderRow(21, true);
    for (int i = 0; i < 100; ++i) {
        if (i % 10 == 0) {
            former.AddRow(TableFormerCells(Text(QStringLiteral("Week %1").arg(i / 10 + 1), 18, 5), nullptr,
                                           nullptr, nullptr, nullptr));
            former.AddRow(
                TableFormerCells(CreateParagraphTableCell(
                                     QStringLiteral("Readings of week %1 taken at work on the day shift; the "
                                                    "worker reported wheeze after handling the flour sacks "
                                                    "and used salbutamol twice.")
                                         .arg(i / 10 + 1),
                                     100, 0, cmtTblRmg, 5, 1, false, false, nullptr, {}),
                                 nullptr, nullptr, nullptr, nullptr));
        }
        former.AddRow(TableFormerCells(
            i % 2 == 0 ? Text(QStringLiteral("Day %1").arg(i / 2 + 1), 17, 1, 2) : nullptr, nullptr,
            Text(i % 2 == 0 ? QStringLiteral("07:00") : QStringLiteral("19:00"), 17),
            Text(QString::number(400 + (i * 37) % 120), 17),
            Text(QString::number(3.1 + (i % 9) / 10.0, 'f', 1), 17)));
    }
    former.setRowsWithHeader(2);
    former.setAllowSplitDown(true);
    TJarnReportTableObject *table =
        AddTableObject(QStringLiteral("Readings"), document, crpBelow, {}, former);
    AddTableHeaderTitle(*table, QStringLiteral("Serial peak flow readings"), 10, crpBelow, {});
}

void BM_LayOutTableAt600Dpi(benchmark::State &state)
{
    EnsureApplication();
    TBenchPrinter printer(QPageLayout::Portrait);
    TRecordingSink sink;
    TJarnReportStyleDefault style;
    TJarnReportDocument document;
    BuildTable(document);
    const QPageLayout setUp = printer.SetUp();
    const TJarnReportQtTextMeasurer measurer;
    int pages = 0;
    for (auto _ : state) {
        TJarnReportPrinterDrawer drawer(printer.Target(), sink, &measurer);
        drawer.DrawDocument(document, &style, setUp);
        pages = drawer.SequentialPageCount();
    }
    if (!sink.Messages.isEmpty())
        state.SkipWithError(sink.Messages.join(' ').toStdString().c_str());
    const auto *table = dynamic_cast<const TJarnReportTableObject *>(document.getByIndex(1));
    state.counters["pages"] = pages;
    state.counters["passes"] = table ? table->TableCell()->MeasurePassCount() + 1 : 0;
}
BENCHMARK(BM_LayOutTableAt600Dpi)->Unit(benchmark::kMillisecond);

} // namespace
