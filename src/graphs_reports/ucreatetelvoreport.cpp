/*
 * Builds a paged report for one patient's record from a finished calculation. GenerateReport works
 * in a fixed order: it makes the solar calculation, clears the previous report, builds the graphs,
 * then lets each section append to one shared document, because a section's page breaks depend on
 * what the sections before it placed. Graphs are measured as they are placed, but their recording
 * can be left for RecordSectionGraphs. Calculations for single work exposures are made on first
 * request and cached. The printer generator at the end overrides the placement steps, scaling or
 * splitting charts to suit the paper.
 */
#include "graphs_reports/ucreatetelvoreport.h"

#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_containers.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportengine_tableobject.h"
#include "document/printtarget.h"
#include "foundation/gui/telvoconstants_watermarks.h"
#include "foundation/sysutils.h"
#include "foundation/uusermessagesuppress.h"
#include "graphs_reports/graphuimode.h"
#include "graphs_reports/ucreatetelvoreport_styles.h"
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"
#include "graphs_reports/utelvographs_averagehour.h"
#include "graphs_reports/utelvographs_fromwaking.h"
#include "graphs_reports/utelvographs_nthday.h"
#include "graphs_reports/utelvographs_numberpreference.h"
#include "record/uobjects_record.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The space below the daily chart and below its key, in tenths of a millimetre.
constexpr int DailyChartSpacingBelow = 20;

// A graphic placed larger or smaller than it was laid out: it claims a coarser or finer resolution, so
// that the page that places it at its physical size scales it.
// The style the day-of-period graphs stand side by side in: its left spacing goes before every graph but the
// first, which starts at the page's edge.
constexpr int ShiftTrendsStyle = 0;

// Pixel size and drawing pass straight through to the wrapped graphic; only the claimed resolution
// differs. For example, 1000 pixels laid out at 200 dpi are 5 inches wide; with a scale of 0.5 the
// claimed resolution is 400 dpi, so the same pixels fill 2.5 inches. The scale is a divisor and
// must not be zero.
class TScaledGraphic : public TJarnReportGraphic
{
public:
    TScaledGraphic(std::shared_ptr<const TJarnReportGraphic> graphic, double scale)
        : FGraphic(std::move(graphic)), FScale(scale)
    {
    }
    QSize Size() const override { return FGraphic->Size(); }
    double LayoutDpiX() const override { return FGraphic->LayoutDpiX() / FScale; }
    double LayoutDpiY() const override { return FGraphic->LayoutDpiY() / FScale; }
    void DrawPart(QPainter &painter, const QRect &part) const override { FGraphic->DrawPart(painter, part); }

private:
    // Shared ownership keeps the wrapped graphic alive for as long as the document holds the
    // wrapper.
    std::shared_ptr<const TJarnReportGraphic> FGraphic;
    double FScale;
};

QString DayText(TDateTime date)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), date);
}

// Only an empty or null string is replaced; a string of blanks counts as a value and is kept.
QString OrElse(const QString &value, const QString &empty)
{
    return value.isEmpty() ? empty : value;
}

// A style change followed by spacings, run before a table cell.
std::unique_ptr<TJarnReportCommandObject> StyleAndSpacings(int style, int left, int right, int above,
                                                           int below)
{
    std::vector<std::unique_ptr<TJarnReportCommandObject>> commands;
    // The style goes first because a style brings spacings of its own; the explicit spacings after
    // it are then the ones in force for the cell.
    commands.push_back(CreateSetStyle(style));
    commands.push_back(CreateSetSpacings(left, right, above, below, false, false, false, false));
    return CreateSetListOfCommands(std::move(commands));
}

// With a command the style argument is ignored and -1 is passed on, so the command has to set the
// style itself, as StyleAndSpacings does. Without a command the style argument is used.
std::unique_ptr<TJarnReportTableFormerCell> TextCell(const QString &text, int style, int colSpan = 1,
                                                     std::unique_ptr<TJarnReportCommandObject> command = {},
                                                     TJarnReportTableCellOptions options = {})
{
    // Chosen before the command is handed on: the order in which arguments are evaluated is unspecified.
    const int styleIndex = command ? -1 : style;
    return CreateTextTableCell(text, styleIndex, colSpan, 1, false, false, std::move(command), options);
}

// Follows the same rule as TextCell: when a command is given, the style argument has no effect and
// the command must set the style.
std::unique_ptr<TJarnReportTableFormerCell>
ParagraphCell(const QString &text, int width, TJarnReportNNSMeasurementType widthType, int style,
              int colSpan = 1, std::unique_ptr<TJarnReportCommandObject> command = {})
{
    const int styleIndex = command ? -1 : style;
    return CreateParagraphTableCell(text, width, styleIndex, widthType, colSpan, 1, false, true,
                                    std::move(command), {});
}

// A spacer takes up a column of its own and must be counted in setColumns: the work exposure table
// has four columns of content and three spacers between them, hence seven.
std::unique_ptr<TJarnReportTableFormerCell> Spacer()
{
    return CreateVerticalSpacerTableFormerCell(21, 1, false, false);
}

// A table's header: the title, then the style its rows start in and, when given, an indentation.
TJarnReportTableObject *AddTitledTable(TJarnReportDocumentObjectList &document,
                                       TJarnReportTableFormer &former, const QString &title, int titleStyle,
                                       const QString &name, int headerStyle, int indentStyle,
                                       TJarnReportChangePositionTypes flags = {})
{
    // Callers put their rows into the former before calling. The table belongs to the document
    // from here on; the returned pointer serves only to add more to its header, as the score table
    // does. An empty name leaves the table unnamed, and a negative indentStyle leaves out the
    // indentation.
    TJarnReportTableObject *table = AddTableObject(title, document, crpBelow, {}, former);
    if (!name.isEmpty())
        table->setName(name);
    AddTableHeaderTitle(*table, title, titleStyle, crpBelow, flags);
    table->AddToHeader(CreateSetStyle(headerStyle));
    if (indentStyle >= 0)
        table->AddToHeader(CreateSetIndentationFromStyle(indentStyle));
    return table;
}

QString OpinionLine(const TTelvoOpinionReadOnly &opinion)
{
    return opinion.ExpertScoreDescription() + QStringLiteral(", ") + opinion.Opinion() +
           QStringLiteral(" (") + opinion.UserName() + QStringLiteral(")");
}

// The two-character line end is tried first, so that it counts as one break and not two. Empty
// lines are kept: a text with two breaks in a row gives an empty entry between them, and an empty
// text gives one empty line.
QStringList Lines(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

} // namespace

// The calculations of one work exposure: the record's interpretation with only that exposure included,
// as it stands and set as solar.
struct TTelvoReportGenerator::TExposureCalculations
{
    // Set before the attempt, so that an exposure whose calculation failed is not calculated again
    // at each request. After an attempt, Data and Solar are either both set or both empty.
    bool Tried = false;
    std::shared_ptr<const TCalculateTelvo2bScore> Data;
    std::shared_ptr<const TCalculateTelvo2bScore> Solar;
};

void AddReportFooter(TJarnReportDocumentObjectList &footer, const TSpirometryRecordReadOnly &record)
{
    AddSetStyle(footer, 25);
    const TDemographicReadOnly &header = *record.Demographic();
    const TSpirometryListReadOnly &timeline = *record.Timeline();
    // A missing particular is named as missing and not dropped, so the six entries after the dates
    // keep their places and a reader can tell what was never entered.
    const QString particulars =
        DayText(timeline.StartDate()) + QStringLiteral(" - ") + DayText(timeline.EndDate()) +
        QStringLiteral(", ") +
        QStringList({OrElse(header.PatientName(), QStringLiteral("No Name")),
                     OrElse(header.ID(), QStringLiteral("No ID")),
                     OrElse(header.MeterTypeName(), QStringLiteral("No Meter Type")),
                     OrElse(header.Exposure(), QStringLiteral("No Exposure Entered")),
                     OrElse(header.Jobs()->CommaText(), QStringLiteral("No Job Entered")),
                     OrElse(header.Workplace(), QStringLiteral("No Workplace Entered"))})
            .join(QStringLiteral(", "));
    TJarnReportTableFormer former;
    // The widths of the three columns below, 75, 5 and 20 per cent, make up exactly 100; widening
    // one means taking the same from another.
    former.setColumns(3);
    // The page number has a place of its own, an empty twentieth of the width away from the particulars:
    // right after them it read as part of their sentence. Its column is a share of the width too, so that
    // the row never outgrows the page: a footer wider than the page was printed on none.
    former.AddRow(TableFormerCells(
        CreateShrinkingParagraphTableCell(particulars, 75, 0, cmtPcnt, {}, {}, 1, 1, false, false),
        CreateParagraphTableCell(QString(), 5, 0, cmtPcnt, 1, 1, false, false, {}, {}),
        CreateParagraphTableCell(QStringLiteral("Page {$PG} of {$PGC}"), 20, 0, cmtPcnt, 1, 1, false, false,
                                 CreateSetTextAlignment(craRight), {})));
    // The text spans all three columns, so the two other cells of the row are null. Null marks a
    // place covered by a spanning cell in the other tables here as well.
    former.AddRow(TableFormerCells(
        CreateParagraphTableCell(
            QStringLiteral("Any questions you have about this report can be answered on the Telvo website ") +
                cTelvoWebAddress,
            100, 25, cmtRmg, 3, 1, false, false, {}, {}),
        nullptr, nullptr));
    AddTableObject(QStringLiteral("footertable"), footer, crpBelow, {}, former);
}

TTelvoReportGenerator::TTelvoReportGenerator()
    : FDocument(std::make_unique<TJarnReportDocument>()), FStyle(std::make_unique<TReportStyle>())
{
}

TTelvoReportGenerator::~TTelvoReportGenerator()
{
    FreeGraphs();
}

// The container and the calculation are borrowed, not copied, and have to stay valid after the
// return as well: recordings put off by PlaceGraph still draw from them. The result is that of
// AddConclusionsSection, which returns true even for a record without usable data.
bool TTelvoReportGenerator::GenerateReport(TSpirometryRecordContainer *container,
                                           const TCalculateTelvo2bScore *calculation, bool hideComplexScores,
                                           const QPaintDevice &reference, bool forPrinter)
{
    // The container itself is kept because a supplied FCalculator takes it; the sections read the
    // record through the locked view.
    CPatient = container;
    FPatient = container->Locked();
    FData = calculation;
    ForPrinter = forPrinter;
    // Every section asks it, and each count walks all the days.
    FWorkingShiftTypes = Usable(FData) ? FData->PseudoDays()->getNumWorkingShiftTypes() : 0;
    CalculateSolarData();
    FreeReport();
    BuildGraphs(hideComplexScores, reference);
    // The footer has to be in the document before the first section is added, because the printer
    // generator measures the page body left above it when it scales the daily chart.
    AddReportFooter(FDocument->Footer(), *FPatient);
    FAnyMaxMinMean = AddMaxMinMeanSection();
    // The number of objects after each section marks its end. With ends of 5 and 9 for the first
    // two sections, the hourly section holds objects 5 to 8; a section that added nothing has the
    // same end as the one before it.
    FSectionEnds[rsMaxMinMean] = FDocument->Count();
    FAnyHourly = AddHourlySection(FAnyMaxMinMean);
    FSectionEnds[rsHourly] = FDocument->Count();
    FAnyHourlyFromWake = AddHourlyFromWakeSection(FAnyMaxMinMean || FAnyHourly);
    FSectionEnds[rsHourlyFromWake] = FDocument->Count();
    // Each section is told whether an earlier one placed a graph. Only then does it ask for a new
    // page, so a report whose first sections are empty does not open with a blank page.
    FAnyShiftTrends = AddShiftTrendsSection(FAnyMaxMinMean || FAnyHourly || FAnyHourlyFromWake);
    FSectionEnds[rsShiftTrends] = FDocument->Count();
    FAnyConclusions =
        AddConclusionsSection(FAnyMaxMinMean || FAnyHourly || FAnyHourlyFromWake || FAnyShiftTrends);
    FSectionEnds[rsConclusions] = FDocument->Count();
    return FAnyConclusions;
}

// Calculates the record a second time under its solar interpretation settings. It throws when the
// settings that were really applied differ from those asked for, so a report is not made with
// solar figures that mean something else. A supplied calculator must return an object here, not
// null, even for a record it could not calculate.
void TTelvoReportGenerator::CalculateSolarData()
{
    FSolarData.reset();
    TInterpretationContainer settings;
    settings.Editable()->AssignFrom(*FPatient->Demographic()->SolarInterpretation());
    // The excluded readings come from the ordinary interpretation and overwrite those of the solar
    // one, so that both calculations leave out the same readings. This has to follow the
    // AssignFrom, which would otherwise undo it.
    settings.Editable()->setExcludeReadings(FPatient->Demographic()->Interpretation()->ExcludeReadings());
    TProcessMessageSupress quiet;
    IProcessUserMessage &sink = fmessageprocessor ? *fmessageprocessor : quiet;
    std::shared_ptr<const TCalculateTelvo2bScore> solar = Calculate(*settings.Locked(), sink);
    // The interpreter switches off a step the record cannot support; the solar figures would then
    // describe another interpretation than the one asked for.
    if (!solar->Interpreter() || !solar->Interpreter()->InterpretationReadOnly()->EqualTo(*settings.Locked()))
        throw Exception(SolarInterpretationFailure(*FPatient, solar.get()));
    // Stored only after the check above, so FSolarData is either empty or calculated under exactly
    // the settings asked for.
    FSolarData = std::move(solar);
}

// Solar and single-exposure calculations both pass through here, so a supplied FCalculator
// replaces the built-in one for both. BuildGraphs hands the same calculator to the daily chart
// separately.
std::shared_ptr<const TCalculateTelvo2bScore>
TTelvoReportGenerator::Calculate(const TInterpretationReadOnly &settings, IProcessUserMessage &sink) const
{
    if (FCalculator)
        return FCalculator(*CPatient, settings, sink);
    return CalculateRecord(*FPatient, settings, sink);
}

// Joins the reasons into one line of sentences. Messages "A is off" and "B is off." on two lines
// become "Could not solar interpret data. A is off. B is off.": blank lines are skipped and a full
// stop is added only where there is none. A null calculation is accepted and leaves out the
// interpreter's part.
QString SolarInterpretationFailure(const TSpirometryRecordReadOnly &record,
                                   const TCalculateTelvo2bScore *solar)
{
    QStringList parts{QStringLiteral("Could not solar interpret data.")};
    const QString switchedOff =
        solar && solar->Interpreter() ? solar->Interpreter()->ErrorMessage() : QString();
    for (const QString &line : switchedOff.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QString sentence = line.trimmed();
        parts << (sentence.endsWith(QLatin1Char('.')) ? sentence : sentence + QLatin1Char('.'));
    }
    const QString order = record.Timeline()->EventOrderProblem();
    if (!order.isEmpty())
        parts << order;
    return parts.join(QLatin1Char(' '));
}

void TTelvoReportGenerator::FreeReport()
{
    FreeGraphs();
    HideControls();
    FDrawer.reset();
    // The outgoing document is kept for one more round and is destroyed by the next call, when
    // another takes its place. The controls and the drawer are let go before it is moved.
    FLastDocument = std::move(FDocument);
    FDocument = std::make_unique<TJarnReportDocument>();
}

// The graph objects are reset before the containers and exposure calculations at the end, because
// the graphs of single exposures hold plain pointers into both.
void TTelvoReportGenerator::FreeGraphs()
{
    maxminmean.reset();
    wah.reset();
    dah.reset();
    aah.reset();
    nah.reset();
    eah.reset();
    wahfw.reset();
    dahfw.reset();
    aahfw.reset();
    nahfw.reset();
    eahfw.reset();
    wnth.reset();
    dnth.reset();
    anth.reset();
    nnth.reset();
    onf.reset();
    tnf.reset();
    // Each pending recording refers to one of the graphs just destroyed, so none may be left to
    // run later.
    for (std::vector<std::function<void()>> &unrecorded : FUnrecorded)
        unrecorded.clear();
    FExposureHours.clear();
    FExposureHoursFromWake.clear();
    FExposures.clear();
}

// Only an explicit yes counts; any other state of the setting is treated as full scale.
bool TTelvoReportGenerator::HalfScale() const
{
    return FPatient->Demographic()->HalfScale() == tsYes;
}

void TTelvoReportGenerator::AddHalfScaleWatermark()
{
    if (HalfScale())
        AddSetWatermark(*FDocument, HalfScaleBitmaps());
}

// Also false when the calculation is unusable, so a true result is what allows AddQuality and
// AddScores to dereference FData without another test.
bool TTelvoReportGenerator::AnyWorkPef() const
{
    return Usable(FData) && FData->AverageShift()->WorkPef()->Count() > 0;
}

bool TTelvoReportGenerator::AnyRestPef() const
{
    return Usable(FData) && FData->AverageShift()->RestPef()->Count() > 0;
}

// Returns the calculation with only the exposure at this index included, or null if it failed. The
// index counts the exposures of the report calculation's own interpretation and must not be
// negative. The first call calculates and caches both the plain and the solar version; later calls
// return the stored result, until FreeGraphs empties the cache.
const TCalculateTelvo2bScore *TTelvoReportGenerator::ExposureData(int index)
{
    if (FExposures.size() <= static_cast<size_t>(index))
        FExposures.resize(index + 1);
    auto &entry = FExposures[index];
    if (!entry)
        entry = std::make_unique<TExposureCalculations>();
    if (!entry->Tried) {
        entry->Tried = true;
        TProcessMessageSupress quiet;
        IProcessUserMessage &sink = fmessageprocessor ? *fmessageprocessor : quiet;
        try {
            TInterpretationContainer copy;
            copy.Editable()->AssignFrom(*FData->Interpreter()->InterpretationReadOnly());
            TWorkExposureList &exposures = *copy.Editable()->WorkExposures();
            // Each exposure gets its flag set anew, whatever it was before. For index 1 of three
            // exposures the flags become false, true, false, so an exposure left out of the
            // report's own interpretation can still be calculated alone.
            for (int i = 0; i < exposures.Count(); ++i)
                exposures.getWorkExposure(i)->setIncluded(i == index);
            entry->Data = Calculate(*copy.Locked(), sink);
            // This changes the same copy of the settings that Data was calculated from, so the
            // plain calculation has to come first.
            copy.Editable()->setAsSolar();
            entry->Solar = Calculate(*copy.Locked(), sink);
        } catch (const std::exception &e) {
            // A failure is reported and not passed on: the rest of the report is still made, this
            // exposure's graphs are left out and its table row reads "Not calculated".
            sink.processUserMessage(QStringLiteral("Work exposure"), ExceptionMessage(e), QString());
            entry->Data.reset();
            entry->Solar.reset();
        }
        // Keeps the pair all or nothing, so that a caller who gets a plain calculation can count
        // on the solar one too. This also runs after an exception, when both are already empty.
        if (!Usable(entry->Data.get()) || !Usable(entry->Solar.get())) {
            entry->Data.reset();
            entry->Solar.reset();
        }
    }
    return entry->Data.get();
}

// The call to ExposureData comes first because it creates the cache entry; only after it succeeds
// may the list be indexed directly.
const TCalculateTelvo2bScore *TTelvoReportGenerator::ExposureSolarData(int index)
{
    return ExposureData(index) ? FExposures[index]->Solar.get() : nullptr;
}

void TTelvoReportGenerator::BuildGraphs(bool hideComplexScores, const QPaintDevice &reference)
{
    FreeGraphs();
    FReference = &reference;
    // These two lists exist even for unusable data, where they stay empty. The other graphs are
    // then left null, which is why the sections test each pointer before using it.
    eah = std::make_unique<TMetafileGraphAverageHourWEList>();
    eahfw = std::make_unique<TMetafileGraphAverageHourFromWakeWEList>();
    if (!Usable(FData) || !Usable(FSolarData.get()))
        return;
    TChartCalculator chartCalculator;
    // Without a supplied calculator the function stays empty and the chart falls back on its own
    // way of calculating. The lambda reads FCalculator and CPatient at the time it runs, so the
    // chart must not outlive this generator.
    if (FCalculator)
        chartCalculator = [this](const TInterpretationReadOnly &settings, IProcessUserMessage &sink) {
            return FCalculator(*CPatient, settings, sink);
        };
    maxminmean = std::make_unique<TDrawMaxMinMeanGraphToMetaFile>(
        reference, FPatient, FData, FSolarData.get(), hideComplexScores, nullptr, nullptr, FMeasurer,
        std::move(chartCalculator));
    wah = std::make_unique<TMetafileGraphAverageHour>(std::make_unique<TGraphAverageHourRestWork>());
    dah = std::make_unique<TMetafileGraphAverageHour>(std::make_unique<TGraphAverageHourRestDay>());
    aah = std::make_unique<TMetafileGraphAverageHour>(std::make_unique<TGraphAverageHourRestAfternoon>());
    nah = std::make_unique<TMetafileGraphAverageHour>(std::make_unique<TGraphAverageHourRestNight>());
    wahfw = std::make_unique<TMetafileGraphAverageHourFromWake>(
        std::make_unique<TGraphAverageHourFromWakingWork>());
    dahfw = std::make_unique<TMetafileGraphAverageHourFromWake>(
        std::make_unique<TGraphAverageHourFromWakingDay>());
    aahfw = std::make_unique<TMetafileGraphAverageHourFromWake>(
        std::make_unique<TGraphAverageHourFromWakingAfternoon>());
    nahfw = std::make_unique<TMetafileGraphAverageHourFromWake>(
        std::make_unique<TGraphAverageHourFromWakingNight>());
    wnth = std::make_unique<TMetafileGraphNthDayOfPeriod>(std::make_unique<TGraphNthDayOfPeriodWork>());
    dnth = std::make_unique<TMetafileGraphNthDayOfPeriod>(std::make_unique<TGraphNthDayOfPeriodDay>());
    anth = std::make_unique<TMetafileGraphNthDayOfPeriod>(std::make_unique<TGraphNthDayOfPeriodAfternoon>());
    nnth = std::make_unique<TMetafileGraphNthDayOfPeriod>(std::make_unique<TGraphNthDayOfPeriodNight>());
    onf = std::make_unique<TMetafileGraphNumberPreference>(std::make_unique<TGraphOnesNumberPreference>());
    tnf = std::make_unique<TMetafileGraphNumberPreference>(std::make_unique<TGraphTensNumberPreference>());

    // With a validity test set, the chart is given the test and its drawing is put off until it is
    // replayed, just as PlaceGraph puts off the recording of the other graphs.
    if (FRecordWhileValid)
        maxminmean->DrawWhenReplayed(FRecordWhileValid);
    else
        maxminmean->DrawGraph();
    for (TMetafileGraphAverageHourFromWake *graph : {wahfw.get(), dahfw.get(), aahfw.get(), nahfw.get()})
        graph->Drawer()->setVariables(FPatient, FData, nullptr, FSolarData.get());
    for (TMetafileGraphAverageHour *graph : {wah.get(), dah.get(), aah.get(), nah.get()})
        graph->Drawer()->setVariables(FPatient, FData, nullptr, FSolarData.get());
    const TInterpretationReadOnly &settings = *FData->Interpreter()->InterpretationReadOnly();
    // The walk is downwards because ExposureGraphs inserts at the front: for three exposures the
    // order 2, 1, 0 leaves the lists as 0, 1, 2. With a single exposure no separate graphs are
    // made.
    if (settings.WorkExposures()->Count() > 1)
        for (int index = settings.WorkExposures()->Count() - 1; index >= 0; --index)
            ExposureGraphs(index, settings);
    for (TMetafileGraphNthDayOfPeriod *graph : {wnth.get(), dnth.get(), anth.get(), nnth.get()})
        graph->Drawer()->setVariables(FPatient, FData, nullptr);
    // These graphs read the solar calculation, the same one from which AddQuality takes its
    // statement on number preference, so the graph and the words agree.
    for (TMetafileGraphNumberPreference *graph : {onf.get(), tnf.get()})
        graph->Drawer()->setVariables(FPatient, FSolarData.get(), nullptr);
}

// The measuring cannot wait, since the layout needs the graph's size at once; only the recording
// is put off when a validity test is set. The stored function refers to the graph without owning
// it, so the graph must live until the function has run or FreeGraphs has dropped it.
void TTelvoReportGenerator::PlaceGraph(TSection section, TMetafileGraph &graph)
{
    graph.setTextMeasurer(FMeasurer);
    graph.MeasureGraph(*FReference);
    if (FRecordWhileValid)
        FUnrecorded[section].push_back([&graph] { graph.RecordGraph(); });
    else
        graph.RecordGraph();
}

void TTelvoReportGenerator::RecordSectionGraphs(TSection section)
{
    // When the test fails the pending recordings stay in the list; they are not dropped here.
    if (FRecordWhileValid && !FRecordWhileValid())
        return;
    std::vector<std::function<void()>> &unrecorded = FUnrecorded[section];
    // Each recording is taken out of the list before it runs, so one that throws, or that leads
    // back into this method, is not run twice. The test for an empty list is repeated at every
    // turn, so a FreeGraphs in between simply ends the loop.
    while (!unrecorded.empty()) {
        const std::function<void()> record = std::move(unrecorded.front());
        unrecorded.erase(unrecorded.begin());
        record();
    }
}

// The exposure's graphs at the front of the lists (the indexes are walked downwards); a graph without
// work data is left out, and both are when the exposure's calculation failed.
void TTelvoReportGenerator::ExposureGraphs(int index, const TInterpretationReadOnly &settings)
{
    const TCalculateTelvo2bScore *we = ExposureData(index);
    const TCalculateTelvo2bScore *solarWe = ExposureSolarData(index);
    if (!we || !solarWe)
        return;
    const TWorkExposureReadOnly *exposure = settings.WorkExposures()->getWorkExposureReadOnly(index);
    const int customs = FPatient->Demographic()->CustomTimelines()->Count();

    // By clock time, drops and areas against the whole record's rest days.
    auto hours = std::make_unique<TAveragePefByHourByShiftContainer>(customs);
    // Two sets are needed for clock time: the one above, from all readings, carries the plain
    // drops and the areas, while this one, from the curves without wake readings, carries the
    // timepoint marks.
    auto noWake = std::make_unique<TAveragePefByHourByShiftContainer>(customs);
    const auto mark = [](TAveragePefByHourByShift &h, const TAveragePefByHourByShiftReadOnly &source,
                         const TAveragePefByHourByShiftReadOnly &restSource, bool timepointv2) {
        // The order matters: Copy brings in the exposure's own curves and rest analysis, and the
        // next line replaces that analysis with the whole record's. The other way round, the copy
        // would overwrite the replacement.
        h.Copy(source);
        h.RestOneWayAnova()->Copy(*restSource.RestOneWayAnovaReadOnly());
        const TAveragePefByHourReadOnly &rest = *restSource.Rest();
        const TModeWakingTimesByShift &waking = *h.ModeWakingTimes();
        // The waking times are those of the exposure's copy, whereas the rest curve that the drops
        // are judged against is the whole record's.
        const TIntegerMaxMinModeTotalReadOnly &restWaking = *waking.getRest(0);
        const std::pair<TAverageWorkPefByHour *, const TIntegerMaxMinModeTotalReadOnly *> curves[] = {
            {h.Work(), waking.getWork(0)},
            {h.Day(), waking.getDay(0)},
            {h.Afternoon(), waking.getAfternoon(0)},
            {h.Night(), waking.getNight(0)}};
        for (const auto &[work, workWaking] : curves)
            if (timepointv2)
                h.FMarkSignificantHourlyDropsTimepointv2(rest, *work, *workWaking, restWaking);
            else
                h.FMarkSignificantHourlyDrops(rest, *work, *workWaking, restWaking);
        // The areas are calculated only for the set made from all readings. Night shifts go
        // through an area method of their own here, unlike in the from-waking part below, where
        // all four curves use the same one.
        if (timepointv2)
            return;
        h.Work()->calcAreaDifferences(rest, *h.WorkRestAreas());
        h.Day()->calcAreaDifferences(rest, *h.DayRestAreas());
        h.Afternoon()->calcAreaDifferences(rest, *h.AfternoonRestAreas());
        h.Night()->calcNSAreaDifferences(rest, *h.NightRestAreas());
    };
    mark(*hours->Editable(), *we->AverageHour(), *FData->AverageHour(), false);
    mark(*noWake->Editable(), *we->AverageHourNoWakeReadings(), *FData->AverageHourNoWakeReadings(), true);
    auto clock = std::make_unique<TGraphAverageHourRestWE>();
    clock->setVariables(FPatient, exposure, nullptr, noWake->Locked(), hours->Locked(), solarWe,
                        FSolarData.get(), FData);
    // The question can be asked only after setVariables has given the graph its data. A graph
    // without work data is destroyed with the local pointer.
    if (clock->AnyWorkData())
        eah->Insert(0, std::make_unique<TMetafileGraphAverageHourWE>(std::move(clock)));
    // The graph holds plain pointers to the contents of both containers, so they must outlive it.
    // Moving the owning pointers into the list does not move the contents, and the pointers given
    // out above stay valid.
    FExposureHours.push_back(std::move(hours));
    FExposureHours.push_back(std::move(noWake));

    // From waking.
    auto fromWake = std::make_unique<TAveragePefByHourFromWakingByShiftContainer>();
    TAveragePefByHourFromWakingByShift &w = *fromWake->Editable();
    w.Copy(*we->AverageHourFromWake());
    // As for clock time, the exposure's work curves are judged against the rest days of the whole
    // record. Here both kinds of marks come from the same curves, so one container is enough.
    w.RestOneWayAnova()->Copy(*FData->AverageHourFromWake()->RestOneWayAnovaReadOnly());
    const TAveragePefByHourFromWakingReadOnly &rest = *FData->AverageHourFromWake()->Rest();
    for (TAverageWorkPefByHourFromWaking *work : {w.Work(), w.Day(), w.Afternoon(), w.Night()}) {
        w.FMarkSignificantHourlyDrops(rest, *work);
        w.FMarkSignificantHourlyDropsTimepointv2(rest, *work);
    }
    w.Work()->calcAreaDifferences(rest, *w.WorkRestAreas());
    w.Day()->calcAreaDifferences(rest, *w.DayRestAreas());
    w.Afternoon()->calcAreaDifferences(rest, *w.AfternoonRestAreas());
    w.Night()->calcAreaDifferences(rest, *w.NightRestAreas());
    auto waking = std::make_unique<TGraphAverageHourFromWakingRestWE>();
    waking->setVariables(FPatient, exposure, nullptr, fromWake->Locked(), solarWe, we, FSolarData.get(),
                         FData);
    if (waking->AnyWorkData())
        eahfw->Insert(0, std::make_unique<TMetafileGraphAverageHourFromWakeWE>(std::move(waking)));
    // Kept for as long as the graph that points into it; FreeGraphs lets the graphs go first.
    FExposureHoursFromWake.push_back(std::move(fromWake));
}

// Sets where the following graph goes and notes that the section now has one. It is called after a
// graph has been added, so the flags chosen at the start of a section hold for its first graph
// only, unless the caller repeats them.
void TTelvoReportGenerator::NextGraphPosition(TJarnReportPositionFromCellType next,
                                              TJarnReportChangePositionTypes flags)
{
    // True once per section, after its first graph, so the watermark command is added a single
    // time and only in sections that show something.
    if (!FSectionHasGraph)
        AddHalfScaleWatermark();
    FSectionHasGraph = true;
    FNextPosition = next;
    FNextFlags = flags;
}

void TTelvoReportGenerator::AddGraph(TSection section, TMetafileGraph &graph, bool allowSplitAcross,
                                     bool allowSplitDown)
{
    PlaceGraph(section, graph);
    // Adds up the height already used on the page, from which PlaceShiftTrends decides whether the
    // day-of-period graphs still fit below. The unscaled height is counted, so a graph that the
    // printer generator shrinks is counted as taller than it prints.
    if (section == rsHourly || section == rsHourlyFromWake)
        FHourlyPageHeight += graph.Metafile().Size.height();
    AddMetafile(*FDocument, PortraitGraphic(graph), FNextPosition, FNextFlags, allowSplitAcross,
                allowSplitDown, nullptr);
}

// The basic version places the graph at its own size; the printer generator overrides it to shrink
// a graph that is wider than the paper.
std::shared_ptr<const TJarnReportGraphic> TTelvoReportGenerator::PortraitGraphic(TMetafileGraph &graph) const
{
    return graph.Graphic();
}

bool TTelvoReportGenerator::AddMaxMinMeanSection()
{
    if (!maxminmean || !maxminmean->AnyData())
        return false;
    AddHalfScaleWatermark();
    // Has to come before the chart so that it holds for the chart and the key below it.
    // WorkExposureKeyHeight issues the same command when it measures the key, so the two must be
    // changed together.
    AddSetSpacings(*FDocument, 0, 0, 0, DailyChartSpacingBelow, false, false, false, false);
    AddMaxMinMeanGraph();
    AddWorkExposureLegend(*FDocument);
    AddOpinionsAndComments();
    return true;
}

void TTelvoReportGenerator::AddMaxMinMeanGraph()
{
    // Here the chart may be split both across and down. The printer generator overrides this
    // method and comes back to it only for a chart that already fits.
    AddMetafile(*FDocument, maxminmean->Graphic(), crpBelow,
                ForPrinter ? TJarnReportChangePositionTypes(crpCenterWidth)
                           : TJarnReportChangePositionTypes(),
                true, true, nullptr);
}

// Takes the target document as a parameter so that the printer generator can lay the same key into
// a scratch list and measure it.
void TTelvoReportGenerator::AddWorkExposureLegend(TJarnReportDocumentObjectList &document) const
{
    const TWorkExposureListReadOnly &exposures = *FPatient->Demographic()->Interpretation()->WorkExposures();
    TJarnReportDocumentObjects items;
    for (int i = 0; i < exposures.Count(); ++i) {
        const TWorkExposureReadOnly &exposure = *exposures.getWorkExposureReadOnly(i);
        TJarnReportDocumentObjects parts;
        parts.push_back(CreateSetBrush(exposure.Colour(), bsSolid, QImage()));
        parts.push_back(CreateSetPen(clBlack, psSolid, 1));
        parts.push_back(
            CreateDisplayObject(CreateRectangleCell(50, 50, false, false, cmtMM10, cmtMM10), crpRight, {}));
        // The brush goes back to white after the coloured square; otherwise the exposure's colour
        // would still be set for the text and for what follows it.
        parts.push_back(CreateSetBrush(clWhite, bsSolid, QImage()));
        parts.push_back(CreateDisplayObject(CreateSingleLineTextCell(exposure.Description(), false, false),
                                            crpRight, {}));
        items.push_back(
            CreateDisplayObject(CreateHorizontalList(false, false, std::move(parts)), crpRight, {}));
    }
    AddSetStyle(document, 0);
    AddArrangeHorizontal(document, cmtRmg, 100, crpBelow, crpLeftOfPage, false, false, std::move(items));
}

void TTelvoReportGenerator::AddOpinionsAndComments()
{
    const TTelvoOpinionListReadOnly &opinions = *FPatient->AllOpinions();
    const TTelvoCommentListReadOnly &comments = *FPatient->AllComments();
    if (FPatient->Opinions()->Count() == 0 && FPatient->Comments()->Count() == 0)
        return;
    TJarnReportTableFormer former;
    former.setColumns(1);
    former.setRowsWithHeader(1);
    former.setAllowSplitDown(true);
    // The loop runs over the full list and skips deleted entries itself. The index passed on is
    // the place in that full list, because OpinionLines looks the opinion up there again;
    // numbering only the entries shown would pick the wrong one.
    for (int i = 0; i < opinions.Count(); ++i) {
        const TTelvoOpinionReadOnly &opinion = *opinions.getOpinionReadOnly(i);
        if (!opinion.Deleted())
            AddOpinionRow(i, Lines(opinion.Opinion()), former);
    }
    for (int i = 0; i < comments.Count(); ++i) {
        const TTelvoCommentReadOnly &comment = *comments.getCommentReadOnly(i);
        if (!comment.Deleted())
            AddCommentRow(i, Lines(comment.Comment()), former);
    }
    AddSetStyle(*FDocument, 1);
    AddTitledTable(*FDocument, former, QStringLiteral("Opinions And Comments"), 10, QString(), 0, -1,
                   crpLeftOfPage);
}

std::unique_ptr<TJarnReportCell> TTelvoReportGenerator::OpinionLines(int index,
                                                                     const QStringList &lines) const
{
    const TTelvoOpinionReadOnly &opinion = *FPatient->AllOpinions()->getOpinionReadOnly(index);
    TJarnReportDocumentObjects list;
    list.push_back(CreateDisplayObject(
        CreateShrinkingParagraphCell(opinion.ExpertScoreDescription(), 100, cmtRmg, false, true), crpBelow,
        {}));
    for (const QString &line : lines)
        list.push_back(
            CreateDisplayObject(CreateShrinkingParagraphCell(line, 100, cmtRmg, false, true), crpBelow, {}));
    return CreateVerticalList(false, true, std::move(list));
}

void TTelvoReportGenerator::AddOpinionRow(int index, const QStringList &lines, TJarnReportTableFormer &former)
{
    former.AddRow(TableFormerCells(CreateTableFormerCell(OpinionLines(index, lines), -1, 1, 1,
                                                         StyleAndSpacings(0, 0, 0, 0, 0), {}, false, false)));
}

// Every line becomes a row of its own, whereas the lines of an opinion share one cell.
void TTelvoReportGenerator::AddCommentRow(int, const QStringList &lines, TJarnReportTableFormer &former)
{
    for (const QString &line : lines)
        former.AddRow(TableFormerCells(ParagraphCell(line, 100, cmtRmg, 0)));
}

bool TTelvoReportGenerator::AddHourlySection(bool anyBefore)
{
    FNumHourlyGraphs = 0;
    FHourlyPageHeight = 0;
    FSectionHasGraph = false;
    FNextPosition = crpBelow;
    FNextFlags = {};
    // Without anything before it the section starts on the page already open. Otherwise the first
    // graph gets a page break; the lambda below clears the flags after each graph, so the next
    // ones simply follow.
    if (anyBefore) {
        AddSetOrientation(*FDocument, poPortrait);
        FNextFlags = crpPageDown | crpLeftOfPage | crpTopOfPage;
    }
    if (ForPrinter)
        FNextFlags |= crpCenterWidth;
    AddSetSpacings(*FDocument, 0, 0, 50, 0, false, false, false, false);
    std::vector<TMetafileGraphAverageHour *> candidates;
    // The graph of all work days together is worth showing only with more than one type of working
    // shift: with exactly one it would repeat that shift's own graph. With no working shifts at
    // all it still serves to show the rest days.
    if (wah && ((FWorkingShiftTypes > 1 && wah->Drawer()->AnyWorkData()) ||
                (FWorkingShiftTypes == 0 && wah->Drawer()->AnyRestData())))
        candidates.push_back(wah.get());
    for (TMetafileGraphAverageHour *graph : {dah.get(), aah.get(), nah.get()})
        if (graph && graph->Drawer()->AnyWorkData())
            candidates.push_back(graph);
    const auto place = [&](TMetafileGraph &graph) {
        AddGraph(rsHourly, graph, true, false);
        NextGraphPosition(crpBelow, {});
        ++FNumHourlyGraphs;
    };
    for (TMetafileGraphAverageHour *graph : candidates)
        place(*graph);
    // A single exposure graph has no other to be compared with, so these are added only from two
    // upwards. An exposure without work data has already been left out of the list.
    if (eah && eah->Count() >= 2)
        for (int i = 0; i < eah->Count(); ++i)
            place(*eah->getByIndex(i));
    return FSectionHasGraph;
}

bool TTelvoReportGenerator::AddHourlyFromWakeSection(bool anyBefore)
{
    FNumHourlyFWGraphs = 0;
    FSectionHasGraph = false;
    FNextPosition = crpBelow;
    // Centred on paper; a screen page is only as wide as it must be, and a graph centred on it
    // started left of its edge.
    const TJarnReportChangePositionTypes below =
        ForPrinter ? crpLeftOfPage | crpCenterWidth : TJarnReportChangePositionTypes(crpLeftOfPage);
    FNextFlags = below;
    // On paper, the graphs from waking share the page of a single clock-time graph.
    if (anyBefore && (!FAnyHourly || FNumHourlyGraphs > 1 || !ForPrinter)) {
        // A new page starts here, so the height counted for the clock-time graphs no longer
        // applies. When the page is shared instead, the sum carries on and covers the graphs of
        // both sections.
        FHourlyPageHeight = 0;
        AddSetOrientation(*FDocument, poPortrait);
        FNextFlags |= crpPageDown | crpTopOfPage;
    }
    std::vector<TMetafileGraph *> candidates;
    if (wahfw && ((FWorkingShiftTypes > 1 && wahfw->Drawer()->AnyWorkData()) ||
                  (FWorkingShiftTypes == 0 && wahfw->Drawer()->AnyRestData())))
        candidates.push_back(wahfw.get());
    for (TMetafileGraphAverageHourFromWake *graph : {dahfw.get(), aahfw.get(), nahfw.get()})
        if (graph && graph->Drawer()->AnyWorkData())
            candidates.push_back(graph);
    if (eahfw && eahfw->Count() >= 2)
        for (int i = 0; i < eahfw->Count(); ++i)
            candidates.push_back(eahfw->getByIndex(i));
    for (TMetafileGraph *graph : candidates) {
        AddGraph(rsHourlyFromWake, *graph, true, false);
        // The flags are repeated for every graph, unlike in the clock-time section, so each one
        // goes to the left edge and, on paper, is centred.
        NextGraphPosition(crpBelow, below);
        ++FNumHourlyFWGraphs;
    }
    return FSectionHasGraph;
}

bool TTelvoReportGenerator::AddShiftTrendsSection(bool anyBefore)
{
    FSectionHasGraph = false;
    std::vector<TMetafileGraphNthDayOfPeriod *> candidates;
    if (wnth && FWorkingShiftTypes > 1 && wnth->Drawer()->AnyData())
        candidates.push_back(wnth.get());
    for (TMetafileGraphNthDayOfPeriod *graph : {dnth.get(), anth.get(), nnth.get()})
        if (graph && graph->Drawer()->AnyData())
            candidates.push_back(graph);
    const bool hourlyShown = FAnyHourly || FAnyHourlyFromWake;
    // Sharing needs at most one graph by clock time and at most one from waking, since only then
    // do both stand on a single page and FHourlyPageHeight is the height used on it. On screen no
    // page is shared.
    const bool mayShare =
        anyBefore && hourlyShown && FNumHourlyGraphs <= 1 && FNumHourlyFWGraphs <= 1 && ForPrinter;
    // Minus one says that the page may not be shared. Zero would not do, because PlaceShiftTrends
    // takes any height from zero upwards as leave to share.
    const TGraphPagePlacement placement = PlaceShiftTrends(candidates, mayShare ? FHourlyPageHeight : -1);
    const bool sharePage = placement.SharePage;
    AddSetOrientation(*FDocument, placement.Orientation);
    FNextPosition = crpBelow;
    bool splitDown = true;
    if (anyBefore) {
        if (sharePage) {
            // The day-of-period graphs share the page of the average-hour graphs.
            FNextFlags = crpLeftOfPage | crpCenterWidth | crpLeftIfDown | crpCenterHeightIfDown;
            // Under other graphs a day-of-period graph must not be cut at the foot of the page; it
            // moves on as a whole.
            splitDown = false;
        } else {
            FNextFlags = crpPageDown | crpLeftOfPage | crpTopOfPage;
            if (ForPrinter)
                FNextFlags |= crpCenterHeight;
        }
    } else {
        FNextFlags =
            ForPrinter ? TJarnReportChangePositionTypes(crpCenterHeight) : TJarnReportChangePositionTypes();
    }
    AddSetStyle(*FDocument, ShiftTrendsStyle);
    for (TMetafileGraphNthDayOfPeriod *graph : candidates) {
        PlaceGraph(rsShiftTrends, *graph);
        std::shared_ptr<const TJarnReportGraphic> graphic = graph->Graphic();
        // The wrapper is used only where the size really changes; at a scale of 1 the graph's own
        // graphic goes into the document.
        if (placement.Scale != 1)
            graphic = std::make_shared<TScaledGraphic>(graphic, placement.Scale);
        AddMetafile(*FDocument, graphic, FNextPosition, FNextFlags, false, splitDown, nullptr);
        // The following graphs stand to the right of the first, in one row, and carry no page
        // flags, so only the first can start a new page.
        NextGraphPosition(crpRight, {});
    }
    return FSectionHasGraph;
}

// The basic version does not measure anything: the graphs share the page whenever the caller
// allows it, at their own size. The printer generator overrides this with a real fit to the paper.
TGraphPagePlacement
TTelvoReportGenerator::PlaceShiftTrends(const std::vector<TMetafileGraphNthDayOfPeriod *> &, int heightAbove)
{
    if (heightAbove >= 0)
        return {poPortrait, 1, true};
    return {};
}

// Measures without recording, so that a placement can be chosen before any graph is put into the
// document. PlaceGraph measures the graph again when it is placed.
QSize TTelvoReportGenerator::MeasuredSize(TMetafileGraph &graph) const
{
    graph.setTextMeasurer(FMeasurer);
    graph.MeasureGraph(*FReference);
    return graph.Metafile().Size;
}

// Chooses portrait if the graphs fit its width, otherwise landscape, then scales them to the page.
// With pages 1000 and 1500 wide, graphs 1200 wide go on landscape and may grow by 1500 / 1200 =
// 1.25, or less if the height allows less; graphs 1800 wide shrink to 1500 / 1800, about 0.83.
// Shortage of height limits only the growth and does not shrink graphs that fit the width.
TGraphPagePlacement PlaceGraphsOnPage(const QSize &graphs, const QSize &portraitPrintable,
                                      const QSize &landscapePrintable)
{
    TGraphPagePlacement placement;
    placement.Orientation = graphs.width() <= portraitPrintable.width() ? poPortrait : poLandscape;
    const QSize &page = placement.Orientation == poPortrait ? portraitPrintable : landscapePrintable;
    // Returns before the divisions below, which need both measures to be above zero; this is the
    // case when there are no graphs.
    if (graphs.width() <= 0 || graphs.height() <= 0)
        return placement;
    // Graphs wider than the landscape page are shrunk to its width rather than split over pages.
    placement.Scale = graphs.width() > page.width()
                          ? double(page.width()) / graphs.width()
                          : std::max(1.0, std::min(double(page.width()) / graphs.width(),
                                                   page.height() * GraphPageHeightShare / graphs.height()));
    return placement;
}

bool TTelvoReportGenerator::AddConclusionsSection(bool anyBefore)
{
    AddPatientDetails(anyBefore);
    AddDataAnalysis();
    AddScores();
    return true;
}

void TTelvoReportGenerator::AddPatientDetails(bool anyBefore)
{
    const TDemographicReadOnly &header = *FPatient->Demographic();
    TJarnReportTableFormer former;
    former.setColumns(2);
    former.setRowsWithHeader(1);
    former.setAllowSplitDown(true);
    former.setAllowSplitAcross(true);
    // A particular without a value gets no row at all. The last argument picks a wrapping cell for
    // values that can grow long.
    const auto row = [&](const QString &label, const QString &value, bool paragraph) {
        if (value.isEmpty())
            return;
        former.AddRow(TableFormerCells(TextCell(label, 19), paragraph ? ParagraphCell(value, 100, cmtRmg, 17)
                                                                      : TextCell(value, 17)));
    };
    row(QStringLiteral("Name"), header.PatientName(), true);
    row(QStringLiteral("Patient ID"), header.ID(), false);
    row(QStringLiteral("Dates"),
        DayText(FPatient->Timeline()->StartDate()) + QStringLiteral(" - ") +
            DayText(FPatient->Timeline()->EndDate()),
        false);
    row(QStringLiteral("Meter"), header.MeterTypeName(), true);
    row(QStringLiteral("Exposure"), header.Exposure(), false);
    row(QStringLiteral("Workplace"), header.Workplace(), true);
    row(QStringLiteral("Jobs"), header.Jobs()->CommaText(), true);
    row(QStringLiteral("Predicted"), header.PredictedText(), false);
    row(QStringLiteral("Treatments"), header.Treatments()->CommaText(), true);
    if (header.Agents()->Count() > 0)
        row(QStringLiteral("Agents"), header.Agents()->AgentCommaText(), true);
    if (GraphCheckUIMode(uimAdvanced) && header.Instruction() != itUnknown)
        row(QStringLiteral("Instruction"), InstructionTypeToString(header.Instruction()), true);
    QString interpretation;
    const TInterpretationReadOnly *settings =
        Usable(FData) ? FData->Interpreter()->InterpretationReadOnly() : nullptr;
    if (GraphCheckUIMode(uimAdvanced))
        interpretation = header.ReadingTypeDescription() + QStringLiteral(", ") +
                         (settings ? settings->Description() : QString());
    else if (settings && settings->Day())
        interpretation = QStringLiteral("Pseudo Day \"Interpreted\"");
    else
        interpretation = QStringLiteral("No \"interpretation\"");
    row(QStringLiteral("\"Interpretation\""), interpretation, true);

    // The day-of-period section may have turned the page to landscape, so portrait is set again
    // before the closing tables.
    if (anyBefore)
        AddSetOrientation(*FDocument, poPortrait);
    AddSetStyle(*FDocument, 1);
    TJarnReportTableObject *table =
        AddTableObject(QStringLiteral("Patient Details"), *FDocument, crpBelow, {}, former);
    AddTableHeaderTitle(*table, QStringLiteral("Patient Details"), 10, crpBelow,
                        anyBefore ? crpPageDown | crpLeftOfReport | crpTopOfPage
                                  : TJarnReportChangePositionTypes());
    if (HalfScale())
        table->AddToHeader(CreateSetWatermark(HalfScaleBitmaps()));
}

void TTelvoReportGenerator::AddDataAnalysis()
{
    AddQuality();
    AddNumberPreference();
    AddDiurnalVariation();
    if (FPatient->Demographic()->Interpretation()->WorkExposures()->Count() > 1)
        AddWorkExposureTable();
}

void TTelvoReportGenerator::AddQuality()
{
    AddSetStyle(*FDocument, 1);
    // Holds the heading and its statements together on one page, up to the matching
    // EndKeepTogether. The extreme readings are added after that and may go onto the next page.
    FDocument->StartKeepTogether(false, true);
    AddTitle(*FDocument, QStringLiteral("Quality"), 10, crpBelow, {});
    const auto paragraph = [&](const QString &text) {
        AddParagraph(*FDocument, text, 100, cmtRmg, crpBelow, {}, false, true);
    };
    if (AnyWorkPef()) {
        const TTelvoQuality &quality = *FData->Quality();
        AddSetStyle(*FDocument, 0);
        if (!quality.Telvo2Quality()) {
            paragraph(quality.Telvo2QualityStatement());
            // A paragraph that follows another one in this block stands close below it; the
            // style's own spacing applies only to the first.
            AddSetSpacings(*FDocument, 0, 0, 0, 0, false, false, false, false);
        }
        if (!quality.ABCDay()->Quality()) {
            paragraph(quality.ABCDay()->QualityStatement());
            AddSetSpacings(*FDocument, 0, 0, 0, 0, false, false, false, false);
        }
        if (!quality.TimepointDay()->Quality())
            paragraph(quality.TimepointDay()->QualityStatement());
    }
    // Brings back the spacings that the lines above may have set to zero, and replaces the
    // heading's style when the record has no work readings and that block was skipped.
    AddSetStyle(*FDocument, 0);
    if (Usable(FSolarData.get())) {
        const TTelvoQuality &solar = *FSolarData->Quality();
        if (!solar.SlopeStatement().isEmpty())
            paragraph(solar.SlopeStatement());
        if (!solar.NumPrefStatement().isEmpty())
            paragraph(solar.NumPrefStatement());
        const TTelvoSuspectPatternAnalysis &patterns = *FSolarData->SuspectPatterns();
        for (int i = 0; i < patterns.Count(); ++i)
            paragraph(patterns.Description(i));
    }
    FDocument->EndKeepTogether();
    AddExtremeReadings();
}

void TTelvoReportGenerator::AddExtremeReadings()
{
    if (!Usable(FSolarData.get()))
        return;
    const QString statement = FSolarData->ExtremeValues()->ConciseStatement();
    if (!statement.isEmpty())
        AddParagraph(*FDocument, statement, 100, cmtRmg, crpBelow, {}, false, true);
}

void TTelvoReportGenerator::AddNumberPreference()
{
    if (!onf || !tnf)
        return;
    // Both graphs are placed before their graphics are put into the table cells, so that they have
    // been measured by then. Pending recordings are filed under the conclusions section.
    PlaceGraph(rsConclusions, *onf);
    PlaceGraph(rsConclusions, *tnf);
    AddSetStyle(*FDocument, 2);
    TJarnReportTableFormer former;
    former.setColumns(2);
    former.AddRow(TableFormerCells(
        CreateTableFormerCell(CreateMetafileCell(onf->Graphic(), false, false, nullptr), -1, 1, 1,
                              CreateSetSpacings(0, 100, 0, 0, false, false, false, false), {}, false, false),
        CreateTableFormerCell(CreateMetafileCell(tnf->Graphic(), false, false, nullptr), -1, 1, 1, {}, {},
                              false, false)));
    AddTitledTable(*FDocument, former, QStringLiteral("Number Preference"), 11, QString(), 16, 3);
}

void TTelvoReportGenerator::AddDiurnalVariation()
{
    // A true answer from either test means that the calculation is usable, so the table method
    // reads FData without a test of its own.
    if (AnyWorkPef() || AnyRestPef()) {
        AddDiurnalVariationTable();
        return;
    }
    AddSetStyle(*FDocument, 2);
    AddTitle(*FDocument, QStringLiteral("Diurnal Variation"), 11, crpBelow, {});
    AddSetStyle(*FDocument, 0);
    AddParagraph(*FDocument, QStringLiteral("Not enough data to calculate diurnal variations."), 100, cmtRmg,
                 crpBelow, {}, false, true);
}

void TTelvoReportGenerator::AddDiurnalVariationTable()
{
    // Variations are given relative to the predicted value if one was entered, otherwise relative
    // to the mean of the whole record; the column heading below follows the same choice.
    const bool byPredicted = FPatient->Demographic()->Predicted() > 0;
    const TMeanExtendedByShiftReadOnly &dvs =
        byPredicted ? *FData->AverageShift()->DVsPredicted() : *FData->AverageShift()->DVsWholeRecord();
    const TShiftData &shifts = *FData->AverageShift();
    TJarnReportTableFormer former;
    former.setColumns(5);
    former.setRowsWithHeader(3);
    former.setAllowSplitDown(true);
    // The first cell is two rows high and the heading covers three columns. That is why the last
    // two cells of this row, and the first cell of the next, are null.
    former.AddRow(TableFormerCells(CreateTextTableCell(QString(), 17, 1, 2, false, false, {}, {}), Spacer(),
                                   CreateTextTableCell(byPredicted ? QStringLiteral("By Predicted")
                                                                   : QStringLiteral("By Whole Record Mean"),
                                                       17, 3, 1, false, false, {}, {}),
                                   nullptr, nullptr));
    former.AddRow(TableFormerCells(
        nullptr, Spacer(), TextCell(QStringLiteral("Min"), 17, 1, StyleAndSpacings(17, 20, 70, 1, 1)),
        TextCell(QStringLiteral("Mean"), 17), TextCell(QStringLiteral("Max"), 17)));
    former.AddBorderRow(21, true);
    const auto row = [&](const QString &label, const TExtendedMaxMinMeanTotalSDReadOnly &dv,
                         const QString &name) {
        // The mean stands out from its neighbours by its own style and fills its column's width.
        // Only the row for the whole record passes a name for this cell.
        auto mean = TextCell(FormatNoDecimals(dv.Mean()), 20, 1, {}, tcoFillColW);
        if (!name.isEmpty())
            mean->Cell()->setName(name);
        former.AddRow(TableFormerCells(TextCell(label, 17), Spacer(),
                                       TextCell(FormatNoDecimals(dv.Min()), 17), std::move(mean),
                                       TextCell(FormatNoDecimals(dv.Max()), 17)));
    };
    if (shifts.WorkPef()->Count() > 0 || shifts.RestPef()->Count() > 0)
        row(QStringLiteral("Whole Record"), *dvs.WholeRecord(), QStringLiteral("dvwr"));
    if (FWorkingShiftTypes > 1)
        row(QStringLiteral("Work Days"), *dvs.Work(), QString());
    if (shifts.DayPef()->Count() > 0)
        row(QStringLiteral("Day Shift Days"), *dvs.Day(), QString());
    if (shifts.AfternoonPef()->Count() > 0)
        row(QStringLiteral("Afternoon Shift Days"), *dvs.Afternoon(), QString());
    if (shifts.NightPef()->Count() > 0)
        row(QStringLiteral("Night Shift Days"), *dvs.Night(), QString());
    if (shifts.RestPef()->Count() > 0)
        row(QStringLiteral("Rest Days"), *dvs.Rest(), QString());
    AddSetStyle(*FDocument, 2);
    AddTitledTable(*FDocument, former, QStringLiteral("Diurnal Variation"), 11, QStringLiteral("dvtable"), 16,
                   3);
}

void TTelvoReportGenerator::AddWorkExposureTable()
{
    // The list comes from the calculation's own interpretation because ExposureData counts in that
    // list; the index of a row is also the index of its calculation.
    const TWorkExposureListReadOnly &exposures =
        *FData->Interpreter()->InterpretationReadOnly()->WorkExposures();
    const TDemographicReadOnly &header = *FPatient->Demographic();
    TJarnReportTableFormer former;
    former.setColumns(7);
    former.setRowsWithHeader(3);
    former.setAllowSplitDown(true);
    former.AddRow(TableFormerCells(TextCell(QStringLiteral("Name"), 17), Spacer(),
                                   TextCell(QStringLiteral("Colour"), 17), Spacer(),
                                   TextCell(QStringLiteral("Rest - Work"), 17), Spacer(),
                                   TextCell(QStringLiteral("Number of Work Days"), 17)));
    former.AddBorderRow(21, true);
    const int count = exposures.Count();
    for (int i = 0; i < count; ++i) {
        const TWorkExposureReadOnly &exposure = *exposures.getWorkExposureReadOnly(i);
        const TCalculateTelvo2bScore *we = ExposureData(i);
        const int above = i == 0 ? 10 : 1;
        const int below = i == count - 1 ? 10 : 1;
        QString difference = QStringLiteral("Not calculated");
        QString days = QStringLiteral("Not calculated");
        if (we) {
            // The rest mean is the whole record's and the work mean is the exposure's alone, the
            // same comparison that the exposure graphs make.
            const long double rest = FData->AverageShift()->RestPef()->Mean();
            const TExtendedMaxMinMeanTotalSDReadOnly &work = *we->AverageShift()->WorkPef();
            // An exposure without work readings has no mean to subtract, so its difference is
            // shown as zero.
            const long double value = work.Count() > 0 ? rest - work.Mean() : 0;
            const float predicted = header.Predicted();
            // With a predicted value the difference is shown as a percentage of it: rest 450, work
            // 405 and predicted 500 give 45 / 5 = 9.00%. Without one it appears in the units of
            // the readings, which also avoids dividing by zero.
            difference =
                predicted > 0
                    ? QString::asprintf("%.2f%%", static_cast<double>(value / (predicted * 0.01L)))
                    : header.FormatForReadingType(value) + QLatin1Char(' ') + header.ReadingTypeUnits();
            days = QString::asprintf("%d", we->AverageShift()->PeriodLengths()->Work()->Total());
        }
        const QString name = exposure.Description() +
                             (exposure.Included() ? QStringLiteral(" (in)") : QStringLiteral(" (out)"));
        std::vector<std::unique_ptr<TJarnReportCommandObject>> colour;
        // Brush and pen have the same colour, so the box is an even patch without the black
        // outline used in the key below the daily chart.
        colour.push_back(CreateSetBrush(exposure.Colour(), bsSolid, QImage()));
        colour.push_back(CreateSetPen(exposure.Colour(), psSolid, 1));
        colour.push_back(
            CreateSetSpacings(10, 10, i == 0 ? 10 : 5, i == count - 1 ? 10 : 5, false, false, false, false));
        former.AddRow(TableFormerCells(
            CreateShrinkingParagraphTableCell(
                name, 100, -1, cmtRmg, StyleAndSpacings(17, 20, 20, above, below), {}, 1, 1, false, false),
            Spacer(),
            CreateTableFormerCell(CreateRectangleCell(100, 40, false, false, cmtMM10, cmtMM10), -1, 1, 1,
                                  CreateSetListOfCommands(std::move(colour)), tcoFillColW | tcoFillRowH,
                                  false, false),
            Spacer(), TextCell(difference, 17, 1, StyleAndSpacings(17, 20, 20, above, below)), Spacer(),
            TextCell(days, 17, 1, StyleAndSpacings(17, 20, 20, above, below))));
    }
    AddSetStyle(*FDocument, 2);
    AddTitledTable(*FDocument, former, QStringLiteral("Work Exposures"), 11, QStringLiteral("wetable"), 16,
                   3);
}

// The cast is required, not cosmetic: the format reads a double, and a long double passed in its
// place would be read wrongly.
QString TTelvoReportGenerator::FormatNoDecimals(long double value)
{
    return QString::asprintf("%.0f", static_cast<double>(value));
}

// Collects plain figures so that ChooseScoreTable can decide what to show without touching the
// record or the calculation. Optional parts come with a flag of their own, which keeps a missing
// figure apart from a true zero.
TScoreFigures TTelvoReportGenerator::ScoreFigures() const
{
    TScoreFigures f;
    const TDemographicReadOnly &header = *FPatient->Demographic();
    f.Mode = GraphUIMode();
    f.ReadingType = header.ReadingType();
    f.ReadingTypeDescription = header.ReadingTypeDescription();
    f.ReadingTypeUnits = header.ReadingTypeUnits();
    f.RecordPredicted = header.Predicted();
    f.PredictedPEF = header.getPredicteds(ortPEF);
    // Without a usable calculation only the particulars of the record are filled in, and the
    // remaining fields keep their initial values.
    if (!Usable(FData))
        return f;
    const TTelvoQuality &quality = *FData->Quality();
    f.Optimal = quality.Telvo2Quality();
    f.AnyComplexes = FData->Complexes()->Count() > 0;
    f.Utilities2 = FData->Utilities2();
    f.Utilities2Max3QualityComplex = FData->Utilities2Max3QualityComplex();
    const TShiftData &shifts = *FData->AverageShift();
    // Needs readings on both rest and work days and a positive mean for each. The Ostik figures
    // below are copied in either case, so a reader of this structure has to look at this flag
    // first.
    f.OstikCalculated = shifts.RestPef()->Count() > 0 && shifts.WorkPef()->Count() > 0 &&
                        shifts.RestPef()->Mean() > 0 && shifts.WorkPef()->Mean() > 0;
    f.OstikWR = FData->OstikWR();
    f.OstikPredicted = FData->OstikPredicted();
    f.PseudoDaysPredicted = FData->PseudoDays()->Predicted();
    const TCalculateWorkShiftToReport &shift = *FData->WorkShiftToReport();
    f.Shift = shift.ShiftType();
    f.ABCQuality = shift.ABCQuality() && shift.ABCQuality()->Quality();
    // The areas may be missing for the reported shift. The flag is set together with the value, so
    // the value means something only when the flag is true.
    if (const TAreaDifferences *areas = shift.AreaDifferences()) {
        f.HasClockTimeAreas = true;
        f.ClockTimeAreaPerHour = areas->TotalAreaPerHour();
    }
    if (const TAreaDifferences *areas = shift.AreaDifferencesFromWake()) {
        f.HasFromWakeAreas = true;
        f.FromWakeAreaPerHour = areas->TotalAreaPerHour();
        f.ABCPositive = areas->ABCPositive();
    }
    if (const TTimepointQuality *timepoint = shift.TimepointQuality()) {
        f.HasTimepoint = true;
        f.TimepointQuality = timepoint->Quality();
        f.TimepointStatement = timepoint->Statement();
    }
    if (shift.AverageHour())
        f.TimepointPositive = shift.AverageHour()->TimepointPositive();
    return f;
}

void TTelvoReportGenerator::AddScores()
{
    // Without work readings there is nothing to score and no table, but the opinions given on the
    // record are still listed under the heading.
    if (!AnyWorkPef()) {
        AddSetStyle(*FDocument, 1);
        FDocument->StartKeepTogether(false, true);
        AddTitle(*FDocument, QStringLiteral("Scores"), 10, crpBelow, crpLeftOfPage);
        AddSetStyle(*FDocument, 0);
        const TTelvoOpinionListReadOnly &opinions = *FPatient->Opinions();
        // The sentence appears only when there is no opinion to show in place of the scores.
        if (opinions.Count() == 0)
            AddParagraph(*FDocument, QStringLiteral("Not enough data to calculate scores."), 100, cmtRmg,
                         crpBelow, {}, false, true);
        for (int i = 0; i < opinions.Count(); ++i)
            AddParagraph(*FDocument, OpinionLine(*opinions.getOpinionReadOnly(i)), 100, cmtRmg, crpBelow, {},
                         false, true);
        FDocument->EndKeepTogether();
        return;
    }
    AddScoreTable();
    AddInterpretationWarnings();
}

void TTelvoReportGenerator::AddScoreTable()
{
    // ChooseScoreTable decides the rows, their order and their wording; the code below only gives
    // each kind of row its cells and styles. A new kind of row therefore needs a case here as
    // well, or it will not appear.
    const TScoreTable scores = ChooseScoreTable(ScoreFigures());
    TJarnReportTableFormer former;
    former.setColumns(2);
    former.setRowsWithHeader(2);
    former.setAllowSplitDown(true);
    for (const TScoreRow &row : scores.Rows) {
        switch (row.Kind) {
        case TScoreRow::srBorder:
            former.AddBorderRow(21, true);
            break;
        case TScoreRow::srScore:
            former.AddRow(TableFormerCells(
                ParagraphCell(row.Label, 70, cmtRmg, 17, 1, StyleAndSpacings(17, 0, 70, 0, 0)),
                TextCell(row.Value, 20, 1, StyleAndSpacings(20, 20, 70, 0, 0), tcoFillColW)));
            break;
        case TScoreRow::srStatement:
            former.AddRow(TableFormerCells(ParagraphCell(row.Label, 100, cmtRmg, 17, 2), nullptr));
            break;
        case TScoreRow::srSentence: {
            // Indented also where the table starts at the page's left edge.
            std::vector<std::unique_ptr<TJarnReportCommandObject>> indent;
            indent.push_back(CreateSetStyle(0));
            indent.push_back(CreateSetSpacings(100, 0, 10, 0, true, false, false, false));
            auto sentence =
                ParagraphCell(row.Label, 100, cmtRmg, 0, 2, CreateSetListOfCommands(std::move(indent)));
            if (!row.Name.isEmpty())
                sentence->Cell()->setName(row.Name);
            former.AddRow(TableFormerCells(std::move(sentence), nullptr));
            break;
        }
        }
    }
    AddSetStyle(*FDocument, 1);
    TJarnReportTableObject *table =
        AddTitledTable(*FDocument, former, QStringLiteral("Scores"), 10, QString(), 16, -1);
    const TTelvoOpinionListReadOnly &opinions = *FPatient->Opinions();
    for (int i = 0; i < opinions.Count(); ++i)
        table->AddToHeader(
            CreateParagraphCell(OpinionLine(*opinions.getOpinionReadOnly(i)), 100, cmtRmg, false, true),
            crpBelow, {});
    // Applies to the sentences that follow, so it has to come after the opinions, which keep the
    // header style. In research mode the sentences keep that style too.
    if (GraphUIMode() != uimResearch)
        table->AddToHeader(CreateSetStyle(7));
    for (const QString &sentence : scores.HeaderSentences)
        table->AddToHeader(CreateParagraphCell(sentence, 100, cmtRmg, false, true), crpBelow, {});
}

void TTelvoReportGenerator::AddInterpretationWarnings()
{
    const TInterpretationReadOnly &settings = *FData->Interpreter()->InterpretationReadOnly();
    const auto warning = [&](const QString &text) {
        AddSetStyle(*FDocument, 7);
        AddParagraph(*FDocument, text, 100, cmtRmg, crpBelow, {}, false, true);
    };
    // At most one of these warnings is given, and the research one takes precedence. Advanced mode
    // tests the full recommendation, other modes the basic one, whose warning is a method of its
    // own.
    if (settings.ResearchOnly())
        warning(QStringLiteral(
            "Research \"Interpretation\" Warning - this \"interpretation\" is for research purposes "
            "only and should not be used clinically"));
    else if (GraphCheckUIMode(uimAdvanced)) {
        if (!settings.AsReccomended())
            warning(QStringLiteral("Warning - the \"interpretation\" is not as recommended by Telvo"));
    } else if (!settings.AsBasicReccomended())
        AddNotRecommendedWarning();
    // Independent of the chain above, so it can follow one of those warnings.
    if (FPatient->Demographic()->ReadingType() != ortPEF)
        warning(QStringLiteral(
            "Warning - Telvo was set up using PEF data. The sensitivity and specificity on other "
            "types of data is not known."));
}

void TTelvoReportGenerator::AddNotRecommendedWarning()
{
    AddSetStyle(*FDocument, 0);
    AddParagraph(*FDocument,
                 QStringLiteral("Warning - the \"interpretation\" is not as recommended by Telvo"), 100,
                 cmtRmg, crpBelow, {}, false, true);
}

// Reads the paper's measures first, then makes the report, then creates the drawer. The measures
// have to be known beforehand because the overridden placement methods use them while
// GenerateReport is running.
bool TTelvoPrinterReportGenerator::UpdateReport(TSpirometryRecordContainer *container,
                                                const TCalculateTelvo2bScore *calculation,
                                                bool hideComplexScores, TPrintTarget &target,
                                                IProcessUserMessage &messages)
{
    // The target's paper, as the drawer lays the pages out: a page set-up read before the print dialog
    // changed the paper still names the paper it had then.
    FPortraitPrintable = FLandscapePrintable = QSize();
    // Zero stands for an unknown page width, as when there is no page layout; the daily chart is
    // then not fitted to a width.
    FPageWidth = 0;
    if (FPageLayout) {
        FPortraitPrintable =
            TJarnReportPrinterDrawer::PrintableArea(target, *FPageLayout, QPageLayout::Portrait);
        FLandscapePrintable =
            TJarnReportPrinterDrawer::PrintableArea(target, *FPageLayout, QPageLayout::Landscape);
        FPageWidth =
            (target.Orientation() == QPageLayout::Landscape ? FLandscapePrintable : FPortraitPrintable)
                .width();
    }
    // As the layout turns the style's tenths of a millimetre into the page's pixels.
    TReportStyle styles;
    styles.CreateStyles(target.PixelsPerInchY());
    // The style's spacing is in tenths of a millimetre. At 600 pixels per inch a spacing of 20
    // gives 20 * 600 / 2.54 * 0.01 = 47.2, so 47 pixels. It has to match what the layout makes of
    // the same style, or the sum of the widths in PlaceShiftTrends is off.
    FShiftTrendsSpacing = RoundInt(static_cast<long double>(styles.getStyle(ShiftTrendsStyle).Spacings.Left) *
                                   target.PixelsPerInchX() / 2.54L * 0.01L);
    // Set only while the report is being made. The measuring methods need it and return 0 when it
    // is null.
    FTarget = &target;
    const bool any = GenerateReport(container, calculation, hideComplexScores, target.Device(), true);
    FTarget = nullptr;
    // Has to come after GenerateReport, which resets the drawer when it frees the previous report.
    FDrawer = std::make_unique<TJarnReportPrinterDrawer>(target, messages, TextMeasurer());
    return any;
}

namespace {

// A daily chart this much wider than the page, or less, is shrunk to fit; a wider one is split.
constexpr double MaximumChartShrink = 0.8;

} // namespace

TGraphPagePlacement
TTelvoPrinterReportGenerator::PlaceShiftTrends(const std::vector<TMetafileGraphNthDayOfPeriod *> &graphs,
                                               int heightAbove)
{
    // Without the paper's measures there is nothing to fit the graphs to, so the basic placement
    // decides.
    if (FPortraitPrintable.isEmpty())
        return TTelvoReportGenerator::PlaceShiftTrends(graphs, heightAbove);
    QSize together(0, 0);
    for (TMetafileGraphNthDayOfPeriod *graph : graphs) {
        const QSize size = MeasuredSize(*graph);
        // The graphs stand side by side, so their widths add up while the tallest sets the height:
        // 300 by 200 and 400 by 250 make 700 by 250.
        together = QSize(together.width() + size.width(), std::max(together.height(), size.height()));
    }
    // A pixel to spare for each graph: the page rounds each placed size.
    together.rwidth() += static_cast<int>(graphs.size());
    // The spacing between the graphs keeps its size whatever their scale: the graphs have the page's
    // width less it. Counted as the graphs' own, the last graph ran off the page onto one of its own.
    const int spacings = graphs.empty() ? 0 : static_cast<int>(graphs.size() - 1) * FShiftTrendsSpacing;
    // Works on a copy, so the stored printable sizes stay whole. Three graphs with a spacing of 47
    // pixels leave the page's width less 94.
    const auto lessSpacings = [spacings](QSize printable) {
        printable.rwidth() -= spacings;
        return printable;
    };
    // Below the average-hour graphs while they all fit the page, else on a page of their own, filled.
    if (heightAbove >= 0 && together.width() <= lessSpacings(FPortraitPrintable).width() &&
        heightAbove + together.height() <= FPortraitPrintable.height() * GraphPageHeightShare)
        return {poPortrait, 1, true};
    // Both orientations give up the same spacing, because the choice between them and the scale
    // are worked out on the graphs' own widths.
    return PlaceGraphsOnPage(together, lessSpacings(FPortraitPrintable), lessSpacings(FLandscapePrintable));
}

// The height left for content on a page once the footer has its share. Zero means that it is
// unknown, because layout or target is missing or the margins are invalid; the caller then does
// not shrink the chart to a height.
int TTelvoPrinterReportGenerator::PageBodyHeight() const
{
    if (!FPageLayout || !FTarget)
        return 0;
    // The footer is in the document already; the layout's own drawer measures it again and reports.
    TProcessMessageSupress quiet;
    TJarnReportPrinterDrawer measuring(*FTarget, quiet, TextMeasurer());
    try {
        return std::max(0, measuring.getDrawablePageSize(*FDocument, &Style(), *FPageLayout).height());
    } catch (const EInvalidPageMargins &) {
        return 0;
    }
}

// Returns zero under the same conditions as PageBodyHeight, in which case no room is kept for the
// key.
int TTelvoPrinterReportGenerator::WorkExposureKeyHeight() const
{
    if (!FPageLayout || !FTarget)
        return 0;
    // What the key adds below a chart, which a small box stands in for: measured with the key and without.
    const auto measure = [this](bool withKey) {
        // A scratch list, so that measuring leaves the real document unchanged. The first command
        // must stay the same as in AddMaxMinMeanSection for the height to be right.
        TJarnReportDocumentObjectList objects;
        AddSetSpacings(objects, 0, 0, 0, DailyChartSpacingBelow, false, false, false, false);
        objects.Add(
            CreateDisplayObject(CreateRectangleCell(10, 10, false, false, cmtMM10, cmtMM10), crpBelow, {}));
        if (withKey)
            AddWorkExposureLegend(objects);
        TProcessMessageSupress quiet;
        TJarnReportPrinterDrawer measuring(*FTarget, quiet, TextMeasurer());
        return measuring.MeasureHeight(objects, &Style(), *FPageLayout);
    };
    // The key fits a page only with its own space below it.
    const auto spacingBelow =
        static_cast<int>(std::ceil(DailyChartSpacingBelow * FTarget->PixelsPerInchY() / 254.0));
    try {
        // The box and its spacing are in both measurements and cancel out, leaving what the key
        // adds. At 600 pixels per inch the 20 tenths of a millimetre below it are 47.2 pixels,
        // rounded up to 48 so that the key is not given too little room.
        return measure(true) - measure(false) + spacingBelow;
    } catch (const EInvalidPageMargins &) {
        return 0;
    }
}

void TTelvoPrinterReportGenerator::AddMaxMinMeanGraph()
{
    const int32_t total = maxminmean->TotalWidth();
    // A chart taller than a page's body is shrunk to it as well: split down, its table's last rows stood
    // alone on the next page, or ran under the footer. A pixel spare for the scaled size's rounding.
    const int body = PageBodyHeight() - 1;
    // Returns the factor that brings the chart down to the given height: 0.8 for a chart of 1250
    // pixels and a height of 1000. It never enlarges, and a height of zero or less, meaning
    // unknown, gives 1.
    const auto shrinkTo = [&](int height) {
        return height > 0 && maxminmean->TotalHeight() > height ? double(height) / maxminmean->TotalHeight()
                                                                : 1.0;
    };
    // For pieces without the key, which have the whole body to themselves. The piece with the key
    // uses the factor below instead, as it has to leave room for it.
    const double tall = shrinkTo(body);
    // The key of the work exposures stays on the page of the chart's last piece, below it: alone, it
    // took a page of its own.
    const double lastTall = body > 0 ? shrinkTo(body - WorkExposureKeyHeight()) : 1.0;
    // A piece that fits a page's body goes whole onto the next page when the page it would start on
    // has no room left for it.
    const bool splitDown = body <= 0;
    const auto add = [&](std::shared_ptr<const TJarnReportGraphic> graphic, double scale,
                         TJarnReportChangePositionTypes flags) {
        // The factor is applied through a wrapper, so the drawn chart stays as it is and only its
        // placed size changes.
        if (scale < 1)
            graphic = std::make_shared<TScaledGraphic>(std::move(graphic), scale);
        AddMetafile(*FDocument, std::move(graphic), crpBelow, flags, false, splitDown, nullptr);
    };
    const TJarnReportChangePositionTypes centred(crpCenterWidth);
    // The chart fits the width at the scale its height calls for, or the width is unknown. If
    // nothing needs shrinking, the basic method places it.
    if (FPageWidth <= 0 || total * lastTall <= FPageWidth) {
        if (lastTall < 1)
            add(maxminmean->Graphic(), lastTall, centred);
        else
            TTelvoReportGenerator::AddMaxMinMeanGraph();
        return;
    }
    // On a page 1000 pixels wide, a chart of up to 1250 is shrunk to a single piece. The smaller
    // of the two factors is used, so that it fits both in width and in height with the key.
    if (total * MaximumChartShrink <= FPageWidth) {
        add(maxminmean->Graphic(), std::min(lastTall, double(FPageWidth) / total), centred);
        return;
    }
    // Each page shows whole days after the value axis; the legend comes after the last day. The days are
    // shared evenly among as few pages as they and the legend need: filling every page but the last left
    // a page of a day or two, narrower than its month's name, before the legend's.
    const int32_t days = maxminmean->DayCount();
    const int32_t legend = maxminmean->DaysForlegend();
    // The pieces are shrunk by the factor for height when they are placed, so more of the chart
    // fits across: a page 1000 wide at 0.8 takes 1250 of the chart's own pixels.
    const auto pieceWidth = static_cast<int32_t>(FPageWidth / tall);
    // Every piece repeats the value axis, so its width comes off first, with one pixel to spare.
    // At least one day goes on a page, which keeps the divisions below from dividing by zero.
    const int32_t perPage = std::max(1, (pieceWidth - maxminmean->YScaleWidth() - 1) / maxminmean->HalfCM());
    // Rounds up, with the legend counted as if it were days: 45 days and a legend of 5 at 20 a
    // page give (45 + 5 + 19) / 20 = 3 pages.
    const int32_t pages = std::max(1, (days + legend + perPage - 1) / perPage);
    // The legend's page takes its share, at least a day, and no more days than fit beside the legend.
    const int32_t fewest = std::max(1, days - (pages - 1) * perPage);
    // Continuing with 45 days, a legend of 5 and 3 pages of 20: an even share is 50 / 3 = 16, less
    // the legend 11 days. The bounds are 5, since the other pages hold at most 40, and 15, the
    // days that fit beside the legend. So 11 stands, and 34 days remain for the first two pages.
    const int32_t lastDays = std::min(
        days, std::clamp((days + legend) / pages - legend, fewest, std::max(fewest, perPage - legend)));
    const auto addPiece = [&](int32_t first, int32_t shown, bool withLegend) {
        // The same chart object is redrawn for every piece, so its graphic has to be fetched
        // straight after the drawing and before the next piece. The first piece stays where the
        // section begins; later ones each open a new page.
        maxminmean->DrawPiece(first, shown, withLegend);
        add(maxminmean->Graphic(), withLegend ? lastTall : tall,
            first == 0 ? centred : centred | crpPageDown | crpLeftOfPage | crpTopOfPage);
    };
    // The wider type keeps the product with the page number from overflowing in the loop below.
    const int64_t before = days - lastDays;
    int32_t first = 0;
    // With one page the loop does not run, so the division by pages - 1 is safe from zero. Working
    // out each end from the total spreads the remainder: 34 days over two pages end at 17 and 34,
    // and 35 days would end at 17 and 35.
    for (int32_t page = 1; page < pages; ++page) {
        const auto end = static_cast<int32_t>(before * page / (pages - 1));
        if (end > first)
            addPiece(first, end - first, false);
        first = end;
    }
    // The rest of the days go with the legend; first now equals the days before the last page, or
    // zero if there is only one page.
    addPiece(first, days - first, true);
}

std::shared_ptr<const TJarnReportGraphic>
TTelvoPrinterReportGenerator::PortraitGraphic(TMetafileGraph &graph) const
{
    // A graph wider than the page (counts of four digits widen its columns) is shrunk to its width:
    // split, its last columns went onto a page of their own.
    const int width = graph.Metafile().Size.width();
    // Only the width is checked here. An unknown paper size, or a graph that already fits, leaves
    // the graph at its own size.
    if (FPortraitPrintable.isEmpty() || width <= FPortraitPrintable.width())
        return graph.Graphic();
    return std::make_shared<TScaledGraphic>(graph.Graphic(), double(FPortraitPrintable.width()) / width);
}

TJarnReportPrinterDrawer *TTelvoPrinterReportGenerator::PrinterDrawer() const
{
    // The unchecked cast relies on UpdateReport being what creates the drawer of this generator.
    // The result is null before the first UpdateReport, and while a new report is being made.
    return static_cast<TJarnReportPrinterDrawer *>(Drawer());
}
