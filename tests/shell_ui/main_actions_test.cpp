#include "shell/crashhandler.h"
#include "shell/serverroads.h"
#include "shell/ui/main.h"
#include "shell/ui/windowregistry.h"
#include "shellwindowtesting.h"

#include "foundation/telvoconstants.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// The captions a menu shows once it opens.
QStringList ShownCaptions(QMenu *menu)
{
    emit menu->aboutToShow();
    QStringList captions;
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && action->isVisible())
            captions << action->text();
    return captions;
}

class TLoggedOn : public ITelvoServerLogOn
{
public:
    TLoggedOn() { RegisterTelvoServerLogOn(this); }
    ~TLoggedOn() override { RegisterTelvoServerLogOn(nullptr); }
    bool LoggedOn() const override { return true; }
    void LogOn() override {}
};

// Registers the command for the test's length; counts its runs.
class TCountedCommand
{
public:
    explicit TCountedCommand(TMainCommand command) : FCommand(command)
    {
        RegisterMainCommand(command, [this](TMainForm &) { ++Runs; });
    }
    ~TCountedCommand() { RegisterMainCommand(FCommand, {}); }
    int Runs = 0;

private:
    TMainCommand FCommand;
};

} // namespace

TEST_F(MainWindowTest, TheBasicModeShowsTheToolsAndViewActionsOfThatMode)
{
    const QStringList tools{"Bac&kup Patient Details", "Rest&ore Patient Details",
                            "Sa&ve local backups",     "&Add standard event times",
                            "Export Pat&ient Details", "Export Patient Details for all Open Records",
                            "I&mport Patient Details", "Delete Patients / Records"};
    EXPECT_EQ(ShownCaptions(Window->ToolsMenu), tools);
    EXPECT_EQ(ShownCaptions(Window->ViewMenu),
              (QStringList{"&Patient Demographics", "Data &Sheet", "Telvo &Report", "Telvo Combined Report",
                           "Telvo Audit Patient Data", "Telvo A&udit Patient Report",
                           "Telvo Audi&t Center Report", "S&erial Plot"}));
    {
        const TLoggedOn logOn;
        QStringList loggedOn = tools;
        loggedOn.insert(4, "Save old Telvo 2 Beta &Files");
        EXPECT_EQ(ShownCaptions(Window->ToolsMenu), loggedOn);
    }
    // The hidden actions are still there to be used, enabled by their rules.
    EXPECT_FALSE(Window->IsShown(Window->actnRunTestScript));
    EXPECT_FALSE(Window->IsShown(Window->actnMaxSpace));
    EXPECT_TRUE(Window->actnMaxSpace->isEnabled());
    EXPECT_TRUE(Window->actnRunTestScript->isVisible()) << "hidden from menus, never from its shortcut";
    EXPECT_FALSE(Window->tbMain->actions().contains(Window->actnNew));
    EXPECT_TRUE(Window->tbMain->actions().contains(Window->actnNewInternetRecord));
}

TEST_F(MainWindowTest, RestoreIsOnTheWindowMenuOnlyWithAnActiveChildAndTheOthersStayDisabled)
{
    EXPECT_FALSE(ShownCaptions(Window->WindowMenu).contains("&Restore"));
    for (QAction *action : {Window->actnCascade, Window->actnTileVertical, Window->actnMinimise,
                            Window->actnMaximise, Window->actnCloseWindow}) {
        EXPECT_TRUE(Window->IsShown(action));
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    Open(WeekRecord("Ann"));
    Settle();
    Window->actnNewDataSheet->trigger();
    Window->actnNewDataSheet->trigger();
    Settle();
    EXPECT_EQ(Window->MDIArea()->subWindowList().size(), 1) << "Data Sheet twice gives one window";
    const QStringList captions = ShownCaptions(Window->WindowMenu);
    EXPECT_TRUE(captions.contains("&Restore"));
    EXPECT_TRUE(Window->actnMinimise->isEnabled());
}

TEST_F(MainWindowTest, HiddenActionsAnswerTheirKeysAndBothCtrlAltForms)
{
    TCountedCommand script(TMainCommand::RunTestScript);
    TCountedCommand debug(TMainCommand::CustomDebug);
    QStringList crashes;
    RegisterCrashNotice([&](const QString &text) { crashes << text; });
    Window->UpdateActions();
    for (QMenu *menu : {Window->FileMenu, Window->EditMenu, Window->ViewMenu, Window->ToolsMenu,
                        Window->WindowMenu, Window->HelpMenu})
        for (QAction *action : {Window->actnRunTestScript, Window->Action1,
                                Window->actnCreateExceptionToTestEurekaLog, Window->actnCustomDebug})
            EXPECT_FALSE(ShownCaptions(menu).contains(action->text()));

    const bool epr = EPRUserInterface;
    for (Qt::KeyboardModifiers modifiers :
         {Qt::ControlModifier | Qt::AltModifier, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier}) {
        QTest::keyClick(Window.get(), Qt::Key_T, modifiers);
        QTest::keyClick(Window.get(), Qt::Key_D, modifiers);
        QTest::keyClick(Window.get(), Qt::Key_E, modifiers);
        EXPECT_NE(EPRUserInterface, epr);
        QTest::keyClick(Window.get(), Qt::Key_E, modifiers);
        EXPECT_EQ(EPRUserInterface, epr) << "twice leaves the switch as it was";
        QTest::keyClick(Window.get(), Qt::Key_L, modifiers);
    }
    RegisterCrashNotice({});
    EXPECT_EQ(script.Runs, 2);
    EXPECT_EQ(debug.Runs, 2);
    ASSERT_EQ(crashes.size(), 2);
    EXPECT_TRUE(
        crashes[0].contains("This is a test exception to make sure that EurekaLog is working properly"));
}

TEST_F(MainWindowTest, AShortcutIsJudgedWhenItsKeyIsPressedNotWhenTheStatesWereLastUpdated)
{
    Window->UpdateActions();
    ASSERT_FALSE(Window->actnCustomDebug->isEnabled());
    {
        // Registered after the last update: the key finds it enabled.
        TCountedCommand debug(TMainCommand::CustomDebug);
        QTest::keyClick(Window.get(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(debug.Runs, 1);
        Window->UpdateActions();
        ASSERT_TRUE(Window->actnCustomDebug->isEnabled());
    }
    // Gone since the last update: the key does nothing.
    QTest::keyClick(Window.get(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(Window->actnCustomDebug->isEnabled());

    // A disabled action leaves its key to the focused control.
    Window->UpdateActions();
    EXPECT_FALSE(Window->actnNewDataSheet->isEnabled());
    QTest::keyClick(Window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(Window->MDIArea()->subWindowList().isEmpty());
    Open(WeekRecord("Ann"));
    QTest::keyClick(Window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Window->MDIArea()->subWindowList().size(), 1);
}
