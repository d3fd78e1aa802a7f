/*
 * Draws the daily chart into a banded picture. The whole chart, a piece of days and a band
 * replayed later all go through DrawOn, which lays the chart out again each time. The drawing code
 * works through GraphCanvas, which points at a local canvas only while Measure or DrawOn runs.
 * Measuring comes before a picture is created, as the layout gives the picture its size. A lazy
 * recorder captures the drawer itself, so StopDrawing withdraws it before the picture is replaced
 * or the drawer ends.
 */
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"

#include "document/jarnreporttextmeasurer.h"
#include "record/uobjects_record.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// Bands of two inches: some ten days each, so a page piece replays a few bands.
int BandWidthFor(const QPaintDevice &reference)
{
    // At 96 dpi a band is 192 pixels wide; below 32 dpi the floor of 64 applies.
    return std::max(64, reference.logicalDpiX() * 2);
}

} // namespace

TDrawMaxMinMeanGraphToMetaFile::TDrawMaxMinMeanGraphToMetaFile(
    const QPaintDevice &referenceDevice, const TSpirometryRecordReadOnly *patient,
    const TCalculateTelvo2bScore *data, const TCalculateTelvo2bScore *solarData, bool hideComplexScores,
    IProcessUserMessage *messageProcessor, const QImage *watermark, const IJarnReportTextMeasurer *measurer,
    TChartCalculator calculator)
    : FReference(referenceDevice), FMeasurer(measurer ? *measurer : DefaultTextMeasurer())
{
    setCalculator(std::move(calculator));
    setInputData(patient, data, solarData, hideComplexScores, messageProcessor);
    fscale = patient && patient->Demographic()->HalfScale() == tsYes ? 0.5F : 1.0F;
    fwatermark = watermark;
    // Measured for the reference device, so that the picture has exactly the chart's size.
    Measure();
    const QSize size(TotalWidth(), TotalHeight());
    m = std::make_shared<TBandedPicture>(size, FReference.logicalDpiX(), FReference.logicalDpiY(),
                                         BandWidthFor(FReference));
}

TDrawMaxMinMeanGraphToMetaFile::~TDrawMaxMinMeanGraphToMetaFile()
{
    // The picture may outlive the drawer, which its recorder refers to.
    StopDrawing();
}

void TDrawMaxMinMeanGraphToMetaFile::DrawWhenReplayed(std::function<bool()> valid)
{
    m->RecordWhenReplayed([this, valid = std::move(valid)](QPainter &painter, const QRect &part) {
        // Asked again for each part, before DrawOn touches the bound data.
        if (valid && !valid())
            return false;
        DrawOn(painter, part);
        return true;
    });
}

void TDrawMaxMinMeanGraphToMetaFile::StopDrawing()
{
    if (m)
        m->RecordWhenReplayed({});
}

int32_t TDrawMaxMinMeanGraphToMetaFile::TotalHeight() const
{
    return PictureHeight();
}

void TDrawMaxMinMeanGraphToMetaFile::SetExtents()
{
    SetXExtent(FPieceWidth > 0 ? FPieceWidth : TotalWidth());
    SetYExtent(TotalHeight());
}

// Fourteen days without the legend give YScaleWidth() + 14 * HalfCM() + 1 pixels. FPieceWidth
// stays set afterwards, so a later DrawGraph or SetExtents keeps to the piece.
bool TDrawMaxMinMeanGraphToMetaFile::DrawPiece(int32_t firstDay, int32_t days, bool withLegend)
{
    setFirstDayIndex(firstDay);
    // The legend's room depends on the month label the piece starts with.
    Measure();
    // The day columns end one pixel in from the axis, as XPosOfCategory places them.
    FPieceWidth = YScaleWidth() + (days + (withLegend ? DaysForlegend() : 0)) * HalfCM() + 1;
    // Must run while m is still the old picture, which someone else may hold.
    StopDrawing();
    m = std::make_shared<TBandedPicture>(QSize(FPieceWidth, TotalHeight()), FReference.logicalDpiX(),
                                         FReference.logicalDpiY(), BandWidthFor(FReference));
    return DrawGraph();
}

void TDrawMaxMinMeanGraphToMetaFile::Measure()
{
    TGraphCanvas measuring(FReference, FMeasurer);
    GraphCanvas = &measuring;
    CalculateLayout();
    GraphCanvas = nullptr;
}

bool TDrawMaxMinMeanGraphToMetaFile::DrawGraph()
{
    QPainter painter(m.get());
    return DrawOn(painter, QRect());
}

bool TDrawMaxMinMeanGraphToMetaFile::DrawOn(QPainter &painter, const QRect &kept)
{
    TGraphCanvas canvas(painter, FReference, FMeasurer);
    canvas.setKeptArea(kept);
    GraphCanvas = &canvas;
    // Declared after the canvas, so GraphCanvas is null again before the canvas goes, on the early
    // return too.
    struct TEndDrawing
    {
        TGraphCanvas *&Canvas;
        ~TEndDrawing() { Canvas = nullptr; }
    } endDrawing{GraphCanvas};
    ResetBrush();
    ResetPen();
    CalculateLayout();
    canvas.setPenClear(true);
    canvas.Rectangle(0, 0, FPieceWidth > 0 ? FPieceWidth : TotalWidth(), TotalHeight());
    ResetPen();
    // Tested after the background is painted, so a chart without data is a blank rectangle of full
    // size.
    if (!FDataValid)
        return false;
    DrawChart();
    return true;
}

void TDrawMaxMinMeanGraphToMetaFile::DrawChart()
{
    // Lazy drawing runs this once per part on the same object, so the offset must start from zero
    // each time.
    FYOffset = 0;
    DrawPlotArea();
    DrawYAxis();
    DrawDiurnalVariation();
    DrawDayTable();
    DrawLegend();
    DrawWatermark();
    DrawCustomTimelines();
}
