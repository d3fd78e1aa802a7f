/*
 * Checks how an internet patient is chosen and how windows follow the choice. The fixture writes a
 * patient-details file, names it in the options and plugs a notifier built on the same options, so
 * the dialog and the windows work from one set of patients. Dialog tests register what to do with
 * the modal window before they open it, since the call returns only when it closes. Window tests
 * announce a patient through the notifier and wait until a recording window has been told. The
 * last test joins the two: a click on the main window's panel opens the dialog, and the choice
 * travels back through the notifier.
 */
#include "server/ui/ufchooseinternetpatient.h"

#include "foundation/mainformservices.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "server/ui/ufjarnmdiinternetpatient.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/upatientchangenotifier.h"
#include "server/upersonaldetailsfile.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"
#include "shell/ui/urecordpanel.h"
#include "shell/ui/windowregistry.h"
#include "shell/umultipletdfs.h"
#include "support/eventdeadline.h"
#include "support/recordingsink.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The id also makes the patient ID, 11 giving "H11". The first name is the same for all, so the
// surname tells the rows apart, and no date of birth is set, which the panel shows as "No DOB".
TInternetPersonalDetails ChooserPatient(int patientId, const QString &family)
{
    TInternetPersonalDetails details;
    details.InternetPatientId = patientId;
    details.PatientId = QStringLiteral("H%1").arg(patientId);
    details.FirstName = QStringLiteral("Anna");
    details.FamilyName = family;
    return details;
}

// A patient window that writes down what it is told.
class TListeningPatientWindow : public TfCurrentSerialSpirometryInternetPatientMDI
{
public:
    // One entry for each call, in order of arrival, such as "new 11". The id is read during the
    // call, so an entry also proves that the window had already stored it.
    QStringList Calls;

protected:
    void OurPatientChanged() override { Calls << QStringLiteral("ours %1").arg(FInternetPatientId); }
    void NewPatient() override { Calls << QStringLiteral("new %1").arg(FInternetPatientId); }
};

// The options name a patient-details file of three patients, and a notifier is the shell's.
class TChoosePatientTest : public TSettingsFolderTest
{
protected:
    // The file name has to be in the options before WritePatients, which saves to the name it
    // reads from there, and the notifier comes last, once options and file are ready.
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        Options->setInternetPersonalDetailsFilename(ConfigFolder() +
                                                    QStringLiteral("/telvopatientdetails.tpd"));
        ProgramOptionsPoint.Plug(Options.get());
        WritePatients({ChooserPatient(11, QStringLiteral("Lee")), ChooserPatient(12, QStringLiteral("Shaw")),
                       ChooserPatient(13, QStringLiteral("Adams"))});
        Notifier = std::make_unique<TPatientChangeNotifier>(Controller, *Options);
        PatientChangeNotifierPoint.Plug(Notifier.get());
    }
    // Unplugs each object before it goes. The notifier is destroyed here, while the options it was
    // built on still exist; these go later with the fixture's members.
    void TearDown() override
    {
        PatientChangeNotifierPoint.Plug(nullptr);
        Notifier.reset();
        ProgramOptionsPoint.Plug(nullptr);
        TSettingsFolderTest::TearDown();
    }

    // Can be called again within a test: an empty list then leaves a file without patients. It
    // returns void because ASSERT_TRUE leaves the function with a plain return.
    void WritePatients(const QList<TInternetPersonalDetails> &patients)
    {
        TInternetPersonalDetailsList list;
        for (const TInternetPersonalDetails &patient : patients)
            list.Add(std::make_unique<TInternetPersonalDetails>(patient));
        TRecordingSink sink;
        ASSERT_TRUE(SavePersonalDetailsListToFile(list, Options->InternetPersonalDetailsFilename(), sink,
                                                  QString(), QString(), QString(), QString()));
    }

    // Announces the patient with its details, so that nothing is asked of a server.
    void Announce(int patientId, const QString &family)
    {
        const TInternetPersonalDetails details = ChooserPatient(patientId, family);
        const TAnonymousPatientDetailsContainer anon;
        Notifier->newPatient(patientId, &details, anon.Locked());
    }

    // Options is built on Store and so declared after it, which makes Store outlive it.
    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
    TPatients Patients;
    TFileController Controller{Patients};
    std::unique_ptr<TPatientChangeNotifier> Notifier;
};

} // namespace

// The preset patient is selected, or the first row when it is not in the file (and -1 comes back unless
// the user chooses); OK gives the selected row's patient.
TEST_F(TChoosePatientTest, TheChooserSelectsThePresetPatientOrTheFirst)
{
    struct Case
    {
        int preset;
        bool ok;
        QString selected;
        int back;
        int result;
    };
    // The surname Adams is expected in the first row although it was written last, so the list
    // does not keep the file's order. Preset 99 is not in the file: Cancel gives -1 and not 99,
    // while OK gives 13, the patient of the row that was selected in its place.
    const Case cases[] = {
        {12, true, QStringLiteral("Shaw"), 12, QDialog::Accepted},
        {99, false, QStringLiteral("Adams"), -1, QDialog::Rejected},
        {99, true, QStringLiteral("Adams"), 13, QDialog::Accepted},
        {-1, false, QStringLiteral("Adams"), -1, QDialog::Rejected},
    };
    for (const Case &c : cases) {
        QString selected;
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<Tfchooseinternetpatient *>(modal);
            ASSERT_NE(dialog, nullptr);
            const QList<QTreeWidgetItem *> rows = dialog->frPatients->lv->selectedItems();
            // Column 2 holds the surname. With no row or several selected the text becomes, for
            // example, "(0 rows)", so a failure reports the count.
            selected = rows.size() == 1 ? rows[0]->text(2) : QStringLiteral("(%1 rows)").arg(rows.size());
            (c.ok ? dialog->bOk : dialog->bCancel)->click();
        });
        // Goes in as the preset and comes back as the choice, so each case needs a fresh copy.
        int id = c.preset;
        EXPECT_EQ(ChooseInternetPatient(id), c.result) << c.preset;
        EXPECT_EQ(selected, c.selected) << c.preset;
        EXPECT_EQ(id, c.back) << c.preset;
    }
}

TEST_F(TChoosePatientTest, WithNoPatientOkStaysDisabled)
{
    WritePatients({});
    // Starts as true so that the test fails if the dialog never appears.
    bool okEnabled = true;
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<Tfchooseinternetpatient *>(modal);
        // The button and the action are both ways to accept, so both must be off.
        okEnabled = dialog->bOk->isEnabled() || dialog->actnOk->isEnabled();
        dialog->bCancel->click();
    });
    int id = 11;
    EXPECT_EQ(ChooseInternetPatient(id), QDialog::Rejected);
    EXPECT_FALSE(okEnabled);
}

// A change of the same patient's details is "ours"; another patient arrives with its id already stored.
TEST_F(TChoosePatientTest, APatientWindowTellsOursFromNew)
{
    // Announced before the window exists: a new window has to pick up the current patient by
    // itself, and reports it as new.
    Announce(11, QStringLiteral("Lee"));
    TListeningPatientWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Calls.isEmpty(); }, EventDeadlineMs));
    EXPECT_EQ(window.Calls, QStringList{"new 11"});
    EXPECT_EQ(window.GetPersonalDetails().FamilyName, QStringLiteral("Lee"));
    EXPECT_TRUE(window.GetValidDetails());

    TInternetPersonalDetails renamed = ChooserPatient(11, QStringLiteral("Lee-Smith"));
    // Only personal details are passed, with null for the anonymous ones. The next patient is
    // announced without a wait between, so "ours 11" before "new 12" shows that the two changes
    // arrive separately and in order.
    Notifier->patientChanged(ipctPersonalDetailsWithData, &renamed, nullptr);
    Announce(12, QStringLiteral("Shaw"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Calls.size() == 3; }, EventDeadlineMs));
    EXPECT_EQ(window.Calls, (QStringList{"new 11", "ours 11", "new 12"}));
    EXPECT_EQ(window.InternetPatientId(), 12);
}

// The strip names the active patient window's patient; a click on it opens the chooser, whose choice
// becomes the patient that the windows follow.
TEST_F(TChoosePatientTest, ThePatientPanelNamesThePatientAndChoosesAnother)
{
    // Gives the panel's click something to run. The registration outlives this test's window, so
    // it is cleared again at the end.
    RegisterMainCommand(TMainCommand::ChooseInternetPatient, [](TMainForm &) { ChooseNotifiersPatient(); });
    TMainForm main(Controller, Patients, *Store);
    MainFormPoint.Plug(&main);
    main.show();
    Announce(11, QStringLiteral("Lee"));
    auto *window = new TListeningPatientWindow;
    // The MDI area takes ownership of the window, so the test does not delete it.
    main.MDIArea()->addSubWindow(window);
    window->show();
    main.MDIArea()->setActiveSubWindow(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Calls.isEmpty(); }, EventDeadlineMs));
    main.UpdateActions();
    EXPECT_TRUE(main.pCurrentPatient->isVisible());
    EXPECT_FALSE(main.pcurrentrecord->isVisible());
    EXPECT_EQ(main.pCurrentPatient->text(), QStringLiteral(" Patient: Lee, Anna, H11, No DOB"));
    EXPECT_EQ(main.GetActiveChildInternetPatientId(), 11);

    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<Tfchooseinternetpatient *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->frPatients->matchPatientInList(12);
        dialog->bOk->click();
    });
    // The click opens the chooser and returns after it has closed, so the act above must already
    // be registered.
    QTest::mouseClick(main.pCurrentPatient, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Calls.size() == 2; }, EventDeadlineMs));
    EXPECT_EQ(window->Calls.last(), QStringLiteral("new 12"));
    EXPECT_EQ(Notifier->InternetPatientId(), 12);
    // Named from the file, also when no server gives the audit details.
    EXPECT_EQ(main.pCurrentPatient->text().left(15), QStringLiteral(" Patient: Shaw,"));

    window->close();
    QApplication::processEvents();
    // The notifier still holds patient 12, but with no patient window active the panel must
    // disappear.
    main.UpdateActions();
    EXPECT_FALSE(main.pCurrentPatient->isVisible());
    // Unplugged while main is still alive, since it is a local that ends with this test.
    MainFormPoint.Plug(nullptr);
    RegisterMainCommand(TMainCommand::ChooseInternetPatient, {});
}
