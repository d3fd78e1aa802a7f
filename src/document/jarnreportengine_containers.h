#pragma once
// Container cells: document objects side by side (horizontal list), one under another (vertical list),
// or flowing left to right in rows of a given width (arrange horizontal). A container places its members
// itself (their positioners are not used), measures them inside a saved drawer state so that their style
// commands do not leak into what follows, and draws them where it measured them.
//
// A container owns its members.

#include "document/jarnreportengine_cells.h"
#include "document/jarnreportengine_document.h"

#include <memory>
#include <vector>

// One member of a container, with where and how large it was last measured.
class TJarnReportContainedDocumentObjectData : public TObject
{
public:
    explicit TJarnReportContainedDocumentObjectData(std::unique_ptr<TJarnReportDocumentObject> object);

    TJarnReportDocumentObject *DocumentObject() const { return FDocObj.get(); }
    // Frees the object it replaces.
    void setDocumentObject(std::unique_ptr<TJarnReportDocumentObject> object);
    // Forgets the measurement: positions cleared, sizes -1.
    void clearMeasurement();
    // Measures the member at the place, unless it was measured there and its size cannot have changed;
    // a command member runs there, so that the members after it are measured in its style.
    void measureAt(const TJarnReportPosition &place, TJarnReportCommandInterpreter &interpreter);
    // Draws a display member at its measured place and size; runs a command member.
    void draw(TJarnReportCommandInterpreter &interpreter);

    TJarnReportPosition FTopLeftPosition;
    TJarnReportPosition FTopRightPosition;
    TJarnReportPosition FBotLeftPosition;
    TJarnReportPosition FBotRightPosition;
    TJarnReportPosition FCellPosition;
    int FCellHeight = -1;
    int FCellWidth = -1;
    int FTotalHeight = -1;
    int FTotalWidth = -1;

private:
    std::unique_ptr<TJarnReportDocumentObject> FDocObj;
};

using TJarnReportContainedCellDataList = TVerySimpleListOf<TJarnReportContainedDocumentObjectData>;
using TJarnReportDocumentObjects = std::vector<std::unique_ptr<TJarnReportDocumentObject>>;

// The objects in order, for the container builders.
template <class... TObjects> TJarnReportDocumentObjects DocumentObjects(std::unique_ptr<TObjects>... objects)
{
    TJarnReportDocumentObjects list;
    (list.push_back(std::move(objects)), ...);
    return list;
}

class TJarnReportContainerListCell : public TJarnReportContainerCell
{
public:
    TJarnReportContainerListCell(bool allowSplitAcross, bool allowSplitDown,
                                 TJarnReportDocumentObjects objects);

    // Each holds when it holds for every member; the two stabilities only together.
    bool widthIsFixed(TJarnReportDrawer &drawer) const override;
    bool heightIsFixed(TJarnReportDrawer &drawer) const override;
    bool widthIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    bool heightIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    bool widthIsStable(TJarnReportDrawer &drawer) const override;
    bool heightIsStable(TJarnReportDrawer &drawer) const override;
    // Prepares the display members and forgets every measurement.
    void prepareForMeasure(TJarnReportDrawer &drawer) override;
    // Arranged at the position first; an empty container arranges nothing and is 0 by 0.
    int getWidth(const TJarnReportPosition &position) override;
    int getHeight(const TJarnReportPosition &position) override;
    // Arranges at the position and draws every member in order where it was measured.
    void Draw(TJarnReportPosition &position, int width, int height) override;
    // Arranges the members with the drawer's state saved and restored around it.
    void arrangeContents(const TJarnReportPosition &position) override;

    const TJarnReportContainedCellDataList &Members() const { return FCellDataList; }

protected:
    // Places the members from the container's position; sets the arranged width and height.
    virtual void arrangeMembers(const TJarnReportPosition &position) = 0;
    // Measures member i at the container's position moved by (dx, dy).
    TJarnReportContainedDocumentObjectData &measureMember(int i, const TJarnReportPosition &position, int dx,
                                                          int dy);

    int FArrangedWidth = 0;
    int FArrangedHeight = 0;

private:
    TJarnReportContainedCellDataList FCellDataList;
    TJarnReportPosition FTempPos;
};

// Members left to right, each after the previous one's total width; as high as the highest.
class TJarnReportHorizontalList : public TJarnReportContainerListCell
{
public:
    using TJarnReportContainerListCell::TJarnReportContainerListCell;

protected:
    void arrangeMembers(const TJarnReportPosition &position) override;
};

// Members top to bottom, each below the previous one's total height; as wide as the widest.
class TJarnReportVerticalList : public TJarnReportContainerListCell
{
public:
    using TJarnReportContainerListCell::TJarnReportContainerListCell;

protected:
    void arrangeMembers(const TJarnReportPosition &position) override;
};

// Members left to right in rows of the container's width: a member that would run past the right edge
// is measured again at the start of the next row.
class TJarnReportArrangeHorizontal : public TJarnReportContainerListCell
{
public:
    TJarnReportArrangeHorizontal(TJarnReportNNSMeasurementType widthType, int widthValue,
                                 bool allowSplitAcross, bool allowSplitDown,
                                 TJarnReportDocumentObjects objects);
    bool widthIsFixed(TJarnReportDrawer &drawer) const override;
    TJarnReportNNSMeasurementType WidthType() const { return FWidthType; }
    int WidthValue() const { return FWidthValue; }

protected:
    void arrangeMembers(const TJarnReportPosition &position) override;

private:
    TJarnReportNNSMeasurementType FWidthType;
    int FWidthValue;
};

std::unique_ptr<TJarnReportHorizontalList> CreateHorizontalList(bool AllowSplitAcross, bool AllowSplitDown,
                                                                TJarnReportDocumentObjects Objects);
std::unique_ptr<TJarnReportVerticalList> CreateVerticalList(bool AllowSplitAcross, bool AllowSplitDown,
                                                            TJarnReportDocumentObjects Objects);
// Added as a display object; the container stays reachable through the returned pointer while the
// document lives.
TJarnReportArrangeHorizontal *AddArrangeHorizontal(TJarnReportDocumentObjectList &Document,
                                                   TJarnReportNNSMeasurementType WidthType, int WidthValue,
                                                   TJarnReportPositionFromCellType PositionType,
                                                   TJarnReportChangePositionTypes PositionModifiers,
                                                   bool AllowSplitAcross, bool AllowSplitDown,
                                                   TJarnReportDocumentObjects Objects);
