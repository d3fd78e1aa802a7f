/*
 * Each class keeps one setting by value and overrides executeCommand to pass it on; running a
 * command leaves that setting as it was, so the same object can be run again. The getters let a
 * document be inspected without being run. Most settings are fixed at construction, but the
 * watermark and the command list can be given new contents later, which count from the next run.
 */
#pragma once
// Command objects: document objects that change the drawer's style as the walk passes them, and their
// builders. A command runs through the interpreter that whoever walks the document binds to its drawer.

#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_styles.h"
#include "document/jarnreportengine_types.h"

#include <QImage>
#include <QList>

#include <memory>
#include <vector>

// The index is stored as given, with no range check here, and is handed to the interpreter only
// when the command runs.
class TJarnReportSetStyle : public TJarnReportCommandObject
{
public:
    explicit TJarnReportSetStyle(int styleIndex) : FsType(styleIndex) {}
    void executeCommand(TJarnReportPosition &position, TJarnReportCommandInterpreter &interpreter) override;
    // -1 changes nothing.
    int sType() const { return FsType; }

private:
    int FsType;
};

// A paragraph cell reads its alignment from the report's current style while it is laid out, so
// this command has to stand before the paragraphs it is meant for.
class TJarnReportSetTextAlignment : public TJarnReportCommandObject
{
public:
    explicit TJarnReportSetTextAlignment(TJarnReportAlignment alignment) : FAlignment(alignment) {}
    void executeCommand(TJarnReportPosition &position, TJarnReportCommandInterpreter &interpreter) override;
    TJarnReportAlignment Alignment() const { return FAlignment; }

private:
    TJarnReportAlignment FAlignment;
};

// The four distances and four page flags travel as one value, so a caller who wants to change one
// of them must supply all eight.
class TJarnReportSetSpacings : public TJarnReportCommandObject
{
public:
    explicit TJarnReportSetSpacings(const TJarnReportSpacings &spacings) : FSpacings(spacings) {}
    void executeCommand(TJarnReportPosition &position, TJarnReportCommandInterpreter &interpreter) override;
    const TJarnReportSpacings &Spacings() const { return FSpacings; }

private:
    TJarnReportSpacings FSpacings;
};

// Names the style by its index, so building the command needs no access to the styles.
class TJarnReportSetIndentationFromStyle : public TJarnReportCommandObject
{
public:
    explicit TJarnReportSetIndentationFromStyle(int styleIndex) : FStyle(styleIndex) {}
    void executeCommand(TJarnReportPosition &position, TJarnReportCommandInterpreter &interpreter) override;
    int Style() const { return FStyle; }

private:
    int FStyle;
};

// The brush is held by value and outlives the one the caller passed in.
class TJarnReportSetBrush : public TJarnReportCommandObject
{
public:
    explicit TJarnReportSetBrush(const TJarnReportBrush &brush) : FBrush(brush) {}
    void executeCommand(TJarnReportPosition &position, TJarnReportCommandInterpreter &interpreter) override;
    const TJarnReportBrush &Brush() const { return FBrush; }

private:
    TJarnReportBrush FBrush;
};

// Holds its own copy of the pen; a later change to the caller's pen does not reach the command.
class TJarnReportSetPen : public TJarnReportCommandObject
{
public:
    explicit TJarnReportSetPen(const TPenValues &pen) : FPen(pen) {}
    void executeCommand(TJarnReportPosition &position, TJarnReportCommandInterpreter &interpreter) override;
    const TPenValues &Pen() const { return FPen; }

private:
    TPenValues FPen;
};

// Nothing about the page changes when this is built or added, only when executeCommand runs.
class TJarnReportSetOrientation : public TJarnReportCommandObject
{
public:
    explicit TJarnReportSetOrientation(TJarnReportOrientation orientation) : FOrientation(orientation) {}
    void executeCommand(TJarnReportPosition &position, TJarnReportCommandInterpreter &interpreter) override;
    TJarnReportOrientation Orientation() const { return FOrientation; }

private:
    TJarnReportOrientation FOrientation;
};

// The bitmaps are shared with the caller, never copied.
class TJarnReportSetWatermark : public TJarnReportCommandObject
{
public:
    explicit TJarnReportSetWatermark(const QList<QImage> &bitmaps) : FWatermarks(bitmaps) {}
    void executeCommand(TJarnReportPosition &position, TJarnReportCommandInterpreter &interpreter) override;
    // Replaces the whole list and adds nothing to the old one.
    void setWatermarks(const QList<QImage> &bitmaps) { FWatermarks = bitmaps; }
    const QList<QImage> &Watermarks() const { return FWatermarks; }

private:
    // QList and QImage are implicitly shared: storing them costs a reference count, and a caller
    // who later changes its own list or image detaches from this one.
    QList<QImage> FWatermarks;
};

using TJarnReportCommandList = TVerySimpleListOf<TJarnReportCommandObject>;

// Runs the commands it owns in order.
class TJarnReportSetListOfCommands : public TJarnReportCommandObject
{
public:
    void executeCommand(TJarnReportPosition &position, TJarnReportCommandInterpreter &interpreter) override;
    // Empties the list and takes the commands.
    void setCommands(std::vector<std::unique_ptr<TJarnReportCommandObject>> commands);
    // The list stays the owner, so a pointer to one of its commands must not be kept across
    // setCommands, which empties it.
    const TJarnReportCommandList &Commands() const { return FCommandList; }

private:
    TJarnReportCommandList FCommandList;
};

// Builders: Create makes the command; Add appends it to a document, its header or its footer.
std::unique_ptr<TJarnReportSetStyle> CreateSetStyle(int StyleIndex);
// Answers nothing, as the document takes the command; use the Create form when the command is to
// go elsewhere, such as into CreateSetListOfCommands.
void AddSetStyle(TJarnReportDocumentObjectList &Document, int StyleIndex);
std::unique_ptr<TJarnReportSetTextAlignment> CreateSetTextAlignment(TJarnReportAlignment Alignment);
// Eight arguments of only two types: a swapped pair still compiles, so check the order at each
// call.
std::unique_ptr<TJarnReportSetSpacings> CreateSetSpacings(int Left, int Right, int Above, int Below,
                                                          bool ApplyPageLeft, bool ApplyPageTop,
                                                          bool StrictPageRight, bool StrictPageDown);
void AddSetSpacings(TJarnReportDocumentObjectList &Document, int Left, int Right, int Above, int Below,
                    bool ApplyPageLeft, bool ApplyPageTop, bool StrictPageRight, bool StrictPageDown);
std::unique_ptr<TJarnReportSetBrush> CreateSetBrush(TColor Color, TBrushStyle BrushStyle,
                                                    const QImage &Bitmap);
std::unique_ptr<TJarnReportSetPen> CreateSetPen(TColor Color, TPenStyle PenStyle, int Width);
std::unique_ptr<TJarnReportSetIndentationFromStyle> CreateSetIndentationFromStyle(int StyleIndex);
void AddSetOrientation(TJarnReportDocumentObjectList &Document, TJarnReportOrientation Orientation);
std::unique_ptr<TJarnReportSetWatermark> CreateSetWatermark(const QList<QImage> &Bitmaps);
void AddSetWatermark(TJarnReportDocumentObjectList &Document, const QList<QImage> &Bitmaps);
// The vector holds unique pointers and cannot be copied: move it in. Its order is the order of
// execution.
std::unique_ptr<TJarnReportSetListOfCommands>
CreateSetListOfCommands(std::vector<std::unique_ptr<TJarnReportCommandObject>> Commands);
