/*
 * Lays a report out on screen pages in passes that share the size grids FApproxWidths and
 * FApproxHeights. Each pass records in them how far its pages were drawn on, and newPage in the
 * next pass reads them back, so a page starts at the size its content took before. MeasureDocument
 * therefore has to run before DrawDocument with the same document and style. LayOutFirst empties
 * the grids and runs both passes for a limited number of objects.
 */
#include "document/jarnreportengine_screendrawer.h"

#include "document/jarnreportengine_document.h"

TJarnReportScreenDrawerBase::TJarnReportScreenDrawerBase(const TJarnReportReferenceDevice &referenceDevice,
                                                         IProcessUserMessage &messages)
    : TJarnReportDrawer(referenceDevice, &messages)
{
}

// The product is formed in 64 bits, so it cannot overflow before the division, which drops the
// fraction: at 120 dpi a size of 25 gives 3000 / 96 = 31.
int TJarnReportScreenDrawerBase::SizeWinControl(int size) const
{
    const int64_t scaled = static_cast<int64_t>(size) * RoundInt(referenceDevice().PixelsPerInchX);
    return CheckedInt32(scaled / FFormPixelsPerInch);
}

TJarnReportScreenDrawer::TJarnReportScreenDrawer(const TJarnReportReferenceDevice &referenceDevice,
                                                 int approxWidth, int approxHeight,
                                                 IProcessUserMessage &messages)
    : TJarnReportScreenDrawerBase(referenceDevice, messages), FApproxWidthAll(approxWidth),
      FApproxHeightAll(approxHeight)
{
}

std::unique_ptr<TJarnReportPage> TJarnReportScreenDrawer::newPage(int column, int row)
{
    int width = FApproxWidthAll;
    int height = FApproxHeightAll;
    // A place beyond the recorded grids, as in a first pass, keeps the approximate size given to
    // the constructor.
    if (column < FApproxWidths.Width() && row < FApproxWidths.Height()) {
        width = FApproxWidths.getInteger(column, row);
        height = FApproxHeights.getInteger(column, row);
    }
    return std::make_unique<TJarnReportScreenPage>(referenceDevice(), DrawingMode(), Watermarks(), width,
                                                   height);
}

void TJarnReportScreenDrawer::recordPageSizes()
{
    const TJarnReportPages &grid = PageGrid();
    FApproxWidths.SetWidth(grid.PagesWide());
    FApproxWidths.SetHeight(grid.PagesLong());
    FApproxHeights.SetWidth(grid.PagesWide());
    FApproxHeights.SetHeight(grid.PagesLong());
    for (int column = 0; column < grid.PagesWide(); ++column)
        for (int row = 0; row < grid.PagesLong(); ++row) {
            // A place without a page gives null and is recorded as 0 x 0, so no size from an
            // earlier, larger layout stays behind in the grids.
            auto *page = dynamic_cast<TJarnReportScreenPage *>(grid.getPage(column, row));
            const int width = page ? page->DrawingExtentX() : 0;
            const int height = page ? page->DrawingExtentY() : 0;
            FApproxWidths.setInteger(column, row, width);
            FApproxHeights.setInteger(column, row, height);
            if (page)
                page->setApproxSize(width, height);
        }
}

void TJarnReportScreenDrawer::layOutDocument(TJarnReportDocumentObjectList &document, TJarnReportStyle *style)
{
    TJarnReportScreenDrawerBase::layOutDocument(document, style);
    // The sizes are read before the watermarks are drawn, so a watermark cannot enlarge the page
    // it is stamped on.
    recordPageSizes();
    PageGrid().DeactivateAll();
    if (DrawingMode() == crmDrawing)
        for (int i = 0; i < SequentialPageCount(); ++i)
            getSequentialPage(i)->drawWatermark();
}

void TJarnReportScreenDrawer::MeasureDocument(TJarnReportDocumentObjectList &document,
                                              TJarnReportStyle *style)
{
    setDrawingMode(crmMeasuring);
    layOutDocument(document, style);
}

void TJarnReportScreenDrawer::DrawDocument(TJarnReportDocumentObjectList &document, TJarnReportStyle *style)
{
    setDrawingMode(crmDrawing);
    layOutDocument(document, style);
}

void TJarnReportScreenDrawer::LayOutFirst(TJarnReportDocumentObjectList &document, TJarnReportStyle *style,
                                          int objects)
{
    // With empty grids newPage falls back to the approximate size; sizes left from an earlier
    // layout would otherwise shape the measuring pass.
    FApproxWidths = TIntegerGrid();
    FApproxHeights = TIntegerGrid();
    setObjectsLaidOut(objects);
    try {
        MeasureDocument(document, style);
        DrawDocument(document, style);
    } catch (...) {
        // The limit is lifted on the error path too, or the next full layout would stop after the
        // same number of objects.
        setObjectsLaidOut(-1);
        throw;
    }
    setObjectsLaidOut(-1);
}

TJarnReportScreenPage *TJarnReportScreenDrawer::getScreenPage(int column, int row) const
{
    return dynamic_cast<TJarnReportScreenPage *>(getPage(column, row));
}

TJarnReportScreenPage *TJarnReportScreenDrawer::getSequentialScreenPage(int index) const
{
    return dynamic_cast<TJarnReportScreenPage *>(getSequentialPage(index));
}

TJarnReportScreenPage *TJarnReportScreenDrawer::returnActivatedPage(int column, int row)
{
    return dynamic_cast<TJarnReportScreenPage *>(activatePageAt(column, row));
}

void TJarnReportScreenDrawer::visibleWinControls(bool visible)
{
    // The bound keeps the index within the pages with content. The cast result is used unchecked,
    // which relies on the pages being the screen pages that newPage makes.
    for (int i = 0; i < SequentialPageCount(); ++i)
        getSequentialScreenPage(i)->visibleWinControls(visible);
}

void TJarnReportScreenDrawer::enableWinControls(bool enabled)
{
    for (int i = 0; i < SequentialPageCount(); ++i)
        getSequentialScreenPage(i)->enableWinControls(enabled);
}
