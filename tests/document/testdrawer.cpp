#include "testdrawer.h"

#include "document/jarnreportpositioners.h"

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

std::unique_ptr<TTestDrawer> TTestDrawer::Screen(int width, int height, double dpi)
{
    TJarnReportPrinterPageLayout layout;
    layout.PageWidth = width;
    layout.PageHeight = height;
    return std::make_unique<TTestDrawer>(TJarnReportReferenceDevice{dpi, dpi, nullptr}, false, layout);
}

namespace {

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
    TJarnReportWalkState walk(start(mode), Interpreter);
    for (int i = 0; i < document.Count(); ++i)
        document.getByIndex(i)->processObject(walk);
    endPass();
    return walk;
}

void TFixedCell::drawPiece(TJarnReportPosition &position, int offsetX, int pieceHeight, int pieceWidth,
                           int offsetY)
{
    Pieces.push_back({position.PageX(), position.PageY(), position.X(), position.Y(), offsetX, offsetY,
                      pieceWidth, pieceHeight});
    position.Rectangle(pieceWidth, pieceHeight);
}

TFixedCell *AddFixedCell(TJarnReportDocumentObjectList &document, int width, int height,
                         TJarnReportPositionFromCellType type, TJarnReportChangePositionTypes modifiers,
                         bool allowSplitAcross, bool allowSplitDown)
{
    auto cell = std::make_unique<TFixedCell>(width, height, allowSplitAcross, allowSplitDown);
    TFixedCell *added = cell.get();
    document.Add(std::move(cell), CreatePositioner(type, modifiers));
    return added;
}
