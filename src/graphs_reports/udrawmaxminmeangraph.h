#pragma once
// The daily maximum, minimum and mean chart, the record's day-by-day picture: one column half a
// centimetre wide per interpreted day with the day's highest, mean and lowest reading over the shift
// hatching and the shading of excluded days, the predicted value, the custom timelines, the complex
// scores and the possible infections; above it a strip of the daily diurnal variation, below it a table of
// day cells, to the right a legend. TDrawMaxMinMeanGraphToMetaFile draws it once into a picture for
// reports and the clipboard; the screen form (telvo_graphs_reports_ui) draws the columns a panel shows.
//
// Everything is drawn in pixels of the canvas's reference device, with plain canvas calls, the
// coordinates of which follow the platform's: a rectangle (l, t, r, b) leaves out column r and row b.
//
// The record and the calculations are the caller's and must outlive the drawing; the chart owns its
// strip and its second calculation without exclusion ranges. Once drawn, the day geometry (DayIndexAtPos,
// DayRect, DaysRect) no longer reads the calculations.

#include "foundation/aggregatetype.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants.h"
#include "graphs_reports/graphcanvas.h"

#include <QFont>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class IProcessUserMessage;
class QImage;
class TCalculateTelvo2bScore;
class TInterpretationReadOnly;
class TSpirometryRecordReadOnly;

// A calculation of the chart's record with other settings (its second interpretation). Raises when the
// calculation cannot run; its messages go to the sink.
using TChartCalculator = std::function<std::shared_ptr<const TCalculateTelvo2bScore>(
    const TInterpretationReadOnly &settings, IProcessUserMessage &sink)>;

// A rectangle as the platform gives it: Right and Bottom are the first column and row past it.
struct TGdiRect
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    QRect ToQRect() const { return GdiRect(Left, Top, Right, Bottom); }
    bool operator==(const TGdiRect &) const = default;
};

// The strip of the daily diurnal variation, from 0 % at its base to 50 % at its top, set up field by field
// by the chart that owns it before each drawing.
class TDrawDVGraph : public TObject
{
public:
    // 0: by the predicted value; 1: by the whole record's mean (the record has no predicted value).
    int32_t DVType = 0;
    // x of the strip's right and left ends.
    int32_t endy = 0;
    int32_t yaxis = 0;
    int32_t FontHeight = 0;
    int32_t AvFontWidth = 0;
    int32_t FirstDayIndex = 0;
    int32_t DaysToDraw = 0;
    int32_t XOffset = 0;
    int32_t YOffset = 0;
    int32_t YAxisXPosition = 0;
    const TCalculateTelvo2bScore *Data = nullptr; // not owned
    TGraphCanvas *GraphCanvas = nullptr;          // not owned
    int32_t DayWidth = 0;
    int32_t TwentyPcntHeight = 0;
    bool ShowLegend = true;

    virtual void DrawGraph();
    int GraphHeight() const;
    int YPosOfPercent(long double percent) const;
    float DVOfDay(int32_t day) const;
    int32_t ReadingCountOfDay(int32_t day) const;

protected:
    virtual void DrawCurve();
    virtual QRect ClipRegion() const;
    virtual void DrawAxes();
    virtual void DrawTitle();
    virtual void DrawLegend();
    void SetCurvePen();

private:
    TGraphCanvas &Canvas() const;
    QString LegendText() const;
};

class TDrawMaxMinMeanGraph : public TObject
{
public:
    // A canvas given is set to the default pen and brush at once.
    explicit TDrawMaxMinMeanGraph(TGraphCanvas *canvas = nullptr);
    ~TDrawMaxMinMeanGraph() override;
    TDrawMaxMinMeanGraph(const TDrawMaxMinMeanGraph &) = delete;
    TDrawMaxMinMeanGraph &operator=(const TDrawMaxMinMeanGraph &) = delete;

    // Binds the record, the calculation shown, the one of the record's solar interpretation (whose
    // suspect patterns are drawn; may be none) and the sink for the messages of the second interpretation
    // (none: they are dropped), then prepares the scale. All are the caller's.
    void setInputData(const TSpirometryRecordReadOnly *patient, const TCalculateTelvo2bScore *data,
                      const TCalculateTelvo2bScore *solarData, bool hideComplexScores,
                      IProcessUserMessage *messageProcessor);

    // Where the second interpretation comes from, from the next binding of the data on; empty calculates
    // it anew. A window hands the shared calculations of its record, so that the windows and reports
    // showing the chart make it once.
    void setCalculator(TChartCalculator calculator) { FCalculator = std::move(calculator); }

    const TCalculateTelvo2bScore *Data() const { return FData; }
    // The second interpretation, without exclusion ranges; none while the record has no exclusion.
    const TCalculateTelvo2bScore *DataIncludeRanges() const { return FDataIncludeRanges.get(); }
    const TSpirometryRecordReadOnly *Patient() const { return FPatient; }
    int32_t FirstDayIndex() const { return FFirstDayIndex; }
    void setFirstDayIndex(int32_t value) { SetFirstDayIndex(value); }
    int32_t DaysDisplayed() const { return FDaysDisplayed; }
    // Whether a calculation with valid data is in use.
    bool AnyData() const { return GetAnyData(); }
    bool ShowLegend() const { return FShowLegend; }
    void setShowLegend(bool value) { FShowLegend = value; }

    // True without data; otherwise lays out and answers whether every day and the legend fit the width,
    // with room to spare.
    bool FitsOnCanvas();
    // The day under x (y is not used): -1 left of the day columns, past the last day or without data.
    int32_t DayIndexAtPos(int32_t x, int32_t y) const;
    TGdiRect DayRect(int32_t index) const;
    TGdiRect DaysRect(int32_t startIndex, int32_t endIndex) const;
    int32_t XPosOfCategory(int32_t index) const;
    // The x of the date-time within the day that holds it (the first or, with first false, the last such
    // day), or the left edge of the day whose gap before it holds it; -1 when no day from the first day
    // shown on does.
    int32_t XPosOfDateTime(bool first, TDateTime dt) const;
    int32_t YPosOfVal(long double v) const;
    // The timeline's own Min at the bottom of the plot and Max at its top; Min = Max raises (such a
    // timeline is not drawn).
    int32_t YPosOfCustomVal(int32_t timeline, long double v) const;
    // The first day of the calculation shown whose end is after dt, else its last day.
    int32_t DayIndexOfDateTime(TDateTime dt) const;
    // Whether some of the days start to end lie among those shown.
    bool SpanVisible(int32_t startIndex, int32_t endIndex) const;
    // Moves x between the plot's axes, the value axis and the last day's right edge; false when it had to.
    bool ClampToPlot(int32_t &x) const;

    // The height to give the chart: on screen one pixel more than the picture's.
    virtual int32_t TotalHeight() const;
    virtual int32_t TotalWidth() const;
    // The strip, the plot and the day table.
    virtual int32_t ChartHeight() const;

    // The layout, for callers that place or test the chart.
    bool DataValid() const { return FDataValid; }
    long double MinPef() const { return FMinPef; }
    long double MaxPef() const { return FMaxPef; }
    long double RoundTo() const { return FRoundTo; }
    float Predicted() const { return FPredicted; }
    int32_t OneCM() const { return FOneCM; }
    int32_t HalfCM() const { return FHalfCM; }
    int32_t YOffset() const { return FYOffset; }
    int32_t DVGraphHeight() const { return FDVGraphHeight; }
    int32_t YScaleWidth() const { return FYScaleWidth; }
    int32_t YScaleHeight() const { return FYScaleHeight; }
    int32_t XScaleHeight() const { return FXScaleHeight; }
    int32_t FontHeight() const { return FFontHeight; }
    int32_t AvFontWidth() const { return FAvFontWidth; }
    int32_t AdditionalFontHeight() const { return FAdditionalFontHeight; }
    int32_t DaysForlegend() const { return FDaysForlegend; }
    int32_t DaysDisplayable() const { return FDaysDisplayable; }
    float Scale() const { return fscale; }

protected:
    virtual std::unique_ptr<TDrawDVGraph> CreateDVGraph();
    virtual void CalculateLayout();
    virtual void SetExtents() = 0;
    virtual void PrepareData();
    virtual void DrawComplexScores();
    virtual void DrawDiurnalVariation();
    virtual void DrawYAxis();
    virtual void DrawDayTable();
    virtual void DrawWorkHoursCell(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t day);
    virtual void DrawPlotArea();
    virtual void DrawDayBackgrounds();
    virtual void DrawMinLine();
    virtual void DrawMaxLine();
    virtual void DrawMeanLine();
    virtual void DrawCustomTimelines();
    virtual void DrawSuspectPatterns();
    virtual void DrawPredictedLine();
    virtual void DrawLegend();
    virtual void DrawWatermark();
    virtual void SetShiftPen(TelvoShiftType shift);
    virtual void SetExclusionBrush();
    virtual void SetLinePen(TAggregateType aggregate);
    virtual void ResetPen();
    virtual void ResetBrush();
    virtual void SetChartFont();

    void DrawShiftBox(const TGdiRect &rect, TelvoShiftType shift);
    // Whether a day column starting at left may paint inside the canvas's kept area: a day's cells,
    // letters and hatching stay within two columns of it. Always when the whole drawing is kept.
    bool ColumnNearKeptArea(int32_t left) const;
    void SetXExtent(int32_t value) { FXExtent = value; }
    void SetYExtent(int32_t value) { FYExtent = value; }
    void SetFirstDayIndex(int32_t value) { FFirstDayIndex = value; }
    bool GetAnyData() const;
    TGraphCanvas &Canvas() const;
    // The chart's height, or the legend's where that is taller.
    int32_t PictureHeight() const;
    // The days of the calculation in use: its columns.
    int32_t DayCount() const { return FDayCount; }
    // The width of the widest letters of the Additional row that a day of the data has.
    int32_t WidestDayFlags();
    // The platform's circle in the rectangle, outlined in the pen and filled with the brush.
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);

    const TCalculateTelvo2bScore *FData = nullptr;      // not owned
    const TCalculateTelvo2bScore *FSolarData = nullptr; // not owned
    std::shared_ptr<const TCalculateTelvo2bScore> FDataIncludeRanges;
    const TCalculateTelvo2bScore *FDataToUse = nullptr; // FDataIncludeRanges or FData
    // Which combinations of the Additional row's letters the days of the data have, one bit each: found at
    // the first layout after the data was prepared.
    std::optional<uint8_t> FDayFlagCombinations;
    const TSpirometryRecordReadOnly *FPatient = nullptr; // not owned
    std::unique_ptr<TDrawDVGraph> FDrawDVGraph;
    bool FShowLegend = true;
    bool FHideComplexScores = false;
    TGraphCanvas *GraphCanvas = nullptr; // not owned
    int32_t FXExtent = 0;
    int32_t FYExtent = 0;
    int32_t FDaysDisplayed = 0;
    int32_t FDaysDisplayable = 0;
    int32_t FFirstDayIndex = 0;
    int32_t FullDaysDisplayed = 0;
    bool FDataValid = false;
    int32_t FYOffset = 0;
    int32_t FDVGraphHeight = 0;
    int32_t FYScaleWidth = 0;
    int32_t FYScaleHeight = 0;
    int32_t FXScaleHeight = 0;
    int32_t FFontHeight = 0;
    int32_t FAvFontWidth = 0;
    int32_t FAdditionalFontHeight = 0;
    long double FMinPef = 0;
    long double FMaxPef = 0;
    long double FRoundTo = 0;
    int32_t Miny = 0;
    int32_t Maxy = 0;
    int32_t FOneCM = 0;
    int32_t FHalfCM = 0;
    int32_t DaysPerScreen = 0;
    int32_t FDaysForlegend = 0;
    int32_t LegendBoxSize = 0;
    float fscale = 1.0F;
    const QImage *fwatermark = nullptr; // not owned
    IProcessUserMessage *FMessageProcessor = nullptr;

private:
    void DrawRunLine(const std::function<bool(int32_t day, long double &value)> &valueOf,
                     const std::function<int32_t(long double)> &yOf);
    void OpaqueTextOut(int32_t x, int32_t y, const QString &text);
    int32_t LegendRows() const;
    // Between the last day and the legend.
    int32_t LegendGap() const;
    // How far the last month's label reaches past the last day (a record or a page of a few days), written
    // with its year as on the first day shown, and after the first month's label when that comes just
    // before it; the legend starts after it.
    int32_t MonthLabelOverhang() const;
    int32_t FMonthLabelOverhang = 0;
    // The last month's label and how many of the chart's days it spans, from the data: the layout, made
    // again for every piece of a printed chart, only measures the label.
    void PrepareLastMonthLabel();
    QString FLastMonthLabel;
    int32_t FLastMonthDays = 0;
    // The day table's rows: each of the chart's font, and the last of two lines of the flags' font.
    int32_t TableRowHeight() const;
    int32_t AdditionalRowHeight() const;
    // The least room, in pixels of a screen, between a day-table cell's text and the cell's grid lines;
    // FCellMargin is as far on the device drawn for (on paper the digits touched the lines).
    static constexpr int32_t CellMargin = 2;
    int32_t FCellMargin = CellMargin;

    TChartCalculator FCalculator;
    // Kept from the preparation: the predicted value, the number of days in use, the flags' font.
    float FPredicted = 0;
    int32_t FDayCount = 0;
    QFont FAdditionalFont;
};
