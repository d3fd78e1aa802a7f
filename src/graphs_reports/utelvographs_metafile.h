#pragma once
// Metafile wrappers: a graph rendered once into a picture for a reference device (the screen, a printer,
// a PDF writer), which a report then places at its measured size. The picture is recorded in pixels of
// that device, whatever the resolution QPicture itself reports, and is replayed through ReplayPicture.

#include "foundation/jarnlists_lighter.h"
#include "graphs_reports/utelvographs.h"

#include <QPicture>
#include <QSize>

#include <memory>

class IJarnReportTextMeasurer;
class TCalculateTelvo2bScore;
class TGraphAverageHourFromWaking;
class TGraphAverageHourFromWakingRestWE;
class TGraphAverageHourRestWE;
class TGraphAverageHourRestWork;
class TGraphFlowVolumeLoops;
class TGraphNthDayOfPeriod;
class TGraphNumberPreference;
class TGraphSerialPlot;
class TGraphVolumeTimes;
class TJarnReportGraphic;
class TSpirometryRecordReadOnly;

// What a wrapper renders: the picture, its size in pixels of the reference device and that device's
// resolution. Empty until the first rendering.
struct TGraphMetafile
{
    QPicture Picture;
    QSize Size;
    int DpiX = 0;
    int DpiY = 0;
};

// Owns its drawer. The drawer's record and calculation are the caller's and must outlive DrawGraph;
// the picture does not refer to them.
class TMetafileGraph : public TObject
{
public:
    explicit TMetafileGraph(std::unique_ptr<TGraph> graphDrawer);
    ~TMetafileGraph() override;

    // Renders the drawer for the reference device, replacing the picture of an earlier rendering.
    void DrawGraph(const QPaintDevice &refdc);
    // DrawGraph in two steps: MeasureGraph sizes a new, empty picture for the reference device (which
    // must outlive RecordGraph), and RecordGraph records it; a report laid out with the picture between
    // the two shows it once recorded. The drawer's record and calculation must still be valid then.
    void MeasureGraph(const QPaintDevice &refdc);
    void RecordGraph();

    const TGraphMetafile &Metafile() const { return FMetafile; }
    TGraph *Drawer() const { return FDrawer.get(); }
    // The picture as a graphic that a report's metafile cell places.
    std::shared_ptr<const TJarnReportGraphic> Graphic() const;

    // How text is measured; the drawing fonts' own metrics unless a test gives fixed ones. Not owned.
    void setTextMeasurer(const IJarnReportTextMeasurer *measurer);

protected:
    virtual void RenderToMetafile(TGraphCanvas &mc);

private:
    class TPicture;

    std::unique_ptr<TGraph> FDrawer;
    TGraphMetafile FMetafile;
    // What Graphic hands out: the picture of the last measuring, filled when it is recorded.
    std::shared_ptr<TPicture> FGraphic;
    const QPaintDevice *FReference = nullptr;
    const IJarnReportTextMeasurer *FMeasurer;
};

// Wrappers that only hand their drawer out typed.
template <class TDrawer> class TMetafileGraphOf : public TMetafileGraph
{
public:
    explicit TMetafileGraphOf(std::unique_ptr<TDrawer> graphDrawer) : TMetafileGraph(std::move(graphDrawer))
    {
    }
    TDrawer *Drawer() const { return static_cast<TDrawer *>(TMetafileGraph::Drawer()); }
};

using TMetafileFlowVolumeLoops = TMetafileGraphOf<TGraphFlowVolumeLoops>;
using TMetafileVolumeTimes = TMetafileGraphOf<TGraphVolumeTimes>;
using TMetafileGraphTelvoCategoryXValueY = TMetafileGraphOf<TTelvoCategoryXValueYGraph>;
using TMetafileGraphPFPCategoryXValueY = TMetafileGraphOf<TRaveVuriPatientCategoryXValueYGraph>;
using TMetafileGraphAverageHour = TMetafileGraphOf<TGraphAverageHourRestWork>;
using TMetafileGraphAverageHourWE = TMetafileGraphOf<TGraphAverageHourRestWE>;
using TMetafileGraphAverageHourFromWake = TMetafileGraphOf<TGraphAverageHourFromWaking>;
using TMetafileGraphAverageHourFromWakeWE = TMetafileGraphOf<TGraphAverageHourFromWakingRestWE>;
using TMetafileGraphNthDayOfPeriod = TMetafileGraphOf<TGraphNthDayOfPeriod>;
using TMetafileGraphNumberPreference = TMetafileGraphOf<TGraphNumberPreference>;

class TMetafileGraphSerialPlot : public TMetafileGraphOf<TGraphSerialPlot>
{
public:
    using TMetafileGraph::DrawGraph;
    using TMetafileGraphOf::TMetafileGraphOf;
    // Sets the record, its calculation and the days firstDay to firstDay + numDays (both shown) on the
    // drawer, with the scale, then renders it.
    void DrawGraph(const QPaintDevice &refdc, const TSpirometryRecordReadOnly *patient,
                   const TCalculateTelvo2bScore *data, int32_t firstDay, int32_t numDays, float dayCM,
                   float readingCM, int32_t graphHeight, bool useGraphHeight);
};

// Owning lists of wrappers.
template <class TWrapper> class TMetafileGraphListOf : public TVerySimpleListOf<TWrapper>
{
};
using TMetafileGraphList = TMetafileGraphListOf<TMetafileGraph>;
using TMetafileGraphSerialPlotList = TMetafileGraphListOf<TMetafileGraphSerialPlot>;
using TMetafileGraphAverageHourWEList = TMetafileGraphListOf<TMetafileGraphAverageHourWE>;
using TMetafileGraphAverageHourFromWakeWEList = TMetafileGraphListOf<TMetafileGraphAverageHourFromWakeWE>;
