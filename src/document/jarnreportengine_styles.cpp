/*
 * Fills and reads the indexed style records that cells are drawn with. A set is rebuilt in order:
 * CreateStyles empties the list, AddStyles appends default records, and the setters then overwrite
 * one part of a record each. Setters reach a record through style(), which checks the index, so
 * AddStyles has to come before a setter for the new index.
 */
#include "document/jarnreportengine_styles.h"

#include "document/jarnreportengine_exceptions.h"

// The order of the tests decides: a clear style wins even when a bitmap is set, and a bitmap wins
// over the colour.
QBrush TJarnReportBrush::QtBrush() const
{
    if (IsClear())
        return Qt::NoBrush;
    if (!Bitmap.isNull())
        return QBrush(Bitmap);
    return ::QtBrush(TBrushValues{Color, Style});
}

void RaiseStyleSizeOfStyle()
{
    throw EBadMeasurementType(QStringLiteral("Cannot set size types of cmtStyle for the Style's size"));
}

void TJarnReportStyle::CreateStyles(int)
{
    FStyles.Clear();
}

const TJarnReportDrawerStyle &TJarnReportStyle::getStyle(int index) const
{
    CheckListIndex(index, Count());
    return *FStyles.getByIndex(index);
}

TJarnReportDrawerStyle &TJarnReportStyle::style(int index)
{
    CheckListIndex(index, Count());
    return *FStyles.getByIndex(index);
}

// New records start at the old Count() and hold the defaults of their structs; n of 0 or less adds
// nothing.
void TJarnReportStyle::AddStyles(int n)
{
    for (int i = 0; i < n; ++i)
        FStyles.Add(std::make_unique<TJarnReportDrawerStyle>());
}

void TJarnReportStyle::SetTextStyle(int index, int PixelsPerInch, const QString &FontName, int FontSize,
                                    TJarnReportFontStyles FontStyle, int LineSpacing,
                                    TJarnReportAlignment Alignment, TColor Color)
{
    TJarnReportTextStyle &text = style(index).TextStyle;
    text.Font.PixelsPerInch = PixelsPerInch;
    text.Font.Name = FontName;
    text.Font.Size = FontSize;
    text.Font.Style = FontStyle;
    text.Font.Color = Color;
    text.LineSpacing = LineSpacing;
    text.Alignment = Alignment;
}

void TJarnReportStyle::SetPen(int index, TColor Color, int Width, TPenStyle PenStyle)
{
    TPenValues &pen = style(index).Pen;
    pen.Color = Color;
    pen.Width = Width;
    pen.Style = PenStyle;
}

void TJarnReportStyle::SetBrush(int index, const QImage &Bitmap, TColor Color, TBrushStyle BrushStyle)
{
    style(index).Brush = TJarnReportBrush{Color, BrushStyle, Bitmap};
}

// The arguments come as above, below, left, right but the record starts with left and right, so
// the initializer reorders them: 10, 20, 30, 40 gives Left 30, Right 40, Above 10, Below 20.
void TJarnReportStyle::SetSpacings(int index, int Above, int Below, int Left, int Right, bool ApplyPageLeft,
                                   bool ApplyPageTop, bool StrictPageRight, bool StrictPageDown)
{
    style(index).Spacings = TJarnReportSpacings{Left,          Right,        Above,           Below,
                                                ApplyPageLeft, ApplyPageTop, StrictPageRight, StrictPageDown};
}

void TJarnReportStyle::SetIndentations(int index, int Left, int Top, bool UseLeft, bool UseTop)
{
    style(index).Indentations = TJarnReportIndentations{Left, Top, UseLeft, UseTop};
}

void TJarnReportStyle::SetSizes(int index, int Width, TJarnReportNNSMeasurementType WidthType, int Height,
                                TJarnReportNNSMeasurementType HeightType)
{
    // Tested before the record is looked up, so a refused call leaves the style's old sizes in
    // place.
    if (WidthType == cmtStyle || HeightType == cmtStyle)
        RaiseStyleSizeOfStyle();
    style(index).Sizes = TJarnReportSizes{Width, Height, WidthType, HeightType};
}

void TJarnReportStyle::SetTableCellOptions(int index, TJarnReportTableCellOptions Options)
{
    style(index).TableCellOptions = Options;
}
