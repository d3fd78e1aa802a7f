// The data sheet window: its size with and without blows, the navigation panel, and moving through the
// record.

#include "shell/ui/umde.h"
#include "shell/ui/umde_blowsreport.h"
#include "shell/ui/umde_grid.h"
#include "shellwindowtesting.h"

#include <QAction>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// A blows report that draws nothing; registered, it lets the data sheet show its blows box.
class TBlankBlowsReport : public IReadingBlowsReport
{
public:
    void clearReport() override { FReadings = 0; }
    void addBlows(const TSpirometryReadingReadOnly &) override { ++FReadings; }
    void Draw(int) override {}
    QSize FirstPageSize() const override { return FReadings ? QSize(210, 400) : QSize(); }
    void PaintFirstPage(QPainter &, const QPoint &) const override {}

private:
    int FReadings = 0;
};

class DataSheetTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RegisterReadingBlowsReport([](int, int) { return std::make_unique<TBlankBlowsReport>(); });
    }
    void TearDown() override
    {
        RegisterReadingBlowsReport({});
        MainWindowTest::TearDown();
    }
    TfMDE *ShowSheet(std::unique_ptr<TSpirometryRecordContainer> record)
    {
        Open(std::move(record));
        auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
        Settle();
        return sheet;
    }
    static void MoveMouse(QWidget *widget, int y)
    {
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
    MoveMouse(content, bottom - 5);
    EXPECT_EQ(sheet->NavigationHeight(), sheet->NavigationDesignHeight());
    EXPECT_EQ(sheet->pnlNavigation->geometry().bottom(), bottom - 1) << "at the window's foot";
    MoveMouse(sheet->pnlMain->viewport(), 20);
    EXPECT_EQ(sheet->NavigationHeight(), 0) << "gone once the pointer moves away";
    sheet->actnTogglePanel->setChecked(true);
    EXPECT_EQ(sheet->NavigationHeight(), sheet->NavigationDesignHeight());
}

TEST_F(DataSheetTest, ReadOnlyTheActionsMoveWithinTheRecord)
{
    auto record = WeekRecord("Ann", 0);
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

} // namespace
