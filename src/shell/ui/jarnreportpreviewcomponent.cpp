/*
 * Lays out and paints one page of a report drawer. A new drawer, page, zoom or scroll area leads
 * to Refresh, which clamps the page number, works out FZoom and resizes the control to match.
 * Painting relies on that result: paintEvent draws the exposed area into Bmp through PaintPage,
 * which derives the paper from the control's size and the margins from FZoom, and then copies Bmp
 * to the screen. TCRPreview makes itself the control's scroll area and calls Refresh after its own
 * resizes.
 */
#include "shell/ui/jarnreportpreviewcomponent.h"

#include "document/jarnreportengine_printerdrawer.h"
#include "document/reportpainting.h"
#include "foundation/sysutils.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

int Scaled(int length, double zoom)
{
    // Rounds towards zero: 101 at a zoom of 0.25 gives 25. The control's size and the page margins
    // both go through here, so they round alike.
    return static_cast<int>(Trunc(static_cast<long double>(length) * zoom));
}

// Fills GDI's rectangle (l, t, r, b): column r and row b are left out.
void Fill(QPainter &painter, int left, int top, int right, int bottom, const QColor &color)
{
    // An empty or inverted rectangle paints nothing, so callers may pass margins of zero without a
    // test.
    if (right > left && bottom > top)
        painter.fillRect(QRect(left, top, right - left, bottom - top), color);
}

// The frame of GDI's rectangle (l, t, r, b) drawn with a pen of the width inside it.
void Frame(QPainter &painter, int left, int top, int right, int bottom, int width, const QColor &color)
{
    // The top and bottom bars take the corners, and the side bars fill only what lies between
    // them.
    Fill(painter, left, top, right, top + width, color);
    Fill(painter, left, bottom - width, right, bottom, color);
    Fill(painter, left, top + width, left + width, bottom - width, color);
    Fill(painter, right - width, top + width, right, bottom - width, color);
}

} // namespace

TJarnReportPrintPreview::TJarnReportPrintPreview(QWidget *parent)
    : QWidget(parent), FBorderColor(palette().color(QPalette::Button)),
      FShadowColor(palette().color(QPalette::Dark))
{
    // Every pixel is painted: the background is never erased, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TJarnReportPrintPreview::setScrollingWinControl(QScrollArea *control)
{
    FScrollingWinControl = control;
    Refresh();
}

void TJarnReportPrintPreview::setDrawer(TJarnReportPrinterDrawer *drawer)
{
    FDrawer = drawer;
    Refresh();
    // Refresh returns early without a drawer or a scroll area, so the repaint is asked for here
    // too; taking the drawer away would otherwise leave the old page on the screen.
    update();
}

void TJarnReportPrintPreview::setZoomPercent(int percent)
{
    FZoomType = cztPercentage;
    FZoomPercent = percent;
    Refresh();
}

void TJarnReportPrintPreview::setZoomType(TJarnReportZoomType zoomType)
{
    FZoomType = zoomType;
    Refresh();
}

int TJarnReportPrintPreview::PageCount() const
{
    return FDrawer ? FDrawer->SequentialPageCount() : 0;
}

int TJarnReportPrintPreview::ClampedPage(int page) const
{
    const int count = PageCount();
    // With 3 pages, -1 becomes 0 and 5 becomes 2. With no pages 0 becomes -1, for which Page()
    // answers nullptr.
    return page < count ? std::max(0, page) : count - 1;
}

void TJarnReportPrintPreview::setPageNumber(int page)
{
    if (!FDrawer)
        return;
    page = ClampedPage(page);
    if (page == FPageNumber)
        return;
    if (FScrollingWinControl) {
        FScrollingWinControl->horizontalScrollBar()->setValue(0);
        FScrollingWinControl->verticalScrollBar()->setValue(0);
    }
    FPageNumber = page;
    Refresh();
}

const TJarnReportPrinterPage *TJarnReportPrintPreview::Page() const
{
    if (!FDrawer || FPageNumber < 0 || FPageNumber >= FDrawer->SequentialPageCount())
        return nullptr;
    return FDrawer->getPrinterSequentialPage(FPageNumber);
}

int TJarnReportPrintPreview::PageWidth() const
{
    const TJarnReportPrinterPage *page = Page();
    // The 1 without a page keeps the divisions in ComputeZoom valid.
    return page ? page->getMetafileWidth() + page->PageMarginLeft() + page->PageMarginRight() : 1;
}

int TJarnReportPrintPreview::PageHeight() const
{
    const TJarnReportPrinterPage *page = Page();
    return page ? page->getMetafileHeight() + page->PageMarginTop() + page->PageMarginBottom() : 1;
}

int TJarnReportPrintPreview::FrameWidth() const
{
    return 2 * (FBorderSize + FOutlineSize) + FShadowSize;
}

int TJarnReportPrintPreview::DisplayWidth() const
{
    return FrameWidth() + Scaled(PageWidth(), FZoom);
}

int TJarnReportPrintPreview::DisplayHeight() const
{
    return FrameHeight() + Scaled(PageHeight(), FZoom);
}

double TJarnReportPrintPreview::ScreenPixelsPerPagePixel() const
{
    const TJarnReportPrinterPage *page = Page();
    if (!page || page->PixelsPerInchH() <= 0)
        return 1;
    // On a 96 dpi screen a page recorded at 600 dpi gives 0.16, so a width of 4960 page pixels
    // shows as 793.
    return logicalDpiX() / static_cast<double>(page->PixelsPerInchH());
}

double TJarnReportPrintPreview::ComputeZoom() const
{
    // The scroll area is used without a test; Refresh has made sure of it before calling.
    const QSize client = FScrollingWinControl->viewport()->size();
    // The frame keeps its size at any zoom, so it comes off the room before the division. With the
    // default sizes it takes 2 x (20 + 1) + 4 = 46: a viewport 546 wide leaves 500, and a page
    // 1000 wide gets a zoom of 0.5.
    const double toWidth = static_cast<double>(client.width() - FrameWidth()) / PageWidth();
    const double toHeight = static_cast<double>(client.height() - FrameHeight()) / PageHeight();
    double zoom = 0;
    switch (FZoomType) {
    case cztPercentage:
        zoom = FZoomPercent / 100.0 * ScreenPixelsPerPagePixel();
        break;
    case cztWidth:
        zoom = toWidth;
        break;
    case cztHeight:
        zoom = toHeight;
        break;
    case cztPage:
        // The smaller of the two is the largest zoom at which both directions fit.
        zoom = std::min(toWidth, toHeight);
        break;
    }
    // A window too small for the frame shows the frame alone.
    return std::max(0.0, zoom);
}

void TJarnReportPrintPreview::Refresh()
{
    if (!FDrawer || !FScrollingWinControl)
        return;
    // The resize below can bring or take scroll bars, whose change of the viewport comes back here
    // through TCRPreview::resizeEvent. The inner call only leaves a note for the running loop
    // instead of nesting another layout.
    if (FLayingOut) {
        FLayOutAgain = true;
        return;
    }
    FLayingOut = true;
    // Resizing may bring or take scroll bars, which changes the room: a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        // Cleared before the resize, so that only a call made during this round asks for another.
        // The limit of three rounds ends the loop even if a scroll bar keeps coming and going.
        FLayOutAgain = false;
        FPageNumber = ClampedPage(FPageNumber);
        FZoom = ComputeZoom();
        resize(DisplayWidth(), DisplayHeight());
        if (!FLayOutAgain)
            break;
    }
    FLayingOut = false;
    update();
}

void TJarnReportPrintPreview::paintEvent(QPaintEvent *event)
{
    // What the scroll area shows of the control, however large the control is.
    const QRect area = event->rect();
    if (area.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // The pixmap is measured in device pixels: an area of 200 x 100 at a ratio of 1.5 needs 300 x
    // 150.
    const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
    if (Bmp.size() != pixels)
        Bmp = QPixmap(pixels);
    // Set at every paint, since a new pixmap starts with a ratio of 1 and a kept one may come from
    // a screen with another ratio.
    Bmp.setDevicePixelRatio(ratio);
    {
        // This painter lives in a block of its own, so it has finished with Bmp before Bmp is
        // drawn.
        QPainter canvas(&Bmp);
        // Moves the area's corner to the pixmap's origin, so PaintPage can work in the control's
        // coordinates whatever part is exposed.
        canvas.translate(-area.topLeft());
        canvas.setClipRect(area);
        if (FDrawer)
            PaintPage(canvas);
        else
            canvas.fillRect(area, FBorderColor);
    }
    QPainter(this).drawPixmap(area.topLeft(), Bmp);
}

void TJarnReportPrintPreview::PaintPage(QPainter &painter) const
{
    const int W = width();
    const int H = height();
    const int B = FBorderSize;
    const int O = FOutlineSize;
    const int S = FShadowSize;
    // The paper, as GDI's rectangle (l, t, r, b).
    const int paperLeft = B + O;
    const int paperTop = B + O;
    // The shadow takes room on the right and at the bottom only. With the default sizes a control
    // 546 wide has its paper from 21 to 521, the 500 left for the zoomed page.
    const int paperRight = W - B - O - S;
    const int paperBottom = H - B - O - S;
    Fill(painter, paperLeft, paperTop, paperRight, paperBottom, FPaperColor);

    const TJarnReportPrinterPage *page = Page();
    // A page in this mode stays a blank sheet.
    if (page && page->PageMode() != crpmMetafileNil) {
        const int left = paperLeft + Scaled(page->PageMarginLeft(), FZoom);
        const int top = paperTop + Scaled(page->PageMarginTop(), FZoom);
        const int right = paperRight - Scaled(page->PageMarginRight(), FZoom);
        const int bottom = paperBottom - Scaled(page->PageMarginBottom(), FZoom);
        if (right > left && bottom > top)
            ReplayPage(painter, page->Content(), QRectF(left, top, right - left, bottom - top));
        // The margins once more, so that nothing the page draws beyond its area shows.
        Fill(painter, paperLeft, paperTop, paperRight, top, FPaperColor);
        Fill(painter, paperLeft, bottom, paperRight, paperBottom, FPaperColor);
        Fill(painter, paperLeft, top, left, bottom, FPaperColor);
        Fill(painter, right, top, paperRight, bottom, FPaperColor);
    }
    // Border, shadow and outline come after the page's content, so they cover anything it drew
    // beyond the paper.
    if (B > 0)
        Frame(painter, 0, 0, W, H, B, FBorderColor);
    if (S >= 1) {
        // The sheet casts its shadow to the lower right.
        Fill(painter, W - B - S, B, W - B, H - B, FShadowColor);
        // The border colour goes back over the first S pixels of each shadow bar, so the shadow
        // begins lower and further right than the sheet and looks cast by it.
        Fill(painter, W - B - S, B, W - B, B + S, FBorderColor);
        Fill(painter, B, H - B - S, W - B, H - B, FShadowColor);
        Fill(painter, B, H - B - S, B + S, H - B, FBorderColor);
    }
    // The outline lies just outside the paper: with the default sizes and a width of 546 it spans
    // 20 to 522 around paper from 21 to 521.
    if (O >= 1)
        Frame(painter, B, B, W - B - S, H - B - S, O, FOutlineColor);
}

TCRPreview::TCRPreview(QWidget *parent) : QScrollArea(parent), FDrawer(new TJarnReportPrintPreview)
{
    // Refresh decides the control's size; a resizable widget would be stretched by the scroll area
    // instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership here, which is why the control was created without a parent.
    setWidget(FDrawer);
    FDrawer->setScrollingWinControl(this);
}

void TCRPreview::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so that Refresh measures the viewport after the scroll area has
    // dealt with its new size.
    QScrollArea::resizeEvent(event);
    FDrawer->Refresh();
}
