/*
 * Tests the style sets of the report engine and the commands that change a drawer's style. The
 * first tests fill a set with CreateStyles, or a bare one with AddStyles, and read it back by
 * index through getStyle. The command tests give the interpreter a test drawer, call
 * executeCommand with a position, and read the outcome from the drawer's State or from the page at
 * that position. The last tests put commands into a document and let layOut carry them out,
 * judging the effect by where fixed cells land. Each test builds its own objects, so none depends
 * on what another left behind.
 */
#include "document/jarnreportcommands.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportstyles.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultStyleSet, HoldsTwentyEightStylesHoweverOftenItIsMade)
{
    TJarnReportStyleDefault styles;
    EXPECT_EQ(styles.StyleCount(), 28);
    styles.CreateStyles(96);
    // The second call replaces the first set instead of appending to it: the count stays 28, not
    // 56, and the fonts carry the latest resolution.
    styles.CreateStyles(600);
    ASSERT_EQ(styles.Count(), 28);
    EXPECT_EQ(styles.getStyle(5).TextStyle.Font.PixelsPerInch, 600);
    try {
        // Valid indices run from 0 to 27, so 28 is the first one past the end. ADD_FAILURE catches
        // a normal return, which the check in the handler alone would let pass.
        styles.getStyle(28);
        ADD_FAILURE();
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (28)");
    }
}

TEST(DefaultStyleSet, FollowsItsTable)
{
    TJarnReportStyleDefault styles;
    styles.CreateStyles(254);
    const TJarnReportDrawerStyle &body = styles.getStyle(0);
    EXPECT_EQ(body.TextStyle.Font.Name, "Arial");
    EXPECT_EQ(body.TextStyle.Font.Size, 10);
    EXPECT_EQ(body.TextStyle.Alignment, craJustify);
    EXPECT_EQ(body.TextStyle.LineSpacing, 1);
    EXPECT_EQ(
        std::make_tuple(body.Spacings.Above, body.Spacings.Below, body.Spacings.Left, body.Spacings.Right),
        std::make_tuple(20, 0, 20, 0));
    EXPECT_TRUE(body.Brush.IsClear());
    EXPECT_EQ(body.Brush.Color, clNone);
    EXPECT_EQ(body.Sizes.WidthType, cmtMM10);

    const TJarnReportDrawerStyle &heading = styles.getStyle(2);
    EXPECT_EQ(heading.TextStyle.Font.Size, 14);
    // Compares the whole set of font styles, so a heading that was bold and italic would fail too.
    EXPECT_EQ(heading.TextStyle.Font.Style, TJarnReportFontStyles(fsBold));
    EXPECT_EQ(heading.Indentations.Left, 120);
    EXPECT_TRUE(heading.Indentations.UseLeft);
    EXPECT_FALSE(heading.Indentations.UseTop);
    EXPECT_EQ(styles.getStyle(8).TextStyle.Font.Style, TJarnReportFontStyles(fsItalic));

    const TJarnReportDrawerStyle &bar = styles.getStyle(20);
    EXPECT_EQ(bar.Pen.Color, 0x969696);
    EXPECT_EQ(bar.Brush.Color, 0x969696);
    EXPECT_EQ(bar.Brush.Style, bsSolid);
    EXPECT_EQ(std::make_tuple(bar.Sizes.Width, bar.Sizes.Height), std::make_tuple(15, 15));
    EXPECT_TRUE(styles.getStyle(25).Spacings.ApplyPageTop);
    EXPECT_TRUE(styles.getStyle(27).Spacings.ApplyPageTop);
    // Style 26 sits between two styles that have the flag, so setting it for the whole run of
    // indices would show up here.
    EXPECT_FALSE(styles.getStyle(26).Spacings.ApplyPageTop);
    EXPECT_EQ(styles.getStyle(23).Sizes.Height, 1);
}

// Extends the default set by ten styles. StyleCount and CreateStyles are overridden together,
// because the announced count, 28 + 10 = 38, has to agree with the number of styles really
// created.
class TReportStyleForTests : public TJarnReportStyleDefault
{
public:
    int StyleCount() const override { return TJarnReportStyleDefault::StyleCount() + 10; }
    void CreateStyles(int PixelsPerInch) override
    {
        TJarnReportStyleDefault::CreateStyles(PixelsPerInch);
        // Taken after the base call and before AddStyles, this is the index of the first added
        // style, 28; taken after AddStyles it would be 38, one past the end. The base must create
        // just its own 28 here, although the virtual StyleCount() already answers 38.
        FirstOwn = Count();
        AddStyles(10);
        SetTextStyle(FirstOwn, PixelsPerInch, "Times New Roman", 20, fsBold, 2, craCenter, 0x0000FF);
    }
    // Stays -1 until CreateStyles has run.
    int FirstOwn = -1;
};

TEST(DerivedStyleSet, AppendsItsStylesAfterTheDefaultOnes)
{
    TReportStyleForTests styles;
    EXPECT_EQ(styles.StyleCount(), 38);
    styles.CreateStyles(96);
    EXPECT_EQ(styles.FirstOwn, 28);
    EXPECT_EQ(styles.Count(), 38);
    EXPECT_EQ(styles.getStyle(28).TextStyle.Font.Name, "Times New Roman");
    EXPECT_EQ(styles.getStyle(28).TextStyle.Alignment, craCenter);
}

TEST(StyleSetters, RefuseAStyleSizedByItself)
{
    TJarnReportStyle styles;
    styles.AddStyles(1);
    // cmtStyle is tried once as the type of the width and once as the type of the height, since in
    // either place it would refer the style's size back to itself.
    for (auto types : {std::make_pair(cmtStyle, cmtPxls), std::make_pair(cmtPxls, cmtStyle)}) {
        try {
            styles.SetSizes(0, 1, types.first, 1, types.second);
            ADD_FAILURE();
        } catch (const EBadMeasurementType &e) {
            EXPECT_EQ(e.Message(), "Cannot set size types of cmtStyle for the Style's size");
        }
    }
    EXPECT_EQ(styles.getStyle(0).Sizes.WidthType, cmtPxls);
}

TEST(Commands, ChangeTheDrawersStyle)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    TJarnReportPosition at = drawer->start();
    TJarnReportCommandInterpreter &interpreter = drawer->Interpreter;
    // The commands are created without a drawer, so the interpreter has to know it before the
    // first executeCommand.
    interpreter.setDrawer(drawer.get());

    // The drawer's style persists from one command to the next, so the checks below build on each
    // other: the size 13 set here has to outlast both the -1 and the indentation command.
    CreateSetStyle(3)->executeCommand(at, interpreter);
    EXPECT_EQ(drawer->State().Style.TextStyle.Font.Size, 13);
    CreateSetStyle(-1)->executeCommand(at, interpreter);
    EXPECT_EQ(drawer->State().Style.TextStyle.Font.Size, 13) << "-1 changes nothing";

    CreateSetTextAlignment(craRight)->executeCommand(at, interpreter);
    EXPECT_EQ(drawer->State().Style.TextStyle.Alignment, craRight);
    CreateSetBrush(0x00FF00, bsSolid, QImage())->executeCommand(at, interpreter);
    EXPECT_EQ(drawer->State().Style.Brush.Color, 0x00FF00);
    CreateSetPen(0x0000FF, psDot, 3)->executeCommand(at, interpreter);
    EXPECT_EQ(std::make_tuple(drawer->State().Style.Pen.Color, drawer->State().Style.Pen.Style,
                              drawer->State().Style.Pen.Width),
              std::make_tuple(0x0000FF, psDot, 3));
    CreateSetIndentationFromStyle(4)->executeCommand(at, interpreter);
    EXPECT_EQ(drawer->State().Style.Indentations.Left, 300);
    EXPECT_EQ(drawer->State().Style.TextStyle.Font.Size, 13) << "only the indentation";

    // The list runs in order: style 5 brings its size 11, then the second command changes the
    // alignment on top of it. The vector is moved because its unique_ptr elements cannot be
    // copied.
    std::vector<std::unique_ptr<TJarnReportCommandObject>> commands;
    commands.push_back(CreateSetStyle(5));
    commands.push_back(CreateSetTextAlignment(craCenter));
    CreateSetListOfCommands(std::move(commands))->executeCommand(at, interpreter);
    EXPECT_EQ(drawer->State().Style.TextStyle.Font.Size, 11);
    EXPECT_EQ(drawer->State().Style.TextStyle.Alignment, craCenter);

    try {
        // Unlike -1, an index past the end is not ignored; it ends in the same error as
        // getStyle(28).
        CreateSetStyle(28)->executeCommand(at, interpreter);
        ADD_FAILURE();
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (28)");
    }
}

TEST(Commands, ReachThePageOfThePosition)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, 96);
    TJarnReportPosition at = drawer->start();
    at.pageDown(false);
    drawer->Interpreter.setDrawer(drawer.get());
    // Commands that do not activate the page themselves still reach a page not drawn on yet.
    CreateSetTextAlignment(craCenter)->executeCommand(at, drawer->Interpreter);
    EXPECT_EQ(at.Page()->PageMode(), crpmCanvasActive);
    // Goes on to another fresh page, so that the active canvas checked next cannot be the work of
    // the previous command.
    at.pageDown(false);
    CreateSetStyle(1)->executeCommand(at, drawer->Interpreter);
    EXPECT_EQ(at.Page()->PageMode(), crpmCanvasActive);
    // 16 * 96 / 72 = 21.33, which gives 21 whole pixels.
    EXPECT_EQ(at.Page()->Font().Height(), 21) << "16 points at 96 dpi";

    const QImage bitmap(40, 20, QImage::Format_RGB32);
    CreateSetWatermark({bitmap})->executeCommand(at, drawer->Interpreter);
    // One watermark command registers the image twice, with the drawer and with the page of the
    // position.
    EXPECT_EQ(drawer->Watermarks().Count(), 1);
    EXPECT_EQ(at.Page()->Watermarks().Count(), 1);
}

TEST(SetSpacings, LeftSpacingAtTheLeftEdgeOnlyWhenApplied)
{
    for (const bool applyPageLeft : {false, true}) {
        auto drawer = TTestDrawer::Printer(1000, 1000);
        TJarnReportDocument document;
        // The cell that follows is the first on its page and so lies at the left edge. There the
        // spacing of 30 counts only with the page-left flag: X is 30 with it and 0 without.
        AddSetSpacings(document, 30, 0, 0, 0, applyPageLeft, false, false, false);
        TFixedCell *cell = AddFixedCell(document, 10, 10);
        drawer->layOut(document);
        EXPECT_EQ(cell->Pieces.front().X, applyPageLeft ? 30 : 0);
    }
}

TEST(LayoutPasses, StartFromAFreshStyleEveryTime)
{
    // The document ends in a style that applies its above spacing at the top of a page and indents; a pass
    // that began in it would place the first cell otherwise.
    auto drawer = TTestDrawer::Printer(1000, 1000);
    TJarnReportDocument document;
    TFixedCell *first = AddFixedCell(document, 10, 10);
    AddSetStyle(document, 25);
    document.Add(CreateSetIndentationFromStyle(6));
    TFixedCell *last = AddFixedCell(document, 10, 10);
    const QImage bitmap(40, 20, QImage::Format_RGB32);
    AddSetWatermark(document, {bitmap});
    drawer->layOut(document, crmMeasuring);
    // Copied by value, because the drawing pass may add to Pieces and a reference into it might
    // not survive that.
    const TFixedCell::TPiece measured = first->Pieces.front();
    drawer->layOut(document, crmDrawing);
    EXPECT_EQ(std::make_pair(first->Pieces.back().X, first->Pieces.back().Y), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(measured.X, measured.Y), std::make_pair(0, 0));
    // Measuring and drawing must indent the cell alike, or the drawn layout would not match the
    // measured one.
    EXPECT_EQ(last->Pieces.front().X, last->Pieces.back().X);
    drawer->start();
    EXPECT_EQ(drawer->Watermarks().Count(), 0) << "no watermark left over from the last pass";
    EXPECT_EQ(drawer->getPage(0, 0)->Watermarks().Count(), 0);
}

} // namespace
