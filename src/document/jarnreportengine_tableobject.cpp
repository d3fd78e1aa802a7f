/*
 * Lays out a header and a table as one block, draws the result, and builds such tables from former
 * cells. Layout runs through layOut, which calls attempt to place, measure and record the header
 * members in order and then the table; the records in FHeader and FTable are what drawObject later
 * plays back, so layout has to come before drawing. positionObject does the full layout in advance
 * and sets FLaidOut, which lets the measureObject that follows return at once; when a container
 * places the block instead, measureObject does the layout itself. The builders wrap text in former
 * cells, gather them in a former and turn it into a table object that the document then owns.
 */
#include "document/jarnreportengine_tableobject.h"

#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_drawer.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportpositioners.h"

#include <algorithm>

// The positioner belongs to the table's display object. With an empty header it places the whole
// block from positionObject; otherwise attempt uses it to place the table after the last header
// member.
TJarnReportTableObject::TJarnReportTableObject(std::unique_ptr<TJarnReportTableCell> table,
                                               std::unique_ptr<TJarnReportPositionerFromLastCell> positioner,
                                               int keepTogetherRows, int keepTogetherCols)
    : FTable(std::make_unique<TJarnReportKeepTogetherData>(
          std::make_unique<TJarnReportDisplayObject>(std::move(table), std::move(positioner)))),
      FKeepTogetherRows(keepTogetherRows), FKeepTogetherCols(keepTogetherCols)
{
}

TJarnReportTableObject::~TJarnReportTableObject() = default;

// The unchecked casts hold because the constructor fills FTable with a display object around a
// table cell and nothing here replaces it. Putting another kind of object or cell there would
// break them. The table object keeps ownership of the result.
TJarnReportTableCell *TJarnReportTableObject::TableCell() const
{
    return static_cast<TJarnReportTableCell *>(
        static_cast<TJarnReportDisplayObject *>(FTable->fgroupedobject.get())->Cell());
}

QString TJarnReportTableObject::Name() const
{
    return TableCell()->Name();
}

void TJarnReportTableObject::setName(const QString &name)
{
    TableCell()->setName(name);
}

// Members are laid out and drawn in the order they are added. Unlike the overload for commands,
// this one accepts an empty header, since a display object may come first.
void TJarnReportTableObject::AddToHeader(std::unique_ptr<TJarnReportCell> cell,
                                         TJarnReportPositionFromCellType PositionType,
                                         TJarnReportChangePositionTypes PositionModifiers)
{
    FHeader.Add(std::make_unique<TJarnReportKeepTogetherData>(
        CreateDisplayObject(std::move(cell), PositionType, PositionModifiers)));
}

void TJarnReportTableObject::checkHeaderCommand() const
{
    if (FHeader.Count() == 0)
        throw EKeepTogetherError(QStringLiteral("First object in table header must be a display object."));
}

// Queries

template <class TQuery> bool TJarnReportTableObject::everyObject(TQuery query) const
{
    // Stops at the first object that answers no. With an empty header the table alone decides.
    for (int i = 0; i < FHeader.Count(); ++i)
        if (!query(*FHeader.getByIndex(i)->fgroupedobject))
            return false;
    return query(*FTable->fgroupedobject);
}

bool TJarnReportTableObject::widthIsFixed(TJarnReportDrawer &drawer) const
{
    // Either count is enough to make both width and height not fixed: with 0 rows and 1 column
    // kept, heightIsFixed is false too.
    if (FKeepTogetherRows > 0 || FKeepTogetherCols > 0)
        return false;
    return everyObject([&](const TJarnReportDocumentObject &o) { return o.widthIsFixed(drawer); });
}

bool TJarnReportTableObject::heightIsFixed(TJarnReportDrawer &drawer) const
{
    if (FKeepTogetherRows > 0 || FKeepTogetherCols > 0)
        return false;
    return everyObject([&](const TJarnReportDocumentObject &o) { return o.heightIsFixed(drawer); });
}

bool TJarnReportTableObject::widthIsStable(TJarnReportDrawer &drawer) const
{
    return everyObject([&](const TJarnReportDocumentObject &o) { return o.widthIsStable(drawer); });
}

bool TJarnReportTableObject::heightIsStable(TJarnReportDrawer &drawer) const
{
    return everyObject([&](const TJarnReportDocumentObject &o) { return o.heightIsStable(drawer); });
}

bool TJarnReportTableObject::widthIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return everyObject(
        [&](const TJarnReportDocumentObject &o) { return o.widthIndependentOfSpacing(drawer); });
}

bool TJarnReportTableObject::heightIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return everyObject(
        [&](const TJarnReportDocumentObject &o) { return o.heightIndependentOfSpacing(drawer); });
}

// Layout

void TJarnReportTableObject::attempt(TJarnReportWalkState &walk)
{
    // The first object is measured where the block starts; the others are placed after it.
    TJarnReportDocumentObject &table = *FTable->fgroupedobject;
    // The first object is not positioned here: positionObject or the container has done that, and
    // on a second attempt the walk already stands at the moved start. Positioning it again would
    // shift the block.
    if (FHeader.Count() > 0) {
        TJarnReportKeepTogetherData &first = *FHeader.getByIndex(0);
        first.fgroupedobject->measureObject(walk);
        first.record(walk);
        for (int i = 1; i < FHeader.Count(); ++i) {
            TJarnReportKeepTogetherData &member = *FHeader.getByIndex(i);
            TJarnReportDocumentObject &object = *member.fgroupedobject;
            object.positionObject(walk);
            object.measureObject(walk);
            // The objects after a command are measured in its style.
            object.executeCommand(walk.Current, *walk.Interpreter);
            member.record(walk);
        }
        table.positionObject(walk);
    }
    table.measureObject(walk);
    // layOut reads the recorded corner and measureObject the recorded size, so this must follow
    // the table's measuring.
    FTable->record(walk);
}

// Makes at most two attempts. The second result is not checked, so a block too large for the next
// page as well stays there instead of moving on without end.
void TJarnReportTableObject::layOut(TJarnReportWalkState &walk)
{
    // Saved so that a first attempt can be undone, including the header commands it ran.
    TJarnReportDrawer &drawer = *walk.Current.Report();
    drawer.saveState();
    attempt(walk);

    bool again = false;
    if (FHeader.Count() > 0) {
        const TJarnReportTableCell &table = *TableCell();
        const TJarnReportPosition &header = FHeader.getByIndex(0)->fpos;
        // At the start of a page moving cannot help, so the block stays.
        if (FKeepTogetherCols > 0) {
            // The place compared is the first column after the kept ones. With 2 kept of 5 columns
            // it is column index 2, the third; with 2 kept of 2 there is no such column, so the
            // table's bottom right corner stands in.
            const TJarnReportPosition reference = FKeepTogetherCols < table.ColCount()
                                                      ? table.placeTopLeft(0, FKeepTogetherCols)
                                                      : FTable->fbotright;
            if (header.PageX() != reference.PageX() && FTableStartPosition.X() > 0) {
                FTableStartPosition.pageRight(false);
                again = true;
            }
        }
        if (FKeepTogetherRows > 0) {
            const TJarnReportPosition reference = FKeepTogetherRows < table.RowCount()
                                                      ? table.placeTopLeft(FKeepTogetherRows, 0)
                                                      : FTable->fbotright;
            // Judged apart from the columns, but on the same first attempt. A block that fails
            // both checks moves right and down before the single second attempt.
            if (header.PageY() != reference.PageY() && FTableStartPosition.Y() > 0) {
                FTableStartPosition.pageDown(false);
                again = true;
            }
        }
    }
    if (again) {
        // The state goes back before the second attempt so that it starts in the style the first
        // one started in, not the one the header commands left.
        drawer.restoreState();
        walk.Current = FTableStartPosition;
        attempt(walk);
    } else {
        drawer.dropSavedState();
    }
}

void TJarnReportTableObject::positionObject(TJarnReportWalkState &walk)
{
    if (FHeader.Count() > 0 &&
        !dynamic_cast<TJarnReportDisplayObject *>(FHeader.getByIndex(0)->fgroupedobject.get()))
        throw EKeepTogetherError(
            QStringLiteral("First object in Table Header section must be a display object"));
    TJarnReportDrawer &drawer = *walk.Current.Report();
    // Taken before the first object's positioner runs: this is where the walk came in, not where
    // the block starts. measureObject compares against it later.
    FHeaderStartPosition = walk.Current;
    drawer.saveState();
    TJarnReportDocumentObject &first =
        FHeader.Count() > 0 ? *FHeader.getByIndex(0)->fgroupedobject : *FTable->fgroupedobject;
    first.positionObject(walk);
    // Despite the name, this is the start of the whole block, header included, once the first
    // positioner has moved the walk. layOut may push it to another page.
    FTableStartPosition = walk.Current;
    layOut(walk);
    drawer.restoreDrawingAttrs();
    walk.Current = FHeaderStartPosition;
    FLaidOut = true;
}

void TJarnReportTableObject::measureObject(TJarnReportWalkState &walk)
{
    // The flag serves one call. It is cleared on both paths, so measuring again, or measuring at
    // another position, lays the block out anew. On the early return the walk keeps what
    // positionObject left in it.
    if (FLaidOut && walk.Current.EqualTo(FHeaderStartPosition)) {
        FLaidOut = false;
        return;
    }
    FLaidOut = false;
    // Placed by a container: the block starts where the container puts it.
    TJarnReportDrawer &drawer = *walk.Current.Report();
    FHeaderStartPosition = walk.Current;
    FTableStartPosition = walk.Current;
    drawer.saveState();
    layOut(walk);
    drawer.restoreDrawingAttrs();

    // Width is the widest member and height the sum. A table of 300 x 200 under a title of 500 x
    // 40 and a rule of 500 x 2 gives 500 x 242. Commands are skipped, so only cells add to the
    // size.
    int width = FTable->fwidth;
    int height = FTable->fheight;
    for (int i = 0; i < FHeader.Count(); ++i) {
        const TJarnReportKeepTogetherData &member = *FHeader.getByIndex(i);
        if (!dynamic_cast<const TJarnReportDisplayObject *>(member.fgroupedobject.get()))
            continue;
        width = std::max(width, member.fwidth);
        height = CheckedAdd(height, member.fheight);
    }
    // attempt left the walk describing the table alone, so its fields are rewritten to present the
    // block as one cell without spacing. From (10, 20) with 500 x 242 on one page, the bottom
    // right is (510, 262).
    walk.Current = FHeaderStartPosition;
    walk.Start = FHeaderStartPosition;
    walk.CellPosition = FHeaderStartPosition;
    walk.CellWidth = walk.TotalWidth = width;
    walk.CellHeight = walk.TotalHeight = height;
    walk.BottomLeft = FHeaderStartPosition;
    walk.BottomLeft.move(0, height);
    walk.TopRight = FHeaderStartPosition;
    walk.TopRight.move(width, 0);
    walk.BottomRight = FHeaderStartPosition;
    walk.BottomRight.move(width, height);
}

void TJarnReportTableObject::drawObject(TJarnReportWalkState &walk)
{
    // The order matters: a style command in the header applies to the members after it, as it did
    // while they were measured.
    for (int i = 0; i < FHeader.Count(); ++i)
        FHeader.getByIndex(i)->drawRecorded(walk);
    FTable->drawRecorded(walk);
}

// Builders

std::unique_ptr<TJarnReportTableFormerCell>
CreateTextTableCell(const QString &Text, int StyleIndex, int ColSpan, int RowSpan, bool AllowSplitAcross,
                    bool AllowSplitDown, std::unique_ptr<TJarnReportCommandObject> Command,
                    TJarnReportTableCellOptions Options)
{
    // The two false arguments fix the spans: they do not follow later changes of the former's row
    // or column count. The paragraph builders below do the same.
    return CreateTableFormerCell(CreateSingleLineTextCell(Text, AllowSplitAcross, AllowSplitDown), StyleIndex,
                                 ColSpan, RowSpan, std::move(Command), Options, false, false);
}

std::unique_ptr<TJarnReportTableFormerCell> CreateParagraphTableCell(
    const QString &Text, int WidthValue, int StyleIndex, TJarnReportNNSMeasurementType WidthType, int ColSpan,
    int RowSpan, bool AllowSplitAcross, bool AllowSplitDown,
    std::unique_ptr<TJarnReportCommandObject> Command, TJarnReportTableCellOptions Options)
{
    return CreateTableFormerCell(
        CreateParagraphCell(Text, WidthValue, WidthType, AllowSplitAcross, AllowSplitDown), StyleIndex,
        ColSpan, RowSpan, std::move(Command), Options, false, false);
}

// Here Command and Options come before the spans, unlike in CreateParagraphTableCell, so arguments
// cannot be copied from one call to the other unchanged.
std::unique_ptr<TJarnReportTableFormerCell> CreateShrinkingParagraphTableCell(
    const QString &Text, int WidthValue, int StyleIndex, TJarnReportNNSMeasurementType WidthType,
    std::unique_ptr<TJarnReportCommandObject> Command, TJarnReportTableCellOptions Options, int ColSpan,
    int RowSpan, bool AllowSplitAcross, bool AllowSplitDown)
{
    return CreateTableFormerCell(
        CreateShrinkingParagraphCell(Text, WidthValue, WidthType, AllowSplitAcross, AllowSplitDown),
        StyleIndex, ColSpan, RowSpan, std::move(Command), Options, false, false);
}

TJarnReportTableObject *AddTable(const QString &Name, TJarnReportDocumentObjectList &Document,
                                 TJarnReportPositionFromCellType PositionType,
                                 TJarnReportChangePositionTypes PositionModifiers, int Rows, int Columns,
                                 int RowsKeepWithHeader, int ColsKeepWithHeader,
                                 const std::vector<bool> &RowsAllowSplitAcrossPages,
                                 const std::vector<bool> &ColsAllowSplitAcrossPages, bool AllowSplitAcross,
                                 bool AllowSplitDown, TJarnReportTableFormerCells Cells)
{
    // setValues refuses only too few cells and frees surplus ones, so this check is what rejects
    // too many. The product is taken in 64 bits because 50000 x 50000 does not fit an int.
    if (static_cast<int64_t>(Cells.size()) != static_cast<int64_t>(Rows) * Columns)
        throw EBadlyFormedTable(
            QStringLiteral("Number of cells passed differs from number of cells in table."));
    TJarnReportTableFormer former;
    former.setValues(Rows, Columns, std::move(Cells));
    former.setRowsWithHeader(RowsKeepWithHeader);
    former.setColsWithHeader(ColsKeepWithHeader);
    former.setAllowSplitAcross(AllowSplitAcross);
    former.setAllowSplitDown(AllowSplitDown);
    // Follows setValues, which sets the counts these indexes must lie within. For 5 rows and 3
    // flags, rows 0 to 2 are set and rows 3 and 4 stay unsplittable; surplus flags are ignored.
    for (int r = 0; r < std::min<int64_t>(former.Rows(), RowsAllowSplitAcrossPages.size()); ++r)
        former.setRowsAllowSplitAcrossPages(r, RowsAllowSplitAcrossPages[r]);
    for (int c = 0; c < std::min<int64_t>(former.Columns(), ColsAllowSplitAcrossPages.size()); ++c)
        former.setColsAllowSplitAcrossPages(c, ColsAllowSplitAcrossPages[c]);
    return AddTableObject(Name, Document, PositionType, PositionModifiers, former);
}

std::unique_ptr<TJarnReportTableObject> CreateTableObject(const QString &Name,
                                                          TJarnReportPositionFromCellType PositionType,
                                                          TJarnReportChangePositionTypes PositionModifiers,
                                                          TJarnReportTableFormer &Former)
{
    // Made before CreateTableCell takes the former's cells, so a failure here leaves the former
    // filled.
    auto positioner = CreatePositioner(PositionType, PositionModifiers);
    // The arguments may be evaluated in any order, so the two counts may be read after the former
    // has given up its cells. This relies on CreateTableCell leaving them alone.
    return std::make_unique<TJarnReportTableObject>(CreateTableCell(Name, Former), std::move(positioner),
                                                    Former.RowsWithHeader(), Former.ColsWithHeader());
}

TJarnReportTableObject *AddTableObject(const QString &Name, TJarnReportDocumentObjectList &Document,
                                       TJarnReportPositionFromCellType PositionType,
                                       TJarnReportChangePositionTypes PositionModifiers,
                                       TJarnReportTableFormer &Former)
{
    std::unique_ptr<TJarnReportTableObject> table =
        CreateTableObject(Name, PositionType, PositionModifiers, Former);
    // Fetched before the move, which leaves the unique_ptr empty. The document owns the table from
    // then on.
    TJarnReportTableObject *added = table.get();
    Document.Add(std::move(table));
    return added;
}

void AddTableHeaderTitle(TJarnReportTableObject &Table, const QString &Text, int StyleIndex,
                         TJarnReportPositionFromCellType PositionType,
                         TJarnReportChangePositionTypes PositionModifiers)
{
    // The text goes first because a header cannot start with a command. It is therefore measured
    // in the style already in force, and StyleIndex affects only what follows it.
    Table.AddToHeader(CreateParagraphCell(Text, 100, cmtRmg, true, true), PositionType, PositionModifiers);
    Table.AddToHeader(CreateSetStyle(StyleIndex));
    // The height value 0 is ignored under cmtStyle: attempt has run the style command by now, so a
    // style of size 3 gives a rule 3 high. A second title added later would start in this style.
    Table.AddToHeader(CreateRectangleCell(100, 0, true, true, cmtRmg, cmtStyle), crpBelow, {});
}
