#pragma once
// The drawer base: what positions, cells, commands and tables call while a document is laid out on a grid
// of pages for one kind of device. It holds the style set of the pass, the current drawer state with a
// stack of saved copies, the stack of tables being measured, the watermarks given to new pages, and the
// page grid with its cache. The screen and printer drawers derive from it and add the walk over a
// document and what their devices need.

#include "document/jarnreportengine_pagegrid.h"
#include "document/jarnreportengine_pages.h"
#include "document/jarnreportengine_position.h"
#include "document/jarnreportengine_styles.h"
#include "document/jarnreportengine_types.h"
#include "document/jarnreportengine_watermarks.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class IProcessUserMessage;
class TJarnReportCell;
class TJarnReportDocumentObjectList;
class TJarnReportTableCellBase;

class TJarnReportDrawer
{
public:
    // A pass that fails tells the messages sink, when there is one; it must outlive the drawer.
    explicit TJarnReportDrawer(const TJarnReportReferenceDevice &device,
                               IProcessUserMessage *messages = nullptr);
    virtual ~TJarnReportDrawer();
    TJarnReportDrawer(const TJarnReportDrawer &) = delete;
    TJarnReportDrawer &operator=(const TJarnReportDrawer &) = delete;

    // A new page for the grid place, in the drawer's drawing mode and with its current watermarks.
    virtual std::unique_ptr<TJarnReportPage> newPage(int column, int row) = 0;
    // The device whose resolution the pages use.
    virtual const TJarnReportReferenceDevice &referenceDevice() const { return FReferenceDevice; }
    // The orientation of the pages made from now on; nothing on screen.
    virtual void setOrientation(TJarnReportPosition &position, TJarnReportOrientation orientation);
    // Whether lengths of each kind come out the same wherever a cell is placed on this drawer's pages;
    // every drawer answers both axes alike.
    virtual bool fixedRemainingWidth() const { return false; }
    virtual bool fixedRemainingHeight() const { return false; }
    virtual bool fixedPercentageWidth() const { return false; }
    virtual bool fixedPercentageHeight() const { return false; }
    virtual bool fixedPixelsPerInchH() const { return false; }
    virtual bool fixedPixelsPerInchV() const { return false; }
    // The date and time fields, read once; the printer drawer adds page fields in its header and footer.
    virtual QString ExpandLogicalFields(const QString &text) const;
    // The size of a control on this drawer's pages; controls take no room on paper.
    virtual int SizeWinControl(int) const { return 0; }

    // One pass over the document in the drawing mode: the grid emptied, the style set made for the
    // reference device, every object walked from page (0, 0), then the pages with content listed. An error
    // ends the pass: it goes to the messages sink as "Unexpected error when drawing the report: Error
    // returned: " with the quoted message, the pages made so far are kept and listed, and the pass
    // counts as failed until the next one.
    virtual void layOutDocument(TJarnReportDocumentObjectList &document, TJarnReportStyle *style);
    bool LayoutFailed() const { return FLayoutFailed; }

    TJarnReportStyle *Styles() const { return FStyles; }
    TJarnReportDrawerState &State() { return FCurState; }
    const TJarnReportDrawerState &State() const { return FCurState; }
    TJarnReportMode DrawingMode() const { return FDrawingMode; }

    // Reference resolutions for scaling bitmaps; scaling applies only when ScaleToPixPerInch is set.
    float PixPerInchH() const { return FPixPerInchH; }
    float PixPerInchV() const { return FPixPerInchV; }
    bool ScaleToPixPerInch() const { return FScaleToPixPerInch; }
    void setScaleToPixPerInch(bool scale) { FScaleToPixPerInch = scale; }
    void setPixPerInch(double pixelsPerInchH, double pixelsPerInchV);

    TJarnReportPages &PageGrid() { return FPages; }
    const TJarnReportPages &PageGrid() const { return FPages; }
    // Pages with content in reading order: rows from the top, each from the left.
    int SequentialPageCount() const { return FSequentialPages.Count(); }
    // An index outside raises EListError.
    TJarnReportPage *getSequentialPage(int index) const { return FSequentialPages.getByIndex(index); }
    TJarnReportPage *getPage(int column, int row) const { return FPages.getPage(column, row); }

    const TJarnReportWatermarks &Watermarks() const { return FWatermarks; }
    void clearWatermarks() { FWatermarks.Clear(); }

    // Activates the page through the cache with the current style.
    void activatePage(TJarnReportPage *page);
    // The page at the grid place, made when missing.
    TJarnReportPage *pageAt(int column, int row);
    TJarnReportPage *activatePageAt(int column, int row);

    // The tables being measured, innermost on top.
    void addTableCell(TJarnReportCell *cell);
    // Raises EJarnReportException when the cell is not on top.
    void removeTableCell(TJarnReportCell *cell);
    // None when no table is being measured.
    TJarnReportTableCellBase *getCurTableCell() const;

    // What commands change, each applied to the position's page afterwards. Style index -1 does nothing.
    void setStyle(TJarnReportPosition &position, int index);
    void setTextStyle(TJarnReportPosition &position, const TJarnReportTextStyle &textStyle);
    void setAlignment(TJarnReportPosition &position, TJarnReportAlignment alignment);
    void setSpacings(TJarnReportPosition &position, const TJarnReportSpacings &spacings);
    void setBrush(TJarnReportPosition &position, const TJarnReportBrush &brush);
    void setPen(TJarnReportPosition &position, const TPenValues &pen);
    void setIndentationFromStyle(TJarnReportPosition &position, int index);
    void setWatermarks(TJarnReportPosition &position, const QList<QImage> &bitmaps);

    // Saved states let keep-together sections, tables and containers measure without leaking their inner
    // style changes. The restores re-apply the current style to the most recently used page.
    void saveState();
    void restoreState();
    // Only the style comes back; the indentations stay.
    void restoreDrawingAttrs();
    void dropSavedState();
    int SavedStateCount() const { return static_cast<int>(FSavedStates.size()); }

protected:
    // Starts a layout pass: an empty grid, the style set made for the reference device, and a fresh
    // default state (style, indentations, watermarks, no saved states), so that measuring and drawing,
    // and two renders of one report, start alike. Returns the start position on the activated page (0, 0).
    TJarnReportPosition beginPass(TJarnReportStyle *style, TJarnReportMode mode);
    // Deactivates every page and lists the pages with content in reading order.
    void endPass();
    void setDrawingMode(TJarnReportMode mode) { FDrawingMode = mode; }
    // The passes from now on walk only the document's first objects; all when negative.
    void setObjectsLaidOut(int count) { FObjectsLaidOut = count; }
    // The default style and indentations, no saved states, no tables being measured; the pages stay.
    void resetDrawingState();
    // Frees every page; the drawer has no pages with content.
    void discardPages();
    void setLayoutFailed(bool failed) { FLayoutFailed = failed; }
    IProcessUserMessage *Messages() const { return FMessages; }

    // The page number and page count while printed headers and footers are drawn.
    int FCurPage = 0;
    int FPageCount = 0;

private:
    const TJarnReportDrawerState &topSavedState() const;
    void reactivateMostRecentPage();
    void applyStyle(const TJarnReportPosition &position);

    TJarnReportReferenceDevice FReferenceDevice;
    IProcessUserMessage *FMessages;
    bool FLayoutFailed = false;
    TJarnReportStyle *FStyles = nullptr;
    TJarnReportWatermarks FWatermarks;
    std::vector<TJarnReportCell *> FCurTableCells;
    TJarnReportDrawerState FCurState;
    std::vector<TJarnReportDrawerState> FSavedStates;
    TJarnReportMode FDrawingMode = crmMeasuring;
    int FObjectsLaidOut = -1;
    float FPixPerInchH = 0;
    float FPixPerInchV = 0;
    bool FScaleToPixPerInch = false;
    TJarnReportPages FPages;
    TJarnReportPageList FSequentialPages;
};
