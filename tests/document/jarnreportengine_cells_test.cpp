/*
 * Checks how measurement types become pixels, how spacings and page edges move a cell, and how a
 * drawn cell is cut into pieces by page. Where a test changes the style, it does so through
 * State() after start() and before the measuring call, since sizes and spacings are taken from the
 * style in force at that moment. Table-relative sizes take another route: the drawer keeps a stack
 * of table cells and the one on top resolves them. Expected failures are caught by exception type
 * and compared with their exact message.
 */
#include "document/jarnreportengine_cells.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportpositioners.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

namespace {

// Stands in for a table on the drawer's stack. Its own sizes are zero and its answers false
// because the tests use only resolveTableSize and the object's identity on the stack.
class TTableForTests : public TJarnReportTableCellBase
{
public:
    TTableForTests() : TJarnReportTableCellBase(true, true) {}
    bool widthIsFixed(TJarnReportDrawer &) const override { return false; }
    bool heightIsFixed(TJarnReportDrawer &) const override { return false; }
    bool widthIndependentOfSpacing(TJarnReportDrawer &) const override { return false; }
    bool heightIndependentOfSpacing(TJarnReportDrawer &) const override { return false; }
    bool widthIsStable(TJarnReportDrawer &) const override { return false; }
    bool heightIsStable(TJarnReportDrawer &) const override { return false; }
    int getWidth(const TJarnReportPosition &) override { return 0; }
    int getHeight(const TJarnReportPosition &) override { return 0; }
    int resolveTableSize(const TJarnReportPosition &, TJarnReportNNSMeasurementType type,
                         long double fraction) override
    {
        // Packs both arguments into one number so that a test can see that each arrived: the type
        // fills the thousands and the fraction the lower digits. A fraction of 0.5 adds 50 to the
        // type times 1000.
        return static_cast<int>(type) * 1000 + static_cast<int>(fraction * 100);
    }
};

TEST(MeasurementTypes, ResolveToPixels)
{
    // Width and height differ on purpose. The height results of 1000 and 970 for cmtRmg below can
    // come only from the page width, as the page is just 800 high.
    auto drawer = TTestDrawer::Printer(1000, 800, OnePixelPerTenthMM);
    drawer->start();
    TJarnReportSpacings &spacings = drawer->State().Style.Spacings;
    spacings.Left = 20;
    spacings.Right = 10;
    // The style is 35 pixels wide and 12 tenths of a millimetre high. At one pixel per tenth both
    // numbers come out unchanged, which gives the 35 and 12 of the last case.
    drawer->State().Style.Sizes = TJarnReportSizes{35, 12, cmtPxls, cmtMM10};
    // Two starting points on the same page show which types depend on X. Only cmtRmg is tried from
    // both: 1000 - 0 = 1000 and 1000 - 30 = 970.
    const TJarnReportPosition at30(drawer.get(), 0, 0, 30, 0);
    const TJarnReportPosition at0(drawer.get(), 0, 0, 0, 0);
    // The value counts for pixels, tenths and percent. For percent, 50% of 1000 is 500, less 20
    // and 10 of spacing gives 470. The 999 given with cmtStyle is ignored in favour of the style's
    // own size.
    const struct
    {
        const char *Name;
        const TJarnReportPosition &At;
        TJarnReportNNSMeasurementType Type;
        int Value, Width, Height;
    } cases[] = {
        {"pixels", at30, cmtPxls, 40, 40, 40},
        {"tenths of a millimetre", at30, cmtMM10, 150, 150, 150},
        {"zero tenths", at30, cmtMM10, 0, 0, 0},
        // Percent of the drawable width less the style's left and right spacings, for heights too.
        {"percent of the page", at30, cmtPcnt, 50, 470, 470},
        {"all the rest at the left edge", at0, cmtRmg, 100, 1000, 1000},
        {"the rest from X = 30", at30, cmtRmg, 100, 970, 970},
        {"the style's own size", at30, cmtStyle, 999, 35, 12},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(resolveWidth(c.At, c.Type, c.Value), c.Width) << c.Name;
        EXPECT_EQ(resolveHeight(c.At, c.Type, c.Value), c.Height) << c.Name;
    }
}

TEST(MeasurementTypes, HeightsUseTheVerticalResolutionAndTheStylesHeight)
{
    TJarnReportPrinterPageLayout layout;
    layout.PageWidth = 1000;
    layout.PageHeight = 1000;
    // The two resolutions differ by a factor of two so that a mix-up of axes shows. 254 dots per
    // inch are 10 pixels per millimetre across, and 127 are 5 down, so 100 tenths (10 mm) become
    // 100 pixels wide but 50 high.
    TTestDrawer drawer(TJarnReportReferenceDevice{254, 127, nullptr}, true, layout);
    const TJarnReportPosition at = drawer.start();
    EXPECT_EQ(resolveWidth(at, cmtMM10, 100), 100);
    EXPECT_EQ(resolveHeight(at, cmtMM10, 100), 50);
    drawer.State().Style.Sizes = TJarnReportSizes{20, 7, cmtPxls, cmtPxls};
    EXPECT_EQ(resolveWidth(at, cmtStyle, 0), 20);
    EXPECT_EQ(resolveHeight(at, cmtStyle, 0), 7);
    // The style's height carries its own type, so it is converted a second time: 100 tenths
    // through the vertical resolution give 50, not the raw 100.
    drawer.State().Style.Sizes = TJarnReportSizes{20, 100, cmtPxls, cmtMM10};
    EXPECT_EQ(resolveHeight(at, cmtStyle, 0), 50);
}

TEST(MeasurementTypes, RefuseWhatTheyCannotResolve)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    // No table cell has been added to this drawer, which is the condition under which the table
    // types are refused.
    const TJarnReportPosition at = drawer->start();
    const struct
    {
        TJarnReportNNSMeasurementType Type;
        QString Message;
    } cases[] = {
        {cmtTbl, "Table height types can only be used for cells within a table"},
        {cmtTblPageRmg, "Table width types can only be used for cells within a table"},
        {cmtTblRmg, "Table height types can only be used for cells within a table"},
        {static_cast<TJarnReportNNSMeasurementType>(99), "Invalid width type: 99"},
    };
    for (const auto &c : cases) {
        // The failure is recorded directly after the call, so it is reached only if nothing was
        // thrown. ADD_FAILURE does not end the test, and the remaining types are still tried.
        try {
            resolveWidth(at, c.Type, 50);
            ADD_FAILURE() << "no exception for " << c.Type;
        } catch (const EBadMeasurementType &e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    // Makes the style's width refer to the style itself, a circle with no size at its end. Both
    // resolving the width and asking whether it is fixed must refuse it, each with its own
    // exception and message.
    drawer->State().Style.Sizes.WidthType = cmtStyle;
    try {
        resolveWidth(at, cmtStyle, 0);
        ADD_FAILURE() << "a style sized by itself";
    } catch (const EBadMeasurementType &e) {
        EXPECT_EQ(e.Message(), "Cannot set size types of cmtStyle for the Style's size");
    }
    try {
        // Caught as the base class EJarnReportException, so this check does not demand
        // EBadMeasurementType as the one above does.
        sizeTypeIsFixed(*drawer, cmtStyle);
        ADD_FAILURE() << "a style sized by itself";
    } catch (const EJarnReportException &e) {
        EXPECT_EQ(e.Message(), "The Width Type of a style cannot also be cmtStyle");
    }
}

TEST(MeasurementTypes, TableTypesAskTheTableBeingMeasured)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    const TJarnReportPosition at = drawer->start();
    TTableForTests table;
    // The drawer is given a plain pointer to a local table, which must therefore outlive its time
    // on the stack.
    drawer->addTableCell(&table);
    // The value is a percentage and reaches the table as a fraction: 50 arrives as 0.5 and comes
    // back as 50, 100 arrives as 1.0 and comes back as 100.
    EXPECT_EQ(resolveWidth(at, cmtTbl, 50), cmtTbl * 1000 + 50);
    EXPECT_EQ(resolveHeight(at, cmtTblRmg, 100), cmtTblRmg * 1000 + 100);
    drawer->removeTableCell(&table);
    // An empty stack is a normal state and yields null, unlike a stack whose top is not a table,
    // which throws.
    EXPECT_EQ(drawer->getCurTableCell(), nullptr);
}

TEST(MeasurementTypes, FixedStableAndIndependentOfSpacing)
{
    auto printer = TTestDrawer::Printer(1000, 1000);
    auto screen = TTestDrawer::Screen(1000, 1000);
    printer->start();
    screen->start();
    // Set on the printer only. The screen keeps the style it was started with, whose width counts
    // as fixed, so the cmtStyle row differs between the two devices.
    printer->State().Style.Sizes = TJarnReportSizes{10, 10, cmtRmg, cmtPxls};
    const struct
    {
        TJarnReportNNSMeasurementType Type;
        // Fixed depends on the device: tenths of a millimetre are fixed on screen but not on a
        // printer. The other two answers are asked of the printer alone.
        bool FixedOnPrinter, FixedOnScreen, Stable, IndependentOfSpacing;
    } cases[] = {
        {cmtPxls, true, true, true, true},
        {cmtMM10, false, true, true, true},
        {cmtPcnt, false, false, true, true},
        {cmtRmg, false, false, true, true},
        {cmtTbl, false, false, false, false},
        {cmtTblPageRmg, false, false, false, true},
        {cmtTblRmg, false, false, false, true},
        // The style's width type cmtRmg decides on the printer.
        {cmtStyle, false, true, true, true},
    };
    for (const auto &c : cases) {
        // The type under test is the width's; the height stays in pixels and plays no part in
        // these four answers.
        const TJarnReportNoNaturalSizeCell cell(10, 10, c.Type, cmtPxls);
        EXPECT_EQ(cell.widthIsFixed(*printer), c.FixedOnPrinter) << c.Type;
        EXPECT_EQ(cell.widthIsFixed(*screen), c.FixedOnScreen) << c.Type;
        EXPECT_EQ(cell.widthIsStable(*printer), c.Stable) << c.Type;
        EXPECT_EQ(cell.widthIndependentOfSpacing(*printer), c.IndependentOfSpacing) << c.Type;
    }
}

TEST(DrawerTableStack, RefusesToRemoveAnyButTheTop)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    TTableForTests outer;
    TTableForTests inner;
    // addTableCell accepts any cell, so an ordinary one can get onto the stack. The kind is
    // checked only when getCurTableCell reads the top.
    TFixedCell notATable(10, 10);
    drawer->addTableCell(&outer);
    drawer->addTableCell(&inner);
    EXPECT_EQ(drawer->getCurTableCell(), &inner);
    try {
        // Tables must be removed in the reverse order of their adding. Here inner is on top, so
        // taking outer out from under it is refused.
        drawer->removeTableCell(&outer);
        ADD_FAILURE();
    } catch (const EJarnReportException &e) {
        EXPECT_EQ(e.Message(),
                  "TJarnReportDrawer.removeTableCell: Trying to remove a table cell that is not at the "
                  "top of the stack.");
    }
    drawer->addTableCell(&notATable);
    try {
        drawer->getCurTableCell();
        ADD_FAILURE();
    } catch (const EJarnReportException &e) {
        EXPECT_EQ(e.Message(),
                  "TJarnReportDrawer.getCurTableCell: Item in stack is not a TJarnReportTableCell for "
                  "some reason.");
    }
}

// Where a cell of the size lands when measured from (x, y) of page (0, 0) of a 1000 x 1000 printer page,
// one pixel to the tenth of a millimetre.
struct TSpacingCase
{
    // Identifies the case in a failure, since one loop runs the whole table.
    const char *Name;
    int X, Y;
    TJarnReportSpacings Spacings;
    int Width, Height;
    // These allow the cell to be cut at a vertical or a horizontal page edge. When one is false,
    // the cell may jump to the next page in that direction.
    bool SplitAcross, SplitDown;
    bool Screen;
    // The cell position lies inside the spacings, while the totals run from the starting point and
    // include spacings and whatever a jump skipped.
    int CellPageX, CellPageY, CellX, CellY, TotalWidth, TotalHeight;
};

// With the flags left out, left and above spacing vanish at the page's edge, and vertical spacing
// that would run off the page is cut to what is left of it. The strictDown flag governs the above
// spacing as well as the below one.
TJarnReportSpacings Spacings(int left, int right, int above, int below, bool applyLeft = false,
                             bool applyTop = false, bool strictRight = false, bool strictDown = false)
{
    return TJarnReportSpacings{left, right, above, below, applyLeft, applyTop, strictRight, strictDown};
}

// Spacing is settled before the cell is placed. From Y = 990, an above spacing of 20 is cut to 10,
// so the cell sits at 1000 and the total is 10 + 50 = 60. Kept strictly, it reaches 1010, which is
// Y = 10 on the next page, and the total is 70.
TEST(MeasureCell, SpacingsAndPageJumpsAtPageEdges)
{
    // A jump adds the skipped rest of the page and one pixel to the total: from Y = 900 a height
    // of 110 gives 100 + 1 + 110 = 211, and from X = 950 a width of 100 gives 50 + 1 + 100 = 151.
    // A cell already at the top stays there even if taller than the page, as a jump would gain no
    // room.
    const TSpacingCase cases[] = {
        {"no above spacing at the top of a page", 0, 0, Spacings(0, 0, 20, 0), 100, 50, true, true, false, 0,
         0, 0, 0, 100, 50},
        {"above spacing at the top when the style applies it", 0, 0, Spacings(0, 0, 20, 0, false, true), 100,
         50, true, true, false, 0, 0, 0, 20, 100, 70},
        {"no left spacing at the left edge", 0, 40, Spacings(20, 0, 0, 0), 100, 50, true, true, false, 0, 0,
         0, 40, 100, 50},
        {"left spacing at the edge when applied", 0, 40, Spacings(20, 0, 0, 0, true), 100, 50, true, true,
         false, 0, 0, 20, 40, 120, 50},
        {"spacings all round inside the page", 30, 30, Spacings(20, 10, 20, 10), 100, 50, true, true, false,
         0, 0, 50, 50, 130, 80},
        {"above spacing running off is the rest of the page", 0, 990, Spacings(0, 0, 20, 0), 100, 50, true,
         true, false, 0, 0, 0, 1000, 100, 60},
        {"strict above spacing is kept and crosses", 0, 990, Spacings(0, 0, 20, 0, false, false, false, true),
         100, 50, true, true, false, 0, 1, 0, 10, 100, 70},
        {"below spacing running off is the rest of the page", 0, 900, Spacings(0, 0, 0, 20), 100, 95, true,
         true, false, 0, 0, 0, 900, 100, 100},
        {"strict below spacing is kept", 0, 900, Spacings(0, 0, 0, 20, false, false, false, true), 100, 95,
         true, true, false, 0, 0, 0, 900, 100, 115},
        {"a non-splittable cell 10 px too tall jumps to Y = 1", 0, 900, Spacings(0, 0, 0, 0), 100, 110, true,
         false, false, 0, 1, 0, 1, 100, 211},
        {"a splittable one stays", 0, 900, Spacings(0, 0, 0, 0), 100, 110, true, true, false, 0, 0, 0, 900,
         100, 110},
        {"a non-splittable cell taller than a page stays at the top", 0, 0, Spacings(0, 0, 0, 0), 100, 1200,
         true, false, false, 0, 0, 0, 0, 100, 1200},
        {"a non-splittable cell 50 px too wide jumps to X = 1", 950, 0, Spacings(0, 0, 0, 0), 100, 10, false,
         true, false, 1, 0, 1, 0, 151, 10},
        {"a screen page never jumps", 0, 990, Spacings(0, 0, 20, 0), 100, 110, false, false, true, 0, 0, 0,
         1010, 100, 130},
    };
    for (const TSpacingCase &c : cases) {
        // A new drawer for each case keeps pages and style from carrying over into the next one.
        auto drawer = c.Screen ? TTestDrawer::Screen(1000, 1000, OnePixelPerTenthMM)
                               : TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
        drawer->start();
        drawer->State().Style.Spacings = c.Spacings;
        TFixedCell cell(c.Width, c.Height, c.SplitAcross, c.SplitDown);
        const TJarnReportCellMeasurement m =
            cell.measureCell(TJarnReportPosition(drawer.get(), 0, 0, c.X, c.Y));
        EXPECT_EQ(m.CellPosition.PageX(), c.CellPageX) << c.Name;
        EXPECT_EQ(m.CellPosition.PageY(), c.CellPageY) << c.Name;
        EXPECT_EQ(m.CellPosition.X(), c.CellX) << c.Name;
        EXPECT_EQ(m.CellPosition.Y(), c.CellY) << c.Name;
        EXPECT_EQ(m.TotalWidth, c.TotalWidth) << c.Name;
        EXPECT_EQ(m.TotalHeight, c.TotalHeight) << c.Name;
    }
}

TEST(MeasureCell, CornersAreTheStartMovedByTheTotals)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    drawer->start();
    // Strict downwards, so the below spacing survives although the cell itself ends exactly at the
    // page's edge: 30 + 20 + 950 = 1000.
    drawer->State().Style.Spacings = Spacings(20, 10, 20, 10, false, false, false, true);
    TFixedCell cell(100, 950);
    const TJarnReportCellMeasurement m = cell.measureCell(TJarnReportPosition(drawer.get(), 0, 0, 30, 30));
    EXPECT_EQ(m.CellWidth, 100);
    EXPECT_EQ(m.CellHeight, 950);
    // 30 + 20 + 100 + 10 = 160. Y stays at the starting 30, because the corners enclose the
    // spacings and not just the cell.
    EXPECT_EQ(m.TopRight.X(), 160);
    EXPECT_EQ(m.TopRight.Y(), 30);
    // 30 + 20 + 950 + 10 (strictly kept) = 1010: ten pixels down the next page row.
    EXPECT_EQ(m.BottomLeft.PageY(), 1);
    EXPECT_EQ(m.BottomLeft.X(), 30);
    EXPECT_EQ(m.BottomLeft.Y(), 10);
    EXPECT_EQ(m.BottomRight.PageY(), 1);
    EXPECT_EQ(m.BottomRight.X(), 160);
}

TEST(DrawCell, PaintsOnePiecePerPageItCovers)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    TJarnReportPosition at = drawer->start();
    // Puts the cell across both page edges: 200 of its 300 pixels fit to the right of 800, and 100
    // of its 300 fit below 900.
    at.move(800, 900);
    TFixedCell cell(300, 300);
    cell.Draw(at, 300, 300);
    // Must stop the test on a mismatch, because the loop below indexes four pieces.
    ASSERT_EQ(cell.Pieces.size(), 4u);
    // Pieces go down a page column before moving to the next one. The offsets tell where in the
    // cell a piece begins, so the piece on page (1, 1) starts at 200, 100, which is what the
    // earlier pages have already shown.
    const TFixedCell::TPiece expected[] = {{0, 0, 800, 900, 0, 0, 200, 100},
                                           {0, 1, 800, 0, 0, 100, 200, 200},
                                           {1, 0, 0, 900, 200, 0, 100, 100},
                                           {1, 1, 0, 0, 200, 100, 100, 200}};
    for (int i = 0; i < 4; ++i) {
        const TFixedCell::TPiece &p = cell.Pieces[i];
        const TFixedCell::TPiece &e = expected[i];
        EXPECT_EQ(std::tie(p.PageX, p.PageY, p.X, p.Y, p.OffsetX, p.OffsetY, p.Width, p.Height),
                  std::tie(e.PageX, e.PageY, e.X, e.Y, e.OffsetX, e.OffsetY, e.Width, e.Height))
            << "piece " << i;
    }
    // The cell remembers where it was placed as a whole, not the position or size of its last
    // piece.
    EXPECT_EQ(cell.Left(), 800);
    EXPECT_EQ(cell.Top(), 900);
    EXPECT_EQ(cell.Width(), 300);
}

TEST(CellName, IsStoredOnTheCellAndPassedThroughItsDisplayObject)
{
    // The display object takes ownership of the cell, so the test reaches the cell again through
    // Cell() to see that the name was stored there.
    TJarnReportDisplayObject object(std::make_unique<TFixedCell>(1, 1), nullptr);
    object.setName(QStringLiteral("Scores"));
    EXPECT_EQ(object.Name(), "Scores");
    EXPECT_EQ(object.Cell()->Name(), "Scores");
}

} // namespace
