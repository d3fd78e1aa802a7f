/*
 * Lays text out line by line and records it as pages, or writes it to a plain text file. BeginDoc
 * opens the job, the Write methods move a current position down the page, NewLine and NewPage
 * start lines and pages, and EndDoc closes the job. Recording goes through one painter that
 * belongs to either the last page or a temporary page, the latter so that text can be measured
 * outside a job. Margins and formats are kept in the chosen measure unit and turned into pixels
 * with the printer's resolution when needed, with fixed paper sizes standing in when no printer
 * answers.
 */
#include "document/pageprnt.h"

#include "foundation/fileio.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace {

constexpr double MillimetresPerInch = 25.4;
constexpr int FallbackResolution = 300;

// What the page printer reads of a printer, in its pixels.
struct TDeviceMetrics
{
    // The defaults serve callers that take value_or(TDeviceMetrics()), so a conversion to pixels
    // has a resolution above zero to work with even without a printer.
    int DpiX = FallbackResolution;
    int DpiY = FallbackResolution;
    QSize Physical;
    // From the paper's corner to the printable area's corner; the left and top gutters are made
    // from it.
    QPoint Offset;
};

// None when there is no printer or it cannot answer (a QPrinter without a valid device, no resolution, no
// page).
std::optional<TDeviceMetrics> MetricsOf(const QPagedPaintDevice *printer)
{
    if (!printer)
        return std::nullopt;
    // The validity test exists for QPrinter alone; another paged device, such as a PDF writer,
    // passes on to the checks of its numbers.
    if (const auto *qprinter = dynamic_cast<const QPrinter *>(printer); qprinter && !qprinter->isValid())
        return std::nullopt;
    TDeviceMetrics metrics;
    metrics.DpiX = printer->logicalDpiX();
    metrics.DpiY = printer->logicalDpiY();
    if (metrics.DpiX <= 0 || metrics.DpiY <= 0)
        return std::nullopt;
    const QPageLayout layout = printer->pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    // The layout answers in points, 72 to the inch: a page 595 points wide at 300 dpi is 595 * 300
    // / 72 = 2479 pixels.
    metrics.Physical =
        QSize(qRound(full.width() * metrics.DpiX / 72), qRound(full.height() * metrics.DpiY / 72));
    metrics.Offset =
        QPoint(qRound(paint.left() * metrics.DpiX / 72), qRound(paint.top() * metrics.DpiY / 72));
    if (metrics.Physical.isEmpty())
        return std::nullopt;
    return metrics;
}

} // namespace

void CanvasTextOut(QPainter &canvas, int x, int y, const QString &text)
{
    // Measured for the painter's device, because the same font has other pixel sizes at another
    // resolution.
    const QFontMetricsF metrics(canvas.font(), canvas.device());
    // A canvas with a brush gets the text's background filled first; OpenCanvas sets no brush, so
    // by default the text is transparent.
    if (canvas.brush().style() != Qt::NoBrush)
        canvas.fillRect(QRectF(x, y, metrics.horizontalAdvance(text), metrics.height()), canvas.brush());
    // The caller gives the top of the line but drawText wants the baseline, hence the ascent.
    canvas.drawText(QPointF(x, y + metrics.ascent()), text);
}

TPagePrinter::TPagePrinter(QObject *parent) : QObject(parent)
{
    FFont.Name = QStringLiteral("Courier New");
    FFont.Size = 10;
    FHeaderFont = FFont;
    FFooterFont = FFont;
    // The margins start at the gutters, the smallest values ClampMargin lets through.
    FMarginTop = FMarginBottom = GutterTop();
    FMarginLeft = FMarginRight = GutterLeft();
    // Opens the temporary page with FFont, so the fonts must be set by now, and ComputeLineSpace
    // after it measures the font of that canvas.
    ResetPages(false);
    ComputeLineSpace();
}

TPagePrinter::~TPagePrinter()
{
    FinishJob(true);
    // The painter has to end before the page whose picture it records into is destroyed with the
    // other members.
    ReleaseCanvas();
}

void TPagePrinter::setPrinter(QPagedPaintDevice *printer)
{
    FPrinter = printer;
    // Another printer brings other gutters, paper and resolution, so the margins, the canvas font
    // and the line height are worked out again before listeners hear of the change.
    RefreshProperties();
    emit layoutChanged();
}

void TPagePrinter::setTextMeasurer(const IJarnReportTextMeasurer *measurer)
{
    // Null selects the default, so FMeasurer can be used elsewhere without a check.
    FMeasurer = measurer ? measurer : &DefaultTextMeasurer();
    ComputeLineSpace();
}

// Metrics

bool TPagePrinter::PrinterUsable() const
{
    // The metrics are read from the printer anew on every call instead of being kept, so a change
    // of its page layout shows at once.
    return MetricsOf(FPrinter).has_value();
}

int TPagePrinter::PixelsPerInchX() const
{
    return MetricsOf(FPrinter).value_or(TDeviceMetrics()).DpiX;
}

int TPagePrinter::PixelsPerInchY() const
{
    return MetricsOf(FPrinter).value_or(TDeviceMetrics()).DpiY;
}

QSize TPagePrinter::PhysicalPagePixels() const
{
    // Without a usable printer this is a default QSize, which is -1 by -1 and not zero; the
    // methods in measure units give a fallback paper size instead.
    return MetricsOf(FPrinter).value_or(TDeviceMetrics()).Physical;
}

double TPagePrinter::Fallback(double inches, double millimetres) const
{
    return FMeasureUnit == muMillimeters ? millimetres : inches;
}

int TPagePrinter::ToPixels(double value, int pixelsPerInch) const
{
    // For example 6 mm at 300 dpi is 6 / 25.4 * 300 = 70.87, which rounds to 71 pixels. Inches
    // need no division.
    const double inches = FMeasureUnit == muMillimeters ? value / MillimetresPerInch : value;
    return RoundInt(static_cast<long double>(inches) * pixelsPerInch);
}

double TPagePrinter::ToMeasureUnits(int pixels, int pixelsPerInch) const
{
    // The cast keeps the fraction: 75 pixels at 300 dpi are 0.25 inch, where whole-number division
    // would give 0.
    const double inches = static_cast<double>(pixels) / pixelsPerInch;
    return FMeasureUnit == muMillimeters ? inches * MillimetresPerInch : inches;
}

int TPagePrinter::MeasureUnitsToPixelsH(double value) const
{
    return ToPixels(value, PixelsPerInchX());
}

int TPagePrinter::MeasureUnitsToPixelsV(double value) const
{
    return ToPixels(value, PixelsPerInchY());
}

double TPagePrinter::PixelsToMeasureUnitsH(int pixels) const
{
    return ToMeasureUnits(pixels, PixelsPerInchX());
}

double TPagePrinter::PixelsToMeasureUnitsV(int pixels) const
{
    return ToMeasureUnits(pixels, PixelsPerInchY());
}

double TPagePrinter::PhysicalPageWidth() const
{
    const auto metrics = MetricsOf(FPrinter);
    return metrics ? ToMeasureUnits(metrics->Physical.width(), metrics->DpiX) : Fallback(8.5, 210);
}

double TPagePrinter::PhysicalPageHeight() const
{
    const auto metrics = MetricsOf(FPrinter);
    return metrics ? ToMeasureUnits(metrics->Physical.height(), metrics->DpiY) : Fallback(11, 297);
}

double TPagePrinter::GutterLeft() const
{
    const auto metrics = MetricsOf(FPrinter);
    return metrics ? ToMeasureUnits(metrics->Offset.x(), metrics->DpiX) : Fallback(0.25, 6);
}

double TPagePrinter::GutterTop() const
{
    const auto metrics = MetricsOf(FPrinter);
    return metrics ? ToMeasureUnits(metrics->Offset.y(), metrics->DpiY) : Fallback(0.25, 6);
}

double TPagePrinter::AvailablePageWidth() const
{
    // The fallback matches the paper's: 8.5 inches less 0.25 on either side is 8, and 210 mm less
    // 6 on either side is 198.
    if (!PrinterUsable())
        return Fallback(8, 198);
    return PhysicalPageWidth() - GutterLeft() - GutterRight();
}

double TPagePrinter::AvailablePageHeight() const
{
    if (!PrinterUsable())
        return Fallback(10.5, 284);
    return PhysicalPageHeight() - GutterTop() - GutterBottom();
}

int TPagePrinter::LeftOffset() const
{
    // Canvas positions count from the printable area and not from the paper's edge, so the gutter
    // comes off the margin. A margin of 1 inch with a gutter of 0.25 at 300 dpi gives 225 pixels.
    return MeasureUnitsToPixelsH(FMarginLeft - GutterLeft());
}

int TPagePrinter::RightOffset() const
{
    return MeasureUnitsToPixelsH(FMarginRight - GutterRight());
}

int TPagePrinter::TopOffset() const
{
    return MeasureUnitsToPixelsV(FMarginTop - GutterTop());
}

int TPagePrinter::BottomOffset() const
{
    return MeasureUnitsToPixelsV(FMarginBottom - GutterBottom());
}

int TPagePrinter::UsableWidth() const
{
    // With 8 inches available at 300 dpi and offsets of 225 on both sides, 2400 - 450 leaves 1950
    // pixels. Margins that overlap would give a negative width and count as 0.
    return std::max(0, MeasureUnitsToPixelsH(AvailablePageWidth()) - LeftOffset() - RightOffset());
}

int TPagePrinter::UsableHeight() const
{
    return std::max(0, MeasureUnitsToPixelsV(AvailablePageHeight()) - TopOffset() - BottomOffset());
}

QPoint TPagePrinter::CanvasPosition() const
{
    return {LeftOffset() + FCurrentX, TopOffset() + FCurrentY};
}

// Margins

double TPagePrinter::ClampMargin(double value, double gutter, double oppositeGutter, double physical) const
{
    // On paper 8.5 inches wide with gutters of 0.25, a margin of 0.1 becomes 0.25 and one of 9
    // becomes 8.25. Opposite margins are not compared with one another, so together they can still
    // use up the page.
    if (value < gutter)
        return gutter;
    return std::min(value, physical - oppositeGutter);
}

void TPagePrinter::SetMargin(double &margin, double value, const char *name, double gutter,
                             double oppositeGutter, double physical)
{
    // The offsets of a page in progress are worked out from the margins, so a change in the middle
    // of a job would shift the lines that follow against those already recorded.
    if (Printing())
        throw EPagePrinter(
            QStringLiteral("Unable to change %1 margin while printing").arg(QLatin1String(name)));
    margin = ClampMargin(value, gutter, oppositeGutter, physical);
    emit layoutChanged();
}

void TPagePrinter::setMarginTop(double value)
{
    SetMargin(FMarginTop, value, "top", GutterTop(), GutterBottom(), PhysicalPageHeight());
}

void TPagePrinter::setMarginBottom(double value)
{
    SetMargin(FMarginBottom, value, "bottom", GutterBottom(), GutterTop(), PhysicalPageHeight());
}

void TPagePrinter::setMarginLeft(double value)
{
    SetMargin(FMarginLeft, value, "left", GutterLeft(), GutterRight(), PhysicalPageWidth());
}

void TPagePrinter::setMarginRight(double value)
{
    SetMargin(FMarginRight, value, "right", GutterRight(), GutterLeft(), PhysicalPageWidth());
}

// Properties

void TPagePrinter::setMeasureUnit(TMeasureUnit value)
{
    // More than a shortcut: going on with the same unit would scale the stored lengths a second
    // time.
    if (value == FMeasureUnit)
        return;
    const double factor = value == muMillimeters ? MillimetresPerInch : 1 / MillimetresPerInch;
    // Set before RefreshProperties, which compares the margins with gutters expressed in the
    // current unit. The lengths below must be scaled by then too, so that 0.25 inch is compared as
    // 6.35 mm.
    FMeasureUnit = value;
    FMarginTop *= factor;
    FMarginBottom *= factor;
    FMarginLeft *= factor;
    FMarginRight *= factor;
    FPageBorderOffset *= factor;
    FDefaultColWidth *= factor;
    RefreshProperties();
    // RefreshProperties has just set a friendly footer or header again under the new unit, so only
    // a format without a friendly text is scaled here.
    if (FFriendlyFooter.isEmpty())
        FFooterFormat = ConvertFormatWidths(FFooterFormat, factor);
    if (FFriendlyHeader.isEmpty())
        FHeaderFormat = ConvertFormatWidths(FHeaderFormat, factor);
    FTableFormat = ConvertFormatWidths(FTableFormat, factor);
    emit layoutChanged();
}

void TPagePrinter::setAutoHeaderFont(bool value)
{
    FAutoHeaderFont = value;
    if (value)
        FHeaderFont = FFont;
}

void TPagePrinter::setAutoFooterFont(bool value)
{
    FAutoFooterFont = value;
    if (value)
        FFooterFont = FFont;
}

void TPagePrinter::setFileName(const QString &value)
{
    const QString trimmed = value.trimmed();
    // Setting the name already in use is allowed during a job, since it changes nothing.
    if (Printing() && trimmed != FFileName)
        throw EPagePrinter(QStringLiteral("Can't change FileName while printing"));
    FFileName = trimmed;
}

void TPagePrinter::setPrintToFile(bool value)
{
    if (Printing() && value != FPrintToFile)
        throw EPagePrinter(QStringLiteral("Can't change PrintToFile while printing"));
    FPrintToFile = value;
}

void TPagePrinter::setFont(const TJarnReportFont &value)
{
    FFont = value;
    // The canvas gets the font first because ComputeLineSpace measures the canvas font and not
    // FFont. The automatic header and footer fonts follow, which WriteHeaderAndFooter has to
    // switch off while it changes fonts itself.
    ApplyFontToCanvas(FFont);
    ComputeLineSpace();
    if (FAutoHeaderFont)
        FHeaderFont = FFont;
    if (FAutoFooterFont)
        FFooterFont = FFont;
}

void TPagePrinter::setLineSpacing(TLineSpacing value)
{
    FLineSpacing = value;
    ComputeLineSpace();
}

QPageLayout::Orientation TPagePrinter::Orientation() const
{
    if (!PrinterUsable())
        return QPageLayout::Portrait;
    return FPrinter->pageLayout().orientation();
}

void TPagePrinter::setOrientation(QPageLayout::Orientation value)
{
    if (Printing())
        throw EPagePrinter(QStringLiteral("Unable to change orientation while printing"));
    // A printer that refuses keeps its orientation; that is no error here.
    if (FPrinter)
        FPrinter->setPageOrientation(value);
    emit layoutChanged();
}

QString TPagePrinter::Title() const
{
    if (PrinterUsable()) {
        if (const auto *printer = dynamic_cast<const QPrinter *>(FPrinter))
            return printer->docName();
        if (const auto *writer = dynamic_cast<const QPdfWriter *>(FPrinter))
            return writer->title();
    }
    return QStringLiteral("<Unknown>");
}

void TPagePrinter::setTitle(const QString &value)
{
    // dynamic_cast of a null pointer gives null, so without a printer, or with another kind of
    // device, the title is dropped silently.
    if (auto *printer = dynamic_cast<QPrinter *>(FPrinter))
        printer->setDocName(value);
    else if (auto *writer = dynamic_cast<QPdfWriter *>(FPrinter))
        writer->setTitle(value);
}

void TPagePrinter::setPrintFromPage(unsigned value)
{
    FPrintFromPage = value;
    // 0 means the last page, which no first page is above.
    if (FPrintToPage != 0 && value > FPrintToPage)
        FPrintToPage = value;
}

void TPagePrinter::setPrintToPage(unsigned value)
{
    FPrintToPage = value;
    // The mirror of setPrintFromPage: with pages 3 to 5, a last page of 1 makes it 1 to 1, while 0
    // leaves the first page alone.
    if (value != 0 && value < FPrintFromPage)
        FPrintFromPage = value;
}

const TPagePrinterPage &TPagePrinter::GetPages(int index) const
{
    // Pages are numbered from 1. The returned page lives on the heap, so adding further pages does
    // not move it, but resetting the pages destroys it.
    if (index < 1 || index > PageCount())
        throw EPagePrinter(
            QStringLiteral("Page %1 is not available, there are %2 pages").arg(index).arg(PageCount()));
    return *FPages[static_cast<size_t>(index - 1)];
}

// Canvas and fonts

void TPagePrinter::ApplyFontToCanvas(const TJarnReportFont &font)
{
    // Works on a copy, so the caller's font keeps its own resolution while the canvas gets one
    // sized for the printer's vertical dpi.
    TJarnReportFont sized = font;
    sized.PixelsPerInch = PixelsPerInchY();
    Canvas().setFont(sized.QtFont());
}

void TPagePrinter::ComputeLineSpace()
{
    // Based on the em of the font and not its ascent plus descent. A height of 41 gives 20, 41, 61
    // or 82 pixels, as halves are rounded down.
    const int height = std::abs(FMeasurer->FontHeight(Canvas().font()));
    switch (FLineSpacing) {
    case lsHalfSpace:
        FLineSpace = height / 2;
        break;
    case lsSingleSpace:
        FLineSpace = height;
        break;
    case lsSingleAndAHalf:
        FLineSpace = height + height / 2;
        break;
    case lsDoubleSpace:
        FLineSpace = 2 * height;
        break;
    }
}

int TPagePrinter::TextWidth(const QString &text)
{
    return FMeasurer->TextSize(Canvas().font(), text).width();
}

void TPagePrinter::TextOut(int x, int y, const QString &text)
{
    CanvasTextOut(Canvas(), x, y, text);
}

void TPagePrinter::WriteToFile(const QString &text)
{
    if (!FFile)
        return;
    const QByteArray bytes = text.toUtf8();
    // Flushing at once makes a full disk show up at the text that caused it. The message is stored
    // before cancelWriting, which sets an error of its own, and EndDoc throws it again.
    if (FFile->write(bytes) != bytes.size() || !FFile->flush()) {
        // The file keeps its old content: the commit at EndDoc will discard what was written.
        FFileError = QStringLiteral("Unable to write \"%1\": %2").arg(FFileName, FFile->errorString());
        FFile->cancelWriting();
        throw EInOutError(FFileError);
    }
}

QPainter &TPagePrinter::Canvas()
{
    // Gives measuring and drawing a painter at any time. What is drawn on the temporary page is
    // not kept, as that page is not part of FPages.
    if (!FCanvas) {
        FTemporaryPage = MakePage();
        OpenCanvas(*FTemporaryPage);
    }
    return *FCanvas;
}

// Pages

std::unique_ptr<TPagePrinterPage> TPagePrinter::MakePage() const
{
    auto page = std::make_unique<TPagePrinterPage>();
    // At least one pixel each way, so a page has a size even when the gutters leave nothing of the
    // paper.
    page->Size = QSize(std::max(1, MeasureUnitsToPixelsH(PhysicalPageWidth() - GutterRight())),
                       std::max(1, MeasureUnitsToPixelsV(PhysicalPageHeight() - GutterBottom())));
    page->DpiX = PixelsPerInchX();
    page->DpiY = PixelsPerInchY();
    return page;
}

void TPagePrinter::OpenCanvas(TPagePrinterPage &page)
{
    auto canvas = std::make_unique<QPainter>();
    // The painter writes into the page's own picture, so the page must outlive it. If this fails,
    // FCanvas is still unchanged.
    if (!canvas->begin(&page.Picture))
        throw EPagePrinter(QStringLiteral("Unable to record a page"));
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(Qt::black);
    // Must come before ApplyFontToCanvas, which asks for Canvas(): with FCanvas still null that
    // would open another canvas, and so on without end.
    FCanvas = std::move(canvas);
    ApplyFontToCanvas(FFont);
}

void TPagePrinter::ReleaseCanvas()
{
    if (FCanvas) {
        // Ending the painter completes the recording; until then the picture is not ready to be
        // played back.
        FCanvas->end();
        FCanvas.reset();
    }
}

void TPagePrinter::ResetPages(bool withFirstPage)
{
    // Comes first because the painter may still be recording into a page that the next two lines
    // destroy.
    ReleaseCanvas();
    FPages.clear();
    FTemporaryPage.reset();
    FPageNumber = 0;
    if (withFirstPage) {
        FPages.push_back(MakePage());
        OpenCanvas(*FPages.back());
    } else {
        FTemporaryPage = MakePage();
        OpenCanvas(*FTemporaryPage);
    }
}

void TPagePrinter::AddNewPage()
{
    ReleaseCanvas();
    FTemporaryPage.reset();
    FPages.push_back(MakePage());
    OpenCanvas(*FPages.back());
}

void TPagePrinter::RefreshProperties()
{
    // Margins stay fixed during a job, while the font, the line height and the friendly texts
    // below are refreshed in either case.
    if (!Printing()) {
        FMarginTop = ClampMargin(FMarginTop, GutterTop(), GutterBottom(), PhysicalPageHeight());
        FMarginBottom = ClampMargin(FMarginBottom, GutterBottom(), GutterTop(), PhysicalPageHeight());
        FMarginLeft = ClampMargin(FMarginLeft, GutterLeft(), GutterRight(), PhysicalPageWidth());
        FMarginRight = ClampMargin(FMarginRight, GutterRight(), GutterLeft(), PhysicalPageWidth());
    }
    ApplyFontToCanvas(FFont);
    ComputeLineSpace();
    if (!FFriendlyHeader.isEmpty())
        setFriendlyHeader(FFriendlyHeader);
    if (!FFriendlyFooter.isEmpty())
        setFriendlyFooter(FFriendlyFooter);
}

// Documents

void TPagePrinter::BeginDoc()
{
    // Has to run before FPrinting is set, since the margins are not fitted to the printer once a
    // job is under way.
    RefreshProperties();
    FPrinting = true;
    FWritingHeaderFooter = false;
    if (FPrintToFile) {
        ApplyFontToCanvas(FFont);
        // QSaveFile writes to a temporary file and replaces the target on commit, so an existing
        // file survives a job that fails.
        auto file = std::make_unique<QSaveFile>(FFileName);
        if (FFileName.isEmpty() || !file->open(QIODevice::WriteOnly)) {
            // Taken back before the throw, or the object would stay in a job that never began and
            // refuse changes to its margins and file name.
            FPrinting = false;
            throw EInOutError(QStringLiteral("Unable to open \"%1\" for writing: %2")
                                  .arg(FFileName, FFileName.isEmpty() ? QStringLiteral("no file name")
                                                                      : file->errorString()));
        }
        FFile = std::move(file);
        FFileError.clear();
        FPrintingToFile = true;
    } else {
        ResetPages(true);
    }
    ApplyFontToCanvas(FFont);
    // After ResetPages, which sets the number to 0, and before StartPage, whose handlers and
    // header may read it.
    FPageNumber = 1;
    StartPage();
}

void TPagePrinter::EndDoc()
{
    // Both job flags are cleared before anything can throw, so a failed file still leaves the
    // object ready for another job.
    FPrinting = false;
    if (FPrintingToFile) {
        FPrintingToFile = false;
        // Moved to a local so that the file is closed on each way out; a QSaveFile destroyed
        // without a commit discards what was written.
        const std::unique_ptr<QSaveFile> file = std::move(FFile);
        if (!FFileError.isEmpty())
            throw EInOutError(FFileError);
        if (file)
            CommitSaveFile(*file);
        return;
    }
    // Completes the last recorded page. The pages stay in FPages for GetPages, and the fresh
    // temporary page serves measuring until the next job.
    ReleaseCanvas();
    FTemporaryPage = MakePage();
    OpenCanvas(*FTemporaryPage);
    emit pagesChanged();
}

void TPagePrinter::Clear()
{
    if (Printing())
        throw EPagePrinter(QStringLiteral("Can't clear contents while printing"));
    ResetPages(false);
    emit pagesChanged();
}

int TPagePrinter::NewPage()
{
    // A text file has no pages to record, so a form feed marks the break in it.
    if (FPrintingToFile)
        WriteToFile(QStringLiteral("\f\n"));
    else
        AddNewPage();
    // Raised before StartPage, so the new-page handler and the header already see the new number.
    ++FPageNumber;
    StartPage();
    return FPageNumber;
}

void TPagePrinter::FireNewLine()
{
    if (FOnNewLine)
        FOnNewLine(*this);
}

void TPagePrinter::StartPage()
{
    FCurrentX = 0;
    FCurrentY = 0;
    FLineNumber = 0;
    // Runs before the header and footer are written, so a handler can still change their text,
    // fonts or formats for this very page.
    if (FOnNewPage)
        FOnNewPage(*this);
    WriteHeaderAndFooter();
    FireNewLine();
    DrawPageBorders();
}

void TPagePrinter::WriteHeaderAndFooter()
{
    const int savedX = FCurrentX, savedY = FCurrentY, savedLine = FLineNumber;
    const QString savedTableFormat = FTableFormat;
    const bool savedTableGrid = FTableGrid;
    const TJarnReportFont savedFont = FFont;
    const bool savedAutoHeader = FAutoHeaderFont, savedAutoFooter = FAutoFooterFont;
    // The header and footer are written with the ordinary line methods, so the state those methods
    // use is borrowed here and put back by restore.
    FTableGrid = false;
    // Left on, setFont(FHeaderFont) would copy the header's font over FFooterFont, and the footer
    // would come out in the wrong font.
    FAutoHeaderFont = false;
    FAutoFooterFont = false;
    // NewLine reads this flag and does not break the page. The footer lies below the usable
    // height, where a line end would otherwise start a page, whose footer would start the next.
    FWritingHeaderFooter = true;
    auto restore = [&] {
        FWritingHeaderFooter = false;
        FTableFormat = savedTableFormat;
        FTableGrid = savedTableGrid;
        setFont(savedFont);
        FAutoHeaderFont = savedAutoHeader;
        FAutoFooterFont = savedAutoFooter;
        FCurrentX = savedX;
        FCurrentY = savedY;
        FLineNumber = savedLine;
    };
    try {
        if (!FHeader.isEmpty()) {
            setFont(FHeaderFont);
            // Centres the header in the top margin; positions count from the usable area, so the
            // result is negative. With a margin of 300 and a line of 40 it is 130 - 300 = -170,
            // which leaves 130 pixels above and below the line.
            const int marginTop = MeasureUnitsToPixelsV(FMarginTop);
            if (FPageBorders.testFlag(pbTop))
                FCurrentY =
                    (MeasureUnitsToPixelsV(FMarginTop - FPageBorderOffset) - FLineSpace) / 2 - marginTop;
            else
                FCurrentY = (marginTop - FLineSpace) / 2 - marginTop;
            // A line too tall for its margin is pushed down to the start of the printable area.
            if (TopOffset() + FCurrentY < 0)
                FCurrentY = -TopOffset();
            FTableFormat = FHeaderFormat;
            WriteTableLine(FHeader);
        }
        if (!FFooter.isEmpty()) {
            setFont(FFooterFont);
            // The same centring below the text: with a usable height of 2700, a margin of 300 and
            // a line of 40 the footer starts at 2830. With a bottom border the space is counted
            // from the border line instead.
            if (FPageBorders.testFlag(pbBottom))
                FCurrentY = MeasureUnitsToPixelsV(FPageBorderOffset) + UsableHeight() +
                            (MeasureUnitsToPixelsV(FMarginBottom - FPageBorderOffset) - FLineSpace) / 2;
            else
                FCurrentY = UsableHeight() + (MeasureUnitsToPixelsV(FMarginBottom) - FLineSpace) / 2;
            const int available = MeasureUnitsToPixelsV(AvailablePageHeight());
            // Pulls the footer up if its lower edge would pass the end of the printable area.
            if (TopOffset() + FCurrentY + FLineSpace > available)
                FCurrentY = available - TopOffset() - FLineSpace;
            FTableFormat = FFooterFormat;
            WriteTableLine(FFooter);
        }
    } catch (...) {
        // Without this an exception from a handler or a file write would leave the header's font,
        // format and position in use for the body text.
        restore();
        throw;
    }
    restore();
}

void TPagePrinter::DrawPageBorders()
{
    if (!FPageBorders)
        return;
    QPainter &canvas = Canvas();
    canvas.save();
    const int left = LeftOffset(), top = TopOffset();
    const int width = UsableWidth(), height = UsableHeight();
    // Horizontal lines take their thickness from the vertical resolution, vertical ones from the
    // horizontal. The division is whole: 600 dpi gives 4 pixels, 300 gives 2, and below 300 the
    // width is 0, which Qt draws one pixel wide.
    canvas.setPen(QPen(Qt::black, (PixelsPerInchY() / 300) * 2));
    const int ov = MeasureUnitsToPixelsV(FPageBorderOffset);
    if (FPageBorders.testFlag(pbTop))
        canvas.drawLine(left - ov, top - ov, left + width + ov, top - ov);
    if (FPageBorders.testFlag(pbBottom))
        canvas.drawLine(left - ov, top + height + ov, left + width + ov, top + height + ov);
    canvas.setPen(QPen(Qt::black, (PixelsPerInchX() / 300) * 2));
    const int oh = MeasureUnitsToPixelsH(FPageBorderOffset);
    if (FPageBorders.testFlag(pbLeft))
        canvas.drawLine(left - oh, top - oh, left - oh, top + height + oh);
    if (FPageBorders.testFlag(pbRight))
        canvas.drawLine(left + width + oh, top - oh, left + width + oh, top + height + oh);
    canvas.restore();
}

// Lines

bool TPagePrinter::PageBreakDue() const
{
    // Asks whether the line at the current position would reach the bottom. With a usable height
    // of 2700 and lines of 40, one at 2640 still fits, while one at 2660 ends exactly at 2700 and
    // goes to the next page.
    return !FPrintingToFile && FCurrentY + FLineSpace >= UsableHeight();
}

int TPagePrinter::NewLine()
{
    FCurrentX = 0;
    FCurrentY += FLineSpace;
    // The position has already moved down, so the test concerns the line to come. After a break
    // the number returned is that of the new page's first line.
    if (!FPrintingToFile && !FWritingHeaderFooter && PageBreakDue()) {
        NewPage();
        FireNewLine();
        return FLineNumber;
    }
    if (FPrintingToFile)
        WriteToFile(QStringLiteral("\n"));
    ++FLineNumber;
    FireNewLine();
    return FLineNumber;
}

bool TPagePrinter::PrevLine()
{
    // There is no line above the first one, and text sent to a file cannot be taken back. On a
    // page just the position moves; what was recorded stays.
    if (FCurrentY < FLineSpace || FPrintingToFile)
        return false;
    FCurrentX = 0;
    FCurrentY -= FLineSpace;
    --FLineNumber;
    return true;
}

void TPagePrinter::Write(const QString &line)
{
    const QString text = ExpandTabs(line);
    const int width = TextWidth(text);
    // The length test ends the recursion: FitText gives back at least one character, and a single
    // character wider than the room is written as it is.
    if (width > UsableWidth() - FCurrentX && text.size() > 1) {
        if (FWordWrap) {
            QString remainder = text;
            while (!remainder.isEmpty()) {
                // The first piece gets the room left on the current line and, after NewLine, the
                // others get the full width. The blank at a break is kept, so no character of the
                // text is lost.
                Write(TakePiece(remainder, UsableWidth() - FCurrentX, false));
                if (!remainder.isEmpty())
                    NewLine();
            }
        } else {
            // Without word wrap the text is cut to the room left and the rest is dropped.
            Write(FitText(text, UsableWidth() - FCurrentX));
        }
        return;
    }
    // Tested just before writing, so a page is started when there is text for it.
    if (PageBreakDue())
        NewPage();
    if (FPrintingToFile)
        WriteToFile(text);
    else
        TextOut(LeftOffset() + FCurrentX, TopOffset() + FCurrentY, text);
    // The next Write continues on the same line behind this text.
    FCurrentX += width;
}

void TPagePrinter::WriteLine(const QString &line)
{
    const QString text = ExpandTabs(line);
    const int width = TextWidth(text);
    const int usable = UsableWidth();
    if (width > usable && text.size() > 1) {
        // Unlike Write, a line starts at the left edge whatever was written before it, so the
        // pieces are fitted to the full usable width.
        FCurrentX = 0;
        if (FWordWrap) {
            QString remainder = text;
            // The pieces come back through this method, so they are aligned one by one; the blank
            // at a break is dropped so that it does not indent the next line.
            while (!remainder.isEmpty())
                WriteLine(TakePiece(remainder, UsableWidth() - FCurrentX, true));
        } else {
            WriteLine(FitText(text, UsableWidth() - FCurrentX));
        }
        return;
    }
    // With 1950 usable pixels and a text of 450, right alignment starts at 1500 and centring at
    // 750.
    switch (FAlignment) {
    case taLeftJustify:
        FCurrentX = 0;
        break;
    case taRightJustify:
        FCurrentX = usable - width;
        break;
    case taCenter:
        FCurrentX = (usable - width) / 2;
        break;
    }
    if (PageBreakDue())
        NewPage();
    if (FPrintingToFile) {
        // NewLine ends the line in the file, as it does for Write and table lines: one line end per line.
        const int space = std::max(1, TextWidth(QStringLiteral(" ")));
        // Turns the pixel indent into blanks: 750 pixels with a blank of 25 give 30. The outer
        // limit covers a single character wider than the page, whose indent can be negative.
        WriteToFile(QString(std::max(0, FCurrentX / space), QLatin1Char(' ')) + text);
    } else {
        TextOut(LeftOffset() + FCurrentX, TopOffset() + FCurrentY, text);
    }
    NewLine();
}

void TPagePrinter::WriteLineAligned(TAlignment alignment, const QString &line)
{
    const TAlignment saved = FAlignment;
    FAlignment = alignment;
    try {
        WriteLine(line);
    } catch (...) {
        // Put back on failure as well, or later lines would keep this call's alignment.
        FAlignment = saved;
        throw;
    }
    FAlignment = saved;
}

void TPagePrinter::WriteLines(bool linesAsTable)
{
    for (const QString &line : std::as_const(FLines)) {
        // Without a table format there are no columns to write into, so the lines are written as
        // plain text.
        if (linesAsTable && !FTableFormat.isEmpty())
            WriteTableLine(line);
        else
            WriteLine(line);
    }
}

QString TPagePrinter::ExpandTabs(const QString &text) const
{
    if (!text.contains(QLatin1Char('\t')))
        return text;
    QString expanded;
    for (const QChar c : text) {
        if (c != QLatin1Char('\t'))
            expanded += c;
        else if (FTabSize > 0)
            expanded +=
                QString(static_cast<qsizetype>(FTabSize - expanded.size() % FTabSize), QLatin1Char(' '));
    }
    return expanded;
}

QString TPagePrinter::FitText(const QString &text, int width)
{
    if (text.isEmpty() || TextWidth(text) <= width)
        return text;
    // Bisection on the character count: fits holds a count that fits, tooLong one that does not.
    qsizetype fits = 0, tooLong = text.size();
    // With 8 characters of which 5 fit, it tries 4, 6 and 5 and stops with 5 and 6 next to each
    // other. This relies on a longer beginning not being narrower.
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        if (TextWidth(text.left(middle)) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    // At least one character even when none fits, so the loops that take a text apart make
    // progress and come to an end.
    return text.left(std::max<qsizetype>(fits, 1));
}

QString TPagePrinter::TakePiece(QString &remainder, int width, bool dropBreak)
{
    QString piece = FitText(remainder, width);
    if (piece.size() < remainder.size()) {
        // The cut falls right before a blank or control character, so no word is split: "one two
        // three" with room for 7 gives "one two" and leaves "three", or " three" when the break is
        // kept.
        if (remainder.at(piece.size()).unicode() < 33) {
            remainder.remove(0, piece.size() + (dropBreak ? 1 : 0));
            return piece;
        }
        // The cut falls inside a word, so it goes back to the last blank, which stays with the
        // piece: with room for 9, "one two t" becomes "one two " and "three" remains. A word
        // without a blank before it is split where the room ends.
        for (qsizetype i = piece.size() - 1; i >= 0; --i) {
            if (piece.at(i).unicode() < 33) {
                piece.truncate(i + 1);
                break;
            }
        }
    }
    remainder.remove(0, piece.size());
    return piece;
}
