// The data sheet window: its size with and without blows, the navigation panel, and moving through the
// record.

#include "foundation/ui/integeredit.h"
#include "shell/sharedcalculations.h"
#include "shell/ui/umde.h"
#include "shell/ui/umde_blowsreport.h"
#include "shell/ui/umde_grid.h"
#include "shellwindowtesting.h"

#include "foundation/brackets.h"

#include <QAction>
#include <QBackingStore>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPaintEvent>

#include <gtest/gtest.h>

namespace {

// A blows report that draws nothing; registered, it lets the data sheet show its blows box.
class TBlankBlowsReport : public IReadingBlowsReport
{
public:
    void clearReport() override { FReadings = 0; }
    void addBlows(const TSpirometryReadingReadOnly &) override { ++FReadings; }
    void Draw(int) override {}
    // The size is the sole sign of content: an invalid QSize while no reading has been added since
    // the last clear, 210 by 400 from the first one on. A test thus gets a blows box only for a
    // record whose blows reach addBlows.
    QSize FirstPageSize() const override { return FReadings ? QSize(210, 400) : QSize(); }
    void PaintFirstPage(QPainter &, const QPoint &) const override {}

private:
    int FReadings = 0;
};

// The regions a widget was painted in.
class TPaintedRegions : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Regions add up over successive paint events, in the watched widget's own coordinates, so
        // a test must empty Painted before the step it wants to measure.
        if (event->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent *>(event)->region();
        // False lets the event go on to the widget, which still paints as usual; the filter only
        // listens.
        return false;
    }
    QRegion Painted;
};

// The grid's viewport as its window shows it: what its backing store holds, not a painting afresh.
QImage ShownViewport(const TMDEGrid &grid)
{
    QWidget *viewport = grid.viewport();
    // The cast succeeds only where the platform paints windows into a QImage. Elsewhere the
    // function returns a null image, so a caller has to check for that before comparing pictures.
    const auto *shown = dynamic_cast<const QImage *>(viewport->window()->backingStore()->paintDevice());
    if (!shown)
        return {};
    // The viewport's corner is mapped to window coordinates because the backing store covers the
    // whole window. The copy has its own pixels, so a later repaint does not alter it.
    return shown->copy(QRect(viewport->mapTo(viewport->window(), QPoint(0, 0)), viewport->size()));
}

// What the week shows of each cell and strip, one line each.
QStringList WeekShown(const TMDEWeek &week)
{
    // Two weeks are compared as flat lists of strings, so a failed comparison names the text that
    // differs. The order is fixed: for each day its header, its hours, then its reading marks and
    // event marks.
    QStringList shown;
    for (int column = 0; column < MDEDays; ++column) {
        shown << week.DayHeader(column);
        for (int row = 0; row < MDEHours; ++row) {
            const TMDECell &cell = week.Cell(row, column);
            shown << QStringLiteral("%1 %2 %3%4%5 %6 %7")
                         .arg(row)
                         .arg(cell.Text)
                         .arg(cell.Bold)
                         .arg(cell.Italic)
                         .arg(cell.StrikeOut)
                         .arg(int(cell.Picture))
                         .arg(uint(cell.Colour));
        }
        // Addresses are listed rather than the lists themselves, since an initializer list would
        // copy its elements.
        for (const auto *marks : {&week.ReadingMarks(column), &week.EventMarks(column)})
            for (const TMDEMark &mark : *marks)
                shown << FormatDateTime("dd hh:nn ", mark.DT) + QString::number(mark.Index);
    }
    return shown;
}

class DataSheetTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Registered before a test opens its sheet, so that the sheet can find the factory when it
        // is built.
        RegisterReadingBlowsReport([](int, int) { return std::make_unique<TBlankBlowsReport>(); });
    }
    void TearDown() override
    {
        // An empty factory takes the blank report away again; the registration is not tied to the
        // fixture object and would otherwise carry over into later tests in the same process.
        RegisterReadingBlowsReport({});
        MainWindowTest::TearDown();
    }
    // Hands the record over to the window and lets pending events run before returning, so sizes
    // can be read at once. The cast gives null if the window shown is not a TfMDE, hence the
    // ASSERT_TRUE in the callers.
    TfMDE *ShowSheet(std::unique_ptr<TSpirometryRecordContainer> record)
    {
        Open(std::move(record));
        auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
        Settle();
        return sheet;
    }
    static void MoveMouse(QWidget *widget, int y)
    {
        // Only the height matters to these tests, so x is a fixed 20. The event is sent, not
        // posted: it has been handled when sendEvent returns, and the caller can check the effect
        // on its next line.
        const QPoint at(20, y);
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
};

TEST_F(DataSheetTest, ARecordWithoutBlowsShowsNoBlowsBoxAndTheWindowIsAsWideAsTheGrid)
{
    TfMDE *sheet = ShowSheet(WeekRecord("Ann"));
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->BlowsShowing());
    EXPECT_EQ(sheet->widget()->width(), sheet->GridWidth());
    EXPECT_GE(sheet->GridWidth(), sheet->pnlMain->ContentSize().width());
    // Row 0 is the 1 am row, so an hour h is found in row h - 1: 06:10 in row 5, 20:00 in row 19.
    EXPECT_EQ(sheet->Week().Cell(5, 0).Text, "450") << "the record's first week, 06:10 in the 6 am row";
    EXPECT_EQ(sheet->Week().DayHeader(0), "Mon 04 Mar");
}

TEST_F(DataSheetTest, TheHiddenNavigationPanelShowsWithinTenPixelsOfTheBottomEdge)
{
    TfMDE *sheet = ShowSheet(WeekRecord("Ann"));
    ASSERT_TRUE(sheet);
    EXPECT_GT(sheet->NavigationHeight(), 0) << "shown at start";
    sheet->actnTogglePanel->setChecked(false);
    EXPECT_EQ(sheet->NavigationHeight(), 0);
    QWidget *content = sheet->widget();
    const int bottom = content->height();
    // Five pixels above the foot lies inside the ten-pixel strip, and the panel shows although its
    // action stays unchecked.
    MoveMouse(content, bottom - 5);
    EXPECT_EQ(sheet->NavigationHeight(), sheet->NavigationDesignHeight());
    // QRect::bottom() is the last row inside the rectangle, one less than the height of the
    // content.
    EXPECT_EQ(sheet->pnlNavigation->geometry().bottom(), bottom - 1) << "at the window's foot";
    // This move goes to the grid's viewport, not to the content widget as before, so the sheet
    // must also notice moves over its child widgets.
    MoveMouse(sheet->pnlMain->viewport(), 20);
    EXPECT_EQ(sheet->NavigationHeight(), 0) << "gone once the pointer moves away";
    sheet->actnTogglePanel->setChecked(true);
    EXPECT_EQ(sheet->NavigationHeight(), sheet->NavigationDesignHeight());
}

TEST_F(DataSheetTest, ReadOnlyTheActionsMoveWithinTheRecord)
{
    auto record = WeekRecord("Ann", 0);
    // Set while the test still owns the record, so the sheet meets it as read-only from the start.
    record->Editable()->setIsReadOnly(true);
    TfMDE *sheet = ShowSheet(std::move(record));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Editing(), tsNo);
    sheet->actnForwardDay->trigger();
    EXPECT_EQ(sheet->FirstDayDate(), At(0, 0)) << "a week's record shows whole";
    sheet->actnBackWeek->trigger();
    EXPECT_EQ(sheet->FirstDayDate(), At(0, 0));
    sheet->actnGoToEnd->trigger();
    EXPECT_EQ(sheet->FirstDayDate(), At(0, 0));
    EXPECT_EQ(sheet->Week().Cell(19, 6).Text, "480") << "the last day's 20:00 reading";
}

TEST_F(DataSheetTest, AChangeRepaintsTheCellsAndLabelsItChangedAndTheGridShowsWhatAWholeRepaintShows)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("A1"));
    // Ten days against the seven the sheet shows leave room for the last case to move a day on.
    builder.Diary(10, [](TRecordBuilder &b, int day) {
        b.Event(oeWakeUp, At(day, 6)).Reading(At(day, 6, 10), 450).Reading(At(day, 20), 480);
        b.Event(oeGoToBed, At(day, 23));
    });
    // The cell editor's caret would repaint its cell whenever it blinks, which a slow run catches.
    const TSteadyCaret caret;
    TSpirometryRecordContainer *record = Open(builder.Build());
    auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
    ASSERT_TRUE(sheet);
    sheet->resize(sheet->width(), 300);
    Settle();
    TMDEGrid &grid = *sheet->pnlMain;
    ASSERT_FALSE(ShownViewport(grid).isNull()) << "the platform keeps the window's pixels in an image";
    // Cell rectangles come in the grid's coordinates and paint regions in the viewport's. The
    // offset is taken once, so it holds only while the grid does not scroll.
    const QPoint toViewport = grid.ToViewport(QPoint(0, 0));
    const auto area = [&](int row, int column) {
        // The picture's rectangle is joined to the cell's, as a change may repaint either.
        return grid.CellRect(row, column).united(grid.PictureRect(row, column)).translated(toViewport);
    };
    TPaintedRegions regions;
    // The filter sits on the stack; QObject's destructor detaches it when the test ends.
    grid.viewport()->installEventFilter(&regions);
    // The first days' 06:10 readings, which the 6 am row shows.
    const auto setReading = [&](int day, float value) {
        const TSpirometryListReadOnly &items = *record->Locked()->Timeline();
        // Each day has two readings, so the 06:10 one of a day is reading number 2 * day, counted
        // from 0. For day 1 the loop passes readings 0 and 1, stops after number 2 and leaves
        // index one past it, hence index - 1 below. Events are stepped over without counting.
        int index = 0;
        for (int seen = -1; seen < 2 * day; ++index)
            seen += items.getSpirometryReadOnly(index)->IsReading() ? 1 : 0;
        TSpirometryRecord &editable = *record->Editable();
        TUpdateBracket updates(editable);
        editable.Timeline()->getReading(index - 1)->setValue(ortPEF, value);
    };
    const struct
    {
        const char *What;
        std::function<void()> Change;
        std::vector<TMDECellPlace> Changed;
        QString Shown;
        // Changed while the workspace did not show it, then brought into view.
        bool OutOfView = false;
    } cases[] = {
        {"one reading", [&] { setReading(0, 455); }, {{5, 0}}, "455"},
        {"readings of two days",
         [&] {
             // Two separate updates with no settling between them, so the painting is measured for
             // both together.
             setReading(1, 456);
             setReading(2, 457);
         },
         {{5, 1}, {5, 2}},
         "457"},
        {"a reading of a day past the workspace's edge",
         [&] {
             const QPoint home = sheet->pos();
             const int left = grid.viewport()->mapTo(sheet, area(5, 6).topLeft()).x();
             // Puts the cell's left edge one pixel past the workspace's right edge. With a
             // workspace 1000 wide and the cell 600 into the sheet, the sheet moves to 401 and the
             // cell starts at 1001.
             sheet->move(Window->MDIArea()->viewport()->width() + 1 - left, home.y());
             Settle();
             EXPECT_FALSE(grid.viewport()->visibleRegion().intersects(area(5, 6)));
             // Emptied only after the move has settled, so that painting caused by the move is not
             // counted against the change.
             regions.Painted = QRegion();
             setReading(6, 466);
             Settle();
             EXPECT_TRUE(regions.Painted.isEmpty()) << "nothing that shows changed";
             sheet->move(home);
         },
         {{5, 6}},
         "466",
         true},
        {"a day on: the headers and the cells that show otherwise",
         [&] { sheet->actnForwardDay->trigger(); },
         {},
         ""},
    };
    // The cases build on one another: each starts from the record and the view the one before
    // left, and moving a day on comes last because it shifts the columns.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.What);
        regions.Painted = QRegion();
        each.Change();
        Settle();
        // The viewport but what its children (the strips, the editor) cover: Qt paints those parts with
        // the children.
        QRegion uncovered = grid.viewport()->rect();
        // Direct children are enough, as deeper ones are clipped to their parents; their geometry
        // is already in viewport coordinates.
        for (const QWidget *child : grid.viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                uncovered -= child->geometry();
        // The painting was checked inside the change itself, while the cell was out of sight; here
        // only the value and, below, the pixels remain to be checked.
        if (each.OutOfView) {
            EXPECT_EQ(sheet->Week().Cell(5, 6).Text, each.Shown);
        } else if (each.Changed.empty()) {
            EXPECT_EQ(sheet->FirstDayDate(), At(1, 0));
            // Every header names another day; cells that stay empty need no painting.
            QRegion headers;
            for (int column = 0; column < MDEDays; ++column)
                headers += grid.DayHeaderRect(column).translated(toViewport);
            EXPECT_TRUE(((headers & uncovered) - regions.Painted).isEmpty());
        } else {
            QRegion changed;
            for (const TMDECellPlace &cell : each.Changed)
                changed += area(cell.Row, cell.Column);
            EXPECT_TRUE(((changed & uncovered) - regions.Painted).isEmpty());
            // The bounding rectangle allows for changed cells being painted together as one area.
            // Painting beyond it fails.
            EXPECT_TRUE((regions.Painted - changed.boundingRect()).isEmpty()) << "the changed cells alone";
            EXPECT_EQ(sheet->Week().Cell(5, each.Changed.back().Column).Text, each.Shown);
        }
        // Taken before the forced repaint; afterwards the two pictures would be the same whatever
        // the change had left stale.
        const QImage shown = ShownViewport(grid);
        grid.viewport()->repaint();
        EXPECT_EQ(shown, ShownViewport(grid)) << "what painting the grid whole shows";
    }
}

// A change frees the items it deletes before the sheet hears of it, and the sheet's figures list the
// record's items: the replaced figures, freed in a later turn, must never read them (the sanitiser
// sees it), and the sheet then shows what a sheet opened afresh on the record shows.
TEST_F(DataSheetTest, ItemsDeletedUnderTheSheetLeaveItShowingTheRecordAsAFreshSheetDoes)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("A1"));
    builder.Diary(10, [](TRecordBuilder &b, int day) {
        // The morning value differs by day, 450 to 459, so a week shown from the wrong day or with
        // stale cells does not match by chance.
        b.Event(oeWakeUp, At(day, 6)).Reading(At(day, 6, 10), 450 + day).Event(oeStartWork, At(day, 8));
        b.Reading(At(day, 12), 470).Event(oeEndWork, At(day, 16)).Reading(At(day, 20), 480);
        b.Event(oeGoToBed, At(day, 23));
    });
    TSpirometryRecordContainer *record = Open(builder.Build());
    auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
    ASSERT_TRUE(sheet);
    Settle();
    TSpirometryList &timeline = *record->Editable()->Timeline();
    // Looks for an exact time and gives -1 if nothing has it. Deleting shifts the later items, so
    // an index is looked up anew for each deletion.
    const auto indexAt = [&](TDateTime when) {
        const TSpirometryListReadOnly &items = *record->Locked()->Timeline();
        for (int i = 0; i < items.Count(); ++i)
            if (items.getSpirometryReadOnly(i)->DateTime() == when)
                return i;
        return -1;
    };
    const auto inBracket = [&](const std::function<void()> &change) {
        // The bracket lives until the lambda returns, so all deletions made in change() fall
        // within one update.
        const TUpdateBracket updates(*record->Editable());
        change();
    };
    const struct
    {
        const char *What;
        std::function<void()> Change;
    } cases[] = {
        {"a reading, told at once", [&] { timeline.Delete(indexAt(At(0, 6, 10))); }},
        {"a wake-up in a bracket", [&] { inBracket([&] { timeline.Delete(indexAt(At(1, 6))); }); }},
        {"readings and markers of days apart",
         [&] {
             inBracket([&] {
                 // The first range takes in day 2's 08:00 event and 12:00 reading; the second
                 // spans days 4 and 5 whole, with different flags.
                 timeline.DeleteTimeRange(true, true, At(2, 7), At(2, 13));
                 timeline.DeleteTimeRange(false, true, At(4, 0), At(6, 0));
             });
         }},
        {"a day", [&] { inBracket([&] { timeline.DeleteDay(At(7, 12)); }); }},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.What);
        each.Change();
        Settle();
        auto *fresh = new TfMDE;
        Window->MDIArea()->addSubWindow(fresh);
        fresh->SetSerialSpirometryRecord(record);
        fresh->show();
        Settle();
        // Both sheets must start on the same day, or the comparison would be between different
        // weeks.
        fresh->ScrollTo(sheet->FirstDayDate());
        EXPECT_EQ(WeekShown(sheet->Week()), WeekShown(fresh->Week()));
        EXPECT_EQ(sheet->Editing(), fresh->Editing());
        // Closed before the next round, so that the next change again meets the sheet under test
        // and not this one.
        fresh->close();
        Settle();
    }
    // The figures a change replaced outlive its turn, and go once the windows have settled.
    std::weak_ptr<const TSharedCalculation> replaced;
    {
        // The strong pointer is confined to this block and the weak one outlives it, so the test
        // itself does not keep the figures alive.
        const std::shared_ptr<const TSharedCalculation> shown = SharedCalculations().Calculate(
            *record, *sheet->Interpretation(), TCalculationExtent::ItemsAndOutliers);
        // Proves that the shared figures are the very object the sheet uses; otherwise the checks
        // below would watch the wrong one.
        ASSERT_EQ(shown->Data.get(), sheet->Data()) << "the sheet's own figures";
        replaced = shown;
    }
    // Day 3 was left alone by the cases above, so its noon reading is still there; the check also
    // keeps -1 from reaching Delete.
    ASSERT_GE(indexAt(At(3, 12)), 0);
    timeline.Delete(indexAt(At(3, 12)));
    // Checked before any events run, while the replaced figures must still exist; Settle then
    // gives them the later turn in which they go.
    EXPECT_FALSE(replaced.expired());
    Settle();
    EXPECT_TRUE(replaced.expired());
    // The record closes in the turn of a change: the sheet lets go of the figures as it closes.
    timeline.DeleteDay(At(1, 12));
    // No settling after the deletion, so closing meets figures that are still waiting to be
    // replaced. Nothing after this uses record or timeline.
    Controller->CloseAllNoCloseQuery();
    Settle();
}

} // namespace
