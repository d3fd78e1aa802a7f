/*
 * Shows the recorded pages of a page printer as a sheet of paper that can be scrolled and zoomed.
 * The preview owns the printer and its progress dialog; the paint box inside the scroll area
 * passes its paint events back to Paint. A new zoom, page number or printer layout goes through
 * LayOut, which sizes the paint box and sets the scroll bars, and then Invalidate, which repaints
 * unless BeginUpdate holds it. Sizes are converted from printer pixels to screen pixels before the
 * zoom applies.
 */
#include "document/ui/pageprnt_preview.h"

#include "document/reportpainting.h"
#include "document/ui/pageprnt_progress.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

// The paint box of the preview: it paints what the preview says, where the viewport shows it.
class TPagePrinterPaintBox : public QWidget
{
public:
    explicit TPagePrinterPaintBox(TPagePrinterPreview &preview) : FPreview(preview) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // The clip has to be set explicitly: Paint and ReplayPicture read it from the painter, and
        // without one the gradient would find an empty area and paint nothing.
        painter.setClipRect(event->rect());
        FPreview.Paint(painter);
    }

private:
    TPagePrinterPreview &FPreview;
};

namespace {

constexpr int MinimumZoom = 1;
constexpr int MaximumZoom = 1000;

// A zoom worked out from the window's size: a small or hidden window must not give a negative or huge one.
int ClampedZoom(double percent)
{
    // Written as a negation so that NaN, which 0 / 0 gives, also ends at the minimum.
    if (!(percent >= MinimumZoom))
        return MinimumZoom;
    // Limited before the cast, since converting a double too large for int is undefined.
    return static_cast<int>(std::min<double>(percent, MaximumZoom));
}

// GDI's Rectangle(left, top, right, bottom): the outline and the fill leave out column right and row bottom.
QRect GdiRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Row 0 has the first colour and the last row the second: from 0 to 200 over 101 rows, row 50 gets
// 100. A single row takes the second colour, which avoids dividing by zero.
QColor Blend(const QColor &from, const QColor &to, int row, int rows)
{
    const auto channel = [&](int a, int b) { return rows <= 1 ? b : a + (b - a) * row / (rows - 1); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

} // namespace

TPagePrinterPreview::TPagePrinterPreview(QWidget *parent)
    : QScrollArea(parent), FPagePrinter(std::make_unique<TPagePrinter>()),
      FPaintBox(new TPagePrinterPaintBox(*this)), FShadowColor(palette().color(QPalette::Dark)),
      FColor(palette().color(QPalette::Window))
{
    FProgress = std::make_unique<TPagePrinterProgressDialog>(*FPagePrinter, this);
    FPagePrinter->setProgress(FProgress.get());
    setWidget(FPaintBox);
    // LayOut decides the paint box's size, so the scroll area must not stretch it.
    setWidgetResizable(false);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    // New pages send the preview back to the first page, while a change of layout keeps the page
    // number.
    connect(FPagePrinter.get(), &TPagePrinter::pagesChanged, this, [this] { PagesChanged(); });
    connect(FPagePrinter.get(), &TPagePrinter::layoutChanged, this, [this] {
        LayOut();
        Invalidate();
    });
    LayOut();
}

TPagePrinterPreview::~TPagePrinterPreview()
{
    // The printer was given a plain pointer to the dialog; it is cleared before either of them is
    // destroyed.
    FPagePrinter->setProgress(nullptr);
}

void TPagePrinterPreview::setZoomPercent(int value)
{
    // Values out of range are moved to the nearest limit without an error, unlike those in
    // setPageNumber.
    FZoomPercent = std::clamp(value, MinimumZoom, MaximumZoom);
    LayOut();
    Invalidate();
}

void TPagePrinterPreview::setZoomLocation(TZoomLocation value)
{
    FZoomLocation = value;
    LayOut();
}

void TPagePrinterPreview::setShadowColor(const QColor &value)
{
    FShadowColor = value;
    Invalidate();
}

void TPagePrinterPreview::setShadowOffset(unsigned value)
{
    FShadowOffset = value;
    LayOut();
    Invalidate();
}

void TPagePrinterPreview::setShowMargins(bool value)
{
    FShowMargins = value;
    Invalidate();
}

void TPagePrinterPreview::setGradientBackground(bool value)
{
    FGradientBackground = value;
    Invalidate();
}

void TPagePrinterPreview::setColor(const QColor &value)
{
    FColor = value;
    Invalidate();
}

// Pages count from 1, and a number out of range throws while there are pages. Without pages any
// value becomes 0, which shows a blank sheet.
void TPagePrinterPreview::setPageNumber(int value)
{
    if (value >= 1 && value <= PageCount()) {
        FPageNumber = value;
    } else if (PageCount() > 0) {
        throw EPagePrinter(QStringLiteral("PageNumber must be between 1 and ") +
                           QString::number(PageCount()));
    } else {
        FPageNumber = 0;
    }
    LayOut();
    Invalidate();
}

// Calls nest: only the first one stops the painting, and only the matching last EndUpdate resumes
// it.
void TPagePrinterPreview::BeginUpdate()
{
    // Held updates also hold the repaints that resizing the paint box would bring.
    if (FUpdateCount++ == 0)
        FPaintBox->setUpdatesEnabled(false);
}

void TPagePrinterPreview::EndUpdate()
{
    // An EndUpdate too many must not drive the counter below zero, or the next BeginUpdate would
    // not hold anything.
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount == 0) {
        FPaintBox->setUpdatesEnabled(true);
        FPaintBox->update();
    }
}

void TPagePrinterPreview::Invalidate()
{
    if (FUpdateCount == 0)
        FPaintBox->update();
}

void TPagePrinterPreview::PagesChanged()
{
    FPageNumber = PageCount() > 0 ? 1 : 0;
    LayOut();
    Invalidate();
}

// Sizes

double TPagePrinterPreview::RatioH() const
{
    // Without a usable printer PhysicalPixels already counts in screen pixels, so there is nothing
    // to convert.
    if (!FPagePrinter->PrinterUsable())
        return 1;
    // A 600 dpi printer on a 96 dpi screen gives 6.25 printer pixels for each screen pixel.
    return static_cast<double>(FPagePrinter->PixelsPerInchX()) / FPaintBox->logicalDpiX();
}

double TPagePrinterPreview::RatioV() const
{
    if (!FPagePrinter->PrinterUsable())
        return 1;
    return static_cast<double>(FPagePrinter->PixelsPerInchY()) / FPaintBox->logicalDpiY();
}

QSize TPagePrinterPreview::PhysicalPixels() const
{
    if (FPagePrinter->PrinterUsable())
        return FPagePrinter->PhysicalPagePixels();
    // Measure units in an inch; units other than millimetres are taken as inches. A width of 210
    // mm at 96 dpi becomes 794 pixels.
    const double perInch = FPagePrinter->MeasureUnit() == muMillimeters ? 25.4 : 1;
    return {RoundInt(FPagePrinter->PhysicalPageWidth() / perInch * FPaintBox->logicalDpiX()),
            RoundInt(FPagePrinter->PhysicalPageHeight() / perInch * FPaintBox->logicalDpiY())};
}

int TPagePrinterPreview::PreviewPixelsH(double length) const
{
    const double perInch = FPagePrinter->MeasureUnit() == muMillimeters ? 25.4 : 1;
    // Rounded to whole screen pixels first and zoomed afterwards: 25.4 mm are 96 pixels at 96 dpi,
    // and 48 at 50 percent.
    const int screen = RoundInt(length / perInch * FPaintBox->logicalDpiX());
    return RoundInt(static_cast<long double>(screen) * FZoomPercent / 100);
}

int TPagePrinterPreview::PreviewPixelsV(double length) const
{
    const double perInch = FPagePrinter->MeasureUnit() == muMillimeters ? 25.4 : 1;
    const int screen = RoundInt(length / perInch * FPaintBox->logicalDpiY());
    return RoundInt(static_cast<long double>(screen) * FZoomPercent / 100);
}

QSize TPagePrinterPreview::PreviewPageSize() const
{
    const QSize physical = PhysicalPixels();
    // 4960 printer pixels at a ratio of 6.25 and a zoom of 50 percent are 396.8, so the sheet is
    // 397 pixels wide.
    return {RoundInt(physical.width() * FZoomPercent / RatioH() / 100),
            RoundInt(physical.height() * FZoomPercent / RatioV() / 100)};
}

int TPagePrinterPreview::HorzRange() const
{
    // The sheet is centred, so the shadow's room is reserved on both sides although it falls on
    // one, with one more pixel at each edge.
    return PreviewPageSize().width() + 2 * static_cast<int>(FShadowOffset) + 2;
}

int TPagePrinterPreview::VertRange() const
{
    return PreviewPageSize().height() + 2 * static_cast<int>(FShadowOffset) + 2;
}

QSize TPagePrinterPreview::ClientSize() const
{
    return contentsRect().size();
}

// Zoom

void TPagePrinterPreview::ZoomToWidth()
{
    // Room for a scroll bar is set aside whether or not one is showing, so its appearance does not
    // change the result.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const double room = ClientSize().width() - bar - 2.0 * (FShadowOffset + 1);
    // Rounded down so that the page does not outgrow the room: 400 pixels for a page of 4960 at a
    // ratio of 6.25 give 50.4, hence 50 percent.
    setZoomPercent(ClampedZoom(std::trunc(room * 100 * RatioH() / PhysicalPixels().width())));
}

void TPagePrinterPreview::ZoomToHeight()
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const double room = ClientSize().height() - bar - 2.0 * (FShadowOffset + 1);
    setZoomPercent(ClampedZoom(std::trunc(room * 100 * RatioV() / PhysicalPixels().height())));
}

void TPagePrinterPreview::ZoomToFit()
{
    const QSize page = PreviewPageSize();
    const QSize client = ClientSize();
    // page width / page height > client width / client height, without dividing by a hidden window's 0.
    if (static_cast<qint64>(page.width()) * client.height() >
        static_cast<qint64>(client.width()) * page.height())
        ZoomToWidth();
    else
        ZoomToHeight();
}

// Layout and painting

void TPagePrinterPreview::LayOut()
{
    // Resized before the scroll bars are set, because QScrollArea takes their ranges from the
    // widget's size and setValue is held to the range. The box is at least as large as the
    // viewport, so the background fills it.
    FPaintBox->resize(std::max(HorzRange(), viewport()->width()),
                      std::max(VertRange(), viewport()->height()));
    QScrollBar *horizontal = horizontalScrollBar();
    QScrollBar *vertical = verticalScrollBar();
    // Negative when the page is smaller than the viewport; the scroll bar then stays at its
    // minimum.
    const int centreH = (HorzRange() - viewport()->width()) / 2;
    const int centreV = (VertRange() - viewport()->height()) / 2;
    switch (FZoomLocation) {
    case zlTopLeft:
        horizontal->setValue(0);
        vertical->setValue(0);
        break;
    case zlTopCenter:
        horizontal->setValue(centreH);
        vertical->setValue(0);
        break;
    case zlCenter:
        horizontal->setValue(centreH);
        vertical->setValue(centreV);
        break;
    }
}

void TPagePrinterPreview::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Only the paint box follows the window; the scroll positions are not set to the zoom location
    // again.
    FPaintBox->resize(std::max(HorzRange(), viewport()->width()),
                      std::max(VertRange(), viewport()->height()));
}

void TPagePrinterPreview::Paint(QPainter &painter) const
{
    const QSize box = FPaintBox->size();
    if (FGradientBackground) {
        // Only exposed rows are filled, but each takes its colour from its place in the whole box,
        // so partial repaints match.
        const QRect exposed = painter.clipBoundingRect().toAlignedRect().intersected(QRect(QPoint(), box));
        for (int row = exposed.top(); row <= exposed.bottom(); ++row)
            painter.fillRect(QRect(exposed.left(), row, exposed.width(), 1),
                             Blend(Qt::black, FColor, row, box.height()));
    } else {
        painter.fillRect(QRect(QPoint(), box), FColor);
    }
    const QSize page = PreviewPageSize();
    const int left = (box.width() - page.width()) / 2;
    const int top = (box.height() - page.height()) / 2;
    const int right = left + page.width();
    const int bottom = top + page.height();
    const int shadow = static_cast<int>(FShadowOffset);
    if (shadow > 0) {
        // Two strips form the shadow, one along the right edge and one along the bottom, both
        // shifted by the offset so that the sheet seems raised.
        painter.fillRect(GdiRect(right, top + shadow, right + shadow, bottom + shadow), FShadowColor);
        painter.fillRect(GdiRect(left + shadow, bottom, right + shadow, bottom + shadow), FShadowColor);
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    const QRect sheet = GdiRect(left, top, right, bottom);
    // drawRect with a one-pixel pen covers one column and one row more than the rectangle's size,
    // hence the smaller rectangle.
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    // Page number 0 leaves the sheet blank.
    if (FPageNumber >= 1 && FPageNumber <= PageCount()) {
        const TPagePrinterPage &recorded = FPagePrinter->GetPages(FPageNumber);
        const QPoint origin(left + PreviewPixelsH(FPagePrinter->GutterLeft()) + 1,
                            top + PreviewPixelsV(FPagePrinter->GutterTop()) + 1);
        // The recorded page starts inside the gutters and is scaled to reach the sheet's right and
        // bottom edges.
        const QRect target(origin, QPoint(right + 1, bottom + 1) - QPoint(1, 1));
        ReplayPicture(painter, recorded.Picture, QSizeF(recorded.Size), QRectF(target));
    }
    if (FShowMargins) {
        painter.setPen(QPen(QColor(192, 192, 192), 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // Each margin is measured inwards from its own edge of the sheet, at the current zoom.
        const QRect margins = GdiRect(left + PreviewPixelsH(FPagePrinter->MarginLeft()),
                                      top + PreviewPixelsV(FPagePrinter->MarginTop()),
                                      right - PreviewPixelsH(FPagePrinter->MarginRight()),
                                      bottom - PreviewPixelsV(FPagePrinter->MarginBottom()));
        painter.drawRect(margins.adjusted(0, 0, -1, -1));
    }
}
