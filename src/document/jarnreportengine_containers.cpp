/*
 * Lays out a group of document objects as one cell and draws them from the stored result. Asking
 * for the width or height, or drawing, runs arrangeContents, which saves the drawer's state, lets
 * the concrete layout place the members through measureMember, and restores the state. Each member
 * keeps its own measurement, and measureAt reuses it when place and stability allow, so repeated
 * arranging stays cheap. Drawing arranges once more at the final position and then replays the
 * members in order. prepareForMeasure has to drop the stored measurements before a new measuring
 * round, since measureAt would otherwise trust them.
 */
#include "document/jarnreportengine_containers.h"

#include "document/jarnreportengine_drawer.h"

#include <algorithm>

// Member

TJarnReportContainedDocumentObjectData::TJarnReportContainedDocumentObjectData(
    std::unique_ptr<TJarnReportDocumentObject> object)
    : FDocObj(std::move(object))
{
}

void TJarnReportContainedDocumentObjectData::setDocumentObject(
    std::unique_ptr<TJarnReportDocumentObject> object)
{
    FDocObj = std::move(object);
}

// FTopLeftPosition is what measureAt compares with the requested place, so clearing it is what
// makes the next call measure again. The sizes of -1 only mark a member as unmeasured; no code
// here tests for them.
void TJarnReportContainedDocumentObjectData::clearMeasurement()
{
    FTopLeftPosition.Clear();
    FTopRightPosition.Clear();
    FBotLeftPosition.Clear();
    FBotRightPosition.Clear();
    FCellPosition.Clear();
    FCellHeight = FCellWidth = FTotalHeight = FTotalWidth = -1;
}

void TJarnReportContainedDocumentObjectData::measureAt(const TJarnReportPosition &place,
                                                       TJarnReportCommandInterpreter &interpreter)
{
    TJarnReportDrawer &drawer = *place.Report();
    TJarnReportWalkState walk(place, interpreter);
    // A stored result counts only for the same place and only when both sizes are stable, because
    // width and height are stored and reused together.
    if (FTopLeftPosition.EqualTo(place) && FDocObj->widthIsStable(drawer) &&
        FDocObj->heightIsStable(drawer)) {
        // The command runs even when the measurement is reused: arrangeContents restored the
        // drawer's state after the previous pass, so the member's style has to be set again for
        // the members after it.
        FDocObj->executeCommand(walk.Current, interpreter);
        return;
    }
    FTopLeftPosition = place;
    // measureObject leaves its results in the walk state, and they are copied into the member
    // below so that draw can rebuild an equal walk later.
    FDocObj->measureObject(walk);
    FDocObj->executeCommand(walk.Current, interpreter);
    FCellPosition = walk.CellPosition;
    FCellWidth = walk.CellWidth;
    FCellHeight = walk.CellHeight;
    FTotalWidth = walk.TotalWidth;
    FTotalHeight = walk.TotalHeight;
    FBotLeftPosition = walk.BottomLeft;
    FTopRightPosition = walk.TopRight;
    FBotRightPosition = walk.BottomRight;
}

// Relies on an earlier measureAt and measures nothing itself. The totals are not handed over, as
// they serve only to place the neighbours during arranging.
void TJarnReportContainedDocumentObjectData::draw(TJarnReportCommandInterpreter &interpreter)
{
    TJarnReportWalkState walk(FTopLeftPosition, interpreter);
    walk.CellPosition = FCellPosition;
    walk.CellWidth = FCellWidth;
    walk.CellHeight = FCellHeight;
    walk.BottomLeft = FBotLeftPosition;
    walk.TopRight = FTopRightPosition;
    walk.BottomRight = FBotRightPosition;
    FDocObj->drawObject(walk);
}

// Container

TJarnReportContainerListCell::TJarnReportContainerListCell(bool allowSplitAcross, bool allowSplitDown,
                                                           TJarnReportDocumentObjects objects)
    : TJarnReportContainerCell(allowSplitAcross, allowSplitDown)
{
    for (std::unique_ptr<TJarnReportDocumentObject> &object : objects)
        FCellDataList.Add(std::make_unique<TJarnReportContainedDocumentObjectData>(std::move(object)));
}

namespace {

// Stops at the first member that fails the query. With no members the answer is true, so an empty
// container counts as fixed, stable and independent of spacing.
template <class TQuery> bool EveryMember(const TJarnReportContainedCellDataList &members, TQuery query)
{
    for (int i = 0; i < members.Count(); ++i)
        if (!query(*members.getByIndex(i)->DocumentObject()))
            return false;
    return true;
}

} // namespace

bool TJarnReportContainerListCell::widthIsFixed(TJarnReportDrawer &drawer) const
{
    return EveryMember(FCellDataList,
                       [&](const TJarnReportDocumentObject &o) { return o.widthIsFixed(drawer); });
}

bool TJarnReportContainerListCell::heightIsFixed(TJarnReportDrawer &drawer) const
{
    return EveryMember(FCellDataList,
                       [&](const TJarnReportDocumentObject &o) { return o.heightIsFixed(drawer); });
}

bool TJarnReportContainerListCell::widthIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return EveryMember(FCellDataList, [&](const TJarnReportDocumentObject &o) {
        return o.widthIndependentOfSpacing(drawer);
    });
}

bool TJarnReportContainerListCell::heightIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return EveryMember(FCellDataList, [&](const TJarnReportDocumentObject &o) {
        return o.heightIndependentOfSpacing(drawer);
    });
}

// Both sizes of each member are asked for, since one can affect the other: where members flow in
// rows, a changed width can move a member to another row and so change the container's height.
bool TJarnReportContainerListCell::widthIsStable(TJarnReportDrawer &drawer) const
{
    return EveryMember(FCellDataList, [&](const TJarnReportDocumentObject &o) {
        return o.widthIsStable(drawer) && o.heightIsStable(drawer);
    });
}

bool TJarnReportContainerListCell::heightIsStable(TJarnReportDrawer &drawer) const
{
    return widthIsStable(drawer);
}

void TJarnReportContainerListCell::prepareForMeasure(TJarnReportDrawer &drawer)
{
    FTempPos.Clear();
    for (int i = 0; i < FCellDataList.Count(); ++i) {
        TJarnReportContainedDocumentObjectData &member = *FCellDataList.getByIndex(i);
        // Only display objects have a cell to prepare. The call is virtual, so a container nested
        // as a member prepares its own members in turn.
        if (auto *display = dynamic_cast<TJarnReportDisplayObject *>(member.DocumentObject()))
            display->Cell()->prepareForMeasure(drawer);
        member.clearMeasurement();
    }
}

void TJarnReportContainerListCell::arrangeContents(const TJarnReportPosition &position)
{
    // Must come first: it binds the interpreter to this position's drawer, and measureMember
    // passes that interpreter to every member.
    TJarnReportContainerCell::arrangeContents(position);
    FTempPos = position;
    TJarnReportDrawer &drawer = *position.Report();
    drawer.saveState();
    arrangeMembers(position);
    drawer.restoreState();
}

// Moves a copy, so the container's own position stays put. The returned reference is the stored
// member itself; measuring the same index again overwrites the values read through it.
TJarnReportContainedDocumentObjectData &
TJarnReportContainerListCell::measureMember(int i, const TJarnReportPosition &position, int dx, int dy)
{
    TJarnReportContainedDocumentObjectData &member = *FCellDataList.getByIndex(i);
    TJarnReportPosition place = position;
    place.move(dx, dy);
    member.measureAt(place, Finterpreter);
    return member;
}

// Arranges on every call, because the result depends on the position and on the drawer's current
// style. A getHeight at the same position repeats the pass, but stable members answer from their
// stored measurement.
int TJarnReportContainerListCell::getWidth(const TJarnReportPosition &position)
{
    if (FCellDataList.Count() > 0)
        arrangeContents(position);
    return FArrangedWidth;
}

int TJarnReportContainerListCell::getHeight(const TJarnReportPosition &position)
{
    if (FCellDataList.Count() > 0)
        arrangeContents(position);
    return FArrangedHeight;
}

void TJarnReportContainerListCell::Draw(TJarnReportPosition &position, int width, int height)
{
    FLeft = position.X();
    FTop = position.Y();
    FWidth = width;
    FHeight = height;
    if (FCellDataList.Count() == 0)
        return;
    // A page jump after measuring moves the container: its members go where it is drawn.
    arrangeContents(position);
    Finterpreter.setDrawer(position.Report());
    // Command members run again here, in order among the display members, since the style changes
    // made while arranging were undone when the state was restored.
    for (int i = 0; i < FCellDataList.Count(); ++i)
        FCellDataList.getByIndex(i)->draw(Finterpreter);
}

// Members with total sizes 30 by 10, 50 by 40 and 20 by 25 start at x 0, 30 and 80, giving a
// container of 100 by 40.
void TJarnReportHorizontalList::arrangeMembers(const TJarnReportPosition &position)
{
    int x = 0;
    int height = 0;
    for (int i = 0; i < Members().Count(); ++i) {
        const TJarnReportContainedDocumentObjectData &member = measureMember(i, position, x, 0);
        x = CheckedAdd(x, member.FTotalWidth);
        height = std::max(height, member.FTotalHeight);
    }
    FArrangedWidth = x;
    FArrangedHeight = height;
}

// Total height includes spacings and any page jump, so a member 40 high that jumps 15 to reach the
// next page moves the following one down by 55.
void TJarnReportVerticalList::arrangeMembers(const TJarnReportPosition &position)
{
    int y = 0;
    int width = 0;
    for (int i = 0; i < Members().Count(); ++i) {
        const TJarnReportContainedDocumentObjectData &member = measureMember(i, position, 0, y);
        y = CheckedAdd(y, member.FTotalHeight);
        width = std::max(width, member.FTotalWidth);
    }
    FArrangedWidth = width;
    FArrangedHeight = y;
}

TJarnReportArrangeHorizontal::TJarnReportArrangeHorizontal(TJarnReportNNSMeasurementType widthType,
                                                           int widthValue, bool allowSplitAcross,
                                                           bool allowSplitDown,
                                                           TJarnReportDocumentObjects objects)
    : TJarnReportContainerListCell(allowSplitAcross, allowSplitDown, std::move(objects)),
      FWidthType(widthType), FWidthValue(widthValue)
{
}

// The members have no say here, because the arranged width is the resolved width whatever they
// measure. The height still follows from them, so that query stays with the base class.
bool TJarnReportArrangeHorizontal::widthIsFixed(TJarnReportDrawer &drawer) const
{
    return sizeTypeIsFixed(drawer, FWidthType);
}

// With a width of 100 and members of 60 by 20, 30 by 35 and 40 by 10, the first two fill the row
// up to x 90. The third would end at 130, so it starts a new row at y 35, and the container
// becomes 100 by 45. A member ending exactly at the width stays in its row.
void TJarnReportArrangeHorizontal::arrangeMembers(const TJarnReportPosition &position)
{
    const int width = resolveWidth(position, FWidthType, FWidthValue);
    int x = 0;
    int rowTop = 0;
    int rowHeight = 0;
    for (int i = 0; i < Members().Count(); ++i) {
        // Measured at the place it would take in the current row, since spacings and page jumps
        // depend on the position. The fit test below adds in 64 bits, so a very wide member cannot
        // overflow the sum before it is compared.
        const TJarnReportContainedDocumentObjectData *member = &measureMember(i, position, x, rowTop);
        // The first member of a row stays in it however wide it is.
        if (x > 0 && static_cast<int64_t>(x) + member->FTotalWidth > width) {
            rowTop = CheckedAdd(rowTop, rowHeight);
            rowHeight = 0;
            x = 0;
            // The first measurement belongs to the old place, so the member is measured anew; this
            // also stores the place where draw will put it.
            member = &measureMember(i, position, 0, rowTop);
        }
        x = CheckedAdd(x, member->FTotalWidth);
        rowHeight = std::max(rowHeight, member->FTotalHeight);
    }
    // The given width is reported even when the rows are shorter or a single member is wider. The
    // last row's height is not yet part of rowTop and is added here.
    FArrangedWidth = width;
    FArrangedHeight = CheckedAdd(rowTop, rowHeight);
}

// Builders

std::unique_ptr<TJarnReportHorizontalList> CreateHorizontalList(bool AllowSplitAcross, bool AllowSplitDown,
                                                                TJarnReportDocumentObjects Objects)
{
    return std::make_unique<TJarnReportHorizontalList>(AllowSplitAcross, AllowSplitDown, std::move(Objects));
}

std::unique_ptr<TJarnReportVerticalList> CreateVerticalList(bool AllowSplitAcross, bool AllowSplitDown,
                                                            TJarnReportDocumentObjects Objects)
{
    return std::make_unique<TJarnReportVerticalList>(AllowSplitAcross, AllowSplitDown, std::move(Objects));
}

TJarnReportArrangeHorizontal *AddArrangeHorizontal(TJarnReportDocumentObjectList &Document,
                                                   TJarnReportNNSMeasurementType WidthType, int WidthValue,
                                                   TJarnReportPositionFromCellType PositionType,
                                                   TJarnReportChangePositionTypes PositionModifiers,
                                                   bool AllowSplitAcross, bool AllowSplitDown,
                                                   TJarnReportDocumentObjects Objects)
{
    auto cell = std::make_unique<TJarnReportArrangeHorizontal>(WidthType, WidthValue, AllowSplitAcross,
                                                               AllowSplitDown, std::move(Objects));
    // Taken before the move below, which hands the cell to the display object and leaves the local
    // pointer empty.
    TJarnReportArrangeHorizontal *added = cell.get();
    Document.Add(CreateDisplayObject(std::move(cell), PositionType, PositionModifiers));
    return added;
}
