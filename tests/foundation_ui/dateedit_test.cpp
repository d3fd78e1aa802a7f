#include "foundation/ui/dateedit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Types the text as keys; a character beyond ASCII (a digit of another script) as a key of its own text,
// which holds a surrogate pair for a character beyond the Basic Multilingual Plane.
void TypeText(QWidget *widget, const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if (c < 128) {
            QTest::keyClick(widget, char(c));
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&c, 1));
            QApplication::sendEvent(widget, &press);
        }
    }
}

// A date-of-birth box as the dialogs make it ("unknown" below the earliest date), with a field after it.
class DateEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&Window);
        Box = new TDateEdit;
        Box->SetUnknownText(QStringLiteral("unknown"));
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
// typed, d/m/yyyy whatever the locale; Tab leaves the box with the date taken. Text that is no date, or a
// date before 1900, gives the box its date back; an empty box or "unknown" is no date.
TEST_F(DateEditTest, ATypedDateReplacesWhatTheBoxShowedAndTabLeavesWithIt)
{
    const auto ctrlA = [](TDateEdit &box) { QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier); };
    const auto tripleClick = [](TDateEdit &box) {
        QTest::mouseDClick(box.findChild<QLineEdit *>(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(box.findChild<QLineEdit *>(), Qt::LeftButton, {}, QPoint(5, 5));
    };
    const auto nothing = [](TDateEdit &) {};
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    const struct
    {
        const char *What;
        QDate Before; // invalid: unknown
        std::function<void(TDateEdit &)> Select;
        QString Typed;
        QDate After; // invalid: unknown
        QLocale Locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    } cases[] = {
        {"typed over unknown", {}, nothing, "14/03/1971", QDate(1971, 3, 14)},
        {"short parts", {}, nothing, "1/3/1971", QDate(1971, 3, 1)},
        {"dots", {}, ctrlA, "14.3.1971", QDate(1971, 3, 14)},
        {"Ctrl+A over a date", QDate(1980, 1, 1), ctrlA, "2/2/1990", QDate(1990, 2, 2)},
        {"triple click over a date", QDate(1980, 1, 1), tripleClick, "5/6/1955", QDate(1955, 6, 5)},
        {"triple click over unknown", {}, tripleClick, "5/6/1955", QDate(1955, 6, 5)},
        {"day first in the US", {}, nothing, "3/4/1971", QDate(1971, 4, 3), us},
        {"a two-digit year in the US", {}, nothing, "3/4/71", QDate(1971, 4, 3), us},
        {"a two-digit year of this century", {}, nothing, "1/2/03", QDate(2003, 2, 1), us},
        {"month first is no date", QDate(1980, 1, 1), ctrlA, "3/14/71", QDate(1980, 1, 1), us},
        {"Arabic digits", {}, nothing, "١٤/٣/١٩٧١", QDate(1971, 3, 14), arabic},
        {"Persian digits", {}, nothing, "۱۴/۳/۱۹۷۱", QDate(1971, 3, 14), persian},
        {"mathematical digits", {}, nothing, "𝟏𝟒/𝟑/𝟏𝟗𝟕𝟏", QDate(1971, 3, 14)},
        {"Adlam digits over a date", QDate(1980, 1, 1), ctrlA, "𞥑𞥔/𞥓/𞥑𞥙𞥗𞥑",
         QDate(1971, 3, 14)},
        {"before 1900", QDate(1980, 1, 1), ctrlA, "1/1/1800", QDate(1980, 1, 1)},
        {"the first date", QDate(1980, 1, 1), ctrlA, "1/1/1900", QDate(1900, 1, 1)},
        {"no such day", QDate(1980, 1, 1), ctrlA, "31/02/1990", QDate(1980, 1, 1)},
        {"letters", QDate(1980, 1, 1), ctrlA, "soon", QDate(1980, 1, 1)},
        {"emptied", QDate(1980, 1, 1), ctrlA, "\b", {}},
        {"unknown typed", QDate(1980, 1, 1), ctrlA, "unknown", {}},
    };
    for (const auto &c : cases) {
        QLocale::setDefault(c.Locale);
        if (c.Before.isValid())
            Box->setDate(c.Before);
        else
            Box->SetUnknown();
        Box->setFocus();
        c.Select(*Box);
        if (c.Typed == QStringLiteral("\b"))
            QTest::keyClick(Box, Qt::Key_Backspace);
        else
            TypeText(Box, c.Typed);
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

// One rule for every typed date: d/m/yyyy, or d/m/yy with the year in the hundred years from 80 before
// this year to 19 after it.
TEST(TypedDates, ATwoDigitYearIsTakenInItsWindow)
{
    const struct
    {
        const char *Typed;
        int ThisYear;
        QDate Date;
    } cases[] = {
        {"1/2/03", 2026, QDate(2003, 2, 1)},
        {"1/2/45", 2026, QDate(2045, 2, 1)},
        {"1/2/46", 2026, QDate(1946, 2, 1)},
        {"14.3.71", 2026, QDate(1971, 3, 14)},
        {"14-3-71", 2060, QDate(2071, 3, 14)},
        {"1/2/003", 2026, QDate()},
        {"1/2/3", 2026, QDate()},
        {"1/2/", 2026, QDate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateFromTypedText(QString::fromUtf8(c.Typed), c.ThisYear), c.Date)
            << c.Typed << " in " << c.ThisYear;
}

// Digits beyond the Basic Multilingual Plane (mathematical digits, Adlam), each a surrogate pair, are read
// as the digits of any other script are.
TEST(TypedDates, DigitsBeyondTheBasicPlaneAreRead)
{
    const struct
    {
        const char *Typed;
        QDate Date;
    } cases[] = {
        {"𝟏𝟒/𝟑/𝟕𝟏", QDate(1971, 3, 14)},
        {"𝟷𝟺.𝟹.𝟷𝟿𝟽𝟷", QDate(1971, 3, 14)},
        {"𞥑𞥔/𞥓/𞥑𞥙𞥗𞥑", QDate(1971, 3, 14)},
        {"١٤/𝟑/1971", QDate(1971, 3, 14)},
        {"𝟏𝟒/𝟑/𝟕", QDate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateFromTypedText(QString::fromUtf8(c.Typed), 2026), c.Date) << c.Typed;
}

namespace {

// Clicks the box's line at the character's left edge, as a user clicks on a part of the date.
void ClickAt(TDateEdit &box, int character)
{
    QLineEdit &line = *box.findChild<QLineEdit *>();
    const int x = line.inputMethodQuery(Qt::ImCursorRectangle).toRect().left(); // of the current position
    const int wanted = line.fontMetrics().horizontalAdvance(line.text().left(character)) -
                       line.fontMetrics().horizontalAdvance(line.text().left(line.cursorPosition()));
    QTest::mouseClick(&line, Qt::LeftButton, {}, QPoint(x + wanted + 2, line.height() / 2));
}

} // namespace

// Digits typed with the cursor in a part of the date set that part, "/" goes on to the next, and Up and
// Down step the part: in the short and in the long format. A click on the day of the long format and a
// digit or Up did nothing: the box took no key beyond 20 characters. No digit sets the weekday's name:
// digits there begin a whole date (they went into the day, and each part after it one part late). So do
// digits that give the part no date, or the last part's, with "/" after them: a whole date typed from the
// year or the month ("17/03/2025" gave 16/12/2025).
TEST_F(DateEditTest, DigitsAndUpGoIntoThePartUnderTheCursorInEitherFormat)
{
    const struct
    {
        const char *Format;
        const char *ClickOn; // the text clicked on, in "14/12/2026" or "Monday, 14 December 2026"
        const char *Typed;   // "^" for Up, "v" for Down
        QDate After;
    } cases[] = {
        {"dd/MM/yyyy", "14", "^", QDate(2026, 12, 15)},
        {"dd/MM/yyyy", "14", "1", QDate(2026, 12, 1)},
        {"dd/MM/yyyy", "14", "25", QDate(2026, 12, 25)},
        {"dd/MM/yyyy", "2026", "1971", QDate(1971, 12, 14)},
        {"dd/MM/yyyy", "14", "3/4/1971", QDate(1971, 4, 3)},
        {"dd/MM/yyyy", "2026", "71", QDate(1971, 12, 14)},
        {"dd/MM/yyyy", "12", "2", QDate(2026, 2, 14)},
        {"dd/MM/yyyy", "14", "𝟐𝟓", QDate(2026, 12, 25)},
        {"dddd, d MMMM yyyy", "14", "^", QDate(2026, 12, 15)},
        {"dddd, d MMMM yyyy", "14", "1", QDate(2026, 12, 1)},
        {"dddd, d MMMM yyyy", "14", "25", QDate(2026, 12, 25)},
        {"dddd, d MMMM yyyy", "2026", "2030", QDate(2030, 12, 14)},
        {"dddd, d MMMM yyyy", "2026", "𞥒𞥐𞥓𞥐", QDate(2030, 12, 14)},
        {"dddd, d MMMM yyyy", "December", "v", QDate(2026, 11, 14)},
        {"dddd, d MMMM yyyy", "December", "2", QDate(2026, 2, 14)},
        {"dddd, d MMMM yyyy", "14", "31/1/1999", QDate(1999, 1, 31)},
        {"dddd, d MMMM yyyy", "Monday", "3/4/1971", QDate(1971, 4, 3)},
        {"dddd, d MMMM yyyy", "Monday", "17.03.2025", QDate(2025, 3, 17)},
        {"dd/MM/yyyy", "2026", "17/03/2025", QDate(2025, 3, 17)},
        {"dd/MM/yyyy", "12", "17/3/2025", QDate(2025, 3, 17)},
        {"dddd, d MMMM yyyy", "2026", "3/4/1971", QDate(1971, 4, 3)},
        {"dddd, d MMMM yyyy", "December", "17-3-25", QDate(2025, 3, 17)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Format) + " " + c.ClickOn + " " + c.Typed);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        Box->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        Box->setDisplayFormat(QString::fromLatin1(c.Format));
        Box->setDate(QDate(2026, 12, 14));
        Box->setFocus();
        QLineEdit &line = *Box->findChild<QLineEdit *>();
        const int on = int(line.text().indexOf(QLatin1String(c.ClickOn)));
        ClickAt(*Box, on + 1);
        ASSERT_GE(line.cursorPosition(), on) << line.text().toStdString();
        ASSERT_LE(line.cursorPosition(), on + int(std::strlen(c.ClickOn))) << line.text().toStdString();
        for (const char32_t typed : QString::fromUtf8(c.Typed).toUcs4()) {
            if (typed == U'^')
                QTest::keyClick(Box, Qt::Key_Up);
            else if (typed == U'v')
                QTest::keyClick(Box, Qt::Key_Down);
            else
                TypeText(Box, QString::fromUcs4(&typed, 1));
        }
        QTest::keyClick(Box, Qt::Key_Tab);
        EXPECT_EQ(Box->date(), c.After);
        EXPECT_EQ(Box->text(), QLocale(QLocale::English, QLocale::UnitedKingdom).toString(c.After, c.Format));
    }
}

// Tab into a box puts the cursor in its first part, the weekday's name in the long format: a date typed
// there digit by digit is taken whole (in the long format it was taken as 3 February 2025, "25" dropped).
TEST_F(DateEditTest, ADateTypedAfterTabIntoTheBoxIsTakenInEitherFormat)
{
    for (const char *format : {"dd/MM/yyyy", "dddd, d MMMM yyyy", "dddd, MMMM d, yyyy"}) {
        SCOPED_TRACE(format);
        Box->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        Box->setDisplayFormat(QString::fromLatin1(format));
        Box->setDate(QDate(2026, 12, 16));
        Next->setFocus();
        QTest::keyClick(Next, Qt::Key_Tab);
        ASSERT_TRUE(Box->hasFocus());
        QTest::keyClicks(Box, "17/03/2025");
        QTest::keyClick(Box, Qt::Key_Tab);
        EXPECT_EQ(Box->date(), QDate(2025, 3, 17));
    }
}

// A box that keeps text that is no date holds it after Tab, says so, and takes the corrected date; Escape or
// an empty box ends it.
TEST_F(DateEditTest, TextThatIsNoDateStaysToBeCorrectedWhereTheBoxKeepsIt)
{
    Box->setKeepsInvalidText(true);
    int told = 0;
    QObject::connect(Box, &TDateEdit::InvalidTextChanged, Box, [&told] { ++told; });
    QTest::keyClicks(Box, "31/2/1971");
    QTest::keyClick(Box, Qt::Key_Tab);
    EXPECT_TRUE(Next->hasFocus());
    EXPECT_TRUE(Box->HasInvalidText());
    EXPECT_EQ(Box->InvalidText(), "31/2/1971");
    EXPECT_EQ(Box->findChild<QLineEdit *>()->text(), "31/2/1971");
    EXPECT_TRUE(Box->IsUnknown()) << "the date stays as it was";
    EXPECT_EQ(told, 1);

    Box->setFocus();
    QTest::keyClick(Box, Qt::Key_End);
    QTest::keyClick(Box, Qt::Key_Backspace);
    QTest::keyClick(Box, Qt::Key_Backspace);
    QTest::keyClicks(Box, "70");
    QTest::keyClick(Box, Qt::Key_Home);
    QTest::keyClick(Box, Qt::Key_Delete);
    QTest::keyClick(Box, Qt::Key_Delete);
    QTest::keyClicks(Box, "28");
    QTest::keyClick(Box, Qt::Key_Tab);
    EXPECT_FALSE(Box->HasInvalidText());
    EXPECT_EQ(Box->date(), QDate(1970, 2, 28));
    EXPECT_EQ(told, 2);

    Box->setFocus();
    QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Box, "abc");
    QTest::keyClick(Box, Qt::Key_Tab);
    EXPECT_TRUE(Box->HasInvalidText());
    Box->setFocus();
    QTest::keyClick(Box, Qt::Key_Escape);
    EXPECT_FALSE(Box->HasInvalidText());
    EXPECT_EQ(Box->date(), QDate(1970, 2, 28));
}

// Four date boxes took 1/1/1800 (Qt's lowest date, 14/09/1752, applied): every box takes the program's
// dates, 01/01/1900 to 31/12/9999, typed or stepped.
TEST(DateBoxes, EveryBoxTakesTheProgramsDatesOnly)
{
    TDateEdit box;
    EXPECT_EQ(box.minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(box.maximumDate(), QDate(9999, 12, 31));
    box.setDate(QDate(2026, 12, 14));
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&box, "1/1/1800");
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.date(), QDate(2026, 12, 14));
    box.setDate(QDate(1900, 1, 1));
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.date(), QDate(1900, 1, 1));
}
