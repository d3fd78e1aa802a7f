/*
 * Builds a printable document holding just the daily chart: each update discards the previous
 * report, draws the chart for the printer's device, then fills the document with watermark,
 * spacings, picture and footer.
 */
#include "graphs_reports/ucreatetelvoreport_maxminmean.h"

#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/printtarget.h"
#include "foundation/gui/telvoconstants_watermarks.h"
#include "graphs_reports/ucreatetelvoreport.h"
#include "graphs_reports/ucreatetelvoreport_styles.h"
#include "graphs_reports/udrawmaxminmeangraph_metafile.h"
#include "record/uobjects_record.h"

#include <QPagedPaintDevice>

TMaxMinMeanReport::TMaxMinMeanReport()
    : FDocument(std::make_unique<TJarnReportDocument>()), FStyle(std::make_unique<TMaxMinMeanStyle>())
{
}

TMaxMinMeanReport::~TMaxMinMeanReport() = default;

// Empties the document but keeps the object, so it can be refilled; both drawers stay null until
// the next update.
void TMaxMinMeanReport::FreeReport()
{
    FGraphDrawer.reset();
    FDrawer.reset();
    FDocument->Clear();
}

// The page layout argument is ignored here, so changing it does not alter the document.
void TMaxMinMeanReport::UpdateReport(TPrintTarget &printer, const TSpirometryRecordReadOnly *record,
                                     const TCalculateTelvo2bScore *calculation, IProcessUserMessage &messages,
                                     const QPageLayout &, bool hideComplexScores,
                                     const TCalculateTelvo2bScore *solarData)
{
    FreeReport();
    FDrawer = std::make_unique<TJarnReportPrinterDrawer>(printer, messages);
    FGraphDrawer = std::make_unique<TDrawMaxMinMeanGraphToMetaFile>(
        printer.Device(), record, calculation, solarData, hideComplexScores, &messages, nullptr);
    // Must run before the picture is taken from the graph drawer below.
    FGraphDrawer->DrawGraph();
    // Only an explicit tsYes adds the watermark; a null record gets neither watermark nor footer.
    if (record && record->Demographic()->HalfScale() == tsYes)
        AddSetWatermark(*FDocument, HalfScaleBitmaps());
    AddSetSpacings(*FDocument, 0, 0, 0, 0, false, false, false, false);
    AddMetafile(*FDocument, FGraphDrawer->Graphic(), crpBelow, crpCenterBoth, true, true, nullptr);
    if (record)
        AddReportFooter(FDocument->Footer(), *record);
}
