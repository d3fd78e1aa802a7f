/*
 * Works out where a display object starts from the corners of the object before it.
 * CreatePositioner picks below or right and fills the positioner's list with one modifier object
 * per bit set. positionObject then puts the start into the walk's current position and lets the
 * modifiers change that same position in turn. The indentation applied so far lives in the
 * report's drawer state, so the result also depends on what was placed earlier.
 */
#include "document/jarnreportpositioners.h"

#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_drawer.h"
#include "document/jarnreportengine_exceptions.h"

#include <functional>

void TJarnReportPositionerFromLastCell::positionObject(TJarnReportWalkState &walk,
                                                       TJarnReportDisplayObject &object)
{
    // The start overwrites walk.Current, so it has to come before the modifiers, which work on
    // what the step before them left there.
    setStartPosition(walk);
    for (int i = 0; i < FList.Count(); ++i)
        FList.getByIndex(i)->apply(walk.Current, object);
}

namespace {

// Moves by the difference between the style's indentation and the one already applied, and records the
// style's as applied. Values in tenths of a millimetre; the move never goes before the first page.
void Indent(TJarnReportPosition &position, bool vertical)
{
    TJarnReportDrawerState &state = position.Report()->State();
    const TJarnReportIndentations &style = state.Style.Indentations;
    if (vertical) {
        // When the style does not use its indentation nothing moves and nothing is recorded, so
        // the value applied earlier stays in force for later objects.
        if (!style.UseTop || style.Top == state.Indentations.Top)
            return;
        // Going from 20 applied to 120 in the style leaves 100 tenths of a millimetre, times 0.01
        // is 1 cm down. A smaller style value gives a negative move, back up.
        position.move(0, position.centimetresToPixelsV((style.Top - state.Indentations.Top) * 0.01L));
        // Without this record the next object of the same style would be indented a second time.
        state.Indentations.Top = style.Top;
    } else {
        if (!style.UseLeft || style.Left == state.Indentations.Left)
            return;
        position.move(position.centimetresToPixelsH((style.Left - state.Indentations.Left) * 0.01L), 0);
        state.Indentations.Left = style.Left;
    }
}

} // namespace

void TJarnReportCellPositionerDown::setStartPosition(TJarnReportWalkState &walk)
{
    walk.Current = walk.BottomLeft;
    Indent(walk.Current, false);
}

void TJarnReportCellPositionerRight::setStartPosition(TJarnReportWalkState &walk)
{
    walk.Current = walk.TopRight;
    Indent(walk.Current, true);
}

namespace {

// Wraps a function as a modifier, so a new kind needs a lambda in CreateChangePosition rather than
// a class of its own.
class TChangePosition : public TJarnReportChangePosition
{
public:
    using TChange = std::function<void(TJarnReportPosition &, TJarnReportDisplayObject &)>;
    explicit TChangePosition(TChange change) : FChange(std::move(change)) {}
    void apply(TJarnReportPosition &position, TJarnReportDisplayObject &object) override
    {
        FChange(position, object);
    }

private:
    TChange FChange;
};

int WidthWithSpacing(TJarnReportPosition &position, TJarnReportDisplayObject &object)
{
    return object.Cell()->getWidthWithSpacing(position);
}

int HeightWithSpacing(TJarnReportPosition &position, TJarnReportDisplayObject &object)
{
    return object.Cell()->getHeightWithSpacing(position);
}

// CreatePositioner walks this table, so its order is the order the modifiers run in: with
// crpPageDown and crpCenterWidth set, the page is changed first and the width centred afterwards.
// A type missing here would be ignored without an error.
constexpr TJarnReportChangePositionType ModifiersInBitOrder[] = {
    crpPageDown,    crpPageRight,    crpLeftOfReport, crpLeftOfPage, crpTopOfPage,
    crpCenterWidth, crpCenterHeight, crpCenterBoth,   crpLeftIfDown, crpCenterHeightIfDown};

} // namespace

std::unique_ptr<TJarnReportChangePosition> CreateChangePosition(TJarnReportChangePositionType type)
{
    using TPosition = TJarnReportPosition;
    using TDisplay = TJarnReportDisplayObject;
    switch (type) {
    case crpPageDown:
        return std::make_unique<TChangePosition>([](TPosition &p, TDisplay &) { p.pageDown(true); });
    case crpPageRight:
        return std::make_unique<TChangePosition>([](TPosition &p, TDisplay &) { p.pageRight(true); });
    case crpLeftOfReport:
        return std::make_unique<TChangePosition>([](TPosition &p, TDisplay &) { p.reportLeft(true); });
    case crpLeftOfPage:
        return std::make_unique<TChangePosition>([](TPosition &p, TDisplay &) { p.setX(0); });
    case crpTopOfPage:
        return std::make_unique<TChangePosition>([](TPosition &p, TDisplay &) { p.setY(0); });
    case crpCenterWidth:
        return std::make_unique<TChangePosition>(
            [](TPosition &p, TDisplay &o) { p.CenterWidth(WidthWithSpacing(p, o)); });
    case crpCenterHeight:
        return std::make_unique<TChangePosition>(
            [](TPosition &p, TDisplay &o) { p.Centerheight(HeightWithSpacing(p, o)); });
    case crpCenterBoth:
        return std::make_unique<TChangePosition>([](TPosition &p, TDisplay &o) {
            p.Centerheight(HeightWithSpacing(p, o));
            p.CenterWidth(WidthWithSpacing(p, o));
        });
    case crpLeftIfDown:
        return std::make_unique<TChangePosition>(
            [](TPosition &p, TDisplay &o) { p.LeftIfDown(HeightWithSpacing(p, o)); });
    case crpCenterHeightIfDown:
        return std::make_unique<TChangePosition>(
            [](TPosition &p, TDisplay &o) { p.CenterHeightIfDown(HeightWithSpacing(p, o)); });
    }
    // The switch has no default, so a value that matches no case comes out of it and ends in this
    // exception.
    throw EUnknownType(QStringLiteral("CreatePositioner: Unknown position type: ") + QString::number(type));
}

std::unique_ptr<TJarnReportPositionerFromLastCell>
CreatePositioner(TJarnReportPositionFromCellType PositionType,
                 TJarnReportChangePositionTypes PositionModifiers)
{
    std::unique_ptr<TJarnReportPositionerFromLastCell> positioner;
    switch (PositionType) {
    case crpBelow:
        positioner = std::make_unique<TJarnReportCellPositionerDown>();
        break;
    case crpRight:
        positioner = std::make_unique<TJarnReportCellPositionerRight>();
        break;
    default:
        throw EUnknownType(QStringLiteral("CreatePositioner: Unknown position type: ") +
                           QString::number(PositionType));
    }
    // A set holds a modifier once at most, so none is applied twice. The list takes over the
    // ownership of the objects created here.
    for (TJarnReportChangePositionType modifier : ModifiersInBitOrder)
        if (PositionModifiers.testFlag(modifier))
            positioner->Modifiers().Add(CreateChangePosition(modifier));
    return positioner;
}
