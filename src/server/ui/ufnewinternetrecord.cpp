/*
 * Runs a six-step wizard that fills a new server record, for a new patient or for one picked from
 * the list. Going on from the first step with a patient picked copies that patient's listed
 * details into the record, then those of the latest record fetched from the server, and lists the
 * differences as warnings. FPrePatientChosenDetails holds the record as it was before a patient
 * was applied, so that another choice starts from there; FData points at the applied patient and
 * is null while there is none. Saving waits for readable dates and ticked important warnings, then
 * passes to the base dialog.
 */
#include "server/ui/ufnewinternetrecord.h"

#include "foundation/dates.h"
#include "foundation/helppages.h"
#include "foundation/sysutils.h"
#include "foundation/ui/dateedit.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/notadatelabel.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/ui/wizardstep.h"
#include "foundation/uoptions.h"
#include "foundation/uusermessagefilter.h"
#include "record/uobjects_record.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_records.h"
#include "server/utelvoserverservicelocator.h"
#include "shell/ui/typinglimitededit.h"
#include "shell/ui/ufragents.h"
#include "shell/ui/ufrjobs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The order is that of the names given to setSteps. The constructor inserts its two pages at tabs
// 0 and 1, ahead of the base dialog's own, so steps, names and tabs have to be changed together.
enum TStep
{
    StepChoosePatient,
    StepWarnings,
    StepPatientInfo,
    StepRecordInfo,
    StepWorkplace,
    StepReadings
};

constexpr int NewRecordHelpPage = 4487;

// After 30 December 1899 and before 1 January 3000: a date of birth the user gave.
bool RealDate(TDateTime date)
{
    return date > 0 && date < UnknownDate;
}

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Height(float height)
{
    return QString::asprintf("%.2f", double(height));
}

// Heights are stored as floats: 1.71 and 1.70 are 0.01 apart, though their floats may differ by a hair
// more.
bool HeightsDiffer(float a, float b)
{
    // So 1.70 against 1.71 passes as the same height, while 1.70 against 1.72, 0.02 apart, is a
    // difference.
    return std::fabs(double(a) - double(b)) > 0.01 + 1e-5;
}

QListWidget *WarningList(const char *name)
{
    auto *list = new QListWidget;
    list->setObjectName(QString::fromLatin1(name));
    // Long warnings wrap and are not cut short with an ellipsis, since the user has to read them
    // whole.
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideNone);
    return list;
}

// The page's first field in the order Tab walks: the first that takes the focus and shows.
QWidget *FirstField(QWidget &page)
{
    // The focus chain is a ring through the whole window, so the walk passes widgets of other
    // pages, which isAncestorOf skips, and ends when it comes back to the page. Visibility is
    // asked relative to the page, so a page not yet on screen gives the same answer.
    for (QWidget *widget = page.nextInFocusChain(); widget && widget != &page;
         widget = widget->nextInFocusChain())
        if (page.isAncestorOf(widget) && widget->isVisibleTo(&page) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus))
            return widget;
    return nullptr;
}

QString PersonalDetailsFile()
{
    // Without registered options the file name is empty.
    const TProgramOptions *options = RegisteredProgramOptions();
    return options ? options->InternetPersonalDetailsFilename() : QString();
}

} // namespace

TfNewInternetRecord::TfNewInternetRecord(QWidget *parent)
    : TfHeaderDataEntry(parent), wsNew(new TWizardStep),
      bprevious(new QPushButton(QStringLiteral("Previous"))), bnext(new QPushButton(QStringLiteral("Next"))),
      lblsd(new QLabel(QStringLiteral("Start Date"))), dtpStartDate(new TDateEdit),
      lblStartDateNotADate(new TNotADateLabel(dtpStartDate)),
      rbnewpatient(
          new QRadioButton(QStringLiteral("This is the first record I have entered for this patient"))),
      rbexistingpatient(new QRadioButton(
          QStringLiteral("This patient has previous records (please choose the patient below)"))),
      pfrpatients(new QWidget), frPatients(new TfrInternetPatientList),
      clbBigDealWarnings(WarningList("clbBigDealWarnings")), clbWarnings(WarningList("clbWarnings"))
{
    setWindowTitle(QStringLiteral("New Internet Record"));
    tsChoosePatient = MakeChoosePatientPage();
    tsWarnings = MakeWarningsPage();
    pcData->insertTab(0, tsChoosePatient, QStringLiteral("Choose Patient"));
    pcData->insertTab(1, tsWarnings, QStringLiteral("Warnings"));

    OKBtn->setText(QStringLiteral("Finished"));
    actnSave->setText(QStringLiteral("Finished"));
    // Enter presses Next until the readings step, where ShowStep makes Finished the default.
    OKBtn->setDefault(false);
    bnext->setDefault(true);
    // The step list beside the pages, Previous and Next before Finished.
    auto *main = qobject_cast<QVBoxLayout *>(layout());
    // removeWidget takes the pages out of the layout but leaves them children of the dialog, so
    // they can go back in beside the step list.
    main->removeWidget(pcData);
    auto *steps = new QHBoxLayout;
    wsNew->setMinimumWidth(130);
    steps->addWidget(wsNew);
    steps->addWidget(pcData, 1);
    main->insertLayout(0, steps, 1);
    // The base dialog's button row is found by the button it holds, so its place in the layout
    // does not matter. Next is put before Finished, then Previous before Next.
    for (int i = 0; i < main->count(); ++i)
        if (auto *row = qobject_cast<QHBoxLayout *>(main->itemAt(i)->layout());
            row && row->indexOf(OKBtn) >= 0) {
            row->insertWidget(row->indexOf(OKBtn), bnext);
            row->insertWidget(row->indexOf(bnext), bprevious);
        }

    wsNew->setSteps({QStringLiteral("Choose Patient"), QStringLiteral("Warnings"),
                     QStringLiteral("Patient Info"), QStringLiteral("Record Info"),
                     QStringLiteral("Workplace"), QStringLiteral("Readings")});
    wsNew->setPrevious(bprevious);
    wsNew->setNext(bnext);
    wsNew->setFinish(OKBtn);
    wsNew->setWinPageControl(pcData);
    // Attached after the set-up calls above, so none of them can run it. The answer is false only
    // when wsNewStepChanged refuses the step; if it throws and Guarded returns, accepted is still
    // true.
    wsNew->OnStepChanged = [this] {
        bool accepted = true;
        Guarded([this, &accepted] { accepted = wsNewStepChanged(); });
        return accepted;
    };
    connect(wsNew, &TWizardStep::Validate, this, &TfNewInternetRecord::UpdateFinish);
    // clicked comes from the user's click and not from setChecked, so ticking the button in
    // WizardShow does not run the undo.
    connect(rbnewpatient, &QRadioButton::clicked, this, [this] { Guarded([this] { rbnewpatientClick(); }); });
    // Selecting a row answers the question above the list. The two buttons share a parent and
    // exclude each other, so this unticks rbnewpatient; clearing the selection leaves the buttons
    // as they are.
    connect(frPatients->lv, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (frPatients->anyPatientSelected() && !rbexistingpatient->isChecked())
            rbexistingpatient->setChecked(true);
    });
    resize(640, 480);
}

TfNewInternetRecord::~TfNewInternetRecord() = default;

QWidget *TfNewInternetRecord::MakeChoosePatientPage()
{
    // Made without a parent; insertTab hands the page over to pcData.
    auto *page = new QWidget;
    rbnewpatient->setObjectName(QStringLiteral("rbnewpatient"));
    rbexistingpatient->setObjectName(QStringLiteral("rbexistingpatient"));
    dtpStartDate->setObjectName(QStringLiteral("dtpStartDate"));
    dtpStartDate->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    dtpStartDate->setCalendarPopup(true);
    lblsd->setBuddy(dtpStartDate);
    auto *date = new QHBoxLayout;
    date->addWidget(lblsd);
    date->addWidget(dtpStartDate);
    date->addStretch();
    auto *panel = new QVBoxLayout(pfrpatients);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(frPatients);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(date);
    lblStartDateNotADate->setObjectName(QStringLiteral("lblStartDateNotADate"));
    layout->addWidget(lblStartDateNotADate);
    layout->addWidget(rbnewpatient);
    layout->addWidget(rbexistingpatient);
    layout->addWidget(pfrpatients, 1);
    return page;
}

QWidget *TfNewInternetRecord::MakeWarningsPage()
{
    auto *page = new QWidget;
    auto *bigDeal = new QLabel(QStringLiteral("Very important warnings, please check these and then tick the "
                                              "boxes to confirm that you have done so."));
    bigDeal->setWordWrap(true);
    auto *other = new QLabel(QStringLiteral("Please check the following"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(bigDeal);
    layout->addWidget(clbBigDealWarnings, 1);
    layout->addWidget(other);
    layout->addWidget(clbWarnings, 1);
    return page;
}

TDateTime TfNewInternetRecord::StartDate() const
{
    // Built from year, month and day alone, so the result carries no time of day.
    const QDate date = dtpStartDate->date();
    return EncodeDate(date.year(), date.month(), date.day());
}

void TfNewInternetRecord::showEvent(QShowEvent *event)
{
    TfHeaderDataEntry::showEvent(event);
    Guarded([this] { WizardShow(); });
}

// Resets the whole wizard each time it is shown, so that a form used again starts afresh with the
// next record. It needs FOurPatient and the controls to be filled already, as it copies the one
// and matches on the other.
void TfNewInternetRecord::WizardShow()
{
    setHelpUrl(HelpPageUrl(NewRecordHelpPage));
    clbBigDealWarnings->clear();
    clbWarnings->clear();
    lblsd->setVisible(FShowStartDate);
    dtpStartDate->setVisible(FShowStartDate);
    // FData is the address of details handed out by the patient list, so it is dropped before the
    // list is filled again.
    FData = nullptr;
    frPatients->listPatients([](const TInternetPersonalDetails &details) { return !details.ReadOnlyPatient; },
                             FOpenRecords);
    // Unreadable text left from an earlier showing would otherwise count as typing in
    // SomethingTyped.
    dtpStartDate->DropTypedText();
    dtpStartDate->setDate(QDate::currentDate());
    // The record as it came in, for rbnewpatientClick to return to.
    FPrePatientChosenDetails = std::make_unique<TSpirometryRecordContainer>();
    FPrePatientChosenDetails->Editable()->Copy(*FOurPatient->Locked(), true);
    // The order matters: new patient is the default and the selection is emptied first, then a
    // match found in the list may overrule both. Clearing after the match would lose it.
    rbnewpatient->setChecked(true);
    frPatients->lv->clearSelection();
    frPatients->lv->setCurrentItem(nullptr);
    // Selecting the row ticks the existing-patient button.
    frPatients->matchPatientInList(PatientID->text(), edtFirstName->text(), edtFamilyName->text());
    wsNew->setActiveStep(StepChoosePatient);
    wsNew->setWinPageControl(pcData);
    // SomethingTyped compares with this date, so the preset one does not count as the user's
    // typing.
    FShownStartDate = dtpStartDate->date();
    ShowStep();
}

void TfNewInternetRecord::ShowStep()
{
    const bool last = wsNew->ActiveStep() == StepReadings;
    bnext->setDefault(!last);
    OKBtn->setDefault(last);
    QWidget *field = nullptr;
    if (pcData->currentWidget() == tsWarnings) {
        // The list to tick, when there is one; Space ticks its current row.
        QListWidget *list = clbBigDealWarnings->count() > 0 ? clbBigDealWarnings : clbWarnings;
        if (!list->currentItem() && list->count() > 0)
            list->setCurrentRow(0);
        field = list;
    } else if (pcData->currentWidget()) {
        field = FirstField(*pcData->currentWidget());
    }
    // Of the two choices, the one made.
    if (field == rbnewpatient && rbexistingpatient->isChecked())
        field = rbexistingpatient;
    // Focus is given as if by Tab, so a line edit selects its text and typing replaces it. On a
    // page with no field to take it, the focus stays where it was.
    if (field)
        field->setFocus(Qt::TabFocusReason);
}

bool TfNewInternetRecord::SomethingTyped()
{
    // Before a record is loaded there is nothing to lose.
    if (!FOurPatient || !FOriginalPatient)
        return false;
    // The date boxes are asked first: text that is no date, or a changed start date, would not
    // show in the comparison of the records below.
    if (static_cast<const TDateEdit &>(*dtpDOB).HasInvalidText() || dtpStartDate->HasInvalidText() ||
        (FShowStartDate && dtpStartDate->date() != FShownStartDate))
        return true;
    // Asking has a side effect: the controls are written into FOurPatient. The comparison is with
    // the record as it came in, so details taken from a chosen patient count as well as typed
    // ones.
    ControlsToRecord(FOurPatient.get());
    return !FOurPatient->Locked()->EqualTo(*FOriginalPatient->Locked());
}

void TfNewInternetRecord::reject()
{
    // Stays true when the lambda returns early, so a hidden wizard, or one with nothing typed,
    // closes without a question. Once asked, an answer other than Discard keeps it open.
    bool drop = true;
    Guarded([this, &drop] {
        if (!isVisible() || !SomethingTyped())
            return;
        TMessageBoxRequest question;
        question.Caption = windowTitle();
        question.Text =
            QStringLiteral("The details typed into this new record have not been saved. Closing the "
                           "wizard drops them.");
        question.Buttons = QMessageBox::Discard | QMessageBox::Cancel;
        // Enter and Esc both go back to the wizard, so a stray key does not drop the details.
        question.DefaultButton = QMessageBox::Cancel;
        question.Icon = QMessageBox::Warning;
        question.EscapeAnswersCancel = true;
        question.ButtonTexts = {{QMessageBox::Discard, QStringLiteral("Drop Them and Close")},
                                {QMessageBox::Cancel, QStringLiteral("Go Back to the Wizard")}};
        drop = CaptionedMessageBox(question) == QMessageBox::Discard;
    });
    if (drop)
        TfHeaderDataEntry::reject();
}

void TfNewInternetRecord::hideEvent(QHideEvent *event)
{
    // Before clearPatients, so that FData does not outlive the entry it points to.
    FData = nullptr;
    frPatients->clearPatients();
    TfHeaderDataEntry::hideEvent(event);
}

// The start date's box is excepted from the search, as digits typed there belong to the date. Keys
// the search does not take go on to the base dialog.
void TfNewInternetRecord::keyPressEvent(QKeyEvent *event)
{
    // The patient list's incremental search sees the keys of the first page first; Esc with a search
    // text only clears the search.
    if (pcData->currentWidget() == tsChoosePatient && focusWidget() != dtpStartDate &&
        frPatients->IncrementalSearchKeyPress(*event))
        return;
    TfHeaderDataEntry::keyPressEvent(event);
}

// Takes an applied patient back out of the record. ApplySelectedPatient calls it too, so after
// patient A a choice of patient B starts without A's name, workplace or warnings.
void TfNewInternetRecord::rbnewpatientClick()
{
    clbBigDealWarnings->clear();
    clbWarnings->clear();
    if (!FData) {
        // No patient applied: what the user typed meanwhile is kept, and is what a later undo returns to.
        ControlsToRecord(FOurPatient.get());
        FPrePatientChosenDetails->Editable()->Copy(*FOurPatient->Locked(), true);
        return;
    }
    FData = nullptr;
    // Restores the whole record, so edits made since the patient was applied go with that
    // patient's details.
    FOurPatient->Editable()->Copy(*FPrePatientChosenDetails->Locked(), true);
    RecordToControls();
}

bool TfNewInternetRecord::wsNewStepChanged()
{
    // ActiveStep is already the step being entered and LastStep the one being left; returning
    // false refuses the move.
    const int step = wsNew->ActiveStep();
    const int last = wsNew->LastStep();
    // Text in the date-of-birth box that is no date is corrected or emptied before the wizard goes on, as
    // OK waits for it in the patient's dialog.
    if (last == StepPatientInfo && step > last && static_cast<const TDateEdit &>(*dtpDOB).HasInvalidText()) {
        dtpDOB->setFocus();
        return false;
    }
    // So is text in the start date's box, on the first page; the step handler is no place to change step.
    if (last == StepChoosePatient && step > last && FShowStartDate && !dtpStartDate->TakeTyped())
        return false;
    // A patient already applied is not applied again: going back to the first page and on once
    // more keeps the ticked warnings and later edits.
    if (step == StepWarnings && last == StepChoosePatient && rbexistingpatient->isChecked() &&
        frPatients->anyPatientSelected() && !SelectedPatientApplied())
        ApplySelectedPatient();
    if (step == StepWarnings && clbBigDealWarnings->count() == 0 && clbWarnings->count() == 0) {
        // Nothing to check: on in the direction of travel.
        wsNew->setActiveStep(last < StepWarnings ? StepPatientInfo : StepChoosePatient);
        return true;
    }
    // Comes before ShowStep, which looks at the current page to choose where the focus goes.
    wsNew->setWinPageControl(pcData);
    ShowStep();
    return true;
}

bool TfNewInternetRecord::SelectedPatientApplied() const
{
    // False with no patient applied, and again once a row with another id is selected, so a
    // changed choice is applied anew.
    return FData && FData->InternetPatientId == frPatients->selectedPatientId();
}

void TfNewInternetRecord::ApplySelectedPatient()
{
    // Undoes an earlier choice first. If none was applied, this only clears the warnings and saves
    // what was typed.
    rbnewpatientClick();
    ControlsToRecord(FOurPatient.get());
    FPrePatientChosenDetails->Editable()->Copy(*FOurPatient->Locked(), true);
    // Set after the copy is taken; from here on rbnewpatientClick restores that copy.
    FData = &frPatients->selectedPatientDetails();
    ApplyChosenPatient();
    // Comes second, so known values of the latest record are laid over the listed details, and its
    // warnings follow theirs.
    FetchAndApplyLatestRecord();
}

void TfNewInternetRecord::FetchAndApplyLatestRecord()
{
    const auto latest = std::make_unique<TSpirometryRecordContainer>();
    TProcessMessageInPopup popup;
    // A patient without records is no failure here.
    TTelvoServerFilterUserMessages sink(QString(), QStringLiteral("\"This patient has no records.\""),
                                        QString(), &popup);
    TTelvoServerAsyncCall runner(
        sink, TTelvoServerServiceLocator::MessageFormat(), TTelvoServerServiceLocator::MessageChannel(),
        std::make_shared<TCallOpenPatientsLatestSpirometryRecord>(FData->InternetPatientId, *latest),
        std::make_shared<TServiceTelvoProxy>());
    runner.callMessage(this);
    // Without a successful call nothing of the latest record is used; the details from the list
    // stay applied.
    if (!runner.WasCallSuccessfull())
        return;
    // An error here is shown and not passed on, so the wizard still moves to its next step, with
    // whatever was applied before the error.
    try {
        ApplyLatestRecord(*latest);
    } catch (const std::exception &e) {
        ShowMessage(
            QStringLiteral("Unexpected error while retrieving the lastest record for this patient: ") +
            ExceptionMessage(e));
    }
}

void TfNewInternetRecord::AddWarning(QListWidget &list, const QString &text)
{
    auto *item = new QListWidgetItem(text, &list);
    // Only the important list gets boxes, unticked at first; actnSaveExecute refuses to save while
    // one is left unticked.
    if (&list == clbBigDealWarnings) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfNewInternetRecord::ApplyChosenPatient()
{
    // Differences are judged against FOriginalPatient and written to FOurPatient, so a name typed
    // in the wizard is neither compared nor mentioned in a warning.
    const TDemographicReadOnly &record = *FOriginalPatient->Locked()->Demographic();
    const TInternetPersonalDetails &patient = *FData;
    TDemographic &shown = *FOurPatient->Editable()->Demographic();
    // A name or patient ID is taken from the patient whenever it differs; a change is warned of only
    // when the record had one.
    const auto identity = [this](QListWidget &list, const QString &was, const QString &becomes,
                                 const QString &warning) {
        // A difference in case alone, such as SMITH and Smith, counts as no change: the record
        // keeps its spelling and no warning is listed.
        if (SameText(was, becomes))
            return false;
        if (!was.isEmpty())
            AddWarning(list, warning);
        return true;
    };
    // With Ann in the record and Anna in the list, the warning is added and Anna is taken. With no
    // first name in the record, Anna is taken without a warning.
    if (identity(*clbBigDealWarnings, record.FirstName(), patient.FirstName,
                 QStringLiteral("First name changed from ") + record.FirstName() + QStringLiteral(" to ") +
                     patient.FirstName))
        shown.setFirstName(patient.FirstName);
    // The quotes keep an empty value readable: a record with Jane and a patient without middle
    // names gives a change from "Jane" to "", and the field is emptied.
    if (identity(*clbWarnings, record.MiddleNames(), patient.MiddleNames,
                 QStringLiteral("Middle names changed from \"") + record.MiddleNames() +
                     QStringLiteral("\" to \"") + patient.MiddleNames + QLatin1Char('"')))
        shown.setMiddleNames(patient.MiddleNames);
    if (identity(*clbBigDealWarnings, record.FamilyName(), patient.FamilyName,
                 QStringLiteral("Surname changed from ") + record.FamilyName() + QStringLiteral(" to ") +
                     patient.FamilyName))
        shown.setFamilyName(patient.FamilyName);
    if (identity(*clbBigDealWarnings, record.ID(), patient.PatientId,
                 QStringLiteral("Patient ID changed from ") + record.ID() + QStringLiteral(" to ") +
                     patient.PatientId))
        shown.setID(patient.PatientId);

    // A patient without a date of birth leaves the record's as it is.
    const bool birthChanged = RealDate(patient.DOB) && Trunc(patient.DOB) != Trunc(record.DOB());
    // A first date of birth is filled in without a warning. The test above compares whole days, so
    // a time of day in either value makes no difference.
    if (birthChanged && RealDate(record.DOB()))
        AddWarning(*clbBigDealWarnings, QStringLiteral("Date of Birth changed from ") +
                                            DateToDMY(record.DOB()) + QStringLiteral(" to ") +
                                            DateToDMY(patient.DOB));
    if (birthChanged)
        shown.setDOB(patient.DOB);

    // Unlike a name, a workplace already in the record is not replaced: an empty one is filled
    // from the patient, a different one is only warned of.
    if (!patient.workplace.isEmpty() && !SameText(patient.workplace, record.Workplace())) {
        if (record.Workplace().isEmpty()) {
            AddWarning(*clbWarnings, QStringLiteral("Workplace set from previous record (") +
                                         patient.workplace + QStringLiteral(") please check"));
            shown.setWorkplace(patient.workplace);
        } else {
            AddWarning(*clbWarnings, QStringLiteral("Workplace different to previous record (") +
                                         patient.workplace + QStringLiteral(") please check."));
        }
    }
    // A height of 0 stands for none. With 1.80 from the patient, a record at 0 takes it with an
    // ordinary warning; a record at 1.70 keeps its own, and the warning goes to the important
    // list.
    if (patient.RecordHeight > 0 && HeightsDiffer(patient.RecordHeight, record.Height())) {
        if (record.Height() == 0) {
            AddWarning(*clbWarnings, QStringLiteral("Height set from previous record (") +
                                         Height(patient.RecordHeight) + QStringLiteral(") please check"));
            shown.setHeight(patient.RecordHeight);
        } else {
            AddWarning(*clbBigDealWarnings, QStringLiteral("Height different to previous record (") +
                                                Height(patient.RecordHeight) +
                                                QStringLiteral(") please check"));
        }
    }
    RecordToControls();
    // Follows RecordToControls, so the controls hold the new details before the date of birth is
    // worked through.
    if (birthChanged) {
        // The age follows the date of birth.
        FDOBChanged = true;
        ApplyDateOfBirth();
    }
}

// Lays the latest record over the result of ApplyChosenPatient, again comparing with the record as
// it came in. Race and sex are replaced, exposure is only filled when empty, and jobs, agents and
// treatments are added to those present.
void TfNewInternetRecord::ApplyLatestRecord(const TSpirometryRecordContainer &latestRecord)
{
    const TDemographicReadOnly &record = *FOriginalPatient->Locked()->Demographic();
    const TDemographicReadOnly &latest = *latestRecord.Locked()->Demographic();
    TDemographic &shown = *FOurPatient->Editable()->Demographic();
    // Warned of only when both records know the race. One unknown in the user's record is filled
    // without a warning, and one unknown in the latest changes nothing.
    if (record.Race() != orUnknown && latest.Race() != orUnknown && record.Race() != latest.Race())
        AddWarning(*clbBigDealWarnings, QStringLiteral("Race changed from ") + record.RaceString() +
                                            QStringLiteral(" to ") + latest.RaceString());
    if (latest.Race() != orUnknown)
        shown.setRace(latest.Race());
    if (record.Sex() != tsUnknown && latest.Sex() != tsUnknown && record.Sex() != latest.Sex())
        AddWarning(*clbBigDealWarnings, QStringLiteral("Sex changed from ") + cbSex->currentText() +
                                            QStringLiteral(" to ") + latest.SexString());
    if (latest.Sex() != tsUnknown)
        shown.setSex(latest.Sex());
    // Handled like the workplace, but compared with regard to case: Dust and dust are different
    // here.
    if (!latest.Exposure().isEmpty() && latest.Exposure() != record.Exposure()) {
        if (record.Exposure().isEmpty()) {
            AddWarning(*clbWarnings, QStringLiteral("Exposure set from previous record (") +
                                         latest.Exposure() + QStringLiteral(") please check"));
            shown.setExposure(latest.Exposure());
        } else {
            AddWarning(*clbWarnings, QStringLiteral("Exposure different to previous record (") +
                                         latest.Exposure() + QStringLiteral(") please check"));
        }
    }
    RecordToControls();
    // The combo box is read here, so RecordToControls has to come first. An index of 0 or below
    // counts as no sex chosen, and without date of birth, sex and height nothing is calculated.
    if (RealDate(shown.DOB()) && cbSex->currentIndex() > 0 && shown.Height() > 0)
        btnCalculateClick();
    if (latest.Jobs()->Count() > 0) {
        AddWarning(*clbWarnings, QStringLiteral("Jobs added from the previous record. Please check."));
        frJobs->AddJobs(*latest.Jobs());
        frJobs->getJobs();
    }
    // Agents are added without a warning, unlike jobs and treatments.
    frAgents->AddAgents(*latest.Agents());
    const TJarnStringListReadOnly &treatments = *latest.Treatments();
    if (treatments.Count() > 0) {
        AddWarning(*clbWarnings, QStringLiteral("Treatments added from the previous record. Please check."));
        // Only treatments not yet present are added: with A in the record and A and B in the
        // latest, B alone is appended.
        for (int i = 0; i < treatments.Count(); ++i)
            if (shown.Treatments()->IndexOf(treatments.getByIndex(i)) < 0)
                shown.Treatments()->Add(treatments.getByIndex(i));
        // RecordToControls ran before the treatments were added, so they are put on screen
        // separately.
        TreatmentsToControls();
    }
}

bool TfNewInternetRecord::CanSave() const
{
    // An existing patient ticked without a selected row blocks saving, because actnSaveExecute
    // asks the list for the selected id.
    return TfHeaderDataEntry::CanSave() && (rbnewpatient->isChecked() || (rbexistingpatient->isChecked() &&
                                                                          frPatients->anyPatientSelected()));
}

void TfNewInternetRecord::UpdateFinish()
{
    // CanSave may hold on an earlier step; the last step is required as well, so the user passes
    // through the pages before finishing.
    const bool finish = wsNew->ActiveStep() == StepReadings && CanSave();
    actnSave->setEnabled(finish);
    OKBtn->setEnabled(finish);
}

void TfNewInternetRecord::ShowPatientInfoPage()
{
    // Moves the wizard's step and not just the tab, so that the step list keeps pace with the
    // page.
    wsNew->setActiveStep(StepPatientInfo);
}

bool TfNewInternetRecord::StartDateReadable()
{
    // A hidden start date counts as readable, since the user could not correct it.
    if (!FShowStartDate || dtpStartDate->TakeTyped())
        return true;
    // The step is changed first: ShowStep sets a focus of its own, and the box can take the focus
    // only once its page shows.
    wsNew->setActiveStep(StepChoosePatient);
    dtpStartDate->setFocus();
    return false;
}

void TfNewInternetRecord::actnSaveExecute()
{
    if (!DateOfBirthReadable() || !StartDateReadable())
        return;
    // One unticked important warning is enough to stop the save; the ordinary list has no boxes
    // and does not hold it up.
    for (int i = 0; i < clbBigDealWarnings->count(); ++i)
        if (clbBigDealWarnings->item(i)->checkState() != Qt::Checked) {
            ShowMessage(
                QStringLiteral("Please check the warnings and tick the boxes to indicate that you have "
                               "done so."));
            return;
        }
    // Comes before the header is marked, so a refusal leaves the record without the marks set
    // below.
    if (!ConfirmCreatePersonalDetailsFile(PersonalDetailsFile()))
        return;
    TDemographic &header = *FOurPatient->Editable()->Demographic();
    header.setInInternetDatabase(true);
    // Its sheet opens there, and the server lists it from there, before it has readings.
    if (FShowStartDate)
        header.setChosenStartDate(StartDate());
    // For a new patient the id in the header is left as it stands.
    if (rbexistingpatient->isChecked())
        header.setInternetPatientID(frPatients->selectedPatientId());
    // Last, because the marks above have to be in FOurPatient before the base dialog saves it.
    TfHeaderDataEntry::actnSaveExecute();
}

int ShowNewInternetRecord(TSpirometryRecordContainer &record, bool showStartDate, TDateTime &startDate,
                          const TFileController *openRecords)
{
    const TCachedForm<TfNewInternetRecord> form = TJarnForm::CreateForm<TfNewInternetRecord>();
    // Both settings come before ShowModal, since WizardShow reads them as the form appears.
    form->setShowStartDate(showStartDate);
    form->setOpenRecords(openRecords);
    const int result = form->ShowModal(record);
    // The caller's startDate is written only on acceptance. With the date hidden it becomes the
    // day on which the wizard was opened.
    if (result == QDialog::Accepted)
        startDate = form->StartDate();
    return result;
}
