#pragma once
// The table cell: the container cell that measures and draws a converted table. Cells may size
// themselves by the table's own column widths (cmtTbl, cmtTblPageRmg, cmtTblRmg), so the table is
// measured in up to ten passes: each pass measures every place at the place's area, spreads the spanning
// cells over their rows and columns, gives a row (column) that may not be cut and does not fit a gap that
// carries it to the next page, and commits what changed. Drawing runs each place's command, paints its
// fill options and draws its cell.
//
// A place is measured and drawn only when its span count is 1: every place counts itself once and each
// span that covers it once more.
//
// The table cell owns its place data, and through them the cells and commands.

#include "document/jarnreportengine_cells.h"
#include "document/jarnreportengine_tableformer.h"

#include <QString>

#include <memory>
#include <vector>

class TJarnReportTableCellData : public TJarnReportTableFormerCell
{
public:
    TJarnReportTableCellData(int row, int column) : row(row), column(column) {}
    // Takes the entry's cell and command and copies its spans, options and style.
    void takeFrom(TJarnReportTableFormerCell &entry);
    // Positions cleared, sizes -1.
    void clearMeasurement();

    int row;
    int column;
    // Where the place's area starts, and where the cell itself is drawn.
    TJarnReportPosition FTopLeftPosition;
    TJarnReportPosition FCellPosition;
    int FCellHeight = -1;
    int FCellWidth = -1;
    // With spacings and page jumps.
    int FTotalHeight = -1;
    int FTotalWidth = -1;
    int FPageSplittingWidth = 0;
    int FPageSplittingHeight = 0;
    int FTopLeftSpacingWidth = 0;
    int FTopLeftSpacingHeight = 0;
    int FBottomRightSpacingWidth = 0;
    int FBottomRightSpacingHeight = 0;
};

// Place data, not owned.
class TJarnReportTableCellDataList
{
public:
    void Add(TJarnReportTableCellData *data) { FList.push_back(data); }
    int Count() const { return static_cast<int>(FList.size()); }
    TJarnReportTableCellData *getByIndex(int index) const { return FList.at(index); }
    // Stable: equal spans keep their order.
    void SortByRowSpanAsc();
    void SortByColSpanAsc();
    void Assign(const TJarnReportTableCellDataList &other) { FList = other.FList; }

private:
    std::vector<TJarnReportTableCellData *> FList;
};

class TJarnReportTableCell : public TJarnReportTableCellBase
{
public:
    // Takes the former's cells, commands, counts and page-split flags; see CreateTableCell for what is
    // refused. The former keeps its counts and no cells.
    TJarnReportTableCell(const QString &name, TJarnReportTableFormer &former);
    ~TJarnReportTableCell() override;

    // Each holds when it holds for every place's cell; the two stabilities only together.
    bool widthIsFixed(TJarnReportDrawer &drawer) const override;
    bool heightIsFixed(TJarnReportDrawer &drawer) const override;
    bool widthIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    bool heightIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    bool widthIsStable(TJarnReportDrawer &drawer) const override;
    bool heightIsStable(TJarnReportDrawer &drawer) const override;
    // Forgets every measurement and prepares the cells.
    void prepareForMeasure(TJarnReportDrawer &drawer) override;
    // The committed widths (heights) with their page gaps; measured at the position first.
    int getWidth(const TJarnReportPosition &position) override;
    int getHeight(const TJarnReportPosition &position) override;
    // Measured at the position first; then every place row by row in its own style.
    void Draw(TJarnReportPosition &position, int width, int height) override;
    // Measures in up to ten passes, unless the table was measured at this position already.
    void arrangeContents(const TJarnReportPosition &position) override;
    int resolveTableSize(const TJarnReportPosition &position, TJarnReportNNSMeasurementType type,
                         long double fraction) override;

    int RowCount() const { return FRowCount; }
    int ColCount() const { return FColCount; }
    // Committed sizes; a spacing is the gap before a row (column) that carries it to the next page.
    int RowHeight(int row) const { return RowHeights.at(row); }
    int ColWidth(int column) const { return ColWidths.at(column); }
    int RowSpacing(int row) const { return RowSpacings.at(row); }
    int ColSpacing(int column) const { return ColSpacings.at(column); }
    int SpanCount(int row, int column) const { return CellSpanCounts.at(row).at(column); }
    TJarnReportTableCellData *getCellData(int row, int column) const
    {
        return CellData.at(row).at(column).get();
    }
    // The last pass of the latest measuring, from 0.
    int MeasurePassCount() const { return FMeasurePassCount; }
    // Where the place's area starts by the committed sizes, from where the table was last measured.
    TJarnReportPosition placeTopLeft(int row, int column) const;

private:
    // Runs one pass from the table's position; answers whether it committed anything.
    bool measurePass(const TJarnReportPosition &position);
    void measureArea(TJarnReportTableCellData &data, const TJarnReportPosition &area);
    // Measures the place's cell at its area with the table on the drawer's table-cell stack.
    void measurePlace(TJarnReportTableCellData &data, const TJarnReportPosition &area);
    void measureCellAt(TJarnReportTableCellData &data, const TJarnReportPosition &area);
    void spreadRows(const TJarnReportTableCellData &data, const std::vector<int> &below);
    void spreadColumns(const TJarnReportTableCellData &data, const std::vector<int> &left);
    void distributeSpans();
    void breakPages(const TJarnReportPosition &position);
    bool commit();
    void drawPlace(TJarnReportTableCellData &data);
    void drawCell(TJarnReportTableCellData &data, TJarnReportPosition &position, int width, int height);
    // Runs the work with this table on top of the drawer's table-cell stack.
    template <class TWork> void onTableCellStack(const TJarnReportPosition &position, TWork work);
    int areaWidth(const TJarnReportTableCellData &data) const;
    int areaHeight(const TJarnReportTableCellData &data) const;
    TJarnReportTableCellData &measuredData() const;
    // The width of the columns the measured cell spans, less its spacings and page jump.
    int tableWidth(TJarnReportTableCellData &data, long double fraction) const;
    int tableRemainingWidth(const TJarnReportTableCellData &data, long double fraction);
    template <class TQuery> bool everyCell(TQuery query) const;

    int FRowCount;
    int FColCount;
    std::vector<int> RowHeights;
    std::vector<int> ColWidths;
    std::vector<int> tRowHeights;
    std::vector<int> tColWidths;
    std::vector<int> mRowHeights;
    std::vector<int> mColWidths;
    std::vector<int> tRowSpacings;
    std::vector<int> tColSpacings;
    std::vector<int> RowSpacings;
    std::vector<int> ColSpacings;
    std::vector<bool> RowAllowSplitAcrossPages;
    std::vector<bool> ColAllowSplitAcrossPages;
    std::vector<std::vector<int>> CellSpanCounts;
    // Where the table was last measured; cleared when it must be measured again.
    TJarnReportPosition FTempPos;
    std::vector<std::vector<std::unique_ptr<TJarnReportTableCellData>>> CellData;
    // Row by row.
    TJarnReportTableCellDataList CellDataList;
    TJarnReportTableCellDataList FSortedData;
    int FCurrentMeasureRow = 0;
    int FCurrentMeasureCol = 0;
    int FMeasurePassCount = 0;
};

// A table cell of the former's cells after checking them. 0 rows or columns raise EBadlyFormedTable
// "AddTable: 0 rows specified" ("... columns ..."); a span below 1 or past the last row (column) raises
// EJarnReportException "Invalid RowSpan value in table ..." ("Invalid ColSpan ..."); a cell at a place
// another span covers, or an uncovered place without a cell, raises EBadlyFormedTable "Cell at spanned
// position in table. Row " ("Cell not specified in table. Row ") with the row and column counted from 1
// and the table's name. Nothing is taken from a former that is refused.
std::unique_ptr<TJarnReportTableCell> CreateTableCell(const QString &Name, TJarnReportTableFormer &Former);
