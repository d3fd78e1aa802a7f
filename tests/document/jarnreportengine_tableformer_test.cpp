/*
 * Tests the grid in which a table is put together before it is converted for a document. A former
 * holds entries by row and column and counts, for every place, the entry there plus the spans
 * reaching it along the origin's own row or column. The tests change the grid through setCell,
 * AddRow, AddColumn and the border methods, then compare those counts, the spans and the
 * page-split flags. Order matters throughout: a span may be laid over an existing cell, but a cell
 * may not be set where a span already reaches. Spans marked to follow the table change with its
 * number of rows or columns.
 */
#include "document/jarnreportcommands.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportengine_tableformer.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A 10 x 10 cell in a former cell with the spans given.
std::unique_ptr<TJarnReportTableFormerCell> Entry(int colSpan = 1, int rowSpan = 1,
                                                  bool colSpanUpdate = false, bool rowSpanUpdate = false)
{
    // The style of -1 and the null command leave the entry without a command. The two update flags
    // decide whether a span grows and shrinks with the table.
    return CreateTableFormerCell(std::make_unique<TFixedCell>(10, 10), -1, colSpan, rowSpan, nullptr, {},
                                 colSpanUpdate, rowSpanUpdate);
}

// A former of rows x columns, every place filled with a plain entry.
std::unique_ptr<TJarnReportTableFormer> Filled(int rows, int columns)
{
    auto former = std::make_unique<TJarnReportTableFormer>();
    TJarnReportTableFormerCells cells;
    for (int i = 0; i < rows * columns; ++i)
        cells.push_back(Entry());
    former->setValues(rows, columns, std::move(cells));
    return former;
}

// One digit for each place and a bar after each row: "110|100|000|" is a 3 x 3 grid. This stays
// readable while no count goes above 9.
QString Spans(const TJarnReportTableFormer &former)
{
    QString text;
    for (int r = 0; r < former.Rows(); ++r) {
        for (int c = 0; c < former.Columns(); ++c)
            text += QString::number(former.SpanCount(r, c));
        text += u'|';
    }
    return text;
}

TEST(TableFormer, RefusesWithItsMessages)
{
    const struct
    {
        const char *Name;
        std::function<void(TJarnReportTableFormer &)> Act;
        const char *Message;
    } cases[] = {
        {"a place outside the grid names the column before the row",
         [](TJarnReportTableFormer &f) { f.getCell(5, 1); }, "TJarnReportTableCells: Out of bounds: 1, 5"},
        {"setCell outside the grid", [](TJarnReportTableFormer &f) { f.setCell(0, 2, Entry()); },
         "TJarnReportTableCells: Out of bounds: 2, 0"},
        {"a cell where a span reaches",
         [](TJarnReportTableFormer &f) {
             f.setCell(0, 0, Entry(2));
             // Emptied so that the next call meets a covered place without a cell, which gives the
             // "Cannot add" message. With the old cell still there it would be "Cannot set", as in
             // the case that replaces a cell.
             f.setCell(0, 1, nullptr);
             f.setCell(0, 1, Entry());
         },
         "TJarnReportTableCells.setCell: Cannot add a cell here, this position is spanned, Row 0, Column 1"},
        {"a cell under a row span",
         [](TJarnReportTableFormer &f) {
             // Emptying before the span is set works as well as after it; what counts is that the
             // place is empty and covered when the last call comes.
             f.setCell(1, 0, nullptr);
             f.setCell(0, 0, Entry(1, 2));
             f.setCell(1, 0, Entry());
         },
         "TJarnReportTableCells.setCell: Cannot add a cell here, this position is spanned, Row 1, Column 0"},
        {"replacing a cell that a later span covers",
         [](TJarnReportTableFormer &f) {
             f.setCell(0, 0, Entry(2));
             f.setCell(0, 1, Entry());
         },
         "TJarnReportTableCells.setCell: Cannot set the cell here, this position is spanned, Row 0, Column "
         "1"},
        {"too few cells for the places",
         [](TJarnReportTableFormer &f) { f.setValues(2, 3, TableFormerCells(Entry(), Entry(), Entry())); },
         "TJarnReportTableCells.setValues: Not enough table cells. Rows: 2, Columns: 3, Cells: 3"},
        {"a row of the wrong width", [](TJarnReportTableFormer &f) { f.AddRow(TableFormerCells(Entry())); },
         "TJarnReportTableCells.AddRow: Wrong number of cells, Columns 2, Cells 1"},
        {"a column of the wrong height",
         [](TJarnReportTableFormer &f) { f.AddColumn(TableFormerCells(Entry(), Entry(), Entry())); },
         "TJarnReportTableCells.AddColumn: Wrong number of cells, Rows 2, Cells 3"},
        {"a page-split flag of a row that does not exist",
         [](TJarnReportTableFormer &f) { f.setRowsAllowSplitAcrossPages(2, true); },
         "List index out of bounds (2)"},
        {"a column inserted beyond the last", [](TJarnReportTableFormer &f) { f.InsertColumn(3); },
         "TJarnReportTableCells.InsertColumn: Out of bounds: 3"},
    };
    for (const auto &c : cases) {
        // Starts every case from a full 2 x 2 grid, so the numbers in the messages do not depend
        // on the cases before.
        auto former = Filled(2, 2);
        try {
            c.Act(*former);
            ADD_FAILURE() << c.Name << ": nothing raised";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), QString::fromLatin1(c.Message)) << c.Name;
        }
    }
}

TEST(TableFormer, ARefusedCellLeavesThePlaceAsItWas)
{
    auto former = Filled(1, 3);
    TJarnReportTableFormerCell *kept = former->getCell(0, 2);
    former->setCell(0, 1, nullptr);
    former->setCell(0, 0, Entry(2));
    EXPECT_THROW(former->setCell(0, 1, Entry()), Exception);
    EXPECT_EQ(former->getCell(0, 1), nullptr);
    EXPECT_EQ(Spans(*former), "111|");
    // Replaces the span of 2, whose count is taken back first, so (0, 1) stays at 1. Column 2
    // still holds its own cell and is now covered too, which makes 2.
    former->setCell(0, 0, Entry(3));
    EXPECT_THROW(former->setCell(0, 2, Entry()), Exception);
    // The refusal comes before anything is changed: the old entry is still the same object and the
    // counts are as before.
    EXPECT_EQ(former->getCell(0, 2), kept);
    EXPECT_EQ(Spans(*former), "112|");
    // Emptying a covered place is always allowed.
    former->setCell(0, 2, nullptr);
    EXPECT_EQ(Spans(*former), "111|");
}

TEST(TableFormer, CountsTheOwnColumnBelowAndTheOwnRowToTheRightOnly)
{
    auto former = std::make_unique<TJarnReportTableFormer>();
    former->setRows(3);
    former->setColumns(3);
    former->setCell(0, 0, Entry(2, 2));
    EXPECT_EQ(Spans(*former), "110|100|000|") << "not the inner place (1, 1)";
    // A span running off the grid is counted only as far as the grid goes.
    former->setCell(2, 2, Entry(5, 5));
    EXPECT_EQ(Spans(*former), "110|100|001|");
    // Removing the entry must take back just what was counted inside the grid, which for this 5 x
    // 5 span is the one place (2, 2).
    former->setCell(2, 2, nullptr);
    EXPECT_EQ(Spans(*former), "110|100|000|");
}

TEST(TableFormer, BorderRowsAndColumnsSpanTheTableAndFollowItWhenAsked)
{
    for (const bool update : {true, false}) {
        // AddBorderRow appends row 1 here, and its single entry at column 0 spans all 3 columns.
        auto former = Filled(1, 3);
        former->AddBorderRow(21, update);
        TJarnReportTableFormerCell *rule = former->getCell(1, 0);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->ColSpan(), 3);
        EXPECT_EQ(rule->Options(), tcoFillColW | tcoPaintAll);
        EXPECT_EQ(dynamic_cast<TJarnReportSetStyle *>(rule->Command())->sType(), 21);
        auto *cell = dynamic_cast<TJarnReportNoNaturalSizeSplitCell *>(rule->Cell());
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->WidthType(), cmtMM10);
        EXPECT_EQ(cell->HeightType(), cmtStyle);
        EXPECT_TRUE(cell->canSplitAcross());
        EXPECT_FALSE(cell->canSplitDown());

        // The second entry falls in the border row. It is null because the rule reaches that place
        // when its span follows the table; otherwise the place is simply empty.
        former->AddColumn(TableFormerCells(Entry(), nullptr));
        EXPECT_EQ(rule->ColSpan(), update ? 4 : 3) << update;
    }

    auto former = Filled(2, 1);
    former->AddBorderColumn(-1, true);
    TJarnReportTableFormerCell *rule = former->getCell(0, 1);
    EXPECT_EQ(rule->RowSpan(), 2);
    EXPECT_EQ(rule->Options(), tcoFillRowH | tcoPaintAll);
    // A style of -1 gives the rule no command, unlike the border row above with style 21.
    EXPECT_EQ(rule->Command(), nullptr);
    former->AddRow(TableFormerCells(Entry(), nullptr));
    EXPECT_EQ(rule->RowSpan(), 3);
    // Column 1 holds a single entry, the rule at the top; its span of 3 gives every row a count of
    // 1 there.
    EXPECT_EQ(Spans(*former), "11|11|11|");
    // A rule replaced by a plain cell no longer follows the count (nor is it touched once freed).
    former->setCell(0, 1, nullptr);
    former->setCell(0, 1, Entry());
    // Two real entries are accepted, since no rule reaches into the new row any more.
    former->AddRow(TableFormerCells(Entry(), Entry()));
    EXPECT_EQ(former->getCell(0, 1)->RowSpan(), 1);
}

TEST(TableFormer, GrowingKeepsThePageSplitFlagsOfTheRowsAndColumnsAlreadyThere)
{
    auto former = Filled(2, 2);
    former->setRowsAllowSplitAcrossPages(1, true);
    former->setColsAllowSplitAcrossPages(1, true);
    // New rows and columns are added at the end with their flag off, so index 1 must still be on
    // and index 2 off.
    former->AddRow(TableFormerCells(Entry(), Entry()));
    former->AddColumn(TableFormerCells(Entry(), Entry(), Entry()));
    EXPECT_TRUE(former->getRowsAllowSplitAcrossPages(1)) << "the row before the new one keeps its flag";
    EXPECT_FALSE(former->getRowsAllowSplitAcrossPages(2));
    EXPECT_TRUE(former->getColsAllowSplitAcrossPages(1));
    EXPECT_FALSE(former->getColsAllowSplitAcrossPages(2));
}

TEST(TableFormer, ShrinkingFreesTheRemovedEntriesAndSpansThatFollowShrinkWithIt)
{
    auto former = Filled(3, 1);
    former->setCell(1, 0, nullptr);
    former->setCell(2, 0, nullptr);
    // Covers all 3 rows with its row span set to follow, so setRows(2) has to bring the span down
    // from 3 to 2.
    former->setCell(0, 0, Entry(1, 3, false, true));
    former->setRows(2);
    EXPECT_EQ(former->getCell(0, 0)->RowSpan(), 2);
    former->setRows(-1);
    EXPECT_EQ(former->Rows(), 2) << "a negative count is ignored";
    // A span that falls to 0 stops following the count.
    former->setRows(0);
    former->setRows(1);
    // Row 0 was dropped along with its entry, so the row added afterwards starts empty rather than
    // bringing the old cell back.
    EXPECT_EQ(former->getCell(0, 0), nullptr);
}

TEST(TableFormer, InsertsAColumnWithSpansAndFlagsThatFollow)
{
    auto former = Filled(2, 3);
    TJarnReportTableFormerCell *moved = former->getCell(0, 1);
    former->setColsAllowSplitAcrossPages(1, true);
    former->AddBorderRow(-1, true);
    // Goes in at index 1, so the former columns 1 and 2 become 2 and 3 with their entries and
    // flags.
    former->InsertBorderColumn(21, 1, false);

    EXPECT_EQ(former->Columns(), 4);
    EXPECT_EQ(former->getCell(0, 2), moved);
    EXPECT_TRUE(former->getColsAllowSplitAcrossPages(2)) << "the flag moves with its column";
    EXPECT_FALSE(former->getColsAllowSplitAcrossPages(1));
    EXPECT_EQ(former->getCell(2, 0)->ColSpan(), 4) << "the border row reaches across the new column";
    EXPECT_EQ(former->getCell(0, 1)->RowSpan(), 3);
    // In row 2 the border row gives every place 1, and the rule standing in column 1 across all 3
    // rows adds one more there: 1211.
    EXPECT_EQ(Spans(*former), "1111|1111|1211|") << "the rule column crosses the border row";
}

TEST(TableFormer, CopySharesTheEntries)
{
    auto former = Filled(2, 2);
    former->setRowsWithHeader(1);
    former->setAllowSplitDown(true);
    TJarnReportTableFormer copy;
    copy.Copy(*former);
    EXPECT_EQ(copy.Rows(), 2);
    EXPECT_EQ(copy.Columns(), 2);
    EXPECT_EQ(copy.RowsWithHeader(), 1);
    EXPECT_TRUE(copy.AllowSplitDown());
    // Both formers hold the very same entry, not a duplicate, so a change made to it through one
    // is seen through the other.
    EXPECT_EQ(copy.getCell(1, 1), former->getCell(1, 1));
    former.reset();
    EXPECT_NE(copy.getCell(1, 1)->Cell(), nullptr) << "the copy keeps them alive";
}

TEST(TableFormerCells, TakeTheStyleCommandOrTheCommandGiven)
{
    // Gets both a style and a command. With style 17 given, the command for style 5 is passed
    // over; with -1, as further down, the command is used.
    auto styled = CreateTableFormerCell(std::make_unique<TFixedCell>(1, 1), 17, 2, 3, CreateSetStyle(5),
                                        tcoPaintCell, true, false);
    EXPECT_EQ(dynamic_cast<TJarnReportSetStyle *>(styled->Command())->sType(), 17);
    EXPECT_EQ(styled->Style(), 17);
    EXPECT_EQ(styled->ColSpan(), 2);
    EXPECT_EQ(styled->RowSpan(), 3);
    EXPECT_TRUE(styled->ColSpanUpdate());
    EXPECT_FALSE(styled->RowSpanUpdate());
    auto commanded = CreateTableFormerCell(std::make_unique<TFixedCell>(1, 1), -1, 1, 1, CreateSetStyle(5),
                                           {}, false, false);
    EXPECT_EQ(dynamic_cast<TJarnReportSetStyle *>(commanded->Command())->sType(), 5);
    EXPECT_EQ(commanded->Style(), -1);
}

} // namespace
