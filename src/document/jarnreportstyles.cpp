/*
 * Appends a fixed table of text, pen, brush, spacing, indentation and size settings to the styles
 * its base class creates. CreateStyles lets the base go first, makes room for the rows and then
 * copies them in one by one. A row's style index is therefore its place in the table plus the
 * number of styles already there, which makes the order of the rows part of the contract with code
 * that picks styles by index.
 */
#include "document/jarnreportstyles.h"

#include <array>

namespace {

constexpr int DefaultStyleCount = 28;
// All three channels are equal, so the colour is the same whichever end red is stored at.
constexpr TColor Grey = 0x969696;

enum TDefaultBrush
{
    Clear,
    SolidBlack,
    SolidGrey
};

// One row of the default table; lengths in tenths of a millimetre.
struct TDefaultStyle
{
    int FontSize;
    TJarnReportFontStyles FontStyle;
    TJarnReportAlignment Alignment;
    int Above, Below, Left, Right;
    bool ApplyPageTop;
    int IndentLeft;
    // Tells an indentation of 0 from none at all: row 1 has 0 with true, which brings the position
    // back to the unindented edge, while row 7 has 0 with false and leaves the indentation in
    // force as it is.
    bool UseIndentLeft;
    TColor PenColour;
    TDefaultBrush Brush;
    // CreateStyles passes it as both sizes, so these objects are square; 17 is 1.7 mm.
    int Size;
};

constexpr TJarnReportFontStyles Plain;
constexpr TJarnReportFontStyles Bold(fsBold);
constexpr TJarnReportFontStyles Italic(fsItalic);

// clang-format off
const std::array<TDefaultStyle, DefaultStyleCount> DefaultStyles = {{
    // size style  alignment   above below left right pagetop indent used  pen      brush       size
    {10, Plain,  craJustify,  20,  0,   20,  0,   false,  0,     false, clBlack, Clear,      10},  // 0
    {16, Bold,   craLeft,     50,  0,   0,   0,   false,  0,     true,  clBlack, Clear,      20},  // 1
    {14, Bold,   craLeft,     40,  0,   0,   0,   false,  120,   true,  clBlack, Clear,      17},  // 2
    {13, Bold,   craLeft,     35,  0,   0,   0,   false,  220,   true,  clBlack, Clear,      15},  // 3
    {12, Bold,   craLeft,     30,  0,   0,   0,   false,  300,   true,  clBlack, Clear,      13},  // 4
    {11, Bold,   craLeft,     25,  0,   0,   0,   false,  360,   true,  clBlack, Clear,      12},  // 5
    {10, Bold,   craLeft,     22,  0,   0,   0,   false,  410,   true,  clBlack, Clear,      11},  // 6
    {10, Bold,   craLeft,     20,  0,   0,   0,   false,  0,     false, clBlack, Clear,      10},  // 7
    {10, Italic, craLeft,     20,  0,   0,   0,   false,  0,     false, clBlack, Clear,      10},  // 8
    {8,  Plain,  craLeft,     20,  0,   0,   0,   false,  0,     false, clBlack, Clear,      10},  // 9
    {10, Plain,  craLeft,     10,  30,  0,   0,   false,  0,     false, clBlack, SolidBlack, 10},  // 10
    {10, Plain,  craLeft,     10,  40,  0,   0,   false,  0,     false, clBlack, SolidBlack, 10},  // 11
    {10, Plain,  craLeft,     10,  35,  0,   0,   false,  0,     false, clBlack, SolidBlack, 10},  // 12
    {10, Plain,  craLeft,     10,  30,  0,   0,   false,  0,     false, clBlack, SolidBlack, 10},  // 13
    {10, Plain,  craLeft,     10,  25,  0,   0,   false,  0,     false, clBlack, SolidBlack, 10},  // 14
    {10, Plain,  craLeft,     10,  22,  0,   0,   false,  0,     false, clBlack, SolidBlack, 10},  // 15
    {10, Plain,  craLeft,     20,  0,   20,  0,   false,  0,     false, clBlack, Clear,      10},  // 16
    {10, Plain,  craLeft,     1,   1,   20,  20,  false,  0,     false, clBlack, Clear,      10},  // 17
    {12, Bold,   craLeft,     1,   1,   20,  20,  false,  0,     false, clBlack, Clear,      20},  // 18
    {11, Bold,   craLeft,     1,   1,   20,  20,  false,  0,     false, clBlack, Clear,      17},  // 19
    {10, Bold,   craLeft,     1,   1,   20,  20,  false,  0,     false, Grey,    SolidGrey,  15},  // 20
    {10, Plain,  craLeft,     0,   0,   0,   0,   false,  0,     false, Grey,    SolidGrey,  10},  // 21
    {10, Plain,  craLeft,     0,   0,   0,   0,   false,  0,     false, Grey,    SolidGrey,  3},   // 22
    {10, Plain,  craLeft,     0,   0,   0,   0,   false,  0,     false, Grey,    SolidGrey,  1},   // 23
    {8,  Plain,  craLeft,     0,   20,  0,   0,   false,  0,     false, clBlack, Clear,      10},  // 24
    {8,  Plain,  craLeft,     20,  0,   0,   0,   true,   0,     false, clBlack, Clear,      20},  // 25
    {10, Plain,  craLeft,     0,   20,  0,   0,   false,  0,     false, clBlack, SolidBlack, 10},  // 26
    {10, Plain,  craLeft,     20,  0,   0,   0,   true,   0,     false, clBlack, SolidBlack, 20},  // 27
}};
// clang-format on

} // namespace

int TJarnReportStyleDefault::StyleCount() const
{
    // Adds to the inherited count instead of replacing it, which keeps the number in step with
    // CreateStyles, where the inherited styles are created as well.
    return TJarnReportStyle::StyleCount() + DefaultStyleCount;
}

void TJarnReportStyleDefault::CreateStyles(int PixelsPerInch)
{
    TJarnReportStyle::CreateStyles(PixelsPerInch);
    // Read after the base has added its styles and before AddStyles, so it is the index of the
    // first new one. If the base made 2, row 0 becomes style 2 and row 27 becomes style 29.
    const int first = Count();
    // The entries have to exist before the setters below address them by index.
    AddStyles(DefaultStyleCount);
    for (int i = 0; i < DefaultStyleCount; ++i) {
        const TDefaultStyle &row = DefaultStyles[i];
        const int index = first + i;
        SetTextStyle(index, PixelsPerInch, QStringLiteral("Arial"), row.FontSize, row.FontStyle, 1,
                     row.Alignment, clBlack);
        SetPen(index, row.PenColour, 1, psSolid);
        // The image is empty in all three cases, so the brush is described by its colour and
        // pattern alone.
        switch (row.Brush) {
        case Clear:
            SetBrush(index, QImage(), clNone, bsClear);
            break;
        case SolidBlack:
            SetBrush(index, QImage(), clBlack, bsSolid);
            break;
        case SolidGrey:
            SetBrush(index, QImage(), Grey, bsSolid);
            break;
        }
        SetSpacings(index, row.Above, row.Below, row.Left, row.Right, false, row.ApplyPageTop, false, false);
        // An object of row 2 placed below one of row 1 moves 120 tenths of a millimetre, 1.2 cm,
        // to the right, and a following row 1 moves back by as much. The top indentation is 0 and
        // marked as not used.
        SetIndentations(index, row.IndentLeft, 0, row.UseIndentLeft, false);
        SetSizes(index, row.Size, cmtMM10, row.Size, cmtMM10);
    }
}
