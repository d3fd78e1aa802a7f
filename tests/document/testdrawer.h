#pragma once
// A small drawer and cells for the engine's tests: printer pages of a fixed drawable size (or screen pages
// of a fixed approximate size) at a chosen resolution, text measured with fixed metrics, and a walk that
// positions, measures and draws every object of a document.

#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_drawer.h"
#include "document/jarnreportstyles.h"
#include "support_gui/fixedtextmeasurer.h"

#include <QStringList>

#include <memory>
#include <vector>

// At 254 dpi a tenth of a millimetre is one pixel.
constexpr double OnePixelPerTenthMM = 254;

// Every character 10 pixels wide, lines 20 pixels high, an em of 16.
const TFixedTextMeasurer &FixedMeasurer();

class TTestDrawer : public TJarnReportDrawer
{
public:
    // Printer pages whose drawable area is width x height pixels, at dpi in both directions; text measured
    // with the fixed metrics unless another measurer is given.
    static std::unique_ptr<TTestDrawer> Printer(int width, int height, double dpi = 254,
                                                const IJarnReportTextMeasurer *measurer = nullptr);
    // Screen pages of width x height pixels.
    static std::unique_ptr<TTestDrawer> Screen(int width, int height, double dpi = 96);

    TTestDrawer(const TJarnReportReferenceDevice &device, bool printer,
                const TJarnReportPrinterPageLayout &layout);
    // The watermark on every painted page, as drawers do after their pass.
    void stampWatermarks();

    std::unique_ptr<TJarnReportPage> newPage(int column, int row) override;
    bool fixedPixelsPerInchH() const override { return !FPrinter; }
    bool fixedPixelsPerInchV() const override { return !FPrinter; }
    int SizeWinControl(int size) const override { return FPrinter ? 0 : size; }

    // A pass over the document; returns where the walk ended.
    TJarnReportWalkState layOut(TJarnReportDocumentObjectList &document, TJarnReportMode mode = crmDrawing);
    // Starts a pass without walking anything: the start position on page (0, 0).
    TJarnReportPosition start(TJarnReportMode mode = crmDrawing);
    TJarnReportStyleDefault &StyleSet() { return FStyleSet; }
    // Runs commands and objects from the walk's current state.
    TJarnReportCommandInterpreter Interpreter;

private:
    bool FPrinter;
    TJarnReportPrinterPageLayout FLayout;
    TJarnReportStyleDefault FStyleSet;
};

// A cell of a fixed size that paints each of its pieces as a rectangle of the piece's size.
class TFixedCell : public TJarnReportSizeToStaticContentCell
{
public:
    struct TPiece
    {
        int PageX, PageY, X, Y, OffsetX, OffsetY, Width, Height;
    };

    TFixedCell(int width, int height, bool allowSplitAcross = true, bool allowSplitDown = true)
        : TJarnReportSizeToStaticContentCell(allowSplitAcross, allowSplitDown), FCellWidth(width),
          FCellHeight(height)
    {
    }
    int getWidth(const TJarnReportPosition &) override { return FCellWidth; }
    int getHeight(const TJarnReportPosition &) override { return FCellHeight; }
    void drawPiece(TJarnReportPosition &position, int offsetX, int pieceHeight, int pieceWidth,
                   int offsetY) override;

    std::vector<TPiece> Pieces;

private:
    int FCellWidth;
    int FCellHeight;
};

// One line of text, as wide and high as the page measures it.
class TTextCell : public TJarnReportSizeToStaticContentCell
{
public:
    explicit TTextCell(const QString &text) : TJarnReportSizeToStaticContentCell(true, true), FText(text) {}
    int getWidth(const TJarnReportPosition &position) override { return position.TextSize(FText).width(); }
    int getHeight(const TJarnReportPosition &position) override { return position.TextSize(FText).height(); }
    void drawPiece(TJarnReportPosition &position, int offsetX, int, int, int offsetY) override
    {
        position.TextOut(offsetX, offsetY, FText);
    }

private:
    QString FText;
};

// A rectangle of the style's pen and brush, sized by measurement types.
class TRuleCell : public TJarnReportNoNaturalSizeSplitCell
{
public:
    TRuleCell(int widthValue, TJarnReportNNSMeasurementType widthType, int heightValue,
              TJarnReportNNSMeasurementType heightType)
        : TJarnReportNoNaturalSizeSplitCell(widthValue, heightValue, widthType, heightType, true, true)
    {
    }
    void drawPiece(TJarnReportPosition &position, int, int pieceHeight, int pieceWidth, int) override
    {
        position.Rectangle(pieceWidth, pieceHeight);
    }
};

// A graphic placed by reference, cut at page boundaries by the page's clip.
class TGraphicCell : public TJarnReportSizeToStaticContentCell
{
public:
    explicit TGraphicCell(std::shared_ptr<const TJarnReportGraphic> graphic)
        : TJarnReportSizeToStaticContentCell(true, true), FGraphic(std::move(graphic))
    {
    }
    int getWidth(const TJarnReportPosition &) override { return FGraphic->Size().width(); }
    int getHeight(const TJarnReportPosition &) override { return FGraphic->Size().height(); }
    void drawPiece(TJarnReportPosition &position, int offsetX, int, int, int offsetY) override
    {
        position.DrawGraphic(offsetX, offsetY, FGraphic);
    }

private:
    std::shared_ptr<const TJarnReportGraphic> FGraphic;
};

// What the pages with content hold, one line per item, "page kind x y width height text" in page pixels:
// texts (sized by the fixed metrics), rectangles (pen included) and graphics (their target; the text
// field gives the clip). Pages count from 1 in reading order.
QStringList DumpPages(const TJarnReportDrawer &drawer);

// A graphic of the given size laid out at dpi that paints nothing.
std::shared_ptr<const TJarnReportGraphic> BlankGraphic(QSize size, double dpi);

// Adds a fixed cell placed by the type and modifiers and returns it.
TFixedCell *AddFixedCell(TJarnReportDocumentObjectList &document, int width, int height,
                         TJarnReportPositionFromCellType type = crpBelow,
                         TJarnReportChangePositionTypes modifiers = {}, bool allowSplitAcross = true,
                         bool allowSplitDown = true);

// Where the cell's first piece with any height was painted: "page column, page row, x, y".
QString FirstPiece(const TFixedCell &cell);
