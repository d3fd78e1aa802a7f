#include "document/jarnreportcommands.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportpositioners.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

namespace {

TEST(CreatePositioner, RefusesAnUnknownType)
{
    try {
        CreatePositioner(static_cast<TJarnReportPositionFromCellType>(2), {});
        ADD_FAILURE();
    } catch (const EUnknownType &e) {
        EXPECT_EQ(e.Message(), "CreatePositioner: Unknown position type: 2");
    }
}

TEST(CreatePositioner, MakesOneModifierPerBit)
{
    EXPECT_EQ(CreatePositioner(crpBelow, {})->Modifiers().Count(), 0);
    EXPECT_EQ(
        CreatePositioner(crpRight, crpPageDown | crpCenterWidth | crpCenterHeightIfDown)->Modifiers().Count(),
        3);
}

// Every case: a 100 x 100 cell at (300, 300), then a 200 x 100 cell placed by the type and modifiers, on
// 1000 x 1000 printer pages; where the second one's cell lands.
TEST(Positioners, PlaceTheNextObject)
{
    const struct
    {
        const char *Name;
        TJarnReportPositionFromCellType Type;
        TJarnReportChangePositionTypes Modifiers;
        int PageX, PageY, X, Y;
    } cases[] = {
        {"below", crpBelow, {}, 0, 0, 300, 400},
        {"right", crpRight, {}, 0, 0, 400, 300},
        {"next page row", crpBelow, crpPageDown, 0, 1, 300, 0},
        {"next page column", crpRight, crpPageRight, 1, 0, 0, 300},
        {"left of the page", crpBelow, crpLeftOfPage, 0, 0, 0, 400},
        {"top of the page", crpRight, crpTopOfPage, 0, 0, 400, 0},
        {"centred across", crpBelow, crpCenterWidth, 0, 0, 300 + 250, 400},
        {"centred down", crpRight, crpCenterHeight, 0, 0, 400, 300 + 300},
        {"centred both ways", crpBelow, crpCenterBoth, 0, 0, 550, 400 + 250},
        // Left of the page first, then centred: in bit order, whatever order the caller thinks of.
        {"left, then centred", crpBelow, crpCenterWidth | crpLeftOfPage, 0, 0, 400, 400},
        {"left if it does not fit below: it fits", crpBelow, crpLeftIfDown, 0, 0, 300, 400},
    };
    for (const auto &c : cases) {
        auto drawer = TTestDrawer::Printer(1000, 1000);
        TJarnReportDocument document;
        AddFixedCell(document, 100, 100, crpRight, {});
        TFixedCell *second = AddFixedCell(document, 200, 100, c.Type, c.Modifiers);
        // Start the first cell at (300, 300).
        TJarnReportWalkState walk(drawer->start(), drawer->Interpreter);
        walk.TopRight.move(300, 300);
        for (int i = 0; i < document.Count(); ++i)
            document.getByIndex(i)->processObject(walk);
        ASSERT_FALSE(second->Pieces.empty()) << c.Name;
        const TFixedCell::TPiece &piece = second->Pieces.front();
        EXPECT_EQ(std::tie(piece.PageX, piece.PageY, piece.X, piece.Y), std::tie(c.PageX, c.PageY, c.X, c.Y))
            << c.Name;
    }
}

TEST(Positioners, LeftIfDownAndCentreIfDownWhenTheCellDoesNotFitBelow)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    TJarnReportDocument document;
    AddFixedCell(document, 100, 850, crpRight);
    TFixedCell *left = AddFixedCell(document, 100, 200, crpBelow, crpLeftIfDown);
    TFixedCell *centred = AddFixedCell(document, 100, 200, crpRight, crpCenterHeightIfDown);
    TJarnReportWalkState walk(drawer->start(), drawer->Interpreter);
    walk.TopRight.move(300, 100);
    for (int i = 0; i < document.Count(); ++i)
        document.getByIndex(i)->processObject(walk);
    // Below the first, at (300, 950), 200 pixels do not fit: the second goes to the left edge.
    EXPECT_EQ(left->Pieces.front().X, 0);
    EXPECT_EQ(left->Pieces.front().Y, 950);
    // Right of the second, at (100, 950), they do not fit either: the third is centred on the next page.
    const TFixedCell::TPiece &third = centred->Pieces.front();
    EXPECT_EQ(std::tie(third.PageX, third.PageY, third.X, third.Y), std::make_tuple(0, 1, 100, 400));
}

TEST(Positioners, IndentByTheStylesIndentationOnce)
{
    // At 254 dpi a tenth of a millimetre is a pixel: style 2 indents 120, style 3 220, style 1 0 (all used);
    // style 7 does not use its indentation.
    auto drawer = TTestDrawer::Printer(1000, 5000);
    TJarnReportDocument document;
    AddSetStyle(document, 2);
    TFixedCell *first = AddFixedCell(document, 10, 10);
    TFixedCell *second = AddFixedCell(document, 10, 10);
    AddSetStyle(document, 3);
    TFixedCell *deeper = AddFixedCell(document, 10, 10);
    AddSetStyle(document, 7);
    TFixedCell *unused = AddFixedCell(document, 10, 10);
    AddSetStyle(document, 1);
    TFixedCell *back = AddFixedCell(document, 10, 10);
    drawer->layOut(document);
    EXPECT_EQ(first->Pieces.front().X, 120);
    EXPECT_EQ(second->Pieces.front().X, 120);
    EXPECT_EQ(deeper->Pieces.front().X, 220);
    EXPECT_EQ(unused->Pieces.front().X, 220);
    EXPECT_EQ(back->Pieces.front().X, 0);
}

} // namespace
