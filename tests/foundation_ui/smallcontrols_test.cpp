/*
 * Exercises small input controls, page and step navigation, simple dialogs and painted widgets
 * through simulated keys, mouse clicks and direct calls. Results are read back as text, signals,
 * widget state or rendered pixels. Where a call blocks in a modal dialog, WhenModal is given a
 * handler beforehand, and that handler inspects the dialog and closes it from inside. The tests
 * build their own widgets, but the clipboard and the default locale belong to the whole process;
 * the locale is put back by a guard object.
 */
#include "foundation/sysutils.h"
#include "foundation/ui/browsefolder.h"
#include "foundation/ui/ilimage.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnmemo.h"
#include "foundation/ui/jarnpagecontrol.h"
#include "foundation/ui/jarnpanel.h"
#include "foundation/ui/umemo.h"
#include "foundation/ui/uoconfirm.h"
#include "foundation/ui/utreeview.h"
#include "foundation/ui/wizardstep.h"
#include "support_ui/windowtesting.h"

#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The user's number settings use a decimal comma for the life of the object.
class TCommaLocale
{
public:
    // FOld is initialised before the body runs, so it holds the default locale from before the
    // change.
    TCommaLocale() : FOld(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~TCommaLocale() { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

// Turns a raised Exception into its message so that a test can compare it as a plain value. The
// fixed text for the quiet case makes a missing exception show up as a mismatch; exceptions of
// other types pass through.
QString Raised(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &error) {
        return error.Message();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

TEST(TNumericEdit, TypingAndPastingTakeOnlyDigitsAndAPointForDecimals)
{
    // Keys arrive one by one, so a refused character is dropped and the rest stay: "1e3" becomes
    // 13, and in integer mode "12.5" becomes 125.
    const struct
    {
        TNEEntryType mode;
        const char *typed;
        const char *shown;
    } cases[] = {{neetInteger, "12.5", "125"}, {neetInteger, "-7a", "7"}, {neetFloat, "2.5", "2.5"},
                 {neetFloat, "2,5", "25"},     {neetFloat, "1e3", "13"},  {neetFloat, " 4", "4"}};
    for (const auto &c : cases) {
        TNumericEdit edit;
        edit.setMode(c.mode);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), c.shown) << c.typed;
    }
    TNumericEdit edit;
    edit.setMode(neetFloat);
    edit.setText(QStringLiteral("1"));
    edit.setCursorPosition(1);
    // Unlike typing, a paste is judged as one piece: "2,5" is not reduced to 25 but leaves the
    // text at 1. The accepted ".75" goes in at the cursor, after the 1.
    QGuiApplication::clipboard()->setText(QStringLiteral("2,5"));
    edit.paste();
    EXPECT_EQ(edit.text(), "1") << "a paste with a character that cannot be typed is refused whole";
    QGuiApplication::clipboard()->setText(QStringLiteral(".75"));
    edit.paste();
    EXPECT_EQ(edit.text(), "1.75");
}

TEST(TNumericEdit, ReadsAndWritesWithAPointWhateverTheLocale)
{
    // With a decimal comma as the default, any conversion that followed the locale would misread
    // "2.5" or write "3,25".
    const TCommaLocale comma;
    TNumericEdit edit;
    edit.setMode(neetFloat);
    edit.setText(QStringLiteral("2.5"));
    EXPECT_EQ(edit.FloatValue(), 2.5);
    EXPECT_EQ(edit.Value(), 2.5);
    EXPECT_EQ(edit.IntegerValue(), 0) << "2.5 is no whole number";
    edit.setFloatValue(3.25);
    EXPECT_EQ(edit.text(), "3.25");
    // Text that is not a number as a whole reads as 0, rather than as the 2.5 it starts with.
    edit.setText(QStringLiteral("2.5.1"));
    EXPECT_EQ(edit.FloatValue(), 0);

    edit.setMode(neetInteger);
    // The box is emptied first so that writing 0 has to produce text, even though no other number
    // stood there before.
    edit.setText(QString());
    edit.setIntegerValue(0);
    EXPECT_EQ(edit.text(), "0") << "0 is always written";
    edit.setText(QStringLiteral(" 42 "));
    edit.setIntegerValue(42);
    EXPECT_EQ(edit.text(), " 42 ") << "an unchanged value leaves the text";
    // In integer mode the fraction is cut off, not rounded: 7.9 gives 7, not 8.
    edit.setValue(7.9);
    EXPECT_EQ(edit.text(), "7");
    // This is beyond the 32-bit integer range, and the result is 0 rather than the nearest limit.
    edit.setText(QStringLiteral("99999999999"));
    EXPECT_EQ(edit.IntegerValue(), 0);
}

TEST(TNumericEdit, ABoxThatRefusesTheFocusPassesThePressOn)
{
    QWidget form;
    auto *edit = new TNumericEdit(&form);
    auto *other = new QLineEdit(&form);
    form.show();
    // Another control holds the focus first, so a press that wrongly moved it to the edit would be
    // seen.
    other->setFocus();
    QSignalSpy downs(edit, &TNumericEdit::MouseDown);
    QSignalSpy clicks(edit, &TNumericEdit::Clicked);
    edit->setAllowFocus(false);
    EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(edit->cursor().shape(), Qt::ArrowCursor);
    // The right button shows that MouseDown reports which button was pressed, and that Clicked
    // follows for a button other than the left one.
    QTest::mouseClick(edit, Qt::RightButton);
    EXPECT_FALSE(edit->hasFocus());
    ASSERT_EQ(downs.size(), 1);
    EXPECT_EQ(downs.first().first().value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(clicks.size(), 1);
    edit->setAllowFocus(true);
    EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor) << "the cursor it had comes back";
}

TEST(TJarnMemo, SwallowsPressesWhileItRefusesTheFocus)
{
    TJarnMemo memo;
    memo.setPlainText(QStringLiteral("line one\nline two"));
    memo.show();
    memo.setAllowFocus(false);
    const QTextCursor before = memo.textCursor();
    // Mouse input of a text area goes to its viewport. The point lies below the top of the text,
    // where an accepted press could move the caret from its starting position.
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, QPoint(5, 25));
    EXPECT_EQ(memo.textCursor().position(), before.position());
    EXPECT_FALSE(memo.hasFocus());
}

TEST(TJarnPageControl, ShowsOnePanelAndRaisesForBadIndexesAndNames)
{
    QWidget form;
    // Panels are looked up by object name among the form's children, so the names set here are
    // what setPanelsList refers to. The line edit inside each one shows whether disabling reaches
    // the contents.
    for (const char *name : {"A", "B", "C"}) {
        auto *panel = new QWidget(&form);
        panel->setObjectName(QString::fromLatin1(name));
        new QLineEdit(panel);
    }
    form.show();
    TJarnPageControl pages(&form);
    // The spy starts before the list is set, so the later count of 1 also shows that setPanelsList
    // sends no signal for its initial page 0.
    QSignalSpy changed(&pages, &TJarnPageControl::PageChanged);
    pages.setPanelsList({"A", "B", "C"});
    EXPECT_EQ(pages.PageIndex(), 0);
    pages.setPageIndex(1);
    auto *a = form.findChild<QWidget *>("A");
    auto *b = form.findChild<QWidget *>("B");
    auto *c = form.findChild<QWidget *>("C");
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(b->isEnabled());
    for (QWidget *other : {a, c}) {
        EXPECT_FALSE(other->isVisible());
        EXPECT_FALSE(other->isEnabled());
        EXPECT_FALSE(other->findChild<QLineEdit *>()->isEnabled()) << "its controls follow it";
    }
    EXPECT_EQ(changed.size(), 1);
    pages.setPageIndex(1);
    EXPECT_EQ(changed.size(), 1) << "no change, no signal";
    EXPECT_EQ(pages.CurrentPage(), "B");

    // Three panels allow indexes 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(Raised([&] { pages.setPageIndex(3); }), "Page Index out of bounds: 3");
    EXPECT_EQ(Raised([&] { pages.setCurrentPage("D"); }),
              "There is no panel with this name in this control: D");
    pages.setCurrentPage("C");
    EXPECT_TRUE(c->isVisible());
    // Page 0 is the valid name A, yet the call raises because of Missing further on. C stays
    // visible, so the names are checked before any panel is shown or hidden.
    pages.setPanelsList({"A", "Missing"});
    EXPECT_EQ(Raised([&] { pages.setPageIndex(0); }), "Invalid name for panel ot different owner: Missing");
    EXPECT_TRUE(c->isVisible()) << "a wrong name changes nothing";
    // With no panels, setting an index is quietly ignored and the index reads 0. CurrentPage has
    // no name to return then, so it raises.
    pages.setPanelsList({});
    pages.setPageIndex(5);
    EXPECT_EQ(pages.PageIndex(), 0);
    EXPECT_EQ(Raised([&] { (void)pages.CurrentPage(); }), "Page index out of bounds");
}

TEST(TWizardStep, StepsDrivePagesAndButtonsAndMayBeRefused)
{
    QWidget wizard;
    QTabWidget tabs(&wizard);
    for (const char *page : {"Patient", "Record", "Check"})
        tabs.addTab(new QWidget, QString::fromLatin1(page));
    // These children live on the stack after their parent, so they are destroyed first and leave
    // its child list. The step control is on the heap and is deleted by the wizard.
    QPushButton previous(QStringLiteral("Previous"), &wizard);
    QPushButton next(QStringLiteral("Next"), &wizard);
    QPushButton finish(QStringLiteral("Finish"), &wizard);
    auto *steps = new TWizardStep(&wizard);
    steps->setSteps({"Patient", "Record", "Check"});
    steps->setWinPageControl(&tabs);
    steps->setPrevious(&previous);
    steps->setNext(&next);
    steps->setFinish(&finish);
    QSignalSpy validated(steps, &TWizardStep::Validate);
    wizard.show();
    // Buttons and tabs are brought up to date from the event loop, not inside the setters, so
    // events must run before their state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(previous.isEnabled());
    EXPECT_TRUE(next.isEnabled());
    EXPECT_FALSE(finish.isEnabled());
    EXPECT_TRUE(tabs.isTabVisible(0));
    EXPECT_FALSE(tabs.isTabVisible(1));

    next.click();
    next.click();
    // The step itself changes at once, without waiting for events. LastStep is the step just left,
    // here 1 after going 0, 1, 2; it is not the number of the final step.
    EXPECT_EQ(steps->ActiveStep(), 2);
    EXPECT_EQ(steps->LastStep(), 1);
    // Taking the count after both clicks and before events run shows that the two changes share
    // one pending Validate.
    const qsizetype before = validated.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(validated.size(), before + 1) << "two changes in one turn are looked at once";
    EXPECT_FALSE(next.isEnabled());
    EXPECT_TRUE(finish.isEnabled());
    EXPECT_TRUE(previous.isEnabled());
    EXPECT_EQ(tabs.currentIndex(), 2);
    EXPECT_TRUE(tabs.isTabVisible(2));
    EXPECT_FALSE(tabs.isTabVisible(0));

    steps->setActiveStep(3);
    steps->setActiveStep(-1);
    EXPECT_EQ(steps->ActiveStep(), 2) << "past the last or below the first is ignored";

    // The callback can veto a change by returning false: Previous would go from 2 to 1, but both
    // the step and the shown tab stay at 2.
    steps->OnStepChanged = [] { return false; };
    previous.click();
    EXPECT_EQ(steps->ActiveStep(), 2);
    EXPECT_EQ(tabs.currentIndex(), 2) << "a refused change leaves the page";

    // The wizard disables a button of its own after the step list has looked at them.
    steps->OnStepChanged = {};
    // Finish is enabled on the last step, so it can end up disabled only if Validate is sent after
    // the control has set the buttons. A handler's own choice therefore has the last word.
    QObject::connect(steps, &TWizardStep::Validate, &finish, [&] { finish.setEnabled(false); });
    // The step has not changed since the last look, so this key press in the wizard is what brings
    // on the new Validate.
    QTest::keyClick(&wizard, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_FALSE(finish.isEnabled());
}

// The current step is written in bold: the control is never narrower than the longest step so written.
TEST(TWizardStep, IsWideEnoughForItsLongestStepInBold)
{
    TWizardStep steps;
    const QString longest = QStringLiteral("A step whose name is rather long");
    steps.setSteps({QStringLiteral("Short"), longest});
    // Bold text is usually wider than regular text, so measuring with the plain font could give a
    // width that cuts off the current step.
    QFont bold = steps.font();
    bold.setBold(true);
    EXPECT_GT(steps.minimumWidth(), 35 + QFontMetrics(bold).horizontalAdvance(longest));
    // A short list after a long one shows that the minimum width is worked out again, down to a
    // floor of 130.
    steps.setSteps({QStringLiteral("A")});
    EXPECT_GE(steps.minimumWidth(), 130) << "never below its design width";
}

TEST(TWizardStep, PaintsStartTheStepsAndFinishInItsColours)
{
    TWizardStep steps;
    steps.setSteps({"One", "Two"});
    QImage image(steps.size(), QImage::Format_RGB32);
    steps.render(&image);
    bool maroon = false;
    bool navy = false;
    bool aqua = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Maroon is matched as a range because smoothed text blends with its background at the
            // edges. The line and the box are filled areas, so exact colours can be expected for
            // them.
            maroon |= qRed(pixel) > 100 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
            navy |= qBlue(pixel) == 128 && qRed(pixel) == 0 && qGreen(pixel) == 0;
            aqua |= pixel == qRgb(0, 255, 255);
        }
    }
    EXPECT_TRUE(maroon) << "maroon text";
    EXPECT_TRUE(navy) << "navy line";
    EXPECT_TRUE(aqua) << "the active step's aqua box";
}

TEST(SmallDialogs, MemoConfirmAndTreeStartEachUseAfresh)
{
    {
        auto memo = TJarnForm::CreateForm<TFrmMemo>();
        EXPECT_EQ(memo->windowTitle(), "Results of operation ...");
        memo->Add(QStringLiteral("A1.TXF saved"));
        memo->Add(QStringLiteral("A2.TXF could not be saved"));
        memo->SetTitle(QStringLiteral("Save all"));
        memo->setHelpUrl(QStringLiteral("https://help.example.org/save"));
        EXPECT_EQ(memo->Lines(), QStringList({"A1.TXF saved", "A2.TXF could not be saved"}));
        EXPECT_TRUE(memo->Memo->isReadOnly());
        // Ten copies on one line are far wider than the window, so a memo without wrapping would
        // get a horizontal scroll range above 0.
        memo->Add(
            QStringLiteral("It will be converted to the new Telvo format when it is saved. ").repeated(10));
        // The memo must be shown and its events processed first, because the scroll range depends
        // on the finished layout.
        memo->show();
        QApplication::processEvents();
        EXPECT_EQ(memo->Memo->horizontalScrollBar()->maximum(), 0) << "a long line wraps at words";
        memo->hide();
    }
    {
        // The first form was left with its own title, lines and help address. A newly created one
        // must carry over none of them.
        auto memo = TJarnForm::CreateForm<TFrmMemo>();
        EXPECT_EQ(memo->windowTitle(), "Results of operation ...");
        EXPECT_TRUE(memo->Lines().isEmpty());
        EXPECT_TRUE(memo->HelpUrl().isEmpty());
    }

    WhenModal([](QWidget *modal) {
        auto *confirm = qobject_cast<TOperationConfirm *>(modal);
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->windowTitle(), "Please confirm choice ...");
        // The 108 given to ShowModal below is worked into the sentence, and the true beside it
        // makes the number panel visible.
        EXPECT_EQ(confirm->NumberLabel->text(), "You have chosen to perform this operation on 108 files.");
        EXPECT_TRUE(confirm->NumberPanel->isVisible());
        EXPECT_EQ(confirm->DescriptionLabel->text(), "Add standard event times");
        confirm->accept();
    });
    {
        auto confirm = TJarnForm::CreateForm<TOperationConfirm>();
        confirm->setHelpUrl(QStringLiteral("https://help.example.org/batch"));
        // ShowModal returns after the handler has accepted the dialog. By then the form is hidden,
        // which is why the help address set just before is already gone.
        EXPECT_EQ(confirm->ShowModal(108, true, QStringLiteral("Add standard event times")),
                  QDialog::Accepted);
        EXPECT_TRUE(confirm->HelpUrl().isEmpty()) << "hiding removes the help page";
    }

    auto tree = TJarnForm::CreateForm<TFrmTreeView>();
    // Giving the tree as parent adds the node as a top-level row and hands it to the tree, so no
    // pointer is kept.
    new QTreeWidgetItem(tree->Items, {QStringLiteral("Saved")});
    const QString longMessage = QStringLiteral("converted when it is saved. ").repeated(20);
    new QTreeWidgetItem(tree->Items, {longMessage});
    WhenModal([longMessage](QWidget *modal) {
        auto *view = qobject_cast<TFrmTreeView *>(modal);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Items->topLevelItemCount(), 2);
        // Row rectangles are valid only after layout, so pending events run before they are
        // measured.
        QApplication::processEvents();
        const QRect shortRow = view->Items->visualItemRect(view->Items->topLevelItem(0));
        const QRect longRow = view->Items->visualItemRect(view->Items->topLevelItem(1));
        EXPECT_LE(longRow.right(), view->Items->viewport()->width()) << "nothing runs past the edge";
        // The short row serves as the height of one line. The message is 20 times 28 characters,
        // 560 in all, so it should need at least three lines.
        EXPECT_GE(longRow.height(), 3 * shortRow.height()) << "the long message wraps onto more lines";
        EXPECT_EQ(view->Items->horizontalScrollBar()->maximum(), 0) << "no sideways scrolling";
        view->accept();
    });
    tree->exec();
    EXPECT_EQ(tree->Items->topLevelItemCount(), 0) << "hiding clears the nodes";
}

TEST(TILImage, PaintsTheChosenPictureOnItsBackground)
{
    // Both pictures are 8 by 6 and the widget takes over that size, so the point (4, 3) sampled
    // below lies in the middle.
    QPixmap red(8, 6);
    red.fill(Qt::red);
    QPixmap blue(8, 6);
    blue.fill(Qt::blue);
    TILImage image;
    image.setImageList({red, blue});
    EXPECT_EQ(image.size(), QSize(8, 6));
    image.setBGColor(Qt::green);
    // Paints the widget anew at each call, so the colour returned reflects the index set just
    // before.
    const auto shown = [&] {
        QImage painted(image.size(), QImage::Format_RGB32);
        image.render(&painted);
        return QColor(painted.pixel(4, 3));
    };
    image.setILIndex(1);
    EXPECT_EQ(shown(), QColor(Qt::blue));
    // Two pictures have indexes 0 and 1, so 2 is the first one past the end. It is accepted
    // without an error and simply draws no picture.
    image.setILIndex(2);
    EXPECT_EQ(shown(), QColor(Qt::green)) << "outside the list: the background alone";
}

TEST(TJarnPanel, PaintsThroughItsOwnerAndTakesTheFocusWhenAsked)
{
    QWidget form;
    auto *panel = new TJarnPanel(&form);
    panel->resize(20, 20);
    // The panel has no picture of its own here; the callback receives the painter, and its yellow
    // fill must reach the rendered image.
    panel->OnPaint = [](QPainter &painter) { painter.fillRect(0, 0, 20, 20, Qt::yellow); };
    QImage painted(20, 20, QImage::Format_RGB32);
    panel->render(&painted);
    EXPECT_EQ(QColor(painted.pixel(10, 10)), QColor(Qt::yellow));
    form.show();
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_FALSE(panel->hasFocus());
    panel->setFocusOnClick(true);
    // A widget has the focus only while its window is the active one, so the form is activated
    // before the second click is judged.
    QApplication::setActiveWindow(&form);
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_TRUE(panel->hasFocus());
}

TEST(TBrowseFolder, ChoosesAFolderOrLeavesTheDirectoryOnCancel)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TBrowseFolder browse;
    browse.Title = QStringLiteral("Choose the folder of the record files");
    browse.Flags |= bfBrowseForComputer;
    browse.Directory = folder.path();
    // Cancelling makes Execute return false, and Directory must still hold the folder it was
    // given.
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Choose the folder of the record files");
        dialog->reject();
    });
    EXPECT_FALSE(browse.Execute());
    EXPECT_EQ(browse.Directory, folder.path());

    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // QFileDialog makes accept protected, while QDialog has it public. The cast allows the
        // call, and being virtual it still runs the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept();
    });
    ASSERT_TRUE(browse.Execute());
    // Nothing was picked in the dialog, so the result shows that it opened on Directory and that
    // accepting returns that folder in both fields.
    EXPECT_EQ(browse.Directory, folder.path());
    EXPECT_EQ(browse.SelectedDirectory, folder.path());
}

TEST(CaptionedMessageBox, EscapeAndTheCloseButtonAnswerCancelOnAYesNoBoxThatAsksForIt)
{
    struct Case
    {
        bool EscapeAnswersCancel;
        bool CloseBox; // close the box rather than press Escape
        QMessageBox::StandardButton Expected;
    };
    // Without the flag, Escape on a Yes and No box answers No. With it, Escape and closing the box
    // both give Cancel, though the request offers no such button.
    const Case cases[] = {
        {false, false, QMessageBox::No},
        {true, false, QMessageBox::Cancel},
        {true, true, QMessageBox::Cancel},
    };
    for (const Case &c : cases) {
        WhenModal([&c](QWidget *box) {
            // With the flag set the box holds one more push button than the two requested, so it
            // is taken off before comparing: 3 - 1 = 2.
            EXPECT_EQ(box->findChildren<QPushButton *>().size() - (c.EscapeAnswersCancel ? 1 : 0), 2)
                << "only Yes and No show";
            if (c.CloseBox)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        TMessageBoxRequest request{QStringLiteral("Save records before closing?"), QStringLiteral("Save?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
        request.EscapeAnswersCancel = c.EscapeAnswersCancel;
        EXPECT_EQ(CaptionedMessageBox(request), c.Expected) << c.EscapeAnswersCancel << c.CloseBox;
    }
}
