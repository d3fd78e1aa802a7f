/*
 * Measures and draws the cells for text, paragraphs, graphics, bitmaps and rectangles, and builds
 * them for a document. Text goes through a fixed order: prepareForMeasure expands the logical
 * fields and forgets old measurements, getWidth and getHeight measure against a position, and Draw
 * paints and then drops the expanded text, so a text cell must be prepared again before its next
 * use. A paragraph keeps its broken lines between measuring and drawing. The other cells supply
 * drawPiece and leave the walk over the pieces to the base class.
 */
#include "document/jarnreportdrawingobjects.h"

#include "document/jarnreportcommands.h"
#include "document/jarnreportengine_drawer.h"
#include "document/jarnreportengine_pages.h"
#include "document/jarnreportpositioners.h"
#include "foundation/strings_text.h"

#include <QStringList>

// Single line

TJarnReportSingleLineTextCell::TJarnReportSingleLineTextCell(const QString &text, bool allowSplitAcross,
                                                             bool allowSplitDown)
    : TJarnReportSizeToStaticContentCell(allowSplitAcross, allowSplitDown), FText(text)
{
}

void TJarnReportSingleLineTextCell::prepareForMeasure(TJarnReportDrawer &drawer)
{
    // A negative width marks the size as not yet measured; 0 would not do, since it is the real
    // width of an empty text.
    FSize = QSize(-1, -1);
    FReplacedText = drawer.ExpandLogicalFields(FText);
}

// Only the first call after prepareForMeasure looks at the position; getWidth and getHeight then
// share that one result.
QSize TJarnReportSingleLineTextCell::measured(const TJarnReportPosition &position)
{
    // An empty text has no width but still takes the height of the font, so its line does not
    // collapse.
    if (FSize.width() < 0)
        FSize = FReplacedText.isEmpty() ? QSize(0, position.FontHeight()) : position.TextSize(FReplacedText);
    return FSize;
}

int TJarnReportSingleLineTextCell::getWidth(const TJarnReportPosition &position)
{
    return measured(position).width();
}

int TJarnReportSingleLineTextCell::getHeight(const TJarnReportPosition &position)
{
    return measured(position).height();
}

void TJarnReportSingleLineTextCell::Draw(TJarnReportPosition &position, int width, int height)
{
    TJarnReportSizeToStaticContentCell::Draw(position, width, height);
    // Cleared only after the base class has drawn, because drawPiece reads this text.
    FReplacedText.clear();
}

// Writes the whole text for each piece and lets the offsets choose the part that shows, so the
// piece sizes are not needed.
void TJarnReportSingleLineTextCell::drawPiece(TJarnReportPosition &position, int offsetX, int, int,
                                              int offsetY)
{
    position.TextOut(offsetX, offsetY, FReplacedText);
}

// Paragraph

TJarnReportParagraphCell::TJarnReportParagraphCell(const QString &paragraph, int widthValue,
                                                   TJarnReportNNSMeasurementType widthType,
                                                   bool allowSplitAcross, bool allowSplitDown)
    : TJarnReportSizeToStaticContentCell(allowSplitAcross, allowSplitDown), FParagraph(paragraph),
      FWidthType(widthType), FWidthValue(widthValue)
{
}

bool TJarnReportParagraphCell::widthIsFixed(TJarnReportDrawer &drawer) const
{
    return sizeTypeIsFixed(drawer, FWidthType);
}

bool TJarnReportParagraphCell::widthIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return widthTypeIndependentOfSpacing(drawer, FWidthType);
}

// The height follows the width, so it answers for the width type.
bool TJarnReportParagraphCell::heightIndependentOfSpacing(TJarnReportDrawer &drawer) const
{
    return heightTypeIndependentOfSpacing(drawer, FWidthType);
}

bool TJarnReportParagraphCell::widthIsStable(TJarnReportDrawer &drawer) const
{
    return widthTypeIsStable(drawer, FWidthType);
}

// Asks the width test itself, unlike heightIndependentOfSpacing, which puts the width type to the
// height test. Line breaks depend on the width, so a stable width gives a stable height.
bool TJarnReportParagraphCell::heightIsStable(TJarnReportDrawer &drawer) const
{
    return widthTypeIsStable(drawer, FWidthType);
}

void TJarnReportParagraphCell::prepareForMeasure(TJarnReportDrawer &drawer)
{
    FTempPos.Clear();
    FReplacedParagraph = drawer.ExpandLogicalFields(FParagraph);
    FWords.clear();
    FWordsMeasured = false;
    // layOut only goes on with a width above 0, so 0 never matches a real width and lines left
    // from an earlier layout are not taken for current ones.
    FLastWidth = 0;
}

// Splits the expanded text at blanks and measures each word once, so that the search for line ends
// can add up numbers instead of measuring again. The flag, not an empty FWords, tells that this is
// done, since a text may yield no words.
void TJarnReportParagraphCell::measureWords(const TJarnReportPosition &position)
{
    if (FWordsMeasured)
        return;
    QStringList words;
    TokeniseToStrings(FReplacedParagraph, QStringLiteral(" "), QString(), words);
    FWords.clear();
    FWords.reserve(words.size());
    for (const QString &word : words)
        FWords.push_back({word, position.TextSize(word).width()});
    // The blank is measured with the same position as the words; its height becomes the line
    // height in layOut.
    FTextSize = position.TextSize(QStringLiteral(" "));
    FWordsMeasured = true;
}

int TJarnReportParagraphCell::getWidth(const TJarnReportPosition &position)
{
    return resolveWidth(position, FWidthType, FWidthValue);
}

int TJarnReportParagraphCell::getHeight(const TJarnReportPosition &position)
{
    // An empty paragraph counts as one line and is not laid out.
    if (FReplacedParagraph.isEmpty())
        return position.FontHeight();
    layOut(position);
    // The sum includes the strips left unused at the foot of each page the paragraph crosses, so
    // it can exceed the number of lines times their height.
    return FLaidOutHeight;
}

// The parameter start counts the characters of the word already written on earlier lines. At 0 the
// stored width serves; otherwise the rest of the word is measured anew.
int TJarnReportParagraphCell::firstPartWidth(const TJarnReportPosition &position, int first, int start) const
{
    const TWord &word = FWords[first];
    return start == 0 ? word.Width : position.TextSize(word.Text.mid(start)).width();
}

// Answers the last word that fits, with Chars -1, or the first word with the number of characters
// to write when it must be cut. With width 100, a blank of 5 and words of 40, 30 and 35, the sums
// are 40, 75 and 115: the line ends after the second word. The rest of a cut word can share its
// line with the words after it, as the sum starts from that rest.
TJarnReportParagraphCell::TLineEnd TJarnReportParagraphCell::findLineEnd(const TJarnReportPosition &position,
                                                                         int width, int first,
                                                                         int start) const
{
    const int count = static_cast<int>(FWords.size());
    int running = firstPartWidth(position, first, start);
    if (running <= width) {
        int last = first;
        while (last + 1 < count) {
            const int next = running + SpaceWidth() + FWords[last + 1].Width;
            if (next > width)
                break;
            running = next;
            ++last;
        }
        return {last, -1};
    }
    // The word is wider than the line: as many characters as fit, but at least two, so that a very
    // narrow paragraph still moves on.
    const QString rest = FWords[first].Text.mid(start);
    // Measures growing prefixes as whole strings, since the width of a text need not be the sum of
    // its single characters.
    int chars = 0;
    while (chars < rest.size() && position.TextSize(rest.left(chars + 1)).width() <= width)
        ++chars;
    // If one character of five fits, two are taken; a rest of a single character gives 1, so the
    // count never passes the end of the word.
    chars = std::min(static_cast<int>(rest.size()), std::max(chars, 2));
    // With nothing left over, the word counts as complete, and layOut moves to the next word
    // instead of staying on this one.
    if (chars == rest.size())
        return {first, -1};
    return {first, chars};
}

void TJarnReportParagraphCell::addEntry(const TJarnReportPosition &position, int dx, const QString &text,
                                        int width)
{
    // The entry holds its own copy of the position, so drawLine can start where the line was laid
    // out even after layOut has moved on to later pages.
    TJarnReportParagraphLinePosition entry{position, text, width};
    entry.pos.move(dx, 0);
    FLines.push_back(std::move(entry));
}

// Writes the line as one piece of text. Justified paragraphs also come here for their last line
// and for lines of a single word, which stay at the left. With width 100 and a text of 40, dx is
// 60 for right and 30 for centre; a text wider than the line starts at 0, never left of the edge.
void TJarnReportParagraphCell::addLine(const TJarnReportPosition &position, int width,
                                       TJarnReportAlignment alignment, const QString &text)
{
    const int textWidth = position.TextSize(text).width();
    int dx = 0;
    if (alignment == craRight)
        dx = std::max(0, width - textWidth);
    else if (alignment == craCenter)
        dx = std::max(0, RoundInt((static_cast<long double>(width) - textWidth) / 2));
    addEntry(position, dx, text, textWidth);
}

// The words spread over the whole width: the gap between them a real number whose fractions are carried
// from word to word, the last word flush with the right edge.
void TJarnReportParagraphCell::justifyLine(const TJarnReportPosition &position, int width, int first,
                                           int start, int last)
{
    // The caller must make sure that last is greater than first, or the gap below would be divided
    // by 0.
    const int gaps = last - first;
    const int firstWidth = firstPartWidth(position, first, start);
    // Only the word that opens a line can be a cut one, so the last word's stored width is right
    // here.
    const int lastWidth = FWords[last].Width;
    long double total = firstWidth + lastWidth;
    for (int k = first + 1; k < last; ++k)
        total += FWords[k].Width;
    const long double gap = (width - total) / gaps;

    addEntry(position, 0, FWords[first].Text.mid(start), firstWidth);
    // Width 100 with words of 20, 21, 22 and 20: 17 is left for three gaps, 5.67 each. The second
    // word goes to 25 with 0.67 carried, the third to 25 + 21 + 6 = 52 with 0.33 carried, and the
    // last to 80. Without the carry the lost fractions would gather in the final gap. Two words
    // have one gap and skip this part.
    if (gaps > 1) {
        long double advance = firstWidth + gap;
        int x = static_cast<int>(Trunc(advance));
        long double fraction = Frac(advance);
        addEntry(position, x, FWords[first + 1].Text, FWords[first + 1].Width);
        for (int k = first + 2; k < last; ++k) {
            advance = gap + fraction;
            x += FWords[k - 1].Width + static_cast<int>(Trunc(advance));
            fraction = Frac(advance);
            addEntry(position, x, FWords[k].Text, FWords[k].Width);
        }
    }
    addEntry(position, width - lastWidth, FWords[last].Text, lastWidth);
}

// Breaks the paragraph into FLines, each with its own position, and sums the height in
// FLaidOutHeight. Both getHeight and Draw call it, so whichever comes first does the work.
void TJarnReportParagraphCell::layOut(const TJarnReportPosition &position)
{
    const int width = getWidth(position);
    // Same start and same width mean the same lines, as when Draw follows getHeight at one place;
    // they are then kept.
    if (width <= 0 || (!FLines.empty() && position.EqualTo(FTempPos) && width == FLastWidth))
        return;
    FLastWidth = width;
    FTempPos = position;
    FLines.clear();
    FLaidOutHeight = 0;
    measureWords(position);

    const TJarnReportTextStyle &style = position.Report()->State().Style.TextStyle;
    const int lineHeight = FTextSize.height();
    // The spacing multiplies the step from line to line: height 12 with spacing 2 moves 24. The
    // page test below uses the bare line height, so the space after a page's last line need not
    // fit.
    const int advance = CheckedMul(lineHeight, style.LineSpacing);
    const int count = static_cast<int>(FWords.size());
    // A working copy goes down the pages; the caller's position stays where it was.
    TJarnReportPosition place = position;
    int first = 0;
    int start = 0;
    while (first < count) {
        const TLineEnd end = findLineEnd(place, width, first, start);
        // At the top of a page a line that does not fit would not fit on the next page either.
        if (place.Y() > 0 && place.offPageHeight(lineHeight)) {
            // The unused strip counts towards the height and must be read before the page changes.
            // With 20 left and lines of 12, one line fits, 8 is added, and the second line opens
            // the next page: 32 in all.
            FLaidOutHeight = CheckedAdd(FLaidOutHeight, place.remainingHeight());
            place.pageDown(false);
        }
        // A line that ends in a cut word is not the last one, even if that word is, because its
        // rest still follows.
        const bool lastLine = end.LastWord == count - 1 && end.Chars < 0;
        if (style.Alignment == craJustify && end.LastWord > first && !lastLine) {
            justifyLine(place, width, first, start, end.LastWord);
        } else {
            // Chars of -1 makes mid run to the end of the word. After a cut, LastWord equals
            // first, so the loop below adds nothing.
            QString text = FWords[first].Text.mid(start, end.Chars);
            for (int k = first + 1; k <= end.LastWord; ++k)
                text += u' ' + FWords[k].Text;
            addLine(place, width, style.Alignment, text);
        }
        FLaidOutHeight = CheckedAdd(FLaidOutHeight, advance);
        place.move(0, advance);
        if (end.Chars >= 0) {
            // Counted from the beginning of the word, so cuts add up: after pieces of 5 and 4
            // characters the next one starts at 9.
            start += end.Chars;
        } else {
            first = end.LastWord + 1;
            start = 0;
        }
    }
}

// Writes the full line on each page it reaches across, with the width already shown as the offset.
// A line of 250 with 100 left on the page is written at offset 0, then at offset 100 on the page
// to the right, where it ends if 150 fits.
void TJarnReportParagraphCell::drawLine(const TJarnReportParagraphLinePosition &line) const
{
    TJarnReportPosition place = line.pos;
    int shown = 0;
    while (true) {
        place.TextOut(shown, 0, line.line);
        if (!place.offPageWidth(line.width - shown))
            return;
        // Read before pageRight, which changes the page this width belongs to.
        const int remaining = place.remainingWidth();
        if (remaining <= 0 && place.X() == 0)
            return; // a page with no width to write on
        shown += remaining;
        place.pageRight(false);
    }
}

void TJarnReportParagraphCell::Draw(TJarnReportPosition &position, int width, int height)
{
    FLeft = position.X();
    FTop = position.Y();
    FWidth = width;
    FHeight = height;
    if (!FReplacedParagraph.isEmpty())
        layOut(position);
    for (const TJarnReportParagraphLinePosition &line : FLines)
        drawLine(line);
    // Back to the unprepared state: getHeight would now see an empty text and answer a single font
    // height until prepareForMeasure runs again.
    FLines.clear();
    FReplacedParagraph.clear();
    FWords.clear();
    FWordsMeasured = false;
}

// Takes the smaller of the width asked for and the width of the whole text on one line. For words
// of 40 and 30 with a blank of 5, a width of 200 shrinks to 75, while a longer text keeps 200 and
// wraps. findLineEnd accepts a line exactly as wide as allowed, so the shrunken text still fits on
// one line.
int TJarnReportShrinkingParagraphCell::getWidth(const TJarnReportPosition &position)
{
    const int paragraphWidth = TJarnReportParagraphCell::getWidth(position);
    measureWords(position);
    // Without words there is nothing to show, and front() below needs at least one.
    if (Words().empty())
        return 0;
    int lineWidth = Words().front().Width;
    for (std::size_t k = 1; k < Words().size(); ++k)
        lineWidth = CheckedAdd(lineWidth, SpaceWidth() + Words()[k].Width);
    return std::min(paragraphWidth, lineWidth);
}

// Graphic

namespace {

// Converts a length from the resolution the graphic was laid out for to that of the page: 192 at
// 96 dpi becomes 1200 at 600 dpi. A resolution of 0 or less leaves the size alone, which also
// keeps the division from a zero divisor.
int AtPageResolution(int size, double layoutDpi, double pageDpi)
{
    if (layoutDpi <= 0 || pageDpi <= 0 || layoutDpi == pageDpi)
        return size;
    return RoundInt(static_cast<long double>(size) * pageDpi / layoutDpi);
}

} // namespace

TJarnReportMetafileCell::TJarnReportMetafileCell(std::shared_ptr<const TJarnReportGraphic> metafile,
                                                 bool allowSplitAcross, bool allowSplitDown)
    : TJarnReportSizeToStaticContentCell(allowSplitAcross, allowSplitDown), FMetafile(std::move(metafile))
{
}

int TJarnReportMetafileCell::getWidth(const TJarnReportPosition &position)
{
    // A cell without a graphic takes up no room.
    if (!FMetafile)
        return 0;
    return AtPageResolution(FMetafile->Size().width(), FMetafile->LayoutDpiX(),
                            position.Page()->PixelsPerInchH());
}

int TJarnReportMetafileCell::getHeight(const TJarnReportPosition &position)
{
    if (!FMetafile)
        return 0;
    return AtPageResolution(FMetafile->Size().height(), FMetafile->LayoutDpiY(),
                            position.Page()->PixelsPerInchV());
}

void TJarnReportMetafileCell::drawPiece(TJarnReportPosition &position, int offsetX, int, int, int offsetY)
{
    // Passes the size of the whole cell, not of the piece, so the scale is the same in all pieces
    // and the offsets select the part. Height comes before width in this call.
    position.StretchDrawGraphic(offsetX, offsetY, FMetafile, FHeight, FWidth);
}

// Bitmap

TJarnReportBitmapCell::TJarnReportBitmapCell(const QImage &bitmap, bool allowSplitAcross, bool allowSplitDown)
    : TJarnReportSizeToStaticContentCell(allowSplitAcross, allowSplitDown), FBitmap(bitmap)
{
}

int TJarnReportBitmapCell::getWidth(const TJarnReportPosition &position)
{
    // Image pixels are scaled to page units here; drawPiece goes the other way with the UnScale
    // calls.
    return position.ScaleWidth(FBitmap.width());
}

int TJarnReportBitmapCell::getHeight(const TJarnReportPosition &position)
{
    return position.ScaleHeight(FBitmap.height());
}

void TJarnReportBitmapCell::drawPiece(TJarnReportPosition &position, int offsetX, int pieceHeight,
                                      int pieceWidth, int offsetY)
{
    // The section is described in both units: offsets and the last two sizes in image pixels, the
    // middle two sizes in page units. Both pairs of sizes have the height first.
    position.DrawBitmapSection(position.UnScaleWidth(offsetX), position.UnScaleHeight(offsetY), FBitmap,
                               pieceHeight, pieceWidth, position.UnScaleHeight(pieceHeight),
                               position.UnScaleWidth(pieceWidth));
}

// Rectangle

void TJarnReportRectangleCell::drawPiece(TJarnReportPosition &position, int, int pieceHeight, int pieceWidth,
                                         int)
{
    // The piece arrives height first, while Rectangle wants the width first. The offsets are not
    // used, so a split rectangle is drawn as one rectangle per piece.
    position.Rectangle(pieceWidth, pieceHeight);
}

// Builders

std::unique_ptr<TJarnReportSingleLineTextCell>
CreateSingleLineTextCell(const QString &Text, bool AllowSplitAcross, bool AllowSplitDown)
{
    return std::make_unique<TJarnReportSingleLineTextCell>(Text, AllowSplitAcross, AllowSplitDown);
}

std::unique_ptr<TJarnReportParagraphCell> CreateParagraphCell(const QString &Text, int WidthValue,
                                                              TJarnReportNNSMeasurementType WidthType,
                                                              bool AllowSplitAcross, bool AllowSplitDown)
{
    return std::make_unique<TJarnReportParagraphCell>(Text, WidthValue, WidthType, AllowSplitAcross,
                                                      AllowSplitDown);
}

std::unique_ptr<TJarnReportShrinkingParagraphCell>
CreateShrinkingParagraphCell(const QString &Text, int WidthValue, TJarnReportNNSMeasurementType WidthType,
                             bool AllowSplitAcross, bool AllowSplitDown)
{
    return std::make_unique<TJarnReportShrinkingParagraphCell>(Text, WidthValue, WidthType, AllowSplitAcross,
                                                               AllowSplitDown);
}

void AddParagraph(TJarnReportDocumentObjectList &Document, const QString &Text, int WidthValue,
                  TJarnReportNNSMeasurementType WidthType, TJarnReportPositionFromCellType PositionType,
                  TJarnReportChangePositionTypes PositionModifiers, bool AllowSplitAcross,
                  bool AllowSplitDown)
{
    // The display object joins the cell with its placing, and the document takes both.
    Document.Add(CreateDisplayObject(
        CreateParagraphCell(Text, WidthValue, WidthType, AllowSplitAcross, AllowSplitDown), PositionType,
        PositionModifiers));
}

std::unique_ptr<TJarnReportMetafileCell>
CreateMetafileCell(std::shared_ptr<const TJarnReportGraphic> Metafile, bool AllowSplitAcross,
                   bool AllowSplitDown, TMouseEvents *MouseEvents)
{
    // The graphic is held through a shared pointer to const, so several cells can show one graphic
    // and none can change it.
    auto cell =
        std::make_unique<TJarnReportMetafileCell>(std::move(Metafile), AllowSplitAcross, AllowSplitDown);
    cell->setMouseEvents(MouseEvents);
    return cell;
}

void AddMetafile(TJarnReportDocumentObjectList &Document, std::shared_ptr<const TJarnReportGraphic> Metafile,
                 TJarnReportPositionFromCellType PositionType,
                 TJarnReportChangePositionTypes PositionModifiers, bool AllowSplitAcross, bool AllowSplitDown,
                 TMouseEvents *MouseEvents)
{
    Document.Add(CreateDisplayObject(
        CreateMetafileCell(std::move(Metafile), AllowSplitAcross, AllowSplitDown, MouseEvents), PositionType,
        PositionModifiers));
}

std::unique_ptr<TJarnReportBitmapCell> CreateBitmapCell(const QImage &Bitmap, bool AllowSplitAcross,
                                                        bool AllowSplitDown)
{
    auto cell = std::make_unique<TJarnReportBitmapCell>(Bitmap, AllowSplitAcross, AllowSplitDown);
    // Bitmap cells from this builder all carry this name; one made directly through the
    // constructor does not get it here.
    cell->setName(QStringLiteral("icon"));
    return cell;
}

std::unique_ptr<TJarnReportRectangleCell> CreateRectangleCell(int WidthValue, int HeightValue,
                                                              bool AllowSplitAcross, bool AllowSplitDown,
                                                              TJarnReportNNSMeasurementType WidthType,
                                                              TJarnReportNNSMeasurementType HeightType)
{
    // The constructor wants the measurement types before the split flags, the reverse of this
    // builder's order.
    return std::make_unique<TJarnReportRectangleCell>(WidthValue, HeightValue, WidthType, HeightType,
                                                      AllowSplitAcross, AllowSplitDown);
}

void AddRectangle(TJarnReportDocumentObjectList &Document, int WidthValue, int HeightValue,
                  TJarnReportPositionFromCellType PositionType,
                  TJarnReportChangePositionTypes PositionModifiers, bool AllowSplitAcross,
                  bool AllowSplitDown, TJarnReportNNSMeasurementType WidthType,
                  TJarnReportNNSMeasurementType HeightType)
{
    Document.Add(CreateDisplayObject(
        CreateRectangleCell(WidthValue, HeightValue, AllowSplitAcross, AllowSplitDown, WidthType, HeightType),
        PositionType, PositionModifiers));
}

std::unique_ptr<TJarnReportDoNothingCell> CreateDoNothingCell(int WidthValue, int HeightValue,
                                                              TJarnReportNNSMeasurementType WidthType,
                                                              TJarnReportNNSMeasurementType HeightType)
{
    return std::make_unique<TJarnReportDoNothingCell>(WidthValue, HeightValue, WidthType, HeightType);
}

void AddTitle(TJarnReportDocumentObjectList &Document, const QString &Text, int StyleIndex,
              TJarnReportPositionFromCellType PositionType, TJarnReportChangePositionTypes PositionModifiers)
{
    // The order of these three matters. The text is written in the style in force before the call;
    // StyleIndex then applies to the rectangle below the text and stays set for what follows in
    // the document.
    AddParagraph(Document, Text, 100, cmtRmg, PositionType, PositionModifiers, true, true);
    AddSetStyle(Document, StyleIndex);
    AddRectangle(Document, 100, 0, crpBelow, {}, true, true, cmtRmg, cmtStyle);
}
