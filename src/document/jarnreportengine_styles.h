#pragma once
// Style records, the drawer style and state, and the style set: everything a cell looks like and how
// much room it leaves around itself. All are plain values; copying one copies every part.

#include "document/jarnreportengine_types.h"
#include "document/reportpainting.h"
#include "foundation/jarnlists_lighter.h"
#include "foundation/telvoconstants.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

// A font as the styles give it: a family, a size in points and a colour, for a device of PixelsPerInch
// vertical dpi, where it is Height() pixels high.
struct TJarnReportFont
{
    QString Name = QStringLiteral("Arial");
    int Size = 8;
    TJarnReportFontStyles Style;
    TColor Color = clBlack;
    int PixelsPerInch = 96;

    int Height() const { return FontPixelHeight(Size, PixelsPerInch); }
    QFont QtFont() const { return ReportFont(Name, Size, PixelsPerInch, Style); }
    bool operator==(const TJarnReportFont &other) const = default;
};

struct TJarnReportTextStyle
{
    TJarnReportFont Font;
    // A multiple of the line height; 1 is single spacing.
    int LineSpacing = 1;
    TJarnReportAlignment Alignment = craLeft;
};

// A brush; a bitmap, when given, is tiled instead of the colour.
struct TJarnReportBrush
{
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    QImage Bitmap;

    bool IsClear() const { return Style == bsClear; }
    QBrush QtBrush() const;
};

// Tenths of a millimetre. ApplyPageLeft and ApplyPageTop apply the left or above spacing also at the
// left or top edge of a page; StrictPageRight and StrictPageDown keep a spacing that runs off the page
// instead of jumping to the next one.
struct TJarnReportSpacings
{
    int Left = 0;
    int Right = 0;
    int Above = 0;
    int Below = 0;
    bool ApplyPageLeft = false;
    bool ApplyPageTop = false;
    bool StrictPageRight = false;
    bool StrictPageDown = false;
};

// Tenths of a millimetre.
struct TJarnReportIndentations
{
    int Left = 0;
    int Top = 0;
    bool UseLeft = false;
    bool UseTop = false;

    void Reset() { *this = TJarnReportIndentations(); }
};

// The style's own size, which cells of the measurement type cmtStyle take.
struct TJarnReportSizes
{
    int Width = 0;
    int Height = 0;
    TJarnReportNNSMeasurementType WidthType = cmtPxls;
    TJarnReportNNSMeasurementType HeightType = cmtPxls;
};

class TJarnReportDrawerStyle : public TObject
{
public:
    TJarnReportTextStyle TextStyle;
    TJarnReportBrush Brush;
    TPenValues Pen;
    TJarnReportSpacings Spacings;
    TJarnReportIndentations Indentations;
    TJarnReportSizes Sizes;
    TJarnReportTableCellOptions TableCellOptions;
};

// The style the drawer draws in and the indentation already applied to positions.
class TJarnReportDrawerState : public TObject
{
public:
    TJarnReportDrawerStyle Style;
    TJarnReportIndentations Indentations;

    void copyDrawingAttrs(const TJarnReportDrawerState &from) { Style = from.Style; }
    void copyPositionAttrs(const TJarnReportDrawerState &from) { Indentations = from.Indentations; }
    // The indentations only.
    void Reset() { Indentations.Reset(); }
};

// A style set: an indexed list of drawer styles made for one device resolution at the start of every
// layout pass. A derived set calls the inherited CreateStyles, appends its own styles after those and
// adds their number to StyleCount.
class TJarnReportStyle
{
public:
    virtual ~TJarnReportStyle() = default;
    virtual int StyleCount() const { return 0; }
    // Empties the list; derived sets then append their styles.
    virtual void CreateStyles(int PixelsPerInch);

    // An index outside the set raises EListError.
    const TJarnReportDrawerStyle &getStyle(int index) const;
    int Count() const { return FStyles.Count(); }

    void AddStyles(int n);
    void SetTextStyle(int index, int PixelsPerInch, const QString &FontName, int FontSize,
                      TJarnReportFontStyles FontStyle, int LineSpacing, TJarnReportAlignment Alignment,
                      TColor Color);
    void SetPen(int index, TColor Color, int Width, TPenStyle PenStyle);
    void SetBrush(int index, const QImage &Bitmap, TColor Color, TBrushStyle BrushStyle);
    void SetSpacings(int index, int Above, int Below, int Left, int Right, bool ApplyPageLeft,
                     bool ApplyPageTop, bool StrictPageRight, bool StrictPageDown);
    void SetIndentations(int index, int Left, int Top, bool UseLeft, bool UseTop);
    // Either type cmtStyle raises EBadMeasurementType: a style's size cannot refer to itself.
    void SetSizes(int index, int Width, TJarnReportNNSMeasurementType WidthType, int Height,
                  TJarnReportNNSMeasurementType HeightType);
    void SetTableCellOptions(int index, TJarnReportTableCellOptions Options);

private:
    TJarnReportDrawerStyle &style(int index);

    TVerySimpleListOf<TJarnReportDrawerStyle> FStyles;
};

// Raised wherever a style's own size type is cmtStyle.
[[noreturn]] void RaiseStyleSizeOfStyle();
