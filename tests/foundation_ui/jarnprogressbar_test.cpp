/*
 * Tests the waiting bar from start to end: its layout, its estimate of the time left, its two ways
 * of cancelling and how it blocks the window around it. StartWait sets the range, an optional
 * worker thread and the parts to show, steps move the bar, and EndWait or the end of the thread
 * finishes the wait. Time comes from a clock variable instead of the system, so estimates are
 * exact, and questions to the user are mostly answered by a script. The last tests cover the
 * randomly moving bar and the window foot that hands out a free bar.
 */
#include "foundation/ui/jarnprogressbar.h"

#include "foundation/sysutils.h"
#include "foundation/ui/linklabel.h"
#include "foundation/ui/mainformfoot.h"
#include "foundation/ui/threads.h"
#include "support/eventdeadline.h"
#include "support_ui/windowtesting.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A window with two controls above a bar, and a clock the test moves by hand.
class ProgressBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 200);
        // The layout and the controls are children of the window, which deletes them, so the
        // fixture keeps plain pointers.
        auto *layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        button = new QPushButton(QStringLiteral("Go"), &window);
        bar = new TJarnProgressBar(&window);
        layout->addWidget(edit);
        layout->addWidget(button);
        layout->addStretch();
        layout->addWidget(bar);
        // The lambda reads the member on each call, so assigning to it is enough to move the bar's
        // time.
        bar->setClock([this] { return clock; });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Sets the time counted from Start, not from the previous step, and then moves the bar by one.
    void StepAtSeconds(int seconds)
    {
        clock = Start + seconds * OneSecond;
        bar->StepIt();
    }

    // Start is declared before the clock, which is initialised from it. Both come before the
    // window, so they are still there while the window destroys the bar that reads the clock.
    const TDateTime Start = 45000.5;
    TDateTime clock = Start;
    QWidget window;
    QLineEdit *edit = nullptr;
    QPushButton *button = nullptr;
    TJarnProgressBar *bar = nullptr;
};

// Runs until asked to stop, then takes a moment to finish, like a worker waiting on a slow reply.
class TStoppableThread : public TJarnThread
{
public:
    // These are atomic because TidyUp can be called from another thread than the one in run().
    std::atomic<int> TidyUps = 0;
    std::atomic<bool> Aborted = false;
    void TidyUp() override
    {
        ++TidyUps;
        Aborted = true;
    }

protected:
    void run() override
    {
        while (!isInterruptionRequested())
            msleep(5);
        // Keeps the thread alive for 150 ms after the request, long enough for a test to see a bar
        // that is cancelled but still waiting.
        msleep(150);
    }
};

} // namespace

TEST_F(ProgressBarTest, TheLinksTheTimeLeftAndTheBarShareTheWidthAsWanted)
{
    // The thread is never started here, since passing it is enough to make the second link appear.
    TStoppableThread thread;
    const struct
    {
        bool cancel;
        bool withThread;
        bool timeLeft;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cancel " << c.cancel << ", thread " << c.withThread << ", time left " << c.timeLeft);
        bar->StartWait(0, 10, c.withThread ? &thread : nullptr, c.timeLeft, c.cancel);
        StepAtSeconds(1);
        EXPECT_EQ(bar->height(), 19);
        const QRect cancel = bar->CancelLink()->geometry();
        const QRect cancelNow = bar->CancelNowLink()->geometry();
        const QRect label = bar->TimeLeftLabel()->geometry();
        const QRect progress = bar->Bar()->geometry();
        EXPECT_EQ(bar->CancelLink()->isVisible(), c.cancel);
        EXPECT_EQ(bar->CancelNowLink()->isVisible(), c.withThread);
        EXPECT_EQ(bar->TimeLeftLabel()->isVisible(), c.timeLeft);
        if (c.cancel) {
            EXPECT_EQ(cancel.left(), 5);
            EXPECT_EQ(cancel.top(), 3);
            EXPECT_EQ(cancel.height(), 15);
        }
        if (c.withThread) {
            // QRect::right() is the last pixel inside, so 1 is added to get the edge and 5 for the
            // gap. A first link that starts at 5 and is 40 wide has a right() of 44, and the
            // second one starts at 50.
            EXPECT_EQ(cancelNow.left(), (c.cancel ? cancel.right() + 1 : 0) + 5);
        }
        // The bar starts 5 pixels after the link that reaches furthest right, or at 0 when there
        // are no links.
        const int linksEnd =
            c.cancel || c.withThread ? std::max(cancel.right(), cancelNow.right()) + 1 + 5 : 0;
        EXPECT_EQ(progress.left(), linksEnd);
        EXPECT_EQ(progress.top(), 2);
        EXPECT_EQ(progress.height(), 17);
        EXPECT_EQ(progress.right() + 1 + 5, label.left());
        if (c.timeLeft) {
            // The label is 10 pixels wider than its text and ends 5 pixels beyond the bar widget.
            // In a widget 380 wide, a text of 60 gives a label 70 wide that starts at 315, and the
            // progress part ends 5 before it, at 310.
            EXPECT_EQ(label.width(),
                      bar->TimeLeftLabel()->fontMetrics().horizontalAdvance(bar->TimeLeftLabel()->text()) +
                          10);
            EXPECT_EQ(label.right() + 1, bar->width() + 5);
        } else {
            EXPECT_EQ(progress.right() + 1, bar->width());
        }
        bar->EndWait();
    }
}

TEST_F(ProgressBarTest, TheTimeLeftMovesInFiveSecondStepsAndStopsWhenTheBarStartsAgain)
{
    bar->StartWait(0, 10, nullptr, true, false);
    EXPECT_TRUE(bar->TimeLeftLabel()->text().isEmpty());
    // With one step a second, the seconds left are the steps left. The texts fit that number
    // rounded to the nearest five, plus five: after step 1, 9 becomes 10 and shows 15; after step
    // 3, 7 becomes 5 and shows 10; after step 8, 2 becomes 0 and shows 5. The estimate thus never
    // reaches zero while the bar is filling.
    const char *expected[] = {"15 seconds", "15 seconds", "10 seconds", "10 seconds", "10 seconds",
                              "10 seconds", "10 seconds", "5 seconds",  "5 seconds",  "5 seconds"};
    for (int step = 1; step <= 10; ++step) {
        StepAtSeconds(step);
        EXPECT_EQ(bar->TimeLeftLabel()->text(), expected[step - 1]) << "after step " << step;
    }
    EXPECT_EQ(bar->Bar()->value(), 10) << "the bar is full";
    StepAtSeconds(11);
    EXPECT_EQ(bar->Position(), 1) << "an eleventh step starts again";
    EXPECT_FALSE(bar->TimeLeftLabel()->isVisible());
    EXPECT_EQ(bar->TimeLeftLabel()->width(), 0);
}

TEST_F(ProgressBarTest, NoEstimateBeforeTheBarHasMovedPastItsMinimum)
{
    // Progress counts from the minimum: position 6 is one step done and four to go, so one second
    // a step leaves 4 seconds, shown as 10.
    bar->StartWait(5, 10, nullptr, true, false);
    StepAtSeconds(1);
    EXPECT_EQ(bar->Position(), 6);
    EXPECT_EQ(bar->TimeLeftLabel()->text(), "10 seconds");
    clock = Start;
    bar->StartWait(5, 10, nullptr, true, false);
    // One step in 2 seconds leaves four steps of 2, so 8 seconds, shown as 15. The step back then
    // leaves nothing done to divide by.
    StepAtSeconds(2);
    bar->StepBy(-1);
    EXPECT_EQ(bar->Position(), 5);
    EXPECT_EQ(bar->TimeLeftLabel()->text(), "15 seconds") << "kept from the step before, not divided by zero";
}

TEST_F(ProgressBarTest, TheEstimateLeavesOutTheTimeACancelQuestionTook)
{
    TScriptedMessageBoxes boxes;
    bar->StartWait(0, 10, nullptr, true, true);
    StepAtSeconds(1);
    ASSERT_EQ(bar->TimeLeftLabel()->text(), "15 seconds");
    // The question itself moves the clock on by 100 seconds, like a user who takes long to answer.
    SetMessageBoxFunction([this](const TMessageBoxRequest &) {
        clock += 100 * OneSecond;
        return QMessageBox::No;
    });
    QTest::mouseClick(bar->CancelLink(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(bar->Cancelled());
    // Of the 102 seconds, 100 went to the question, so two steps took 2 seconds and the other
    // eight need 8, shown as 15. Counting the pause would give 51 seconds a step and about 408
    // left.
    StepAtSeconds(102);
    EXPECT_EQ(bar->TimeLeftLabel()->text(), "15 seconds");
}

TEST_F(ProgressBarTest, ASecondCancelOnlySaysThatCancellingIsUnderWay)
{
    TStoppableThread thread;
    for (bool withThread : {false, true}) {
        TScriptedMessageBoxes boxes;
        // One answer for each click: the first box asks, and the second only informs.
        boxes.Answers = {QMessageBox::Yes, QMessageBox::Ok};
        bar->StartWait(0, 10, withThread ? &thread : nullptr, false, true);
        QTest::mouseClick(bar->CancelLink(), Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(bar->Cancelled());
        QTest::mouseClick(bar->CancelLink(), Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(bar->Cancelled());
        ASSERT_EQ(boxes.Asked.size(), 2);
        EXPECT_EQ(boxes.Asked[0].Text, "Are you sure you wish to cancel the operation");
        EXPECT_EQ(boxes.Asked[0].Caption, "Telvo February 2020");
        EXPECT_EQ(boxes.Asked[0].Buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(boxes.Asked[0].DefaultButton, QMessageBox::No);
        const QString told = boxes.Asked[1].Text;
        EXPECT_TRUE(told.startsWith("The process will be cancelled at the next available opportunity."));
        // The advice to use the other link makes sense only when that link is shown, which needs a
        // thread.
        EXPECT_EQ(told.contains("'Cancel Now'"), withThread);
        EXPECT_FALSE(told.contains("memory leak"));
        EXPECT_TRUE(bar->Waiting()) << "the operation stops at its next opportunity";
        bar->EndWait();
        EXPECT_TRUE(bar->Cancelled()) << "until the next wait starts";
        bar->StartWait(0, 10, nullptr, false, true);
        EXPECT_FALSE(bar->Cancelled());
        bar->EndWait();
    }
}

TEST_F(ProgressBarTest, CancelNowAsksTheThreadToStopAndTheWaitEndsWhenItHas)
{
    TScriptedMessageBoxes boxes;
    TStoppableThread thread;
    // The thread has to be running, because the wait is meant to end through its finishing and not
    // through EndWait.
    thread.start();
    bar->StartWait(0, 10, &thread, false, true);

    // Refusing must leave no trace: the thread goes on, nothing is tidied up and the bar is not
    // cancelled.
    boxes.Answers = {QMessageBox::No};
    QTest::mouseClick(bar->CancelNowLink(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(thread.isRunning());
    EXPECT_EQ(thread.TidyUps, 0);
    EXPECT_FALSE(bar->Cancelled());

    boxes.Answers = {QMessageBox::Yes};
    QTest::mouseClick(bar->CancelNowLink(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(boxes.Asked.size(), 2);
    EXPECT_EQ(boxes.Asked[1].Text, "Are you sure you wish to terminate the operation immediately?\n\n"
                                   "Only do this if 'Cancel' hasn't worked.");
    EXPECT_EQ(boxes.Asked[1].DefaultButton, QMessageBox::No);
    // TidyUp and the request to stop have both happened by the time the click returns, while the
    // thread itself is still in its final sleep.
    EXPECT_EQ(thread.TidyUps, 1);
    EXPECT_TRUE(thread.isInterruptionRequested());
    EXPECT_TRUE(bar->Cancelled());
    EXPECT_TRUE(bar->Waiting()) << "the thread has not finished yet";
    EXPECT_FALSE(bar->CancelLink()->isVisible());
    EXPECT_FALSE(bar->CancelNowLink()->isVisible());

    WaitForFinished(thread);
    // Lets the main thread handle what the end of the thread has queued, before the wait is
    // checked as over.
    QCoreApplication::processEvents();
    EXPECT_TRUE(thread.isFinished());
    EXPECT_FALSE(bar->Waiting());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(edit->isEnabled());
}

TEST_F(ProgressBarTest, AWorkerReachesTheUserThroughTheMainThreadAndStepsTheBar)
{
    // Calls the bar and the message function directly from the worker, where widgets must not be
    // touched, so both have to pass the work on to the main thread.
    class TReportingThread : public TJarnThread
    {
    public:
        TJarnProgressBar *Bar = nullptr;

    protected:
        void run() override
        {
            for (int i = 0; i < 3; ++i)
                Bar->StepIt();
            ShowMessageSynchronized(QStringLiteral("Half of the records are done."));
        }
    };
    TScriptedMessageBoxes boxes;
    QThread *shownOn = nullptr;
    // This function replaces the scripted answers, so it adds the request to the list itself and
    // also notes the thread it runs on.
    SetMessageBoxFunction([&](const TMessageBoxRequest &request) {
        shownOn = QThread::currentThread();
        boxes.Asked.append(request);
        return QMessageBox::Ok;
    });
    TReportingThread thread;
    // Both the pointer and the wait are set up before the thread starts, as run() uses the bar at
    // once.
    thread.Bar = bar;
    bar->StartWait(0, 10, &thread, false, false);
    thread.start();
    WaitForFinished(thread);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text, "Half of the records are done.");
    EXPECT_EQ(boxes.Asked[0].Caption, "Telvo February 2020");
    EXPECT_EQ(shownOn, QThread::currentThread()) << "shown on the main thread";
    EXPECT_EQ(bar->Position(), 3);
    bar->EndWait();
}

TEST_F(ProgressBarTest, WhileWaitingTheRestOfTheWindowTakesNoInputButTheLinksDo)
{
    TScriptedMessageBoxes boxes;
    // This widget and the two below are on the stack but have the window as parent. They are
    // destroyed before the fixture's window and leave its children then, so nothing is deleted
    // twice.
    QLineEdit alreadyOff(&window);
    alreadyOff.setEnabled(false);
    int shortcutsRun = 0;
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &window);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++shortcutsRun; });
    QLabel replaced(QStringLiteral("Ready"), &window);
    bar->setControlToReplace(&replaced);
    // A shortcut fires only in the active window. The first key press proves that it works, so
    // that an unchanged count during the wait really means it was blocked.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(shortcutsRun, 1);

    bar->StartWait(0, 10, nullptr, false, true);
    // The controls are disabled one by one, because Qt disables all children of a disabled window,
    // and the cancel link would go with them.
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_TRUE(bar->CancelLink()->isEnabled());
    EXPECT_TRUE(replaced.isHidden());
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shortcutsRun, 1) << "no shortcut runs while waiting";
    boxes.Answers = {QMessageBox::Yes};
    QTest::mouseClick(bar->CancelLink(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(bar->Cancelled()) << "the link takes clicks";

    bar->EndWait();
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(alreadyOff.isEnabled()) << "what was off before stays off";
    EXPECT_FALSE(replaced.isHidden());
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shortcutsRun, 2);
}

TEST_F(ProgressBarTest, TheCancelQuestionTakesKeysAndClicksWhileItsWindowWaits)
{
    bar->StartWait(0, 10, nullptr, false, true);
    // The handler is set up before the click, because the click opens a modal box and does not
    // return until the box is answered.
    WhenModal([](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(bar->CancelLink(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(bar->Cancelled()) << "Return takes the default answer, No";
    WhenModal([](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    QTest::mouseClick(bar->CancelLink(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(bar->Cancelled());
    bar->EndWait();
}

TEST_F(ProgressBarTest, ABarThatLeavesItsWindowAloneBlocksNothing)
{
    // With this off, a wait leaves the other controls of the window as they are.
    bar->setDisableParent(false);
    bar->StartWait(0, 10, nullptr, false, false);
    EXPECT_TRUE(edit->isEnabled());
    bar->EndWait();
}

TEST(TJarnRandomProgressBar, FillsAtRandomWithoutLinksOrTimeLeftAndLeavesTheSharedGeneratorAlone)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *bar = new TJarnRandomProgressBar(&window);
    layout->addWidget(bar);
    window.show();
    // The seed is set to a known value and compared after the bar has moved, so a draw from the
    // shared generator would show as a changed seed.
    RandSeed = 12345;
    bar->StartWait(nullptr);
    EXPECT_FALSE(bar->CancelLink()->isVisible());
    EXPECT_FALSE(bar->CancelNowLink()->isVisible());
    EXPECT_EQ(bar->Bar()->maximum(), 300);
    // The test makes no steps itself. The bar has to move on its own while events are processed.
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->Position() > 0; }, EventDeadlineMs));
    EXPECT_TRUE(bar->TimeLeftLabel()->text().isEmpty());
    EXPECT_EQ(RandSeed, 12345u);
    bar->EndWait();
    // Ending the wait fills the bar to its maximum, wherever the random steps had brought it, and
    // then hides it.
    EXPECT_EQ(bar->Bar()->value(), 300);
    EXPECT_TRUE(bar->isHidden());
}

TEST(TMainFormFoot, HandsOutAFreeWaitBarAndShowsTheHint)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *foot = new TMainFormFoot(&window);
    layout->addWidget(foot);
    window.show();

    foot->SetHint(QStringLiteral("Record saved successfully"));
    EXPECT_EQ(foot->pHint->text(), "Record saved successfully");

    // The primary bar is handed out only while both it and its random companion are idle.
    // Otherwise the secondary one is offered, and null when that is busy too, so callers must
    // check the result.
    EXPECT_EQ(foot->getSingleWaitBar(), foot->pbPrimary);
    foot->pbPrimaryRandom->StartWait(nullptr);
    EXPECT_EQ(foot->getSingleWaitBar(), foot->pbSecondary) << "the companion is busy";
    foot->pbPrimaryRandom->EndWait();
    foot->pbPrimary->StartWait(0, 5, nullptr, false, false);
    EXPECT_EQ(foot->getSingleWaitBar(), foot->pbSecondary);
    foot->pbSecondary->StartWait(0, 5, nullptr, false, false);
    EXPECT_EQ(foot->getSingleWaitBar(), nullptr);
    EXPECT_TRUE(foot->pbSecondary->isEnabled());
    EXPECT_TRUE(foot->pbPrimary->CancelLink()->isEnabled())
        << "one bar's wait leaves the other's links alone";
    foot->pbSecondary->EndWait();
    foot->pbPrimary->EndWait();
    EXPECT_EQ(foot->getSingleWaitBar(), foot->pbPrimary);
}

TEST(TMainFormFoot, ADisabledWindowShowsTheBusyCursor)
{
    QWidget window;
    auto *foot = new TMainFormFoot(&window);
    foot->SetEnabled(false);
    // The call on the foot acts on the whole window that contains it.
    EXPECT_FALSE(window.isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    foot->SetEnabled(true);
    EXPECT_TRUE(window.isEnabled());
    // A null cursor means that no override is left, so the one set on disabling was taken back
    // exactly. One left over would keep the busy cursor on the entire application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
