#pragma once
// The daily chart drawn once into a picture of its own size, for the interpretation report, the chart's
// printed report and the clipboard. The picture is banded (bandedpicture.h): a report page that shows a
// few weeks of a record of years replays only those weeks.

#include "graphs_reports/bandedpicture.h"
#include "graphs_reports/udrawmaxminmeangraph.h"

#include <functional>
#include <memory>

class IJarnReportTextMeasurer;
class QPaintDevice;

class TDrawMaxMinMeanGraphToMetaFile : public TDrawMaxMinMeanGraph
{
public:
    // Binds the data (the second interpretation from the calculator, when one is given) and measures the
    // chart for the reference device, which sets the picture's pixels and resolution; half scale when the
    // record says so. The reference device, the watermark and the measurer (none: the fonts' own metrics)
    // must outlive DrawGraph.
    TDrawMaxMinMeanGraphToMetaFile(const QPaintDevice &referenceDevice,
                                   const TSpirometryRecordReadOnly *patient,
                                   const TCalculateTelvo2bScore *data,
                                   const TCalculateTelvo2bScore *solarData, bool hideComplexScores,
                                   IProcessUserMessage *messageProcessor, const QImage *watermark,
                                   const IJarnReportTextMeasurer *measurer = nullptr,
                                   TChartCalculator calculator = {});
    ~TDrawMaxMinMeanGraphToMetaFile() override;

    // Draws the chart into the picture: false, leaving it empty at its measured size, without data.
    bool DrawGraph();
    // Draws the chart into the picture lazily, each part when it is first replayed (a window showing a
    // few weeks of years draws those weeks), while valid (when given) answers that the record and the
    // calculations bound still stand; the parts not drawn by StopDrawing or the drawer's end stay empty. The
    // reference device and the watermark must stay valid as long.
    void DrawWhenReplayed(std::function<bool()> valid);
    void StopDrawing();
    // Draws one page's piece of the chart into a new picture, in place of the whole chart: the value
    // axis, the days from firstDay for days days, and the legend when asked (after the last day).
    bool DrawPiece(int32_t firstDay, int32_t days, bool withLegend);
    // The picture, which outlives the drawer and refers to none of its data.
    std::shared_ptr<const TBandedPicture> MetaFile() const { return m; }
    std::shared_ptr<const TJarnReportGraphic> Graphic() const { return m; }

    int32_t TotalHeight() const override;
    // The days of the chart.
    using TDrawMaxMinMeanGraph::DayCount;

protected:
    void SetExtents() override;
    virtual void DrawChart();

private:
    // Lays the chart out for the reference device, without drawing.
    void Measure();
    // Draws on a painter over the picture; kept, when not null, is where what is drawn will be kept.
    bool DrawOn(QPainter &painter, const QRect &kept);

    const QPaintDevice &FReference;
    const IJarnReportTextMeasurer &FMeasurer;
    std::shared_ptr<TBandedPicture> m;
    // The width of the piece drawn; 0 for the whole chart.
    int32_t FPieceWidth = 0;
};
