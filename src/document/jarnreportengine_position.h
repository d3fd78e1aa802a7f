#pragma once
// A place on a drawer's grid of pages: the page, its column and row in the grid, and pixel coordinates
// from the top-left corner of its drawable area. Every measuring and drawing step goes through a position:
// it moves across page boundaries, turns the style's lengths into the page's pixels, activates its page
// before drawing on it, and draws a cell in pieces when the cell crosses page boundaries.
//
// Positions are small values; they point at the drawer and page they belong to, which outlive them for
// the length of a layout pass.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class TJarnReportCell;
class TJarnReportDrawer;
class TJarnReportGraphic;
class TJarnReportPage;
class TJarnReportTableCellBase;
class TJarnReportWinControlScreenCell;

class TJarnReportPosition
{
public:
    // Paints one page's piece of a cell: the piece starts offsetX and offsetY into the cell and is
    // pieceWidth by pieceHeight; the position is where the piece goes.
    using TPiecePainter = std::function<void(TJarnReportPosition &position, int offsetX, int pieceHeight,
                                             int pieceWidth, int offsetY)>;

    TJarnReportPosition() = default;
    // The place (x, y) on the drawer's page at grid column pageX and row pageY, created when missing.
    TJarnReportPosition(TJarnReportDrawer *report, int pageX, int pageY, int x, int y);

    TJarnReportDrawer *Report() const { return FReport; }
    TJarnReportPage *Page() const { return FPage; }
    int PageX() const { return FPageX; }
    int PageY() const { return FPageY; }
    int X() const { return FX; }
    int Y() const { return FY; }
    void setX(int x) { FX = x; }
    void setY(int y) { FY = y; }

    void Copy(const TJarnReportPosition &from) { *this = from; }
    // No drawer, no page, every number 0.
    void Clear() { *this = TJarnReportPosition(); }
    bool EqualTo(const TJarnReportPosition &other) const;

    // Without a page every move counts as off the page.
    bool offPage(int dx, int dy) const { return offPageWidth(dx) || offPageHeight(dy); }
    bool offPageWidth(int dx) const;
    bool offPageHeight(int dy) const;
    int remainingWidth() const;
    int remainingHeight() const;
    // The page's percentage less the current style's spacings on either side.
    int percentageWidth(long double fraction) const;
    int percentageHeight(long double fraction) const;
    int centimetresToPixelsH(long double cm) const;
    int centimetresToPixelsV(long double cm) const;
    // The current style's spacings in the page's pixels.
    int LeftSpacing() const;
    int RightSpacing() const;
    int AboveSpacing() const;
    int BelowSpacing() const;
    // Bitmap sizes between the page's resolution and the drawer's reference one, when the drawer scales.
    int ScaleWidth(int w) const;
    int ScaleHeight(int h) const;
    int UnScaleWidth(int w) const;
    int UnScaleHeight(int h) const;

    // Horizontal first, then vertical; crosses page boundaries, never before the first page column or row.
    void move(int dx, int dy);
    void moveToLeftEdge();
    void moveToTopEdge();
    // With a section break the drawer's watermarks end, on the drawer and on the new page.
    void pageDown(bool sectionBreak);
    void pageRight(bool sectionBreak);
    // To the bottom of the page above; raises EBeforeFirstPage from the first row.
    void pageUp();
    // To the right edge of the page to the left; raises EBeforeFirstPage from the first column.
    void pageLeft();
    void reportLeft(bool sectionBreak);
    void CenterWidth(int w);
    void Centerheight(int h);
    void LeftIfDown(int h);
    void CenterHeightIfDown(int h);
    // Widens the page's drawing extents to this place.
    void checkPageExtents() const;
    void activatePage() const;

    TJarnReportTableCellBase *getCurTableCell() const;
    void addTableCell(TJarnReportCell *cell) const;
    void removeTableCell(TJarnReportCell *cell) const;
    int SizeWinControl(int size) const;
    void addControl(TJarnReportWinControlScreenCell *cell) const;
    void addCell(TJarnReportCell *cell) const;

    // The drawing primitives activate the page first. Texts and graphics go to (X - gx, Y - gy), so a
    // piece of a cell that started on an earlier page is shifted back by the part already drawn there;
    // rectangles and bitmaps go to (X, Y).
    void Rectangle(int width, int height) const;
    void DrawGraphic(int gx, int gy, const std::shared_ptr<const TJarnReportGraphic> &graphic) const;
    void StretchDrawGraphic(int gx, int gy, const std::shared_ptr<const TJarnReportGraphic> &graphic,
                            int height, int width) const;
    void DrawBitmapSection(int left, int top, const QImage &bitmap, int destHeight, int destWidth,
                           int sourceHeight, int sourceWidth) const;
    void TextOut(int gx, int gy, const QString &text) const;
    QSize TextSize(const QString &text) const;
    int FontHeight() const;

    // One piece when the rectangle fits on the page, otherwise one per page it covers, column by column
    // and row by row; pieces after the first start at the left or top edge of their page.
    void drawInPieces(int width, int height, const TPiecePainter &painter) const;

private:
    void goToPage(int pageX, int pageY);
    void endWatermarks() const;

    TJarnReportDrawer *FReport = nullptr;
    TJarnReportPage *FPage = nullptr;
    int FPageX = 0;
    int FPageY = 0;
    int FX = 0;
    int FY = 0;
};
