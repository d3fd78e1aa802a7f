#include "server/ui/uinternetdatabaselogin.h"

#include "foundation/helppages.h"
#include "foundation/ui/linklabel.h"
#include "server/utelvoservermessages_search.h"
#include "serveruitesting.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString AnnEmail = QStringLiteral("ann@example.org");
const QString AnnPassword = QStringLiteral("Secret 1");

class TLogOnDialogTest : public TServerWindowTest
{
protected:
    void SetUp() override
    {
        TServerWindowTest::SetUp();
        if (HasFatalFailure()) // the stand-in did not start
            return;
        ASSERT_TRUE(Server.AddUser(AnnEmail, AnnPassword));
    }

    // The dialog from the cache, shown without a modal loop of its own, with the address and password
    // typed.
    TCachedForm<Tfinternetdatabaselogin> ShowDialog(const QString &email, const QString &password)
    {
        auto dialog = TJarnForm::CreateForm<Tfinternetdatabaselogin>();
        dialog->setOptions(Options.get());
        dialog->show();
        dialog->edtemail->setText(email);
        dialog->edtpassword->setText(password);
        return dialog;
    }
};

} // namespace

// Every show empties the password, also of a dialog taken again from the cache, and puts the remembered
// address in with the focus on the password; without one the focus is on the address.
TEST_F(TLogOnDialogTest, EachShowStartsFromTheRememberedAddress)
{
    Tfinternetdatabaselogin *first = nullptr;
    {
        auto dialog = ShowDialog(QStringLiteral("typed@example.org"), QStringLiteral("typed"));
        first = dialog.get();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Login"));
        EXPECT_EQ(dialog->HelpUrl(), HelpPageUrl(4488));
        EXPECT_EQ(dialog->edtpassword->echoMode(), QLineEdit::Password);
        dialog->bcancel->click();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    for (const QString &remembered : {QString(), AnnEmail}) {
        Options->UserEmail = remembered;
        auto dialog = TJarnForm::CreateForm<Tfinternetdatabaselogin>();
        EXPECT_EQ(dialog.get(), first) << "the cache hands the same dialog out again";
        dialog->setOptions(Options.get());
        dialog->show();
        EXPECT_EQ(dialog->edtemail->text(), remembered);
        EXPECT_TRUE(dialog->edtpassword->text().isEmpty());
        EXPECT_EQ(dialog->focusWidget(), remembered.isEmpty() ? dialog->edtemail : dialog->edtpassword);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(dialog->isVisible());
    }
}

// A log-on the server accepts closes the dialog with OK, keeps the log-on, says so in the hint line and
// remembers the address; nothing else is shown.
TEST_F(TLogOnDialogTest, ASuccessfulLogOnClosesWithOK)
{
    auto dialog = ShowDialog(AnnEmail, AnnPassword);
    dialog->Login->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_NE(LoginInfo(), nullptr);
    EXPECT_EQ(MainWindow.Hint, QStringLiteral("Login Successful"));
    EXPECT_EQ(Options->UserEmail, AnnEmail);
    EXPECT_EQ(dialog->EmailAddress(), AnnEmail);
    EXPECT_EQ(dialog->Password(), AnnPassword);
    EXPECT_TRUE(Shown.isEmpty());
}

// A refused log-on shows the server's refusal once, keeps the dialog open with what was typed, logs off
// a user who was logged on and still remembers the address; Cancel then answers Cancel. Empty fields
// go to the server as they are.
TEST_F(TLogOnDialogTest, AFailedLogOnStaysOpenAndLogsOff)
{
    {
        auto first = ShowDialog(AnnEmail, AnnPassword);
        first->Login->click();
        ASSERT_NE(LoginInfo(), nullptr);
    }
    auto dialog = ShowDialog(QStringLiteral("other@example.org"), QStringLiteral("wrong"));
    AnswerNextMessage();
    dialog->Login->click();
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Could not log in: "))) << Shown[0].toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->edtemail->text(), QStringLiteral("other@example.org"));
    EXPECT_EQ(dialog->edtpassword->text(), QStringLiteral("wrong"));
    EXPECT_EQ(LoginInfo(), nullptr);
    EXPECT_EQ(Options->UserEmail, QStringLiteral("other@example.org"));

    dialog->edtemail->clear();
    dialog->edtpassword->clear();
    AnswerNextMessage();
    dialog->Login->click();
    ASSERT_EQ(Shown.size(), 2);
    EXPECT_EQ(Shown[1], QStringLiteral("Could not log in: Please give your e-mail address."));
    EXPECT_EQ(Server.Requests().constLast()["operation"].toString(), QStringLiteral("login"));

    dialog->bcancel->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(LoginInfo(), nullptr);
}

// A server that cannot be reached is reported by the runner with the log-on's caption and the offer of
// the connection checker; the user stays logged off. The link opens the web site.
TEST_F(TLogOnDialogTest, AnUnreachableServerAndTheLink)
{
    ASSERT_EQ(Server.Command(QStringLiteral("refuse")), QStringLiteral("ok refuse"));
    auto dialog = ShowDialog(AnnEmail, AnnPassword);
    AnswerNextMessage();
    dialog->Login->click();
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(
        Shown[0].startsWith(QStringLiteral("Could not log in: Cannot communicate with the Telvo server.")))
        << Shown[0].toStdString();
    EXPECT_EQ(CheckerOffered, QList<bool>{true});
    EXPECT_EQ(LoginInfo(), nullptr);

    TOpenedAddresses opened;
    Options->setTelvoWebSiteURL(QStringLiteral("https://telvo.example/"));
    QTest::mouseClick(dialog->Label3, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(opened.Opened, QList<QUrl>{QUrl(QStringLiteral("https://telvo.example/"))});
    dialog->bcancel->click();
}

// The shell's log-on road shows the dialog modally, keeps what was typed and tells whether the user is
// logged on.
TEST_F(TLogOnDialogTest, TheLogOnRoadKeepsWhatWasTyped)
{
    TTelvoServerLogOnRoad road(*Options);
    EXPECT_FALSE(road.LoggedOn());
    Options->UserEmail = AnnEmail;
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<Tfinternetdatabaselogin *>(modal);
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->edtpassword, AnnPassword);
        QTest::keyClick(dialog->edtpassword, Qt::Key_Return);
    });
    road.LogOn();
    EXPECT_TRUE(road.LoggedOn());
    EXPECT_EQ(road.EmailAddress(), AnnEmail);
    EXPECT_EQ(road.Password(), AnnPassword);

    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<Tfinternetdatabaselogin *>(modal);
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->edtpassword, QStringLiteral("typo"));
        dialog->bcancel->click();
    });
    road.LogOn();
    EXPECT_TRUE(road.LoggedOn()) << "a cancelled dialog leaves the log-on as it was";
    EXPECT_EQ(road.Password(), QStringLiteral("typo"));
}

// The server forgot the log-on (it was restarted): the log-on box comes at once and says so; after the
// log-on the request is sent once more and succeeds. Cancelled, the request fails with the message that
// the server no longer knows the log-on, and the program counts as logged off.
TEST_F(TLogOnDialogTest, AForgottenLogOnAsksForTheLogOnAndSendsTheRequestAgain)
{
    Options->UserEmail = AnnEmail;
    TTelvoServerLogOnRoad road(*Options);
    const TPlugIn<ITelvoServerLogOnAgain> logOnAgain(TelvoServerLogOnAgainPoint, &road);
    const QString search = QStringLiteral("searchbycurrentuser");
    for (const bool logOn : {true, false}) {
        SCOPED_TRACE(logOn ? "logged on again" : "cancelled");
        LogOn(AnnEmail, AnnPassword);
        ASSERT_TRUE(Server.Command(QStringLiteral("expire-sessions")).startsWith(QLatin1String("ok")));
        QString notice;
        WhenModalForm<Tfinternetdatabaselogin>([&notice, logOn](Tfinternetdatabaselogin *dialog) {
            notice = dialog->lnotice->isVisible() ? dialog->lnotice->text() : QString();
            if (!logOn) {
                dialog->bcancel->click();
                return;
            }
            QTest::keyClicks(dialog->edtpassword, AnnPassword);
            QTest::keyClick(dialog->edtpassword, Qt::Key_Return);
        });
        const qsizetype searchesBefore = Server.Requests(search).size();
        TRecordingSink sink;
        const bool done = RunTelvoCall(nullptr, sink,
                                       std::make_shared<TCallListRecordsByCurrentUser>(
                                           std::make_shared<TTransferTTelvoOpenFilesDoNothing>()));

        EXPECT_EQ(done, logOn) << sink.Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(notice,
                  QStringLiteral("The Telvo Server no longer knows your log-on: it has been restarted, or "
                                 "the log-on was not used for half an hour. Log on again, and Telvo then "
                                 "does what you asked."));
        EXPECT_EQ(Server.Requests(search).size() - searchesBefore, logOn ? 2 : 1);
        EXPECT_EQ(LoginInfo() != nullptr, logOn);
        EXPECT_EQ(sink.Messages, logOn ? QStringList() : QStringList{ForgottenLogonMessage});
    }
}

// A log-on that fails after one that succeeded, then cancelled: the hint line no longer says the log-on
// succeeded, and the next request says the log-on failed, not that the server forgot it. A log-on that
// succeeds takes those words back.
TEST_F(TLogOnDialogTest, AFailedLogOnSaysSoInTheHintLineAndAtTheNextRequest)
{
    Options->UserEmail = AnnEmail;
    TTelvoServerLogOnRoad road(*Options);
    const TPlugIn<ITelvoServerLogOnAgain> logOnAgain(TelvoServerLogOnAgainPoint, &road);
    const auto logOnWith = [this](const QString &password, bool thenCancel) {
        WhenModalForm<Tfinternetdatabaselogin>([this, password, thenCancel](Tfinternetdatabaselogin *dialog) {
            QTest::keyClicks(dialog->edtpassword, password);
            if (thenCancel)
                AnswerNextMessage();
            QTest::keyClick(dialog->edtpassword, Qt::Key_Return);
            if (thenCancel)
                QTest::mouseClick(dialog->bcancel, Qt::LeftButton);
        });
    };
    logOnWith(AnnPassword, false);
    road.LogOn();
    ASSERT_TRUE(road.LoggedOn());
    EXPECT_EQ(MainWindow.Hint, QStringLiteral("Login Successful"));

    logOnWith(QStringLiteral("wrong"), true);
    road.LogOn();
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_FALSE(road.LoggedOn());
    EXPECT_EQ(MainWindow.Hint,
              QStringLiteral("Log on failed: not logged on to the Telvo Server. Log on again under File."));

    const auto listRecords = [](TRecordingSink &sink) {
        return RunTelvoCall(nullptr, sink,
                            std::make_shared<TCallListRecordsByCurrentUser>(
                                std::make_shared<TTransferTTelvoOpenFilesDoNothing>()));
    };
    QString notice;
    WhenModalForm<Tfinternetdatabaselogin>([&notice](Tfinternetdatabaselogin *dialog) {
        notice = dialog->lnotice->isVisible() ? dialog->lnotice->text() : QString();
        QTest::mouseClick(dialog->bcancel, Qt::LeftButton);
    });
    TRecordingSink refused;
    EXPECT_FALSE(listRecords(refused));
    EXPECT_EQ(notice, QStringLiteral("You are not logged on: your last log-on failed. Log on, and Telvo then "
                                     "does what you asked."));
    EXPECT_EQ(refused.Messages, QStringList{FailedLogonMessage});
    EXPECT_TRUE(FailedLogonMessage.startsWith(
        QStringLiteral("You are not logged on to the Telvo Server: your last log-on failed.")));

    logOnWith(AnnPassword, false);
    road.LogOn();
    ASSERT_TRUE(road.LoggedOn());
    EXPECT_FALSE(LastLogOnFailed());
    EXPECT_EQ(MainWindow.Hint, QStringLiteral("Login Successful"));
}
