/*
 * Checks the grid of pages a drawer builds during a pass, the cache that limits how many of them
 * stay active, and the list of painted pages in reading order. Asking for a place creates its page
 * and widens the grid, while activating a page also moves it to the front of the cache. The cache
 * works by recency, so the order of activations in these tests decides the results.
 */
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportengine_pagegrid.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

namespace {

TEST(PageGrid, GrowsToTheFurthestPlaceAndClearsToNothing)
{
    auto drawer = TTestDrawer::Printer(100, 100);
    drawer->start();
    // Column 3 and row 1 count from zero, so the grid becomes 4 by 2. Only two pages exist in it:
    // this one and the one at (0, 0) made by start().
    drawer->pageAt(3, 1);
    TJarnReportPages &grid = drawer->PageGrid();
    EXPECT_EQ(std::make_pair(grid.PagesWide(), grid.PagesLong()), std::make_pair(4, 2));
    // An empty place inside the grid and a place outside it both give null, and looking creates no
    // page.
    EXPECT_EQ(grid.getPage(2, 1), nullptr);
    EXPECT_EQ(grid.getPage(7, 7), nullptr);
    EXPECT_EQ(grid.PageCount(), 2);
    grid.Clear();
    EXPECT_EQ(std::make_pair(grid.PagesWide(), grid.PagesLong()), std::make_pair(0, 0));
    EXPECT_EQ(grid.PageCacher().Count(), 0);
}

TEST(PageCache, RefusesAPageItDoesNotHold)
{
    auto drawer = TTestDrawer::Printer(100, 100);
    drawer->start();
    // Built directly and not through the drawer, so it never entered the cache.
    TJarnReportPrinterPage stranger(drawer->referenceDevice(), crmDrawing, TJarnReportWatermarks(),
                                    TJarnReportPrinterPageLayout());
    try {
        drawer->activatePage(&stranger);
        ADD_FAILURE();
    } catch (const EPageCacheError &e) {
        EXPECT_EQ(e.Message(), "This page is not in the cache.");
    }
}

TEST(PageCache, StylesAPageOnlyWhenItWasNotTheMostRecent)
{
    auto drawer = TTestDrawer::Printer(100, 100);
    drawer->start();
    TJarnReportPage *first = drawer->activatePageAt(0, 0);
    TJarnReportPage *second = drawer->activatePageAt(0, 1);
    drawer->State().Style = drawer->StyleSet().getStyle(1); // 16 points
    // Already at the front, so activating it changes nothing and it keeps the 8 points of the
    // earlier style. The first page has fallen behind and takes the 16 points when it returns to
    // the front.
    drawer->activatePage(second);
    EXPECT_EQ(second->Font().Size, 8) << "the most recent page is not styled again";
    drawer->activatePage(first);
    EXPECT_EQ(first->Font().Size, 16);
    EXPECT_EQ(drawer->PageGrid().PageCacher().getByIndex(0), first);
}

TEST(PageCache, KeepsOnlyTheMostRecentPagesActive)
{
    auto drawer = TTestDrawer::Printer(100, 100);
    drawer->start();
    TJarnReportPageCacher &cache = drawer->PageGrid().PageCacher();
    EXPECT_EQ(cache.MaxCacheSize(), 1024);
    cache.setMaxCacheSize(2);
    EXPECT_EQ(cache.MaxCacheSize(), 1024) << "below 3 is ignored";
    cache.setMaxCacheSize(3);
    EXPECT_EQ(cache.MaxCacheSize(), 3);

    std::vector<TJarnReportPage *> pages;
    for (int row = 0; row < 5; ++row)
        pages.push_back(drawer->activatePageAt(0, row));
    // Reads the state from the pages themselves, so the test sees what the cache did to them and
    // not only what it lists.
    const auto active = [&] {
        std::vector<bool> result;
        for (TJarnReportPage *page : pages)
            result.push_back(page->PageMode() == crpmCanvasActive);
        return result;
    };
    EXPECT_EQ(active(), (std::vector<bool>{false, false, true, true, true}));
    // With room for three, the pages stand in the order 4, 3, 2. Bringing 0 to the front pushes
    // out 2, the one used longest ago.
    drawer->activatePage(pages[0]);
    EXPECT_EQ(active(), (std::vector<bool>{true, false, false, true, true}));
    cache.setMaxCacheSize(4);
    drawer->activatePage(pages[1]);
    EXPECT_EQ(active(), (std::vector<bool>{true, true, false, true, true}));
    cache.setMaxCacheSize(3);
    // Lowering the limit takes effect at once, without another activation: of 1, 0, 4, 3 the last
    // is dropped.
    EXPECT_EQ(active(), (std::vector<bool>{true, true, false, false, true}));
    cache.DeactivateAll();
    EXPECT_EQ(active(), (std::vector<bool>(5, false)));
}

TEST(PageGrid, RefusesAPassThatMakesAnAbsurdNumberOfPages)
{
    auto drawer = TTestDrawer::Screen(10, 10);
    drawer->start(crmMeasuring);
    // Starts at 1 because start() has already made the page at column 0. The loop thus ends
    // exactly at the limit, which is still allowed, and the next new page is the first to be
    // refused.
    for (int column = 1; column < TJarnReportPages::MaxPagesPerPass; ++column)
        drawer->pageAt(column, 0);
    EXPECT_EQ(drawer->PageGrid().PageCount(), TJarnReportPages::MaxPagesPerPass);
    try {
        drawer->pageAt(0, 1);
        ADD_FAILURE();
    } catch (const EOutOfMemory &e) {
        EXPECT_EQ(e.Message(), "This report contains something that is split across a very large number of "
                               "pages. This is causing Telvo problems so it is refusing to carry on.");
    }
    // The next pass starts from an empty grid.
    drawer->start(crmMeasuring);
    EXPECT_EQ(drawer->PageGrid().PageCount(), 1);
}

TEST(SequentialPages, ArePaintedPagesRowByRow)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    TJarnReportDocument document;
    // The three cells land on pages (1, 0), (0, 1) and (1, 1). Going column by column would list
    // (0, 1) first, so the expected order proves that rows come first.
    AddFixedCell(document, 100, 100, crpBelow, crpPageRight);
    AddFixedCell(document, 100, 100, crpBelow, crpPageDown | crpLeftOfReport);
    AddFixedCell(document, 100, 100, crpRight, crpPageRight);
    drawer->layOut(document);
    // Page (0, 0) holds nothing.
    ASSERT_EQ(drawer->SequentialPageCount(), 3);
    EXPECT_EQ(drawer->getSequentialPage(0), drawer->getPage(1, 0));
    EXPECT_EQ(drawer->getSequentialPage(1), drawer->getPage(0, 1));
    EXPECT_EQ(drawer->getSequentialPage(2), drawer->getPage(1, 1));
    // Runs on the drawer that has just painted three pages, so the zero also shows that the
    // earlier list was discarded.
    drawer->layOut(document, crmMeasuring);
    EXPECT_EQ(drawer->SequentialPageCount(), 0) << "measuring paints nothing";
}

} // namespace
