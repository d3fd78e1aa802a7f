// The fading hint on a clock run by hand: when it fades, how hover holds it, how it follows its control
// and how the user steps through its messages.

#include "shell/ui/uffadinghint.h"

#include "support_gui/lookfolder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Time moves only when the test says so; due timers fire in the order they were made.
class TFakeHintClock : public IHintClock
{
public:
    // Holds a reference to the clock and enters itself in the clock's list, so the clock has to
    // outlive its timers.
    class TTimer : public THintTimer
    {
    public:
        TTimer(TFakeHintClock &clock, int interval, std::function<void()> timeout)
            : FClock(clock), FInterval(interval), FTimeout(std::move(timeout))
        {
            FClock.FTimers.push_back(this);
        }
        // Leaves the list, or Advance would go on to call a destroyed timer.
        ~TTimer() override { std::erase(FClock.FTimers, this); }
        void start() override
        {
            FActive = true;
            // Starting an active timer again begins a full interval from now: at 100 with an
            // interval of 20 it is due at 120, whatever was due before.
            FDue = FClock.FNow + FInterval;
        }
        void stop() override { FActive = false; }
        bool isActive() const override { return FActive; }

    private:
        friend class TFakeHintClock;
        TFakeHintClock &FClock;
        int FInterval;
        std::function<void()> FTimeout;
        bool FActive = false;
        long FDue = 0;
    };

    std::unique_ptr<THintTimer> NewTimer(int intervalMs, std::function<void()> timeout) override
    {
        return std::make_unique<TTimer>(*this, intervalMs, std::move(timeout));
    }

    void Advance(int ms)
    {
        // Goes one millisecond at a time, so a timer started inside a timeout counts from the
        // exact moment. If a 2000 ms timeout starts a 20 ms timer, Advance(2020) fires both.
        for (int i = 0; i < ms; ++i) {
            ++FNow;
            // A timeout may create a timer, which would change FTimers during the loop. The copy
            // keeps the loop valid, and the new timer is first looked at in the next millisecond.
            const std::vector<TTimer *> timers = FTimers;
            for (TTimer *timer : timers)
                if (timer->FActive && timer->FDue <= FNow) {
                    // The next due time is set before the timeout runs, so a start() inside it has
                    // the last word. Left alone, a 20 ms timer fires at 20, 40, 60 and so on.
                    timer->FDue += timer->FInterval;
                    timer->FTimeout();
                }
        }
    }

private:
    long FNow = 0;
    std::vector<TTimer *> FTimers;
};

class FadingHintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dialog.setWindowTitle(QStringLiteral("Delete patients"));
        auto *layout = new QVBoxLayout(&Dialog);
        Edit = new QLineEdit(&Dialog);
        layout->addWidget(new QLabel(QStringLiteral("Patients to delete"), &Dialog));
        layout->addWidget(Edit);
        Dialog.resize(300, 120);
        Dialog.move(200, 200);
        Dialog.show();
        // Positions are compared in screen coordinates, so the dialog has to be on the screen
        // before a hint is placed beside its control.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        Hint = Controller.GetFadingHint();
    }

    // Declared before Controller, which takes its address, and therefore destroyed after it.
    TFakeHintClock Clock;
    TFadingHintController Controller{&Clock};
    QDialog Dialog;
    QLineEdit *Edit = nullptr;
    Tffadinghint *Hint = nullptr;
};

TEST_F(FadingHintTest, StaysTwoSecondsThenFadesOutInAboutOnePointSevenSeconds)
{
    // The free function hands out the same hint as the fixture's controller.
    EXPECT_EQ(GetFadingHint(), Hint);
    Hint->Show(QStringLiteral("Ticked every record of the patient"), Edit, 250);
    ASSERT_TRUE(Hint->isVisible());
    EXPECT_TRUE(Hint->isWindow());
    EXPECT_TRUE(Hint->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(Hint->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_NE(QApplication::activeWindow(), Hint);
    // Beside the control: its left edge and its vertical middle.
    const QPoint origin = Edit->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(Hint->x(), origin.x());
    // Halving whole pixel heights rounds down, hence the tolerance of 1.
    EXPECT_NEAR(Hint->y() + Hint->height() / 2, origin.y() + Edit->height() / 2, 1);
    EXPECT_LE(Hint->width(), 250);

    Clock.Advance(1999);
    EXPECT_EQ(Hint->Alpha(), 255);
    EXPECT_DOUBLE_EQ(Hint->windowOpacity(), 1.0);
    Clock.Advance(21);
    // At 2020 ms the two seconds are over and one fading step of 20 ms has run: 255 - 3 = 252.
    EXPECT_EQ(Hint->Alpha(), 252);
    EXPECT_LT(Hint->windowOpacity(), 1.0);
    // 85 steps of 3 every 20 ms from the first.
    Clock.Advance(1660);
    EXPECT_TRUE(Hint->isVisible());
    // 1660 ms are 83 more steps, and 252 - 83 * 3 = 3. The next step, the 85th, reaches 0 and
    // hides the hint.
    EXPECT_EQ(Hint->Alpha(), 3);
    Clock.Advance(20);
    EXPECT_FALSE(Hint->isVisible());
    EXPECT_EQ(Hint->Alpha(), 0);
}

TEST_F(FadingHintTest, NeverWiderThanTheDesiredWidthWhateverTheFont)
{
    // A short word, a sentence that can wrap, and a word with no place to break, which could push
    // the label past the desired width.
    const char *messages[] = {"Ticked", "3 records for this patient have also been ticked.",
                              "Anunbreakablewordfartoolongforanyofthewidthsbelow"};
    for (const int points : {6, 8, 12, 20})
        for (const int desired : {80, 150, 250, 371})
            for (const char *message : messages) {
                SCOPED_TRACE(testing::Message() << points << " pt, " << desired << " px: " << message);
                QFont font = Hint->font();
                font.setPointSize(points);
                Hint->setFont(font);
                Hint->Show(QString::fromLatin1(message), Edit, desired);
                EXPECT_LE(Hint->width(), desired);
                // Equal margins either side of the label; the buttons under it stay whole.
                EXPECT_LE(2 * Hint->lmessage->x() + Hint->lmessage->width(), Hint->width());
                EXPECT_LE(Hint->sbnext->geometry().right(), Hint->width() - Hint->lmessage->x());
                // A label squeezed flat would still pass the width checks, so its height is
                // checked as well.
                EXPECT_GT(Hint->lmessage->height(), 2);
            }
}

TEST_F(FadingHintTest, ThePointerOnTheHintHoldsItAndLeavingFadesAtOnce)
{
    Hint->Show(QStringLiteral("Ticked"), Edit);
    // 500 ms into the fade, 25 steps have run and Alpha is down to 180, so the return to 255 below
    // is a real change.
    Clock.Advance(2500);
    ASSERT_LT(Hint->Alpha(), 255);

    // Enter and leave are sent straight to the hint, so the result doesn't hang on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(Hint, &enter);
    EXPECT_EQ(Hint->Alpha(), 255);
    Clock.Advance(10000);
    EXPECT_EQ(Hint->Alpha(), 255);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Hint, &leave);
    Clock.Advance(20);
    // The first step comes 20 ms after leaving, with no new wait of two seconds. The 84 steps that
    // remain take 1680 ms, within the 1700 that follow.
    EXPECT_EQ(Hint->Alpha(), 252);
    Clock.Advance(1700);
    EXPECT_FALSE(Hint->isVisible());
}

TEST_F(FadingHintTest, FollowsTheDialogAndHidesWithinOneTickOfItClosing)
{
    Hint->Show(QStringLiteral("Ticked"), Edit, 200);
    const QPoint before = Hint->pos();
    const QPoint editBefore = Edit->mapToGlobal(QPoint(0, 0));
    Dialog.move(Dialog.pos() + QPoint(40, 25));
    QApplication::processEvents();
    // The distance is measured at the control, as the window system may not move the dialog by
    // exactly 40 and 25. A move of nothing would make the comparison below meaningless, hence the
    // assertion.
    const QPoint moved = Edit->mapToGlobal(QPoint(0, 0)) - editBefore;
    ASSERT_FALSE(moved.isNull());
    Clock.Advance(10);
    EXPECT_EQ(Hint->pos(), before + moved);

    Dialog.hide();
    // A hint in its own window isn't hidden along with the dialog; it goes at its next 10 ms tick.
    EXPECT_TRUE(Hint->isVisible());
    Clock.Advance(10);
    EXPECT_FALSE(Hint->isVisible());
}

TEST_F(FadingHintTest, ShortcutsStepThroughTheMessagesOnlyWhileTheHintShows)
{
    // Qt delivers shortcuts by the active window, so the dialog must be active before the keys are
    // sent.
    Dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    for (const char *message :
         {"First", "Second, a longer message that needs two lines at this width", "Third"})
        Hint->Show(QString::fromLatin1(message), Edit, 150);
    // Each Show adds a message and moves to it, so after three the hint stands at the last and can
    // only step back.
    EXPECT_FALSE(Hint->actnNext->isEnabled());
    EXPECT_TRUE(Hint->actnPrevious->isEnabled());
    // The hint takes no focus, so its actions are lent to the dialog, where they answer keys typed
    // in Edit.
    EXPECT_TRUE(Dialog.actions().contains(Hint->actnPrevious));

    // The messages differ in height, and the hint has to grow and shrink at its top while its
    // bottom edge stays put.
    const int bottom = Hint->y() + Hint->height();
    QTest::keyClick(Edit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(Hint->lmessage->text(),
              QStringLiteral("Second, a longer message that needs two lines at this width"));
    EXPECT_EQ(Hint->y() + Hint->height(), bottom);
    QTest::keyClick(Edit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(Hint->lmessage->text(), QStringLiteral("First"));
    EXPECT_EQ(Hint->MessageIndex(), 0);
    EXPECT_FALSE(Hint->actnPrevious->isEnabled());
    EXPECT_FALSE(Hint->sbprevious->isEnabled());
    EXPECT_EQ(Hint->y() + Hint->height(), bottom);

    QTest::keyClick(Edit, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(Edit, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(Hint->lmessage->text(), QStringLiteral("Third"));
    EXPECT_FALSE(Hint->actnNext->isEnabled());

    // Hidden, the hint leaves the keys to the window.
    Hint->HideNow();
    EXPECT_FALSE(Dialog.actions().contains(Hint->actnPrevious));
    // Hiding keeps the messages; only the actions are withdrawn.
    EXPECT_EQ(Hint->Messages().size(), 3);
}

TEST_F(FadingHintTest, EmbeddedInTheControlsWindowTheContentsFade)
{
    Hint->setEmbedded(true);
    Hint->Show(QStringLiteral("Ticked"), Edit, 200);
    EXPECT_EQ(Hint->parentWidget(), &Dialog);
    EXPECT_FALSE(Hint->isWindow());
    EXPECT_EQ(Hint->mapToGlobal(QPoint(0, 0)).x(), Edit->mapToGlobal(QPoint(0, 0)).x());
    Clock.Advance(2200);
    // Ten steps of the fade have run by 2200 ms. Window opacity doesn't apply to a child widget,
    // so Alpha is what shows the fade here.
    EXPECT_LT(Hint->Alpha(), 255);
    EXPECT_TRUE(Hint->isVisible());

    // The dialog goes, the hint leaves it and lives on.
    Dialog.hide();
    EXPECT_FALSE(Hint->isVisible());
    // Without a parent the hint is no longer destroyed with the dialog, and the Show below can use
    // it again, its earlier message still kept.
    EXPECT_EQ(Hint->parentWidget(), nullptr);
    Hint->Show(QStringLiteral("At a point"), 10, 200, 10);
    EXPECT_EQ(Hint->Messages().size(), 2);
}

TEST_F(FadingHintTest, LookAtAHint)
{
    Hint->Show(QStringLiteral("Every record of Ann Lee is ticked: her details go with the last record."),
               Edit, 260);
    QApplication::processEvents();
    // Saves a picture for a person to judge; the check below merely requires some height for the
    // long text.
    Hint->grab().save(LookFolder() + QStringLiteral("fading-hint.png"));
    EXPECT_GT(Hint->height(), 40);
}

} // namespace
