#pragma once
// Cells: the units of a report that are measured and drawn. This file holds the cell base classes,
// how a size in one of the measurement types becomes device pixels, the spacing and page-jump rules
// every cell obeys when it is measured, and the base drawing of a cell. The drawing cells build on
// these bases, the container cells on TJarnReportContainerCell and the table cell on
// TJarnReportTableCellBase.
//
// Cells are owned by the document object, container or table that holds them; pages keep plain
// pointers to the cells drawn on them, valid while the document lives.

#include "document/jarnreportengine_interpreter.h"
#include "document/jarnreportengine_mouseevents.h"
#include "document/jarnreportengine_position.h"
#include "document/jarnreportengine_types.h"
#include "foundation/jarnlists_lighter.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

// What measuring a cell at a position gives: where the cell itself starts (after its leading spacing and
// any page jump), its size and its size with spacings and jumps, and the three corners from the start
// that the next object may start at.
struct TJarnReportCellMeasurement
{
    TJarnReportPosition CellPosition;
    int CellWidth = 0;
    int CellHeight = 0;
    int TotalWidth = 0;
    int TotalHeight = 0;
    TJarnReportPosition BottomLeft;
    TJarnReportPosition TopRight;
    TJarnReportPosition BottomRight;
};

class TJarnReportCell : public TObject
{
public:
    virtual bool widthIsFixed(TJarnReportDrawer &drawer) const = 0;
    virtual bool heightIsFixed(TJarnReportDrawer &drawer) const = 0;
    virtual bool widthIndependentOfSpacing(TJarnReportDrawer &drawer) const = 0;
    virtual bool heightIndependentOfSpacing(TJarnReportDrawer &drawer) const = 0;
    virtual bool widthTypeIndependentOfSpacing(TJarnReportDrawer &drawer,
                                               TJarnReportNNSMeasurementType type) const;
    virtual bool heightTypeIndependentOfSpacing(TJarnReportDrawer &drawer,
                                                TJarnReportNNSMeasurementType type) const;
    // Stable: the size does not depend on the widths of the table being measured, so an earlier
    // measurement at the same place still holds.
    virtual bool widthIsStable(TJarnReportDrawer &drawer) const = 0;
    virtual bool heightIsStable(TJarnReportDrawer &drawer) const = 0;
    virtual bool widthTypeIsStable(TJarnReportDrawer &drawer, TJarnReportNNSMeasurementType type) const;
    virtual bool heightTypeIsStable(TJarnReportDrawer &drawer, TJarnReportNNSMeasurementType type) const;
    // May the cell be cut at a page boundary to its right, or below it.
    virtual bool canSplitAcross() const = 0;
    virtual bool canSplitDown() const = 0;
    // Text cells expand logical fields and forget cached sizes here.
    virtual void prepareForMeasure(TJarnReportDrawer &drawer);
    // Records where the cell goes, tells the page about it and draws it piece by piece.
    virtual void Draw(TJarnReportPosition &position, int width, int height);
    virtual void drawPiece(TJarnReportPosition &position, int offsetX, int pieceHeight, int pieceWidth,
                           int offsetY);
    virtual int getWidthWithSpacing(const TJarnReportPosition &position);
    virtual int getHeightWithSpacing(const TJarnReportPosition &position);
    virtual int getWidth(const TJarnReportPosition &position) = 0;
    virtual int getHeight(const TJarnReportPosition &position) = 0;

    // Measures the cell at the position without drawing it.
    TJarnReportCellMeasurement measureCell(const TJarnReportPosition &position);
    // When the cell may not be cut and does not fit, the distance that carries it 1 pixel onto the next
    // page column (row); 0 otherwise.
    int pageJumpWidth(const TJarnReportPosition &position, int width) const;
    int pageJumpHeight(const TJarnReportPosition &position, int height) const;

    // Stored on the cell, so that messages can name the table a cell belongs to.
    QString Name() const { return FName; }
    void setName(const QString &name) { FName = name; }
    TMouseEvents *MouseEvents() const { return FMouseEvents; }
    void setMouseEvents(TMouseEvents *events) { FMouseEvents = events; }
    // Where and how large the cell was last drawn on its page.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

protected:
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TMouseEvents *FMouseEvents = nullptr;
    QString FName;
};

// The spacings of the current style before and after a cell at the position, in pixels. A spacing that
// would run off a printed page becomes the rest of the page (the next thing starts on the next page)
// unless the style keeps it strictly; at a page's left or top edge the leading spacing applies only when
// the style says so.
int LeadingSpacingWidth(const TJarnReportPosition &position);
int LeadingSpacingHeight(const TJarnReportPosition &position);
int TrailingSpacingWidth(const TJarnReportPosition &position);
int TrailingSpacingHeight(const TJarnReportPosition &position);

// A width or height of the type and value in pixels at the position. Heights use the vertical
// resolution and the style's height; percentages are of the page's width for both.
int resolveWidth(const TJarnReportPosition &position, TJarnReportNNSMeasurementType type, int value);
int resolveHeight(const TJarnReportPosition &position, TJarnReportNNSMeasurementType type, int value);
// Whether a width (height) of the type has the same size wherever it is placed on the drawer's pages.
bool sizeTypeIsFixed(TJarnReportDrawer &drawer, TJarnReportNNSMeasurementType type);
bool heightTypeIsFixed(TJarnReportDrawer &drawer, TJarnReportNNSMeasurementType type);

class TJarnReportFixedSizeCell : public TJarnReportCell
{
public:
    bool widthIsFixed(TJarnReportDrawer &) const override { return true; }
    bool heightIsFixed(TJarnReportDrawer &) const override { return true; }
    bool widthIndependentOfSpacing(TJarnReportDrawer &) const override { return true; }
    bool heightIndependentOfSpacing(TJarnReportDrawer &) const override { return true; }
    bool widthIsStable(TJarnReportDrawer &) const override { return true; }
    bool heightIsStable(TJarnReportDrawer &) const override { return true; }
};

class TJarnReportSizeToStaticContentCell : public TJarnReportFixedSizeCell
{
public:
    TJarnReportSizeToStaticContentCell(bool allowSplitAcross, bool allowSplitDown)
        : FAllowSplitAcross(allowSplitAcross), FAllowSplitDown(allowSplitDown)
    {
    }
    bool canSplitAcross() const override { return FAllowSplitAcross; }
    bool canSplitDown() const override { return FAllowSplitDown; }

protected:
    bool FAllowSplitAcross;
    bool FAllowSplitDown;
};

// A cell whose size is given by measurement types and values rather than by its content.
class TJarnReportNoNaturalSizeCell : public TJarnReportCell
{
public:
    TJarnReportNoNaturalSizeCell(int widthValue, int heightValue, TJarnReportNNSMeasurementType widthType,
                                 TJarnReportNNSMeasurementType heightType);
    bool widthIsFixed(TJarnReportDrawer &drawer) const override;
    bool heightIsFixed(TJarnReportDrawer &drawer) const override;
    bool widthIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    bool heightIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    bool widthIsStable(TJarnReportDrawer &drawer) const override;
    bool heightIsStable(TJarnReportDrawer &drawer) const override;
    bool canSplitAcross() const override { return true; }
    bool canSplitDown() const override { return true; }
    int getWidth(const TJarnReportPosition &position) override;
    int getHeight(const TJarnReportPosition &position) override;

    TJarnReportNNSMeasurementType HeightType() const { return FHeightType; }
    TJarnReportNNSMeasurementType WidthType() const { return FWidthType; }
    int HeightValue() const { return FHeightValue; }
    int WidthValue() const { return FWidthValue; }
    void setHeightType(TJarnReportNNSMeasurementType type) { FHeightType = type; }
    void setWidthType(TJarnReportNNSMeasurementType type) { FWidthType = type; }
    void setHeightValue(int value) { FHeightValue = value; }
    void setWidthValue(int value) { FWidthValue = value; }

protected:
    TJarnReportNNSMeasurementType FHeightType;
    TJarnReportNNSMeasurementType FWidthType;
    int FHeightValue;
    int FWidthValue;
};

class TJarnReportNoNaturalSizeSplitCell : public TJarnReportNoNaturalSizeCell
{
public:
    TJarnReportNoNaturalSizeSplitCell(int widthValue, int heightValue,
                                      TJarnReportNNSMeasurementType widthType,
                                      TJarnReportNNSMeasurementType heightType, bool allowSplitAcross,
                                      bool allowSplitDown);
    bool canSplitAcross() const override { return FAllowSplitAcross; }
    bool canSplitDown() const override { return FAllowSplitDown; }

protected:
    bool FAllowSplitAcross;
    bool FAllowSplitDown;
};

// A cell that arranges document objects of its own; it runs their commands through its own interpreter.
class TJarnReportContainerCell : public TJarnReportCell
{
public:
    TJarnReportContainerCell(bool allowSplitAcross, bool allowSplitDown);
    bool canSplitAcross() const override { return FAllowSplitAcross; }
    bool canSplitDown() const override { return FAllowSplitDown; }
    // The base binds the interpreter to the position's drawer.
    virtual void arrangeContents(const TJarnReportPosition &position);

protected:
    TJarnReportCommandInterpreter Finterpreter;
    bool FAllowSplitAcross;
    bool FAllowSplitDown;
};

// The table cell, as the table measurement types of the cells inside it see it: while it measures them it
// sits on top of the drawer's table-cell stack and answers for the one being measured.
class TJarnReportTableCellBase : public TJarnReportContainerCell
{
public:
    using TJarnReportContainerCell::TJarnReportContainerCell;
    // A width of type cmtTbl, cmtTblPageRmg or cmtTblRmg, fraction 1 being 100 percent.
    virtual int resolveTableSize(const TJarnReportPosition &position, TJarnReportNNSMeasurementType type,
                                 long double fraction) = 0;
};

// A control that a cell puts on screen pages (a push button in the report windows, which implement it).
class IJarnReportControl
{
public:
    virtual ~IJarnReportControl() = default;
    virtual QSize size() const = 0;
    // Gives the control its parent (a widget) and its place in the parent.
    virtual void place(QObject *parent, int x, int y) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setEnabled(bool enabled) = 0;
};

// Holds a control on screen pages; takes no room and draws nothing on printed pages. The cell owns its
// control until a page frees it.
class TJarnReportWinControlScreenCell : public TJarnReportFixedSizeCell
{
public:
    explicit TJarnReportWinControlScreenCell(std::unique_ptr<IJarnReportControl> control);
    bool canSplitAcross() const override { return false; }
    bool canSplitDown() const override { return false; }
    int getWidth(const TJarnReportPosition &position) override;
    int getHeight(const TJarnReportPosition &position) override;
    // On screen pages only: remembers the place and joins the page's controls; nothing is painted.
    void Draw(TJarnReportPosition &position, int width, int height) override;

    IJarnReportControl *WinControl() const { return FWinControl.get(); }
    void freeWinControl() { FWinControl.reset(); }
    int X() const { return FX; }
    int Y() const { return FY; }

private:
    std::unique_ptr<IJarnReportControl> FWinControl;
    int FX = 0;
    int FY = 0;
};

// Cells in drawing order; a screen page's list does not own them.
class TJarnReportCellList : public TVerySimpleListOf<TJarnReportCell>
{
public:
    explicit TJarnReportCellList(bool ownsCells = true) { setFreeObjects(ownsCells); }
    using TVerySimpleListOf<TJarnReportCell>::Add;
    void Add(TJarnReportCell *cell) { TVerySimpleList::Add(cell); }
};
