/*
 * Implements a drawer and cells with predictable sizes for layout tests, and turns the resulting
 * pages into lines of text to compare. A test creates a drawer for printer or screen pages, fills
 * a document and calls layOut, which begins a pass, walks the objects in order and ends the pass.
 * DumpPages then replays each page onto a recording device and lists what was painted, while a
 * fixed cell also keeps its own record of the pieces drawn.
 */
#include "testdrawer.h"

#include "document/jarnreportpositioners.h"
#include "document/reportpainting.h"
#include "support_gui/recordingpaintdevice.h"

#include <QPainter>

// One shared object that lives until the program ends, so drawers can keep a plain pointer to it.
const TFixedTextMeasurer &FixedMeasurer()
{
    static const TFixedTextMeasurer measurer;
    return measurer;
}

std::unique_ptr<TTestDrawer> TTestDrawer::Printer(int width, int height, double dpi,
                                                  const IJarnReportTextMeasurer *measurer)
{
    TJarnReportPrinterPageLayout layout;
    layout.PageWidth = width;
    layout.PageHeight = height;
    return std::make_unique<TTestDrawer>(TJarnReportReferenceDevice{dpi, dpi, measurer}, true, layout);
}

// The null measurer is replaced by the fixed one in the constructor, as it is for Printer when no
// measurer is given.
std::unique_ptr<TTestDrawer> TTestDrawer::Screen(int width, int height, double dpi)
{
    TJarnReportPrinterPageLayout layout;
    layout.PageWidth = width;
    layout.PageHeight = height;
    return std::make_unique<TTestDrawer>(TJarnReportReferenceDevice{dpi, dpi, nullptr}, false, layout);
}

namespace {

// Works on a copy of the device and fills in the measurer only where none is set. It is a free
// function because the base class needs the finished device before any member of the drawer
// exists.
TJarnReportReferenceDevice WithMeasurer(TJarnReportReferenceDevice device,
                                        const IJarnReportTextMeasurer *measurer)
{
    if (!device.Measurer)
        device.Measurer = measurer;
    return device;
}

} // namespace

TTestDrawer::TTestDrawer(const TJarnReportReferenceDevice &device, bool printer,
                         const TJarnReportPrinterPageLayout &layout)
    : TJarnReportDrawer(WithMeasurer(device, &FixedMeasurer())), FPrinter(printer), FLayout(layout)
{
}

// Column and row are ignored: each page of a test drawer has the same size, wherever it lies.
std::unique_ptr<TJarnReportPage> TTestDrawer::newPage(int, int)
{
    if (FPrinter)
        return std::make_unique<TJarnReportPrinterPage>(referenceDevice(), DrawingMode(), Watermarks(),
                                                        FLayout);
    return std::make_unique<TJarnReportScreenPage>(referenceDevice(), DrawingMode(), Watermarks(),
                                                   FLayout.PageWidth, FLayout.PageHeight);
}

void TTestDrawer::stampWatermarks()
{
    for (int i = 0; i < SequentialPageCount(); ++i)
        getSequentialPage(i)->drawWatermark();
}

TJarnReportPosition TTestDrawer::start(TJarnReportMode mode)
{
    return beginPass(&FStyleSet, mode);
}

TJarnReportWalkState TTestDrawer::layOut(TJarnReportDocumentObjectList &document, TJarnReportMode mode)
{
    // A single walk state passes through all objects, so each one starts from the position and
    // settings the previous one left. The pass is ended before the state is returned to show where
    // the walk stopped.
    TJarnReportWalkState walk(start(mode), Interpreter);
    for (int i = 0; i < document.Count(); ++i)
        document.getByIndex(i)->processObject(walk);
    endPass();
    return walk;
}

void TFixedCell::drawPiece(TJarnReportPosition &position, int offsetX, int pieceHeight, int pieceWidth,
                           int offsetY)
{
    // The position is recorded before the rectangle is painted. Mind the order of the values: the
    // record holds width before height, while the parameters of drawPiece have the height first.
    Pieces.push_back({position.PageX(), position.PageY(), position.X(), position.Y(), offsetX, offsetY,
                      pieceWidth, pieceHeight});
    position.Rectangle(pieceWidth, pieceHeight);
}

TFixedCell *AddFixedCell(TJarnReportDocumentObjectList &document, int width, int height,
                         TJarnReportPositionFromCellType type, TJarnReportChangePositionTypes modifiers,
                         bool allowSplitAcross, bool allowSplitDown)
{
    auto cell = std::make_unique<TFixedCell>(width, height, allowSplitAcross, allowSplitDown);
    // The pointer is taken before the cell is moved into the document, which owns it from then on.
    // It stays usable only as long as the document keeps the cell.
    TFixedCell *added = cell.get();
    document.Add(std::move(cell), CreatePositioner(type, modifiers));
    return added;
}

namespace {

QString Numbers(const QRectF &rect)
{
    const QRect r = rect.toRect();
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

QStringList DumpPages(const TJarnReportDrawer &drawer)
{
    QStringList lines;
    for (int i = 0; i < drawer.SequentialPageCount(); ++i) {
        const TJarnReportPageContent &content = drawer.getSequentialPage(i)->Content();
        const QString page = QString::number(i + 1);
        // The device has the page's own size and resolution, so replaying does not scale and the
        // lines give page pixels. The inner block ends the painter before the records are read.
        TRecordingPaintDevice device(content.Size(), content.DpiX(), content.DpiY());
        {
            QPainter painter(&device);
            ReplayPage(painter, content, QRectF(QPointF(0, 0), QSizeF(content.Size())));
        }
        for (const TRecordingPaintDevice::TText &text : device.Texts) {
            // The size always comes from the fixed metrics, even if the drawer was given another
            // measurer: "Scores" counts as 60 x 20.
            const QRectF cell(text.TopLeft, QSizeF(FixedMeasurer().TextSize(QFont(), text.Text)));
            lines << page + QStringLiteral(" text ") + Numbers(cell) + u' ' + text.Text;
        }
        for (const TRecordingPaintDevice::TRect &rect : device.Rects)
            lines << page + QStringLiteral(" rect ") + Numbers(rect.Rect);
        // Graphics are read from the segments and not from the device, so one that paints nothing
        // is listed too. On each page texts come first, then rectangles, then graphics, whatever
        // the order of painting.
        for (const TJarnReportPageSegment &segment : content.Segments())
            if (segment.Graphic)
                lines << page + QStringLiteral(" graphic ") + Numbers(segment.Target) + QStringLiteral(" clip ") +
                             Numbers(segment.Clip);
    }
    return lines;
}

std::shared_ptr<const TJarnReportGraphic> BlankGraphic(QSize size, double dpi)
{
    return std::make_shared<TJarnReportPictureGraphic>(QPicture(), size, dpi, dpi);
}

QString FirstPiece(const TFixedCell &cell)
{
    for (const TFixedCell::TPiece &piece : cell.Pieces)
        if (piece.Height > 0 && piece.Width > 0)
            return QStringLiteral("%1,%2 %3,%4").arg(piece.PageX).arg(piece.PageY).arg(piece.X).arg(piece.Y);
    return QStringLiteral("not drawn");
}
