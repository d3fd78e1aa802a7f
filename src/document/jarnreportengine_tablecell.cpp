/*
 * Turns a filled table former into a table cell, measures it and draws it. The constructor checks
 * the spans, then takes the cells over. Measuring repeats a pass over the places until row
 * heights, column widths and page gaps stop changing: a pass collects its results in the
 * t-prefixed vectors and commit copies them to the ones the next pass works from. Cells sized by
 * the table call back through resolveTableSize while they are measured or drawn, so the current
 * row and column must be set by then. Drawing uses the positions and sizes that measuring stored
 * for each place.
 */
#include "document/jarnreportengine_tablecell.h"

#include "document/jarnreportengine_drawer.h"
#include "document/jarnreportengine_exceptions.h"

#include <algorithm>

// Place data

void TJarnReportTableCellData::takeFrom(TJarnReportTableFormerCell &entry)
{
    // Cell and command are moved out, which leaves the former's entry without them; the checks on
    // the former must be finished before this runs.
    FCell = entry.takeCell();
    FCommand = entry.takeCommand();
    FRowSpan = entry.RowSpan();
    FColSpan = entry.ColSpan();
    FRowSpanUpdate = entry.RowSpanUpdate();
    FColSpanUpdate = entry.ColSpanUpdate();
    FOptions = entry.Options();
    FStyle = entry.Style();
}

void TJarnReportTableCellData::clearMeasurement()
{
    // The cleared position makes measureArea measure the cell again, and -1 makes measureCellAt
    // ask it for its size instead of reusing a stored one.
    FTopLeftPosition.Clear();
    FCellPosition.Clear();
    FCellHeight = FCellWidth = FTotalHeight = FTotalWidth = -1;
}

// Only pointers are reordered, so the places themselves stay where CellData holds them.
void TJarnReportTableCellDataList::SortByRowSpanAsc()
{
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TJarnReportTableCellData *a, const TJarnReportTableCellData *b) {
                         return a->RowSpan() < b->RowSpan();
                     });
}

void TJarnReportTableCellDataList::SortByColSpanAsc()
{
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TJarnReportTableCellData *a, const TJarnReportTableCellData *b) {
                         return a->ColSpan() < b->ColSpan();
                     });
}

// Conversion

namespace {

void CheckNotEmpty(const TJarnReportTableFormer &former)
{
    if (former.Rows() == 0)
        throw EBadlyFormedTable(QStringLiteral("AddTable: 0 rows specified"));
    if (former.Columns() == 0)
        throw EBadlyFormedTable(QStringLiteral("AddTable: 0 columns specified"));
}

[[noreturn]] void RaiseBadSpan(const QString &name, const char *kind, int row, int column, int span,
                               int count, const char *what)
{
    const QString start = QStringLiteral("Invalid %1 value in table \"%2\" at row %3, column %4, of %5 ")
                              .arg(QLatin1String(kind), name)
                              .arg(row)
                              .arg(column)
                              .arg(span);
    // A span below 1 would make the place cover nothing, not even itself.
    if (span < 1)
        throw EJarnReportException(start + QStringLiteral("which is less than 1"));
    throw EJarnReportException(start + QStringLiteral("which goes beyond the number of available %1 (%2)")
                                           .arg(QLatin1String(what))
                                           .arg(count));
}

QString PlaceInTable(int row, int column, const QString &name)
{
    return QStringLiteral("Row %1, Column %2 in table %3.").arg(row + 1).arg(column + 1).arg(name);
}

// The span of the entry at the place, 1 for an empty place.
int RowSpanOf(const TJarnReportTableFormerCell *entry)
{
    return entry ? entry->RowSpan() : 1;
}

int ColSpanOf(const TJarnReportTableFormerCell *entry)
{
    return entry ? entry->ColSpan() : 1;
}

// The total less what the first span - 1 sizes hold raises the last one.
void Spread(int total, int first, int span, const std::vector<int> &sizes, std::vector<int> &into)
{
    // Only the last row or column of the span can grow. With a total of 100 and sizes of 30 and 20
    // before the last of three, the last is raised to at least 50. A span of 1 skips the loop and
    // offers the whole total.
    const int last = first + span - 1;
    int remainder = total;
    for (int i = first; i < last; ++i)
        remainder = CheckedSub(remainder, sizes[i]);
    into[last] = std::max(into[last], remainder);
}

void PaintRectangle(const TJarnReportPosition &position, int width, int height)
{
    // The callback receives the height before the width, while Rectangle takes the width first.
    position.drawInPieces(width, height,
                          [](TJarnReportPosition &piece, int, int pieceHeight, int pieceWidth, int) {
                              piece.Rectangle(pieceWidth, pieceHeight);
                          });
}

} // namespace

TJarnReportTableCell::TJarnReportTableCell(const QString &name, TJarnReportTableFormer &former)
    : TJarnReportTableCellBase(former.AllowSplitAcross(), former.AllowSplitDown()), FRowCount(former.Rows()),
      FColCount(former.Columns())
{
    CheckNotEmpty(former);
    setName(name);
    // Counts how often a place is claimed, its own entry included. An entry at (0, 0) with RowSpan
    // 2 leaves 1 at (0, 0) and 2 at (1, 0). Measuring and drawing visit only places with a count
    // of 1.
    CellSpanCounts.assign(FRowCount, std::vector<int>(FColCount, 0));
    for (int r = 0; r < FRowCount; ++r)
        for (int c = 0; c < FColCount; ++c) {
            const TJarnReportTableFormerCell *entry = former.getCell(r, c);
            const int rowSpan = RowSpanOf(entry);
            const int colSpan = ColSpanOf(entry);
            // The sum is formed in 64 bits so that a huge span cannot wrap round and pass. The
            // check has to precede the counting below, which indexes by the span.
            if (rowSpan < 1 || static_cast<int64_t>(r) + rowSpan > FRowCount)
                RaiseBadSpan(name, "RowSpan", r, c, rowSpan, FRowCount, "rows");
            if (colSpan < 1 || static_cast<int64_t>(c) + colSpan > FColCount)
                RaiseBadSpan(name, "ColSpan", r, c, colSpan, FColCount, "columns");
            for (int i = 0; i < rowSpan; ++i)
                ++CellSpanCounts[r + i][c];
            for (int j = 1; j < colSpan; ++j)
                ++CellSpanCounts[r][c + j];
        }
    // A claimed place must be empty and an unclaimed one must hold a cell. These checks throw
    // before any cell is taken, so a refused former still has its contents.
    for (int r = 0; r < FRowCount; ++r)
        for (int c = 0; c < FColCount; ++c) {
            const TJarnReportTableFormerCell *entry = former.getCell(r, c);
            const bool hasCell = entry && entry->Cell();
            if (CellSpanCounts[r][c] > 1 && hasCell)
                throw EBadlyFormedTable(QStringLiteral("Cell at spanned position in table. ") +
                                        PlaceInTable(r, c, name));
            if (CellSpanCounts[r][c] == 1 && !hasCell)
                throw EBadlyFormedTable(QStringLiteral("Cell not specified in table. ") +
                                        PlaceInTable(r, c, name));
        }

    // CellData owns the place data by row and column; CellDataList points to the same objects in
    // row-by-row order. Moving the unique_ptr does not move the object, so the pointer added first
    // stays valid.
    CellData.resize(FRowCount);
    for (int r = 0; r < FRowCount; ++r)
        for (int c = 0; c < FColCount; ++c) {
            auto data = std::make_unique<TJarnReportTableCellData>(r, c);
            if (TJarnReportTableFormerCell *entry = former.getCell(r, c))
                data->takeFrom(*entry);
            CellDataList.Add(data.get());
            CellData[r].push_back(std::move(data));
        }
    // The split flags are read after this call, so clearing the cells must leave them in the
    // former.
    former.ClearCells();
    for (int r = 0; r < FRowCount; ++r)
        RowAllowSplitAcrossPages.push_back(former.getRowsAllowSplitAcrossPages(r));
    for (int c = 0; c < FColCount; ++c)
        ColAllowSplitAcrossPages.push_back(former.getColsAllowSplitAcrossPages(c));
    for (std::vector<int> *sizes : {&RowHeights, &tRowHeights, &mRowHeights, &tRowSpacings, &RowSpacings})
        sizes->assign(FRowCount, 0);
    for (std::vector<int> *sizes : {&ColWidths, &tColWidths, &mColWidths, &tColSpacings, &ColSpacings})
        sizes->assign(FColCount, 0);
}

TJarnReportTableCell::~TJarnReportTableCell() = default;

std::unique_ptr<TJarnReportTableCell> CreateTableCell(const QString &Name, TJarnReportTableFormer &Former)
{
    CheckNotEmpty(Former);
    return std::make_unique<TJarnReportTableCell>(Name, Former);
}

// Queries

template <class TQuery> bool TJarnReportTableCell::everyCell(TQuery query) const
{
    for (int i = 0; i < CellDataList.Count(); ++i)
        if (const TJarnReportCell *cell = CellDataList.getByIndex(i)->Cell(); cell && !query(*cell))
            return false;
    return true;
}

bool TJarnReportTableCell::widthIsFixed(TJarnReportDrawer &drawer) const
{
    return everyCell([&](const TJarnReportCell &cell) { return cell.widthIsFixed(drawer); });
}

bool TJarnReportTableCell::heightIsFixed(TJarnReportDrawer &drawer) const
{
    return everyCell([&](const TJarnReportCell &cell) { return cell.heightIsFixed(drawer); });
}

bool TJarnReportTableCell::widthIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return everyCell([&](const TJarnReportCell &cell) { return cell.widthIndependentOfSpacing(drawer); });
}

bool TJarnReportTableCell::heightIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return everyCell([&](const TJarnReportCell &cell) { return cell.heightIndependentOfSpacing(drawer); });
}

// A cell that is unstable in either direction makes the table unstable in both, since one pass
// measures widths and heights together.
bool TJarnReportTableCell::widthIsStable(TJarnReportDrawer &drawer) const
{
    return everyCell([&](const TJarnReportCell &cell) {
        return cell.widthIsStable(drawer) && cell.heightIsStable(drawer);
    });
}

bool TJarnReportTableCell::heightIsStable(TJarnReportDrawer &drawer) const
{
    return widthIsStable(drawer);
}

// Measuring

void TJarnReportTableCell::prepareForMeasure(TJarnReportDrawer &drawer)
{
    // Without this, arrangeContents would take a table at an unchanged position as already
    // measured.
    FTempPos.Clear();
    // A pass never collects a size below 0, so -1 differs from any result. The first commit after
    // this therefore reports a change, and a second pass follows.
    std::fill(RowHeights.begin(), RowHeights.end(), -1);
    std::fill(ColWidths.begin(), ColWidths.end(), -1);
    // Page gaps found where the table stood before do not hold where it is measured now.
    std::fill(RowSpacings.begin(), RowSpacings.end(), 0);
    std::fill(ColSpacings.begin(), ColSpacings.end(), 0);
    for (int i = 0; i < CellDataList.Count(); ++i) {
        TJarnReportTableCellData &data = *CellDataList.getByIndex(i);
        if (!data.Cell())
            continue;
        data.Cell()->prepareForMeasure(drawer);
        data.clearMeasurement();
    }
}

// getWidth, getHeight and Draw all come through here; while the position stays the same, only the
// first of them measures.
void TJarnReportTableCell::arrangeContents(const TJarnReportPosition &position)
{
    TJarnReportContainerCell::arrangeContents(position);
    if (FTempPos.EqualTo(position))
        return;
    // Set before the passes because placeTopLeft starts from it while cells are being measured.
    FTempPos = position;
    try {
        FMeasurePassCount = 0;
        bool changed = measurePass(position);
        // Sizes that keep changing cannot loop for ever. Counts 0 to 8 may commit; a pass with
        // count 9 places the cells once more by the last committed sizes and returns false, which
        // makes ten passes at most.
        while (changed && FMeasurePassCount < 9) {
            ++FMeasurePassCount;
            changed = measurePass(position);
        }
    } catch (...) {
        // A failed measurement must not count as done, or the next call at this position would use
        // half-filled sizes.
        FTempPos.Clear();
        throw;
    }
}

bool TJarnReportTableCell::measurePass(const TJarnReportPosition &position)
{
    TJarnReportDrawer &drawer = *position.Report();
    for (std::vector<int> *sizes : {&tRowHeights, &tColWidths, &tRowSpacings, &tColSpacings})
        std::fill(sizes->begin(), sizes->end(), 0);
    // Commands of the cells change the drawer's state during the pass; what follows the table must
    // not see that.
    drawer.saveState();
    // The first pass advances by what it has measured so far; later ones by what was committed.
    const std::vector<int> &heights = FMeasurePassCount == 0 ? tRowHeights : RowHeights;
    // These are references, so in the first pass they follow what measureArea adds. Cells 40 and
    // 60 high in the first row make heights[0] 60 by the time the second row's top is worked out.
    const std::vector<int> &widths = FMeasurePassCount == 0 ? tColWidths : ColWidths;
    int y = 0;
    for (int k = 0; k < FRowCount; ++k) {
        FCurrentMeasureRow = k;
        const int rowTop = CheckedAdd(y, RowSpacings[k]);
        int x = 0;
        for (int l = 0; l < FColCount; ++l) {
            const int columnLeft = CheckedAdd(x, ColSpacings[l]);
            // A claimed place is not measured, but x still moves past its column, so the cells to
            // its right keep their place.
            if (CellSpanCounts[k][l] == 1) {
                FCurrentMeasureCol = l;
                TJarnReportPosition area = position;
                area.move(columnLeft, rowTop);
                measureArea(*CellData[k][l], area);
            }
            x = CheckedAdd(columnLeft, widths[l]);
        }
        y = CheckedAdd(rowTop, heights[k]);
    }
    // The order matters: page gaps depend on the final heights and widths of the pass, and commit
    // takes both.
    distributeSpans();
    breakPages(position);
    drawer.restoreState();
    if (FMeasurePassCount > 8)
        return false;
    return commit();
}

void TJarnReportTableCell::measureArea(TJarnReportTableCellData &data, const TJarnReportPosition &area)
{
    TJarnReportCell *cell = data.Cell();
    if (!cell)
        return;
    // The command works on a copy, so a move it makes does not shift the area. It runs even when
    // the stored measurement is reused, because the state it sets in the drawer carries on to the
    // cells after it.
    TJarnReportPosition place = area;
    if (data.Command())
        data.Command()->executeCommand(place, Finterpreter);
    TJarnReportDrawer &drawer = *area.Report();
    // A stable cell at the same place keeps its measurement from the pass before.
    if (!(data.FTopLeftPosition.EqualTo(area) && cell->widthIsStable(drawer) &&
          cell->heightIsStable(drawer))) {
        measurePlace(data, area);
        // Stored only after measuring succeeded, so a place whose cell threw is not taken for
        // measured.
        data.FTopLeftPosition = area;
    }
    // The flag may come from an earlier pass when the measurement was reused. The committed
    // heights serve for the upper rows of a span, as this pass may not have finished them.
    if (data.FUpdateRowHeight)
        spreadRows(data, RowHeights);
    if (data.FUpdateColWidth)
        spreadColumns(data, ColWidths);
}

template <class TWork>
void TJarnReportTableCell::onTableCellStack(const TJarnReportPosition &position, TWork work)
{
    // The table has to leave the stack on the error path as well, or later cells would resolve
    // their sizes against it.
    position.addTableCell(this);
    try {
        work();
    } catch (...) {
        position.removeTableCell(this);
        throw;
    }
    position.removeTableCell(this);
}

void TJarnReportTableCell::measurePlace(TJarnReportTableCellData &data, const TJarnReportPosition &area)
{
    // The table measurement types of the cell resolve against this table.
    onTableCellStack(area, [&] { measureCellAt(data, area); });
}

void TJarnReportTableCell::measureCellAt(TJarnReportTableCellData &data, const TJarnReportPosition &area)
{
    TJarnReportCell &cell = *data.Cell();
    TJarnReportDrawer &drawer = *area.Report();
    // Set before the cell is asked for its size, because tableWidth may switch the column flag off
    // during getWidth.
    data.FUpdateColWidth = true;
    data.FUpdateRowHeight = true;

    TJarnReportPosition place = area;
    // Stored in the data before the size is asked for, since tableWidth subtracts these values
    // when it answers the cell.
    data.FTopLeftSpacingWidth = LeadingSpacingWidth(place);
    data.FTopLeftSpacingHeight = LeadingSpacingHeight(place);
    place.move(data.FTopLeftSpacingWidth, data.FTopLeftSpacingHeight);

    int width = data.FCellWidth;
    int height = data.FCellHeight;
    // A stored size is reused only when there is one and the cell is both fixed and stable in that
    // direction.
    if (width == -1 || !cell.widthIsFixed(drawer) || !cell.widthIsStable(drawer))
        width = cell.getWidth(place);
    if (height == -1 || !cell.heightIsFixed(drawer) || !cell.heightIsStable(drawer))
        height = cell.getHeight(place);

    // The jumps shift the cell to where it can start. Its surroundings differ there, so a size
    // that is not fixed is asked for again.
    data.FPageSplittingWidth = cell.pageJumpWidth(place, width);
    data.FPageSplittingHeight = cell.pageJumpHeight(place, height);
    place.move(data.FPageSplittingWidth, data.FPageSplittingHeight);
    if (data.FPageSplittingWidth != 0 || data.FPageSplittingHeight != 0) {
        if (!cell.widthIsFixed(drawer))
            width = cell.getWidth(place);
        if (!cell.heightIsFixed(drawer))
            height = cell.getHeight(place);
    }

    data.FCellPosition = place;
    // A size can be -1 while the table's columns are not known; the clamp keeps that from moving
    // the place backwards.
    place.move(std::max(0, width), std::max(0, height));
    data.FBottomRightSpacingWidth = TrailingSpacingWidth(place);
    data.FBottomRightSpacingHeight = TrailingSpacingHeight(place);
    // The trailing spacing is known only once the cell's end is. A cell filling a 200 wide area
    // after a leading spacing of 10 first gets 190; with a trailing spacing of 10 now stored,
    // asking again gives 180.
    if (data.FBottomRightSpacingWidth != 0 || data.FBottomRightSpacingHeight != 0) {
        if (!cell.widthIndependentOfSpacing(drawer))
            width = cell.getWidth(data.FCellPosition);
        if (!cell.heightIndependentOfSpacing(drawer))
            height = cell.getHeight(data.FCellPosition);
    }

    data.FCellWidth = width;
    data.FCellHeight = height;
    // The total covers all that the cell takes from its column: spacings of 10 on both sides, a
    // page jump of 5 and a width of 80 make 105.
    data.FTotalWidth = CheckedAdd(CheckedAdd(data.FTopLeftSpacingWidth, data.FPageSplittingWidth),
                                  CheckedAdd(width, data.FBottomRightSpacingWidth));
    data.FTotalHeight = CheckedAdd(CheckedAdd(data.FTopLeftSpacingHeight, data.FPageSplittingHeight),
                                   CheckedAdd(height, data.FBottomRightSpacingHeight));
}

void TJarnReportTableCell::spreadRows(const TJarnReportTableCellData &data, const std::vector<int> &below)
{
    Spread(data.FTotalHeight, data.row, data.RowSpan(), below, tRowHeights);
}

void TJarnReportTableCell::spreadColumns(const TJarnReportTableCellData &data, const std::vector<int> &left)
{
    Spread(data.FTotalWidth, data.column, data.ColSpan(), left, tColWidths);
}

void TJarnReportTableCell::distributeSpans()
{
    // What measureArea collected depended on the order in which the places were visited, so the
    // sizes are built again from the stored totals.
    std::fill(tRowHeights.begin(), tRowHeights.end(), 0);
    std::fill(tColWidths.begin(), tColWidths.end(), 0);
    // Narrower spans first, so that a span gets what its narrower neighbours left it; equal spans keep
    // row-by-row order.
    FSortedData.Assign(CellDataList);
    FSortedData.SortByRowSpanAsc();
    for (int i = 0; i < FSortedData.Count(); ++i)
        if (const TJarnReportTableCellData &data = *FSortedData.getByIndex(i); data.FUpdateRowHeight)
            spreadRows(data, RowHeights);
    // Assigned afresh to return to row-by-row order; the stable sort would otherwise keep the
    // row-span order among equal column spans.
    FSortedData.Assign(CellDataList);
    // Works on the widths of this pass. After a single cell has made column 0 60 wide, a cell over
    // columns 0 and 1 with a total of 100 raises column 1 to 40.
    FSortedData.SortByColSpanAsc();
    for (int i = 0; i < FSortedData.Count(); ++i)
        if (const TJarnReportTableCellData &data = *FSortedData.getByIndex(i); data.FUpdateColWidth)
            spreadColumns(data, tColWidths);
}

void TJarnReportTableCell::breakPages(const TJarnReportPosition &position)
{
    // A row that may not be cut and does not fit starts on the next page, unless it starts at the top of
    // one already (it could not fit anywhere).
    TJarnReportPosition place = position;
    for (int k = 0; k < FRowCount; ++k) {
        tRowSpacings[k] =
            !RowAllowSplitAcrossPages[k] && place.offPageHeight(tRowHeights[k]) && place.Y() != 0
                ? place.remainingHeight()
                : 0;
        // The walk includes the gap. With 50 left on the page and an uncut row 100 high, the gap
        // is 50 and the move 150, which ends 100 down the next page.
        place.move(0, CheckedAdd(tRowHeights[k], tRowSpacings[k]));
    }
    // Columns are walked from the table's own corner again, independently of the rows.
    place = position;
    for (int l = 0; l < FColCount; ++l) {
        tColSpacings[l] = !ColAllowSplitAcrossPages[l] && place.offPageWidth(tColWidths[l]) && place.X() != 0
                              ? place.remainingWidth()
                              : 0;
        place.move(CheckedAdd(tColWidths[l], tColSpacings[l]), 0);
    }
}

// Compares whole vectors and takes all four, whichever of them differ. When none does, another
// pass would start from the same offsets, so measuring can stop.
bool TJarnReportTableCell::commit()
{
    bool changed = false;
    const auto take = [&changed](const std::vector<int> &now, std::vector<int> &committed) {
        if (now != committed) {
            committed = now;
            changed = true;
        }
    };
    take(tRowSpacings, RowSpacings);
    take(tRowHeights, RowHeights);
    take(tColSpacings, ColSpacings);
    take(tColWidths, ColWidths);
    return changed;
}

// Adds up the sizes and page gaps before the place, then the gap in front of the place itself.
// With row heights of 20 and 30 and gaps of 0 and 5, row 1 starts at 20 + 5 = 25. It needs
// FTempPos, which arrangeContents sets.
TJarnReportPosition TJarnReportTableCell::placeTopLeft(int row, int column) const
{
    int x = 0;
    for (int l = 0; l < column; ++l)
        x = CheckedAdd(x, CheckedAdd(ColSpacings.at(l), ColWidths.at(l)));
    int y = 0;
    for (int k = 0; k < row; ++k)
        y = CheckedAdd(y, CheckedAdd(RowSpacings.at(k), RowHeights.at(k)));
    TJarnReportPosition place = FTempPos;
    place.move(CheckedAdd(x, ColSpacings.at(column)), CheckedAdd(y, RowSpacings.at(row)));
    return place;
}

int TJarnReportTableCell::getWidth(const TJarnReportPosition &position)
{
    arrangeContents(position);
    int width = 0;
    // The page gaps count as part of the table's width, so what follows the table starts after
    // them.
    for (int l = 0; l < FColCount; ++l)
        width = CheckedAdd(width, CheckedAdd(ColWidths[l], ColSpacings[l]));
    return width;
}

int TJarnReportTableCell::getHeight(const TJarnReportPosition &position)
{
    arrangeContents(position);
    int height = 0;
    for (int k = 0; k < FRowCount; ++k)
        height = CheckedAdd(height, CheckedAdd(RowHeights[k], RowSpacings[k]));
    return height;
}

// Table measurement types

TJarnReportTableCellData &TJarnReportTableCell::measuredData() const
{
    // Valid only while a cell is being measured or drawn; measurePass and drawCell set the indexes
    // beforehand.
    return *CellData.at(FCurrentMeasureRow).at(FCurrentMeasureCol);
}

int TJarnReportTableCell::tableWidth(TJarnReportTableCellData &data, long double fraction) const
{
    // A cell sized by its columns must not size them in turn.
    data.FUpdateColWidth = false;
    // An area of 200 with spacings of 10 on both sides and no page jump leaves 180, and a fraction
    // of 0.5 gives 90. While the column still stands at -1 the clamp makes the result 0, and a
    // later pass gives the real width.
    int width = CheckedSub(areaWidth(data), data.FTopLeftSpacingWidth);
    width = CheckedSub(width, data.FBottomRightSpacingWidth);
    width = CheckedSub(width, data.FPageSplittingWidth);
    return std::max(0, CheckedInt32(Trunc(width * fraction)));
}

int TJarnReportTableCell::tableRemainingWidth(const TJarnReportTableCellData &data, long double fraction)
{
    // The widest row of the table less the measured cell's row without it: what the cell may fill.
    std::fill(mColWidths.begin(), mColWidths.end(), 0);
    // Here mRowHeights is working space for the sum of widths in each row, not for heights.
    std::fill(mRowHeights.begin(), mRowHeights.end(), 0);
    for (int i = 0; i < CellDataList.Count(); ++i) {
        const TJarnReportTableCellData &other = *CellDataList.getByIndex(i);
        if (other.Cell() && other.ColSpan() == 1)
            mColWidths[other.column] = std::max(mColWidths[other.column], other.FTotalWidth);
    }
    for (int i = 0; i < CellDataList.Count(); ++i) {
        const TJarnReportTableCellData &other = *CellDataList.getByIndex(i);
        if (!other.Cell() || &other == &data)
            continue;
        // A cell over one column counts with the widest single cell of that column, since the
        // column will be that wide; a spanning cell counts with its own total.
        const int width = other.ColSpan() == 1 ? mColWidths[other.column] : std::max(0, other.FTotalWidth);
        mRowHeights[other.row] = CheckedAdd(mRowHeights[other.row], width);
    }
    // If the widest row takes 300 and the cell's neighbours 100, the rest is 200; with a fraction
    // of 1 and spacings of 5 on both sides the cell gets 190.
    const int widest = *std::max_element(mRowHeights.begin(), mRowHeights.end());
    const int rest = CheckedSub(widest, mRowHeights[data.row]);
    const int width = CheckedSub(CheckedSub(RoundInt(fraction * rest), data.FTopLeftSpacingWidth),
                                 data.FBottomRightSpacingWidth);
    return std::max(0, width);
}

int TJarnReportTableCell::resolveTableSize(const TJarnReportPosition &, TJarnReportNNSMeasurementType type,
                                           long double fraction)
{
    // The position argument is not used: the cell asking is found by the current row and column.
    TJarnReportTableCellData &data = measuredData();
    switch (type) {
    case cmtTbl:
        return tableWidth(data, fraction);
    case cmtTblPageRmg: {
        int total = 0;
        for (int width : ColWidths)
            total = CheckedAdd(total, width);
        if (total < 0)
            return -1; // not measured yet
        // The width the cell's column could have if the table reached the page's right edge. With
        // 500 from the table's left edge, columns of 100 and 150 and no spacings, a cell in the
        // second gets 500 + 150 - 250 = 400.
        int width = CheckedAdd(placeTopLeft(0, 0).remainingWidth(), ColWidths[data.column]);
        width = CheckedSub(CheckedSub(width, data.FTopLeftSpacingWidth), data.FBottomRightSpacingWidth);
        width = CheckedSub(width, total);
        // The cell never gets less than its present area allows. tableWidth also clears the column
        // flag, so the flag has to be set again after this call.
        const int result = std::max(RoundInt(width * fraction), tableWidth(data, 1));
        // Unlike cmtTbl, this widens its column.
        data.FUpdateColWidth = true;
        return std::max(0, result);
    }
    case cmtTblRmg:
        // In the first pass the cells after this one may have no totals yet, so the row sums would
        // mean nothing.
        return FMeasurePassCount == 0 ? 0 : tableRemainingWidth(data, fraction);
    default:
        throw EBadMeasurementType(QStringLiteral("Invalid width type: ") + QString::number(type));
    }
}

// Drawing

int TJarnReportTableCell::areaWidth(const TJarnReportTableCellData &data) const
{
    // Gaps between the spanned columns belong to the area, but the gap before the first does not,
    // as the area starts after it. Widths of 100 and 50 with a gap of 20 between them give 170.
    int width = ColWidths[data.column];
    for (int j = 1; j < data.ColSpan(); ++j)
        width = CheckedAdd(width, CheckedAdd(ColSpacings[data.column + j], ColWidths[data.column + j]));
    return width;
}

int TJarnReportTableCell::areaHeight(const TJarnReportTableCellData &data) const
{
    int height = RowHeights[data.row];
    for (int i = 1; i < data.RowSpan(); ++i)
        height = CheckedAdd(height, CheckedAdd(RowSpacings[data.row + i], RowHeights[data.row + i]));
    return height;
}

void TJarnReportTableCell::Draw(TJarnReportPosition &position, int width, int height)
{
    arrangeContents(position);
    FLeft = position.X();
    FTop = position.Y();
    // The given size is only recorded; the places are drawn at their measured sizes.
    FWidth = width;
    FHeight = height;
    // drawPlace takes its drawer from the interpreter, so this has to come before the loop.
    Finterpreter.setDrawer(position.Report());
    for (int k = 0; k < FRowCount; ++k)
        for (int l = 0; l < FColCount; ++l)
            if (CellSpanCounts[k][l] == 1 && CellData[k][l]->Cell())
                drawPlace(*CellData[k][l]);
}

void TJarnReportTableCell::drawPlace(TJarnReportTableCellData &data)
{
    TJarnReportDrawer &drawer = *Finterpreter.Drawer();
    TJarnReportPosition topLeft = data.FTopLeftPosition;
    // The cell is drawn in its own style, which stays current after it.
    if (data.Command())
        data.Command()->executeCommand(topLeft, Finterpreter);
    const TJarnReportDrawerStyle &style = drawer.State().Style;
    TJarnReportTableCellOptions options = data.Options();
    // Options of the place and of the style add up, unless the place excludes those of the style.
    if (!options.testFlag(tcoExcludeStyle))
        options |= style.TableCellOptions;

    TJarnReportPosition cellPosition = data.FCellPosition;
    const int left = cellPosition.LeftSpacing();
    const int right = cellPosition.RightSpacing();
    const int above = cellPosition.AboveSpacing();
    const int below = cellPosition.BelowSpacing();
    const int areaW = areaWidth(data);
    const int areaH = areaHeight(data);
    // A filling cell takes the area less its spacings: 200 with 10 on both sides gives 180, even
    // when the cell measured only 60.
    const int cellWidth = options.testFlag(tcoFillColW) ? areaW - left - right : data.FCellWidth;
    const int cellHeight = options.testFlag(tcoFillRowH) ? areaH - above - below : data.FCellHeight;

    // The backgrounds are painted before the cell's contents, which would otherwise be covered.
    if (!style.Brush.IsClear()) {
        if (options.testFlag(tcoPaintAll))
            PaintRectangle(topLeft, areaW, areaH);
        if (options.testFlag(tcoPaintCell))
            PaintRectangle(cellPosition, cellWidth, cellHeight);
        if (options.testFlag(tcoPaintCellSpacings)) {
            TJarnReportPosition spaced = cellPosition;
            // Moves back over the leading spacing, so that an 80 x 20 cell with spacings of 10 all
            // round is painted as 100 x 40.
            spaced.move(-data.FTopLeftSpacingWidth, -data.FTopLeftSpacingHeight);
            PaintRectangle(spaced, cellWidth + left + right, cellHeight + above + below);
        }
    }
    // The cell draws with a clear brush over the background painted above. Saving and restoring
    // the state gives the following cells the style's own brush back.
    if (options.testFlag(tcoClearBrush)) {
        drawer.saveState();
        // A copy keeps its colour and bitmap, but the clear style alone decides, as QtBrush tests
        // it first.
        TJarnReportBrush clear = style.Brush;
        clear.Style = bsClear;
        drawer.setBrush(cellPosition, clear);
        drawCell(data, cellPosition, cellWidth, cellHeight);
        drawer.restoreState();
    } else {
        drawCell(data, cellPosition, cellWidth, cellHeight);
    }
}

void TJarnReportTableCell::drawCell(TJarnReportTableCellData &data, TJarnReportPosition &position, int width,
                                    int height)
{
    // A cell that lays itself out again as it is drawn (a paragraph) sizes itself by this table.
    FCurrentMeasureRow = data.row;
    FCurrentMeasureCol = data.column;
    onTableCellStack(position, [&] { data.Cell()->Draw(position, width, height); });
}
