#pragma once
// The drawing cells that make the visible content of a report: a single line of text, a word-wrapped
// paragraph (left, right, centred or justified, continuing across pages), a paragraph that shrinks to its
// text, a graphic, a bitmap, a rectangle and an empty spacer; and the builders that make them, add them
// to a document and add a title.
//
// Graphics and bitmaps stay shared with the caller; everything else a builder makes is owned by the
// document object that holds it.

#include "document/jarnreportengine_cells.h"
#include "document/jarnreportengine_document.h"
#include "document/jarnreportengine_pagecontent.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class TJarnReportSingleLineTextCell : public TJarnReportSizeToStaticContentCell
{
public:
    TJarnReportSingleLineTextCell(const QString &text, bool allowSplitAcross, bool allowSplitDown);

    // Expands the logical fields afresh, so a page number shows the page being drawn.
    void prepareForMeasure(TJarnReportDrawer &drawer) override;
    // An empty text is 0 wide and the font's height high.
    int getWidth(const TJarnReportPosition &position) override;
    int getHeight(const TJarnReportPosition &position) override;
    void Draw(TJarnReportPosition &position, int width, int height) override;
    void drawPiece(TJarnReportPosition &position, int offsetX, int pieceHeight, int pieceWidth,
                   int offsetY) override;

    const QString &Text() const { return FText; }
    void setText(const QString &text) { FText = text; }

private:
    QSize measured(const TJarnReportPosition &position);

    QString FText;
    QString FReplacedText;
    QSize FSize{-1, -1};
};

// One laid-out piece of a paragraph: where its text starts, the text and its width in pixels.
struct TJarnReportParagraphLinePosition
{
    TJarnReportPosition pos;
    QString line;
    int width = 0;
};

// Word-wrapped text as wide as its width type and value. The lines are laid out where the paragraph will
// stand, so that a line that would cross the bottom of a printed page starts the next one; the current
// style's alignment places them.
class TJarnReportParagraphCell : public TJarnReportSizeToStaticContentCell
{
public:
    TJarnReportParagraphCell(const QString &paragraph, int widthValue,
                             TJarnReportNNSMeasurementType widthType, bool allowSplitAcross,
                             bool allowSplitDown);

    bool widthIsFixed(TJarnReportDrawer &drawer) const override;
    bool heightIsFixed(TJarnReportDrawer &) const override { return false; }
    bool widthIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    bool heightIndependentOfSpacing(TJarnReportDrawer &drawer) const override;
    bool widthIsStable(TJarnReportDrawer &drawer) const override;
    bool heightIsStable(TJarnReportDrawer &drawer) const override;
    void prepareForMeasure(TJarnReportDrawer &drawer) override;
    int getWidth(const TJarnReportPosition &position) override;
    // Lays the lines out at the position; the height includes the bottom of a page skipped by a line.
    int getHeight(const TJarnReportPosition &position) override;
    // Writes the lines (a line cut by a page column is written again on the next one, shifted left);
    // registers no cell with the page.
    void Draw(TJarnReportPosition &position, int width, int height) override;

    const QString &Paragraph() const { return FParagraph; }
    TJarnReportNNSMeasurementType WidthType() const { return FWidthType; }
    int WidthValue() const { return FWidthValue; }
    const std::vector<TJarnReportParagraphLinePosition> &Lines() const { return FLines; }

protected:
    struct TWord
    {
        QString Text;
        int Width = 0;
    };
    // The words of the expanded text, split at runs of spaces, measured once per preparation in the
    // current font, with the extent of one space.
    void measureWords(const TJarnReportPosition &position);
    const std::vector<TWord> &Words() const { return FWords; }
    int SpaceWidth() const { return FTextSize.width(); }

private:
    // The line's last word and, when the line ends inside it, how many of its characters (from the
    // line's start character) are on the line; -1 when the line ends at the word's end.
    struct TLineEnd
    {
        int LastWord = 0;
        int Chars = -1;
    };
    void layOut(const TJarnReportPosition &position);
    TLineEnd findLineEnd(const TJarnReportPosition &position, int width, int first, int start) const;
    int firstPartWidth(const TJarnReportPosition &position, int first, int start) const;
    void addLine(const TJarnReportPosition &position, int width, TJarnReportAlignment alignment,
                 const QString &text);
    void justifyLine(const TJarnReportPosition &position, int width, int first, int start, int last);
    void addEntry(const TJarnReportPosition &position, int dx, const QString &text, int width);
    void drawLine(const TJarnReportParagraphLinePosition &line) const;

    QString FParagraph;
    QString FReplacedParagraph;
    std::vector<TWord> FWords;
    bool FWordsMeasured = false;
    TJarnReportNNSMeasurementType FWidthType;
    int FWidthValue;
    TJarnReportPosition FTempPos;
    std::vector<TJarnReportParagraphLinePosition> FLines;
    QSize FTextSize;
    // The laid-out height.
    int FLaidOutHeight = 0;
    int FLastWidth = 0;
};

// A paragraph no wider than its text on one line.
class TJarnReportShrinkingParagraphCell : public TJarnReportParagraphCell
{
public:
    using TJarnReportParagraphCell::TJarnReportParagraphCell;
    int getWidth(const TJarnReportPosition &position) override;
};

// A graphic (a graph) placed by reference; a page that holds a piece of it keeps the reference and the
// piece's clip. A graphic laid out for another resolution than the page's keeps its physical size.
class TJarnReportMetafileCell : public TJarnReportSizeToStaticContentCell
{
public:
    TJarnReportMetafileCell(std::shared_ptr<const TJarnReportGraphic> metafile, bool allowSplitAcross,
                            bool allowSplitDown);
    int getWidth(const TJarnReportPosition &position) override;
    int getHeight(const TJarnReportPosition &position) override;
    void drawPiece(TJarnReportPosition &position, int offsetX, int pieceHeight, int pieceWidth,
                   int offsetY) override;
    const std::shared_ptr<const TJarnReportGraphic> &Metafile() const { return FMetafile; }

private:
    std::shared_ptr<const TJarnReportGraphic> FMetafile;
};

// A bitmap, scaled between the page's resolution and the drawer's reference one when the drawer scales.
class TJarnReportBitmapCell : public TJarnReportSizeToStaticContentCell
{
public:
    TJarnReportBitmapCell(const QImage &bitmap, bool allowSplitAcross, bool allowSplitDown);
    int getWidth(const TJarnReportPosition &position) override;
    int getHeight(const TJarnReportPosition &position) override;
    void drawPiece(TJarnReportPosition &position, int offsetX, int pieceHeight, int pieceWidth,
                   int offsetY) override;
    const QImage &Bitmap() const { return FBitmap; }

private:
    QImage FBitmap;
};

// A rectangle in the current pen and brush: rules and filled bars.
class TJarnReportRectangleCell : public TJarnReportNoNaturalSizeSplitCell
{
public:
    using TJarnReportNoNaturalSizeSplitCell::TJarnReportNoNaturalSizeSplitCell;
    void drawPiece(TJarnReportPosition &position, int offsetX, int pieceHeight, int pieceWidth,
                   int offsetY) override;
};

// Takes room and draws nothing, not even a place for mouse events.
class TJarnReportDoNothingCell : public TJarnReportNoNaturalSizeCell
{
public:
    using TJarnReportNoNaturalSizeCell::TJarnReportNoNaturalSizeCell;
    void Draw(TJarnReportPosition &, int, int) override {}
};

// Builders. Create makes the cell; Add appends it to a document, its header or its footer as a display
// object placed by the position type and modifiers.
std::unique_ptr<TJarnReportSingleLineTextCell>
CreateSingleLineTextCell(const QString &Text, bool AllowSplitAcross, bool AllowSplitDown);
std::unique_ptr<TJarnReportParagraphCell> CreateParagraphCell(const QString &Text, int WidthValue,
                                                              TJarnReportNNSMeasurementType WidthType,
                                                              bool AllowSplitAcross, bool AllowSplitDown);
std::unique_ptr<TJarnReportShrinkingParagraphCell>
CreateShrinkingParagraphCell(const QString &Text, int WidthValue, TJarnReportNNSMeasurementType WidthType,
                             bool AllowSplitAcross, bool AllowSplitDown);
void AddParagraph(TJarnReportDocumentObjectList &Document, const QString &Text, int WidthValue,
                  TJarnReportNNSMeasurementType WidthType, TJarnReportPositionFromCellType PositionType,
                  TJarnReportChangePositionTypes PositionModifiers, bool AllowSplitAcross,
                  bool AllowSplitDown);
// The mouse events stay the caller's.
std::unique_ptr<TJarnReportMetafileCell>
CreateMetafileCell(std::shared_ptr<const TJarnReportGraphic> Metafile, bool AllowSplitAcross,
                   bool AllowSplitDown, TMouseEvents *MouseEvents);
void AddMetafile(TJarnReportDocumentObjectList &Document, std::shared_ptr<const TJarnReportGraphic> Metafile,
                 TJarnReportPositionFromCellType PositionType,
                 TJarnReportChangePositionTypes PositionModifiers, bool AllowSplitAcross, bool AllowSplitDown,
                 TMouseEvents *MouseEvents);
// Named "icon".
std::unique_ptr<TJarnReportBitmapCell> CreateBitmapCell(const QImage &Bitmap, bool AllowSplitAcross,
                                                        bool AllowSplitDown);
std::unique_ptr<TJarnReportRectangleCell> CreateRectangleCell(int WidthValue, int HeightValue,
                                                              bool AllowSplitAcross, bool AllowSplitDown,
                                                              TJarnReportNNSMeasurementType WidthType,
                                                              TJarnReportNNSMeasurementType HeightType);
void AddRectangle(TJarnReportDocumentObjectList &Document, int WidthValue, int HeightValue,
                  TJarnReportPositionFromCellType PositionType,
                  TJarnReportChangePositionTypes PositionModifiers, bool AllowSplitAcross,
                  bool AllowSplitDown, TJarnReportNNSMeasurementType WidthType,
                  TJarnReportNNSMeasurementType HeightType);
std::unique_ptr<TJarnReportDoNothingCell> CreateDoNothingCell(int WidthValue, int HeightValue,
                                                              TJarnReportNNSMeasurementType WidthType,
                                                              TJarnReportNNSMeasurementType HeightType);
// The text as a paragraph across the remaining width, then a set-style command for StyleIndex, then a
// rule as high as that style's size under it. The paragraph is drawn in the style current before the
// title, so callers set the heading's style first and pass the rule's style.
void AddTitle(TJarnReportDocumentObjectList &Document, const QString &Text, int StyleIndex,
              TJarnReportPositionFromCellType PositionType, TJarnReportChangePositionTypes PositionModifiers);
