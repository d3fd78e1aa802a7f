/*
 * Checks how a screen page passes mouse input on to the cells drawn on it, and how it handles
 * controls embedded in a report. The mouse tests draw two cells, call the page's mouse methods and
 * compare a text log, which pins down both the order of the events and their coordinates. The
 * control tests lay out a document holding a fake control that counts its live instances, then
 * place, toggle and free it through the page. The last one shows that such a control takes up no
 * space on a printer page.
 */
#include "document/jarnreportengine_pages.h"
#include "document/jarnreportpositioners.h"
#include "testdrawer.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// Records what the page tells its cells, as "event cell x y".
struct TEventLog
{
    std::vector<std::string> Lines;
    TMouseEvents Events(const std::string &name)
    {
        TMouseEvents events;
        // The callbacks keep a pointer to this log, so the log must outlive the events and stay at
        // its address. Events that carry no point are logged with 0 0, which says nothing about
        // where the mouse was.
        auto note = [this, name](const std::string &what, int x = 0, int y = 0) {
            Lines.push_back(what + " " + name + " " + std::to_string(x) + " " + std::to_string(y));
        };
        events.OnMouseEnter = [note](TJarnReportCell *) { note("enter"); };
        events.OnMouseLeave = [note](TJarnReportCell *) { note("leave"); };
        events.OnClick = [note](TJarnReportCell *) { note("click"); };
        events.OnDblClick = [note](TJarnReportCell *) { note("double"); };
        events.OnMouseMove = [note](TJarnReportCell *, Qt::KeyboardModifiers, int x, int y) {
            note("move", x, y);
        };
        events.OnMouseDown = [note](TJarnReportCell *, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
            note("down", x, y);
        };
        events.OnMouseWheel = [note](TJarnReportCell *, Qt::KeyboardModifiers, int, const QPoint &p,
                                     bool &handled) {
            note("wheel", p.x(), p.y());
            // Lets a test tell from the caller's flag whether the wheel reached a cell.
            handled = true;
        };
        return events;
    }
};

// Two cells drawn on a screen page: A at (10, 10) 50 x 20 and B at (100, 10) 40 x 40.
struct TScreenPageWithCells
{
    std::unique_ptr<TTestDrawer> Drawer = TTestDrawer::Screen(300, 200);
    TFixedCell A{50, 20};
    TFixedCell B{40, 40};
    TEventLog Log;
    // Declared after Log because members are initialised in order of declaration and the callbacks
    // store the address of Log.
    TMouseEvents EventsA = Log.Events("A");
    TMouseEvents EventsB = Log.Events("B");
    TJarnReportScreenPage *Page = nullptr;

    TScreenPageWithCells()
    {
        TJarnReportPosition at = Drawer->start();
        Page = static_cast<TJarnReportScreenPage *>(at.Page());
        A.setMouseEvents(&EventsA);
        B.setMouseEvents(&EventsB);
        at.move(10, 10);
        A.Draw(at, 50, 20);
        // Moves add up: 10 + 90 puts B at x 100, while y stays at 10.
        at.move(90, 0);
        B.Draw(at, 40, 40);
    }
};

TEST(ScreenPageMouse, TellsCellsOfEnteringAndLeavingAndGivesPointsRelativeToThem)
{
    TScreenPageWithCells s;
    // A cell gets the point less its own top left corner: (20, 15) minus (10, 10) is logged as 10
    // 5.
    s.Page->MouseMove(Qt::NoModifier, 20, 15);
    s.Page->MouseMove(Qt::NoModifier, 60, 30); // right and bottom edges count
    s.Page->Click();
    // Goes from A straight to B, so A must be left before B is entered.
    s.Page->MouseMove(Qt::NoModifier, 101, 49);
    s.Page->MouseDown(Qt::LeftButton, Qt::NoModifier, 140, 10);
    s.Page->DblClick();
    s.Page->MouseMove(Qt::NoModifier, 200, 100);
    // The mouse is outside both cells by now, so this click must add no line to the log.
    s.Page->Click();
    const std::vector<std::string> expected = {
        "enter A 0 0", "move A 10 5", "move A 50 20", "click A 0 0",  "leave A 0 0",
        "enter B 0 0", "move B 1 39", "down B 40 0",  "double B 0 0", "leave B 0 0",
    };
    EXPECT_EQ(s.Log.Lines, expected);
}

TEST(ScreenPageMouse, WheelAndLeaveGoToTheCellUnderTheMouse)
{
    TScreenPageWithCells s;
    bool handled = false;
    // No move came before, so the wheel itself has to enter B first; (110, 20) minus (100, 10)
    // then gives 10 10.
    s.Page->MouseWheel(Qt::NoModifier, 120, QPoint(110, 20), handled);
    EXPECT_TRUE(handled);
    s.Page->MouseLeave();
    bool untouched = false;
    s.Page->MouseWheel(Qt::NoModifier, 120, QPoint(5, 5), untouched);
    EXPECT_FALSE(untouched) << "no cell under the mouse";
    const std::vector<std::string> expected = {"enter B 0 0", "wheel B 10 10", "leave B 0 0", "leave B 0 0"};
    EXPECT_EQ(s.Log.Lines, expected);
}

// Stands in for a real control: it records what it is told and keeps a count, owned by the test,
// of the instances alive. Visible and Enabled start out opposite to what the test sets, so a call
// that does not arrive shows up.
class TControlForTests : public IJarnReportControl
{
public:
    explicit TControlForTests(int *alive) : FAlive(alive) { ++*FAlive; }
    ~TControlForTests() override { --*FAlive; }
    QSize size() const override { return {75, 25}; }
    void place(QObject *parent, int x, int y) override
    {
        Parent = parent;
        Place = QPoint(x, y);
    }
    void setVisible(bool visible) override { Visible = visible; }
    void setEnabled(bool enabled) override { Enabled = enabled; }

    QObject *Parent = nullptr;
    QPoint Place;
    bool Visible = false;
    bool Enabled = true;

private:
    int *FAlive;
};

TEST(ScreenPageControls, ArePlacedShownEnabledAndFreedThroughThePage)
{
    auto drawer = TTestDrawer::Screen(300, 200);
    int alive = 0;
    // The unique_ptr below takes ownership. This pointer serves to look inside the control and
    // dangles once freeWinControls has run, so after that the test reads alive instead.
    auto *control = new TControlForTests(&alive);
    TJarnReportDocument document;
    AddFixedCell(document, 10, 30);
    document.Add(
        std::make_unique<TJarnReportWinControlScreenCell>(std::unique_ptr<IJarnReportControl>(control)),
        CreatePositioner(crpBelow, {}));
    drawer->layOut(document);
    auto *page = static_cast<TJarnReportScreenPage *>(drawer->getPage(0, 0));
    ASSERT_EQ(page->Controls().size(), 1u);
    EXPECT_EQ(page->Controls()[0]->Y(), 30);
    QObject parent;
    page->positionWinControls(5, 7, &parent);
    EXPECT_EQ(control->Parent, &parent);
    // The offset (5, 7) is added to the control's place on the page, (0, 30) below the fixed cell,
    // giving (5, 37).
    EXPECT_EQ(control->Place, QPoint(5, 37));
    page->visibleWinControls(true);
    page->enableWinControls(false);
    EXPECT_TRUE(control->Visible);
    EXPECT_FALSE(control->Enabled);
    page->freeWinControls();
    EXPECT_EQ(alive, 0);
    page->visibleWinControls(false); // nothing left to reach
}

TEST(ScreenPageControls, TakeNoRoomOnPaper)
{
    auto drawer = TTestDrawer::Printer(300, 200);
    int alive = 0;
    TJarnReportDocument document;
    document.Add(
        std::make_unique<TJarnReportWinControlScreenCell>(std::make_unique<TControlForTests>(&alive)),
        CreatePositioner(crpBelow, {}));
    TFixedCell *after = AddFixedCell(document, 10, 10, crpRight);
    drawer->layOut(document);
    // The control reports a width of 75, yet the cell to its right still starts at x 0.
    EXPECT_EQ(after->Pieces.front().X, 0);
    EXPECT_EQ(alive, 1) << "the cell keeps its control";
}

} // namespace
