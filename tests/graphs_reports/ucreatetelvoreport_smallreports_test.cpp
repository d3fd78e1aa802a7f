// The serial-plot and average-workplace reports: the split of the days into graphs, the page-scaling
// arithmetic and page breaks, the screen form's one page and the printer form's pages.

#include "document/printtarget.h"
#include "graphs_reports/ucreatetelvoreport_smallreports.h"
#include "graphs_reports/utelvographs_serialplot.h"
#include "graphtesting.h"
#include "record/uobjects_blows.h"
#include "record/uobjects_curves.h"
#include "record/uobjects_timelineitems.h"
#include "support_gui/lookfolder.h"
#include "workplacefixture.h"

#include <QImage>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace {

using TRanges = std::vector<std::pair<int, int>>;

// Four readings a day on the given number of days.
std::function<void(TRecordBuilder &)> Days(int days)
{
    // The returned function is called after Days has returned, so it holds its own copy of the
    // number of days. Readings rise with day and hour: 12:00 on day 2 gives 400 + 2 + 12 = 414.
    return [days](TRecordBuilder &record) {
        ReadingDays(record, days, {8, 12, 16, 20}, [](int day, int hour) { return 400.0F + day + hour; });
    };
}

// The first and last day each graph of the report shows.
TRanges GraphDays(const TSerialPlotReport &report)
{
    // Asks each graph's drawer which days it was given, so the test sees what the report set up
    // and not just what SerialPlotDayRanges works out. Both ends of a pair are included.
    TRanges days;
    for (int i = 0; i < report.Graphs().Count(); ++i) {
        const TGraphSerialPlot &plot = *report.Graphs().getByIndex(i)->Drawer();
        days.emplace_back(plot.StartDay(), plot.EndDay());
    }
    return days;
}

} // namespace

TEST(SerialPlotReport, SplitsThePseudoDaysIntoGraphsOfTheDaysAGraph)
{
    struct Case
    {
        int Days, DaysPerGraph;
        TRanges Expected;
    };
    // The last graph takes what is left, so 10 days at 7 give days 0 to 6 and then 7 to 9. A
    // setting of 0 or less counts as one day a graph, and no days give no graphs, not an empty
    // one.
    const Case cases[] = {
        {10, 7, {{0, 6}, {7, 9}}},
        {10, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}},
        {10, -3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}},
        {7, 7, {{0, 6}}},
        {3, 7, {{0, 2}}},
        {0, 7, {}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(SerialPlotDayRanges(k.Days, k.DaysPerGraph), k.Expected)
            << k.Days << " at " << k.DaysPerGraph;
}

TEST(SerialPlotReport, ScalesDaysAndGraphsToThePrintedPage)
{
    struct Case
    {
        const char *What;
        QSize Page;
        double Dpi;
        int GraphsPerPage, DaysPerPageWidth;
        // The page width divided by one more than the days asked for: 5400 / (8 + 1) = 600. In the
        // narrow case 45 / 10 = 4.5 becomes 4.
        int DayWidth;
        // Worked out from the day width after rounding: 4 pixels at 96 dpi are 4 / 96 * 2.54 =
        // 0.10583 cm.
        float CMsPerDay;
        // The height is what remains after the gaps, shared among the graphs: (3600 - 2 * 236.22)
        // / 3 = 1042.52, cut to 1042. At 96 dpi a gap is 37.80 pixels, and (700 - 37.80) / 2 =
        // 331.10 gives 331.
        int DaysPerGraph, GraphHeight;
    };
    // Gaps are 1 cm each: 600 / 2.54 = 236.22 pixels at 600 dpi. Graph heights are cut down to whole pixels,
    // so that the page's graphs never run a pixel past its end.
    const Case cases[] = {
        {"three graphs of eight days", {5400, 3600}, 600, 3, 8, 600, 2.54F, 8, 1042},
        {"no setting below one", {5400, 3600}, 600, 0, 0, 2700, 11.43F, 1, 3600},
        {"one graph has no gap", {5400, 3600}, 600, 1, 14, 360, 1.524F, 14, 3600},
        {"halves round to even", {45, 1000}, 96, 1, 9, 4, 0.10583F, 9, 1000},
        {"two graphs at 96 dpi", {1000, 700}, 96, 2, 4, 200, 5.29167F, 4, 331},
    };
    for (const Case &k : cases) {
        const TSerialPlotPageScaling s =
            SerialPlotPageScaling(k.Page, k.Dpi, k.Dpi, k.GraphsPerPage, k.DaysPerPageWidth);
        EXPECT_EQ(s.DayWidth, k.DayWidth) << k.What;
        EXPECT_NEAR(s.CMsPerDay, k.CMsPerDay, 1e-4) << k.What;
        EXPECT_EQ(s.DaysPerGraph, k.DaysPerGraph) << k.What;
        EXPECT_EQ(s.GraphHeight, k.GraphHeight) << k.What;
    }
}

TEST(SerialPlotReport, StartsAPageBeforeEveryMultipleOfTheGraphsPerPage)
{
    // One character a graph, with a bar where a new page starts before it. Graph 0 has none,
    // although 0 is a multiple of everything, so that the report does not open with an empty page.
    QString threeAPage, oneAPage;
    for (int i = 0; i < 8; ++i) {
        threeAPage += SerialPlotPageBreakBefore(i, 3) ? u'|' : u'.';
        oneAPage += SerialPlotPageBreakBefore(i, 0) ? u'|' : u'.';
    }
    EXPECT_EQ(threeAPage, "...|..|.");
    EXPECT_EQ(oneAPage, ".|||||||") << "0 graphs a page counts as 1";
}

TEST(SerialPlotReport, TheScreenFormShowsEveryGraphOnOnePage)
{
    const TCalculatedRecord r(Days(10), SerialPlotSettings);
    ASSERT_TRUE(r.Calc->DataValid());
    ASSERT_EQ(r.Calc->PseudoDays()->Count(), 10);
    QImage panel(100, 100, QImage::Format_RGB32);
    TRecordingSink sink;
    TSerialPlotScreen report;
    report.UpdateReport(panel, 96, 7, 1.0F, 1.0F, r.Calc.get(), &r.Record.View(), sink);
    report.Draw();
    EXPECT_EQ(GraphDays(report), (TRanges{{0, 6}, {7, 9}}));
    ASSERT_NE(report.FirstPage(), nullptr);
    EXPECT_EQ(report.Drawer()->SequentialPageCount(), 1);
    const int first = report.Graphs().getByIndex(0)->Metafile().Size.height();
    const int second = report.Graphs().getByIndex(1)->Metafile().Size.height();
    // A centimetre at 96 dpi is 37.8 pixels, hence 38. The page may be taller than this, so only
    // the least height is checked.
    EXPECT_GE(report.FirstPage()->getMetafileHeight(), first + second + 38)
        << "both graphs one below the other, a centimetre between them";
    EXPECT_TRUE(sink.Messages.empty());

    report.FreeReport();
    EXPECT_EQ(report.Graphs().Count(), 0);
    EXPECT_EQ(report.FirstPage(), nullptr);
}

TEST(SerialPlotReport, ThePrinterFormPutsThePagesGraphsOnEachPageWhenScaling)
{
    // 21 days divide evenly by the 3 and the 7 days a graph used below, and leave a shorter second
    // graph at 14.
    const TCalculatedRecord r(Days(21), SerialPlotSettings);
    ASSERT_EQ(r.Calc->PseudoDays()->Count(), 21);
    const QString pdf = LookFolder() + QStringLiteral("serialplot_scaled.pdf");
    QPdfWriter writer(pdf);
    writer.setResolution(300);
    TPrintTarget target(writer);
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                             QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    // The same layout goes to UpdateReport and DrawDocument, so the report is arranged for the
    // page the PDF really has.
    writer.setPageLayout(layout);
    TRecordingSink sink;
    TSerialPlotPrinter report;

    struct Case
    {
        bool Scaling;
        int GraphsPerPage, DaysPerPageWidth, DaysPerGraph;
        // Pages of -1 means that the number of pages is not checked.
        int Graphs, Pages;
    };
    // When scaling, the days across the page set the split and DaysPerGraph is ignored: 14 would
    // give 2 graphs, not 7. Seven graphs at three a page then fill pages of 3, 3 and 1.
    const Case cases[] = {
        {true, 3, 3, 14, 7, 3},  // 21 days of 3 a graph, 3 graphs a page
        {true, 0, 7, 14, 3, 3},  // one graph a page
        {false, 3, 3, 14, 2, -1} // the days a graph of the window, at their own size
    };
    // One report serves all the cases, so the counts also show that UpdateReport replaces the
    // earlier graphs and does not add to them.
    for (const Case &k : cases) {
        report.UpdateReport(target, layout, k.Scaling, k.GraphsPerPage, k.DaysPerPageWidth, k.DaysPerGraph,
                            1.0F, 1.0F, r.Calc.get(), &r.Record.View(), sink);
        EXPECT_EQ(report.Graphs().Count(), k.Graphs);
        report.Drawer()->DrawDocument(*report.Document(), report.Style(), layout);
        if (k.Pages > 0) {
            EXPECT_EQ(report.Drawer()->SequentialPageCount(), k.Pages) << k.GraphsPerPage;
        }
        EXPECT_TRUE(sink.Messages.empty()) << sink.Messages.join(u'\n').toStdString();
    }
    // Prints what the loop left behind, the unscaled report of two graphs.
    ASSERT_TRUE(report.Drawer()->Print(false, -1, -1, 1, true, false));
}

TEST(AverageWorkplaceReport, PlacesTheGraphOnScreenAndOnPaper)
{
    TWorkplaceFixture fixture;
    TAverageWorkplace workplace;
    for (TSpirometryRecordContainer *record : fixture.Records())
        workplace.addRecord(record);
    workplace.Analyse(nullptr);
    // Without records the graph would draw nothing, and the comparisons below would say little.
    ASSERT_GT(workplace.CountRecords(), 0);
    TRecordingSink sink;

    QImage panel(100, 100, QImage::Format_RGB32);
    TAverageWorkplaceScreenReport screen;
    screen.UpdateReport(panel, workplace, sink);
    screen.Draw();
    ASSERT_NE(screen.FirstPage(), nullptr);
    ASSERT_NE(screen.Graph(), nullptr);
    // On screen the page is exactly as wide as the graph.
    EXPECT_EQ(screen.FirstPage()->getMetafileWidth(), screen.Graph()->Metafile().Size.width());

    QPdfWriter writer(LookFolder() + QStringLiteral("averageworkplace.pdf"));
    TPrintTarget target(writer);
    TAverageWorkplacePrinterReport paper;
    paper.UpdateReport(target, writer.pageLayout(), workplace, sink);
    paper.Drawer()->DrawDocument(*paper.Document(), paper.Style(), writer.pageLayout());
    EXPECT_GE(paper.Drawer()->SequentialPageCount(), 1);
    EXPECT_TRUE(sink.Messages.empty());
    paper.FreeReport();
    EXPECT_EQ(paper.Graph(), nullptr);
}

TEST(SmallReports, FormatsValuesAsTheReportsFormatsSay)
{
    struct Case
    {
        const char *Format;
        long double Value;
        const char *Text;
    };
    // Halves round away from zero, so 412.5 gives 413 and -2.5 gives -3, where C's printf usually
    // rounds them to the even 412 and -2. The values are exact in binary, so they are true halves.
    // A minus sign puts the padding of a given width on the right.
    const Case cases[] = {
        {"%-.0f", 412.5L, "413"}, {"%-.0f", -2.5L, "-3"},     {"%-1.2f", 3.125L, "3.13"},
        {"%-1.2f", 0, "0.00"},    {"%6.1f", 2.25L, "   2.3"}, {"%-6.1f", 2.25L, "2.3   "},
    };
    for (const Case &k : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(k.Format), k.Value), k.Text) << k.Format;
    // An integer format does not fit a floating-point value and must throw, not print something.
    EXPECT_THROW(FormatFloat(QStringLiteral("%d"), 1), EConvertError);
}

namespace {

std::unique_ptr<TSpirometryGraphContainer> Curve(std::initializer_list<std::pair<float, float>> points)
{
    auto curve = std::make_unique<TSpirometryGraphXY>();
    // The number of points is set before any is filled in, as the setters below go by index.
    curve->SetNumDataPoints(int(points.size()));
    int i = 0;
    for (const auto &[x, y] : points) {
        curve->SetDataPointX(i, x);
        // The index moves on only here, after both coordinates of the point are stored.
        curve->SetDataPointY(i++, y);
    }
    return std::make_unique<TSpirometryGraphContainer>(std::move(curve));
}

// Every text of the first screen page, in the order drawn.
QStringList PageTexts(const TJarnReportScreenDrawer &drawer)
{
    QStringList texts;
    // Nothing drawn means no page 0 to ask for, so the list stays empty.
    if (drawer.SequentialPageCount() == 0)
        return texts;
    for (const TJarnReportPageSegment &segment : drawer.getSequentialScreenPage(0)->Content().Segments())
        for (const TJarnReportPageText &text : segment.Texts)
            texts << text.Text;
    return texts;
}

} // namespace

TEST(ReadingBlowsReport, AddsCurvesWhereBlowsHaveThemAndATableOfEveryValue)
{
    QImage canvas(10, 10, QImage::Format_RGB32);
    TRecordingSink sink;
    TReadingBlowsReport report(canvas, 210, 210, sink);

    TSpirometryReadingContainer none;
    report.addBlows(*none.Locked());
    EXPECT_EQ(report.Document()->Count(), 0) << "a reading without blows adds nothing";

    TSpirometryReadingContainer two;
    // Columns are indexed by TDFReadingType, so they must keep the order of its values, from PEF
    // to PIF as in the table expected below. Several test the rounding: 412.5 shows as 413, 3.125
    // as 3.13, and 4.005F, really about 4.0050001, as 4.01.
    const float values[2][10] = {{412.5F, 3.125F, 3.5F, 3.75F, 4.005F, 380, 300.5F, 120, 250, 450},
                                 {398, 2.994F, 3.4F, 3.7F, 4, 370, 290, 110, 240, 440}};
    for (const auto &blowValues : values) {
        auto blow = std::make_unique<TSpirometryBlowContainer>();
        for (TDFReadingType type : AllReadingTypes)
            blow->Editable()->setValue(type, blowValues[type]);
        two.Editable()->Blows()->Add(blow);
    }
    report.addBlows(*two.Locked());
    EXPECT_EQ(report.FlowVolumeGraphs().Count(), 0);
    EXPECT_EQ(report.VolumeTimeGraphs().Count(), 0) << "blows without curves give the table only";
    report.Draw(96);
    EXPECT_EQ(PageTexts(*report.Drawer()),
              (QStringList{"Reading", "1",    "2",    "PEF",   "413",  "398",  "FEV1",  "3.13", "2.99",
                           "FEV3",    "3.50", "3.40", "FEV6",  "3.75", "3.70", "FVC",   "4.01", "4.00",
                           "FEF25",   "380",  "370",  "FEF50", "301",  "290",  "FEF75", "120",  "110",
                           "FEF2575", "250",  "240",  "PIF",   "450",  "440"}));

    // Emptying the report first means that the graph counted below can come only from the next
    // reading.
    report.clearReport();
    EXPECT_EQ(report.Document()->Count(), 0);
    TSpirometryReadingContainer curves;
    auto blow = std::make_unique<TSpirometryBlowContainer>();
    // Only the flow-volume loop is set, so exactly one of the two kinds of graph may appear.
    blow->Editable()->setFVLoop(Curve({{0, 0}, {1, 500}, {4, 0}}));
    curves.Editable()->Blows()->Add(blow);
    report.addBlows(*curves.Locked());
    EXPECT_EQ(report.FlowVolumeGraphs().Count(), 1);
    EXPECT_EQ(report.VolumeTimeGraphs().Count(), 0);
    report.Draw(96);
    EXPECT_TRUE(sink.Messages.empty()) << sink.Messages.join(u'\n').toStdString();
}
