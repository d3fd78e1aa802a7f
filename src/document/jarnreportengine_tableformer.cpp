/*
 * Builds up a table as a grid of entries and keeps, for each place, a count of the spans that
 * cover it. Single cells, rows, columns and borders go in through setCell, which refuses an entry
 * where another cell's span already lies. Resizing first adjusts the spans that follow the row or
 * column count, then changes the grid, then recounts. The two span lists hold plain pointers to
 * entries in the grid, so an entry must leave them before it is released. The builders at the end
 * make the entries, including the spacers that the border methods place.
 */
#include "document/jarnreportengine_tableformer.h"

#include "document/jarnreportcommands.h"
#include "document/jarnreportengine_exceptions.h"

#include <algorithm>

// The column span comes before the row span here, while the grid methods take row before column.
// Both are plain ints, so swapping them compiles without complaint.
TJarnReportTableFormerCell::TJarnReportTableFormerCell(std::unique_ptr<TJarnReportCell> cell,
                                                       std::unique_ptr<TJarnReportCommandObject> command,
                                                       int colSpan, int rowSpan,
                                                       TJarnReportTableCellOptions options,
                                                       bool colSpanUpdate, bool rowSpanUpdate, int style)
    : FCell(std::move(cell)), FCommand(std::move(command)), FRowSpan(rowSpan), FColSpan(colSpan),
      FRowSpanUpdate(rowSpanUpdate), FColSpanUpdate(colSpanUpdate), FOptions(options), FStyle(style)
{
}

TJarnReportTableFormerCell::~TJarnReportTableFormerCell() = default;

// Former

TJarnReportTableFormer::TJarnReportTableFormer() = default;

TJarnReportTableFormer::~TJarnReportTableFormer() = default;

namespace {

// Gives the indexes as they were passed, counted from 0.
QString PlaceText(int row, int column)
{
    return QStringLiteral("Row ") + QString::number(row) + QStringLiteral(", Column ") +
           QString::number(column);
}

} // namespace

// The message names the column first and the row second, the reverse of the parameters.
void TJarnReportTableFormer::checkBounds(int row, int column) const
{
    if (row < 0 || row >= FRows || column < 0 || column >= FColumns)
        throw ERangeError(QStringLiteral("TJarnReportTableCells: Out of bounds: ") + QString::number(column) +
                          QStringLiteral(", ") + QString::number(row));
}

// Answers null for a place without an entry, such as one that another cell's span covers. The grid
// keeps ownership.
TJarnReportTableFormerCell *TJarnReportTableFormer::getCell(int row, int column) const
{
    checkBounds(row, column);
    return FCells[row][column].get();
}

int TJarnReportTableFormer::SpanCount(int row, int column) const
{
    checkBounds(row, column);
    return FSpanCounts[row][column];
}

// Adds delta down the entry's own column and along its own row; +1 enters a span and -1 takes it
// out again. The two calls cancel only if the entry's spans and the grid size are the same at
// both, so whoever changes either must call recountSpans. With a row span of 0 the first loop does
// not run and the entry's own place is not counted.
void TJarnReportTableFormer::cover(int row, int column, const TJarnReportTableFormerCell &entry, int delta)
{
    // Spans that run off the grid count only as far as it goes.
    const int64_t lastRow = std::min<int64_t>(FRows, static_cast<int64_t>(row) + entry.FRowSpan);
    // The sums are 64-bit so that a huge span cannot overflow before it is cut to the grid. A
    // column span of 5 at column 1 of a 4-column grid gives min(4, 6) = 4, so columns 1 to 3
    // count.
    const int64_t lastColumn = std::min<int64_t>(FColumns, static_cast<int64_t>(column) + entry.FColSpan);
    for (int r = row; r < lastRow; ++r)
        FSpanCounts[r][column] += delta;
    // Starts one column further on because the loop above has already counted the entry's own
    // place.
    for (int c = column + 1; c < lastColumn; ++c)
        FSpanCounts[row][c] += delta;
}

// Starts again from zero because a resize changes how much of a clipped span counts: a row span of
// 5 from row 0 counts 3 places in 3 rows and 4 places in 4 rows. FRows, FColumns and FCells must
// already agree when this runs.
void TJarnReportTableFormer::recountSpans()
{
    FSpanCounts.assign(FRows, std::vector<int>(FColumns, 0));
    for (int r = 0; r < FRows; ++r)
        for (int c = 0; c < FColumns; ++c)
            if (const TEntry &entry = FCells[r][c])
                cover(r, c, *entry, 1);
}

void TJarnReportTableFormer::forget(const TJarnReportTableFormerCell *entry)
{
    std::erase(FRowSpanCells, entry);
    std::erase(FColSpanCells, entry);
}

void TJarnReportTableFormer::remember(const TEntry &entry)
{
    if (entry->FRowSpanUpdate)
        FRowSpanCells.push_back(entry.get());
    if (entry->FColSpanUpdate)
        FColSpanCells.push_back(entry.get());
}

// Both checks come before any change, so a refused entry leaves the grid as it was. A null entry
// skips them and just empties the place, even where another span lies.
void TJarnReportTableFormer::setCell(int row, int column, std::unique_ptr<TJarnReportTableFormerCell> entry)
{
    checkBounds(row, column);
    TEntry &place = FCells[row][column];
    if (entry) {
        // The place's own cell covers it once; anything more is another cell's span.
        const int own = place && place->FRowSpan >= 1 ? 1 : 0;
        if (!place && FSpanCounts[row][column] > 0)
            throw Exception(
                QStringLiteral(
                    "TJarnReportTableCells.setCell: Cannot add a cell here, this position is spanned, ") +
                PlaceText(row, column));
        // The old entry's own count is allowed for, since it is about to go. An entry with row
        // span 1 alone on its place has count 1 and can be replaced; a count of 2 means another
        // span reaches here.
        if (place && FSpanCounts[row][column] > own)
            throw Exception(
                QStringLiteral(
                    "TJarnReportTableCells.setCell: Cannot set the cell here, this position is spanned, ") +
                PlaceText(row, column));
    }
    // The old entry is taken out of the counts and lists while it still exists, because both steps
    // read it and the assignment below may release it.
    if (place) {
        cover(row, column, *place, -1);
        forget(place.get());
    }
    place = std::move(entry);
    if (place) {
        remember(place);
        cover(row, column, *place, 1);
    }
}

void TJarnReportTableFormer::setValues(int Rows, int Columns, TJarnReportTableFormerCells Cells)
{
    // Multiplied in 64 bits, so large counts cannot wrap round and pass the check. Surplus cells
    // are accepted and dropped.
    const int64_t places = static_cast<int64_t>(std::max(0, Rows)) * std::max(0, Columns);
    if (static_cast<int64_t>(Cells.size()) < places)
        throw Exception(QStringLiteral("TJarnReportTableCells.setValues: Not enough table cells. Rows: ") +
                        QString::number(Rows) + QStringLiteral(", Columns: ") + QString::number(Columns) +
                        QStringLiteral(", Cells: ") + QString::number(Cells.size()));
    setRows(Rows);
    setColumns(Columns);
    size_t next = 0;
    // Row by row from the left matters when old entries are still in the grid: spans reach only
    // right and down, so the old owner of a span is replaced before the places it covered are
    // filled.
    for (int r = 0; r < FRows; ++r)
        for (int c = 0; c < FColumns; ++c)
            setCell(r, c, std::move(Cells[next++]));
}

void TJarnReportTableFormer::updateSpans(std::vector<TJarnReportTableFormerCell *> &list, bool rows,
                                         int delta)
{
    // The predicate changes each span as well as testing it. Going from 3 rows to 5 turns a
    // following span of 3 into 5; going from 5 to 2 turns a span of 2 into -1, and that entry
    // leaves the list and no longer follows the count.
    std::erase_if(list, [rows, delta](TJarnReportTableFormerCell *entry) {
        int &span = rows ? entry->FRowSpan : entry->FColSpan;
        span = CheckedAdd(span, delta);
        return span <= 0;
    });
}

// A negative or unchanged count is ignored. The span update has to come first, as it needs the old
// FRows for the difference.
void TJarnReportTableFormer::setRows(int value)
{
    if (value < 0 || value == FRows)
        return;
    updateSpans(FRowSpanCells, true, value - FRows);
    // Only the new rows start unsplittable; the flags of the rows kept stay as they were set.
    FRowsAllowSplitAcrossPages.resize(value, false);
    for (int r = value; r < FRows; ++r)
        for (TEntry &entry : FCells[r])
            if (entry) {
                forget(entry.get());
                entry.reset();
            }
    FCells.resize(value, std::vector<TEntry>(FColumns));
    FRows = value;
    recountSpans();
}

// Spans that do not follow the column count keep their number even when they now run off the grid;
// cover counts just the part inside. Cutting 4 columns to 2 leaves a span of 3 at column 1 as it
// is, counted once.
void TJarnReportTableFormer::setColumns(int value)
{
    if (value < 0 || value == FColumns)
        return;
    updateSpans(FColSpanCells, false, value - FColumns);
    FColsAllowSplitAcrossPages.resize(value, false);
    for (std::vector<TEntry> &row : FCells) {
        for (int c = value; c < FColumns; ++c)
            if (row[c]) {
                forget(row[c].get());
                row[c].reset();
            }
        row.resize(value);
    }
    FColumns = value;
    recountSpans();
}

// Growing the grid also grows every span that follows the row count, and such a span may reach
// into the new row. With 2 rows and a following span of 2 at the top of column 0, the span becomes
// 3, so the first cell passed must be null or setCell refuses it.
void TJarnReportTableFormer::AddRow(TJarnReportTableFormerCells Cells)
{
    if (static_cast<int64_t>(Cells.size()) != FColumns)
        throw Exception(QStringLiteral("TJarnReportTableCells.AddRow: Wrong number of cells, Columns ") +
                        QString::number(FColumns) + QStringLiteral(", Cells ") +
                        QString::number(Cells.size()));
    setRows(FRows + 1);
    for (int c = 0; c < FColumns; ++c)
        setCell(FRows - 1, c, std::move(Cells[c]));
}

void TJarnReportTableFormer::AddColumn(TJarnReportTableFormerCells Cells)
{
    if (static_cast<int64_t>(Cells.size()) != FRows)
        throw Exception(QStringLiteral("TJarnReportTableCells.AddColumn: Wrong number of cells, Rows ") +
                        QString::number(FRows) + QStringLiteral(", Cells ") + QString::number(Cells.size()));
    setColumns(FColumns + 1);
    for (int r = 0; r < FRows; ++r)
        setCell(r, FColumns - 1, std::move(Cells[r]));
}

// One entry in column 0 spans the whole row and the other places stay empty under it, so the grid
// needs at least one column. With UpdateSpan the border widens as columns are added.
void TJarnReportTableFormer::AddBorderRow(int StyleIndex, bool UpdateSpan)
{
    setRows(FRows + 1);
    setCell(FRows - 1, 0, CreateSpacerTableFormerCell(StyleIndex, FColumns, UpdateSpan, false));
}

void TJarnReportTableFormer::AddBorderColumn(int StyleIndex, bool UpdateSpan)
{
    setColumns(FColumns + 1);
    setCell(0, FColumns - 1, CreateVerticalSpacerTableFormerCell(StyleIndex, FRows, UpdateSpan, false));
}

// Row 0 of the new column must be free: if a span in that row reaches across At, setCell refuses
// the border.
void TJarnReportTableFormer::InsertBorderColumn(int StyleIndex, int At, bool UpdateSpan)
{
    InsertColumn(At);
    setCell(0, At, CreateVerticalSpacerTableFormerCell(StyleIndex, FRows, UpdateSpan, false));
}

// At may equal the column count, which appends. Unlike setColumns, this widens a following span
// only if its last column is At or beyond: in a 3-column grid, a span of 3 at column 0 becomes 4
// for At = 2 but stays 3 for At = 3, where setColumns(4) would make it 4.
void TJarnReportTableFormer::InsertColumn(int At)
{
    if (At < 0 || At > FColumns)
        throw ERangeError(QStringLiteral("TJarnReportTableCells.InsertColumn: Out of bounds: ") +
                          QString::number(At));
    // A span that follows the column count and reaches across the new column keeps covering the
    // columns it covered, the new one among them.
    for (std::vector<TEntry> &row : FCells)
        for (int c = 0; c < At; ++c)
            if (const TEntry &entry = row[c];
                entry && entry->FColSpanUpdate && static_cast<int64_t>(c) + entry->FColSpan - 1 >= At)
                entry->FColSpan = CheckedAdd(entry->FColSpan, 1);
    for (std::vector<TEntry> &row : FCells)
        row.insert(row.begin() + At, TEntry());
    // Inserted at the same index as the places, so the columns to the right keep their own flags.
    FColsAllowSplitAcrossPages.insert(FColsAllowSplitAcrossPages.begin() + At, false);
    ++FColumns;
    recountSpans();
}

// The row and column counts and the page-split flags stay; only the entries go, and with them the
// span lists that point to them.
void TJarnReportTableFormer::ClearCells()
{
    for (std::vector<TEntry> &row : FCells)
        std::fill(row.begin(), row.end(), TEntry());
    FRowSpanCells.clear();
    FColSpanCells.clear();
    recountSpans();
}

bool TJarnReportTableFormer::getRowsAllowSplitAcrossPages(int i) const
{
    CheckListIndex(i, FRows);
    return FRowsAllowSplitAcrossPages[i];
}

void TJarnReportTableFormer::setRowsAllowSplitAcrossPages(int i, bool flag)
{
    CheckListIndex(i, FRows);
    FRowsAllowSplitAcrossPages[i] = flag;
}

bool TJarnReportTableFormer::getColsAllowSplitAcrossPages(int i) const
{
    CheckListIndex(i, FColumns);
    return FColsAllowSplitAcrossPages[i];
}

void TJarnReportTableFormer::setColsAllowSplitAcrossPages(int i, bool flag)
{
    CheckListIndex(i, FColumns);
    FColsAllowSplitAcrossPages[i] = flag;
}

// Replaces the state field by field, without setCell or a recount. Cells, counts, sizes, flags and
// span lists depend on one another, so they have to be copied together.
void TJarnReportTableFormer::Copy(const TJarnReportTableFormer &other)
{
    if (&other == this)
        return;
    FRowsKeepWithHeader = other.FRowsKeepWithHeader;
    FColsKeepWithHeader = other.FColsKeepWithHeader;
    FAllowSplitAcross = other.FAllowSplitAcross;
    FAllowSplitDown = other.FAllowSplitDown;
    FCells = other.FCells;
    FSpanCounts = other.FSpanCounts;
    FRowsAllowSplitAcrossPages = other.FRowsAllowSplitAcrossPages;
    FColsAllowSplitAcrossPages = other.FColsAllowSplitAcrossPages;
    FColumns = other.FColumns;
    FRows = other.FRows;
    FRowSpanCells = other.FRowSpanCells;
    FColSpanCells = other.FColSpanCells;
}

// Builders

std::unique_ptr<TJarnReportTableFormerCell>
CreateTableFormerCell(std::unique_ptr<TJarnReportCell> Cell, int StyleIndex, int ColSpan, int RowSpan,
                      std::unique_ptr<TJarnReportCommandObject> Command, TJarnReportTableCellOptions Options,
                      bool ColSpanUpdate, bool RowSpanUpdate)
{
    // A style other than -1 takes precedence: a command passed along with it is discarded for the
    // one that sets the style. Spans are stored unchecked here.
    if (StyleIndex != -1)
        Command = CreateSetStyle(StyleIndex);
    return std::make_unique<TJarnReportTableFormerCell>(std::move(Cell), std::move(Command), ColSpan, RowSpan,
                                                        Options, ColSpanUpdate, RowSpanUpdate, StyleIndex);
}

std::unique_ptr<TJarnReportTableFormerCell>
CreateSpacerTableFormerCell(int StyleIndex, int ColSpan, bool ColSpanUpdate, bool AllowSplitDown)
{
    auto rule =
        std::make_unique<TJarnReportNoNaturalSizeSplitCell>(0, 0, cmtMM10, cmtStyle, true, AllowSplitDown);
    return CreateTableFormerCell(std::move(rule), StyleIndex, ColSpan, 1, nullptr, tcoFillColW | tcoPaintAll,
                                 ColSpanUpdate, false);
}

// The counterpart of the horizontal spacer: the two measurement types change places, the span runs
// over rows, and it is splitting down that is always allowed while splitting across is the
// caller's choice.
std::unique_ptr<TJarnReportTableFormerCell>
CreateVerticalSpacerTableFormerCell(int StyleIndex, int RowSpan, bool RowSpanUpdate, bool AllowSplitAcross)
{
    auto rule =
        std::make_unique<TJarnReportNoNaturalSizeSplitCell>(0, 0, cmtStyle, cmtMM10, AllowSplitAcross, true);
    return CreateTableFormerCell(std::move(rule), StyleIndex, 1, RowSpan, nullptr, tcoFillRowH | tcoPaintAll,
                                 false, RowSpanUpdate);
}
