#include "document/jarnreportengine_document.h"

#include "document/jarnreportengine_drawer.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportpositioners.h"

#include <algorithm>

TJarnReportWalkState::TJarnReportWalkState(const TJarnReportPosition &start,
                                           TJarnReportCommandInterpreter &interpreter)
    : Current(start), Start(start), BottomRight(start), BottomLeft(start), TopRight(start),
      CellPosition(start), Interpreter(&interpreter)
{
    interpreter.setDrawer(start.Report());
}

void TJarnReportDocumentObject::executeCommand(TJarnReportPosition &, TJarnReportCommandInterpreter &) {}

void TJarnReportDocumentObject::processObject(TJarnReportWalkState &walk)
{
    positionObject(walk);
    measureObject(walk);
    drawObject(walk);
}

// Display object

TJarnReportDisplayObject::TJarnReportDisplayObject(
    std::unique_ptr<TJarnReportCell> cell, std::unique_ptr<TJarnReportPositionerFromLastCell> positioner)
    : FCell(std::move(cell)), FPositioner(std::move(positioner))
{
}

TJarnReportDisplayObject::~TJarnReportDisplayObject() = default;

bool TJarnReportDisplayObject::widthIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return FCell->widthIndependentOfSpacing(drawer);
}

bool TJarnReportDisplayObject::heightIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return FCell->heightIndependentOfSpacing(drawer);
}

void TJarnReportDisplayObject::positionObject(TJarnReportWalkState &walk)
{
    FPositioner->positionObject(walk, *this);
}

void TJarnReportDisplayObject::measureObject(TJarnReportWalkState &walk)
{
    FCell->prepareForMeasure(*walk.Current.Report());
    const TJarnReportCellMeasurement measured = FCell->measureCell(walk.Current);
    walk.Start = walk.Current;
    walk.BottomLeft = measured.BottomLeft;
    walk.TopRight = measured.TopRight;
    walk.BottomRight = measured.BottomRight;
    walk.CellPosition = measured.CellPosition;
    walk.CellWidth = measured.CellWidth;
    walk.CellHeight = measured.CellHeight;
    walk.TotalWidth = measured.TotalWidth;
    walk.TotalHeight = measured.TotalHeight;
}

void TJarnReportDisplayObject::drawObject(TJarnReportWalkState &walk)
{
    TJarnReportPosition place = walk.CellPosition;
    FCell->Draw(place, walk.CellWidth, walk.CellHeight);
    walk.BottomRight.checkPageExtents();
}

// Command object

void TJarnReportCommandObject::drawObject(TJarnReportWalkState &walk)
{
    executeCommand(walk.Current, *walk.Interpreter);
}

// Keep-together section

TJarnReportKeepTogetherData::TJarnReportKeepTogetherData(std::unique_ptr<TJarnReportDocumentObject> object)
    : fgroupedobject(std::move(object))
{
}

void TJarnReportKeepTogetherData::record(const TJarnReportWalkState &walk)
{
    fpos = walk.CellPosition;
    fbotright = walk.BottomRight;
    fwidth = walk.CellWidth;
    fheight = walk.CellHeight;
}

void TJarnReportKeepTogetherData::drawRecorded(TJarnReportWalkState &walk)
{
    if (auto *display = dynamic_cast<TJarnReportDisplayObject *>(fgroupedobject.get())) {
        TJarnReportPosition place = fpos;
        display->Cell()->Draw(place, fwidth, fheight);
        fbotright.checkPageExtents();
    } else {
        fgroupedobject->executeCommand(walk.Current, *walk.Interpreter);
    }
}

TJarnReportKeepTogetherObject::TJarnReportKeepTogetherObject(bool allowSplitAcross, bool allowSplitDown)
    : FAllowSplitAcross(allowSplitAcross), FAllowSplitDown(allowSplitDown)
{
}

void TJarnReportKeepTogetherObject::Add(std::unique_ptr<TJarnReportDocumentObject> object)
{
    FKeepTogethers.Add(std::make_unique<TJarnReportKeepTogetherData>(std::move(object)));
}

namespace {

template <class TQuery> bool EveryMember(const TJarnReportKeepTogetherDataList &members, TQuery query)
{
    for (int i = 0; i < members.Count(); ++i)
        if (!query(*members.getByIndex(i)->fgroupedobject))
            return false;
    return true;
}

} // namespace

bool TJarnReportKeepTogetherObject::widthIsStable(TJarnReportDrawer &drawer) const
{
    return EveryMember(FKeepTogethers, [&drawer](const TJarnReportDocumentObject &member) {
        return member.heightIsStable(drawer) && member.widthIsStable(drawer);
    });
}

bool TJarnReportKeepTogetherObject::heightIsStable(TJarnReportDrawer &drawer) const
{
    return EveryMember(FKeepTogethers, [&drawer](const TJarnReportDocumentObject &member) {
        return member.heightIsStable(drawer);
    });
}

bool TJarnReportKeepTogetherObject::widthIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return EveryMember(FKeepTogethers, [&drawer](const TJarnReportDocumentObject &member) {
        return member.widthIndependentOfSpacing(drawer);
    });
}

bool TJarnReportKeepTogetherObject::heightIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return EveryMember(FKeepTogethers, [&drawer](const TJarnReportDocumentObject &member) {
        return member.heightIndependentOfSpacing(drawer);
    });
}

void TJarnReportKeepTogetherObject::attempt(TJarnReportWalkState &walk, bool &crossedColumn, bool &crossedRow)
{
    TJarnReportKeepTogetherData &first = *FKeepTogethers.getByIndex(0);
    first.fgroupedobject->measureObject(walk);
    first.record(walk);
    for (int i = 1; i < FKeepTogethers.Count(); ++i) {
        TJarnReportKeepTogetherData &member = *FKeepTogethers.getByIndex(i);
        TJarnReportDocumentObject &object = *member.fgroupedobject;
        object.positionObject(walk);
        object.measureObject(walk);
        // Later members are measured in the style a command sets.
        object.executeCommand(walk.Current, *walk.Interpreter);
        member.record(walk);
        crossedRow = crossedRow || walk.BottomLeft.PageY() != FStartPosition.PageY();
        crossedColumn = crossedColumn || walk.TopRight.PageX() != FStartPosition.PageX();
    }
}

void TJarnReportKeepTogetherObject::positionObject(TJarnReportWalkState &walk)
{
    if (FKeepTogethers.Count() == 0)
        return;
    TJarnReportDocumentObject &first = *FKeepTogethers.getByIndex(0)->fgroupedobject;
    if (!dynamic_cast<TJarnReportDisplayObject *>(&first))
        throw EKeepTogetherError(
            QStringLiteral("First object in Keep Together section must be a display object"));
    TJarnReportDrawer &drawer = *walk.Current.Report();
    drawer.saveState();
    first.positionObject(walk);
    FStartPosition = walk.Current;
    drawer.saveState();

    bool crossedColumn = false;
    bool crossedRow = false;
    attempt(walk, crossedColumn, crossedRow);
    // At the start of a page moving cannot help, so the section stays.
    bool again = false;
    if (crossedColumn && !FAllowSplitAcross && FStartPosition.X() > 0) {
        FStartPosition.pageRight(false);
        again = true;
    }
    if (crossedRow && !FAllowSplitDown && FStartPosition.Y() > 0) {
        FStartPosition.pageDown(false);
        again = true;
    }
    drawer.restoreState();
    if (again) {
        walk.Current = FStartPosition;
        attempt(walk, crossedColumn, crossedRow);
    }
    drawer.restoreDrawingAttrs();
}

void TJarnReportKeepTogetherObject::drawObject(TJarnReportWalkState &walk)
{
    for (int i = 0; i < FKeepTogethers.Count(); ++i)
        FKeepTogethers.getByIndex(i)->drawRecorded(walk);
}

// Lists and the document

void TJarnReportDocumentObjectList::addChecked(std::unique_ptr<TJarnReportDocumentObject> object)
{
    TVerySimpleListOf<TJarnReportDocumentObject>::Add(std::move(object));
}

void TJarnReportDocumentObjectList::Add(std::unique_ptr<TJarnReportCell> cell,
                                        std::unique_ptr<TJarnReportPositionerFromLastCell> positioner)
{
    Add(std::make_unique<TJarnReportDisplayObject>(std::move(cell), std::move(positioner)));
}

TJarnReportDocument::TJarnReportDocument() = default;

TJarnReportDocument::~TJarnReportDocument()
{
    FHeader.Clear();
    FFooter.Clear();
}

void TJarnReportDocument::Clear()
{
    TJarnReportDocumentObjectList::Clear();
    FHeader.Clear();
    FFooter.Clear();
}

void TJarnReportDocument::checkAdd(const TJarnReportDocumentObject &object) const
{
    if (!FKeepingTogether)
        return;
    if (dynamic_cast<const TJarnReportKeepTogetherObject *>(&object))
        throw EKeepTogetherError(QStringLiteral("Nested Keep Together sections are not allowed."));
    if (dynamic_cast<const TJarnReportTableObjectBase *>(&object))
        throw EKeepTogetherError(QStringLiteral("Tables are not allowed within Keep Together sections."));
    if (FKeepTogether->KeepTogethers().Count() == 0 &&
        !dynamic_cast<const TJarnReportDisplayObject *>(&object))
        throw EKeepTogetherError(
            QStringLiteral("First object in a Keep Together section must be a display object."));
}

void TJarnReportDocument::addChecked(std::unique_ptr<TJarnReportDocumentObject> object)
{
    if (FKeepingTogether)
        FKeepTogether->Add(std::move(object));
    else
        TJarnReportDocumentObjectList::addChecked(std::move(object));
}

void TJarnReportDocument::StartKeepTogether(bool AllowSplitAcross, bool AllowSplitDown)
{
    if (FKeepingTogether)
        throw EKeepTogetherError(QStringLiteral("Cannot nest KeepTogether sections."));
    FKeepTogether = std::make_unique<TJarnReportKeepTogetherObject>(AllowSplitAcross, AllowSplitDown);
    FKeepingTogether = true;
}

void TJarnReportDocument::EndKeepTogether()
{
    if (!FKeepingTogether)
        throw EKeepTogetherError(
            QStringLiteral("EndKeepTogether encountered without corresponding StartKeepTogether."));
    FKeepingTogether = false;
    TJarnReportDocumentObjectList::addChecked(std::move(FKeepTogether));
}

void TJarnReportDrawDocumentAtPosition::DrawDocument(TJarnReportDocumentObjectList &list)
{
    TJarnReportCommandInterpreter interpreter;
    TJarnReportWalkState walk(FPosition, interpreter);
    const int count = FObjectCount < 0 ? list.Count() : std::min(FObjectCount, list.Count());
    for (int i = 0; i < count; ++i)
        list.getByIndex(i)->processObject(walk);
}

std::unique_ptr<TJarnReportDisplayObject>
CreateDisplayObject(std::unique_ptr<TJarnReportCell> Cell, TJarnReportPositionFromCellType PositionType,
                    TJarnReportChangePositionTypes PositionModifiers)
{
    auto positioner = CreatePositioner(PositionType, PositionModifiers);
    return std::make_unique<TJarnReportDisplayObject>(std::move(Cell), std::move(positioner));
}
