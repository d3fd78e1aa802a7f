#pragma once
// The screen drawer: lays a report out on screen pages for the report windows. A measuring pass finds how
// large each page's content is; the drawing pass that follows makes every page exactly that size. Nothing
// is ever off a screen page, so the whole report lies on page (0, 0) unless positioners move it on.

#include "document/jarnreportengine_drawer.h"
#include "foundation/jarnsysutils.h"

class TJarnReportDocumentObjectList;

class TJarnReportScreenDrawerBase : public TJarnReportDrawer
{
public:
    TJarnReportScreenDrawerBase(const TJarnReportReferenceDevice &referenceDevice,
                                IProcessUserMessage &messages);

    bool fixedPixelsPerInchH() const override { return true; }
    bool fixedPixelsPerInchV() const override { return true; }
    // Controls are laid out for 96 dpi and grow with the screen's resolution.
    int SizeWinControl(int size) const override;

protected:
    // The measured page sizes, by page column and row.
    TIntegerGrid FApproxWidths;
    TIntegerGrid FApproxHeights;
    int FFormPixelsPerInch = 96;
};

class TJarnReportScreenDrawer : public TJarnReportScreenDrawerBase
{
public:
    // Pages not measured yet are approxWidth x approxHeight pixels (the report windows use 500 or 700).
    TJarnReportScreenDrawer(const TJarnReportReferenceDevice &referenceDevice, int approxWidth,
                            int approxHeight, IProcessUserMessage &messages);

    std::unique_ptr<TJarnReportPage> newPage(int column, int row) override;
    // The base pass, then every page's measured size becomes its drawing extents; a drawing pass then
    // stamps the watermarks.
    void layOutDocument(TJarnReportDocumentObjectList &document, TJarnReportStyle *style) override;

    // Measure, then draw, with the same document and style.
    void MeasureDocument(TJarnReportDocumentObjectList &document, TJarnReportStyle *style);
    void DrawDocument(TJarnReportDocumentObjectList &document, TJarnReportStyle *style);
    // Measures, then draws, the document's first objects (all when negative) from pages of the approximate
    // size, as a new drawer would. Their pages come out as in a layout of the whole document as long as
    // the objects after them draw on pages of their own.
    void LayOutFirst(TJarnReportDocumentObjectList &document, TJarnReportStyle *style, int objects);

    // None where there is no page.
    TJarnReportScreenPage *getScreenPage(int column, int row) const;
    // An index outside the pages with content raises EListError.
    TJarnReportScreenPage *getSequentialScreenPage(int index) const;
    // The page at the place, made when missing, activated with the current style.
    TJarnReportScreenPage *returnActivatedPage(int column, int row);
    // On every page with content; nothing before the first drawing.
    void visibleWinControls(bool visible);
    void enableWinControls(bool enabled);

private:
    void recordPageSizes();

    int FApproxWidthAll;
    int FApproxHeightAll;
};
