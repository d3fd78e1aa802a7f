/*
 * Builds the report documents for serial plots, the average-workplace graph and the curves and
 * values of blows. Graphs are first rendered to pictures, which are then added to a document as
 * commands; the screen forms measure and draw that document later, while the printer forms only
 * prepare document and drawer. The base classes hold the shared building steps and call virtual
 * methods for the drawer, the kind of graph or its placement. Those overrides read fields that
 * UpdateReport sets, so the fields must be filled before building starts.
 */
#include "graphs_reports/ucreatetelvoreport_smallreports.h"

#include "analysis/ucalcobjects.h"
#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_tableobject.h"
#include "document/printtarget.h"
#include "foundation/sysutils.h"
#include "graphs_reports/ucreatetelvoreport.h"
#include "graphs_reports/ucreatetelvoreport_styles.h"
#include "graphs_reports/utelvographs_lungfunction.h"
#include "graphs_reports/utelvographs_serialplot.h"
#include "record/uobjects_blows.h"
#include "record/uobjects_timelineitems.h"

#include <QPagedPaintDevice>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

constexpr double CMsPerInch = 2.54;
// Screen pages not measured yet.
constexpr int ScreenPageApprox = 500;

// Uses one density for both directions, so a screen pixel is taken as square.
TJarnReportReferenceDevice ScreenDevice(int pixelsPerInch)
{
    TJarnReportReferenceDevice device;
    device.PixelsPerInchX = pixelsPerInch;
    device.PixelsPerInchY = pixelsPerInch;
    return device;
}

} // namespace

QString FormatFloat(const QString &format, long double value)
{
    // Callers format thousands of values in one format at a time (the daily window's statistics at every
    // change): the format is read once, not at every value.
    struct TFloatFormat
    {
        QString Format;
        bool Left = false;
        // Zero means no padding.
        int Width = 0;
        int Decimals = 0;
    };
    // One remembered format per thread, so no lock is needed. Only the latest is kept: callers
    // that alternate between two formats have them parsed again each time.
    thread_local std::optional<TFloatFormat> last;
    if (!last || last->Format != format) {
        // "%-1.2f" yields left alignment, width 1 and two decimals. In "%-.0f" the width is
        // captured as an empty text, which toInt turns into 0.
        static const QRegularExpression spec(QStringLiteral("^%(-?)(\\d*)\\.(\\d+)f$"));
        const QRegularExpressionMatch match = spec.match(format);
        // Thrown before the remembered format is replaced, so a bad format leaves the previous one
        // usable.
        if (!match.hasMatch())
            throw EConvertError(
                QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        last = TFloatFormat{format, !match.captured(1).isEmpty(), match.captured(2).toInt(),
                            match.captured(3).toInt()};
    }
    const QString text = FormatFixed(value, last->Decimals);
    // Text longer than the width is kept whole, not cut.
    return last->Left ? text.leftJustified(last->Width) : text.rightJustified(last->Width);
}

std::vector<std::pair<int, int>> SerialPlotDayRanges(int pseudoDayCount, int daysPerGraph)
{
    // A step of zero or less would keep the loop below from ever reaching its end.
    daysPerGraph = std::max(daysPerGraph, 1);
    std::vector<std::pair<int, int>> ranges;
    // Both ends are inclusive and count from 0: 10 days at 4 per graph give 0-3, 4-7 and 8-9. With
    // no days the list stays empty.
    for (int first = 0; first < pseudoDayCount; first += daysPerGraph)
        ranges.emplace_back(first, std::min(first + daysPerGraph - 1, pseudoDayCount - 1));
    return ranges;
}

TSerialPlotPageScaling SerialPlotPageScaling(const QSize &drawablePage, double pixelsPerInchX,
                                             double pixelsPerInchY, int graphsPerPage, int daysPerPageWidth)
{
    graphsPerPage = std::max(graphsPerPage, 1);
    daysPerPageWidth = std::max(daysPerPageWidth, 1);
    TSerialPlotPageScaling scaling;
    // The extra day in the divisor leaves one day's width of the page free of days. A page 4200
    // pixels wide with 20 days gives 4200 / 21 = 200 pixels a day.
    scaling.DayWidth = int(Round(static_cast<long double>(drawablePage.width()) / (daysPerPageWidth + 1)));
    // Derived from the rounded pixel width, not from the page width, so that it describes a whole
    // number of pixels: 200 pixels at 600 per inch are about 0.847 cm.
    scaling.CMsPerDay = float(scaling.DayWidth / pixelsPerInchX * CMsPerInch);
    scaling.DaysPerGraph = daysPerPageWidth;
    // One centimetre in pixels for each gap between graphs. With 3 graphs at 254 pixels per inch
    // the gaps take 200 pixels, and a page 3001 high leaves 2801 / 3, cut to 933 for each graph.
    const long double gaps = (graphsPerPage - 1) * pixelsPerInchY / CMsPerInch;
    // Cut down rather than rounded: a graph rounded up makes the page's graphs a pixel too tall together,
    // and the last of them then starts a page of its own.
    scaling.GraphHeight = int(Trunc((drawablePage.height() - gaps) / graphsPerPage));
    return scaling;
}

bool SerialPlotPageBreakBefore(int graphIndex, int graphsPerPage)
{
    // Index 0 is excluded so that the first graph does not push itself off the first page. The
    // lower bound of 1 also prevents a division by zero.
    return graphIndex > 0 && graphIndex % std::max(graphsPerPage, 1) == 0;
}

TJarnReportScreenPage *FirstScreenPage(const TJarnReportScreenDrawer *drawer)
{
    if (!drawer || drawer->SequentialPageCount() == 0)
        return nullptr;
    return drawer->getSequentialScreenPage(0);
}

// Serial plots

TSerialPlotReport::TSerialPlotReport()
    : FDocument(std::make_unique<TJarnReportDocument>()), FStyle(std::make_unique<TSerialStyle>())
{
}

TSerialPlotReport::~TSerialPlotReport() = default;

// Leaves the style in place, since it is made once in the constructor and serves every rebuild.
// Afterwards Drawer() is null until the next update.
void TSerialPlotReport::FreeReport()
{
    FDrawer.reset();
    FGraphs.Clear();
    FDocument->Clear();
}

void TSerialPlotReport::BuildSerialPlots(const QPaintDevice &refdc, const TSpirometryRecordReadOnly *record,
                                         bool useGraphHeight, int graphHeight, int daysPerGraph,
                                         float cmPerReadingInterval, float cmPerDay,
                                         const TCalculateTelvo2bScore *calculation)
{
    // Without a calculation or its pseudo-days there are no ranges, and the document ends up
    // without graphs.
    const int days = calculation && calculation->PseudoDays() ? calculation->PseudoDays()->Count() : 0;
    for (const auto &[first, last] : SerialPlotDayRanges(days, daysPerGraph)) {
        auto graph = std::make_unique<TMetafileGraphSerialPlot>(CreateGraph());
        // Passes the distance from the first to the last day, not the number of days: the range
        // 8-14 is given as 8 and 6.
        graph->DrawGraph(refdc, record, calculation, first, last - first, cmPerDay, cmPerReadingInterval,
                         graphHeight, useGraphHeight);
        FGraphs.Add(std::move(graph));
    }
    AddSetSpacings(*FDocument, 0, 0, 100, 0, false, false, false, false);
    // Runs after all graphs are stored, because AddGraph finds its graph by index.
    for (int i = 0; i < FGraphs.Count(); ++i)
        AddGraph(i);
}

// The index must be one of a graph already in FGraphs.
void TSerialPlotReport::AddGraphBelow(int index, TJarnReportChangePositionTypes modifiers)
{
    AddMetafile(*FDocument, FGraphs.getByIndex(index)->Graphic(), crpBelow, modifiers, true, true, nullptr);
}

void TSerialPlotScreen::UpdateReport(const QPaintDevice &refCanvas, int formPixelsPerInch, int daysPerGraph,
                                     float cmPerReadingInterval, float cmPerDay,
                                     const TCalculateTelvo2bScore *calculation,
                                     const TSpirometryRecordReadOnly *record, IProcessUserMessage &messages)
{
    FreeReport();
    FDrawer = std::make_unique<TJarnReportScreenDrawer>(ScreenDevice(formPixelsPerInch), ScreenPageApprox,
                                                        ScreenPageApprox, messages);
    // The height of 0 goes with useGraphHeight being false; only the printer's page scaling sets a
    // height.
    BuildSerialPlots(refCanvas, record, false, 0, daysPerGraph, cmPerReadingInterval, cmPerDay, calculation);
}

void TSerialPlotScreen::Draw()
{
    // Does nothing before the first update or after FreeReport. Measuring has to come before
    // drawing.
    if (TJarnReportScreenDrawer *drawer = Drawer()) {
        drawer->MeasureDocument(*FDocument, FStyle.get());
        drawer->DrawDocument(*FDocument, FStyle.get());
    }
}

TJarnReportScreenPage *TSerialPlotScreen::FirstPage() const
{
    return FirstScreenPage(Drawer());
}

void TSerialPlotScreen::AddGraph(int index)
{
    AddGraphBelow(index, {});
}

// The screen and printer forms differ in the kind of graph here: the printer makes the black and
// white one.
std::unique_ptr<TGraphSerialPlot> TSerialPlotScreen::CreateGraph()
{
    return std::make_unique<TGraphSerialPlot>();
}

void TSerialPlotPrinter::UpdateReport(TPrintTarget &printer, const QPageLayout &pageSetup,
                                      bool usePageScaling, int graphsPerPageHeight, int daysPerPageWidth,
                                      int daysPerGraph, float cmPerReadingInterval, float cmPerDay,
                                      const TCalculateTelvo2bScore *calculation,
                                      const TSpirometryRecordReadOnly *record, IProcessUserMessage &messages)
{
    FreeReport();
    FDrawer = std::make_unique<TJarnReportPrinterDrawer>(printer, messages);
    // Put in before the drawable page size is asked for below, as that call is given the document.
    if (record)
        AddReportFooter(FDocument->Footer(), *record);
    // Both fields must be set before BuildSerialPlots, which calls AddGraph, where they decide on
    // page breaks.
    FUsePageScaling = usePageScaling;
    FGraphsPerPage = std::max(graphsPerPageHeight, 1);
    if (!usePageScaling) {
        BuildSerialPlots(printer.Device(), record, false, 0, daysPerGraph, cmPerReadingInterval, cmPerDay,
                         calculation);
        return;
    }
    // Needs the drawer created above; the size it returns is the basis of the whole scaling.
    const QSize page = Drawer()->getDrawablePageSize(*FDocument, FStyle.get(), pageSetup);
    const TSerialPlotPageScaling scaling = SerialPlotPageScaling(
        page, printer.PixelsPerInchX(), printer.PixelsPerInchY(), FGraphsPerPage, daysPerPageWidth);
    // With page scaling the caller's daysPerGraph and cmPerDay are replaced by the scaled values,
    // while cmPerReadingInterval is used as given.
    BuildSerialPlots(printer.Device(), record, true, scaling.GraphHeight, scaling.DaysPerGraph,
                     cmPerReadingInterval, scaling.CMsPerDay, calculation);
}

void TSerialPlotPrinter::AddGraph(int index)
{
    // Forced page breaks belong to page scaling only. With 3 graphs per page they come before the
    // graphs with index 3, 6 and so on.
    AddGraphBelow(index, FUsePageScaling && SerialPlotPageBreakBefore(index, FGraphsPerPage)
                             ? TJarnReportChangePositionTypes(crpPageDown)
                             : TJarnReportChangePositionTypes());
}

std::unique_ptr<TGraphSerialPlot> TSerialPlotPrinter::CreateGraph()
{
    return std::make_unique<TGraphSerialPlotBlackWhite>();
}

// Average workplace

TAverageWorkplaceReport::TAverageWorkplaceReport()
    : FDocument(std::make_unique<TJarnReportDocument>()), FStyle(std::make_unique<TWorkplaceStyle>())
{
}

TAverageWorkplaceReport::~TAverageWorkplaceReport() = default;

// The drawer stays, unlike in the serial plot report; BuildReport replaces it with a new one.
void TAverageWorkplaceReport::FreeReport()
{
    FGraphDrawer.reset();
    FDocument->Clear();
}

void TAverageWorkplaceReport::BuildReport(const QPaintDevice &refdc, const TAverageWorkplace &workplace)
{
    FreeReport();
    // Calls the subclass, which reads the fields its UpdateReport has stored, so BuildReport must
    // not run before those are set.
    FDrawer = CreateDrawer();
    FGraphDrawer =
        std::make_unique<TMetafileGraphAverageWorkplace>(std::make_unique<TAverageWorkplaceGraph>());
    // The graph has to know its workplace before DrawGraph renders the picture that is added to
    // the document below.
    FGraphDrawer->Drawer()->setVariables(&workplace);
    FGraphDrawer->DrawGraph(refdc);
    AddSetSpacings(*FDocument, 0, 0, 0, 0, false, false, false, false);
    AddMetafile(*FDocument, FGraphDrawer->Graphic(), crpBelow, {}, true, true, nullptr);
}

void TAverageWorkplaceScreenReport::UpdateReport(const QPaintDevice &refCanvas,
                                                 const TAverageWorkplace &workplace,
                                                 IProcessUserMessage &messages)
{
    FreeReport();
    // The vertical density is used for both directions of the screen device.
    FPixelsPerInch = refCanvas.logicalDpiY();
    FMessages = &messages;
    BuildReport(refCanvas, workplace);
}

void TAverageWorkplaceScreenReport::Draw()
{
    if (TJarnReportScreenDrawer *drawer = Drawer()) {
        drawer->MeasureDocument(*FDocument, FStyle.get());
        drawer->DrawDocument(*FDocument, FStyle.get());
    }
}

TJarnReportScreenPage *TAverageWorkplaceScreenReport::FirstPage() const
{
    return FirstScreenPage(Drawer());
}

std::unique_ptr<TJarnReportDrawer> TAverageWorkplaceScreenReport::CreateDrawer()
{
    // FMessages is null until UpdateReport stores it, so this must be reached through
    // UpdateReport.
    return std::make_unique<TJarnReportScreenDrawer>(ScreenDevice(FPixelsPerInch), ScreenPageApprox,
                                                     ScreenPageApprox, *FMessages);
}

void TAverageWorkplacePrinterReport::UpdateReport(TPrintTarget &printer, const QPageLayout &,
                                                  const TAverageWorkplace &workplace,
                                                  IProcessUserMessage &messages)
{
    // The old drawer was made for the previous target and is dropped before the new one is stored.
    FDrawer.reset();
    FPrinter = &printer;
    FMessages = &messages;
    BuildReport(printer.Device(), workplace);
}

std::unique_ptr<TJarnReportDrawer> TAverageWorkplacePrinterReport::CreateDrawer()
{
    return std::make_unique<TJarnReportPrinterDrawer>(*FPrinter, *FMessages);
}

// Blows

TReadingBlowsReport::TReadingBlowsReport(const QPaintDevice &refCanvas, int graphHeight, int graphWidth,
                                         IProcessUserMessage &messages)
    : FRefDC(refCanvas), FGraphH(graphHeight), FGraphW(graphWidth), FMessages(messages),
      FDocument(std::make_unique<TJarnReportDocument>()), FStyle(std::make_unique<TTelvoStyle>())
{
}

TReadingBlowsReport::~TReadingBlowsReport() = default;

// Empties the document together with both lists of curves, so that the next reading starts on a
// blank report. Nothing else here clears them: addBlows keeps adding below what is there.
void TReadingBlowsReport::clearReport()
{
    FDrawer.reset();
    FDocument->Clear();
    fvgraphs.Clear();
    vtgraphs.Clear();
}

void TReadingBlowsReport::addBlows(const TSpirometryReadingReadOnly &reading)
{
    const TSpirometryBlowListReadOnly &blows = *reading.Blows();
    if (blows.Count() == 0)
        return;
    AddSetSpacings(*FDocument, 0, 0, 0, 0, false, false, false, false);
    bool anyLoop = false;
    bool anyTime = false;
    // One blow with a curve is enough for a graph of that kind. The graph is then given the whole
    // list, including blows without such a curve.
    for (int i = 0; i < blows.Count(); ++i) {
        anyLoop = anyLoop || blows.getReadOnly(i)->FVLoopAvailable();
        anyTime = anyTime || blows.getReadOnly(i)->VTGraphAvailable();
    }
    if (anyLoop) {
        auto graph = std::make_unique<TGraphFlowVolumeLoops>();
        graph->setVariables(&blows, FGraphW, FGraphH);
        auto metafile = std::make_unique<TMetafileFlowVolumeLoops>(std::move(graph));
        metafile->DrawGraph(FRefDC);
        AddMetafile(*FDocument, metafile->Graphic(), crpBelow, {}, true, true, nullptr);
        // The list takes over the metafile last, because the local pointer is null after the move
        // and its picture is needed for the document first.
        fvgraphs.Add(std::move(metafile));
    }
    if (anyTime) {
        auto graph = std::make_unique<TGraphVolumeTimes>();
        graph->setVariables(&blows, FGraphW, FGraphH);
        auto metafile = std::make_unique<TMetafileVolumeTimes>(std::move(graph));
        metafile->DrawGraph(FRefDC);
        AddMetafile(*FDocument, metafile->Graphic(), crpBelow, {}, true, true, nullptr);
        vtgraphs.Add(std::move(metafile));
    }
    struct TRow
    {
        const char *Name;
        TDFReadingType Type;
        const char *Format;
    };
    // The order here is the order of the printed rows. Flows are shown without decimals and
    // volumes with two. The width of 1 never pads, since a number with two decimals is already
    // longer.
    static const TRow rows[] = {
        {"PEF", ortPEF, "%-.0f"},     {"FEV1", ortFEV1, "%-1.2f"},  {"FEV3", ortFEV3, "%-1.2f"},
        {"FEV6", ortFEV6, "%-1.2f"},  {"FVC", ortFVC, "%-1.2f"},    {"FEF25", ortFEF25, "%-.0f"},
        {"FEF50", ortFEF50, "%-.0f"}, {"FEF75", ortFEF75, "%-.0f"}, {"FEF2575", ortFEF2575, "%-.0f"},
        {"PIF", ortPIF, "%-.0f"},
    };
    const auto cell = [](const QString &text) {
        return CreateTextTableCell(text, -1, 1, 1, false, false, nullptr, {});
    };
    // Cells are listed row by row, each row being a name followed by one cell per blow. The table
    // depends on that order to place them.
    TJarnReportTableFormerCells cells;
    cells.push_back(cell(QStringLiteral("Reading")));
    // Blows are numbered from 1 for the reader, although the list counts from 0.
    for (int i = 0; i < blows.Count(); ++i)
        cells.push_back(cell(QString::number(i + 1)));
    for (const TRow &row : rows) {
        cells.push_back(cell(QString::fromLatin1(row.Name)));
        for (int i = 0; i < blows.Count(); ++i)
            cells.push_back(
                cell(FormatFloat(QString::fromLatin1(row.Format), blows.getReadOnly(i)->getValue(row.Type))));
    }
    AddSetSpacings(*FDocument, 20, 20, 2, 2, false, false, false, false);
    // The 11 is the heading plus the ten entries of rows, and must change with them. With 3 blows
    // the table is 11 by 4 and needs exactly 44 cells.
    AddTable(QStringLiteral("Blows"), *FDocument, crpBelow, {}, 11, blows.Count() + 1, 0, 0, {}, {}, true,
             true, std::move(cells));
}

// Makes a new drawer each time, so pages from an earlier draw are not carried over. The document
// is left as it is and can be drawn again at another density.
void TReadingBlowsReport::Draw(int formPixelsPerInch)
{
    FDrawer = std::make_unique<TJarnReportScreenDrawer>(ScreenDevice(formPixelsPerInch), ScreenPageApprox,
                                                        ScreenPageApprox, FMessages);
    FDrawer->MeasureDocument(*FDocument, FStyle.get());
    FDrawer->DrawDocument(*FDocument, FStyle.get());
}
