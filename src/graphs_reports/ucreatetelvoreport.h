#pragma once
// The interpretation report: one record and its calculation turned into a report document. The
// generator computes a second, solar calculation, draws every graph it places into a picture for the
// reference device and writes the report section by section: the daily chart with the opinions and
// comments, the average-hour graphs by clock time and from waking, the day-of-period graphs, then the
// conclusions (patient details, quality, number preference, diurnal variation, work exposures, scores,
// warnings).
// Subclasses decide where the document goes; the printer generator lays it out for paper.
//
// The generator owns the graphs, whose pictures the document's cells refer to, and keeps the previous
// document one generation longer, so that a window still showing it can finish with it.

#include "analysis/ucalcobjects.h"
#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_types.h"
#include "graphs_reports/ucreatetelvoreport_scores.h"
#include "graphs_reports/utelvographs_metafile.h"

#include <QPageLayout>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IJarnReportTextMeasurer;
class IProcessUserMessage;
class QPaintDevice;
class TDrawMaxMinMeanGraphToMetaFile;
class TJarnReportCell;
class TJarnReportDrawer;
class TJarnReportPrinterDrawer;
class TJarnReportStyle;
class TJarnReportTableFormer;
class TPrintTarget;
class TSpirometryRecordContainer;
class TSpirometryRecordReadOnly;

// The footer of the record's reports: the dates and the record's particulars, the page number and the
// sentence that points to the website.
void AddReportFooter(TJarnReportDocumentObjectList &footer, const TSpirometryRecordReadOnly &record);

// "Could not solar interpret data." and why: the steps the interpreter had to switch off and, when the
// events are out of order, where the order first goes wrong.
QString SolarInterpretationFailure(const TSpirometryRecordReadOnly &record,
                                   const TCalculateTelvo2bScore *solar);

// The product's web address, named in every report footer.
// How graphs placed side by side on a page of their own go on paper: the page's orientation, and the
// scale that enlarges them, keeping their aspect.
struct TGraphPagePlacement
{
    TJarnReportOrientation Orientation = poLandscape;
    double Scale = 1;
    // Placed below the graphs already on the page rather than on a page of their own.
    bool SharePage = false;
};
// Portrait, like the pages around it, when the graphs (their sizes side by side) fit its printable width,
// else landscape; then enlarged until they fill the printable width, their height kept within the part
// of the printable height that the page's footer leaves (GraphPageHeightShare); shrunk to that width
// only when wider than the landscape page.
constexpr double GraphPageHeightShare = 0.8;
TGraphPagePlacement PlaceGraphsOnPage(const QSize &graphs, const QSize &portraitPrintable,
                                      const QSize &landscapePrintable);

inline const QString cTelvoWebAddress = QStringLiteral("https://www.telvo.org.uk");

// A calculation of the report's record with settings other than those of the calculation the report is
// handed (the solar interpretation, one exposure at a time). Raises when the calculation cannot run; its
// messages go to the sink.
using TReportCalculator = std::function<std::shared_ptr<const TCalculateTelvo2bScore>(
    const TSpirometryRecordContainer &record, const TInterpretationReadOnly &settings,
    IProcessUserMessage &sink)>;

class TTelvoReportGenerator : public TObject
{
public:
    // The sections in their order.
    enum TSection
    {
        rsMaxMinMean,
        rsHourly,
        rsHourlyFromWake,
        rsShiftTrends,
        rsConclusions
    };
    static constexpr int SectionCount = 5;

    TTelvoReportGenerator();
    ~TTelvoReportGenerator() override;
    TTelvoReportGenerator(const TTelvoReportGenerator &) = delete;
    TTelvoReportGenerator &operator=(const TTelvoReportGenerator &) = delete;

    // Builds the whole document for the record and its calculation (both the caller's; they must
    // outlive the document). Raises SolarInterpretationFailure when the record's solar interpretation
    // cannot run as asked; no new document is made then.
    virtual bool GenerateReport(TSpirometryRecordContainer *container,
                                const TCalculateTelvo2bScore *calculation, bool hideComplexScores,
                                const QPaintDevice &reference, bool forPrinter);
    virtual bool AddMaxMinMeanSection();
    virtual void AddMaxMinMeanGraph();
    virtual void AddOpinionsAndComments();
    virtual void AddOpinionRow(int index, const QStringList &lines, TJarnReportTableFormer &former);
    virtual void AddCommentRow(int index, const QStringList &lines, TJarnReportTableFormer &former);
    virtual bool AddShiftTrendsSection(bool anyBefore);
    // Where the day-of-period graphs go: below the average-hour graphs already on a page (heightAbove
    // high; -1 when they cannot share it), in portrait, or on a landscape page of their own, at their
    // size; the printer's page set-up may say otherwise.
    virtual TGraphPagePlacement PlaceShiftTrends(const std::vector<TMetafileGraphNthDayOfPeriod *> &graphs,
                                                 int heightAbove);
    // The graph's size on the device the report is laid out for.
    QSize MeasuredSize(TMetafileGraph &graph) const;
    virtual void AddQuality();
    virtual void AddExtremeReadings();
    virtual void AddScores();
    virtual void AddScoreTable();
    virtual void AddInterpretationWarnings();
    virtual void AddNotRecommendedWarning();
    virtual void HideControls() {}
    // Discards the graphs and the drawer, keeps the current document as the last one and starts a new one.
    virtual void FreeReport();
    // Discards the last document, which a click on one of its buttons may need only while it is handled.
    void FreeLastDocument() { FLastDocument.reset(); }

    TJarnReportDocument &Document() const { return *FDocument; }
    TJarnReportStyle &Style() const { return *FStyle; }
    TJarnReportDrawer *Drawer() const { return FDrawer.get(); }
    const TCalculateTelvo2bScore *SolarData() const { return FSolarData.get(); }
    // Where calculation messages go; none by default. Not owned.
    void setMessageProcessor(IProcessUserMessage *messages) { fmessageprocessor = messages; }
    // Where the further calculations come from; empty calculates each anew. A window hands the shared
    // calculations of its record, so that the screen and the printed report and the other windows make
    // a calculation of the same settings once.
    void setCalculator(TReportCalculator calculator) { FCalculator = std::move(calculator); }
    // Makes GenerateReport only measure the graphs: each section's graphs are recorded by
    // RecordSectionGraphs when the section is first shown, the daily chart part by part as it is first
    // replayed, while valid answers that the record and the calculation the report was made of still
    // stand (a change drops them before the report is made again). Empty: every graph is recorded at
    // once, as by default.
    void setRecordGraphsWhenShown(std::function<bool()> valid) { FRecordWhileValid = std::move(valid); }
    // Records the section's graphs not recorded yet.
    void RecordSectionGraphs(TSection section);
    // Text measured by the measurer in place of the fonts' own metrics (fixed metrics, for layout
    // tests), in the graphs and on the pages; not owned. Null: the fonts' own.
    void setTextMeasurer(const IJarnReportTextMeasurer *measurer) { FMeasurer = measurer; }
    const IJarnReportTextMeasurer *TextMeasurer() const { return FMeasurer; }

    // The figures the score table is chosen from, read from the calculation.
    TScoreFigures ScoreFigures() const;

    bool AnyMaxMinMean() const { return FAnyMaxMinMean; }
    bool AnyHourly() const { return FAnyHourly; }
    bool AnyHourlyFromWake() const { return FAnyHourlyFromWake; }
    bool AnyShiftTrends() const { return FAnyShiftTrends; }
    // Where the section's objects end in the document GenerateReport made.
    int SectionEnd(TSection section) const { return FSectionEnds[section]; }
    int NumHourlyGraphs() const { return FNumHourlyGraphs; }
    int NumHourlyFWGraphs() const { return FNumHourlyFWGraphs; }

protected:
    void CalculateSolarData();
    void BuildGraphs(bool hideComplexScores, const QPaintDevice &reference);
    void FreeGraphs();
    // The key of the work exposures' colours, a row of squares with their names.
    void AddWorkExposureLegend(TJarnReportDocumentObjectList &document) const;
    void NextGraphPosition(TJarnReportPositionFromCellType next, TJarnReportChangePositionTypes flags);
    bool AddHourlySection(bool anyBefore);
    bool AddHourlyFromWakeSection(bool anyBefore);
    bool AddConclusionsSection(bool anyBefore);
    void AddPatientDetails(bool anyBefore);
    void AddDataAnalysis();
    void AddNumberPreference();
    void AddDiurnalVariation();
    void AddDiurnalVariationTable();
    void AddWorkExposureTable();
    static QString FormatNoDecimals(long double value);

    // The record's interpretation with only the exposure at the index included, calculated once per
    // report; none when that calculation failed (the sink was told).
    const TCalculateTelvo2bScore *ExposureData(int index);
    const TCalculateTelvo2bScore *ExposureSolarData(int index);
    // A usable calculation: one that ran to the end.
    static bool Usable(const TCalculateTelvo2bScore *data) { return data && data->DataValid(); }
    bool AnyWorkPef() const;
    bool AnyRestPef() const;
    bool HalfScale() const;
    void AddHalfScaleWatermark();
    // The opinion's expert score description, then its lines, one shrinking paragraph each.
    std::unique_ptr<TJarnReportCell> OpinionLines(int index, const QStringList &lines) const;
    // Places a graph's picture at the section's next position (see PlaceGraph).
    void AddGraph(TSection section, TMetafileGraph &graph, bool allowSplitAcross, bool allowSplitDown);
    // The picture of a measured graph as a portrait page places it: as it is, here.
    virtual std::shared_ptr<const TJarnReportGraphic> PortraitGraphic(TMetafileGraph &graph) const;

    TSpirometryRecordReadOnly const *FPatient = nullptr;
    TSpirometryRecordContainer *CPatient = nullptr;
    const TCalculateTelvo2bScore *FData = nullptr;
    std::shared_ptr<const TCalculateTelvo2bScore> FSolarData;
    std::unique_ptr<TJarnReportDocument> FDocument;
    std::unique_ptr<TJarnReportDocument> FLastDocument;
    std::unique_ptr<TJarnReportStyle> FStyle;
    std::unique_ptr<TJarnReportDrawer> FDrawer;
    bool FAnyMaxMinMean = false;
    bool FAnyHourly = false;
    bool FAnyHourlyFromWake = false;
    bool FAnyShiftTrends = false;
    bool FAnyConclusions = false;
    int FSectionEnds[SectionCount] = {};
    bool ForPrinter = false;
    std::unique_ptr<TDrawMaxMinMeanGraphToMetaFile> maxminmean;
    std::unique_ptr<TMetafileGraphAverageHour> wah, dah, aah, nah;
    std::unique_ptr<TMetafileGraphAverageHourWEList> eah;
    int FNumHourlyGraphs = 0;
    std::unique_ptr<TMetafileGraphAverageHourFromWake> wahfw, dahfw, aahfw, nahfw;
    std::unique_ptr<TMetafileGraphAverageHourFromWakeWEList> eahfw;
    int FNumHourlyFWGraphs = 0;
    // How many working shift types the days of the calculation have; 0 for an unusable one.
    int FWorkingShiftTypes = 0;
    // The height of the average-hour graphs on the page the last of them went on.
    int FHourlyPageHeight = 0;
    std::unique_ptr<TMetafileGraphNthDayOfPeriod> wnth, dnth, anth, nnth;
    std::unique_ptr<TMetafileGraphNumberPreference> onf, tnf;
    IProcessUserMessage *fmessageprocessor = nullptr;

private:
    std::shared_ptr<const TCalculateTelvo2bScore> Calculate(const TInterpretationReadOnly &settings,
                                                            IProcessUserMessage &sink) const;

    // Measures a graph the document places and records it now, or when its section is first shown. A
    // graph no section places (a shift without data) is neither measured nor recorded.
    void PlaceGraph(TSection section, TMetafileGraph &graph);

    TReportCalculator FCalculator;
    std::function<bool()> FRecordWhileValid;
    const IJarnReportTextMeasurer *FMeasurer = nullptr;
    // The device the graphs are measured and recorded for; GenerateReport's caller's.
    const QPaintDevice *FReference = nullptr;
    // Per section, the recordings of its graphs not made yet.
    std::vector<std::function<void()>> FUnrecorded[SectionCount];
    struct TExposureCalculations;
    // Per exposure index, filled on first use within one report.
    std::vector<std::unique_ptr<TExposureCalculations>> FExposures;
    // The exposure graphs' averages with their drops and areas marked against the whole record's rest.
    std::vector<std::unique_ptr<TAveragePefByHourByShiftContainer>> FExposureHours;
    std::vector<std::unique_ptr<TAveragePefByHourFromWakingByShiftContainer>> FExposureHoursFromWake;
    // Where the next graph of a section goes.
    TJarnReportPositionFromCellType FNextPosition = crpBelow;
    TJarnReportChangePositionTypes FNextFlags;
    bool FSectionHasGraph = false;
    void ExposureGraphs(int index, const TInterpretationReadOnly &settings);
};

// Lays the report out for the printer and its preview.
class TTelvoPrinterReportGenerator : public TTelvoReportGenerator
{
public:
    // Generates with the target's device as reference, then makes the printer drawer, which the caller
    // prints or previews the document with. The target and the sink must outlive the drawer.
    bool UpdateReport(TSpirometryRecordContainer *container, const TCalculateTelvo2bScore *calculation,
                      bool hideComplexScores, TPrintTarget &target, IProcessUserMessage &messages);
    TJarnReportPrinterDrawer *PrinterDrawer() const;
    // The page set-up the report will be laid out with, whose margins on the target's paper make the
    // pages (its own paper does not count): a daily chart wider than its pages is shrunk a little to fit,
    // or split between whole days with its value axis on every page; a chart taller than a page's body
    // (between header and footer) is shrunk to it, each piece whole on its page. Without one the chart
    // is placed whole and the layout splits it where the pages end.
    void setPageLayout(const QPageLayout &layout) { FPageLayout = layout; }

    void AddMaxMinMeanGraph() override;
    TGraphPagePlacement PlaceShiftTrends(const std::vector<TMetafileGraphNthDayOfPeriod *> &graphs,
                                         int heightAbove) override;
    // Shrunk to the printable width when wider.
    std::shared_ptr<const TJarnReportGraphic> PortraitGraphic(TMetafileGraph &graph) const override;

private:
    // The height of a page's body on the target, its header and footer measured; 0 without a page set-up
    // or when the margins leave no body (which the layout reports).
    int PageBodyHeight() const;
    // The height of the key of the work exposures on a page of the target; 0 without a page set-up.
    int WorkExposureKeyHeight() const;

    std::optional<QPageLayout> FPageLayout;
    // UpdateReport's target, while it generates.
    TPrintTarget *FTarget = nullptr;
    // The page width in pixels of the device the report is laid out for; 0 without a page set-up.
    int FPageWidth = 0;
    // The printable area of the target's paper within the page set-up's margins in either orientation, in
    // those pixels; empty without a page set-up.
    QSize FPortraitPrintable;
    QSize FLandscapePrintable;
    // The spacing before each day-of-period graph beside another, in those pixels.
    int FShiftTrendsSpacing = 0;
};
