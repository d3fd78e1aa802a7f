/*
 * Keeps a drawing cursor on a report's grid of pages: a page column and row plus a pixel offset on
 * that page. Moves carry the offset over page edges, and goToPage looks the page up again from the
 * report whenever the column or row changes, so the cached page matches the indices. Layout
 * questions go to that page, with spacings taken from the report's current style, so the answers
 * change when the style does. Drawing calls activate the page first, because its primitives record
 * only while it is active, and then draw relative to the cursor. Content larger than the rest of a
 * page is split by walking a copy of the cursor over the pages it covers.
 */
#include "document/jarnreportengine_position.h"

#include "document/jarnreportengine_cells.h"
#include "document/jarnreportengine_drawer.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportengine_pages.h"

TJarnReportPosition::TJarnReportPosition(TJarnReportDrawer *report, int pageX, int pageY, int x, int y)
    : FReport(report), FX(x), FY(y)
{
    goToPage(pageX, pageY);
}

// Leaves FX and FY as they were, so callers that enter a page at an edge set the offset themselves
// afterwards. Without a report the page is null.
void TJarnReportPosition::goToPage(int pageX, int pageY)
{
    FPageX = pageX;
    FPageY = pageY;
    FPage = FReport ? FReport->pageAt(pageX, pageY) : nullptr;
}

bool TJarnReportPosition::EqualTo(const TJarnReportPosition &other) const
{
    return FReport == other.FReport && FPage == other.FPage && FPageX == other.FPageX &&
           FPageY == other.FPageY && FX == other.FX && FY == other.FY;
}

// A position without a page counts as off the page for every width, and remainingWidth then
// answers 0.
bool TJarnReportPosition::offPageWidth(int dx) const
{
    return !FPage || FPage->offPageWidth(FX, dx);
}

bool TJarnReportPosition::offPageHeight(int dy) const
{
    return !FPage || FPage->offPageHeight(FY, dy);
}

int TJarnReportPosition::remainingWidth() const
{
    return FPage ? FPage->remainingWidth(FX) : 0;
}

int TJarnReportPosition::remainingHeight() const
{
    return FPage ? FPage->remainingHeight(FY) : 0;
}

// The fraction of the page's width less the current style's left and right spacing. The result is
// not clamped, so it turns negative when the spacings exceed the fraction. Needs a page and a
// report.
int TJarnReportPosition::percentageWidth(long double fraction) const
{
    return FPage->percentageWidth(fraction) - LeftSpacing() - RightSpacing();
}

int TJarnReportPosition::percentageHeight(long double fraction) const
{
    return FPage->percentageHeight(fraction) - AboveSpacing() - BelowSpacing();
}

int TJarnReportPosition::centimetresToPixelsH(long double cm) const
{
    return FPage->centimetresToPixelsH(cm);
}

int TJarnReportPosition::centimetresToPixelsV(long double cm) const
{
    return FPage->centimetresToPixelsV(cm);
}

namespace {

// Tenths of a millimetre x pixels per centimetre x 0.01.
int SpacingPixels(int tenthsOfMM, float pixelsPerCM)
{
    // For example, 25 tenths of a millimetre at 37.8 pixels per centimetre is 9.45, which gives 9
    // pixels.
    return RoundInt(static_cast<long double>(tenthsOfMM) * pixelsPerCM * 0.01L);
}

} // namespace

int TJarnReportPosition::LeftSpacing() const
{
    return SpacingPixels(FReport->State().Style.Spacings.Left, FPage->PixelsPerCMH());
}

int TJarnReportPosition::RightSpacing() const
{
    return SpacingPixels(FReport->State().Style.Spacings.Right, FPage->PixelsPerCMH());
}

int TJarnReportPosition::AboveSpacing() const
{
    return SpacingPixels(FReport->State().Style.Spacings.Above, FPage->PixelsPerCMV());
}

int TJarnReportPosition::BelowSpacing() const
{
    return SpacingPixels(FReport->State().Style.Spacings.Below, FPage->PixelsPerCMV());
}

namespace {

// Returns the value unchanged when scaling is off or either resolution is 0, which avoids a
// division by zero and sizes collapsing to nothing.
int Scale(int value, float numerator, float denominator, bool scaling)
{
    if (!scaling || denominator == 0 || numerator == 0)
        return value;
    return RoundInt(static_cast<long double>(value) * numerator / denominator);
}

} // namespace

// From the report's resolution to the page's: with 96 and 300 pixels per inch, a width of 96
// becomes 300. UnScaleWidth swaps the two resolutions and turns 300 back into 96.
int TJarnReportPosition::ScaleWidth(int w) const
{
    return Scale(w, FPage->PixelsPerInchH(), FReport->PixPerInchH(), FReport->ScaleToPixPerInch());
}

int TJarnReportPosition::ScaleHeight(int h) const
{
    return Scale(h, FPage->PixelsPerInchV(), FReport->PixPerInchV(), FReport->ScaleToPixPerInch());
}

int TJarnReportPosition::UnScaleWidth(int w) const
{
    return Scale(w, FReport->PixPerInchH(), FPage->PixelsPerInchH(), FReport->ScaleToPixPerInch());
}

int TJarnReportPosition::UnScaleHeight(int h) const
{
    return Scale(h, FReport->PixPerInchV(), FPage->PixelsPerInchV(), FReport->ScaleToPixPerInch());
}

// Moves horizontally first, then vertically, crossing as many pages as the distance needs. On
// pages 500 wide, moving 100 from x = 450 uses up the remaining 50 and ends at x = 50 on the next
// page; moving -50 from x = 30 ends at x = 480 on the previous one.
void TJarnReportPosition::move(int dx, int dy)
{
    // Without a report there is no page, so every distance would count as off the page; the
    // offsets are simply added.
    if (!FReport) {
        FX = CheckedAdd(FX, dx);
        FY = CheckedAdd(FY, dy);
        return;
    }
    if (dx > 0) {
        while (offPageWidth(dx)) {
            // Must come before pageRight, which resets FX and with it the remaining width.
            dx -= remainingWidth();
            pageRight(false);
        }
    } else if (dx < 0) {
        while (offPageWidth(dx)) {
            // The first column has nothing to its left, so the move stops at the edge and drops
            // the rest of the distance, where pageLeft would raise EBeforeFirstPage.
            if (FPageX == 0) {
                FX = 0;
                dx = 0;
                break;
            }
            dx += FX;
            pageLeft();
        }
    }
    FX = CheckedAdd(FX, dx);
    if (dy > 0) {
        while (offPageHeight(dy)) {
            dy -= remainingHeight();
            pageDown(false);
        }
    } else if (dy < 0) {
        while (offPageHeight(dy)) {
            if (FPageY == 0) {
                FY = 0;
                dy = 0;
                break;
            }
            dy += FY;
            pageUp();
        }
    }
    FY = CheckedAdd(FY, dy);
}

// Returns to the first page column, not merely to the left edge of the current page; the row and
// FY stay.
void TJarnReportPosition::moveToLeftEdge()
{
    goToPage(0, FPageY);
    FX = 0;
}

void TJarnReportPosition::moveToTopEdge()
{
    goToPage(FPageX, 0);
    FY = 0;
}

// Called after goToPage, so the page cleared is the one just entered; the page left behind keeps
// its watermarks.
void TJarnReportPosition::endWatermarks() const
{
    FReport->clearWatermarks();
    FPage->setWatermarks(TJarnReportWatermarks());
}

void TJarnReportPosition::pageDown(bool sectionBreak)
{
    goToPage(FPageX, FPageY + 1);
    FY = 0;
    if (sectionBreak)
        endWatermarks();
}

void TJarnReportPosition::pageRight(bool sectionBreak)
{
    goToPage(FPageX + 1, FPageY);
    FX = 0;
    if (sectionBreak)
        endWatermarks();
}

// Enters the previous page at its bottom edge, so that move can go on counting upwards from there.
// Raises before changing anything when already on the first row.
void TJarnReportPosition::pageUp()
{
    if (FPageY - 1 < 0)
        throw EBeforeFirstPage(QStringLiteral("Illegal attemp to acces a page before the first one."));
    goToPage(FPageX, FPageY - 1);
    FY = FPage->remainingHeight(0);
}

void TJarnReportPosition::pageLeft()
{
    if (FPageX - 1 < 0)
        throw EBeforeFirstPage(QStringLiteral("Illegal attempt to access a page before the first one."));
    goToPage(FPageX - 1, FPageY);
    FX = FPage->remainingWidth(0);
}

void TJarnReportPosition::reportLeft(bool sectionBreak)
{
    goToPage(0, FPageY);
    FX = 0;
    if (sectionBreak)
        endWatermarks();
}

// Centres w in the space right of the cursor, not on the whole page: 500 remaining and a width of
// 101 advance FX by 199. A width that does not fit leaves the cursor alone.
void TJarnReportPosition::CenterWidth(int w)
{
    if (offPageWidth(w))
        return;
    FX += static_cast<int>(Trunc((static_cast<long double>(remainingWidth()) - w) / 2));
}

void TJarnReportPosition::Centerheight(int h)
{
    if (offPageHeight(h))
        return;
    FY += static_cast<int>(Trunc((static_cast<long double>(remainingHeight()) - h) / 2));
}

void TJarnReportPosition::LeftIfDown(int h)
{
    if (offPageHeight(h))
        FX = 0;
}

// Centres only when h forces a new page; if it fits here, FY stays. On the new page, an h that is
// still too tall stays at the top.
void TJarnReportPosition::CenterHeightIfDown(int h)
{
    if (!offPageHeight(h))
        return;
    pageDown(false);
    Centerheight(h);
}

// Extents only grow, and only to the cursor itself, so it has to be called with the cursor at the
// far edge of what was laid out.
void TJarnReportPosition::checkPageExtents() const
{
    if (!FPage)
        return;
    FPage->setDrawingExtentX(std::max(FPage->DrawingExtentX(), FX));
    FPage->setDrawingExtentY(std::max(FPage->DrawingExtentY(), FY));
}

void TJarnReportPosition::activatePage() const
{
    FReport->activatePage(FPage);
}

TJarnReportTableCellBase *TJarnReportPosition::getCurTableCell() const
{
    return FReport->getCurTableCell();
}

void TJarnReportPosition::addTableCell(TJarnReportCell *cell) const
{
    FReport->addTableCell(cell);
}

void TJarnReportPosition::removeTableCell(TJarnReportCell *cell) const
{
    FReport->removeTableCell(cell);
}

int TJarnReportPosition::SizeWinControl(int size) const
{
    return FReport->SizeWinControl(size);
}

// Only screen pages keep controls; on a printer page, or with no page, the call does nothing.
void TJarnReportPosition::addControl(TJarnReportWinControlScreenCell *cell) const
{
    if (auto *screen = dynamic_cast<TJarnReportScreenPage *>(FPage))
        screen->addControl(cell);
}

void TJarnReportPosition::addCell(TJarnReportCell *cell) const
{
    FPage->addCell(cell);
}

void TJarnReportPosition::Rectangle(int width, int height) const
{
    activatePage();
    FPage->Rectangle(FX, FY, height, width);
}

// gx and gy say how much of the graphic earlier pieces have covered. With gx = 300 and the cursor
// at x = 0 it is drawn at x = -300, which brings its next part onto this page.
void TJarnReportPosition::DrawGraphic(int gx, int gy,
                                      const std::shared_ptr<const TJarnReportGraphic> &graphic) const
{
    activatePage();
    FPage->DrawGraphic(FX - gx, FY - gy, graphic);
}

void TJarnReportPosition::StretchDrawGraphic(int gx, int gy,
                                             const std::shared_ptr<const TJarnReportGraphic> &graphic,
                                             int height, int width) const
{
    activatePage();
    FPage->StretchDrawGraphic(FX - gx, FY - gy, graphic, height, width);
}

// Unlike the other drawing calls, left and top pick the source area, so the target starts at the
// cursor itself.
void TJarnReportPosition::DrawBitmapSection(int left, int top, const QImage &bitmap, int destHeight,
                                            int destWidth, int sourceHeight, int sourceWidth) const
{
    activatePage();
    FPage->DrawBitmapSection(QRect(left, top, sourceWidth, sourceHeight),
                             QRect(FX, FY, destWidth, destHeight), bitmap);
}

void TJarnReportPosition::TextOut(int gx, int gy, const QString &text) const
{
    activatePage();
    FPage->TextOut(FX - gx, FY - gy, text);
}

QSize TJarnReportPosition::TextSize(const QString &text) const
{
    activatePage();
    return FPage->TextSize(text);
}

int TJarnReportPosition::FontHeight() const
{
    activatePage();
    return FPage->FontHeight();
}

// Splits an area by page, down each page column and then on to the next column. With 300 of 500
// pixels left, a width of 700 is painted as 300 at offset 0 and 400 at offset 300. The caller's
// position does not move, since a copy does the walking. The painter can receive a size of zero or
// less when the cursor starts at or beyond the page's edge.
void TJarnReportPosition::drawInPieces(int width, int height, const TPiecePainter &painter) const
{
    TJarnReportPosition position = *this;
    if (!offPageWidth(width) && !offPageHeight(height)) {
        painter(position, 0, height, width, 0);
        return;
    }
    int offsetX = 0;
    while (true) {
        const int pieceWidth = std::min(position.remainingWidth(), width - offsetX);
        // Kept because the inner loop pages down; the next column has to start again on the first
        // row at the original FY.
        const TJarnReportPosition columnStart = position;
        int offsetY = 0;
        while (true) {
            const int pieceHeight = std::min(position.remainingHeight(), height - offsetY);
            position.activatePage();
            painter(position, offsetX, pieceHeight, pieceWidth, offsetY);
            // A piece without height adds nothing, so the offset never runs backwards; the next
            // page then starts at FY = 0 with its full height.
            offsetY += std::max(0, pieceHeight);
            if (offsetY >= height || (pieceHeight <= 0 && position.FY == 0))
                break; // done, or a page with no height to draw on
            position.pageDown(false);
        }
        offsetX += std::max(0, pieceWidth);
        if (offsetX >= width || (pieceWidth <= 0 && columnStart.FX == 0))
            break; // done, or a page with no width to draw on
        position = columnStart;
        position.pageRight(false);
    }
}
