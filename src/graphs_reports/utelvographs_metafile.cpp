#include "graphs_reports/utelvographs_metafile.h"

#include "document/jarnreportengine_pagecontent.h"
#include "document/jarnreporttextmeasurer.h"
#include "graphs_reports/utelvographs_lungfunction.h"
#include "graphs_reports/utelvographs_serialplot.h"

#include <QPainter>

TMetafileGraph::TMetafileGraph(std::unique_ptr<TGraph> graphDrawer)
    : FDrawer(std::move(graphDrawer)), FMeasurer(&DefaultTextMeasurer())
{
}

TMetafileGraph::~TMetafileGraph() = default;

void TMetafileGraph::setTextMeasurer(const IJarnReportTextMeasurer *measurer)
{
    FMeasurer = measurer ? measurer : &DefaultTextMeasurer();
}

void TMetafileGraph::DrawGraph(const QPaintDevice &refdc)
{
    FMetafile = TGraphMetafile();
    TGraphCanvas measuring(refdc, *FMeasurer);
    const QSize size = FDrawer->GraphSize(measuring);
    TGraphMetafile metafile;
    metafile.Size = size;
    metafile.DpiX = refdc.logicalDpiX();
    metafile.DpiY = refdc.logicalDpiY();
    {
        QPainter painter(&metafile.Picture);
        TGraphCanvas mc(painter, refdc, *FMeasurer);
        RenderToMetafile(mc);
    }
    FMetafile = std::move(metafile);
}

void TMetafileGraph::RenderToMetafile(TGraphCanvas &mc)
{
    FDrawer->DrawGraph(0, 0, mc);
}

std::shared_ptr<const TJarnReportGraphic> TMetafileGraph::Graphic() const
{
    return std::make_shared<TJarnReportPictureGraphic>(FMetafile.Picture, FMetafile.Size, FMetafile.DpiX,
                                                       FMetafile.DpiY);
}

void TMetafileGraphSerialPlot::DrawGraph(const QPaintDevice &refdc, const TSpirometryRecordReadOnly *patient,
                                         const TCalculateTelvo2bScore *data, int32_t firstDay,
                                         int32_t numDays, float dayCM, float readingCM, int32_t graphHeight,
                                         bool useGraphHeight)
{
    TGraphSerialPlot &drawer = *Drawer();
    drawer.setVariables(patient, data, drawer.Watermark());
    drawer.setDays(firstDay, CheckedAdd(firstDay, numDays), dayCM, readingCM, graphHeight, useGraphHeight);
    TMetafileGraph::DrawGraph(refdc);
}
