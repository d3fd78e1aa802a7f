#pragma once
// Positioners: where the next display object starts, relative to the object before it (below it or to
// its right), with modifiers for page breaks, edges and centring applied in their bit order.

#include "document/jarnreportengine_position.h"
#include "document/jarnreportengine_types.h"
#include "foundation/jarnlists_lighter.h"

#include <memory>

class TJarnReportDisplayObject;
struct TJarnReportWalkState;

// One modifier: changes the position the positioner chose, given the object being placed.
class TJarnReportChangePosition : public TObject
{
public:
    virtual void apply(TJarnReportPosition &position, TJarnReportDisplayObject &object) = 0;
};

using TJarnReportChangePositionList = TVerySimpleListOf<TJarnReportChangePosition>;

class TJarnReportPositionerFromLastCell
{
public:
    virtual ~TJarnReportPositionerFromLastCell() = default;
    // Sets the walk's current position from the corners of the object before.
    virtual void setStartPosition(TJarnReportWalkState &walk) = 0;
    // The start position, then every modifier in order.
    void positionObject(TJarnReportWalkState &walk, TJarnReportDisplayObject &object);
    TJarnReportChangePositionList &Modifiers() { return FList; }

private:
    TJarnReportChangePositionList FList;
};

// Below the object before: its bottom-left corner, then the style's left indentation.
class TJarnReportCellPositionerDown : public TJarnReportPositionerFromLastCell
{
public:
    void setStartPosition(TJarnReportWalkState &walk) override;
};

// Right of the object before: its top-right corner, then the style's top indentation.
class TJarnReportCellPositionerRight : public TJarnReportPositionerFromLastCell
{
public:
    void setStartPosition(TJarnReportWalkState &walk) override;
};

// The modifier for one bit of the set.
std::unique_ptr<TJarnReportChangePosition> CreateChangePosition(TJarnReportChangePositionType type);

// crpBelow or crpRight with one modifier per bit set, in bit order; any other type raises EUnknownType.
std::unique_ptr<TJarnReportPositionerFromLastCell>
CreatePositioner(TJarnReportPositionFromCellType PositionType,
                 TJarnReportChangePositionTypes PositionModifiers);
