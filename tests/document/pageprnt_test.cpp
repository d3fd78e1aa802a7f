// The page model of the text page printer on a 300-dpi PDF target of known gutters, with text metrics that
// do not depend on fonts: every character 30 pixels wide, lines of 50 pixels, an external leading of 4.
// (PDF margins are whole points: the gutters of a quarter and half an inch are whole pixels too.)

#include "document/pageprnt.h"
#include "document/reportpainting.h"
#include "support/fulldisk.h"
#include "support/qtprinters.h"
#include "support_gui/fixedtextmeasurer.h"
#include "support_gui/recordingpaintdevice.h"

#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Replays a page at its own size and lists what it holds.
std::unique_ptr<TRecordingPaintDevice> Replay(const TPagePrinterPage &page)
{
    // Size and resolution both come from the page, so the replay does not scale and the recorded
    // coordinates are the page printer's own pixels.
    auto device = std::make_unique<TRecordingPaintDevice>(page.Size, page.Picture.logicalDpiX(),
                                                          page.Picture.logicalDpiY());
    QPainter painter(device.get());
    ReplayPicture(painter, page.Picture, QSizeF(page.Size), QRectF(QPointF(0, 0), QSizeF(page.Size)));
    return device;
}

QStringList TextsOf(const TRecordingPaintDevice &device)
{
    // In drawing order, so a list comparison also checks the order in which texts were written.
    QStringList texts;
    for (const auto &text : device.Texts)
        texts << text.Text;
    return texts;
}

// To the nearest pixel: the replayed ascent may differ from the recorded one by a fraction.
QPointF TopLeftOf(const TRecordingPaintDevice &device, const QString &text)
{
    const TRecordingPaintDevice::TText *found = device.findText(text);
    // A missing text gives (-1, -1), a position no test expects, so the comparison fails instead
    // of following a null pointer.
    return found ? QPointF(qRound(found->TopLeft.x()), qRound(found->TopLeft.y())) : QPointF(-1, -1);
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A page of 8 x 10 inches whose printable area starts 0.25 inch (75 pixels) from the left and 0.5 inch
// (150 pixels) from the top.
class PagePrinterTest : public ::testing::Test
{
protected:
    PagePrinterTest() : Writer(Folder.filePath(QStringLiteral("target.pdf")))
    {
        Writer.setResolution(300);
        // The gutters leave 7.5 x 9 inches, a canvas of 2250 x 2700 pixels whose origin is the
        // printable corner and not the corner of the paper.
        Writer.setPageLayout(QPageLayout(QPageSize(QSizeF(8, 10), QPageSize::Inch), QPageLayout::Portrait,
                                         QMarginsF(0.25, 0.5, 0.25, 0.5), QPageLayout::Inch));
        Printer.setPrinter(&Writer);
        Printer.setTextMeasurer(&Measurer);
        // One inch all round leaves 6 x 8 inches, or 1800 x 2400 pixels. Less the gutters, writing
        // starts at (225, 150) on the canvas, the origin that most expected positions below add
        // to.
        SetMargins(1, 1, 1, 1);
    }

    void SetMargins(double left, double top, double right, double bottom)
    {
        Printer.setMarginLeft(left);
        Printer.setMarginTop(top);
        Printer.setMarginRight(right);
        Printer.setMarginBottom(bottom);
    }

    // Margins that leave a writing width of exactly ten characters.
    void TenCharactersWide() { SetMargins(3.5, 1, 3.5, 1); }

    // Writes between BeginDoc and EndDoc.
    void Document(const std::function<void()> &write)
    {
        Printer.BeginDoc();
        write();
        Printer.EndDoc();
    }

    // Declared before the writer, whose path is built from it.
    QTemporaryDir Folder;
    QPdfWriter Writer;
    // Declared before the page printer that is given its address, so it is destroyed after it. Ten
    // characters take 300 pixels, exactly one inch.
    TFixedTextMeasurer Measurer{30, 50, 50, 4};
    TPagePrinter Printer;
};

TEST(TPagePrinterWithoutPrinter, FallsBackToALetterOrA4PageAt300Dpi)
{
    TPagePrinter printer;
    EXPECT_FALSE(printer.PrinterUsable());
    EXPECT_EQ(printer.PixelsPerInchX(), 300);
    EXPECT_EQ(printer.PixelsPerInchY(), 300);
    // Letter paper in inches: 8.5 and 11 less a quarter inch on both sides leave 8 and 10.5.
    EXPECT_DOUBLE_EQ(printer.PhysicalPageWidth(), 8.5);
    EXPECT_DOUBLE_EQ(printer.PhysicalPageHeight(), 11);
    EXPECT_DOUBLE_EQ(printer.GutterLeft(), 0.25);
    EXPECT_DOUBLE_EQ(printer.GutterBottom(), 0.25);
    EXPECT_DOUBLE_EQ(printer.AvailablePageWidth(), 8);
    EXPECT_DOUBLE_EQ(printer.AvailablePageHeight(), 10.5);
    EXPECT_DOUBLE_EQ(printer.MarginTop(), 0.25) << "the margins start at the gutters";
    EXPECT_EQ(printer.Title(), "<Unknown>");
    EXPECT_EQ(printer.Orientation(), QPageLayout::Portrait);

    // Without a printer the unit also chooses the paper. Millimetres give A4 with its own 6 mm
    // gutters instead of the Letter sizes converted.
    printer.setMeasureUnit(muMillimeters);
    EXPECT_DOUBLE_EQ(printer.PhysicalPageWidth(), 210);
    EXPECT_DOUBLE_EQ(printer.PhysicalPageHeight(), 297);
    EXPECT_DOUBLE_EQ(printer.GutterTop(), 6);
    EXPECT_DOUBLE_EQ(printer.AvailablePageWidth(), 198);
    EXPECT_DOUBLE_EQ(printer.AvailablePageHeight(), 284);
    // The gutters are replaced by the metric ones, but the margin is the old value converted, 0.25
    // x 25.4. It is above the 6 mm gutter, so it is not clamped.
    EXPECT_NEAR(printer.MarginLeft(), 6.35, 1e-9) << "a quarter inch, converted";

    // The preview still gets pages.
    printer.BeginDoc();
    printer.WriteLine(QStringLiteral("without a printer"));
    printer.EndDoc();
    ASSERT_EQ(printer.PageCount(), 1);
    // A4 less one gutter each way: 204 / 25.4 x 300 is 2409 pixels and 291 / 25.4 x 300 is 3437.
    EXPECT_EQ(printer.GetPages(1).Size, QSize(2409, 3437)) << "204 x 291 mm at 300 dpi";
}

TEST_F(PagePrinterTest, ReadsThePrintersMetrics)
{
    EXPECT_TRUE(Printer.PrinterUsable());
    EXPECT_DOUBLE_EQ(Printer.PhysicalPageWidth(), 8);
    EXPECT_DOUBLE_EQ(Printer.PhysicalPageHeight(), 10);
    EXPECT_DOUBLE_EQ(Printer.GutterLeft(), 0.25);
    EXPECT_DOUBLE_EQ(Printer.GutterTop(), 0.5);
    EXPECT_DOUBLE_EQ(Printer.AvailablePageWidth(), 7.5);
    EXPECT_DOUBLE_EQ(Printer.AvailablePageHeight(), 9);
    // The physical 8 inches less both margins, which are measured from the edge of the paper.
    EXPECT_DOUBLE_EQ(Printer.PrintableWidth(), 6);
    EXPECT_EQ(Printer.MeasureUnitsToPixelsH(1.5), 450);
    EXPECT_DOUBLE_EQ(Printer.PixelsToMeasureUnitsV(75), 0.25);
    // The canvas is 2250 pixels wide and already excludes the gutters, so a margin takes only what
    // exceeds its gutter: (1 - 0.25) x 300 = 225 on each side. Vertically it is (1 - 0.5) x 300 =
    // 150.
    EXPECT_EQ(Printer.UsableWidth(), 2250 - 225 - 225);
    EXPECT_EQ(Printer.UsableHeight(), 2700 - 150 - 150);
    Document([&] { EXPECT_EQ(Printer.CanvasPosition(), QPoint(225, 150)) << "margins less gutters"; });
    // The canvas starts one gutter inside the paper, and the page reaches from there to the far
    // edge: 7.75 and 9.5 inches at 300 dpi.
    EXPECT_EQ(Printer.GetPages(1).Size, QSize(2325, 2850)) << "the physical page less one gutter";

    // The title is asked of the writer at each call, so a change shows without another setPrinter.
    Writer.setTitle(QStringLiteral("Data Sheet"));
    EXPECT_EQ(Printer.Title(), "Data Sheet");
}

TEST_F(PagePrinterTest, ClampsMarginsToTheGuttersAndRefusesChangesWhilePrinting)
{
    // Each margin is held between its own gutter and the paper's size less the opposite gutter, so
    // 9 on the right becomes 8 - 0.25 and 20 at the bottom becomes 10 - 0.5.
    SetMargins(0.1, 0, 9, 20);
    EXPECT_DOUBLE_EQ(Printer.MarginLeft(), 0.25);
    EXPECT_DOUBLE_EQ(Printer.MarginTop(), 0.5);
    EXPECT_DOUBLE_EQ(Printer.MarginRight(), 7.75) << "the physical width less the left gutter";
    EXPECT_DOUBLE_EQ(Printer.MarginBottom(), 9.5);
    // Left 0.25 and right 7.75 use up the 8 inches, so the width comes out as zero and not
    // negative.
    EXPECT_EQ(Printer.UsableWidth(), 0) << "margins that leave no room";

    SetMargins(1, 1, 1, 1);
    // The changes are stored as functions because they must run after BeginDoc, and a margin of 2
    // differs from the current 1.
    const struct
    {
        std::function<void()> Change;
        QString Message;
    } cases[] = {
        {[&] { Printer.setMarginTop(2); }, "Unable to change top margin while printing"},
        {[&] { Printer.setMarginBottom(2); }, "Unable to change bottom margin while printing"},
        {[&] { Printer.setMarginLeft(2); }, "Unable to change left margin while printing"},
        {[&] { Printer.setMarginRight(2); }, "Unable to change right margin while printing"},
        {[&] { Printer.setOrientation(QPageLayout::Landscape); },
         "Unable to change orientation while printing"},
        {[&] { Printer.Clear(); }, "Can't clear contents while printing"},
        {[&] { Printer.setPrintToFile(true); }, "Can't change PrintToFile while printing"},
        {[&] { Printer.setFileName(QStringLiteral("other.txt")); }, "Can't change FileName while printing"},
    };
    Printer.BeginDoc();
    for (const auto &c : cases) {
        try {
            c.Change();
            // Reached only if the change was accepted, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no exception for " << c.Message.toStdString();
        } catch (const EPagePrinter &e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    // A name made only of spaces is accepted while printing. An exception here would fail the
    // test.
    Printer.setFileName(QStringLiteral("  "));
    Printer.EndDoc();
    // A refused change must leave the old value in place, not just throw.
    EXPECT_DOUBLE_EQ(Printer.MarginTop(), 1);
    EXPECT_EQ(Printer.Orientation(), QPageLayout::Portrait);
}

TEST_F(PagePrinterTest, NormalisesColumnFormatsWithAPointWhateverTheLocale)
{
    // A copy of the current default, taken before it is replaced. German writes a decimal comma,
    // so number formatting that followed the locale would give "1,5" instead of "1.5".
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Printer.setDefaultColWidth(1);
    // A column without a sign is aligned left, and one without a readable width gets the default
    // of 1. An empty format stays without columns, a negative width is kept, and rounding noise is
    // dropped from the digits.
    const struct
    {
        QString Format;
        QString Normalised;
    } cases[] = {
        {"^2|>1.5||<", "^2|>1.5|<1|<1"}, {"", ""},      {"<abc|>-1.25", "<1|>-1.25"},
        {"0.30000000000000004", "<0.3"}, {" 2 ", "<2"},
    };
    for (const auto &c : cases) {
        Printer.setTableFormat(c.Format);
        EXPECT_EQ(Printer.TableFormat(), c.Normalised) << c.Format.toStdString();
    }
    // The default locale is shared by the whole process. The loop uses EXPECT and not ASSERT, so a
    // failed case does not skip this line.
    QLocale::setDefault(saved);
}

TEST_F(PagePrinterTest, ConvertsLengthsAndFormatWidthsWithTheMeasureUnit)
{
    Printer.setDefaultColWidth(0.5);
    Printer.setPageBorderOffset(0.1);
    Printer.setTableFormat(QStringLiteral("<1|>2.5"));
    Printer.setHeaderFormat(QStringLiteral("^4"));
    // Changing the unit converts each stored length, including the widths inside the format
    // strings, and keeps the alignment signs: 2.5 inches become 63.5 mm. Sizes in pixels stay put,
    // so 25.4 mm is still 300.
    Printer.setMeasureUnit(muMillimeters);
    EXPECT_DOUBLE_EQ(Printer.MarginTop(), 25.4);
    EXPECT_DOUBLE_EQ(Printer.DefaultColWidth(), 12.7);
    EXPECT_DOUBLE_EQ(Printer.PageBorderOffset(), 2.54);
    EXPECT_EQ(Printer.TableFormat(), "<25.4|>63.5");
    EXPECT_EQ(Printer.HeaderFormat(), "^101.6");
    EXPECT_EQ(Printer.MeasureUnitsToPixelsH(25.4), 300);
    Printer.setMeasureUnit(muInches);
    // Going there and back must return the original text, with no rounding digits added to the
    // widths.
    EXPECT_EQ(Printer.TableFormat(), "<1|>2.5");
}

TEST_F(PagePrinterTest, DerivesHeaderAndFormatFromTheFriendlySyntax)
{
    Printer.setFileName(QStringLiteral("/tmp/sheets/week.txt"));
    // The date is put in as plain text when the header is set, so the expected value is built the
    // same way.
    const QString today = FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date());
    // Alignment codes start a column, and text before the first one forms a column aligned left.
    // An empty column keeps its share of the width. Page and title stay placeholders, while the
    // file name goes in at once. A double ampersand gives one, and the unknown code x gives a
    // space.
    const struct
    {
        QString Friendly;
        QString Header;
        QString Format;
    } cases[] = {
        // Six inches of printable width in two columns of three.
        {"&lPage &p&rPrinted &d", "Page {$PAGE}|Printed " + today, "<3|>3"},
        {"A&rB", "A|B", "<3|>3"},
        {"&lA&cB&rC", "A|B|C", "<2|^2|>2"},
        {"Plain", "Plain", "<6"},
        {"&&&x&f&i", "& week.txt{$TITLE}", "<6"},
        {"&F", "/tmp/sheets/week.txt", "<6"},
        {"&lLeft&c&rRight", "Left||Right", "<2|^2|>2"},
    };
    for (const auto &c : cases) {
        Printer.setFriendlyHeader(c.Friendly);
        EXPECT_EQ(Printer.Header(), c.Header) << c.Friendly.toStdString();
        EXPECT_EQ(Printer.HeaderFormat(), c.Format) << c.Friendly.toStdString();
    }
    // Without a file name the code for it has no text. Its space still forms a first column, and
    // the left code then starts a second one.
    Printer.setFileName(QString());
    Printer.setFriendlyFooter(QStringLiteral("&F&lx"));
    EXPECT_EQ(Printer.Footer(), " |x") << "a code with no text gives a space";
    EXPECT_EQ(Printer.FooterFormat(), "<3|<3");

    // Widths follow the printable width when the document starts.
    Printer.setFriendlyHeader(QStringLiteral("A&rB"));
    // Eight inches less 2 on the left and 1 on the right leave 5, so the two columns shrink from 3
    // to 2.5.
    Printer.setMarginLeft(2);
    Printer.BeginDoc();
    Printer.EndDoc();
    EXPECT_EQ(Printer.HeaderFormat(), "<2.5|>2.5");
}

TEST_F(PagePrinterTest, AdvancesLinesByTheSpacing)
{
    // An odd height shows the rounding: half of 41 is 20.5 and gives 20, and one and a half times
    // 41 is 61.5 and gives 61.
    Measurer.EmHeight = 41;
    const struct
    {
        TLineSpacing Spacing;
        int Advance;
    } cases[] = {{lsHalfSpace, 20}, {lsSingleSpace, 41}, {lsSingleAndAHalf, 61}, {lsDoubleSpace, 82}};
    for (const auto &c : cases) {
        Printer.setLineSpacing(c.Spacing);
        EXPECT_EQ(Printer.LineSpace(), c.Advance) << c.Spacing;
        // A document starts at y 0, so the position after one NewLine is the advance itself.
        Document([&] {
            Printer.NewLine();
            EXPECT_EQ(Printer.CurrentY(), c.Advance);
        });
    }
}

TEST_F(PagePrinterTest, PlacesHeaderAndFooterInTheMarginBands)
{
    // Page y = the text's top on the canvas, whose origin is 0.5 inch (150 pixels) below the paper's edge.
    const struct
    {
        TPageBorders Borders;
        double Offset;
        double MarginTop, MarginBottom;
        double HeaderY, FooterY;
    } cases[] = {
        // Centred between the paper's edge and the margin: (450 - 50) / 2 - 450 below the margin, which
        // lies 300 pixels down the canvas; the footer 200 pixels below the 2100 usable ones.
        {{}, 0, 1.5, 1.5, 300 - 250, 300 + 2100 + 200},
        // Centred between the paper's edge and the border line 0.2 inch (60 pixels) outside the margin.
        {pbTop | pbBottom, 0.2, 1.5, 1.5, 300 - 280, 300 + 60 + 2100 + 170},
        // Margins on the gutters: the header and footer stay inside the printable area of 2700 pixels.
        {{}, 0, 0.5, 0.5, 0, 2700 - 50},
        {pbTop | pbBottom, 0.5, 0.5, 0.5, 0, 2700 - 50},
        // The bands beside one-inch margins are half unprintable: header and footer move into the page.
        {{}, 0, 1, 1, 0, 2700 - 50},
    };
    for (const auto &c : cases) {
        // The document is recorded anew for each case, after margins, borders and texts are set,
        // because the positions come from all of them.
        SetMargins(1, c.MarginTop, 1, c.MarginBottom);
        Printer.setPageBorders(c.Borders);
        Printer.setPageBorderOffset(c.Offset);
        Printer.setHeader(QStringLiteral("Head"));
        Printer.setHeaderFormat(QStringLiteral("<6"));
        Printer.setFooter(QStringLiteral("Foot"));
        Printer.setFooterFormat(QStringLiteral("<6"));
        Document([&] {
            EXPECT_EQ(Printer.CurrentY(), 0) << "the writing position is back at the top";
            EXPECT_EQ(Printer.LineNumber(), 0);
        });
        ASSERT_EQ(Printer.PageCount(), 1) << "a header or footer line never starts a page";
        // Header and footer are part of the recorded page, so the replay finds them beside the
        // body text.
        const auto page = Replay(Printer.GetPages(1));
        EXPECT_DOUBLE_EQ(TopLeftOf(*page, "Head").y(), c.HeaderY) << c.MarginTop << " " << c.Offset;
        EXPECT_DOUBLE_EQ(TopLeftOf(*page, "Foot").y(), c.FooterY) << c.MarginBottom << " " << c.Offset;
    }
}

TEST_F(PagePrinterTest, DrawsBorderLinesOutsideTheMargins)
{
    Printer.setPageBorders(pbTop | pbBottom | pbLeft | pbRight);
    Printer.setPageBorderOffset(0.1);
    // A document with nothing written still yields one page, and that page carries its borders.
    Document([] {});
    const auto page = Replay(Printer.GetPages(1));
    // The usable area runs from (225, 150) for 1800 x 2400 pixels; the lines lie 30 pixels outside it.
    const std::vector<QLineF> expected = {
        {195, 120, 2055, 120}, {195, 2580, 2055, 2580}, {195, 120, 195, 2580}, {2055, 120, 2055, 2580}};
    EXPECT_EQ(page->AllLines(), expected);
    ASSERT_FALSE(page->Polygons.empty());
    EXPECT_EQ(page->Polygons.front().Pen.width(), 2) << "two pixels wide at 300 dpi";
}

TEST_F(PagePrinterTest, WrapsWriteLineDroppingTheSpaceAndWriteKeepingIt)
{
    // The left margin of 3.5 inches less the gutter of 0.25 puts the text's left edge at x 975.
    TenCharactersWide();
    ASSERT_EQ(Printer.UsableWidth(), 300);
    Document([&] {
        Printer.WriteLine(QStringLiteral("aaaa bbbbb cc"));
        // Write leaves the position behind the last character, so NewLine is needed before the
        // next text starts at the left edge.
        Printer.Write(QStringLiteral("aaaa bbbbb cc"));
        Printer.NewLine();
        Printer.WriteLine(QStringLiteral("abcdefghijkl"));
        Printer.Write(QStringLiteral("abc"));
        // "abc" already takes 90 of the 300 pixels, so seven more characters fit here and "klmno"
        // goes to the next line.
        Printer.Write(QStringLiteral("defghijklmno"));
        Printer.NewLine();
        // The first ten characters would end inside "cccccc", so the break moves back to the
        // space, which stays on the upper line. In "aaaa bbbbb cc" the word ends exactly at the
        // edge, so the space falls to the next line, where only WriteLine drops it.
        Printer.WriteLine(QStringLiteral("aaaa bb cccccc"));
        // Without wrapping, the text is cut at the width and the rest is not printed.
        Printer.setWordWrap(false);
        Printer.WriteLine(QStringLiteral("no wrapping at all"));
    });
    const auto page = Replay(Printer.GetPages(1));
    EXPECT_EQ(TextsOf(*page), QStringList({"aaaa bbbbb", "cc", "aaaa bbbbb", " cc", "abcdefghij", "kl", "abc",
                                           "defghij", "klmno", "aaaa bb ", "cccccc", "no wrappin"}));
    // Three lines come before it: two from WriteLine and one from Write, 50 pixels each.
    EXPECT_EQ(TopLeftOf(*page, " cc"), QPointF(975, 150 + 150));
    EXPECT_EQ(TopLeftOf(*page, "defghij"), QPointF(975 + 90, 150 + 300));
    EXPECT_EQ(TopLeftOf(*page, "klmno"), QPointF(975, 150 + 350));
}

TEST_F(PagePrinterTest, AlignsLinesAndExpandsTabs)
{
    TenCharactersWide();
    Document([&] {
        // The spare width is 300 - 90 = 210 pixels and goes in front of the text. Centring the 120
        // pixels of "abcd" puts half of the remaining 180 there.
        Printer.WriteLineAligned(taRightJustify, QStringLiteral("abc"));
        Printer.WriteLineAligned(taCenter, QStringLiteral("abcd"));
        EXPECT_EQ(Printer.Alignment(), taLeftJustify) << "the alignment comes back";
        // A tab fills up to the next multiple of the tab size: after one character it gives three
        // spaces, and after four it gives four.
        Printer.setTabSize(4);
        Printer.WriteLine(QStringLiteral("a\tb"));
        Printer.WriteLine(QStringLiteral("abcd\tX"));
        Printer.setTabSize(8);
        Printer.WriteLine(QStringLiteral("\tZ"));
    });
    const auto page = Replay(Printer.GetPages(1));
    EXPECT_EQ(TopLeftOf(*page, "abc").x(), 975 + 300 - 90);
    EXPECT_EQ(TopLeftOf(*page, "abcd").x(), 975 + 90);
    EXPECT_NE(page->findText("a   b"), nullptr);
    EXPECT_NE(page->findText("abcd    X"), nullptr) << "a tab at a multiple gives the full tab size";
    EXPECT_NE(page->findText("        Z"), nullptr);
}

TEST_F(PagePrinterTest, BreaksPagesWhenTheNextLineWouldNotFitAndFiresNewLineTwiceThen)
{
    QStringList events;
    // Both callbacks write to one list, so the order between page and line events can be checked.
    Printer.setOnNewPage([&](TPagePrinter &p) { events << QStringLiteral("page %1").arg(p.PageNumber()); });
    Printer.setOnNewLine([&](TPagePrinter &p) { events << QStringLiteral("line %1").arg(p.LineNumber()); });
    Document([&] {
        // 2400 pixels hold 47 lines of 50 before the next one reaches the bottom.
        for (int i = 1; i <= 50; ++i)
            Printer.WriteLine(QStringLiteral("line %1").arg(i));
    });
    ASSERT_EQ(Printer.PageCount(), 2);
    EXPECT_EQ(Replay(Printer.GetPages(1))->Texts.size(), 47u);
    const auto second = Replay(Printer.GetPages(2));
    EXPECT_EQ(TextsOf(*second), QStringList({"line 48", "line 49", "line 50"}));
    EXPECT_EQ(TopLeftOf(*second, "line 48").y(), 150);
    const qsizetype secondPage = events.indexOf("page 2");
    // indexOf gives -1 when no second page was started, and the slice below needs one event before
    // it.
    ASSERT_GT(secondPage, 0);
    EXPECT_EQ(events.mid(secondPage - 1, 4), QStringList({"line 46", "page 2", "line 0", "line 0"}))
        << "once at the end of the page start and once for the line";
}

TEST_F(PagePrinterTest, PrevLineGoesBackOnlyWithinThePage)
{
    Document([&] {
        // At the top of a page there is no line to go back to, so the call reports false and
        // leaves the position alone.
        EXPECT_FALSE(Printer.PrevLine());
        EXPECT_EQ(Printer.CurrentY(), 0);
        Printer.Write(QStringLiteral("abc"));
        Printer.NewLine();
        Printer.Write(QStringLiteral("abc"));
        // Going back also returns x to the left edge, so text written next lands on top of the
        // earlier "abc".
        EXPECT_TRUE(Printer.PrevLine());
        EXPECT_EQ(Printer.CurrentY(), 0);
        EXPECT_EQ(Printer.CurrentX(), 0);
        EXPECT_EQ(Printer.LineNumber(), 0);
    });
}

TEST_F(PagePrinterTest, WritesTableLinesInTheirColumns)
{
    // Four columns of 300 pixels, while the rows below fill at most three of them. Cells without
    // text stay blank.
    Printer.setTableFormat(QStringLiteral("<1|>1|^1|<1"));
    Writer.setTitle(QStringLiteral("Sheet"));
    Document([&] {
        Printer.WriteTableLine(QStringLiteral("ab|cd|ef"));
        // The first cell breaks at its line feed and the third by wrapping, so the row takes two
        // text lines, and the row after it starts at 300 instead of 250.
        Printer.WriteTableLine(QStringLiteral("one\ntwo|x|aaaa bbbbb cc"));
        Printer.WriteTableLine(QStringLiteral("{$LINE}/{$PAGE}|{$TITLE}"));
    });
    const auto page = Replay(Printer.GetPages(1));
    // An inset of 6 pixels keeps short texts off the cell's edge.
    EXPECT_EQ(TopLeftOf(*page, "ab"), QPointF(225 + 6, 150));
    // Aligned right, the 60 pixels of "cd" leave 240 in front, and the inset then pulls the text
    // back from the right edge.
    EXPECT_EQ(TopLeftOf(*page, "cd"), QPointF(225 + 300 + 240 - 6, 150));
    // A centred text needs no inset: (300 - 60) / 2 = 120.
    EXPECT_EQ(TopLeftOf(*page, "ef"), QPointF(225 + 600 + 120, 150));
    EXPECT_EQ(TopLeftOf(*page, "one"), QPointF(231, 200));
    EXPECT_EQ(TopLeftOf(*page, "x").y(), 200);
    EXPECT_EQ(TopLeftOf(*page, "aaaa bbbbb"), QPointF(825, 200)) << "a full cell has no inset";
    EXPECT_EQ(TopLeftOf(*page, "two"), QPointF(231, 250)) << "the line feed continues the cell below";
    // The kept space counts in the centring: three characters take 90 pixels, so the text starts
    // (300 - 90) / 2 = 105 into the cell.
    EXPECT_EQ(TopLeftOf(*page, " cc"), QPointF(825 + 105, 250)) << "the wrapped cell keeps its space";
    EXPECT_EQ(TextsOf(*page).filter("x").size(), 1) << "the other cells are blank on the second line";
    // The line placeholder counts the rows written, not the text lines they took: this is row 3,
    // although it stands on the fourth text line.
    EXPECT_EQ(TopLeftOf(*page, "3/1").y(), 300) << "the third line of the table";
    EXPECT_NE(page->findText("Sheet"), nullptr);
}

TEST_F(PagePrinterTest, DrawsCellBordersOnlyForColumnsOfPositiveWidth)
{
    Printer.setTableGrid(true);
    // The second column has a negative width. It gets no lines, but its text is still written.
    Printer.setTableFormat(QStringLiteral("<1|<-1"));
    Document([&] {
        Printer.NewLine();
        Printer.WriteTableLine(QStringLiteral("a|b"));
    });
    const auto page = Replay(Printer.GetPages(1));
    // The cell's top lies the external leading (4) above the text: y = 150 + 50 - 4.
    const std::vector<QLineF> expected = {
        {225, 196, 225, 246}, {525, 196, 525, 246}, {225, 196, 525, 196}, // sides and top
        {225, 246, 525, 246}, {225, 196, 225, 246}, {525, 196, 525, 246}, // bottom and sides again
    };
    EXPECT_EQ(page->AllLines(), expected);
    EXPECT_NE(page->findText("b"), nullptr) << "a column without borders still prints";
}

TEST_F(PagePrinterTest, RecordsWhatIsDrawnOnTheCanvas)
{
    Document([&] {
        // Canvas coordinates start at the printable corner, not at the margins, so the line is
        // recorded at (0, 0) as given.
        Printer.Canvas().drawLine(0, 0, 100, 0);
        Printer.NewPage();
        // NewPage moves the canvas on to the new page, so this line must not show up on the first.
        Printer.Canvas().drawLine(0, 0, 0, 100);
    });
    ASSERT_EQ(Printer.PageCount(), 2);
    EXPECT_EQ(Replay(Printer.GetPages(1))->AllLines(), std::vector<QLineF>({{0, 0, 100, 0}}));
    EXPECT_EQ(Replay(Printer.GetPages(2))->AllLines(), std::vector<QLineF>({{0, 0, 0, 100}}));
    EXPECT_EQ(Printer.PageNumber(), 2);
    // Pages count from 1. After Clear even page 1 is out of range and has to throw.
    Printer.Clear();
    EXPECT_EQ(Printer.PageCount(), 0);
    EXPECT_THROW(Printer.GetPages(1), EPagePrinter);
}

TEST_F(PagePrinterTest, WritesTheSameCallsToATextFile)
{
    TenCharactersWide();
    // Recorded as a page before printing to a file is turned on, so the last check can tell that
    // the file's document leaves it alone.
    Document([&] { Printer.WriteLine(QStringLiteral("kept page")); });
    const QString path = Folder.filePath(QStringLiteral("sheet.txt"));
    Printer.setPrintToFile(true);
    // The spaces around the name are dropped; the file is read back below by the bare path.
    Printer.setFileName(QStringLiteral(" ") + path + QStringLiteral(" "));
    Printer.setHeader(QStringLiteral("Head|{$PAGE}"));
    Printer.setHeaderFormat(QStringLiteral("<0.5|>0.5"));
    Document([&] {
        EXPECT_TRUE(Printer.Printing());
        Printer.WriteLine(QStringLiteral("Grüße"));
        Printer.WriteLineAligned(taRightJustify, QStringLiteral("R"));
        // Two writes share one line in the file, which ends only at NewLine.
        Printer.Write(QStringLiteral("ab"));
        Printer.Write(QStringLiteral("cd"));
        Printer.NewLine();
        // A page break becomes a form feed on a line of its own, followed by the header with the
        // next page number.
        Printer.NewPage();
        Printer.setTableFormat(QStringLiteral("<0.5|^0.5"));
        Printer.WriteTableLine(QStringLiteral("x|y"));
    });
    EXPECT_FALSE(Printer.Printing());
    // Columns are 150 pixels (five spaces) wide with a 6-pixel inset; the right-aligned line has nine
    // spaces before it. Every line ends once, however it was written.
    EXPECT_EQ(QString::fromUtf8(ReadAll(path)), QStringLiteral("Head   1\n"
                                                               "Grüße\n"
                                                               "         R\n"
                                                               "abcd\n"
                                                               "\f\n"
                                                               "Head   2\n"
                                                               "x     y  \n"));
    EXPECT_EQ(Printer.PageCount(), 1) << "the pages of the last document stay";
}

TEST_F(PagePrinterTest, KeepsTheOldTextFileWhenWritingFails)
{
    const QString path = Folder.filePath(QStringLiteral("sheet.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old sheet\n");
    }
    Printer.setPrintToFile(true);
    Printer.setFileName(path);
    {
        // Each line takes 27 bytes with its line end, so the third already passes 64. The limit
        // ends with the block, before the file is read back.
        const TFileSizeLimit limit(64);
        Printer.BeginDoc();
        EXPECT_THROW(for (int i = 0; i < 20; ++i)
                         Printer.WriteLine(QStringLiteral("a line that fills the file")),
                     EInOutError);
        // The error must come up again here, or a caller that ignored the failed lines would take
        // the document for complete.
        EXPECT_THROW(Printer.EndDoc(), EInOutError) << "the failed write is remembered";
    }
    // The old text survives whole, so new output must not replace it before the document has ended
    // without an error.
    EXPECT_EQ(ReadAll(path), "old sheet\n");

    Printer.setFileName(QString());
    // The missing name is reported at the start, and the failed BeginDoc must not leave a document
    // open.
    EXPECT_THROW(Printer.BeginDoc(), EInOutError) << "no file name";
    EXPECT_FALSE(Printer.Printing());
}

} // namespace
