/*
 * Checks when record windows recalculate, share a calculation and put up message boxes. A template
 * adds counters to the real window classes through their AfterRecalculate hook, and the fixture
 * places such windows in the main window's MDI area, bound to the current record. The tests edit
 * the record through Editable() and then call Settle(), because a change only marks a
 * recalculation as pending. An assertion placed before Settle() therefore sees the state straight
 * after the change, one placed after it the recalculated state. Message boxes are read back from
 * Messages, mostly as a difference from a count taken earlier.
 */
#include "shell/ui/ucurrentpatientkeepsinterpretationmdi.h"

#include "analysis/ucalcobjects.h"
#include "foundation/brackets.h"
#include "foundation/helppages.h"
#include "shell/sharedcalculations.h"
#include "shellwindowtesting.h"

#include <QMdiArea>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// A record window that counts its recalculations.
template <class Base> class TCountingWindow : public Base
{
public:
    // Counts from construction, so the recalculation that follows the first binding is included in
    // the expected totals.
    int Recalculations = 0;
    // Taken inside the hook, so it tells whether the result was already there when the hook ran,
    // not merely some time later.
    bool HasData = false;

protected:
    void AfterRecalculate() override
    {
        ++Recalculations;
        // Base is a template parameter, so Data() is found only when it is named through this.
        HasData = this->Data() != nullptr;
    }
};
using TRecordWindow = TCountingWindow<TfCurrentSerialSpirometryRecordMDI>;
using TKeepingWindow = TCountingWindow<TfCurrentSerialSpirometryRecordKeepsInterpretationMDI>;

class RecordWindowTest : public MainWindowTest
{
protected:
    // Binds the window to the record that is current at the time of the call, so a test opens its
    // record, or makes it current, first. The MDI area becomes the parent of the window, and the
    // window that of its widget.
    template <class W> W *Add()
    {
        auto *window = new W;
        window->setWidget(new QWidget);
        Window->MDIArea()->addSubWindow(window);
        window->SetSerialSpirometryRecord(this->Window->GetCurrentRecord());
        window->show();
        return window;
    }
};

} // namespace

TEST_F(RecordWindowTest, RecalculatesOncePerTurnAfterBindingAndAfterChanges)
{
    TSpirometryRecordContainer *record = Open(WeekRecord("Ann"));
    auto *window = Add<TRecordWindow>();
    EXPECT_TRUE(window->RecalculationPending());
    Settle();
    EXPECT_EQ(window->Recalculations, 1);
    EXPECT_TRUE(window->HasData);
    EXPECT_TRUE(window->AllOk());

    window->SetSerialSpirometryRecord(record);
    Settle();
    EXPECT_EQ(window->Recalculations, 1) << "binding the record already bound does nothing";

    // No Settle() separates the three edits, so they fall in one turn and the count goes from 1 to
    // 2, not to 4.
    record->Editable()->AddEvent(oeMedication, At(1, 9));
    EXPECT_EQ(window->Data(), nullptr) << "a change drops the calculation at once";
    record->Editable()->AddEvent(oeMedication, At(2, 9));
    record->Editable()->Demographic()->setFirstName(QStringLiteral("Anne"));
    Settle();
    EXPECT_EQ(window->Recalculations, 2) << "three changes in one turn, one recalculation";
    EXPECT_NE(window->Data(), nullptr);
}

TEST_F(RecordWindowTest, AMinimisedWindowRecalculatesWhenItIsShownAgain)
{
    TSpirometryRecordContainer *record = Open(WeekRecord("Ann"));
    auto *window = Add<TRecordWindow>();
    Settle();
    window->showMinimized();
    // Lets the minimising take effect first, so that the change below reaches a window that is
    // already minimised.
    Settle();
    record->Editable()->AddEvent(oeMedication, At(1, 9));
    Settle();
    // The work is put off, not lost: the count stands still while the recalculation remains
    // pending.
    EXPECT_EQ(window->Recalculations, 1);
    EXPECT_TRUE(window->RecalculationPending());
    window->showNormal();
    Settle();
    EXPECT_EQ(window->Recalculations, 2);
}

TEST_F(RecordWindowTest, WindowsAskingTheSameShareOneCalculationPerChange)
{
    TSpirometryRecordContainer *record = Open(WeekRecord("Ann"));
    auto *first = Add<TRecordWindow>();
    auto *second = Add<TKeepingWindow>();
    auto *third = Add<TRecordWindow>();
    Settle();
    EXPECT_EQ(first->Data(), second->Data());
    EXPECT_EQ(first->Data(), third->Data());
    // Sharing rests on equal settings, so the two window classes are first shown to use the same
    // interpretation.
    EXPECT_TRUE(second->Checks().FInterpAsRequested);
    EXPECT_TRUE(second->GetInterpretation().EqualTo(first->GetInterpretation()));
    // Binding the windows has already raised this counter, so only the difference made by the
    // change is checked.
    const int before = SharedCalculations().CalculationCount();
    record->Editable()->AddEvent(oeMedication, At(1, 9));
    Settle();
    EXPECT_EQ(SharedCalculations().CalculationCount() - before, 1);
    // Three windows, each told twice (after binding and after the change), make 6, although the
    // change cost a single calculation.
    EXPECT_EQ(first->Recalculations + second->Recalculations + third->Recalculations, 6);
}

// The record-problem box tells each kind of problem once while a window shows the record: a save, or a
// change that leaves the problems as they were, brings it back to take no keys; a problem that first
// appears brings it, in the window in use or when a window is next activated.
TEST_F(RecordWindowTest, TheProblemsShowOnceForTheRecordAndAgainWhenANewOneAppears)
{
    // Events out of order: a start of work before waking.
    TRecordBuilder builder;
    builder.Patient("Ann", "Lee", "A1")
        .Reading(At(0, 12), 450)
        .Event(oeStartWork, At(0, 8))
        .Event(oeWakeUp, At(0, 9))
        .File(Path("Ann.TXF"));
    TSpirometryRecordContainer *record = Open(builder.Build());
    auto *active = Add<TRecordWindow>();
    // Ctrl+S is sent to the focus widget further down, and Qt has one only while a window of the
    // application is active.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Window->MDIArea()->setActiveSubWindow(active);
    Settle();
    ASSERT_EQ(Messages.Texts.size(), 1);
    EXPECT_EQ(Messages.Captions[0], "Telvo February 2020");
    EXPECT_EQ(Messages.Urls[0], HelpPageUrl(4518));
    EXPECT_TRUE(
        Messages.Texts[0].contains("The events (W, S, E, B) for this patient are not in the correct order."));
    // Passing null first makes the next call a real change of the active window.
    Window->MDIArea()->setActiveSubWindow(nullptr);
    Window->MDIArea()->setActiveSubWindow(active);
    Settle();
    EXPECT_EQ(Messages.Texts.size(), 1) << "activated again";

    const auto save = [&] {
        // Falls back on the main window when no widget has the focus, so the key press has a
        // receiver either way.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Window.get(), Qt::Key_S,
                        Qt::ControlModifier);
        Settle();
    };
    const auto addReading = [&](TDateTime at, float value) {
        // The bracket lives until the lambda returns, so the reading is added inside it.
        const TUpdateBracket updates(*record->Editable());
        record->Editable()->AddReading({value}, at, {ortPEF});
    };
    addReading(At(0, 14), 460);
    Settle();
    save();
    // Shows that the key press did reach the save; without this the unchanged message count below
    // would prove little.
    EXPECT_FALSE(record->Locked()->Modified()) << "saved";
    EXPECT_EQ(Messages.Texts.size(), 1) << "a change and a save with the problems as they were";

    // A reading far out of range is a new problem: the window in use tells it at once, a window behind
    // when it is next activated.
    auto *other = Add<TRecordWindow>();
    Window->MDIArea()->setActiveSubWindow(other);
    Settle();
    // Taken once the second window is active and settled, so that the later counts do not depend
    // on what its activation showed.
    const int shown = int(Messages.Texts.size());
    addReading(At(0, 16), 4600);
    Settle();
    ASSERT_EQ(Messages.Texts.size(), shown + 1) << "only the active window speaks";
    EXPECT_TRUE(Messages.Texts.last().contains("unfeasibly large range"))
        << Messages.Texts.last().toStdString();
    save();
    EXPECT_EQ(Messages.Texts.size(), shown + 1);
    // This window was behind when the problem arose and has not told it yet, so its activation
    // adds the second message.
    Window->MDIArea()->setActiveSubWindow(active);
    Settle();
    EXPECT_EQ(Messages.Texts.size(), shown + 2);
    save();
    EXPECT_EQ(Messages.Texts.size(), shown + 2);

    // Gone and back, the problem is told again; suppressed warnings say nothing.
    record->Editable()->Timeline()->Delete(record->Locked()->Timeline()->Count() - 1);
    Settle();
    addReading(At(0, 18), 4700);
    Settle();
    EXPECT_EQ(Messages.Texts.size(), shown + 3);
    active->setSupressWarnings(true);
    other->setSupressWarnings(true);
    // The out-of-range reading was added last and also has the latest time, so index Count() - 1
    // is that reading.
    record->Editable()->Timeline()->Delete(record->Locked()->Timeline()->Count() - 1);
    Settle();
    addReading(At(0, 18), 4700);
    Settle();
    EXPECT_EQ(Messages.Texts.size(), shown + 3);
}

TEST_F(RecordWindowTest, AWindowWhoseSettingsCannotBeUsedTakesTheInterpretersAndSaysSoOnce)
{
    // Without day events the interpreter cannot interpret days.
    TRecordBuilder builder;
    builder.Patient("Ann", "Lee", "A1").Diary(7, [](TRecordBuilder &b, int day) {
        b.Reading(At(day, 12), 450);
    });
    Open(builder.Build());
    auto *window = Add<TKeepingWindow>();
    Window->MDIArea()->setActiveSubWindow(window);
    Settle();
    const int shown = int(Messages.Texts.size());
    TInterpretationContainer settings;
    // Starting from the window's own settings and switching on Day alone leaves that as the one
    // possible cause of the refusal.
    settings.Editable()->Copy(*window->Interpretation());
    settings.Editable()->setDay(true);
    window->setInterpretation(*settings.Locked());
    // No Settle() comes before these checks: the calculation, the fallback and the message are
    // done when setInterpretation() returns.
    EXPECT_FALSE(window->Checks().FInterpAsRequested);
    EXPECT_FALSE(window->Interpretation()->Day()) << "the settings the interpreter used";
    ASSERT_EQ(Messages.Texts.size(), shown + 1);
    EXPECT_TRUE(Messages.Texts.last().contains("not in the correct order"));
    // The window now holds the settings it fell back to, so the refresh asks for something the
    // interpreter can do and no second message follows.
    window->Refresh();
    EXPECT_TRUE(window->Checks().FInterpAsRequested);
    EXPECT_EQ(Messages.Texts.size(), shown + 1);
}

TEST_F(RecordWindowTest, RecordWindowsFollowTheCurrentRecordAndAWindowClosedByTheUserHearsNoMore)
{
    TSpirometryRecordContainer *ann = Open(WeekRecord("Ann"));
    TSpirometryRecordContainer *bob = Open(WeekRecord("Bob", 10));
    // Bob's record was opened last, so Ann's is made current before the window binds to it.
    Window->setCurrentRecord(ann);
    const QPointer<TRecordWindow> window = Add<TRecordWindow>();
    Settle();
    Window->setCurrentRecord(bob);
    // The binding follows at once, while the recalculation waits for Settle(); the total of 2 is
    // one for each record.
    EXPECT_EQ(window->SerialSpirometryRecord(), bob);
    Settle();
    EXPECT_EQ(window->Recalculations, 2);

    // Closed by the user, the window no longer hears its record.
    window->close();
    Settle();
    // A null QPointer means the window has been deleted, not just hidden.
    EXPECT_TRUE(window.isNull());
    // A registration left behind with the record would now call into a deleted window; getting
    // through Settle() is the check.
    bob->Editable()->AddEvent(oeMedication, At(11, 9));
    Settle();
}
