// The table object: its header, kept with the first rows, and where it leaves the walk.

#include "document/jarnreportcommands.h"
#include "document/jarnreportengine_containers.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportengine_tableobject.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

namespace {

// A table of one column of rows 20 wide and rowHeight high, with a 100 x 20 header cell.
struct TTableWithHeader
{
    // Made owns the table only until it is moved into a document or a container. Table and Header
    // are plain pointers that stay usable after that move, for as long as the new owner keeps the
    // table.
    std::unique_ptr<TJarnReportTableObject> Made;
    TJarnReportTableObject *Table = nullptr;
    TFixedCell *Header = nullptr;

    // Builds the rows first and adds the header to the finished table object, so the header is 20
    // high on top of rows * rowHeight. Row indices count table rows only; the header is not row 0.
    TTableWithHeader(int rows, int rowHeight, int keepWithHeader)
    {
        TJarnReportTableFormer former;
        former.setColumns(1);
        for (int i = 0; i < rows; ++i)
            former.AddRow(TableFormerCells(CreateTableFormerCell(std::make_unique<TFixedCell>(20, rowHeight),
                                                                 -1, 1, 1, nullptr, {}, false, false)));
        former.setRowsWithHeader(keepWithHeader);
        former.setAllowSplitDown(true);
        former.setAllowSplitAcross(true);
        Made = CreateTableObject(QStringLiteral("Readings"), crpBelow, {}, former);
        Table = Made.get();
        auto header = std::make_unique<TFixedCell>(100, 20);
        // The pointer is taken before the move, because the local owner is empty once AddToHeader
        // has the cell.
        Header = header.get();
        Table->AddToHeader(std::move(header), crpBelow, {});
    }
    // The other constructor finishes first, then the document takes the table. Made is null from
    // here on, so the document has to outlive each use of Table, Header and Row().
    TTableWithHeader(TJarnReportDocumentObjectList &document, int rows, int rowHeight, int keepWithHeader)
        : TTableWithHeader(rows, rowHeight, keepWithHeader)
    {
        document.Add(std::move(Made));
    }
    // The cast is dereferenced without a check. That holds because the constructor puts nothing
    // but TFixedCell into the rows.
    TFixedCell &Row(int row) const
    {
        return *dynamic_cast<TFixedCell *>(Table->TableCell()->getCellData(row, 0)->Cell());
    }
};

TEST(TableObject, MovesWithItsHeaderWhenTheRowsKeptWithItWouldStartOnTheNextPage)
{
    // Pages 100 high; rows may not be split across pages.
    const struct
    {
        const char *Name;
        int Above;
        int RowHeight;
        int Keep;
        // Expected places read "page column,page row x,y" of the first piece, so "0,1 0,20" is the
        // page below, 20 down.
        const char *Header;
        const char *FirstRow;
    } cases[] = {
        {"the second row would start on the next page", 50, 20, 2, "0,1 0,0", "0,1 0,20"},
        {"only the first row is kept and it fits", 50, 20, 1, "0,0 0,50", "0,0 0,70"},
        {"no rows are kept", 50, 20, 0, "0,0 0,50", "0,0 0,70"},
        {"the table starts at the top of a page", 0, 50, 2, "0,0 0,0", "0,0 0,20"},
    };
    // First case: 50 above, 20 of header and two rows of 20 need 110 of the 100 available, so
    // header and rows move together. Keeping one row needs 90 and stays. In the last case 20 + 50
    // + 50 is too high as well, but the table already starts a page and moving it would gain
    // nothing.
    for (const auto &c : cases) {
        auto drawer = TTestDrawer::Printer(1000, 100, OnePixelPerTenthMM);
        TJarnReportDocument document;
        // With nothing above, no cell is added at all, so the table is the first object on its
        // page.
        if (c.Above > 0)
            AddFixedCell(document, 10, c.Above);
        TTableWithHeader table(document, 6, c.RowHeight, c.Keep);
        TFixedCell *after = AddFixedCell(document, 5, 5);
        drawer->layOut(document);

        EXPECT_EQ(FirstPiece(*table.Header), c.Header) << c.Name;
        EXPECT_EQ(FirstPiece(table.Row(0)), c.FirstRow) << c.Name;
        EXPECT_EQ(table.Header->Pieces.size(), 1U) << c.Name << ": the header is drawn once, never repeated";
        // The next object starts below the table, wherever the table went.
        const TFixedCell::TPiece &last = table.Row(5).Pieces.back();
        // Row 5 is the last of the six rows, and its last piece holds the bottom edge of the
        // table. Only the page row and Y are compared.
        EXPECT_EQ(QString("%1 %2").arg(after->Pieces[0].PageY).arg(after->Pieces[0].Y),
                  QString("%1 %2").arg(last.PageY).arg(last.Y + last.Height))
            << c.Name;
    }
}

TEST(TableObject, RefusesAHeaderThatStartsWithACommand)
{
    // The helper has already put a fixed cell into the header, so the command comes second and is
    // accepted; the count of 2 is that cell and the command.
    TTableWithHeader withHeader(1, 20, 0);
    withHeader.Table->AddToHeader(CreateSetStyle(3));
    EXPECT_EQ(withHeader.Table->Header().Count(), 2);

    TJarnReportTableFormer former;
    former.setColumns(1);
    former.AddRow(TableFormerCells(
        CreateTableFormerCell(std::make_unique<TFixedCell>(1, 1), -1, 1, 1, nullptr, {}, false, false)));
    // Built without the helper, which would fill the header and hide the case under test.
    auto table = CreateTableObject(QStringLiteral("No header"), crpBelow, {}, former);
    // Held in a named variable so that it can be looked at after the throw: std::move is only a
    // cast, and ownership must not pass before the check has succeeded.
    auto command = CreateSetStyle(3);
    try {
        table->AddToHeader(std::move(command));
        ADD_FAILURE() << "a command first was taken";
    } catch (const EKeepTogetherError &error) {
        EXPECT_EQ(error.Message(), "First object in table header must be a display object.");
    }
    EXPECT_NE(command, nullptr) << "the refused command stays the caller's";
    EXPECT_EQ(table->Header().Count(), 0);
}

TEST(TableObject, AnswersItsQueriesFromHeaderAndTable)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    drawer->start();
    TTableWithHeader kept(2, 20, 1);
    // The two tables differ only in the number of rows kept with the header, so differing answers
    // below come from that number.
    TTableWithHeader plain(2, 20, 0);
    EXPECT_FALSE(kept.Table->widthIsFixed(*drawer)) << "kept with its header, the table may move";
    EXPECT_FALSE(kept.Table->heightIsFixed(*drawer));
    EXPECT_TRUE(plain.Table->widthIsFixed(*drawer));
    EXPECT_TRUE(plain.Table->heightIsFixed(*drawer));
    EXPECT_TRUE(kept.Table->widthIsStable(*drawer));
    // A header object sized by the table's widths.
    plain.Table->AddToHeader(std::make_unique<TRuleCell>(100, cmtTbl, 10, cmtPxls), crpBelow, {});
    EXPECT_FALSE(plain.Table->widthIsStable(*drawer));
    EXPECT_FALSE(plain.Table->widthIndependentOfSpacing(*drawer));
    // The rule takes its width from the table but its height is 10 pixels, so only the width
    // answers change.
    EXPECT_TRUE(plain.Table->heightIndependentOfSpacing(*drawer));

    plain.Table->setName(QStringLiteral("Scores"));
    EXPECT_EQ(plain.Table->TableCell()->Name(), "Scores");
}

TEST(TableObject, PlacedByAContainerGivesTheSizeOfHeaderAndTable)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    TJarnReportDocument document;
    // The page is 1000 high and the table 80, so no page break plays a part in the positions.
    TTableWithHeader table(3, 20, 0);
    auto below = std::make_unique<TFixedCell>(5, 5);
    TFixedCell *after = below.get();
    document.Add(CreateDisplayObject(
        CreateVerticalList(
            true, true,
            DocumentObjects(std::move(table.Made), CreateDisplayObject(std::move(below), crpBelow, {}))),
        crpBelow, {}));
    drawer->layOut(document);

    EXPECT_EQ(FirstPiece(*table.Header), "0,0 0,0");
    EXPECT_EQ(FirstPiece(table.Row(0)), "0,0 0,20");
    // 20 of header and three rows of 20 make 80. A container that counted the rows alone would put
    // this cell at 60, over the last row.
    EXPECT_EQ(FirstPiece(*after), "0,0 0,80");
}

} // namespace
