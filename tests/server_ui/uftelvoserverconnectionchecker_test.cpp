#include "server/ui/uftelvoserverconnectionchecker.h"

#include "foundation/helppages.h"
#include "foundation/ui/linklabel.h"
#include "serveruitesting.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TCheckerTest : public TServerWindowTest
{
protected:
    // The checker from the cache, shown without a modal loop of its own.
    TCachedForm<TfTelvoServerConnectionChecker> ShowChecker()
    {
        auto form = TJarnForm::CreateForm<TfTelvoServerConnectionChecker>();
        form->setOptions(Options.get());
        form->show();
        return form;
    }

    // Runs the checks, answering the one message they end with; answers its text.
    static QString CheckOnce(TfTelvoServerConnectionChecker &form)
    {
        TScriptedMessageBoxes boxes;
        boxes.Answers = {QMessageBox::Ok};
        form.bcheck->click();
        EXPECT_EQ(boxes.Asked.size(), 1);
        return boxes.Asked.isEmpty() ? QString() : boxes.Asked.constLast().Text;
    }

    // The label's text when it shows, else nothing.
    static QString Shown(const QLabel *label) { return label->isVisible() ? label->text() : QString(); }

    // The paths the stand-in was asked for, in order. Qt sends a GET again when the kept-alive
    // connection it went out on was closed under it, so a request repeated at once counts once.
    QStringList Asked() const
    {
        QStringList paths;
        for (const QJsonObject &request : Server.Requests()) {
            const QString path = request["method"].toString() + QLatin1Char(' ') +
                                 request["path"].toString() +
                                 (request["operation"].toString().isEmpty()
                                      ? QString()
                                      : QLatin1Char(' ') + request["operation"].toString());
            if (paths.isEmpty() || paths.constLast() != path)
                paths << path;
        }
        return paths;
    }

    const QString Program = QStringLiteral("telvo_server_ui_tests");
};

// A port on which nothing listens.
quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// All three tests pass against the stand-in, the web site through a redirect; each label names its
// host, and the last words are shown twice.
TEST_F(TCheckerTest, PassesAgainstTheStandIn)
{
    Options->setInternetTestSiteURL(Server.PageAddress(QStringLiteral("/")));
    Options->setTelvoWebSiteURL(Server.PageAddress(QStringLiteral("/moved")));
    auto form = ShowChecker();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Connection Checker"));
    EXPECT_EQ(form->HelpUrl(), HelpPageUrl(4855));
    EXPECT_EQ(form->lcurrentoperation->text(),
              QStringLiteral("Please click on \"Check Connection\" to begin"));
    const QString passed = QStringLiteral("All tests passed, you should be able to access the Telvo Server");
    EXPECT_EQ(CheckOnce(*form), passed);
    EXPECT_EQ(form->lcurrentoperation->text(), passed);
    EXPECT_EQ(Shown(form->lcheckinternet),
              QStringLiteral("Successfully connected to the internet (at 127.0.0.1)"));
    EXPECT_EQ(Shown(form->lcheckwebsite), QStringLiteral("Successfully connected to 127.0.0.1"));
    EXPECT_EQ(Shown(form->lcheckunencryptedmessage),
              QStringLiteral("Successfully sent and received a message to the Telvo Server"));
    EXPECT_EQ(Asked(), (QStringList{"GET /", "GET /moved", "GET /", "POST /SOAP responding"}));
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// With no connection the first test fails and nothing else runs; the form taken again from the cache
// starts afresh.
TEST_F(TCheckerTest, AFailedInternetTestStopsTheRest)
{
    Options->setInternetTestSiteURL(QStringLiteral("http://127.0.0.1:%1/").arg(ClosedPort()));
    Options->setTelvoWebSiteURL(Server.PageAddress(QStringLiteral("/")));
    TfTelvoServerConnectionChecker *first = nullptr;
    {
        auto form = ShowChecker();
        first = form.get();
        EXPECT_EQ(
            CheckOnce(*form),
            QStringLiteral("This program can't connect to 127.0.0.1. This probably means that this program "
                           "has been specifically disallowed access to the internet by your firewall or "
                           "that you do not have internet connection\r\n\r\nPlease check that you can "
                           "connect to the internet and check that this program (") +
                Program + QStringLiteral(") is allowed internet access in your firewall."));
        EXPECT_EQ(form->lcurrentoperation->text(), QStringLiteral("Checking internet connection ..."));
        EXPECT_TRUE(Shown(form->lcheckinternet).isEmpty());
        EXPECT_TRUE(Asked().isEmpty());
        form->bcancel->click();
    }
    auto again = ShowChecker();
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(again->lcurrentoperation->text(),
              QStringLiteral("Please click on \"Check Connection\" to begin"));
    EXPECT_TRUE(Shown(again->lcheckinternet).isEmpty());
}

// A web site that does not answer 200 stops before the server test; a server that fails the liveness
// call gives the last message, the runner's own message dropped.
TEST_F(TCheckerTest, TheWebSiteAndTheServerTestsNameTheirCause)
{
    Options->setInternetTestSiteURL(Server.PageAddress(QStringLiteral("/")));
    Options->setTelvoWebSiteURL(Server.PageAddress(QStringLiteral("/nothing-here")));
    auto form = ShowChecker();
    {
        EXPECT_EQ(
            CheckOnce(*form),
            QStringLiteral("This program can't connect to 127.0.0.1. This probably means that your "
                           "firewall is disallowing access to our website.\r\n\r\nPlease check that this "
                           "program (") +
                Program + QStringLiteral(") is allowed internet access to 127.0.0.1 in your firewall."));
        EXPECT_EQ(Shown(form->lcheckinternet),
                  QStringLiteral("Successfully connected to the internet (at 127.0.0.1)"));
        EXPECT_TRUE(Shown(form->lcheckwebsite).isEmpty());
        EXPECT_EQ(Asked(), (QStringList{"GET /", "GET /nothing-here"}));
    }

    Options->setTelvoWebSiteURL(Server.PageAddress(QStringLiteral("/")));
    ASSERT_EQ(Server.Command(QStringLiteral("responding error EBroken \"Out of order\"")),
              QStringLiteral("ok responding error EBroken \"Out of order\""));
    EXPECT_EQ(
        CheckOnce(*form),
        QStringLiteral("This program can't send a messages to the Telvo Server. This probably means that "
                       "your firewall is disallowing SOAP access\r\n\r\nPlease check that this program (") +
            Program + QStringLiteral(") is allowed SOAP access (Simple Object Access Protocol)."));
    EXPECT_EQ(Shown(form->lcheckwebsite), QStringLiteral("Successfully connected to 127.0.0.1"));
    EXPECT_TRUE(Shown(form->lcheckunencryptedmessage).isEmpty());
}

// The two links open the help page on the server's address and the server-test page of the web site;
// the registered checker opens the form modally.
TEST_F(TCheckerTest, LinksAndTheRegisteredChecker)
{
    Options->setTelvoWebSiteURL(QStringLiteral("https://telvo.example/"));
    Options->setHelpSiteURL(QStringLiteral("https://help.clinic.example/page/"));
    RegisterProgramOptions(Options.get());
    auto form = ShowChecker();
    TOpenedAddresses opened;
    QTest::mouseClick(form->Label1, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(form->ltelvoservertest, Qt::LeftButton, {}, QPoint(3, 3));
    RegisterProgramOptions(nullptr);
    EXPECT_EQ(opened.Opened,
              (QList<QUrl>{QUrl(QStringLiteral("https://help.clinic.example/page/4647")),
                           QUrl(QStringLiteral("https://telvo.example/telvo_server_test_cgi.aspx"))}));
    form->bcancel->click();
    form.reset();

    TConnectionCheckerWindow checker(*Options);
    RegisterConnectionChecker(&checker);
    bool sawIt = false;
    WhenModal([&](QWidget *modal) {
        auto *shown = qobject_cast<TfTelvoServerConnectionChecker *>(modal);
        sawIt = shown != nullptr;
        if (shown)
            QTest::keyClick(shown, Qt::Key_Escape);
    });
    ShowConnectionChecker();
    EXPECT_TRUE(sawIt);
    RegisterConnectionChecker(nullptr);
}

// The main window's server check shows the stand-in's greeting under "Telvo Server Online", over the
// SOAP pair; against a closed port it shows the failure alone.
TEST_F(TCheckerTest, TheServerCheckOfTheMainWindow)
{
    TScriptedMessageBoxes boxes;
    const QStringList &shown = TServerWindowTest::Shown;
    AnswerNextMessage();
    QueryServerAlive(nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Telvo Server Online: Telvo stand-in record server")))
        << shown[0].toStdString();
    EXPECT_EQ(Server.Requests().constLast()["path"].toString(), QStringLiteral("/SOAP"));
    EXPECT_EQ(Server.Requests().constLast()["operation"].toString(), QStringLiteral("responding"));

    ASSERT_EQ(Server.Command(QStringLiteral("refuse")), QStringLiteral("ok refuse"));
    AnswerNextMessage();
    QueryServerAlive(nullptr);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral(
        "Could not verify that the Telvo Server is working: Cannot communicate with the Telvo server.")))
        << shown[1].toStdString();
    EXPECT_TRUE(boxes.Asked.isEmpty());
}
