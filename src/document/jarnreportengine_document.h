#pragma once
// The report document: a flat, ordered list of document objects that a report builder fills before
// anything is laid out. It knows nothing of pages, devices or sizes; a drawer walks it, positioning,
// measuring and drawing every object in turn. Keep-together sections collect the objects added between
// StartKeepTogether and EndKeepTogether and lay them out as one block.
//
// Every document object is owned by the list that holds it; the objects own their cells, commands and
// positioners.

#include "document/jarnreportengine_cells.h"
#include "document/jarnreportengine_interpreter.h"
#include "document/jarnreportengine_position.h"
#include "foundation/jarnlists_lighter.h"

#include <QString>

#include <memory>
#include <vector>

class TJarnReportPositionerFromLastCell;

// Where the walk over a document stands: the current position, the start and three corners of the last
// object measured, the place and size its cell was measured at (and its size with spacings and page
// jumps), and the interpreter its commands run in.
struct TJarnReportWalkState
{
    TJarnReportPosition Current;
    TJarnReportPosition Start;
    TJarnReportPosition BottomRight;
    TJarnReportPosition BottomLeft;
    TJarnReportPosition TopRight;
    TJarnReportPosition CellPosition;
    int CellWidth = 0;
    int CellHeight = 0;
    int TotalWidth = 0;
    int TotalHeight = 0;
    TJarnReportCommandInterpreter *Interpreter = nullptr;

    // Every position at the start, with an interpreter bound to the start's drawer.
    TJarnReportWalkState(const TJarnReportPosition &start, TJarnReportCommandInterpreter &interpreter);
};

class TJarnReportDocumentObject : public TObject
{
public:
    // Fixed: the size does not depend on where the object is placed.
    virtual bool widthIsFixed(TJarnReportDrawer &drawer) const = 0;
    virtual bool heightIsFixed(TJarnReportDrawer &drawer) const = 0;
    virtual bool widthIsStable(TJarnReportDrawer &drawer) const = 0;
    virtual bool heightIsStable(TJarnReportDrawer &drawer) const = 0;
    virtual bool widthIndependentOfSpacing(TJarnReportDrawer &drawer) const = 0;
    virtual bool heightIndependentOfSpacing(TJarnReportDrawer &drawer) const = 0;
    // Moves the walk's current position to where this object starts.
    virtual void positionObject(TJarnReportWalkState &walk) = 0;
    // Computes the object's size and corners into the walk.
    virtual void measureObject(TJarnReportWalkState &walk) = 0;
    // Draws at the measured place.
    virtual void drawObject(TJarnReportWalkState &walk) = 0;
    // Command objects only.
    virtual void executeCommand(TJarnReportPosition &position, TJarnReportCommandInterpreter &interpreter);

    // Position, then measure, then draw.
    void processObject(TJarnReportWalkState &walk);
};

// A cell with the positioner that places it after the object before it.
class TJarnReportDisplayObject : public TJarnReportDocumentObject
{
public:
    TJarnReportDisplayObject(std::unique_ptr<TJarnReportCell> cell,
                             std::unique_ptr<TJarnReportPositionerFromLastCell> positioner);
    ~TJarnReportDisplayObject() override;

    bool widthIsFixed(TJarnReportDrawer &drawer) const override { return FCell->widthIsFixed(drawer); }
    bool heightIsFixed(TJarnReportDrawer &drawer) const override { return FCell->heightIsFixed(drawer); }
    bool widthIsStable(TJarnReportDrawer &drawer) const override { return FCell->widthIsStable(drawer); }
    bool heightIsStable(TJarnReportDrawer &drawer) const override { return FCell->heightIsStable(drawer); }
    bool widthIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    bool heightIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    void positionObject(TJarnReportWalkState &walk) override;
    // Prepares the cell (text cells expand their logical fields) and measures it at the current position.
    void measureObject(TJarnReportWalkState &walk) override;
    // Draws the cell and widens its page's drawing extents to the bottom-right corner.
    void drawObject(TJarnReportWalkState &walk) override;

    TJarnReportCell *Cell() const { return FCell.get(); }
    TJarnReportPositionerFromLastCell *Positioner() const { return FPositioner.get(); }
    // The cell's.
    QString Name() const { return FCell->Name(); }
    void setName(const QString &name) { FCell->setName(name); }

private:
    std::unique_ptr<TJarnReportCell> FCell;
    std::unique_ptr<TJarnReportPositionerFromLastCell> FPositioner;
};

// Runs a style command as the walk passes it.
class TJarnReportCommandObject : public TJarnReportDocumentObject
{
public:
    bool widthIsFixed(TJarnReportDrawer &) const override { return true; }
    bool heightIsFixed(TJarnReportDrawer &) const override { return true; }
    bool widthIsStable(TJarnReportDrawer &) const override { return true; }
    bool heightIsStable(TJarnReportDrawer &) const override { return true; }
    bool widthIndependentOfSpacing(TJarnReportDrawer &) const override { return true; }
    bool heightIndependentOfSpacing(TJarnReportDrawer &) const override { return true; }
    void positionObject(TJarnReportWalkState &) override {}
    void measureObject(TJarnReportWalkState &) override {}
    void drawObject(TJarnReportWalkState &walk) override;
    void executeCommand(TJarnReportPosition &position,
                        TJarnReportCommandInterpreter &interpreter) override = 0;
};

// A member of a keep-together section or of a table header, with where it was measured.
class TJarnReportKeepTogetherData : public TObject
{
public:
    explicit TJarnReportKeepTogetherData(std::unique_ptr<TJarnReportDocumentObject> object);
    std::unique_ptr<TJarnReportDocumentObject> fgroupedobject;
    // Where its cell goes, the cell's bottom-right corner and the cell's size.
    TJarnReportPosition fpos;
    TJarnReportPosition fbotright;
    int fwidth = 0;
    int fheight = 0;

    // Takes the measurement the walk holds for the member.
    void record(const TJarnReportWalkState &walk);
    // Draws a display member at its recorded place and widens the extents; runs a command member.
    void drawRecorded(TJarnReportWalkState &walk);
};

using TJarnReportKeepTogetherDataList = TVerySimpleListOf<TJarnReportKeepTogetherData>;

// Objects that are laid out as one block: when the block would cross a page boundary that the section
// may not be split across, the whole block moves to the next page and is laid out once more.
class TJarnReportKeepTogetherObject : public TJarnReportDocumentObject
{
public:
    TJarnReportKeepTogetherObject(bool allowSplitAcross, bool allowSplitDown);

    bool widthIsFixed(TJarnReportDrawer &) const override { return false; }
    bool heightIsFixed(TJarnReportDrawer &) const override { return false; }
    // An empty section answers true to these four.
    bool widthIsStable(TJarnReportDrawer &drawer) const override;
    bool heightIsStable(TJarnReportDrawer &drawer) const override;
    bool widthIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    bool heightIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    // Lays the whole section out, members measured and recorded.
    void positionObject(TJarnReportWalkState &walk) override;
    void measureObject(TJarnReportWalkState &) override {}
    // Every member at its recorded place; commands run again in order.
    void drawObject(TJarnReportWalkState &walk) override;

    const TJarnReportKeepTogetherDataList &KeepTogethers() const { return FKeepTogethers; }
    void Add(std::unique_ptr<TJarnReportDocumentObject> object);
    bool AllowSplitAcross() const { return FAllowSplitAcross; }
    bool AllowSplitDown() const { return FAllowSplitDown; }

private:
    // Measures every member from the current position, running commands at once; tells whether the
    // section crossed a page column or row.
    void attempt(TJarnReportWalkState &walk, bool &crossedColumn, bool &crossedRow);

    TJarnReportKeepTogetherDataList FKeepTogethers;
    TJarnReportPosition FStartPosition;
    bool FAllowSplitAcross;
    bool FAllowSplitDown;
};

// The table object (the tables build on it); keep-together sections refuse it.
class TJarnReportTableObjectBase : public TJarnReportDocumentObject
{
};

class TJarnReportDocumentObjectList : public TVerySimpleListOf<TJarnReportDocumentObject>
{
public:
    // The object is taken only when it is added: a refused one stays with the caller.
    template <class T> void Add(std::unique_ptr<T> &&object)
    {
        checkAdd(*object);
        addChecked(std::move(object));
    }
    // A cell with its positioner, wrapped in a new display object.
    void Add(std::unique_ptr<TJarnReportCell> cell,
             std::unique_ptr<TJarnReportPositionerFromLastCell> positioner);

protected:
    // Raises to refuse the object; the plain list takes any.
    virtual void checkAdd(const TJarnReportDocumentObject &) const {}
    virtual void addChecked(std::unique_ptr<TJarnReportDocumentObject> object);
};

// The objects of the printed page header or footer.
class TJarnReportHeaderFooter : public TJarnReportDocumentObjectList
{
};

class TJarnReportDocument : public TJarnReportDocumentObjectList
{
public:
    TJarnReportDocument();
    ~TJarnReportDocument() override;

    // Empties the document, its header and its footer.
    void Clear() override;
    // Until EndKeepTogether, added objects join the section; nested sections, tables and a first member
    // that is not a display object are refused with EKeepTogetherError.
    void StartKeepTogether(bool AllowSplitAcross, bool AllowSplitDown);
    // Appends the section to the document as one object.
    void EndKeepTogether();

    TJarnReportHeaderFooter &Header() { return FHeader; }
    TJarnReportHeaderFooter &Footer() { return FFooter; }
    bool KeepingTogether() const { return FKeepingTogether; }

protected:
    void checkAdd(const TJarnReportDocumentObject &object) const override;
    void addChecked(std::unique_ptr<TJarnReportDocumentObject> object) override;

private:
    TJarnReportHeaderFooter FHeader;
    TJarnReportHeaderFooter FFooter;
    std::unique_ptr<TJarnReportKeepTogetherObject> FKeepTogether;
    bool FKeepingTogether = false;
};

// Walks a document list from FPosition: every object positioned, measured and drawn in turn, its commands
// run by an interpreter bound to the position's drawer.
class TJarnReportDrawDocumentAtPosition
{
public:
    TJarnReportPosition FPosition;
    // How many of the list's objects are walked, from the first; all when negative.
    int FObjectCount = -1;
    void DrawDocument(TJarnReportDocumentObjectList &list);
};

// A display object of the cell with a new positioner of the type and modifiers.
std::unique_ptr<TJarnReportDisplayObject>
CreateDisplayObject(std::unique_ptr<TJarnReportCell> Cell, TJarnReportPositionFromCellType PositionType,
                    TJarnReportChangePositionTypes PositionModifiers);
