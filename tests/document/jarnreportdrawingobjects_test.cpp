/*
 * Tests how the report's cells measure and place themselves: paragraphs, shrinking paragraphs,
 * single-line texts, graphics, bitmaps and spacers. Most text tests use a measurer with fixed
 * character sizes, so that expected positions can be worked out by hand. A text cell is first
 * prepared with prepareForMeasure, which ties it to the drawer and its current style; getHeight or
 * getWidth then does the layout for a given position, and only after getHeight does Lines() hold
 * the result. Tests that need page breaks across columns or registered cells run a whole document
 * through layOut and inspect the pages instead.
 */
#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportpositioners.h"
#include "support/qtprinters.h"
#include "testdrawer.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The lines as "x y text", y counting down from the top of the first page.
QStringList LinesOf(const TJarnReportParagraphCell &cell)
{
    // A justified line contributes one entry per word, because each word has its own position;
    // with the other alignments a line is a single entry.
    QStringList lines;
    for (const TJarnReportParagraphLinePosition &line : cell.Lines())
        lines << QStringLiteral("%1 %2 %3").arg(line.pos.X()).arg(line.pos.Y()).arg(line.line);
    return lines;
}

TEST(ParagraphLayout, BreaksCutsAndAlignsLines)
{
    const struct
    {
        const char *Name;
        QString Text;
        int Width;
        TJarnReportAlignment Alignment;
        QStringList Lines;
    } cases[] = {
        {"breaks after the last word that fits", "aa bb cc dd", 50, craLeft, {"0 0 aa bb", "0 20 cc dd"}},
        {"runs of spaces count as one", "aa    bb", 100, craLeft, {"0 0 aa bb"}},
        {"right aligned", "aa bb cc", 60, craRight, {"10 0 aa bb", "40 20 cc"}},
        {"centred", "aaa", 40, craCenter, {"5 0 aaa"}},
        {"centred, half down to even", "a", 15, craCenter, {"2 0 a"}},
        {"centred, half up to even", "a", 17, craCenter, {"4 0 a"}},
        {"a word wider than the line is cut where it stops fitting",
         "abcdefghij",
         35,
         craLeft,
         {"0 0 abc", "0 20 def", "0 40 ghi", "0 60 j"}},
        {"a cut keeps at least two characters", "abcde", 15, craLeft, {"0 0 ab", "0 20 cd", "0 40 e"}},
        {"two characters even when none fits", "abc", 5, craLeft, {"0 0 ab", "0 20 c"}},
        {"after a cut the line goes on with the rest of the word",
         "abcdefg hi",
         40,
         craLeft,
         {"0 0 abcd", "0 20 efg", "0 40 hi"}},
        {"justified: the gap's fraction is carried and the line ends flush right",
         "a bb c ddd x",
         101,
         craJustify,
         {"0 0 a", "20 0 bb", "50 0 c", "71 0 ddd", "0 20 x"}},
        {"justified: two words, the second flush right",
         "aa bbb cc",
         70,
         craJustify,
         {"0 0 aa", "40 0 bbb", "0 20 cc"}},
        {"justified: a one-word line and the last line stay left",
         "aaaaa bb cc",
         60,
         craJustify,
         {"0 0 aaaaa", "0 20 bb cc"}},
        {"justified: the last line of several words stays left", "aa bb", 100, craJustify, {"0 0 aa bb"}},
    };
    for (const auto &c : cases) {
        auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
        const TJarnReportPosition at = drawer->start();
        // Has to be set before the cell is prepared and measured, since the paragraph takes its
        // alignment from the drawer's style and not from its constructor.
        drawer->State().Style.TextStyle.Alignment = c.Alignment;
        TJarnReportParagraphCell cell(c.Text, c.Width, cmtPxls, true, true);
        cell.prepareForMeasure(*drawer);
        // Collects the distinct y values, the second field of each entry, because the height
        // depends on rows and not on entries. The first justified case has five entries but two
        // rows, so its height is 40.
        QSet<QString> rows;
        for (const QString &line : c.Lines)
            rows << line.section(u' ', 1, 1);
        EXPECT_EQ(cell.getHeight(at), 20 * rows.size()) << c.Name;
        // Read after getHeight, which is the call that lays the lines out.
        EXPECT_EQ(LinesOf(cell), c.Lines) << c.Name;
    }
}

TEST(ParagraphLayout, EmptyTextIsOneFontHeightHighAndLineSpacingMultiplies)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    const TJarnReportPosition at = drawer->start();
    TJarnReportParagraphCell empty(QString(), 100, cmtPxls, true, true);
    empty.prepareForMeasure(*drawer);
    // An empty paragraph still takes up one font height rather than collapsing to 0.
    EXPECT_EQ(empty.getHeight(at), FixedMeasurer().EmHeight);

    drawer->State().Style.TextStyle.LineSpacing = 2;
    TJarnReportParagraphCell spaced(QStringLiteral("aa bb"), 20, cmtPxls, true, true);
    spaced.prepareForMeasure(*drawer);
    // At double spacing each of the two lines takes 2 * 20 = 40 pixels. The width of 20 also shows
    // that a word exactly as wide as the line still fits.
    EXPECT_EQ(spaced.getHeight(at), 80);
    EXPECT_EQ(LinesOf(spaced), QStringList({"0 0 aa", "0 40 bb"}));
}

TEST(ParagraphLayout, SkipsToTheNextPageWithTheSkippedSpaceInItsHeight)
{
    auto drawer = TTestDrawer::Printer(100, 50, OnePixelPerTenthMM);
    TJarnReportPosition at = drawer->start();
    at.move(0, 5);
    TJarnReportParagraphCell cell(QStringLiteral("aa bb cc"), 20, cmtPxls, true, true);
    cell.prepareForMeasure(*drawer);
    // Lines at 5 and 25; the third would end at 65, below the page's 50: 5 pixels are skipped.
    EXPECT_EQ(cell.getHeight(at), 20 + 20 + 5 + 20);
    ASSERT_EQ(cell.Lines().size(), 3u);
    // A line's position names its page and the place on that page, so the third line is at y 0 of
    // page 1, counted from 0, and not at y 50.
    EXPECT_EQ(cell.Lines()[2].pos.PageY(), 1);
    EXPECT_EQ(cell.Lines()[2].pos.Y(), 0);
}

TEST(ParagraphLayout, WordsAreMeasuredOncePerPreparation)
{
    // Counts the measurements and leaves the sizes to the fixed measurer. It is declared before
    // the drawer, which is given its address, so it is destroyed after it.
    struct TCountingMeasurer : TFixedTextMeasurer
    {
        QSize TextSize(const QFont &font, const QString &text) const override
        {
            ++Calls;
            return TFixedTextMeasurer::TextSize(font, text);
        }
        // Mutable because TextSize is const and still has to count.
        mutable int Calls = 0;
    } measurer;
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM, &measurer);
    TJarnReportPosition at = drawer->start();
    TJarnReportParagraphCell cell(QStringLiteral("one two three four"), 80, cmtPxls, true, true);
    cell.prepareForMeasure(*drawer);
    cell.getHeight(at);
    const int first = measurer.Calls;
    // A changed position forces a new layout. Some measuring may still happen then, but less than
    // the first time, since the word sizes are kept.
    at.move(0, 100);
    cell.getHeight(at); // laid out again elsewhere, words kept
    EXPECT_LT(measurer.Calls - first, first);
    cell.prepareForMeasure(*drawer);
    // Taken after the preparation, so only getHeight is counted from here, while the first count
    // covered both calls. Equal numbers therefore also mean that preparing measures nothing
    // itself; it only discards the kept sizes.
    const int before = measurer.Calls;
    cell.getHeight(at);
    EXPECT_EQ(measurer.Calls - before, first) << "a new preparation measures the words again";
}

TEST(ParagraphDrawing, WritesALineCutByAPageColumnAgainOnTheNextShiftedLeft)
{
    auto drawer = TTestDrawer::Printer(100, 200, OnePixelPerTenthMM);
    TJarnReportDocument document;
    AddSetStyle(document, 16); // no brush behind the text
    AddParagraph(document, QStringLiteral("abcdefghijklmno"), 150, cmtPxls, crpBelow, {}, true, true);
    drawer->layOut(document);
    EXPECT_EQ(DumpPages(*drawer),
              QStringList({"1 text 0 0 150 20 abcdefghijklmno", "2 text -100 0 150 20 abcdefghijklmno"}));
}

TEST(ShrinkingParagraph, IsAsWideAsItsTextOnOneLineAtMost)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    const TJarnReportPosition at = drawer->start();
    const struct
    {
        QString Text;
        int Width;
    } cases[] = {
        {"word", 40}, {"two  words", 90}, {"a long text that does not fit on one line", 200}, {"", 0}};
    for (const auto &c : cases) {
        // 20 percent of the 1000 pixel page allows at most 200. Shorter texts take their own
        // width, with runs of spaces counted as one: "two  words" is 9 characters, so 90. The long
        // text would need 410 and is held at 200; an empty one needs nothing.
        TJarnReportShrinkingParagraphCell cell(c.Text, 20, cmtPcnt, true, true);
        cell.prepareForMeasure(*drawer);
        EXPECT_EQ(cell.getWidth(at), c.Width) << c.Text.toStdString();
    }
}

TEST(SingleLineText, ExpandsFieldsEachPreparationAndIsAFontHeightHighWhenEmpty)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, OnePixelPerTenthMM);
    const TJarnReportPosition at = drawer->start();
    TJarnReportSingleLineTextCell empty(QString(), true, true);
    empty.prepareForMeasure(*drawer);
    EXPECT_EQ(empty.getWidth(at), 0);
    EXPECT_EQ(empty.getHeight(at), FixedMeasurer().EmHeight);

    TJarnReportSingleLineTextCell dated(QStringLiteral("{$DATE} p{$PG}"), true, true);
    dated.prepareForMeasure(*drawer);
    // Only the length of the pattern matters: a date of ten characters, a space, "p" and the five
    // characters of the unexpanded page field make 17, so 170 pixels whatever the day.
    EXPECT_EQ(dated.getWidth(at), 10 * static_cast<int>(QStringLiteral("dd/mm/yyyy p{$PG}").size()))
        << "the date is filled in, the page field stays outside printed headers and footers";
}

TEST(GraphicCell, KeepsItsPhysicalSizeOnAPageOfAnotherResolution)
{
    auto drawer = TTestDrawer::Printer(10000, 10000, 600);
    const TJarnReportPosition at = drawer->start();
    // With equal resolutions the pixels carry over unchanged. At 96 dpi, 96 by 48 pixels are 1 by
    // 0.5 inch, which on the 600 dpi page becomes 600 by 300.
    TJarnReportMetafileCell sameDpi(BlankGraphic(QSize(300, 200), 600), true, true);
    TJarnReportMetafileCell screenDpi(BlankGraphic(QSize(96, 48), 96), true, true);
    EXPECT_EQ(QSize(sameDpi.getWidth(at), sameDpi.getHeight(at)), QSize(300, 200));
    EXPECT_EQ(QSize(screenDpi.getWidth(at), screenDpi.getHeight(at)), QSize(600, 300));
    // A cell without a graphic is allowed and has no width.
    TJarnReportMetafileCell none(nullptr, true, true);
    EXPECT_EQ(none.getWidth(at), 0);
}

TEST(BitmapCell, ScalesToTheReferenceResolutionOnlyWhenTheDrawerScales)
{
    auto drawer = TTestDrawer::Printer(10000, 10000, 600);
    const TJarnReportPosition at = drawer->start();
    QImage bitmap(32, 16, QImage::Format_RGB32);
    // A QImage made from a size and format starts with uninitialized pixels.
    bitmap.fill(Qt::red);
    auto cell = CreateBitmapCell(bitmap, true, true);
    EXPECT_EQ(cell->Name(), "icon");
    EXPECT_EQ(cell->getWidth(at), 32);
    // The reference resolution takes effect once scaling is switched on: 32 * 600 / 96 = 200 and
    // 16 * 600 / 96 = 100. The same cell answered 32 before, so its size follows the drawer's
    // current settings and is not fixed at creation.
    drawer->setPixPerInch(96, 96);
    drawer->setScaleToPixPerInch(true);
    EXPECT_EQ(cell->getWidth(at), 200);
    EXPECT_EQ(cell->getHeight(at), 100);
}

TEST(SpacerCell, TakesRoomAndRegistersNothing)
{
    auto drawer = TTestDrawer::Screen(300, 200);
    TJarnReportDocument document;
    // The spacer pushes the next cell 50 pixels to the right, yet must not appear among the page's
    // cells.
    document.Add(CreateDisplayObject(CreateDoNothingCell(50, 30, cmtPxls, cmtPxls), crpBelow, {}));
    TFixedCell *after = AddFixedCell(document, 10, 10, crpRight);
    drawer->layOut(document);
    EXPECT_EQ(after->Pieces.front().X, 50);
    // The cast is unchecked and holds because the drawer was made with TTestDrawer::Screen; a
    // printer drawer's pages must not be cast this way.
    const auto *page = static_cast<TJarnReportScreenPage *>(drawer->getPage(0, 0));
    EXPECT_EQ(page->Cells().Count(), 1) << "only the cell after it";
}

} // namespace
