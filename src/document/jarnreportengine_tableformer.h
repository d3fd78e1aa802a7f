#pragma once
// The table former: a plain grid of former cells that a report builder fills, grows and edits before the
// table is converted into a table object (jarnreportengine_tableobject.h). A former cell holds a cell, an
// optional command run before it (normally a style change), its row and column spans and its table-cell
// options. Rule rows and rule columns are former cells that span the whole table.
//
// Span counts: a cell at (r, c) with spans RS and CS covers (r .. r + RS - 1, c) and (r, c + 1 ..
// c + CS - 1): its own column below it and its own row to its right, not the inner rectangle. The former
// counts only the places that hold a cell; a span that runs off the grid counts as far as the grid goes
// (conversion refuses it).
//
// The former owns its entries (a Copy shares them); an entry owns its cell and command until a table
// takes them.

#include "document/jarnreportengine_cells.h"
#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_types.h"

#include <memory>
#include <vector>

class TJarnReportTableFormerCell : public TObject
{
public:
    TJarnReportTableFormerCell() = default;
    TJarnReportTableFormerCell(std::unique_ptr<TJarnReportCell> cell,
                               std::unique_ptr<TJarnReportCommandObject> command, int colSpan, int rowSpan,
                               TJarnReportTableCellOptions options, bool colSpanUpdate, bool rowSpanUpdate,
                               int style);
    ~TJarnReportTableFormerCell() override;

    TJarnReportCell *Cell() const { return FCell.get(); }
    TJarnReportCommandObject *Command() const { return FCommand.get(); }
    int RowSpan() const { return FRowSpan; }
    int ColSpan() const { return FColSpan; }
    // A span follows later changes of the former's row (column) count.
    bool RowSpanUpdate() const { return FRowSpanUpdate; }
    bool ColSpanUpdate() const { return FColSpanUpdate; }
    TJarnReportTableCellOptions Options() const { return FOptions; }
    // The style index the builder gave; -1 for none.
    int Style() const { return FStyle; }

    // Hand-over to a table: the entry keeps neither.
    std::unique_ptr<TJarnReportCell> takeCell() { return std::move(FCell); }
    std::unique_ptr<TJarnReportCommandObject> takeCommand() { return std::move(FCommand); }

    // Used while a table measures: whether the cell's total height (width) sizes its rows (columns).
    bool FUpdateColWidth = false;
    bool FUpdateRowHeight = false;

protected:
    friend class TJarnReportTableFormer;

    std::unique_ptr<TJarnReportCell> FCell;
    std::unique_ptr<TJarnReportCommandObject> FCommand;
    int FRowSpan = 1;
    int FColSpan = 1;
    bool FRowSpanUpdate = false;
    bool FColSpanUpdate = false;
    TJarnReportTableCellOptions FOptions;
    int FStyle = -1;
};

// Former cells row by row; an empty entry leaves its place empty (a place covered by a span).
using TJarnReportTableFormerCells = std::vector<std::unique_ptr<TJarnReportTableFormerCell>>;

// The cells in order, for the table builders; nullptr stands for an empty place.
template <class... TCells> TJarnReportTableFormerCells TableFormerCells(TCells &&...cells)
{
    TJarnReportTableFormerCells list;
    list.reserve(sizeof...(cells));
    (list.emplace_back(std::forward<TCells>(cells)), ...);
    return list;
}

class TJarnReportTableFormer
{
public:
    // 0 rows by 0 columns.
    TJarnReportTableFormer();
    ~TJarnReportTableFormer();
    TJarnReportTableFormer(const TJarnReportTableFormer &) = delete;
    TJarnReportTableFormer &operator=(const TJarnReportTableFormer &) = delete;

    int Rows() const { return FRows; }
    int Columns() const { return FColumns; }
    // A negative or unchanged count is ignored. Spans that follow the count change with it; new rows
    // (columns) may not be split across pages; the entries of removed ones are freed.
    void setRows(int value);
    void setColumns(int value);

    // The entry at the place or none; a place outside the grid raises ERangeError "TJarnReportTableCells:
    // Out of bounds: " followed by the column, ", " and the row.
    TJarnReportTableFormerCell *getCell(int row, int column) const;
    // Frees the entry at the place and stores the new one. An entry is refused where another cell's span
    // covers the place; the refused entry is freed and the place stays as it was. None empties the place.
    void setCell(int row, int column, std::unique_ptr<TJarnReportTableFormerCell> entry);
    // Sets the counts, then fills the places row by row; raises, changing nothing, when there are fewer
    // cells than places. Cells beyond the places are freed.
    void setValues(int Rows, int Columns, TJarnReportTableFormerCells Cells);
    // One cell a column (row), filled left to right (top to bottom); another number raises.
    void AddRow(TJarnReportTableFormerCells Cells);
    void AddColumn(TJarnReportTableFormerCells Cells);
    // A row (column) whose first place holds a rule spanning every column (row) in the style.
    void AddBorderRow(int StyleIndex, bool UpdateSpan);
    void AddBorderColumn(int StyleIndex, bool UpdateSpan);
    void InsertBorderColumn(int StyleIndex, int At, bool UpdateSpan);
    // An empty column at At (0 to Columns); the columns from At on move right with their page-split
    // flags, and the spans that follow the column count and reach across At widen.
    void InsertColumn(int At);
    // Frees every entry; the counts stay.
    void ClearCells();

    // An index outside raises EListError.
    bool getRowsAllowSplitAcrossPages(int i) const;
    void setRowsAllowSplitAcrossPages(int i, bool flag);
    bool getColsAllowSplitAcrossPages(int i) const;
    void setColsAllowSplitAcrossPages(int i, bool flag);

    int RowsWithHeader() const { return FRowsKeepWithHeader; }
    void setRowsWithHeader(int value) { FRowsKeepWithHeader = value; }
    int ColsWithHeader() const { return FColsKeepWithHeader; }
    void setColsWithHeader(int value) { FColsKeepWithHeader = value; }
    bool AllowSplitAcross() const { return FAllowSplitAcross; }
    void setAllowSplitAcross(bool value) { FAllowSplitAcross = value; }
    bool AllowSplitDown() const { return FAllowSplitDown; }
    void setAllowSplitDown(bool value) { FAllowSplitDown = value; }

    // How many cells cover the place (0 for an empty, uncovered one).
    int SpanCount(int row, int column) const;

    // The same counts, flags and entries as the other former, the entries shared by reference.
    void Copy(const TJarnReportTableFormer &other);

private:
    using TEntry = std::shared_ptr<TJarnReportTableFormerCell>;

    void checkBounds(int row, int column) const;
    // Adds (delta 1) or removes (delta -1) the places the entry at (row, column) covers.
    void cover(int row, int column, const TJarnReportTableFormerCell &entry, int delta);
    void recountSpans();
    void forget(const TJarnReportTableFormerCell *entry);
    void remember(const TEntry &entry);
    // Row (column) spans that follow the count change by delta; those at 0 or below stop following.
    static void updateSpans(std::vector<TJarnReportTableFormerCell *> &list, bool rows, int delta);

    int FRowsKeepWithHeader = 0;
    int FColsKeepWithHeader = 0;
    bool FAllowSplitAcross = false;
    bool FAllowSplitDown = false;
    std::vector<std::vector<TEntry>> FCells;
    std::vector<std::vector<int>> FSpanCounts;
    std::vector<bool> FRowsAllowSplitAcrossPages;
    std::vector<bool> FColsAllowSplitAcrossPages;
    int FColumns = 0;
    int FRows = 0;
    // The placed entries whose row (column) span follows the count; not owned.
    std::vector<TJarnReportTableFormerCell *> FRowSpanCells;
    std::vector<TJarnReportTableFormerCell *> FColSpanCells;
};

// A former cell of the cell. With a style index other than -1 a set-style command for it is made and the
// given command is dropped; with -1 the given command (or none) runs before the cell.
std::unique_ptr<TJarnReportTableFormerCell>
CreateTableFormerCell(std::unique_ptr<TJarnReportCell> Cell, int StyleIndex, int ColSpan, int RowSpan,
                      std::unique_ptr<TJarnReportCommandObject> Command, TJarnReportTableCellOptions Options,
                      bool ColSpanUpdate, bool RowSpanUpdate);
// The rule of a border row: as high as the style's size, filling and painting its columns.
std::unique_ptr<TJarnReportTableFormerCell>
CreateSpacerTableFormerCell(int StyleIndex, int ColSpan, bool ColSpanUpdate, bool AllowSplitDown);
// The rule of a border column: as wide as the style's size, filling and painting its rows.
std::unique_ptr<TJarnReportTableFormerCell>
CreateVerticalSpacerTableFormerCell(int StyleIndex, int RowSpan, bool RowSpanUpdate, bool AllowSplitAcross);
