/*
 * Checks the drawer that lays a report out for the screen, where pages take the size of their
 * content. A document is normally run twice, first to measure and then to draw, and only the
 * second run leaves pages. Layout errors go to the sink and end the pass. Fixed cells are used as
 * content so that page sizes can be added up by hand.
 */
#include "document/jarnreportcommands.h"
#include "document/jarnreportdrawingobjects.h"
#include "document/jarnreportengine_screendrawer.h"
#include "document/jarnreportstyles.h"
#include "support/qtprinters.h"
#include "support/recordingsink.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

namespace {

struct TScreenReport
{
    TRecordingSink Sink;
    TJarnReportStyleDefault Style;
    // The 500 by 500 given here is only a starting size and does not show in the finished pages.
    TJarnReportScreenDrawer Drawer{TJarnReportReferenceDevice{96, 96, &FixedMeasurer()}, 500, 500, Sink};
    TJarnReportDocument Document;
};

TEST(ScreenDrawer, MeasuresThenMakesEachPageAsLargeAsItsContent)
{
    TScreenReport r;
    AddFixedCell(r.Document, 120, 40);
    AddFixedCell(r.Document, 80, 30);
    AddFixedCell(r.Document, 60, 10, crpBelow, crpPageDown);
    r.Drawer.MeasureDocument(r.Document, &r.Style);
    EXPECT_EQ(r.Drawer.SequentialPageCount(), 0) << "a measuring pass paints nothing";
    r.Drawer.DrawDocument(r.Document, &r.Style);
    ASSERT_EQ(r.Drawer.SequentialPageCount(), 2);
    // The widest cell sets the width, 120, and the stacked heights add up to 40 + 30 = 70.
    EXPECT_EQ(r.Drawer.getSequentialScreenPage(0)->Content().Size(), QSize(120, 70));
    EXPECT_EQ(r.Drawer.getScreenPage(0, 1)->Content().Size(), QSize(60, 10));
    // The arguments are column and row. A place without a page answers null, so callers have to
    // check.
    EXPECT_EQ(r.Drawer.getScreenPage(1, 0), nullptr);
    EXPECT_TRUE(r.Sink.Messages.isEmpty());
}

TEST(ScreenDrawer, StampsTheWatermarkOnceAfterDrawing)
{
    TScreenReport r;
    QImage bitmap(40, 20, QImage::Format_RGB32);
    bitmap.fill(Qt::gray);
    AddSetWatermark(r.Document, {bitmap});
    AddFixedCell(r.Document, 120, 40);
    r.Drawer.MeasureDocument(r.Document, &r.Style);
    r.Drawer.DrawDocument(r.Document, &r.Style);
    const std::vector<TJarnReportPageSegment> &segments = r.Drawer.getSequentialPage(0)->Content().Segments();
    const auto graphics = std::count_if(segments.begin(), segments.end(),
                                        [](const TJarnReportPageSegment &s) { return s.Graphic != nullptr; });
    // Although the document is run twice, the bitmap is recorded once, and as the last segment it
    // lies above the cell.
    EXPECT_EQ(graphics, 1);
    EXPECT_NE(segments.back().Graphic, nullptr) << "over everything drawn";
}

TEST(ScreenDrawer, ReportsAFailedLayoutAndKeepsThePagesMadeSoFar)
{
    TScreenReport r;
    AddFixedCell(r.Document, 120, 40);
    AddSetStyle(r.Document, 99);
    AddFixedCell(r.Document, 80, 30);
    r.Drawer.MeasureDocument(r.Document, &r.Style);
    r.Drawer.DrawDocument(r.Document, &r.Style);
    EXPECT_TRUE(r.Drawer.LayoutFailed());
    EXPECT_EQ(r.Drawer.SequentialPageCount(), 1);
    // The pass stopped at the unknown style, so the 80 by 30 cell after it is missing; with it the
    // page would be 70 high.
    EXPECT_EQ(r.Drawer.getSequentialScreenPage(0)->Content().Size(), QSize(120, 40));
    ASSERT_EQ(r.Sink.Messages.size(), 2) << "once per pass";
    EXPECT_EQ(r.Sink.Messages[1],
              "Unexpected error when drawing the report: Error returned: \"List index out of bounds (99)\"");

    r.Document.Clear();
    AddFixedCell(r.Document, 10, 10);
    // The failure belongs to one pass: drawing a sound document clears it, here without a
    // measuring pass before.
    r.Drawer.DrawDocument(r.Document, &r.Style);
    EXPECT_FALSE(r.Drawer.LayoutFailed()) << "until the next pass";
}

TEST(ScreenDrawer, SizesControlsForTheScreensResolution)
{
    TRecordingSink sink;
    const TJarnReportScreenDrawer at96(TJarnReportReferenceDevice{96, 96, &FixedMeasurer()}, 500, 500, sink);
    const TJarnReportScreenDrawer at120(TJarnReportReferenceDevice{120, 120, &FixedMeasurer()}, 500, 500,
                                        sink);
    EXPECT_EQ(at96.SizeWinControl(75), 75);
    // Dividing first in whole numbers would give 120 / 96 = 1 and leave the control at 75.
    EXPECT_EQ(at120.SizeWinControl(75), 93)
        << "75 x 120 / 96 = 93.75, multiplied first, the fraction dropped";
    EXPECT_TRUE(at96.fixedPixelsPerInchH());
}

} // namespace
