// The options dialog: what OK stores, the record-server address and its endpoints, and the EPR box.

#include "shell/ui/ufoptions.h"

#include "foundation/mrufilelist.h"
#include "foundation/telvoconstants_options.h"
#include "shell/main_server.h"
#include "shell/serverroads.h"
#include "shellwindowtesting.h"
#include "support_gui/lookfolder.h"

#include "foundation/ui/integeredit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Writes each setEndpoints call down as one "binary | soap" string, so a test can compare both
// addresses and the number of calls with a single list. The destructor plugs nullptr in, because
// the plug point would otherwise keep the address of a destroyed object.
class TRecordingEndpoints : public ITelvoServerEndpoints
{
public:
    TRecordingEndpoints() { TelvoServerEndpointsPoint.Plug(this); }
    ~TRecordingEndpoints() override { TelvoServerEndpointsPoint.Plug(nullptr); }
    void setEndpoints(const QString &binaryAddress, const QString &soapAddress) override
    {
        Set << binaryAddress + QStringLiteral(" | ") + soapAddress;
    }
    QStringList Set;
};

// Stands for the record-server client's log-on, which the shell offers only while a server is named.
class TIdleLogOn : public ITelvoServerLogOn
{
public:
    TIdleLogOn() { TelvoServerLogOnPoint.Plug(this); }
    ~TIdleLogOn() override { TelvoServerLogOnPoint.Plug(nullptr); }
    // The constant answer is enough here: the tests only ask whether TelvoServerLogOn() returns
    // this object or nullptr.
    bool LoggedOn() const override { return false; }
    void LogOn() override {}
};

// Counts the requests for the EPR form and opens no window, so a click on the EPR box inside the
// options dialog returns at once.
class TCountingEPRForm : public IEPRDatabaseForm
{
public:
    TCountingEPRForm() { EPRDatabaseFormPoint.Plug(this); }
    ~TCountingEPRForm() override { EPRDatabaseFormPoint.Plug(nullptr); }
    void CreateAndFreeForm() override { ++Made; }
    int Made = 0;
};

class OptionsDialogTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The window's own log-on after it shows would set the endpoints too; on a busy machine it may
        // already have run while the window was being shown.
        Window->taftershow->stop();
        // Drops what a log-on recorded before the timer was stopped, so the tests can compare the
        // whole list, also when they expect it empty.
        Endpoints.Set.clear();
        TelvoOptions().SetDefault();
    }
    void TearDown() override
    {
        // The options are reached through a free function and not through the fixture, so they are
        // put back before the next test runs.
        TelvoOptions().SetDefault();
        MainWindowTest::TearDown();
    }

    // Opens the dialog, lets change edit it and presses OK (or Cancel); answers ShowOptionsDialog.
    bool RunDialog(const std::function<void(TfOptions &)> &change, bool ok = true)
    {
        // The handler has to be armed first, since ShowOptionsDialog returns only after the click
        // at its end has closed the dialog. A failed ASSERT in it leaves the lambda, not the test
        // that called RunDialog.
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfOptions *>(modal);
            ASSERT_NE(dialog, nullptr);
            change(*dialog);
            (ok ? dialog->btnOk : dialog->btnCancel)->click();
        });
        return ShowOptionsDialog(Window.get());
    }

    // As fixture members these two are plugged in before SetUp runs and stay so until TearDown is
    // over.
    TRecordingEndpoints Endpoints;
    TIdleLogOn LogOn;
};

TEST_F(OptionsDialogTest, ShowsFourTabsLoadedFromTheOptions)
{
    Options->setInternetWebServiceURL(QStringLiteral("https://records.example/bin"));
    TelvoOptions().setSPDaysPerPage(21);
    TelvoOptions().setHideComplexScores(true);
    QStringList tabs;
    EXPECT_FALSE(RunDialog(
        [&](TfOptions &dialog) {
            // count() includes hidden tabs, so each one is asked whether it is visible before its
            // text is taken.
            for (int i = 0; i < dialog.OptionsPC->count(); ++i)
                if (dialog.OptionsPC->isTabVisible(i))
                    tabs << dialog.OptionsPC->tabText(i);
            EXPECT_EQ(dialog.OptionsPC->currentWidget(), dialog.tsinternet);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Please select options ..."));
            EXPECT_EQ(dialog.edtwebserviceurl->text(), QStringLiteral("https://records.example/bin"));
            EXPECT_EQ(dialog.neDaysPerGraph->value(), 21);
            EXPECT_TRUE(dialog.cbHideComplexScores->isChecked());
            // isHidden is true only for a widget hidden itself; isVisible would also be false for
            // one that merely sits on a tab behind the current one.
            EXPECT_TRUE(dialog.cbTimepointV1->isHidden());
            EXPECT_TRUE(dialog.rgExcel->isHidden());
            for (QWidget *tab : {dialog.tsinternet, dialog.tsSerialPlot}) {
                dialog.OptionsPC->setCurrentWidget(tab);
                dialog.grab().save(LookFolder() + QStringLiteral("options-") +
                                   dialog.OptionsPC->tabText(dialog.OptionsPC->indexOf(tab)) +
                                   QStringLiteral(".png"));
            }
            // The address is emptied before Cancel, so the check after the dialog would fail if
            // Cancel stored the edits.
            dialog.edtwebserviceurl->setText(QString());
        },
        false));
    EXPECT_EQ(tabs, (QStringList{"Internet", "Printing", "Analysis", "Serial Plot"}));
    // Cancel stores nothing.
    EXPECT_EQ(Options->InternetWebServiceURL(), QStringLiteral("https://records.example/bin"));
}

TEST_F(OptionsDialogTest, OkStoresPageCountsOfAtLeastOneAndTheBasicMode)
{
    // Starts from the research mode, so that finding uimBasic afterwards must be the work of OK.
    TelvoOptions().setUIMode(uimResearch);
    ASSERT_TRUE(RunDialog([](TfOptions &dialog) {
        // Zero goes into two of the counts and has to come back as 1, while the 14 in between must
        // pass unchanged.
        dialog.neDaysPerGraph->setValue(0);
        dialog.neDaysPerPageWidth->setValue(14);
        dialog.neGraphsPerPageHeight->setValue(0);
        dialog.neCMsPerDay->setText(QStringLiteral("0.75"));
        dialog.cbReverseOrder->setChecked(true);
        dialog.edtPrefix->setText(QStringLiteral("LEE"));
    }));
    EXPECT_EQ(TelvoOptions().SPDaysPerPage(), 1);
    EXPECT_EQ(TelvoOptions().SPDaysPerPageWidth(), 14);
    EXPECT_EQ(TelvoOptions().SPGraphsPerPageHeight(), 1);
    EXPECT_FLOAT_EQ(TelvoOptions().SPCMsPerDay(), 0.75f);
    EXPECT_EQ(TelvoOptions().StoredUIMode(), uimBasic);
    EXPECT_TRUE(Options->ReversePrinting);
    EXPECT_EQ(Options->FilePrefix, QStringLiteral("LEE"));
}

TEST_F(OptionsDialogTest, TheDefaultDirectoryGetsItsTrailingSlashUnlessEmpty)
{
    const struct
    {
        QString typed;
        QString stored;
    } cases[] = {{"/home/clinic/records", "/home/clinic/records/"},
                 {"/home/clinic/records/", "/home/clinic/records/"},
                 {"", ""}};
    // The options carry over from one case to the next. The empty directory comes last and follows
    // a filled one, so it passes only if OK really stores the empty text and adds no slash to it.
    for (const auto &c : cases) {
        ASSERT_TRUE(RunDialog([&](TfOptions &dialog) { dialog.edtDefaultDirectory->setText(c.typed); }));
        EXPECT_EQ(Options->DefaultDirectory, c.stored) << c.typed.toStdString();
    }
}

TEST_F(OptionsDialogTest, TheServerAddressIsStoredTrimmedAndTheEndpointsFollowIt)
{
    ASSERT_TRUE(RunDialog([](TfOptions &dialog) {
        dialog.edtwebserviceurl->setText(QStringLiteral("  https://records.example/bin "));
    }));
    EXPECT_EQ(Options->InternetWebServiceURL(), QStringLiteral("https://records.example/bin"));
    // The SOAP address is the binary one with its last part replaced: ".../bin" gives ".../SOAP".
    // The list holds one entry, so OK sets the endpoints exactly once.
    EXPECT_EQ(Endpoints.Set, QStringList{"https://records.example/bin | https://records.example/SOAP"});
    EXPECT_TRUE(Messages.Texts.isEmpty());
    EXPECT_EQ(TelvoServerLogOn(), &LogOn);
}

TEST_F(OptionsDialogTest, AnAddressEndingInSoapIsReportedInvalidAndLeavesTheEndpoints)
{
    QString shown;
    ASSERT_TRUE(RunDialog([&](TfOptions &dialog) {
        dialog.edtwebserviceurl->setText(QStringLiteral("https://records.example/SOAP"));
        // Armed from inside the first handler, because the message appears only after the click on
        // OK, which RunDialog makes once this lambda has returned.
        WhenModal([&](QWidget *message) {
            shown = message->windowTitle();
            qobject_cast<QDialog *>(message)->accept();
        });
    }));
    // The invalid address is stored all the same and the dialog still counts as accepted; only the
    // endpoints stay as they were.
    EXPECT_EQ(Options->InternetWebServiceURL(), QStringLiteral("https://records.example/SOAP"));
    EXPECT_EQ(shown, QStringLiteral("Invalid \"URL of the Telvo Server\""));
    EXPECT_TRUE(Endpoints.Set.isEmpty());
}

TEST_F(OptionsDialogTest, AnEmptyAddressIsStoredAndMeansLocalRecords)
{
    Options->setInternetWebServiceURL(QStringLiteral("https://records.example/bin"));
    // Makes sure the log-on is offered while a server is named, so the nullptr below comes from
    // the emptied address.
    ASSERT_EQ(TelvoServerLogOn(), &LogOn);
    ASSERT_TRUE(
        RunDialog([](TfOptions &dialog) { dialog.edtwebserviceurl->setText(QStringLiteral("   ")); }));
    EXPECT_EQ(Options->InternetWebServiceURL(), QString());
    // The log-on object is still plugged in; it is withheld because the stored address is empty.
    EXPECT_EQ(TelvoServerLogOn(), nullptr);
    EXPECT_TRUE(LocalMode());
    EXPECT_TRUE(Messages.Texts.isEmpty());
    EXPECT_TRUE(Endpoints.Set.isEmpty());
}

TEST_F(OptionsDialogTest, TickingTheEprBoxReachesTheEprFormAndFillsOnlyEmptyConnectionStrings)
{
    TCountingEPRForm form;
    Options->setDemographicConnectionString(QStringLiteral("Data Source=local"));
    ASSERT_TRUE(RunDialog([](TfOptions &dialog) {
        // click() also emits clicked, as a user's press does, which setChecked would not. The
        // empty EPR string gets the default, and the demographic string set above is kept.
        dialog.cbUseEPR->click();
        EXPECT_EQ(dialog.edtEPRConnectionString->text(), DefaultEPRConnectionString);
        EXPECT_EQ(dialog.edtDemographicConnectionString->text(), QStringLiteral("Data Source=local"));
        EXPECT_TRUE(dialog.isEnabled());
        // Unticking changes nothing at once.
        dialog.cbUseEPR->click();
        dialog.cbUseEPR->click();
    }));
    // Three clicks tick, untick and tick again, so the form is asked for twice.
    EXPECT_EQ(form.Made, 2);
    EXPECT_TRUE(Options->UseEPR());
    EXPECT_EQ(Options->EPRConnectionString(), DefaultEPRConnectionString);
    EXPECT_TRUE(DefaultEPRConnectionString.contains(QStringLiteral("Initial Catalog=ravevuri")));
    EXPECT_TRUE(DefaultDemographicConnectionString.contains(QStringLiteral("Initial Catalog=Demographics")));
}

} // namespace
