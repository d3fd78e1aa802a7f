/*
 * Checks containers that arrange other document objects: horizontal and vertical lists and a
 * horizontal arrangement that wraps within a given width. The layout tests put fixed-size cells
 * into a container, hand it to a document and lay that out, then read the places from the pieces
 * the cells recorded when drawn. Ownership moves from the test to the container and on to the
 * document, while the tests keep plain pointers for looking at the cells afterwards.
 */
#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_containers.h"
#include "document/jarnreportpositioners.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

namespace {

// A and B only observe; the cells belong to Objects and later to whatever Objects is moved into.
// Moving the list does not move the cells, so both pointers hold as long as the new owner lives.
struct TMembers
{
    TFixedCell *A = nullptr;
    TFixedCell *B = nullptr;
    TJarnReportDocumentObjects Objects;

    // A 30 x 10 and B 20 x 40, with the commands given between them.
    explicit TMembers(TJarnReportDocumentObjects between = {})
    {
        auto a = std::make_unique<TFixedCell>(30, 10);
        auto b = std::make_unique<TFixedCell>(20, 40);
        // The pointers have to be taken here, before the unique_ptrs are moved from and become
        // null.
        A = a.get();
        B = b.get();
        // Both members ask for crpBelow, yet a horizontal list still sets them side by side: the
        // container decides the direction, not the member.
        Objects.push_back(CreateDisplayObject(std::move(a), crpBelow, {}));
        // The elements own their objects and cannot be copied, so each is moved over in turn.
        for (auto &command : between)
            Objects.push_back(std::move(command));
        Objects.push_back(CreateDisplayObject(std::move(b), crpBelow, {}));
    }
};

TEST(ContainerLists, SizeToTheirMembersAndDrawThemWhereTheyWereMeasured)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    TJarnReportDocument document;
    TMembers across;
    TMembers down;
    // The horizontal list measures 30 + 20 = 50 wide, and the vertical one 10 + 40 = 50 high.
    // These two sums place what follows each list.
    document.Add(
        CreateDisplayObject(CreateHorizontalList(true, true, std::move(across.Objects)), crpBelow, {}));
    document.Add(CreateDisplayObject(CreateVerticalList(true, true, std::move(down.Objects)), crpRight, {}));
    TFixedCell *after = AddFixedCell(document, 5, 5, crpBelow);
    drawer->layOut(document);

    EXPECT_EQ(QPoint(across.B->Pieces[0].X, across.B->Pieces[0].Y), QPoint(30, 0));
    // The vertical list starts right of the 50-wide horizontal one.
    EXPECT_EQ(QPoint(down.A->Pieces[0].X, down.A->Pieces[0].Y), QPoint(50, 0));
    EXPECT_EQ(QPoint(down.B->Pieces[0].X, down.B->Pieces[0].Y), QPoint(50, 10));
    // Below the vertical list, which is 50 high.
    EXPECT_EQ(after->Pieces[0].Y, 50);
}

TEST(ContainerLists, MeasureMembersInTheStyleOfTheCommandsBeforeThem)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    TJarnReportDocument document;
    // The command stands between the members, so A is measured before it takes effect and keeps no
    // left spacing, while B starts at 30 + 100 = 130.
    TMembers members(DocumentObjects(CreateSetSpacings(100, 0, 0, 0, false, false, false, false)));
    document.Add(
        CreateDisplayObject(CreateHorizontalList(true, true, std::move(members.Objects)), crpBelow, {}));
    TFixedCell *right = AddFixedCell(document, 5, 5, crpRight);
    drawer->layOut(document);
    EXPECT_EQ(members.B->Pieces[0].X, 130) << "B has the left spacing of the command before it";
    // The list is 150 wide; the spacing command ran when the list was drawn, so the next cell starts
    // 100 further right.
    EXPECT_EQ(right->Pieces[0].X, 250);
}

TEST(ContainerLists, EmptyOnesTakeNoRoom)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    const TJarnReportPosition at = drawer->start();
    auto horizontal = CreateHorizontalList(true, true, {});
    // Has a width of 300 pixels but no members, and must still measure as nothing.
    TJarnReportArrangeHorizontal arranged(cmtPxls, 300, true, true, {});
    // The list is prepared before its size is asked for, even though it is empty.
    horizontal->prepareForMeasure(*drawer);
    EXPECT_EQ(QSize(horizontal->getWidth(at), horizontal->getHeight(at)), QSize(0, 0));
    EXPECT_EQ(QSize(arranged.getWidth(at), arranged.getHeight(at)), QSize(0, 0));
}

// With 300 pixels to fill, 400 is too wide but opens the row and stays. 100 wraps to Y = 20, 150
// fits beside it (100 + 150 = 250), and 60 would reach 310 and wraps to Y = 40. Refusing to wrap a
// row's first member keeps an oversized one from wrapping without end.
TEST(ArrangeHorizontal, WrapsAMemberThatRunsPastTheRightEdgeButNeverTheFirstOfARow)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    TJarnReportDocument document;
    std::vector<TFixedCell *> cells;
    TJarnReportDocumentObjects members;
    for (int width : {400, 100, 150, 60}) {
        auto cell = std::make_unique<TFixedCell>(width, 20);
        cells.push_back(cell.get());
        members.push_back(CreateDisplayObject(std::move(cell), crpBelow, {}));
    }
    TJarnReportArrangeHorizontal *arranged =
        AddArrangeHorizontal(document, cmtPxls, 300, crpBelow, {}, true, true, std::move(members));
    drawer->layOut(document);
    std::vector<QPoint> places;
    for (TFixedCell *cell : cells)
        places.push_back({cell->Pieces[0].X, cell->Pieces[0].Y});
    EXPECT_EQ(places, (std::vector<QPoint>{{0, 0}, {0, 20}, {100, 20}, {0, 40}}));
    // Three rows of 20. The width stays at the 300 asked for, although the first member is 400
    // wide.
    EXPECT_EQ(arranged->Height(), 60);
    EXPECT_EQ(arranged->Width(), 300);
}

TEST(ContainerLists, AnswerFixedAndStableOnlyWhenEveryMemberDoes)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    auto fixed = CreateHorizontalList(
        true, true, DocumentObjects(CreateDisplayObject(std::make_unique<TFixedCell>(10, 10), crpBelow, {})));
    // One fixed member and one that takes the remaining width: the second alone is enough to make
    // the whole list not fixed, yet both are stable, so the list is too.
    auto remaining = CreateVerticalList(
        true, true,
        DocumentObjects(
            CreateDisplayObject(std::make_unique<TFixedCell>(10, 10), crpBelow, {}),
            CreateDisplayObject(CreateParagraphCell("text", 100, cmtRmg, true, true), crpBelow, {})));
    EXPECT_TRUE(fixed->widthIsFixed(*drawer));
    EXPECT_FALSE(remaining->widthIsFixed(*drawer)) << "a remaining width is not fixed on printer pages";
    EXPECT_FALSE(remaining->heightIsFixed(*drawer));
    EXPECT_TRUE(remaining->widthIsStable(*drawer));
    TJarnReportArrangeHorizontal arranged(cmtPxls, 300, true, true, {});
    // The width comes from the arrangement's own 300 pixels, so it is fixed without any member to
    // ask.
    EXPECT_TRUE(arranged.widthIsFixed(*drawer));
}

} // namespace
