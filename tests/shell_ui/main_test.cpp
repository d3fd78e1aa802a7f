/*
 * Drives the program's main window through its real actions, keys and mouse clicks and checks the
 * outcome in the window, in the record controller and in files on disk. The tests share one
 * fixture that supplies Window, Controller, Options, a scratch folder and Questions, which answers
 * file-name requests from a prepared list. Most follow one path: build a record, hand it to Open,
 * let pending events run with Settle, act, then compare. Answers to modal dialogs have to be
 * prepared before the call that opens them, because that call does not return until the dialog has
 * closed. The small fakes plug themselves into global points for their own lifetime, so their
 * scope decides how long the program sees them.
 */
#include "shell/ui/main.h"

#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnlistbox.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/mainformfoot.h"
#include "foundation/ui/ushowmessageandurl.h"
#include "shell/commentdialogs.h"
#include "shell/crashhandler.h"
#include "shell/main_server.h"
#include "shell/serverroads.h"
#include "shell/ui/ucontroller_picker.h"
#include "shell/ui/ufrecordlist.h"
#include "shell/ui/umde.h"
#include "shell/ui/umde_grid.h"
#include "shell/ui/urecordpanel.h"
#include "shell/ui/windowregistry.h"
#include "shellwindowtesting.h"
#include "support/eventdeadline.h"
#include "support/recordingsink.h"

#include "foundation/jarntypedlists.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>

#include <gtest/gtest.h>

// Covers both cases of the rule: when a record in the middle closes, the one that slides into its
// index is current; when the last one closes, the new last one is. With nothing left there is no
// current record and the label is empty.
TEST_F(MainWindowTest, TheRecordAtTheClosedRecordsPlaceBecomesCurrentOrTheLastOne)
{
    for (const char *name : {"Ann", "Bob", "Cy", "Di", "Ed"})
        Open(WeekRecord(QString::fromLatin1(name)));
    ASSERT_EQ(Window->getNumRecords(), 5);
    EXPECT_EQ(Window->getCurrentRecordIndex(), 0) << "opening with none current takes the remembered index 0";

    Window->setCurrentRecord(2);
    // Fetched by pointer before the close, since indexes shift: the record at 3 stands at 2 once
    // the one at 2 is gone, so the current index stays 2 while the record changes.
    TSpirometryRecordContainer *third = Window->GetRecord(3);
    Settle();
    Window->actnClose->trigger();
    EXPECT_EQ(Window->getNumRecords(), 4);
    EXPECT_EQ(Window->GetCurrentRecord(), third);
    EXPECT_EQ(Window->getCurrentRecordIndex(), 2);

    Window->setCurrentRecord(3);
    // Four records remain, so index 3 is the last. Closing it leaves indexes 0 to 2 and nothing at
    // place 3, which makes the record at 2 the one to expect.
    TSpirometryRecordContainer *newLast = Window->GetRecord(2);
    Settle();
    Window->actnClose->trigger();
    EXPECT_EQ(Window->GetCurrentRecord(), newLast);
    EXPECT_EQ(Window->pcurrentrecord->text(), " Record: " + newLast->Description());

    Controller->CloseAllNoCloseQuery();
    EXPECT_EQ(Window->GetCurrentRecord(), nullptr);
    EXPECT_EQ(Window->pcurrentrecord->text(), QString());

    Open(std::make_unique<TSpirometryRecordContainer>());
    Settle();
    EXPECT_EQ(Window->pcurrentrecord->text(), " Record: No name or hospital number")
        << "a new record without items shows no dates";
}

// While changes to the current record wait in a local backup (its server save failed, or it was opened
// past one), the record panel says so: closing it then asks nothing and must not look like a loss. A
// window kept with changes in place of a later save on the server says that it is not the server's copy.
TEST_F(MainWindowTest, TheRecordPanelSaysWhenChangesAreKeptOnThisComputerOnly)
{
    TSpirometryRecordContainer *record = Open(WeekRecord(QStringLiteral("Ann")));
    Settle();
    const QString waiting = " Record, last changes on this computer only: " + record->Description();
    const QString tip =
        waiting + "\nThe last changes to this record are kept in a backup on this computer only, not yet "
                  "on the Telvo Server.";
    const QString plain = " Record: " + record->Description();
    const QString behind = " Record, not the Telvo Server's copy: " + record->Description();
    const QString behindTip =
        behind + "\nThe Telvo Server keeps a later save of this record, which this window does not show. "
                 "Saving the window would replace it (Telvo asks first); to see the server's copy, close the "
                 "record and open it again.";
    // Each row gives a backup state with the label text and tool tip it must produce. The two
    // states with waiting changes share the same words, and without a backup the tool tip is just
    // the label text.
    const struct
    {
        TLocalBackupState state;
        QString text, tip;
    } rows[] = {{TLocalBackupState::HoldsThisRecord, waiting, tip},
                {TLocalBackupState::HoldsOtherChanges, waiting, tip},
                {TLocalBackupState::BehindLaterServerSave, behind, behindTip},
                {TLocalBackupState::None, plain, plain}};
    for (const auto &row : rows) {
        // The same open record passes through the states one after another, so the final None row
        // also proves that an earlier warning is taken away again.
        record->Editable()->setLocalBackup(row.state);
        Settle();
        EXPECT_EQ(Window->pcurrentrecord->text(), row.text);
        EXPECT_EQ(Window->pcurrentrecord->toolTip(), row.tip);
    }
}

// The records are written straight to disk and not passed to Open, so the window starts empty and
// whatever it holds afterwards came from DstOpenFiles.
TEST_F(MainWindowTest, TwoFilesGiveTwoRecordsLoadedAndTheFirstOfThemBecomesCurrent)
{
    for (const char *name : {"Ann", "Bob"})
        WeekRecord(QString::fromLatin1(name), 0, Path(QString::fromLatin1(name) + ".TXF"))
            ->Saveable()
            ->SaveToXMLNoOverwriteCheck();
    // The files are named in reverse order on purpose: if the first file of the list became
    // current, it would be Bob's and the check below would fail.
    Window->DstOpenFiles({Path("Bob.TXF"), Path("Ann.TXF")});
    EXPECT_EQ(Window->Foot->pHint->text(), "2 records loaded.");
    EXPECT_EQ(Window->getNumRecords(), 2);
    ASSERT_TRUE(Window->GetCurrentRecord());
    EXPECT_EQ(Window->GetCurrentRecord()->Locked()->Filename(), Path("Ann.TXF"))
        << "first in the controller's order";

    // A failure shows the results instead.
    WhenModal([](QWidget *results) {
        // Runs while DstOpenFiles below is held up in its results dialog, which is why it is set
        // up first. Accepting the dialog lets that call return.
        EXPECT_EQ(results->windowTitle(), "Results of Operation ...");
        static_cast<QDialog *>(results)->accept();
    });
    // One file is already open and the other does not exist, so neither adds a record and the
    // count stays at 2.
    Window->DstOpenFiles({Path("Ann.TXF"), Path("missing.TXF")});
    EXPECT_EQ(Window->getNumRecords(), 2);
}

namespace {

// A changed record the closing question has to ask about.
void Change(TSpirometryRecordContainer &record)
{
    // Going through Editable() leaves the record modified, which is the condition for the closing
    // question. The tests that need the question call this after opening the record.
    record.Editable()->AddEvent(oeMedication, At(1, 9));
}

} // namespace

// Answering No must drop the changes in one step: the window closes, the controller is emptied, no
// further question comes for the single record, and the record's file is never created.
TEST_F(MainWindowTest, TheCloseQuestionAnsweredNoClosesAndLosesTheChanges)
{
    // Has to exist before close() is called, as it takes the place of the real message box, which
    // would otherwise wait for a user. It replies from Answers and notes what was asked in Asked.
    TScriptedMessageBoxes boxes;
    Change(*Open(WeekRecord("Ann", 0, Path("Ann.TXF"))));
    boxes.Answers = {QMessageBox::No};
    EXPECT_TRUE(Window->close());
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Caption, "Save records before closing?");
    EXPECT_EQ(
        boxes.Asked[0].Text,
        "You have records open that have not been saved yet, do you want to save these before closing?");
    EXPECT_EQ(boxes.Asked[0].Buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(boxes.Asked[0].EscapeAnswersCancel);
    EXPECT_EQ(Controller->TotalCount(), 0);
    EXPECT_TRUE(Questions.Asker.Asked.isEmpty()) << "no question per record";
    EXPECT_FALSE(QFile::exists(Path("Ann.TXF")));
}

// Yes is a request that may fail halfway. The first round saves one record of two and must keep
// the program open with both records; the second supplies the absent name and may close.
TEST_F(MainWindowTest, TheCloseQuestionAnsweredYesSavesAndClosesOnlyWhenEverythingWasSaved)
{
    TScriptedMessageBoxes boxes;
    Change(*Open(WeekRecord("Ann", 0, Path("Ann.TXF"))));
    TSpirometryRecordContainer *unnamed = Open(WeekRecord("Bob"));
    Change(*unnamed);
    // The unnamed record's file-name dialog is cancelled: the program stays open.
    Window->Foot->SetHint(QStringLiteral("Record saved successfully"));
    boxes.Answers = {QMessageBox::Yes};
    EXPECT_FALSE(Window->close());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Controller->TotalCount(), 2);
    EXPECT_TRUE(QFile::exists(Path("Ann.TXF")));
    // Ann's record has a path and is saved without asking. Bob's has none, and with
    // Questions.FileNames empty its dialog counts as cancelled, hence 1 out of 2.
    EXPECT_EQ(Questions.Notices, QStringList{"1 records saved out of 2 modified records"});
    EXPECT_EQ(Window->Foot->pHint->text(), QString()) << "an earlier save's success is not left standing";

    boxes.Answers = {QMessageBox::Yes};
    // One name is enough this time: Ann's record was saved in the first round and is no longer
    // modified, so only Bob's still asks.
    Questions.FileNames = {Path("Bob.txf")};
    EXPECT_TRUE(Window->close());
    EXPECT_TRUE(QFile::exists(Path("Bob.txf")));
    EXPECT_EQ(Controller->TotalCount(), 0);
}

// Uses the real message box instead of the scripted one, so that the Escape key itself is tested.
// Escape must act as cancel and not as No, which would close the program and lose the change.
TEST_F(MainWindowTest, EscapeOnTheCloseQuestionKeepsTheProgramOpen)
{
    Change(*Open(WeekRecord("Ann")));
    WhenModal([](QWidget *box) {
        EXPECT_EQ(box->windowTitle(), "Save records before closing?");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_FALSE(Window->close());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Controller->TotalCount(), 1);
}

// The digits sit only in the cell's editor when the window is closed, so closing has to take them
// into the record before it looks for modified records. In the opposite order the program would
// close without a question and the value would be lost.
TEST_F(MainWindowTest, AValueStillBeingTypedCountsAsAChangeWhenTheProgramCloses)
{
    TScriptedMessageBoxes boxes;
    Open(WeekRecord("Ann"));
    auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
    ASSERT_TRUE(sheet);
    Settle();
    ASSERT_EQ(sheet->Editing(), tsYes) << "a record that may change opens for editing";
    // The first day's waking reading at 06:10 is in the 6 am row.
    sheet->FocusCell(5, 0);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_EQ(editor, sheet->pnlMain->Editor());
    // Selects the reading already in the cell, so that the digits replace it instead of being
    // added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "390");
    EXPECT_FALSE(Window->GetCurrentRecord()->Locked()->Modified()) << "not taken yet";

    boxes.Answers = {QMessageBox::No};
    EXPECT_TRUE(Window->close());
    EXPECT_EQ(boxes.Asked.size(), 1) << "the typed value made the record changed";
}

TEST_F(MainWindowTest, ARecordWindowOpensFillingTheFrame)
{
    Window->resize(1200, 900);
    Settle();
    Open(WeekRecord("Ann"));
    // Registers a window maker with a size of its own, 720 by 540, that differs from the frame.
    // Had the size been left at its default, the test could not tell whether it was overridden.
    RegisterRecordWindow(TRecordWindowCommand::Report, [] {
        auto *window = new TfCurrentSerialSpirometryRecordMDI;
        window->resize(720, 540);
        return window;
    });
    QMdiSubWindow *report = Window->ShowRecordWindow(TRecordWindowCommand::Report);
    // The registry is global, so the maker is taken out again at once, ahead of the ASSERT, which
    // would leave the test early and let the maker reach later tests.
    RegisterRecordWindow(TRecordWindowCommand::Report, {});
    ASSERT_TRUE(report);
    Settle();
    EXPECT_EQ(report->geometry(), Window->MDIArea()->viewport()->rect()) << "not its design size";
}

TEST_F(MainWindowTest, TheWindowsAndDialogsInsideTheMainWindowShowTheProgramsIcon)
{
    // QIcon has no comparison operator, so icons are compared by what they draw: both are rendered
    // at 32 by 32 pixels and the images compared.
    const QImage program = TelvoProgramIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(program.isNull()) << "the icon draws";
    const auto shows = [&](const QWidget &widget) {
        return !widget.windowIcon().isNull() && widget.windowIcon().pixmap(32, 32).toImage() == program;
    };
    Open(WeekRecord("Ann"));
    RegisterRecordWindow(TRecordWindowCommand::Report, [] { return new TfCurrentSerialSpirometryRecordMDI; });
    QMdiSubWindow *report = Window->ShowRecordWindow(TRecordWindowCommand::Report);
    RegisterRecordWindow(TRecordWindowCommand::Report, {});
    ASSERT_TRUE(report);
    EXPECT_TRUE(shows(*Window));
    EXPECT_TRUE(shows(*report));
    const auto dialog = TJarnForm::CreateForm<Tfrecordlist>();
    EXPECT_TRUE(shows(*dialog));
}

// The counterpart of the tests above: a record that was only opened is not modified, so the window
// closes without any question and the records go with it.
TEST_F(MainWindowTest, ClosingWithNothingChangedAsksNothing)
{
    TScriptedMessageBoxes boxes;
    Open(WeekRecord("Ann"));
    EXPECT_TRUE(Window->close());
    EXPECT_TRUE(boxes.Asked.isEmpty());
    EXPECT_EQ(Controller->TotalCount(), 0);
}

// The directions are easy to get wrong: Previous moves towards the end of the list and Next
// towards its start, each wrapping round. With A, B, C, Previous goes from B to C and from C to A,
// while Next goes from B to A and from A to C.
TEST_F(MainWindowTest, CyclesThroughTheChildWindowsInTheOrderFirstNoticed)
{
    auto child = [this](const char *title) {
        auto *window = new TJarnMDIChild;
        window->setWindowTitle(QString::fromLatin1(title));
        window->setWidget(new QLabel(QString::fromLatin1(title)));
        Window->MDIArea()->addSubWindow(window);
        window->show();
        return window;
    };
    TJarnMDIChild *a = child("A");
    TJarnMDIChild *b = child("B");
    TJarnMDIChild *c = child("C");
    Settle();
    // Each step that starts from B or C raises that window explicitly first, so an expectation
    // does not depend on where the step before it ended.
    Window->ShowChild(b);
    Window->actnPrevious->trigger();
    EXPECT_EQ(Window->ActiveChild(), c);
    Window->ShowChild(b);
    Window->actnNext->trigger();
    EXPECT_EQ(Window->ActiveChild(), a);
    Window->ShowChild(c);
    Window->actnPrevious->trigger();
    EXPECT_EQ(Window->ActiveChild(), a);
    Window->actnNext->trigger();
    EXPECT_EQ(Window->ActiveChild(), c) << "from the first back to the last";

    // A closed child drops out; a new one comes last, even when raised in between.
    b->close();
    TJarnMDIChild *d = child("D");
    // A is raised before the main window has had a chance to settle with D. An order taken from
    // the stacking of the windows would change here, whereas the list must still read A, C, D.
    Window->ShowChild(a);
    Settle();
    EXPECT_EQ(Window->MDIChildList(), (QList<QMdiSubWindow *>{a, c, d}));
    Window->ShowChild(d);
    Window->actnPrevious->trigger();
    EXPECT_EQ(Window->ActiveChild(), a);
}

// An update bracket that was begun and never ended must not keep the record or its data sheet
// alive: closing the record has to succeed and take the sheet with it.
TEST_F(MainWindowTest, ARecordClosedInsideItsBracketClosesItsWindows)
{
    TSpirometryRecordContainer *record = Open(WeekRecord("Ann"));
    // A QPointer turns null when its object is deleted, so the test can ask afterwards whether the
    // sheet is really gone. A plain pointer would dangle.
    const QPointer<TfCurrentSerialSpirometryRecordMDI> sheet = Window->ShowDataSheet();
    ASSERT_TRUE(sheet);
    Settle();
    // Left open on purpose: the record goes with its bracket open, and without a change to ask about.
    record->Editable()->BeginUpdates();
    EXPECT_TRUE(Controller->CloseRecord(record));
    EXPECT_EQ(Window->GetCurrentRecord(), nullptr);
    // The record is already gone at this point, but its windows are looked at only after pending
    // events have run, as a closed window may be deleted by the event loop.
    Settle();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(Window->MDIArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, TheRecordPopUpListsTheRecordsAndMakesTheChosenOneCurrent)
{
    // Numbers are padded to two digits, P00 to P29, so that sorting by text and sorting by number
    // give the same order.
    for (int i = 0; i < 30; ++i)
        Open(WeekRecord(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'))));
    Window->UpdateActions();
    ASSERT_TRUE(Window->actnChoosepatient->isEnabled());
    QTest::mouseClick(Window->pcurrentrecord, Qt::LeftButton);
    Tfrecordlist *popup = Window->RecordPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    EXPECT_EQ(popup->height(), 240) << "30 records scroll in 240 pixels";
    EXPECT_EQ(popup->patients->count(), 30);
    EXPECT_EQ(popup->patients->currentRow(), Window->getCurrentRecordIndex());
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the list widget. One click is enough: it makes record 3 current and closes the pop-up.
    QTest::mouseClick(popup->patients->viewport(), Qt::LeftButton, {},
                      popup->patients->visualItemRect(popup->patients->item(3)).center());
    EXPECT_EQ(Window->getCurrentRecordIndex(), 3);
    Settle();
    EXPECT_EQ(Window->RecordPopup(), nullptr);
}

// Three names of 60 equal letters differ only in the last one, and the window is just 700 pixels
// wide, so the label and the pop-up both get more text than they have room for.
TEST_F(MainWindowTest, ALongDescriptionNeitherSqueezesTheToolBarNorHidesTheCurrentRecordInThePopUp)
{
    const QString longName(60, QLatin1Char('N'));
    for (const char *last : {"A", "B", "C"})
        Open(WeekRecord(longName + QLatin1String(last)));
    Window->resize(700, 500);
    Window->setCurrentRecord(2);
    Window->UpdateActions();
    Settle();
    EXPECT_GE(Window->tbMain->width(), Window->tbMain->sizeHint().width())
        << "no button is pushed behind the tool bar's extension";

    QTest::mouseClick(Window->pcurrentrecord, Qt::LeftButton);
    Tfrecordlist *popup = Window->RecordPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    QListWidget *list = popup->patients;
    ASSERT_EQ(list->currentRow(), 2);
    // Text wider than the list brings up a horizontal scroll bar, which takes height from the
    // viewport. The current record is the last of the three rows, the one that would slip out of
    // sight first.
    const QRect shown = list->visualItemRect(list->currentItem());
    EXPECT_TRUE(shown.top() >= 0 && shown.bottom() <= list->viewport()->rect().bottom())
        << "the horizontal scroll bar does not cover the current record";
    popup->reject();
    Settle();
}

namespace {

// Stands in for the comment and opinion dialogs while it exists. It plugs itself in on
// construction and leaves the point empty on destruction, so two of them must not overlap: the
// first to go would unplug the other.
class TScriptedCommentDialogs : public IRecordCommentDialogs
{
public:
    TScriptedCommentDialogs() { RecordCommentDialogsPoint.Plug(this); }
    ~TScriptedCommentDialogs() override { RecordCommentDialogsPoint.Plug(nullptr); }
    bool AskComment(const TSpirometryRecordContainer &, const TJarnDateRangeListReadOnly &suggestions,
                    TCommentAnswer &answer) override
    {
        Suggestions = suggestions.Count();
        OfferedName = answer.UserName;
        // The answer is filled in even when the dialog is about to report a cancel. Only so can a
        // test see which parts of a cancelled answer the caller keeps and which it ignores.
        answer.UserName = QStringLiteral("dr new");
        answer.Comment = QStringLiteral("Holiday");
        return OK;
    }
    bool AskOpinion(const TSpirometryRecordContainer &, TOpinionAnswer &answer) override
    {
        OfferedName = answer.UserName;
        answer.UserName = QStringLiteral("dr new");
        answer.Opinion = QStringLiteral("Occupational asthma");
        return OK;
    }
    // What both dialogs return. It starts as false, so they count as cancelled until a test sets
    // it.
    bool OK = false;
    int Suggestions = 0;
    // The user name the dialog was given to start with, noted before it is overwritten. Both
    // dialogs write here, so it holds the name from whichever was asked last.
    QString OfferedName;
};

} // namespace

// Pins a difference that looks like an accident but is expected: after a cancel, the comment
// dialog's user name is dropped and the opinion dialog's is stored in Options. Neither cancel may
// add anything to the record.
TEST_F(MainWindowTest, ACancelledOpinionKeepsItsUserNameAndACancelledCommentDoesNot)
{
    TScriptedCommentDialogs dialogs;
    TSpirometryRecordContainer *record = Open(WeekRecord("Ann"));
    // Differs from the "dr new" that the scripted dialogs fill in, so the name left in Options
    // shows whether an answer was taken over.
    Options->UserName = QStringLiteral("dr old");
    Window->AddComment();
    EXPECT_EQ(dialogs.OfferedName, "dr old");
    EXPECT_EQ(dialogs.Suggestions, 1) << "the whole record";
    EXPECT_EQ(Options->UserName, "dr old");
    Window->AddOpinion();
    EXPECT_EQ(Options->UserName, "dr new");
    EXPECT_EQ(record->Locked()->AllComments()->Count() + record->Locked()->AllOpinions()->Count(), 0);

    dialogs.OK = true;
    Window->AddComment();
    Window->AddOpinion();
    EXPECT_EQ(record->Locked()->Comments()->Count(), 1);
    EXPECT_EQ(record->Locked()->Opinions()->Count(), 1);
}

// Follows a record without a server from Ctrl+N to its first save. Creating and opening are
// available at once, the log-on action is hidden, and saving becomes available only after there is
// something to save.
TEST_F(MainWindowTest, LocalModeOpensANewRecordInTheDataSheetAndItsFirstSaveAsksAName)
{
    // Called by hand here and further down, so that the enabled states checked next reflect the
    // present situation and not an earlier one.
    Window->UpdateActions();
    EXPECT_TRUE(LocalMode());
    EXPECT_FALSE(Window->IsShown(Window->actninternetlogin));
    EXPECT_TRUE(Window->actnNewInternetRecord->isEnabled());
    EXPECT_TRUE(Window->actnopeninternet->isEnabled());
    EXPECT_FALSE(Window->actnSave->isEnabled());

    QTest::keyClick(Window.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Window->getNumRecords(), 1);
    auto *sheet = qobject_cast<TfMDE *>(Window->ActiveChild());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->SerialSpirometryRecord(), Window->GetCurrentRecord());
    EXPECT_EQ(sheet->Editing(), tsYes);
    Settle();
    // A reading typed into the 10 am row of the first day, taken as the focus moves on.
    sheet->FocusCell(9, 0);
    QTest::keyClicks(sheet->pnlMain->Editor(), "455");
    // Moving to the next row is what hands the typed digits to the record. Only after that does
    // the timeline hold its one reading and the cell show 455.
    sheet->FocusCell(10, 0);
    Settle();
    ASSERT_EQ(Window->GetCurrentRecord()->Locked()->Timeline()->Count(), 1);
    EXPECT_EQ(sheet->Week().Cell(9, 0).Text, "455");
    Window->UpdateActions();
    ASSERT_TRUE(Window->actnSave->isEnabled());

    Questions.FileNames = {Path("new.TXF")};
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    // The argument noted here is the name suggested to the user, while the file is written under
    // the name given in answer, new.TXF.
    EXPECT_EQ(Questions.FileNameAsks, QStringList{Path("A1.txf")});
    EXPECT_TRUE(QFile::exists(Path("new.TXF")));
    EXPECT_EQ(Window->Foot->pHint->text(), "Record saved successfully");
}

namespace {

// A server that is never logged on and whose log-on always fails. It fills two global points, one
// for logging on and one for the endpoints, and clears both when it goes out of scope.
class TFakeServer : public ITelvoServerLogOn, public ITelvoServerEndpoints
{
public:
    TFakeServer()
    {
        TelvoServerLogOnPoint.Plug(this);
        TelvoServerEndpointsPoint.Plug(this);
    }
    ~TFakeServer() override
    {
        TelvoServerLogOnPoint.Plug(nullptr);
        TelvoServerEndpointsPoint.Plug(nullptr);
    }
    bool LoggedOn() const override { return false; }
    void LogOn() override
    {
        // Counted before the throw, so the attempt is on record although the call never returns
        // normally.
        ++LogOns;
        throw Exception(QStringLiteral("the log-on failed unexpectedly"));
    }
    // Adds two entries per call, the binary address first. A list of exactly two entries therefore
    // also proves that the endpoints were set once.
    void setEndpoints(const QString &binary, const QString &soap) override { Endpoints << binary << soap; }

    int LogOns = 0;
    QStringList Endpoints;
};

// What counts is that it is plugged in: opening and creating records then take the server's road
// and need a log-on. Its questions are answered yes and the rest does nothing, so no dialog gets
// in the way.
class TFakeRoads : public ITelvoServerRoads
{
public:
    TFakeRoads() { TelvoServerRoadsPoint.Plug(this); }
    ~TFakeRoads() override { TelvoServerRoadsPoint.Plug(nullptr); }
    bool CanOpenPersonalDetailsFile(IProcessUserMessage &) override { return true; }
    bool PersonalDetailsFileExists(IProcessUserMessage &) override { return true; }
    bool ConfirmCreatePersonalDetailsFile() override { return true; }
    QList<int> OpenRecords() override { return {}; }
    TDateTime NewRecordStartDate() const override { return 0; }
    void BackupPersonalDetails() override {}
    void RestorePersonalDetails() override {}
    void SaveLocalBackups() override {}
    void ImportPatientDetails() override {}
    void ExportPatientDetails() override {}
    void ExportPatientDetailsOfOpenRecords() override {}
    void DeletePatientsAndRecords() override {}
    void ShowAuditPatientData(int) override {}
    void ShowAuditPatientReport() override {}
    void ShowAuditCentreReport() override {}
};

} // namespace

// Goes through three situations in turn: a server with only a log-on, a server that also provides
// the roads, and the timer that runs the log-on. The log-on throws on purpose, to show that an
// exception from a timer ends up as a crash notice while the window stays open.
TEST_F(MainWindowTest, WithAServerTheAfterShowTimerSetsTheEndpointsAndLogsOnThroughTheDispatcher)
{
    TFakeServer server;
    // The data folder is pointed at the test's own folder for the time being, and the former value
    // is kept so that it can be put back.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", Folder.path().toLocal8Bit());
    QStringList crashes;
    RegisterCrashNotice([&](const QString &text) { crashes << text; });
    Options->setInternetWebServiceURL(QStringLiteral("http://server.example/x/bin"));
    Window->UpdateActions();
    EXPECT_TRUE(Window->IsShown(Window->actninternetlogin));
    // With the log-on alone, records are still opened and created on the local roads.
    EXPECT_TRUE(Window->actnopeninternet->isEnabled());
    EXPECT_TRUE(Window->actnNewInternetRecord->isEnabled());
    EXPECT_EQ(Window->actnopeninternet->toolTip(), "Open");
    EXPECT_EQ(Window->Foot->pHint->text(), QString());
    {
        // The inner block limits the life of the roads. At its end they unplug themselves, and the
        // next UpdateActions must enable the actions and remove the explanation again.
        TFakeRoads roads;
        Window->UpdateActions();
        EXPECT_FALSE(Window->actnopeninternet->isEnabled()) << "the server's road, not logged on";
        EXPECT_FALSE(Window->actnNewInternetRecord->isEnabled());
        // Greyed with a word: why, and what to do.
        const QString why =
            "Not logged on to the Telvo Server, so records cannot be opened or created: log on "
            "under File, Log On to the Telvo Server, or clear the server address under Edit, "
            "Options (Internet tab) to work with record files on this computer.";
        EXPECT_EQ(Window->actnopeninternet->toolTip(), "Open: " + why);
        EXPECT_EQ(Window->actnNewInternetRecord->toolTip(), "New Record: " + why);
        EXPECT_EQ(Window->Foot->pHint->text(),
                  "Not logged on: log on under File, or clear the server address "
                  "under Edit, Options for local mode.");
    }
    Window->UpdateActions();
    EXPECT_EQ(Window->actnNewInternetRecord->toolTip(), "New Record");
    EXPECT_EQ(Window->Foot->pHint->text(), QString()) << "the words go with the reason";
    Window->taftershow->start();
    // The notice is the last thing to happen, after the endpoints are set and the log-on has
    // thrown, so once it arrives the earlier effects can be checked as well. The deadline keeps a
    // failure from hanging the test.
    const bool crashed = QTest::qWaitFor([&] { return !crashes.isEmpty(); }, EventDeadlineMs);
    // The notice writes to the local list crashes, so it is removed before an ASSERT can leave the
    // test and destroy that list. The environment is restored ahead of the checks for the same
    // reason.
    RegisterCrashNotice({});
    qputenv("XDG_DATA_HOME", dataHome);
    // The second address is derived from the one in the options: its last part, bin, gives way to
    // SOAP.
    EXPECT_EQ(server.Endpoints, (QStringList{"http://server.example/x/bin", "http://server.example/x/SOAP"}));
    EXPECT_EQ(server.LogOns, 1);
    ASSERT_TRUE(crashed) << "the exception reached the crash handler, not the event loop";
    ASSERT_EQ(crashes.size(), 1);
    EXPECT_TRUE(crashes[0].contains("the log-on failed unexpectedly"));
    EXPECT_TRUE(Window->isVisible());

    // An empty address is local mode, whatever is registered.
    Options->setInternetWebServiceURL(QString());
    EXPECT_TRUE(LocalMode());
    // The fake is still plugged in here, so the null result comes from the empty address alone.
    EXPECT_EQ(TelvoServerLogOn(), nullptr);
}

TEST_F(MainWindowTest, ThePickerMovesRecordsBetweenItsListsAndWantsOneInUse)
{
    Open(WeekRecord("Ann"));
    Open(WeekRecord("Bob", 10));
    Open(WeekRecord("Cy", 20));
    // Open leaves the records among those in use. Moving them back gives the picker a full source
    // list and an empty destination, which its OK button must refuse.
    Controller->MoveAll(Controller->DstList(), Controller->SrcList());
    WhenModal([this](QWidget *form) {
        auto *picker = qobject_cast<TfFileControllerPicker *>(form);
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->windowTitle(), "Please select files to add events to");
        EXPECT_EQ(picker->YesLabel->text(), "Add events to these files");
        EXPECT_EQ(picker->SrcList->count(), 3);
        // Set up inside the handler of the picker, because the message opens on top of it: the
        // click on OK below does not return until the message has been accepted.
        WhenModal([](QWidget *message) {
            auto *dialog = qobject_cast<Tfshowmessageandurl *>(message);
            ASSERT_TRUE(dialog);
            EXPECT_TRUE(dialog->lmessage->text().startsWith("You have not selected any files"));
            static_cast<QDialog *>(message)->accept();
        });
        QTest::mouseClick(picker->btnOK, Qt::LeftButton);
        EXPECT_TRUE(picker->isVisible()) << "OK needs a record in use";
        picker->SrcList->item(1)->setSelected(true);
        picker->SrcList->item(2)->setSelected(true);
        picker->actnOneRight->trigger();
        EXPECT_EQ(picker->DstList->count(), 2);
        // Rows 1 and 2 of three were moved, so one row is left. The first selected index, 1, no
        // longer exists and is brought down to 0.
        EXPECT_EQ(picker->SrcList->currentRow(), 0) << "the first selected index, kept within the list";
        EXPECT_EQ(Controller->DestCount(), 2);
        QTest::mouseClick(picker->btnOK, Qt::LeftButton);
    });
    TRecordingSink sink;
    EXPECT_TRUE(Controller->ShowModal("Please select files to add events to", "Add events to these files",
                                      "Don't add events to these files", sink));
    EXPECT_EQ(Controller->DestRecords().size(), 2u);
}

namespace {

// Keys go where a user's keys go: to the control that has the focus, else to the active window.
void TypeWhereFocused(const QString &keys)
{
    QWidget *target =
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    // A failed ASSERT leaves only this helper. The test is marked as failed but carries on after
    // the call.
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, keys);
}

// For single keys and shortcuts, with the same choice of target as for typed text, so a shortcut
// pressed after the focus was lost behaves as it would for a user.
void PressWhereFocused(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target =
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
}

} // namespace

// A save disables the main window while it runs: the cell being typed in must have the keys again
// afterwards, in the data sheet that was in use and not in a window behind it.
TEST_F(MainWindowTest, AfterASaveOrSaveAllTheNextDigitLandsInTheCellBelow)
{
    // A window before the data sheet whose control would take the focus once nothing has it.
    auto *behind = new TJarnMDIChild;
    behind->setWindowTitle(QStringLiteral("Report"));
    behind->setWidget(new QLineEdit);
    Window->MDIArea()->addSubWindow(behind);
    behind->show();
    TSpirometryRecordContainer *record = Open(WeekRecord("Ann", 0, Path("Ann.TXF")));
    auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
    ASSERT_TRUE(sheet);
    Window->activateWindow();
    // Qt reports a focus widget only while one of the program's windows is active, so without this
    // wait the keys below could end up in the wrong place.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Settle();
    const struct
    {
        const char *Name;
        // The lambdas capture different things and so have different types; std::function lets
        // them stand in one table.
        std::function<void()> Save;
    } saves[] = {
        {"Ctrl+S", [] { PressWhereFocused(Qt::Key_S, Qt::ControlModifier); }},
        // From the File menu, whose opening judges the actions afresh.
        {"Save All",
         [this] {
             Window->UpdateActions();
             Window->actnSaveAll->trigger();
         }},
        {"a save refused",
         [this, record] {
             // The flag is set only around the key press, so that this one save is refused. The
             // focus has to come back after a refusal just as after a successful save.
             record->Editable()->Demographic()->setInInternetDatabase(true);
             PressWhereFocused(Qt::Key_S, Qt::ControlModifier);
             record->Editable()->Demographic()->setInInternetDatabase(false);
         }},
    };
    int row = 11;
    for (const auto &save : saves) {
        SCOPED_TRACE(save.Name);
        // The cell's rectangle is in the grid's own coordinates and must be converted for the
        // click, or a scrolled grid would have a different cell hit.
        const QRect cell = sheet->pnlMain->CellRect(row, 0);
        QTest::mouseClick(sheet->pnlMain->viewport(), Qt::LeftButton, {},
                          sheet->pnlMain->ToViewport(cell.center()));
        TypeWhereFocused(QStringLiteral("447"));
        // Takes 447 into the record and moves to the row below before the save begins. That row is
        // where the digit typed after the save has to land.
        PressWhereFocused(Qt::Key_Down);
        save.Save();
        Settle();
        TypeWhereFocused(QStringLiteral("4"));
        EXPECT_EQ(Window->ActiveChild(), sheet) << "the data sheet stays in front";
        EXPECT_EQ(QApplication::focusWidget(), sheet->pnlMain->Editor());
        TMDECellPlace focused;
        ASSERT_TRUE(sheet->FocusedCell(focused));
        EXPECT_EQ(focused.Row, row + 1);
        EXPECT_EQ(sheet->pnlMain->Editor()->text(), "4");
        EXPECT_EQ(sheet->Week().Cell(row, 0).Text, "447");
        // Each pass uses two rows, one for the value and the one below for the digit: 11 and 12,
        // then 13 and 14, then 15 and 16. A step of 1 would start the next pass in a cell that
        // already holds a digit.
        row += 2;
    }
    EXPECT_TRUE(QFile::exists(Path("Ann.TXF")));
}

// A value typed into an unchanged record is a change: Ctrl+S and Save All, pressed before leaving its cell,
// save it, rather than finding nothing to save and leaving the value unsaved in the cell.
TEST_F(MainWindowTest, ASaveWhileAValueIsStillBeingTypedSavesIt)
{
    const struct
    {
        const char *Name;
        std::function<void()> Save;
    } saves[] = {
        {"Ctrl+S", [] { PressWhereFocused(Qt::Key_S, Qt::ControlModifier); }},
        {"Save All", [this] { Window->actnSaveAll->trigger(); }},
    };
    // Each way of saving gets its own record and file, and the record is closed at the end of the
    // pass, so the second pass starts unchanged and cannot profit from the first.
    for (const auto &save : saves) {
        SCOPED_TRACE(save.Name);
        const QString file = Path(QString::fromLatin1(save.Name).remove(QLatin1Char(' ')) + ".TXF");
        TSpirometryRecordContainer *record = Open(WeekRecord("Ann", 0, file));
        auto *sheet = qobject_cast<TfMDE *>(Window->ShowDataSheet());
        ASSERT_TRUE(sheet);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        Settle();
        ASSERT_FALSE(record->Locked()->Modified());
        const int row = 11;
        const QRect cell = sheet->pnlMain->CellRect(row, 0);
        QTest::mouseClick(sheet->pnlMain->viewport(), Qt::LeftButton, {},
                          sheet->pnlMain->ToViewport(cell.center()));
        TypeWhereFocused(QStringLiteral("447"));
        // Checked while 447 is still only in the editor and the record unmodified: the action must
        // already be enabled, or the save would never run. The name is compared as a std::string,
        // since comparing two char pointers would compare addresses.
        EXPECT_TRUE(save.Name == std::string("Save All") ? Window->actnSaveAll->isEnabled()
                                                         : Window->actnSave->isEnabled());
        save.Save();
        Settle();
        EXPECT_EQ(sheet->Week().Cell(row, 0).Text, "447");
        EXPECT_FALSE(record->Locked()->Modified()) << "saved";
        // The file is read back because a record that is no longer marked as modified does not by
        // itself prove that the typed value was written.
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().contains("447"));
        Controller->CloseAllNoCloseQuery();
        Settle();
    }
}
