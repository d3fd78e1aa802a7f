/*
 * Checks the drawer that lays a report out on printer pages and prints them, using a PDF writer as
 * the printer. Laying out measures header and footer, places the body between them within the
 * margins, and keeps the finished pages until they are printed or discarded. Problems in the
 * layout or with the printer go to a recording sink, while impossible margins are thrown. Print
 * works on the pages of the last layout, so a test must draw first. Whether a job began is read
 * from the size of the output buffer.
 */
#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportengine_printerdrawer.h"
#include "document/jarnreportstyles.h"
#include "document/printtarget.h"
#include "support/qtprinters.h"
#include "support/recordingsink.h"
#include "testdrawer.h"

#include <QBuffer>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Paper of 600 x 800 points at 72 dpi: printer pixels are points. Text has the fixed metrics.
struct TPrinterReport
{
    QBuffer Output;
    QPdfWriter Writer{&Output};
    TPrintTarget Target{Writer};
    TRecordingSink Sink;
    TJarnReportStyleDefault Style;
    TJarnReportPrinterDrawer Drawer{Target, Sink, &FixedMeasurer()};
    TJarnReportDocument Document;

    explicit TPrinterReport(QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        // The buffer has to be open for writing before anything is printed. It stays empty until a
        // job starts, which the tests use to prove that nothing was printed.
        Output.open(QIODevice::WriteOnly);
        Writer.setResolution(72);
        Writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(600, 800), QPageSize::Point), orientation, QMarginsF()));
    }
    // Margins in points.
    void draw(QMarginsF margins = {10, 20, 30, 40})
    {
        Drawer.DrawDocument(
            Document, &Style,
            QPageLayout(Writer.pageLayout().pageSize(), QPageLayout::Portrait, margins, QPageLayout::Point));
    }
};

// Puts the paragraph below the previous one; a modifier such as crpPageDown sends it to a new page
// instead.
void AddText(TJarnReportDocumentObjectList &list, const QString &text,
             TJarnReportChangePositionTypes modifiers = {})
{
    AddParagraph(list, text, 100, cmtRmg, crpBelow, modifiers, true, true);
}

TEST(PrinterDrawer, TakesMarginsFromThePageSetUpHalfToEvenAndPaperFromTheTarget)
{
    const struct
    {
        QMarginsF Margins;
        QPageLayout::Unit Unit;
        QMargins Pixels;
    } cases[] = {
        {{2.5, 1.5, 0.5, 3.5}, QPageLayout::Point, {2, 2, 0, 4}},
        {{25.4, 12.7, 0, 50.8}, QPageLayout::Millimeter, {72, 36, 0, 144}},
        {{1, 0.25, 0.5, 2}, QPageLayout::Inch, {72, 18, 36, 144}},
    };
    for (const auto &c : cases) {
        TPrinterReport r;
        AddText(r.Document, QStringLiteral("body"));
        // The set-up names A4 on purpose: its margins are used, but the page sizes checked below
        // are those of the target's 600 by 800 paper.
        r.Drawer.DrawDocument(
            r.Document, &r.Style,
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, c.Margins, c.Unit));
        EXPECT_EQ(QMargins(r.Drawer.PageMarginLeft(), r.Drawer.PageMarginTop(), r.Drawer.PageMarginRight(),
                           r.Drawer.PageMarginBottom()),
                  c.Pixels);
    }
    TPrinterReport landscape(QPageLayout::Landscape);
    AddText(landscape.Document, QStringLiteral("body"));
    landscape.draw();
    // The size asked for in either orientation is the same paper turned round, even though this
    // target is landscape.
    EXPECT_EQ(landscape.Drawer.PageSize(poPortrait), QSize(600, 800));
    EXPECT_EQ(landscape.Drawer.PageSize(poLandscape), QSize(800, 600));
    EXPECT_EQ(landscape.Drawer.getPrinterSequentialPage(0)->Orientation(), poLandscape)
        << "the body starts in the target's orientation";
}

TEST(PrinterDrawer, MeasuresHeaderAndFooterAndPlacesTheBodyBetweenThem)
{
    TPrinterReport r;
    AddSetStyle(r.Document.Header(), 16);
    AddText(r.Document.Header(), QStringLiteral("Telvo report"));
    // As the reports' footers: its above spacing applies at the top of a page too, where the footer is
    // measured, so it comes out the same at the bottom, where it is drawn.
    AddSetStyle(r.Document.Footer(), 25);
    AddText(r.Document.Footer(), QStringLiteral("Page {$PG} of {$PGC}"));
    AddText(r.Document.Footer(), QStringLiteral("Printed {$DATE}"));
    AddSetStyle(r.Document, 16);
    AddText(r.Document, QStringLiteral("Body of page {$PG}"));
    AddText(r.Document, QStringLiteral("Second page"), crpPageDown);
    r.draw();

    EXPECT_EQ(r.Drawer.HeaderHeight(poPortrait), 20);
    // Style 25 leaves 20 tenths of a millimetre above each line: 6 pixels at 72 dpi.
    EXPECT_EQ(r.Drawer.FooterHeight(poPortrait), 52);
    EXPECT_EQ(r.Drawer.FooterHeight(poLandscape), 52);
    EXPECT_EQ(r.Drawer.getDrawablePageSize(r.Document, &r.Style,
                                           QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                       QMarginsF(10, 20, 30, 40), QPageLayout::Point)),
              QSize(600 - 10 - 30, 800 - 20 - 40 - 20 - 52));

    // Drawn again because asking for the drawable size discards the pages of the previous layout.
    r.draw();
    ASSERT_EQ(r.Drawer.SequentialPageCount(), 2);
    const TJarnReportPrinterPage &first = *r.Drawer.getPrinterSequentialPage(0);
    EXPECT_EQ(first.Content().Size(), QSize(560, 740)) << "the whole area inside the margins";
    const QStringList pages = DumpPages(r.Drawer);
    const QString today = ExpandDateTimeFields(QStringLiteral("{$DATE}"), Now());
    EXPECT_TRUE(pages.contains("1 text 0 0 120 20 Telvo report"));
    // The inner height is 800 - 20 - 40 = 740, so the footer begins at 740 - 52 = 688. Its first
    // line stands 6 pixels lower at 694, and the second at 694 + 20 + 6 = 720. The width follows
    // from the expanded text: 11 characters, 110 pixels.
    EXPECT_TRUE(pages.contains("1 text 0 694 110 20 Page 1 of 2")) << "at the inner height less the footer's";
    EXPECT_TRUE(pages.contains("1 text 0 720 180 20 Printed " + today));
    // Fields are replaced in header and footer but not in the body. The body starts at 20,
    // directly under the header.
    EXPECT_TRUE(pages.contains("1 text 0 20 180 20 Body of page {$PG}")) << "the body keeps its page fields";
    EXPECT_TRUE(pages.contains("2 text 0 694 110 20 Page 2 of 2"));
}

TEST(PrinterDrawer, RefusesMarginsThatLeaveNoRoomAndThenHasNothingToPrint)
{
    TPrinterReport r;
    AddText(r.Document.Header(), QStringLiteral("header"));
    AddText(r.Document, QStringLiteral("body"));
    // A good layout comes first, so that the refused one can be seen to take its pages away.
    r.draw();
    ASSERT_EQ(r.Drawer.SequentialPageCount(), 1);
    const auto margins = [&r](QMarginsF m) { r.draw(m); };
    // 390 + 390 + a 20-pixel header fill the 800-pixel page exactly.
    EXPECT_THROW(margins({0, 390, 0, 390}), EInvalidPageMargins);
    EXPECT_EQ(r.Drawer.SequentialPageCount(), 0);
    EXPECT_FALSE(r.Drawer.Print(false, -1, -1, 1, false, false));
    // The width is limited likewise: 300 + 300 uses up all 600 pixels. The last call leaves a
    // single pixel each way, 600 - 599 and 800 - 779 - 20, and is accepted.
    EXPECT_THROW(margins({300, 0, 300, 0}), EInvalidPageMargins);
    EXPECT_NO_THROW(margins({299, 389, 300, 390}));
}

TEST(PrinterDrawer, GivesPagesAfterAnOrientationCommandTheirOwnPaperAndBands)
{
    TPrinterReport r;
    AddText(r.Document.Header(), QStringLiteral("header"));
    AddText(r.Document, QStringLiteral("portrait"));
    // The command stands ahead of the text that starts the second page, so that page is made in
    // landscape, with its size turned to 800 by 600 and a header measured for that orientation.
    AddSetOrientation(r.Document, poLandscape);
    AddText(r.Document, QStringLiteral("landscape"), crpPageDown);
    r.draw({0, 0, 0, 0});
    ASSERT_EQ(r.Drawer.SequentialPageCount(), 2);
    const TJarnReportPrinterPage &landscape = *r.Drawer.getPrinterSequentialPage(1);
    EXPECT_EQ(landscape.Orientation(), poLandscape);
    EXPECT_EQ(landscape.Content().Size(), QSize(800, 600));
    EXPECT_EQ(landscape.HeaderHeight(), 20);
}

TEST(PrinterDrawer, ReportsAFailedLayoutAndPrintsNothing)
{
    TPrinterReport r;
    AddText(r.Document, QStringLiteral("body"));
    // No style has this index. The lookup fails during layout, and the drawer reports it to the
    // sink and remembers the failure instead of letting the exception out.
    AddSetStyle(r.Document, 99);
    r.draw();
    EXPECT_TRUE(r.Drawer.LayoutFailed());
    ASSERT_EQ(r.Sink.Messages.size(), 1);
    EXPECT_EQ(r.Sink.Messages[0],
              "Unexpected error when drawing the report: Error returned: \"List index out of bounds (99)\"");
    // Pages of a failed layout are not printed, even when all pages are asked for with -1, -1.
    EXPECT_FALSE(r.Drawer.Print(false, -1, -1, 1, false, false));
    EXPECT_EQ(r.Output.size(), 0) << "no job was started";
}

// The pages stand for the document while neither the page set-up nor the target's resolution, paper and
// orientation changed; a layout that failed, threw or was discarded stands for nothing.
TEST(PrinterDrawer, KnowsWhetherItsPagesAreTheLayoutForThePageSetUpAndTheTargetAsTheyAre)
{
    // Equal to the set-up that draw() builds from its default margins, so LaidOut can recognise
    // it.
    const QPageLayout setUp(QPageSize(QSizeF(600, 800), QPageSize::Point), QPageLayout::Portrait,
                            QMarginsF(10, 20, 30, 40), QPageLayout::Point);
    TPrinterReport r;
    AddText(r.Document, QStringLiteral("body"));
    EXPECT_FALSE(r.Drawer.LaidOut(r.Document, &r.Style, setUp)) << "before any layout";
    r.draw();
    EXPECT_TRUE(r.Drawer.LaidOut(r.Document, &r.Style, setUp));
    TJarnReportDocument other;
    EXPECT_FALSE(r.Drawer.LaidOut(other, &r.Style, setUp));
    EXPECT_FALSE(r.Drawer.LaidOut(r.Document, nullptr, setUp));
    QPageLayout wider = setUp;
    // A single point more on the left is enough to make the pages stale.
    wider.setMargins(QMarginsF(11, 20, 30, 40));
    EXPECT_FALSE(r.Drawer.LaidOut(r.Document, &r.Style, wider));

    const std::pair<const char *, std::function<void(QPdfWriter &)>> targetChanges[] = {
        {"resolution", [](QPdfWriter &writer) { writer.setResolution(96); }},
        {"paper",
         [](QPdfWriter &writer) { writer.setPageSize(QPageSize(QSizeF(600, 900), QPageSize::Point)); }},
        {"orientation", [](QPdfWriter &writer) { writer.setPageOrientation(QPageLayout::Landscape); }},
    };
    for (const auto &[name, change] : targetChanges) {
        SCOPED_TRACE(name);
        // A new report for each change, so that resolution, paper and orientation are each tested
        // alone. The change is made after the layout and is noticed although the set-up passed in
        // is the same.
        TPrinterReport changed;
        AddText(changed.Document, QStringLiteral("body"));
        changed.draw();
        change(changed.Writer);
        EXPECT_FALSE(changed.Drawer.LaidOut(changed.Document, &changed.Style, setUp));
    }

    (void)r.Drawer.getDrawablePageSize(r.Document, &r.Style, setUp);
    EXPECT_FALSE(r.Drawer.LaidOut(r.Document, &r.Style, setUp)) << "its pages discarded";
    AddSetStyle(r.Document, 99);
    r.draw();
    ASSERT_TRUE(r.Drawer.LayoutFailed());
    EXPECT_FALSE(r.Drawer.LaidOut(r.Document, &r.Style, setUp)) << "a failed layout";
    TPrinterReport tooWide;
    AddText(tooWide.Document, QStringLiteral("body"));
    // This layout succeeds with the set-up asked about at the end. If the refused one that follows
    // left it on record, LaidOut would wrongly answer yes.
    tooWide.draw();
    EXPECT_THROW(tooWide.draw({300, 0, 300, 0}), EInvalidPageMargins);
    EXPECT_FALSE(tooWide.Drawer.LaidOut(tooWide.Document, &tooWide.Style, setUp)) << "margins refused";
}

// A target that refuses every change of orientation and counts the sheets it starts.
class TStubbornTarget : public TPrintTarget
{
public:
    using TPrintTarget::TPrintTarget;
    bool SetOrientation(QPageLayout::Orientation orientation, QString &reason) override
    {
        // Asking for the orientation already in use is no change and succeeds, so only the
        // landscape page is refused and reported.
        if (orientation == Orientation())
            return true;
        reason = QStringLiteral("the driver said no.");
        return false;
    }
    bool NewPage() override
    {
        // Counts and then lets the base class start the sheet, so printing goes on normally.
        ++NewPages;
        return TPrintTarget::NewPage();
    }
    int NewPages = 0;
};

TEST(PrinterDrawer, ReportsARefusedOrientationAndPrintsOn)
{
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    QPdfWriter writer(&output);
    writer.setResolution(72);
    TStubbornTarget target(writer);
    TRecordingSink sink;
    TJarnReportStyleDefault style;
    TJarnReportPrinterDrawer drawer(target, sink, &FixedMeasurer());
    TJarnReportDocument document;
    AddText(document, QStringLiteral("portrait"));
    AddSetOrientation(document, poLandscape);
    AddText(document, QStringLiteral("landscape"), crpPageDown);
    drawer.DrawDocument(document, &style, QPageLayout());
    ASSERT_TRUE(drawer.Print(true, -1, -1, 2, true, false));
    // Four sheets are printed, but the first comes with the job itself, so only three are started
    // with NewPage.
    EXPECT_EQ(target.NewPages, 3) << "two copies of two pages";
    // The reason given by the target follows the fixed beginning of the message. The refusal does
    // not stop the job: the page is printed in the orientation the target has.
    EXPECT_EQ(sink.Messages, QStringList(2, "ResetDC failed, the driver said no."))
        << "each time page 2 starts";
    EXPECT_TRUE(drawer.PrintSafe());
}

TEST(PrinterDrawer, PrintsNothingForAnEmptyRange)
{
    TPrinterReport r;
    AddText(r.Document, QStringLiteral("one"));
    AddText(r.Document, QStringLiteral("two"), crpPageDown);
    r.draw();
    // The second and third arguments are the first and last page, counted from 1. Starting at 3 of
    // 2 pages, or at 2 and ending at 1, selects nothing and must not start a job.
    EXPECT_FALSE(r.Drawer.Print(false, 3, -1, 1, false, false));
    EXPECT_FALSE(r.Drawer.Print(false, 2, 1, 1, false, false));
    EXPECT_EQ(r.Output.size(), 0);
    // A last page beyond the end is accepted, which leaves page 2 to print.
    EXPECT_TRUE(r.Drawer.Print(false, 2, 99, 1, false, false));
    EXPECT_GT(r.Output.size(), 0);
}

} // namespace
