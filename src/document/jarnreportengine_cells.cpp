/*
 * Turns the measurement types of report cells into pixels, finds the place and extent of a cell on
 * the page, and draws it there. The free functions resolve sizes and spacings from a position,
 * which gives access to the page, the drawer and its current style; the cell classes delegate to
 * them. TJarnReportCell::measureCell combines spacing, page jump and size into a measurement,
 * asking the cell's virtual getWidth and getHeight. Draw then records the geometry, registers the
 * cell and hands the pieces to drawPiece. Since style and position feed the results, a size holds
 * for the place and style it was asked at.
 */
#include "document/jarnreportengine_cells.h"

#include "document/jarnreportengine_drawer.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportengine_pages.h"

namespace {

// Reads the style current at the moment of the call, so a cmtStyle size can change whenever the
// drawer's style does.
const TJarnReportSizes &StyleSizes(const TJarnReportDrawer &drawer)
{
    return drawer.State().Style.Sizes;
}

// The style's own size type for the axis; a style cannot size itself by its own size.
TJarnReportNNSMeasurementType StyleSizeType(const TJarnReportDrawer &drawer, bool vertical)
{
    const TJarnReportNNSMeasurementType type =
        vertical ? StyleSizes(drawer).HeightType : StyleSizes(drawer).WidthType;
    if (type == cmtStyle)
        RaiseStyleSizeOfStyle();
    return type;
}

// Of the types, cmtTbl alone counts as depending on spacing. A cmtStyle type is answered by the
// type the style names, one level down; the recursion ends because StyleSizeType does not hand
// cmtStyle back.
bool TypeIndependentOfSpacing(const TJarnReportDrawer &drawer, TJarnReportNNSMeasurementType type,
                              bool vertical)
{
    if (type == cmtTbl)
        return false;
    if (type == cmtStyle)
        return TypeIndependentOfSpacing(drawer, StyleSizeType(drawer, vertical), vertical);
    return true;
}

// The three table types are unstable, while cmtRmg and cmtPcnt count as stable. This is a wider
// exclusion than in TypeIndependentOfSpacing, so the two answers differ for cmtTblPageRmg and
// cmtTblRmg.
bool TypeIsStable(const TJarnReportDrawer &drawer, TJarnReportNNSMeasurementType type, bool vertical)
{
    if (type == cmtTbl || type == cmtTblPageRmg || type == cmtTblRmg)
        return false;
    if (type == cmtStyle)
        return TypeIsStable(drawer, StyleSizeType(drawer, vertical), vertical);
    return true;
}

// Being noreturn, it lets the value-returning switches end in this call for a type that matches no
// case.
[[noreturn]] void RaiseInvalidType(TJarnReportNNSMeasurementType type)
{
    throw EBadMeasurementType(QStringLiteral("Invalid width type: ") + QString::number(type));
}

// Tells whether a size stays the same wherever the cell lands. measureCell skips measuring again
// after a page jump when this holds, so a type reported as fixed by mistake would keep the size of
// the old place.
bool TypeIsFixed(TJarnReportDrawer &drawer, TJarnReportNNSMeasurementType type, bool vertical)
{
    switch (type) {
    case cmtPxls:
        return true;
    case cmtMM10:
        return vertical ? drawer.fixedPixelsPerInchV() : drawer.fixedPixelsPerInchH();
    // The width questions serve both axes here, because ResolveSize derives percentage and
    // remaining heights from widths as well.
    case cmtPcnt:
        return drawer.fixedPercentageWidth();
    case cmtRmg:
        return drawer.fixedRemainingWidth();
    case cmtTbl:
    case cmtTblPageRmg:
    case cmtTblRmg:
        return false;
    case cmtStyle: {
        const TJarnReportNNSMeasurementType styleType =
            vertical ? StyleSizes(drawer).HeightType : StyleSizes(drawer).WidthType;
        if (styleType == cmtStyle)
            throw EJarnReportException(QStringLiteral("The Width Type of a style cannot also be cmtStyle"));
        return TypeIsFixed(drawer, styleType, vertical);
    }
    }
    RaiseInvalidType(type);
}

// Widths and heights resolve alike, except that heights take the vertical resolution and the style's
// height; percentages are of the page's width for both.
int ResolveSize(const TJarnReportPosition &position, TJarnReportNNSMeasurementType type, int value,
                bool vertical)
{
    // Values count in hundredths for the types that use the fraction: 50 becomes 0.5. Pixel sizes
    // bypass it and are returned unchanged.
    const long double fraction = static_cast<long double>(value) / 100;
    switch (type) {
    case cmtPxls:
        return value;
    // The unit is a tenth of a millimetre, as 100 of them make one centimetre: 250 at 40 pixels
    // per centimetre gives 2.5 * 40 = 100 pixels.
    case cmtMM10: {
        const TJarnReportPage *page = position.Page();
        return RoundInt(fraction * (vertical ? page->PixelsPerCMV() : page->PixelsPerCMH()));
    }
    case cmtPcnt:
        return position.percentageWidth(fraction);
    // Heights take their share of the remaining width too: a value of 50 with 300 pixels remaining
    // gives 150 on either axis.
    case cmtRmg:
        return RoundInt(position.remainingWidth() * fraction);
    case cmtTbl:
    case cmtTblPageRmg:
    case cmtTblRmg: {
        // Table types have a meaning only while a table cell is current at the position. The table
        // does the resolving, as the share depends on its layout.
        TJarnReportTableCellBase *table = position.getCurTableCell();
        if (!table)
            throw EBadMeasurementType(
                type == cmtTblPageRmg
                    ? QStringLiteral("Table width types can only be used for cells within a table")
                    : QStringLiteral("Table height types can only be used for cells within a table"));
        return table->resolveTableSize(position, type, fraction);
    }
    // The cell's own value is ignored; both type and value come from the style. A cell of type
    // cmtStyle with value 70 in a style 20 pixels wide is 20 wide.
    case cmtStyle: {
        const TJarnReportNNSMeasurementType styleType = StyleSizeType(*position.Report(), vertical);
        const TJarnReportSizes &sizes = StyleSizes(*position.Report());
        return ResolveSize(position, styleType, vertical ? sizes.Height : sizes.Width, vertical);
    }
    }
    RaiseInvalidType(type);
}

} // namespace

int resolveWidth(const TJarnReportPosition &position, TJarnReportNNSMeasurementType type, int value)
{
    return ResolveSize(position, type, value, false);
}

int resolveHeight(const TJarnReportPosition &position, TJarnReportNNSMeasurementType type, int value)
{
    return ResolveSize(position, type, value, true);
}

bool sizeTypeIsFixed(TJarnReportDrawer &drawer, TJarnReportNNSMeasurementType type)
{
    return TypeIsFixed(drawer, type, false);
}

bool heightTypeIsFixed(TJarnReportDrawer &drawer, TJarnReportNNSMeasurementType type)
{
    return TypeIsFixed(drawer, type, true);
}

// Spacing before the cell. At the page's left edge it is dropped unless the style applies it
// there; near the right edge it shrinks to what is left unless the style is strict. With 30 pixels
// remaining, a spacing of 50 becomes 30, or stays 50 when strict.
int LeadingSpacingWidth(const TJarnReportPosition &position)
{
    const TJarnReportSpacings &spacings = position.Report()->State().Style.Spacings;
    if (position.X() == 0 && !spacings.ApplyPageLeft)
        return 0;
    const int left = position.LeftSpacing();
    if (position.offPageWidth(left) && !spacings.StrictPageRight)
        return position.remainingWidth();
    return left;
}

int LeadingSpacingHeight(const TJarnReportPosition &position)
{
    const TJarnReportSpacings &spacings = position.Report()->State().Style.Spacings;
    if (position.Y() == 0 && !spacings.ApplyPageTop)
        return 0;
    const int above = position.AboveSpacing();
    if (position.offPageHeight(above) && !spacings.StrictPageDown)
        return position.remainingHeight();
    return above;
}

// Must be asked at a position already moved past the cell, since the room left there limits the
// spacing. There is no exception for the page's start as there is for leading spacing.
int TrailingSpacingWidth(const TJarnReportPosition &position)
{
    const int right = position.RightSpacing();
    if (position.offPageWidth(right) && !position.Report()->State().Style.Spacings.StrictPageRight)
        return position.remainingWidth();
    return right;
}

int TrailingSpacingHeight(const TJarnReportPosition &position)
{
    const int below = position.BelowSpacing();
    if (position.offPageHeight(below) && !position.Report()->State().Style.Spacings.StrictPageDown)
        return position.remainingHeight();
    return below;
}

// Cell

bool TJarnReportCell::widthTypeIndependentOfSpacing(TJarnReportDrawer &drawer,
                                                    TJarnReportNNSMeasurementType type) const
{
    return TypeIndependentOfSpacing(drawer, type, false);
}

bool TJarnReportCell::heightTypeIndependentOfSpacing(TJarnReportDrawer &drawer,
                                                     TJarnReportNNSMeasurementType type) const
{
    return TypeIndependentOfSpacing(drawer, type, true);
}

bool TJarnReportCell::widthTypeIsStable(TJarnReportDrawer &drawer, TJarnReportNNSMeasurementType type) const
{
    return TypeIsStable(drawer, type, false);
}

bool TJarnReportCell::heightTypeIsStable(TJarnReportDrawer &drawer, TJarnReportNNSMeasurementType type) const
{
    return TypeIsStable(drawer, type, true);
}

// Empty default for cells with nothing to prepare; text cells override it to expand their logical
// fields before being measured.
void TJarnReportCell::prepareForMeasure(TJarnReportDrawer &) {}

void TJarnReportCell::Draw(TJarnReportPosition &position, int width, int height)
{
    // The geometry is stored before addCell, so the cell is registered with the place and size of
    // this drawing. Drawing the same cell again overwrites it.
    FLeft = position.X();
    FTop = position.Y();
    FWidth = width;
    FHeight = height;
    position.addCell(this);
    position.drawInPieces(
        width, height,
        [this](TJarnReportPosition &piece, int offsetX, int pieceHeight, int pieceWidth, int offsetY) {
            // The order is offset X, height, width, offset Y. As they are all ints, swapping two
            // of them in an override would compile without complaint.
            drawPiece(piece, offsetX, pieceHeight, pieceWidth, offsetY);
        });
}

// A cell that does not override this draws nothing but is still registered by Draw.
void TJarnReportCell::drawPiece(TJarnReportPosition &, int, int, int, int) {}

// Walks a copy of the position through spacing, cell and spacing, because each part can depend on
// the room left by the one before. With 100 pixels remaining, a leading 10 leaves 90; a width of
// 100 percent of the remainder takes them, and a non-strict trailing spacing shrinks to 0. Page
// jumps are not included, unlike in measureCell.
int TJarnReportCell::getWidthWithSpacing(const TJarnReportPosition &position)
{
    TJarnReportPosition place = position;
    const int leading = LeadingSpacingWidth(place);
    place.move(leading, 0);
    const int width = getWidth(place);
    // A negative size must not move the place backwards, though it still counts in the returned
    // sum.
    place.move(std::max(0, width), 0);
    return leading + width + TrailingSpacingWidth(place);
}

int TJarnReportCell::getHeightWithSpacing(const TJarnReportPosition &position)
{
    TJarnReportPosition place = position;
    const int leading = LeadingSpacingHeight(place);
    place.move(0, leading);
    const int height = getHeight(place);
    place.move(0, std::max(0, height));
    return leading + height + TrailingSpacingHeight(place);
}

// Distance to skip so that an unsplittable cell starts on the next page, or 0 if it may be split
// or fits. With 30 pixels remaining and a width of 50 the jump is 31: the extra pixel carries the
// position over the edge.
int TJarnReportCell::pageJumpWidth(const TJarnReportPosition &position, int width) const
{
    // At a page's left edge a jump cannot help, it would only leave an empty page behind.
    if (canSplitAcross() || position.X() == 0 || !position.offPageWidth(width))
        return 0;
    return position.remainingWidth() + 1;
}

int TJarnReportCell::pageJumpHeight(const TJarnReportPosition &position, int height) const
{
    if (canSplitDown() || position.Y() == 0 || !position.offPageHeight(height))
        return 0;
    return position.remainingHeight() + 1;
}

// Leaves the given position untouched and works on a copy. The result holds the cell's final place
// and size, the total extent with spacings and jumps, and the corners of that extent.
TJarnReportCellMeasurement TJarnReportCell::measureCell(const TJarnReportPosition &position)
{
    TJarnReportCellMeasurement result;
    TJarnReportPosition place = position;
    // Both leading spacings are taken before either move, so the two page-edge tests see the
    // original position.
    const int leadingWidth = LeadingSpacingWidth(place);
    const int leadingHeight = LeadingSpacingHeight(place);
    place.move(leadingWidth, leadingHeight);

    int height = getHeight(place);
    int width = getWidth(place);
    const int jumpWidth = pageJumpWidth(place, width);
    const int jumpHeight = pageJumpHeight(place, height);
    place.move(jumpWidth, jumpHeight);
    // A jump on either axis changes the place, so sizes that are not fixed are measured again
    // there. For a paragraph this also lays its lines out anew where it will stand. The jumps
    // themselves are not worked out a second time.
    if (jumpWidth != 0 || jumpHeight != 0) {
        TJarnReportDrawer &drawer = *place.Report();
        if (!widthIsFixed(drawer))
            width = getWidth(place);
        if (!heightIsFixed(drawer))
            height = getHeight(place);
    }
    result.CellPosition = place;
    result.CellWidth = width;
    result.CellHeight = height;

    // The trailing spacings are those after the cell, at its bottom-right corner.
    place.move(std::max(0, width), std::max(0, height));
    const int trailingWidth = TrailingSpacingWidth(place);
    const int trailingHeight = TrailingSpacingHeight(place);
    // Leading 10, jump 31, width 50 and trailing 5 total 96. Clamping at zero keeps the corners
    // below from lying before the starting position.
    result.TotalWidth = std::max(0, leadingWidth + jumpWidth + width + trailingWidth);
    result.TotalHeight = std::max(0, leadingHeight + jumpHeight + height + trailingHeight);

    // The corners start from the original position, not from CellPosition, because the totals
    // already contain the leading spacing and the jump.
    result.BottomLeft = position;
    result.BottomLeft.move(0, result.TotalHeight);
    result.TopRight = position;
    result.TopRight.move(result.TotalWidth, 0);
    result.BottomRight = position;
    result.BottomRight.move(result.TotalWidth, result.TotalHeight);
    return result;
}

// Sized cells

TJarnReportNoNaturalSizeCell::TJarnReportNoNaturalSizeCell(int widthValue, int heightValue,
                                                           TJarnReportNNSMeasurementType widthType,
                                                           TJarnReportNNSMeasurementType heightType)
    : FHeightType(heightType), FWidthType(widthType), FHeightValue(heightValue), FWidthValue(widthValue)
{
}

bool TJarnReportNoNaturalSizeCell::widthIsFixed(TJarnReportDrawer &drawer) const
{
    return sizeTypeIsFixed(drawer, FWidthType);
}

bool TJarnReportNoNaturalSizeCell::heightIsFixed(TJarnReportDrawer &drawer) const
{
    return heightTypeIsFixed(drawer, FHeightType);
}

bool TJarnReportNoNaturalSizeCell::widthIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return widthTypeIndependentOfSpacing(drawer, FWidthType);
}

bool TJarnReportNoNaturalSizeCell::heightIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return heightTypeIndependentOfSpacing(drawer, FHeightType);
}

bool TJarnReportNoNaturalSizeCell::widthIsStable(TJarnReportDrawer &drawer) const
{
    return widthTypeIsStable(drawer, FWidthType);
}

bool TJarnReportNoNaturalSizeCell::heightIsStable(TJarnReportDrawer &drawer) const
{
    return heightTypeIsStable(drawer, FHeightType);
}

// Resolved afresh at each call and not cached, so the result follows the position and, for
// cmtStyle, the current style.
int TJarnReportNoNaturalSizeCell::getWidth(const TJarnReportPosition &position)
{
    return resolveWidth(position, FWidthType, FWidthValue);
}

int TJarnReportNoNaturalSizeCell::getHeight(const TJarnReportPosition &position)
{
    return resolveHeight(position, FHeightType, FHeightValue);
}

TJarnReportNoNaturalSizeSplitCell::TJarnReportNoNaturalSizeSplitCell(int widthValue, int heightValue,
                                                                     TJarnReportNNSMeasurementType widthType,
                                                                     TJarnReportNNSMeasurementType heightType,
                                                                     bool allowSplitAcross,
                                                                     bool allowSplitDown)
    : TJarnReportNoNaturalSizeCell(widthValue, heightValue, widthType, heightType),
      FAllowSplitAcross(allowSplitAcross), FAllowSplitDown(allowSplitDown)
{
}

// Containers

TJarnReportContainerCell::TJarnReportContainerCell(bool allowSplitAcross, bool allowSplitDown)
    : FAllowSplitAcross(allowSplitAcross), FAllowSplitDown(allowSplitDown)
{
}

// Binds the interpreter to the drawer of the position being arranged, so the contents are laid out
// for the same report as the container.
void TJarnReportContainerCell::arrangeContents(const TJarnReportPosition &position)
{
    Finterpreter.setDrawer(position.Report());
}

// Controls

TJarnReportWinControlScreenCell::TJarnReportWinControlScreenCell(std::unique_ptr<IJarnReportControl> control)
    : FWinControl(std::move(control))
{
}

// Without a control the size passed on is 0. The control's own size goes through SizeWinControl,
// so the position decides the final pixels.
int TJarnReportWinControlScreenCell::getWidth(const TJarnReportPosition &position)
{
    return position.SizeWinControl(FWinControl ? FWinControl->size().width() : 0);
}

int TJarnReportWinControlScreenCell::getHeight(const TJarnReportPosition &position)
{
    return position.SizeWinControl(FWinControl ? FWinControl->size().height() : 0);
}

// Replaces the base drawing altogether: no cell is registered and no pieces are drawn. On a page
// that is not a screen page it returns early, leaving FX and FY as they were. The measured width
// and height are ignored.
void TJarnReportWinControlScreenCell::Draw(TJarnReportPosition &position, int, int)
{
    if (position.Page()->getPageType() != crptScreen)
        return;
    // Set before addControl, which receives this cell and not the bare control, so the place is
    // already known when the page takes it.
    FX = position.X();
    FY = position.Y();
    position.addControl(this);
}
