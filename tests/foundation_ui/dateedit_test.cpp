#include "foundation/ui/dateedit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A date-of-birth box as the dialogs make it ("unknown" below the earliest date), with a field after it.
class DateEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&Window);
        Box = new TDateEdit;
        Box->setMinimumDate(QDate(1899, 12, 31));
        Box->setMaximumDate(QDate(2999, 12, 31));
        Box->setSpecialValueText(QStringLiteral("unknown"));
        Box->SetUnknown();
        Next = new QLineEdit;
        layout->addWidget(Box);
        layout->addWidget(Next);
        Window.show();
        QApplication::setActiveWindow(&Window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Box->setFocus();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QWidget Window;
    TDateEdit *Box = nullptr;
    QLineEdit *Next = nullptr;
};

} // namespace

// Whatever the box showed, the text selected (Ctrl+A, a triple click) or "unknown" gives way to what is
// typed, d/m/yyyy or the locale's short form; Tab leaves the box with the date taken. Text that is no
// date gives the box its date back; an empty box or "unknown" is no date.
TEST_F(DateEditTest, ATypedDateReplacesWhatTheBoxShowedAndTabLeavesWithIt)
{
    const auto ctrlA = [](TDateEdit &box) { QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier); };
    const auto tripleClick = [](TDateEdit &box) {
        QTest::mouseDClick(box.findChild<QLineEdit *>(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(box.findChild<QLineEdit *>(), Qt::LeftButton, {}, QPoint(5, 5));
    };
    const auto nothing = [](TDateEdit &) {};
    const struct
    {
        const char *What;
        QDate Before; // invalid: unknown
        std::function<void(TDateEdit &)> Select;
        QString Typed;
        QDate After; // invalid: unknown
        QLocale::Country Locale = QLocale::UnitedKingdom;
    } cases[] = {
        {"typed over unknown", {}, nothing, "14/03/1971", QDate(1971, 3, 14)},
        {"short parts", {}, nothing, "1/3/1971", QDate(1971, 3, 1)},
        {"dots", {}, ctrlA, "14.3.1971", QDate(1971, 3, 14)},
        {"Ctrl+A over a date", QDate(1980, 1, 1), ctrlA, "2/2/1990", QDate(1990, 2, 2)},
        {"triple click over a date", QDate(1980, 1, 1), tripleClick, "5/6/1955", QDate(1955, 6, 5)},
        {"triple click over unknown", {}, tripleClick, "5/6/1955", QDate(1955, 6, 5)},
        {"the locale's short form", {}, ctrlA, "3/14/71", QDate(1971, 3, 14), QLocale::UnitedStates},
        {"no such day", QDate(1980, 1, 1), ctrlA, "31/02/1990", QDate(1980, 1, 1)},
        {"letters", QDate(1980, 1, 1), ctrlA, "soon", QDate(1980, 1, 1)},
        {"emptied", QDate(1980, 1, 1), ctrlA, "\b", {}},
        {"unknown typed", QDate(1980, 1, 1), ctrlA, "unknown", {}},
    };
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(QLocale::English, c.Locale));
        if (c.Before.isValid())
            Box->setDate(c.Before);
        else
            Box->SetUnknown();
        Box->setFocus();
        c.Select(*Box);
        if (c.Typed == "\b")
            QTest::keyClick(Box, Qt::Key_Backspace);
        else
            QTest::keyClicks(Box, c.Typed);
        EXPECT_FALSE(Box->findChild<QLineEdit *>()->text().startsWith("unknown") &&
                     Box->findChild<QLineEdit *>()->text() != "unknown")
            << c.What << ": " << Box->findChild<QLineEdit *>()->text().toStdString();
        QTest::keyClick(Box, Qt::Key_Tab);
        EXPECT_TRUE(Next->hasFocus()) << c.What;
        if (c.After.isValid()) {
            EXPECT_EQ(Box->date(), c.After) << c.What;
            EXPECT_EQ(Box->text(), c.After.toString("dd/MM/yyyy")) << c.What;
        } else {
            EXPECT_TRUE(Box->IsUnknown()) << c.What;
            EXPECT_EQ(Box->text(), "unknown") << c.What;
        }
    }
}

// Enter takes the date too; Escape gives the box its date back.
TEST_F(DateEditTest, EnterTakesTheTypedDateAndEscapeDropsIt)
{
    QTest::keyClicks(Box, "14/03/1971");
    QTest::keyClick(Box, Qt::Key_Return);
    EXPECT_EQ(Box->date(), QDate(1971, 3, 14));
    QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Box, "1/1/2000");
    QTest::keyClick(Box, Qt::Key_Escape);
    EXPECT_EQ(Box->date(), QDate(1971, 3, 14));
    EXPECT_EQ(Box->text(), "14/03/1971");
}

// The calendar of a box without a date opens at a plausible year, not at the lowest date it takes.
TEST_F(DateEditTest, TheCalendarOfAnUnknownDateOpensFortyYearsBack)
{
    const auto openCalendar = [this] {
        QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(Box->width() - 6, Box->height() / 2));
    };
    openCalendar();
    QCalendarWidget *calendar = Box->calendarWidget();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), QDate::currentDate().year() - 40);
    calendar->window()->hide();

    Box->setDate(QDate(1971, 3, 14));
    openCalendar();
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->yearShown(), 1971) << "a known date opens at its own page";
    calendar->window()->hide();
}
