#include "server/ui/ufnewinternetrecord.h"

#include "foundation/dates.h"
#include "foundation/telvoconstants.h"
#include "foundation/ui/dateedit.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnlistbox.h"
#include "foundation/ui/wizardstep.h"
#include "saveroadtesting.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_search.h"
#include "shell/ui/ufragents.h"
#include "shell/ui/ufrjobs.h"
#include "shell/ui/uheaderdataentry.h"
#include "shell/usaveroad.h"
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
        if (HasFatalFailure()) // the stand-in did not start
            return;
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
    // leaves it with then (Cancel, dropping what was chosen, when none); answers the wizard's result.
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
            if (then) {
                then(*wizard);
                return;
            }
            // What the chosen patient brought is dropped.
            TScriptedMessageBoxes drop;
            drop.Answers = {QMessageBox::Discard};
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
// A new record whose first save's answer was lost keeps its key through "Patient Demographics", which edits
// a copy of the record and copies it back (the key stays the record's own, never the copy's): changed there
// and saved again, it goes as the same new record, which the server stores once.
TEST_F(NewInternetRecordTest, ANewRecordWhoseAnswerWasLostStaysItselfThroughTheHeaderDialog)
{
    auto record = NewRecord(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H1"));
    record->Editable()->Demographic()->setInternetPatientID(PatientId);
    const int records = Server.Rows(QStringLiteral("records"));
    ASSERT_EQ(Server.Command(SaveOperation + QStringLiteral(" drop")).left(2), QStringLiteral("ok"));
    {
        const TAnswerEveryMessage failure;
        EXPECT_FALSE(SaveRecord(*record, false));
    }
    const QString key = record->Locked()->Demographic()->NewRecordKey();
    ASSERT_FALSE(key.isEmpty());
    ASSERT_EQ(Server.Rows(QStringLiteral("records")), records + 1);

    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfHeaderDataEntry *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->edtMiddleNames->setText(QStringLiteral("Jane"));
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    ASSERT_EQ(EditHeaderData(*record, QStringLiteral("tester")), QDialog::Accepted);
    EXPECT_EQ(record->Locked()->Demographic()->MiddleNames(), QStringLiteral("Jane"));
    EXPECT_EQ(record->Locked()->Demographic()->NewRecordKey(), key);

    const TAnswerEveryMessage messages;
    EXPECT_TRUE(SaveRecord(*record, false)) << messages.Shown.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(record->InternetRecordID(), 0);
    EXPECT_EQ(Server.Rows(QStringLiteral("records")), records + 1);
}

class LatestRecordTest : public NewInternetRecordTest
{
protected:
    void SetUp() override
    {
        NewInternetRecordTest::SetUp();
        if (HasFatalFailure()) // the stand-in did not start
            return;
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

namespace {

// The wizard of "New Record", driven from the keyboard: the new record is empty and the start date shows.
class WizardKeysTest : public NewInternetRecordTest
{
protected:
    // Runs the wizard on a new empty record; drive gets it active with the caret on its first page.
    int Run(TSpirometryRecordContainer &record, std::function<void(TfNewInternetRecord &)> drive)
    {
        WhenModalForm<TfNewInternetRecord>([drive](TfNewInternetRecord *wizard) {
            QApplication::setActiveWindow(wizard);
            EXPECT_TRUE(QTest::qWaitForWindowActive(wizard));
            QCoreApplication::processEvents();
            drive(*wizard);
            if (wizard->isVisible()) {
                ADD_FAILURE() << "the wizard is still open, on step " << wizard->wsNew->ActiveStep();
                wizard->done(QDialog::Rejected);
            }
        });
        TDateTime startDate = 0;
        return ShowNewInternetRecord(record, true, startDate, &Controller);
    }
    static std::unique_ptr<TSpirometryRecordContainer> EmptyRecord()
    {
        auto record = std::make_unique<TSpirometryRecordContainer>();
        record->Editable()->Demographic()->setInInternetDatabase(true);
        record->Editable()->setModified(true);
        return record;
    }
    // The widget with the keyboard focus. The offscreen platform has no window manager to give the wizard
    // back its activation after a wait form or a box over it closed: done here as one would.
    static QWidget *Focus()
    {
        if (!QApplication::activeWindow() && QApplication::activeModalWidget())
            QApplication::setActiveWindow(QApplication::activeModalWidget());
        return QApplication::focusWidget();
    }
    // A key as the keyboard sends it, to the widget with the focus; the wizard's buttons follow the step
    // in the next turn of the event loop.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = Focus();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        QCoreApplication::processEvents();
    }
    static void Type(const QString &text)
    {
        QWidget *focus = Focus();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, text);
    }
    // The name of the widget with the keyboard focus, or of the field it is a part of.
    static QString Focused(const TfNewInternetRecord &wizard)
    {
        for (QWidget *widget = Focus(); widget && widget != &wizard; widget = widget->parentWidget())
            if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
                return widget->objectName();
        return QStringLiteral("none");
    }
};

// The first field of each page, where the caret goes when the page shows.
const char *const FirstFields[] = {"dtpStartDate", "clbBigDealWarnings", "edtFirstName",
                                   "cbMeterType",  "edtWorkplace",       "nePredicted"};

} // namespace

// From "New Record" to Finished on the keyboard alone: each page shows with the caret in its first field,
// so that what is typed lands there, and Enter presses Next (Finished on the last page), never Cancel.
// Chosen with an existing patient, the warnings page takes the ticks from Space.
TEST_F(WizardKeysTest, EnterWalksEveryPageWithTheCaretInItsFirstField)
{
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an existing patient" : "a new patient");
        auto record = EmptyRecord();
        // A first name that Ann's differs from: a very important warning to tick.
        if (existing)
            record->Editable()->Demographic()->setFirstName(QStringLiteral("Anne"));
        QStringList focused, defaults;
        const auto look = [&](TfNewInternetRecord &wizard) {
            focused << QString::number(wizard.wsNew->ActiveStep()) + QLatin1Char(' ') + Focused(wizard);
            defaults << (wizard.bnext->isDefault() ? QStringLiteral("Next") : QString()) +
                            (wizard.OKBtn->isDefault() ? QStringLiteral("Finished") : QString());
        };
        const int result = Run(*record, [&](TfNewInternetRecord &wizard) {
            look(wizard);
            if (existing) {
                EXPECT_TRUE(wizard.frPatients->matchPatientInList(PatientId));
            }
            Key(Qt::Key_Return);
            look(wizard);
            if (existing) {
                Key(Qt::Key_Space);
                Key(Qt::Key_Return);
                look(wizard);
            }
            Type(QStringLiteral("Zoe"));
            Key(Qt::Key_Return);
            look(wizard);
            Key(Qt::Key_Return);
            look(wizard);
            Type(QStringLiteral("Mill"));
            Key(Qt::Key_Return);
            look(wizard);
            Type(QStringLiteral("480"));
            Key(Qt::Key_Return);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        QStringList expected = {QStringLiteral("0 dtpStartDate")};
        for (int step = existing ? 1 : 2; step < 6; ++step)
            expected << QString::number(step) + QLatin1Char(' ') + QLatin1String(FirstFields[step]);
        EXPECT_EQ(focused, expected);
        QStringList nexts(expected.size() - 1, QStringLiteral("Next"));
        EXPECT_EQ(defaults, nexts << QStringLiteral("Finished"));
        const TDemographicReadOnly &header = *record->Locked()->Demographic();
        EXPECT_EQ(header.FirstName(), QStringLiteral("Zoe"));
        EXPECT_EQ(header.Workplace(), QStringLiteral("Mill"));
        EXPECT_EQ(header.getPredicteds(ortPEF), 480.0f);
        EXPECT_EQ(record->InternetPatientID(), existing ? PatientId : -1);
    }
}

// Escape, Cancel and the window's close button on every page: with nothing typed the wizard closes at
// once; with something typed on the page it asks, "Go Back to the Wizard" keeps it open as it was, and
// "Drop Them and Close" closes it with the record untouched.
TEST_F(WizardKeysTest, EscapeCancelAndCloseAskOnlyWhenSomethingWasTyped)
{
    enum TWay
    {
        Escape,
        CancelButton,
        CloseButton
    };
    struct Case
    {
        int step;
        // What the user types on the page, from its first field.
        std::function<void()> type;
    };
    const auto typing = [](const QString &text) { return [text] { Type(text); }; };
    const Case cases[] = {{0, typing(QStringLiteral("1/2/2024\t"))},
                          {2, typing(QStringLiteral("Zoe"))},
                          {3, [] { Key(Qt::Key_Down); }},
                          {4, typing(QStringLiteral("Mill"))},
                          {5, typing(QStringLiteral("480"))}};
    const auto leave = [](TfNewInternetRecord &wizard, TWay way) {
        if (way == Escape)
            Key(Qt::Key_Escape);
        else if (way == CancelButton)
            QTest::mouseClick(wizard.CancelBtn, Qt::LeftButton);
        else
            wizard.close();
        QCoreApplication::processEvents();
    };
    for (const Case &c : cases) {
        for (const TWay way : {Escape, CancelButton, CloseButton}) {
            SCOPED_TRACE(QStringLiteral("page %1, way %2").arg(c.step).arg(int(way)).toStdString());
            TScriptedMessageBoxes boxes;
            auto record = NewRecord(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("H9"));
            const QString before = Header(*record);
            const auto toPage = [&c](TfNewInternetRecord &wizard) {
                while (wizard.wsNew->ActiveStep() < c.step)
                    Key(Qt::Key_Return);
            };
            EXPECT_EQ(Run(*record,
                          [&](TfNewInternetRecord &wizard) {
                              toPage(wizard);
                              leave(wizard, way);
                          }),
                      QDialog::Rejected);
            EXPECT_TRUE(boxes.Asked.isEmpty()) << "nothing typed, nothing asked";

            bool stayed = false;
            int stayedOn = -1;
            QString kept;
            boxes.Answers = {QMessageBox::Cancel, QMessageBox::Discard};
            EXPECT_EQ(Run(*record,
                          [&](TfNewInternetRecord &wizard) {
                              toPage(wizard);
                              QWidget *field = QApplication::focusWidget();
                              c.type();
                              const QString shown = field ? field->property("text").toString() +
                                                                field->property("currentText").toString()
                                                          : QString();
                              leave(wizard, way);
                              stayed = wizard.isVisible();
                              stayedOn = wizard.wsNew->ActiveStep();
                              kept = field ? field->property("text").toString() +
                                                 field->property("currentText").toString()
                                           : QString();
                              EXPECT_EQ(kept, shown);
                              leave(wizard, way);
                          }),
                      QDialog::Rejected);
            EXPECT_TRUE(stayed);
            EXPECT_EQ(stayedOn, c.step);
            ASSERT_EQ(boxes.Asked.size(), 2);
            EXPECT_EQ(boxes.Asked[0].Caption, QStringLiteral("New Internet Record"));
            EXPECT_EQ(boxes.Asked[0].DefaultButton, QMessageBox::Cancel);
            EXPECT_TRUE(boxes.Asked[0].EscapeAnswersCancel);
            EXPECT_EQ(Header(*record), before) << "the record is untouched";
        }
    }
}

// "31/2/1971" or "abc" typed as the date of birth: the box keeps the text and the line beside it says that
// it is no date. Enter and Next leave the wizard on the page with the caret back in the box, also after a
// trip back to the first page, on which the box and the line still agree; corrected or emptied, the date
// goes into the record.
TEST_F(WizardKeysTest, ADateOfBirthThatIsNoDateKeepsTheWizardOnItsPage)
{
    struct Case
    {
        QString typed;
        QString corrected;
        TDateTime dob;
        // Where Tab goes from the box: the age follows a date of birth and takes no typing.
        QString next;
    };
    const Case cases[] = {
        {QStringLiteral("31/2/1971"), QStringLiteral("14/3/1971"), EncodeDate(1971, 3, 14), "neHeight"},
        {QStringLiteral("abc"), QString(), 0, "neAge"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto record = EmptyRecord();
        const TScriptedMessageBoxes noBoxes;
        QStringList seen;
        const int result = Run(*record, [&](TfNewInternetRecord &wizard) {
            const auto *said = wizard.findChild<QLabel *>(QStringLiteral("lblDOBNotADate"));
            const QLineEdit &line = *wizard.dtpDOB->findChild<QLineEdit *>();
            const auto look = [&](const char *when) {
                seen << QStringLiteral("%1: step %2, %3, \"%4\", %5")
                            .arg(QLatin1String(when))
                            .arg(wizard.wsNew->ActiveStep())
                            .arg(Focused(wizard), line.text(),
                                 said->isVisible() ? QStringLiteral("said") : QStringLiteral("not said"));
            };
            Key(Qt::Key_Return);
            for (int i = 0; i < 4; ++i)
                Key(Qt::Key_Tab);
            Key(Qt::Key_A, Qt::ControlModifier);
            Type(c.typed);
            Key(Qt::Key_Tab);
            Key(Qt::Key_Return);
            look("Enter");
            Key(Qt::Key_Tab);
            QTest::mouseClick(wizard.bnext, Qt::LeftButton);
            QCoreApplication::processEvents();
            look("Next");
            QTest::mouseClick(wizard.bprevious, Qt::LeftButton);
            QCoreApplication::processEvents();
            Key(Qt::Key_Return);
            for (int i = 0; i < 4; ++i)
                Key(Qt::Key_Tab);
            look("back");
            Key(Qt::Key_A, Qt::ControlModifier);
            if (c.corrected.isEmpty())
                Key(Qt::Key_Backspace);
            else
                Type(c.corrected);
            Key(Qt::Key_Tab);
            look("corrected");
            while (wizard.wsNew->ActiveStep() < 5 && wizard.isVisible())
                Key(Qt::Key_Return);
            Key(Qt::Key_Return);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        const QString notADate = QStringLiteral("\"%1\", said").arg(c.typed);
        const QString shown =
            c.corrected.isEmpty() ? QStringLiteral("unknown") : QStringLiteral("14/03/1971");
        EXPECT_EQ(seen, (QStringList{QStringLiteral("Enter: step 2, dtpDOB, ") + notADate,
                                     QStringLiteral("Next: step 2, dtpDOB, ") + notADate,
                                     QStringLiteral("back: step 2, dtpDOB, ") + notADate,
                                     QStringLiteral("corrected: step 2, ") + c.next + QStringLiteral(", \"") +
                                         shown + QStringLiteral("\", not said")}));
        const TDateTime dob = record->Locked()->Demographic()->DOB();
        if (c.dob == 0) {
            EXPECT_TRUE(dob == 0 || dob == UnknownDate) << dob;
        } else {
            EXPECT_EQ(dob, c.dob);
        }
    }
}

// A start date typed on the first page is taken by Next and by Enter; text that is no date keeps the wizard
// on that page, says why under the box and puts the focus back in it.
TEST_F(WizardKeysTest, ATypedStartDateIsTakenOrTheWizardSaysWhyNot)
{
    const struct
    {
        const char *Typed;
        const char *Finish; // "next" (a click) or "enter"
        TDateTime Date;     // the record's start date; 0 when the wizard refuses
        const char *Why;    // what the wizard says when it refuses
    } cases[] = {
        {"14/03/2024", "next", EncodeDate(2024, 3, 14), ""},
        {"20/3/2024", "enter", EncodeDate(2024, 3, 20), ""},
        {"31/2/2024", "enter", 0, "\"31/2/2024\" is not a date.\nType it as 14/3/2025 (day/month/year)."},
        {"1/1/1800", "next", 0, "\"1/1/1800\" is before 1900."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " " + c.Finish);
        auto record = EmptyRecord();
        const TScriptedMessageBoxes noBoxes;
        const int result = Run(*record, [&c](TfNewInternetRecord &wizard) {
            ASSERT_EQ(Focused(wizard), "dtpStartDate");
            EXPECT_FALSE(wizard.lblStartDateNotADate->isVisible()) << "nothing said before anything is typed";
            Key(Qt::Key_A, Qt::ControlModifier);
            Type(QString::fromUtf8(c.Typed));
            if (std::string(c.Finish) == "enter") {
                Key(Qt::Key_Return);
            } else {
                QTest::mouseClick(wizard.bnext, Qt::LeftButton);
                QCoreApplication::processEvents();
            }
            if (c.Date != 0) {
                while (wizard.isVisible() && wizard.wsNew->ActiveStep() < 5)
                    Key(Qt::Key_Return);
                Key(Qt::Key_Return);
                return;
            }
            EXPECT_EQ(wizard.wsNew->ActiveStep(), 0) << "the wizard stays on the page";
            EXPECT_TRUE(wizard.lblStartDateNotADate->isVisible());
            EXPECT_TRUE(wizard.lblStartDateNotADate->text().startsWith(QString::fromUtf8(c.Why)))
                << wizard.lblStartDateNotADate->text().toStdString();
            EXPECT_EQ(Focused(wizard), "dtpStartDate") << "back to the date to correct it";
            wizard.grab().save(
                LookFolder() +
                QStringLiteral("wizard-start-date-not-a-date-%1.png").arg(QString::fromUtf8(c.Finish)));
            wizard.done(QDialog::Rejected);
        });
        EXPECT_EQ(result, c.Date != 0 ? QDialog::Accepted : QDialog::Rejected);
        if (c.Date != 0) {
            EXPECT_EQ(record->Locked()->Demographic()->ChosenStartDate(), c.Date);
        }
    }
}

// The start date in the long format shows whole, its year included, whatever the day and month.
TEST_F(WizardKeysTest, TheStartDateShowsWhole)
{
    auto record = EmptyRecord();
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Discard};
    QStringList cut;
    Run(*record, [&](TfNewInternetRecord &wizard) {
        QLineEdit &line = *wizard.dtpStartDate->findChild<QLineEdit *>();
        for (int month = 1; month <= 12; ++month)
            for (int day = 22; day <= 28; ++day) {
                wizard.dtpStartDate->setDate(QDate(2020, month, day));
                QCoreApplication::processEvents();
                line.end(false);
                // Scrolled to its end, a text wider than the box no longer shows its start.
                if (line.cursorPositionAt(QPoint(1, line.height() / 2)) != 0)
                    cut << line.text();
            }
        wizard.dtpStartDate->setDate(QDate(2020, 12, 15));
        wizard.grab().save(LookFolder() + QStringLiteral("wizard-start-date.png"));
        wizard.CancelBtn->click();
    });
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();
}

// Typed on every page, then Previous page by page back to "Choose Patient" and Enter through the pages
// again: each page still shows what was typed, and Finished saves it. A patient with earlier records is
// not applied a second time when passed again.
TEST_F(WizardKeysTest, BackAndNextKeepWhatWasTypedOnEveryPage)
{
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an existing patient" : "a new patient");
        auto record = EmptyRecord();
        QString typed, warnings;
        QStringList trail;
        const auto shown = [](TfNewInternetRecord &wizard) {
            return QStringList{wizard.edtMiddleNames->text(), wizard.neHeight->text(),
                               wizard.cbMeterType->currentText(), wizard.edtWorkplace->text(),
                               wizard.nePredicted->text()}
                .join(QLatin1Char('|'));
        };
        const auto notes = [](TfNewInternetRecord &wizard) {
            return (Texts(*wizard.clbBigDealWarnings) + Texts(*wizard.clbWarnings)).join(QLatin1Char('|'));
        };
        const int result = Run(*record, [&](TfNewInternetRecord &wizard) {
            if (existing) {
                EXPECT_TRUE(wizard.frPatients->matchPatientInList(PatientId));
            }
            Key(Qt::Key_Return);
            warnings = notes(wizard);
            if (wizard.wsNew->ActiveStep() == 1)
                Key(Qt::Key_Return);
            Key(Qt::Key_Tab);
            Type(QStringLiteral("Jo"));
            QTest::mouseClick(wizard.neHeight, Qt::LeftButton);
            Key(Qt::Key_A, Qt::ControlModifier);
            Type(QStringLiteral("1.82"));
            Key(Qt::Key_Return);
            Key(Qt::Key_Down);
            Key(Qt::Key_Return);
            Type(QStringLiteral("Mill"));
            Key(Qt::Key_Return);
            Type(QStringLiteral("510"));
            typed = shown(wizard);
            while (wizard.wsNew->ActiveStep() > 0) {
                QTest::mouseClick(wizard.bprevious, Qt::LeftButton);
                QCoreApplication::processEvents();
                trail << QString::number(wizard.wsNew->ActiveStep()) + QLatin1Char(' ') + shown(wizard);
            }
            while (wizard.wsNew->ActiveStep() < 5) {
                Key(Qt::Key_Return);
                trail << QString::number(wizard.wsNew->ActiveStep()) + QLatin1Char(' ') + shown(wizard);
            }
            EXPECT_EQ(notes(wizard), warnings) << "the warnings are listed once";
            Key(Qt::Key_Return);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(typed.section(QLatin1Char('|'), 0, 1), QStringLiteral("Jo|1.82"));
        QStringList expected;
        const QList<int> steps =
            existing ? QList<int>{4, 3, 2, 1, 0, 1, 2, 3, 4, 5} : QList<int>{4, 3, 2, 0, 2, 3, 4, 5};
        for (const int step : steps)
            expected << QString::number(step) + QLatin1Char(' ') + typed;
        EXPECT_EQ(trail, expected);
        const TDemographicReadOnly &header = *record->Locked()->Demographic();
        EXPECT_EQ(header.MiddleNames(), QStringLiteral("Jo"));
        EXPECT_FLOAT_EQ(header.Height(), 1.82f);
        EXPECT_EQ(header.MeterTypeName(), typed.section(QLatin1Char('|'), 2, 2));
        EXPECT_EQ(header.Workplace(), QStringLiteral("Mill"));
        EXPECT_EQ(header.getPredicteds(ortPEF), 510.0f);
        EXPECT_EQ(record->InternetPatientID(), existing ? PatientId : -1);
    }
}

namespace {

// The server's list of the user's records: each record's id, first and last day.
class TListedRecords : public ITransferTTelvoOpenFiles
{
public:
    void TransferRecords(const ttelvoopenfiles &records, IProcessUserMessage &) override
    {
        for (int i = 0; i < records.Count(); ++i)
            if (const ttelvoopenfile *file = records.Items(i))
                Days[file->recordid] = {file->startdate, file->enddate};
    }
    QMap<int, QPair<TDateTime, TDateTime>> Days;
};

} // namespace

// "New Record" with a start date typed on the first page: the empty record saved to the server is listed
// from that date, with no last day yet, by the server and by the patient-details file.
TEST_F(WizardKeysTest, AnEmptyNewRecordIsListedFromTheStartDateTyped)
{
    auto record = EmptyRecord();
    WhenModalForm<TfNewInternetRecord>([](TfNewInternetRecord *wizard) {
        QApplication::setActiveWindow(wizard);
        EXPECT_TRUE(QTest::qWaitForWindowActive(wizard));
        QCoreApplication::processEvents();
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("6/2/2023"));
        Key(Qt::Key_Tab);
        while (wizard->isVisible() && wizard->wsNew->ActiveStep() < 5)
            Key(Qt::Key_Return);
        Key(Qt::Key_Return);
    });
    TRecordingSink sink;
    ASSERT_TRUE(SaveRoad().SaveRecordToDatabasesLocked(*record, sink, true))
        << sink.Messages.join(QLatin1Char('|')).toStdString();
    const TDateTime chosen = EncodeDate(2023, 2, 6);
    EXPECT_EQ(Road->NewRecordStartDate(), chosen);
    const int recordId = record->InternetRecordID();
    ASSERT_GE(recordId, 0);

    auto listed = std::make_shared<TListedRecords>();
    TTelvoServerAsyncCall runner(
        sink, TTelvoServerServiceLocator::MessageFormat(), TTelvoServerServiceLocator::MessageChannel(),
        std::make_shared<TCallListRecordsByCurrentUser>(listed), std::make_shared<TServiceTelvoProxy>());
    runner.callMessage(nullptr);
    ASSERT_TRUE(runner.WasCallSuccessfull()) << sink.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(listed->Days.value(recordId), qMakePair(chosen, TDateTime(0)));

    const auto details = LoadPersonalDetailsList(DetailsFile(), sink);
    ASSERT_TRUE(details);
    const int index = details->indexOfInternetRecordId(recordId);
    ASSERT_GE(index, 0);
    EXPECT_EQ(details->getByIndex(index)->StartDate, chosen);
    EXPECT_EQ(details->getByIndex(index)->EndDate, 0);
}
