// The daily chart on a window's panel: DrawGraph sizes the panel and asks for a repaint, and the panel's
// paint event paints the chart from its first day exactly as the chart draws on any canvas.

#include "foundation/gui/jarnsysutils_drawing.h"
#include "foundation/ui/jarnpanel.h"
#include "graphs_reports/ui/udrawmaxminmeangraph_screen.h"
#include "maxminmeanfixture.h"
#include "support_gui/lookfolder.h"
#include "support_gui/recordingpaintdevice.h"

#include <QImage>
#include <QPixmap>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A scroll box of the size given holding the panel, shown, with the drawer painting the panel.
struct TGraphWindow
{
    explicit TGraphWindow(QSize box)
    {
        Scroll.setFrameShape(QFrame::NoFrame);
        Scroll.setWidgetResizable(true);
        Scroll.setWidget(Panel);
        Scroll.resize(box);
        Panel->OnPaint = [this](QPainter &painter) { Drawer.Paint(painter); };
        Scroll.show();
    }
    QScrollArea Scroll;
    TJarnPanel *Panel = new TJarnPanel;
    TDrawMaxMinMeanGraphToScreen Drawer{Panel, &Scroll};
};

const TCalculatedRecord &SixWeeks()
{
    static const TCalculatedRecord r([](TRecordBuilder &record) {
        record.Predicted(ortPEF, 520);
        record.Weeks(6);
        AddCustomTimeline(record, QStringLiteral("Cough"), 0, 10, 0x00008000);
        for (int day = 0; day < 42; day += 3)
            record.Custom(0, static_cast<float>(day % 10), At(day, 12, 30));
        record.Comment(QStringLiteral("holiday"), At(9, 0), At(11, 23), true);
    });
    return r;
}

bool Draw(TGraphWindow &window, bool doDraw = true)
{
    const TCalculatedRecord &r = SixWeeks();
    return window.Drawer.DrawGraph(&r.Record.View(), r.Calc.get(), r.Calc.get(), false, doDraw, true, 1.0F,
                                   nullptr);
}

TEST(TDrawMaxMinMeanGraphToScreen, PaintsTheColumnsThePanelShowsFromItsFirstDay)
{
    const TCalculatedRecord &r = SixWeeks();
    TGraphWindow window(QSize(500, 300));
    window.Drawer.setInputData(&r.Record.View(), r.Calc.get(), r.Calc.get(), false, nullptr);
    window.Drawer.setFirstDayIndex(10);
    ASSERT_TRUE(Draw(window));
    const QSize panel = window.Panel->size();
    EXPECT_EQ(panel.height(), window.Drawer.TotalHeight());
    EXPECT_EQ(panel.width(), window.Scroll.viewport()->width());
    EXPECT_FALSE(window.Drawer.FitsOnCanvas());

    const QImage painted = window.Panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(painted.save(LookFolder() + QStringLiteral("maxminmean_screen_panel.png")));
    QImage direct(panel, QImage::Format_RGB32);
    direct.fill(Qt::white);
    {
        QPainter painter(&direct);
        TGraphCanvas canvas(painter, *window.Panel);
        TChartOnCanvas chart(canvas, panel);
        chart.setInputData(&r.Record.View(), r.Calc.get(), r.Calc.get(), false, nullptr);
        chart.setFirstDayIndex(10);
        chart.Draw();
    }
    int different = 0;
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x)
            different += painted.pixel(x, y) != direct.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(different, 0);
    // Day 10 is the first column, and only the columns the panel shows are drawn.
    EXPECT_EQ(window.Drawer.DayIndexAtPos(window.Drawer.YScaleWidth() + 1, 0), 10);
    EXPECT_LT(window.Drawer.DaysDisplayed(), 42 - 10);
}

TEST(TDrawMaxMinMeanGraphToScreen, CentresAChartInATallerScrollBox)
{
    const TCalculatedRecord &r = SixWeeks();
    TGraphWindow window(QSize(2000, 1200));
    window.Drawer.setInputData(&r.Record.View(), r.Calc.get(), r.Calc.get(), false, nullptr);
    ASSERT_TRUE(Draw(window));
    EXPECT_EQ(window.Panel->height(), 1200);
    EXPECT_TRUE(window.Drawer.FitsOnCanvas());
    EXPECT_EQ(window.Drawer.YOffset(), (1200 - (window.Drawer.TotalHeight() - 1)) / 2);
}

// A paint event of part of the panel (a scroll box shows part of a tall chart) leaves out what lies wholly
// outside that part, and shows inside it what a paint of the whole panel shows there.
TEST(TDrawMaxMinMeanGraphToScreen, APaintOfPartOfThePanelShowsThereWhatAWholePaintShows)
{
    const TCalculatedRecord &r = SixWeeks();
    TGraphWindow window(QSize(500, 300));
    window.Drawer.setInputData(&r.Record.View(), r.Calc.get(), r.Calc.get(), false, nullptr);
    ASSERT_TRUE(Draw(window));
    const QSize panel = window.Panel->size();
    const auto paint = [&](const QRect &part) {
        QImage image(panel, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        if (!part.isNull())
            painter.setClipRect(part);
        window.Drawer.Paint(painter);
        return image;
    };
    const QImage whole = paint(QRect());
    // The day table at the foot, a piece of the plot's hatching, lines and scores, one row of pixels, a
    // column at the right edge, a corner of the scale.
    for (const QRect &part : {QRect(0, panel.height() - 70, panel.width(), 70), QRect(30, 120, 200, 50),
                              QRect(0, 150, panel.width(), 1), QRect(panel.width() - 7, 0, 7, panel.height()),
                              QRect(0, 0, 40, 40)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4")
                         .arg(part.x())
                         .arg(part.y())
                         .arg(part.width())
                         .arg(part.height())
                         .toStdString());
        const QImage painted = paint(part);
        int different = 0;
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                different += painted.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(different, 0);
    }
}

TEST(TDrawMaxMinMeanGraphToScreen, CollapsesThePanelWhenThereIsNothingToDraw)
{
    TGraphWindow window(QSize(700, 300));
    // Nothing bound yet: nothing happens.
    EXPECT_TRUE(Draw(window));
    const TCalculatedRecord &r = SixWeeks();
    window.Drawer.setInputData(&r.Record.View(), r.Calc.get(), r.Calc.get(), false, nullptr);
    ASSERT_TRUE(Draw(window));
    EXPECT_GT(window.Panel->height(), 0);
    // A record that failed its checks.
    EXPECT_FALSE(Draw(window, false));
    EXPECT_EQ(window.Panel->height(), 0);
    // No calculation at all.
    EXPECT_FALSE(
        window.Drawer.DrawGraph(&r.Record.View(), nullptr, nullptr, false, true, true, 1.0F, nullptr));
    EXPECT_EQ(window.Panel->height(), 0);
    EXPECT_FALSE(window.Drawer.AnyData());
}

} // namespace

// On a screen the chart's small letters are never below the system's small font, and the hours of work
// are white on a dark exposure colour and black on a light one.
TEST(TDrawMaxMinMeanGraphToScreen, ItsTextsAreReadableOnTheScreen)
{
    for (const TColor exposure : {TColor(0x00FF8000), TColor(0x0000FFFF)}) {
        SCOPED_TRACE(exposure);
        const TCalculatedRecord r([exposure](TRecordBuilder &record) {
            record.Weeks(1, 7, 18); // eleven hours of work a day
            record.Comment(QStringLiteral("cold"), At(2, 0), At(2, 23));
            TWorkExposureList &exposures = *record.Demographic().Interpretation()->WorkExposures();
            if (exposures.Count() == 0)
                exposures.Add(QStringLiteral("Office"), true, exposure);
            else
                exposures.getWorkExposure(0)->setColour(exposure);
        });
        TJarnPanel panel;
        TRecordingPaintDevice device(QSize(2000, 1200));
        int minimum = 0;
        {
            QPainter painter(&device);
            TGraphCanvas canvas(painter, panel);
            minimum = canvas.MinimumScreenFontHeight();
            TChartOnCanvas chart(canvas, QSize(2000, 1200));
            chart.setInputData(&r.Record.View(), r.Calc.get(), r.Calc.get(), false, nullptr);
            chart.Draw();
        }
        ASSERT_GT(minimum, 1) << "a widget is a screen";
        const auto pixels = [](const QFont &font) {
            return font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96 / 72);
        };
        // The hours stand on the line of the row's caption; the dates above them hold an 11 too.
        const auto caption = std::find_if(device.Texts.begin(), device.Texts.end(), [](const auto &text) {
            return text.Text == QStringLiteral("Work Hours");
        });
        ASSERT_NE(caption, device.Texts.end());
        bool comment = false;
        int hours = 0;
        for (const TRecordingPaintDevice::TText &text : device.Texts) {
            EXPECT_GE(pixels(text.Font), minimum) << text.Text.toStdString();
            comment = comment || text.Text == QStringLiteral("c");
            if (text.TopLeft.y() == caption->TopLeft.y() && text.Text != caption->Text) {
                ++hours;
                EXPECT_EQ(text.Text, QStringLiteral("11"));
                EXPECT_EQ(text.Color, ContrastingTextColour(TColorToQColor(exposure)));
            }
        }
        EXPECT_TRUE(comment) << "the day with a comment is flagged";
        EXPECT_EQ(hours, 5) << "on each working day";
    }
}
