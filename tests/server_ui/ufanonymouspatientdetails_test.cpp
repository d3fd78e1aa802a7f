// The audit data form and its chooser against the stand-in, loading through the shared notifier.

#include "foundation/ui/dateedit.h"
#include "openrecordstesting.h"
#include "server/ui/ufanonymouspatientdetails.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/ui/ufzozovareportpatient.h"
#include "server/ui/ufzozovareportuser.h"
#include "server/ui/usaverecordtodatabases.h"
#include "server/ui/utelvoserverroads.h"
#include "server/upatientchangenotifier.h"
#include "server/upersonaldetailsfile.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"
#include "shell/ui/typinglimitededit.h"
#include "shell/umultipletdfs.h"
#include "support/eventdeadline.h"
#include "support_gui/lookfolder.h"
#include "support_ui/typeddate.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {

// Gives the form tests a TPatientChangeNotifier plugged into PatientChangeNotifierPoint, on top of
// the server, options and message capture that come from TOpenRecordsTest. A test opens the form
// by id alone and prepares or inspects the patient through Notifier, so the plugged notifier is
// the link between the two.
class TAuditFormTest : public TOpenRecordsTest
{
protected:
    // The base goes first because *Options, dereferenced here, comes from it. After a fatal
    // failure there this returns early, leaving Notifier null and the point untouched by this
    // class.
    void SetUp() override
    {
        TOpenRecordsTest::SetUp();
        if (HasFatalFailure()) // the stand-in did not start
            return;
        Notifier = std::make_unique<TPatientChangeNotifier>(Controller, *Options);
        PatientChangeNotifierPoint.Plug(Notifier.get());
    }
    // Undoes SetUp in reverse: the point is emptied before the notifier is destroyed, so it does
    // not keep a dangling pointer, and the base goes last because the notifier was built on its
    // Options. GoogleTest calls this even when SetUp stopped early; resetting the empty pointer
    // then does nothing.
    void TearDown() override
    {
        PatientChangeNotifierPoint.Plug(nullptr);
        Notifier.reset();
        TOpenRecordsTest::TearDown();
    }

    // Opens the form for the patient and hands it to act once shown; answers the form's result.
    int WithForm(int32_t id, std::function<void(Tfanonymouspatientdetails *)> act)
    {
        // Registered before the form opens, because ShowForPatient comes back only with the form's
        // result. So act has to end the form itself, by OK or Cancel.
        WhenModalForm<Tfanonymouspatientdetails>(std::move(act));
        return Tfanonymouspatientdetails::ShowForPatient(id);
    }

    // The notifier holds the patient with these details, as after another window loaded them.
    void Hold(int32_t id, const TInternetPersonalDetails &personal,
              const TAnonymousPatientDetailsContainer &anon)
    {
        // Call Hold before WithForm with the same id, so that the form finds these made-up details
        // already held and shows them instead of what the server has for 906.
        Notifier->forceNewPatient(id, &personal, anon.Locked());
    }

    // Declared before Controller, which is built with a reference to it: members are constructed
    // in this order and destroyed in the reverse one.
    TPatients Patients;
    TFileController Controller{Patients};
    std::unique_ptr<TPatientChangeNotifier> Notifier;
};

// Logged on, with the server's roads registered over the main window.
class TAuditRoadsOver : public ITelvoServerLogOn
{
public:
    // Roads is given SaveRoad, so SaveRoad must stay the earlier of the two members, whatever the
    // order written here. The points are plugged in the body, when both are complete.
    TAuditRoadsOver(const TProgramOptions &options, TFileController &controller, TMainForm &main)
        : SaveRoad(options, &controller), Roads(options, controller, SaveRoad, &main)
    {
        TelvoServerLogOnPoint.Plug(this);
        TelvoServerRoadsPoint.Plug(&Roads);
    }
    // Empties both points before the members go. The test declares this object after its main
    // window, so it is also destroyed first, while the window that Roads was given still exists.
    ~TAuditRoadsOver() override
    {
        TelvoServerRoadsPoint.Plug(nullptr);
        TelvoServerLogOnPoint.Plug(nullptr);
    }
    // Answers yes from the start, so the audit actions can be enabled without a log-on dialog or a
    // real session; LogOn then has nothing to do.
    bool LoggedOn() const override { return true; }
    void LogOn() override {}

    TTelvoServerSaveRoad SaveRoad;
    TTelvoServerRoads Roads;
};

// Picks the MDI children that are of the type Window, in order of creation. The cast is made on
// the subwindow itself, not on its inner widget, because the report windows are subwindows. The
// list is empty when there is none, and the windows stay owned by the MDI area.
template <class Window> QList<Window *> AuditWindowsIn(const TMainForm &main)
{
    QList<Window *> windows;
    for (QMdiSubWindow *child : main.MDIArea()->subWindowList())
        if (auto *window = qobject_cast<Window *>(child))
            windows << window;
    return windows;
}

} // namespace

// Id -1 opens the form for a patient that the server has not numbered yet. The test checks the
// blank form, fills identifying and clinical boxes, saves, and then reads the captured request to
// see which of the two kinds left the program.
TEST_F(TAuditFormTest, ANewPatientStartsClearAndGetsTheServersId)
{
    const int result = WithForm(-1, [](Tfanonymouspatientdetails *form) {
        EXPECT_TRUE(form->edtFirstName->text().isEmpty());
        // -1 is QComboBox's index for no selection, so an unanswered sex is not mistaken for the
        // first entry.
        EXPECT_EQ(form->cbSex->currentIndex(), -1);
        // The two lists differ in spelling, "Not Sure" here and "Not sure" in the next, and the
        // comparison minds the case.
        EXPECT_EQ(form->cboamorelikelythannot->currentText(), "Not Sure");
        EXPECT_EQ(form->cboccupationalhistory->currentText(), "Not sure");
        EXPECT_FALSE(form->cbsmokinghistory->findText("Various") >= 0);
        // isHidden tells whether the label itself was hidden; isVisible would also be false merely
        // because its tab page is not in front.
        EXPECT_TRUE(form->lexistingagents->isHidden());
        // No date shows as none, never as the stored 01/01/3000.
        EXPECT_EQ(form->dtpDOB->text(), "unknown");
        EXPECT_EQ(form->dtpfirstexposure->text(), "unknown");
        form->grab().save(LookFolder() + QStringLiteral("audit-form-new.png"));
        form->pcData->setCurrentIndex(1);
        form->grab().save(LookFolder() + QStringLiteral("audit-form-new-clinical.png"));
        form->pcData->setCurrentIndex(0);
        form->edtFirstName->setText(QStringLiteral("Ruth"));
        form->edtFamilyName->setText(QStringLiteral("Okafor"));
        form->PatientID->setText(QStringLiteral("RO-1"));
        form->dtpDOB->setDate(QDate(1971, 3, 4));
        form->cbWorkplace->setCurrentText(QStringLiteral("Acme Bakery"));
        form->edtpd20atwork->setText(QStringLiteral("0.5 mg"));
        form->bOk->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The form was opened with -1, so an id of 0 or more can only have come with the save.
    EXPECT_GE(Tfanonymouspatientdetails::LastInternetPatientId(), 0);
    EXPECT_EQ(MainWindow.Hint, QStringLiteral("Details Saved"));
    const QList<QJsonObject> sent = Server.Requests(QStringLiteral("setPatientDataUnEncrypted"));
    ASSERT_EQ(sent.size(), 1);
    // The details travel as Base64 inside the JSON parameters. They are decoded first, since a
    // search of the encoded text would find no name even if one had been sent, and the checks
    // below would pass for nothing.
    const QString details =
        QString::fromUtf8(QByteArray::fromBase64(sent[0][QStringLiteral("parameters")]
                                                     .toObject()[QStringLiteral("patientdata")]
                                                     .toString()
                                                     .toLatin1()));
    EXPECT_TRUE(details.contains(QStringLiteral("0.5 mg"))) << "the anonymous details as sent";
    EXPECT_TRUE(details.contains(QStringLiteral("3000"))) << "the unknown first exposure is kept as stored";
    // The tags on both sides make the pattern cover the whole element: exactly 32 upper-case hex
    // digits, so a workplace in clear text beside or instead of the digest fails.
    EXPECT_TRUE(details.contains(QRegularExpression(QStringLiteral("<workplace>[0-9A-F]{32}</workplace>"))))
        << "the workplace travels as its digest";
    // Each piece is looked for without regard to case; "1971" stands for the date of birth, in
    // whatever format it might be written.
    for (const char *identifying : {"Ruth", "Okafor", "RO-1", "Acme", "1971"})
        EXPECT_FALSE(details.contains(QLatin1String(identifying), Qt::CaseInsensitive)) << identifying;
    // Searches the whole request undecoded as well, in case another parameter carries the surname
    // in clear.
    EXPECT_FALSE(QJsonDocument(sent[0]).toJson().contains("Okafor"));
}

// A date of birth or of first exposure typed into its box is taken by OK, by Enter in the box and by OK's
// shortcut, which leaves the focus in the box; text that is no date keeps the form open, says why under the
// box and puts the focus back in it.
TEST_F(TAuditFormTest, ATypedDateIsTakenOrTheFormSaysWhyNot)
{
    // Each row gets a new form. A row without a valid Date must be refused, and its Why need only
    // be the beginning of the message, which is why just one row spells out the hint on how to
    // type a date. "6.3.71" covers dots and a two-digit year, read as 6 March 1971; "31/2/2019"
    // has the right shape but no such day exists.
    const struct
    {
        bool Exposure; // typed as the first exposure rather than the date of birth
        const char *Typed;
        const char *Finish; // "click", "enter" or "shortcut" (a click that takes no focus)
        QDate Date;         // the date saved; none when the form refuses
        const char *Why;    // what the form says when it refuses
    } cases[] = {
        {false, "14/03/1971", "click", QDate(1971, 3, 14), ""},
        {true, "20/3/2019", "enter", QDate(2019, 3, 20), ""},
        {false, "6.3.71", "shortcut", QDate(1971, 3, 6), ""},
        {true, "31/2/2019", "click", QDate(),
         "\"31/2/2019\" is not a date.\nType it as 14/3/2025 (day/month/year), or leave it empty if it is "
         "not "
         "known."},
        {false, "14/3/", "enter", QDate(), "\"14/3/\" is not a date."},
        {true, "1/1/1800", "shortcut", QDate(), "\"1/1/1800\" is before 1900."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " " + c.Finish);
        const int result = WithForm(-1, [&c](Tfanonymouspatientdetails *form) {
            // A widget has the keyboard focus only in the active window, so the focus check
            // further down depends on this wait.
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));
            form->edtFirstName->setText(QStringLiteral("Ruth"));
            form->edtFamilyName->setText(QStringLiteral("Okafor"));
            TDateEdit *box = c.Exposure ? form->dtpfirstexposure : form->dtpDOB;
            QLabel *why = c.Exposure ? form->lblFirstExposureNotADate : form->lblDOBNotADate;
            // The box's own page must be in front: on a page behind, the box could not take the
            // focus, and the message label would count as invisible whatever the form had done.
            form->pcData->setCurrentIndex(c.Exposure ? 1 : 0);
            EXPECT_FALSE(why->isVisible()) << "nothing said before anything is typed";
            TypeDate(box, c.Typed);
            FinishTypedDate(box, c.Finish, form->bOk);
            // An accepted date has already closed the form through OK. A refused one leaves it
            // open, so the rest checks the message and then has to cancel, or the test would not
            // get past the form.
            if (c.Date.isValid())
                return;
            EXPECT_TRUE(form->isVisible()) << "the form stays open";
            EXPECT_TRUE(why->isVisible());
            EXPECT_TRUE(why->text().startsWith(QString::fromUtf8(c.Why))) << why->text().toStdString();
            EXPECT_TRUE(box->hasFocus()) << "back to the date to correct it";
            form->bCancel->click();
        });
        // A refused row ends in Cancel and has saved no patient to open again.
        if (!c.Date.isValid()) {
            EXPECT_EQ(result, QDialog::Rejected);
            continue;
        }
        ASSERT_EQ(result, QDialog::Accepted);
        // Opens the patient just saved by its new id, so the date compared is the one that was
        // stored and loaded, not what is left in the box it was typed into.
        WithForm(Tfanonymouspatientdetails::LastInternetPatientId(), [&c](Tfanonymouspatientdetails *form) {
            EXPECT_EQ((c.Exposure ? form->dtpfirstexposure : form->dtpDOB)->date(), c.Date);
            form->bCancel->click();
        });
    }
}

// The surname is typed capitalised in its own box and in lower case within the longer clinical
// text, so the refusal has to ignore case and find the name inside other words.
TEST_F(TAuditFormTest, AFreeTextNamingThePatientIsRefusedWithNothingSent)
{
    // Arranged beforehand because the message comes up from within OK's click; Shown then has to
    // hold that single message.
    AnswerNextMessage();
    WithForm(-1, [](Tfanonymouspatientdetails *form) {
        form->edtFamilyName->setText(QStringLiteral("Okafor"));
        form->edtpd20atwork->setText(QStringLiteral("okafor 0.5 mg"));
        form->bOk->click();
        EXPECT_TRUE(form->isVisible()) << "the form stays open with the user's edits";
        form->bCancel->click();
    });
    EXPECT_TRUE(Server.Requests(QStringLiteral("setPatientDataUnEncrypted")).isEmpty());
    EXPECT_EQ(Shown.size(), 1);
}

// Patient 906 of the stand-in and the patient-details file, loaded by the notifier when asked.
TEST_F(TAuditFormTest, AnExistingPatientLoadsThroughTheNotifier)
{
    const int result = WithForm(906, [](Tfanonymouspatientdetails *form) {
        EXPECT_EQ(form->edtFamilyName->text(), QStringLiteral("Smith"));
        EXPECT_EQ(form->PatientID->text(), QStringLiteral("P-0012"));
        EXPECT_EQ(form->dtpDOB->date(), QDate(1970, 1, 2));
        EXPECT_TRUE(form->bOk->isEnabled());
        EXPECT_TRUE(form->lexistingjobs->isHidden() && form->bexistingjobs->isHidden())
            << "the stand-in keeps no record jobs";
        // Takes a picture of each page; the file names count from 1, so tab 0 gives
        // audit-form-existing-1.png.
        for (int tab = 0; tab < form->pcData->count(); ++tab) {
            form->pcData->setCurrentIndex(tab);
            form->grab().save(LookFolder() + QStringLiteral("audit-form-existing-%1.png").arg(tab + 1));
        }
        form->bCancel->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // Cancelling the form does not undo the load: 906 stays the notifier's patient, with valid
    // details, for the other windows that share it.
    EXPECT_EQ(Notifier->InternetPatientId(), 906);
    EXPECT_TRUE(Notifier->ValidDetails());
    EXPECT_TRUE(Server.Requests(QStringLiteral("setPatientDataUnEncrypted")).isEmpty());
}

// The held patient is read-only and has two recorded jobs but no agents. So saving must be off,
// while the offer to add existing jobs still shows with its count and the one for agents stays
// hidden.
TEST_F(TAuditFormTest, AReadOnlyPatientCannotBeSaved)
{
    TInternetPersonalDetails personal;
    personal.InternetPatientId = 906;
    personal.FamilyName = QStringLiteral("Smith");
    personal.ReadOnlyPatient = true;
    TAnonymousPatientDetailsContainer anon;
    anon.Editable()->RecordJobs()->Add(QStringLiteral("Baker"));
    anon.Editable()->RecordJobs()->Add(QStringLiteral("Miller"));
    Hold(906, personal, anon);
    WithForm(906, [](Tfanonymouspatientdetails *form) {
        EXPECT_FALSE(form->bOk->isEnabled());
        EXPECT_FALSE(form->actnSave->isEnabled());
        EXPECT_EQ(form->lexistingjobs->text(),
                  QStringLiteral("Telvo has found 2 jobs from this patient's "
                                 "records. Click on \"Add Existing\" to auto fill these."));
        EXPECT_FALSE(form->bexistingjobs->isHidden());
        EXPECT_TRUE(form->bexistingagents->isHidden());
        // A disabled QAction ignores trigger(), so this attempt must leave the list of sent
        // requests empty.
        form->actnSave->trigger();
        form->bCancel->click();
    });
    EXPECT_TRUE(Server.Requests(QStringLiteral("setPatientDataUnEncrypted")).isEmpty());
}

// The lists cannot show "Various": an answer left alone is saved as stored, one the user chose is saved
// as chosen. A stored ID longer than the box allows for typing stays whole.
TEST_F(TAuditFormTest, AnswersTheListsCannotShowAreKeptUnlessChanged)
{
    TInternetPersonalDetails personal;
    personal.InternetPatientId = 906;
    personal.FamilyName = QStringLiteral("Smith");
    personal.Sex = QStringLiteral("Various");
    personal.PatientId = QStringLiteral("NHS-943-476-5919-B"); // longer than the box lets one type
    TAnonymousPatientDetailsContainer anon;
    anon.Editable()->setDatabasePatientID(906);
    anon.Editable()->setAtopy(t4sVarious);
    anon.Editable()->setImprovingWeekends(t4sVarious);
    anon.Editable()->setSmoking(SmkVarious);
    Hold(906, personal, anon);
    const int result = WithForm(906, [](Tfanonymouspatientdetails *form) {
        // A stored answer that is missing from a list shows as no selection, index -1. Saving must
        // therefore tell "not shown" from "changed by the user".
        for (QComboBox *box : {form->cbatopy, form->cbimprovingweekends, form->cbsmokinghistory, form->cbSex})
            EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
        // The only answer changed. Atopy starts from the same stored value and is left alone, so
        // after OK one must still be t4sVarious and the other t4sYes.
        form->cbimprovingweekends->setCurrentText(QStringLiteral("Yes"));
        form->bOk->click();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Tfanonymouspatientdetails::LastInternetPatientId(), 906);
    // Read from the notifier, which holds the patient after the save; the form has closed by now.
    const TAnonymousPatientDetailsReadOnly &saved = Notifier->AnonDetails();
    EXPECT_EQ(saved.Atopy(), t4sVarious);
    EXPECT_EQ(saved.Smoking(), SmkVarious);
    EXPECT_EQ(saved.ImprovingWeekends(), t4sYes);
    EXPECT_EQ(Notifier->PersonalDetails().Sex, QStringLiteral("Various"));
    EXPECT_EQ(Notifier->PersonalDetails().PatientId, QStringLiteral("NHS-943-476-5919-B"));
}

// "New Patient" saves through the form; the chooser then lists the patient with the server's id and
// selects it.
TEST_F(TAuditFormTest, TheChooserListsAndSelectsTheNewPatient)
{
    // Both starting values fail the checks at the end, so the test cannot pass if the chooser
    // never came up.
    int32_t selected = -2;
    int listed = -1;
    // The acts are nested because "New Patient" opens the form over the chooser. The inner one
    // must be in place before the click, and the click returns only after the form has closed, so
    // the lines after it see the updated list.
    WhenModalForm<Tfchoosepatientanonymousdetails>([&](Tfchoosepatientanonymousdetails *chooser) {
        WhenModalForm<Tfanonymouspatientdetails>([](Tfanonymouspatientdetails *form) {
            form->edtFirstName->setText(QStringLiteral("Ruth"));
            form->edtFamilyName->setText(QStringLiteral("Okafor"));
            form->bOk->click();
        });
        chooser->bNewPatient->click();
        chooser->grab().save(LookFolder() + QStringLiteral("audit-chooser.png"));
        selected = chooser->frPatients->selectedPatientId();
        listed = chooser->frPatients->findPatientInList(Tfanonymouspatientdetails::LastInternetPatientId());
        chooser->bCancel->click();
    });
    // Preset with 906, so ending on another id shows that the selection moved to the new patient.
    ShowChoosePatientAnonymousDetails(906);
    EXPECT_GE(listed, 0);
    EXPECT_EQ(selected, Tfanonymouspatientdetails::LastInternetPatientId());
    EXPECT_NE(selected, 906);
}

// The main window's audit actions through the server's roads: one window of each report, brought
// forward when asked again; Ctrl+A opens the form for the active patient window's patient, and the
// chooser, preset with the notifier's patient, from any other window.
TEST_F(TAuditFormTest, TheMainWindowOpensTheAuditWindowsThroughTheRoads)
{
    TMainForm main(Controller, Patients, *Store);
    main.show();
    // Declared after main so that it is unplugged and destroyed before the window it points to.
    const TAuditRoadsOver roads(*Options, Controller, main);
    // Called directly so that the actions reflect the roads just plugged, without waiting for the
    // window to refresh them.
    main.UpdateActions();
    ASSERT_TRUE(main.actnPatientZozovaReport->isEnabled());
    ASSERT_TRUE(main.actnViewClinicalAuditData->isEnabled());

    // The third trigger repeats the first while the user report is in front: there must still be
    // one patient report, and it must be the active child again.
    main.actnPatientZozovaReport->trigger();
    main.actnUserZozovaReport->trigger();
    main.actnPatientZozovaReport->trigger();
    ASSERT_EQ(AuditWindowsIn<TfZozovaReportPatient>(main).size(), 1);
    ASSERT_EQ(AuditWindowsIn<TfZozovaReportUser>(main).size(), 1);
    TfZozovaReportPatient *patientReport = AuditWindowsIn<TfZozovaReportPatient>(main).first();
    EXPECT_EQ(main.ActiveChild(), patientReport);

    // Only the id is given, so the notifier has to load the details itself; the open report
    // follows later, hence the wait.
    Notifier->newPatient(906);
    ASSERT_TRUE(QTest::qWaitFor([&] { return patientReport->InternetPatientId() == 906; }, EventDeadlineMs));
    main.resize(1100, 800);
    patientReport->resize(760, 560);
    main.grab().save(LookFolder() + QStringLiteral("audit-main-window.png"));
    QString formFamily;
    // The patient report is the active window here, so the action goes straight to the form of its
    // patient.
    WhenModalForm<Tfanonymouspatientdetails>([&](Tfanonymouspatientdetails *form) {
        formFamily = form->edtFamilyName->text();
        form->bCancel->click();
    });
    main.actnViewClinicalAuditData->trigger();
    EXPECT_EQ(formFamily, QStringLiteral("Smith"));

    // Brings the user report forward. It is no patient window, so the same action must now open
    // the chooser, with the notifier's 906 selected.
    main.actnUserZozovaReport->trigger();
    int32_t preset = -2;
    WhenModalForm<Tfchoosepatientanonymousdetails>([&](Tfchoosepatientanonymousdetails *chooser) {
        preset = chooser->frPatients->selectedPatientId();
        chooser->bCancel->click();
    });
    main.actnViewClinicalAuditData->trigger();
    EXPECT_EQ(preset, 906);
}

// Guards the layout of wrapped labels, whose height depends on their width. It needs no server or
// patient: the form is created directly and only resized and measured.
TEST(TAuditForm, TheClinicalLabelsAndTheirControlsAreAsTallAsTheLabelsText)
{
    // A desktop font larger than the tests' own wraps the label into more lines than its preferred size.
    const QFont before = QApplication::font();
    QFont big = before;
    big.setPointSizeF(before.pointSizeF() * 1.4);
    // Set before the form is created so that its first layout already uses it. The font belongs to
    // the whole application, so the old one is put back at the end for later tests.
    QApplication::setFont(big);
    const auto form = TJarnForm::CreateForm<Tfanonymouspatientdetails>();
    QLabel *atopy = nullptr;
    // Finds the label by its first word among those on the clinical page, index 1; without a match
    // the pointer stays null and the next check stops the test.
    for (QLabel *label : form->pcData->widget(1)->findChildren<QLabel *>())
        if (label->text().startsWith(QStringLiteral("Atopy")))
            atopy = label;
    ASSERT_NE(atopy, nullptr);
    // From the form's narrowest to one where the label could take a single line.
    for (const int width : {380, 620, 1400}) {
        SCOPED_TRACE(width);
        form->resize(width, 560);
        form->show();
        form->pcData->setCurrentIndex(1);
        // Layout changes are carried out through posted events, so the geometry is reliable only
        // after these have run.
        QTest::qWait(20);
        QCoreApplication::sendPostedEvents();
        // heightForWidth gives the height that the wrapped text needs at the present width, so a
        // smaller label would cut off its last lines.
        EXPECT_GE(atopy->height(), atopy->heightForWidth(atopy->width())) << "the label's lines all show";
        EXPECT_GE(form->cbatopy->height(), form->cbpreviousasthma->height());
        const int bottom = atopy->geometry().bottom();
        // QRect's bottom is top + height - 1: a label at 100 with height 40 ends at 139, and the
        // next row may start at 140.
        EXPECT_LT(bottom, form->cbpreviousasthma->geometry().top()) << "the next row starts below the label";
        if (width == 380)
            form->grab().save(LookFolder() + QStringLiteral("audit-form-large-font-clinical.png"));
    }
    form->hide();
    QApplication::setFont(before);
}
