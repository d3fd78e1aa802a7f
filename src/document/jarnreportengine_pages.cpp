/*
 * Records what is painted on a page as segments and answers the length questions of the layout,
 * for screen and paper. A page has no canvas until its first activation, and then switches between
 * active and inactive without losing content. Painting opens a QPainter when first needed, texts
 * wait beside it, and closeSegment turns both into one segment, so that whatever is added next
 * lies on top. Outside drawing mode nothing is recorded by the painting calls. Screen pages add
 * hit testing for mouse events, and printer pages add a body area with fixed limits.
 */
#include "document/jarnreportengine_pages.h"

#include "document/jarnreportengine_cells.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/reportpainting.h"
#include "foundation/jarnsysutils.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

// Dividing by 2.54 turns a density per inch into one per centimetre: 96 gives about 37.8.
float PixelsPerCentimetre(double pixelsPerInch)
{
    // Pixels per inch / 2.54.
    return static_cast<float>(CentimetresToInches(pixelsPerInch));
}

} // namespace

TJarnReportPage::TJarnReportPage(const TJarnReportReferenceDevice &device, TJarnReportMode mode,
                                 const TJarnReportWatermarks &watermarks)
    : FDevice(device), FWatermarks(watermarks), FDrawingMode(mode)
{
    // The resolution is known from the start, so lengths come out right also on a page not drawn on yet.
    FPixelsPerInchH = static_cast<float>(device.PixelsPerInchX);
    FPixelsPerInchV = static_cast<float>(device.PixelsPerInchY);
    FPixelsPerCMH = PixelsPerCentimetre(FPixelsPerInchH);
    FPixelsPerCMV = PixelsPerCentimetre(FPixelsPerInchV);
    // The resolution is stamped on before the font is made, just as setFont does, so that a later
    // request for the same font compares equal. setFont itself demands an active page, hence
    // setQtFont.
    FFont.PixelsPerInch = RoundInt(FPixelsPerInchV);
    setQtFont(FFont.QtFont());
    FPen = QtPen(TPenValues());
    FBrush = TJarnReportBrush().QtBrush();
}

TJarnReportPage::~TJarnReportPage() = default;

void TJarnReportPage::createCanvas()
{
    // Ends any open painter before its content is replaced.
    closeSegment();
    FContent = TJarnReportPageContent(QSize(getMetafileWidth(), getMetafileHeight()), FPixelsPerInchH,
                                      FPixelsPerInchV);
}

void TJarnReportPage::initialiseCanvas()
{
    FPixelsPerInchH = static_cast<float>(referenceDevice().PixelsPerInchX);
    FPixelsPerInchV = static_cast<float>(referenceDevice().PixelsPerInchY);
    FPixelsPerCMH = PixelsPerCentimetre(FPixelsPerInchH);
    FPixelsPerCMV = PixelsPerCentimetre(FPixelsPerInchV);
    // The content is stamped with the resolution, so the densities above have to be set by now.
    createCanvas();
    FPageMode = crpmCanvasActive;
}

void TJarnReportPage::ActivateCanvas()
{
    switch (FPageMode) {
    // Content is created on the first activation only; a later one keeps what has been recorded.
    case crpmMetafileNil:
        initialiseCanvas();
        break;
    case crpmCanvasInactive:
        // The next thing painted opens a new segment with the page's clip and style; nothing is replayed.
        FPageMode = crpmCanvasActive;
        break;
    case crpmCanvasActive:
        break;
    default:
        throw EUnknownType(QStringLiteral("Unknown Page mode: ") + QString::number(FPageMode));
    }
}

void TJarnReportPage::DeactivateCanvas()
{
    // A page that was never activated keeps its mode, so its first activation still creates the
    // content.
    if (FPageMode != crpmCanvasActive)
        return;
    closeSegment();
    FPageMode = crpmCanvasInactive;
}

TJarnReportPageContent TJarnReportPage::replaceContent()
{
    // Writes what is pending into the old content before that is moved out. Font, pen and brush
    // stay and carry over to the new content.
    DeactivateCanvas();
    TJarnReportPageContent old = std::move(FContent);
    createCanvas();
    FPageMode = crpmCanvasActive;
    return old;
}

void TJarnReportPage::closeSegment()
{
    // Either part may be missing: texts alone give a segment with an empty picture, and a painter
    // alone gives one without texts.
    if (!FCanvas && FSegmentTexts.empty())
        return;
    QPicture picture;
    if (FCanvas) {
        // The recording is complete only once the painter has ended, and the painter has to go
        // before the picture it paints on.
        FCanvas->end();
        FCanvas.reset();
        picture = *FSegment;
        FSegment.reset();
    }
    FContent.AddPicture(picture, FSegmentClip, std::move(FSegmentTexts));
    // A moved-from vector need not be empty, and emptiness is what tells that no texts are
    // pending.
    FSegmentTexts.clear();
}

void TJarnReportPage::requireActive(const char *operation) const
{
    if (FPageMode != crpmCanvasActive)
        throw EPageNotActive(
            QStringLiteral("TJarnReportPage.%1: Page not active.").arg(QLatin1String(operation)));
}

QPainter &TJarnReportPage::canvas(const char *operation)
{
    requireActive(operation);
    // What is painted after texts must stay on top of them, so it starts a segment of its own.
    if (!FSegmentTexts.empty())
        closeSegment();
    // Both objects stay local until begin succeeds, so a failure leaves the page without a
    // half-open canvas.
    if (!FCanvas) {
        auto segment = std::make_unique<QPicture>();
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(segment.get()))
            throw EOutOfMemory(QStringLiteral("Not enough memory to Create this page"));
        // A new picture starts with the painter's defaults, so the current attributes are handed
        // over each time.
        painter->setFont(FQtFont);
        painter->setPen(FPen);
        painter->setBrush(FBrush);
        FSegment = std::move(segment);
        FCanvas = std::move(painter);
        // The clip is fixed for the whole segment when it opens. Code that changes FClip has to
        // close the segment first, as beginHeaderFooter does by deactivating the page.
        FSegmentClip = FClip;
    }
    return *FCanvas;
}

void TJarnReportPage::setStyle(const TJarnReportDrawerStyle &style)
{
    setBrush(style.Brush);
    setPen(style.Pen);
    setFont(style.TextStyle.Font);
}

void TJarnReportPage::setBrush(const TJarnReportBrush &brush)
{
    requireActive("setBrush");
    // Bitmaps are compared by cache key, not by pixels. Equal images loaded separately count as
    // different, which costs no more than making the brush again.
    if (brush.Color != FBrushValues.Color || brush.Style != FBrushValues.Style ||
        brush.Bitmap.cacheKey() != FBrushValues.Bitmap.cacheKey()) {
        FBrushValues = brush;
        FBrush = brush.QtBrush();
    }
    // With no painter open nothing is lost, as canvas() gives FBrush to the next one.
    if (FCanvas)
        FCanvas->setBrush(FBrush);
}

void TJarnReportPage::setPen(const TPenValues &pen)
{
    requireActive("setPen");
    if (pen.Color != FPenValues.Color || pen.Width != FPenValues.Width || pen.Style != FPenValues.Style ||
        pen.Mode != FPenValues.Mode) {
        FPenValues = pen;
        FPen = QtPen(pen);
    }
    if (FCanvas)
        FCanvas->setPen(FPen);
}

void TJarnReportPage::setFont(const TJarnReportFont &font)
{
    requireActive("setFont");
    TJarnReportFont next = font;
    // Fonts are compared at this page's resolution, whatever resolution the caller's font carries.
    next.PixelsPerInch = RoundInt(FPixelsPerInchV);
    // Styles set the font of every cell: making the same font and its metrics again is most of a layout's
    // cost. The painter takes it again, as a picture records each font set.
    if (next == FFont) {
        if (FCanvas)
            FCanvas->setFont(FQtFont);
        return;
    }
    FFont = std::move(next);
    // Recently made fonts are kept with their metrics, so a report that alternates between a few
    // styles does not measure them again.
    for (const TMadeFont &made : FMadeFonts)
        if (made.Font == FFont) {
            FQtFont = made.QtFont;
            FTextAscent = made.Ascent;
            FTextLineHeight = made.LineHeight;
            if (FCanvas)
                FCanvas->setFont(FQtFont);
            return;
        }
    setQtFont(FFont.QtFont());
    // The font made earliest is dropped, even if it was used a moment ago, since a hit does not
    // reorder the list. The ninth font pushes out the first.
    if (FMadeFonts.size() >= 8)
        FMadeFonts.erase(FMadeFonts.begin());
    FMadeFonts.push_back({FFont, FQtFont, FTextAscent, FTextLineHeight});
}

void TJarnReportPage::setQtFont(const QFont &font)
{
    FQtFont = font;
    const QFontMetricsF metrics(font);
    FTextAscent = metrics.ascent();
    // The ascent stays fractional for placing the baseline, while the height is rounded up so that
    // the area holds the whole line: 11.2 + 3.1 gives 15.
    FTextLineHeight = qCeil(metrics.ascent() + metrics.descent());
    if (FCanvas)
        FCanvas->setFont(FQtFont);
}

int TJarnReportPage::centimetresToPixelsH(long double cm) const
{
    // At 96 pixels per inch 2.5 cm is 94.49 pixels, which gives 94.
    return RoundInt(cm * FPixelsPerCMH);
}

int TJarnReportPage::centimetresToPixelsV(long double cm) const
{
    return RoundInt(cm * FPixelsPerCMV);
}

// Height comes before width in the parameters, unlike in Qt's rectangles.
void TJarnReportPage::Rectangle(int x, int y, int height, int width)
{
    if (FDrawingMode != crmDrawing)
        return;
    // Taken before the size check, so an inactive page raises an error for an empty rectangle too,
    // and such a rectangle still clears FCanvasEmpty.
    QPainter &painter = canvas("Rectangle");
    FCanvasEmpty = false;
    if (width <= 0 || height <= 0)
        return;
    // The pen runs along the inside of the rectangle, so it covers exactly width x height pixels as the
    // platform's rectangles did; a rectangle no wider than the pen is all pen.
    const qreal pen = FPen.style() == Qt::NoPen ? 0 : FPen.widthF();
    if (pen > 0 && (width <= pen || height <= pen)) {
        // The saved state puts the painter's pen and brush back in step with FPen and FBrush.
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(FPen.color());
        painter.drawRect(QRectF(x, y, width, height));
        painter.restore();
        return;
    }
    // Qt strokes along the centre of the line, so the outline moves in by half a pen. A rectangle
    // of 100 x 50 at (10, 10) with a pen of 2 is drawn at (11, 11) as 98 x 48, and the stroke adds
    // one pixel on each side.
    painter.drawRect(QRectF(x + pen / 2, y + pen / 2, width - pen, height - pen));
}

void TJarnReportPage::addGraphic(const std::shared_ptr<const TJarnReportGraphic> &graphic,
                                 const QRect &target)
{
    // Checked before the drawing mode, so a measuring pass raises the same error as a drawing
    // pass.
    requireActive("DrawGraphic");
    if (FDrawingMode != crmDrawing || !graphic)
        return;
    FCanvasEmpty = false;
    // What was painted so far becomes a segment below the graphic, and the next painting opens one
    // above it.
    closeSegment();
    FContent.AddGraphic(graphic, target, FClip);
}

void TJarnReportPage::DrawGraphic(int x, int y, const std::shared_ptr<const TJarnReportGraphic> &graphic)
{
    // The graphic is tested here as well because its size is read before addGraphic can test it.
    // Its own pixels are taken one for one as page pixels.
    if (graphic)
        addGraphic(graphic, QRect(QPoint(x, y), graphic->Size()));
}

void TJarnReportPage::StretchDrawGraphic(int x, int y,
                                         const std::shared_ptr<const TJarnReportGraphic> &graphic, int height,
                                         int width)
{
    addGraphic(graphic, QRect(x, y, width, height));
}

void TJarnReportPage::DrawPageContent(int x, int y, const TJarnReportPageContent &content)
{
    requireActive("DrawPageContent");
    if (FDrawingMode != crmDrawing || content.Empty())
        return;
    FCanvasEmpty = false;
    closeSegment();
    // The appended segments bring their own clips, shifted with them; this page's FClip is not
    // applied.
    FContent.Append(content, QPoint(x, y));
}

void TJarnReportPage::DrawBitmapSection(const QRect &source, const QRect &destination, const QImage &bitmap)
{
    if (bitmap.isNull())
        throw EOutOfMemory(QStringLiteral("Unable to draw bitmap - probably due to insufficient memory."));
    // Cleared while measuring too, whereas Rectangle and TextOut return before this point in that
    // mode.
    FCanvasEmpty = false;
    if (FDrawingMode == crmDrawing)
        canvas("DrawBitmapSection").drawImage(QRectF(destination), bitmap, QRectF(source));
}

void TJarnReportPage::TextOut(int x, int y, const QString &text)
{
    if (FDrawingMode != crmDrawing)
        return;
    requireActive("TextOut");
    FCanvasEmpty = false;
    // The background goes through canvas(), which closes a segment with pending texts. It
    // therefore covers earlier texts but stays below this one, which is painted after the picture.
    if (FBrush.style() != Qt::NoBrush)
        canvas("TextOut").fillRect(QRect(QPoint(x, y), TextSize(text)), FBrush);
    // A segment that starts with a text has no painter to fix its clip, so that happens here.
    // Later texts keep the clip the segment began with.
    if (!FCanvas && FSegmentTexts.empty())
        FSegmentClip = FClip;
    // No wider than an em a character.
    const QRect area(x, y, CheckedMul(static_cast<int>(text.size()), std::max(1, FQtFont.pixelSize())),
                     FTextLineHeight);
    // y is the top of the text but painting needs the baseline: y = 100 with an ascent of 11.5
    // gives 111.5.
    FSegmentTexts.push_back({QPointF(x, y + FTextAscent), text, FQtFont, ColorFromTColor(FFont.Color), area});
}

QSize TJarnReportPage::TextSize(const QString &text) const
{
    return FDevice.Measurer->TextSize(FQtFont, text);
}

int TJarnReportPage::FontHeight() const
{
    return FDevice.Measurer->FontHeight(FQtFont);
}

void TJarnReportPage::drawWatermark()
{
    // Before the first activation there is no content size to choose a watermark by.
    if (FPageMode == crpmMetafileNil)
        return;
    const QSize size = FContent.Size();
    const TJarnReportWatermark *watermark = FWatermarks.choose(size.width(), size.height());
    if (!watermark)
        return;
    closeSegment();
    FCanvasEmpty = false;
    // It lies over whatever is already recorded and under what follows, so the moment of the call
    // decides the layering. The null clip frees it from FClip.
    FContent.AddGraphic(std::make_shared<TJarnReportWatermarkGraphic>(watermark->Mask()),
                        QRect(QPoint(0, 0), size), QRect());
}

QImage TJarnReportPage::getPageAsGIF()
{
    if (FPageMode == crpmMetafileNil)
        throw EJarnReportException(
            QStringLiteral("Trying to access page as GIF before it has been Created."));
    // Pending painting would be missing from the replay otherwise. The page stays active, and
    // later painting opens a new segment.
    closeSegment();
    if (FContent.Size().isEmpty())
        return QImage();
    QImage image(FContent.Size(), QImage::Format_ARGB32_Premultiplied);
    // Qt wants dots per metre: 96 per inch is 37.795 per centimetre and becomes 3780.
    image.setDotsPerMeterX(qRound(FPixelsPerCMH * 100));
    image.setDotsPerMeterY(qRound(FPixelsPerCMV * 100));
    // A new QImage holds undefined pixels, so the paper has to be filled in first.
    image.fill(Qt::white);
    QPainter painter(&image);
    ReplayPage(painter, FContent, QRectF(QPointF(0, 0), QSizeF(FContent.Size())));
    return image;
}

// Screen page

TJarnReportScreenPage::TJarnReportScreenPage(const TJarnReportReferenceDevice &device, TJarnReportMode mode,
                                             const TJarnReportWatermarks &watermarks, int approxWidth,
                                             int approxHeight)
    : TJarnReportPage(device, mode, watermarks), FApproxHeight(approxHeight), FApproxWidth(approxWidth)
{
}

void TJarnReportScreenPage::addCell(TJarnReportCell *cell)
{
    // The order of adding matters: where cells overlap, the mouse finds the one added first.
    FCells.Add(cell);
}

int TJarnReportScreenPage::remainingWidth(int x) const
{
    // Past the approximate width nothing remains: a width of 800 and x = 850 give 0, not -50.
    return std::max(0, FApproxWidth - x);
}

int TJarnReportScreenPage::remainingHeight(int y) const
{
    return std::max(0, FApproxHeight - y);
}

int TJarnReportScreenPage::percentageHeight(long double fraction) const
{
    return RoundInt(FApproxHeight * fraction);
}

int TJarnReportScreenPage::percentageWidth(long double fraction) const
{
    return RoundInt(FApproxWidth * fraction);
}

void TJarnReportScreenPage::setApproxSize(int width, int height)
{
    FApproxWidth = width;
    FApproxHeight = height;
    // Recorded segments stay where they are; a watermark drawn later is chosen and stretched for
    // the new size.
    FContent.setSize(QSize(width, height));
}

void TJarnReportScreenPage::positionWinControls(int parentX, int parentY, QObject *parent)
{
    // Cells without a control at the moment are passed over. Cell positions are relative to the
    // page, so a cell at (40, 25) on a page at (10, 100) is placed at (50, 125).
    for (TJarnReportWinControlScreenCell *cell : FControlsList)
        if (cell->WinControl())
            cell->WinControl()->place(parent, parentX + cell->X(), parentY + cell->Y());
}

void TJarnReportScreenPage::freeWinControls()
{
    for (TJarnReportWinControlScreenCell *cell : FControlsList)
        cell->freeWinControl();
}

void TJarnReportScreenPage::visibleWinControls(bool visible)
{
    for (TJarnReportWinControlScreenCell *cell : FControlsList)
        if (cell->WinControl())
            cell->WinControl()->setVisible(visible);
}

void TJarnReportScreenPage::enableWinControls(bool enabled)
{
    for (TJarnReportWinControlScreenCell *cell : FControlsList)
        if (cell->WinControl())
            cell->WinControl()->setEnabled(enabled);
}

namespace {

// A null cell is allowed, which lets the callers below handle a point outside every cell without a
// test of their own.
TMouseEvents *EventsOf(TJarnReportCell *cell)
{
    return cell ? cell->MouseEvents() : nullptr;
}

} // namespace

TJarnReportCell *TJarnReportScreenPage::findMouseDisplayObjectAtPosition(int x, int y)
{
    TJarnReportCell *found = nullptr;
    for (int i = 0; i < FCells.Count() && !found; ++i) {
        TJarnReportCell *cell = FCells.getByIndex(i);
        // Both edges count as inside: a cell at 10 with width 20 is hit from 10 to 30. On an edge
        // shared by two cells the one added first wins.
        if (cell->Left() <= x && x <= cell->Left() + cell->Width() && cell->Top() <= y &&
            y <= cell->Top() + cell->Height())
            found = cell;
    }
    // Leave is sent before enter, and FMouseCell changes between the two, so each handler runs
    // while its own cell is the current one.
    if (found != FMouseCell) {
        if (TMouseEvents *events = EventsOf(FMouseCell); events && events->OnMouseLeave)
            events->OnMouseLeave(FMouseCell);
        FMouseCell = found;
        if (TMouseEvents *events = EventsOf(FMouseCell); events && events->OnMouseEnter)
            events->OnMouseEnter(FMouseCell);
    }
    return found;
}

void TJarnReportScreenPage::Click()
{
    // A click carries no point, so it goes to the cell found by the last event that had one.
    if (TMouseEvents *events = EventsOf(FMouseCell); events && events->OnClick)
        events->OnClick(FMouseCell);
}

void TJarnReportScreenPage::DblClick()
{
    if (TMouseEvents *events = EventsOf(FMouseCell); events && events->OnDblClick)
        events->OnDblClick(FMouseCell);
}

void TJarnReportScreenPage::MouseLeave()
{
    if (TMouseEvents *events = EventsOf(FMouseCell); events && events->OnMouseLeave)
        events->OnMouseLeave(FMouseCell);
}

void TJarnReportScreenPage::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // Finding the cell may itself send leave and enter before the press. Events are null when no
    // cell is hit, so cell is used only when there is one: a press at x = 55 on a cell at 40
    // reports 15.
    TJarnReportCell *cell = findMouseDisplayObjectAtPosition(x, y);
    if (TMouseEvents *events = EventsOf(cell); events && events->OnMouseDown)
        events->OnMouseDown(cell, button, shift, x - cell->Left(), y - cell->Top());
}

void TJarnReportScreenPage::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    TJarnReportCell *cell = findMouseDisplayObjectAtPosition(x, y);
    if (TMouseEvents *events = EventsOf(cell); events && events->OnMouseUp)
        events->OnMouseUp(cell, button, shift, x - cell->Left(), y - cell->Top());
}

void TJarnReportScreenPage::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    TJarnReportCell *cell = findMouseDisplayObjectAtPosition(x, y);
    if (TMouseEvents *events = EventsOf(cell); events && events->OnMouseMove)
        events->OnMouseMove(cell, shift, x - cell->Left(), y - cell->Top());
}

void TJarnReportScreenPage::MouseWheel(Qt::KeyboardModifiers shift, int wheelDelta, const QPoint &mousePos,
                                       bool &handled)
{
    TJarnReportCell *cell = findMouseDisplayObjectAtPosition(mousePos.x(), mousePos.y());
    // Without a handler, handled keeps the value the caller gave it.
    if (TMouseEvents *events = EventsOf(cell); events && events->OnMouseWheel)
        events->OnMouseWheel(cell, shift, wheelDelta, mousePos - QPoint(cell->Left(), cell->Top()), handled);
}

void TJarnReportScreenPage::MouseWheelDown(Qt::KeyboardModifiers shift, const QPoint &mousePos, bool &handled)
{
    TJarnReportCell *cell = findMouseDisplayObjectAtPosition(mousePos.x(), mousePos.y());
    if (TMouseEvents *events = EventsOf(cell); events && events->OnMouseWheelDown)
        events->OnMouseWheelDown(cell, shift, mousePos - QPoint(cell->Left(), cell->Top()), handled);
}

void TJarnReportScreenPage::MouseWheelUp(Qt::KeyboardModifiers shift, const QPoint &mousePos, bool &handled)
{
    TJarnReportCell *cell = findMouseDisplayObjectAtPosition(mousePos.x(), mousePos.y());
    if (TMouseEvents *events = EventsOf(cell); events && events->OnMouseWheelUp)
        events->OnMouseWheelUp(cell, shift, mousePos - QPoint(cell->Left(), cell->Top()), handled);
}

// Printer page

TJarnReportPrinterPage::TJarnReportPrinterPage(const TJarnReportReferenceDevice &device, TJarnReportMode mode,
                                               const TJarnReportWatermarks &watermarks,
                                               const TJarnReportPrinterPageLayout &layout)
    : TJarnReportPage(device, mode, watermarks), FPageWidth(layout.PageWidth), FPageHeight(layout.PageHeight),
      FWidth(layout.PageWidth - layout.MarginLeft - layout.MarginRight),
      FHeight(layout.PageHeight - layout.HeaderHeight - layout.FooterHeight - layout.MarginTop -
              layout.MarginBottom),
      FHeaderHeight(layout.HeaderHeight), FFooterHeight(layout.FooterHeight),
      FPageMarginLeft(layout.MarginLeft), FPageMarginTop(layout.MarginTop),
      FPageMarginRight(layout.MarginRight), FPageMarginBottom(layout.MarginBottom),
      FOrientation(layout.Orientation)
{
}

void TJarnReportPrinterPage::initialiseCanvas()
{
    TJarnReportPage::initialiseCanvas();
    // Set before anything can be painted, since a segment takes its clip when it opens. With a
    // page height of 1000, margins of 40 and 40, a header of 50 and a footer of 30, the body is
    // 840 high.
    FClip = QRect(0, 0, FWidth, FHeight);
}

int TJarnReportPrinterPage::percentageHeight(long double fraction) const
{
    return RoundInt(FHeight * fraction);
}

int TJarnReportPrinterPage::percentageWidth(long double fraction) const
{
    return RoundInt(FWidth * fraction);
}

bool TJarnReportPrinterPage::offPageWidth(int x, int dx) const
{
    // Added in 64 bits, so a huge dx cannot overflow. Ending exactly on the edge still fits: with
    // a width of 500, 400 + 100 is on the page and 400 + 101 is off it.
    const int64_t to = static_cast<int64_t>(x) + dx;
    return to > FWidth || to < 0;
}

bool TJarnReportPrinterPage::offPageHeight(int y, int dy) const
{
    const int64_t to = static_cast<int64_t>(y) + dy;
    return to > FHeight || to < 0;
}

TJarnReportPageContent TJarnReportPrinterPage::beginHeaderFooter(int pageNumber)
{
    FPageIndex = pageNumber;
    if (PageMode() == crpmMetafileNil)
        throw EHeaderFooterError(
            QStringLiteral("Trying to draw header and footer for a page with no metafile."));
    // Closes the body's last segment while FClip is still the body's.
    DeactivateCanvas();
    // Header and footer heights are no longer taken off, so the body height of 840 in the example
    // above becomes 920. Percentages and off-page tests use this larger area from here on.
    FWidth = FPageWidth - FPageMarginLeft - FPageMarginRight;
    FHeight = FPageHeight - FPageMarginTop - FPageMarginBottom;
    FClip = QRect(0, 0, FWidth, FHeight);
    // The caller receives the body and has to put it back; the page itself is now active and
    // empty.
    return replaceContent();
}
