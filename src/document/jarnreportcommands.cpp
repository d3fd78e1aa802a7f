/*
 * Carries out the document's style commands and builds them. A simple command hands its stored
 * value, with the position of the walk, to the matching setter of the interpreter and touches no
 * drawer itself; a command list passes the same position and interpreter on to its members in
 * turn. The Create functions answer a command that the caller owns, while the Add functions put a
 * new one straight into the document list, where its place decides from which point of the walk it
 * acts.
 */
#include "document/jarnreportcommands.h"

#include "document/jarnreportengine_interpreter.h"

void TJarnReportSetStyle::executeCommand(TJarnReportPosition &position,
                                         TJarnReportCommandInterpreter &interpreter)
{
    interpreter.setStyle(position, FsType);
}

void TJarnReportSetTextAlignment::executeCommand(TJarnReportPosition &position,
                                                 TJarnReportCommandInterpreter &interpreter)
{
    interpreter.setAlignment(position, FAlignment);
}

void TJarnReportSetSpacings::executeCommand(TJarnReportPosition &position,
                                            TJarnReportCommandInterpreter &interpreter)
{
    interpreter.setSpacings(position, FSpacings);
}

// Hands over the style index, not distances, so the indentation is worked out when the walk gets
// here and not when the command is built.
void TJarnReportSetIndentationFromStyle::executeCommand(TJarnReportPosition &position,
                                                        TJarnReportCommandInterpreter &interpreter)
{
    interpreter.setIndentationFromStyle(position, FStyle);
}

void TJarnReportSetBrush::executeCommand(TJarnReportPosition &position,
                                         TJarnReportCommandInterpreter &interpreter)
{
    interpreter.setBrush(position, FBrush);
}

void TJarnReportSetPen::executeCommand(TJarnReportPosition &position,
                                       TJarnReportCommandInterpreter &interpreter)
{
    interpreter.setPen(position, FPen);
}

void TJarnReportSetOrientation::executeCommand(TJarnReportPosition &position,
                                               TJarnReportCommandInterpreter &interpreter)
{
    interpreter.setOrientation(position, FOrientation);
}

void TJarnReportSetWatermark::executeCommand(TJarnReportPosition &position,
                                             TJarnReportCommandInterpreter &interpreter)
{
    interpreter.setWatermarks(position, FWatermarks);
}

void TJarnReportSetListOfCommands::executeCommand(TJarnReportPosition &position,
                                                  TJarnReportCommandInterpreter &interpreter)
{
    // Position and interpreter go by reference, so what one command changes in them is seen by the
    // next. A list within a list runs to its end before the outer one goes on.
    for (int i = 0; i < FCommandList.Count(); ++i)
        FCommandList.getByIndex(i)->executeCommand(position, interpreter);
}

void TJarnReportSetListOfCommands::setCommands(
    std::vector<std::unique_ptr<TJarnReportCommandObject>> commands)
{
    // Clearing first makes a second call replace the commands: three set over two leave three, not
    // five.
    FCommandList.Clear();
    for (auto &command : commands)
        FCommandList.Add(std::move(command));
}

std::unique_ptr<TJarnReportSetStyle> CreateSetStyle(int StyleIndex)
{
    return std::make_unique<TJarnReportSetStyle>(StyleIndex);
}

void AddSetStyle(TJarnReportDocumentObjectList &Document, int StyleIndex)
{
    Document.Add(CreateSetStyle(StyleIndex));
}

std::unique_ptr<TJarnReportSetTextAlignment> CreateSetTextAlignment(TJarnReportAlignment Alignment)
{
    return std::make_unique<TJarnReportSetTextAlignment>(Alignment);
}

std::unique_ptr<TJarnReportSetSpacings> CreateSetSpacings(int Left, int Right, int Above, int Below,
                                                          bool ApplyPageLeft, bool ApplyPageTop,
                                                          bool StrictPageRight, bool StrictPageDown)
{
    // The braces fill the struct by place, so this order must stay that of its members.
    return std::make_unique<TJarnReportSetSpacings>(TJarnReportSpacings{
        Left, Right, Above, Below, ApplyPageLeft, ApplyPageTop, StrictPageRight, StrictPageDown});
}

void AddSetSpacings(TJarnReportDocumentObjectList &Document, int Left, int Right, int Above, int Below,
                    bool ApplyPageLeft, bool ApplyPageTop, bool StrictPageRight, bool StrictPageDown)
{
    Document.Add(CreateSetSpacings(Left, Right, Above, Below, ApplyPageLeft, ApplyPageTop, StrictPageRight,
                                   StrictPageDown));
}

std::unique_ptr<TJarnReportSetBrush> CreateSetBrush(TColor Color, TBrushStyle BrushStyle,
                                                    const QImage &Bitmap)
{
    return std::make_unique<TJarnReportSetBrush>(TJarnReportBrush{Color, BrushStyle, Bitmap});
}

std::unique_ptr<TJarnReportSetPen> CreateSetPen(TColor Color, TPenStyle PenStyle, int Width)
{
    // Filled by member name, so the order of the three values does not matter here.
    TPenValues pen;
    pen.Width = Width;
    pen.Style = PenStyle;
    pen.Color = Color;
    return std::make_unique<TJarnReportSetPen>(pen);
}

std::unique_ptr<TJarnReportSetIndentationFromStyle> CreateSetIndentationFromStyle(int StyleIndex)
{
    return std::make_unique<TJarnReportSetIndentationFromStyle>(StyleIndex);
}

// Makes the command in place, as orientation has no Create function of its own.
void AddSetOrientation(TJarnReportDocumentObjectList &Document, TJarnReportOrientation Orientation)
{
    Document.Add(std::make_unique<TJarnReportSetOrientation>(Orientation));
}

std::unique_ptr<TJarnReportSetWatermark> CreateSetWatermark(const QList<QImage> &Bitmaps)
{
    return std::make_unique<TJarnReportSetWatermark>(Bitmaps);
}

void AddSetWatermark(TJarnReportDocumentObjectList &Document, const QList<QImage> &Bitmaps)
{
    Document.Add(CreateSetWatermark(Bitmaps));
}

std::unique_ptr<TJarnReportSetListOfCommands>
CreateSetListOfCommands(std::vector<std::unique_ptr<TJarnReportCommandObject>> Commands)
{
    auto list = std::make_unique<TJarnReportSetListOfCommands>();
    // Ownership goes from the caller through this vector into the list. An empty vector gives a
    // valid command that does nothing when run.
    list->setCommands(std::move(Commands));
    return list;
}
