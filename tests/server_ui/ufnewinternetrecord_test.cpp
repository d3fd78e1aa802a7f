#include "server/ui/ufnewinternetrecord.h"

#include "foundation/dates.h"
#include "foundation/telvoconstants.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnlistbox.h"
#include "foundation/ui/wizardstep.h"
#include "saveroadtesting.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "shell/ui/ufragents.h"
#include "shell/ui/ufrjobs.h"
#include "support_gui/lookfolder.h"
#include "support_ui/windowtesting.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The header values the wizard may change.
QString Header(const TSpirometryRecordContainer &record)
{
    const TDemographicReadOnly &h = *record.Locked()->Demographic();
    return QStringList{h.FirstName(),         h.MiddleNames(),
                       h.FamilyName(),        h.ID(),
                       DateToDMY(h.DOB()),    QString::number(h.Height()),
                       h.Workplace(),         QString::number(h.InternetPatientID()),
                       h.Jobs()->CommaText(), h.Treatments()->CommaText(),
                       h.SexString(),         h.Exposure()}
        .join(QLatin1Char('|'));
}

QStringList Texts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// What the wizard showed after Next on "Choose Patient" with a patient chosen.
struct TWizardView
{
    int Step = -1;
    QStringList BigDeal;
    QStringList Notes;
    QString FirstName;
    QString DateOfBirth;
    QString Height;
    QString Workplace;
    QStringList Jobs;
    int Agents = 0;
    QStringList Treatments;
};

class NewInternetRecordTest : public TSaveRoadTest
{
protected:
    // Ann May Lee, H1, born 17 May 1980, 1.70 m, of the Bakery: her record is on the server and open.
    void SetUp() override
    {
        TSaveRoadTest::SetUp();
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1")).Days(3);
        TDemographic &header = builder.Demographic();
        header.setMiddleNames(QStringLiteral("May"));
        header.setDOB(EncodeDate(1980, 5, 17));
        header.setHeight(1.70f);
        header.setWorkplace(QStringLiteral("Bakery"));
        auto record = OnServer(builder);
        PatientId = record->InternetPatientID();
        Controller.AddToDst(std::move(record));
        Controller.NotifyClientsOpenRecordsChanged();
    }

    // A new record of the patient as the user typed it, never on the server.
    static std::unique_ptr<TSpirometryRecordContainer> NewRecord(const QString &first, const QString &family,
                                                                 const QString &id)
    {
        auto record = TRecordBuilder().Patient(first, family, id).Days(2, 7).Build();
        record->Editable()->Demographic()->setInInternetDatabase(true);
        return record;
    }

    // Opens the wizard on the record, chooses the patient, goes Next, writes down what it shows, then
    // leaves it with then (Cancel when none); answers the wizard's result.
    int Choose(TSpirometryRecordContainer &record, int patientId, TWizardView &view,
               std::function<void(TfNewInternetRecord &)> then = {})
    {
        WhenModalForm<TfNewInternetRecord>([&](TfNewInternetRecord *wizard) {
            EXPECT_TRUE(wizard->frPatients->matchPatientInList(patientId));
            EXPECT_TRUE(wizard->rbexistingpatient->isChecked())
                << "choosing a row chooses an existing patient";
            wizard->bnext->click();
            view.Step = wizard->wsNew->ActiveStep();
            view.BigDeal = Texts(*wizard->clbBigDealWarnings);
            view.Notes = Texts(*wizard->clbWarnings);
            view.FirstName = wizard->edtFirstName->text();
            view.DateOfBirth = wizard->dtpDOB->text();
            view.Height = wizard->neHeight->text();
            view.Workplace = wizard->edtWorkplace->text();
            for (int i = 0; i < wizard->frJobs->clbJobs->count(); ++i)
                view.Jobs << wizard->frJobs->clbJobs->item(i)->text() +
                                 (wizard->frJobs->clbJobs->item(i)->checkState() == Qt::Checked ? "+" : "-");
            view.Agents = wizard->frAgents->lvagents->topLevelItemCount();
            for (int i = 0; i < wizard->clbTreatments->count(); ++i)
                view.Treatments << wizard->clbTreatments->item(i)->text();
            if (then)
                then(*wizard);
            else
                wizard->CancelBtn->click();
        });
        TDateTime startDate = 0;
        return ShowNewInternetRecord(record, false, startDate, &Controller);
    }

    int PatientId = -1;
};

} // namespace

// Each identity warning at its edges: names and patient ID compared without regard to case and warned
// of only when the record had one; dates of birth outside the real range taken without a warning;
// heights 0.01 apart alike. A patient whose details agree leaves nothing to check, and Next passes
// over the empty warnings page.
TEST_F(NewInternetRecordTest, IdentityWarningsAtTheirEdges)
{
    struct Case
    {
        const char *name;
        std::function<void(TDemographic &)> record;
        QStringList bigDeal;
        QStringList notes;
        QString firstName = QStringLiteral("Ann");
        QString dateOfBirth = QStringLiteral("17/05/1980");
        QString height = QStringLiteral("1.70");
    };
    const auto same = [](TDemographic &) {};
    // clang-format off
    const Case cases[] = {
        {"the same patient in capitals", [](TDemographic &h) { h.setFirstName("ANN"); h.setFamilyName("LEE"); h.setID("h1"); },
         {}, {}, "ANN"},
        {"an empty first name", [](TDemographic &h) { h.setFirstName(""); }, {}, {}},
        {"other names and ID", [](TDemographic &h) { h.setFirstName("Anne"); h.setFamilyName("Leigh"); h.setID("H2"); },
         {"First name changed from Anne to Ann", "Surname changed from Leigh to Lee", "Patient ID changed from H2 to H1"}, {}},
        {"other middle names", [](TDemographic &h) { h.setMiddleNames("Jo"); }, {}, {"Middle names changed from \"Jo\" to \"May\""}},
        {"another date of birth", [](TDemographic &h) { h.setDOB(EncodeDate(1980, 5, 18)); },
         {"Date of Birth changed from 18/05/1980 to 17/05/1980"}, {}},
        {"a date of birth of 30/12/1899", [](TDemographic &h) { h.setDOB(0); }, {}, {}},
        {"a date of birth of 01/01/3000", [](TDemographic &h) { h.setDOB(UnknownDate); }, {}, {}},
        {"heights 0.01 apart", [](TDemographic &h) { h.setHeight(1.71f); }, {}, {}, "Ann", "17/05/1980", "1.71"},
        {"heights 0.02 apart", [](TDemographic &h) { h.setHeight(1.72f); },
         {"Height different to previous record (1.70) please check"}, {}, "Ann", "17/05/1980", "1.72"},
        {"no height", [](TDemographic &h) { h.setHeight(0); }, {}, {"Height set from previous record (1.70) please check"}},
        {"no workplace", [](TDemographic &h) { h.setWorkplace(""); }, {}, {"Workplace set from previous record (Bakery) please check"}},
        {"another workplace", [](TDemographic &h) { h.setWorkplace("Mill"); }, {},
         {"Workplace different to previous record (Bakery) please check."}},
        {"the same details", same, {}, {}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto record = NewRecord(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1"));
        TDemographic &header = *record->Editable()->Demographic();
        header.setMiddleNames(QStringLiteral("May"));
        header.setDOB(EncodeDate(1980, 5, 17));
        header.setHeight(1.70f);
        header.setWorkplace(QStringLiteral("Bakery"));
        c.record(header);
        record->Editable()->setModified(true);
        const QString before = Header(*record);
        TWizardView view;
        EXPECT_EQ(Choose(*record, PatientId, view), QDialog::Rejected);
        EXPECT_EQ(view.BigDeal, c.bigDeal);
        EXPECT_EQ(view.Notes, c.notes);
        EXPECT_EQ(view.Step, c.bigDeal.isEmpty() && c.notes.isEmpty() ? 2 : 1);
        EXPECT_EQ(view.FirstName, c.firstName);
        EXPECT_EQ(view.DateOfBirth, c.dateOfBirth);
        EXPECT_EQ(view.Height, c.height);
        EXPECT_EQ(Header(*record), before) << "Cancel leaves the record untouched";
    }
}

namespace {

// Bob Kerr, K1, whose latest record on the server has two jobs (Baker exposed, Packer not), two
// treatments, two agents and an exposure; he has no open record.
class LatestRecordTest : public NewInternetRecordTest
{
protected:
    void SetUp() override
    {
        NewInternetRecordTest::SetUp();
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Bob"), QStringLiteral("Kerr"), QStringLiteral("K1")).Days(3);
        TDemographic &header = builder.Demographic();
        header.AddJob(QStringLiteral("Baker"));
        header.AddJob(QStringLiteral("Packer"));
        header.Jobs()->setBoolObject(header.Jobs()->IndexOf(QStringLiteral("Baker")), true);
        header.AddTreatment(QStringLiteral("Salbutamol"));
        header.AddTreatment(QStringLiteral("Steroid"));
        header.AddAgent(QStringLiteral("Flour"));
        header.AddAgent(QStringLiteral("Isocyanate"));
        header.setExposure(QStringLiteral("Flour dust"));
        BobId = OnServer(builder)->InternetPatientID();
    }
    int BobId = -1;
};

const QString JobsNote = QStringLiteral("Jobs added from the previous record. Please check.");
const QString TreatmentsNote = QStringLiteral("Treatments added from the previous record. Please check.");

} // namespace

// The latest record's jobs, agents and treatments join the record's only where it lacks them, a job with
// its own exposed tick; the notes say so whenever the latest record has any. Its exposure fills an empty
// one and is noted against another.
TEST_F(LatestRecordTest, JobsAgentsAndTreatmentsAreAddedOnlyWhereMissing)
{
    struct Case
    {
        const char *name;
        std::function<void(TDemographic &)> record;
        QStringList jobs;
        QStringList treatments;
        int agents;
        QStringList notes;
    };
    // clang-format off
    const Case cases[] = {
        {"an empty record", [](TDemographic &) {},
         {"Baker+", "Packer-"}, {"Salbutamol", "Steroid"}, 2,
         {"Exposure set from previous record (Flour dust) please check", JobsNote, TreatmentsNote}},
        {"one of each already there, Packer ticked exposed",
         [](TDemographic &h) {
             h.AddJob("Packer"); h.Jobs()->setBoolObject(0, true); h.AddTreatment("Steroid"); h.AddAgent("Flour");
             h.setExposure("Flour dust"); },
         {"Packer+", "Baker+"}, {"Steroid", "Salbutamol"}, 2, {JobsNote, TreatmentsNote}},
        {"everything there, another exposure",
         [](TDemographic &h) {
             h.AddJob("Baker"); h.AddJob("Packer"); h.AddTreatment("Salbutamol"); h.AddTreatment("Steroid");
             h.AddAgent("Flour"); h.AddAgent("Isocyanate"); h.AddAgent("Latex"); h.setExposure("Latex"); },
         {"Baker-", "Packer-"}, {"Salbutamol", "Steroid"}, 3,
         {"Exposure different to previous record (Flour dust) please check", JobsNote, TreatmentsNote}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto record = NewRecord(QStringLiteral("Bob"), QStringLiteral("Kerr"), QStringLiteral("K1"));
        c.record(*record->Editable()->Demographic());
        const QString before = Header(*record);
        TWizardView view;
        EXPECT_EQ(Choose(*record, BobId, view), QDialog::Rejected);
        EXPECT_EQ(view.Jobs, c.jobs);
        EXPECT_EQ(view.Treatments, c.treatments);
        EXPECT_EQ(view.Agents, c.agents);
        EXPECT_EQ(view.Notes, c.notes);
        EXPECT_TRUE(view.BigDeal.isEmpty());
        EXPECT_EQ(Header(*record), before) << "Cancel leaves the record untouched";
    }
}

// Going back and choosing another patient undoes what the first brought; going back to a first record
// puts back what the user typed; Finished then saves the record's own identity.
TEST_F(LatestRecordTest, ChoosingAnotherPatientUndoesTheFirst)
{
    auto record = NewRecord(QStringLiteral("Zoe"), QStringLiteral("Ng"), QStringLiteral("Z9"));
    TWizardView bob, ann, own;
    const auto look = [](TfNewInternetRecord &wizard, TWizardView &view) {
        view.Step = wizard.wsNew->ActiveStep();
        view.BigDeal = Texts(*wizard.clbBigDealWarnings);
        view.Notes = Texts(*wizard.clbWarnings);
        view.FirstName = wizard.edtFirstName->text();
        view.Jobs.clear();
        for (int i = 0; i < wizard.frJobs->clbJobs->count(); ++i)
            view.Jobs << wizard.frJobs->clbJobs->item(i)->text();
    };
    // The buttons follow the step once the event loop has run.
    const auto press = [](QPushButton *button) {
        QCoreApplication::processEvents();
        button->click();
    };
    WhenModalForm<TfNewInternetRecord>([&](TfNewInternetRecord *wizard) {
        EXPECT_TRUE(wizard->frPatients->matchPatientInList(BobId));
        press(wizard->bnext);
        look(*wizard, bob);
        press(wizard->bprevious);
        EXPECT_EQ(wizard->wsNew->ActiveStep(), 0);
        EXPECT_TRUE(wizard->frPatients->matchPatientInList(PatientId));
        press(wizard->bnext);
        look(*wizard, ann);
        press(wizard->bprevious);
        wizard->rbnewpatient->click();
        press(wizard->bnext);
        look(*wizard, own);
        while (wizard->wsNew->ActiveStep() < 5)
            press(wizard->bnext);
        press(wizard->OKBtn);
    });
    TDateTime startDate = 0;
    EXPECT_EQ(ShowNewInternetRecord(*record, false, startDate, &Controller), QDialog::Accepted);
    EXPECT_EQ(bob.FirstName, QStringLiteral("Bob"));
    EXPECT_EQ(bob.Jobs, (QStringList{"Baker", "Packer"}));
    EXPECT_EQ(ann.FirstName, QStringLiteral("Ann"));
    EXPECT_TRUE(ann.Jobs.isEmpty()) << "Bob's jobs went with him";
    EXPECT_FALSE(ann.Notes.contains(JobsNote));
    EXPECT_EQ(ann.BigDeal,
              (QStringList{"First name changed from Zoe to Ann", "Surname changed from Ng to Lee",
                           "Patient ID changed from Z9 to H1"}));
    EXPECT_EQ(own.Step, 2) << "no warnings for a first record";
    EXPECT_EQ(own.FirstName, QStringLiteral("Zoe"));
    EXPECT_TRUE(own.Jobs.isEmpty());
    EXPECT_EQ(record->PatientName(), QStringLiteral("Zoe Ng"));
    EXPECT_EQ(record->InternetPatientID(), -1);
    EXPECT_TRUE(record->Locked()->Demographic()->InInternetDatabase());
}

// A patient without records on the server: the server's words are dropped, no popup shows, and only the
// identity warnings are listed; any other failure of the fetch is shown.
TEST_F(NewInternetRecordTest, APatientWithoutRecordsShowsNoPopup)
{
    struct Case
    {
        const char *name;
        QString answer;
        QStringList shown;
    };
    const Case cases[] = {
        {"no records", QStringLiteral("\"This patient has no records.\""), {}},
        {"no records, in capitals", QStringLiteral("\"THIS PATIENT HAS NO RECORDS.\""), {}},
        {"another refusal", QStringLiteral("\"Server busy\""), {QStringLiteral("Server busy")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString command = QStringLiteral("getpatientslastspirometryrecord resultfalse ") + c.answer;
        ASSERT_EQ(Server.Command(command), QStringLiteral("ok ") + command);
        TAnswerEveryMessage messages;
        auto record = NewRecord(QStringLiteral("Anne"), QStringLiteral("Lee"), QStringLiteral("H1"));
        TWizardView view;
        EXPECT_EQ(Choose(*record, PatientId, view), QDialog::Rejected);
        EXPECT_EQ(view.BigDeal, QStringList{"First name changed from Anne to Ann"});
        EXPECT_EQ(view.Step, 1);
        QStringList shown;
        for (const QString &message : messages.Shown)
            shown << message.section(QStringLiteral(": "), 1);
        EXPECT_EQ(shown, c.shown);
    }
}

// An unticked very important warning keeps the wizard open at Finished with its message; ticked, the
// record is the chosen patient's.
TEST_F(NewInternetRecordTest, AnUntickedVeryImportantWarningBlocksFinished)
{
    auto record = NewRecord(QStringLiteral("Anne"), QStringLiteral("Lee"), QStringLiteral("H1"));
    TScriptedMessageBoxes boxes;
    TWizardView view;
    bool stayedOpen = false;
    const int result = Choose(*record, PatientId, view, [&](TfNewInternetRecord &wizard) {
        while (wizard.wsNew->ActiveStep() < 5)
            wizard.bnext->click();
        QCoreApplication::processEvents();
        boxes.Answers = {QMessageBox::Ok};
        wizard.OKBtn->click();
        stayedOpen = wizard.isVisible();
        wizard.clbBigDealWarnings->item(0)->setCheckState(Qt::Checked);
        wizard.OKBtn->click();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.Texts(),
              QStringList{"Please check the warnings and tick the boxes to indicate that you have done so."});
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(record->InternetPatientID(), PatientId);
    EXPECT_EQ(record->PatientName(), QStringLiteral("Ann May Lee"));
}

// The record's patient ID, first name and surname, ignoring case, preselect the patient and the existing
// patient option; one of them different preselects nothing.
TEST_F(NewInternetRecordTest, TheRecordsIdentityPreselectsItsPatient)
{
    struct Case
    {
        const char *first, *family, *id;
        bool preselected;
    };
    const Case cases[] = {
        {"Ann", "Lee", "H1", true},
        {"aNN", "LEE", "h1", true},
        {"Ann", "Lee", "H2", false},
        {"Ann", "Leigh", "H1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.family + " " + c.id);
        auto record = NewRecord(c.first, c.family, c.id);
        bool existing = false;
        int selected = -2;
        WhenModalForm<TfNewInternetRecord>([&](TfNewInternetRecord *wizard) {
            existing = wizard->rbexistingpatient->isChecked();
            selected =
                wizard->frPatients->anyPatientSelected() ? wizard->frPatients->selectedPatientId() : -1;
            wizard->CancelBtn->click();
        });
        TDateTime startDate = 0;
        EXPECT_EQ(ShowNewInternetRecord(*record, false, startDate, &Controller), QDialog::Rejected);
        EXPECT_EQ(existing, c.preselected);
        EXPECT_EQ(selected, c.preselected ? PatientId : -1);
    }
}

// "31/2/1971" or "abc" typed as the date of birth showed "unknown" after Tab, without a word. The text stays
// for correction, the dialog says beside the box that it is not a date, and Finished does not finish with
// it but goes back to the box; emptied, the box is unknown again and the wizard finishes.
TEST_F(NewInternetRecordTest, ATypedDateOfBirthThatIsNoDateIsSaidAndKeptFromFinished)
{
    for (const QString &typed : {QStringLiteral("31/2/1971"), QStringLiteral("abc")}) {
        SCOPED_TRACE(typed.toStdString());
        auto record = NewRecord(QStringLiteral("Zoe"), QStringLiteral("Day"), QStringLiteral("Z9"));
        const TScriptedMessageBoxes noBoxes;
        bool stayedOpen = false;
        WhenModalForm<TfNewInternetRecord>([&](TfNewInternetRecord *wizard) {
            wizard->rbnewpatient->setChecked(true);
            while (wizard->wsNew->ActiveStep() < 2) {
                QCoreApplication::processEvents();
                wizard->bnext->click();
            }
            QApplication::setActiveWindow(wizard);
            EXPECT_TRUE(QTest::qWaitForWindowActive(wizard));
            QDateEdit &box = *wizard->dtpDOB;
            box.setFocus();
            QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&box, typed);
            QTest::keyClick(&box, Qt::Key_Tab);
            const auto *said = wizard->findChild<QLabel *>(QStringLiteral("lblDOBNotADate"));
            EXPECT_TRUE(said && said->isVisible());
            EXPECT_TRUE(said && said->text().startsWith("\"" + typed + "\" is not a date."));
            EXPECT_EQ(box.findChild<QLineEdit *>()->text(), typed);
            wizard->grab().save(LookFolder() + QStringLiteral("wizard-dob-not-a-date.png"));

            while (wizard->wsNew->ActiveStep() < 5) {
                QCoreApplication::processEvents();
                wizard->bnext->click();
            }
            QCoreApplication::processEvents();
            wizard->OKBtn->click();
            stayedOpen = wizard->isVisible();
            EXPECT_EQ(wizard->wsNew->ActiveStep(), 2) << "back at the date of birth";
            EXPECT_TRUE(box.hasFocus());

            QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&box, Qt::Key_Backspace);
            QTest::keyClick(&box, Qt::Key_Tab);
            EXPECT_FALSE(said && said->isVisible());
            while (wizard->wsNew->ActiveStep() < 5) {
                QCoreApplication::processEvents();
                wizard->bnext->click();
            }
            QCoreApplication::processEvents();
            wizard->OKBtn->click();
        });
        TDateTime startDate = 0;
        EXPECT_EQ(ShowNewInternetRecord(*record, false, startDate, &Controller), QDialog::Accepted);
        EXPECT_TRUE(stayedOpen);
        const TDateTime dob = record->Locked()->Demographic()->DOB();
        EXPECT_TRUE(dob == 0 || dob == UnknownDate) << dob;
    }
}
