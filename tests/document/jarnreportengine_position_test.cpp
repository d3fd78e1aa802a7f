/*
 * Checks the position that walks over a report's pages: moving across page edges, explicit page
 * changes, centring, spacings and bitmap scaling. A position belongs to a drawer and combines a
 * page column and row with a point on that page. The drawer supplies the pages, style, resolution
 * and watermarks, so the tests start it before they use a position. Expected places are mostly
 * written as one TPlace, which compares page and point together.
 */
#include "document/jarnreportengine_exceptions.h"
#include "document/jarnreportengine_position.h"
#include "testdrawer.h"

#include <gtest/gtest.h>

namespace {

// Two places are equal only if all four numbers agree, which the defaulted comparison provides.
// The stream operator below lets gtest print a mismatch readably.
struct TPlace
{
    int PageX, PageY, X, Y;
    bool operator==(const TPlace &) const = default;
};

std::ostream &operator<<(std::ostream &out, const TPlace &p)
{
    return out << "page (" << p.PageX << ", " << p.PageY << ") at (" << p.X << ", " << p.Y << ")";
}

TPlace PlaceOf(const TJarnReportPosition &p)
{
    return {p.PageX(), p.PageY(), p.X(), p.Y()};
}

TEST(PositionMove, CrossesPagesBothWays)
{
    const struct
    {
        const char *Name;
        TPlace From;
        int Dx, Dy;
        // A move carries what exceeds the page over to the next one: on 1000-pixel pages 900 + 250
        // = 1150 becomes column 1, x 150. Backwards, 100 - 250 = -150 becomes 850 on the previous
        // column. Landing exactly on 1000 does not change the page, and before the first page the
        // coordinate stops at 0.
        TPlace To;
    } cases[] = {
        {"right onto the next page column", {0, 0, 900, 0}, 250, 0, {1, 0, 150, 0}},
        {"left back onto the previous column", {1, 0, 100, 0}, -250, 0, {0, 0, 850, 0}},
        {"left from the first column stops at its edge", {0, 0, 100, 0}, -250, 0, {0, 0, 0, 0}},
        {"right over two page columns", {0, 0, 0, 0}, 2100, 0, {2, 0, 100, 0}},
        {"up to the edge stays on the page", {0, 0, 900, 0}, 100, 0, {0, 0, 1000, 0}},
        {"down onto the next page row", {0, 0, 0, 950}, 0, 60, {0, 1, 0, 10}},
        {"up back onto the previous row", {0, 1, 0, 10}, 0, -60, {0, 0, 0, 950}},
        {"up from the first row stops at its top", {0, 0, 0, 10}, 0, -60, {0, 0, 0, 0}},
        {"both at once", {0, 0, 990, 990}, 20, 20, {1, 1, 10, 10}},
    };
    for (const auto &c : cases) {
        // A fresh drawer for each case, so that pages made by one move cannot influence the next.
        auto drawer = TTestDrawer::Printer(1000, 1000);
        drawer->start();
        TJarnReportPosition p(drawer.get(), c.From.PageX, c.From.PageY, c.From.X, c.From.Y);
        p.move(c.Dx, c.Dy);
        EXPECT_EQ(PlaceOf(p), c.To) << c.Name;
        // The position must point at the very page the drawer holds for that column and row, not
        // merely carry the right numbers.
        EXPECT_EQ(p.Page(), drawer->getPage(c.To.PageX, c.To.PageY)) << c.Name;
    }
}

TEST(PositionMove, NeverLeavesAScreenPage)
{
    auto drawer = TTestDrawer::Screen(500, 500);
    TJarnReportPosition p = drawer->start();
    // Far beyond 500 by 500, the coordinates simply grow and no second page is made.
    p.move(5000, 7000);
    EXPECT_EQ(PlaceOf(p), (TPlace{0, 0, 5000, 7000}));
    EXPECT_EQ(drawer->PageGrid().PageCount(), 1);
}

TEST(PositionPages, RefuseToGoBeforeTheFirstPage)
{
    auto drawer = TTestDrawer::Printer(1000, 800);
    TJarnReportPosition p = drawer->start();
    try {
        p.pageUp();
        ADD_FAILURE();
    } catch (const EBeforeFirstPage &e) {
        EXPECT_EQ(e.Message(), "Illegal attemp to acces a page before the first one.");
    }
    try {
        p.pageLeft();
        ADD_FAILURE();
    } catch (const EBeforeFirstPage &e) {
        EXPECT_EQ(e.Message(), "Illegal attempt to access a page before the first one.");
    }
    p.pageDown(false);
    p.pageRight(false);
    // Going back lands at the far edge of the earlier page: up sets y to the page height of 800,
    // left sets x to the width of 1000. The other coordinate stays as it was.
    p.pageUp();
    EXPECT_EQ(PlaceOf(p), (TPlace{1, 0, 0, 800}));
    p.pageLeft();
    EXPECT_EQ(PlaceOf(p), (TPlace{0, 0, 1000, 800}));
    p.pageDown(false);
    p.pageRight(false);
    p.setX(300);
    // Returns to the first page column and to x 0 but keeps the page row, here row 1.
    p.reportLeft(false);
    EXPECT_EQ(PlaceOf(p), (TPlace{0, 1, 0, 0}));
}

TEST(PositionCentring, CentresInTheRestOfThePageWhenItFits)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    drawer->start();
    TJarnReportPosition p(drawer.get(), 0, 0, 100, 900);
    // Centres in what remains to the right of x, not on the whole page: 100 + (900 - 400) / 2 =
    // 350. From there 650 pixels remain, too few for the 700 asked next.
    p.CenterWidth(400);
    EXPECT_EQ(p.X(), 350);
    p.CenterWidth(700);
    EXPECT_EQ(p.X(), 350) << "does not fit: unchanged";
    p.LeftIfDown(50);
    EXPECT_EQ(p.X(), 350) << "fits below";
    // 900 + 200 passes the page height of 1000, so the item would go to the next page and x
    // returns to the left edge.
    p.LeftIfDown(200);
    EXPECT_EQ(p.X(), 0);
    // The item does not fit below, so the position moves to the next page and centres there: (1000
    // - 200) / 2 = 400.
    p.CenterHeightIfDown(200);
    EXPECT_EQ(PlaceOf(p), (TPlace{0, 1, 0, 400}));
    p.setY(100);
    // 900 pixels remain below 100, and (900 - 301) / 2 = 299.5 loses its half.
    p.Centerheight(301);
    EXPECT_EQ(p.Y(), 100 + 299);
}

TEST(PositionSpacings, AreTheStylesTenthsOfAMillimetreInPagePixels)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, 96);
    const TJarnReportPosition p = drawer->start();
    drawer->State().Style.Spacings = TJarnReportSpacings{25, 20, 50, 0};
    // 96 / 2.54 pixels per centimetre: 2.5 mm is 9.45 pixels, 2 mm 7.56 and 5 mm 18.9.
    EXPECT_EQ(p.LeftSpacing(), 9);
    EXPECT_EQ(p.RightSpacing(), 8);
    EXPECT_EQ(p.AboveSpacing(), 19);
    EXPECT_EQ(p.BelowSpacing(), 0);
    // The percentage is taken of the page width first, then the left and right spacings are
    // subtracted: 500 - 9 - 8 = 483.
    EXPECT_EQ(p.percentageWidth(0.5), 500 - 9 - 8);

    // A page not drawn on yet knows its resolution too.
    TJarnReportPosition below = p;
    below.pageDown(false);
    EXPECT_EQ(below.Page()->PageMode(), crpmMetafileNil);
    EXPECT_EQ(below.AboveSpacing(), 19);
}

TEST(PositionScaling, ScalesBitmapsOnlyWhenTheDrawerAsks)
{
    auto drawer = TTestDrawer::Printer(1000, 1000, 600);
    const TJarnReportPosition p = drawer->start();
    drawer->setPixPerInch(96, 96);
    // Setting a reference resolution alone changes nothing; scaling by 600 / 96 starts once the
    // drawer is told to scale.
    EXPECT_EQ(p.ScaleWidth(96), 96);
    drawer->setScaleToPixPerInch(true);
    EXPECT_EQ(p.ScaleWidth(96), 600);
    EXPECT_EQ(p.ScaleHeight(10), 62) << "62.5 to the even neighbour";
    EXPECT_EQ(p.UnScaleWidth(600), 96);
    drawer->setPixPerInch(0, 0);
    EXPECT_EQ(p.ScaleWidth(96), 96) << "no reference resolution";
}

TEST(PositionSectionBreak, EndsTheWatermarks)
{
    auto drawer = TTestDrawer::Printer(1000, 1000);
    TJarnReportPosition p = drawer->start();
    QImage bitmap(30, 20, QImage::Format_RGB32);
    bitmap.fill(Qt::gray);
    drawer->setWatermarks(p, {bitmap});
    // The argument tells whether a section ends: with false the watermarks carry over to the new
    // page, with true they are dropped from the drawer and the new page.
    p.pageDown(false);
    EXPECT_EQ(p.Page()->Watermarks().Count(), 1) << "a page made while watermarks are set gets them";
    p.pageDown(true);
    EXPECT_EQ(drawer->Watermarks().Count(), 0);
    EXPECT_EQ(p.Page()->Watermarks().Count(), 0);
}

} // namespace
