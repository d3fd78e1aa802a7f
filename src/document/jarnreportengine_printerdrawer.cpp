/*
 * Turns a document into finished pages and sends them to a print target, in passes that depend on
 * one another. The page set-up is first read into pixel margins and paper sizes, then header and
 * footer are laid out on trial pages to learn their heights, and only then is the body laid out in
 * the room left over. Headers and footers are drawn last, because their page count is known only
 * once the body exists. The passes share the current orientation, the band heights and the pass
 * type, which newPage and ExpandLogicalFields read while the layout runs. Printing replays the
 * stored pages and lays nothing out again.
 */
#include "document/jarnreportengine_printerdrawer.h"

#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/printtarget.h"
#include "document/reportpainting.h"
#include "foundation/uiusermessageprocessor.h"

#include <QPainter>

#include <algorithm>

namespace {

// Without a measurer the default one serves. The constructor calls this twice because the base
// class is built before FDevice and cannot be handed that member.
TJarnReportReferenceDevice DeviceOf(const TPrintTarget &printer, const IJarnReportTextMeasurer *measurer)
{
    return {static_cast<double>(printer.PixelsPerInchX()), static_cast<double>(printer.PixelsPerInchY()),
            measurer ? measurer : &DefaultTextMeasurer()};
}

// A margin of the page set-up in pixels, half to even. Multiplied before dividing, and without Qt's own
// conversions, which round to two decimals.
int MarginPixels(qreal margin, QPageLayout::Unit unit, int pixelsPerInch)
{
    // A margin of 20 mm at 600 pixels per inch gives 12000 / 25.4 = 472.44, so 472 pixels.
    const long double scaled = static_cast<long double>(margin) * pixelsPerInch;
    constexpr long double didotMM = 0.376065L;
    switch (unit) {
    case QPageLayout::Millimeter:
        return RoundInt(scaled / 25.4L);
    case QPageLayout::Point:
        return RoundInt(scaled / 72);
    case QPageLayout::Inch:
        return RoundInt(scaled);
    case QPageLayout::Pica:
        return RoundInt(scaled / 6);
    case QPageLayout::Didot:
        return RoundInt(scaled * didotMM / 25.4L);
    case QPageLayout::Cicero:
        // A cicero is 12 didot points.
        return RoundInt(scaled * 12 * didotMM / 25.4L);
    }
    // Reached only by a value outside the enumeration, which then counts as millimetres.
    return RoundInt(scaled / 25.4L);
}

QPageLayout::Orientation QtOrientation(TJarnReportOrientation orientation)
{
    return orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Pages by number in the order they go to the printer.
std::vector<int> PrintOrder(int from, int to, int copies, bool collate, bool reverse)
{
    // Pages 1 to 3 in 2 copies give 1 2 3 1 2 3 collated and 1 1 2 2 3 3 otherwise. The range is
    // reversed before it is copied, so the reverse orders are 3 2 1 3 2 1 and 3 3 2 2 1 1.
    std::vector<int> range;
    for (int page = from; page <= to; ++page)
        range.push_back(page);
    if (reverse)
        std::reverse(range.begin(), range.end());
    std::vector<int> order;
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            order.insert(order.end(), range.begin(), range.end());
    } else {
        for (int page : range)
            order.insert(order.end(), copies, page);
    }
    return order;
}

// The page set-up's margins in the printer's pixels.
QMargins PageMarginPixels(const QPageLayout &pageSetup, const TPrintTarget &printer)
{
    // Left and right use the horizontal resolution, top and bottom the vertical one, since the two
    // may differ.
    const QMarginsF margins = pageSetup.margins();
    const QPageLayout::Unit unit = pageSetup.units();
    return {MarginPixels(margins.left(), unit, printer.PixelsPerInchX()),
            MarginPixels(margins.top(), unit, printer.PixelsPerInchY()),
            MarginPixels(margins.right(), unit, printer.PixelsPerInchX()),
            MarginPixels(margins.bottom(), unit, printer.PixelsPerInchY())};
}

} // namespace

TJarnReportPrinterDrawer::TJarnReportPrinterDrawer(TPrintTarget &printer, IProcessUserMessage &messages,
                                                   const IJarnReportTextMeasurer *measurer)
    : TJarnReportDrawer(DeviceOf(printer, measurer), &messages), FPrinter(printer),
      FDevice(DeviceOf(printer, measurer))
{
}

// The place in the grid does not matter here: a page is shaped by the drawer's state at the moment
// it is made. A later change of orientation therefore leaves existing pages as they are.
std::unique_ptr<TJarnReportPage> TJarnReportPrinterDrawer::newPage(int, int)
{
    TJarnReportPrinterPageLayout layout;
    const QSize paper = PageSize(FOrientation);
    layout.PageWidth = paper.width();
    layout.PageHeight = paper.height();
    // While the bands are being measured their heights are not known yet, so the layout keeps its
    // default band heights.
    if (!FMeasuringBands) {
        layout.HeaderHeight = HeaderHeight(FOrientation);
        layout.FooterHeight = FooterHeight(FOrientation);
    }
    layout.MarginLeft = FPageMarginLeft;
    layout.MarginTop = FPageMarginTop;
    layout.MarginRight = FPageMarginRight;
    layout.MarginBottom = FPageMarginBottom;
    layout.Orientation = FOrientation;
    return std::make_unique<TJarnReportPrinterPage>(referenceDevice(), DrawingMode(), Watermarks(), layout);
}

void TJarnReportPrinterDrawer::setOrientation(TJarnReportPosition &, TJarnReportOrientation orientation)
{
    FOrientation = orientation;
    // Checked against the band heights of the new orientation, which is why both orientations are
    // measured before the body is laid out. During measuring these heights are still 0 and only
    // the margins count.
    checkMargins();
}

QString TJarnReportPrinterDrawer::ExpandLogicalFields(const QString &text) const
{
    const QString expanded = TJarnReportDrawer::ExpandLogicalFields(text);
    // Page fields are filled in only during the header and footer pass, when FCurPage and
    // FPageCount hold values for the page being drawn.
    return FPass == crpHeaderFooter ? ExpandPageFields(expanded, FCurPage, FPageCount) : expanded;
}

int TJarnReportPrinterDrawer::HeaderHeight(TJarnReportOrientation orientation) const
{
    return orientation == poLandscape ? FHeaderHeightLandscape : FHeaderHeightPortrait;
}

int TJarnReportPrinterDrawer::FooterHeight(TJarnReportOrientation orientation) const
{
    return orientation == poLandscape ? FFooterHeightLandscape : FFooterHeightPortrait;
}

QSize TJarnReportPrinterDrawer::PageSize(TJarnReportOrientation orientation) const
{
    return orientation == poLandscape ? QSize(FPageWidthLandscape, FPageHeightLandscape)
                                      : QSize(FPageWidthPortrait, FPageHeightPortrait);
}

TJarnReportOrientation TJarnReportPrinterDrawer::targetOrientation() const
{
    return FPrinter.Orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

// Must run before measuring and before the margin check, since both use the sizes set here. It
// also puts the orientation back to the target's, undoing a turn made by an earlier layout.
void TJarnReportPrinterDrawer::readPageSetUp(const QPageLayout &pageSetup)
{
    FDevice.PixelsPerInchX = FPrinter.PixelsPerInchX();
    FDevice.PixelsPerInchY = FPrinter.PixelsPerInchY();
    const QMargins margins = PageMarginPixels(pageSetup, FPrinter);
    FPageMarginLeft = margins.left();
    FPageMarginRight = margins.right();
    FPageMarginTop = margins.top();
    FPageMarginBottom = margins.bottom();
    const QSize portrait = FPrinter.PortraitPaperPixels();
    FPageWidthPortrait = portrait.width();
    FPageHeightPortrait = portrait.height();
    // Landscape paper is the portrait sheet with its sides swapped. The margins are not turned
    // with it: the left margin stays on the left in both orientations.
    FPageWidthLandscape = portrait.height();
    FPageHeightLandscape = portrait.width();
    // Heights from an earlier document must not count in the first margin check or while the new
    // bands are measured.
    FHeaderHeightPortrait = FFooterHeightPortrait = FHeaderHeightLandscape = FFooterHeightLandscape = 0;
    FOrientation = targetOrientation();
}

QSize TJarnReportPrinterDrawer::PrintableArea(const TPrintTarget &printer, const QPageLayout &pageSetup,
                                              QPageLayout::Orientation orientation)
{
    QSize paper = printer.PortraitPaperPixels();
    if (orientation == QPageLayout::Landscape)
        paper.transpose();
    const QMargins margins = PageMarginPixels(pageSetup, printer);
    return {paper.width() - margins.left() - margins.right(),
            paper.height() - margins.top() - margins.bottom()};
}

bool TJarnReportPrinterDrawer::marginsFit(TJarnReportOrientation orientation, int header, int footer) const
{
    const QSize paper = PageSize(orientation);
    // Summed in 64 bits so that very large margins or bands cannot overflow and appear to fit.
    const int64_t height = static_cast<int64_t>(FPageMarginTop) + FPageMarginBottom + header + footer;
    const int64_t width = static_cast<int64_t>(FPageMarginLeft) + FPageMarginRight;
    // Strictly less, so at least one pixel is left for the body. On paper 1000 high with margins
    // of 100 and 100 and a header of 400, a footer of 399 fits and one of 400 does not.
    return height < paper.height() && width < paper.width();
}

void TJarnReportPrinterDrawer::checkMargins() const
{
    if (!marginsFit(FOrientation, HeaderHeight(FOrientation), FooterHeight(FOrientation)))
        throw EInvalidPageMargins(QStringLiteral("Margins are too big for the page and Header / Footer size. "
                                                 "Please make them smaller and try again."));
}

// Lays the band out for real in measuring mode, reads how far down the drawing reached, and throws
// the trial pages away. It leaves FOrientation changed, so measureBands saves and restores it
// around its calls.
int TJarnReportPrinterDrawer::measureBand(TJarnReportDocumentObjectList &band, TJarnReportStyle *style,
                                          TJarnReportOrientation orientation)
{
    FOrientation = orientation;
    // An empty band takes no room. Margins that already fill the paper also give 0, without
    // attempting a layout; for the starting orientation, checkMargins is what reports them.
    if (band.Count() == 0 || !marginsFit(orientation, 0, 0))
        return 0;
    TJarnReportDrawDocumentAtPosition walk;
    walk.FPosition = beginPass(style, crmMeasuring);
    walk.DrawDocument(band);
    const int height = walk.FPosition.Page()->DrawingExtentY();
    discardPages();
    return height;
}

// Both orientations are measured because the body may turn its pages midway, and text wraps
// differently on the wider sheet.
void TJarnReportPrinterDrawer::measureBands(TJarnReportDocument &document, TJarnReportStyle *style)
{
    const TJarnReportOrientation current = FOrientation;
    FMeasuringBands = true;
    const int headerPortrait = measureBand(document.Header(), style, poPortrait);
    const int footerPortrait = measureBand(document.Footer(), style, poPortrait);
    const int headerLandscape = measureBand(document.Header(), style, poLandscape);
    const int footerLandscape = measureBand(document.Footer(), style, poLandscape);
    FMeasuringBands = false;
    // Stored only after all four measurements, so that the height of one band does not reduce the
    // room in which another is measured.
    FHeaderHeightPortrait = headerPortrait;
    FFooterHeightPortrait = footerPortrait;
    FHeaderHeightLandscape = headerLandscape;
    FFooterHeightLandscape = footerLandscape;
    FOrientation = current;
}

void TJarnReportPrinterDrawer::DrawDocument(TJarnReportDocument &document, TJarnReportStyle *style,
                                            const QPageLayout &PageSetup)
{
    // Until the body is laid out, there is nothing to print.
    setLayoutFailed(true);
    FLaidOut.reset();
    discardPages();
    FPass = crpInnerPage;
    readPageSetUp(PageSetup);
    // The band heights are 0 at this point, so this rejects margins that are too big by themselves
    // before measuring starts.
    checkMargins();
    measureBands(document, style);
    // The same check again, now with the measured header and footer. It covers the starting
    // orientation; the other one is checked in setOrientation if the body turns to it.
    checkMargins();

    FOrientation = targetOrientation();
    // Held in a local and stored only after the last pass. An exception or a failed body on the
    // way leaves FLaidOut empty, and LaidOut then answers false.
    const TLayoutBasis laidOut = basis(document, style, PageSetup);
    setDrawingMode(crmDrawing);
    layOutDocument(document, style);
    if (LayoutFailed())
        return;
    // Switches on the page fields for this pass only; the body was laid out without them.
    FPass = crpHeaderFooter;
    drawHeadersAndFooters(document);
    FPass = crpInnerPage;
    FLaidOut = laidOut;
}

bool TJarnReportPrinterDrawer::LaidOut(const TJarnReportDocument &document, const TJarnReportStyle *style,
                                       const QPageLayout &pageSetup) const
{
    // The document and the style are compared by address, not by content.
    return FLaidOut && *FLaidOut == basis(document, style, pageSetup);
}

TJarnReportPrinterDrawer::TLayoutBasis TJarnReportPrinterDrawer::basis(const TJarnReportDocument &document,
                                                                       const TJarnReportStyle *style,
                                                                       const QPageLayout &pageSetup) const
{
    return {&document,
            style,
            pageSetup,
            FPrinter.PixelsPerInchX(),
            FPrinter.PixelsPerInchY(),
            FPrinter.PortraitPaperPixels(),
            FPrinter.Orientation()};
}

// Overwrites the margins, paper sizes and band heights that existing pages were built with, so
// those pages and their basis are dropped first.
QSize TJarnReportPrinterDrawer::getDrawablePageSize(TJarnReportDocument &document, TJarnReportStyle *style,
                                                    const QPageLayout &PageSetup)
{
    FLaidOut.reset();
    discardPages();
    readPageSetUp(PageSetup);
    measureBands(document, style);
    const TJarnReportOrientation orientation = targetOrientation();
    const QSize paper = PageSize(orientation);
    // Paper of 5100 by 6600 with margins of 300 all round, a header of 200 and a footer of 100
    // leaves 4500 by 5700.
    return {paper.width() - FPageMarginLeft - FPageMarginRight,
            paper.height() - FPageMarginTop - FPageMarginBottom - FooterHeight(orientation) -
                HeaderHeight(orientation)};
}

int TJarnReportPrinterDrawer::MeasureHeight(TJarnReportDocumentObjectList &objects, TJarnReportStyle *style,
                                            const QPageLayout &pageSetup)
{
    FLaidOut.reset();
    discardPages();
    readPageSetUp(pageSetup);
    // Gives the trial page the whole area inside the margins, as for a header or footer, so the
    // result can be compared with band heights.
    FMeasuringBands = true;
    const int height = measureBand(objects, style, targetOrientation());
    FMeasuringBands = false;
    return height;
}

void TJarnReportPrinterDrawer::drawHeaderAndFooter(TJarnReportDocument &document,
                                                   TJarnReportPrinterPage &page)
{
    // The body is taken off the page here and put back below, shifted down by the header height,
    // so header and footer can be drawn in the page's own coordinates.
    const TJarnReportPageContent body = page.beginHeaderFooter(FCurPage);
    // Header and footer start from the default style, as they were measured.
    resetDrawingState();
    TJarnReportDrawDocumentAtPosition walk;
    walk.FPosition = TJarnReportPosition(this, 0, 0, 0, 0);
    walk.FPosition.activatePage();
    page.setStyle(State().Style);
    walk.DrawDocument(document.Header());

    // Style changes made by the header must not carry over into the footer.
    resetDrawingState();
    // The footer starts its own height above the bottom: at 5700 on a page 6000 high with a footer
    // of 300.
    walk.FPosition = TJarnReportPosition(this, 0, 0, 0, page.Height() - page.FooterHeight());
    walk.FPosition.activatePage();
    page.setStyle(State().Style);
    walk.DrawDocument(document.Footer());

    page.DrawPageContent(0, page.HeaderHeight(), body);
    // Once, over header, footer and body: stamping twice would darken it.
    page.drawWatermark();
    page.DeactivateCanvas();
}

void TJarnReportPrinterDrawer::drawHeadersAndFooters(TJarnReportDocument &document)
{
    // Counted before the pages leave the grid, which is empty afterwards.
    FPageCount = SequentialPageCount();
    // Every page is finished alone as page (0, 0) of an empty grid, so that a header or footer too large
    // for it cannot draw on another page; then all go back to their places.
    struct TPlacedPage
    {
        int Column;
        int Row;
        std::unique_ptr<TJarnReportPage> Page;
        bool Painted;
    };
    std::vector<TPlacedPage> pages;
    // Row by row, left to right, which fixes the page numbers. In a grid of 2 by 2 with the top
    // right page blank, the top left is 1, the bottom left 2 and the bottom right 3.
    for (int row = 0; row < PageGrid().PagesLong(); ++row)
        for (int column = 0; column < PageGrid().PagesWide(); ++column)
            if (const TJarnReportPage *page = getPage(column, row)) {
                const bool painted = !page->CanvasEmpty();
                pages.push_back({column, row, PageGrid().takePage(column, row), painted});
            }
    discardPages();

    FCurPage = 0;
    for (TPlacedPage &placed : pages) {
        // A blank page gets no header, footer or number, but it still returns to its place in the
        // grid.
        if (!placed.Painted)
            continue;
        ++FCurPage;
        // The reference stays valid while ownership moves into the grid and back, because only the
        // pointer moves, not the page.
        auto &page = static_cast<TJarnReportPrinterPage &>(*placed.Page);
        PageGrid().addPage(0, 0, std::move(placed.Page));
        drawHeaderAndFooter(document, page);
        placed.Page = PageGrid().takePage(0, 0);
        // Drops the extra pages that a header or footer running over the edge may have created.
        discardPages();
    }
    for (TPlacedPage &placed : pages)
        PageGrid().addPage(placed.Column, placed.Row, std::move(placed.Page));
    endPass();
}

TJarnReportPrinterPage *TJarnReportPrinterDrawer::getPrinterPage(int column, int row) const
{
    return dynamic_cast<TJarnReportPrinterPage *>(getPage(column, row));
}

TJarnReportPrinterPage *TJarnReportPrinterDrawer::getPrinterSequentialPage(int index) const
{
    return dynamic_cast<TJarnReportPrinterPage *>(getSequentialPage(index));
}

void TJarnReportPrinterDrawer::setTargetOrientation(TJarnReportOrientation orientation)
{
    QString reason;
    // A refusal is reported rather than raised, so the caller carries on with the orientation the
    // target has.
    if (!FPrinter.SetOrientation(QtOrientation(orientation), reason) && Messages())
        Messages()->processUserMessage(QString(), QStringLiteral("ResetDC failed, ") + reason, QString());
}

void TJarnReportPrinterDrawer::printPage(QPainter &painter, int number) const
{
    const TJarnReportPrinterPage &page = *getPrinterSequentialPage(number - 1);
    // Numbers start at 1 and the sequence at 0. The content keeps its own size and is only moved
    // in by the page's margins, since its coordinates begin inside them.
    const QSizeF size(page.Content().Size());
    ReplayPage(painter, page.Content(), QRectF(QPointF(page.PageMarginLeft(), page.PageMarginTop()), size));
}

bool TJarnReportPrinterDrawer::Print(bool PrintSafe, int FromPage, int ToPage, int Copies, bool Collate,
                                     bool Reverse)
{
    FPrintSafe = PrintSafe;
    const int count = SequentialPageCount();
    if (LayoutFailed() || count == 0)
        return false;
    // With 5 pages, -1 to -1 prints 1 to 5 and 3 to 9 prints 3 to 5, while 6 to -1 is empty and
    // prints nothing.
    const int from = FromPage == -1 ? 1 : std::max(1, FromPage);
    const int to = ToPage == -1 || ToPage > count ? count : ToPage;
    if (from > to)
        return false;
    const std::vector<int> order = PrintOrder(from, to, std::max(1, Copies), Collate, Reverse);

    // A job still running on the target is given up before this one starts.
    if (FPrinter.Printing())
        FPrinter.Abort();
    FPrintedSafe = FPrintSafe;
    // Put back on both ways out below. The target's orientation is part of the layout basis, so a
    // job ending on a turned page would otherwise make LaidOut reject pages that are still good.
    const QPageLayout::Orientation original = FPrinter.Orientation();
    const auto orientationOf = [this](int number) {
        return getPrinterSequentialPage(number - 1)->Orientation();
    };
    // Set before the job begins, because the first sheet starts with it and gets no NewPage call.
    setTargetOrientation(orientationOf(order.front()));
    QPainter painter;
    if (!FPrinter.BeginJob(painter)) {
        QString unused;
        FPrinter.SetOrientation(original, unused);
        if (Messages())
            Messages()->processUserMessage(
                QString(),
                QStringLiteral("The report could not be printed: the printer or the "
                               "file did not accept the job."),
                QString());
        return false;
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0) {
            // The orientation has to be in place before NewPage starts the sheet it applies to.
            setTargetOrientation(orientationOf(order[k]));
            FPrinter.NewPage();
        }
        printPage(painter, order[k]);
    }
    FPrinter.EndJob(painter);
    // The pages have been sent by now, so a refusal to turn back is not reported and does not
    // change the answer.
    QString unused;
    FPrinter.SetOrientation(original, unused);
    return true;
}
