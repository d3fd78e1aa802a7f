#pragma once
// The small reports that put one graph window's content into a report document: the serial plot split
// into graphs of a number of days, and the average-workplace graph. Each owns its style, document,
// drawer and graphs; the screen forms measure and draw on screen pages, the printer forms hand document,
// drawer and style to the window's print or preview.
//
// The record, the calculation and the workplace stay the caller's and must outlive the report's
// graphs: a graph's picture is rendered at once, but its drawer keeps pointers to them.

#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportengine_screendrawer.h"
#include "document/jarnreportstyles.h"
#include "graphs_reports/uaverageworkplace.h"
#include "graphs_reports/utelvographs_metafile.h"

#include <QPageLayout>
#include <QSize>

#include <memory>
#include <utility>
#include <vector>

class IProcessUserMessage;
class QPaintDevice;
class TCalculateTelvo2bScore;
class TGraphSerialPlot;
class TPrintTarget;
class TSpirometryReadingReadOnly;
class TSpirometryRecordReadOnly;

// A value in a format of the kind "%-.0f" or "%5.2f": fixed decimals, halves away from zero, padded to
// the width on the left, or on the right after "-". Raises EConvertError for another format.
QString FormatFloat(const QString &format, long double value);

// The first and last pseudo-day of each graph: graphs of daysPerGraph days (below 1 counts as 1), the
// last one ending at the last pseudo-day.
std::vector<std::pair<int, int>> SerialPlotDayRanges(int pseudoDayCount, int daysPerGraph);

// How the printer scales serial plots to the page: a day of Round(page width / (days per page width
// + 1)) printer pixels, and graphs per page one above another with 1 cm between them, each of the whole
// pixels that fit.
struct TSerialPlotPageScaling
{
    int DayWidth = 0;
    float CMsPerDay = 0;
    int DaysPerGraph = 0;
    int GraphHeight = 0;
};
// Both settings count as at least 1.
TSerialPlotPageScaling SerialPlotPageScaling(const QSize &drawablePage, double pixelsPerInchX,
                                             double pixelsPerInchY, int graphsPerPage, int daysPerPageWidth);
// A new page starts before every graph whose index is a positive multiple of the graphs per page.
bool SerialPlotPageBreakBefore(int graphIndex, int graphsPerPage);

class TSerialPlotReport : public TObject
{
public:
    TSerialPlotReport();
    ~TSerialPlotReport() override;

    // Frees the drawer and empties the graphs and the document.
    void FreeReport();

    TJarnReportDocument *Document() const { return FDocument.get(); }
    TJarnReportStyle *Style() const { return FStyle.get(); }
    const TMetafileGraphSerialPlotList &Graphs() const { return FGraphs; }

protected:
    virtual void AddGraph(int index) = 0;
    virtual std::unique_ptr<TGraphSerialPlot> CreateGraph() = 0;
    // One graph per day range, then each placed by AddGraph.
    void BuildSerialPlots(const QPaintDevice &refdc, const TSpirometryRecordReadOnly *record,
                          bool useGraphHeight, int graphHeight, int daysPerGraph, float cmPerReadingInterval,
                          float cmPerDay, const TCalculateTelvo2bScore *calculation);
    void AddGraphBelow(int index, TJarnReportChangePositionTypes modifiers);

    std::unique_ptr<TJarnReportDocument> FDocument;
    std::unique_ptr<TJarnReportDrawer> FDrawer;
    std::unique_ptr<TJarnReportStyle> FStyle;
    TMetafileGraphSerialPlotList FGraphs;
};

class TSerialPlotScreen : public TSerialPlotReport
{
public:
    // The reference device is the panel the plot is shown on.
    void UpdateReport(const QPaintDevice &refCanvas, int formPixelsPerInch, int daysPerGraph,
                      float cmPerReadingInterval, float cmPerDay, const TCalculateTelvo2bScore *calculation,
                      const TSpirometryRecordReadOnly *record, IProcessUserMessage &messages);
    // Measures and draws onto screen pages.
    void Draw();
    // Nullptr before the first UpdateReport.
    TJarnReportScreenDrawer *Drawer() const { return static_cast<TJarnReportScreenDrawer *>(FDrawer.get()); }
    // The first page with content, or nullptr.
    TJarnReportScreenPage *FirstPage() const;

protected:
    void AddGraph(int index) override;
    std::unique_ptr<TGraphSerialPlot> CreateGraph() override;
};

class TSerialPlotPrinter : public TSerialPlotReport
{
public:
    void UpdateReport(TPrintTarget &printer, const QPageLayout &pageSetup, bool usePageScaling,
                      int graphsPerPageHeight, int daysPerPageWidth, int daysPerGraph,
                      float cmPerReadingInterval, float cmPerDay, const TCalculateTelvo2bScore *calculation,
                      const TSpirometryRecordReadOnly *record, IProcessUserMessage &messages);
    TJarnReportPrinterDrawer *Drawer() const
    {
        return static_cast<TJarnReportPrinterDrawer *>(FDrawer.get());
    }

protected:
    void AddGraph(int index) override;
    std::unique_ptr<TGraphSerialPlot> CreateGraph() override;

private:
    int FGraphsPerPage = 1;
    bool FUsePageScaling = false;
};

class TAverageWorkplaceReport : public TObject
{
public:
    TAverageWorkplaceReport();
    ~TAverageWorkplaceReport() override;

    // Frees the graph and empties the document.
    void FreeReport();

    TJarnReportDocument *Document() const { return FDocument.get(); }
    TJarnReportStyle *Style() const { return FStyle.get(); }
    TMetafileGraphAverageWorkplace *Graph() const { return FGraphDrawer.get(); }

protected:
    // The workplace must have been analysed.
    void BuildReport(const QPaintDevice &refdc, const TAverageWorkplace &workplace);
    virtual std::unique_ptr<TJarnReportDrawer> CreateDrawer() = 0;

    std::unique_ptr<TJarnReportDocument> FDocument;
    std::unique_ptr<TJarnReportDrawer> FDrawer;
    std::unique_ptr<TMetafileGraphAverageWorkplace> FGraphDrawer;
    std::unique_ptr<TJarnReportStyle> FStyle;
};

class TAverageWorkplaceScreenReport : public TAverageWorkplaceReport
{
public:
    void UpdateReport(const QPaintDevice &refCanvas, const TAverageWorkplace &workplace,
                      IProcessUserMessage &messages);
    void Draw();
    TJarnReportScreenDrawer *Drawer() const { return static_cast<TJarnReportScreenDrawer *>(FDrawer.get()); }
    TJarnReportScreenPage *FirstPage() const;

protected:
    std::unique_ptr<TJarnReportDrawer> CreateDrawer() override;

private:
    int FPixelsPerInch = 96;
    IProcessUserMessage *FMessages = nullptr;
};

class TAverageWorkplacePrinterReport : public TAverageWorkplaceReport
{
public:
    void UpdateReport(TPrintTarget &printer, const QPageLayout &pageSetup, const TAverageWorkplace &workplace,
                      IProcessUserMessage &messages);
    TJarnReportPrinterDrawer *Drawer() const
    {
        return static_cast<TJarnReportPrinterDrawer *>(FDrawer.get());
    }

protected:
    std::unique_ptr<TJarnReportDrawer> CreateDrawer() override;

private:
    TPrintTarget *FPrinter = nullptr;
    IProcessUserMessage *FMessages = nullptr;
};

// The flow-volume and volume-time curves of readings' blows with a table of the blows' values, on screen
// pages for the data sheet. Several readings may be added between a clear and a draw.
class TReadingBlowsReport : public TObject
{
public:
    // The reference device stays the caller's; the graphs are graphWidth x graphHeight pixels of it.
    TReadingBlowsReport(const QPaintDevice &refCanvas, int graphHeight, int graphWidth,
                        IProcessUserMessage &messages);
    ~TReadingBlowsReport() override;

    void clearReport();
    // Nothing for a reading without blows; the curves only where a blow has them.
    void addBlows(const TSpirometryReadingReadOnly &reading);
    void Draw(int formPixelsPerInch);

    TJarnReportDocument *Document() const { return FDocument.get(); }
    TJarnReportScreenDrawer *Drawer() const { return FDrawer.get(); }
    const TMetafileGraphList &FlowVolumeGraphs() const { return fvgraphs; }
    const TMetafileGraphList &VolumeTimeGraphs() const { return vtgraphs; }

private:
    const QPaintDevice &FRefDC;
    int FGraphH;
    int FGraphW;
    IProcessUserMessage &FMessages;
    std::unique_ptr<TJarnReportDocument> FDocument;
    std::unique_ptr<TJarnReportScreenDrawer> FDrawer;
    std::unique_ptr<TJarnReportStyle> FStyle;
    TMetafileGraphList fvgraphs;
    TMetafileGraphList vtgraphs;
};

// The first page with content of a screen drawer, or nullptr.
TJarnReportScreenPage *FirstScreenPage(const TJarnReportScreenDrawer *drawer);
