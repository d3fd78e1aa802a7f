/*
 * Checks the message dialog with its optional link, Cancel button and connection checker button,
 * mostly by calling setup() and reading the resulting geometry and visibility. setup() must work
 * again on a dialog used before, because CreateForm can hand back the same one. Modal runs go
 * through WhenModal, whose callback is registered first, since the call that opens the dialog
 * returns only when it closes. Objects plugged into the global points are local to a test and are
 * unplugged before it ends.
 */
#include "foundation/ui/ushowmessageandurl.h"

#include "foundation/connectionchecker.h"
#include "foundation/ui/jarnpanel.h"
#include "foundation/ui/linklabel.h"
#include "support_ui/windowtesting.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TCountingChecker : public IConnectionChecker
{
public:
    void ShowConnectionChecker() override { ++Shown; }
    int Shown = 0;
};

// The full size of the primary screen, the measure the 80 percent limits are checked against.
QSize ScreenSize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

} // namespace

// The width is the 300 wide message box with 16 on either side: 16 + 300 + 16 = 332. Downwards,
// QRect::bottom() is the last row inside the widget, so + 1 gives the first row below it and + 15
// the gap before the next widget.
TEST(ShowMessageAndUrl, AOneLineMessageGivesADialog332Wide)
{
    auto dialog = TJarnForm::CreateForm<Tfshowmessageandurl>();
    dialog->setup(QStringLiteral("Caption"), QStringLiteral("Saved."), false, QString());
    EXPECT_EQ(dialog->width(), 332);
    EXPECT_EQ(dialog->sbmessage->width(), 300);
    EXPECT_EQ(dialog->sbmessage->x(), 16);
    EXPECT_EQ(dialog->sbmessage->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(dialog->windowTitle(), "Caption");
    EXPECT_TRUE(dialog->bCancel->isHidden());
    EXPECT_TRUE(dialog->bconnectionchecker->isHidden());
    EXPECT_EQ(dialog->lblurl->y(), dialog->sbmessage->geometry().bottom() + 1 + 15);
    EXPECT_EQ(dialog->OK->y(), dialog->lblurl->geometry().bottom() + 1 + 15);
    EXPECT_EQ(dialog->height(), dialog->OK->geometry().bottom() + 1 + 15);
}

TEST(ShowMessageAndUrl, AHugeMessageStaysWithin80PercentOfTheScreenAndScrolls)
{
    QString message;
    // 400 sentences are far more than fit in 80 percent of a screen, which forces both the
    // widening and the scroll bar.
    for (int i = 0; i < 400; ++i)
        message += QStringLiteral("Reading %1 of the record could not be read and was skipped. ").arg(i);
    auto dialog = TJarnForm::CreateForm<Tfshowmessageandurl>();
    dialog->setup(QStringLiteral("Import"), message, true, QStringLiteral("https://help.example.org/a_b"));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const QSize screen = ScreenSize();
    EXPECT_LE(dialog->width(), qRound(screen.width() * 0.8));
    EXPECT_LE(dialog->height(), qRound(screen.height() * 0.8));
    EXPECT_GT(dialog->width(), 332) << "a long message widens the dialog";
    EXPECT_EQ(dialog->sbmessage->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_GT(dialog->pmessage->height(), dialog->sbmessage->height()) << "the rest is reached by scrolling";
    // The panel must not be wider than the visible area, or the ends of the lines would be cut off
    // at the side.
    EXPECT_LE(dialog->pmessage->width(), dialog->sbmessage->viewport()->width());
    // Every line of the message has room on the panel.
    const QRect needed = dialog->lmessage->fontMetrics().boundingRect(
        QRect(0, 0, dialog->lmessage->width(), 0), Qt::TextWordWrap, message);
    EXPECT_LE(needed.height(), dialog->lmessage->height());
    EXPECT_GT(dialog->lblurl->y(), dialog->sbmessage->geometry().bottom());
    EXPECT_GT(dialog->OK->y(), dialog->lblurl->geometry().bottom());
    EXPECT_EQ(dialog->bCancel->y(), dialog->OK->y());
    EXPECT_FALSE(dialog->bCancel->isHidden());
    dialog->hide();
}

TEST(ShowMessageAndUrl, TheLinkShowsItsFirstUnderscoreAsABlankAndOpensTheAddressAsGiven)
{
    TOpenedAddresses opened;
    // Only the first underscore changes in the text shown: a_b_c becomes "a b_c". The address
    // opened must be the one given to setup(), since the text shown cannot be turned back
    // reliably: in "a b c" either blank could have been the underscore. The file address is shown
    // like the others but is not opened.
    const struct
    {
        const char *url;
        const char *shown;
        bool opens;
    } cases[] = {
        {"https://help.example.org/page_12", "https://help.example.org/page 12", true},
        {"https://help.example.org/a_b_c", "https://help.example.org/a b_c", true},
        // An address with a blank before its first underscore used to come back changed.
        {"http://help.example.org/a b_c", "http://help.example.org/a b c", true},
        {"file:///home/user/notes_1.txt", "file:///home/user/notes 1.txt", false},
        {"", "", false},
    };
    auto dialog = TJarnForm::CreateForm<Tfshowmessageandurl>();
    dialog->show();
    for (const auto &c : cases) {
        // The dialog and the record of opened addresses are shared by the cases, so what an
        // earlier case opened is dropped first.
        opened.Opened.clear();
        dialog->setup(QStringLiteral("Help"), QStringLiteral("See the page."), false,
                      QString::fromUtf8(c.url));
        EXPECT_EQ(dialog->lblurl->text(), QString::fromUtf8(c.shown));
        QTest::mouseClick(dialog->lblurl, Qt::LeftButton, {}, QPoint(2, 2));
        if (c.opens) {
            ASSERT_EQ(opened.Opened.size(), 1) << c.url;
            EXPECT_EQ(opened.Opened.first(), QUrl(QString::fromUtf8(c.url)));
        } else {
            EXPECT_TRUE(opened.Opened.isEmpty()) << c.url;
        }
    }
}

TEST(ShowMessageAndUrl, TheConnectionCheckerIsOfferedOnlyForTheServerMessage)
{
    TCountingChecker checker;
    // The point holds a pointer to this local checker, which is why the test plugs nullptr at its
    // end.
    ConnectionCheckerPoint.Plug(&checker);
    auto dialog = TJarnForm::CreateForm<Tfshowmessageandurl>();
    dialog->setup(QString(), CannotCommunicateWithServerMessage, false,
                  QStringLiteral("https://example.org"));
    EXPECT_FALSE(dialog->bconnectionchecker->isHidden());
    EXPECT_EQ(dialog->bconnectionchecker->y(), dialog->OK->y());
    dialog->bconnectionchecker->click();
    EXPECT_EQ(checker.Shown, 1);

    // The message with a line added for a server on this computer is the same message.
    dialog->setup(QString(), CannotCommunicateWithServerMessage + QStringLiteral("\r\n\r\nMore."), false,
                  QString());
    EXPECT_FALSE(dialog->bconnectionchecker->isHidden());

    // One changed character is enough to make it another message. The button was visible after the
    // previous setup(), so this also shows that setup() hides it again.
    QString changed = CannotCommunicateWithServerMessage;
    changed[0] = QLatin1Char('c');
    dialog->setup(QString(), changed, false, QString());
    EXPECT_TRUE(dialog->bconnectionchecker->isHidden());
    ConnectionCheckerPoint.Plug(nullptr);
}

TEST(ShowMessageAndUrl, AnswersOKOrCancelAndSetsTheRatioAgainAtEachUse)
{
    // The first run answers Cancel, hence false, and leaves the ratio at 1.0 on purpose. The
    // second run must find 4.0 again, which shows that the value is set at each use and does not
    // stay with the reused dialog. The CR LF in the text arrives as a single line feed.
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<Tfshowmessageandurl *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Saving");
        EXPECT_EQ(dialog->lmessage->text(), "Line one\nLine two");
        EXPECT_FALSE(dialog->bCancel->isHidden());
        dialog->MessageWidth2HeightDesiredRatio = 1.0f;
        dialog->bCancel->click();
    });
    EXPECT_FALSE(ExecMessageAndUrlDialog(QStringLiteral("Saving"), QStringLiteral("Line one\r\nLine two"),
                                         QString(), true));

    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<Tfshowmessageandurl *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->MessageWidth2HeightDesiredRatio, 4.0f) << "the same dialog, set up afresh";
        EXPECT_TRUE(dialog->bCancel->isHidden());
        // Return must act as OK, since the call then answers true.
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    // The core's question reaches the dialog once the windows register it.
    TMessageAndUrlDialog registered;
    MessageAndUrlDialogPoint.Plug(&registered);
    EXPECT_TRUE(ShowMessageAndUrl(QStringLiteral("Saving"), QStringLiteral("Done"), QString(), false));
    // Unplugged while registered still exists, so the point does not keep a pointer to a destroyed
    // object.
    MessageAndUrlDialogPoint.Plug(nullptr);
}

// A short message under a long caption: the dialog and the plain message box are wide enough for the
// whole caption in the title bar, in a bold font.
TEST(ShowMessageAndUrl, ABoxIsWideEnoughForItsWholeCaption)
{
    const QString caption =
        QStringLiteral("Telvo - Failed to save the record of Margaret Lee, 14 February 2020");
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int captionWidth = QFontMetrics(bold).horizontalAdvance(caption);

    auto dialog = TJarnForm::CreateForm<Tfshowmessageandurl>();
    // The same short text gives a width of 332 under a short caption, so here the extra width
    // comes from the caption.
    dialog->setup(caption, QStringLiteral("Saved."), false, QString());
    EXPECT_GT(dialog->width(), captionWidth);
    EXPECT_EQ(dialog->OK->geometry().right() + 1 + 16, dialog->width()) << "OK stays at the right";

    int boxWidth = 0;
    // Runs while CaptionedMessageBox is waiting: the width has to be read before accept() closes
    // the box and lets the call return.
    WhenModal([&boxWidth](QWidget *box) {
        boxWidth = box->width();
        qobject_cast<QDialog *>(box)->accept();
    });
    CaptionedMessageBox(caption, QStringLiteral("Saved."), QMessageBox::Ok);
    EXPECT_GT(boxWidth, captionWidth);
}
