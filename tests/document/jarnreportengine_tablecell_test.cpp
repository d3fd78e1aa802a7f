// Converting formers into tables, and measuring and drawing tables on printer pages with fixed metrics.

#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportengine_tableobject.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Wraps a fixed cell with no style (-1), no command, no options and spans that do not follow the
// size of the table, so sizes and spans alone decide the result of a test.
std::unique_ptr<TJarnReportTableFormerCell> Fixed(int width, int height, int colSpan = 1, int rowSpan = 1)
{
    return CreateTableFormerCell(std::make_unique<TFixedCell>(width, height), -1, colSpan, rowSpan, nullptr,
                                 {}, false, false);
}

// The fixed cell drawn at a place of the table.
TFixedCell &FixedAt(const TJarnReportTableObject &table, int row, int column)
{
    // The cast is not checked: the place must hold a fixed cell. A place covered by a span has no
    // cell of its own and must not be asked for.
    return *dynamic_cast<TFixedCell *>(table.TableCell()->getCellData(row, column)->Cell());
}

// The column widths from left to right as one string, such as "30 40", so that a single comparison
// covers both their number and their values. They mean something once the document has been laid
// out.
QString Widths(const TJarnReportTableCell &table)
{
    QStringList widths;
    for (int l = 0; l < table.ColCount(); ++l)
        widths << QString::number(table.ColWidth(l));
    return widths.join(u' ');
}

QString Heights(const TJarnReportTableCell &table)
{
    QStringList heights;
    for (int k = 0; k < table.RowCount(); ++k)
        heights << QString::number(table.RowHeight(k));
    return heights.join(u' ');
}

// Cells are given row by row, with nullptr for places that a span covers. For a 2 x 2 table the
// third cell is therefore row 1, column 0. An empty rowsSplit sets no page-split flag for any row.
TJarnReportTableObject *AddFixedTable(TJarnReportDocument &document, int rows, int columns,
                                      TJarnReportTableFormerCells cells, std::vector<bool> rowsSplit = {},
                                      int keepWithHeader = 0)
{
    return AddTable(QStringLiteral("Readings"), document, crpBelow, {}, rows, columns, keepWithHeader, 0,
                    rowsSplit, {}, true, true, std::move(cells));
}

bool IsBadlyFormed(const Exception &error)
{
    return dynamic_cast<const EBadlyFormedTable *>(&error);
}

// Shuts out EBadlyFormedTable, so a case that expects the general report error fails when the more
// specific class is raised.
bool IsReportError(const Exception &error)
{
    return dynamic_cast<const EJarnReportException *>(&error) && !IsBadlyFormed(error);
}

// For errors raised outside the report exception classes, such as those of setCell on the former.
// A matching message alone would not show which kind was thrown.
bool IsPlain(const Exception &error)
{
    return !dynamic_cast<const EJarnReportException *>(&error);
}

// Every case builds into a fresh document and names the expected message and the exception class.
// Afterwards the document must still be empty, so a refused table may not leave anything behind in
// it.
TEST(TableConversion, RefusesMalformedTablesWithTheirMessages)
{
    const struct
    {
        const char *Name;
        std::function<void(TJarnReportDocument &)> Build;
        bool (*Class)(const Exception &);
        const char *Message;
    } cases[] = {
        {"fewer cells than places",
         [](TJarnReportDocument &d) {
             // Three cells for 2 x 2 = 4 places.
             AddFixedTable(d, 2, 2, TableFormerCells(Fixed(1, 1), Fixed(1, 1), Fixed(1, 1)));
         },
         IsBadlyFormed, "Number of cells passed differs from number of cells in table."},
        {"no rows", [](TJarnReportDocument &d) { AddFixedTable(d, 0, 2, {}); }, IsBadlyFormed,
         "AddTable: 0 rows specified"},
        {"no columns", [](TJarnReportDocument &d) { AddFixedTable(d, 2, 0, {}); }, IsBadlyFormed,
         "AddTable: 0 columns specified"},
        {"an empty former",
         [](TJarnReportDocument &d) {
             TJarnReportTableFormer former;
             AddTableObject(QStringLiteral("Readings"), d, crpBelow, {}, former);
         },
         IsBadlyFormed, "AddTable: 0 rows specified"},
        {"a row span past the last row",
         [](TJarnReportDocument &d) {
             // The span starts in row 1 and covers 2 rows, so it would need rows 1 and 2, but row
             // 1 is the last.
             AddFixedTable(d, 2, 2,
                           TableFormerCells(Fixed(1, 1), Fixed(1, 1), Fixed(1, 1, 1, 2), Fixed(1, 1)));
         },
         IsReportError,
         "Invalid RowSpan value in table \"Readings\" at row 1, column 0, of 2 which goes beyond the number "
         "of "
         "available rows (2)"},
        {"a column span past the last column",
         [](TJarnReportDocument &d) {
             AddFixedTable(d, 2, 2, TableFormerCells(Fixed(1, 1), Fixed(1, 1, 3), Fixed(1, 1), Fixed(1, 1)));
         },
         IsReportError,
         "Invalid ColSpan value in table \"Readings\" at row 0, column 1, of 3 which goes beyond the number "
         "of "
         "available columns (2)"},
        {"a span of no columns",
         [](TJarnReportDocument &d) {
             AddFixedTable(d, 1, 2, TableFormerCells(Fixed(1, 1, 0), Fixed(1, 1)));
         },
         IsReportError,
         "Invalid ColSpan value in table \"Readings\" at row 0, column 0, of 0 which is less than 1"},
        {"a cell given where a span reaches",
         [](TJarnReportDocument &d) {
             // The first cell already covers column 1 when the second is set, so the former
             // refuses it and conversion is not reached. That is why a plain exception is expected
             // here.
             AddFixedTable(d, 1, 2, TableFormerCells(Fixed(1, 1, 2), Fixed(1, 1)));
         },
         IsPlain,
         "TJarnReportTableCells.setCell: Cannot add a cell here, this position is spanned, Row 0, Column 1"},
        {"a cell that a span set after it covers",
         [](TJarnReportDocument &d) {
             TJarnReportTableFormer former;
             former.setRows(1);
             former.setColumns(2);
             former.setCell(0, 1, Fixed(1, 1));
             // Same layout as the case before but set in the opposite order. Setting a span does
             // not look at what it covers, so the clash comes to light during conversion. That
             // message counts from 1: row 1, column 2 is the place (0, 1).
             former.setCell(0, 0, Fixed(1, 1, 2));
             AddTableObject(QStringLiteral("Readings"), d, crpBelow, {}, former);
         },
         IsBadlyFormed, "Cell at spanned position in table. Row 1, Column 2 in table Readings."},
        {"the inner place of a 2 x 2 span left empty",
         [](TJarnReportDocument &d) {
             // A former counts a span along its own row and its own column, not at the inner place
             // (1, 1). That place therefore counts as free and has to be given a cell, or
             // conversion refuses the table.
             AddFixedTable(d, 2, 2, TableFormerCells(Fixed(1, 1, 2, 2), nullptr, nullptr, nullptr));
         },
         IsBadlyFormed, "Cell not specified in table. Row 2, Column 2 in table Readings."},
        {"a table in a keep-together section",
         [](TJarnReportDocument &d) {
             d.StartKeepTogether(true, true);
             AddFixedTable(d, 1, 1, TableFormerCells(Fixed(1, 1)));
         },
         [](const Exception &e) { return dynamic_cast<const EKeepTogetherError *>(&e) != nullptr; },
         "Tables are not allowed within Keep Together sections."},
    };
    for (const auto &c : cases) {
        TJarnReportDocument document;
        try {
            c.Build(document);
            // Reached when Build returns normally. It records the failure without ending the test,
            // so the remaining cases still run.
            ADD_FAILURE() << c.Name << ": nothing raised";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), QString::fromLatin1(c.Message)) << c.Name;
            EXPECT_TRUE(c.Class(error)) << c.Name;
        }
        EXPECT_EQ(document.Count(), 0) << c.Name;
    }
}

TEST(TableConversion, TakesTheCellsOfAWellFormedFormerAndNothingFromARefusedOne)
{
    TJarnReportTableFormer former;
    former.setRows(2);
    former.setColumns(2);
    // Leaves the inner place (1, 1) empty, which makes the first conversion fail.
    former.setCell(0, 0, Fixed(10, 10, 2, 2));
    EXPECT_THROW(CreateTableObject(QStringLiteral("Span"), crpBelow, {}, former), EBadlyFormedTable);
    ASSERT_NE(former.getCell(0, 0), nullptr);
    EXPECT_NE(former.getCell(0, 0)->Cell(), nullptr) << "a refused former keeps its cells";

    // Filling the inner place is allowed although the 2 x 2 span lies over it, and it is all the
    // former needed to be accepted.
    former.setCell(1, 1, Fixed(10, 10));
    former.setRowsAllowSplitAcrossPages(1, true);
    former.setRowsWithHeader(1);
    const auto table = CreateTableObject(QStringLiteral("Span"), crpBelow, {}, former);
    const TJarnReportTableCell &cell = *table->TableCell();
    EXPECT_EQ(table->Name(), "Span");
    EXPECT_EQ(table->KeepTogetherRows(), 1);
    // The digits stand for (0, 0), (0, 1), (1, 0) and (1, 1). The span raises the two places
    // beside and below its origin to 2, while the inner place stays at 1.
    EXPECT_EQ(QString("%1%2%3%4")
                  .arg(cell.SpanCount(0, 0))
                  .arg(cell.SpanCount(0, 1))
                  .arg(cell.SpanCount(1, 0))
                  .arg(cell.SpanCount(1, 1)),
              "1221")
        << "every place counts itself and each span over it";
    // The former had nullptr here. Conversion puts an entry without a cell and with a span of 1 in
    // its place, so getCellData can be followed even at covered places.
    EXPECT_EQ(cell.getCellData(0, 1)->Cell(), nullptr);
    EXPECT_EQ(cell.getCellData(0, 1)->ColSpan(), 1);
    EXPECT_EQ(cell.getCellData(0, 0)->RowSpan(), 2);
    EXPECT_EQ(former.getCell(0, 0), nullptr) << "the cells went to the table";
    EXPECT_EQ(former.Rows(), 2);
}

// A cell sized by a measurement type that notes every width it resolves to and how often it is measured.
class TProbeCell : public TJarnReportNoNaturalSizeSplitCell
{
public:
    TProbeCell(int widthValue, TJarnReportNNSMeasurementType widthType, int height = 20)
        : TJarnReportNoNaturalSizeSplitCell(widthValue, height, widthType, cmtPxls, true, true)
    {
    }
    // Takes the width from the base class unchanged and notes it. Widths.front() is thus the first
    // answer given, Widths.back() the latest, and the size of the list the number of times the
    // cell was asked.
    int getWidth(const TJarnReportPosition &position) override
    {
        Widths.push_back(TJarnReportNoNaturalSizeSplitCell::getWidth(position));
        return Widths.back();
    }
    std::vector<int> Widths;
};

std::unique_ptr<TJarnReportTableFormerCell> Probe(TProbeCell *&probe, int widthValue,
                                                  TJarnReportNNSMeasurementType widthType, int colSpan = 1)
{
    auto cell = std::make_unique<TProbeCell>(widthValue, widthType);
    // Taken before the move, since the cell then belongs to the former cell and later to the
    // table. The pointer is good for as long as that owner lives.
    probe = cell.get();
    return CreateTableFormerCell(std::move(cell), -1, colSpan, 1, nullptr, {}, false, false);
}

TEST(TableMeasuring, TakesTwoPassesWhenTheSecondCommitsNothingAndKeepsStableMeasurements)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    TJarnReportDocument document;
    TProbeCell *probe = nullptr;
    TJarnReportTableObject *table = AddFixedTable(
        document, 2, 2,
        TableFormerCells(Probe(probe, 30, cmtPxls), Fixed(40, 10), Fixed(20, 25), Fixed(10, 10)));
    drawer->layOut(document);

    // The count covers passes that changed the table. The first pass sets the sizes, the second
    // finds nothing to change, so the count stays at 1 although two passes ran.
    EXPECT_EQ(table->TableCell()->MeasurePassCount(), 1);
    // The widest cell decides a column: max(30, 20) = 30 and max(40, 10) = 40. Heights work alike
    // with the probe's default of 20: max(20, 10) = 20 and max(25, 10) = 25.
    EXPECT_EQ(Widths(*table->TableCell()), "30 40");
    EXPECT_EQ(Heights(*table->TableCell()), "20 25");
    EXPECT_EQ(FirstPiece(FixedAt(*table, 1, 1)), "0,0 30,20");
    EXPECT_EQ(probe->Widths.size(), 1U) << "a stable cell whose area did not move is measured once";
}

TEST(TableMeasuring, SpreadsSpansOverWhatNarrowerCellsLeft)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    TJarnReportDocument document;
    // Two spans of two columns overlap in column 1: the one of the earlier row goes first.
    TJarnReportTableObject *columns = AddFixedTable(
        document, 2, 3,
        TableFormerCells(Fixed(100, 10, 2), nullptr, Fixed(5, 10), Fixed(20, 10), Fixed(90, 10, 2), nullptr));
    TJarnReportTableObject *rows = AddFixedTable(
        document, 2, 2, TableFormerCells(Fixed(10, 60, 1, 2), Fixed(10, 20), nullptr, Fixed(10, 20)));
    drawer->layOut(document);

    // Cells of one column come first and give 20, 0 and 5. The span of 100 in row 0 lacks 80,
    // which goes to its last column, 1. The span of 90 in row 1 then finds 80 + 5 and adds the
    // missing 5 to column 2. In the opposite order column 2 would have ended at 90.
    EXPECT_EQ(Widths(*columns->TableCell()), "20 80 10");
    // Row spans work the same way: 60 less the 20 of row 0 leaves 40 for the last row of the span.
    EXPECT_EQ(Heights(*rows->TableCell()), "20 40");
    EXPECT_EQ(FirstPiece(FixedAt(*columns, 1, 1)), "0,0 20,10");
}

TEST(TableMeasuring, TableWidthsResolveAgainstTheTableBeingMeasured)
{
    auto drawer = TTestDrawer::Printer(600, 1000, OnePixelPerTenthMM);
    TJarnReportDocument document;
    TProbeCell *half = nullptr;
    TProbeCell *alone = nullptr;
    TProbeCell *page = nullptr;
    TProbeCell *rest = nullptr;
    // cmtTbl takes its column's width and never widens it.
    TJarnReportTableObject *byColumn = AddFixedTable(
        document, 2, 2,
        TableFormerCells(Fixed(60, 10), Probe(alone, 100, cmtTbl), Probe(half, 50, cmtTbl), Fixed(8, 10)));
    // cmtTblPageRmg fills what the page leaves beside the other columns.
    TJarnReportTableObject *toPage =
        AddFixedTable(document, 1, 2, TableFormerCells(Fixed(100, 10), Probe(page, 100, cmtTblPageRmg)));
    // cmtTblRmg fills its row up to the widest row.
    TJarnReportTableObject *toRow = AddFixedTable(
        document, 2, 2,
        TableFormerCells(Fixed(100, 10), Fixed(50, 10), Probe(rest, 100, cmtTblRmg, 2), nullptr));
    drawer->layOut(document);

    EXPECT_EQ(Widths(*byColumn->TableCell()), "60 8");
    // The value counts as a percentage of the column here: 50 of a column 60 wide gives 30, and
    // 100 of the column 8 wide gives 8.
    EXPECT_EQ(half->Widths.back(), 30);
    EXPECT_EQ(alone->Widths.back(), 8);
    EXPECT_EQ(page->Widths.front(), -1) << "before the table is measured";
    // The page is 600 wide and the other column takes 100, which leaves 500.
    EXPECT_EQ(page->Widths.back(), 500);
    EXPECT_EQ(toPage->TableCell()->getWidth(toPage->TableCell()->placeTopLeft(0, 0)), 600);
    // No row width is known yet in the first pass. The second can use the widest row, 100 + 50 =
    // 150, and as the probe spans both columns this widens neither of them.
    EXPECT_EQ(rest->Widths.front(), 0) << "in the first pass";
    EXPECT_EQ(rest->Widths.back(), 150);
    EXPECT_EQ(Widths(*toRow->TableCell()), "100 50");
}

TEST(TableDrawing, DrawsAParagraphAsWideAsTheTable)
{
    // The paragraph lays its lines out again when it is drawn, at the width the table gives it.
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    TJarnReportDocument document;
    AddFixedTable(document, 2, 2,
                  TableFormerCells(Fixed(60, 10), Fixed(40, 10),
                                   CreateParagraphTableCell(QStringLiteral("wheeze at work"), 100, -1,
                                                            cmtTblRmg, 2, 1, true, true, nullptr, {}),
                                   nullptr));
    drawer->layOut(document);
    EXPECT_EQ(DumpPages(*drawer).filter(QStringLiteral(" text ")),
              QStringList({"1 text 0 10 90 20 wheeze at", "1 text 0 30 40 20 work"}));
}

TEST(TableMeasuring, StopsAfterTenPassesWhenTheTableNeverSettles)
{
    // A cell filling its row up to the widest row, alone in its row beside a row span, widens its own
    // column and with it the widest row, every pass.
    auto drawer = TTestDrawer::Printer(100000, 1000, OnePixelPerTenthMM);
    TJarnReportDocument document;
    TProbeCell *growing = nullptr;
    TJarnReportTableObject *table = AddFixedTable(
        document, 2, 2,
        TableFormerCells(Fixed(100, 10), Fixed(50, 10, 1, 2), Probe(growing, 100, cmtTblRmg), nullptr));
    // The columns start at 100 and 50, so the widest row is 150. The probe asks for that width,
    // column 0 grows to 150, the widest row becomes 200, and so on. Only the limit on passes ends
    // this.
    drawer->layOut(document);
    EXPECT_EQ(table->TableCell()->MeasurePassCount(), 9);
    // The tenth pass measures but commits nothing.
    EXPECT_EQ(table->TableCell()->ColWidth(0), growing->Widths[growing->Widths.size() - 2]);
}

TEST(TableMeasuring, NeverBreaksPagesOnScreen)
{
    auto drawer = TTestDrawer::Screen(1000, 100);
    TJarnReportDocument document;
    AddFixedCell(document, 10, 60);
    TJarnReportTableObject *table =
        AddFixedTable(document, 2, 1, TableFormerCells(Fixed(20, 20), Fixed(20, 30)));
    drawer->layOut(document);
    // Row 1 starts at 60 + 20 = 80 and ends at 110, past the screen height of 100. On a printer
    // page the same heights push the row to the next page; here it gets no spacing and stays at y
    // 80.
    EXPECT_EQ(table->TableCell()->RowSpacing(1), 0);
    EXPECT_EQ(FirstPiece(FixedAt(*table, 1, 0)), "0,0 0,80");
}

TEST(TableMeasuring, MovesARowThatMayNotSplitToTheNextPageAndCutsOneThatMay)
{
    // Pages 100 high; the table starts below a block of the height given.
    const struct
    {
        // Spacing is the gap expected before the row numbered Row. Pieces lists where that row's
        // cell was drawn, each piece as page across, page down, x, y and height, with a bar
        // between pieces.
        const char *Name;
        int Above;
        int Heights[2];
        std::vector<bool> RowsSplit;
        int Row;
        int Spacing;
        const char *Pieces;
    } cases[] = {
        {"may not split", 60, {20, 30}, {}, 1, 20, "0,1 0,0 30"},
        {"may split", 60, {20, 30}, {false, true}, 1, 0, "0,0 0,80 20|0,1 0,0 10"},
        {"taller than a page, at the top of one", 0, {130, 20}, {}, 0, 0, "0,0 0,0 100|0,1 0,0 30"},
    };
    // The first two cases have 20 left below y 80 for a row of 30. Without splitting, the 20
    // become spacing and the row moves on whole; with splitting, it is cut into 20 and 10. The
    // third row, 130 high, fits no page, so it is cut into 100 and 30 even though its split flag
    // is not set.
    for (const auto &c : cases) {
        auto drawer = TTestDrawer::Printer(1000, 100, OnePixelPerTenthMM);
        TJarnReportDocument document;
        if (c.Above > 0)
            AddFixedCell(document, 10, c.Above);
        TJarnReportTableObject *table = AddFixedTable(
            document, 2, 1, TableFormerCells(Fixed(20, c.Heights[0]), Fixed(20, c.Heights[1])), c.RowsSplit);
        drawer->layOut(document);

        EXPECT_EQ(table->TableCell()->RowSpacing(c.Row), c.Spacing) << c.Name;
        QStringList pieces;
        for (const TFixedCell::TPiece &piece : FixedAt(*table, c.Row, 0).Pieces)
            if (piece.Height > 0)
                pieces << QStringLiteral("%1,%2 %3,%4 %5")
                              .arg(piece.PageX)
                              .arg(piece.PageY)
                              .arg(piece.X)
                              .arg(piece.Y)
                              .arg(piece.Height);
        EXPECT_EQ(pieces.join(u'|'), c.Pieces) << c.Name;
    }
}

// Sets table-cell options on the current style, as a style set would.
class TSetTableCellOptions : public TJarnReportCommandObject
{
public:
    explicit TSetTableCellOptions(TJarnReportTableCellOptions options) : FOptions(options) {}
    void executeCommand(TJarnReportPosition &, TJarnReportCommandInterpreter &interpreter) override
    {
        // Replaces the whole set of options rather than adding to it, so an empty set clears what
        // the style had.
        interpreter.Drawer()->State().Style.TableCellOptions = FOptions;
    }

private:
    TJarnReportTableCellOptions FOptions;
};

// Builds one command that sets the brush and then the spacings. The spacings make a 20 x 20 text
// cell take up 30 x 30, which lets a test tell the cell, the cell with its spacings and the whole
// area apart.
std::unique_ptr<TJarnReportCommandObject> Brush(TBrushStyle style, TColor color = clBlack)
{
    std::vector<std::unique_ptr<TJarnReportCommandObject>> commands;
    commands.push_back(CreateSetBrush(color, style, QImage()));
    // 5 pixels on every side.
    commands.push_back(CreateSetSpacings(5, 5, 5, 5, true, true, false, false));
    return CreateSetListOfCommands(std::move(commands));
}

// Keeps the filled rectangles of the page dump; the last four numbers of an entry are x, y, width
// and height.
QStringList Rects(const TTestDrawer &drawer)
{
    return DumpPages(drawer).filter(QStringLiteral(" rect "));
}

TEST(TableDrawing, PaintsWhatItsOptionsAskUnlessTheBrushIsClear)
{
    // A 20 x 20 text cell with 5 pixels of spacing on every side, in an area 100 wide (the width of the
    // place below it) and 30 high.
    const struct
    {
        const char *Name;
        TBrushStyle Brush;
        TJarnReportTableCellOptions Options;
        TJarnReportTableCellOptions StyleOptions;
        QStringList Rects;
    } cases[] = {
        {"the whole area", bsSolid, tcoPaintAll, {}, {"1 rect 0 0 100 30"}},
        {"the whole area under a clear brush", bsClear, tcoPaintAll, {}, {}},
        {"the cell", bsSolid, tcoPaintCell, {}, {"1 rect 5 5 20 20"}},
        {"the cell with its spacings", bsSolid, tcoPaintCellSpacings, {}, {"1 rect 0 0 30 30"}},
        {"the cell filling its row and column",
         bsSolid,
         tcoPaintCell | tcoFillColW | tcoFillRowH,
         {},
         {"1 rect 5 5 90 20"}},
        {"the style's options", bsSolid, {}, tcoPaintAll, {"1 rect 0 0 100 30"}},
        {"the style's options excluded", bsSolid, tcoExcludeStyle, tcoPaintAll, {}},
    };
    // The place below is 90 wide plus 5 on both sides, so the column is 100. Filling row and
    // column leaves the cell its spacings: 100 - 10 = 90 wide and 30 - 10 = 20 high, starting at 5
    // 5.
    for (const auto &c : cases) {
        auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
        TJarnReportDocument document;
        std::vector<std::unique_ptr<TJarnReportCommandObject>> commands;
        commands.push_back(Brush(c.Brush));
        commands.push_back(std::make_unique<TSetTableCellOptions>(c.StyleOptions));
        // Drawn with a clear brush, so that the text fills no background of its own.
        auto place = CreateTableFormerCell(std::make_unique<TTextCell>(QStringLiteral("ab")), -1, 1, 1,
                                           CreateSetListOfCommands(std::move(commands)),
                                           c.Options | tcoClearBrush, false, false);
        // Sets the column width without painting. The clear brush draws no rectangle, and
        // tcoExcludeStyle keeps the style options set for the place above from applying here as
        // well.
        auto below =
            CreateTableFormerCell(std::make_unique<TJarnReportDoNothingCell>(90, 10, cmtPxls, cmtPxls), -1, 1,
                                  1, Brush(bsClear), tcoExcludeStyle, false, false);
        AddFixedTable(document, 2, 1, TableFormerCells(std::move(place), std::move(below)));
        drawer->layOut(document);
        EXPECT_EQ(Rects(*drawer), c.Rects) << c.Name;
    }
}

TEST(TableDrawing, DrawsTheCellWithAClearBrushAndLeavesTheLastCellsStyleCurrent)
{
    // Runs with and without tcoClearBrush. Apart from that option both tables are the same, so the
    // option alone decides whether the rectangle behind "ab" appears.
    for (const bool clearBrush : {false, true}) {
        auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
        TJarnReportDocument document;
        AddSetStyle(document, 16);
        AddFixedTable(
            document, 1, 2,
            TableFormerCells(CreateTableFormerCell(std::make_unique<TTextCell>(QStringLiteral("ab")), -1, 1,
                                                   1, CreateSetBrush(0x0000FF, bsSolid, QImage()),
                                                   clearBrush ? tcoClearBrush : TJarnReportTableCellOptions(),
                                                   false, false),
                             CreateTableFormerCell(std::make_unique<TTextCell>(QStringLiteral("cd")), 21, 1,
                                                   1, nullptr, {}, false, false)));
        drawer->layOut(document);
        // A text drawn with a solid brush fills its cell first.
        const QStringList rects = Rects(*drawer);
        // The filter matches the first cell alone, since "cd" starts at x 20.
        EXPECT_EQ(rects.filter(QStringLiteral(" 0 0 20 20")).size(), clearBrush ? 0 : 1) << clearBrush;
        // Expects the brush colour of style 21, given to the second place, rather than that of
        // style 16 set ahead of the table or the 0x0000FF of the first place.
        EXPECT_EQ(drawer->State().Style.Brush.Color, drawer->StyleSet().getStyle(21).Brush.Color)
            << "the style of the last place stays current";
    }
}

} // namespace
